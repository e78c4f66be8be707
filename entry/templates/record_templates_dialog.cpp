/*
 * Shows the stored templates of one record kind and turns clicks, keys and buttons into calls on
 * m_rules, which decides what happens and calls back through TemplatesView for the selection, list
 * changes and further dialogs. The constructor takes its controls from the handheld form or the
 * desktop form, and the later code works on the same pointers for both. DoModal fills the list
 * before it starts the event loop. A click or Enter in select mode runs through Apply to done(1),
 * while OK, Cancel and Escape reach done(0).
 */
#include "entry/templates/record_templates_dialog.h"

#include "core/values/resource_strings.h"
#include "core/widgets/template_dialog.h"
#include "core/widgets/text_input_dialog.h"
#include "entry/expense/expense_record_dialog.h"
#include "entry/shared/pick_list.h"
#include "entry/time/time_record_dialog.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "ui_record_templates_dialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

using namespace record_templates;

// m_rules receives this dialog as its view before m_list is set, so the constructor of the rules
// must go on storing the reference without calling through it.
CTemplatesDlg::CTemplatesDlg(QWidget* parent, int kind, int selectMode)
    : QDialog(parent)
    , m_rules(*this, kind, selectMode != 0)
{
    QAbstractButton* newButton = nullptr;
    QAbstractButton* editButton = nullptr;
    QAbstractButton* deleteButton = nullptr;
    // The handheld shows its own full-screen form of the dialog, whose title strip's ok ends it.
    if (QWidget* form = BuildHandheldDialog(kDialogId, this)) {
        m_list = FindCtl<QTreeWidget>(form, kHandheldList);
        newButton = FindCtl<QAbstractButton>(form, kHandheldNew);
        editButton = FindCtl<QAbstractButton>(form, kHandheldEdit);
        deleteButton = FindCtl<QAbstractButton>(form, kHandheldDelete);
        m_alwaysShow = FindCtl<QCheckBox>(form, kHandheldAlwaysShow);
    } else {
        m_ui = std::make_unique<Ui::TemplatesDialog>();
        m_ui->setupUi(this);
        SetCtlId(this, kDialogId);
        SetCtlId(m_ui->templateList, kList);
        SetCtlId(m_ui->newButton, kNew);
        SetCtlId(m_ui->editButton, kEdit);
        SetCtlId(m_ui->deleteButton, kDelete);
        SetCtlId(m_ui->alwaysShow, kAlwaysShow);
        connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &CTemplatesDlg::accept);
        connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &CTemplatesDlg::reject);
        m_list = m_ui->templateList;
        newButton = m_ui->newButton;
        editButton = m_ui->editButton;
        deleteButton = m_ui->deleteButton;
        m_alwaysShow = m_ui->alwaysShow;
    }
    // Stops before the first connection when a control was not found. DoModal checks the list and
    // the check box again and returns 0 without them.
    if (!m_list || !newButton || !editButton || !deleteButton || !m_alwaysShow)
        return;
    connect(newButton, &QAbstractButton::clicked, this, [this] { m_rules.NewTemplate(); });
    connect(editButton, &QAbstractButton::clicked, this, [this] { m_rules.EditSelected(); });
    connect(deleteButton, &QAbstractButton::clicked, this, [this] { m_rules.DeleteSelected(); });
    connect(m_alwaysShow, &QCheckBox::toggled, this,
            [this](bool on) { m_rules.SetAlwaysShowTemplates(on); });

    m_list->setHeaderLabels({GetResString(ids::IDS_TEMPLATE_NAME)});
    m_list->installEventFilter(this);
    // In select mode the entry under the mouse is selected, and one click applies it.
    SetUpPickList(m_list, m_rules.SelectMode());
    if (m_rules.SelectMode())
        connect(m_list, &QTreeWidget::itemClicked, this, [this] { Apply(); });
}

CTemplatesDlg::~CTemplatesDlg() = default;

int CTemplatesDlg::DoModal()
{
    // InitDialog uses both pointers unchecked, so this test has to come first.
    if (!m_list || !m_alwaysShow)
        return 0;
    InitDialog();
    return exec() == 1 ? 1 : 0;
}

void CTemplatesDlg::InitDialog()
{
    // Emptying the list first keeps a second DoModal on the same object from showing the entries
    // twice.
    m_list->clear();
    for (const QString& name : m_rules.InitialEntries())
        m_list->addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
    {
        // Without the blocker, setChecked could emit toggled, and the connected lambda would write
        // the value just read back into the configuration.
        const QSignalBlocker quiet(m_alwaysShow);
        m_alwaysShow->setChecked(m_rules.AlwaysShowTemplates());
    }
    if (layout())
        layout()->activate();
    // The layout is activated first so that the viewport has its real width here. A viewport 240
    // wide gives a column of 220, and one narrower than 20 gives 0 instead of a negative width.
    m_list->setColumnWidth(0, std::max(0, m_list->viewport()->width() - 20));
    m_list->setFocus();
}

// Works on the selected entry, not on the item that was clicked. When the rules refuse, for
// example because the template cannot be loaded, the dialog stays open.
void CTemplatesDlg::Apply()
{
    if (m_rules.ApplySelected())
        done(1);
}

QString CTemplatesDlg::SelectedName() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? QString() : CutDialogText(selected.first()->text(0));
}

void CTemplatesDlg::InsertAtTop(const QString& name)
{
    // Index 0 puts the new name above the blank entry until InitDialog rebuilds the list with the
    // blank entry first. The tree takes ownership of the item.
    m_list->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{name}));
}

// Deleting a QTreeWidgetItem also takes it out of its tree, so no separate removal is needed.
void CTemplatesDlg::RemoveSelected()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (!selected.isEmpty())
        delete selected.first();
}

int CTemplatesDlg::RunRecordDialog(int mode)
{
    // The mode arrives already chosen for the kind by the rules; the numbers of the two record
    // dialogs must not be mixed.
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
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter. Returning
        // true consumes the key even if Apply fails; otherwise it could go on to the default
        // button, which ends the dialog with 0.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_rules.SelectMode() &&
            !SelectedName().isEmpty()) {
            Apply();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_record_templates_dialog.cpp"
