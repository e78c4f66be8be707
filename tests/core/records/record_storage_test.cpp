// Time and expense records through a real table on both database engines: the table made from
// the record's schema, rows stored by the record, read back by query and from a row array.

#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "data_access/connection.h"
#include "data_access/recordset.h"
#include "tests/core/record_table.h"
#include "tests/core/record_test_support.h"
#include "tests/core/test_locales.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testlocale::ScopedLocale;

/// The SELECT list of a schema with one column replaced by an expression under its name.
QString selectWithColumn(const QString& table, CVORec& record, int replaced,
                         const QString& expression)
{
    // The columns stay in schema order and keep their names, so only the value differs for the
    // record. Replacing column 0 by '7', for example, selects '7' AS followed by that column's own
    // name.
    QStringList columns;
    for (int i = 0; i < record.GetSchemaSize(); ++i) {
        const QString name = QString::fromUtf8(record.GetSchema()[i].pszName);
        columns.append(i == replaced ? expression + QStringLiteral(" AS ") + name : name);
    }
    return QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u','), table);
}

/// A set record and an unset one whose identifiers sort in this order.
template <class Record>
void giveOrderedIds(Record& first, Record& second)
{
    // The row array is later expected to hold the first record in row 0 and the second in row 1,
    // which rests on these keys.
    first.SetId(QStringLiteral("00000000000000000000000000000001"));
    second.SetId(QStringLiteral("00000000000000000000000000000002"));
}

// Shared steps for tests that run once per engine. ExpectRoundTrip covers both ways of loading a
// record, from an open recordset and from a row array, because each has its own Load overload.
class RecordStorageTest : public recordtest::RecordTableTest {
protected:
    /// The row with the record's key, loaded by query into `out`.
    template <class Record>
    void LoadByKey(const QString& table, const QString& id, Record& out)
    {
        CVORecordset set(*m_connection);
        ASSERT_EQ(set.Open(QStringLiteral("SELECT * FROM %1 WHERE FLD_GUID = ?").arg(table),
                           adOpenForwardOnly, adLockReadOnly, adCmdText, {id}),
                  1)
            << set.GetLastErrorInfo().toStdString();
        // Load reads the current row, so there has to be one before it is called.
        ASSERT_EQ(set.IsEOF(), 0);
        ASSERT_EQ(out.Load(&set), 1) << set.GetLastErrorInfo().toStdString();
    }

    /// Stores `filled` and an unset record in a new table, then reads both back by key and
    /// from a row array of `columns` columns, comparing them field by field with `expectSame`;
    /// `checkLoaded` looks further at each record loaded by key.
    template <class Record, class Compare, class Check>
    void ExpectRoundTrip(const QString& table, Record filled, int columns, Compare expectSame,
                         Check checkLoaded)
    {
        // Left at its defaults, so that unset values are stored and loaded as well. `filled` was
        // passed by value, and giving it a new key does not touch the caller's record.
        Record unset;
        giveOrderedIds(filled, unset);
        ASSERT_TRUE(CreateTable(table, filled));
        ASSERT_TRUE(recordtest::Insert(*m_connection, table, filled));
        ASSERT_TRUE(recordtest::Insert(*m_connection, table, unset));

        for (const Record* stored : {&filled, &unset}) {
            SCOPED_TRACE(stored->GetId().toStdString());
            Record loaded;
            // A fatal assertion in a helper only leaves that helper. The macro makes this function
            // stop too, instead of comparing a record that was not loaded.
            ASSERT_NO_FATAL_FAILURE(LoadByKey(table, stored->GetId(), loaded));
            expectSame(loaded, *stored);
            checkLoaded(loaded);
        }

        const CVORowArray rows = recordtest::AllRows(*m_connection, table);
        ASSERT_EQ(rows.RowCount(), 2);
        // A column added to or removed from the schema fails here, so the count passed by the test
        // must be changed with it.
        ASSERT_EQ(rows.ColumnCount(), columns);
        // The same object takes both rows in turn. The second load must therefore replace every
        // compared value of the filled record with an unset one.
        Record fromRows;
        ASSERT_EQ(fromRows.Load(rows, 0), 1);
        expectSame(fromRows, filled);
        ASSERT_EQ(fromRows.Load(rows, 1), 1);
        expectSame(fromRows, unset);
        // Rows count from 0, so index 2 is just past the end and must be refused, not read.
        EXPECT_EQ(fromRows.Load(rows, 2), 0);
    }
};

