/*
 * Moves the main window into the notification area and back, with one hidden flag deciding what a
 * click on the icon does. Create has to run first, since it loads the menu and makes the icon that
 * Hide depends on. Hide remembers the floating panes it was given, and Restore hands that list
 * back to its caller. The rules at the top are pure functions of the state passed in.
 */
#include "shell/frame/frame_tray.h"

#include "core/values/resource_strings.h"
#include "resources/command_ids.h"
#include "resources/resource_module.h"
#include "resources/string_ids.h"

#include <QDockWidget>
#include <QMainWindow>

#include <utility>

namespace tray_rules {

bool RestoreEnabled(bool minimized, bool visible)
{
    return !minimized && !visible;
}

bool HideEnabled(bool hasIcon, bool visible, bool minimized)
{
    return hasIcon && visible && !minimized;
}

int ActivationCommand(QSystemTrayIcon::ActivationReason reason, bool hiddenInTray)
{
    // Trigger is a plain click; a context-menu request or a middle click gives 0, which runs no
    // command.
    if (reason != QSystemTrayIcon::DoubleClick && reason != QSystemTrayIcon::Trigger)
        return 0;
    return hiddenInTray ? ids::ID_TRAY_RESTORE : ids::ID_TRAY_HIDE;
}

bool HidesOnMinimize(bool minimized, bool hasIcon, bool minimizeToTray)
{
    return minimized && hasIcon && minimizeToTray;
}

} // namespace tray_rules

// The callback is copied into m_execute before being moved into the menu. This relies on m_execute
// being declared ahead of m_menu, as members are initialised in declaration order.
FrameTray::FrameTray(QMainWindow& window, TrayMenu::StateLookup state, TrayMenu::Execute execute)
    : m_window(window)
    , m_execute(execute)
    , m_menu(std::make_unique<TrayMenu>(std::move(state), std::move(execute)))
{
}

FrameTray::~FrameTray() = default;

void FrameTray::Create()
{
    m_menu->Load(ids::IDR_TRAY_MENU);
    m_menu->SetDefaultItem(ids::ID_TRAY_HIDE);
    // A desktop without a notification area keeps the program running without hide-to-tray.
    if (!NotificationAreaAvailable())
        return;
    // The window is the icon's QObject parent and deletes it. The icon must exist before ShowIcon,
    // which otherwise only records the id.
    m_icon = new QSystemTrayIcon(&m_window);
    ShowIcon(ids::IDI_TRAY);
    m_icon->setToolTip(GetResString(ids::IDS_HOURLOOM_25662));
    m_icon->setContextMenu(m_menu.get());
    QObject::connect(m_icon, &QSystemTrayIcon::activated, &m_window,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // m_hidden is read when the click arrives, so one connection serves both
                         // hiding and restoring.
                         if (const int command = tray_rules::ActivationCommand(reason, m_hidden))
                             m_execute(command);
                     });
    m_icon->show();
}

void FrameTray::ShowIcon(int iconId)
{
    m_iconId = iconId;
    if (!m_icon)
        return;
    if (const ResourceModule* module = GetResourceModule()) {
        const QImage image = module->LoadIcon(iconId, 16);
        // An icon that cannot be loaded leaves the previous picture in place, although m_iconId
        // already holds the new id.
        if (!image.isNull())
            m_icon->setIcon(QIcon(QPixmap::fromImage(image)));
    }
}

void FrameTray::Hide(const QList<QDockWidget*>& floatingPanes)
{
    if (!m_icon)
        return;
    m_hidden = true;
    // Floating panes are windows of their own: they go into the tray with the window.
    m_panesInTray = floatingPanes;
    for (QDockWidget* pane : m_panesInTray)
        pane->hide();
    // A window minimised on its way to the tray is hidden, not minimised, so restore works.
    m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.hide();
    m_menu->SetDefaultItem(ids::ID_TRAY_RESTORE);
}

QList<QDockWidget*> FrameTray::Restore()
{
    m_hidden = false;
    // Only the minimised bit is cleared, so a maximised window comes back maximised.
    m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
    m_menu->SetDefaultItem(ids::ID_TRAY_HIDE);
    // The panes are still hidden here; showing them is left to the caller. The exchange empties
    // the list, so a second Restore without a Hide between returns none.
    return std::exchange(m_panesInTray, {});
}

void FrameTray::HideIcon()
{
    if (m_icon)
        m_icon->hide();
}
