/*
 * Checks how table names are formed and how CDataSrcObj adds, finds, saves, deletes and queries
 * time records, including the message boxes a failure shows. The naming tests work without a
 * database but touch program-wide state, the name suffix and g_nRecordSet, and restore it for the
 * tests that follow. The DataSrcObjTest cases run on both engines against a program database
 * started with the time table alone. Tests that switch to the archive set therefore meet a table
 * that is absent, and the boxes are then read back in the order they were shown.
 */
#include "core/records/data_source_mixin.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "data_access/data_source_manager.h"
#include "platform/registry_profile.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/program_database.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/source_services_doubles.h"
#include "tests/support/test_environment.h"

#include <QDir>

namespace {

using dbtest::EngineTest;

const QString kCaption = QStringLiteral("Data Source Object Error");

TEST(TableNames, PrefixAndSuffixUpperCasedPerKind)
{
    const QString suffix = QStringLiteral("hourloom");
    // The position in the list is the kind. Kind 5 has a fixed name that ignores the suffix; the
    // others end with it in upper case.
    const QStringList expected = {
        "HLM_TIME_HOURLOOM", "HLM_EXP_HOURLOOM", "HLM_TIME_ARCH_HOURLOOM", "HLM_EXP_ARCH_HOURLOOM",
        "HLM_CFG_HOURLOOM",  "HLM_CTRL_USERS",   "HLM_DEP_HOURLOOM"};
    for (int kind = 0; kind < expected.size(); ++kind) {
        EXPECT_EQ(table_names::TableNameForKind(kind, suffix), expected[kind]) << kind;
    }
    // Kind 7 is the first past the list and yields the error name instead of a usable one.
    EXPECT_EQ(table_names::TableNameForKind(7, suffix), QStringLiteral("TBL_LOGIC_ERROR"));
    // GetTableNameByKind accepts fewer kinds: 5 is an error here although TableNameForKind names
    // it. Its flag selects the archive, so kind 1 gives the name that is kind 3 in the list above.
    EXPECT_EQ(table_names::GetTableNameByKind(5, false), QStringLiteral("TBL_LOGIC_ERROR"));
    EXPECT_EQ(table_names::GetTableNameByKind(1, true), QStringLiteral("HLM_EXP_ARCH_HOURLOOM"));
}

TEST(TableNames, SuffixThatWouldMakeAnInvalidNameIsRefused)
{
    // The suffix is shared by the whole program, and other tests expect names ending in HOURLOOM,
    // so it is saved here and put back at the end.
    const QString before = table_names::GetTableNameSuffix();
    // A table name becomes part of the SQL text and cannot be bound like a value, so characters
    // such as a space, semicolon, quote or hyphen must be refused. Underscores and digits are
    // accepted, as the later call shows.
    for (const char* bad : {"a b", "x;DROP", "o'neil", "dash-name", ""}) {
        EXPECT_FALSE(table_names::SetTableNameSuffix(QString::fromLatin1(bad))) << bad;
    }
    // A refused suffix must leave the earlier one in force.
    EXPECT_EQ(table_names::GetTableNameSuffix(), before);
    EXPECT_TRUE(table_names::SetTableNameSuffix(QStringLiteral("jane_doe2")));
    EXPECT_EQ(table_names::MakeTableName(0), QStringLiteral("HLM_TIME_JANE_DOE2"));
    table_names::SetTableNameSuffix(before);
}

TEST(TableNames, CurrentTableFollowsTheRecordSetShown)
{
    CTRecord record;
    EXPECT_EQ(table_names::GetCurrentTableName(record), QStringLiteral("HLM_TIME_HOURLOOM"));
    // Only non-fatal checks stand between this switch and the reset, so a failed check cannot
    // leave the archive set selected for later tests.
    g_nRecordSet = kRecordSetArchive;
    EXPECT_EQ(table_names::GetCurrentTableName(record), QStringLiteral("HLM_TIME_ARCH_HOURLOOM"));
    g_nRecordSet = kRecordSetActive;
}

/// A started manager on the test's database with the time table, installed as the program's.
class DataSrcObjTest : public ProgramDatabaseTest {
protected:
    void SetUpEngine() override
    {
        EngineTest::SetUpEngine();
        // Only the time table is asked for. The failure test below relies on the archive table not
        // existing.
        StartProgramDatabase({table_names::kTime});
        if (HasFatalFailure()) {
            return;
        }
    }

