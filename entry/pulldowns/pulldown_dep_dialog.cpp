#include "entry/pulldowns/pulldown_dep_dialog.h"

#include "core/document/app_object.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "core/widgets/app_profile.h"
#include "core/widgets/message_box.h"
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

namespace {

const QString kSection = QStringLiteral("PulldownDepDlg");

/// The image of `index` in the editor's image list, with the image of `selectedIndex` while
/// the item is selected; an empty icon where the list has no such image.
QIcon DependencyIcon(const QList<QPixmap>& images, int index, int selectedIndex)
{
    QIcon icon;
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
    m_ui->setupUi(this);
    setWindowTitle(GetResString(ids::IDS_DEPENDENCIES));
    setMinimumSize(kMinWidth, kMinHeight);
    SetCtlId(this, kDialogTemplate);
    SetCtlId(m_ui->tree, kTree);
    SetCtlId(m_ui->values, kValues);
    SetCtlId(m_ui->buttons->button(QDialogButtonBox::Ok), 1);
    const struct {
        QPushButton* button;
        int id;
        void (PulldownDepEditor::*operation)();
    } commands[] = {
        {m_ui->addSelected, kAddSelected, &PulldownDepEditor::OnAddSelected},
        {m_ui->addAll, kAddAll, &PulldownDepEditor::OnAddAll},
        {m_ui->removeNode, kRemoveNode, &PulldownDepEditor::OnRemoveNode},
        {m_ui->editTreeValue, kEditTreeValue, &PulldownDepEditor::OnEditTreeValue},
        {m_ui->deleteTreeValue, kDeleteTreeValue, &PulldownDepEditor::OnDeleteTreeValue},
        {m_ui->expandAll, kExpandAll, &PulldownDepEditor::OnExpandAll},
        {m_ui->newValue, kNewValue, &PulldownDepEditor::OnNewValue},
        {m_ui->editListValue, kEditListValue, &PulldownDepEditor::OnEditListValue},
        {m_ui->deleteListValue, kDeleteListValue, &PulldownDepEditor::OnDeleteListValue},
    };
    for (const auto& command : commands) {
        SetCtlId(command.button, command.id);
        connect(command.button, &QPushButton::clicked, this,
                [this, operation = command.operation] { Run(operation); });
    }
    connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QPalette palette = m_ui->tree->palette();
    palette.setColor(QPalette::Base, QColor(250, 250, 250));
    m_ui->tree->setPalette(palette);
    connect(m_ui->tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        m_rules->Select(m_nodes.value(item));
        m_ui->tree->scrollToItem(item);
        FillValues();
        UpdateButtons();
    });
    connect(m_ui->tree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { m_rules->SetExpanded(m_nodes.value(item), true); });
    connect(m_ui->tree, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { m_rules->SetExpanded(m_nodes.value(item), false); });
    connect(m_ui->values, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        m_rules->SelectValue(item ? m_ui->values->indexOfTopLevelItem(item) : -1);
        UpdateButtons();
    });

    const QList<QPixmap> images =
        CreateImageListFromBitmap(ids::IDB_DEPENDENCY_IMAGES, 16, 16, 2, QColor(0, 255, 0));
    m_rootIcon = DependencyIcon(images, kRootImage, kSelectedRootImage);
    m_nodeIcon = DependencyIcon(images, kValueImage, kSelectedValueImage);
    m_valueIcon = DependencyIcon(images, kListedValueImage, kListedValueImage);

    m_rules = std::make_unique<PulldownDepEditor>(*this, cache, mode);
    Refresh();
    RestorePosition();
}

CPulldownDepDlg::~CPulldownDepDlg() = default;

bool CPulldownDepDlg::AskText(const QString& title, const QString& initial, QString& text)
{
    TextInputDlg dialog(this, initial, &text);
    dialog.m_strTitle = title;
    return dialog.DoModal() == TextInputDlg::Ok;
}

void CPulldownDepDlg::Run(void (PulldownDepEditor::*operation)())
{
    ((*m_rules).*operation)();
    Refresh();
}

void CPulldownDepDlg::Refresh()
{
    {
        const QSignalBlocker blocker(m_ui->tree);
        m_ui->tree->clear();
        m_nodes.clear();
        auto* root = new QTreeWidgetItem(QStringList{m_rules->Root().text});
        root->setIcon(0, m_rootIcon);
        m_ui->tree->addTopLevelItem(root);
        FillTree(root, m_rules->Root());
    }
    for (auto it = m_nodes.cbegin(); it != m_nodes.cend(); ++it) {
        if (it.value() == m_rules->Selected()) {
            m_ui->tree->scrollToItem(it.key());
        }
    }
    FillValues();
    UpdateButtons();
}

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
        m_ui->tree->setCurrentItem(item);
    }
}

void CPulldownDepDlg::FillValues()
{
    const QSignalBlocker blocker(m_ui->values);
    m_ui->values->clear();
    m_ui->values->setHeaderLabels({m_rules->ValuesHeading()});
    for (const DepValue& value : m_rules->Values()) {
        auto* item = new QTreeWidgetItem(QStringList{value.text});
        item->setIcon(0, m_valueIcon);
        m_ui->values->addTopLevelItem(item);
    }
    if (QTreeWidgetItem* selected = m_ui->values->topLevelItem(m_rules->SelectedValue())) {
        m_ui->values->setCurrentItem(selected);
    }
}

void CPulldownDepDlg::UpdateButtons()
{
    for (QPushButton* button : findChildren<QPushButton*>()) {
        const QVariant id = button->property(kCtlIdProperty);
        if (id.isValid() && id.toInt() != 1) {
            button->setEnabled(m_rules->IsEnabled(id.toInt()));
        }
    }
}

void CPulldownDepDlg::accept()
{
    SavePosition();
    m_rules->Accept();
    QDialog::accept();
}

void CPulldownDepDlg::reject()
{
    SavePosition();
    QDialog::reject();
}

void CPulldownDepDlg::SavePosition()
{
    const QRect frame = frameGeometry();
    WriteProfileInt(kSection, QStringLiteral("left"), frame.left());
    WriteProfileInt(kSection, QStringLiteral("top"), frame.top());
    WriteProfileInt(kSection, QStringLiteral("right"), frame.right() + 1);
    WriteProfileInt(kSection, QStringLiteral("bottom"), frame.bottom() + 1);
}

void CPulldownDepDlg::RestorePosition()
{
    const int left = ProfileInt(kSection, QStringLiteral("left"), 0);
    const int top = ProfileInt(kSection, QStringLiteral("top"), 0);
    const int width = ProfileInt(kSection, QStringLiteral("right"), 0) - left;
    const int height = ProfileInt(kSection, QStringLiteral("bottom"), 0) - top;
    if (width <= 0 || height <= 0 || left <= 0 || top <= 0) {
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect();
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
    if (!cache) {
        return;
    }
    const int mode = g_nRecordKind == kRecordKindExpense ? pulldown_deps::kExpenseMode
                                                         : pulldown_deps::kTimeMode;
    CPulldownDepDlg dialog(owner, *cache, mode);
    dialog.exec();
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
