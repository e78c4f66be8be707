#pragma once

#include "entry/search/expense_search_rules.h"
#include "entry/search/search_dialog.h"

#include <memory>

class ExpenseRecordFilter;

namespace Ui {
class ExpenseSearchFields;
}

/// The expense search dialog: client, project, description, payment, currency and amount
/// combos, the amount comparison and six three-state boxes above the shared search controls.
class ExpenseSearchDialog : public SearchDialog {
    Q_OBJECT

public:
    /// `filter` receives the search on OK.
    ExpenseSearchDialog(QWidget* parent, ExpenseRecordFilter& filter);
    ~ExpenseSearchDialog() override;

    ExpenseSearchDlg& Rules() { return m_rules; }

private:
    std::unique_ptr<Ui::ExpenseSearchFields> m_fields;
    ExpenseSearchDlg m_rules;
};

/// Runs the expense search dialog modally over `filter`: 1 after OK (the filter then holds the
/// search), 2 after Cancel (the filter unchanged).
int ShowExpenseSearchDlg(QWidget* owner, ExpenseRecordFilter& filter);
