/*
 * Checks the program's menu from three sides: the colours it derives from the application's
 * highlight, the way it draws and steps through its items, and how it is filled from menu, toolbar
 * and bitmap resources. The first two change the style and palette of the whole application, so
 * their fixture puts both back. The resource tests supply small resources of their own and compare
 * the items with the actions of m_commands.
 */
#include "shell/base/program_menu.h"

#include "tests/shell/menu_items.h"
#include "tests/shell/toolbar_test_support.h"
#include "tests/support/overlay_resource_module.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

/// Runs a test under a chosen application style and highlight colour, and puts both back.
class ApplicationLook : public testing::Test {
protected:
    void SetUp() override
    {
        // The name is kept and not the style object, because setting another style deletes the
        // current one.
        m_style = QApplication::style()->name();
        m_palette = QApplication::palette();
    }
    void TearDown() override
    {
        QApplication::setStyle(m_style);
        // The palette comes after the style, since a change of style can replace the palette.
        QApplication::setPalette(m_palette);
    }
    static void Use(const char* style, const QColor& highlight)
    {
        QApplication::setStyle(QString::fromLatin1(style));
        // Read after the style is set, so only the highlight differs from what that style runs
        // with.
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Highlight, highlight);
        QApplication::setPalette(palette);
    }

private:
    QString m_style;
    QPalette m_palette;
};

using XPMenuColors = ApplicationLook;

TEST_F(XPMenuColors, ClassicLookLightensTheHighlightMore)
{
    Use("Windows", QColor(0, 84, 227));
    EXPECT_FALSE(COfficeXPMenu::IsXPStyle());
    EXPECT_EQ(COfficeXPMenu::GetXPHighlightColor(), QColor(0, 84, 227));
    // The hot figures equal a lightening by 850 thousandths: 0 becomes 216.75, cut to 216. The
    // checked ones equal the same step applied to the hot colour: 216 + 39 x 0.85 = 249.15, cut to
    // 249.
    EXPECT_EQ(COfficeXPMenu::GetXPHotColor(), QColor(216, 229, 250));
    EXPECT_EQ(COfficeXPMenu::GetXPPressedColor(), QColor(153, 186, 243));
    EXPECT_EQ(COfficeXPMenu::GetXPCheckedColor(), QColor(249, 251, 254));
    EXPECT_GT(COfficeXPMenu::GetXPCheckedColor().lightness(),
              COfficeXPMenu::GetXPHotColor().lightness());
}

TEST_F(XPMenuColors, ThemedLook)
{
    Use("Fusion", QColor(0, 84, 227));
    EXPECT_TRUE(COfficeXPMenu::IsXPStyle());
    // Here the hot figures fit 700 thousandths and the pressed ones 500: 0 becomes 178.5 and
    // 127.5, cut to 178 and 127. The checked colour again fits a second step from the hot one: 178
    // + 77 x 0.7 = 231.9, cut to 231.
    EXPECT_EQ(COfficeXPMenu::GetXPHotColor(), QColor(178, 203, 246));
    EXPECT_EQ(COfficeXPMenu::GetXPPressedColor(), QColor(127, 169, 241));
    EXPECT_EQ(COfficeXPMenu::GetXPCheckedColor(), QColor(231, 239, 252));
}

TEST(ColorLightening, TruncatesEachPart)
{
    // Each part moves towards 255 by the given thousandths of its distance: 250 + 5 x 0.7 = 253.5,
    // cut to 253. A full 1000 gives white and 0 changes nothing.
    EXPECT_EQ(LightenColor(QColor(0, 250, 255), 700), QColor(178, 253, 255));
    EXPECT_EQ(LightenColor(QColor(10, 20, 30), 1000), QColor(255, 255, 255));
    EXPECT_EQ(LightenColor(QColor(10, 20, 30), 0), QColor(10, 20, 30));
}

using XPMenuBehaviour = ApplicationLook;

