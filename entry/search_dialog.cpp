/*
 * Builds the window that search dialogs share and gives their rules access to its controls by id.
 * The constructor lays out the shared part and leaves two empty grids on top, which AddCriterion
 * and AddFlagBox fill. Start comes after those calls: it connects the controls to the rules and
 * has them show the first search. From then on user actions go to the rules, which answer through
 * the SearchDlgView overrides, and accept or reject ends the dialog.
 */
#include "entry/search_dialog.h"

#include "core/document/app_object.h"
#include "core/values/clock.h"
#include "core/values/resource_strings.h"
#include "core/widgets/control_id.h"
#include "core/widgets/text_input_dialog.h"
#include "core/widgets/window_helpers.h"
#include "resources/string_ids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace search_dialog;

namespace {

// Returns the control it was given, so that creating it, setting its id and placing it fit in one
// expression.
template <typename T>
T* WithId(T* control, int id)
{
    SetCtlId(control, id);
    return control;
}

QString Text(int id)
{
    return GetResString(id);
}

} // namespace

SearchDialog::SearchDialog(QWidget* parent)
    : QDialog(parent)
    , m_criteria(new QGridLayout)
    , m_flags(new QGridLayout)
{
    setWindowTitle(Text(ids::IDS_FIND));
    BuildSharedControls();
}

SearchDialog::~SearchDialog() = default;

