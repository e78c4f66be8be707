/*
 * Checks the desktop resource module against fixed tables of ids: menus, toolbars, button strips,
 * image lists, sort marks and icons. The fixture loads the library for each test and keeps a
 * pointer to its module, from which the tests read. Menus are trees, so recursive helpers flatten
 * them to command ids or texts, which are compared with the tables. Pictures are judged by
 * counting the pixels that differ from the mask colour, per cell or per row.
 */
#include "platform/resource_library.h"
#include "tests/support/qt_print.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Compared with the whole 32-bit value from pixel(), alpha included, so background must be fully
// opaque pure green. A green value off by one already counts as ink.
constexpr QRgb kMaskColour = 0xFF00FF00;

// Default keys of the two keyboard contexts: each command must sit in a top-level pop-up of
// its context's menu, or a saved key for it is dropped at the next start.
const QList<int> kMainKeyCommands = {40003, 40021, 32859, 40067, 114,   40111, 40112, 40113,
                                     101,   102,   32847, 32848, 40025, 40026, 40005, 32846};
const QList<int> kReportsKeyCommands = {32859, 40067, 32868, 32864, 32865, 32909,
                                        32910, 32919, 32914, 32915, 32916, 32912};

// The main window's command table: commands of the frame, the record list and the context
// tree, which the "Main" menu offers. Left out on purpose: the framework's file, print and
// print-preview commands, the commands without effect (104, 40007, 1044), the refresh posted
// after a synchronisation (1045) and the tray's restore (40006, in the tray menu).
const QList<int> kMainMenuCommands = {
    101,   102,   103,   114,   115,   32793, 32804, 32806, 32807, 32808, 32810, 32817, 32818,
    32819, 32821, 32825, 32832, 32834, 32835, 32836, 32837, 32838, 32839, 32840, 32841, 32842,
    32843, 32844, 32845, 32846, 32847, 32848, 32851, 32859, 32861, 32866, 32869, 32873, 32874,
    32876, 32877, 32879, 32880, 32881, 32882, 32884, 32885, 32886, 32887, 32888, 32889, 32890,
    32898, 32899, 32900, 32901, 32902, 32903, 32904, 32905, 32907, 32908, 32927, 32929, 32931,
    32932, 32933, 32934, 32935, 32936, 32937, 32938, 32939, 32940, 32941, 32943, 32944, 40001,
    40002, 40003, 40004, 40005, 40008, 40009, 40011, 40012, 40014, 40019, 40020, 40021, 40022,
    40023, 40025, 40026, 40052, 40055, 40058, 40066, 40067, 40068, 40069, 40070, 40077, 40079,
    40081, 40089, 40091, 40094, 40095, 40096, 40097, 40100, 40102, 40109, 40111, 40112, 40113,
    40119, 40122, 40132, 40134, 40135, 40144, 40146, 59392, 59393};

// The HTML report view's commands and closing the report, which the "Reports" menu offers.
const QList<int> kReportMenuCommands = {32851, 32854, 32855, 32856, 32857, 32858, 32859, 32860,
                                        32861, 32864, 32865, 32868, 32909, 32910, 32911, 32912,
                                        32913, 32914, 32915, 32916, 32917, 32918, 32919, 40067};

// Appends command ids in menu order, descending into nested pop-ups. `out` is not cleared, so
// categoryCommands can gather several pop-ups in one list. Repeated ids are kept, which
// NoMenuHoldsACommandTwice depends on.
void collectCommands(const QList<MenuItemResource>& items, QList<int>& out)
{
    for (const auto& item : items) {
        if (item.kind == MenuItemResource::Kind::Command) {
            out << item.commandId;
        } else if (item.kind == MenuItemResource::Kind::Popup) {
            collectCommands(item.items, out);
        }
    }
}

/// The commands the keyboard manager sees: those inside the menu's top-level pop-ups.
QSet<int> categoryCommands(const MenuResource& menu)
{
    QList<int> commands;
    // A command placed directly on the top level is passed over. With items [pop-up{101, 102},
    // command 103] the result is {101, 102}.
    for (const auto& item : menu.items) {
        if (item.kind == MenuItemResource::Kind::Popup) {
            collectCommands(item.items, commands);
        }
    }
    return QSet<int>(commands.begin(), commands.end());
}

