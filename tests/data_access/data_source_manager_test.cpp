#include "data_access/data_source_manager.h"
#include "data_access/record_base.h"
#include "data_access/sql_dialect.h"

#include "platform/registry_profile.h"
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

#include <stdexcept>

namespace {

using dbtest::EngineTest;
using dbtest::MemoryVault;
using dbtest::RecordingSink;
using dbtest::ScriptedFilePrompts;
using dbtest::ScriptedPrompt;

using dbtest::kAccessType;
const QString kServerType = QStringLiteral("Microsoft SQL Server 7.x/2000");
const QString kSection = QStringLiteral("DataSources");
const QString kLocatorEntry = QStringLiteral("MasterDbLocator");
const QString kTypeEntry = QStringLiteral("MasterDbType");
const QString kRegistryKey = QStringLiteral("Quillbrook\\HourloomKQ");

const _VORECCOL kItemSchema[] = {
    {0, "FLD_GUID", VOCOL_VARCHAR, 32, false, true, false, false},
    {0, "FLD_NAME", VOCOL_VARCHAR, 64, true, false, true, false},
    {0, "FLD_COUNT", VOCOL_SMALLINT, 0, true, false, true, true},
    {0, "FLD_NOTE", VOCOL_TEXT, 0, true, false, false, false},
};

/// A small stored record: identifier, name and count.
class ItemRecord : public CVORec {
public:
    ItemRecord() = default;
    ItemRecord(const QString& id, const QString& itemName, int itemCount)
        : name(itemName)
        , count(itemCount)
    {
        SetId(id);
    }

    using CVORec::Load;

    const _VORECCOL* GetSchema() override { return kItemSchema; }
    int GetSchemaSize() override { return 4; }
    int Store(CVORecordset* set) const override
    {
        return set->SetFieldValue(QStringLiteral("FLD_GUID"), GetId()) &&
                       set->SetFieldValue(QStringLiteral("FLD_NAME"), name) &&
                       set->SetFieldValue(QStringLiteral("FLD_COUNT"), count) &&
                       set->SetFieldValue(QStringLiteral("FLD_NOTE"), QStringLiteral("n"))
                   ? 1
                   : 0;
    }
    int Load(CVORecordset* set) override
    {
        if (set->FindField(QStringLiteral("FLD_GUID")) < 0) {
            return 0;
        }
        SetId(set->GetFieldValueString(QStringLiteral("FLD_GUID")));
        name = set->GetFieldValueString(QStringLiteral("FLD_NAME"));
        count = set->GetFieldValue(QStringLiteral("FLD_COUNT")).toInt();
        return 1;
    }

    QString name;
    int count = 0;
};

/// A record whose reading throws.
class ThrowingRecord : public ItemRecord {
public:
    using CVORec::Load;
    int Load(CVORecordset*) override { throw std::runtime_error("broken record"); }
};

/// A record that writes a column the table does not have.
class UnstorableRecord : public ItemRecord {
public:
    int Store(CVORecordset* set) const override
    {
        return set->SetFieldValue(QStringLiteral("FLD_MISSING"), 1);
    }
};

/// Reaches the manager's statement builders.
class TestableManager : public CVOSrcMgr {
public:
    using CVOSrcMgr::BuildTblIndexSQL;
    using CVOSrcMgr::BuildTblSQL;
    using CVOSrcMgr::CVOSrcMgr;
    using CVOSrcMgr::DataSrcSetupCore;
};

/// The services and profile file of the managers a test makes.
struct ManagerWorld {
    ManagerWorld()
        : profileFile(QDir(testenv::scratchDir(QStringLiteral("profile")))
                          .filePath(QStringLiteral("registry.ini")))
    {
    }

    std::unique_ptr<CVOSrcMgr> Make(const QString& module = QStringLiteral("hourloom"))
    {
        auto manager = std::make_unique<CVOSrcMgr>(module, QStringLiteral("Hourloom Data Source"));
        manager->SetProfileFile(profileFile);
        manager->SetMessageSink(&sink);
        manager->SetPasswordVault(&vault);
        manager->SetPasswordPrompt(&prompt);
        manager->SetFilePrompts(&files);
        return manager;
    }

    RegistryProfile Profile() const
    {
        return RegistryProfile(RegistryStore(profileFile), kRegistryKey);
    }
    QString Entry(const QString& entry) const
    {
        return Profile().GetProfileString(kSection, entry);
    }
    void Write(const QString& entry, const QString& value)
    {
        ASSERT_TRUE(Profile().WriteProfileString(kSection, entry, value));
    }

