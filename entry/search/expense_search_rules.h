#pragma once

// The expense search dialog's own criteria: client, project, description, payment and currency
// texts, an amount with its comparison, and six three-state boxes. Billed follows billable and
// reimbursed follows reimbursable: the second box can only be chosen while the first is checked.

#include "entry/search/search_dialog_rules.h"

class ExpenseRecordFilter;

namespace expense_search_dialog {
inline constexpr int kDialogId = 125;
inline constexpr int kDescription = 1058;
inline constexpr int kPayment = 1020;
inline constexpr int kCurrency = 1059;
inline constexpr int kAmount = 1060;
inline constexpr int kComparison = 1026;
inline constexpr int kDistance = 1033;
inline constexpr int kBillable = 1073;
inline constexpr int kBilled = 1024;
inline constexpr int kReimbursable = 1022;
inline constexpr int kReimbursed = 1025;
inline constexpr int kReceipt = 1038;

/// The text combos and their pulldown lists.
inline constexpr search_dialog::ComboList kComboLists[] = {{search_dialog::kClient, 16},
                                                           {search_dialog::kProject, 17},
                                                           {kDescription, 68},
                                                           {kPayment, 71},
                                                           {kCurrency, 72},
                                                           {kAmount, 73}};
} // namespace expense_search_dialog

class ExpenseSearchDlg : public SearchDlg {
public:
    /// `filter` receives the search on OK.
    ExpenseSearchDlg(SearchDlgView& view, ExpenseRecordFilter& filter);

    ExpenseSearchCriteria ReadCriteria() const;
    void ShowCriteria(const ExpenseSearchCriteria& criteria);

    void OnBillableClick();
    void OnReimbursableClick();

protected:
    void FillCriteriaControls() override;
    void ResetCriteria() override;
    bool ShowSavedSearch(const QString& name) override;
    int StoreShownSearch(const QString& name) override;
    void BuildFilterFromControls() override;

private:
    /// The second box of a pair: enabled in `secondState` while the first is checked, else
    /// indeterminate and disabled.
    void FollowFirstBox(int first, int second, Qt::CheckState secondState);
    int ReadState(int controlId) const;

    ExpenseRecordFilter& m_filter;
};
