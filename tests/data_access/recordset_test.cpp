/*
 * Drives CVORecordset against real databases: a set opens a statement or a table on a
 * CVOConnection, moves forward row by row, and reads or changes the current row. Changes collect
 * in the set after AddNew or SetFieldValue and reach the table with SetUpdate or when the set
 * moves on; CancelUpdate drops them, while Delete acts at once. A failing call answers 0 and
 * leaves the reason in the last error. What was really stored is read back through a second set,
 * not through the one under test.
 */
#include "data_access/connection.h"
#include "data_access/data_source_locator.h"
#include "data_access/recordset.h"

#include "tests/support/engine_fixture.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using dbtest::EngineTest;

// Tests refer to these columns by number as well as by name, so their order matters: 0 is the key,
// 1 the name, 2 the count, 3 the rate and 4 the note. Only the key refuses NULL, which lets tests
// insert rows with other columns left out.
const QString kCreate = QStringLiteral(
    "CREATE TABLE T (FLD_GUID Varchar (32) NOT NULL PRIMARY KEY,FLD_NAME Varchar (64) NULL,"
    "FLD_COUNT Smallint NULL,FLD_RATE Float NULL,FLD_NOTE Text NULL)");

/// A database with table T and three rows: A (1, 1.5), B (2, NULL rate), C (3, 3.25).
class RecordsetTest : public EngineTest {
protected:
    void SetUpEngine() override
    {
        EngineTest::SetUpEngine();
        m_locator = CreatedLocator();
        // The fixture does not call Connect; statements and sets work without it. Tests that need
        // one lasting connection, for a transaction or a connection setting, call Connect
        // themselves.
        m_connection = std::make_unique<CVOConnection>(m_locator);
        ASSERT_EQ(m_connection->Execute(kCreate), 1)
            << m_connection->GetLastErrorInfo().toStdString();
        // An empty QVariant is bound as NULL. Row B therefore has neither rate nor note, and the
        // NULL checks rely on it.
        const QVariantList rows[] = {
            {QStringLiteral("A"), QStringLiteral("alpha"), 1, 1.5, QStringLiteral("note a")},
            {QStringLiteral("B"), QStringLiteral("beta"), 2, QVariant(), QVariant()},
            {QStringLiteral("C"), QStringLiteral("gamma"), 3, 3.25, QStringLiteral("note c")},
        };
        for (const QVariantList& row : rows) {
            ASSERT_EQ(m_connection->Execute(
                          QStringLiteral("INSERT INTO T (FLD_GUID,FLD_NAME,FLD_COUNT,FLD_RATE,"
                                         "FLD_NOTE) VALUES (?,?,?,?,?)"),
                          adOpenForwardOnly, adLockReadOnly, row),
                      1)
                << m_connection->GetLastErrorInfo().toStdString();
        }
    }

    /// The set opened on all rows in key order.
    std::unique_ptr<CVORecordset> OpenAll(LockTypeEnum lock = adLockReadOnly)
    {
        auto set = std::make_unique<CVORecordset>(*m_connection);
        // EXPECT is used because GoogleTest's ASSERT macros only work in functions returning void.
        // A failed open is reported, but the caller still receives the set. Writable sets ask for
        // a dynamic cursor, read-only ones for a forward-only one.
        EXPECT_EQ(set->Open(QStringLiteral("SELECT * FROM T ORDER BY FLD_GUID"),
                            lock == adLockReadOnly ? adOpenForwardOnly : adOpenDynamic, lock,
                            adCmdUnknown),
                  1)
            << set->GetLastErrorInfo().toStdString();
        return set;
    }

    /// FLD_NAME of the row with the key, or "(none)".
    QString NameOf(const QString& key)
    {
        // A set of its own reads the stored row, so pending values in a set under test cannot show
        // up here. A row with a NULL name gives "Empty", which keeps it apart from a missing row,
        // "(none)".
        CVORecordset set(*m_connection);
        EXPECT_EQ(set.Open(QStringLiteral("SELECT FLD_NAME FROM T WHERE FLD_GUID = ?"),
                           adOpenForwardOnly, adLockReadOnly, adCmdUnknown, {key}),
                  1);
        return set.IsEOF() ? QStringLiteral("(none)") : set.GetFieldValueString(0);
    }

    CVOLocator m_locator;
    std::unique_ptr<CVOConnection> m_connection;
};

