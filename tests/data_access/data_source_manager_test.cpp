#include "data_access/data_source_manager.h"
#include "data_access/record_base.h"
#include "data_access/sql_dialect.h"

#include "platform/registry_profile.h"
#include "tests/data_access/source_manager_world.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/modal_dialog_sequence.h"
#include "tests/support/qt_print.h"
#include "tests/support/source_services_doubles.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace {

using namespace source_manager_test;

// ---- start-up on the default file --------------------------------------------------------

TEST(SourceManagerStart, EmptyProfileCreatesTheDefaultFileAndWritesBothEntries)
{
    ManagerWorld world;
    const QString file = dbtest::DataFolder() + QStringLiteral("/firststart.mdb");
    ASSERT_FALSE(QFile::exists(file));
    {
        // The block ends the first manager before the file and the settings are inspected, so the
        // checks see what a start leaves behind, not what a live manager still holds.
        auto manager = world.Make(QStringLiteral("firststart"));
        // The two outputs answer different questions: source tells whether the description was a
        // stored one or newly made from the defaults, disposition whether the database was found
        // or had to be created. Both start undetermined, so a value left unset fails the checks.
        Disposition disposition = CVOSrcMgr::eActionUndetermined;
        Disposition source = CVOSrcMgr::eActionUndetermined;
        ASSERT_EQ(manager->InitDataSrc(disposition, source), 1) << world.sink.messages.size();
        EXPECT_EQ(source, CVOSrcMgr::eActionNew);
        EXPECT_EQ(disposition, CVOSrcMgr::eActionNew);
        EXPECT_EQ(manager->GetDbType(), eADODbAccess2000);
        EXPECT_EQ(manager->GetDbName(), file);
    }
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(world.Entry(kLocatorEntry),
              QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = ") + file + u';');
    EXPECT_EQ(world.Entry(kTypeEntry), kAccessType);
    EXPECT_TRUE(world.sink.messages.isEmpty());

    // Same world and same name: this start reads the entries written by the first one and opens
    // its file, so both outputs turn from new to existing.
    auto second = world.Make(QStringLiteral("firststart"));
    Disposition disposition = CVOSrcMgr::eActionUndetermined;
    Disposition source = CVOSrcMgr::eActionUndetermined;
    ASSERT_EQ(second->InitDataSrc(disposition, source), 1);
    EXPECT_EQ(source, CVOSrcMgr::eActionExisting);
    EXPECT_EQ(disposition, CVOSrcMgr::eActionExisting);
}

TEST(SourceManagerStart, AKeptConnectionCarriesTheManagersStepsOnlyWhileItLives)
{
    ManagerWorld world;
    auto manager = world.Make(QStringLiteral("keptconnection"));
    // KeepConnected answers null for three reasons in this test: no set-up yet, a kept connection
    // that is still alive, and a database that cannot be opened. Callers therefore have to check
    // the pointer each time.
    EXPECT_EQ(manager->KeepConnected(), nullptr) << "nothing to connect to before the set-up";
    Disposition disposition = CVOSrcMgr::eActionUndetermined;
    Disposition source = CVOSrcMgr::eActionUndetermined;
    ASSERT_EQ(manager->InitDataSrc(disposition, source), 1);
    // SQLite in write-ahead mode keeps a "-wal" file beside the database and removes it when the
    // last connection closes. Its presence thus shows from outside whether a connection is still
    // open.
    const QString log = manager->GetDbName() + QStringLiteral("-wal");
    // A temporary table lives only on the connection that made it, so a set finds it only
    // when it runs on that same connection.
    const QString scratch = QStringLiteral("SELECT * FROM temp.Scratch");
    {
        const std::unique_ptr<VOKeptConnection> kept = manager->KeepConnected();
        ASSERT_NE(kept, nullptr);
        EXPECT_TRUE(kept->IsOpen());
        EXPECT_EQ(manager->KeepConnected(), nullptr) << "one kept connection at a time";
        ASSERT_EQ(
            manager->GetConnection()->Execute(QStringLiteral("CREATE TEMP TABLE Scratch (a)")), 1);
        EXPECT_EQ(manager->Query(scratch, 0), 1) << qPrintable(manager->GetLastErrorInfo());
        int exists = -1;
        ASSERT_EQ(manager->GetConnection()->TableExists(QStringLiteral("Missing"), exists), 1);
        EXPECT_EQ(exists, 0);
        // The log is still there after a query and a table check, so neither of them closed the
        // kept connection.
        EXPECT_TRUE(QFile::exists(log));
        // The active set is left open on the kept connection when it ends.
        ASSERT_EQ(manager->Query(QStringLiteral("SELECT 1"), 0), 1);
    }
    EXPECT_FALSE(QFile::exists(log)) << "the active set closed with the connection, the last one";
    // The temporary table went away with the connection that made it. The same query that
    // succeeded above now fails, while a plain SELECT still works, so the manager itself is not
    // broken.
    EXPECT_EQ(manager->Query(scratch, 0), 0) << "later sets run on connections of their own";
    EXPECT_EQ(manager->Query(QStringLiteral("SELECT 1"), 0), 1);

    // Truncating and filling the file with 4096 letters removes the database header. That can be
    // done here because the kept connection is gone and no longer holds the file.
    QFile damaged(manager->GetDbName());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    EXPECT_EQ(manager->KeepConnected(), nullptr) << "a file that is not a database";
}

TEST(SourceManagerStart, OneMissingEntryMeansTheDefaultsForBoth)
{
    const QString elsewhere =
        QDir(testenv::scratchDir(QStringLiteral("elsewhere"))).filePath(QStringLiteral("kept.mdb"));
    const QString defaultFile = dbtest::DataFolder() + QStringLiteral("/halfprofile.mdb");
    // Each round stores one half of a description: first a locator naming another file, then a
    // type naming a server. Neither half may be combined with a default for the other, so both
    // rounds must end on the default file with both entries rewritten.
    for (const bool keepLocator : {true, false}) {
        ManagerWorld world;
        if (keepLocator) {
            world.Write(kLocatorEntry,
                        QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = ") +
                            elsewhere + u';');
        } else {
            world.Write(kTypeEntry, kServerType);
        }
        auto manager = world.Make(QStringLiteral("halfprofile"));
        Disposition disposition = CVOSrcMgr::eActionUndetermined;
        Disposition source = CVOSrcMgr::eActionUndetermined;
        ASSERT_EQ(manager->InitDataSrc(disposition, source), 1);
        // Only source is checked. Both rounds name the same default file, so whether it still has
        // to be created may differ between them.
        EXPECT_EQ(source, CVOSrcMgr::eActionNew);
        EXPECT_EQ(manager->GetDbName(), defaultFile);
        EXPECT_EQ(world.Entry(kLocatorEntry),
                  QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = ") + defaultFile +
                      u';');
        EXPECT_EQ(world.Entry(kTypeEntry), kAccessType);
    }
    // The locator that stood without a type must not have led to the file it names being created.
    EXPECT_FALSE(QFile::exists(elsewhere));
}

TEST(SourceManagerStart, ADamagedDescriptionIsReportedAndNeitherReplacedNorRewritten)
{
    const QString kept =
        QDir(testenv::scratchDir(QStringLiteral("kept"))).filePath(QStringLiteral("mine.mdb"));
    const QString defaultFile = dbtest::DataFolder() + QStringLiteral("/damagedprofile.mdb");
    // Each damage done to a settings file that holds a whole description.
    const struct {
        const char* name;
        std::function<QByteArray(const QByteArray&)> damage;
    } cases[] = {
        {"cut inside the data source's value, the file going on",
         [&](const QByteArray& whole) {
             // Keeps the first five bytes of the path and drops the rest of that line, but leaves
             // the line break and all that follows. A path /tmp/kept/mine.mdb would be left as
             // /tmp/ with the next lines intact.
             const qsizetype cut = whole.indexOf(kept.toUtf8()) + 5;
             return whole.left(cut) + whole.mid(whole.indexOf('\n', cut));
         }},
        {"cut inside the data source's value at its end",
         [&](const QByteArray& whole) { return whole.left(whole.indexOf(kept.toUtf8()) + 5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManagerWorld world;
        world.Write(kLocatorEntry,
                    QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = ") + kept +
                        u';');
        world.Write(kTypeEntry, kAccessType);
        // Read after both entries are written, so the damage is done to a complete file and these
        // exact bytes can be compared again at the end.
        const QByteArray damaged = c.damage(testenv::fileBytes(world.profileFile));
        {
            // The block closes the file, which flushes the damaged bytes to disk before the
            // manager reads them.
            QFile file(world.profileFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damaged);
        }
        auto manager = world.Make(QStringLiteral("damagedprofile"));
        Disposition disposition = CVOSrcMgr::eActionUndetermined;
        Disposition source = CVOSrcMgr::eActionUndetermined;
        EXPECT_EQ(manager->InitDataSrc(disposition, source), 0);
        // The damaged entry still counts as a stored description. Were it treated as absent, the
        // start would fall back to the defaults, create a new database and overwrite the user's
        // setting.
        EXPECT_EQ(source, CVOSrcMgr::eActionExisting);
        // Missing is a separate state from unreadable: a caller that offers to create a missing
        // database must not do so here, where the real one may well exist.
        EXPECT_FALSE(manager->IsDataSrcMissing());
        ASSERT_EQ(world.sink.messages.size(), 1);
        EXPECT_EQ(world.sink.messages.constFirst().text,
                  QStringLiteral("The settings file %1 is damaged: the data source Hourloom uses "
                                 "cannot be read from it.\n\nThe setting is kept as it is: no new "
                                 "database is made and no other data source is written in its "
                                 "place.")
                      .arg(world.profileFile));
        // Compared byte for byte, so even rewriting the same entries in another layout would fail.
        EXPECT_EQ(testenv::fileBytes(world.profileFile), damaged);
        EXPECT_FALSE(QFile::exists(defaultFile));
    }
    EXPECT_FALSE(QFile::exists(kept));

    // A stray line without "=" damages no entry: the description around it is read as stored.
    ManagerWorld world;
    const QString locator =
        QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = ") + kept + u';';
    world.Write(kLocatorEntry, locator);
    world.Write(kTypeEntry, kAccessType);
    {
        QFile file(world.profileFile);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("this line lost its equals sign\n");
    }
    // Read through the world, without starting a manager: the appended line must not change how
    // the entries before it are read.
    EXPECT_EQ(world.Entry(kLocatorEntry), locator);
    EXPECT_EQ(world.Entry(kTypeEntry), kAccessType);
}

TEST(SourceManagerStart, AnUnknownTypeNameMeansAnAccessFile)
{
    ManagerWorld world;
    const QString file =
        QDir(testenv::scratchDir(QStringLiteral("unknown"))).filePath(QStringLiteral("o.mdb"));
    world.Write(kLocatorEntry,
                QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = ") + file + u';');
    world.Write(kTypeEntry, QStringLiteral("Oracle 8.x"));
    auto manager = world.Make();
    Disposition disposition = CVOSrcMgr::eActionUndetermined;
    Disposition source = CVOSrcMgr::eActionUndetermined;
    ASSERT_EQ(manager->InitDataSrc(disposition, source), 1);
    // The file does not exist before this start, yet source is existing, because it is the
    // description that was stored. The file named there is then created like any Access file.
    EXPECT_EQ(source, CVOSrcMgr::eActionExisting);
    EXPECT_EQ(manager->GetDbType(), eADODbAccess2000);
    EXPECT_TRUE(QFile::exists(file));
}

TEST(SourceManagerStart, AMissingFolderIsReportedWithTheConnectionText)
{
    ManagerWorld world;
    const QString text = QStringLiteral(
        "Provider=Microsoft.JET.OLEDB.4.0;Data source = /nonexistent-hourloom/sub/x.mdb;");
    world.Write(kLocatorEntry, text);
    world.Write(kTypeEntry, kAccessType);
    auto manager = world.Make();
    Disposition disposition = CVOSrcMgr::eActionUndetermined;
    Disposition source = CVOSrcMgr::eActionUndetermined;
    EXPECT_EQ(manager->InitDataSrc(disposition, source), 0);
    EXPECT_EQ(source, CVOSrcMgr::eActionExisting);
    // The disposition says what was attempted, not what succeeded: the database was found missing
    // and was to be created, and the return value 0 tells that this failed.
    EXPECT_EQ(disposition, CVOSrcMgr::eActionNew);
    ASSERT_EQ(world.sink.messages.size(), 1);
    const VOMessage& message = world.sink.messages.constFirst();
    // The opening words separate the two kinds of failure: a database that could not be created,
    // as here, and one that is there but could not be opened.
    EXPECT_TRUE(message.text.startsWith(QStringLiteral("Failed to create a new data source:\n\n") +
                                        text + QStringLiteral("\n\nError information:\n\nerror: ")))
        << message.text.toStdString();
    EXPECT_EQ(message.caption, u"Error Creating Data Source");
    EXPECT_EQ(message.type, VOMessage::kOk);
    // A missing folder is not made on the way; creating the database may add the file but not the
    // path to it.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/nonexistent-hourloom")));
    // The locator and connection stay; the manager's own last error is untouched.
    EXPECT_NE(manager->GetConnection(), nullptr);
    EXPECT_EQ(manager->GetLastError(), 0);
}

TEST(SourceManagerStart, AFileThatIsNoDatabaseIsReportedWithTheEngineReasonAndKept)
{
    const QString file = QDir(testenv::scratchDir(QStringLiteral("foreign")))
                             .filePath(QStringLiteral("hourloom.mdb"));
    const QByteArray content("Dear reader, this is a letter, not a database.\n");
    QFile foreign(file);
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write(content);
    foreign.close();
    const QString text =
        QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = ") + file + u';';
    // Whether or not a missing database may be created, this one is there.
    for (const bool createMissing : {true, false}) {
        ManagerWorld world;
        world.Write(kLocatorEntry, text);
        world.Write(kTypeEntry, kAccessType);
        auto manager = world.Make();
        manager->SetCreateMissingStored(createMissing);
        Disposition disposition = CVOSrcMgr::eActionUndetermined;
        Disposition source = CVOSrcMgr::eActionUndetermined;
        EXPECT_EQ(manager->InitDataSrc(disposition, source), 0);
        EXPECT_EQ(source, CVOSrcMgr::eActionExisting);
        // The file exists, so it is not reported as missing even when creating is forbidden. This
        // keeps the silent outcome for databases that are truly absent.
        EXPECT_FALSE(manager->IsDataSrcMissing());
        ASSERT_EQ(world.sink.messages.size(), 1);
        const VOMessage& message = world.sink.messages.constFirst();
        EXPECT_TRUE(message.text.startsWith(QStringLiteral("Failed to open the data source:\n\n") +
                                            text +
                                            QStringLiteral("\n\nError information:\n\nerror: ")))
            << message.text.toStdString();
        EXPECT_TRUE(message.text.contains(u"file is not a database")) << message.text.toStdString();
        // These words would mean that the manager had tried to create a database over the file and
        // reported that refusal instead of the reason the file could not be opened.
        EXPECT_FALSE(message.text.contains(u"already exists")) << message.text.toStdString();
        EXPECT_EQ(message.caption, u"Error Accessing Data Source");
        EXPECT_EQ(world.Entry(kLocatorEntry), text);
    }
    // Read back after both rounds: neither the start that may create nor the one that may not has
    // touched the letter.
    ASSERT_TRUE(foreign.open(QIODevice::ReadOnly));
    EXPECT_EQ(foreign.readAll(), content);
}

TEST(SourceManagerStart, ADescriptionThatCannotBeStoredFailsTheSetUp)
{
    // The settings file would lie below a plain file, so nothing can be written to it.
    const QString blocker =
        QDir(testenv::scratchDir(QStringLiteral("unwritable"))).filePath(QStringLiteral("plain"));
    QFile plain(blocker);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString database = QDir(testenv::scratchDir(QStringLiteral("unwritable")))
                                 .filePath(QStringLiteral("kept.mdb"));

    ManagerWorld world;
    // The path runs through the plain file as if it were a folder, so creating the folder below it
    // fails whatever rights the user running the test has.
    world.profileFile = blocker + QStringLiteral("/folder/registry.ini");
    // Built directly instead of through Make, so the profile file and the sink have to be set by
    // hand before the first call that uses them.
    TestableManager manager(QStringLiteral("hourloom"), QStringLiteral("Hourloom Data Source"));
    manager.SetProfileFile(world.profileFile);
    manager.SetMessageSink(&world.sink);
    Disposition disposition = CVOSrcMgr::eActionUndetermined;
    // A description that cannot be stored has to fail the set-up; otherwise the program would work
    // on a database that the next start does not know of.
    EXPECT_EQ(
        manager.DataSrcSetupCore(CVOLocator::AccessLocatorText(database), kAccessType, disposition),
        0);
    ASSERT_EQ(world.sink.messages.size(), 1);
    EXPECT_TRUE(world.sink.messages.constFirst().text.contains(world.profileFile))
        << world.sink.messages.constFirst().text.toStdString();

    // Going back to the default source meets the same obstacle. It must report again, which makes
    // two messages in all.
    EXPECT_EQ(manager.SetNewDataSrc(0), 0);
    EXPECT_EQ(world.sink.messages.size(), 2);
}

// ---- on both engines -------------------------------------------------------------------------

TEST_P(SourceManagerTest, StoredDescriptionCreatesTheDatabaseOnceThenFindsIt)
{
    // The order of the rounds matters: the first start creates the database and the second finds
    // the one left by the first. Source is existing in both, since the description was stored
    // before either start.
    for (const Disposition expected : {CVOSrcMgr::eActionNew, CVOSrcMgr::eActionExisting}) {
        auto manager = m_world.Make();
        Disposition disposition = CVOSrcMgr::eActionUndetermined;
        Disposition source = CVOSrcMgr::eActionUndetermined;
        ASSERT_EQ(manager->InitDataSrc(disposition, source), 1);
        EXPECT_EQ(source, CVOSrcMgr::eActionExisting);
        EXPECT_EQ(disposition, expected);
        EXPECT_EQ(manager->GetDbType(), IsServer() ? eADODbSQLServer : eADODbAccess2000);
        // Starting up must not rewrite a stored description, neither its spelling nor its type.
        EXPECT_EQ(m_world.Entry(kLocatorEntry), m_text);
        EXPECT_EQ(m_world.Entry(kTypeEntry), IsServer() ? kServerType : kAccessType);
    }
    EXPECT_TRUE(m_world.sink.messages.isEmpty());
}

TEST_P(SourceManagerTest, AMissingStoredDatabaseIsOnlyCreatedWhenAllowed)
{
    auto manager = m_world.Make();
    manager->SetCreateMissingStored(false);
    Disposition disposition = CVOSrcMgr::eActionUndetermined;
    Disposition source = CVOSrcMgr::eActionUndetermined;
    // With creating forbidden, a missing database ends the start without a message. The flag
    // IsDataSrcMissing is the only sign, and it leaves the caller to decide what to tell the user.
    EXPECT_EQ(manager->InitDataSrc(disposition, source), 0);
    EXPECT_EQ(source, CVOSrcMgr::eActionExisting);
    EXPECT_TRUE(manager->IsDataSrcMissing());
    EXPECT_TRUE(m_world.sink.messages.isEmpty());
    EXPECT_EQ(manager->GetConnection()->DataSrcExists(), 0);
    // For a file the shown name is the path alone. For a server it is the whole connection text
    // with the password masked, which still contains the database name, as the next check demands
    // for both.
    EXPECT_EQ(manager->GetShownDbName(),
              IsServer() ? MaskLocatorPassword(m_text) : manager->GetDbName());
    EXPECT_TRUE(manager->GetShownDbName().contains(manager->GetDbName()));

    manager->SetCreateMissingStored(true);
    // The same manager is set up again after the failure, so a refused start must not leave it in
    // a state that prevents a later one.
    ASSERT_EQ(manager->InitDataSrc(disposition, source), 1);
    EXPECT_EQ(disposition, CVOSrcMgr::eActionNew);
    EXPECT_FALSE(manager->IsDataSrcMissing());

    // Once there, it opens whether or not creating is allowed.
    manager->SetCreateMissingStored(false);
    ASSERT_EQ(manager->InitDataSrc(disposition, source), 1);
    EXPECT_EQ(disposition, CVOSrcMgr::eActionExisting);
    EXPECT_TRUE(m_world.sink.messages.isEmpty());
}

HOURLOOM_BOTH_ENGINES(SourceManagerTest);

// ---- the server password ---------------------------------------------------------------------

/// A server description whose password the test server ignores (it trusts local logins).
class ServerPasswordTest : public EngineTest {
protected:
    void SetUpEngine() override
    {
        // The base set-up has to run first, because NewLocator depends on the engine it prepares.
        // The description is stored before the test body, so each start in these tests begins from
        // a stored server.
        EngineTest::SetUpEngine();
        m_text = WithPassword(NewLocator().GetLocator(), QStringLiteral("pw-1234"));
        m_world.Write(kLocatorEntry, m_text);
        m_world.Write(kTypeEntry, kServerType);
    }

    static QString WithPassword(const QString& text, const QString& password)
    {
        // Works only on a text whose password is empty: it looks for "Password=;", and a text
        // without that part comes back unchanged.
        QString result = text;
        return result.replace(QStringLiteral("Password=;"),
                              QStringLiteral("Password=") + password + u';');
    }

    /// The test's text with another password.
    QString Replaced(const QString& password) const
    {
        // QString::replace changes the string it is called on, so a copy is made and m_text stays
        // the reference for later checks. With "{keyring}" the result is the form expected in the
        // settings file.
        return QString(m_text).replace(QStringLiteral("pw-1234"), password);
    }

    /// The connection text the manager uses, after a successful start.
    QString StartedText()
    {
        // Each call makes a new manager on the same world and so acts as a new start, while the
        // keyring, the prompt and the session passwords carry over from call to call.
        auto manager = m_world.Make();
        Disposition disposition = CVOSrcMgr::eActionUndetermined;
        Disposition source = CVOSrcMgr::eActionUndetermined;
        EXPECT_EQ(manager->InitDataSrc(disposition, source), 1);
        // Also called when a typed or an empty password is in use, and still compared with the
        // mask of the first one. The masked text must therefore not show whether there is a
        // password or how long it is.
        EXPECT_EQ(manager->GetMaskedLocator(), MaskLocatorPassword(m_text));
        // Without a connection the result is empty, so the caller's comparison fails instead of
        // the test crashing.
        return manager->GetConnection() ? manager->GetConnection()->GetProvider() : QString();
    }

    ManagerWorld m_world;
    QString m_text;
};

TEST_P(ServerPasswordTest, AClearPasswordIsMovedToTheKeyring)
{
    // The connection works with the clear password although the settings file now holds a
    // placeholder: the text in use and the text stored are two different things.
    EXPECT_EQ(StartedText(), m_text);
    EXPECT_EQ(m_world.Entry(kLocatorEntry), Replaced(QStringLiteral("{keyring}")));
    ASSERT_EQ(m_world.vault.passwords.size(), 1);
    EXPECT_EQ(m_world.vault.passwords.first(), u"pw-1234");

    // The next start takes it from the keyring without asking.
    EXPECT_EQ(StartedText(), m_text);
    EXPECT_TRUE(m_world.prompt.asked.isEmpty());
    EXPECT_FALSE(m_world.profileFile.isEmpty());
    // The file is searched as raw bytes, so the password would be noticed anywhere in it, not just
    // in the entry that is read back above.
    QFile profile(m_world.profileFile);
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(profile.readAll().contains("pw-1234"));
}

TEST_P(ServerPasswordTest, WithoutAKeyringThePasswordIsAskedForOncePerRun)
{
    // With no keyring the clear password still leaves the settings file; from then on it is held
    // in the session passwords alone.
    m_world.vault.available = false;
    EXPECT_EQ(StartedText(), m_text);
    EXPECT_EQ(m_world.Entry(kLocatorEntry), Replaced(QStringLiteral("{keyring}")));
    // Later connections of the same run (a backup, a restore) use it without asking.
    EXPECT_EQ(StartedText(), m_text);
    EXPECT_TRUE(m_world.prompt.asked.isEmpty());

    // The next run asks, once.
    m_world.session = VOSessionPasswords();
    // One answer is queued for two starts. The second must reuse what the first one asked for,
    // which the count of one question confirms.
    m_world.prompt.answers.enqueue(QStringLiteral("typed-5678"));
    EXPECT_EQ(StartedText(), Replaced(QStringLiteral("typed-5678")));
    EXPECT_EQ(StartedText(), Replaced(QStringLiteral("typed-5678")));
    ASSERT_EQ(m_world.prompt.asked.size(), 1);
    // The prompt is given the masked text, so what the user sees names the server without showing
    // a password.
    EXPECT_EQ(m_world.prompt.asked.constFirst(), MaskLocatorPassword(m_text));
    EXPECT_EQ(m_world.Entry(kLocatorEntry), Replaced(QStringLiteral("{keyring}")));
    QFile profile(m_world.profileFile);
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(profile.readAll().contains("typed-5678"));

    // Declined: the connection is tried without a password.
    m_world.session = VOSessionPasswords();
    // The answer queued earlier is used up, so the prompt has none to give. The declined question
    // still counts, which brings the total to two.
    EXPECT_EQ(StartedText(), Replaced(QString()));
    EXPECT_EQ(m_world.prompt.asked.size(), 2);
}

TEST_P(ServerPasswordTest, FailureMessagesMaskThePassword)
{
    QString bad = m_text;
    // The text is put in front of the name already there, so a catalog hours becomes
    // bad-namehours. That is why the check below looks just for the beginning of the name.
    bad.replace(QStringLiteral("Initial Catalog="), QStringLiteral("Initial Catalog=bad-name"));
    m_world.Write(kLocatorEntry, bad);
    auto manager = m_world.Make();
    Disposition disposition = CVOSrcMgr::eActionUndetermined;
    Disposition source = CVOSrcMgr::eActionUndetermined;
    EXPECT_EQ(manager->InitDataSrc(disposition, source), 0);
    ASSERT_EQ(m_world.sink.messages.size(), 1);
    const QString& text = m_world.sink.messages.constFirst().text;
    EXPECT_TRUE(text.contains(u"database bad-name")) << text.toStdString();
    EXPECT_FALSE(text.contains(u"pw-1234")) << text.toStdString();
}

TEST_P(ServerPasswordTest, AShortPasswordInTheEngineReasonIsMasked)
{
    // A login whose password is its name: the server's reason names the login.
    m_world.Write(kLocatorEntry, QString(m_text)
                                     .replace(QStringLiteral("pw-1234"), QStringLiteral("ab"))
                                     .replace(QRegularExpression(QStringLiteral("User ID=[^;]*;")),
                                              QStringLiteral("User ID=ab;")));
    auto manager = m_world.Make();
    Disposition disposition = CVOSrcMgr::eActionUndetermined;
    Disposition source = CVOSrcMgr::eActionUndetermined;
    EXPECT_EQ(manager->InitDataSrc(disposition, source), 0);
    ASSERT_EQ(m_world.sink.messages.size(), 1);
    const QString& text = m_world.sink.messages.constFirst().text;
    // Both checks include the quotation marks. The two letters alone also occur inside ordinary
    // words such as "database", so searching for them without the quotes would prove nothing about
    // the password.
    EXPECT_TRUE(text.contains(u"\"********\"")) << text.toStdString();
    EXPECT_FALSE(text.contains(u"\"ab\"")) << text.toStdString();
}

TEST_P(ServerPasswordTest, RowErrorsMaskThePassword)
{
    auto manager = m_world.Make();
    Disposition disposition = CVOSrcMgr::eActionUndetermined;
    Disposition source = CVOSrcMgr::eActionUndetermined;
    ASSERT_EQ(manager->InitDataSrc(disposition, source), 1);
    // The query names a table after the password, which makes the engine repeat it in its error
    // text. Masking thus has to cover errors of later queries, not just those of the start.
    EXPECT_EQ(manager->Query(QStringLiteral("SELECT * FROM \"pw-1234\""), 0), 0);
    EXPECT_TRUE(manager->GetLastErrorInfo().contains(u"\"********\""))
        << manager->GetLastErrorInfo().toStdString();
    EXPECT_FALSE(manager->GetLastErrorInfo().contains(u"pw-1234"));
}

// Runs on the server engine alone, as a file description has no password to move, ask for or mask.
INSTANTIATE_TEST_SUITE_P(Server, ServerPasswordTest, testing::Values(VOEngine::PostgreSQL),
                         dbtest::EngineName);

TEST(ServerPassword, AClearStoredPasswordLeavesTheSettingsFileEvenWhenTheServerIsUnreachable)
{
    // Nothing listens on port 1, so the connection fails.
    const QString stored = QStringLiteral("Provider=SQLOLEDB;Data Source=127.0.0.1:1;Initial "
                                          "Catalog=hours;User ID=ann;Password=secret-77;");
    // With a keyring the password moves there; without one it still has to leave the file. Both
    // rounds expect the same settings entry and differ only in what the keyring holds.
    for (const bool keyring : {true, false}) {
        ManagerWorld world;
        world.vault.available = keyring;
        world.Write(kLocatorEntry, stored);
        world.Write(kTypeEntry, kServerType);
        auto manager = world.Make();
        Disposition disposition = CVOSrcMgr::eActionUndetermined;
        Disposition source = CVOSrcMgr::eActionUndetermined;
        EXPECT_EQ(manager->InitDataSrc(disposition, source), 0);
        // No answer from the server says nothing about whether the database exists, so it must not
        // be reported as missing.
        EXPECT_FALSE(manager->IsDataSrcMissing());
        // The placeholder is expected although no connection was made. Replacing the password
        // cannot wait for a successful login, or it would stay readable in the file for as long as
        // the server is down.
        EXPECT_EQ(world.Entry(kLocatorEntry), QString(stored).replace(QStringLiteral("secret-77"),
                                                                      QStringLiteral("{keyring}")));
        QFile profile(world.profileFile);
        ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
        EXPECT_FALSE(profile.readAll().contains("secret-77"));
        // The key is made of user, server with port, and database. For a key that is not there
        // value() gives an empty string, so one comparison serves both rounds.
        EXPECT_EQ(world.vault.passwords.value(QStringLiteral("ann@127.0.0.1:1/hours")),
                  keyring ? QStringLiteral("secret-77") : QString());
        // The failure is reported as one to open, with the password masked.
        ASSERT_EQ(world.sink.messages.size(), 1);
        const QString& text = world.sink.messages.constFirst().text;
        EXPECT_TRUE(text.startsWith(u"Failed to open the data source:")) << text.toStdString();
        EXPECT_FALSE(text.contains(u"secret-77"));
    }
}

// ---- choosing another file -------------------------------------------------------------------

class SourceManagerEditTest : public testing::Test {
protected:
    // Every test of this fixture begins with a manager working on its default file. The stored
    // text is remembered, so that cancelled or failed choices can be shown to leave it as it was.
    void SetUp() override
    {
        m_folder = testenv::scratchDir(QStringLiteral("edit"));
        m_manager = m_world.Make(QStringLiteral("editing"));
        Disposition disposition = CVOSrcMgr::eActionUndetermined;
        Disposition source = CVOSrcMgr::eActionUndetermined;
        ASSERT_EQ(m_manager->InitDataSrc(disposition, source), 1);
        m_startText = m_world.Entry(kLocatorEntry);
    }

    static QString JetText(const QString& path)
    {
        return QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = ") + path + u';';
    }

    /// Keeps the file type and picks `path` as an existing file, while the result lives.
    [[nodiscard]] std::unique_ptr<testsupport::ModalDialogSequence> PickFile(const QString& path)
    {
        // The path is queued before the steps are built, so it is waiting when the clicks on the
        // file page ask for a file. The sequence answers the type page first and the file page
        // second.
        m_world.files.files.enqueue(path);
        return std::make_unique<testsupport::ModalDialogSequence>(
            std::vector<std::function<void(QDialog*)>>{dbtest::ChooseType(), [](QDialog* dialog) {
                                                           dbtest::ClickCtl(dialog, 1041);
                                                           dbtest::ClickCtl(dialog, 1071);
                                                           dbtest::ClickCtl(dialog, 1);
                                                       }});
    }

    ManagerWorld m_world;
    QString m_folder;
    // Declared after the world and so destroyed before it: the manager reports to objects that
    // belong to the world.
    std::unique_ptr<CVOSrcMgr> m_manager;
    QString m_startText;
};

TEST_F(SourceManagerEditTest, BeforeSetUpNothingHappens)
{
    auto fresh = m_world.Make();
    // The 5 is a value the call does not produce itself. It stays when the call refuses to work,
    // whereas a cancelled dialog sets it to 0.
    int changed = 5;
    EXPECT_EQ(fresh->EditDataSrc(changed), 0);
    EXPECT_EQ(changed, 5);
}

TEST_F(SourceManagerEditTest, CancelChangesNothing)
{
    const testsupport::ModalDialogSequence next(
        {dbtest::ChooseType(), [](QDialog* dialog) {
             // The dialog shows the current file.
             EXPECT_EQ(FindCtl<QLineEdit>(dialog, 1072)->text(), u"editing.mdb");
             dbtest::ClickCtl(dialog, 2);
         }});
    int changed = 5;
    // Cancelling is a success without a change: the call answers 1 and changed becomes 0. Callers
    // that look at the return value alone cannot tell it from a finished choice.
    EXPECT_EQ(m_manager->EditDataSrc(changed), 1);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(m_world.Entry(kLocatorEntry), m_startText);
}

TEST_F(SourceManagerEditTest, ChosenNewFileIsCreatedAndStored)
{
    const QString path = QDir(m_folder).filePath(QStringLiteral("Team.MDB"));
    const auto picking = PickFile(path);
    int changed = 0;
    EXPECT_EQ(m_manager->EditDataSrc(changed), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(QFile::exists(path));
    // The name is kept exactly as chosen, capital extension included, in the manager as well as in
    // the stored text.
    EXPECT_EQ(m_manager->GetDbName(), path);
    EXPECT_EQ(m_world.Entry(kLocatorEntry), JetText(path));
    EXPECT_EQ(m_world.Entry(kTypeEntry), kAccessType);
    EXPECT_TRUE(m_world.sink.messages.isEmpty());
}

TEST_F(SourceManagerEditTest, ChosenForeignFileIsReportedAndKept)
{
    const QString path = QDir(m_folder).filePath(QStringLiteral("letter.mdb"));
    QFile foreign(path);
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("Dear reader, this is no database.");
    foreign.close();
    const auto picking = PickFile(path);
    int changed = 0;
    // The call fails and yet changed is 1, because the user did choose another source and only its
    // set-up went wrong. The settings entry below keeps the old file, so the next start is not
    // affected.
    EXPECT_EQ(m_manager->EditDataSrc(changed), 0);
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(m_world.sink.messages.size(), 1);
    EXPECT_TRUE(m_world.sink.messages.constFirst().text.startsWith(
        QStringLiteral("Failed to open the data source:\n\n") + JetText(path)));
    ASSERT_TRUE(foreign.open(QIODevice::ReadOnly));
    EXPECT_EQ(foreign.readAll(), QByteArray("Dear reader, this is no database."));
    EXPECT_EQ(m_world.Entry(kLocatorEntry), m_startText);
}

TEST_F(SourceManagerEditTest, ChosenPathWithASemicolonIsRefused)
{
    // In the connection text a semicolon ends a value: "Data source = /x/a;b.mdb;" would be read
    // as the file /x/a followed by a stray part. Such a path has to be refused before anything is
    // created or stored.
    const auto picking = PickFile(QDir(m_folder).filePath(QStringLiteral("a;b.mdb")));
    int changed = 0;
    EXPECT_EQ(m_manager->EditDataSrc(changed), 0);
    EXPECT_EQ(m_world.sink.messages.size(), 1);
    EXPECT_FALSE(QFile::exists(QDir(m_folder).filePath(QStringLiteral("a;b.mdb"))));
    EXPECT_EQ(m_world.Entry(kLocatorEntry), m_startText);
}

TEST_F(SourceManagerEditTest, NewDescriptionIsStoredWithoutCreatingAnything)
{
    const QString path = QDir(m_folder).filePath(QStringLiteral("later.mdb"));
    {
        const auto picking = PickFile(path);
        // Unlike EditDataSrc, this call only records the choice. The file does not appear and the
        // manager holds no connection afterwards, so it has to be set up again before it can be
        // used.
        EXPECT_EQ(m_manager->SetNewDataSrc(1), 1);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(m_world.Entry(kLocatorEntry), JetText(path));
        EXPECT_EQ(m_manager->GetConnection(), nullptr);
    }
    {
        const testsupport::NextModalDialog cancel(
            [](QDialog* dialog) { dbtest::ClickCtl(dialog, 2); });
        // A cancelled choice answers 0 here, while EditDataSrc answers 1 for it. The description
        // stored in the block above must survive.
        EXPECT_EQ(m_manager->SetNewDataSrc(1), 0);
    }
    EXPECT_EQ(m_world.Entry(kLocatorEntry), JetText(path));

    // With 0 the default source is stored again without any dialog; no steps are prepared for one.
    // The result equals the text of the first start because that start also used the default file.
    EXPECT_EQ(m_manager->SetNewDataSrc(0), 1);
    EXPECT_EQ(m_world.Entry(kLocatorEntry), m_startText);
}

// ---- choosing a server ----------------------------------------------------------------------

/// A manager on its default file, about to be pointed at the test server through the dialogs.
class ServerChoiceTest : public EngineTest {
protected:
    void SetUpEngine() override
    {
        EngineTest::SetUpEngine();
        m_manager = m_world.Make(QStringLiteral("choosing"));
        Disposition disposition = CVOSrcMgr::eActionUndetermined;
        Disposition source = CVOSrcMgr::eActionUndetermined;
        ASSERT_EQ(m_manager->InitDataSrc(disposition, source), 1);
        // File name and stored text are remembered, since a login the server refuses must leave
        // both in use.
        m_startFile = m_manager->GetDbName();
        m_startText = m_world.Entry(kLocatorEntry);
        // A new locator, whose database is not on the server yet; a confirmed login therefore also
        // has to create it.
        m_login = NewLocator();
    }

    /// The type page set to the server, then the server page filled in and confirmed; when
    /// the server does not take the login, the page stays open and is cancelled, unless it is
    /// expected to close.
    [[nodiscard]] std::unique_ptr<testsupport::ModalDialogSequence>
    EnterLogin(const QString& server, const QString& password, bool taken = true)
    {
        const QString database = m_login.GetDbName();
        const QString user = m_login.GetUserNameA();
        return std::make_unique<testsupport::ModalDialogSequence>(
            std::vector<std::function<void(QDialog*)>>{
                dbtest::ChooseType(kServerType), [=](QDialog* dialog) {
                    FillLogin(dialog, {user, password, database, server});
                    dbtest::ClickCtl(dialog, 1);
                    // Confirming tries the login before the click returns, so the page's
                    // visibility right afterwards tells whether the server took it.
                    EXPECT_EQ(dialog->isVisible(), !taken);
                    // The check looks at the page itself and not at the expectation. A page that
                    // stays open unexpectedly is cancelled as well, since the call that opened it
                    // would otherwise not return.
                    if (dialog->isVisible()) {
                        dbtest::ClickCtl(dialog, 2);
                    }
                }});
    }

    /// The server page's user, password, database and server, in this order.
    static constexpr int kLoginCtls[] = {2024, 2016, 2017, 2018};

    // The texts must come in the order of kLoginCtls and number at least four, because they are
    // matched to the controls by position.
    static void FillLogin(QDialog* page, const QStringList& texts)
    {
        for (int i = 0; i < 4; ++i) {
            FindCtl<QLineEdit>(page, kLoginCtls[i])->setText(texts.at(i));
        }
    }

    static QStringList ShownLogin(QDialog* page)
    {
        QStringList texts;
        for (const int id : kLoginCtls) {
            texts.append(FindCtl<QLineEdit>(page, id)->text());
        }
        return texts;
    }

    ManagerWorld m_world;
    // Like the edit fixture's manager, it has to be destroyed before the world it reports to,
    // which this order of members ensures.
    std::unique_ptr<CVOSrcMgr> m_manager;
    QString m_startFile;
    QString m_startText;
    CVOLocator m_login;
};

TEST_P(ServerChoiceTest, ChosenServerIsSetUpStoredWithoutItsPasswordAndFoundAgain)
{
    {
        const auto entering = EnterLogin(m_login.GetSvrName(), QStringLiteral("pw-server-9"));
        int changed = 0;
        ASSERT_EQ(m_manager->EditDataSrc(changed), 1);
        EXPECT_EQ(changed, 1);
    }
    EXPECT_TRUE(m_world.sink.messages.isEmpty());
    EXPECT_EQ(m_manager->GetDbType(), eADODbSQLServer);
    EXPECT_EQ(m_manager->GetDbName(), m_login.GetDbName());
    EXPECT_EQ(m_world.Entry(kTypeEntry), kServerType);
    const QString stored = m_world.Entry(kLocatorEntry);
    EXPECT_TRUE(stored.contains(u"Password={keyring};")) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("Initial Catalog=") + m_login.GetDbName() + u';'));
    EXPECT_EQ(m_world.vault.passwords.values(), QStringList{QStringLiteral("pw-server-9")});
    // A table is made in the new database so that the next start can prove it reached the same one
    // and not just some database on that server.
    ASSERT_EQ(m_manager->InitDataSrcTable(QStringLiteral("HLM_ITEM_ann"), kItemSchema, 4), 1);

    // The next start finds the server and its table, the password coming from the keyring.
    auto next = m_world.Make(QStringLiteral("choosing"));
    Disposition disposition = CVOSrcMgr::eActionUndetermined;
    Disposition source = CVOSrcMgr::eActionUndetermined;
    ASSERT_EQ(next->InitDataSrc(disposition, source), 1);
    EXPECT_EQ(disposition, CVOSrcMgr::eActionExisting);
    // The stored text holds a placeholder, so the password in the connection's text must have been
    // put back from the keyring. That nothing was asked, as checked last, rules out the prompt.
    EXPECT_TRUE(next->GetConnection()->GetProvider().contains(u"Password=pw-server-9;"));
    int exists = 0;
    ASSERT_EQ(next->GetConnection()->TableExists(QStringLiteral("HLM_ITEM_ann"), exists), 1);
    EXPECT_EQ(exists, 1);
    EXPECT_TRUE(m_world.prompt.asked.isEmpty());
}

TEST_P(ServerChoiceTest, UnreachableServerIsReportedMaskedAndTheFileStaysInUse)
{
    // A long and a one-letter password, because masking by replacing text is hardest to get right
    // when the password is a letter that may occur in any word.
    for (const QString& password : {QStringLiteral("s3cret-long"), QStringLiteral("q")}) {
        SCOPED_TRACE(password.toStdString());
        m_world.sink.messages.clear();
        {
            // Nothing listens on port 1: the page stays open, and the user cancels.
            const auto entering = EnterLogin(QStringLiteral("127.0.0.1:1"), password, false);
            int changed = 5;
            // The refused login itself is not the result of the call. The user cancelled
            // afterwards, so the answer is the one for cancelling: 1, with changed set to 0.
            EXPECT_EQ(m_manager->EditDataSrc(changed), 1);
            EXPECT_EQ(changed, 0);
        }
        ASSERT_EQ(m_world.sink.messages.size(), 1);
        const QString& text = m_world.sink.messages.constFirst().text;
        EXPECT_TRUE(text.startsWith(u"Failed to open the data source:\n\nServer 127.0.0.1:1, "))
            << text.toStdString();
        // The reason has to end the message, with neither the connection text nor an error code
        // added after it.
        EXPECT_TRUE(text.endsWith(u"Error information:\n\nConnection refused\nIs the server "
                                  u"running on that host and accepting TCP/IP connections?"))
            << text.toStdString();
        EXPECT_FALSE(text.contains(u"Password=")) << text.toStdString();
        EXPECT_EQ(m_manager->GetDbType(), eADODbAccess2000);
        EXPECT_EQ(m_manager->GetDbName(), m_startFile);
        EXPECT_EQ(m_world.Entry(kLocatorEntry), m_startText);
        // Making a table shows that the old connection still works and was not merely left in
        // place. In the second round the table is already there, which must count as success too.
        EXPECT_EQ(m_manager->InitDataSrcTable(QStringLiteral("HLM_ITEM_kept"), kItemSchema, 4), 1);
    }
    // A password the server did not accept must not reach the keyring, where it could replace one
    // that works.
    EXPECT_TRUE(m_world.vault.passwords.isEmpty());
}

TEST_P(ServerChoiceTest, StartUpRetryStoresOnlyALoginTheServerTakes)
{
    {
        const auto entering =
            EnterLogin(QStringLiteral("127.0.0.1:1"), QStringLiteral("pw-x1"), false);
        // For a file this call stores the choice without opening anything. For a server the page
        // tries the login first, so an unreachable one leaves the old description in the settings.
        EXPECT_EQ(m_manager->SetNewDataSrc(1), 0);
    }
    EXPECT_EQ(m_world.Entry(kLocatorEntry), m_startText);
    EXPECT_EQ(m_world.sink.messages.size(), 1);
    {
        const auto entering = EnterLogin(m_login.GetSvrName(), QStringLiteral("pw-x2"));
        EXPECT_EQ(m_manager->SetNewDataSrc(1), 1);
    }
    EXPECT_EQ(m_world.Entry(kTypeEntry), kServerType);
    EXPECT_TRUE(m_world.Entry(kLocatorEntry).contains(u"Password={keyring};"));
}

TEST_P(ServerChoiceTest, AWrongPasswordKeepsThePageOpenWithWhatWasTypedAndSaysWhy)
{
    if (m_server.loginUser.isEmpty()) {
        GTEST_SKIP() << "the test server has no login role that checks its password";
    }
    // The login must belong to a role whose password the server checks. A server that accepts
    // local logins without looking at the password would take the wrong one as well.
    const CVOLocator login = NewLocator(m_server.loginUser);
    const QStringList wrong{login.GetUserNameA(), QStringLiteral("wrong-pw-77"), login.GetDbName(),
                            login.GetSvrName()};
    const testsupport::ModalDialogSequence steps(
        {dbtest::ChooseType(kServerType), [&](QDialog* page) {
             FillLogin(page, wrong);
             dbtest::ClickCtl(page, 1);
             ASSERT_TRUE(page->isVisible());
             // All four texts have to remain, including the rejected password, so that the user
             // corrects one field instead of typing everything again.
             EXPECT_EQ(ShownLogin(page), wrong);
             // Only the password is replaced; user, database and server are those left from the
             // first attempt on the same page.
             FindCtl<QLineEdit>(page, 2016)->setText(m_server.loginPassword);
             dbtest::ClickCtl(page, 1);
             EXPECT_FALSE(page->isVisible());
         }});
    int changed = 0;
    ASSERT_EQ(m_manager->EditDataSrc(changed), 1);
    EXPECT_EQ(changed, 1);

    // One message for two attempts: the login that succeeds is not reported.
    ASSERT_EQ(m_world.sink.messages.size(), 1);
    const VOMessage& message = m_world.sink.messages.constFirst();
    // The message names an owner, so it can appear over the page that is still open rather than
    // behind it.
    EXPECT_NE(message.owner, nullptr);
    // The complete text is compared, which also fixes what is left out. The user appears twice
    // because arg fills both places marked %3.
    EXPECT_EQ(message.text,
              QStringLiteral("Failed to open the data source:\n\nServer %1, database %2, user "
                             "%3\n\nError information:\n\npassword authentication failed for "
                             "user \"%3\"")
                  .arg(login.GetSvrName(), login.GetDbName(), login.GetUserNameA()));
    // The right password set up the server's database.
    EXPECT_EQ(m_manager->GetDbType(), eADODbSQLServer);
    EXPECT_EQ(m_manager->GetDbName(), login.GetDbName());
}

TEST_P(ServerChoiceTest, StartUpFailuresGiveTheServersReasonWithThePasswordMasked)
{
    if (m_server.loginUser.isEmpty()) {
        GTEST_SKIP() << "the test server has no login role that checks its password";
    }
    const QString user = m_server.loginUser;
    const QString port = QString::number(m_server.port);
    const struct {
        const char* name;
        QString server;
        QString password;
        QString reason;
    } cases[] = {
        {"wrong password", m_server.host + u':' + port, QStringLiteral("not-it-4"),
         QStringLiteral("password authentication failed for user \"%1\"").arg(user)},
        {"refused", QStringLiteral("127.0.0.1:1"), m_server.loginPassword,
         QStringLiteral("Connection refused")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManagerWorld world;
        world.Write(kLocatorEntry, QStringLiteral("Provider=SQLOLEDB;Data Source=%1;Initial "
                                                  "Catalog=hours_reason;User ID=%2;Password=%3;")
                                       .arg(c.server, user, c.password));
        world.Write(kTypeEntry, kServerType);
        auto manager = world.Make();
        Disposition disposition = CVOSrcMgr::eActionUndetermined;
        Disposition source = CVOSrcMgr::eActionUndetermined;
        // The same refusals as on the server page, but met by a stored description at start-up,
        // where no dialog is open. The reason has to reach the user just as plainly.
        EXPECT_EQ(manager->InitDataSrc(disposition, source), 0);
        ASSERT_EQ(world.sink.messages.size(), 1);
        const QString& text = world.sink.messages.constFirst().text;
        // The server's words follow the heading directly. A failing file source instead has
        // "error: " and a code at this place.
        EXPECT_TRUE(text.contains(QStringLiteral("\n\nError information:\n\n") + c.reason))
            << text.toStdString();
        // The reason must stand without the technical parts around it: the connection text, the
        // generic error wording, the code in hex and the password.
        for (const QString& hidden : {QStringLiteral("Provider="), QStringLiteral("Unspecified"),
                                      QStringLiteral("80004005"), c.password}) {
            EXPECT_FALSE(text.contains(hidden)) << hidden.toStdString() << "\n"
                                                << text.toStdString();
        }
    }
}

TEST_P(ServerChoiceTest, TheServerPagesThirdButtonGoesBackToTheTypePage)
{
    const testsupport::ModalDialogSequence steps(
        {dbtest::ChooseType(kServerType), [](QDialog* dialog) { dbtest::ClickCtl(dialog, 3); },
         [](QDialog* dialog) {
             // The type page again, still on the server.
             EXPECT_EQ(FindCtl<QComboBox>(dialog, 2023)->currentText(), kServerType);
             dbtest::ClickCtl(dialog, 2);
         }});
    // Going back and then cancelling the type page counts as one cancelled choice, so the 5
    // becomes 0 and the stored text stays.
    int changed = 5;
    EXPECT_EQ(m_manager->EditDataSrc(changed), 1);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(m_world.Entry(kLocatorEntry), m_startText);
}

INSTANTIATE_TEST_SUITE_P(Server, ServerChoiceTest, testing::Values(VOEngine::PostgreSQL),
                         dbtest::EngineName);

} // namespace
