#include "entry/templates/record_templates_dialog.h"

#include "core/values/resource_strings.h"
#include "core/widgets/text_input_dialog.h"
#include "entry/expense/expense_record_dialog.h"
#include "entry/shared/pick_list.h"
#include "entry/time/time_record_dialog.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "ui_record_templates_dialog.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

using namespace record_templates;

CTemplatesDlg::CTemplatesDlg(QWidget* parent, int kind, int selectMode)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TemplatesDialog>())
    , m_rules(*this, kind, selectMode != 0)
{
    m_ui->setupUi(this);
    SetCtlId(this, kDialogId);
    SetCtlId(m_ui->templateList, kList);
    SetCtlId(m_ui->newButton, kNew);
    SetCtlId(m_ui->editButton, kEdit);
    SetCtlId(m_ui->deleteButton, kDelete);
    SetCtlId(m_ui->alwaysShow, kAlwaysShow);
    connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &CTemplatesDlg::accept);
    connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &CTemplatesDlg::reject);
    connect(m_ui->newButton, &QPushButton::clicked, this, [this] { m_rules.NewTemplate(); });
    connect(m_ui->editButton, &QPushButton::clicked, this, [this] { m_rules.EditSelected(); });
    connect(m_ui->deleteButton, &QPushButton::clicked, this, [this] { m_rules.DeleteSelected(); });
    connect(m_ui->alwaysShow, &QCheckBox::toggled, this,
            [this](bool on) { m_rules.SetAlwaysShowTemplates(on); });

    QTreeWidget* list = m_ui->templateList;
    list->setHeaderLabels({GetResString(ids::IDS_TEMPLATE_NAME)});
    list->installEventFilter(this);
    // In select mode the entry under the mouse is selected, and one click applies it.
    SetUpPickList(list, m_rules.SelectMode());
    if (m_rules.SelectMode())
        connect(list, &QTreeWidget::itemClicked, this, [this] { Apply(); });
}

CTemplatesDlg::~CTemplatesDlg() = default;

int CTemplatesDlg::DoModal()
{
    InitDialog();
    return exec() == 1 ? 1 : 0;
}

void CTemplatesDlg::InitDialog()
{
    QTreeWidget* list = m_ui->templateList;
    list->clear();
    for (const QString& name : m_rules.InitialEntries())
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
    {
        const QSignalBlocker quiet(m_ui->alwaysShow);
        m_ui->alwaysShow->setChecked(m_rules.AlwaysShowTemplates());
    }
    layout()->activate();
    list->setColumnWidth(0, std::max(0, list->viewport()->width() - 20));
    list->setFocus();
}

void CTemplatesDlg::Apply()
{
    if (m_rules.ApplySelected())
        done(1);
}

QString CTemplatesDlg::SelectedName() const
{
    const QList<QTreeWidgetItem*> selected = m_ui->templateList->selectedItems();
    return selected.isEmpty() ? QString() : CutDialogText(selected.first()->text(0));
}

void CTemplatesDlg::InsertAtTop(const QString& name)
{
    m_ui->templateList->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{name}));
}

void CTemplatesDlg::RemoveSelected()
{
    const QList<QTreeWidgetItem*> selected = m_ui->templateList->selectedItems();
    if (!selected.isEmpty())
        delete selected.first();
}

int CTemplatesDlg::RunRecordDialog(int mode)
{
    if (m_rules.Kind() == kTimeKind)
        return ShowTimeRecordDlg(this, mode, true);
    return ShowExpenseRecordDlg(this, mode);
}

int CTemplatesDlg::AskTemplateName(QString& name)
{
    TextInputDlg prompt(this, QString(), &name);
    prompt.m_strTitle = GetResString(ids::IDS_TEMPLATE_NAME);
    return prompt.DoModal();
}

bool CTemplatesDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on the list applies its entry; anywhere else it is the OK button's.
    if (watched == m_ui->templateList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_rules.SelectMode() &&
            !SelectedName().isEmpty()) {
            Apply();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_record_templates_dialog.cpp"
