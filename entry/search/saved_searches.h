#pragma once

// Saved time and expense searches: the criteria of the search dialogs as one record each, how
// they are stored by name below the configuration key ("QueriesTime", "QueriesExp"), and how a
// set of criteria becomes a record filter, with or without the dialog.
//
// A search is one registry key named as the user typed it; the registry layer keeps the name
// whole, so a backslash or slash in it never makes a deeper key. Names are compared without
// regard to case, as the registry compares them. An empty criterion is stored as an empty text,
// so a search that leaves a field empty still loads and applies.

#include <QDate>
#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>

class TimeRecordFilter;
class ExpenseRecordFilter;
class RecordQuery;
class QWidget;

/// The stored three-state values of the expense search's boxes, and their filter values.
namespace search_flag {
inline constexpr int kClear = 0;
inline constexpr int kSet = 1;
inline constexpr int kAny = 2;

/// 0 unchecked, 1 checked; anything else (2 or a damaged value) indeterminate.
Qt::CheckState ToCheckState(int state);
int FromCheckState(Qt::CheckState state);
/// 2 any (100), 1 set, 0 clear; a damaged value leaves the criterion at "any".
int ToFilterFlag(int state);
} // namespace search_flag

/// Positions of the period list, which are also the period kinds they select.
namespace search_period {
inline constexpr int kSelect = 0; ///< "... select": the dates apply
inline constexpr int kFirst = 1;  ///< today
inline constexpr int kLast = 4;   ///< month
} // namespace search_period

/// What the two kinds of search share: the date range or period and the match switches. The
/// dates are date texts (`SearchDateText`); the flags are 0 or 1; the period is the period
/// list's position, -1 when none was chosen.
struct SearchHead {
    QString from;
    QString to;
    int matchCase = 0;
    int matchExact = 0;
    int byDate = 0;
    int period = -1;

    bool operator==(const SearchHead&) const = default;
};

struct TimeSearchCriteria {
    QString client;
    QString project;
    QString subproject;
    QString task;
    QString billable;
    QString billed;
    QString currency;
    SearchHead head;

    bool operator==(const TimeSearchCriteria&) const = default;
};

struct ExpenseSearchCriteria {
    QString client;
    QString project;
    QString description;
    QString payment;
    QString currency;
    float amount = -1.0f;
    int comparison = 3;
    int distance = search_flag::kAny;
    int billable = search_flag::kAny;
    int billed = search_flag::kAny;
    int reimbursable = search_flag::kAny;
    int reimbursed = search_flag::kAny;
    int receipt = search_flag::kAny;
    SearchHead head;

    bool operator==(const ExpenseSearchCriteria&) const = default;
};

/// The two kinds of saved search.
enum class SearchKind { Time, Expense };

/// "QueriesTime" or "QueriesExp".
QString SavedSearchSection(SearchKind kind);
/// "... last": the search every OK of a search dialog rewrites.
QString LastSearchName();
/// False for a name that is empty or only blanks: such a name is refused.
bool IsUsableSearchName(const QString& name);
/// The names of the saved searches of a kind, ordered without regard to case; empty without a
/// configuration.
QStringList SavedSearchNames(SearchKind kind);
/// The stored spelling of the saved search whose whole name equals `name` without regard to
/// case; nothing when there is none.
std::optional<QString> FindSavedSearch(SearchKind kind, const QString& name);

/// A date as the searches store it: the locale's order and separator, four-digit year.
QString SearchDateText(const QDate& date);
/// The date of a stored date text read the locale's way; today when it cannot be read.
QDate SearchDateFromText(const QString& text);

/// Writes the search as one entry, replacing whatever the name held. 1 when it was stored; 0
/// when the name is refused or the store failed (the configuration has reported it).
int StoreTimeSearch(const QString& name, const TimeSearchCriteria& criteria);
int StoreExpenseSearch(const QString& name, const ExpenseSearchCriteria& criteria);
/// Reads every value of a saved search; false, with `criteria` untouched, when one of them is
/// missing or damaged.
bool ReadTimeSearch(const QString& name, TimeSearchCriteria& criteria);
bool ReadExpenseSearch(const QString& name, ExpenseSearchCriteria& criteria);
/// Deletes a saved search; false when it could not be deleted.
bool DeleteSavedSearch(SearchKind kind, const QString& name);

/// The filter of a set of criteria: the filter reset, then the period or the date range, the
/// text criteria and the flags.
void BuildTimeFilter(const TimeSearchCriteria& criteria, TimeRecordFilter& filter);
void BuildExpenseFilter(const ExpenseSearchCriteria& criteria, ExpenseRecordFilter& filter);

/// Sets `filter` from the saved search `name`: 1, or 0 with the filter unchanged when the search
/// is missing or incomplete. `owner` is not used.
int ApplySavedTimeSearch(QWidget* owner, const QString& name, TimeRecordFilter& filter);
int ApplySavedExpenseSearch(QWidget* owner, const QString& name, ExpenseRecordFilter& filter);
