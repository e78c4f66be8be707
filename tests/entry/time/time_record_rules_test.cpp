/*
 * Drives the rules of the time dialog through a scripted view and checks what the view shows, what
 * the record holds and what is left in the global timer list. The fixture owns the record, two
 * scratch records, the view and a configuration kept in a scratch file. Open builds fresh rules
 * over them, so a test prepares the record, configuration and view first and opens afterwards.
 * User actions enter through Click, Type or a direct call; results are read back through Times,
 * TimerState and the view's maps. Locale and clock are fixed, so the expected texts do not depend
 * on the machine or the day.
 */
#include "entry/time/time_record_rules.h"

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "core/document/document.h"
#include "core/document/record_timers.h"
#include "core/pulldowns/command_info_map.h"
#include "core/records/time_record.h"
#include "core/values/time_rounder.h"
#include "entry/time/dialog_timer.h"
#include "platform/registry_profile.h"
#include "resources/string_ids.h"
#include "tests/core/test_locales.h"
#include "tests/entry/fake_dialog_view.h"
#include "tests/support/hint_log.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/test_app_object.h"
#include "tests/support/test_environment.h"

#include <QComboBox>
#include <QDir>
#include <QMap>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace time_record_rules_test {

using namespace time_dialog;

/// The dialog window as the rules see it: texts, states and dates by control id, real combos
/// for the pulldown fields, and scripted answers of the time picker and duration entry.
class FakeTimeView : public FakeDialogView<TimeRecordView> {
public:
    FakeTimeView()
        : FakeDialogView(kComboLists)
    {
    }

    void ShowControl(int id, bool show) override { visible[id] = show; }
    void RepaintControl(int) override {}
    bool StartClockTimer(long&) override
    {
        clockRunning = true;
        return true;
    }
    void StopClockTimer() override { clockRunning = false; }
    // Logs the variant, then lets the test's script edit the scratch record. An answer of 1 makes
    // the rules take the scratch time over, 2 is a cancel. With no script the answer is 2, so an
    // unplanned opening changes nothing but still shows up in the log.
    int PickTime(CTRecord& scratch, int which, int variant) override
    {
        pickerVariants << variant;
        return pick ? pick(scratch, which) : 2;
    }
    // Works like PickTime, but logs the value the entry opens with, for example "1:30" for one
    // hour and thirty minutes, so that a test can check the starting value as well as the result.
    int EnterDuration(CTRecord& scratch, int hours, int minutes) override
    {
        entryStarts << QString::asprintf("%d:%02d", hours, minutes);
        return enter ? enter(scratch) : 2;
    }

    /// Forgets everything shown.
    void Clear()
    {
        ClearControls();
        // Only this class's own map of shown controls needs clearing beside the base. The two logs
        // stay, so they add up over several dialogs within one test.
        visible.clear();
    }

    /// The user clicks a check box: it changes, then the rules hear of it.
    void Click(TimeRecordDlgRules& rules, int id)
    {
        // The handlers take no state, so the new one has to be in the map before they are called.
        checked[id] = !checked.value(id);
        if (id == kBillable) {
            rules.OnBillableClicked();
        } else if (id == kBilled) {
            rules.OnBilledClicked();
        } else {
            rules.OnOptionClicked(id);
        }
    }
    /// The user types a whole text into a combo.
    void Type(TimeRecordDlgRules& rules, int id, const QString& text)
    {
        combos[id]->setEditText(text);
        // The handler is called by hand because setEditText is a change made by the program, for
        // which Qt's line edit emits no textEdited signal.
        rules.OnComboTextEdited(id);
    }

    // Holds only controls that ShowControl was called for; a reader must choose the default for
    // the others.
    QMap<int, bool> visible;
    // Only mirrors the last start or stop. No clock ticks here, so a test that needs a tick calls
    // SetDuration itself.
    bool clockRunning = false;
    std::function<int(CTRecord&, int)> pick;
    std::function<int(CTRecord&)> enter;
    // One entry for each PickTime call, in order; an empty list proves that no picker was opened.
    QList<int> pickerVariants;
    QStringList entryStarts;
};

