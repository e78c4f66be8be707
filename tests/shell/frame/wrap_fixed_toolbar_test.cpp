/*
 * Checks the toolbar widget as a whole: loading from resources, wrapping in a window, drop-down
 * arrows, images, editing and saved state. The fixture supplies toolbar 900 and its three image
 * strips, together with actions for four of the five commands. Most tests show the bar in a window
 * and compare its rows, item rectangles and signals. Indices count separators as items, while
 * images are numbered by buttons alone, and many of the expected values rest on that difference.
 */
#include "shell/frame/wrap_fixed_toolbar.h"

#include "shell/frame/toolbar_painting.h"
#include "tests/shell/toolbar_test_support.h"
#include "tests/support/overlay_resource_module.h"
#include "tests/support/test_environment.h"

#include <QDir>

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// No colour occurs twice in the three lists, so a single pixel identifies both the strip and the
// cell. There is one cell for each button and none for the separators.
const QList<QRgb> kNormalCells = {0xFFFF0000, 0xFF0000FF, 0xFF000000, 0xFFFFFF00, 0xFF00FFFF};
const QList<QRgb> kHotCells = {0xFFFF8080, 0xFF8080FF, 0xFF404040, 0xFFFFFF80, 0xFF80FFFF};
const QList<QRgb> kDisabledCells = {0xFF101010, 0xFF202020, 0xFF303030, 0xFF505050, 0xFF606060};

/// Toolbar 900: five buttons in groups of two, two and one, with images 901 (normal), 902 (hot)
/// and 903 (disabled); the registry has no action for the last button, 1005.
class ToolbarFixture : public testing::Test {
protected:
    ToolbarFixture()
    {
        // Each 0 is a separator, so the bar has seven items and command 1005 is item 6.
        m_module.AddToolbar({900, 16, 16, {1001, 1002, 0, 1003, 1004, 0, 1005}});
        m_module.AddBitmap(901, Strip(kNormalCells));
        m_module.AddBitmap(902, Strip(kHotCells));
        m_module.AddBitmap(903, Strip(kDisabledCells));
    }

    /// The bar in a window, above a filler, as a frame holds it.
    CWrapFixedToolBar* ShowInWindow(int width)
    {
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Adding the bar to the layout makes it a child of m_window, which deletes it.
        auto* bar = new CWrapFixedToolBar;
        EXPECT_TRUE(bar->LoadToolBar(900, m_commands.Lookup()));
        layout->addWidget(bar);
        // The stretch takes the spare height, so the bar's height is the one it asks for.
        layout->addStretch(1);
        m_window.resize(width, 200);
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        return bar;
    }

    void ResizeWindow(int width)
    {
        m_window.resize(width, 200);
        // Lets the event loop deliver the resize and any new layout that follows from the bar's
        // changed height.
        QTest::qWait(20);
    }

    OverlayResourceModule m_module;
    TestCommands m_commands{1001, 1002, 1003, 1004};
    // Declared last and so destroyed first: the bar is gone before the actions its buttons show.
    QWidget m_window;
};

TEST_F(ToolbarFixture, ButtonsShowTheCommandActions)
{
    CWrapFixedToolBar* bar = ShowInWindow(300);
    ASSERT_EQ(bar->GetButtonCount(), 7);
    // A separator has command 0 and no button widget.
    EXPECT_EQ(bar->GetItemID(2), 0);
    EXPECT_EQ(bar->GetButton(2), nullptr);
    EXPECT_EQ(bar->GetButton(0)->defaultAction(), m_commands(1001));
    EXPECT_EQ(bar->CommandToIndex(1004), 4);
    EXPECT_FALSE(bar->GetButton(6)->isEnabled()); // nobody handles 1005

    QSignalSpy triggered(m_commands(1003), &QAction::triggered);
    QTest::mouseClick(bar->GetButton(3), Qt::LeftButton);
    EXPECT_EQ(triggered.size(), 1);

    m_commands(1004)->setEnabled(false);
    EXPECT_FALSE(bar->GetButton(4)->isEnabled());

    // A failed load leaves the buttons already there in place.
    EXPECT_FALSE(bar->LoadToolBar(999, m_commands.Lookup()));
    EXPECT_EQ(bar->GetButtonCount(), 7);
}

