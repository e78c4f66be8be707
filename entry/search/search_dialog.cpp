/*
 * Shows the search window from one of two layouts and carries out what the rules object asks of
 * its controls. If a handheld template can be built it is used; otherwise the desktop form is set
 * up. The rules name controls by desktop id, and `FormId` translates that id before each lookup
 * where the two forms differ. `Start` must run after the controls exist: it stores the rules,
 * connects the user's actions to them and then lets them fill the window. Closing goes through
 * `accept` or `reject`, which set the result codes.
 */
#include "entry/search/search_dialog.h"

#include "core/document/app_object.h"
#include "core/values/clock.h"
#include "core/values/resource_strings.h"
#include "core/widgets/template_dialog.h"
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

#include <utility>

using namespace search_dialog;

namespace {

/// The shared controls whose handheld ids differ: desktop id, handheld id.
constexpr std::pair<int, int> kHandheldIds[] = {
    {kProject, 1057}, {kMatchCase, 1008}, {kMatchExact, 1007},
    {kByDate, 1005},  {kPeriod, 1006},    {kSavedSearches, 1004},
    {kReset, 163},    {kSave, 164},       {kDelete, 165},
};

} // namespace

SearchDialog::SearchDialog(QWidget* parent, int handheldTemplateId)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::SearchDialog>())
    , m_form(BuildHandheldDialog(handheldTemplateId, this))
    , m_handheldTemplateId(handheldTemplateId)
{
    // `setupUi` runs only for the desktop layout, so the members of `m_ui`, among them the
    // criteria area, have widgets only then.
    if (!m_form) {
        m_ui->setupUi(this);
        // The button box creates these two buttons itself, so their ids are set by hand. They
        // equal the results the dialog ends with.
        SetCtlId(m_ui->buttonBox->button(QDialogButtonBox::Ok), 1);
        SetCtlId(m_ui->buttonBox->button(QDialogButtonBox::Cancel), 2);
        // `accept` and `reject` are virtual, so these connections reach the overrides below and
        // not the `QDialog` versions.
        connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    // The two date ids are not in `kHandheldIds`, so they are the same in both forms and need no
    // translation.
    for (const int id : {kFrom, kTo}) {
        if (auto* picker = FindCtl<QDateEdit>(this, id)) {
            // The dates a Windows date control holds.
            picker->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
            picker->setDate(Today());
        }
    }
}

// Defined here because `unique_ptr` needs the complete `Ui::SearchDialog`, which the header only
// declares.
SearchDialog::~SearchDialog() = default;

// `kProject` gives 1057, for example, while an id without an entry in the table, such as `kFrom`,
// comes back unchanged.
int SearchDialog::HandheldCtlId(int desktopId)
{
    for (const auto& [desktop, handheld] : kHandheldIds) {
        if (desktop == desktopId)
            return handheld;
    }
    return desktopId;
}

int SearchDialog::FormId(int controlId) const
{
    return m_form ? HandheldCtlId(controlId) : controlId;
}

// Use it only when `IsHandheldForm` is false; the handheld's template already holds the criteria.
QWidget* SearchDialog::CriteriaArea() const
{
    return m_ui->criteriaArea;
}

// Each id must name an existing, editable combo, since the combo and its line edit are used
// without a check.
void SearchDialog::PrepareTextCombos(std::initializer_list<int> controlIds)
{
    for (const int id : controlIds) {
        auto* combo = FindCtl<QComboBox>(this, FormId(id));
        // Typed text stays as typed: no completion, and nothing typed joins the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        combo->lineEdit()->setMaxLength(kMaxCriterionChars);
    }
}

void SearchDialog::Start(SearchDlg& rules, int dialogId)
{
    // Set before anything is connected, because the handlers and `accept` go through it. The rules
    // must live as long as the dialog can send them events. Call `Start` once, as a second call
    // would connect each control twice.
    m_rules = &rules;
    // `activated` and `clicked` are sent for user actions only, so values the rules set themselves
    // do not call back into them.
    connect(Combo(kSavedSearches), &QComboBox::activated, this,
            [this] { m_rules->OnSelectSearch(); });
    connect(Combo(kPeriod), &QComboBox::activated, this,
            [this] { m_rules->OnDateControlsChanged(); });
    connect(FindCtl<QCheckBox>(this, FormId(kByDate)), &QCheckBox::clicked, this,
            [this] { m_rules->OnDateControlsChanged(); });
    connect(FindCtl<QPushButton>(this, FormId(kReset)), &QPushButton::clicked, this,
            [this] { m_rules->OnReset(); });
    connect(FindCtl<QPushButton>(this, FormId(kSave)), &QPushButton::clicked, this,
            [this] { m_rules->OnSave(); });
    connect(FindCtl<QPushButton>(this, FormId(kDelete)), &QPushButton::clicked, this,
            [this] { m_rules->OnDelete(); });
    // The handheld's form takes the device terms, which are found by its template's id.
    ApplyTermsToDialog(this, m_form ? m_handheldTemplateId : dialogId);
    // Comes last, when the handlers are in place and the terms applied.
    m_rules->OnInitDialog();
}

void SearchDialog::accept()
{
    // Before `Start` there are no rules to ask, and the dialog simply ends with 1.
    done(m_rules ? m_rules->OnOK() : 1);
}

void SearchDialog::reject()
{
    // Cancel gives 2, not Qt's usual 0, so a caller must compare the result with 1 rather than
    // test it for nonzero. Escape ends here too.
    done(2);
}

QComboBox* SearchDialog::Combo(int controlId) const
{
    return FindCtl<QComboBox>(this, FormId(controlId));
}

void SearchDialog::SetCheckState(int controlId, Qt::CheckState state)
{
    if (auto* box = FindCtl<QCheckBox>(this, FormId(controlId))) {
        box->setCheckState(state);
    }
}

// A box the form lacks reads as unchecked.
Qt::CheckState SearchDialog::CheckState(int controlId) const
{
    const auto* box = FindCtl<QCheckBox>(this, FormId(controlId));
    return box ? box->checkState() : Qt::Unchecked;
}

void SearchDialog::EnableControl(int controlId, bool enable)
{
    if (QWidget* control = FindCtl(this, FormId(controlId))) {
        control->setEnabled(enable);
    }
}

void SearchDialog::SetDate(int controlId, const QDate& date)
{
    if (auto* picker = FindCtl<QDateEdit>(this, FormId(controlId))) {
        picker->setDate(date);
    }
}

// A missing picker gives an invalid date, which `SearchDlg::ReadHead` replaces with today.
QDate SearchDialog::Date(int controlId) const
{
    const auto* picker = FindCtl<QDateEdit>(this, FormId(controlId));
    return picker ? picker->date() : QDate();
}

void SearchDialog::EnableDateControls(bool byDate)
{
    EnableSavedSearchControls(byDate, this, FormId(kPeriod));
}

bool SearchDialog::AskSearchName(QString& name)
{
    QString typed;
    // The answer goes into a separate string, so `name`, which is also the text offered, changes
    // only when the prompt ends with OK.
    TextInputDlg prompt(this, name, &typed);
    prompt.m_strTitle = GetResString(ids::IDS_SEARCH_NAME);
    if (prompt.DoModal() != TextInputDlg::Ok) {
        return false;
    }
    name = typed;
    return true;
}

#include "moc_search_dialog.cpp"