// Counts the pixels of `area` that are not background. The area must lie inside the image, because
// pixel() has no defined result outside it; callers assert the image's size first or derive the
// area from the image.
int inkPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence `<=`:
    // QRect(16, 0, 16, 16) covers x 16 to 31.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += image.pixel(x, y) != kMaskColour;
        }
    }
    return count;
}

class DesktopResourcesTest : public testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so the tests use `module`
    // without checking it for null.
    void SetUp() override
    {
        ASSERT_TRUE(library.Load()) << library.ErrorString().toStdString();
        module = library.Module();
    }

    // EXPECT is used because ASSERT returns without a value and cannot stand in a function with a
    // result. A missing menu fails the test but still yields a valid reference, to an empty menu;
    // callers that need first() check for emptiness beforehand.
    const MenuResource& menu(int id)
    {
        const MenuResource* found = module->LoadMenu(id);
        EXPECT_NE(found, nullptr) << "menu " << id;
        static const MenuResource empty;
        return found ? *found : empty;
    }

    ResourceLibrary library;
    const ResourceModule* module = nullptr;
};

// One toolbar with its three strips, one bitmap id per button state. `images` counts buttons
// without separators and so fixes the strip width: 35 images of 16 pixels give 560.
struct StripCase {
    int toolbar;
    int normal, hot, disabled;
    int images;
};

const StripCase kStrips[] = {
    {128, 172, 175, 178, 35},
    {163, 173, 176, 179, 22},
    {164, 174, 177, 180, 24},
};

TEST_F(DesktopResourcesTest, EveryToolbarHasOneImageCellPerButtonInEachStrip)
{
    for (const auto& strip : kStrips) {
        const ToolbarResource* toolbar = module->LoadToolbar(strip.toolbar);
        ASSERT_NE(toolbar, nullptr) << strip.toolbar;
        EXPECT_EQ(toolbar->buttonWidth, 16);
        EXPECT_EQ(toolbar->buttonHeight, 16);
        // Command 0 is a separator and has no picture, so it is subtracted before the comparison
        // with the cell count.
        EXPECT_EQ(toolbar->commands.size() - toolbar->commands.count(0), strip.images)
            << strip.toolbar;
        for (const int id : {strip.normal, strip.hot, strip.disabled}) {
            const BitmapInfo* info = module->FindBitmap(id);
            ASSERT_NE(info, nullptr) << id;
            EXPECT_EQ(QSize(info->width, info->height), QSize(strip.images * 16, 16)) << id;
            const QImage image = module->LoadBitmap(id);
            ASSERT_EQ(image.size(), QSize(strip.images * 16, 16)) << id;
            for (int cell = 0; cell < strip.images; ++cell) {
                // Cell 2, for example, covers x 32 to 47. Of its 256 pixels 9 to 255 must be ink:
                // fewer is practically no picture, and 256 leaves no background to mask out.
                const int ink = inkPixels(image, QRect(cell * 16, 0, 16, 16));
                EXPECT_GT(ink, 8) << "bitmap " << id << " cell " << cell << " is blank";
                EXPECT_LT(ink, 256) << "bitmap " << id << " cell " << cell << " has no mask";
            }
        }
    }
}

TEST_F(DesktopResourcesTest, ButtonImagesOfOneToolbarDifferFromEachOther)
{
    for (const auto& strip : kStrips) {
        const QImage image = module->LoadBitmap(strip.normal);
        for (int a = 0; a < strip.images; ++a) {
            // Starting at a + 1 compares each pair once and never a cell with itself; 35 cells
            // give 595 comparisons of pixel content.
            for (int b = a + 1; b < strip.images; ++b) {
                EXPECT_NE(image.copy(a * 16, 0, 16, 16), image.copy(b * 16, 0, 16, 16))
                    << "bitmap " << strip.normal << " cells " << a << " and " << b;
            }
        }
    }
}