TEST_F(ToolbarFixture, NarrowWindowWrapsAtTheLastSeparatorThatFits)
{
    // One row: 5 buttons of 23 and 2 separators of 8 inside 2-pixel borders.
    CWrapFixedToolBar* bar = ShowInWindow(300);
    EXPECT_EQ(bar->GetRowCount(), 1);
    EXPECT_EQ(bar->height(), 26);
    EXPECT_EQ(bar->sizeHint(), QSize(135, 26));
    // Border 2, two buttons of 23 and a separator of 8 put this item at x 56.
    EXPECT_EQ(bar->GetItemRect(3), QRect(56, 2, 23, 22));

    // Inside the borders 96 pixels remain. The fourth button would end at 100, so the row breaks
    // at separator 2. The rest takes 23 + 23 + 8 + 23 = 77 and fits, so separator 5 does not
    // break.
    ResizeWindow(100);
    EXPECT_EQ(bar->GetRowCount(), 2);
    EXPECT_TRUE(bar->IsWrapped(2));
    EXPECT_FALSE(bar->IsWrapped(5));
    // The second row starts below the first and the separator's gap.
    EXPECT_EQ(bar->GetItemRect(3), QRect(2, 32, 23, 22));
    EXPECT_EQ(bar->GetButton(3)->geometry(), QRect(2, 32, 23, 22));
    // Border, row, gap, row, border: 2 + 22 + 8 + 22 + 2.
    EXPECT_EQ(bar->height(), 56);
    EXPECT_EQ(bar->heightForWidth(100), 56);

    // Widening has to clear the earlier break, not just add new ones.
    ResizeWindow(300);
    EXPECT_EQ(bar->GetRowCount(), 1);
    EXPECT_FALSE(bar->IsWrapped(2));
    EXPECT_EQ(bar->height(), 26);
}

TEST_F(ToolbarFixture, DropDownArrowReportsInsteadOfRunningTheCommand)
{
    CWrapFixedToolBar* bar = ShowInWindow(300);
    // Fails for a command that is not on the bar.
    EXPECT_FALSE(bar->SetButtonDropDown(4242));
    ASSERT_TRUE(bar->SetButtonDropDown(1001));
    // The arrow adds 12 pixels to the button's 23, which moves the next one to 2 + 35 = 37.
    EXPECT_EQ(bar->GetItemRect(0), QRect(2, 2, 35, 22));
    EXPECT_EQ(bar->GetItemRect(1), QRect(37, 2, 23, 22));

    QSignalSpy dropDowns(bar, &CWrapFixedToolBar::DropDown);
    QSignalSpy triggered(m_commands(1001), &QAction::triggered);
    // x 30 is in the arrow part, which starts at 23; the click at x 10 further down hits the
    // command part.
    QTest::mouseClick(bar->GetButton(0), Qt::LeftButton, {}, QPoint(30, 10));
    ASSERT_EQ(dropDowns.size(), 1);
    EXPECT_EQ(dropDowns[0][0].toInt(), 1001);
    EXPECT_EQ(triggered.size(), 0);
    EXPECT_FALSE(bar->GetButton(0)->isDown());

    QTest::mouseClick(bar->GetButton(0), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(triggered.size(), 1);
    EXPECT_EQ(dropDowns.size(), 1);

    m_commands(1001)->setEnabled(false);
    QTest::mouseClick(bar->GetButton(0), Qt::LeftButton, {}, QPoint(30, 10));
    // The count stays at 1: a disabled button does not report its arrow either.
    EXPECT_EQ(dropDowns.size(), 1);
}

TEST_F(ToolbarFixture, IconsHoldTheThreeStrips)
{
    const QList<QIcon> icons =
        CreateToolbarIcons(901, 902, 903, QSize(16, 16), 5, kStripTransparent);
    ASSERT_EQ(icons.size(), 5);
    // Converting to ARGB32 makes pixels comparable with the cell constants, alpha included,
    // whatever format the pixmap has.
    const auto pixel = [&icons](int index, QIcon::Mode mode, int x, int y) {
        return icons[index]
            .pixmap(16, 16, mode)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32)
            .pixel(x, y);
    };
    EXPECT_EQ(pixel(1, QIcon::Normal, 0, 0), kNormalCells[1]);
    EXPECT_EQ(pixel(1, QIcon::Active, 0, 0), kHotCells[1]);
    EXPECT_EQ(pixel(1, QIcon::Disabled, 0, 0), kDisabledCells[1]);
    // Pixels in the transparent colour passed to CreateToolbarIcons come out with alpha 0.
    EXPECT_EQ(qAlpha(pixel(4, QIcon::Normal, 7, 7)), 0);

    // Strip id 0 and an id with no bitmap have the same result: the icon gets no pixmap for that
    // mode.
    const QList<QIcon> normalOnly =
        CreateToolbarIcons(901, 0, 999, QSize(16, 16), 5, kStripTransparent);
    ASSERT_EQ(normalOnly.size(), 5);
    EXPECT_TRUE(normalOnly[0].availableSizes(QIcon::Active).isEmpty());
    EXPECT_TRUE(normalOnly[0].availableSizes(QIcon::Disabled).isEmpty());

    // The normal strip is required; without it the list is empty even though the hot and disabled
    // strips exist.
    EXPECT_TRUE(CreateToolbarIcons(999, 902, 903, QSize(16, 16), 5, kStripTransparent).isEmpty());
}