    QString profileFile;
    RecordingSink sink;
    MemoryVault vault;
    ScriptedPrompt prompt;
    ScriptedFilePrompts files;
};

using Disposition = CVOSrcMgr::eActionDisposition;

// ---- start-up on the default file --------------------------------------------------------

TEST(SourceManagerStart, EmptyProfileCreatesTheDefaultFileAndWritesBothEntries)
{
    ManagerWorld world;
    const QString file = dbtest::DataFolder() + QStringLiteral("/firststart.mdb");
    ASSERT_FALSE(QFile::exists(file));
    {
        auto manager = world.Make(QStringLiteral("firststart"));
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

    auto second = world.Make(QStringLiteral("firststart"));
    Disposition disposition = CVOSrcMgr::eActionUndetermined;
    Disposition source = CVOSrcMgr::eActionUndetermined;
    ASSERT_EQ(second->InitDataSrc(disposition, source), 1);
    EXPECT_EQ(source, CVOSrcMgr::eActionExisting);
    EXPECT_EQ(disposition, CVOSrcMgr::eActionExisting);
}

TEST(SourceManagerStart, OneMissingEntryMeansTheDefaultsForBoth)
{
    const QString elsewhere =
        QDir(testenv::scratchDir(QStringLiteral("elsewhere"))).filePath(QStringLiteral("kept.mdb"));
    const QString defaultFile = dbtest::DataFolder() + QStringLiteral("/halfprofile.mdb");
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
        EXPECT_EQ(source, CVOSrcMgr::eActionNew);
        EXPECT_EQ(manager->GetDbName(), defaultFile);
        EXPECT_EQ(world.Entry(kLocatorEntry),
                  QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = ") + defaultFile +
                      u';');
        EXPECT_EQ(world.Entry(kTypeEntry), kAccessType);
    }
    EXPECT_FALSE(QFile::exists(elsewhere));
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
    EXPECT_EQ(disposition, CVOSrcMgr::eActionNew);
    ASSERT_EQ(world.sink.messages.size(), 1);
    const VOMessage& message = world.sink.messages.constFirst();
    EXPECT_TRUE(message.text.startsWith(QStringLiteral("Failed to create a new data source:\n\n") +
                                        text + QStringLiteral("\n\nError information:\n\nerror: ")))
        << message.text.toStdString();
    EXPECT_EQ(message.caption, u"Error Creating Data Source");
    EXPECT_EQ(message.type, VOMessage::kOk);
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
        EXPECT_FALSE(manager->IsDataSrcMissing());
        ASSERT_EQ(world.sink.messages.size(), 1);
        const VOMessage& message = world.sink.messages.constFirst();
        EXPECT_TRUE(message.text.startsWith(QStringLiteral("Failed to open the data source:\n\n") +
                                            text +
                                            QStringLiteral("\n\nError information:\n\nerror: ")))
            << message.text.toStdString();
        EXPECT_TRUE(message.text.contains(u"file is not a database")) << message.text.toStdString();
        EXPECT_FALSE(message.text.contains(u"already exists")) << message.text.toStdString();
        EXPECT_EQ(message.caption, u"Error Accessing Data Source");
        EXPECT_EQ(world.Entry(kLocatorEntry), text);
    }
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
    world.profileFile = blocker + QStringLiteral("/folder/registry.ini");
    TestableManager manager(QStringLiteral("hourloom"), QStringLiteral("Hourloom Data Source"));
    manager.SetProfileFile(world.profileFile);
    manager.SetMessageSink(&world.sink);
    Disposition disposition = CVOSrcMgr::eActionUndetermined;
    EXPECT_EQ(
        manager.DataSrcSetupCore(CVOLocator::AccessLocatorText(database), kAccessType, disposition),
        0);
    ASSERT_EQ(world.sink.messages.size(), 1);
    EXPECT_TRUE(world.sink.messages.constFirst().text.contains(world.profileFile))
        << world.sink.messages.constFirst().text.toStdString();

    EXPECT_EQ(manager.SetNewDataSrc(0), 0);
    EXPECT_EQ(world.sink.messages.size(), 2);
}

// ---- statements ------------------------------------------------------------------------------