TEST_P(RecordStorageTest, TimeRecordsStoreAndLoadUnchanged)
{
    // Fixes the regional settings for the length of the test, so the machine's own do not affect
    // the result.
    ScopedLocale locale(testlocale::UnitedStates());
    ExpectRoundTrip(
        QStringLiteral("HLMTIMETEST"), recordtest::FilledTimeRecord(), 25,
        [](const CTRecord& loaded, const CTRecord& stored) {
            recordtest::ExpectSameTimeRecord(loaded, stored);
        },
        [](const CTRecord& loaded) {
            EXPECT_FALSE(loaded.IsAmountDerived()); // loaded money counts as entered
        });
}

TEST_P(RecordStorageTest, UnsetTimeValuesAreStoredAsTheyAre)
{
    const QString table = QStringLiteral("HLMTIMETEST");
    CTRecord record;
    // Sets just the key, so the other columns get the values a new record starts with.
    record.GenUnique();
    ASSERT_TRUE(CreateTable(table, record));
    ASSERT_TRUE(recordtest::Insert(*m_connection, table, record));
    CVORecordset set(*m_connection);
    // Naming the columns fixes the field indexes 0 to 6 used below, whatever their order in the
    // table.
    ASSERT_EQ(set.Open(QStringLiteral("SELECT FLD_START_HOUR, FLD_END_HOUR, FLD_BREAK_HRS, "
                                      "FLD_BREAK_MINS, FLD_DATE_YEAR, FLD_RATE, FLD_AMOUNT "
                                      "FROM HLMTIMETEST"),
                       adOpenForwardOnly, adLockReadOnly, adCmdText),
              1);
    // An unset hour is stored as 50, which no clock shows, while the break, year, rate and amount
    // use -1. None of them is written as NULL.
    EXPECT_EQ(set.GetFieldValue(0).toInt(), 50);
    EXPECT_EQ(set.GetFieldValue(1).toInt(), 50);
    EXPECT_EQ(set.GetFieldValue(2).toInt(), -1);
    EXPECT_EQ(set.GetFieldValue(3).toInt(), -1);
    EXPECT_EQ(set.GetFieldValue(4).toInt(), -1);
    EXPECT_EQ(set.GetFieldValue(5).toDouble(), -1.0);
    EXPECT_EQ(set.GetFieldValue(6).toDouble(), -1.0);
}

TEST_P(RecordStorageTest, ExpenseRecordsStoreAndLoadUnchanged)
{
    ScopedLocale locale(testlocale::UnitedStates());
    ExpectRoundTrip(
        QStringLiteral("HLMEXPENSETEST"), recordtest::FilledExpenseRecord(), 22,
        [](const CERecord& loaded, const CERecord& stored) {
            recordtest::ExpectSameExpenseRecord(loaded, stored);
        },
        [](const CERecord&) {});
}

TEST_P(RecordStorageTest, ExpenseDateNeedsAllThreeParts)
{
    const QString table = QStringLiteral("HLMEXPENSETEST");
    CERecord record = recordtest::FilledExpenseRecord();
    ASSERT_TRUE(CreateTable(table, record));
    ASSERT_TRUE(recordtest::Insert(*m_connection, table, record));
    // Damages only the month, while the row keeps its valid day and year.
    ASSERT_EQ(m_connection->Execute(QStringLiteral("UPDATE HLMEXPENSETEST SET FLD_DATE_MONTH = 0")),
              1);
    CERecord loaded;
    ASSERT_NO_FATAL_FAILURE(LoadByKey(table, record.GetId(), loaded));
    // One bad part clears the whole date, so no half-set date reaches the caller. The load itself
    // still succeeds and fills the other fields.
    EXPECT_EQ(loaded.m_Date.Month(), -1);
    EXPECT_EQ(loaded.m_Date.Day(), -1);
    EXPECT_EQ(loaded.m_Date.Year(), -1);
    EXPECT_TRUE(loaded.m_Date.Text().isEmpty());
    EXPECT_EQ(loaded.m_strClient, record.m_strClient);
}

