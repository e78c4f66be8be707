/*
 * Pins down the splitter's state logic without creating a window: first the saved text of four
 * numbers, then the object that tracks orientation, sizes and the hidden pane. The numbers are the
 * hidden column, the size of pane 0, the hidden row and the size of pane 1, with -1 for nothing
 * hidden. Orientation decides whether a hidden pane is stored as a column or a row.
 */
#include "shell/frame/splitter_pane_state.h"

#include <gtest/gtest.h>

#include <optional>

TEST(SplitterSavedText, ReadsFourNumbersAndRefusesDamagedText)
{
    struct Case {
        const char* text;
        std::optional<SplitterSavedPanes> expected;
    };
    // A hidden index may be -1, 0 or 1, so 2 and -2 are refused. A size may be -1 for unknown, but
    // -5 and 99999999 are out of range. Extra spaces and text after the fourth number do no harm,
    // while a missing or fractional number spoils the whole text.
    const Case cases[] = {
        {"-1 150 -1 150", SplitterSavedPanes{-1, 150, -1, 150}},
        {"0 220 -1 600", SplitterSavedPanes{0, 220, -1, 600}},
        {"-1 80 1 40", SplitterSavedPanes{-1, 80, 1, 40}},
        {"  -1   0 -1 -1 and more", SplitterSavedPanes{-1, 0, -1, -1}},
        {"", std::nullopt},
        {"garbage", std::nullopt},
        {"-1 150 -1", std::nullopt},
        {"-1 1.5 -1 150", std::nullopt},
        {"2 150 -1 150", std::nullopt},
        {"-1 150 -2 150", std::nullopt},
        {"-1 -5 -1 150", std::nullopt},
        {"-1 150 -1 99999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSplitterPanes(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(SplitterSavedText, DefaultIsNothingHiddenAndBothPanes150)
{
    EXPECT_EQ(DefaultSplitterPanes(), (SplitterSavedPanes{-1, 150, -1, 150}));
}

TEST(SplitterSavedText, WritesTheFourNumbersWithAnUnknownSizeAs100)
{
    EXPECT_EQ(FormatSplitterPanes({0, 220, -1, 600}), QStringLiteral("0 220 -1 600"));
    EXPECT_EQ(FormatSplitterPanes({-1, -1, 1, -1}), QStringLiteral("-1 100 1 100"));
    // Both sizes are known here because an unknown one would not survive the round trip: -1 is
    // written as 100 and read back as 100.
    const SplitterSavedPanes panes{-1, 35, 0, 410};
    EXPECT_EQ(ParseSplitterPanes(FormatSplitterPanes(panes)), panes);
}

TEST(SplitterSavedText, ProfileSectionAndEntryName)
{
    EXPECT_EQ(SplitterProfileSection(), QStringLiteral("SplitterWnd"));
    EXPECT_EQ(SplitterProfileEntry(0), QStringLiteral("Panes_0"));
    EXPECT_EQ(SplitterProfileEntry(3), QStringLiteral("Panes_3"));
}

TEST(SplitterPaneState, ToggleHidesWhenNothingIsHiddenAndShowsOnlyTheHiddenPane)
{
    using Toggle = SplitterPaneState::Toggle;
    SplitterPaneState state;
    EXPECT_EQ(state.ToggleAction(0), Toggle::Hide);
    EXPECT_EQ(state.ToggleAction(1), Toggle::Hide);
    EXPECT_EQ(state.ToggleAction(2), Toggle::None);
    EXPECT_EQ(state.ToggleAction(-1), Toggle::None);

    state.SetHiddenPane(0);
    EXPECT_EQ(state.ToggleAction(0), Toggle::Show);
    // At most one pane is hidden at a time, so pane 1 cannot be toggled until pane 0 is back.
    EXPECT_EQ(state.ToggleAction(1), Toggle::None);
}

TEST(SplitterPaneState, HiddenPaneIsAColumnSideBySideAndARowStacked)
{
    SplitterPaneState state;
    state.SetHiddenPane(1);
    EXPECT_EQ(state.HiddenColumn(), 1);
    EXPECT_EQ(state.HiddenRow(), -1);
    EXPECT_TRUE(state.IsPaneHidden(1));
    EXPECT_FALSE(state.IsPaneHidden(0));

    SplitterPaneState stacked;
    stacked.SetSideBySide(false);
    stacked.SetHiddenPane(0);
    EXPECT_EQ(stacked.HiddenColumn(), -1);
    EXPECT_EQ(stacked.HiddenRow(), 0);
    // The sizes are those of a fresh state, 50 each, not the 150 of the default saved panes.
    EXPECT_EQ(stacked.Saved(), (SplitterSavedPanes{-1, 50, 0, 50}));
}

TEST(SplitterPaneState, SwitchingOrientationKeepsSizesAndTheHiddenPane)
{
    SplitterPaneState state;
    state.SetSizes(180, 420);
    state.SetHiddenPane(0);
    state.SwitchOrientation();
    EXPECT_FALSE(state.IsSideBySide());
    EXPECT_EQ(state.Size(0), 180);
    EXPECT_EQ(state.Size(1), 420);
    EXPECT_TRUE(state.IsPaneHidden(0));
    // Pane 0 stays hidden, but its index moves from the first number to the third, because it is
    // now a row.
    EXPECT_EQ(state.Saved(), (SplitterSavedPanes{-1, 180, 0, 420}));

    state.SwitchOrientation();
    EXPECT_EQ(state.Saved(), (SplitterSavedPanes{0, 180, -1, 420}));
}

TEST(SplitterPaneState, ReadingSizesKeepsTheSizesFromBeforeHiding)
{
    SplitterPaneState state;
    state.ReadSizes({120, 300}, {10, 20});
    EXPECT_EQ(state.Size(0), 120);
    EXPECT_EQ(state.MinSize(1), 20);

    state.SetHiddenPane(0);
    // With pane 0 hidden, a reading gives 0 and 425, which says nothing about the layout to return
    // to. The whole reading is dropped, minimum sizes included, so 120 and 300 remain.
    state.ReadSizes({0, 425}, {10, 10});
    EXPECT_EQ(state.Size(0), 120);
    EXPECT_EQ(state.Size(1), 300);
    EXPECT_EQ(state.MinSize(1), 20);
}
