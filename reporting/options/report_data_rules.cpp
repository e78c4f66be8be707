/*
 * Translates between the record choice in the report definition and the flags, names and index of
 * the page state. ShowData builds the state afresh and ReadData stores it. The click rules change
 * only the state, so a choice reaches the definition no earlier than ReadData.
 */
#include "reporting/options/report_data_rules.h"

#include "core/document/report_definition.h"
#include "core/records/record_mode.h"
#include "entry/search/saved_searches.h"

QString DataPageControls::SelectedName() const
{
    return selected >= 0 && selected < names.size() ? names[selected] : QString();
}

void DataPageRules::ShowData(DataPageControls& controls) const
{
    // Starting from a blank state drops the names, flags and selection of an earlier visit.
    controls = DataPageControls();
    const SearchKind kind =
        g_nRecordKind == kRecordKindTime ? SearchKind::Time : SearchKind::Expense;
    // Only the exact spelling of the automatically kept search is hidden; a search the user
    // named "... LAST" is the user's own.
    const QString last = LastSearchName();
    for (const QString& name : SavedSearchNames(kind)) {
        if (name != last)
            controls.names << name;
    }
    switch (m_definition.RecordColType) {
    case ReportDefinition::kCheckedRecords:
        controls.checkedRecords = true;
        break;
    case ReportDefinition::kViewRecords:
        controls.viewRecords = true;
        break;
    case ReportDefinition::kFoundRecords: {
        // Reusing the click rule gives the saved-search box and list the same state as when the
        // user picks a search.
        OnQueryClick(controls);
        // The whole name selects, so "Week" never picks "Weekly"; no match leaves no selection.
        const QString wanted = m_definition.SavedQueryName;
        for (int i = 0; i < controls.names.size() && !wanted.isEmpty(); ++i) {
            if (controls.names[i].compare(wanted, Qt::CaseInsensitive) == 0) {
                controls.selected = i;
                break;
            }
        }
        break;
    }
    // An unknown record choice leaves all three radio flags false.
    default:
        break;
    }
}

void DataPageRules::OnQueryClick(DataPageControls& controls) const
{
    controls.checkedRecords = false;
    controls.viewRecords = false;
    controls.query = true;
    controls.useSavedEnabled = true;
    controls.useSaved = m_definition.FindThrSaved != 0;
    controls.listEnabled = m_definition.FindThrSaved != 0;
}

void DataPageRules::OnCheckedOrViewClick(DataPageControls& controls)
{
    // The selected index is kept, so going back to a search finds the same list entry still
    // chosen.
    controls.useSaved = false;
    controls.useSavedEnabled = false;
    controls.listEnabled = false;
}

void DataPageRules::OnUseSavedSearchClick(DataPageControls& controls)
{
    controls.listEnabled = controls.useSaved;
}

void DataPageRules::ReadData(const DataPageControls& controls) const
{
    if (controls.checkedRecords) {
        m_definition.RecordColType = ReportDefinition::kCheckedRecords;
        return;
    }
    if (controls.viewRecords) {
        m_definition.RecordColType = ReportDefinition::kViewRecords;
        return;
    }
    m_definition.RecordColType = ReportDefinition::kFoundRecords;
    const QString name = controls.SelectedName();
    // A saved search counts only with the box ticked and an entry selected. With the box ticked
    // and selected at -1, the name is empty, so FindThrSaved becomes 0 and SavedQueryName keeps
    // its former text.
    if (controls.query && controls.useSaved && !name.isEmpty()) {
        m_definition.FindThrSaved = 1;
        m_definition.SavedQueryName = name;
    } else {
        m_definition.FindThrSaved = 0;
    }
}