TEST_F(ToolbarFixture, ButtonsDrawTheImagesOfTheirIndex)
{
    CWrapFixedToolBar* bar = ShowInWindow(300);
    bar->SetImages(CreateToolbarIcons(901, 902, 903, QSize(16, 16), 5, kStripTransparent));
    QImage shot = bar->grab().toImage();
    // The separator takes no image: the button after it shows the third.
    EXPECT_EQ(shot.pixel(bar->GetItemRect(3).topLeft() + QPoint(3, 3)), kNormalCells[2]);
    // Item 6 is the fifth button and takes the fifth cell. It has no action and is disabled, so
    // the cell comes from the disabled strip. The offset 3, 3 is the top left of a centred
    // 16-pixel image.
    EXPECT_EQ(shot.pixel(bar->GetItemRect(6).topLeft() + QPoint(3, 3)), kDisabledCells[4]);
    const QRect separator = bar->GetItemRect(2);
    EXPECT_EQ(shot.pixel(separator.x() + 4, separator.y() + 10),
              bar->palette().color(QPalette::Dark).rgb());

    bar->SetImages(CreateToolbarIcons(901, 902, 0, QSize(16, 16), 5, kStripTransparent));
    shot = bar->grab().toImage();
    // With no disabled strip the disabled button shows no image, only the button colour.
    EXPECT_EQ(shot.pixel(bar->GetItemRect(6).topLeft() + QPoint(3, 3)),
              bar->palette().color(QPalette::Button).rgb());
}

TEST_F(ToolbarFixture, OnlyACommittedLayoutChangesTheRows)
{
    CWrapFixedToolBar bar;
    ASSERT_TRUE(bar.LoadToolBar(900, m_commands.Lookup()));
    bar.SetFixedSizeStyle(false);
    // The longer second row decides the width: 77 plus the borders is 81. Without LM_COMMIT the
    // size is only reported, and the bar keeps its single row.
    EXPECT_EQ(bar.CalcDynamicLayout(100, LM_HORZ), QSize(81, 56));
    EXPECT_EQ(bar.GetRowCount(), 1);
    EXPECT_EQ(bar.CalcDynamicLayout(100, LM_HORZ | LM_COMMIT), QSize(81, 56));
    EXPECT_EQ(bar.GetRowCount(), 2);
    EXPECT_EQ(bar.GetButton(3)->geometry(), QRect(2, 32, 23, 22));
    // A bar of fixed size keeps its rows, whatever is asked.
    bar.SetFixedSizeStyle(true);
    EXPECT_EQ(bar.CalcDynamicLayout(-1, LM_HORZDOCK | LM_COMMIT), QSize(81, 56));
    // Stretched horizontally, the fixed-size bar fills the length but keeps the height of its two
    // rows.
    EXPECT_EQ(bar.CalcFixedLayout(true, true), QSize(32767, 56));
}