TEST_P(RecordsetTest, OpensOnTheFirstRowAndMovesToTheEnd)
{
    auto set = OpenAll();
    EXPECT_EQ(set->IsOpen(), 1);
    EXPECT_EQ(set->GetFieldCount(), 5);
    EXPECT_EQ(set->IsBOF(), 0);
    QStringList keys;
    // The move past the last row still returns 1 and only reaches the end; it is the next move,
    // with no row left to leave, that fails.
    while (!set->IsEOF()) {
        keys.append(set->GetFieldValueString(QStringLiteral("FLD_GUID")));
        EXPECT_EQ(set->MoveNext(), 1);
    }
    EXPECT_EQ(keys, (QStringList{u"A"_qs, u"B"_qs, u"C"_qs}));

    EXPECT_EQ(set->MoveNext(), 0);
    EXPECT_EQ(set->GetLastError(), vo_hr::kNoCurrentRecord);
    EXPECT_EQ(set->MoveFirst(), 1);
    EXPECT_EQ(set->GetFieldValueString(0), u"A");
}

TEST_P(RecordsetTest, ReadsValuesOfEachTypeAndNullAsEmpty)
{
    auto set = OpenAll();
    EXPECT_EQ(set->GetFieldValueString(QStringLiteral("FLD_NAME")), u"alpha");
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("FLD_COUNT")).toInt(), 1);
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("FLD_RATE")).toDouble(), 1.5);
    EXPECT_EQ(set->GetFieldValueString(QStringLiteral("FLD_RATE")), u"1.5");
    EXPECT_EQ(set->GetFieldValueString(QStringLiteral("FLD_NOTE")), u"note a");
    ASSERT_EQ(set->MoveNext(), 1);
    // The two readers differ on NULL: the text reader gives the word "Empty", the value reader a
    // null QVariant. A stored text "Empty" would look the same, so only GetFieldValue can tell
    // them apart.
    EXPECT_EQ(set->GetFieldValueString(QStringLiteral("FLD_RATE")), u"Empty");
    EXPECT_TRUE(set->GetFieldValue(QStringLiteral("FLD_NOTE")).isNull());
}

TEST_P(RecordsetTest, TextsReadRowAfterRowAndKeptValuesStayAsTheyWere)
{
    // Shorter, longer, empty, NULL and non-ASCII texts in turn through the same column.
    const QVariant names[] = {QStringLiteral("a much longer name than any before"),
                              QStringLiteral("x"),
                              QString::fromUtf8("\xc3\x96l\xc3\xa7\xc3\xbc"),
                              QStringLiteral("ascii again"),
                              QStringLiteral(""),
                              QVariant(),
                              QStringLiteral("last")};
    // Keys D0 to D6 sort after A, B and C, so the ordered set meets the names in array order.
    for (int i = 0; i < int(std::size(names)); ++i) {
        ASSERT_EQ(m_connection->Execute(
                      QStringLiteral("INSERT INTO T (FLD_GUID,FLD_NAME) VALUES (?,?)"),
                      adOpenForwardOnly, adLockReadOnly, {QStringLiteral("D%1").arg(i), names[i]}),
                  1);
    }
    auto set = OpenAll();
    // Both are taken on row A and checked after nine more moves, two to B and C and seven through
    // the added rows. A value that shared storage with the current row would by then read "last".
    const QVariant kept = set->GetFieldValue(1);
    const QString keptText = set->GetFieldValue(1).toString();
    for (const char* earlier : {"B", "C"}) {
        ASSERT_EQ(set->MoveNext(), 1);
        EXPECT_EQ(set->GetFieldValue(0).toString(), QLatin1StringView(earlier));
    }
    for (int i = 0; i < int(std::size(names)); ++i) {
        ASSERT_EQ(set->MoveNext(), 1);
        const QVariant& value = set->GetFieldValue(1);
        // The empty text and the NULL both convert to an empty string, so isNull is what separates
        // them.
        EXPECT_EQ(value.isNull(), names[i].isNull()) << i;
        EXPECT_EQ(value.toString(), names[i].toString()) << i;
    }
    EXPECT_EQ(kept.toString(), u"alpha");
    EXPECT_EQ(keptText, u"alpha");
}

TEST_P(RecordsetTest, FieldNamesMatchExactlyThenWithoutCase)
{
    auto set = OpenAll();
    EXPECT_EQ(set->GetFieldName(1).toUpper(), u"FLD_NAME");
    EXPECT_EQ(set->FindField(QStringLiteral("FLD_NAME")), 1);
    EXPECT_EQ(set->FindField(QStringLiteral("fld_name")), 1);
    EXPECT_EQ(set->GetFieldValueString(QStringLiteral("Fld_Name")), u"alpha");
}