TEST(SourceManagerStatements, CreateTableAndIndexTexts)
{
    TestableManager manager(QStringLiteral("hourloom"), QStringLiteral("caption"));
    const _VORECCOL example[] = {
        {0, "A", VOCOL_VARCHAR, 32, false, true, false, false},
        {0, "B", VOCOL_SMALLINT, 0, true, false, true, false},
    };
    QString statement;
    EXPECT_EQ(manager.BuildTblSQL(statement, QStringLiteral("T"), example, 2), 1);
    EXPECT_EQ(statement, u"CREATE TABLE T (A Varchar (32) NOT NULL PRIMARY KEY,B Smallint NULL)");
    EXPECT_EQ(manager.BuildTblIndexSQL(statement, QStringLiteral("T"), QStringLiteral("B"), false),
              1);
    EXPECT_EQ(statement, u"CREATE INDEX T_B_I ON T (B)");
    manager.BuildTblIndexSQL(statement, QStringLiteral("T"), QStringLiteral("B"), true);
    EXPECT_EQ(statement, u"CREATE UNIQUE INDEX T_B_I ON T (B)");

    const _VORECCOL others[] = {
        {0, "N", VOCOL_TEXT, 0, true, false, false, false},
        {0, "F", VOCOL_FLOAT, 0, false, false, false, false},
        {0, "X", 9, 0, true, false, false, false},
    };
    manager.BuildTblSQL(statement, QStringLiteral("U"), others, 3);
    EXPECT_EQ(statement, u"CREATE TABLE U (N Text NULL,F Float NOT NULL,X NULL)");
}

// ---- on both engines -------------------------------------------------------------------------

class SourceManagerTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        m_text = NewLocator().GetLocator();
        m_world.Write(kLocatorEntry, m_text);
        m_world.Write(kTypeEntry, IsServer() ? kServerType : kAccessType);
    }

    /// A manager set up on the test's database.
    std::unique_ptr<CVOSrcMgr> Started()
    {
        auto manager = m_world.Make();
        Disposition disposition = CVOSrcMgr::eActionUndetermined;
        Disposition source = CVOSrcMgr::eActionUndetermined;
        EXPECT_EQ(manager->InitDataSrc(disposition, source), 1)
            << (m_world.sink.messages.isEmpty()
                    ? std::string()
                    : m_world.sink.messages.constFirst().text.toStdString());
        return manager;
    }

    /// Names of the indexes on `table`, upper-cased.
    QStringList IndexNames(CVOSrcMgr& manager, const QString& table)
    {
        const QString sql =
            IsServer() ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE tablename = '%1' "
                                        "AND indexname NOT LIKE '%%pkey' ORDER BY indexname")
                             .arg(table.toLower())
                       : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                        "tbl_name = '%1' AND sql IS NOT NULL ORDER BY name")
                             .arg(table);
        EXPECT_EQ(manager.Query(sql, 0), 1) << manager.GetLastErrorInfo().toStdString();
        QStringList names;
        while (!manager.IsEOF()) {
            names.append(manager.GetActiveSet()->GetFieldValueString(0).toUpper());
            manager.MoveNext();
        }
        return names;
    }

    QStringList ReadAll(CVOSrcMgr& manager)
    {
        EXPECT_EQ(manager.Query(QStringLiteral("SELECT * FROM ITEMS ORDER BY FLD_GUID"), 0), 1)
            << manager.GetLastErrorInfo().toStdString();
        QStringList rows;
        ItemRecord record;
        int got = 0;
        while (manager.GetQueryRecord(record, got, 1) == 1 && got == 1) {
            rows.append(
                QStringLiteral("%1=%2/%3").arg(record.GetId(), record.name).arg(record.count));
        }
        return rows;
    }

    ManagerWorld m_world;
    QString m_text;
};