TEST_F(XPMenuBehaviour, DisabledItemsAreNeverHighlighted)
{
    // The classic look alone would let the keyboard stop on a disabled item.
    Use("Windows", QColor(0, 84, 227));
    COfficeXPMenu menu;
    QAction* first = menu.addAction(QStringLiteral("First"));
    QAction* disabled = menu.addAction(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    QAction* last = menu.addAction(QStringLiteral("Last"));
    menu.popup(QPoint(10, 10));
    // The key press below needs a menu that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    menu.setActiveAction(first);
    QTest::keyClick(&menu, Qt::Key_Down);
    // One press of Down from the first item must pass over the disabled one.
    EXPECT_EQ(menu.activeAction(), last);
    EXPECT_EQ(menu.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &menu), 16);
    menu.close();
}

/// Pixels of `colour` in the image column (the left 30 pixels) of `item` in `image`.
int PixelsInImageColumn(const QImage& image, const QRect& item, const QColor& colour)
{
    int count = 0;
    // bottom() is the last row inside the rectangle, hence the <=, while the 30 columns are
    // counted with an open end. Colours must match exactly, so blended edge pixels do not count.
    for (int y = item.top(); y <= item.bottom(); ++y) {
        for (int x = item.left(); x < item.left() + 30; ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return count;
}

TEST_F(XPMenuBehaviour, ACheckedItemWithAnImageShowsItOnAFramedButton)
{
    for (const char* look : {"Fusion", "Windows"}) {
        SCOPED_TRACE(look);
        const QColor highlight(0, 84, 227);
        Use(look, highlight);
        QPixmap image(16, 16);
        image.fill(Qt::red);
        COfficeXPMenu menu;
        QAction* checked = menu.addAction(QIcon(image), QStringLiteral("Checked"));
        checked->setCheckable(true);
        checked->setChecked(true);
        QAction* unchecked = menu.addAction(QIcon(image), QStringLiteral("Unchecked"));
        unchecked->setCheckable(true);
        // The menu is never popped up, so it gets its size here, before it is drawn into an image
        // and its item rectangles are read.
        menu.adjustSize();
        const QImage shown = menu.grab().toImage();
        const QRect checkedItem = menu.actionGeometry(checked);
        // A one-pixel frame round the 16 by 16 image has at least 68 pixels, those of an 18 by 18
        // outline. Two of its sides make 36, so more than 40 cannot come from two such sides
        // alone.
        EXPECT_GT(PixelsInImageColumn(shown, checkedItem, highlight), 40);
        EXPECT_GT(PixelsInImageColumn(shown, checkedItem, COfficeXPMenu::GetXPCheckedColor()), 0);
        // The item without a check mark shows no highlight at all, so the frame belongs to the
        // checked state and not to having an image.
        EXPECT_EQ(PixelsInImageColumn(shown, menu.actionGeometry(unchecked), highlight), 0);
        // The image itself still shows on its button.
        EXPECT_EQ(PixelsInImageColumn(shown, checkedItem, Qt::red), 16 * 16);
    }
}

class XPMenuResources : public testing::Test {
protected:
    XPMenuResources()
    {
        // The numbers overlap only in part, on purpose of the checks below: 1004 is in the menu
        // but not on the toolbar, 1005 is on the toolbar but not in the menu, and 1006 is in the
        // menu without an action in m_commands. The 0 on the toolbar is a separator, so its four
        // buttons match the four images of the strip.
        m_module.AddMenu(
            {950,
             {Popup("&New", {Command(1001, "&Time"), kSeparator, Command(1006, "&Expense"),
                             Popup("&More", {Command(1003, "Mor&e"), Command(1002, "&Other")})}),
              Command(1004, "&Top")}});
        m_module.AddToolbar({900, 16, 16, {1001, 1002, 0, 1003, 1005}});
        m_module.AddBitmap(901, Strip({0xFFFF0000, 0xFF0000FF, 0xFF000000, 0xFFFFFF00}));
    }

    OverlayResourceModule m_module;
    TestCommands m_commands{1001, 1002, 1003, 1004};
};

TEST_F(XPMenuResources, ItemsShowTheCommandActionsUnderTheMenusOwnTexts)
{
    // Set before the menu is loaded, so that LoadMenu meets an action that already has a text.
    m_commands(1002)->setText(QStringLiteral("Registry text\tCtrl+K"));
    COfficeXPMenu menu;
    ASSERT_TRUE(menu.LoadMenu(950, m_commands.Lookup()));

    QMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(menu.GetSubMenu(1), nullptr); // a command, not a pop-up
    EXPECT_EQ(menu.GetSubMenu(2), nullptr);
    const QList<QAction*> items = popup->actions();
    ASSERT_EQ(items.size(), 4);
    // The same object, not a copy: an action without a text is put into the menu itself and takes
    // the menu's text.
    EXPECT_EQ(items[0], m_commands(1001));
    EXPECT_EQ(items[0]->text(), QStringLiteral("&Time")); // had no text of its own
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), QStringLiteral("&Expense"));
    EXPECT_FALSE(items[2]->isEnabled()); // nobody handles 1006
    ASSERT_NE(items[3]->menu(), nullptr);
    // 1002's action carries another menu's text: this menu shows its own, with the command's
    // keys, on an item that follows the command's state and chooses the command.
    QAction* other = items[3]->menu()->actions().value(1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->text(), QStringLiteral("&Other\tCtrl+K"));
    EXPECT_EQ(m_commands(1002)->text(), QStringLiteral("Registry text\tCtrl+K"));
    m_commands(1002)->setEnabled(false);
    EXPECT_FALSE(other->isEnabled());
    m_commands(1002)->setEnabled(true);
    m_commands(1002)->setCheckable(true);
    m_commands(1002)->setChecked(true);
    EXPECT_TRUE(other->isEnabled());
    EXPECT_TRUE(other->isChecked());
    QSignalSpy chosen(m_commands(1002), &QAction::triggered);
    // Choosing the item triggers the command's action once. That action is checkable and was
    // checked, so the trigger unchecks it, and the item follows.
    other->trigger();
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_FALSE(other->isChecked());

    // The search goes down into nested pop-ups and returns the item this menu shows, which for
    // 1002 is not the command's own action.
    EXPECT_EQ(menu.FindCommand(1002), other);
    EXPECT_EQ(menu.FindCommand(1004), m_commands(1004));
    EXPECT_EQ(menu.FindCommand(1006), items[2]);
    EXPECT_EQ(menu.FindCommand(1005), nullptr);
}

