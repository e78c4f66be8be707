/*
 * Builds the expense search window in code and hands its behavior to `m_rules`, which works on the
 * caller's filter. Text criteria, the amount row and the flag boxes are added first, then the two
 * boxes with click rules are connected, and `Start` comes last, once the controls exist.
 * ShowExpenseSearchDlg runs the window modally and returns its result.
 */
#include "entry/expense_search_dialog.h"

#include "core/values/resource_strings.h"
#include "core/widgets/control_id.h"
#include "resources/string_ids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QWidget>

using namespace expense_search_dialog;

ExpenseSearchDialog::ExpenseSearchDialog(QWidget* parent, ExpenseRecordFilter& filter)
    : SearchDialog(parent)
    , m_rules(*this, filter)
{
    AddTextCriteria({{2067, ids::IDS_CLIENT, search_dialog::kClient},
                     {2068, ids::IDS_PROJECT, search_dialog::kProject},
                     {2016, ids::IDS_DESCRIPTION, kDescription},
                     {2073, ids::IDS_PAYMENT, kPayment},
                     {2071, ids::IDS_CURRENCY, kCurrency}});
    // The amount and its comparison share a row: "Amount  [<]  [12.50]".
    auto* amountRow = new QWidget(this);
    auto* amountLayout = new QHBoxLayout(amountRow);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    auto* comparison = new QComboBox(amountRow);
    SetCtlId(comparison, kComparison);
    QComboBox* amount = NewTextCombo();
    SetCtlId(amount, kAmount);
    amountLayout->addWidget(comparison);
    // The stretch of 1 gives the amount the spare width; the comparison keeps its own size.
    amountLayout->addWidget(amount, 1);
    AddCriterion(2072, GetResString(ids::IDS_AMOUNT), amountRow, 0);

    for (const auto& [id, textId] :
         {std::pair{kDistance, ids::IDS_DISTANCE_25776},
          std::pair{kBillable, ids::IDS_BILLABLE_25194}, std::pair{kBilled, ids::IDS_BILLED_25195},
          std::pair{kReimbursable, ids::IDS_REIMBURSABLE_25196},
          std::pair{kReimbursed, ids::IDS_REIMBURSED_25197},
          std::pair{kReceipt, ids::IDS_RECEIPT_25198}}) {
        AddFlagBox(id, GetResString(textId));
    }
    // The boxes are found by id, so this has to follow the loop that adds them. Of the six flags,
    // only billable and reimbursable run a rule when clicked.
    connect(FindCtl<QCheckBox>(this, kBillable), &QCheckBox::clicked, this,
            [this] { m_rules.OnBillableClick(); });
    connect(FindCtl<QCheckBox>(this, kReimbursable), &QCheckBox::clicked, this,
            [this] { m_rules.OnReimbursableClick(); });
    Start(m_rules, kDialogId);
}

ExpenseSearchDialog::~ExpenseSearchDialog() = default;

// `filter` is passed on by reference and has to outlive the call; the return value is that of
// `exec`.
int ShowExpenseSearchDlg(QWidget* owner, ExpenseRecordFilter& filter)
{
    ExpenseSearchDialog dialog(owner, filter);
    return dialog.exec();
}