TEST_P(SourceManagerTest, StoredDescriptionCreatesTheDatabaseOnceThenFindsIt)
{
    for (const Disposition expected : {CVOSrcMgr::eActionNew, CVOSrcMgr::eActionExisting}) {
        auto manager = m_world.Make();
        Disposition disposition = CVOSrcMgr::eActionUndetermined;
        Disposition source = CVOSrcMgr::eActionUndetermined;
        ASSERT_EQ(manager->InitDataSrc(disposition, source), 1);
        EXPECT_EQ(source, CVOSrcMgr::eActionExisting);
        EXPECT_EQ(disposition, expected);
        EXPECT_EQ(manager->GetDbType(), IsServer() ? eADODbSQLServer : eADODbAccess2000);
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
    EXPECT_EQ(manager->InitDataSrc(disposition, source), 0);
    EXPECT_EQ(source, CVOSrcMgr::eActionExisting);
    EXPECT_TRUE(manager->IsDataSrcMissing());
    EXPECT_TRUE(m_world.sink.messages.isEmpty());
    EXPECT_EQ(manager->GetConnection()->DataSrcExists(), 0);
    EXPECT_EQ(manager->GetShownDbName(),
              IsServer() ? MaskLocatorPassword(m_text) : manager->GetDbName());
    EXPECT_TRUE(manager->GetShownDbName().contains(manager->GetDbName()));

    manager->SetCreateMissingStored(true);
    ASSERT_EQ(manager->InitDataSrc(disposition, source), 1);
    EXPECT_EQ(disposition, CVOSrcMgr::eActionNew);
    EXPECT_FALSE(manager->IsDataSrcMissing());

    // Once there, it opens whether or not creating is allowed.
    manager->SetCreateMissingStored(false);
    ASSERT_EQ(manager->InitDataSrc(disposition, source), 1);
    EXPECT_EQ(disposition, CVOSrcMgr::eActionExisting);
    EXPECT_TRUE(m_world.sink.messages.isEmpty());
}

TEST_P(SourceManagerTest, NewTableGetsItsIndexesAndAnExistingOneIsLeftAlone)
{
    auto manager = Started();
    ItemRecord record;
    ASSERT_EQ(manager->InitDataSrcTable(QStringLiteral("ITEMS"), record), 1);
    EXPECT_EQ(
        IndexNames(*manager, QStringLiteral("ITEMS")),
        QStringList({QStringLiteral("ITEMS_FLD_COUNT_I"), QStringLiteral("ITEMS_FLD_NAME_I")}));
    // The same column indexed in a second table of the same database.
    ASSERT_EQ(manager->InitDataSrcTable(QStringLiteral("ITEMS2"), record), 1);
    EXPECT_EQ(IndexNames(*manager, QStringLiteral("ITEMS2")).size(), 2);
    ASSERT_EQ(manager->InitDataSrcTable(QStringLiteral("ITEMS"), record), 1);
    EXPECT_TRUE(m_world.sink.messages.isEmpty());

    EXPECT_EQ(manager->DropTable(QStringLiteral("ITEMS2")), 1);
    EXPECT_EQ(manager->DropTable(QStringLiteral("ITEMS2")), 1);
    EXPECT_EQ(manager->Query(QStringLiteral("SELECT * FROM ITEMS2"), 0), 0);
    EXPECT_EQ(manager->GetLastError(), vo_hr::kNoSuchTable);
    EXPECT_TRUE(m_world.sink.messages.isEmpty());
}

TEST_P(SourceManagerTest, RejectedSchemaIsAReportedTableFailure)
{
    auto manager = Started();
    const _VORECCOL twice[] = {
        {0, "A", VOCOL_VARCHAR, 32, false, true, false, false},
        {0, "A", VOCOL_SMALLINT, 0, true, false, false, false},
    };
    EXPECT_EQ(manager->InitDataSrcTable(QStringLiteral("BAD"), twice, 2), 0);
    ASSERT_EQ(m_world.sink.messages.size(), 1);
    const VOMessage& message = m_world.sink.messages.constFirst();
    EXPECT_TRUE(message.text.startsWith(
        QStringLiteral("Failed to create a new data table BAD:\n\n") + MaskLocatorPassword(m_text) +
        QStringLiteral("\n\nError information:\n\nerror: ")))
        << message.text.toStdString();
    EXPECT_EQ(message.caption, u"Error Creating Data Source");
}

TEST_P(SourceManagerTest, FailedIndexIsAWarningAndTheTableStays)
{
    auto manager = Started();
    // Another table already holds the index name the new table's first index needs.
    ASSERT_EQ(
        manager->GetConnection()->Execute(QStringLiteral("CREATE TABLE OTHER (X Smallint NULL)")),
        1);
    ASSERT_EQ(manager->GetConnection()->Execute(
                  QStringLiteral("CREATE INDEX ITEMS_FLD_NAME_I ON OTHER (X)")),
              1);
    ItemRecord record;
    EXPECT_EQ(manager->InitDataSrcTable(QStringLiteral("ITEMS"), record), 1);
    ASSERT_EQ(m_world.sink.messages.size(), 1);
    const VOMessage& message = m_world.sink.messages.constFirst();
    EXPECT_TRUE(message.text.startsWith(
        QStringLiteral("Failed to create a new index on data table ITEMS, field FLD_NAME, "
                       "source:\n\n") +
        MaskLocatorPassword(m_text)))
        << message.text.toStdString();
    EXPECT_EQ(message.caption, u"Warning Creating Data Source");
    // The next index was still made.
    EXPECT_TRUE(IndexNames(*manager, QStringLiteral("ITEMS")).contains(u"ITEMS_FLD_COUNT_I"));
}

TEST_P(SourceManagerTest, InvalidTableNameIsReportedAsAFailedCheck)
{
    auto manager = Started();
    ItemRecord record;
    EXPECT_EQ(manager->InitDataSrcTable(QStringLiteral("T; DROP TABLE X"), record), 0);
    ASSERT_EQ(m_world.sink.messages.size(), 1);
    EXPECT_TRUE(m_world.sink.messages.constFirst().text.startsWith(
        u"Failed to check for data table T; DROP TABLE X:\n\n"));
}

TEST_P(SourceManagerTest, WithoutAnActiveSetRowChangesFail)
{
    auto manager = Started();
    EXPECT_EQ(manager->IsEOF(), 1);
    EXPECT_EQ(manager->MoveNext(), 0);
    ItemRecord record(QStringLiteral("A"), QStringLiteral("x"), 1);
    EXPECT_EQ(manager->Insert(record), 0);
    EXPECT_EQ(manager->GetLastErrorInfo(), u"no active set");
    EXPECT_EQ(manager->GetLastError(), vo_hr::FromBits(0x8000FFFFu));

    // These leave the last error as it was.
    EXPECT_EQ(manager->Modify(record), 0);
    EXPECT_EQ(manager->Update(), 0);
    EXPECT_EQ(manager->CancelUpdate(), 0);
    EXPECT_EQ(manager->GetLastErrorInfo(), u"no active set");
    EXPECT_EQ(manager->GetLastError(), vo_hr::FromBits(0x8000FFFFu));
}

TEST_P(SourceManagerTest, InsertCommitsAndCancelAbandons)
{
    auto manager = Started();
    ItemRecord schema;
    ASSERT_EQ(manager->InitDataSrcTable(QStringLiteral("ITEMS"), schema), 1);
    ASSERT_EQ(manager->OpenTable(QStringLiteral("ITEMS"), 1), 1)
        << manager->GetLastErrorInfo().toStdString();
    ASSERT_EQ(manager->Insert(ItemRecord(QStringLiteral("A"), QStringLiteral("alpha"), 1)), 1);
    ASSERT_EQ(manager->Update(), 1) << manager->GetLastErrorInfo().toStdString();
    ASSERT_EQ(manager->Insert(ItemRecord(QStringLiteral("B"), QStringLiteral("beta"), 2)), 1);
    ASSERT_EQ(manager->CancelUpdate(), 1);
    ASSERT_EQ(manager->Insert(ItemRecord(QStringLiteral("C"), QStringLiteral("gamma"), 3)), 1);
    ASSERT_EQ(manager->Update(), 1);
    EXPECT_EQ(ReadAll(*manager),
              QStringList({QStringLiteral("A=alpha/1"), QStringLiteral("C=gamma/3")}));

    // A unique index refuses a second row with the same count: the commit fails with a reason.
    ASSERT_EQ(manager->OpenTable(QStringLiteral("ITEMS"), 1), 1);
    ASSERT_EQ(manager->Insert(ItemRecord(QStringLiteral("D"), QStringLiteral("delta"), 3)), 1);
    EXPECT_EQ(manager->Update(), 0);
    EXPECT_NE(manager->GetLastError(), 0);
    EXPECT_FALSE(manager->GetLastErrorInfo().isEmpty());
    manager->CancelUpdate();

    // A record that cannot store itself: the reason, and the new row is abandoned.
    ASSERT_EQ(manager->OpenTable(QStringLiteral("ITEMS"), 1), 1);
    EXPECT_EQ(manager->Insert(UnstorableRecord()), 0);
    EXPECT_TRUE(manager->GetLastErrorInfo().startsWith(u"Store failed, error: "))
        << manager->GetLastErrorInfo().toStdString();
    EXPECT_EQ(ReadAll(*manager).size(), 2);
}

TEST_P(SourceManagerTest, QueryReadsRowsIntoRecordsAndModifyChangesTheCurrentRow)
{
    auto manager = Started();
    ItemRecord schema;
    ASSERT_EQ(manager->InitDataSrcTable(QStringLiteral("ITEMS"), schema), 1);
    ASSERT_EQ(manager->OpenTable(QStringLiteral("ITEMS"), 1), 1);
    for (const char* id : {"A", "B"}) {
        ASSERT_EQ(manager->Insert(ItemRecord(QString::fromLatin1(id), QStringLiteral("n"), id[0])),
                  1);
        ASSERT_EQ(manager->Update(), 1);
    }

    // Without advancing, the same row again.
    ASSERT_EQ(manager->Query(QStringLiteral("SELECT * FROM ITEMS ORDER BY FLD_GUID"), 0), 1);
    ItemRecord record;
    int got = 0;
    ASSERT_EQ(manager->GetQueryRecord(record, got, 0), 1);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(record.GetId(), u"A");
    ASSERT_EQ(manager->GetQueryRecord(record, got, 1), 1);
    EXPECT_EQ(record.GetId(), u"A");
    ASSERT_EQ(manager->GetQueryRecord(record, got, 1), 1);
    EXPECT_EQ(record.GetId(), u"B");
    EXPECT_EQ(manager->GetQueryRecord(record, got, 1), 1);
    EXPECT_EQ(got, 0);

    ASSERT_EQ(manager->Query(QStringLiteral("SELECT * FROM ITEMS WHERE FLD_GUID = 'B'"), 1), 1);
    ItemRecord changed(QStringLiteral("B"), QStringLiteral("renamed"), 7);
    ASSERT_EQ(manager->Modify(changed), 1);
    ASSERT_EQ(manager->Update(), 1) << manager->GetLastErrorInfo().toStdString();
    EXPECT_EQ(ReadAll(*manager),
              QStringList({QStringLiteral("A=n/65"), QStringLiteral("B=renamed/7")}));

    // No rows is no failure.
    ASSERT_EQ(manager->Query(QStringLiteral("SELECT * FROM ITEMS WHERE 0"), 0), 1);
    EXPECT_EQ(manager->GetQueryRecord(record, got, 1), 1);
    EXPECT_EQ(got, 0);
}

TEST_P(SourceManagerTest, FailuresLeaveTheReasonUntilTheNextFailure)
{
    auto manager = Started();
    ItemRecord schema;
    ASSERT_EQ(manager->InitDataSrcTable(QStringLiteral("ITEMS"), schema), 1);
    EXPECT_EQ(manager->Query(QStringLiteral("SELECT * FROM NOWHERE"), 0), 0);
    EXPECT_EQ(manager->GetLastError(), vo_hr::kNoSuchTable);
    const QString reason = manager->GetLastErrorInfo();
    EXPECT_FALSE(reason.isEmpty());
    ASSERT_EQ(manager->OpenTable(QStringLiteral("ITEMS"), 0), 1);
    EXPECT_EQ(manager->GetLastErrorInfo(), reason);

    ASSERT_EQ(manager->OpenTable(QStringLiteral("ITEMS"), 1), 1);
    ASSERT_EQ(manager->Insert(ItemRecord(QStringLiteral("A"), QStringLiteral("a"), 1)), 1);
    ASSERT_EQ(manager->Update(), 1);
    ASSERT_EQ(manager->OpenTable(QStringLiteral("ITEMS"), 0), 1);
    ThrowingRecord throwing;
    int got = 5;
    EXPECT_EQ(manager->GetQueryRecord(throwing, got, 1), 0);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(manager->GetLastErrorInfo(), u"DISP_E_EXCEPTION");
    EXPECT_EQ(manager->GetLastError(), vo_hr::FromBits(0x80020009u));
}

HOURLOOM_BOTH_ENGINES(SourceManagerTest);

// ---- the server password ---------------------------------------------------------------------

/// A server description whose password the test server ignores (it trusts local logins).
class ServerPasswordTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        m_text = WithPassword(NewLocator().GetLocator(), QStringLiteral("pw-1234"));
        m_world.Write(kLocatorEntry, m_text);
        m_world.Write(kTypeEntry, kServerType);
    }

    static QString WithPassword(const QString& text, const QString& password)
    {
        QString result = text;
        return result.replace(QStringLiteral("Password=;"),
                              QStringLiteral("Password=") + password + u';');
    }

    /// The test's text with another password.
    QString Replaced(const QString& password) const
    {
        return QString(m_text).replace(QStringLiteral("pw-1234"), password);
    }

    /// The connection text the manager uses, after a successful start.
    QString StartedText()
    {
        auto manager = m_world.Make();
        Disposition disposition = CVOSrcMgr::eActionUndetermined;
        Disposition source = CVOSrcMgr::eActionUndetermined;
        EXPECT_EQ(manager->InitDataSrc(disposition, source), 1);
        EXPECT_EQ(manager->GetMaskedLocator(), MaskLocatorPassword(m_text));
        return manager->GetConnection() ? manager->GetConnection()->GetProvider() : QString();
    }

    ManagerWorld m_world;
    QString m_text;
};

