#pragma once

#include "shell/base/command_actions.h"

#include <QColor>
#include <QHash>
#include <QMenu>

#include <functional>

struct MenuItemResource;

/// `colour` lightened towards white: each of its red, green and blue parts p becomes
/// p + thousandths × (255 − p) / 1000, truncated.
QColor LightenColor(const QColor& colour, int thousandths);

/// The program's menu: a menu resource shown with the command actions of the caller and the
/// toolbar images of those commands as item icons. Its items show 16 × 16 icons, and a disabled
/// item is never highlighted. The colour functions give toolbars, panes and the status bar the
/// look of the menus.
class COfficeXPMenu : public QMenu {
    Q_OBJECT

public:
    explicit COfficeXPMenu(QWidget* parent = nullptr);
    ~COfficeXPMenu() override;

    /// Adds the items of menu resource `menuId`: each command item shows the action `actions`
    /// gives for it (which takes the item's text when it has none yet), or a disabled item of
    /// its own when there is no action; pop-ups become sub-menus. False without the resource.
    bool LoadMenu(int menuId, const CommandActionLookup& actions);

    /// Gives every item whose command has a button on toolbar resource `toolbarId` that
    /// button's image of bitmap `bitmapId` (16 × 16 cells, `transparent` masked out). False
    /// without the toolbar or the bitmap.
    bool LoadToolbarImages(int toolbarId, int bitmapId, int imageCount, const QColor& transparent);

    /// The pop-up at `position` of the top level, or null.
    QMenu* GetSubMenu(int position) const;

    /// The item of `commandId` anywhere in the menu, or null.
    QAction* FindCommand(int commandId) const;

    /// True under a themed look, false under the classic Windows look.
    static bool IsXPStyle();
    /// The selection highlight colour of the application palette.
    static QColor GetXPHighlightColor();
    /// The highlight lightened by 0.7 (themed) or 0.85 (classic).
    static QColor GetXPHotColor();
    /// The highlight lightened by 0.5 (themed) or 0.6 (classic).
    static QColor GetXPPressedColor();
    /// The hot colour lightened again by 0.7 (themed) or 0.85 (classic).
    static QColor GetXPCheckedColor();

private:
    /// An item of this menu showing `text` for `command`: it follows the command's state and
    /// chooses the command.
    QAction* TextProxy(QAction* command, const QString& text);
    void AddItems(QMenu* menu, const QList<MenuItemResource>& items,
                  const CommandActionLookup& actions);

    QStyle* m_style;
    QHash<int, QAction*> m_commands;
};

/// A view's context menu: the first pop-up of menu resource `menuId`, its items the command
/// actions of `actions` with the images of the main, QuickNav and report toolbars, shown at
/// `globalPoint` after `refresh` brought the actions' states up to date. False without the
/// resource.
bool TrackViewPopup(QWidget* owner, int menuId, const CommandActionLookup& actions,
                    const std::function<void()>& refresh, const QPoint& globalPoint);
