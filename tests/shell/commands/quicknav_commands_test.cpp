/*
 * Checks quick navigation, which narrows the record filters by period and by field, at two levels.
 * The first tests call the filter functions on a plain filter object; the others run the commands
 * in the main window and read back the filter, the number of rows and the state of the actions.
 * The window tests pin the clock to one date, so that Today, Week and Month give known ranges, and
 * reset the global record kind at the end.
 */
#include "shell/commands/quicknav_commands.h"

#include "core/document/document.h"
#include "core/document/record_filters.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/locale_format.h"
#include "resources/command_ids.h"
#include "shell/commands/quicknav_filters.h"
#include "shell/frame/splitter_window.h"
#include "shell/record_list/record_list_model.h"
#include "tests/shell/startup_fixture.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/scoped_slot.h"

#include <QAction>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace quicknav_test {

const QString kAny = QStringLiteral("... any");

QString Text(const QDate& date)
{
    return CLocaleFormat().FormatDate(date.month(), date.day(), date.year());
}

// Follows one filter through picks, refused picks, the any entry and a reset. A pick sets its
// field and keeps the earlier ones; the reset clears the fields and leaves the week as it was.
TEST(QuickNavFilters, FieldChoicesAccumulateAndResetKeepsThePeriod)
{
    TimeRecordFilter filter;
    filter.SetPeriod(RecordQuery::kWeek);
    const QString from = filter.GetFromText();

    EXPECT_TRUE(SetQuickNavCriterion(filter, 16, QStringLiteral("Acme")));
    EXPECT_TRUE(SetQuickNavCriterion(filter, 17, QStringLiteral("Audit")));
    EXPECT_TRUE(SetQuickNavCriterion(filter, 35, QStringLiteral("no")));
    EXPECT_EQ(filter.m_strClient, "Acme");
    EXPECT_EQ(filter.m_strProject, "Audit");
    EXPECT_EQ(filter.m_nBillable, kFilterFlagClear);
    // A pick also turns on whole-text and case matching, so Acme does not match acme; the picker
    // test below counts rows on that.
    EXPECT_EQ(filter.m_bMatchExact, 1);
    EXPECT_EQ(filter.m_bMatchCase, 1);
    for (const int field : {16, 17, 35})
        EXPECT_TRUE(IsQuickNavCriterionActive(filter, field)) << field;

    // Choices that change nothing: none, a flag answer the picker does not offer, a field of
    // the other kind.
    const TimeRecordFilter before = filter;
    EXPECT_FALSE(SetQuickNavCriterion(filter, 16, QString()));
    EXPECT_FALSE(SetQuickNavCriterion(filter, 36, QStringLiteral("maybe")));
    EXPECT_FALSE(SetQuickNavCriterion(filter, 68, QStringLiteral("Taxi")));
    EXPECT_EQ(filter.m_strClient, before.m_strClient);
    EXPECT_EQ(filter.m_nBilled, kFilterFlagAny);

    EXPECT_TRUE(SetQuickNavCriterion(filter, 16, kAny));
    EXPECT_FALSE(IsQuickNavCriterionActive(filter, 16));

    ResetQuickNavCriteria(filter);
    EXPECT_EQ(filter.m_nPeriodKind, RecordQuery::kWeek);
    EXPECT_EQ(filter.GetFromText(), from);
    EXPECT_EQ(filter.m_strDescription, "Week");
    for (const int field : {16, 17, 35})
        EXPECT_FALSE(IsQuickNavCriterionActive(filter, field)) << field;
}

