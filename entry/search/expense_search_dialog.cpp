/*
 * Builds the expense search window on the shared search dialog and passes its events to the rules
 * object, which does the reading, showing and filtering.
 */
#include "entry/search/expense_search_dialog.h"

#include "ui_expense_search_dialog.h"

#include "platform/control_id.h"

#include <QCheckBox>

using namespace expense_search_dialog;

ExpenseSearchDialog::ExpenseSearchDialog(QWidget* parent, ExpenseRecordFilter& filter)
    : SearchDialog(parent, kDialogId)
    , m_fields(std::make_unique<Ui::ExpenseSearchFields>())
    , m_rules(*this, filter)
{
    if (!IsHandheldForm())
        m_fields->setupUi(CriteriaArea());
    PrepareTextCombos({search_dialog::kClient, search_dialog::kProject, kDescription, kPayment,
                       kCurrency, kAmount});
    // Qt emits `clicked` for user clicks but not for `setCheckState`, so showing a saved search
    // does not run these handlers and reset the dependent boxes.
    connect(FindCtl<QCheckBox>(this, kBillable), &QCheckBox::clicked, this,
            [this] { m_rules.OnBillableClick(); });
    connect(FindCtl<QCheckBox>(this, kReimbursable), &QCheckBox::clicked, this,
            [this] { m_rules.OnReimbursableClick(); });
    Start(m_rules, kDialogId);
}

// Defined here, where `Ui::ExpenseSearchFields` is a complete type, as the `unique_ptr` needs to
// delete it.
ExpenseSearchDialog::~ExpenseSearchDialog() = default;

int ShowExpenseSearchDlg(QWidget* owner, ExpenseRecordFilter& filter)
{
    ExpenseSearchDialog dialog(owner, filter);
    return dialog.exec();
}

#include "moc_expense_search_dialog.cpp"
