/*
 * Builds a modal window over the caller's filter. The criteria fields and text combos are set up
 * before Start, because starting the rules shows a search in them; the filter is held by reference
 * and must outlive the dialog.
 */
#include "entry/search/time_search_dialog.h"

#include "ui_time_search_dialog.h"

using namespace time_search_dialog;

TimeSearchDialog::TimeSearchDialog(QWidget* parent, TimeRecordFilter& filter)
    : SearchDialog(parent, kHandheldDialogId)
    , m_fields(std::make_unique<Ui::TimeSearchFields>())
    , m_rules(*this, filter)
{
    if (!IsHandheldForm())
        m_fields->setupUi(CriteriaArea());
    PrepareTextCombos(
        {search_dialog::kClient, search_dialog::kProject, kSubproject, kTask, kCurrency});
    Start(m_rules, kDialogId);
}

TimeSearchDialog::~TimeSearchDialog() = default;

int ShowTimeSearchDlg(QWidget* owner, TimeRecordFilter& filter)
{
    TimeSearchDialog dialog(owner, filter);
    return dialog.exec();
}

#include "moc_time_search_dialog.cpp"
