/*
 * Checks the texts, menus, accelerators, toolbars and images that the resource loader returns for
 * the desktop and the handheld build. The fixture loads both libraries before each of its tests,
 * so a test can ask the two modules for the same id and compare the answers. Strings and stopwatch
 * pictures must agree between them, while menu 128 must differ. Absent ids and sizes are expected
 * to give empty texts, null images or null pointers.
 */
#include "platform/resource_library.h"
#include "tests/support/qt_print.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// True at the first pixel that is not fully transparent. A null image has height 0, so the loops
// do not run and the answer is false.
bool hasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                return true;
            }
        }
    }
    return false;
}

QString handheldFolder()
{
    // Relative to the executable, not the working directory. applicationDirPath() needs an
    // existing QCoreApplication, so the test program must create one before these tests run.
    return QCoreApplication::applicationDirPath() + "/handheld";
}

class ResourceLibraryTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed load is fatal and skips the test body, which is why the tests use Module()
        // without a null check.
        ASSERT_TRUE(desktop.Load()) << desktop.ErrorString().toStdString();
        ASSERT_TRUE(handheld.Load(handheldFolder())) << handheld.ErrorString().toStdString();
    }

    ResourceLibrary desktop;
    ResourceLibrary handheld;
};

TEST_F(ResourceLibraryTest, AnswersTextsFromEveryBlock)
{
    struct Sample {
        int id;
        const char16_t* text;
    };
    const Sample samples[] = {
        {128, u"Hourloom"},
        {167, u"File"},
        {173, u"Mode"},
        {21054, u".mdb"},
        {21102, u"!TIMERHDR"},
        {21116, u"!Type:Oth L"},
        {21128, u"Provider=Microsoft.JET.OLEDB.4.0;Data source = "},
        {21296, u"comctl32.dll"},
        {21391, u"MainWindowState"},
        {21456, u"Software\\Quillbrook\\HourloomKQ\\RuntimeCfg821"},
        {21497, u"QueriesTime"},
        {23003, u"Copying...\nPlease wait."},
        {23042, u"MasterDbLocator"},
        {23099, u"SELECT * FROM "},
        {23323, u"HLM_TIME_"},
        {23387, u"hourloom"},
        {23460, u"Quillbrook\\HourloomKQ"},
        {23552, u"error: %ld (%X)\nmessage: %s\nsource: %s\ndescription: %s"},
        {25204, u"Client"},
        {25205, u"Project"},
        {25662, u"Hourloom"},
        {25789, u"Settings Problem"},
        {25793, u"Hourloom::ReadRegistryKey: internal error: NULL pBlob specification passed."},
        {25794,
         u"Hourloom::ReadRegistryKey: internal error: NULL pBlobLength specification passed."},
        {26148, u"reinstall or update Hourloom's database drivers (the Qt SQL driver packages)"},
        {32790, u"Reporting"},
        {32849, u"QNav"},
        {32872, u"Reports"},
        {40001, u"File"},
    };
    for (const auto& sample : samples) {
        // An id without a text answers with an empty string, so a missing entry shows up here as a
        // mismatch under its id.
        EXPECT_EQ(desktop.Module()->LoadString(sample.id), QString::fromUtf16(sample.text))
            << sample.id;
    }
}

TEST_F(ResourceLibraryTest, IdsWithoutATextGiveTheEmptyText)
{
    // 26149 is a near miss: it directly follows 26148, which has a text in the samples above.
    // Negative ids must be answered as well.
    for (const int id : {0, 20000, 21000, 26149, 99999, -1}) {
        EXPECT_TRUE(desktop.Module()->LoadString(id).isEmpty()) << id;
    }
}

TEST_F(ResourceLibraryTest, EveryIdHoldsAText)
{
    const QList<int> ids = desktop.Module()->StringIds();
    // Keeps the loop below from passing on an empty or badly shortened list.
    EXPECT_GT(ids.size(), 500);
    for (const int id : ids) {
        EXPECT_FALSE(desktop.Module()->LoadString(id).isEmpty()) << id;
    }
}

