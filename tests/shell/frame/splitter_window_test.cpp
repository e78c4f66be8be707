/*
 * Exercises the splitter widget with real child views: registering and switching the views of pane
 * 1, hiding and showing panes, tracking the active pane, and loading and saving the layout. The
 * fixture builds a tree beside three named views, and the tests find widgets by object name. Saved
 * text goes through an in-memory profile, so a test can plant an entry before loading and read it
 * back after saving. Tests that depend on real geometry or focus show the window first, since
 * layout and focus settle only then.
 */
#include "shell/frame/splitter_window.h"

#include "tests/support/memory_profile.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

/// A view with a name to tell it by; its inner line edit takes the focus as a child would.
QWidget* MakeView(QWidget* parent, const QString& name)
{
    auto* view = new QWidget(parent);
    view->setObjectName(name);
    auto* edit = new QLineEdit(view);
    // The suffix keeps the names distinct, so a search for the view's own name does not find its
    // line edit.
    edit->setObjectName(name + QStringLiteral("-edit"));
    (new QVBoxLayout(view))->addWidget(edit);
    return view;
}

ST_SplitterWnd::ViewFactory NamedView(const QString& name)
{
    // The name is captured by value because the factory may be called after the argument is gone.
    return [name](QWidget* parent) { return MakeView(parent, name); };
}

ST_SplitterWnd::ViewFactory TreeView()
{
    return [](QWidget* parent) {
        auto* tree = new QTreeWidget(parent);
        tree->setObjectName(QStringLiteral("tree"));
        return tree;
    };
}

QString NameOf(const QWidget* widget)
{
    return widget ? widget->objectName() : QStringLiteral("(none)");
}

/// The main window's splitter as it is built: the tree in pane 0, then the record list, the
/// HTML view and the chart view registered for pane 1.
class SplitterTest : public ::testing::Test {
protected:
    // Replaces any earlier splitter, so a test can call it repeatedly. The last view registered,
    // the chart at index 2, ends up shown. A failed assertion leaves only this helper, and the
    // calling test carries on.
    void Build(bool sideBySide = true, int number = 0)
    {
        splitter = std::make_unique<ST_SplitterWnd>(number);
        ASSERT_TRUE(splitter->CreateSplit(TreeView(), {}, sideBySide));
        ASSERT_EQ(splitter->AddView(1, NamedView(QStringLiteral("list"))), 0);
        ASSERT_EQ(splitter->AddView(1, NamedView(QStringLiteral("html"))), 1);
        ASSERT_EQ(splitter->AddView(1, NamedView(QStringLiteral("chart"))), 2);
    }

    void Show(int width = 600, int height = 400)
    {
        splitter->resize(width, height);
        splitter->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(splitter.get()));
    }

    // Qt gives keyboard focus only within an active window, so tests that look at the focus must
    // wait for activation as well as exposure.
    void ShowActive()
    {
        Show();
        splitter->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(splitter.get()));
    }

    QWidget* Tree() const { return splitter->findChild<QWidget*>(QStringLiteral("tree")); }
    QWidget* View(const char* name) const
    {
        return splitter->findChild<QWidget*>(QString::fromLatin1(name));
    }
    int PaneSize(int pane) const { return splitter->sizes().at(pane); }
    QString Saved(int number = 0) const
    {
        return profile.GetProfileString(QStringLiteral("SplitterWnd"),
                                        QStringLiteral("Panes_%1").arg(number), {});
    }
    // Writes entry 0 whatever splitter is built, so it only suits tests that build number 0, the
    // default.
    void SetSaved(const QString& text)
    {
        profile.WriteProfileString(QStringLiteral("SplitterWnd"), QStringLiteral("Panes_0"), text);
    }

    // Declared before the splitter and therefore destroyed after it, so the profile is still there
    // while the splitter is torn down.
    MemoryProfile profile;
    std::unique_ptr<ST_SplitterWnd> splitter;
};

TEST_F(SplitterTest, RegisteredViewsGetTheirIndicesAndTheLastOneIsShown)
{
    Build();
    EXPECT_EQ(splitter->GetViewCount(1), 3);
    EXPECT_EQ(splitter->GetShownView(1), 2);
    EXPECT_EQ(NameOf(splitter->GetPaneWnd(0)), QStringLiteral("tree"));
    EXPECT_EQ(NameOf(splitter->GetPaneWnd(1)), QStringLiteral("chart"));
    EXPECT_EQ(NameOf(splitter->GetView(1, 0)), QStringLiteral("list"));
    Show();
    EXPECT_TRUE(View("chart")->isVisible());
    EXPECT_FALSE(View("list")->isVisible());
    EXPECT_FALSE(View("html")->isVisible());
}