/// The application object of these tests: no pulldown cache, and the document whose time filter
/// new records take their day from.
class DialogAppObject : public HourloomAppObject {
public:
    PulldownInfoCache* GetPulldownCache() override { return nullptr; }
    TerminologyMap* GetTerminologyMap() override { return nullptr; }
    CCommandInfoMap& GetCommandInfoMap() override { return commands; }
    CHourloomDoc* GetActiveDocument() override { return &document; }

    CCommandInfoMap commands;
    CHourloomDoc document;
};

/// A record as a Properties command hands it over: 3/10/2026, 9:00 to 10:30 AM, Acme, billable
/// at 50 an hour, with a note.
CTRecord StoredRecord()
{
    CTRecord record;
    // TimerState finds the stopwatch entry by this id.
    record.GenUnique();
    record.m_Date.Set(3, 10, 2026);
    record.SetStartTime(9, 0, false);
    record.SetEndTime(10, 30, false);
    record.m_strClient = QStringLiteral("Acme");
    record.m_strProject = QStringLiteral("Audit");
    record.m_bBillable = true;
    // No amount is set here: 1.5 hours at 50 gives the 75.00 that the tests expect to see.
    record.SetRate(50);
    record.m_strCurrency = QStringLiteral("USD");
    record.m_strNote = QStringLiteral("Met the board");
    return record;
}

class TimeRecordRulesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The timer list is global to the process, so it is emptied before and after each test;
        // otherwise entries would carry over into the next one.
        GetGlobalTimerManager().clear();
        const QString file = QDir(testenv::scratchDir("config")).filePath("user.ini");
        m_config = std::make_unique<CHLMAppCfg>(
            RegistryProfile(RegistryStore(file), QStringLiteral("Quillbrook\\HourloomKQ")),
            QStringLiteral("Software\\Quillbrook\\HourloomKQ\\RuntimeCfg821"));
        // The slot is optional because the configuration it installs exists only from this point
        // on.
        m_configSlot.emplace(m_config.get());
        // This is also the day of the fixed clock, so a test that expects another date proves that
        // the rules wrote it.
        m_view.date = QDate(2026, 3, 14);
    }
    void TearDown() override
    {
        GetGlobalTimerManager().clear();
        g_strDialogClockId.clear();
    }

    /// Rules over `record` in `mode`, already shown.
    TimeRecordDlgRules& Open(int mode, bool editsTemplate = false)
    {
        // A second Open destroys the rules of the first, so a reference returned earlier is dead
        // from then on. Tests that reopen use the new return value or m_rules instead.
        m_rules = std::make_unique<TimeRecordDlgRules>(m_view, m_record, m_picker, m_duration, mode,
                                                       editsTemplate);
        m_rules->InitDialog();
        return *m_rules;
    }
    int TimerState() const
    {
        // Looks up the id the record has now. The result is -1 when the list holds no entry for
        // it, else the state of that entry.
        const qsizetype index = GetGlobalTimerManager().Find(m_record.GetId());
        return index < 0 ? -1 : GetGlobalTimerManager().at(index).m_nState;
    }
    QString Times() const
    {
        // A control the rules never filled yields an empty part, which differs from the "--:--" of
        // a time or duration that is unset.
        return m_view.texts.value(kStart) + " - " + m_view.texts.value(kEnd) + " / " +
               m_view.texts.value(kDuration);
    }

    // The order of the members matters, as they are destroyed in reverse: the rules go before the
    // view and records they were built over, and each slot is released before the object it points
    // at.
    testlocale::ScopedLocale m_locale{testlocale::UnitedStates()};
    // The ten seconds do not show: a record that starts now reads "02:07 PM".
    testlocale::ScopedClock m_clock{QDateTime(QDate(2026, 3, 14), QTime(14, 7, 10))};
    RecordingMessageService m_messages;
    HintLog m_hints;
    testsupport::ScopedSlot<&SetMainFrameBroadcast> m_broadcastSlot{&m_hints};
    DialogAppObject m_app;
    testsupport::ScopedSlot<&SetAppObject> m_appSlot{&m_app};
    std::unique_ptr<CHLMAppCfg> m_config;
    std::optional<testsupport::ScopedSlot<&SetAppCfg>> m_configSlot;
    FakeTimeView m_view;
    CTRecord m_record = StoredRecord();
    CTRecord m_picker;
    CTRecord m_duration;
    std::unique_ptr<TimeRecordDlgRules> m_rules;
};