TEST_F(DesktopResourcesTest, HotImagesStandOutAndDisabledImagesAreGrey)
{
    for (const auto& strip : kStrips) {
        const QImage normal = module->LoadBitmap(strip.normal);
        const QImage hot = module->LoadBitmap(strip.hot);
        const QImage disabled = module->LoadBitmap(strip.disabled);
        for (int cell = 0; cell < strip.images; ++cell) {
            const QRect area(cell * 16, 0, 16, 16);
            EXPECT_NE(hot.copy(area), normal.copy(area))
                << "bitmap " << strip.hot << " cell " << cell;
        }
        // Grey means equal red, green and blue. The mask colour is not grey, so it is exempted
        // first. ASSERT stops at the first coloured pixel instead of reporting thousands.
        for (int y = 0; y < disabled.height(); ++y) {
            for (int x = 0; x < disabled.width(); ++x) {
                const QRgb pixel = disabled.pixel(x, y);
                if (pixel != kMaskColour) {
                    ASSERT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel))
                        << "bitmap " << strip.disabled << " at " << x << "," << y;
                }
            }
        }
    }
    // The strips take up ids 172 to 180. These checks pin the neighbours: 171 holds no bitmap and
    // loads as a null image.
    EXPECT_TRUE(module->LoadBitmap(171).isNull());
    EXPECT_EQ(module->LoadBitmap(181).size(), QSize(49, 49))
        << "past the strips: the report wizard's header picture";
}

TEST_F(DesktopResourcesTest, QuickNavToolbarEndsWithSwitchUserAfterASeparator)
{
    const ToolbarResource* toolbar = module->LoadToolbar(163);
    ASSERT_NE(toolbar, nullptr);
    ASSERT_GE(toolbar->commands.size(), 2);
    // Separator and button must be the last two entries, in this order; the count below rules out
    // a second copy of the button further forward.
    EXPECT_EQ(toolbar->commands.mid(toolbar->commands.size() - 2), QList<int>({0, 32884}));
    EXPECT_EQ(toolbar->commands.count(32884), 1);
}

TEST_F(DesktopResourcesTest, ToolbarButtonsRunCommandsOfTheMainWindow)
{
    // A button passes when either table lists its command. WindowMenusOfferTheCommandTable checks
    // the same tables against the menus, so together the two tests make sure that each toolbar
    // button has a menu entry as well.
    QSet<int> known(kMainMenuCommands.begin(), kMainMenuCommands.end());
    known.unite(QSet<int>(kReportMenuCommands.begin(), kReportMenuCommands.end()));
    for (const int id : {128, 163, 164}) {
        const ToolbarResource* toolbar = module->LoadToolbar(id);
        ASSERT_NE(toolbar, nullptr);
        for (const int command : toolbar->commands) {
            EXPECT_TRUE(command == 0 || known.contains(command))
                << "toolbar " << id << " command " << command;
        }
    }
}

TEST_F(DesktopResourcesTest, DropDownButtonsOpenTheFirstPopupOfTheirMenu)
{
    const ToolbarResource* toolbar = module->LoadToolbar(128);
    ASSERT_NE(toolbar, nullptr);
    const struct {
        int button;
        int menuId;
    } dropDowns[] = {{40003, 129}, {40055, 131}, {40077, 132}};
    // The first item of each menu must be a pop-up that repeats the button's own command and
    // offers at least one more: 40003 has to occur inside the first pop-up of menu 129.
    for (const auto& dropDown : dropDowns) {
        EXPECT_TRUE(toolbar->commands.contains(dropDown.button)) << dropDown.button;
        const MenuResource& dropDownMenu = menu(dropDown.menuId);
        ASSERT_FALSE(dropDownMenu.items.isEmpty()) << dropDown.menuId;
        const MenuItemResource& first = dropDownMenu.items.first();
        ASSERT_EQ(first.kind, MenuItemResource::Kind::Popup) << dropDown.menuId;
        QList<int> commands;
        collectCommands(first.items, commands);
        EXPECT_TRUE(commands.contains(dropDown.button)) << dropDown.menuId;
        EXPECT_GE(commands.size(), 2) << dropDown.menuId;
    }
}