TEST(QuickNavFilters, ExpenseFlagsTakeAnyYesAndNo)
{
    ExpenseRecordFilter filter;
    const std::pair<QString, int> choices[] = {
        {"yes", kFilterFlagSet}, {"no", kFilterFlagClear}, {kAny, kFilterFlagAny}};
    for (const int field : {56, 57, 64, 65, 66, 99}) {
        // The any entry comes last, so the flag is seen to go inactive again after yes and no, and
        // a field leaves the loop unrestricted. No counts as active, since it is a restriction
        // just as yes is.
        for (const auto& [choice, value] : choices) {
            ASSERT_TRUE(SetQuickNavCriterion(filter, field, choice)) << field;
            EXPECT_EQ(IsQuickNavCriterionActive(filter, field), value != kFilterFlagAny) << field;
        }
    }
    EXPECT_TRUE(SetQuickNavCriterion(filter, 71, QStringLiteral("Card")));
    EXPECT_EQ(filter.m_strPayment, "Card");
    EXPECT_FALSE(SetQuickNavCriterion(filter, 33, QStringLiteral("Task")));
}

/// The main window on a pinned Wednesday, 18 March 2026, with the record list active.
class QuickNavTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        ASSERT_FALSE(HasFailure());
        ShowTimeRecordList();
    }
    // g_nRecordKind is global and one test switches it to expenses. Resetting it here, and not at
    // the end of that test, also covers a test that stopped early.
    void TearDown() override
    {
        g_nRecordKind = kRecordKindTime;
        MainFrameTest::TearDown();
    }

    CTRecord Record(const QDate& day, const QString& client, bool billable = false)
    {
        CTRecord record;
        record.GenUnique();
        record.m_Date.Set(day.month(), day.day(), day.year());
        record.m_strClient = client;
        record.m_bBillable = billable;
        return record;
    }

    const TimeRecordFilter& Filter() { return m_frame->GetActiveDocument()->GetTimeFilter(); }
    int Rows() { return m_frame->RecordList()->Model().rowCount(); }
    bool Run(int command) { return m_frame->ExecuteCommand(command); }
    // Updates the command states first, so that the enabled and checked marks of the action
    // reflect the filter and record kind as they are now.
    QAction* Action(int command)
    {
        m_frame->UpdateCommandStates();
        return m_frame->CommandAction(command);
    }

    // Members are built before SetUp runs, so the program already starts with this date. The clock
    // is declared before m_pinned, which takes its address and goes first on destruction.
    SettableClock m_clock{QDateTime(QDate(2026, 3, 18), QTime(12, 0))};
    testsupport::ScopedSlot<&SetClock> m_pinned{&m_clock};
};

TEST_F(QuickNavTest, FieldCommandsAreEnabledByRecordKindAndPeriodsAreChecked)
{
    using namespace ids;
    struct Case {
        int command;
        bool time;
        bool expense;
    };
    // The flags say for which record kind a command is enabled; a field that the other kind lacks,
    // such as task for expenses, must leave its command disabled.
    const Case cases[] = {
        {ID_QUICKNAV_PICK_CLIENT, true, true},
        {ID_QUICKNAV_PICK_PROJECT, true, true},
        {ID_QUICKNAV_PICK_SUBPROJECT, true, false},
        {ID_QUICKNAV_PICK_TASK, true, false},
        {ID_QUICKNAV_PICK_DESCRIPTION, false, true},
        {ID_QUICKNAV_PICK_PAYMENT, false, true},
        {ID_QUICKNAV_BILLABLE, true, true},
        {ID_QUICKNAV_BILLED, true, true},
        {ID_QUICKNAV_REIMBURSABLE, false, true},
        {ID_QUICKNAV_REIMBURSED, false, true},
        {ID_QUICKNAV_RECEIPT, false, true},
        {ID_QUICKNAV_EXPORTED, true, true},
        {ID_QUICKNAV_RESET, true, true},
        {ID_QUICKNAV_TODAY, true, true},
    };
    for (const int kind : {kRecordKindTime, kRecordKindExpense}) {
        g_nRecordKind = kind;
        for (const Case& c : cases) {
            EXPECT_EQ(Action(c.command)->isEnabled(), kind == kRecordKindTime ? c.time : c.expense)
                << c.command << " kind " << kind;
        }
    }
    g_nRecordKind = kRecordKindTime;
    ASSERT_TRUE(Run(ID_QUICKNAV_WEEK));
    EXPECT_TRUE(Action(ID_QUICKNAV_WEEK)->isChecked());
    EXPECT_FALSE(Action(ID_QUICKNAV_TODAY)->isChecked());
    EXPECT_FALSE(Action(ID_QUICKNAV_FIND_DAY)->isChecked());
}