TEST_F(XPMenuResources, MissingMenuLoadsNothing)
{
    COfficeXPMenu menu;
    EXPECT_FALSE(menu.LoadMenu(951, m_commands.Lookup()));
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(XPMenuResources, ItemsTakeTheImagesOfTheirToolbarButtons)
{
    COfficeXPMenu menu;
    ASSERT_TRUE(menu.LoadMenu(950, m_commands.Lookup()));
    ASSERT_TRUE(menu.LoadToolbarImages(900, 901, 4, QColor(0, 255, 0)));

    const auto colourAt = [](const QAction* action, int x, int y) {
        // Converted to one known format, so that the pixel compares directly with a 0xAARRGGBB
        // value.
        return action->icon()
            .pixmap(16, 16)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32)
            .pixel(x, y);
    };
    EXPECT_EQ(colourAt(m_commands(1001), 0, 0), 0xFFFF0000u);
    EXPECT_EQ(colourAt(m_commands(1002), 0, 0), 0xFF0000FFu);
    // The separator has no image: the button after it shows the third one.
    EXPECT_EQ(colourAt(m_commands(1003), 0, 0), 0xFF000000u);
    // A point inside the image is fully transparent, so the icon does not come out as a solid
    // square.
    EXPECT_EQ(qAlpha(colourAt(m_commands(1003), 7, 7)), 0);
    EXPECT_TRUE(m_commands(1004)->icon().isNull()); // not on the toolbar
    EXPECT_TRUE(menu.FindCommand(1006)->icon().isNull());
}

TEST_F(XPMenuResources, ImagesNeedTheToolbarAndTheBitmap)
{
    COfficeXPMenu menu;
    ASSERT_TRUE(menu.LoadMenu(950, m_commands.Lookup()));
    // Each call lacks just one of the two resources. The icon is checked after both, so a failed
    // load must not have set images on the way.
    EXPECT_FALSE(menu.LoadToolbarImages(999, 901, 4, QColor(0, 255, 0)));
    EXPECT_FALSE(menu.LoadToolbarImages(900, 999, 4, QColor(0, 255, 0)));
    EXPECT_TRUE(m_commands(1001)->icon().isNull());
}

} // namespace
