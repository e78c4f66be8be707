#include "shell/panes/day_view_pane.h"

#include "core/document/document.h"
#include "core/document/record_query.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "shell/panes/day_view_appointments.h"
#include "shell/record_list/record_list_model.h"
#include "shell/record_list/record_list_widgets.h"
#include "tests/shell/startup_fixture.h"

#include <QAbstractScrollArea>
#include <QDockWidget>
#include <QScrollBar>
#include <QTest>

namespace dayviewpane_test {

struct Names {
    const char* client;
    const char* project;
    const char* subproject;
    const char* task;
};

CTRecord Record(const Names& names = {"", "", "", ""})
{
    CTRecord record;
    record.GenUnique();
    const QDate today = Today();
    record.m_Date.Set(today.month(), today.day(), today.year());
    record.m_strClient = QString::fromUtf8(names.client);
    record.m_strProject = QString::fromUtf8(names.project);
    record.m_strSubproject = QString::fromUtf8(names.subproject);
    record.m_strTask = QString::fromUtf8(names.task);
    return record;
}

CTRecord Timed(int startHour, int startMinute, bool startPM, int endHour, int endMinute, bool endPM)
{
    CTRecord record = Record({"Acme", "", "", ""});
    record.SetStartHour(startHour);
    record.SetStartMinute(startMinute);
    record.SetStartPM(startPM);
    record.SetEndHour(endHour);
    record.SetEndMinute(endMinute);
    record.SetEndPM(endPM);
    return record;
}

TEST(AppointmentSubjectTest, NamesAreLinesAndTheTaskEndsThem)
{
    const std::pair<Names, QString> cases[] = {
        {{"A", "", "S", "T"}, QStringLiteral("A\nS\nT")},
        {{"A", "P", "S", "T"}, QStringLiteral("A\nP\nS\nT")},
        {{"A", "", "", ""}, QStringLiteral("A\n")},
        {{"", "", "", "T"}, QStringLiteral("T")},
        {{"", "", "", ""}, QStringLiteral("<<empty>>")},
    };
    for (const auto& [names, subject] : cases)
        EXPECT_EQ(AppointmentSubject(Record(names)), subject) << subject.toStdString();
}

TEST(DayViewAppointmentsTest, TimesBecomeDayFractionsOrAFullDayAppointment)
{
    const CTRecord morning = Timed(9, 0, false, 10, 30, false);
    const CTRecord afternoon = Timed(12, 45, true, 3, 0, true);
    const CTRecord reversed = Timed(4, 0, true, 8, 15, false);
    CTRecord noEnd = Timed(7, 0, false, 8, 0, false);
    noEnd.SetEndHour(RecordTimes::kUnsetHour);
    CTRecord badMinute = Timed(6, 0, false, 8, 0, false);
    badMinute.SetStartMinute(75);
    const CVORec* expense = nullptr;
    const CERecord expenseRecord;
    expense = &expenseRecord;

    const QList<DocItem> visible = {&afternoon, &morning, &reversed, &noEnd, &badMinute, expense};
    const DayAppointments day = DayViewAppointments(visible, kRecordKindTime, RecordQuery::kToday);

    const auto timed = [](const CTRecord& record, double from, double to) {
        return DayAppointment{QStringLiteral("Acme\n"), record.GetId(), false, from, to};
    };
    const auto fullDay = [](const CTRecord& record) {
        return DayAppointment{QStringLiteral("Acme\n"), record.GetId()};
    };
    EXPECT_EQ(day.items,
              (QList<DayAppointment>{timed(afternoon, 12.75 / 24, 15.0 / 24),
                                     timed(morning, 9.0 / 24, 10.5 / 24), fullDay(reversed),
                                     fullDay(noEnd), fullDay(badMinute)}));
    // The reversed record read both times: its 8:15 AM end is no start, its 4 PM start is later.
    EXPECT_EQ(day.earliestStart, 9.0 / 24);
}

TEST(DayViewAppointmentsTest, OnlyASingleDayOfTimeRecordsIsShown)
{
    const CTRecord record = Timed(9, 0, false, 10, 0, false);
    const QList<DocItem> visible = {&record};
    const std::tuple<const char*, int, int, bool> cases[] = {
        {"today", kRecordKindTime, RecordQuery::kToday, true},
        {"one day", kRecordKindTime, RecordQuery::kOneDay, true},
        {"week", kRecordKindTime, RecordQuery::kWeek, false},
        {"range of days", kRecordKindTime, RecordQuery::kCalendarRange, false},
        {"all", kRecordKindTime, RecordQuery::kAll, false},
        {"by dates", kRecordKindTime, RecordQuery::kByDates, false},
        {"expense kind", kRecordKindExpense, RecordQuery::kToday, false},
    };
    for (const auto& [name, kind, period, shown] : cases) {
        const DayAppointments day = DayViewAppointments(visible, kind, period);
        EXPECT_EQ(day.items.size(), shown ? 1 : 0) << name;
        EXPECT_EQ(day.earliestStart.has_value(), shown) << name;
    }
}

// ---- the pane in the window ------------------------------------------------------------------

class DayViewPaneTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        ASSERT_FALSE(HasFailure());
        g_nRecordKind = kRecordKindTime;
        m_pane = qobject_cast<CSlatecalPane*>(m_frame->DayViewPane()->widget());
        ASSERT_NE(m_pane, nullptr);
        ASSERT_NE(m_pane->ControlWindow(), nullptr);
        m_pane->ControlWindow()->resize(300, 400);
        m_day = m_pane->ControlWindow()->findChild<QAbstractScrollArea*>(QStringLiteral("dayView"));
        ASSERT_NE(m_day, nullptr);
    }

    CHourloomDoc& Document() { return *m_frame->GetActiveDocument(); }

    void ShowPeriod(int kind)
    {
        TimeRecordFilter filter = Document().GetTimeFilter();
        filter.SetPeriod(kind);
        m_frame->ApplyTimeFilter(filter);
    }

    /// Records each hint 10 the record list receives, by its sender.
    void ListenForSelections()
    {
        QObject::connect(m_frame->RecordList(), &CHourloomView::updateReceived, m_frame,
                         [this](QObject* sender, int hint) {
                             if (hint == HINT_RECORD_SELECTED)
                                 m_selections << (sender == m_pane ? "pane" : "other");
                         });
    }

    /// Paints the control (which places the appointments' hit areas), then clicks the day.
    void ClickDay(QPoint point)
    {
        m_pane->ControlWindow()->grab();
        QTest::mouseClick(m_day->viewport(), Qt::LeftButton, {}, point);
    }

    CSlatecalPane* m_pane = nullptr;
    QAbstractScrollArea* m_day = nullptr;
    QStringList m_selections;
};

