#pragma once

#include "shell/frame/tray_menu.h"

#include <QList>
#include <QSystemTrayIcon>

#include <memory>

class QDockWidget;
class QMainWindow;

/// When the tray commands are offered, and which one a click on the icon runs.
namespace tray_rules {

/// Restoring is offered only to a window hidden in the tray, not to a minimised one.
bool RestoreEnabled(bool minimized, bool visible);
/// Hiding is offered to a shown, not minimised window, where there is a tray icon.
bool HideEnabled(bool hasIcon, bool visible, bool minimized);
/// The command a click or double click on the icon runs; 0 for other activations.
int ActivationCommand(QSystemTrayIcon::ActivationReason reason, bool hiddenInTray);
/// Whether a window that was just minimised goes on into the tray.
bool HidesOnMinimize(bool minimized, bool hasIcon, bool minimizeToTray);

} // namespace tray_rules

/// The main window's tray icon with its menu. The menu always exists; the icon only where the
/// desktop has a notification area. Hiding takes the window and its floating panes into the
/// tray, restoring brings them back, and the menu's default item follows which one comes next.
class FrameTray {
public:
    FrameTray(QMainWindow& window, TrayMenu::StateLookup state, TrayMenu::Execute execute);
    ~FrameTray();
    FrameTray(const FrameTray&) = delete;
    FrameTray& operator=(const FrameTray&) = delete;

    /// Loads the menu and, with a notification area, shows the icon.
    void Create();

    QSystemTrayIcon* Icon() const { return m_icon; }
    /// Shows icon `iconId` of the resource library in the tray (where there is one).
    void ShowIcon(int iconId);
    /// The icon shown last (or to be shown once there is a notification area).
    int IconId() const { return m_iconId; }
    TrayMenu* Menu() const { return m_menu.get(); }
    bool IsHidden() const { return m_hidden; }

    /// Hides the window and the given floating panes; nothing without an icon.
    void Hide(const QList<QDockWidget*>& floatingPanes);
    /// Shows the window again and gives the floating panes that went into the tray with it.
    QList<QDockWidget*> Restore();
    /// Takes the icon off the notification area, as the window closes.
    void HideIcon();

private:
    QMainWindow& m_window;
    TrayMenu::Execute m_execute;
    std::unique_ptr<TrayMenu> m_menu;
    QSystemTrayIcon* m_icon = nullptr;
    bool m_hidden = false;
    int m_iconId = 0;
    QList<QDockWidget*> m_panesInTray;
};