TEST_F(SplitterTest, ViewsAreOnlyRegisteredForPaneOneAndWhenTheyCanBeMade)
{
    Build();
    // Pane 0 takes no registered views, and a factory that returns null uses up no index: both
    // give -1 and leave the count and the shown view alone.
    EXPECT_EQ(splitter->AddView(0, NamedView(QStringLiteral("other"))), -1);
    EXPECT_EQ(splitter->AddView(1, [](QWidget*) -> QWidget* { return nullptr; }), -1);
    EXPECT_EQ(splitter->GetViewCount(1), 3);
    EXPECT_EQ(NameOf(splitter->GetPaneWnd(1)), QStringLiteral("chart"));
    EXPECT_EQ(splitter->GetView(0, 0), nullptr);
    EXPECT_EQ(splitter->GetView(1, 3), nullptr);
}

TEST_F(SplitterTest, PaneOneShowsTheFirstViewGivenAtCreationUntilOneIsRegistered)
{
    splitter = std::make_unique<ST_SplitterWnd>(0);
    ASSERT_TRUE(splitter->CreateSplit(TreeView(), NamedView(QStringLiteral("initial")), true));
    EXPECT_EQ(NameOf(splitter->GetPaneWnd(1)), QStringLiteral("initial"));
    // The view given at creation has no index of its own, so the count is still 0 and the first
    // registered view gets index 0.
    EXPECT_EQ(splitter->GetViewCount(1), 0);
    EXPECT_EQ(splitter->AddView(1, NamedView(QStringLiteral("list"))), 0);
    EXPECT_EQ(NameOf(splitter->GetPaneWnd(1)), QStringLiteral("list"));
    // A splitter can be split only once; the second call is refused.
    EXPECT_FALSE(splitter->CreateSplit(TreeView(), {}, true));
}

TEST_F(SplitterTest, ShowViewMinusOneShowsTheNextViewWrappingAfterTheLast)
{
    Build();
    // For both calls -1 means the view after the shown one. The chart is shown at index 2 of 3, so
    // the next one wraps to 0, the list. Asking for it does not switch to it.
    EXPECT_EQ(NameOf(splitter->GetView(1, -1)), QStringLiteral("list"));
    splitter->ShowView(1, -1);
    EXPECT_EQ(splitter->GetShownView(1), 0);
    EXPECT_EQ(NameOf(splitter->GetPaneWnd(1)), QStringLiteral("list"));
    splitter->ShowView(1, -1);
    EXPECT_EQ(NameOf(splitter->GetPaneWnd(1)), QStringLiteral("html"));
    EXPECT_EQ(NameOf(splitter->GetView(1, -1)), QStringLiteral("chart"));

    // An index past the last view and a pane without registered views are both ignored, leaving
    // the HTML view at index 1.
    splitter->ShowView(1, 7);
    splitter->ShowView(0, 0);
    EXPECT_EQ(NameOf(splitter->GetPaneWnd(1)), QStringLiteral("html"));
    EXPECT_EQ(splitter->GetShownView(1), 1);
}

TEST_F(SplitterTest, WithTheTreeHiddenBothPaneNumbersGiveTheShownView)
{
    Build();
    Show();
    splitter->TogglePane(0);
    EXPECT_TRUE(splitter->IsPaneHidden(0));
    EXPECT_FALSE(Tree()->isVisible());
    // With the tree hidden, pane number 0 resolves to the view that is left, so callers still get
    // a visible widget.
    EXPECT_EQ(NameOf(splitter->GetPaneWnd(0)), QStringLiteral("chart"));

    splitter->ShowView(1, 0);
    EXPECT_EQ(NameOf(splitter->GetPaneWnd(0)), QStringLiteral("list"));
    EXPECT_EQ(NameOf(splitter->GetPaneWnd(1)), QStringLiteral("list"));
    EXPECT_TRUE(View("list")->isVisible());

    splitter->TogglePane(1); // another pane is hidden already: nothing happens
    EXPECT_TRUE(splitter->IsPaneHidden(0));
    EXPECT_FALSE(splitter->IsPaneHidden(1));
    EXPECT_TRUE(View("list")->isVisible());

    splitter->TogglePane(0);
    EXPECT_FALSE(splitter->IsPaneHidden(0));
    EXPECT_TRUE(Tree()->isVisible());
    EXPECT_EQ(NameOf(splitter->GetPaneWnd(0)), QStringLiteral("tree"));
}

