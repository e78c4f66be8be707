#include "handheld/handheld_frame.h"

#include "core/records/expense_record.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "data_access/data_source_manager.h"
#include "handheld/pump_messages.h"
#include "handheld/tap_and_hold.h"
#include "resources/command_ids.h"
#include "resources/resource_module.h"
#include "resources/string_ids.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

/// Records read between two pumps of the event queue.
constexpr int kRecordsPerPump = 500;

const ResourceModule* Resources()
{
    return GetResourceModule();
}

/// The rows of the record list: date, then the fields the context tree groups by.
struct RecordRow {
    QString date;
    QString client;
    QString project;
    QString detail;
};

} // namespace

HandheldFrame::HandheldFrame(CVOSrcMgr& manager, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
{
    setWindowTitle(GetResString(ids::IDS_HOURLOOM_25662));
    setFixedSize(kHandheldScreenWidth, kHandheldScreenHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MakeTitleStrip());
    layout->addWidget(MakeToolbar());

    auto* splitter = new QSplitter(Qt::Vertical, this);
    m_tree = new QTreeWidget(splitter);
    m_tree->setHeaderHidden(true);
    m_list = new QTreeWidget(splitter);
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(4);
    m_list->header()->setStretchLastSection(true);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    m_infoBar = new QLabel(this);
    m_infoBar->setContentsMargins(4, 1, 4, 1);
    m_infoBar->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_infoBar);
    layout->addWidget(MakeMenuBar());

    connect(new TapAndHold(m_list->viewport()), &TapAndHold::held, this,
            [this](const QPoint& point) { ShowPopup(ids::IDR_RECORD_LIST_POPUP, point); });
    connect(new TapAndHold(m_tree->viewport()), &TapAndHold::held, this,
            [this](const QPoint& point) { ShowPopup(ids::IDR_CONTEXT_TREE_POPUP, point); });
    UpdateCommandStates();
}

QWidget* HandheldFrame::MakeTitleStrip()
{
    auto* title = new QLabel(GetResString(ids::IDS_HOURLOOM_25662), this);
    title->setObjectName(QStringLiteral("titleStrip"));
    title->setContentsMargins(4, 2, 4, 2);
    title->setStyleSheet(QStringLiteral("background: #0a246a; color: white; font-weight: bold;"));
    return title;
}

QWidget* HandheldFrame::MakeToolbar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    const ToolbarResource* toolbar =
        Resources() ? Resources()->LoadToolbar(ids::IDR_MAIN_TOOLBAR) : nullptr;
    if (toolbar) {
        const QImage strip = Resources()->LoadBitmap(ids::IDB_MAIN_TOOLBAR);
        int image = 0;
        for (const int id : toolbar->commands) {
            // Separators give no button; the screen's width decides how many buttons fit.
            if (id == 0)
                continue;
            auto* button = new QToolButton(bar);
            button->setAutoRaise(true);
            // The picture goes on the action: a button shows its action's icon again whenever
            // the action's state changes, so an icon set on the button alone would give way to
            // the command's text.
            QAction* action = CommandAction(id, QString());
            const QImage cell = strip.copy(image * toolbar->buttonWidth, 0, toolbar->buttonWidth,
                                           toolbar->buttonHeight);
            ++image;
            if (!cell.isNull() && action->icon().isNull())
                action->setIcon(QIcon(QPixmap::fromImage(cell)));
            button->setDefaultAction(action);
            button->setIconSize(QSize(toolbar->buttonWidth, toolbar->buttonHeight));
            button->setFixedSize(toolbar->buttonWidth + 6, toolbar->buttonHeight + 6);
            row->addWidget(button);
            if (image * (toolbar->buttonWidth + 6) + toolbar->buttonWidth + 6 >
                kHandheldScreenWidth)
                break;
        }
    }
    row->addStretch(1);
    return bar;
}

QWidget* HandheldFrame::MakeMenuBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const MenuBarResource* menuBar =
        Resources() ? Resources()->LoadMenuBar(ids::IDR_MENU_BAR) : nullptr;
    const MenuResource* menu = menuBar ? Resources()->LoadMenu(menuBar->menuId) : nullptr;
    if (!menuBar || !menu)
        return bar;
    for (const MenuBarButtonResource& entry : menuBar->buttons) {
        auto* button = new QToolButton(bar);
        button->setText(GetResString(static_cast<quint32>(entry.labelStringId)));
        button->setProperty("commandId", entry.commandId);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (entry.popupIndex >= 0 && entry.popupIndex < menu->items.size()) {
            auto* popup = new QMenu(button);
            FillMenu(*popup, menu->items[entry.popupIndex].items);
            connect(popup, &QMenu::aboutToShow, this, &HandheldFrame::UpdateCommandStates);
            button->setMenu(popup);
        }
        row->addWidget(button);
        m_menuButtons.append(button);
    }
    return bar;
}