TEST_F(DayViewPaneTest, ClickingAShownAppointmentSelectsItsRecordInTheList)
{
    const CTRecord record = Timed(9, 0, false, 10, 30, false);
    const CTRecord other = Timed(1, 0, true, 2, 0, true);
    ASSERT_EQ(Document().AddRecord(record, 0, 0, 0), 1);
    ASSERT_EQ(Document().AddRecord(other, 0, 0, 0), 1);
    ListenForSelections();
    ShowPeriod(RecordQuery::kToday);

    // The refresh scrolled the day to 9:00, the earliest start: the appointment is on top.
    ClickDay(QPoint(150, 30));
    EXPECT_EQ(m_selections, QStringList({"pane"}));
    const CHourloomView* list = m_frame->RecordList();
    const int row = list->Model().Rows().FindRow(record.GetId());
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->DetailsView()->selectionModel()->currentIndex().row(), row);
    EXPECT_TRUE(list->DetailsView()->selectionModel()->isRowSelected(row));

    m_selections.clear();
    ShowPeriod(RecordQuery::kWeek);
    ClickDay(QPoint(150, 30));
    EXPECT_TRUE(m_selections.isEmpty()) << "a week shows no appointments";
}

TEST_F(DayViewPaneTest, ChangedRecordsRefillTheDayWithoutScrolling)
{
    const CTRecord record = Timed(9, 0, false, 10, 30, false);
    ASSERT_EQ(Document().AddRecord(record, 0, 0, 0), 1);
    ShowPeriod(RecordQuery::kToday);
    QScrollBar* scroll = m_day->verticalScrollBar();
    const int top = scroll->value();
    scroll->setValue(scroll->maximum());

    CTRecord early = Timed(6, 0, false, 7, 0, false);
    ASSERT_EQ(Document().AddRecord(early, 1, 0, 0), 1);
    EXPECT_EQ(scroll->value(), scroll->maximum()) << "hint 0 refills without scrolling";

    m_frame->BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
    EXPECT_LT(scroll->value(), top) << "hint 6 scrolls to the earlier 6:00 start";
}

} // namespace dayviewpane_test
