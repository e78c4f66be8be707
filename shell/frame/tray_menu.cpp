/*
 * Builds the tray icon's menu from a menu resource and keeps its items in step with the commands'
 * states. Load makes an action for each command item and files it in m_items by command id;
 * RefreshItems runs through that table at the end of Load and again when the menu is about to
 * show. State and execution go through the constructor's two callbacks, which must be callable
 * once items exist.
 */
#include "shell/frame/tray_menu.h"

#include "core/values/resource_strings.h"
#include "resources/resource_module.h"

#include <QSystemTrayIcon>

namespace {

/// What a test stands in for the desktop's notification area; unset: ask the desktop.
std::optional<bool> g_notificationArea;

} // namespace

bool NotificationAreaAvailable()
{
    return g_notificationArea.value_or(QSystemTrayIcon::isSystemTrayAvailable());
}

// Keeps the value it replaces, so scopes can be nested as long as they end in reverse order.
ScopedNotificationArea::ScopedNotificationArea(bool available)
    : m_previous(g_notificationArea)
{
    g_notificationArea = available;
}

ScopedNotificationArea::~ScopedNotificationArea()
{
    g_notificationArea = m_previous;
}

TrayMenu::TrayMenu(StateLookup state, Execute execute, QWidget* parent)
    : QMenu(parent)
    , m_state(std::move(state))
    , m_execute(std::move(execute))
{
    connect(this, &QMenu::aboutToShow, this, &TrayMenu::RefreshItems);
}

bool TrayMenu::Load(int menuId)
{
    const ResourceModule* module = GetResourceModule();
    const MenuResource* menu = module ? module->LoadMenu(menuId) : nullptr;
    if (!menu) {
        return false;
    }
    // A menu whose one entry is a pop-up is taken as a mere wrapper; pop-ups among the items
    // themselves are skipped below.
    const QList<MenuItemResource>& items =
        menu->items.size() == 1 && menu->items.first().kind == MenuItemResource::Kind::Popup
            ? menu->items.first().items
            : menu->items;
    for (const MenuItemResource& item : items) {
        if (item.kind == MenuItemResource::Kind::Separator) {
            addSeparator();
            continue;
        }
        if (item.kind != MenuItemResource::Kind::Command) {
            continue;
        }
        QAction* action = addAction(item.text);
        const int commandId = item.commandId;
        m_items.insert(commandId, action);
        connect(action, &QAction::triggered, this, [this, commandId] { m_execute(commandId); });
    }
    RefreshItems();
    return true;
}

void TrayMenu::RefreshItems()
{
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        const CommandUpdate state = m_state(it.key());
        QAction* item = it.value();
        item->setEnabled(state.enabled);
        item->setCheckable(state.checked.has_value());
        item->setChecked(state.checked.value_or(false));
    }
}

void TrayMenu::SetDefaultItem(int commandId)
{
    // An id that was not loaded gives null, which leaves the menu without a default item.
    setDefaultAction(m_items.value(commandId));
}

#include "moc_tray_menu.cpp"
