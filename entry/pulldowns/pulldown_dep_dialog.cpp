/*
 * Shows the dependency tree and the free values of the next level, and sends the user's commands
 * to a PulldownDepEditor that holds the actual state. A command runs in the editor and is followed
 * by a full Refresh, which rebuilds the widgets from the editor's nodes; selecting or expanding an
 * item only tells the editor. While the widgets are refilled their signals are blocked, so the
 * rebuild does not change the editor's state. Accepting writes the edited tree to the cache, and
 * RunPulldownDependencies then stores it.
 */
#include "entry/pulldowns/pulldown_dep_dialog.h"

#include "core/document/app_object.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "core/widgets/app_profile.h"
#include "core/widgets/message_box.h"
#include "core/widgets/template_dialog.h"
#include "core/widgets/text_input_dialog.h"
#include "core/widgets/window_helpers.h"
#include "platform/control_id.h"
#include "platform/text_format.h"
#include "resources/ids_desktop.h"
#include "resources/string_ids.h"
#include "ui_pulldown_dep_dialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <numeric>

namespace {

const QString kSection = QStringLiteral("PulldownDepDlg");

/// The image of `index` in the editor's image list, with the image of `selectedIndex` while
/// the item is selected; an empty icon where the list has no such image.
QIcon DependencyIcon(const QList<QPixmap>& images, int index, int selectedIndex)
{
    QIcon icon;
    // The bitmap may hold fewer images than the constants expect, so each index is checked before
    // use.
    if (index < images.size())
        icon.addPixmap(images.at(index), QIcon::Normal);
    if (selectedIndex < images.size())
        icon.addPixmap(images.at(selectedIndex), QIcon::Selected);
    return icon;
}

} // namespace

CPulldownDepDlg::CPulldownDepDlg(QWidget* owner, PulldownInfoCache& cache, int mode)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::PulldownDepDialog>())
{
    using namespace pulldown_deps;
    using Operation = void (PulldownDepEditor::*)();
    // Each command: its button on the desktop, its control on the handheld, what it runs.
    const struct {
        // A pointer to member, since the form's buttons do not exist until setupUi has run; it is
        // resolved in the loop below, and only on the desktop.
        QPushButton* Ui::PulldownDepDialog::*button;
        int id;
        int deviceId;
        Operation operation;
    } commands[] = {
        {&Ui::PulldownDepDialog::addSelected, kAddSelected, 1002,
         &PulldownDepEditor::OnAddSelected},
        {&Ui::PulldownDepDialog::addAll, kAddAll, 1009, &PulldownDepEditor::OnAddAll},
        {&Ui::PulldownDepDialog::removeNode, kRemoveNode, 1027, &PulldownDepEditor::OnRemoveNode},
        {&Ui::PulldownDepDialog::editTreeValue, kEditTreeValue, 1003,
         &PulldownDepEditor::OnEditTreeValue},
        {&Ui::PulldownDepDialog::deleteTreeValue, kDeleteTreeValue, 1004,
         &PulldownDepEditor::OnDeleteTreeValue},
        {&Ui::PulldownDepDialog::expandAll, kExpandAll, 1008, &PulldownDepEditor::OnExpandAll},
        {&Ui::PulldownDepDialog::newValue, kNewValue, 1005, &PulldownDepEditor::OnNewValue},
        {&Ui::PulldownDepDialog::editListValue, kEditListValue, 1006,
         &PulldownDepEditor::OnEditListValue},
        {&Ui::PulldownDepDialog::deleteListValue, kDeleteListValue, 1007,
         &PulldownDepEditor::OnDeleteListValue},
    };
    // The handheld's full-screen form: its template's controls, "ok" in its title strip, no
    // resizing or kept position, the tree's own background, its value list sorted.
    QWidget* form = BuildHandheldDialog(kDeviceDialogTemplate, this);
    m_device = form != nullptr;
    if (m_device) {
        m_tree = FindCtl<QTreeWidget>(form, kDeviceTree);
        m_values = FindCtl<QTreeWidget>(form, kDeviceValues);
        m_tree->setHeaderHidden(true);
    } else {
        m_ui->setupUi(this);
        setWindowTitle(GetResString(ids::IDS_DEPENDENCIES));
        setMinimumSize(kMinWidth, kMinHeight);
        SetCtlId(this, kDialogTemplate);
        m_tree = m_ui->tree;
        m_values = m_ui->values;
        SetCtlId(m_tree, kTree);
        SetCtlId(m_values, kValues);
        SetCtlId(m_ui->buttons->button(QDialogButtonBox::Ok), 1);
        connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        QPalette palette = m_tree->palette();
        palette.setColor(QPalette::Base, QColor(250, 250, 250));
        m_tree->setPalette(palette);
    }
    for (const auto& command : commands) {
        QPushButton* button =
            m_device ? FindCtl<QPushButton>(form, command.deviceId) : m_ui.get()->*command.button;
        if (!m_device)
            SetCtlId(button, command.id);
        // Both builds store the editor's command id and not the handheld's control id: device
        // button 1002 is kept under kAddSelected. UpdateButtons can therefore ask the editor
        // without knowing the build.
        m_commands.insert(button, command.id);
        connect(button, &QPushButton::clicked, this,
                [this, operation = command.operation] { Run(operation); });
    }
    // With no current item the lookup gives null, and the editor then has no selection and an
    // empty value list. The tree itself is not rebuilt here.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        m_rules->Select(m_nodes.value(item));
        m_tree->scrollToItem(item);
        FillValues();
        UpdateButtons();
    });
    // The editor keeps the expanded state, because Refresh discards the items and FillTree
    // restores the state from the nodes.
    connect(m_tree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { m_rules->SetExpanded(m_nodes.value(item), true); });
    connect(m_tree, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { m_rules->SetExpanded(m_nodes.value(item), false); });
    connect(m_values, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        const int row = item ? m_values->indexOfTopLevelItem(item) : -1;
        // A row is translated to the editor's index, as the handheld shows the values in another
        // order than the editor holds them.
        m_rules->SelectValue(row < 0 ? -1 : m_valueOrder.value(row, -1));
        UpdateButtons();
    });

    const QList<QPixmap> images = CreateImageListFromBitmap(
        m_device ? kDeviceImagesBitmap : ids::IDB_DEPENDENCY_IMAGES, 16, 16, 2, QColor(0, 255, 0));
    m_rootIcon = DependencyIcon(images, kRootImage, kSelectedRootImage);
    m_nodeIcon = DependencyIcon(images, kValueImage, kSelectedValueImage);
    // The same image serves both states, so a listed value keeps its picture when selected.
    m_valueIcon = DependencyIcon(images, kListedValueImage, kListedValueImage);

    // The handlers connected above use `m_rules`, which is null until here. They cannot run
    // earlier, because the tree and the value list are still empty and the buttons have not been
    // shown.
    m_rules = std::make_unique<PulldownDepEditor>(*this, cache, mode);
    Refresh();
    if (!m_device)
        RestorePosition();
}