TEST_P(RecordsetTest, NamesThatDifferOnlyInCaseFindTheExactOneWhateverWasAskedBefore)
{
    CVORecordset set(*m_connection);
    // Quoted aliases keep their case, giving column 0 "n_x" and column 1 "N_X". A search without
    // case would match both, so the exact match must win.
    ASSERT_EQ(set.Open(QStringLiteral(R"(SELECT FLD_NAME AS "n_x", FLD_GUID AS "N_X" FROM T)"),
                       adOpenForwardOnly, adLockReadOnly, adCmdUnknown),
              1)
        << set.GetLastErrorInfo().toStdString();
    // Each name asked twice in a row, so the column after the one just found is not taken for
    // a match without regard to case.
    for (const char* name : {"n_x", "n_x", "N_X", "N_X", "n_x"}) {
        EXPECT_EQ(set.FindField(QString::fromLatin1(name)), name[0] == 'n' ? 0 : 1) << name;
    }
    EXPECT_EQ(set.GetFieldValueString(QStringLiteral("N_X")), u"A");
}

TEST_P(RecordsetTest, UnknownFieldsGiveZeroAndRecordTheError)
{
    auto set = OpenAll();
    // Column 5 is one past the last. An unknown number reads as 0 and as the text "0", whereas an
    // unknown name reads as 0 but gives a null text.
    EXPECT_EQ(set->GetFieldValue(5), QVariant(0));
    EXPECT_EQ(set->GetLastError(), vo_hr::kItemNotFound);
    EXPECT_EQ(set->GetFieldValueString(99), u"0");
    EXPECT_TRUE(set->GetFieldName(-1).isNull());

    // Clears the code left by the number lookups, so the next check proves that the name lookup
    // sets it itself.
    set->SetLastError(0);
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("FLD_MISSING")), QVariant(0));
    EXPECT_EQ(set->GetLastError(), vo_hr::kItemNotFound);
    EXPECT_TRUE(set->GetFieldValueString(QStringLiteral("FLD_MISSING")).isNull());
    EXPECT_TRUE(set->GetLastErrorDescription().contains(u"FLD_MISSING"));
}

TEST_P(RecordsetTest, StatementsWithoutRowsGiveAnEmptySet)
{
    CVORecordset set(*m_connection);
    ASSERT_EQ(set.Open(QStringLiteral("SELECT * FROM T WHERE 0"), adOpenForwardOnly, adLockReadOnly,
                       adCmdUnknown),
              1)
        << set.GetLastErrorInfo().toStdString();
    // A query without rows still knows its five columns, and beginning and end hold at once. The
    // DELETE further down also opens with success but has no columns at all, hence its count of 0.
    EXPECT_EQ(set.IsEOF(), 1);
    EXPECT_EQ(set.IsBOF(), 1);
    EXPECT_EQ(set.GetFieldCount(), 5);
    EXPECT_EQ(set.GetFieldValueString(0), u"Empty");
    EXPECT_EQ(set.GetLastError(), vo_hr::kNoCurrentRecord);

    ASSERT_EQ(set.Open(QStringLiteral("DELETE FROM T WHERE FLD_GUID = ?"), adOpenForwardOnly,
                       adLockReadOnly, adCmdUnknown, {QStringLiteral("B")}),
              1);
    EXPECT_EQ(set.IsEOF(), 1);
    EXPECT_EQ(set.GetFieldCount(), 0);
    EXPECT_EQ(NameOf(QStringLiteral("B")), u"(none)");
}

TEST_P(RecordsetTest, OpeningAgainReplacesTheFirstResult)
{
    auto set = OpenAll();
    ASSERT_EQ(set->Open(QStringLiteral("SELECT FLD_GUID, FLD_COUNT FROM T"), adOpenForwardOnly,
                        adLockReadOnly, adCmdUnknown),
              1);
    EXPECT_EQ(set->GetFieldCount(), 2);
}

TEST_P(RecordsetTest, FailedOpeningsRecordTheReason)
{
    CVORecordset set(*m_connection);
    EXPECT_EQ(set.Open(QStringLiteral("SELECT * FROM NOWHERE"), adOpenForwardOnly, adLockReadOnly,
                       adCmdUnknown),
              0);
    EXPECT_EQ(set.IsOpen(), 0);
    EXPECT_EQ(set.GetLastError(), vo_hr::kNoSuchTable);
    EXPECT_EQ(set.Open(QStringLiteral("NOWHERE"), adOpenForwardOnly, adLockReadOnly, adCmdTable),
              0);
    EXPECT_EQ(set.GetLastError(), vo_hr::kNoSuchTable);
    EXPECT_EQ(
        set.Open(QStringLiteral("SELEC nonsense"), adOpenForwardOnly, adLockReadOnly, adCmdUnknown),
        0);
    EXPECT_EQ(set.GetLastError(), vo_hr::kFail);
    EXPECT_FALSE(set.GetLastErrorDescription().isEmpty());

    // With adCmdTable the text has to be a table name. This one is refused as an invalid argument,
    // and the check after it shows that table T is still there, so the second statement did not
    // run.
    EXPECT_EQ(
        set.Open(QStringLiteral("T; DROP TABLE T"), adOpenDynamic, adLockOptimistic, adCmdTable),
        0);
    EXPECT_EQ(set.GetLastError(), vo_hr::kInvalidArg);
    int exists = 0;
    ASSERT_EQ(m_connection->TableExists(QStringLiteral("T"), exists), 1);
    EXPECT_EQ(exists, 1);
}

