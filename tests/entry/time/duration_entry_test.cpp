/*
 * Checks how a duration is typed or picked as hours and minutes and stored on a scratch record.
 * The rule tests hand DurationEntryRules edit texts and combo positions directly, with no window,
 * and read the outcome from the record's duration span. The dialog tests run DurationEntryDlg
 * modally: DoModal() blocks, so a callback that works the controls is registered first, and what
 * it saw is checked after the dialog ends. The minute step comes from the configuration, so the
 * dialog fixture sets the rounding before a test builds its dialog.
 */
#include "core/records/time_record.h"
#include "core/values/time_rounder.h"
#include "entry/time/duration_entry_dialog.h"
#include "entry/time/duration_entry_rules.h"
#include "platform/control_id.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/qt_print.h"
#include "tests/support/scratch_config.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace duration_entry_test {

/// The scratch duration as "h:mm", or "unset".
QString SpanText(const CTRecord& record)
{
    const CTSpan& span = record.Spans().Duration();
    // A zero duration is a set span and reads "0:00", so it can't be mistaken for "unset".
    return span.IsSet() ? QString::asprintf("%d:%02d", span.Hours(), span.Minutes())
                        : QStringLiteral("unset");
}

// The position in the list is the hour itself, so the last entry, at position 23, keeps a picked
// duration below a full day. The singular form is checked at 1.
TEST(DurationEntryRules, HoursListGoesFromZeroToTwentyThree)
{
    const QStringList hours = DurationEntryRules(5).HourItems();
    ASSERT_EQ(hours.size(), 24);
    EXPECT_EQ(hours.mid(0, 3), (QStringList{"0 hours", "1 hour", "2 hours"}));
    EXPECT_EQ(hours.last(), "23 hours");
}

// Entries are the multiples of the step from 0 up to, but not including, 60. A step that doesn't
// divide the hour just stops early: 7 gives 0, 7, ... 56, nine entries, since 63 is too far. A
// step of 60 leaves 0 alone.
TEST(DurationEntryRules, MinutesListStepsBelowAnHour)
{
    EXPECT_EQ(DurationEntryRules(15).MinuteItems(),
              (QStringList{"0 minutes", "15 minutes", "30 minutes", "45 minutes"}));
    const QStringList fives = DurationEntryRules(5).MinuteItems();
    EXPECT_EQ(fives.size(), 12);
    EXPECT_EQ(fives.last(), "55 minutes");
    const QStringList sevens = DurationEntryRules(7).MinuteItems();
    EXPECT_EQ(sevens.size(), 9);
    EXPECT_EQ(sevens.last(), "56 minutes");
    EXPECT_EQ(DurationEntryRules(60).MinuteItems(), QStringList{"0 minutes"});
    EXPECT_EQ(DurationEntryRules(0).MinuteItems().size(), 60) << "a step below 1 counts as 1";
}

// The minute text is the combo position times the step, here 3 * 15 = 45, while the hour text is
// the position itself. Position -1 is how QComboBox reports no selection; one such position yields
// no texts at all, not half a pair.
TEST(DurationEntryRules, EditsFollowTheCombosOnlyWhenBothHaveASelection)
{
    const DurationEntryRules rules(15);
    const auto texts = rules.EditTexts(2, 3);
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(texts->first, "2");
    EXPECT_EQ(texts->second, "45");
    EXPECT_FALSE(rules.EditTexts(-1, 3).has_value());
    EXPECT_FALSE(rules.EditTexts(2, -1).has_value());
}