    // Gives the record its own identifier and a client; the other fields keep their defaults.
    static CTRecord Record(const QString& client)
    {
        CTRecord record;
        record.GenUnique();
        record.m_strClient = client;
        return record;
    }

    // Returns the texts of all boxes recorded so far in the test, checking the caption and type of
    // each on the way. Nothing is cleared, so a second call would return the earlier ones again.
    QStringList Messages() const
    {
        QStringList texts;
        for (const auto& request : m_messages.Requests()) {
            EXPECT_EQ(request.caption, kCaption);
            EXPECT_EQ(request.type, 16u);
            texts << request.text;
        }
        return texts;
    }

    RecordingMessageService m_messages;
    CDataSrcObj m_object;
};

TEST_P(DataSrcObjTest, AddFindSaveAndDeleteARecord)
{
    const CTRecord added = Record(QStringLiteral("Acme"));
    ASSERT_EQ(m_object.AddRecord(added, 0), 1);

    CTRecord found;
    ASSERT_EQ(m_object.GetRecordByUnivDataRef(found, added.GetId()), 1);
    EXPECT_EQ(found.GetId(), added.GetId());
    EXPECT_EQ(found.m_strClient, QStringLiteral("Acme"));

    // The apostrophe must come back as typed, so the saved text may not break or alter the
    // statement that writes it.
    found.m_strClient = QStringLiteral("O'Brien & Sons");
    ASSERT_EQ(m_object.SaveRecord(found, found.GetId(), 0, 1), 1);

    ASSERT_EQ(m_object.Query("SELECT * FROM " + table_names::MakeTableName(0)), 1);
    CTRecord read;
    QString id;
    ASSERT_EQ(m_object.GetQueryRecord(read, id, 1), 1);
    EXPECT_EQ(id, added.GetId());
    EXPECT_EQ(read.m_strClient, QStringLiteral("O'Brien & Sons"));
    // The table holds one row and the call above consumed it. Reaching the end gives 0, like a
    // failure, so m_nLastError staying 0 is what tells the two apart.
    EXPECT_EQ(m_object.GetQueryRecord(read, id, 1), 0);
    EXPECT_EQ(m_object.m_nLastError, 0);

    EXPECT_EQ(m_object.DeleteRecord(table_names::kTime, added.GetId()), 1);
    EXPECT_EQ(m_object.GetRecordByUnivDataRef(read, added.GetId()), 0);
    EXPECT_EQ(m_object.m_nLastError, 0);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_P(DataSrcObjTest, AbsentRowsAreNoFailure)
{
    CTRecord record;
    // A lookup that finds nothing returns 0 without an error, whereas a delete that matches
    // nothing still returns 1.
    EXPECT_EQ(m_object.GetRecordByUnivDataRef(record, QStringLiteral("0123")), 0);
    EXPECT_EQ(m_object.m_nLastError, 0);
    EXPECT_EQ(m_object.DeleteRecord(table_names::kTime, QStringLiteral("0123")), 1);
    // An identifier is a bound value: a quote in it is data, not SQL.
    EXPECT_EQ(m_object.DeleteRecord(table_names::kTime, QStringLiteral("x' OR '1'='1")), 1);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_P(DataSrcObjTest, DeletingWithAQuoteInTheIdLeavesOtherRows)
{
    const CTRecord kept = Record(QStringLiteral("Kept"));
    ASSERT_EQ(m_object.AddRecord(kept, 0), 1);
    // Were the identifier pasted into the SQL, the condition '1'='1' would hold for each row and
    // the kept record would vanish too.
    ASSERT_EQ(m_object.DeleteRecord(table_names::kTime, QStringLiteral("x' OR '1'='1")), 1);
    CTRecord read;
    EXPECT_EQ(m_object.GetRecordByUnivDataRef(read, kept.GetId()), 1);
}

TEST_P(DataSrcObjTest, FailuresNameTheOperationTheCallAndTheStatement)
{
    const QString info = QStringLiteral(" failed. Error info: ");
    EXPECT_EQ(m_object.Query(QStringLiteral("SELECT * FROM NO_SUCH_TABLE")), 0);
    EXPECT_NE(m_object.m_nLastError, 0);

    // A record whose row is gone: the locate finds nothing, so the change has no row.
    const CTRecord gone = Record(QStringLiteral("Gone"));
    EXPECT_EQ(m_object.SaveRecord(gone, gone.GetId(), 0, 1), 0);

    // The table of the set shown does not exist.
    g_nRecordSet = kRecordSetArchive;
    EXPECT_EQ(m_object.AddRecord(gone, 0), 0);
    CTRecord read;
    EXPECT_EQ(m_object.GetRecordByUnivDataRef(read, gone.GetId()), 0);
    g_nRecordSet = kRecordSetActive;

    const QStringList messages = Messages();
    // One box per failed call, in call order: query, save, add, lookup. The count is fatal because
    // the checks below index the list.
    ASSERT_EQ(messages.size(), 4);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral(
        "CDataSrcObj (Query): (Query): SQL: SELECT * FROM NO_SUCH_TABLE failed. Error info: ")))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[1].startsWith(
        QStringLiteral("CDataSrcObj (SaveRecord): (Modify): failed. Error info: ")))
        << messages[1].toStdString();
    // The add fails while opening its table, so the box names OpenTable and the table rather than
    // AddRecord.
    EXPECT_TRUE(
        messages[2].startsWith("CDataSrcObj (OpenTable): (Table): HLM_TIME_ARCH_HOURLOOM" + info))
        << messages[2].toStdString();
    EXPECT_TRUE(
        messages[3].startsWith("CDataSrcObj (GetRecordByUnivDataRef): (Query): SQL: SELECT * FROM "
                               "HLM_TIME_ARCH_HOURLOOM WHERE FLD_GUID='" +
                               gone.GetId() + "'" + info))
        << messages[3].toStdString();
    // Some text must follow the "Error info" phrase; a box that ends right after it would carry no
    // cause.
    for (const QString& text : messages) {
        EXPECT_GT(text.size(), text.indexOf(info) + info.size())
            << "no error info: " << text.toStdString();
    }
}