// Defined here, where the form class is complete; the header only declares it.
CPulldownDepDlg::~CPulldownDepDlg() = default;

bool CPulldownDepDlg::AskText(const QString& title, const QString& initial, QString& text)
{
    TextInputDlg dialog(this, initial, &text);
    dialog.m_strTitle = title;
    return dialog.DoModal() == TextInputDlg::Ok;
}

// Refreshes even when the command did nothing. It has to follow each command, because a command
// can free nodes that `m_nodes` still points to.
void CPulldownDepDlg::Run(void (PulldownDepEditor::*operation)())
{
    ((*m_rules).*operation)();
    Refresh();
}

void CPulldownDepDlg::Refresh()
{
    {
        // Without the blocker, setCurrentItem in FillTree would reach the handler that calls the
        // editor's Select. That resets the selected value to -1 and would lose the row
        // OnAddSelected has just moved the selection to.
        const QSignalBlocker blocker(m_tree);
        m_tree->clear();
        // clear() has deleted the items that serve as keys here, so the map is emptied with the
        // tree.
        m_nodes.clear();
        auto* root = new QTreeWidgetItem(QStringList{m_rules->Root().text});
        root->setIcon(0, m_rootIcon);
        // The root joins the tree before it is filled, since expanding an item or making it
        // current works only once it belongs to a tree.
        m_tree->addTopLevelItem(root);
        FillTree(root, m_rules->Root());
    }
    // The handler that scrolls to the current item was blocked, so the scrolling is done here. The
    // map leads from item to node, hence the search.
    for (auto it = m_nodes.cbegin(); it != m_nodes.cend(); ++it) {
        if (it.value() == m_rules->Selected()) {
            m_tree->scrollToItem(it.key());
        }
    }
    FillValues();
    UpdateButtons();
}

// Adds the subtree of `node` below `item`, depth first, and records the node of each item. The
// recorded pointers belong to the editor and hold until its next command.
void CPulldownDepDlg::FillTree(QTreeWidgetItem* item, const DepNode& node)
{
    m_nodes.insert(item, &node);
    for (const auto& child : node.children) {
        auto* childItem = new QTreeWidgetItem(item, QStringList{child->text});
        childItem->setIcon(0, m_nodeIcon);
        FillTree(childItem, *child);
    }
    item->setExpanded(node.expanded);
    if (&node == m_rules->Selected()) {
        m_tree->setCurrentItem(item);
    }
}