TEST_P(RecordsetTest, StartingAgainOnATableThatWentAwayClosesTheSet)
{
    auto set = OpenAll();
    ASSERT_EQ(set->MoveNext(), 1);
    // The set is open and on row B while its table is dropped through the same connection.
    // MoveFirst runs the statement again, finds no table and closes the set, which is why the
    // following move reports kObjectClosed and not a missing row.
    ASSERT_EQ(m_connection->Execute(QStringLiteral("DROP TABLE T")), 1)
        << m_connection->GetLastErrorInfo().toStdString();
    EXPECT_EQ(set->MoveFirst(), 0);
    EXPECT_EQ(set->GetLastError(), vo_hr::kNoSuchTable);
    EXPECT_EQ(set->IsOpen(), 0);
    EXPECT_EQ(set->MoveNext(), 0);
    EXPECT_EQ(set->GetLastError(), vo_hr::kObjectClosed);
}

TEST_P(RecordsetTest, AddNewAndUpdateInsertARow)
{
    CVORecordset set(*m_connection);
    ASSERT_EQ(set.Open(QStringLiteral("t"), adOpenDynamic, adLockOptimistic, adCmdTable), 1)
        << set.GetLastErrorInfo().toStdString();
    ASSERT_EQ(set.AddNew(), 1);
    // Quotes, a semicolon and a comment mark have to come back unchanged, which needs values bound
    // or escaped rather than pasted into the statement.
    const QString hostile = QStringLiteral("O'Brien\"; DROP TABLE T; --");
    EXPECT_EQ(set.SetFieldValue(QStringLiteral("FLD_GUID"), QStringLiteral("D")), 1);
    EXPECT_EQ(set.SetFieldValue(QStringLiteral("fld_name"), hostile), 1);
    EXPECT_EQ(set.SetFieldValue(2, true), 1);
    EXPECT_EQ(set.SetFieldValue(3, 4.75), 1);
    EXPECT_EQ(set.GetFieldValueString(1), hostile);
    ASSERT_EQ(set.SetUpdate(), 1) << set.GetLastErrorInfo().toStdString();
    EXPECT_EQ(set.GetFieldValueString(0), u"D");

    CVORecordset check(*m_connection);
    ASSERT_EQ(check.Open(QStringLiteral("SELECT * FROM T WHERE FLD_GUID = ?"), adOpenForwardOnly,
                         adLockReadOnly, adCmdUnknown, {QStringLiteral("D")}),
              1);
    ASSERT_EQ(check.IsEOF(), 0);
    EXPECT_EQ(check.GetFieldValueString(1), hostile);
    EXPECT_EQ(check.GetFieldValue(2).toInt(), 1);
    EXPECT_EQ(check.GetFieldValue(3).toDouble(), 4.75);
    EXPECT_EQ(check.GetFieldValueString(4), u"Empty");
}

TEST_P(RecordsetTest, FailedInsertIsReportedAndCanBeCancelled)
{
    CVORecordset set(*m_connection);
    ASSERT_EQ(set.Open(QStringLiteral("T"), adOpenDynamic, adLockOptimistic, adCmdTable), 1);
    ASSERT_EQ(set.AddNew(), 1);
    // Key A is taken, so the insert breaks the primary key. The error comes from SetUpdate, not
    // from SetFieldValue, which only collects values.
    ASSERT_EQ(set.SetFieldValue(QStringLiteral("FLD_GUID"), QStringLiteral("A")), 1);
    EXPECT_EQ(set.SetUpdate(), 0);
    EXPECT_EQ(set.GetLastError(), vo_hr::kFail);
    EXPECT_FALSE(set.GetLastErrorDescription().isEmpty());
    // Drops the failed row, so the next AddNew can begin a new one on the same open set.
    EXPECT_EQ(set.CancelUpdate(), 1);

    ASSERT_EQ(set.AddNew(), 1);
    ASSERT_EQ(set.SetFieldValue(QStringLiteral("FLD_GUID"), QStringLiteral("E")), 1);
    EXPECT_EQ(set.SetUpdate(), 1) << set.GetLastErrorInfo().toStdString();
    EXPECT_EQ(NameOf(QStringLiteral("E")), u"Empty");
}