TEST_P(ServerPasswordTest, AClearPasswordIsMovedToTheKeyring)
{
    EXPECT_EQ(StartedText(), m_text);
    EXPECT_EQ(m_world.Entry(kLocatorEntry), Replaced(QStringLiteral("{keyring}")));
    ASSERT_EQ(m_world.vault.passwords.size(), 1);
    EXPECT_EQ(m_world.vault.passwords.first(), u"pw-1234");

    // The next start takes it from the keyring without asking.
    EXPECT_EQ(StartedText(), m_text);
    EXPECT_TRUE(m_world.prompt.asked.isEmpty());
    EXPECT_FALSE(m_world.profileFile.isEmpty());
    QFile profile(m_world.profileFile);
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(profile.readAll().contains("pw-1234"));
}

TEST_P(ServerPasswordTest, WithoutAKeyringThePasswordIsAskedForAtEachStart)
{
    m_world.vault.available = false;
    EXPECT_EQ(StartedText(), m_text);
    EXPECT_EQ(m_world.Entry(kLocatorEntry), Replaced(QStringLiteral("{keyring}")));

    m_world.prompt.answers.enqueue(QStringLiteral("typed-5678"));
    EXPECT_EQ(StartedText(), Replaced(QStringLiteral("typed-5678")));
    ASSERT_EQ(m_world.prompt.asked.size(), 1);
    EXPECT_EQ(m_world.prompt.asked.constFirst(), MaskLocatorPassword(m_text));
    EXPECT_EQ(m_world.Entry(kLocatorEntry), Replaced(QStringLiteral("{keyring}")));

    // Declined: the connection is tried without a password.
    EXPECT_EQ(StartedText(), Replaced(QString()));
    EXPECT_EQ(m_world.prompt.asked.size(), 2);
}

