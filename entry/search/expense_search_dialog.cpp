#include "entry/search/expense_search_dialog.h"

#include "ui_expense_search_dialog.h"

#include <QCheckBox>

using namespace expense_search_dialog;

ExpenseSearchDialog::ExpenseSearchDialog(QWidget* parent, ExpenseRecordFilter& filter)
    : SearchDialog(parent)
    , m_fields(std::make_unique<Ui::ExpenseSearchFields>())
    , m_rules(*this, filter)
{
    m_fields->setupUi(CriteriaArea());
    PrepareTextCombos({search_dialog::kClient, search_dialog::kProject, kDescription, kPayment,
                       kCurrency, kAmount});
    connect(m_fields->billableBox, &QCheckBox::clicked, this,
            [this] { m_rules.OnBillableClick(); });
    connect(m_fields->reimbursableBox, &QCheckBox::clicked, this,
            [this] { m_rules.OnReimbursableClick(); });
    Start(m_rules, kDialogId);
}

ExpenseSearchDialog::~ExpenseSearchDialog() = default;

int ShowExpenseSearchDlg(QWidget* owner, ExpenseRecordFilter& filter)
{
    ExpenseSearchDialog dialog(owner, filter);
    return dialog.exec();
}

#include "moc_expense_search_dialog.cpp"
