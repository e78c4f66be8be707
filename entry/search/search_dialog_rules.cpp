/*
 * Holds the behaviour the two search dialogs share, working on controls through the view and
 * leaving the criteria to virtual methods of the derived class. The controls themselves are the
 * state: loading a search writes it into them, and saving or OK reads them again. `OnInitDialog`
 * must come first, since it fills the lists that later steps select from. Combos are changed with
 * their signals blocked, so these updates do not look like choices of the user.
 */
#include "entry/search/search_dialog_rules.h"

#include "core/config/app_config.h"
#include "core/values/clock.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "core/widgets/text_input_dialog.h"
#include "entry/shared/pulldown_combo.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QComboBox>
#include <QSignalBlocker>

using namespace search_dialog;

// Touches no control: the virtual methods that fill them belong to the derived class, which is not
// constructed yet. The view is kept by reference and must outlive the rules.
SearchDlg::SearchDlg(SearchDlgView& view, SearchKind kind)
    : m_view(view)
    , m_kind(kind)
{
}

void SearchDlg::OnInitDialog()
{
    // Has to precede loading. Filling rebuilds the lists, and `ShowHead` checks the period against
    // the number of entries, so with an empty list a stored period would be taken for damaged.
    FillControls();
    // Falls back to a reset when there is no "... last" search yet or it cannot be read whole.
    if (!LoadSearch(LastSearchName())) {
        OnReset();
    }
}

void SearchDlg::FillControls()
{
    if (QComboBox* period = m_view.Combo(kPeriod)) {
        const QSignalBlocker blocker(period);
        period->clear();
        // The order is fixed: the position goes to the filter as the period kind, so 1 must be
        // today, 2 the week, 3 two weeks and 4 the month.
        for (const int id : {ids::IDS_SELECT, ids::IDS_TODAY, ids::IDS_WEEK,
                             ids::IDS_TWO_WEEKS_23498, ids::IDS_MONTH}) {
            period->addItem(GetResString(id));
        }
    }
    if (QComboBox* saved = m_view.Combo(kSavedSearches)) {
        const QSignalBlocker blocker(saved);
        saved->clear();
        saved->addItems(SavedSearchNames(m_kind));
        // Qt makes the first item current when an empty combo receives items; without this line a
        // search nobody chose would seem selected.
        saved->setCurrentIndex(-1);
    }
    FillCriteriaControls();
}

void SearchDlg::OnSelectSearch()
{
    const QString name = SelectedSearchName();
    if (!name.isEmpty()) {
        LoadSearch(name);
    }
}

void SearchDlg::OnDateControlsChanged()
{
    m_view.EnableDateControls(m_view.CheckState(kByDate) == Qt::Checked);
}

void SearchDlg::OnReset()
{
    ResetCriteria();
    // A fresh head has its flags at 0, so a reset also clears the match switches and "by date".
    SearchHead head;
    const QDate today = Today();
    // On 17 May this gives 1 May to 17 May. The range is shown but has no effect until "by date"
    // is checked.
    head.from = SearchDateText(QDate(today.year(), today.month(), 1));
    head.to = SearchDateText(today);
    head.period = search_period::kSelect;
    ShowHead(head);
}

