/*
 * Moves the time search criteria between the dialog's controls, the saved searches and the
 * caller's filter. ReadCriteria and ShowCriteria are the two directions, and loading, saving and
 * OK all go through them. The billable and billed choices travel as displayed text, so a stored
 * choice is found again only while the list shows the same wording.
 */
#include "entry/search/time_search_rules.h"

#include "core/values/resource_strings.h"
#include "resources/string_ids.h"

#include <QComboBox>
#include <QSignalBlocker>

using namespace search_dialog;
using namespace time_search_dialog;

TimeSearchDlg::TimeSearchDlg(SearchDlgView& view, TimeRecordFilter& filter)
    : SearchDlg(view, SearchKind::Time)
    , m_filter(filter)
{
}

void TimeSearchDlg::FillCriteriaControls()
{
    FillCriterionCombos(kComboLists);
    const auto fillChoice = [this](int controlId, int setId, int clearId) {
        if (QComboBox* combo = View().Combo(controlId)) {
            // Qt selects the first entry added to an empty combo; the blocker keeps that from
            // being announced as a change.
            const QSignalBlocker blocker(combo);
            combo->clear();
            for (const int id : {setId, clearId, static_cast<int>(ids::IDS_ANY)}) {
                combo->addItem(GetResString(id));
            }
        }
    };
    fillChoice(kBillable, ids::IDS_BILLABLE_25133, ids::IDS_NOT_BILLABLE);
    fillChoice(kBilled, ids::IDS_BILLED_25193, ids::IDS_NOT_BILLED);
}

void TimeSearchDlg::ResetCriteria()
{
    ShowAnyText(kComboLists);
    const QString any = GetResString(ids::IDS_ANY);
    ShowChoice(kBillable, any);
    ShowChoice(kBilled, any);
}

TimeSearchCriteria TimeSearchDlg::ReadCriteria() const
{
    TimeSearchCriteria c;
    c.client = ReadText(kClient);
    c.project = ReadText(kProject);
    c.subproject = ReadText(kSubproject);
    c.task = ReadText(kTask);
    c.currency = ReadText(kCurrency);
    c.billable = ReadText(kBillable);
    c.billed = ReadText(kBilled);
    c.head = ReadHead();
    return c;
}

void TimeSearchDlg::ShowCriteria(const TimeSearchCriteria& c)
{
    ShowText(kClient, c.client);
    ShowText(kProject, c.project);
    ShowText(kSubproject, c.subproject);
    ShowText(kTask, c.task);
    ShowText(kCurrency, c.currency);
    ShowChoice(kBillable, c.billable);
    ShowChoice(kBilled, c.billed);
    ShowHead(c.head);
}

bool TimeSearchDlg::ShowSavedSearch(const QString& name)
{
    TimeSearchCriteria criteria;
    // The whole search is read into a local first, so a failed read leaves the controls untouched.
    if (!ReadTimeSearch(name, criteria)) {
        return false;
    }
    ShowCriteria(criteria);
    return true;
}

int TimeSearchDlg::StoreShownSearch(const QString& name)
{
    return StoreTimeSearch(name, ReadCriteria());
}

void TimeSearchDlg::BuildFilterFromControls()
{
    // The controls are read once, so the stored search and the filter come from the same criteria.
    const TimeSearchCriteria criteria = ReadCriteria();
    StoreTimeSearch(LastSearchName(), criteria);
    BuildTimeFilter(criteria, m_filter);
}

void TimeSearchDlg::ShowChoice(int controlId, const QString& text)
{
    if (QComboBox* combo = View().Combo(controlId)) {
        const QSignalBlocker blocker(combo);
        const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // The fallback is looked up by text too. With the list filled as set, clear, any, an
        // unknown text gives -1 first and then index 2.
        combo->setCurrentIndex(index >= 0
                                   ? index
                                   : combo->findText(GetResString(ids::IDS_ANY),
                                                     Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}
