/*
 * Checks how a record becomes list cells: the text and image of a column, the icon of the whole
 * record, the printed text and the alignment. Column ids 0 to 16 belong to time records and 17 to
 * 33 to expenses, and a record asked for a column of the other kind gives an empty cell. The
 * formatter takes its record with each call but holds on to the timer manager it was built with,
 * where a running or paused stopwatch replaces the recorded duration. Its second argument picks
 * how durations read, 0 for decimal hours and 1 for hours and minutes.
 */
#include "shell/record_list/record_list_cells.h"

#include "core/document/record_timers.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "tests/core/test_locales.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace listcells_test {

// One expected cell. In the tables below a flag or note column has an image and empty text, while
// a value column has kNone and its text.
struct CellCase {
    int columnId;
    QString text;
    int image;
};

/// Every cell of `record` against the table, and no text or image for the columns of the other
/// kind (`otherFirst` to `otherFirst` + 16).
void expectCells(const RecordCellFormatter& cells, const CVORec& record,
                 const std::vector<CellCase>& table, int otherFirst)
{
    for (const CellCase& cell : table) {
        EXPECT_EQ(cells.Text(record, cell.columnId), cell.text) << "column " << cell.columnId;
        EXPECT_EQ(cells.Image(record, cell.columnId), cell.image) << "column " << cell.columnId;
    }
    // Each kind has 17 columns, so the last id is included: 17 to 33 for a time record, 0 to 16
    // for an expense.
    for (int id = otherFirst; id <= otherFirst + 16; ++id) {
        EXPECT_EQ(cells.Text(record, id), QString()) << "column " << id;
        EXPECT_EQ(cells.Image(record, id), listimage::kNone) << "column " << id;
    }
    // Ids past both ranges, the nearest being 34, must give an empty cell as well.
    EXPECT_EQ(cells.Text(record, 600), QString());
    EXPECT_EQ(cells.Image(record, 34), listimage::kNone);
}