void HandheldFrame::FillMenu(QMenu& menu, const QList<MenuItemResource>& items)
{
    for (const MenuItemResource& item : items) {
        switch (item.kind) {
        case MenuItemResource::Kind::Separator:
            menu.addSeparator();
            break;
        case MenuItemResource::Kind::Popup: {
            QMenu* sub = menu.addMenu(item.text);
            FillMenu(*sub, item.items);
            break;
        }
        case MenuItemResource::Kind::Command:
            menu.addAction(CommandAction(item.commandId, item.text));
            break;
        }
    }
}

QAction* HandheldFrame::CommandAction(int id, const QString& text)
{
    QAction*& action = m_actions[id];
    if (!action) {
        action = new QAction(text, this);
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    } else if (action->text().isEmpty()) {
        action->setText(text);
    }
    return action;
}

void HandheldFrame::UpdateCommandStates()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const int id = it.key();
        const bool handled = id == ids::ID_MODE_TIME || id == ids::ID_MODE_EXPENSE ||
                             id == ids::ID_REFRESH_ALL || id == ids::ID_REFRESH;
        it.value()->setEnabled(handled);
        it.value()->setCheckable(id == ids::ID_MODE_TIME || id == ids::ID_MODE_EXPENSE);
        it.value()->setChecked((id == ids::ID_MODE_TIME && m_mode == 1) ||
                               (id == ids::ID_MODE_EXPENSE && m_mode == 2));
    }
}

void HandheldFrame::ShowPopup(int menuId, const QPoint& globalPoint)
{
    const MenuResource* resource = Resources() ? Resources()->LoadMenu(menuId) : nullptr;
    if (!resource || resource->items.isEmpty())
        return;
    QMenu menu(this);
    FillMenu(menu, resource->items.front().items);
    UpdateCommandStates();
    menu.exec(globalPoint);
}

bool HandheldFrame::RunCommand(int id)
{
    switch (id) {
    case ids::ID_MODE_TIME:
    case ids::ID_MODE_EXPENSE:
        m_mode = id == ids::ID_MODE_TIME ? 1 : 2;
        RefreshAll();
        return true;
    case ids::ID_REFRESH_ALL:
    case ids::ID_REFRESH:
    case ids::ID_SYNC_REFRESH:
        RefreshAll();
        return true;
    case ids::ID_APP_EXIT:
        close();
        return true;
    default:
        return false;
    }
}

void HandheldFrame::RefreshAll()
{
    m_list->clear();
    m_tree->clear();
    const bool time = m_mode == 1;
    m_list->setHeaderLabels(time ? QStringList{QStringLiteral("Date"), QStringLiteral("Client"),
                                               QStringLiteral("Project"), QStringLiteral("Task")}
                                 : QStringList{QStringLiteral("Date"), QStringLiteral("Client"),
                                               QStringLiteral("Project"),
                                               QStringLiteral("Description")});
    const QString table = table_names::TableNameForKind(
        time ? table_names::kTime : table_names::kExpense, m_manager.GetModuleName());
    QList<RecordRow> rows;
    if (m_manager.OpenTable(table, 0) == 1) {
        std::unique_ptr<CVORec> record;
        if (time)
            record = std::make_unique<CTRecord>();
        else
            record = std::make_unique<CERecord>();
        int got = 0;
        while (m_manager.GetQueryRecord(*record, got, 1) == 1 && got) {
            if (time) {
                const auto& t = static_cast<const CTRecord&>(*record);
                rows.append({t.m_Date.Text(), t.m_strClient, t.m_strProject, t.m_strTask});
            } else {
                const auto& e = static_cast<const CERecord&>(*record);
                rows.append({e.m_Date.Text(), e.m_strClient, e.m_strProject, e.m_strDescription});
            }
            if (rows.size() % kRecordsPerPump == 0)
                PumpPendingMessages();
        }
    }
    QList<QTreeWidgetItem*> listItems;
    listItems.reserve(rows.size());
    QHash<QString, QTreeWidgetItem*> clients;
    QHash<QString, QTreeWidgetItem*> projects;
    for (const RecordRow& row : rows) {
        listItems.append(
            new QTreeWidgetItem(QStringList{row.date, row.client, row.project, row.detail}));
        QTreeWidgetItem*& client = clients[row.client];
        if (!client)
            client = new QTreeWidgetItem(m_tree, QStringList{row.client});
        QTreeWidgetItem*& project = projects[row.client + u'\n' + row.project];
        if (!project)
            project = new QTreeWidgetItem(client, QStringList{row.project});
    }
    m_list->addTopLevelItems(listItems);
    m_infoBar->setText(
        QStringLiteral("%1 %2")
            .arg(rows.size())
            .arg(time ? QStringLiteral("time records") : QStringLiteral("expense records")));
    UpdateCommandStates();
}

int HandheldFrame::RecordCount() const
{
    return m_list->topLevelItemCount();
}

void HandheldFrame::BringToFront()
{
    if (!isVisible() || isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void HandheldFrame::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closed();
}

#include "moc_handheld_frame.cpp"