TEST_F(DesktopResourcesTest, EveryDefaultKeyHasItsCommandInItsContextsMenu)
{
    const struct {
        int menuId;
        const QList<int>& commands;
    } contexts[] = {{128, kMainKeyCommands}, {134, kReportsKeyCommands}};
    for (const auto& context : contexts) {
        // Commands outside the top-level pop-ups do not reach the keyboard manager, so they must
        // count as missing here. 32859 and 40067 stand in both key lists and are needed in both
        // menus.
        const QSet<int> inCategories = categoryCommands(menu(context.menuId));
        for (const int command : context.commands) {
            EXPECT_TRUE(inCategories.contains(command))
                << "menu " << context.menuId << " lacks " << command;
        }
    }
}

TEST_F(DesktopResourcesTest, WindowMenusOfferTheCommandTable)
{
    const struct {
        int menuId;
        const QList<int>& commands;
    } menus[] = {{128, kMainMenuCommands}, {134, kReportMenuCommands}};
    for (const auto& expected : menus) {
        const MenuResource& windowMenu = menu(expected.menuId);
        // A plain command on the top level would be invisible to categoryCommands and so to the
        // keyboard manager; each top-level item therefore has to be a pop-up.
        for (const auto& item : windowMenu.items) {
            EXPECT_EQ(item.kind, MenuItemResource::Kind::Popup)
                << "menu " << expected.menuId << " top-level item " << item.text.toStdString();
        }
        const QSet<int> offered = categoryCommands(windowMenu);
        for (const int command : expected.commands) {
            EXPECT_TRUE(offered.contains(command))
                << "menu " << expected.menuId << " lacks " << command;
        }
    }
    // The tray's restore command only makes sense while the window is hidden.
    EXPECT_FALSE(categoryCommands(menu(128)).contains(40006));
}

TEST_F(DesktopResourcesTest, NoMenuHoldsACommandTwice)
{
    for (const int id : {104, 128, 129, 131, 132, 134, 136}) {
        // Kept as a list, because the set from categoryCommands would swallow the repeats looked
        // for here. The same command may stand in two different menus, as 40003 does in 128 and
        // 129.
        QList<int> commands;
        collectCommands(menu(id).items, commands);
        QSet<int> seen;
        for (const int command : commands) {
            EXPECT_FALSE(seen.contains(command)) << "menu " << id << " repeats " << command;
            seen.insert(command);
        }
    }
}

// Checks one menu level and calls itself for each pop-up. The set of mnemonics is local to the
// call, so letters must be unique among siblings but may return in a submenu.
void checkTexts(int menuId, const QList<MenuItemResource>& items)
{
    QSet<QChar> mnemonics;
    for (const auto& item : items) {
        if (item.kind == MenuItemResource::Kind::Separator) {
            continue;
        }
        EXPECT_FALSE(item.text.isEmpty()) << "menu " << menuId << " command " << item.commandId;
        // The main window writes the key texts after a tab; the resource carries none.
        EXPECT_FALSE(item.text.contains('\t'))
            << "menu " << menuId << ": " << item.text.toStdString();
        EXPECT_LE(item.text.count('&'), 1) << "menu " << menuId << ": " << item.text.toStdString();
        const qsizetype amp = item.text.indexOf('&');
        if (amp >= 0) {
            // Keeps at() inside the text when the ampersand is the last character. A failing
            // ASSERT leaves this level only; the caller goes on with its next item.
            ASSERT_LT(amp + 1, item.text.size()) << item.text.toStdString();
            // Case is folded because "&File" and "&find" would answer to the same key. In "Save
            // &As" the ampersand is at 5 and the mnemonic, 'a', at 6.
            const QChar mnemonic = item.text.at(amp + 1).toLower();
            EXPECT_FALSE(mnemonics.contains(mnemonic))
                << "menu " << menuId << ": mnemonic of " << item.text.toStdString() << " is taken";
            mnemonics.insert(mnemonic);
        }
        if (item.kind == MenuItemResource::Kind::Popup) {
            EXPECT_FALSE(item.items.isEmpty())
                << "menu " << menuId << ": " << item.text.toStdString();
            checkTexts(menuId, item.items);
        }
    }
}

