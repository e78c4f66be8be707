/*
 * Opens the menu that belongs to a drop-down button of the toolbar. A table maps the button's
 * command to a menu resource, the menu is built from it for each press, and its first pop-up runs
 * below the button. A command outside the table yields no menu and the press has no effect.
 */
#include "shell/frame/toolbar_dropdown.h"

#include "shell/base/program_menu.h"
#include "shell/frame/wrap_fixed_toolbar.h"

#include <array>
#include <utility>

namespace {

/// The main toolbar's images, which the drop-down menus show beside their items.
constexpr int kMainToolbarResource = 128;
constexpr int kMainToolbarBitmap = 172;
constexpr int kMainToolbarImageCount = 35;
constexpr QRgb kToolbarTransparent = 0x00FF00;

#ifdef HOURLOOM_HANDHELD
// The handheld's New and Billed buttons open menus 131 and 133; it copies nothing.
constexpr std::array<std::pair<int, int>, 2> kDropDownMenus = {{
    {kNewRecordCommand, 131},
    {kMarkBilledCommand, 133},
}};
#else
// The same command can open a different menu resource in the two builds, so ids must be changed
// per branch.
constexpr std::array<std::pair<int, int>, 3> kDropDownMenus = {{
    {kNewRecordCommand, 129},
    {kMarkBilledCommand, 131},
    {kCopyToClipboardCommand, 132},
}};
#endif

} // namespace

int DropDownMenuId(int commandId)
{
    for (const auto& [command, menu] : kDropDownMenus) {
        if (command == commandId) {
            return menu;
        }
    }
    return 0;
}

// Uses y + height because QRect::bottom() is one less: a button at y 2 with height 22 opens its
// menu at y 25 of the bar, before mapping to the screen.
QPoint DropDownMenuPosition(const CWrapFixedToolBar& bar, int commandId)
{
    const QRect rect = bar.GetItemRect(bar.CommandToIndex(commandId));
    return bar.mapToGlobal(QPoint(rect.x(), rect.y() + rect.height())) + QPoint(0, 1);
}

std::unique_ptr<COfficeXPMenu> CreateDropDownMenu(int commandId, const CommandActionLookup& actions,
                                                  QWidget* owner)
{
    const int menuId = DropDownMenuId(commandId);
    if (menuId == 0) {
        return nullptr;
    }
    auto menu = std::make_unique<COfficeXPMenu>(owner);
    if (!menu->LoadMenu(menuId, actions)) {
        return nullptr;
    }
#ifndef HOURLOOM_HANDHELD
    // Without the images the menu still works; the handheld's menus show none.
    menu->LoadToolbarImages(kMainToolbarResource, kMainToolbarBitmap, kMainToolbarImageCount,
                            QColor(kToolbarTransparent));
#endif
    return menu;
}

int OnToolbarDropDown(CWrapFixedToolBar& bar, int commandId, const CommandActionLookup& actions,
                      QWidget* owner)
{
    // `menu` has to stay alive until exec returns, which is when the pop-up closes.
    const std::unique_ptr<COfficeXPMenu> menu = CreateDropDownMenu(commandId, actions, owner);
    QMenu* popup = menu ? menu->GetSubMenu(0) : nullptr;
    if (popup) {
        popup->exec(DropDownMenuPosition(bar, commandId));
    }
    return 0;
}