TEST_P(RecordsetTest, ARowAddedAfterAFullOneKeepsNoneOfItsValues)
{
    CVORecordset set(*m_connection);
    ASSERT_EQ(set.Open(QStringLiteral("T"), adOpenDynamic, adLockOptimistic, adCmdTable), 1);
    const QVariantList full = {QStringLiteral("D"), QStringLiteral("delta"), 4, 4.5,
                               QStringLiteral("note d")};
    // The first row fills each of the five columns, so a value carried over into the second would
    // show in columns 1, 3 or 4, which the second row leaves unset.
    ASSERT_EQ(set.AddNew(), 1);
    for (int column = 0; column < int(full.size()); ++column) {
        ASSERT_EQ(set.SetFieldValue(column, full.at(column)), 1);
    }
    ASSERT_EQ(set.SetUpdate(), 1) << set.GetLastErrorInfo().toStdString();

    ASSERT_EQ(set.AddNew(), 1);
    ASSERT_EQ(set.SetFieldValue(QStringLiteral("FLD_GUID"), QStringLiteral("E")), 1);
    ASSERT_EQ(set.SetFieldValue(QStringLiteral("FLD_COUNT"), 5), 1);
    EXPECT_TRUE(set.GetFieldValue(1).isNull()) << "an unset column of the new row";
    ASSERT_EQ(set.SetUpdate(), 1) << set.GetLastErrorInfo().toStdString();
    // The added row is the current one, with only the values it was given.
    EXPECT_EQ(set.GetFieldValueString(0), u"E");
    EXPECT_EQ(set.GetFieldValue(2).toInt(), 5);
    for (const int column : {1, 3, 4}) {
        EXPECT_TRUE(set.GetFieldValue(column).isNull()) << column;
    }

    CVORecordset check(*m_connection);
    ASSERT_EQ(check.Open(QStringLiteral("SELECT * FROM T WHERE FLD_GUID = ?"), adOpenForwardOnly,
                         adLockReadOnly, adCmdUnknown, {QStringLiteral("E")}),
              1);
    ASSERT_EQ(check.IsEOF(), 0);
    EXPECT_EQ(check.GetFieldValue(2).toInt(), 5);
    for (const int column : {1, 3, 4}) {
        EXPECT_EQ(check.GetFieldValueString(column), u"Empty") << column;
    }
    EXPECT_EQ(NameOf(QStringLiteral("D")), u"delta");
}

TEST_P(RecordsetTest, AnOpenConnectionTakesALargerPageCacheOnceItChangesRowsInPlace)
{
    if (IsServer()) {
        GTEST_SKIP() << "a setting of the embedded engine";
    }
    ASSERT_EQ(m_connection->Connect(), 1);
    // SQLite gives a cache size in KiB as a negative number.
    const auto cacheKiB = [this] {
        CVORecordset set(*m_connection);
        EXPECT_EQ(set.Open(QStringLiteral("PRAGMA cache_size"), adOpenForwardOnly, adLockReadOnly,
                           adCmdUnknown),
                  1);
        // Turns a reading such as -2000 into 2000 KiB, so a larger cache compares as a larger
        // number.
        return -set.GetFieldValue(0).toInt();
    };
    const int initial = cacheKiB();
    ASSERT_EQ(m_connection->Execute(QStringLiteral("INSERT INTO T (FLD_GUID) VALUES (?)"),
                                    adOpenForwardOnly, adLockReadOnly, {QStringLiteral("D")}),
              1);
    EXPECT_EQ(cacheKiB(), initial) << "appending keeps the default";
    ASSERT_EQ(m_connection->Execute(QStringLiteral("UPDATE T SET FLD_COUNT = ? WHERE FLD_GUID = ?"),
                                    adOpenForwardOnly, adLockReadOnly, {9, QStringLiteral("A")}),
              1);
    EXPECT_GT(cacheKiB(), initial);
}

TEST_P(RecordsetTest, ChangingTheCurrentRowUpdatesOnlyThatRow)
{
    CVORecordset set(*m_connection);
    ASSERT_EQ(set.Open(QStringLiteral("SELECT * FROM T WHERE FLD_GUID = ?"), adOpenDynamic,
                       adLockOptimistic, adCmdUnknown, {QStringLiteral("B")}),
              1);
    // No AddNew comes before, so the value applies to the current row and SetUpdate changes that
    // row instead of inserting one.
    ASSERT_EQ(set.SetFieldValue(QStringLiteral("FLD_NAME"), QStringLiteral("changed")), 1);
    EXPECT_EQ(set.GetFieldValueString(QStringLiteral("FLD_NAME")), u"changed");
    ASSERT_EQ(set.SetUpdate(), 1) << set.GetLastErrorInfo().toStdString();
    EXPECT_EQ(NameOf(QStringLiteral("B")), u"changed");
    EXPECT_EQ(NameOf(QStringLiteral("A")), u"alpha");
    EXPECT_EQ(NameOf(QStringLiteral("C")), u"gamma");
}

