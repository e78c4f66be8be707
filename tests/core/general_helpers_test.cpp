/*
 * Checks the small helpers behind dialogs, windows and time entry: splitting a marked name,
 * switching the saved-search controls, placing a window on the screen, fonts, and rounding clock
 * times into a record. The widget tests build real Qt widgets and read their state back, so they
 * need a running application object. Time passes through two layers: TimeRounder works on 24-hour
 * values, and the record setters round first and then store the twelve-hour form. Out parameters
 * often start with a stale value, so that a helper which forgets to write them is caught.
 */
#include "core/clock.h"
#include "core/control_id.h"
#include "core/general_helpers.h"
#include "core/pulldown_item_record.h"
#include "core/time_record.h"
#include "core/time_rounder.h"
#include "core/window_placement.h"
#include "tests/core/test_locales.h"
#include "tests/support/qt_print.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// A text counts as split when it starts with the exact, case-sensitive mark and holds a tilde. The
// cut is at the first tilde, so later ones stay in the second part. One character on either side
// of it goes, whatever it is: "Ab~cd" gives "A" and "d".
TEST(ParseSplitName, SplitsAroundTheSeparatorAndDropsTheSpacesBesideIt)
{
    struct Case {
        const char* text;
        int result;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"(SPLIT) Alpha ~ Beta", 1, "Alpha", "Beta"},
        {"(SPLIT) Two words ~ and more ~ tildes", 1, "Two words", "and more ~ tildes"},
        {"(SPLIT) Ab~cd", 1, "A", "d"},
        {"(SPLIT) ~", 1, "", ""},
        {"Alpha ~ Beta", 0, "", ""},
        {"(SPLIT) Alpha Beta", 0, "", ""},
        {"(split) Alpha ~ Beta", 0, "", ""},
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The stale text shows that a result of 0 also empties both parts, instead of leaving the
        // caller's old values.
        QString first = QStringLiteral("stale");
        QString second = QStringLiteral("stale");
        EXPECT_EQ(ParseSplitName(first, second, QString::fromUtf8(c.text)), c.result);
        EXPECT_EQ(first, QString::fromUtf8(c.first));
        EXPECT_EQ(second, QString::fromUtf8(c.second));
    }
}

// Builds a dialog with the saved-search combo box, whose entry 0 is a prompt and not a search, and
// the two buttons that are switched with it.
class SavedSearchControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_combo = new QComboBox(&m_dialog);
        // The helper under test is handed the dialog alone, so the controls must carry their ids
        // before it is called.
        SetCtlId(m_combo, kSavedSearchCombo);
        m_combo->addItems({QStringLiteral("... select"), QStringLiteral("Open invoices"),
                           QStringLiteral("Last month")});
        m_buttonA = new QPushButton(&m_dialog);
        SetCtlId(m_buttonA, kSavedSearchButtonA);
        m_buttonB = new QPushButton(&m_dialog);
        SetCtlId(m_buttonB, kSavedSearchButtonB);
    }

    // Parent of the three controls below: it deletes them when it is destroyed, so the raw
    // pointers must not be deleted by the tests.
    QWidget m_dialog;
    QComboBox* m_combo = nullptr;
    QPushButton* m_buttonA = nullptr;
    QPushButton* m_buttonB = nullptr;
};

// Enabling turns the combo box on for any selection, while the buttons are on with entry 0 and off
// with entries 1 and 2 or with no selection (-1).
TEST_F(SavedSearchControls, EnablingFollowsTheSelectedEntry)
{
    struct Case {
        int selected;
        bool buttons;
    };
    for (const Case c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.selected);
        // Starts from a disabled combo box, as otherwise the later check would hold even if the
        // helper did nothing.
        m_combo->setEnabled(false);
        m_combo->setCurrentIndex(c.selected);
        EnableSavedSearchControls(true, &m_dialog);
        EXPECT_TRUE(m_combo->isEnabled());
        EXPECT_EQ(m_buttonA->isEnabled(), c.buttons);
        EXPECT_EQ(m_buttonB->isEnabled(), c.buttons);
    }
}

