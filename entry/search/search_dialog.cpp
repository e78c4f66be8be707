#include "entry/search/search_dialog.h"

#include "core/document/app_object.h"
#include "core/values/clock.h"
#include "core/values/resource_strings.h"
#include "core/widgets/text_input_dialog.h"
#include "core/widgets/window_helpers.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"

#include "ui_search_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

using namespace search_dialog;

SearchDialog::SearchDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::SearchDialog>())
{
    m_ui->setupUi(this);
    for (QDateEdit* picker : {m_ui->fromEdit, m_ui->toEdit}) {
        // The dates a Windows date control holds.
        picker->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
        picker->setDate(Today());
    }
    SetCtlId(m_ui->buttonBox->button(QDialogButtonBox::Ok), 1);
    SetCtlId(m_ui->buttonBox->button(QDialogButtonBox::Cancel), 2);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

SearchDialog::~SearchDialog() = default;

QWidget* SearchDialog::CriteriaArea() const
{
    return m_ui->criteriaArea;
}

void SearchDialog::PrepareTextCombos(std::initializer_list<int> controlIds)
{
    for (const int id : controlIds) {
        auto* combo = FindCtl<QComboBox>(this, id);
        // Typed text stays as typed: no completion, and nothing typed joins the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        combo->lineEdit()->setMaxLength(kMaxCriterionChars);
    }
}

void SearchDialog::Start(SearchDlg& rules, int dialogId)
{
    m_rules = &rules;
    connect(m_ui->savedCombo, &QComboBox::activated, this, [this] { m_rules->OnSelectSearch(); });
    connect(m_ui->periodCombo, &QComboBox::activated, this,
            [this] { m_rules->OnDateControlsChanged(); });
    connect(m_ui->byDateBox, &QCheckBox::clicked, this,
            [this] { m_rules->OnDateControlsChanged(); });
    connect(m_ui->resetButton, &QPushButton::clicked, this, [this] { m_rules->OnReset(); });
    connect(m_ui->saveButton, &QPushButton::clicked, this, [this] { m_rules->OnSave(); });
    connect(m_ui->deleteButton, &QPushButton::clicked, this, [this] { m_rules->OnDelete(); });
    ApplyTermsToDialog(this, dialogId);
    m_rules->OnInitDialog();
}

void SearchDialog::accept()
{
    done(m_rules ? m_rules->OnOK() : 1);
}

void SearchDialog::reject()
{
    done(2);
}

QComboBox* SearchDialog::Combo(int controlId) const
{
    return FindCtl<QComboBox>(this, controlId);
}

void SearchDialog::SetCheckState(int controlId, Qt::CheckState state)
{
    if (auto* box = FindCtl<QCheckBox>(this, controlId)) {
        box->setCheckState(state);
    }
}

Qt::CheckState SearchDialog::CheckState(int controlId) const
{
    const auto* box = FindCtl<QCheckBox>(this, controlId);
    return box ? box->checkState() : Qt::Unchecked;
}

void SearchDialog::EnableControl(int controlId, bool enable)
{
    if (QWidget* control = FindCtl(this, controlId)) {
        control->setEnabled(enable);
    }
}

void SearchDialog::SetDate(int controlId, const QDate& date)
{
    if (auto* picker = FindCtl<QDateEdit>(this, controlId)) {
        picker->setDate(date);
    }
}

QDate SearchDialog::Date(int controlId) const
{
    const auto* picker = FindCtl<QDateEdit>(this, controlId);
    return picker ? picker->date() : QDate();
}

void SearchDialog::EnableDateControls(bool byDate)
{
    EnableSavedSearchControls(byDate, this);
}

bool SearchDialog::AskSearchName(QString& name)
{
    QString typed;
    TextInputDlg prompt(this, name, &typed);
    prompt.m_strTitle = GetResString(ids::IDS_SEARCH_NAME);
    if (prompt.DoModal() != TextInputDlg::Ok) {
        return false;
    }
    name = typed;
    return true;
}

#include "moc_search_dialog.cpp"