void CPulldownDepDlg::FillValues()
{
    // Keeps the refill from being taken for a choice by the user: setCurrentItem below would
    // otherwise call SelectValue and update the buttons.
    const QSignalBlocker blocker(m_values);
    m_values->clear();
    m_values->setHeaderLabels({m_rules->ValuesHeading()});
    const QVector<DepValue>& values = m_rules->Values();
    // Entry `row` holds the editor's index of the value in that row. On the desktop it stays 0, 1,
    // 2 and so on; on the handheld the values "b", "a" give {1, 0}, so picking row 0 selects value
    // 1, "a".
    m_valueOrder.resize(values.size());
    std::iota(m_valueOrder.begin(), m_valueOrder.end(), 0);
    // The handheld's value list sorts its entries.
    if (m_device) {
        std::stable_sort(m_valueOrder.begin(), m_valueOrder.end(), [&values](int a, int b) {
            return pulldown_deps::SiblingLess(values[a].text, values[b].text);
        });
    }
    for (const int index : std::as_const(m_valueOrder)) {
        auto* item = new QTreeWidgetItem(QStringList{values[index].text});
        item->setIcon(0, m_valueIcon);
        m_values->addTopLevelItem(item);
    }
    // The reverse lookup, from the editor's index to a row. With no selected value indexOf gives
    // -1, topLevelItem gives null and no row is made current.
    const int selected = static_cast<int>(m_valueOrder.indexOf(m_rules->SelectedValue()));
    if (QTreeWidgetItem* item = m_values->topLevelItem(selected)) {
        m_values->setCurrentItem(item);
    }
}

void CPulldownDepDlg::UpdateButtons()
{
    for (auto it = m_commands.cbegin(); it != m_commands.cend(); ++it) {
        it.key()->setEnabled(m_rules->IsEnabled(it.value()));
    }
}

void CPulldownDepDlg::accept()
{
    if (!m_device)
        SavePosition();
    // Writes the edited nodes to the cache's tree in memory; storing it is left to
    // RunPulldownDependencies, after the dialog has closed.
    m_rules->Accept();
    QDialog::accept();
}

// Keeps the window's position like accept, but skips the editor's Accept, so the cache's tree is
// not rebuilt from the edited nodes.
void CPulldownDepDlg::reject()
{
    if (!m_device)
        SavePosition();
    QDialog::reject();
}

void CPulldownDepDlg::SavePosition()
{
    const QRect frame = frameGeometry();
    // The four sides in one save of the settings.
    AppProfileBatch batch;
    WriteProfileInt(kSection, QStringLiteral("left"), frame.left());
    WriteProfileInt(kSection, QStringLiteral("top"), frame.top());
    // QRect::right() is left + width - 1, so 1 is added to store the outer edge. A frame at left
    // 100 and 700 wide has right() 799 and stores 800, and RestorePosition gets 800 - 100 = 700
    // back.
    WriteProfileInt(kSection, QStringLiteral("right"), frame.right() + 1);
    WriteProfileInt(kSection, QStringLiteral("bottom"), frame.bottom() + 1);
}

void CPulldownDepDlg::RestorePosition()
{
    const int left = ProfileInt(kSection, QStringLiteral("left"), 0);
    const int top = ProfileInt(kSection, QStringLiteral("top"), 0);
    const int width = ProfileInt(kSection, QStringLiteral("right"), 0) - left;
    const int height = ProfileInt(kSection, QStringLiteral("bottom"), 0) - top;
    // The sides default to 0, so without a saved position the width is 0 and the window keeps its
    // initial placement.
    if (width <= 0 || height <= 0 || left <= 0 || top <= 0) {
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect();
    // A frame larger than the screen's usable area is not restored; the current frame replaces it
    // in the settings. Without a screen `desktop` is empty, which leads here too.
    if (width > desktop.width() || height > desktop.height()) {
        SavePosition();
        return;
    }
    move(left, top);
    resize(std::max(width, kMinWidth), std::max(height, kMinHeight));
}

void RunPulldownDependencies(QWidget* owner)
{
    HourloomAppObject* app = GetAppObject();
    PulldownInfoCache* cache = app ? app->GetPulldownCache() : nullptr;
    // Without an application object or a cache there is nothing to edit, and the call ends without
    // a message.
    if (!cache) {
        return;
    }
    const int mode = g_nRecordKind == kRecordKindExpense ? pulldown_deps::kExpenseMode
                                                         : pulldown_deps::kTimeMode;
    CPulldownDepDlg dialog(owner, *cache, mode);
    dialog.exec();
    // The modified flag decides here, not the result of `exec`. After reject the tree passed to
    // the save is the cache's own, without the rebuild that Accept does.
    if (!dialog.IsModified()) {
        return;
    }
    // A tree that could not be loaded is refused here, so it is never stored over.
    if (!cache->SaveDependencyTree(dialog.Rules().Series())) {
        AppMessageBox(owner,
                      FormatText(GetResString(ids::IDS_CACHE_OPERATION_FAILED_ID_VALUE),
                                 {0, QStringLiteral("<0>")}),
                      GetResString(ids::IDS_HOURLOOM_ERROR_25370), MB_ICONEXCLAMATION);
    }
}

#include "moc_pulldown_dep_dialog.cpp"