TEST_P(ServerPasswordTest, FailureMessagesMaskThePassword)
{
    QString bad = m_text;
    bad.replace(QStringLiteral("Initial Catalog="), QStringLiteral("Initial Catalog=bad-name"));
    m_world.Write(kLocatorEntry, bad);
    auto manager = m_world.Make();
    Disposition disposition = CVOSrcMgr::eActionUndetermined;
    Disposition source = CVOSrcMgr::eActionUndetermined;
    EXPECT_EQ(manager->InitDataSrc(disposition, source), 0);
    ASSERT_EQ(m_world.sink.messages.size(), 1);
    const QString& text = m_world.sink.messages.constFirst().text;
    EXPECT_TRUE(text.contains(u"Password=********;")) << text.toStdString();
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
    EXPECT_TRUE(text.contains(u"\"********\"")) << text.toStdString();
    EXPECT_FALSE(text.contains(u"\"ab\"")) << text.toStdString();
}

TEST_P(ServerPasswordTest, RowErrorsMaskThePassword)
{
    auto manager = m_world.Make();
    Disposition disposition = CVOSrcMgr::eActionUndetermined;
    Disposition source = CVOSrcMgr::eActionUndetermined;
    ASSERT_EQ(manager->InitDataSrc(disposition, source), 1);
    EXPECT_EQ(manager->Query(QStringLiteral("SELECT * FROM \"pw-1234\""), 0), 0);
    EXPECT_TRUE(manager->GetLastErrorInfo().contains(u"\"********\""))
        << manager->GetLastErrorInfo().toStdString();
    EXPECT_FALSE(manager->GetLastErrorInfo().contains(u"pw-1234"));
}

