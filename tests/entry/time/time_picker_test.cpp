/*
 * Checks how a start or end time is chosen with hour, minute and AM/PM buttons or with a picker
 * control, first as rules over a fake window and then in the real modal dialog. TimePickerRules
 * writes a choice to the scratch record and answers through TimePickerView, which moves the
 * picker, pushes or releases buttons and sets the caption. The record holds 12-hour times on both
 * clocks; the caption follows the clock in use. Which buttons were last pushed is remembered for
 * the whole process, so both fixtures empty that memory before a test starts.
 */
#include "core/records/time_record.h"
#include "core/values/time_of_day.h"
#include "core/widgets/message_box_rules.h"
#include "core/widgets/time_picker.h"
#include "entry/time/time_picker_dialog.h"
#include "entry/time/time_picker_rules.h"
#include "platform/control_id.h"
#include "tests/core/test_locales.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scratch_config.h"

#include <QDialog>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace time_picker_ids;

namespace time_picker_test {

constexpr int kStart = RecordTimes::StartTime;
constexpr int kEnd = RecordTimes::EndTime;

/// A record's start or end as "h:mm AM", or "unset".
QString TimeText(const CTRecord& record, int which)
{
    int hour = 0, minute = 0;
    bool pm = false;
    // The getter's return value is what tells a set time from an unset one; hour and minute alone
    // could not.
    const bool set = which == kStart ? record.GetStartTime(hour, minute, pm)
                                     : record.GetEndTime(hour, minute, pm);
    return set ? QString::asprintf("%d:%02d %s", hour, minute, pm ? "PM" : "AM")
               : QStringLiteral("unset");
}

// Takes the 12-hour form, so midnight is 12 with pm false and noon is 12 with pm true.
void SetTime(CTRecord& record, int which, int hour, int minute, bool pm)
{
    if (which == kStart) {
        record.SetStartTime(hour, minute, pm);
    } else {
        record.SetEndTime(hour, minute, pm);
    }
}

/// Stands in for the picker's window: a picker that holds a time or none, buttons that are
/// pushed or not, and a caption. It can refuse a time or fail to be read back.
class FakePickerView : public TimePickerView {
public:
    // On failure the record is left untouched, which lets a test check that an old time survives a
    // failed read.
    bool ReadPickerInto(CTRecord& record, int which) override
    {
        if (!picker || unreadable) {
            return false;
        }
        // Turns the picker's 24-hour time into the record's form: 14 becomes 2 PM, 0 becomes 12 AM
        // and 12 stays 12 PM.
        SetTime(record, which, picker->hour() % 12 == 0 ? 12 : picker->hour() % 12,
                picker->minute(), picker->hour() >= 12);
        return true;
    }
    // A refusal hands back the code and leaves the picker as it was, so the caller has both a
    // reason to report and an unchanged control.
    bool SetPickerFrom(const CTRecord& record, int which, long& error) override
    {
        if (refuseCode != 0) {
            error = refuseCode;
            return false;
        }
        int hour = 0, minute = 0;
        bool pm = false;
        which == kStart ? record.GetStartTime(hour, minute, pm)
                        : record.GetEndTime(hour, minute, pm);
        picker = TimeToSystemTime(hour, minute, pm).ToQTime();
        return true;
    }
    bool SetPickerToNow(long& error) override
    {
        if (refuseCode != 0) {
            error = refuseCode;
            return false;
        }
        // Taken from the field, not from the system clock, so the rule tests for Now don't depend
        // on when they run.
        picker = now;
        return true;
    }
    void SetButtonPushed(int id, bool pushed) override
    {
        // The map keeps the latest state of a button, while the list below keeps each release in
        // order, including that of a button that was already up.
        pushedState[id] = pushed;
        if (!pushed) {
            released << id;
        }
    }
    void SetCaption(const QString& text) override { caption = text; }
    QWidget* Window() override { return nullptr; }

    // QMap iterates in key order, so the ids come out ascending whatever the order of the presses.
    // Expected lists have to be written that way.
    QList<int> Pushed() const
    {
        QList<int> ids;
        for (auto it = pushedState.begin(); it != pushedState.end(); ++it) {
            if (it.value()) {
                ids << it.key();
            }
        }
        return ids;
    }