TEST_P(RecordStorageTest, UnconvertibleValuesFailTheLoadWithADamagedRowError)
{
    const QString table = QStringLiteral("HLMTIMETEST");
    CTRecord stored = recordtest::FilledTimeRecord();
    ASSERT_TRUE(CreateTable(table, stored));
    ASSERT_TRUE(recordtest::Insert(*m_connection, table, stored));
    struct Case {
        int column;
        const char* expression;
    };
    // The numbers are positions in the record's schema, so inserting a column there means
    // renumbering these cases.
    const Case cases[] = {
        {0, "'nine'"},  // start hour
        {10, "'lots'"}, // rate
        {12, "NULL"},   // amount
        {21, "NULL"},   // date day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // A new recordset for each case, so that the error checked below cannot be left over from
        // the one before.
        CVORecordset set(*m_connection);
        ASSERT_EQ(
            set.Open(selectWithColumn(table, stored, c.column, QString::fromUtf8(c.expression)),
                     adOpenForwardOnly, adLockReadOnly, adCmdText),
            1)
            << set.GetLastErrorInfo().toStdString();
        CTRecord record;
        // The load must convert all values before it assigns any. Otherwise a failure at a late
        // column, such as 21, would leave the record half overwritten.
        record.m_strClient = QStringLiteral("untouched");
        EXPECT_EQ(record.Load(&set), 0);
        EXPECT_EQ(set.GetLastError(), vo_hr::kException);
        // The message has to name the damaged column.
        EXPECT_TRUE(set.GetLastErrorDescription().contains(
            QString::fromUtf8(stored.GetSchema()[c.column].pszName)));
        EXPECT_EQ(record.m_strClient, u"untouched");
    }
    // A numeric text converts, as the provider would convert it.
    CVORecordset set(*m_connection);
    // Text as such is no error: '7' converts to the hour 7, while 'nine' above does not.
    ASSERT_EQ(set.Open(selectWithColumn(table, stored, 0, QStringLiteral("'7'")), adOpenForwardOnly,
                       adLockReadOnly, adCmdText),
              1);
    CTRecord record;
    EXPECT_EQ(record.Load(&set), 1);
    EXPECT_EQ(record.StartHour(), 7);
}

TEST_P(RecordStorageTest, UnconvertibleExpenseValuesFailTheLoad)
{
    const QString table = QStringLiteral("HLMEXPENSETEST");
    CERecord stored = recordtest::FilledExpenseRecord();
    ASSERT_TRUE(CreateTable(table, stored));
    ASSERT_TRUE(recordtest::Insert(*m_connection, table, stored));
    CVORecordset set(*m_connection);
    // Column 8 is a numeric one in the expense schema, so the word cannot be converted.
    ASSERT_EQ(set.Open(selectWithColumn(table, stored, 8, QStringLiteral("'cheap'")),
                       adOpenForwardOnly, adLockReadOnly, adCmdText),
              1);
    CERecord record;
    EXPECT_EQ(record.Load(&set), 0);
    EXPECT_EQ(set.GetLastError(), vo_hr::kException);
}

