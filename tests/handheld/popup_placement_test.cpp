// Pop-ups on the device's screen: the placement rules, and a walk through every menu, nested
// menu and drop-down of the handheld window's menu bar, toolbar and views.

#include "core/values/build_variant.h"
#include "handheld/handheld_app.h"
#include "handheld/popup_placement.h"
#include "platform/resource_library.h"
#include "resources/command_ids.h"
#include "shell/context_tree/context_tree_view.h"
#include "shell/frame/main_frame.h"
#include "shell/frame/splitter_window.h"
#include "shell/frame/toolbar_dropdown.h"
#include "shell/frame/wrap_fixed_toolbar.h"
#include "shell/record_list/record_list_view.h"
#include "tests/handheld/handheld_fixture.h"
#include "tests/support/scoped_slot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Checks the placement arithmetic on plain rectangles, without a window. At most one of barButton
// and parentItem is set in a case; with neither, the pop-up keeps its position except where the
// screen forces a move.
TEST(PopupPlacementRules, KeepEveryKindOfPopUpInsideTheScreen)
{
    // QRect takes x, y, width and height, so this screen ends at x 340 and y 370, neither
    // included. The origin is away from zero so that a rule measuring from 0,0 instead of the
    // screen's corner fails.
    const QRect screen(100, 50, 240, 320);
    const struct {
        const char* what;
        // Where the pop-up would open by itself. For a bar pop-up or a nested menu with room, the
        // size counts and the position gives way to the button or the parent item.
        QRect popup;
        // Set for a bar pop-up, which sits on the button's top edge: top 350 less height 100 gives
        // 250. With height 310 the result would be 40, above the screen, so it stops at 50 and
        // covers part of the button.
        std::optional<QRect> barButton;
        // Set for a nested menu. An item at x 230, 80 wide, would put a 60-wide menu at 310 to
        // 370, past 340, so it opens at 230 - 60 = 170. When the left side is too narrow as well,
        // it ends at the right edge: 340 - 150 = 190.
        std::optional<QRect> parentItem;
        QRect expected;
    } cases[] = {
        {"bar pop-up above its button", QRect(0, 0, 80, 100), QRect(130, 350, 30, 20), std::nullopt,
         QRect(130, 250, 80, 100)},
        {"bar pop-up of the last button, pushed back from the right edge", QRect(0, 0, 120, 100),
         QRect(300, 350, 40, 20), std::nullopt, QRect(220, 250, 120, 100)},
        {"bar pop-up taller than the room above its button", QRect(0, 0, 80, 310),
         QRect(100, 350, 30, 20), std::nullopt, QRect(100, 50, 80, 310)},
        {"nested menu with room on the right", QRect(400, 60, 60, 40), std::nullopt,
         QRect(110, 60, 80, 18), QRect(190, 60, 60, 40)},
        {"nested menu without room on the right opens on the left", QRect(400, 60, 60, 40),
         std::nullopt, QRect(230, 60, 80, 18), QRect(170, 60, 60, 40)},
        {"nested menu without room on either side overlaps its parent", QRect(400, 60, 150, 40),
         std::nullopt, QRect(140, 60, 120, 18), QRect(190, 60, 150, 40)},
        {"nested menu near the bottom rises to fit", QRect(400, 330, 60, 80), std::nullopt,
         QRect(110, 330, 80, 18), QRect(190, 290, 60, 80)},
        {"context menu past the right and bottom edges", QRect(300, 340, 100, 90), std::nullopt,
         std::nullopt, QRect(240, 280, 100, 90)},
        {"context menu left of and above the screen", QRect(20, 10, 100, 90), std::nullopt,
         std::nullopt, QRect(100, 50, 100, 90)},
        {"pop-up inside the screen stays", QRect(150, 100, 50, 50), std::nullopt, std::nullopt,
         QRect(150, 100, 50, 50)},
        {"pop-up larger than the screen is cut to it", QRect(0, 0, 300, 400), std::nullopt,
         std::nullopt, QRect(100, 50, 240, 320)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(popup_placement::Place(c.popup, screen, c.barButton, c.parentItem), c.expected)
            << c.what;
    }
}

// Runs the real handheld window on a device made for the test, so the menus checked are those the
// program builds. A fatal failure in SetUp keeps the test body from running, but TearDown still
// runs.
class HandheldPopups : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.Load(QStringLiteral(HOURLOOM_HOST_PROGRAMS "/handheld")))
            << m_library.ErrorString().toStdString();
        m_resources = std::make_unique<Resources>(m_library.Module());
        m_app = handheldtest::OpenWindowOnDevice(m_device);
        ASSERT_NE(m_app, nullptr);
        for (const char* client : {"Acme", "Beta"})
            handheldtest::AddTimeRecord(*m_app, QString::fromLatin1(client));
        // The window where a desktop's pop-ups would open beside it, not on its left.
        Frame().move(40, 30);
        Frame().show();
        Frame().RefreshAll();
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_QUICKNAV_ALL));
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The window goes before the resource module it was built with.
        m_app.reset();
        m_resources.reset();
    }

    CMainFrame& Frame() const { return *m_app->Frame(); }
    // In global coordinates, as a pop-up's geometry is, and without any window frame around the
    // client area.
    QRect Screen() const { return {Frame().mapToGlobal(QPoint(0, 0)), Frame().size()}; }

    /// Checks that `popup` shows inside the screen, then opens each of its nested menus in
    /// turn and checks them the same way.
    void WalkMenu(QMenu& popup, const QString& path)
    {
        ASSERT_TRUE(popup.isVisible()) << path.toStdString();
        ++m_popupsSeen;
        EXPECT_TRUE(Screen().contains(popup.geometry()))
            << path.toStdString() << ": " << Describe(popup.geometry());
        for (QAction* item : popup.actions()) {
            QMenu* nested = item->menu();
            // Plain items and separators have no menu, and a hidden item can't open one.
            if (!nested || !item->isVisible())
                continue;
            // Making the item active opens its nested menu; the events are then processed so that
            // it is visible and placed when the recursive call looks at it.
            popup.setActiveAction(item);
            QApplication::processEvents();
            WalkMenu(*nested, path + QStringLiteral(" > ") + item->text());
            // Closed before the next sibling opens, so each nested menu is checked with just its
            // own parents showing.
            nested->hide();
        }
    }

    /// Runs `open`, which shows a modal pop-up menu, and walks that menu before closing it.
    void WalkModalMenu(const std::function<void()>& open, const QString& path)
    {
        bool walked = false;
        // Queued before open() because that call blocks until the menu closes. The timer fires
        // inside the menu's own event loop, while the menu is showing.
        QTimer::singleShot(0, &Frame(), [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (popup) {
                walked = true;
                WalkMenu(*popup, path);
                // Ends the menu's event loop, which lets open() return.
                popup->close();
            }
        });
        open();
        EXPECT_TRUE(walked) << path.toStdString() << " did not open";
    }

    /// A tap and hold at `point` of `target`: the context menu request it makes.
    static void Hold(QWidget& target, const QPoint& point)
    {
        // Carries both the local point and the global one, where a context menu normally opens.
        // sendEvent delivers at once, so with a modal menu this returns after the menu has closed.
        QContextMenuEvent hold(QContextMenuEvent::Mouse, point, target.mapToGlobal(point));
        QApplication::sendEvent(&target, &hold);
    }

    static std::string Describe(const QRect& rect)
    {
        return QStringLiteral("%1,%2 %3x%4")
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height())
            .toStdString();
    }

    using Resources = testsupport::ScopedSlot<&SetResourceModule, &GetResourceModule>;
    // Members are built in this order and destroyed in reverse: the variant is set before the
    // device and the window exist, and the library outlives the slot that holds its module.
    testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> m_variant{BuildVariant::Handheld};
    ResourceLibrary m_library;
    std::unique_ptr<Resources> m_resources;
    Device m_device = handheldtest::MakeInstalledDevice(QStringLiteral("popups"));
    std::unique_ptr<HandheldApp> m_app;
    // Counts nested menus too. Each test gets a fresh fixture, so it starts from zero.
    int m_popupsSeen = 0;
};