// The records are of 18, 17 and 10 March and 2 April. Today shows the first and a step back the
// second; the week holds both, and the week before it the one of 10 March; March holds three, and
// a step forward to April shows one.
TEST_F(QuickNavTest, BackAndForwardMoveTheDayTheWeekAndTheMonthAndTheListFollows)
{
    const QDate today(2026, 3, 18);
    AddAndRefresh({Record(today, "A"), Record(today.addDays(-1), "B"),
                   Record(today.addDays(-8), "C"), Record(QDate(2026, 4, 2), "D")});

    ASSERT_TRUE(Run(ids::ID_QUICKNAV_TODAY));
    EXPECT_EQ(Filter().GetFromText(), Text(today));
    EXPECT_EQ(Rows(), 1);
    ASSERT_TRUE(Run(ids::ID_QUICKNAV_BACK));
    EXPECT_EQ(Filter().GetFromText(), Text(today.addDays(-1)));
    EXPECT_EQ(Filter().GetToText(), Text(today.addDays(-1)));
    EXPECT_EQ(Rows(), 1);

    ASSERT_TRUE(Run(ids::ID_QUICKNAV_WEEK));
    // Tries today and the six days before it, since the week's first day is a setting. The row
    // counts hold for a start on Sunday the 15th as well as Monday the 16th. An invalid date means
    // that the filter's start matches none of the seven.
    const QDate weekStart = [&] {
        for (int back = 0; back < 7; ++back) {
            if (Text(today.addDays(-back)) == Filter().GetFromText())
                return today.addDays(-back);
        }
        return QDate();
    }();
    ASSERT_TRUE(weekStart.isValid()) << Filter().GetFromText().toStdString();
    EXPECT_EQ(Rows(), 2);
    ASSERT_TRUE(Run(ids::ID_QUICKNAV_BACK));
    EXPECT_EQ(Filter().GetFromText(), Text(weekStart.addDays(-7)));
    EXPECT_EQ(Filter().GetToText(), Text(weekStart.addDays(-1)));
    EXPECT_EQ(Rows(), 1) << "the record eight days back";

    ASSERT_TRUE(Run(ids::ID_QUICKNAV_MONTH));
    EXPECT_EQ(Rows(), 3);
    ASSERT_TRUE(Run(ids::ID_QUICKNAV_FORWARD));
    // The step goes by calendar month, so the range ends on 30 April and is not a shift by the 31
    // days of March.
    EXPECT_EQ(Filter().GetFromText(), Text(QDate(2026, 4, 1)));
    EXPECT_EQ(Filter().GetToText(), Text(QDate(2026, 4, 30)));
    EXPECT_EQ(Rows(), 1);
    EXPECT_TRUE(Action(ids::ID_QUICKNAV_BACK)->isEnabled());

    ASSERT_TRUE(Run(ids::ID_QUICKNAV_ALL));
    EXPECT_EQ(Filter().m_nPeriodKind, RecordQuery::kAll);
    EXPECT_EQ(Filter().m_strDescription, "All");
    EXPECT_EQ(Rows(), 4);
    // The period All has no neighbour to move to, so both actions are disabled and the command
    // returns false when run anyway.
    EXPECT_FALSE(Action(ids::ID_QUICKNAV_BACK)->isEnabled());
    EXPECT_FALSE(Action(ids::ID_QUICKNAV_FORWARD)->isEnabled());
    EXPECT_FALSE(Run(ids::ID_QUICKNAV_FORWARD));
}

