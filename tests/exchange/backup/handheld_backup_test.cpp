// The handheld's backup: four blocks with UTF-16LE identifiers and texts, read back whole,
// damaged files refused as on the desktop, each program refusing the other's files before
// anything is deleted, and a request to end the program waiting for a running backup.

#include "core/values/build_variant.h"
#include "tests/exchange/backup/backup_world.h"
#include "tests/support/scoped_slot.h"

#include <QCoreApplication>

namespace backup_test {
namespace {

/// The rows of the four tables the handheld backs up: Populate's without the archived ones.
constexpr qint64 kHandheldRows = 8;

/// A backup file of an empty database of `blocks` tables.
QByteArray EmptyBackup(int blocks)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    backup_file::BackupFileWriter writer(out);
    EXPECT_TRUE(writer.WriteHeader(SystemTime{2024, 3, 2, 5, 9, 7, 41, 250}));
    for (int block = 0; block < blocks; ++block) {
        EXPECT_TRUE(writer.WriteBlockEnd());
    }
    EXPECT_TRUE(writer.Finish());
    return out.data();
}

QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        char unit[2];
        qToLittleEndian(c.unicode(), unit);
        bytes.append(unit, 2);
    }
    return bytes;
}

} // namespace

/// The backup tests with the program being the handheld: the fixture's backup is the
/// handheld's.
class HandheldBackupTest : public BackupTest {
protected:
    void SetUpEngine() override
    {
        SetBuildVariant(BuildVariant::Handheld);
        BackupTest::SetUpEngine();
    }
    void TearDown() override
    {
        BackupTest::TearDown();
        SetBuildVariant(BuildVariant::Desktop);
    }

    /// The fixture's database written as the desktop writes it.
    QString DesktopBackup()
    {
        SetBuildVariant(BuildVariant::Desktop);
        const QString path = Scratch(QStringLiteral("desktop.hlm"));
        EXPECT_EQ(WriteBackup(*m_manager, path), 1);
        SetBuildVariant(BuildVariant::Handheld);
        return path;
    }
};

TEST_P(HandheldBackupTest, AnEmptyDatabaseGivesTheFiftySixBytesOfTheGoldenFileAndRestoresEmpty)
{
    m_installed.reset();
    StartDatabase();
    ASSERT_FALSE(HasFatalFailure());
    const SettableClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 41, 250)));
    const QString empty = Scratch(QStringLiteral("empty.hlm"));
    {
        testsupport::ScopedSlot<&SetClock> pinned(&clock);
        ASSERT_EQ(WriteBackup(*m_manager, empty), 1);
    }
    EXPECT_EQ(ReadFile(empty),
              ReadFile(QStringLiteral(HOURLOOM_TEST_DATA_DIR "/handheld_backup_empty.hlm")));

    CTRecord added;
    added.GenUnique();
    InsertRows(*m_manager, table_names::kTime, {&added});
    BackupReadResult verified;
    ASSERT_EQ(ReadBackup(*m_manager, empty, true, verified), 1) << verified.error.toStdString();
    EXPECT_EQ(verified.count, 0);
    QString error;
    ASSERT_EQ(RestoreBackup(*m_manager, empty, 0, error), 1) << error.toStdString();
    for (const auto& [table, rows] : Dump(*m_manager)) {
        EXPECT_TRUE(rows.isEmpty()) << table.toStdString();
    }
}

TEST_P(HandheldBackupTest, IdentifiersAndTextsAreUtf16AndARestoreGivesTheTablesBack)
{
    const QByteArray good = ReadFile(m_backup);
    const Layout layout = LayoutOf(good, 4, 2);
    ASSERT_EQ(layout.blockEnds.size(), 4);
    EXPECT_EQ(layout.blockEnds.last(), good.size());
    // The first entry: 32 characters of identifier in 64 bytes, one of the time records' ids.
    ASSERT_EQ(qFromLittleEndian<qint32>(good.constData() + layout.firstEntry), 32);
    ASSERT_EQ(layout.firstIdBytes, 64);
    const QString firstId = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(good.constData() + layout.firstEntry + 4), 32);
    const TableDump before = Dump(*m_manager);
    bool known = false;
    for (const QVariantList& row : before.at(table_names::MakeTableName(table_names::kTime))) {
        known = known || row.contains(QVariant(firstId));
    }
    EXPECT_TRUE(known) << firstId.toStdString();
    // Texts are UTF-16LE inside the blobs; none is left in UTF-8.
    const QString client = QStringLiteral("Acme — Zürich");
    EXPECT_TRUE(good.contains(Utf16Le(client)));
    EXPECT_FALSE(good.contains(client.toUtf8()));

    BackupReadResult verified;
    ASSERT_EQ(ReadBackup(*m_manager, m_backup, true, verified), 1) << verified.error.toStdString();
    EXPECT_EQ(verified.count, kHandheldRows);
    EXPECT_EQ(verified.records, 4);
    ExpectRestoredIntoEmptyDatabase(verified.count, before);
}

TEST_P(HandheldBackupTest, ADamagedFileIsRefusedWithItsReasonBeforeTheDatabaseIsTouched)
{
    ExpectDamagedFilesRefused(ReadFile(m_backup), 4, 2);
}