TEST_F(ResourceLibraryTest, BothBuildsShareOneStringTable)
{
    const QList<int> ids = desktop.Module()->StringIds();
    // Same ids in the same order. Fatal on failure, as the loop asks both modules for the ids of
    // this one list.
    ASSERT_EQ(handheld.Module()->StringIds(), ids);
    for (const int id : ids) {
        EXPECT_EQ(handheld.Module()->LoadString(id), desktop.Module()->LoadString(id)) << id;
    }
    // Shows that two different builds were compared and not one library with itself.
    EXPECT_FALSE(desktop.Module()->IsHandheldBuild());
    EXPECT_TRUE(handheld.Module()->IsHandheldBuild());
}

TEST_F(ResourceLibraryTest, LoadingTwiceGivesOneModuleAndEachReferenceFreesItself)
{
    {
        // The inner scope destroys `second` before the last check. Equal pointers show that a
        // second load shares the module already loaded, so its release must not take the module
        // away from `desktop`.
        ResourceLibrary second;
        ASSERT_TRUE(second.Load());
        EXPECT_EQ(second.Module(), desktop.Module());
    }
    // The first reference still works after the second was freed.
    EXPECT_EQ(desktop.Module()->LoadString(128), QStringLiteral("Hourloom"));
}

TEST(ResourceLibraryLoad, FailsWhereTheLibraryIsMissing)
{
    // Runs without the fixture, as it needs no loaded library. After a failed load the module is
    // null and an error text is set.
    ResourceLibrary library;
    EXPECT_FALSE(library.Load(QDir::tempPath() + "/no-such-folder"));
    EXPECT_EQ(library.Module(), nullptr);
    EXPECT_FALSE(library.ErrorString().isEmpty());
}

TEST_F(ResourceLibraryTest, HandheldMainMenuAndMenuBar)
{
    const MenuResource* menu = handheld.Module()->LoadMenu(128);
    ASSERT_NE(menu, nullptr);
    QStringList popups;
    for (const auto& item : menu->items) {
        EXPECT_EQ(item.kind, MenuItemResource::Kind::Popup);
        popups << item.text;
    }
    EXPECT_EQ(popups, QStringList({"New", "Edit", "View", "QNav", "Mode", "Tools"}));

    // A button holds a string id for its label and the position of the pop-up it opens, so the two
    // texts may differ: position 0 reads "File" and opens "New", position 5 reads "Reports" and
    // opens "Tools".
    const MenuBarResource* bar = handheld.Module()->LoadMenuBar(128);
    ASSERT_NE(bar, nullptr);
    QStringList labels;
    QList<int> opened;
    for (const auto& button : bar->buttons) {
        labels << handheld.Module()->LoadString(button.labelStringId);
        opened << button.popupIndex;
    }
    EXPECT_EQ(labels, QStringList({"File", "Edit", "View", "QNav", "Mode", "Reports"}));
    EXPECT_EQ(opened, QList<int>({0, 1, 2, 3, 4, 5}));

    // The desktop build has its own menu under the same id, not the handheld one.
    const MenuResource* desktopMenu = desktop.Module()->LoadMenu(128);
    ASSERT_NE(desktopMenu, nullptr);
    EXPECT_EQ(desktopMenu->items.first().text, QStringLiteral("&File"));
    EXPECT_EQ(desktop.Module()->LoadMenuBar(128), nullptr);
}