void SearchDialog::BuildSharedControls()
{
    auto* layout = new QVBoxLayout(this);
    m_criteria->setColumnStretch(1, 1);
    // Both grids were created without a parent; adding them here hands them to the dialog's
    // layout.
    layout->addLayout(m_criteria);
    layout->addLayout(m_flags);

    auto* dates = new QGroupBox(this);
    auto* dateGrid = new QGridLayout(dates);
    auto* byDate = WithId(new QCheckBox(Text(ids::IDS_SEARCH_BY_DATE), dates), kByDate);
    auto* period = WithId(new QComboBox(dates), kPeriod);
    const auto newPicker = [dates](int id) {
        auto* picker = WithId(new QDateEdit(dates), id);
        picker->setCalendarPopup(true);
        // The dates a Windows date control holds.
        picker->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
        picker->setDate(Today());
        return picker;
    };
    dateGrid->addWidget(byDate, 0, 0);
    dateGrid->addWidget(new QLabel(Text(ids::IDS_SEARCH_PERIOD), dates), 0, 1);
    dateGrid->addWidget(period, 0, 2);
    dateGrid->addWidget(new QLabel(Text(ids::IDS_SEARCH_FROM), dates), 1, 1);
    dateGrid->addWidget(newPicker(kFrom), 1, 2);
    dateGrid->addWidget(new QLabel(Text(ids::IDS_SEARCH_TO), dates), 2, 1);
    dateGrid->addWidget(newPicker(kTo), 2, 2);
    dateGrid->setColumnStretch(2, 1);
    layout->addWidget(dates);

    auto* match = new QHBoxLayout;
    match->addWidget(WithId(new QCheckBox(Text(ids::IDS_SEARCH_MATCH_CASE), this), kMatchCase));
    match->addWidget(WithId(new QCheckBox(Text(ids::IDS_SEARCH_MATCH_EXACT), this), kMatchExact));
    match->addStretch();
    layout->addLayout(match);

    auto* saved = new QHBoxLayout;
    saved->addWidget(new QLabel(Text(ids::IDS_SEARCH_SAVED), this));
    auto* savedCombo = WithId(new QComboBox(this), kSavedSearches);
    savedCombo->setMinimumContentsLength(16);
    saved->addWidget(savedCombo, 1);
    for (const auto& [id, textId] :
         {std::pair{kReset, ids::IDS_RESET}, std::pair{kSave, ids::IDS_SAVE_23262},
          std::pair{kDelete, ids::IDS_DELETE_23223}}) {
        auto* button = WithId(new QPushButton(Text(textId), this), id);
        // Push buttons in a dialog are auto-default, so Enter could press one of these; switched
        // off, they leave Enter to the button box.
        button->setAutoDefault(false);
        saved->addWidget(button);
    }
    layout->addLayout(saved);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The ids 1 and 2 equal the results that accept and reject end the dialog with.
    SetCtlId(buttons->button(QDialogButtonBox::Ok), 1);
    SetCtlId(buttons->button(QDialogButtonBox::Cancel), 2);
    // Both slots are virtual, so these connections reach the overrides below.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void SearchDialog::AddCriterion(int labelId, const QString& label, QWidget* control, int controlId)
{
    // rowCount is one past the last row, so criteria stack in the order they are added. An empty
    // QGridLayout already counts one row, so the first criterion lands in row 1 and row 0 stays
    // empty.
    const int row = m_criteria->rowCount();
    m_criteria->addWidget(WithId(new QLabel(label, this), labelId), row, 0);
    if (controlId != 0) {
        SetCtlId(control, controlId);
    }
    m_criteria->addWidget(control, row, 1);
}

void SearchDialog::AddTextCriteria(std::initializer_list<TextCriterion> rows)
{
    for (const TextCriterion& row : rows) {
        AddCriterion(row.labelId, Text(row.labelTextId), NewTextCombo(), row.controlId);
    }
}

QComboBox* SearchDialog::NewTextCombo()
{
    auto* combo = new QComboBox(this);
    combo->setEditable(true);
    // Typed text stays as typed: no completion, and nothing typed joins the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    // The line edit exists only once the combo is editable, so setEditable has to come first.
    combo->lineEdit()->setMaxLength(kMaxCriterionChars);
    return combo;
}

QCheckBox* SearchDialog::AddFlagBox(int controlId, const QString& text)
{
    auto* box = WithId(new QCheckBox(text, this), controlId);
    box->setTristate(true);
    // The count before adding is the new box's position, three to a row: the fourth box has index
    // 3 and goes to row 1, column 0.
    const int index = m_flags->count();
    m_flags->addWidget(box, index / 3, index % 3);
    return box;
}

void SearchDialog::Start(SearchDlg& rules, int dialogId)
{
    // The rules are not owned; the connections below and accept use them through this pointer, so
    // they must live as long as the dialog can be used.
    m_rules = &rules;
    // The activated and clicked signals come from the user alone, so controls changed by the rules
    // do not call back into them. Choosing the same saved search again still sends activated and
    // shows it afresh.
    connect(FindCtl<QComboBox>(this, kSavedSearches), &QComboBox::activated, this,
            [this] { m_rules->OnSelectSearch(); });
    connect(FindCtl<QComboBox>(this, kPeriod), &QComboBox::activated, this,
            [this] { m_rules->OnDateControlsChanged(); });
    connect(FindCtl<QCheckBox>(this, kByDate), &QCheckBox::clicked, this,
            [this] { m_rules->OnDateControlsChanged(); });
    connect(FindCtl<QPushButton>(this, kReset), &QPushButton::clicked, this,
            [this] { m_rules->OnReset(); });
    connect(FindCtl<QPushButton>(this, kSave), &QPushButton::clicked, this,
            [this] { m_rules->OnSave(); });
    connect(FindCtl<QPushButton>(this, kDelete), &QPushButton::clicked, this,
            [this] { m_rules->OnDelete(); });
    ApplyTermsToDialog(this, dialogId);
    // This goes last because it fills and shows the criteria through the view, so the subclass's
    // controls must already be there.
    m_rules->OnInitDialog();
}

void SearchDialog::accept()
{
    // OnOK runs before done, while the dialog is still open. Without rules the result is 1 as
    // well.
    done(m_rules ? m_rules->OnOK() : 1);
}

void SearchDialog::reject()
{
    // QDialog's own reject would end with 0. Escape and the window's close button come through
    // here too, so they count as Cancel.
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
    // A missing box reads as unchecked, so the rules cannot tell it from a cleared one.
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
        // QDateEdit ignores an invalid date, so the picker then keeps the one it shows.
        picker->setDate(date);
    }
}

QDate SearchDialog::Date(int controlId) const
{
    const auto* picker = FindCtl<QDateEdit>(this, controlId);
    // A QDateEdit always holds a valid date, so the result is invalid only when the picker is
    // missing.
    return picker ? picker->date() : QDate();
}

void SearchDialog::EnableDateControls(bool byDate)
{
    EnableSavedSearchControls(byDate, this);
}

bool SearchDialog::AskSearchName(QString& name)
{
    // The prompt writes to a separate string, so the caller's name stays as it was on cancel.
    QString typed;
    TextInputDlg prompt(this, name, &typed);
    prompt.m_strTitle = Text(ids::IDS_SEARCH_NAME);
    if (prompt.DoModal() != TextInputDlg::Ok) {
        return false;
    }
    name = typed;
    return true;
}
