/*
 * Shows the stored definitions in a combo box and turns selections and button clicks into calls on
 * the save rules. Act copies the current index into the list state, runs one rule, and has Present
 * rebuild the widgets from what the rule left. The page is also the view of those rules, giving
 * them the name prompt and the window that owns their messages.
 */
#include "reporting/options/report_save_page.h"

#include "core/values/resource_strings.h"
#include "core/widgets/template_dialog.h"
#include "core/widgets/text_input_dialog.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "ui_report_save_page.h"

#include <QSignalBlocker>

CSumRptSaveResDlg::CSumRptSaveResDlg(QWidget* parent, ReportDefinition& definition)
    : PropertyPage(parent)
    , m_ui(std::make_unique<Ui::ReportSavePage>())
    , m_rules(definition, *this)
{
    // The template branch fills the pointers by hand, since setupUi does not run. The code below
    // uses all five of them whichever branch ran.
    if (BuildHandheldPage(SaveRestoreList::kDialogId, this)) {
        m_ui->nameCombo = FindCtl<QComboBox>(this, 1004);
        m_ui->updateButton = FindCtl<QPushButton>(this, 1023);
        m_ui->deleteButton = FindCtl<QPushButton>(this, 165);
        m_ui->saveAsButton = FindCtl<QPushButton>(this, 164);
        m_ui->renameButton = FindCtl<QPushButton>(this, 1024);
    } else {
        m_ui->setupUi(this);
        SetCtlId(this, SaveRestoreList::kDialogId);
        SetCtlId(m_ui->nameCombo, SaveRestoreList::kListId);
        SetCtlId(m_ui->saveAsButton, SaveRestoreList::kSaveAsId);
        SetCtlId(m_ui->deleteButton, SaveRestoreList::kDeleteId);
        SetCtlId(m_ui->updateButton, SaveRestoreList::kUpdateId);
        SetCtlId(m_ui->renameButton, SaveRestoreList::kRenameId);
    }

    // Only the user changes the selection while signals flow: the page's own updates block them.
    connect(m_ui->nameCombo, &QComboBox::currentIndexChanged, this,
            [this] { Act([this](SaveRestoreList& list) { m_rules.OnLoad(list); }); });
    connect(m_ui->saveAsButton, &QPushButton::clicked, this,
            [this] { Act([this](SaveRestoreList& list) { m_rules.OnSaveAs(list); }); });
    connect(m_ui->deleteButton, &QPushButton::clicked, this,
            [this] { Act([this](SaveRestoreList& list) { m_rules.OnDelete(list); }); });
    connect(m_ui->updateButton, &QPushButton::clicked, this,
            [this] { Act([this](SaveRestoreList& list) { m_rules.OnUpdate(list); }); });
    connect(m_ui->renameButton, &QPushButton::clicked, this,
            [this] { Act([this](SaveRestoreList& list) { m_rules.OnRename(list); }); });

    // The list is read once, when the page is first shown; it then follows the page's own
    // changes.
    m_rules.InitList(m_list);
    Present();
}

CSumRptSaveResDlg::~CSumRptSaveResDlg() = default;

// Hands the dialog the address of the caller's string for the answer. Any result but Ok returns
// false, and the rules then drop the answer.
bool CSumRptSaveResDlg::AskName(const QString& initial, QString& name)
{
    TextInputDlg prompt(this, initial, &name);
    prompt.m_strTitle = GetResString(ids::IDS_OPTIONS_NAME);
    return prompt.DoModal() == TextInputDlg::Ok;
}

template <typename Rule>
void CSumRptSaveResDlg::Act(Rule rule)
{
    // The index is the only thing the user changes in the combo box, so the names in the state
    // stay the reference.
    m_list.selected = m_ui->nameCombo->currentIndex();
    rule(m_list);
    Present();
}

void CSumRptSaveResDlg::Present()
{
    QComboBox* combo = m_ui->nameCombo;
    // Refilling the combo box moves its current index. Without the block that would emit
    // currentIndexChanged and load a definition the user never picked.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(m_list.names);
    // Adding entries to an empty combo box makes the first one current, so the index is set last;
    // -1 takes the selection away again.
    combo->setCurrentIndex(m_list.selected);
    // Save As is not among these buttons because it works without a selected entry.
    const SaveRestoreButtons enabled = SaveRestoreRules::UpdateButtons(m_list);
    m_ui->updateButton->setEnabled(enabled.update);
    m_ui->renameButton->setEnabled(enabled.rename);
    m_ui->deleteButton->setEnabled(enabled.remove);
}
