/*
 * Builds the search dialog for time records from five text criteria and two combo boxes, and lets
 * its rules work on the caller's filter.
 */
#include "entry/time_search_dialog.h"

#include "core/values/resource_strings.h"
#include "resources/string_ids.h"

#include <QComboBox>

using namespace time_search_dialog;

TimeSearchDialog::TimeSearchDialog(QWidget* parent, TimeRecordFilter& filter)
    : SearchDialog(parent)
    , m_rules(*this, filter)
{
    AddTextCriteria({{2067, ids::IDS_CLIENT, search_dialog::kClient},
                     {2068, ids::IDS_PROJECT, search_dialog::kProject},
                     {2069, ids::IDS_SUBPROJECT, kSubproject},
                     {2070, ids::IDS_TASK, kTask},
                     {2071, ids::IDS_CURRENCY, kCurrency}});
    AddCriterion(1073, GetResString(ids::IDS_BILLABLE_25194), new QComboBox(this), kBillable);
    AddCriterion(1024, GetResString(ids::IDS_BILLED_25195), new QComboBox(this), kBilled);
    // Comes last, so that the rules start when the criteria have their controls.
    Start(m_rules, kDialogId);
}

TimeSearchDialog::~TimeSearchDialog() = default;

int ShowTimeSearchDlg(QWidget* owner, TimeRecordFilter& filter)
{
    // The filter is passed on by reference and must outlive the dialog, which ends with this call.
    TimeSearchDialog dialog(owner, filter);
    return dialog.exec();
}