TEST_P(HandheldBackupTest, EachProgramRefusesTheOthersBackupBeforeAnythingIsDeleted)
{
    const QString emptyDesktop = Scratch(QStringLiteral("empty-desktop.hlm"));
    WriteFile(emptyDesktop, EmptyBackup(6));
    const QString emptyHandheld = Scratch(QStringLiteral("empty-handheld.hlm"));
    WriteFile(emptyHandheld, EmptyBackup(4));
    const struct {
        const char* what;
        BuildVariant reader;
        QString file;
        /// The verifying read's reason; empty where it depends on the records' bytes.
        QString reason;
    } offers[] = {
        {"the desktop's backup of an empty database", BuildVariant::Handheld, emptyDesktop,
         GetResString(ids::IDS_BACKUP_DATA_CORRUPTED)},
        {"the desktop's backup of records", BuildVariant::Handheld, DesktopBackup(), {}},
        {"the handheld's backup of an empty database", BuildVariant::Desktop, emptyHandheld,
         GetResString(ids::IDS_BACKUP_INCORRECT_ID_LENGTH)},
        {"the handheld's backup of records", BuildVariant::Desktop, m_backup, {}},
    };
    for (const auto& offer : offers) {
        SetBuildVariant(offer.reader);
        const TableDump before = Dump(*m_manager);
        BackupReadResult verified;
        EXPECT_EQ(ReadBackup(*m_manager, offer.file, true, verified), 0) << offer.what;
        EXPECT_FALSE(verified.error.isEmpty()) << offer.what;
        if (!offer.reason.isEmpty()) {
            EXPECT_EQ(verified.error, offer.reason) << offer.what;
        }
        ScriptedHost host = Host();
        host.openAnswer = offer.file;
        const qsizetype shownBefore = m_messages.Requests().size();
        OnRestore(host);
        ASSERT_EQ(m_messages.Requests().size(), shownBefore + 1) << offer.what;
        EXPECT_EQ(m_messages.Requests().back().caption, QStringLiteral("Restore Error"))
            << offer.what;
        EXPECT_EQ(Differences(before, Dump(*m_manager)), "") << offer.what;
        EXPECT_EQ(host.refreshes, 0) << offer.what;
    }
    SetBuildVariant(BuildVariant::Handheld);
}

TEST_P(HandheldBackupTest, BackupKeepsNoFolderAndReportsAFolderItCannotWriteTo)
{
    MemoryProfile profile;
    ScriptedHost host = Host();
    host.saveAnswer = Scratch(QStringLiteral("device.hlm"));
    OnBackup(host);
    OnBackup(host);
    // The dialog opens in its own folder each time, and nothing is remembered.
    EXPECT_EQ(host.offeredFolder, QString());
    EXPECT_EQ(profile.GetProfileString("Backup", "LastBackupFolder", {}), QString());
    ASSERT_EQ(m_messages.Requests().size(), 2);
    EXPECT_EQ(m_messages.Requests()[1].caption, QStringLiteral("Backup Complete"));
    BackupReadResult read;
    EXPECT_EQ(ReadBackup(*m_manager, *host.saveAnswer, true, read), 1);

    // A folder that cannot be made (a file stands in its place) is said with the error box.
    host.saveAnswer = m_backup + QStringLiteral("/x.hlm");
    OnBackup(host);
    ASSERT_EQ(m_messages.Requests().size(), 3);
    EXPECT_EQ(m_messages.Requests()[2].caption, QStringLiteral("Backup Error"));
    EXPECT_EQ(m_messages.Requests()[2].type & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_TRUE(m_messages.Requests()[2].text.contains(*host.saveAnswer));
}

TEST_P(HandheldBackupTest, ARequestToEndThatArrivesDuringABackupRunsAfterItsFileIsComplete)
{
    ScriptedHost host = Host();
    host.saveAnswer = Scratch(QStringLiteral("while-quitting.hlm"));
    QFile::remove(*host.saveAnswer);
    bool backupReturned = false;
    int runs = 0;
    qint64 countWhenRun = -1;
    const auto quit = [&] {
        ++runs;
        EXPECT_TRUE(backupReturned);
        BackupReadResult read;
        EXPECT_EQ(ReadBackup(*m_manager, *host.saveAnswer, true, read), 1);
        countWhenRun = read.count;
    };
    // The request arrives while the backup pumps events between its blocks.
    bool asked = false;
    testsupport::ScopedSlot<&SetProgressFactory> pumping(
        [&](QWidget*, const QString&, bool) -> std::unique_ptr<ProgressWindow> {
            return std::make_unique<HiddenProgressWindow>([&] {
                if (!asked) {
                    asked = true;
                    AfterBackupCommand(quit);
                }
            });
        });
    OnBackup(host);
    backupReturned = true;
    EXPECT_TRUE(asked);
    EXPECT_EQ(runs, 0);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(countWhenRun, kHandheldRows);

    // With no backup running, a request runs at once.
    AfterBackupCommand([&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

HOURLOOM_BOTH_ENGINES(HandheldBackupTest);

} // namespace backup_test