TEST_P(DataSrcObjTest, AFailedCommitShowsTheCommitsBoxThenTheOperations)
{
    const CTRecord record = Record(QStringLiteral("Twice"));
    ASSERT_EQ(m_object.AddRecord(record, 0), 1);
    // The same identifier again: the new row is refused when it is committed.
    EXPECT_EQ(m_object.AddRecord(record, 0), 0);
    EXPECT_NE(m_object.m_nLastError, 0);
    const QStringList messages = Messages();
    // A single failed add shows two boxes: Commit reports first, then AddRecord reports that its
    // commit failed.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(
        QStringLiteral("CDataSrcObj (Commit): (Update): failed. Error info: ")))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[1].startsWith(
        QStringLiteral("CDataSrcObj (AddRecord): (Commit): failed. Error info: ")))
        << messages[1].toStdString();
}

TEST_P(DataSrcObjTest, AQueryThroughOneObjectEndsTheRowsOfAnother)
{
    ASSERT_EQ(m_object.AddRecord(Record(QStringLiteral("A")), 0), 1);
    ASSERT_EQ(m_object.AddRecord(Record(QStringLiteral("B")), 0), 1);
    CDataSrcObj reader;
    ASSERT_EQ(reader.Query("SELECT * FROM " + table_names::MakeTableName(0)), 1);
    CTRecord record;
    QString id;
    // One of the two rows has been read, so the reader would still have a row to fetch if its set
    // were its own. No client is called "none", so the set that replaces it is empty and the
    // reader finds itself at the end.
    ASSERT_EQ(reader.GetQueryRecord(record, id, 1), 1);
    // Another object's query replaces the shared active set.
    ASSERT_EQ(m_object.Query("SELECT * FROM " + table_names::MakeTableName(0) +
                             " WHERE FLD_CLIENT = 'none'"),
              1);
    EXPECT_EQ(reader.GetQueryRecord(record, id, 1), 0);
    EXPECT_EQ(reader.IsEOF(), 1);
}

HOURLOOM_BOTH_ENGINES(DataSrcObjTest);

} // namespace