TEST_P(RecordStorageTest, StoreStopsAtTheFirstRefusedColumn)
{
    // The table has the first schema column and the key but nothing between them, so Store
    // succeeds on FLD_START_HOUR and fails on the next column, FLD_START_MINUTE.
    ASSERT_EQ(m_connection->Execute(QStringLiteral(
                  "CREATE TABLE HLMSHORT (FLD_START_HOUR Smallint NOT NULL,FLD_GUID Varchar (32) "
                  "NOT NULL PRIMARY KEY)")),
              1);
    CVORecordset set(*m_connection);
    ASSERT_EQ(set.Open(QStringLiteral("HLMSHORT"), adOpenDynamic, adLockOptimistic, adCmdTable), 1);
    // Store only fills in fields, so the new row has to be begun before it.
    ASSERT_EQ(set.AddNew(), 1);
    CTRecord record;
    record.GenUnique();
    EXPECT_EQ(record.Store(&set), 0);
    EXPECT_EQ(set.GetLastError(), vo_hr::kItemNotFound);
    EXPECT_TRUE(set.GetLastErrorDescription().contains(u"FLD_START_MINUTE"));
    // After the failed Store the new row is still pending with one field set, and it has to be
    // given up explicitly.
    EXPECT_EQ(set.CancelUpdate(), 1);
    // A null recordset is reported as a failure instead of being dereferenced.
    EXPECT_EQ(CTRecord().Store(nullptr), 0);
    EXPECT_EQ(CTRecord().Load(nullptr), 0);
}

// Creates the runs of the TEST_P cases above. The plain TEST below needs no database and stays
// outside.
HOURLOOM_BOTH_ENGINES(RecordStorageTest);

/// One row of a grid with a value of each column's kind: 1, 2.0 or "t".
QList<QVariantList> gridColumns(CVORec& record)
{
    // The grid is stored by column: the outer list has one entry per schema column, and each entry
    // holds that column's values by row, here just one.
    QList<QVariantList> columns;
    for (int i = 0; i < record.GetSchemaSize(); ++i) {
        switch (record.GetSchema()[i].nType) {
        case VOCOL_SMALLINT:
            columns.append({QVariant(1)});
            break;
        case VOCOL_FLOAT:
            columns.append({QVariant(2.0)});
            break;
        default:
            columns.append({QVariant(QStringLiteral("t"))});
            break;
        }
    }
    return columns;
}

TEST(RecordRowArray, MissingOrWrongElementsFailTheLoad)
{
    CTRecord record;
    // Duration and rate together make the amount a derived one, which sets the flag checked after
    // the load.
    record.SetDurationSpan(2, 0);
    record.SetRate(10); // derives the amount
    QList<QVariantList> columns = gridColumns(record);
    ASSERT_EQ(record.Load(CVORowArray(columns, 1), 0), 1);
    EXPECT_TRUE(record.IsAmountDerived()); // a load keeps the derivation flags
    EXPECT_EQ(record.m_fRate, 2.0f);
    EXPECT_EQ(record.m_strClient, u"t");
    EXPECT_EQ(record.GetId(), u"T"); // identifiers are kept in upper case
    // The grid puts 1 in every small integer column, so the duration comes out as one hour and one
    // minute.
    EXPECT_EQ(record.Spans().Duration().ClockText(), u"01:01");

    record.m_strClient = QStringLiteral("untouched");
    EXPECT_EQ(record.Load(CVORowArray(columns, 1), 1), 0); // no such row
    // With 24 of the 25 columns the row is too short and is refused as a whole.
    EXPECT_EQ(record.Load(CVORowArray(columns.mid(0, 24), 1), 0), 0);
    for (int column : {0, 10, 23}) {
        // Works on a copy, so each pass has exactly one wrong element.
        QList<QVariantList> damaged = columns;
        // Columns 0 and 10 are numeric and get a word. Column 23 holds text and gets a number,
        // which is refused too: numeric text may become a number, but a number does not become
        // text.
        damaged[column][0] = column == 23 ? QVariant(5) : QVariant(QStringLiteral("x"));
        EXPECT_EQ(record.Load(CVORowArray(damaged, 1), 0), 0) << column;
    }
    // None of the five failed loads above may have changed the record.
    EXPECT_EQ(record.m_strClient, u"untouched");

    CERecord expense;
    QList<QVariantList> expenseColumns = gridColumns(expense);
    ASSERT_EQ(expense.Load(CVORowArray(expenseColumns, 1), 0), 1);
    EXPECT_EQ(expense.m_Date.Year(), 1);
    // An invalid QVariant stands for a missing value, which a numeric column does not accept.
    expenseColumns[8][0] = QVariant();
    EXPECT_EQ(expense.Load(CVORowArray(expenseColumns, 1), 0), 0);
}

} // namespace