void SearchDlg::OnSave()
{
    const QString selected = SelectedSearchName();
    // "... last" is not offered as a name, because each OK rewrites that search.
    QString name =
        selected.compare(LastSearchName(), Qt::CaseInsensitive) == 0 ? QString() : selected;
    if (!m_view.AskSearchName(name)) {
        return;
    }
    // A blank name ends the save; the prompt is not shown again.
    if (!IsUsableSearchName(name)) {
        ShowMessage(GetResString(ids::IDS_SEARCH_NAME_NEEDED), ids::IDS_SAVE_23262,
                    MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Finds names that differ only in case too, so "monthly" asks before it replaces "Monthly".
    const bool exists = FindSavedSearch(m_kind, name).has_value();
    if (exists &&
        AppMessageBox(m_view.Window(), GetResString(ids::IDS_SEARCH_ALREADY_EXISTS),
                      GetResString(ids::IDS_SAVE_23262), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    // A store that failed has been reported; the name is not offered, since it would not load.
    if (StoreShownSearch(name)) {
        SelectSearchEntry(name, true);
    }
}

void SearchDlg::OnDelete()
{
    const QString name = SelectedSearchName();
    if (name.isEmpty()) {
        return;
    }
    // The "... last" search is what the dialog opens with, so it is kept, whatever the case of the
    // entry.
    if (name.compare(LastSearchName(), Qt::CaseInsensitive) == 0) {
        ShowMessage(GetResString(ids::IDS_CANNOT_DELETE_LAST_SEARCH), ids::IDS_DELETE_23223,
                    MB_OK | MB_ICONINFORMATION);
        return;
    }
    const CHLMAppCfg* config = GetAppCfg();
    // The question depends on the user's setting. Without a configuration it is skipped, and
    // `DeleteSavedSearch` then returns false.
    if (config && config->m_bConfirmDelete &&
        AppMessageBox(m_view.Window(),
                      FormatText(GetResString(ids::IDS_DELETE_SEARCH_QUESTION), {name}),
                      GetResString(ids::IDS_DELETE_23223), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    // A failed deletion leaves the entry in the list, in step with what is stored.
    if (!DeleteSavedSearch(m_kind, name)) {
        return;
    }
    if (QComboBox* saved = m_view.Combo(kSavedSearches)) {
        const QSignalBlocker blocker(saved);
        saved->removeItem(saved->currentIndex());
        // Removing the current item makes Qt select a neighbour; clearing the selection avoids
        // naming a search whose criteria are not shown.
        saved->setCurrentIndex(-1);
    }
}

// The returned 1 becomes the dialog's result in `SearchDialog::accept`.
int SearchDlg::OnOK()
{
    BuildFilterFromControls();
    return 1;
}

int SearchDlg::LoadSearch(const QString& name)
{
    if (!ShowSavedSearch(name)) {
        return 0;
    }
    // Runs only after the search was shown. A name that is not in the list clears the selection
    // and is not added.
    SelectSearchEntry(name, false);
    return 1;
}

SearchHead SearchDlg::ReadHead() const
{
    const auto dateText = [this](int id) {
        // A missing date control gives an invalid date, and today stands in for it.
        const QDate date = m_view.Date(id);
        return SearchDateText(date.isValid() ? date : Today());
    };
    SearchHead head;
    head.from = dateText(kFrom);
    head.to = dateText(kTo);
    head.matchCase = m_view.CheckState(kMatchCase) == Qt::Checked ? 1 : 0;
    head.matchExact = m_view.CheckState(kMatchExact) == Qt::Checked ? 1 : 0;
    head.byDate = m_view.CheckState(kByDate) == Qt::Checked ? 1 : 0;
    const QComboBox* period = m_view.Combo(kPeriod);
    // -1, for no combo or no selection, makes the filter use the dates, just like position 0.
    head.period = period ? period->currentIndex() : -1;
    return head;
}

void SearchDlg::ShowHead(const SearchHead& head)
{
    m_view.SetDate(kFrom, SearchDateFromText(head.from));
    m_view.SetDate(kTo, SearchDateFromText(head.to));
    m_view.SetCheckState(kMatchCase, head.matchCase ? Qt::Checked : Qt::Unchecked);
    m_view.SetCheckState(kMatchExact, head.matchExact ? Qt::Checked : Qt::Unchecked);
    m_view.SetCheckState(kByDate, head.byDate ? Qt::Checked : Qt::Unchecked);
    if (QComboBox* period = m_view.Combo(kPeriod)) {
        // A damaged position shows "... select", so the dates apply, as they do when the
        // search is applied without the dialog.
        const bool known = head.period >= 0 && head.period < period->count();
        const QSignalBlocker blocker(period);
        period->setCurrentIndex(known ? head.period : search_period::kSelect);
    }
    // Needed because setting the box from code does not send `clicked`, so `OnDateControlsChanged`
    // is not called.
    m_view.EnableDateControls(head.byDate != 0);
}

void SearchDlg::ShowText(int controlId, const QString& text)
{
    if (QComboBox* combo = m_view.Combo(controlId)) {
        const QSignalBlocker blocker(combo);
        // Dropping the selection can empty the edit field, so the text is set afterwards.
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    }
}

QString SearchDlg::ReadText(int controlId) const
{
    const QComboBox* combo = m_view.Combo(controlId);
    // Cuts to the same length that `PrepareTextCombos` sets as the input limit.
    return combo ? CutDialogText(combo->currentText(), kMaxCriterionChars) : QString();
}

void SearchDlg::FillCriterionCombos(std::span<const ComboList> combos)
{
    for (const ComboList& entry : combos) {
        if (QComboBox* combo = m_view.Combo(entry.controlId)) {
            const QSignalBlocker blocker(combo);
            FillPulldownCombo(combo, entry.listId);
            // Added after the list has been filled, so "any" comes last.
            combo->addItem(GetResString(ids::IDS_ANY));
        }
    }
}

void SearchDlg::ShowAnyText(std::span<const ComboList> combos)
{
    for (const ComboList& entry : combos) {
        ShowText(entry.controlId, GetResString(ids::IDS_ANY));
    }
}

// The answer is dropped, so this suits notices with OK alone; questions call `AppMessageBox`
// directly.
void SearchDlg::ShowMessage(const QString& text, int captionId, unsigned type)
{
    AppMessageBox(m_view.Window(), text, GetResString(captionId), type);
}

// An empty result means no entry is selected: loading and deleting then do nothing, and saving
// offers an empty name.
QString SearchDlg::SelectedSearchName() const
{
    const QComboBox* saved = m_view.Combo(kSavedSearches);
    return saved && saved->currentIndex() >= 0 ? saved->currentText() : QString();
}

void SearchDlg::SelectSearchEntry(const QString& name, bool add)
{
    QComboBox* saved = m_view.Combo(kSavedSearches);
    if (!saved) {
        return;
    }
    const QSignalBlocker blocker(saved);
    // `MatchFixedString` compares whole names without regard to case, so saving "monthly" over
    // "Monthly" selects the existing entry instead of adding a second one.
    int index = saved->findText(name, Qt::MatchFixedString);
    if (index < 0 && add) {
        saved->addItem(name);
        // A new name goes to the end of the list; it takes its sorted place when the list is next
        // filled.
        index = saved->count() - 1;
    }
    saved->setCurrentIndex(index);
}