TEST_F(DesktopResourcesTest, MenuTextsHaveOneFreeMnemonicAndNoKeyText)
{
    for (const int id : {104, 128, 129, 131, 132, 134, 136}) {
        checkTexts(id, menu(id).items);
    }
}

TEST_F(DesktopResourcesTest, TrayMenuRestoresAndHidesWithTheHideItemAsDefault)
{
    const MenuResource& tray = menu(136);
    ASSERT_FALSE(tray.items.isEmpty());
    ASSERT_EQ(tray.items.first().kind, MenuItemResource::Kind::Popup);
    // The tray's entries are wrapped in a top-level pop-up. Positions count inside it, from 0 and
    // with separators included.
    const QList<MenuItemResource>& items = tray.items.first().items;
    QList<int> commands;
    collectCommands(items, commands);
    EXPECT_TRUE(commands.contains(40006));
    EXPECT_TRUE(commands.contains(40014));
    // Position 3 is made the default item at start, when the window is shown, so it is the
    // hide command; restoring makes hide the default again.
    ASSERT_GT(items.size(), 3);
    EXPECT_EQ(items.at(3).kind, MenuItemResource::Kind::Command);
    EXPECT_EQ(items.at(3).commandId, 40014);
}

// Maps each command to its text without the mnemonic marker, so "&New" and "Ne&w" compare equal.
// insert() replaces an earlier text of the same id, which cannot matter while
// NoMenuHoldsACommandTwice holds.
void collectTexts(const QList<MenuItemResource>& items, QHash<int, QString>& out)
{
    for (const auto& item : items) {
        if (item.kind == MenuItemResource::Kind::Command) {
            out.insert(item.commandId, QString(item.text).remove('&'));
        } else if (item.kind == MenuItemResource::Kind::Popup) {
            collectTexts(item.items, out);
        }
    }
}

TEST_F(DesktopResourcesTest, RecordListPopupOffersTheListCommandsInOrderWithMainMenuTexts)
{
    const MenuResource& popupMenu = menu(104);
    ASSERT_EQ(popupMenu.items.size(), 1);
    ASSERT_EQ(popupMenu.items.first().kind, MenuItemResource::Kind::Popup);
    const QList<MenuItemResource>& items = popupMenu.items.first().items;
    // 0 stands for a separator.
    const QList<int> expected = {32874, 32876, 32877, 0,   32847, 32848, 40025, 40026, 0,    40111,
                                 40112, 40113, 0,     115, 32859, 0,     40052, 0,     32810};
    // Separators become 0, so one comparison covers the number, grouping and order of the 19
    // entries. A nested pop-up is rejected, as it has no place in this flat list.
    QList<int> actual;
    for (const auto& item : items) {
        EXPECT_NE(item.kind, MenuItemResource::Kind::Popup) << item.text.toStdString();
        actual << (item.kind == MenuItemResource::Kind::Separator ? 0 : item.commandId);
    }
    EXPECT_EQ(actual, expected);

    // A command reads the same in the context menu as in the main menu; only the mnemonic
    // may sit elsewhere.
    QHash<int, QString> mainTexts;
    collectTexts(menu(128).items, mainTexts);
    QHash<int, QString> popupTexts;
    collectTexts(items, popupTexts);
    // value() gives an empty string for a command the main menu lacks, so an entry missing there
    // shows up as a mismatch too.
    for (auto it = popupTexts.cbegin(); it != popupTexts.cend(); ++it) {
        EXPECT_EQ(it.value(), mainTexts.value(it.key())) << "command " << it.key();
    }
}

struct ImageListCase {
    int bitmap;
    int cell;
};

// The record list shows images 0-3, 5, 6 and 8-11 of its two image lists; 4 and 7 are unused.
const ImageListCase kImageLists[] = {{124, 16}, {275, 32}};
const int kUsedRecordImages[] = {0, 1, 2, 3, 5, 6, 8, 9, 10, 11};