TEST_F(TimeRecordRulesTest, EachModeShowsWhatItsCallerPrepared)
{
    struct Case {
        int mode;
        bool storedRecord; ///< the caller hands over a stored record or template, else a new one
        const char* date;
        const char* times;
        const char* client;
        const char* note;
    };
    // A template that starts now keeps its 90 minutes, so 2:07 PM leads to 3:37 PM. kFromTemplate
    // moves only the date to today, while the modes that start at an end keep the date the caller
    // put in, 3/10.
    const Case cases[] = {
        {kNextStartsNow, false, "2026-03-14", "02:07 PM - --:-- / --:--", "", ""},
        {time_dialog::kNew, false, "2026-03-14", "--:-- - --:-- / --:--", "", ""},
        {time_dialog::kEdit, true, "2026-03-10", "09:00 AM - 10:30 AM / 1 hrs, 30 mins (1.50)",
         "Acme", "Met the board"},
        // A template's times follow the start that is now: its duration moves the end.
        {kTemplateStartsNow, true, "2026-03-14", "02:07 PM - 03:37 PM / 1 hrs, 30 mins (1.50)",
         "Acme", "Met the board"},
        {kFromTemplate, true, "2026-03-14", "09:00 AM - 10:30 AM / 1 hrs, 30 mins (1.50)", "Acme",
         "Met the board"},
        {kNextStartsAtEnd, false, "2026-03-10", "10:30 AM - --:-- / --:--", "", ""},
        {kTemplateStartsAtEnd, true, "2026-03-10", "09:00 AM - 10:30 AM / 1 hrs, 30 mins (1.50)",
         "Acme", "Met the board"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // All cases share one view, so texts and the date left by the case before are put back
        // first.
        m_view.Clear();
        m_view.date = QDate(2026, 3, 14);
        m_record = StoredRecord();
        // A new record is handed over empty, except that for kNextStartsAtEnd the caller has
        // already set the date and a start at 10:30, the end of the stored record.
        if (!c.storedRecord) {
            m_record.Reset();
            if (c.mode == kNextStartsAtEnd) {
                m_record.m_Date.Set(3, 10, 2026);
                m_record.SetStartTime(10, 30, false);
            }
        }
        Open(c.mode);
        EXPECT_EQ(m_view.date.toString(Qt::ISODate), c.date);
        EXPECT_EQ(Times(), c.times);
        EXPECT_EQ(m_view.ControlText(kClient), c.client);
        EXPECT_EQ(m_view.texts.value(kNote), c.note);
        EXPECT_EQ(m_view.focus, kClient);
        // The rate is enabled only for a billable record, which the stored one is and a reset one
        // is not. The amount follows from 1.5 hours at 50.
        EXPECT_EQ(m_view.enabled.value(kRate), c.storedRecord);
        EXPECT_EQ(m_view.ControlText(kRate), c.storedRecord ? "50.00" : "");
        EXPECT_EQ(m_view.ControlText(kAmount), c.storedRecord ? "75.00" : "");
    }
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(TimeRecordRulesTest, ANewRecordTakesTheDayTheListShows)
{
    TimeRecordFilter filter;
    // Differs from both the clock's day and the date preset in the view, so only the filter can
    // produce the expected result. It must be set before Open fills the date.
    filter.SetDay(QStringLiteral("03/20/2026"));
    m_app.document.SetTimeFilter(filter);
    m_record.Reset();
    Open(time_dialog::kNew);
    EXPECT_EQ(m_view.date, QDate(2026, 3, 20));
}

TEST_F(TimeRecordRulesTest, ANewRecordStartsEmptyWhateverTheWorkingRecordLastHeld)
{
    // The working record still holds a billable record that was edited and cancelled.
    const QString id = m_record.GetId();
    // Unlike the test before, the record is not reset here: the rules themselves have to ignore
    // its times, client and money.
    TimeRecordDlgRules& rules = Open(time_dialog::kNew);
    EXPECT_EQ(Times(), "--:-- - --:-- / --:--");
    for (const int control : {kRate, kAmount, kCurrency, kBilled}) {
        EXPECT_FALSE(m_view.enabled.value(control)) << control;
    }
    EXPECT_EQ(m_view.ControlText(kRate), "");
    EXPECT_EQ(m_view.ControlText(kAmount), "");

    // Billable is switched on but no rate is typed, so OK has to store "no money" in the record,
    // neither zero nor the old 50.
    m_view.Click(rules, kBillable);
    EXPECT_TRUE(m_view.enabled.value(kRate));
    EXPECT_EQ(rules.OnOk(), 1);
    // The content starts afresh, but the record keeps its identity.
    EXPECT_EQ(m_record.GetId(), id);
    EXPECT_FALSE(m_record.Spans().Duration().IsSet());
    int hour = 0;
    int minute = 0;
    bool pm = false;
    EXPECT_FALSE(m_record.GetStartTime(hour, minute, pm));
    EXPECT_FALSE(m_record.GetEndTime(hour, minute, pm));
    EXPECT_EQ(m_record.m_fRate, CTRecord::kNoMoney);
    EXPECT_EQ(m_record.m_fAmount, CTRecord::kNoMoney);
    EXPECT_TRUE(m_record.m_strCurrency.isEmpty());
}

TEST_F(TimeRecordRulesTest, ADateTheControlCannotHoldIsReportedAndTodayStays)
{
    // February 30 does not exist, so no valid date can be made of it; the view keeps its preset
    // date and one warning is given.
    m_record.m_Date.Set(2, 30, 2026);
    Open(time_dialog::kEdit);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_TRUE(m_messages.Requests()[0].text.startsWith("Warning: DoDataExchange"));
    EXPECT_EQ(m_view.date, QDate(2026, 3, 14));
}

TEST_F(TimeRecordRulesTest, TimeButtonsRefuseWhileTheStopwatchRunsAndOkLeavesItRunning)
{
    TimeRecordDlgRules& rules = Open(time_dialog::kEdit);
    // Starting the stopwatch turns the duration into a clock with seconds that goes on from the
    // record's 1:30, hence "01:30:00".
    rules.OnStopwatchButton(dialog_timer::kStartButton);
    ASSERT_EQ(TimerState(), kTimerRunning);
    EXPECT_TRUE(m_view.clockRunning);
    EXPECT_EQ(m_view.texts.value(kDuration), "01:30:00");

    // Each of the four buttons must give one message and open neither the picker nor the duration
    // entry.
    for (const int button : {kStart, kEnd, kDuration, kBreak}) {
        rules.OnTimeButton(button);
    }
    ASSERT_EQ(m_messages.Requests().size(), 4);
    EXPECT_EQ(m_messages.Requests()[0].text,
              "Hourloom clock is still active. Please stop it first.");
    EXPECT_EQ(m_messages.Requests()[0].caption, "Real-Time Clock");
    EXPECT_TRUE(m_view.pickerVariants.isEmpty());
    EXPECT_TRUE(m_view.entryStarts.isEmpty());

    // OK stops the view's clock display, but the entry in the timer list runs on without the
    // dialog.
    EXPECT_EQ(rules.OnOk(), 1);
    EXPECT_EQ(TimerState(), kTimerRunning);
    EXPECT_FALSE(m_view.clockRunning);
}

TEST_F(TimeRecordRulesTest, CancelLetsGoOfTheStopwatchAndTheRecordByMode)
{
    struct Case {
        int mode;
        bool running;
        int timerAfter; ///< -1: the entry is gone
        bool noticeOfStop;
        bool recordReset;
    };
    // Editing is the exception: a running stopwatch survives the cancel, an idle one goes without
    // notice. In the other modes the entry is removed and a notice sent, even for the idle
    // kFromTemplate case. Only the three modes for a new record without a template also reset the
    // record.
    const Case cases[] = {
        {kNextStartsNow, true, -1, true, true},
        {time_dialog::kNew, true, -1, true, true},
        {time_dialog::kEdit, true, kTimerRunning, false, false},
        {time_dialog::kEdit, false, -1, false, false},
        {kTemplateStartsNow, true, -1, true, false},
        {kFromTemplate, false, -1, true, false},
        {kNextStartsAtEnd, true, -1, true, true},
        {kTemplateStartsAtEnd, true, -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << (c.running ? " running" : " idle"));
        GetGlobalTimerManager().clear();
        m_hints.Take();
        m_record = StoredRecord();
        // Taken before the cancel, since that may reset the record, while the notice names the id
        // the dialog was opened with.
        const QString id = m_record.GetId();
        TimeRecordDlgRules& rules = Open(c.mode);
        if (c.running) {
            rules.OnStopwatchButton(dialog_timer::kStartButton);
        }
        // Drops the hints sent while opening and starting, so that only those of the cancel are
        // compared.
        m_hints.Take();
        EXPECT_EQ(rules.OnCancel(), 2);
        EXPECT_EQ(TimerState(), c.timerAfter);
        EXPECT_EQ(m_hints.Take(),
                  c.noticeOfStop ? QStringList{"HINT_TIMER_STOPPED " + id} : QStringList{});
        // An empty client is the sign of a reset, as the stored record always names Acme.
        EXPECT_EQ(m_record.m_strClient.isEmpty(), c.recordReset);
    }
}

TEST_F(TimeRecordRulesTest, ATemplateOffersNoStopwatch)
{
    TimeRecordDlgRules& rules = Open(time_dialog::kEdit, true);
    for (const int control : {200, 201, 202, 2000, 2001, 2002}) {
        // The default of true makes a control that was never hidden fail the check.
        EXPECT_FALSE(m_view.visible.value(control, true)) << control;
    }
    // The handler is called although the buttons are hidden: even then no timer entry may appear.
    rules.OnStopwatchButton(dialog_timer::kStartButton);
    EXPECT_EQ(TimerState(), -1);
    rules.OnCancel();
    EXPECT_TRUE(m_hints.Take().isEmpty());
}

TEST_F(TimeRecordRulesTest, APickedStartRecomputesTheDurationUnlessItIsLocked)
{
    // Rounding to the nearest quarter hour turns the picked 8:07 into 8:00, as it lies 7 minutes
    // above 8:00 and 8 below 8:15.
    m_config->m_nStartRoundMode = TimeRounder::kNearest;
    m_config->m_nStartRoundMinutes = 15;
    m_view.pick = [](CTRecord& scratch, int which) {
        EXPECT_EQ(which, 3);
        EXPECT_EQ(scratch.StartHour(), 9); // opened at the record's start
        scratch.SetStartTime(8, 7, false);
        return 1;
    };
    TimeRecordDlgRules& rules = Open(time_dialog::kEdit);
    rules.OnTimeButton(kStart);
    // With the end fixed, 8:00 to 10:30 makes 2.5 hours, and at 50 an hour the amount becomes
    // 125.00.
    EXPECT_EQ(Times(), "08:00 AM - 10:30 AM / 2 hrs, 30 mins (2.50)");
    EXPECT_EQ(m_view.ControlText(kAmount), "125.00");

    m_record = StoredRecord();
    // The click writes the lock into the configuration at once. The duration of 1:30 then stays,
    // and the end follows the start from 8:00 to 9:30.
    m_view.Click(Open(time_dialog::kEdit), kLockDuration);
    EXPECT_TRUE(m_config->m_bKeepDuration);
    m_rules->OnTimeButton(kStart);
    EXPECT_EQ(Times(), "08:00 AM - 09:30 AM / 1 hrs, 30 mins (1.50)");
    EXPECT_EQ(m_view.pickerVariants, (QList<int>{2, 2}));
}

TEST_F(TimeRecordRulesTest, APickerClearOrCancelAndTheBlankVariant)
{
    m_record.Reset();
    m_view.pick = [](CTRecord& scratch, int) {
        scratch.ClearEndTime();
        return 1;
    };
    TimeRecordDlgRules& rules = Open(time_dialog::kNew);
    rules.OnTimeButton(kEnd);
    EXPECT_EQ(m_view.pickerVariants, QList<int>{1}); // a new record's picker opens at now
    EXPECT_EQ(Times(), "--:-- - --:-- / --:--");

    m_record = StoredRecord();
    Open(time_dialog::kEdit);
    // The script is read at each call, so it can be exchanged while the dialog stays open. This
    // one cancels, and the end at 10:30 has to survive.
    m_view.pick = [](CTRecord&, int) { return 2; };
    m_rules->OnTimeButton(kEnd);
    EXPECT_EQ(m_record.EndHour(), 10);
    // Clearing and confirming is different from cancelling: the unset end is taken over into the
    // record.
    m_view.pick = [](CTRecord& scratch, int) {
        scratch.ClearEndTime();
        return 1;
    };
    m_rules->OnTimeButton(kEnd);
    EXPECT_EQ(m_record.EndHour(), RecordTimes::kUnsetHour);
    EXPECT_EQ(m_view.texts.value(kEnd), "--:--");
}

TEST_F(TimeRecordRulesTest, AnEnteredDurationMovesTheEndOrTheStart)
{
    m_view.enter = [](CTRecord& scratch) {
        scratch.SetDuration(2, 0, true);
        return 1;
    };
    Open(time_dialog::kEdit).OnTimeButton(kDuration);
    EXPECT_EQ(m_view.entryStarts, QStringList{"1:30"});
    // The start stays at 9:00 and the end moves two hours after it.
    EXPECT_EQ(Times(), "09:00 AM - 11:00 AM / 2 hrs, 0 mins (2.00)");

    // With the switch off the end stays at 10:30 and the start moves back two hours, to 8:30.
    m_config->m_bDurationMovesEnd = false;
    m_record = StoredRecord();
    Open(time_dialog::kEdit).OnTimeButton(kDuration);
    EXPECT_EQ(Times(), "08:30 AM - 10:30 AM / 2 hrs, 0 mins (2.00)");

    // Cumulative entry adds to what is there; the duration rounding applies.
    m_config->m_nDurationRoundMode = TimeRounder::kUp;
    m_config->m_nDurationRoundMinutes = 15;
    m_record = StoredRecord();
    m_view.Click(Open(time_dialog::kEdit), kCumulative);
    m_view.enter = [](CTRecord& scratch) {
        scratch.SetDuration(0, 10, true);
        return 1;
    };
    // 1:30 plus 0:10 is 1:40, which rounds up to 1:45. The end is still the fixed side, so the
    // start becomes 10:30 less 1:45, that is 8:45.
    m_rules->OnTimeButton(kDuration);
    EXPECT_EQ(Times(), "08:45 AM - 10:30 AM / 1 hrs, 45 mins (1.75)");
}

TEST_F(TimeRecordRulesTest, TheBreakReducesTheEffectiveDurationAndLeavesTheTimes)
{
    m_view.enter = [](CTRecord& scratch) {
        scratch.SetDuration(0, 30, true);
        return 1;
    };
    // Half an hour off 1:30 leaves one effective hour. The amount follows the effective duration,
    // so it drops to 50.00, while start, end and duration stay as they were.
    Open(time_dialog::kEdit).OnTimeButton(kBreak);
    EXPECT_EQ(m_view.entryStarts, QStringList{"0:00"});
    EXPECT_EQ(m_view.texts.value(kBreak), "0 hrs, 30 mins (0.50)");
    EXPECT_EQ(m_view.texts.value(kEffective), "1 hrs, 0 mins (1.00)");
    EXPECT_EQ(Times(), "09:00 AM - 10:30 AM / 1 hrs, 30 mins (1.50)");
    EXPECT_EQ(m_view.ControlText(kAmount), "50.00");

    m_view.enter = [](CTRecord& scratch) {
        // A span of -1 and -1 means unset, not zero: the break shows "--:--" again and the
        // effective duration returns to the full 1:30.
        scratch.SetDurationSpan(-1, -1);
        return 1;
    };
    m_rules->OnTimeButton(kBreak);
    EXPECT_EQ(m_view.texts.value(kBreak), "--:--");
    EXPECT_EQ(m_view.texts.value(kEffective), "1 hrs, 30 mins (1.50)");
}

TEST_F(TimeRecordRulesTest, RateAndAmountFollowEachOtherAndKeepWhatWasTyped)
{
    // The stored 1:30 is unset first, so the duration comes from the two times.
    m_record.SetDurationSpan(-1, -1);
    m_record.SetEndTime(1, 0, true); // four hours from 9:00 AM
    TimeRecordDlgRules& rules = Open(time_dialog::kEdit);
    // 100 over four hours gives a rate of 25.00. The field being typed in must not be reformatted
    // to "100.00", which would disturb the user's typing.
    m_view.Type(rules, kAmount, QStringLiteral("100"));
    EXPECT_EQ(m_view.ControlText(kRate), "25.00");
    EXPECT_EQ(m_view.ControlText(kAmount), "100");
    m_view.Type(rules, kAmount, QStringLiteral("1x0"));
    EXPECT_EQ(m_record.m_fAmount, 1.0f); // the number ends where the text stops being one
    // With no number at the front the last amount of 1 stays, so the rate is still 1 / 4 = 0.25.
    m_view.Type(rules, kAmount, QStringLiteral("abc"));
    EXPECT_EQ(m_record.m_fAmount, 1.0f);
    EXPECT_EQ(m_view.ControlText(kRate), "0.25");
    // The other direction: 30 times four hours is 120.00, and now the rate keeps its typed form.
    m_view.Type(rules, kRate, QStringLiteral("30"));
    EXPECT_EQ(m_view.ControlText(kAmount), "120.00");
    EXPECT_EQ(m_view.ControlText(kRate), "30");
}

TEST_F(TimeRecordRulesTest, UncheckingBillableClearsTheMoney)
{
    TimeRecordDlgRules& rules = Open(time_dialog::kEdit);
    // Set straight in the map, without a handler, so that the following click has a billed mark to
    // remove.
    m_view.checked[kBilled] = true;
    m_view.Click(rules, kBillable);
    for (const int control : {kRate, kAmount, kCurrency}) {
        EXPECT_EQ(m_view.ControlText(control), "") << control;
        EXPECT_FALSE(m_view.enabled.value(control)) << control;
    }
    EXPECT_FALSE(m_view.checked.value(kBilled));
    EXPECT_FALSE(m_view.enabled.value(kBilled));
    EXPECT_FALSE(m_record.m_bBillable);
    EXPECT_EQ(m_record.m_fRate, CTRecord::kNoMoney);
    EXPECT_TRUE(m_record.m_strCurrency.isEmpty());

    m_view.Click(rules, kBillable);
    EXPECT_TRUE(m_view.enabled.value(kRate));
    EXPECT_TRUE(m_view.enabled.value(kBilled));
}

TEST_F(TimeRecordRulesTest, OkReadsEveryFieldAsShown)
{
    TimeRecordDlgRules& rules = Open(time_dialog::kEdit);
    // The values go into the view without any edit handler being called, so OK itself has to read
    // the controls. The amount therefore stays at 75.00 although the rate no longer holds a
    // number.
    m_view.date = QDate(2026, 4, 2);
    m_view.SetControlText(kClient, QString(300, u'c'));
    m_view.SetControlText(kTask, QStringLiteral("Review"));
    m_view.SetControlText(kRate, QStringLiteral("not a number"));
    m_view.texts[kNote] = QString(32005, u'n');
    m_view.checked[kBilled] = true;
    EXPECT_EQ(rules.OnOk(), 1);
    EXPECT_EQ(m_record.m_Date.Month(), 4);
    EXPECT_EQ(m_record.m_Date.Day(), 2);
    // Overlong texts are cut, not refused: 300 characters to 255 here, and the note from 32005 to
    // 32000.
    EXPECT_EQ(m_record.m_strClient.size(), 255);
    EXPECT_EQ(m_record.m_strTask, "Review");
    EXPECT_EQ(m_record.m_fRate, CTRecord::kNoMoney);
    EXPECT_FLOAT_EQ(m_record.m_fAmount, 75.0f);
    EXPECT_EQ(m_record.m_strNote.size(), 32000);
    EXPECT_TRUE(m_record.m_bBilled);
    EXPECT_EQ(TimerState(), -1); // an idle stopwatch does not outlive the dialog
}

TEST_F(TimeRecordRulesTest, TheRunningClockShowsSecondsAndTheStoppedOneRounds)
{
    m_config->m_nDurationRoundMode = TimeRounder::kUp;
    m_config->m_nDurationRoundMinutes = 15;
    TimeRecordDlgRules& rules = Open(time_dialog::kEdit);
    // While the clock runs nothing is rounded: the end is 9:00 plus 1:07, and the seconds show
    // only in the duration.
    rules.SetDuration(1, 7, 30, 1);
    EXPECT_EQ(m_view.texts.value(kDuration), "01:07:30");
    EXPECT_EQ(m_view.texts.value(kEnd), "10:07 AM");
    // Once it stops, 1:07 rounds up to 1:15 and the end moves along to 10:15.
    rules.SetDuration(1, 7, 0, 0);
    EXPECT_EQ(m_view.texts.value(kDuration), "1 hrs, 15 mins (1.25)");
    EXPECT_EQ(m_view.texts.value(kEnd), "10:15 AM");
}

TEST_F(TimeRecordRulesTest, DependentPulldownsOfferWhatLiesBelowTheTypedValues)
{
    testsupport::TestAppObject app;
    // The first argument of AddItem picks the list: 16 feeds the clients here, 17 the projects and
    // 72 the currencies. The tree then puts Audit below Acme and Tax below Globex.
    CPRecord* acme = app.AddItem(16, QStringLiteral("Acme"));
    CPRecord* globex = app.AddItem(16, QStringLiteral("Globex"));
    CPRecord* audit = app.AddItem(17, QStringLiteral("Audit"));
    CPRecord* tax = app.AddItem(17, QStringLiteral("Tax"));
    app.AddItem(72, QStringLiteral("USD"));
    CCTreeNode* acmeNode = app.AddNode(55, nullptr, acme);
    app.AddNode(55, acmeNode, audit);
    app.AddNode(55, app.AddNode(55, nullptr, globex), tax);
    m_config->m_bUseDependencies = true;

    TimeRecordDlgRules& rules = Open(time_dialog::kEdit);
    // Refilling the list must leave the text already typed in the same combo alone.
    m_view.SetControlText(kProject, QStringLiteral("typed project"));
    rules.OnComboDropDown(kProject);
    QComboBox* project = m_view.Combo(kProject);
    // The record's client is Acme, so only Audit is offered; Tax hangs below Globex.
    ASSERT_EQ(project->count(), 1);
    EXPECT_EQ(project->itemText(0), "Audit");
    EXPECT_EQ(project->currentText(), "typed project");

    // A client the tree does not hold, even in another case, leaves the list empty.
    m_view.SetControlText(kClient, QStringLiteral("acme"));
    rules.OnComboDropDown(kProject);
    EXPECT_EQ(project->count(), 0);

    // Currency lies outside the tree: its whole list is offered.
    rules.OnComboDropDown(kCurrency);
    EXPECT_EQ(m_view.Combo(kCurrency)->count(), 1);

    // Without dependencies the client no longer matters: both projects are offered although the
    // tree has no "acme".
    m_config->m_bUseDependencies = false;
    rules.OnComboDropDown(kProject);
    EXPECT_EQ(project->count(), 2);
}

} // namespace time_record_rules_test