TEST_F(ResourceLibraryTest, HandheldAccelerators)
{
    const AcceleratorTableResource* table = handheld.Module()->LoadAccelerators(266);
    ASSERT_NE(table, nullptr);
    // Flags must match exactly, so a key pressed with Control does not fall back to the entry
    // without it: 0x2e alone gives 102, with Control 0, which stands for no entry.
    auto commandOf = [table](int key, int flags) {
        for (const auto& entry : table->entries) {
            if (entry.key == key && entry.flags == flags) {
                return entry.commandId;
            }
        }
        return 0;
    };
    const int ctrl = AcceleratorResource::VirtKey | AcceleratorResource::Control;
    EXPECT_EQ(commandOf('N', ctrl), 40003);
    EXPECT_EQ(commandOf('F', ctrl), 114);
    EXPECT_EQ(commandOf('W', ctrl), 40072);
    EXPECT_EQ(commandOf(0x2e, AcceleratorResource::VirtKey), 102);
    EXPECT_EQ(commandOf(0x2e, ctrl), 0);
    EXPECT_EQ(table->entries.size(), 15);
}

TEST_F(ResourceLibraryTest, ToolbarStripsHaveOneCellPerButton)
{
    struct Strip {
        int toolbar;
        QList<int> bitmaps;
        int buttons;
    };
    // A toolbar may have more than one strip, and each must be as wide as all its buttons
    // together: 23 times the button width for bitmaps 128 and 139.
    const Strip strips[] = {
        {128, {128, 139}, 23}, {151, {151, 141}, 21}, {152, {152, 142}, 2},
        {129, {129}, 8},       {148, {148}, 2},       {149, {149}, 9},
    };
    for (const auto& strip : strips) {
        const ToolbarResource* toolbar = handheld.Module()->LoadToolbar(strip.toolbar);
        ASSERT_NE(toolbar, nullptr) << strip.toolbar;
        EXPECT_EQ(toolbar->commands.size() - toolbar->commands.count(0), strip.buttons)
            << strip.toolbar;
        for (const int id : strip.bitmaps) {
            const QImage image = handheld.Module()->LoadBitmap(id);
            EXPECT_EQ(image.width(), strip.buttons * toolbar->buttonWidth) << id;
            EXPECT_EQ(image.height(), toolbar->buttonHeight) << id;
        }
    }
}

TEST_F(ResourceLibraryTest, ImagesComeAtTheirDeclaredSizes)
{
    for (const int id : {107, 122, 136, 181, 190, 201, 206, 271, 1007}) {
        const BitmapInfo* info = handheld.Module()->FindBitmap(id);
        ASSERT_NE(info, nullptr) << id;
        const QImage image = handheld.Module()->LoadBitmap(id);
        EXPECT_EQ(image.size(), QSize(info->width, info->height)) << id;
        EXPECT_TRUE(hasInk(image)) << "bitmap " << id << " is blank";
    }
    EXPECT_TRUE(handheld.Module()->LoadBitmap(99).isNull());
    EXPECT_EQ(handheld.Module()->LoadIcon(128, 16).size(), QSize(16, 16));
    EXPECT_EQ(handheld.Module()->LoadIcon(156, 32).size(), QSize(32, 32));
    // Icon 156 loads at 32 but not at 16: a size that is not held gives a null image and is not
    // scaled from another.
    EXPECT_TRUE(handheld.Module()->LoadIcon(156, 16).isNull());
}

TEST_F(ResourceLibraryTest, StopwatchButtonsShowTheirSymbolAlikeInBothBuilds)
{
    // Stop, start and pause, each raised and sunken: six different pictures, the same in the
    // handheld's library as in the desktop's.
    QList<QImage> seen;
    for (const int id : {205, 201, 203, 204, 206, 202}) {
        const QImage image = handheld.Module()->LoadBitmap(id);
        EXPECT_EQ(image, desktop.Module()->LoadBitmap(id)) << id;
        // contains() compares pixel content. As each picture was just matched with the desktop's,
        // finding six different ones here proves the same for both builds.
        EXPECT_FALSE(seen.contains(image)) << "bitmap " << id << " repeats another";
        seen.append(image);
    }
}

} // namespace