TEST_P(RecordsetTest, CancelledChangeLeavesTheRow)
{
    auto set = OpenAll(adLockOptimistic);
    ASSERT_EQ(set->SetFieldValue(QStringLiteral("FLD_NAME"), QStringLiteral("changed")), 1);
    EXPECT_EQ(set->CancelUpdate(), 1);
    // The set shows the stored value again at once. Closing it afterwards must not write the
    // dropped change either.
    EXPECT_EQ(set->GetFieldValueString(QStringLiteral("FLD_NAME")), u"alpha");
    EXPECT_EQ(set->Close(), 1);
    EXPECT_EQ(NameOf(QStringLiteral("A")), u"alpha");
}

TEST_P(RecordsetTest, MovingOnCommitsAPendingChange)
{
    auto set = OpenAll(adLockOptimistic);
    ASSERT_EQ(set->SetFieldValue(QStringLiteral("FLD_COUNT"), 10), 1);
    // There is no SetUpdate here: the move itself writes the pending 10 to row A before going to
    // B.
    ASSERT_EQ(set->MoveNext(), 1);
    EXPECT_EQ(set->GetFieldValueString(0), u"B");
    CVORecordset check(*m_connection);
    ASSERT_EQ(check.Open(QStringLiteral("SELECT FLD_COUNT FROM T WHERE FLD_GUID = 'A'"),
                         adOpenForwardOnly, adLockReadOnly, adCmdUnknown),
              1);
    EXPECT_EQ(check.GetFieldValue(0).toInt(), 10);
}

TEST_P(RecordsetTest, DeleteRemovesTheCurrentRow)
{
    auto set = OpenAll(adLockOptimistic);
    ASSERT_EQ(set->MoveNext(), 1);
    // Deleting takes effect without SetUpdate and leaves the set between rows: reads give "Empty",
    // a second Delete is refused, and the next move lands on C, not beyond it.
    ASSERT_EQ(set->Delete(), 1) << set->GetLastErrorInfo().toStdString();
    EXPECT_EQ(set->GetFieldValueString(0), u"Empty");
    EXPECT_EQ(set->GetLastError(), vo_hr::kNoCurrentRecord);
    EXPECT_EQ(set->Delete(), 0);
    ASSERT_EQ(set->MoveNext(), 1);
    EXPECT_EQ(set->GetFieldValueString(0), u"C");
    EXPECT_EQ(NameOf(QStringLiteral("B")), u"(none)");
    EXPECT_EQ(NameOf(QStringLiteral("A")), u"alpha");
}

TEST_P(RecordsetTest, ReadOnlySetsRefuseChanges)
{
    auto readOnly = OpenAll(adLockReadOnly);
    EXPECT_EQ(readOnly->AddNew(), 0);
    EXPECT_EQ(readOnly->GetLastError(), vo_hr::kNotUpdatable);
    EXPECT_EQ(readOnly->SetFieldValue(1, QStringLiteral("x")), 0);
    EXPECT_EQ(readOnly->Delete(), 0);

    // A statement over more than one table has no single table to write to.
    CVORecordset joined(*m_connection);
    // Lock and cursor would allow changes here; the refusal comes from the statement. T joined
    // with itself counts as two tables.
    ASSERT_EQ(joined.Open(QStringLiteral("SELECT a.FLD_GUID FROM T a, T b WHERE a.FLD_GUID = "
                                         "b.FLD_GUID"),
                          adOpenDynamic, adLockOptimistic, adCmdUnknown),
              1);
    EXPECT_EQ(joined.SetFieldValue(0, QStringLiteral("x")), 0);
    EXPECT_EQ(joined.GetLastError(), vo_hr::kNotUpdatable);
    EXPECT_EQ(NameOf(QStringLiteral("A")), u"alpha");
}

