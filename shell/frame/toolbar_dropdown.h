#pragma once

// The menus of the main toolbar's drop-down buttons: new record, mark billed and copy to the
// clipboard each open a menu of their variants below the button.

#include "shell/base/command_actions.h"

#include <QPoint>

#include <memory>

class COfficeXPMenu;
class CWrapFixedToolBar;
class QWidget;

inline constexpr int kNewRecordCommand = 40003;
inline constexpr int kMarkBilledCommand = 40055;
inline constexpr int kCopyToClipboardCommand = 40077;

/// The menu resource that the drop-down button of `commandId` opens (129, 131, 132), or 0 for
/// any other button.
int DropDownMenuId(int commandId);

/// Where the menu of the button of `commandId` opens: one pixel below the button's bottom-left
/// corner, in screen coordinates.
QPoint DropDownMenuPosition(const CWrapFixedToolBar& bar, int commandId);

/// The menu of the drop-down button of `commandId` with the main toolbar's images, owned by
/// `owner`; null for other buttons or when the menu resource is missing.
std::unique_ptr<COfficeXPMenu> CreateDropDownMenu(int commandId, const CommandActionLookup& actions,
                                                  QWidget* owner);

/// The answer to a drop-down press on the main toolbar: shows the first pop-up of the button's
/// menu below the button until the user chooses or dismisses; other buttons are ignored.
/// Always 0.
int OnToolbarDropDown(CWrapFixedToolBar& bar, int commandId, const CommandActionLookup& actions,
                      QWidget* owner);