TEST_F(HandheldPopups, EveryMenuOfTheMenuBarAndItsNestedMenusLieInsideTheScreen)
{
    QMenuBar* bar = Frame().WindowMenuBar();
    ASSERT_NE(bar, nullptr);
    for (QAction* button : bar->actions()) {
        ASSERT_NE(button->menu(), nullptr);
        bar->setActiveAction(button);
        QApplication::processEvents();
        WalkMenu(*button->menu(), button->text());
        button->menu()->hide();
    }
    // The six pop-ups and the nested menus of Edit, View, QNav and Reports at least.
    EXPECT_GT(m_popupsSeen, 12);
}

TEST_F(HandheldPopups, TheToolbarsDropDownsAndTheViewsMenusLieInsideTheScreen)
{
    CWrapFixedToolBar& toolbar = *Frame().MainToolBar();
    // Gives the drop-down the frame's own action for a command id.
    const auto lookup = [this](int id) { return Frame().CommandAction(id); };
    for (const int command : {ids::ID_NEW_RECORD, ids::ID_MARK_BILLED}) {
        WalkModalMenu([&] { OnToolbarDropDown(toolbar, command, lookup, &Frame()); },
                      QStringLiteral("drop-down of %1").arg(command));
    }
    // A tap and hold near the bottom right corner of the record list, and on the context
    // tree's first node.
    Frame().Splitter()->SetActivePane(1);
    QAbstractItemView* list = nullptr;
    for (QAbstractItemView* view : Frame().RecordList()->findChildren<QAbstractItemView*>()) {
        // A header is an item view as well, so it has to be excluded to find the list itself.
        if (view->isVisible() && !qobject_cast<QHeaderView*>(view))
            list = view;
    }
    ASSERT_NE(list, nullptr);
    // Three pixels in from the corner, so a menu opening down and to the right from here would
    // leave the screen on both sides unless it is moved.
    const QPoint corner(list->viewport()->width() - 3, list->viewport()->height() - 3);
    WalkModalMenu([&] { Hold(*list->viewport(), corner); }, QStringLiteral("record list menu"));
    auto* tree = dynamic_cast<CDataTreeView*>(Frame().Splitter()->GetPaneWnd(0));
    ASSERT_NE(tree, nullptr);
    // visualRect is in viewport coordinates, which is why the event below goes to the viewport and
    // not to the tree.
    const QRect root = tree->visualRect(tree->model()->index(0, 0));
    ASSERT_TRUE(root.isValid());
    WalkModalMenu([&] { Hold(*tree->viewport(), root.center()); },
                  QStringLiteral("context tree menu"));
}

} // namespace
