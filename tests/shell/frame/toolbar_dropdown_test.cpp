/*
 * Checks how a toolbar button's command maps to a drop-down menu, and how that menu is built,
 * placed and run. The fixture puts a menu, a toolbar and its bitmap into a resource module, then
 * shows a bar loaded from them. The main test clicks the arrow, and the bar's DropDown signal
 * carries the command to OnToolbarDropDown, which opens the menu. Zero-delay timers queued
 * beforehand inspect and close that popup.
 */
#include "shell/frame/toolbar_dropdown.h"

#include "shell/base/program_menu.h"
#include "shell/frame/wrap_fixed_toolbar.h"
#include "tests/shell/toolbar_test_support.h"
#include "tests/support/overlay_resource_module.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(ToolbarDropDown, MenusOfTheThreeButtons)
{
    EXPECT_EQ(DropDownMenuId(kNewRecordCommand), 129);
    EXPECT_EQ(DropDownMenuId(kMarkBilledCommand), 131);
    EXPECT_EQ(DropDownMenuId(kCopyToClipboardCommand), 132);
    EXPECT_EQ(DropDownMenuId(40001), 0);
    EXPECT_EQ(DropDownMenuId(0), 0);
}

constexpr int kTemplateCommand = 40021;

/// The main toolbar 128 with its new-record drop-down button, menu 129 and the images of
/// bitmap 172, in a window.
class MainToolbarDropDown : public testing::Test {
protected:
    MainToolbarDropDown()
    {
        m_module.AddMenu({129,
                          {{MenuItemResource::Kind::Popup,
                            0,
                            QStringLiteral("New"),
                            false,
                            {{MenuItemResource::Kind::Command,
                              kNewRecordCommand,
                              QStringLiteral("&Record"),
                              false,
                              {}},
                             {MenuItemResource::Kind::Command,
                              kTemplateCommand,
                              QStringLiteral("From &template"),
                              false,
                              {}}}}}});
        // The 0 is a separator, which uses up no image: the record command gets the first cell of
        // the strip, red, and the template command the second, blue.
        m_module.AddToolbar({128, 16, 16, {kNewRecordCommand, 0, kTemplateCommand}});
        m_module.AddBitmap(172, Strip({0xFFFF0000, 0xFF0000FF}));
        m_bar.move(40, 30);
        m_bar.LoadToolBar(128, m_commands.Lookup());
        m_bar.SetButtonDropDown(kNewRecordCommand);
        m_bar.resize(200, 26);
        m_bar.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_bar));
    }

    OverlayResourceModule m_module;
    TestCommands m_commands{kNewRecordCommand, kTemplateCommand};
    CWrapFixedToolBar m_bar;
};

TEST_F(MainToolbarDropDown, MenuShowsTheToolbarImages)
{
    const auto menu = CreateDropDownMenu(kNewRecordCommand, m_commands.Lookup(), &m_bar);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->parentWidget(), &m_bar);
    const QImage image = menu->FindCommand(kTemplateCommand)->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(image.pixel(0, 0), 0xFF0000FFu);

    EXPECT_EQ(CreateDropDownMenu(40001, m_commands.Lookup(), &m_bar), nullptr);
    EXPECT_NE(CreateDropDownMenu(kMarkBilledCommand, m_commands.Lookup(), &m_bar), nullptr);
}

TEST_F(MainToolbarDropDown, ArrowOpensTheFirstPopUpBelowTheButton)
{
    // The button starts inside the 2-pixel border and is 22 high, so its lower edge is at y 24;
    // the menu opens one pixel further down, at y 25.
    const QPoint corner = m_bar.mapToGlobal(QPoint(2, 2 + 22));
    EXPECT_EQ(DropDownMenuPosition(m_bar, kNewRecordCommand), corner + QPoint(0, 1));

    QObject::connect(&m_bar, &CWrapFixedToolBar::DropDown, &m_bar, [this](int command) {
        EXPECT_EQ(OnToolbarDropDown(m_bar, command, m_commands.Lookup(), &m_bar), 0);
    });
    // The menu lives only while it is shown.
    bool shown = false;
    QPoint shownAt;
    QAction* secondItem = nullptr;
    // Must be queued before the click. The click returns only once the menu has closed, so the
    // popup can be inspected only from the event loop that runs meanwhile.
    QTimer::singleShot(0, [&] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = true;
            shownAt = popup->pos();
            secondItem = popup->actions().value(1);
            EXPECT_TRUE(m_bar.GetButton(0)->isDown());
            popup->close();
        }
    });
    // The drop-down button is 35 wide and its arrow part begins at x 23, so x 30 hits the arrow.
    QTest::mouseClick(m_bar.GetButton(0), Qt::LeftButton, {}, QPoint(30, 10));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shownAt, corner + QPoint(0, 1));
    // The menu holds the command's own action, not a copy, so the pointer can be compared after
    // the popup is gone.
    EXPECT_EQ(secondItem, m_commands(kTemplateCommand));
    EXPECT_FALSE(m_bar.GetButton(0)->isDown());
}

TEST_F(MainToolbarDropDown, OtherButtonsAreIgnored)
{
    bool popupShown = false;
    // Closes a popup opened by mistake, which would otherwise block the call below.
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popupShown = true;
            popup->close();
        }
    });
    EXPECT_EQ(OnToolbarDropDown(m_bar, kTemplateCommand, m_commands.Lookup(), &m_bar), 0);
    // With no menu there was no event loop to run the timer; it has to fire here, while the
    // captured local still exists.
    QTest::qWait(10);
    EXPECT_FALSE(popupShown);
}

} // namespace