TEST_P(RecordsetTest, GetRowsReturnsTheRemainingRowsColumnByColumn)
{
    auto set = OpenAll();
    // The current row is now B, so GetRows returns B and C and moves the set to its end; A is left
    // out.
    ASSERT_EQ(set->MoveNext(), 1);
    CVORowArray rows;
    ASSERT_EQ(set->GetRows(rows), 1);
    EXPECT_EQ(set->GetLastError(), 0);
    EXPECT_EQ(set->IsEOF(), 1);
    ASSERT_EQ(rows.ColumnCount(), 5);
    ASSERT_EQ(rows.RowCount(), 2);

    QString text;
    int number = 0;
    double rate = 0.0;
    // The first argument is the column, the second the row within the fetched ones: (1, 1) is the
    // name of C.
    EXPECT_TRUE(rows.GetText(0, 0, text));
    EXPECT_EQ(text, u"B");
    EXPECT_TRUE(rows.GetText(1, 1, text));
    EXPECT_EQ(text, u"gamma");
    EXPECT_TRUE(rows.GetInt(2, 1, number));
    EXPECT_EQ(number, 3);
    EXPECT_TRUE(rows.GetDouble(3, 1, rate));
    EXPECT_EQ(rate, 3.25);
    EXPECT_FALSE(rows.GetDouble(3, 0, rate)); // NULL
    EXPECT_FALSE(rows.GetInt(1, 0, number));  // text

    // At the end GetRows still succeeds and yields no rows, so an empty result is not an error.
    CVORowArray none;
    EXPECT_EQ(set->GetRows(none), 1);
    EXPECT_EQ(none.RowCount(), 0);
}

TEST_P(RecordsetTest, ClosedSetsAnswerZeroAndRecordWhy)
{
    CVORecordset set(*m_connection);
    EXPECT_EQ(set.Close(), 1);
    CVORowArray rows;
    EXPECT_EQ(set.AddNew(), 0);
    EXPECT_EQ(set.SetUpdate(), 0);
    EXPECT_EQ(set.CancelUpdate(), 0);
    EXPECT_EQ(set.GetRows(rows), 0);
    EXPECT_EQ(set.MoveNext(), 0);
    EXPECT_EQ(set.MoveFirst(), 0);
    EXPECT_EQ(set.Delete(), 0);
    EXPECT_EQ(set.IsBOF(), 0);
    EXPECT_EQ(set.GetLastError(), vo_hr::kObjectClosed);
    // The end holds though the beginning does not, so a loop running until IsEOF stops at once on
    // a closed set.
    EXPECT_EQ(set.IsEOF(), 1);
    EXPECT_EQ(set.GetFieldValue(0), QVariant(0));
    EXPECT_EQ(set.SetFieldValue(QStringLiteral("FLD_GUID"), 1), 0);
}

TEST_P(RecordsetTest, UsesTheOpenConnectionInsideItsTransaction)
{
    ASSERT_EQ(m_connection->Connect(), 1);
    {
        // Commit is never called. Locals go in reverse order, so the set is destroyed first and
        // the transaction then rolls back; the scope ends before the check, which finds no Z.
        VOTransaction transaction(*m_connection);
        CVORecordset set(*m_connection);
        ASSERT_EQ(set.Open(QStringLiteral("T"), adOpenDynamic, adLockOptimistic, adCmdTable), 1);
        ASSERT_EQ(set.AddNew(), 1);
        ASSERT_EQ(set.SetFieldValue(0, QStringLiteral("Z")), 1);
        ASSERT_EQ(set.SetUpdate(), 1);
    }
    EXPECT_EQ(NameOf(QStringLiteral("Z")), u"(none)");
}

TEST_P(RecordsetTest, ASetOnAConnectionThatConnectedAgainFailsItsChangesAndKeepsTheRows)
{
    ASSERT_EQ(m_connection->Connect(), 1);
    CVORecordset set(*m_connection);
    ASSERT_EQ(set.Open(QStringLiteral("SELECT * FROM T ORDER BY FLD_GUID"), adOpenDynamic,
                       adLockOptimistic, adCmdUnknown),
              1);
    // The connection the set opened on goes away; the set must not use it any more.
    ASSERT_EQ(m_connection->Connect(), 1);
    // Delete writes at once and so fails here. SetFieldValue only changes the set's own copy of
    // the row and still succeeds; the failure comes with SetUpdate.
    EXPECT_EQ(set.Delete(), 0);
    EXPECT_NE(set.GetLastError(), 0);
    ASSERT_EQ(set.SetFieldValue(1, QStringLiteral("changed")), 1);
    EXPECT_EQ(set.SetUpdate(), 0);
    EXPECT_EQ(NameOf(QStringLiteral("A")), u"alpha");
    EXPECT_EQ(NameOf(QStringLiteral("B")), u"beta");
}

TEST_P(RecordsetTest, ReadingAgainAfterTheTableGainsAColumnShowsIt)
{
    // The same statement text is read once before and once after the change, so a kept
    // statement must not answer with the old columns.
    ASSERT_EQ(m_connection->Connect(), 1);
    {
        // The scope ends the first set before the table changes. The added column then takes
        // number 5, after the five old ones, and holds NULL for row A.
        auto before = OpenAll();
        EXPECT_EQ(before->GetFieldCount(), 5);
    }
    ASSERT_EQ(m_connection->Execute(QStringLiteral("ALTER TABLE T ADD FLD_EXTRA Varchar (8)")), 1)
        << m_connection->GetLastErrorInfo().toStdString();
    auto after = OpenAll();
    ASSERT_EQ(after->GetFieldCount(), 6);
    EXPECT_EQ(after->GetFieldName(5).toUpper(), u"FLD_EXTRA");
    EXPECT_EQ(after->FindField(QStringLiteral("FLD_EXTRA")), 5);
    EXPECT_EQ(after->GetFieldValueString(5), u"Empty");
}