// The fallback is for the pair as a whole: "4" with "-5" gives 2:45 from the combos, not 4:45.
// Leading blanks and trailing letters are tolerated, so " 7" reads as 7 and "30m" as 30, but an
// empty text or one without a number counts as invalid. If the combos have to answer and one has
// no selection, the duration stays unset.
TEST(DurationEntryRules, OkTakesTypedValuesInRangeElseTheCombos)
{
    struct Case {
        const char* hours;
        const char* minutes;
        int hourIndex, minuteIndex;
        const char* want;
    };
    // Step 15 throughout: combo positions (2, 3) stand for 2:45.
    const Case cases[] = {
        {"3", "20", 2, 3, "3:20"},   {"0", "0", 2, 3, "0:00"},   {"23", "59", 2, 3, "23:59"},
        {"1", "75", 2, 3, "2:45"},   {"25", "10", 2, 3, "2:45"}, {"-1", "10", 2, 3, "2:45"},
        {"4", "-5", 2, 3, "2:45"},   {"", "10", 2, 3, "2:45"},   {"4", "", 2, 3, "2:45"},
        {"abc", "10", 2, 3, "2:45"}, {" 7", "08", 2, 3, "7:08"}, {"5h", "30m", 2, 3, "5:30"},
        {"x", "y", -1, 3, "unset"},  {"x", "y", 2, -1, "unset"},
    };
    const DurationEntryRules rules(15);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.hours << "\" \"" << c.minutes << '"');
        // A new record for each case keeps an earlier result from passing as this one; the "unset"
        // rows depend on it.
        CTRecord scratch;
        rules.Accept(scratch, QString::fromUtf8(c.hours), QString::fromUtf8(c.minutes), c.hourIndex,
                     c.minuteIndex);
        EXPECT_EQ(SpanText(scratch), c.want);
        // Entering a duration must not give the record a start or an end.
        EXPECT_EQ(scratch.StartHour(), RecordTimes::kUnsetHour);
        EXPECT_EQ(scratch.EndHour(), RecordTimes::kUnsetHour);
    }
}

TEST(DurationEntryRules, ClearUnsetsTheDurationAndTheEffectiveDuration)
{
    CTRecord scratch;
    scratch.SetDurationSpan(2, 30);
    scratch.SetBreak(0, 15);
    // Makes sure there is an effective duration to lose; otherwise the checks after Clear() would
    // pass without proving anything.
    ASSERT_TRUE(scratch.Spans().Effective().IsSet());
    DurationEntryRules::Clear(scratch);
    EXPECT_FALSE(scratch.Spans().Duration().IsSet());
    EXPECT_FALSE(scratch.Spans().Effective().IsSet());
    EXPECT_EQ(scratch.Spans().Duration().ClockText(), "--:--");
}

TEST(DurationEntryDlg, MinuteStepIsTheDurationRoundingWhenItIsOn)
{
    // Has to come before the ScratchConfig below, which supplies a configuration for the rest of
    // the test.
    EXPECT_EQ(DurationEntryDlg::GetMinuteStep(), 5) << "no configuration";
    struct Case {
        int mode, minutes, want;
    };
    // The rounding minutes become the step when a rounding mode is on and the minutes are above 0.
    // Mode kNone with 15 minutes, or kUp with 0, falls back to 5.
    const Case cases[] = {
        {TimeRounder::kNone, 15, 5},     {TimeRounder::kUp, 0, 5},
        {TimeRounder::kNearest, -3, 5},  {TimeRounder::kUp, 15, 15},
        {TimeRounder::kNearest, 10, 10},
    };
    ScratchConfig config;
    for (const Case& c : cases) {
        config->m_nDurationRoundMode = c.mode;
        config->m_nDurationRoundMinutes = c.minutes;
        EXPECT_EQ(DurationEntryDlg::GetMinuteStep(), c.want) << c.mode << " " << c.minutes;
    }
}

/// The dialog over a fresh scratch record, with duration rounding to 15 minutes.
class DurationEntryDialogTest : public testing::Test {
protected:
    // The members already exist when this body runs, so the configuration can be filled here,
    // ahead of any dialog. With 15 minutes the minutes combo has four entries.
    DurationEntryDialogTest()
    {
        m_config->m_nDurationRoundMode = TimeRounder::kUp;
        m_config->m_nDurationRoundMinutes = 15;
    }

    static QComboBox* Combo(QDialog* dialog, int id) { return FindCtl<QComboBox>(dialog, id); }
    static QLineEdit* Edit(QDialog* dialog, int id) { return FindCtl<QLineEdit>(dialog, id); }
    static void Click(QDialog* dialog, int id) { FindCtl<QPushButton>(dialog, id)->click(); }

    ScratchConfig m_config;
    CTRecord m_scratch;
};