TEST_F(ToolbarFixture, HiddenAndDeletedButtonsTakeNoRoom)
{
    CWrapFixedToolBar* bar = ShowInWindow(300);
    bar->HideButton(1, true);
    EXPECT_TRUE(bar->GetItemRect(1).isEmpty());
    // Hiding item 1 takes away its 23 pixels, from 56 to 33, while the indices of the later items
    // stay the same.
    EXPECT_EQ(bar->GetItemRect(3), QRect(33, 2, 23, 22));
    bar->HideButton(1, false);
    EXPECT_EQ(bar->GetItemRect(3), QRect(56, 2, 23, 22));

    // As the QuickNav bar drops a button and the separator before it.
    bar->DeleteButton(6);
    // Deleting from the end keeps index 5 on the separator that stood before the last button.
    bar->DeleteButton(5);
    EXPECT_EQ(bar->GetButtonCount(), 5);
    EXPECT_EQ(bar->CommandToIndex(1005), -1);
    // The 8-pixel separator and the 23-pixel button are gone: 135 - 31 = 104.
    EXPECT_EQ(bar->sizeHint(), QSize(104, 26));
}

TEST_F(ToolbarFixture, ArrangementKeepsImagesActionsAndDropDowns)
{
    CWrapFixedToolBar* bar = ShowInWindow(300);
    ASSERT_TRUE(bar->SetButtonDropDown(1003));
    const ToolbarButtons loaded = bar->GetButtons();
    ASSERT_EQ(loaded.size(), 7);
    // The image index is 2 although the item index is 3, because the separator has no image. The
    // true is the drop-down flag set above.
    EXPECT_EQ(loaded[3], (ToolbarButtonInfo{2, 1003, true, {}}));
    EXPECT_TRUE(loaded[5].IsSeparator());

    // Each entry carries its image, command and drop-down flag, so the buttons can be reordered or
    // left out without loading the toolbar again.
    bar->SetButtons({loaded[6], loaded[2], loaded[3]});
    ASSERT_EQ(bar->GetButtonCount(), 3);
    EXPECT_FALSE(bar->GetButton(0)->isEnabled()); // 1005 still has no action
    EXPECT_EQ(bar->GetButton(2)->defaultAction(), m_commands(1003));
    EXPECT_EQ(bar->GetItemRect(2).width(), bar->GetItemRect(0).width() + kDropDownArrowWidth);
    EXPECT_EQ(bar->GetButtons(), (ToolbarButtons{loaded[6], loaded[2], loaded[3]}));

    QSignalSpy dropDown(bar, &CWrapFixedToolBar::DropDown);
    const QRect arrow = bar->GetItemRect(2);
    // Three pixels from the right edge is within the 12-pixel arrow. The click shows that the
    // arrow still works after the rearrangement.
    QTest::mouseClick(bar->GetButton(2), Qt::LeftButton, {},
                      QPoint(arrow.width() - 3, arrow.height() / 2));
    EXPECT_EQ(dropDown.size(), 1);
}

TEST_F(ToolbarFixture, StateComesBackFromTheRegistryAndDamageKeepsTheButtons)
{
    CWrapFixedToolBar* bar = ShowInWindow(300);
    const ToolbarButtons loaded = bar->GetButtons();
    RegistryStore store(QDir(testenv::scratchDir("toolbar-state")).filePath("user.ini"));
    const RegistryPath key = RegistryPath::Parse(QStringLiteral("Software\\Test\\Bar"));
    const QString value = QStringLiteral("Button Options");
    // Nothing has been saved under this key yet, so there is nothing to restore.
    EXPECT_FALSE(bar->RestoreState(store, key, value, loaded));

    bar->SetButtons({loaded[4], loaded[0]});
    ASSERT_TRUE(bar->SaveState(store, key, value));
    // Puts the full set back first, so that the next check can pass only if RestoreState really
    // changes the bar.
    bar->SetButtons(loaded);
    ASSERT_TRUE(bar->RestoreState(store, key, value, loaded));
    EXPECT_EQ(bar->GetButtons(), (ToolbarButtons{loaded[4], loaded[0]}));

    // A button the resource no longer has: the bar stays as it is.
    ASSERT_TRUE(bar->SaveState(store, key, value));
    // The saved state also names loaded[4], which this list lacks. The whole state is refused
    // rather than restored in part.
    EXPECT_FALSE(bar->RestoreState(store, key, value, {loaded[0]}));
    EXPECT_EQ(bar->GetButtonCount(), 2);
    // Replaces the saved value with five bytes that RestoreState must refuse, again without
    // touching the buttons.
    ASSERT_TRUE(store.WriteBinary(key, value, QByteArray("HLTB\x01")));
    EXPECT_FALSE(bar->RestoreState(store, key, value, loaded));
    EXPECT_EQ(bar->GetButtons(), (ToolbarButtons{loaded[4], loaded[0]}));
}

} // namespace