INSTANTIATE_TEST_SUITE_P(Server, ServerPasswordTest, testing::Values(VOEngine::PostgreSQL),
                         dbtest::EngineName);

TEST(ServerPassword, AClearStoredPasswordLeavesTheSettingsFileEvenWhenTheServerIsUnreachable)
{
    // Nothing listens on port 1, so the connection fails.
    const QString stored = QStringLiteral("Provider=SQLOLEDB;Data Source=127.0.0.1:1;Initial "
                                          "Catalog=hours;User ID=ann;Password=secret-77;");
    for (const bool keyring : {true, false}) {
        ManagerWorld world;
        world.vault.available = keyring;
        world.Write(kLocatorEntry, stored);
        world.Write(kTypeEntry, kServerType);
        auto manager = world.Make();
        Disposition disposition = CVOSrcMgr::eActionUndetermined;
        Disposition source = CVOSrcMgr::eActionUndetermined;
        EXPECT_EQ(manager->InitDataSrc(disposition, source), 0);
        EXPECT_FALSE(manager->IsDataSrcMissing());
        EXPECT_EQ(world.Entry(kLocatorEntry), QString(stored).replace(QStringLiteral("secret-77"),
                                                                      QStringLiteral("{keyring}")));
        QFile profile(world.profileFile);
        ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
        EXPECT_FALSE(profile.readAll().contains("secret-77"));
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
    std::unique_ptr<CVOSrcMgr> m_manager;
    QString m_startText;
};

TEST_F(SourceManagerEditTest, BeforeSetUpNothingHappens)
{
    auto fresh = m_world.Make();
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
        EXPECT_EQ(m_manager->SetNewDataSrc(1), 1);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(m_world.Entry(kLocatorEntry), JetText(path));
        EXPECT_EQ(m_manager->GetConnection(), nullptr);
    }
    {
        const testsupport::NextModalDialog cancel(
            [](QDialog* dialog) { dbtest::ClickCtl(dialog, 2); });
        EXPECT_EQ(m_manager->SetNewDataSrc(1), 0);
    }
    EXPECT_EQ(m_world.Entry(kLocatorEntry), JetText(path));

    EXPECT_EQ(m_manager->SetNewDataSrc(0), 1);
    EXPECT_EQ(m_world.Entry(kLocatorEntry), m_startText);
}

// ---- choosing a server ----------------------------------------------------------------------