TEST_F(SavedSearchControls, DisablingSelectsThePromptSilentlyAndDisablesAll)
{
    m_combo->setCurrentIndex(2);
    // The spy is attached after the test's own change to entry 2, so that a count of 0 speaks for
    // the helper alone.
    QSignalSpy changed(m_combo, &QComboBox::currentIndexChanged);
    EnableSavedSearchControls(false, &m_dialog);
    EXPECT_EQ(m_combo->currentIndex(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(m_combo->isEnabled());
    EXPECT_FALSE(m_buttonA->isEnabled());
    EXPECT_FALSE(m_buttonB->isEnabled());
}

// The result tells whether a placement was applied, not whether the window is shown: a default
// placement gives false, yet the window appears in its normal state.
TEST(RestoreWindowPlacement, WithoutAPlacementShowsTheWindowRestored)
{
    QWidget window;
    window.showMaximized();
    EXPECT_FALSE(RestoreWindowPlacement(&window, WindowPlacement{}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMaximized());
    EXPECT_FALSE(window.isMinimized());

    // This placement asks for a maximized window but has a wrong length field. The window staying
    // unmaximized shows that the rest of the placement is ignored as well.
    WindowPlacement wrongLength =
        WindowPlacement::FromGeometry(QRect(10, 20, 300, 200), true, false);
    wrongLength.length = 40;
    EXPECT_FALSE(RestoreWindowPlacement(&window, wrongLength));
    EXPECT_FALSE(window.isMaximized());
}

// The two flags of FromGeometry are maximized and minimized, in that order. A new window for each
// state keeps one case from inheriting the state of another.
TEST(RestoreWindowPlacement, AppliesTheGeometryAndTheState)
{
    const QRect normal(40, 50, 320, 240);
    QWidget window;
    EXPECT_TRUE(
        RestoreWindowPlacement(&window, WindowPlacement::FromGeometry(normal, false, false)));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry().size(), normal.size());
    EXPECT_FALSE(window.isMaximized());

    QWidget maximized;
    EXPECT_TRUE(
        RestoreWindowPlacement(&maximized, WindowPlacement::FromGeometry(normal, true, false)));
    EXPECT_TRUE(maximized.isMaximized());

    QWidget minimized;
    EXPECT_TRUE(
        RestoreWindowPlacement(&minimized, WindowPlacement::FromGeometry(normal, false, true)));
    EXPECT_TRUE(minimized.isMinimized());
}

// The size is cut first, then the position is moved. The area spans x 0 to 1280 and y 30 to 800. A
// window at x 1000 with width 640 would end at 1640, so it moves to 1280 - 640 = 640. One 900 high
// is cut to 770 and then fits only at y 30.
TEST(FitWindowToArea, CutsAndMovesAWindowIntoTheArea)
{
    const QRect area(0, 30, 1280, 770);
    const struct {
        const char* what;
        QRect window;
        QRect fitted;
    } cases[] = {
        {"inside stays", QRect(100, 100, 640, 480), QRect(100, 100, 640, 480)},
        {"larger is cut to the area", QRect(-50, -40, 3000, 2000), area},
        {"taller is cut and moved up", QRect(200, 300, 640, 900), QRect(200, 30, 640, 770)},
        {"past the right edge moves left", QRect(1000, 100, 640, 480), QRect(640, 100, 640, 480)},
        {"left of the area moves right", QRect(-700, 100, 640, 480), QRect(0, 100, 640, 480)},
    };
    for (const auto& test : cases)
        EXPECT_EQ(FitWindowToArea(test.window, area), test.fitted) << test.what;
    // An empty area gives nothing to fit into, so the window comes back unchanged instead of being
    // cut to nothing.
    EXPECT_EQ(FitWindowToArea(QRect(5, 5, 90, 90), QRect()), QRect(5, 5, 90, 90));
}

// The rectangle overlaps the free area on all four sides. The frame is compared, not the inner
// geometry, because title bar and borders must fit on the screen too.
TEST(RestoreWindowPlacement, APlacementLargerThanTheScreenFitsItsFreeArea)
{
    QWidget window;
    const QRect available = window.screen()->availableGeometry();
    const QRect huge(available.left() - 100, available.top() - 80, available.width() * 3,
                     available.height() * 2);
    EXPECT_TRUE(RestoreWindowPlacement(&window, WindowPlacement::FromGeometry(huge, false, false)));
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << window.geometry().x() << "," << window.geometry().y() << " " << window.geometry().width()
        << "x" << window.geometry().height() << " in " << available.width() << "x"
        << available.height();
    EXPECT_EQ(window.frameGeometry().size(), available.size());
}

TEST(GetProgramFolder, IsTheRunningProgramsFolderWithoutATrailingSeparator)
{
    QString folder = QStringLiteral("stale");
    GetProgramFolder(folder);
    EXPECT_EQ(folder, QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
    EXPECT_FALSE(folder.endsWith(QLatin1Char('/')));
}

// Making the font bold changes the weight and keeps the inherited 13 points. Passing null removes
// the child's own font, so weight, slant and size come from the parent again.
TEST(WindowFont, BoldCopyAndResetToTheInheritedFont)
{
    QWidget parent;
    QFont parentFont = parent.font();
    parentFont.setPointSize(13);
    parent.setFont(parentFont);
    QWidget child(&parent);

    MakeWindowFontBold(&child);
    EXPECT_EQ(child.font().weight(), QFont::Bold);
    EXPECT_EQ(child.font().pointSize(), 13);

    QFont italic = child.font();
    italic.setItalic(true);
    SetWindowFont(&child, &italic);
    EXPECT_TRUE(child.font().italic());

    SetWindowFont(&child, nullptr);
    EXPECT_FALSE(child.font().italic());
    EXPECT_NE(child.font().weight(), QFont::Bold);
    EXPECT_EQ(child.font().pointSize(), 13);
}

TEST(PulldownItemDisplayText, FollowsTheContentKind)
{
    testlocale::ScopedLocale locale(testlocale::UnitedStates());
    CPRecord text;
    text.SetText(QStringLiteral("Acme"));
    EXPECT_EQ(text.GetDisplayText(), QStringLiteral("Acme"));

    CPRecord number;
    number.SetNumber(12.5f);
    QString shown = QStringLiteral("stale");
    number.GetDisplayText(shown);
    EXPECT_EQ(shown, QStringLiteral("12.50"));

    CPRecord undecided;
    shown = QStringLiteral("stale");
    undecided.GetDisplayText(shown);
    EXPECT_TRUE(shown.isEmpty());
}

// Rounding to the nearest step sends a tie down: with step 10, 9:35 becomes 9:30. With step 15,
// 9:37 is 7 past the half hour and goes down, 9:38 is 8 past and goes up. Steps of 0 and 60 change
// nothing, nor does a time already on a step. Rounding up can carry into the hour, and 23:55
// becomes 24:00, not 0:00.
TEST(TimeRounder, RoundsByStepAndMode)
{
    struct Case {
        int hours, minutes, step, mode, wantHours, wantMinutes;
    };
    const Case cases[] = {
        {9, 52, 15, TimeRounder::kUp, 10, 0},      {9, 52, 15, TimeRounder::kNearest, 9, 45},
        {9, 37, 15, TimeRounder::kNearest, 9, 30}, {9, 38, 15, TimeRounder::kNearest, 9, 45},
        {9, 35, 10, TimeRounder::kNearest, 9, 30}, {9, 31, 10, TimeRounder::kUp, 9, 40},
        {9, 52, 15, TimeRounder::kNone, 9, 52},    {9, 52, 0, TimeRounder::kUp, 9, 52},
        {9, 52, 60, TimeRounder::kUp, 9, 52},      {9, 45, 15, TimeRounder::kUp, 9, 45},
        {23, 55, 10, TimeRounder::kUp, 24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.hours << ":" << c.minutes << " step " << c.step << " mode " << c.mode);
        int hours = c.hours;
        int minutes = c.minutes;
        TimeRounder().RoundMinutes(hours, minutes, c.step, c.mode);
        EXPECT_EQ(hours, c.wantHours);
        EXPECT_EQ(minutes, c.wantMinutes);
    }
}

// Rounding comes before the change to twelve hours, so it can move a time across noon or midnight:
// 11:58 becomes 12:00 pm, and 23:55 becomes 24:00 and is stored as 12:00 am. Hour 0 is stored as
// 12 am.
TEST(SetRecordTimeOfDay, RoundsAndTakesTheTwelveHourForm)
{
    struct Case {
        int which, hour, minute, step, mode, wantHour, wantMinute;
        bool wantPm;
    };
    const Case cases[] = {
        {kRecordTimeStart, 11, 58, 15, TimeRounder::kUp, 12, 0, true},
        {kRecordTimeStart, 23, 55, 10, TimeRounder::kUp, 12, 0, false},
        {kRecordTimeEnd, 12, 52, 15, TimeRounder::kUp, 1, 0, true},
        {kRecordTimeEnd, 0, 7, 15, TimeRounder::kNone, 12, 7, false},
        {kRecordTimeStart, 13, 22, 15, TimeRounder::kNone, 1, 22, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        CTRecord record;
        EXPECT_TRUE(SetRecordTimeOfDay(record, c.which, c.hour, c.minute, c.step, c.mode));
        int hour = 0, minute = 0;
        bool pm = false;
        if (c.which == kRecordTimeStart) {
            record.GetStartTime(hour, minute, pm);
        } else {
            record.GetEndTime(hour, minute, pm);
        }
        EXPECT_EQ(hour, c.wantHour);
        EXPECT_EQ(minute, c.wantMinute);
        EXPECT_EQ(pm, c.wantPm);
    }
}

// An unknown target such as 5 also returns true but writes nothing, so the start time stays unset.
// The fixed clock reads 14:08, which is stored as 2:08 pm.
TEST(SetRecordTimeToNow, TakesTheClocksTimeAndIgnoresOtherTargets)
{
    CTRecord record;
    {
        const testlocale::ScopedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 8)));
        EXPECT_TRUE(SetRecordTimeToNow(record, kRecordTimeEnd));
        EXPECT_TRUE(SetRecordTimeToNow(record, 5));
    }
    int hour = 0, minute = 0;
    bool pm = false;
    record.GetEndTime(hour, minute, pm);
    EXPECT_EQ(hour, 2);
    EXPECT_EQ(minute, 8);
    EXPECT_TRUE(pm);
    EXPECT_EQ(record.StartHour(), RecordTimes::kUnsetHour);
}

} // namespace