    // Empty means the control has no time to give, and ReadPickerInto() then fails.
    std::optional<QTime> picker;
    QTime now{16, 45};
    // Any value but 0 makes both setters fail and is passed on as their error code.
    long refuseCode = 0;
    // Makes reading fail even though a time is present, so that setting the picker can succeed and
    // reading it back can't.
    bool unreadable = false;
    QMap<int, bool> pushedState;
    QList<int> released;
    QString caption;
};

/// Rules over a fake window and a fresh scratch record, with the process-wide button memory
/// emptied first.
class TimePickerRulesTest : public testing::Test {
protected:
    // An id left over from an earlier test would show up as an unexpected release in the fake
    // view.
    TimePickerRulesTest() { GetTimePickerButtonMemory() = {}; }

    FakePickerView m_view;
    CTRecord m_scratch;
    RecordingMessageService m_messages;
};

// On the 24-hour clock 12:30 AM reads 00:30, 12:05 PM stays 12:05 and 11:59 PM becomes 23:59.
// Hours have two digits on both clocks.
TEST_F(TimePickerRulesTest, CaptionShowsTheScratchTimeOnEachClock)
{
    struct Case {
        bool clock24;
        int which, hour, minute;
        bool pm;
        const char* want;
    };
    const Case cases[] = {
        {false, kStart, 3, 15, true, "Start Time: 03:15 PM"},
        {false, kEnd, 12, 0, false, "End Time: 12:00 AM"},
        {true, kStart, 12, 30, false, "Start Time: 00:30"},
        {true, kEnd, 12, 5, true, "End Time: 12:05"},
        {true, kEnd, 11, 59, true, "End Time: 23:59"},
        {true, kStart, 9, 7, false, "Start Time: 09:07"},
    };
    for (const Case& c : cases) {
        CTRecord scratch;
        SetTime(scratch, c.which, c.hour, c.minute, c.pm);
        EXPECT_EQ(TimePickerRules(m_view, scratch, c.which, c.clock24).Caption(), c.want);
    }
    EXPECT_EQ(TimePickerRules(m_view, m_scratch, kStart, false).Caption(), "Start Time: 12:00 AM")
        << "an unset time reads as the picker shows it";
}

// A press changes its own part of the time and keeps the rest: on the 12-hour clock the 12 button
// turns 9:10 AM into 12:10 AM, with the half of the day kept. On the 24-hour clock the hour button
// decides the half as well, so 11 after 23 goes back to AM. Minute buttons are five minutes apart,
// which makes kFirstMinute + 6 the 30 button.
TEST_F(TimePickerRulesTest, ButtonsSetHourMinuteAndHalfOfTheDay)
{
    // The presses are control ids, sent in the order given. The same id can mean different hours:
    // kFirstHour is 12 on the 12-hour clock and 00 on the 24-hour one.
    struct Case {
        const char* what;
        bool clock24;
        int which;
        QList<int> presses;
        const char* wantTime;
        const char* wantCaption;
    };
    // Every case starts from 9:10 AM.
    const Case cases[] = {
        {"24h 00 then 30",
         true,
         kStart,
         {kFirstHour, kFirstMinute + 6},
         "12:30 AM",
         "Start Time: 00:30"},
        {"12h PM, 03, 15",
         false,
         kStart,
         {kPm, kFirstHour + 3, kFirstMinute + 3},
         "3:15 PM",
         "Start Time: 03:15 PM"},
        {"12h 12 keeps AM", false, kEnd, {kFirstHour}, "12:10 AM", "End Time: 12:10 AM"},
        {"12h 11 then PM", false, kEnd, {kLastHour, kPm}, "11:10 PM", "End Time: 11:10 PM"},
        {"12h PM then AM", false, kStart, {kPm, kAm}, "9:10 AM", "Start Time: 09:10 AM"},
        {"12h minute 55", false, kStart, {kLastMinute}, "9:55 AM", "Start Time: 09:55 AM"},
        {"24h 12 is noon", true, kEnd, {kFirstAfternoonHour}, "12:10 PM", "End Time: 12:10"},
        {"24h 23", true, kEnd, {kLastAfternoonHour}, "11:10 PM", "End Time: 23:10"},
        {"24h 11 after 23",
         true,
         kStart,
         {kLastAfternoonHour, kLastHour},
         "11:10 AM",
         "Start Time: 11:10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTRecord scratch;
        SetTime(scratch, c.which, 9, 10, false);
        // The view is new for each case but the button memory is not emptied in between, so a
        // press may also release a button that an earlier case pushed. The releases are therefore
        // not compared here.
        FakePickerView view;
        TimePickerRules rules(view, scratch, c.which, c.clock24);
        for (const int id : c.presses) {
            EXPECT_TRUE(rules.OnTimeButton(id)) << id;
        }
        EXPECT_EQ(TimeText(scratch, c.which), c.wantTime);
        // The picker edits one of the two times; the other must not be set along the way.
        EXPECT_EQ(TimeText(scratch, c.which == kStart ? kEnd : kStart), "unset");
        EXPECT_EQ(view.caption, c.wantCaption);
        ASSERT_TRUE(view.picker.has_value());
        EXPECT_EQ(view.picker->toString(u"h:mm AP"), c.wantTime)
            << "the picker follows the buttons";
    }
}

// The return value tells whether the id was taken. A refused id must change neither the record nor
// any button. Now is refused here as well, since it goes through OnNow() instead.
TEST_F(TimePickerRulesTest, ButtonsOfTheOtherClockAreNotTaken)
{
    SetTime(m_scratch, kStart, 9, 10, false);
    TimePickerRules twelve(m_view, m_scratch, kStart, false);
    EXPECT_FALSE(twelve.OnTimeButton(kFirstAfternoonHour));
    EXPECT_FALSE(twelve.OnTimeButton(kNow));
    TimePickerRules twentyFour(m_view, m_scratch, kStart, true);
    EXPECT_FALSE(twentyFour.OnTimeButton(kPm));
    EXPECT_EQ(TimeText(m_scratch, kStart), "9:10 AM");
    EXPECT_TRUE(m_view.pushedState.isEmpty());
}

// Hours, minutes and AM/PM form three groups, and a press releases the button remembered for its
// own group. The memory is kept per clock and outlives the rules object, which is how a later
// dialog knows what to release.
TEST_F(TimePickerRulesTest, OneButtonOfEachGroupStaysPushedAcrossDialogs)
{
    SetTime(m_scratch, kStart, 9, 10, false);
    {
        TimePickerRules rules(m_view, m_scratch, kStart, false);
        rules.OnTimeButton(kFirstHour + 3);
        rules.OnTimeButton(kFirstHour + 5);
        rules.OnTimeButton(kFirstMinute + 2);
        rules.OnTimeButton(kPm);
        // Pressing the pushed button again keeps it down and adds no release, as the two checks
        // below show.
        rules.OnTimeButton(kPm);
    }
    EXPECT_EQ(m_view.Pushed(), (QList<int>{kPm, kFirstHour + 5, kFirstMinute + 2}));
    EXPECT_EQ(m_view.released, QList<int>{kFirstHour + 3});

    // A later picker of the same clock releases what the earlier one left pushed; the other
    // clock remembers its own buttons.
    FakePickerView later;
    TimePickerRules again(later, m_scratch, kStart, false);
    again.OnTimeButton(kFirstHour + 1);
    // This view never saw that button pushed, so its id can only have come from the memory. The
    // remembered minute and PM buttons are not released, because no button of their groups was
    // pressed.
    EXPECT_EQ(later.released, QList<int>{kFirstHour + 5});
    FakePickerView other;
    TimePickerRules twentyFour(other, m_scratch, kStart, true);
    twentyFour.OnTimeButton(kFirstAfternoonHour);
    EXPECT_TRUE(other.released.isEmpty());
    const TimePickerButtonMemory& memory = GetTimePickerButtonMemory();
    EXPECT_EQ(memory.hour12, kFirstHour + 1);
    EXPECT_EQ(memory.minute12, kFirstMinute + 2);
    EXPECT_EQ(memory.amPm12, kPm);
    EXPECT_EQ(memory.hour24, kFirstAfternoonHour);
    // 0 means that no button is remembered: no minute was pressed on the 24-hour clock.
    EXPECT_EQ(memory.minute24, 0);
}

TEST_F(TimePickerRulesTest, ChangingThePickerReleasesEveryButtonAndTakesItsTime)
{
    SetTime(m_scratch, kEnd, 9, 10, false);
    TimePickerRules rules(m_view, m_scratch, kEnd, false);
    rules.OnTimeButton(kPm);
    rules.OnTimeButton(kFirstHour + 2);
    rules.OnTimeButton(kFirstMinute + 1);
    ASSERT_EQ(m_view.Pushed().size(), 3);

    // Plays the user's edit: the control already holds the new time when OnPickerChanged() is
    // called, which then reads it back into the record. Before that the buttons had made it 2:05
    // PM.
    m_view.picker = QTime(7, 40);
    rules.OnPickerChanged();
    // The pushed buttons no longer match a time set by hand, so none may stay down. Buttons that
    // were never pushed are released too, hence an entry in the map for each time button.
    EXPECT_TRUE(m_view.Pushed().isEmpty());
    EXPECT_EQ(m_view.pushedState.size(), rules.TimeButtonIds().size())
        << "every hour, minute, AM and PM button is released";
    EXPECT_EQ(TimeText(m_scratch, kEnd), "7:40 AM");
    EXPECT_EQ(m_view.caption, "End Time: 07:40 AM");
}

// The two modes copy in opposite directions. kBlank reads the picker's time into the scratch
// record, so a time is set before the user does anything; kRecord puts the record's time into the
// picker. Both bring the caption into line.
TEST_F(TimePickerRulesTest, BlankOpensAtThePickersTimeAndRecordAtTheScratchTime)
{
    m_view.picker = QTime(14, 8);
    TimePickerRules blank(m_view, m_scratch, kEnd, false);
    blank.Init(TimePickerRules::kBlank);
    EXPECT_EQ(TimeText(m_scratch, kEnd), "2:08 PM");
    EXPECT_EQ(m_view.caption, "End Time: 02:08 PM");

    CTRecord scratch;
    SetTime(scratch, kStart, 9, 5, false);
    FakePickerView view;
    TimePickerRules record(view, scratch, kStart, true);
    record.Init(TimePickerRules::kRecord);
    ASSERT_TRUE(view.picker.has_value());
    EXPECT_EQ(view.picker->toString(u"HH:mm"), "09:05");
    EXPECT_EQ(view.caption, "Start Time: 09:05");
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

// The code from the view must appear in the message text. Init() carries on after reporting, and
// the caption still shows the record's 9:05 AM, not a time from the picker.
TEST_F(TimePickerRulesTest, ARefusedRecordTimeIsReportedAndTheDialogGoesOn)
{
    SetTime(m_scratch, kStart, 9, 5, false);
    m_view.refuseCode = 87;
    TimePickerRules rules(m_view, m_scratch, kStart, false);
    rules.Init(TimePickerRules::kRecord);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    const MessageRequest& message = m_messages.Requests().front();
    EXPECT_EQ(message.text,
              "Time picker initialization failed: error code: [87]: defaulting to current time. "
              "Try adjusting HLM locale options through application configuration.");
    EXPECT_EQ(message.caption, "Error");
    // The type may hold other message box flags besides the icon, so just the icon bits are
    // compared.
    EXPECT_EQ(message.type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(m_view.caption, "Start Time: 09:05 AM");
}

// The picker is set first and then read back, and each step can fail in its own way. A refusal to
// be set returns kStayOpen, so the user can go on; a failed read returns kCancel. In both cases
// the record keeps 9:10 AM and one message is shown. Success returns kOk at once.
TEST_F(TimePickerRulesTest, NowTakesTheLocalTimeOrReportsWhyNot)
{
    struct Case {
        const char* what;
        long refuseCode;
        bool unreadable;
        int wantResult;
        const char* wantTime;
        const char* wantMessage; // null: none
    };
    const Case cases[] = {
        {"taken", 0, false, TimePickerRules::kOk, "4:45 PM", nullptr},
        {"refused", 5, false, TimePickerRules::kStayOpen, "9:10 AM",
         "Error: time picker reset failed: error code: [5]."},
        {"unreadable", 0, true, TimePickerRules::kCancel, "9:10 AM",
         "Failed to obtain current device system time to initialize the time picker."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A recorder per case starts empty, so the counts below apply to this case alone.
        RecordingMessageService messages;
        CTRecord scratch;
        SetTime(scratch, kEnd, 9, 10, false);
        FakePickerView view;
        view.refuseCode = c.refuseCode;
        view.unreadable = c.unreadable;
        EXPECT_EQ(TimePickerRules(view, scratch, kEnd, false).OnNow(), c.wantResult);
        EXPECT_EQ(TimeText(scratch, kEnd), c.wantTime);
        if (c.wantMessage) {
            ASSERT_EQ(messages.Requests().size(), 1);
            EXPECT_EQ(messages.Requests().front().text, c.wantMessage);
            EXPECT_EQ(messages.Requests().front().caption, "Error");
            EXPECT_EQ(messages.Requests().front().type & MB_ICONMASK, MB_ICONEXCLAMATION);
        } else {
            EXPECT_TRUE(messages.Requests().isEmpty());
        }
    }
}

// Clearing counts as an accepted answer, so the result is kOk and the caller finds the end unset,
// with the start still at 8:00 AM.
TEST_F(TimePickerRulesTest, ClearUnsetsOnlyItsOwnTime)
{
    SetTime(m_scratch, kStart, 8, 0, false);
    SetTime(m_scratch, kEnd, 5, 0, true);
    EXPECT_EQ(TimePickerRules(m_view, m_scratch, kEnd, false).OnClear(), TimePickerRules::kOk);
    EXPECT_EQ(TimeText(m_scratch, kEnd), "unset");
    EXPECT_EQ(TimeText(m_scratch, kStart), "8:00 AM");
}

/// The real dialog on a pinned clock, with the configuration deciding the clock.
class TimePickerDialogTest : public testing::Test {
protected:
    TimePickerDialogTest() { GetTimePickerButtonMemory() = {}; }

    static QPushButton* Button(QDialog* dialog, int id) { return FindCtl<QPushButton>(dialog, id); }
    static QList<int> Checked(QDialog* dialog)
    {
        QList<int> ids;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->isChecked()) {
                ids << button->property(kCtlIdProperty).toInt();
            }
        }
        // findChildren() returns the buttons in the order of the widget tree, so the ids are
        // sorted to be comparable with an expected list.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    ScratchConfig m_config;
    // Holds the time at 14:08 for the whole test unless a test moves it with Set().
    testlocale::ScopedClock m_clock{QDateTime(QDate(2026, 3, 14), QTime(14, 8))};
    RecordingMessageService m_messages;
    CTRecord m_scratch;
};

// Follows one dialog through three states: opened at 9:05 AM, moved to 3:15 PM by buttons, then to
// 10:20 AM by the picker. Values are gathered inside the callback, because the controls can be
// read there while the dialog is open, and are compared after Run() returns.
TEST_F(TimePickerDialogTest, TwelveHourButtonsDrawPushedAndThePickerReleasesThem)
{
    m_config->m_b24Hour = false;
    SetTime(m_scratch, kStart, 9, 5, false);
    QStringList seen;
    QList<int> afterButtons;
    QList<int> afterPicker;
    const testsupport::NextModalDialog next([&](QDialog* dialog) {
        auto* picker = FindCtl<TimePicker>(dialog, kPicker);
        // The dialog's own id is 109 on this clock and 131 on the 24-hour one. isVisibleTo() gives
        // "0" for the afternoon hours: the button exists in the dialog but is hidden on the
        // 12-hour clock.
        seen << dialog->windowTitle() << dialog->property(kCtlIdProperty).toString()
             << picker->Text() << Button(dialog, kFirstHour)->text()
             << QString::number(Button(dialog, kFirstAfternoonHour)->isVisibleTo(dialog))
             << QString::number(Button(dialog, kPm)->font().bold());
        for (const int id : {kPm, kFirstHour + 3, kFirstMinute + 3}) {
            Button(dialog, id)->click();
        }
        afterButtons = Checked(dialog);
        seen << dialog->windowTitle() << picker->Text();
        // Setting the inner editor makes it signal a change as a user's edit would, and that is
        // what releases the three buttons.
        picker->findChild<QTimeEdit*>()->setTime(QTime(10, 20));
        afterPicker = Checked(dialog);
        seen << dialog->windowTitle();
        Button(dialog, TimePickerRules::kOk)->click();
    });
    EXPECT_EQ(TimePickerDlg::Run(nullptr, m_scratch, kStart, TimePickerDlg::kRecord),
              TimePickerRules::kOk);
    EXPECT_EQ(seen, (QStringList{"Start Time: 09:05 AM", "109", " 09:05 AM", "12", "0", "1",
                                 "Start Time: 03:15 PM", " 03:15 PM", "Start Time: 10:20 AM"}));
    EXPECT_EQ(afterButtons, (QList<int>{kPm, kFirstHour + 3, kFirstMinute + 3}));
    EXPECT_TRUE(afterPicker.isEmpty());
    EXPECT_EQ(TimeText(m_scratch, kStart), "10:20 AM");
}

TEST_F(TimePickerDialogTest, TwentyFourHourBlankOpensNowAndNowTakesTheClock)
{
    m_config->m_b24Hour = true;
    QStringList seen;
    const testsupport::NextModalDialog next([&](QDialog* dialog) {
        seen << dialog->windowTitle() << dialog->property(kCtlIdProperty).toString()
             << Button(dialog, kFirstHour)->text() << Button(dialog, kLastAfternoonHour)->text()
             << QString::number(Button(dialog, kAm)->isVisibleTo(dialog))
             << QString::number(Button(dialog, kNow)->font().bold());
        // Moves the clock after the dialog has opened at 14:08, so the 4:45 PM in the record can
        // only come from pressing Now. That press also ends the dialog; no OK is needed.
        m_clock.Set(QDateTime(QDate(2026, 3, 14), QTime(16, 45)));
        Button(dialog, kNow)->click();
    });
    EXPECT_EQ(TimePickerDlg::Run(nullptr, m_scratch, kEnd, TimePickerDlg::kBlank),
              TimePickerRules::kOk);
    EXPECT_EQ(seen, (QStringList{"End Time: 14:08", "131", "00", "23", "0", "1"}));
    EXPECT_EQ(TimeText(m_scratch, kEnd), "4:45 PM");
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(TimePickerDialogTest, APickerThatRefusesNowKeepsTheDialogOpen)
{
    bool stillOpen = false;
    const testsupport::NextModalDialog next([&](QDialog* dialog) {
        // An invalid date and time leaves the picker nothing it can be set to. This has to wait
        // until the dialog is open, because a blank dialog takes its first time from the clock
        // too.
        m_clock.Set(QDateTime());
        Button(dialog, kNow)->click();
        stillOpen = dialog->isVisible();
        // The dialog is still running at this point, so the callback has to end it or Run() would
        // not return.
        Button(dialog, TimePickerRules::kCancel)->click();
    });
    EXPECT_EQ(TimePickerDlg::Run(nullptr, m_scratch, kStart, TimePickerDlg::kBlank),
              TimePickerRules::kCancel);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests().front().text,
              "Error: time picker reset failed: error code: [0].");
}

// Cancel and Escape still leave 2:08 PM in the record: opening blank wrote the clock's time there,
// and cancelling doesn't take it back. A caller must therefore go by the result and not by whether
// the scratch time is set.
TEST_F(TimePickerDialogTest, ClearCancelAndEscapeEndTheDialog)
{
    const struct {
        const char* what;
        std::function<void(QDialog*)> act;
        int wantResult;
        const char* wantTime;
    } ways[] = {
        {"clear", [](QDialog* d) { Button(d, kClear)->click(); }, TimePickerRules::kOk, "unset"},
        {"cancel", [](QDialog* d) { Button(d, TimePickerRules::kCancel)->click(); },
         TimePickerRules::kCancel, "2:08 PM"},
        {"escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, TimePickerRules::kCancel,
         "2:08 PM"},
    };
    for (const auto& way : ways) {
        CTRecord scratch;
        const testsupport::NextModalDialog next(way.act);
        EXPECT_EQ(TimePickerDlg::Run(nullptr, scratch, kEnd, TimePickerDlg::kBlank), way.wantResult)
            << way.what;
        EXPECT_EQ(TimeText(scratch, kEnd), way.wantTime) << way.what;
    }
    // No callback is registered for this call, since Run() is expected to return without opening a
    // dialog that would need closing.
    EXPECT_EQ(TimePickerDlg::Run(nullptr, m_scratch, 5, TimePickerDlg::kBlank),
              TimePickerRules::kCancel)
        << "no dialog for a time that is neither start nor end";
}

} // namespace time_picker_test