// The initial span goes to the edits alone: they open with 3 and 20 while both combos stand at
// their first entry. Picking from the combos then overwrites the edits, and OK stores what the
// edits hold.
TEST_F(DurationEntryDialogTest, OpensWithTheInitialSpanAndTakesPickedEntries)
{
    DurationEntryDlg dlg(nullptr, m_scratch);
    dlg.m_nInitialHours = 3;
    dlg.m_nInitialMinutes = 20;
    QStringList opened;
    bool clearIsBold = false;
    QStringList picked;
    const testsupport::NextModalDialog next([&](QDialog* dialog) {
        QComboBox* hours = Combo(dialog, DurationEntryDlg::kHoursComboId);
        QComboBox* minutes = Combo(dialog, DurationEntryDlg::kMinutesComboId);
        opened << hours->currentText() << minutes->currentText()
               << QString::number(minutes->count())
               << Edit(dialog, DurationEntryDlg::kHoursEditId)->text()
               << Edit(dialog, DurationEntryDlg::kMinutesEditId)->text();
        clearIsBold = FindCtl<QPushButton>(dialog, DurationEntryDlg::kClearButtonId)->font().bold();
        QTest::keyClick(hours, Qt::Key_Down);
        QTest::keyClick(hours, Qt::Key_Down);
        // Three steps down from position 0 reach position 3, which is 45 minutes at a step of 15;
        // the two presses above reach 2 hours.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(minutes, Qt::Key_Down);
        }
        picked << Edit(dialog, DurationEntryDlg::kHoursEditId)->text()
               << Edit(dialog, DurationEntryDlg::kMinutesEditId)->text();
        Click(dialog, DurationEntryDlg::Ok);
    });
    EXPECT_EQ(dlg.DoModal(), DurationEntryDlg::Ok);
    EXPECT_EQ(opened, (QStringList{"0 hours", "0 minutes", "4", "3", "20"}));
    EXPECT_TRUE(clearIsBold);
    EXPECT_EQ(picked, (QStringList{"2", "45"}));
    EXPECT_EQ(SpanText(m_scratch), "2:45");
}

// 35 is not a multiple of the 15-minute step, so the result also shows that typed minutes are kept
// as they are and not moved to a combo entry.
TEST_F(DurationEntryDialogTest, OkReadsWhatTheUserTyped)
{
    DurationEntryDlg dlg(nullptr, m_scratch);
    const testsupport::NextModalDialog next([](QDialog* dialog) {
        for (const auto& [id, text] : {std::pair{DurationEntryDlg::kHoursEditId, "4"},
                                       std::pair{DurationEntryDlg::kMinutesEditId, "35"}}) {
            QLineEdit* edit = Edit(dialog, id);
            // keyClicks() adds to the text already in the edit, so it is emptied first.
            edit->clear();
            QTest::keyClicks(edit, text);
        }
        Click(dialog, DurationEntryDlg::Ok);
    });
    EXPECT_EQ(dlg.DoModal(), DurationEntryDlg::Ok);
    EXPECT_EQ(SpanText(m_scratch), "4:35");
}

// Clear ends the dialog with Ok, so a caller sees an accepted answer whose span is unset. Cancel
// and Escape share one result and leave the earlier 1:10 on the record.
TEST_F(DurationEntryDialogTest, ClearAnswersAnUnsetSpanAndCancelAnswersNothing)
{
    const struct {
        const char* what;
        std::function<void(QDialog*)> act;
        int wantResult;
        const char* wantSpan;
    } ways[] = {
        {"clear", [](QDialog* d) { Click(d, DurationEntryDlg::kClearButtonId); },
         DurationEntryDlg::Ok, "unset"},
        {"cancel", [](QDialog* d) { Click(d, DurationEntryDlg::Cancel); }, DurationEntryDlg::Cancel,
         "1:10"},
        {"escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, DurationEntryDlg::Cancel,
         "1:10"},
    };
    for (const auto& way : ways) {
        // Set again on each pass, because the clear case leaves the shared record without a
        // duration.
        m_scratch.SetDurationSpan(1, 10);
        DurationEntryDlg dlg(nullptr, m_scratch);
        const testsupport::NextModalDialog next(way.act);
        EXPECT_EQ(dlg.DoModal(), way.wantResult) << way.what;
        EXPECT_EQ(SpanText(m_scratch), way.wantSpan) << way.what;
    }
}

} // namespace duration_entry_test
