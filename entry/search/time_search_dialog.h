#pragma once

#include "entry/search/search_dialog.h"
#include "entry/search/time_search_rules.h"

#include <memory>

class TimeRecordFilter;

namespace Ui {
class TimeSearchFields;
}

/// The time search dialog: client, project, subproject, task and currency combos and the
/// billable and billed choices above the shared search controls.
class TimeSearchDialog : public SearchDialog {
    Q_OBJECT

public:
    /// `filter` receives the search on OK.
    TimeSearchDialog(QWidget* parent, TimeRecordFilter& filter);
    ~TimeSearchDialog() override;

    TimeSearchDlg& Rules() { return m_rules; }

private:
    std::unique_ptr<Ui::TimeSearchFields> m_fields;
    TimeSearchDlg m_rules;
};

/// Runs the time search dialog modally over `filter`: 1 after OK (the filter then holds the
/// search), 2 after Cancel (the filter unchanged).
int ShowTimeSearchDlg(QWidget* owner, TimeRecordFilter& filter);