TEST_F(SplitterTest, ShowingAViewMakesItTheActiveView)
{
    Build();
    QSignalSpy spy(splitter.get(), &ST_SplitterWnd::activeViewChanged);
    // Building registers views but activates nothing, so there is no active pane until a view is
    // shown explicitly.
    EXPECT_EQ(splitter->GetActivePane(), nullptr);

    splitter->ShowView(1, 0);
    EXPECT_EQ(splitter->GetActivePaneIndex(), 1);
    EXPECT_EQ(NameOf(splitter->GetActivePane()), QStringLiteral("list"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QWidget*>(), View("list"));

    // Registering a view while pane 1 is active changes the active view with it.
    splitter->AddView(1, NamedView(QStringLiteral("extra")));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(NameOf(spy.at(1).at(0).value<QWidget*>()), QStringLiteral("extra"));
}

TEST_F(SplitterTest, AClickOrTheFocusInsideAPaneMakesItActive)
{
    Build();
    splitter->ShowView(1, 0);
    ShowActive();
    QSignalSpy spy(splitter.get(), &ST_SplitterWnd::activeViewChanged);

    // The tree takes no focus here, so only the click can make its pane active.
    auto* tree = static_cast<QTreeWidget*>(Tree());
    tree->setFocusPolicy(Qt::NoFocus);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton);
    EXPECT_EQ(splitter->GetActivePaneIndex(), 0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QWidget*>(), tree);

    // The focus goes to a child of the view, yet the signal must report a change to the pane
    // around it. Together with the click this makes two signals.
    View("list")->findChild<QLineEdit*>()->setFocus();
    EXPECT_EQ(splitter->GetActivePaneIndex(), 1);
    EXPECT_EQ(NameOf(splitter->GetActivePane()), QStringLiteral("list"));
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(SplitterTest, HidingTheActivePaneMovesActivityHidingTheOtherKeepsIt)
{
    struct Case {
        bool sideBySide;
        int activeBefore;
        int hidden;
        int activeAfter;
    };
    // Activity moves only when the active pane is the one hidden. In {true, 0, 0, 1} the active
    // tree is hidden and pane 1 takes over, while in {true, 1, 0, 1} pane 1 was active already and
    // stays so. The stacked cases follow the same rule.
    const Case cases[] = {
        {true, 1, 0, 1}, {true, 0, 0, 1}, {true, 1, 1, 0}, {false, 0, 0, 1}, {false, 0, 1, 0}};
    for (const Case& c : cases) {
        Build(c.sideBySide);
        ShowActive();
        splitter->SetActivePane(c.activeBefore);
        splitter->TogglePane(c.hidden);
        EXPECT_EQ(splitter->GetActivePaneIndex(), c.activeAfter)
            << c.sideBySide << " active " << c.activeBefore << " hidden " << c.hidden;
        // The keyboard focus has to follow the active pane. It may rest on the view itself, as
        // with the tree, or on a child such as a line edit.
        EXPECT_TRUE(splitter->GetActivePane()->isAncestorOf(QApplication::focusWidget()) ||
                    splitter->GetActivePane() == QApplication::focusWidget());

        // Showing the pane again does not make it active.
        splitter->TogglePane(c.hidden);
        EXPECT_EQ(splitter->GetActivePaneIndex(), c.activeAfter);
        splitter.reset();
    }
}

TEST_F(SplitterTest, AHiddenPaneCannotBeMadeActive)
{
    Build();
    // Showing the list activates pane 1, so hiding that pane has to hand activity to the tree.
    splitter->ShowView(1, 0);
    splitter->TogglePane(1);
    EXPECT_EQ(splitter->GetActivePaneIndex(), 0);
    splitter->SetActivePane(1);
    // The view inside the hidden pane still changes to index 1, but unlike with a visible pane
    // this does not activate it.
    splitter->ShowView(1, 1);
    EXPECT_EQ(splitter->GetActivePaneIndex(), 0);
    EXPECT_EQ(splitter->GetShownView(1), 1);
}

TEST_F(SplitterTest, FirstStartGivesBothPanes150WithNothingHidden)
{
    Build();
    splitter->LoadState();
    EXPECT_FALSE(splitter->IsPaneHidden(0));
    EXPECT_FALSE(splitter->IsPaneHidden(1));
    EXPECT_EQ(splitter->State().Size(0), 150);
    EXPECT_EQ(splitter->State().Size(1), 150);
    Show(700, 400);
    EXPECT_EQ(PaneSize(0), 150); // pane 1 takes the rest of the width
    EXPECT_GT(PaneSize(1), 500);
}

TEST_F(SplitterTest, SavedHiddenColumnRestoresTheTreeHiddenAndSavesTheSizesFromBefore)
{
    SetSaved(QStringLiteral("0 220 -1 600"));
    Build();
    splitter->LoadState();
    EXPECT_TRUE(splitter->IsPaneHidden(0));
    Show();
    EXPECT_FALSE(Tree()->isVisible());
    // The window is 600 wide with the tree hidden, so the live sizes cannot be 220 and 600. Saving
    // must write the loaded sizes, not the ones on screen.
    splitter->SaveState();
    EXPECT_EQ(Saved(), QStringLiteral("0 220 -1 600"));
}

TEST_F(SplitterTest, SavedHiddenIndexFollowsTheOrientation)
{
    // The third number is the hidden row, so 0 hides the tree only when the panes are stacked.
    SetSaved(QStringLiteral("-1 70 0 90"));
    Build(false);
    splitter->LoadState();
    EXPECT_TRUE(splitter->IsPaneHidden(0));
    splitter->SaveState();
    EXPECT_EQ(Saved(), QStringLiteral("-1 70 0 90"));

    Build(true); // side by side the saved hidden row does not apply
    splitter->LoadState();
    EXPECT_FALSE(splitter->IsPaneHidden(0));
    splitter->SaveState();
    // Saving writes the hidden index for the current orientation and clears the other, so the row
    // that was 0 becomes -1 while 70 and 90 are kept.
    EXPECT_EQ(Saved(), QStringLiteral("-1 70 -1 90"));
}

TEST_F(SplitterTest, DamagedSavedTextGivesTheDefault)
{
    SetSaved(QStringLiteral("5 abc"));
    Build();
    splitter->LoadState();
    EXPECT_FALSE(splitter->IsPaneHidden(0));
    EXPECT_EQ(splitter->State().Size(0), 150);
    // Loading does not touch the damaged text; it is replaced when the state is next saved.
    splitter->SaveState();
    EXPECT_EQ(Saved(), QStringLiteral("-1 150 -1 150"));
}

TEST_F(SplitterTest, SavingStoresTheCurrentSizesAndDestroyingStoresNothing)
{
    Build(true, 2);
    splitter->LoadState();
    Show();
    splitter->setSizes({230, 360});
    // The handle takes part of the width, so the size of pane 1 is read back instead of being
    // assumed to be the 360 asked for.
    const int rest = PaneSize(1);
    splitter->SaveState();
    EXPECT_EQ(Saved(2), QStringLiteral("-1 230 -1 %1").arg(rest));

    // The window's closing saves; the splitter going away afterwards writes nothing again.
    splitter->setSizes({300, 290});
    splitter.reset();
    EXPECT_EQ(Saved(2), QStringLiteral("-1 230 -1 %1").arg(rest));
}

TEST_F(SplitterTest, SizesNeverKnownAreSavedAs100)
{
    // The text is well formed, with both sizes unknown, so it does not fall back to the default of
    // 150. The splitter is not shown before saving, and the unknown sizes are written as 100.
    SetSaved(QStringLiteral("-1 -1 -1 -1"));
    Build();
    splitter->LoadState();
    splitter->SaveState();
    EXPECT_EQ(Saved(), QStringLiteral("-1 100 -1 100"));
}

TEST_F(SplitterTest, AHiddenTreeComesBackWithItsWidth)
{
    Build();
    splitter->LoadState();
    Show();
    splitter->setSizes({180, 400});
    const int rest = PaneSize(1);
    splitter->TogglePane(0);
    // Widening the window while the tree is hidden stretches pane 1 on screen, but the stored size
    // must stay the one from before hiding.
    splitter->resize(800, 400);
    // Lets pending events run, so that the resize has taken effect before the sizes are checked.
    QTest::qWait(0);
    EXPECT_EQ(PaneSize(0), 0);
    EXPECT_EQ(splitter->State().Size(1), rest);

    splitter->TogglePane(0);
    EXPECT_EQ(PaneSize(0), 180);
    // Once the tree is back at 180, pane 1 fills the rest of the 800 pixels. The second hiding has
    // to remember this newer size, not the one from the 600 pixel window.
    const int wider = PaneSize(1);
    splitter->TogglePane(0);
    splitter->SaveState();
    EXPECT_EQ(Saved(), QStringLiteral("0 180 -1 %1").arg(wider));
}

TEST_F(SplitterTest, SwitchingOrientationTurnsWidthsIntoHeights)
{
    Build();
    splitter->LoadState();
    Show(600, 500);
    ASSERT_EQ(PaneSize(0), 150);

    splitter->SwitchOrientation();
    EXPECT_FALSE(splitter->IsSideBySide());
    EXPECT_EQ(splitter->orientation(), Qt::Vertical);
    // Both dimensions of the window differ, at 600 by 500, yet pane 0 keeps 150 as its extent
    // along the new axis instead of being scaled.
    EXPECT_EQ(PaneSize(0), 150);
    EXPECT_EQ(Tree()->height(), 150);
    EXPECT_EQ(splitter->State().Size(0), 150);

    splitter->SwitchOrientation();
    EXPECT_TRUE(splitter->IsSideBySide());
    EXPECT_EQ(Tree()->width(), 150);
}

} // namespace
