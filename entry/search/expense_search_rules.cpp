/*
 * Moves an expense search between the dialog's controls, a criteria value, the saved searches and
 * the record filter. `ReadCriteria` and `ShowCriteria` are the two directions, and the saving,
 * loading, resetting and filtering methods are built on them. The billed and reimbursed boxes
 * depend on the billable and reimbursable ones, a rule kept in `FollowFirstBox`. The caller's
 * filter is passed on for writing only in `BuildFilterFromControls`.
 */
#include "entry/search/expense_search_rules.h"

#include "core/document/record_filters.h"
#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "resources/string_ids.h"

#include <QComboBox>
#include <QSignalBlocker>

using namespace search_dialog;
using namespace expense_search_dialog;

namespace {

/// The comparison codes and their texts; the code follows the text, not the list position.
struct Comparison {
    int code;
    int textId;
};
// Filling, reading and showing the comparison combo all go through this table, so a further
// comparison needs just one more row.
constexpr Comparison kComparisons[] = {
    {ExpenseRecordFilter::kEqualTo, ids::IDS_COMPARE_EQUAL},
    {ExpenseRecordFilter::kLessThan, ids::IDS_COMPARE_LESS},
    {ExpenseRecordFilter::kGreaterThan, ids::IDS_COMPARE_GREATER}};

// `ShowCriteria` pairs these ids by index with its array of states, so both must keep the same
// order.
constexpr int kFlagBoxes[] = {kDistance, kBillable, kBilled, kReimbursable, kReimbursed, kReceipt};

} // namespace

ExpenseSearchDlg::ExpenseSearchDlg(SearchDlgView& view, ExpenseRecordFilter& filter)
    : SearchDlg(view, SearchKind::Expense)
    , m_filter(filter)
{
}

void ExpenseSearchDlg::FillCriteriaControls()
{
    FillCriterionCombos(kComboLists);
    if (QComboBox* combo = View().Combo(kComparison)) {
        // Clearing first prevents double entries on a second fill, and the blocker keeps the
        // combo's change signals quiet meanwhile.
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (const Comparison& comparison : kComparisons) {
            combo->addItem(GetResString(comparison.textId));
        }
    }
}

void ExpenseSearchDlg::ResetCriteria()
{
    ShowCriteria(ExpenseSearchCriteria{});
    // Runs second so that the "any" text replaces what the default criteria have just put in these
    // combos.
    ShowAnyText(kComboLists);
}

ExpenseSearchCriteria ExpenseSearchDlg::ReadCriteria() const
{
    ExpenseSearchCriteria c;
    c.client = ReadText(kClient);
    c.project = ReadText(kProject);
    c.description = ReadText(kDescription);
    c.payment = ReadText(kPayment);
    c.currency = ReadText(kCurrency);
    const QString amount = ReadText(kAmount);
    // The "any" text is not a number, so it is tested before parsing and becomes a marker value
    // that `ShowCriteria` turns back into the same text.
    if (amount == GetResString(ids::IDS_ANY)) {
        c.amount = ExpenseRecordFilter::kAnyAmount;
    } else {
        static LocaleFormatCache format;
        float value = 0.0f;
        // Text that does not parse as a number counts as an amount of 0.
        c.amount = format.Get().ParseFloat(amount, value) == 1 ? value : 0.0f;
    }
    const QString comparison = ReadText(kComparison);
    // Stays 0 when the combo's text matches none of the three comparisons.
    c.comparison = 0;
    for (const Comparison& entry : kComparisons) {
        if (comparison == GetResString(entry.textId)) {
            c.comparison = entry.code;
        }
    }
    c.distance = ReadState(kDistance);
    c.billable = ReadState(kBillable);
    c.billed = ReadState(kBilled);
    c.reimbursable = ReadState(kReimbursable);
    c.reimbursed = ReadState(kReimbursed);
    c.receipt = ReadState(kReceipt);
    c.head = ReadHead();
    return c;
}

void ExpenseSearchDlg::ShowCriteria(const ExpenseSearchCriteria& c)
{
    ShowText(kClient, c.client);
    ShowText(kProject, c.project);
    ShowText(kDescription, c.description);
    ShowText(kPayment, c.payment);
    ShowText(kCurrency, c.currency);
    ShowText(kAmount, c.amount == ExpenseRecordFilter::kAnyAmount ? GetResString(ids::IDS_ANY)
                                                                  : FormatLocaleNumber(c.amount));
    if (QComboBox* combo = View().Combo(kComparison)) {
        for (const Comparison& entry : kComparisons) {
            if (entry.code == c.comparison) {
                const QSignalBlocker blocker(combo);
                // The row is found by its text, so the table index and the combo's row need not
                // agree.
                combo->setCurrentIndex(combo->findText(GetResString(entry.textId)));
            }
        }
    }
    const int states[] = {c.distance,     c.billable,   c.billed,
                          c.reimbursable, c.reimbursed, c.receipt};
    for (size_t i = 0; i < std::size(kFlagBoxes); ++i) {
        View().SetCheckState(kFlagBoxes[i], search_flag::ToCheckState(states[i]));
        // All six boxes are enabled first; the two `FollowFirstBox` calls below then disable a
        // second box whose first box is not checked. They must stay after this loop, or it would
        // enable those boxes again.
        View().EnableControl(kFlagBoxes[i], true);
    }
    // The stored state is passed again so that a checked billable box keeps the billed state of
    // the search instead of resetting it.
    FollowFirstBox(kBillable, kBilled, search_flag::ToCheckState(c.billed));
    FollowFirstBox(kReimbursable, kReimbursed, search_flag::ToCheckState(c.reimbursed));
    ShowHead(c.head);
}

void ExpenseSearchDlg::OnBillableClick()
{
    // A click starts the billed box afresh at partially checked, whatever it showed before.
    FollowFirstBox(kBillable, kBilled, Qt::PartiallyChecked);
}

void ExpenseSearchDlg::OnReimbursableClick()
{
    FollowFirstBox(kReimbursable, kReimbursed, Qt::PartiallyChecked);
}

bool ExpenseSearchDlg::ShowSavedSearch(const QString& name)
{
    ExpenseSearchCriteria criteria;
    // A search that cannot be read leaves the controls as they are.
    if (!ReadExpenseSearch(name, criteria)) {
        return false;
    }
    ShowCriteria(criteria);
    return true;
}

int ExpenseSearchDlg::StoreShownSearch(const QString& name)
{
    return StoreExpenseSearch(name, ReadCriteria());
}

void ExpenseSearchDlg::BuildFilterFromControls()
{
    // Read once, so the stored last search and the filter come from the same values.
    const ExpenseSearchCriteria criteria = ReadCriteria();
    StoreExpenseSearch(LastSearchName(), criteria);
    BuildExpenseFilter(criteria, m_filter);
}

// The second box can be chosen only while the first is fully checked. With billable checked,
// billed takes `secondState` and is enabled; with billable unchecked or partially checked, billed
// goes to partially checked and is disabled, so a leftover choice cannot narrow the search.
void ExpenseSearchDlg::FollowFirstBox(int first, int second, Qt::CheckState secondState)
{
    const bool firstChecked = View().CheckState(first) == Qt::Checked;
    View().SetCheckState(second, firstChecked ? secondState : Qt::PartiallyChecked);
    View().EnableControl(second, firstChecked);
}

int ExpenseSearchDlg::ReadState(int controlId) const
{
    return search_flag::FromCheckState(View().CheckState(controlId));
}
