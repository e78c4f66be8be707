#pragma once

// The time search dialog's own criteria: client, project, subproject, task and currency texts
// and the billable and billed choices.

#include "entry/search/search_dialog_rules.h"

class TimeRecordFilter;

namespace time_search_dialog {
inline constexpr int kDialogId = 122;
/// The handheld's template of the dialog.
inline constexpr int kHandheldDialogId = 121;
inline constexpr int kSubproject = 1059;
inline constexpr int kTask = 1072;
inline constexpr int kCurrency = 1060;
inline constexpr int kBillable = 1061;
inline constexpr int kBilled = 1062;

/// The text combos and their pulldown lists.
inline constexpr search_dialog::ComboList kComboLists[] = {{search_dialog::kClient, 16},
                                                           {search_dialog::kProject, 17},
                                                           {kSubproject, 32},
                                                           {kTask, 33},
                                                           {kCurrency, 72}};
} // namespace time_search_dialog

class TimeSearchDlg : public SearchDlg {
public:
    /// `filter` receives the search on OK.
    TimeSearchDlg(SearchDlgView& view, TimeRecordFilter& filter);

    TimeSearchCriteria ReadCriteria() const;
    void ShowCriteria(const TimeSearchCriteria& criteria);

protected:
    void FillCriteriaControls() override;
    void ResetCriteria() override;
    bool ShowSavedSearch(const QString& name) override;
    int StoreShownSearch(const QString& name) override;
    void BuildFilterFromControls() override;

private:
    /// Shows a billable or billed choice; a text the list does not hold shows "... any".
    void ShowChoice(int controlId, const QString& text);

    TimeRecordFilter& m_filter;
};