TEST_F(QuickNavTest, PickersNarrowTheListAndResetWidensItAgainKeepingThePeriod)
{
    const QDate today(2026, 3, 18);
    // Acme and acme differ in case alone and just the first is billable, so picking Acme leaves
    // one row and adding the answer no for billable leaves none.
    AddAndRefresh({Record(today, "Acme", true), Record(today, "acme"), Record(today, "Zenith")});
    ASSERT_TRUE(m_app->GetPulldownCache()->AddItem(QStringLiteral("Acme"), 16, false));
    ASSERT_TRUE(Run(ids::ID_QUICKNAV_WEEK));

    // The entry is captured by value because the returned function runs later, inside the dialog.
    // Exactly one match is demanded, so a missing or doubled entry fails here and not in the row
    // counts.
    const auto pick = [](const QString& entry) {
        return [entry](QDialog* dialog) {
            auto* list = dialog->findChild<QTreeWidget*>();
            ASSERT_NE(list, nullptr);
            const QList<QTreeWidgetItem*> found = list->findItems(entry, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << entry.toStdString();
            list->setCurrentItem(found.first());
            QTest::keyClick(list, Qt::Key_Return);
        };
    };
    {
        const testsupport::NextModalDialog next(pick(QStringLiteral("Acme")));
        ASSERT_TRUE(Run(ids::ID_QUICKNAV_PICK_CLIENT));
        ASSERT_TRUE(next.Acted());
    }
    EXPECT_EQ(Rows(), 1) << "whole text, with case";
    EXPECT_TRUE(Action(ids::ID_QUICKNAV_PICK_CLIENT)->isChecked());
    {
        const testsupport::NextModalDialog next(pick(QStringLiteral("no")));
        ASSERT_TRUE(Run(ids::ID_QUICKNAV_BILLABLE));
    }
    EXPECT_EQ(Rows(), 0) << "the Acme record is billable";
    EXPECT_TRUE(Action(ids::ID_QUICKNAV_BILLABLE)->isChecked());
    {
        const testsupport::NextModalDialog next(
            [](QDialog* dialog) { testsupport::Reject(dialog); });
        ASSERT_TRUE(Run(ids::ID_QUICKNAV_PICK_CLIENT));
        ASSERT_TRUE(next.Acted());
    }
    EXPECT_EQ(Filter().m_strClient, "Acme") << "a picker closed without a pick changes nothing";

    ASSERT_TRUE(Run(ids::ID_QUICKNAV_RESET));
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(Filter().m_nPeriodKind, RecordQuery::kWeek);
    EXPECT_FALSE(Action(ids::ID_QUICKNAV_PICK_CLIENT)->isChecked());
    EXPECT_FALSE(Action(ids::ID_QUICKNAV_BILLABLE)->isChecked());
}

TEST_F(QuickNavTest, DaySelectTakesThePickedDayAndEscapeLeavesThePeriod)
{
    const QDate today(2026, 3, 18);
    AddAndRefresh({Record(today, "A"), Record(today.addDays(-3), "B")});
    ASSERT_TRUE(Run(ids::ID_QUICKNAV_WEEK));
    const QString weekFrom = Filter().GetFromText();
    {
        const testsupport::NextModalDialog next(
            [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        ASSERT_TRUE(Run(ids::ID_QUICKNAV_FIND_DAY));
        ASSERT_TRUE(next.Acted());
    }
    EXPECT_EQ(Filter().m_nPeriodKind, RecordQuery::kWeek);
    EXPECT_EQ(Filter().GetFromText(), weekFrom);

    // Passes the day directly instead of going through the dialog. 15 March shows one row, and a
    // step forward moves by a single day to the 16th.
    SelectQuickNavDay(*m_frame, Text(today.addDays(-3)));
    EXPECT_EQ(Filter().m_nPeriodKind, RecordQuery::kOneDay);
    EXPECT_TRUE(Action(ids::ID_QUICKNAV_FIND_DAY)->isChecked());
    EXPECT_EQ(Rows(), 1);
    ASSERT_TRUE(Run(ids::ID_QUICKNAV_FORWARD));
    EXPECT_EQ(Filter().GetFromText(), Text(today.addDays(-2)));
}

} // namespace quicknav_test