/// 4 May 2003, 9:00 AM to 5:30 PM with a half-hour break, every text and money value set.
CTRecord fullTimeRecord()
{
    CTRecord record;
    record.SetId(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    record.m_Date.Set(5, 4, 2003);
    // The last argument means PM, so 5:30 with true is 17:30. From 9:00 that is 8.5 hours, less
    // the 0.5 hour break 8.0, and 8.0 times the rate of 9.50 is the amount of 76.00 set below.
    record.SetStartTime(9, 0, false);
    record.SetEndTime(5, 30, true);
    record.SetBreak(0, 30);
    record.m_strClient = QStringLiteral("Acme");
    record.m_strProject = QStringLiteral("Web");
    record.m_strSubproject = QStringLiteral("Design");
    record.m_strTask = QStringLiteral("Layout");
    record.m_strCurrency = QStringLiteral("USD");
    record.m_bBillable = true;
    record.m_fRate = 9.5f;
    record.m_fAmount = 76.0f;
    record.m_bExported = true;
    record.m_strNote = QStringLiteral(" ");
    return record;
}

// The locale is fixed because the expected dates, AM and PM marks and decimal points depend on it.
// The timer manager starts empty for each test, so durations come from the records unless a test
// adds an entry.
class RecordCellsTest : public testing::Test {
protected:
    testlocale::ScopedLocale m_locale{testlocale::UnitedStates()};
    GlobalTimerManager m_timers;
};

TEST_F(RecordCellsTest, EveryTimeColumnShowsItsValueOrFlagImage)
{
    const CTRecord record = fullTimeRecord();
    // In decimal mode 8 hours 30 minutes reads "8.50".
    const RecordCellFormatter decimal(m_timers, 0);
    using namespace listimage;
    expectCells(decimal, record,
                {
                    {0, QStringLiteral("05/04/2003"), kNone},
                    {1, QStringLiteral("8.50"), kNone},
                    {2, QStringLiteral("8.00"), kNone},
                    {3, QStringLiteral("0.50"), kNone},
                    {4, QStringLiteral("Acme"), kNone},
                    {5, QStringLiteral("Web"), kNone},
                    {6, QStringLiteral("09:00 AM"), kNone},
                    {7, QStringLiteral("05:30 PM"), kNone},
                    {8, QStringLiteral("9.50"), kNone},
                    {9, QStringLiteral("Design"), kNone},
                    {10, QStringLiteral("Layout"), kNone},
                    {11, QStringLiteral("USD"), kNone},
                    {12, QStringLiteral("76.00"), kNone},
                    {13, QString(), kYes},
                    {14, QString(), kNo},
                    {15, QString(), kNote}, // a note of one space is a note
                    {16, QString(), kYes},
                },
                17);
    EXPECT_EQ(decimal.RecordImage(record), kTime);

    // The same record in clock mode: only the three span columns are checked again, 8.50 becoming
    // "08:30".
    const RecordCellFormatter clock(m_timers, 1);
    EXPECT_EQ(clock.Text(record, 1), QStringLiteral("08:30"));
    EXPECT_EQ(clock.Text(record, 2), QStringLiteral("08:00"));
    EXPECT_EQ(clock.Text(record, 3), QStringLiteral("00:30"));
}

TEST_F(RecordCellsTest, EveryExpenseColumnShowsItsValueOrFlagImage)
{
    CERecord record;
    record.m_Date.Set(12, 31, 2004);
    record.m_fAmount = 12.5f;
    record.m_strClient = QStringLiteral("Acme");
    record.m_strProject = QStringLiteral("Fair");
    record.m_strDescription = QStringLiteral("Drive");
    // This flag decides the record's icon as well as the image of column 22.
    record.m_bMileage = true;
    record.m_strMiles = QStringLiteral("120 ");
    record.m_fMileageRate = 0.36f;
    record.m_strPayment = QStringLiteral("Visa");
    record.m_strCurrency = QStringLiteral("EUR");
    record.m_bBillable = true;
    record.m_bReimbursable = true;
    record.m_bReceipt = true;
    const RecordCellFormatter cells(m_timers, 0);
    using namespace listimage;
    expectCells(cells, record,
                {
                    {17, QStringLiteral("12/31/2004"), kNone},
                    {18, QStringLiteral("12.50"), kNone},
                    {19, QStringLiteral("Acme"), kNone},
                    {20, QStringLiteral("Fair"), kNone},
                    {21, QStringLiteral("Drive"), kNone},
                    {22, QString(), kYes},
                    {23, QStringLiteral("120 "), kNone}, // the distance as typed
                    {24, QStringLiteral("0.36"), kNone},
                    {25, QStringLiteral("Visa"), kNone},
                    {26, QStringLiteral("EUR"), kNone},
                    {27, QString(), kYes},
                    {28, QString(), kNo},
                    {29, QString(), kYes},
                    {30, QString(), kNo},
                    {31, QString(), kYes},
                    {32, QString(), kNo},
                    {33, QString(), kNo},
                },
                0);
    EXPECT_EQ(cells.RecordImage(record), kDistanceExpense);
    // The formatter looks at the record on each call, so the cleared flag shows at once in both
    // the icon and column 22, without a new formatter.
    record.m_bMileage = false;
    EXPECT_EQ(cells.RecordImage(record), kExpense);
    EXPECT_EQ(cells.Image(record, 22), kNo);
}

TEST_F(RecordCellsTest, OnPaperASetFlagIsTheMarkAClearOneNothingAndANoteItsText)
{
    CERecord expense;
    expense.m_strClient = QStringLiteral("Acme");
    expense.m_bMileage = true;
    expense.m_bReimbursable = true;
    // On screen a note is just an image. On paper its whole text is printed, line break included.
    expense.m_strNote = QStringLiteral("Taxi\nfare");
    const CTRecord time = fullTimeRecord();
    const RecordCellFormatter cells(m_timers, 0);
    const QString mark = QStringLiteral("*");
    // The cases refer to the records instead of copying them, so both records must be declared
    // before this table and outlive it. The row for expense column 13 asks an expense for a time
    // column, which prints nothing even though the time record has the mark there.
    const struct {
        const CVORec& record;
        int columnId;
        QString printed;
    } cases[] = {
        {expense, 19, QStringLiteral("Acme")},
        {expense, 22, mark},
        {expense, 28, QString()},
        {expense, 29, mark},
        {expense, 32, QStringLiteral("Taxi\nfare")},
        {expense, 33, QString()},
        {expense, 13, QString()},
        {time, 4, QStringLiteral("Acme")},
        {time, 13, mark},
        {time, 14, QString()},
        {time, 15, QStringLiteral(" ")},
        {time, 16, mark},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cells.PrintedText(c.record, c.columnId, mark), c.printed)
            << "column " << c.columnId;
}

TEST_F(RecordCellsTest, UnsetAndDamagedValuesGiveEmptyCellsOrTheNoTimeText)
{
    CTRecord time;
    time.SetStartHour(0); // damaged: no hour 0 on the 12-hour clock
    // Hour 13 is as invalid as hour 0 on this clock, so neither end of the day can be shown.
    // Duration, effective time and break all read "--:--" too, because no span was set.
    time.SetEndHour(13);
    // A rate of kNoMoney shows as an empty cell, not as 0.00. The amount is left as constructed
    // and must look the same.
    time.m_fRate = CTRecord::kNoMoney;
    const RecordCellFormatter cells(m_timers, 0);
    using namespace listimage;
    // This table lists a selection of the time columns; those left out are not checked here.
    expectCells(cells, time,
                {
                    {0, QString(), kNone},
                    {1, QStringLiteral("--:--"), kNone},
                    {2, QStringLiteral("--:--"), kNone},
                    {3, QStringLiteral("--:--"), kNone},
                    {4, QString(), kNone},
                    {6, QStringLiteral("--:--"), kNone},
                    {7, QStringLiteral("--:--"), kNone},
                    {8, QString(), kNone},
                    {12, QString(), kNone},
                    {13, QString(), kNo},
                    {15, QString(), kNo},
                },
                17);
    // The text for a missing time is the same in both duration modes.
    const RecordCellFormatter clock(m_timers, 1);
    EXPECT_EQ(clock.Text(time, 1), QStringLiteral("--:--"));

    // A newly made expense has empty value cells, but its flag and note columns still carry the
    // kNo image. No image at all is kept for columns that do not apply to the record.
    CERecord expense;
    expectCells(cells, expense,
                {
                    {17, QString(), kNone},
                    {18, QString(), kNone},
                    {23, QString(), kNone},
                    {24, QString(), kNone},
                    {22, QString(), kNo},
                    {32, QString(), kNo},
                },
                0);
}

TEST_F(RecordCellsTest, RecordsOfOtherClassesHaveNoCellsAndNoIcon)
{
    // The base class itself is neither a time record nor an expense, so both column ranges must
    // come out empty.
    const CVORec other;
    const RecordCellFormatter cells(m_timers, 0);
    for (int id = 0; id <= 33; ++id) {
        EXPECT_EQ(cells.Text(other, id), QString()) << id;
        EXPECT_EQ(cells.Image(other, id), listimage::kNone) << id;
    }
    EXPECT_EQ(cells.RecordImage(other), listimage::kNone);
}

// One stopwatch state with the duration text and record icon it should produce for the full time
// record, whose own duration is 8.50.
struct TimerCase {
    const char* name;
    int state; ///< -1: no entry
    int hours, minutes, seconds;
    QString duration;
    int icon;
};

TEST_F(RecordCellsTest, ARunningOrPausedStopwatchShowsInDurationAndIcon)
{
    const CTRecord record = fullTimeRecord();
    // The idle entry holds 3 hours, yet the record's own 8.50 is expected: the counters matter
    // only while the state is running or paused. The running entry shows that hours above 99 keep
    // all their digits.
    const TimerCase cases[] = {
        {"running 100 h", kTimerRunning, 100, 0, 0, QStringLiteral("100:00:00"),
         listimage::kTimerRunning},
        {"paused", kTimerPaused, 1, 5, 9, QStringLiteral("01:05:09"), listimage::kTimerPaused},
        {"idle", kTimerIdle, 3, 0, 0, QStringLiteral("8.50"), listimage::kTime},
        {"no entry", -1, 0, 0, 0, QStringLiteral("8.50"), listimage::kTime},
    };
    for (const TimerCase& test : cases) {
        // A new manager for each case, since the first entry of a record is the one that counts
        // and entries left from an earlier case would win.
        GlobalTimerManager timers;
        // A running stopwatch of some other record comes first in the list, so a lookup that
        // ignored the id would show it in every case.
        timers.AddEntry(QStringLiteral("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF")).m_nState =
            kTimerRunning;
        if (test.state >= 0) {
            GlobalTimerEntry& entry = timers.AddEntry(record.GetId());
            entry.m_nState = test.state;
            entry.m_nHours = quint16(test.hours);
            entry.m_nMinutes = quint16(test.minutes);
            entry.m_nSeconds = quint16(test.seconds);
        }
        const RecordCellFormatter cells(timers, 0);
        EXPECT_EQ(cells.Text(record, 1), test.duration) << test.name;
        EXPECT_EQ(cells.RecordImage(record), test.icon) << test.name;
        // Column 2, the time less the break, stays at the recorded 8.00 even while the stopwatch
        // replaces column 1.
        EXPECT_EQ(cells.Text(record, 2), QStringLiteral("8.00")) << test.name;
    }
}

TEST_F(RecordCellsTest, OnlyTheFirstStopwatchOfARecordCountsAndExpensesNeverShowOne)
{
    const CTRecord time = fullTimeRecord();
    m_timers.AddEntry(time.GetId()); // idle
    // A second entry with the same id. The idle one before it decides, so this running one has no
    // effect on the text or the icon.
    m_timers.AddEntry(time.GetId()).m_nState = kTimerRunning;
    CERecord expense;
    // The expense shares the id of the time record, so a lookup by id alone would find the
    // stopwatch for it too.
    expense.SetId(time.GetId());
    expense.m_fAmount = 3.0f;
    const RecordCellFormatter cells(m_timers, 1);
    EXPECT_EQ(cells.Text(time, 1), QStringLiteral("08:30"));
    EXPECT_EQ(cells.RecordImage(time), listimage::kTime);
    // Changed after the formatter was built: the next call must see it, so the formatter cannot
    // work from a copy of the entries. The counters were never set, hence 00:00:00.
    m_timers.first().m_nState = kTimerPaused;
    EXPECT_EQ(cells.Text(time, 1), QStringLiteral("00:00:00"));
    EXPECT_EQ(cells.RecordImage(expense), listimage::kExpense);
    EXPECT_EQ(cells.Text(expense, 18), QStringLiteral("3.00"));
}

TEST(RecordCellAlignment, OnlyTheNumericColumnsAreRightAligned)
{
    // The spans, the money columns and the distance. Dates and clock times are left aligned
    // although they contain digits.
    const std::set<int> right = {1, 2, 3, 8, 12, 18, 23, 24};
    // Starts and ends one step outside the valid ids, where nothing is right aligned.
    for (int id = -1; id <= 34; ++id) {
        EXPECT_EQ(RecordCellFormatter::IsRightAligned(id), right.contains(id)) << id;
    }
    EXPECT_FALSE(RecordCellFormatter::IsRightAligned(600));
}

TEST(TimerText, TwoDigitsEachAndEveryDigitOfLargeHours)
{
    EXPECT_EQ(FormatTimerText(1, 5, 9), QStringLiteral("01:05:09"));
    EXPECT_EQ(FormatTimerText(0, 0, 0), QStringLiteral("00:00:00"));
    // Two digits are a minimum width, so hours are padded below 10 and never cut: 1 gives "01" and
    // 1234 stays "1234".
    EXPECT_EQ(FormatTimerText(1234, 59, 59), QStringLiteral("1234:59:59"));
}

} // namespace listcells_test