/// A manager on its default file, about to be pointed at the test server through the dialogs.
class ServerChoiceTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        m_manager = m_world.Make(QStringLiteral("choosing"));
        Disposition disposition = CVOSrcMgr::eActionUndetermined;
        Disposition source = CVOSrcMgr::eActionUndetermined;
        ASSERT_EQ(m_manager->InitDataSrc(disposition, source), 1);
        m_startFile = m_manager->GetDbName();
        m_startText = m_world.Entry(kLocatorEntry);
        m_login = NewLocator();
    }

    /// The type page set to the server, then the server page filled in and confirmed.
    [[nodiscard]] std::unique_ptr<testsupport::ModalDialogSequence>
    EnterLogin(const QString& server, const QString& password)
    {
        const QString database = m_login.GetDbName();
        const QString user = m_login.GetUserNameA();
        return std::make_unique<testsupport::ModalDialogSequence>(
            std::vector<std::function<void(QDialog*)>>{
                dbtest::ChooseType(kServerType), [=](QDialog* dialog) {
                    FindCtl<QLineEdit>(dialog, 2024)->setText(user);
                    FindCtl<QLineEdit>(dialog, 2016)->setText(password);
                    FindCtl<QLineEdit>(dialog, 2017)->setText(database);
                    FindCtl<QLineEdit>(dialog, 2018)->setText(server);
                    dbtest::ClickCtl(dialog, 1);
                }});
    }

    ManagerWorld m_world;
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
    ASSERT_EQ(m_manager->InitDataSrcTable(QStringLiteral("HLM_ITEM_ann"), kItemSchema, 4), 1);

    // The next start finds the server and its table, the password coming from the keyring.
    auto next = m_world.Make(QStringLiteral("choosing"));
    Disposition disposition = CVOSrcMgr::eActionUndetermined;
    Disposition source = CVOSrcMgr::eActionUndetermined;
    ASSERT_EQ(next->InitDataSrc(disposition, source), 1);
    EXPECT_EQ(disposition, CVOSrcMgr::eActionExisting);
    EXPECT_TRUE(next->GetConnection()->GetProvider().contains(u"Password=pw-server-9;"));
    int exists = 0;
    ASSERT_EQ(next->GetConnection()->TableExists(QStringLiteral("HLM_ITEM_ann"), exists), 1);
    EXPECT_EQ(exists, 1);
    EXPECT_TRUE(m_world.prompt.asked.isEmpty());
}

TEST_P(ServerChoiceTest, UnreachableServerIsReportedMaskedAndTheFileStaysInUse)
{
    for (const QString& password : {QStringLiteral("s3cret-long"), QStringLiteral("q")}) {
        SCOPED_TRACE(password.toStdString());
        m_world.sink.messages.clear();
        {
            // Nothing listens on port 1.
            const auto entering = EnterLogin(QStringLiteral("127.0.0.1:1"), password);
            int changed = 0;
            EXPECT_EQ(m_manager->EditDataSrc(changed), 0);
        }
        ASSERT_EQ(m_world.sink.messages.size(), 1);
        const QString& text = m_world.sink.messages.constFirst().text;
        EXPECT_TRUE(text.startsWith(u"Failed to open the data source:")) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Password=********;")) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Password=") + password)) << text.toStdString();
        EXPECT_EQ(m_manager->GetDbType(), eADODbAccess2000);
        EXPECT_EQ(m_manager->GetDbName(), m_startFile);
        EXPECT_EQ(m_world.Entry(kLocatorEntry), m_startText);
        EXPECT_EQ(m_manager->InitDataSrcTable(QStringLiteral("HLM_ITEM_kept"), kItemSchema, 4), 1);
    }
    EXPECT_TRUE(m_world.vault.passwords.isEmpty());
}

TEST_P(ServerChoiceTest, StartUpRetryStoresOnlyALoginTheServerTakes)
{
    {
        const auto entering = EnterLogin(QStringLiteral("127.0.0.1:1"), QStringLiteral("pw-x1"));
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

TEST_P(ServerChoiceTest, TheServerPagesThirdButtonGoesBackToTheTypePage)
{
    const testsupport::ModalDialogSequence steps(
        {dbtest::ChooseType(kServerType), [](QDialog* dialog) { dbtest::ClickCtl(dialog, 3); },
         [](QDialog* dialog) {
             // The type page again, still on the server.
             EXPECT_EQ(FindCtl<QComboBox>(dialog, 2023)->currentText(), kServerType);
             dbtest::ClickCtl(dialog, 2);
         }});
    int changed = 5;
    EXPECT_EQ(m_manager->EditDataSrc(changed), 1);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(m_world.Entry(kLocatorEntry), m_startText);
}

INSTANTIATE_TEST_SUITE_P(Server, ServerChoiceTest, testing::Values(VOEngine::PostgreSQL),
                         dbtest::EngineName);

} // namespace