TEST_F(DesktopResourcesTest, RecordListImagesHaveTwelveSquareCellsDistinctWhereUsed)
{
    for (const auto& list : kImageLists) {
        const BitmapInfo* info = module->FindBitmap(list.bitmap);
        ASSERT_NE(info, nullptr) << list.bitmap;
        EXPECT_EQ(QSize(info->width, info->height), QSize(12 * list.cell, list.cell));
        EXPECT_EQ(info->bitsPerPixel, 24);
        const QImage image = module->LoadBitmap(list.bitmap);
        ASSERT_EQ(image.size(), QSize(info->width, info->height)) << list.bitmap;
        // The lower limit scales with the cell: more than 16 ink pixels out of 256, or more than
        // 64 out of 1024.
        const int area = list.cell * list.cell;
        for (const int index : kUsedRecordImages) {
            const QRect cell(index * list.cell, 0, list.cell, list.cell);
            const int ink = inkPixels(image, cell);
            EXPECT_GT(ink, area / 16) << "bitmap " << list.bitmap << " image " << index;
            EXPECT_LT(ink, area) << "bitmap " << list.bitmap << " image " << index;
            for (const int other : kUsedRecordImages) {
                // Compares each pair once; ten used images give 45 pairs per list. Images 4 and 7
                // are not looked at, so they may be blank or repeat another.
                if (other > index) {
                    EXPECT_NE(image.copy(cell),
                              image.copy(other * list.cell, 0, list.cell, list.cell))
                        << "bitmap " << list.bitmap << " images " << index << " and " << other;
                }
            }
        }
    }
}

/// Ink pixels in each row of `image`, top to bottom.
QList<int> inkPerRow(const QImage& image)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        rows << inkPixels(image, QRect(0, y, image.width(), 1));
    }
    return rows;
}

TEST_F(DesktopResourcesTest, SortMarksPointUpForAscendingAndDownForDescending)
{
    for (const int id : {168, 169}) {
        const BitmapInfo* info = module->FindBitmap(id);
        ASSERT_NE(info, nullptr) << id;
        const QImage mark = module->LoadBitmap(id);
        ASSERT_EQ(mark.size(), QSize(info->width, info->height)) << id;
        ASSERT_GE(mark.height(), 3) << id;
        const QList<int> rows = inkPerRow(mark);
        // A triangle pointing up is narrow at the top. Rows of 1, 3 and 5 ink pixels give true, as
        // bitmap 168 requires; 5, 3 and 1 give false, as 169 requires.
        const bool widensDownwards = rows.first() < rows.last();
        EXPECT_EQ(widensDownwards, id == 168) << id;
        // Ink in both outer rows makes sure that the comparison measured the mark and not an empty
        // margin.
        EXPECT_GT(std::min(rows.first(), rows.last()), 0) << id;
        EXPECT_LT(inkPixels(mark, mark.rect()), mark.width() * mark.height()) << id;
    }
}

TEST_F(DesktopResourcesTest, PickerImagesAreTwoDistinctCellsOnTheMaskColour)
{
    const BitmapInfo* info = module->FindBitmap(285);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(QSize(info->width, info->height), QSize(32, 16));
    const QImage image = module->LoadBitmap(285);
    ASSERT_EQ(image.size(), QSize(32, 16));
    const QRect value(0, 0, 16, 16);
    const QRect entry(16, 0, 16, 16);
    for (const QRect& cell : {value, entry}) {
        // More than 32 of the 256 pixels must be ink, a higher floor than for toolbar buttons.
        EXPECT_GT(inkPixels(image, cell), 256 / 8) << cell.x();
        EXPECT_LT(inkPixels(image, cell), 256) << cell.x();
    }
    EXPECT_NE(image.copy(value), image.copy(entry));
}

TEST_F(DesktopResourcesTest, IconsComeInBothSquareSizes)
{
    for (const int id : {101, 241}) {
        for (const int size : {16, 32}) {
            const QImage icon = module->LoadIcon(id, size);
            EXPECT_EQ(icon.size(), QSize(size, size)) << id << " at " << size;
        }
    }
    EXPECT_NE(module->LoadIcon(101, 16), module->LoadIcon(241, 16));
    // A size that the icon does not hold gives a null image, not one scaled from 32; an id without
    // an icon gives null as well.
    EXPECT_TRUE(module->LoadIcon(101, 48).isNull());
    EXPECT_TRUE(module->LoadIcon(102, 16).isNull());
}

} // namespace