TEST_P(RecordsetTest, ANullTextIsStoredAsNullAndAnEmptyOneAsEmpty)
{
    CVORecordset set(*m_connection);
    ASSERT_EQ(set.Open(QStringLiteral("T"), adOpenDynamic, adLockOptimistic, adCmdTable), 1);
    // QString() and an empty text compare equal in Qt, so only the text read back shows whether
    // the difference survived storage: NULL gives "Empty", the empty text gives "".
    const struct {
        const char* key;
        QString name;
        const char16_t* readBack;
    } cases[] = {{"N", QString(), u"Empty"}, {"E", QStringLiteral(""), u""}};
    for (const auto& c : cases) {
        ASSERT_EQ(set.AddNew(), 1);
        ASSERT_EQ(set.SetFieldValue(0, QString::fromLatin1(c.key)), 1);
        ASSERT_EQ(set.SetFieldValue(1, c.name), 1);
        ASSERT_EQ(set.SetUpdate(), 1) << set.GetLastErrorInfo().toStdString();
    }
    for (const auto& c : cases) {
        EXPECT_EQ(NameOf(QString::fromLatin1(c.key)), QStringView(c.readBack)) << c.key;
    }
}

TEST_P(RecordsetTest, ASetReadHalfwayKeepsItsRowsWhileItsConnectionRunsOtherStatements)
{
    constexpr int kExtraRows = 200;
    ASSERT_EQ(m_connection->Connect(), 1);
    {
        VOTransaction transaction(*m_connection);
        // Zero padding to three digits makes text order follow number order, X000 to X199;
        // unpadded, X10 would come before X2. The final check needs no padding, since 199 already
        // has three digits.
        for (int i = 0; i < kExtraRows; ++i) {
            ASSERT_EQ(m_connection->Execute(QStringLiteral("INSERT INTO T (FLD_GUID,FLD_COUNT) "
                                                           "VALUES (?,?)"),
                                            adOpenForwardOnly, adLockReadOnly,
                                            {QStringLiteral("X%1").arg(i, 3, 10, QChar(u'0')), i}),
                      1);
        }
        ASSERT_EQ(transaction.Commit(), 1);
    }
    auto set = OpenAll();
    QStringList keys;
    // A and B are read, and the set stands on C when the other statements begin.
    for (int i = 0; i < 2; ++i) {
        keys.append(set->GetFieldValueString(0));
        ASSERT_EQ(set->MoveNext(), 1);
    }
    // The same connection runs a transaction and other statements before the set reads on.
    {
        // Creating a table and committing on the same connection must not end or reset the set,
        // which still has 201 rows to deliver.
        VOTransaction transaction(*m_connection);
        ASSERT_EQ(m_connection->Execute(QStringLiteral("CREATE TABLE U (FLD_N Smallint NULL)")), 1)
            << m_connection->GetLastErrorInfo().toStdString();
        ASSERT_EQ(transaction.Commit(), 1);
    }
    EXPECT_EQ(NameOf(QStringLiteral("C")), u"gamma");
    if (IsServer()) {
        // Another connection may change the table's structure: the half-read set holds it not.
        CVOConnection other(m_locator);
        EXPECT_EQ(other.Execute(QStringLiteral("ALTER TABLE T ADD FLD_EXTRA Varchar (8)")), 1)
            << other.GetLastErrorInfo().toStdString();
    }
    for (; !set->IsEOF(); set->MoveNext()) {
        keys.append(set->GetFieldValueString(0));
    }
    // IsEOF also answers 1 on a closed set, so the loop could end early; the error code and the
    // count of 203 keys rule that out.
    EXPECT_EQ(set->GetLastError(), 0) << set->GetLastErrorInfo().toStdString();
    ASSERT_EQ(keys.size(), 3 + kExtraRows);
    EXPECT_EQ(keys.mid(0, 4), (QStringList{u"A"_qs, u"B"_qs, u"C"_qs, u"X000"_qs}));
    EXPECT_EQ(keys.back(), QStringLiteral("X%1").arg(kExtraRows - 1));
}

// TEST_P cases run only once their suite is instantiated; this line does it for both engines, and
// IsServer tells a test which one it has.
HOURLOOM_BOTH_ENGINES(RecordsetTest);

} // namespace
