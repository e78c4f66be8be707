/*
 * Tests time and expense records against a filter: the date range, the text criteria, the flags
 * and, for expenses, the amount must all pass. A filter only holds the criteria. A matcher built
 * from it reads the date texts, notes which text criteria differ from the "any" text and folds
 * those once, then reuses the results for each record. Flags and the amount are still read from
 * the filter at match time, through the reference the matcher keeps. A filter's own Matches builds
 * a matcher for one record.
 */
#include "core/document/record_filters.h"

#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "resources/string_ids.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace {

bool flagMatches(int criterion, bool flag)
{
    switch (criterion) {
    case kFilterFlagAny:
        return true;
    case kFilterFlagSet:
        return flag;
    case kFilterFlagClear:
        return !flag;
    default:
        return false;
    }
}

/// Which of the text criteria are other than "... any"; whether any is.
template <size_t N>
bool ActiveTexts(const std::array<const QString*, N>& criteria, std::array<bool, N>& active)
{
    // A criterion is off only when it equals this text exactly. An empty criterion is therefore
    // active: matched by containment it passes every value, matched exactly it passes only empty
    // ones.
    const QString& any = GetResString(ids::IDS_ANY);
    bool some = false;
    for (size_t i = 0; i < N; ++i) {
        active[i] = *criteria[i] != any;
        some = some || active[i];
    }
    return some;
}

/// Each active criterion as the query compares it, folded once for every record.
template <size_t N>
std::array<QString, N> FoldedTexts(const RecordQuery& query,
                                   const std::array<const QString*, N>& criteria,
                                   const std::array<bool, N>& active)
{
    // Entries of inactive criteria stay empty; textsMatch tests the active flag before it reads
    // them.
    std::array<QString, N> folded;
    for (size_t i = 0; i < N; ++i) {
        if (active[i]) {
            folded[i] = query.FoldedCriterion(*criteria[i]);
        }
    }
    return folded;
}

/// Each active criterion, in order, against its field.
template <size_t N>
bool textsMatch(const RecordQuery& query, const std::array<bool, N>& active,
                const std::array<const QString*, N>& criteria, const std::array<QString, N>& folded,
                const std::array<const QString*, N>& values)
{
    for (size_t i = 0; i < N; ++i) {
        if (active[i] && query.TextMismatch(*criteria[i], folded[i], *values[i])) {
            return false;
        }
    }
    return true;
}

// The order here must be the order of the record fields listed in TimeRecordMatcher::Matches,
// since criteria, active flags, folded texts and values are paired by index. The pointers lead
// into the filter.
std::array<const QString*, 5> timeCriteria(const TimeRecordFilter& filter)
{
    return {&filter.m_strClient, &filter.m_strProject, &filter.m_strSubproject, &filter.m_strTask,
            &filter.m_strCurrency};
}

std::array<const QString*, 5> expenseCriteria(const ExpenseRecordFilter& filter)
{
    return {&filter.m_strClient, &filter.m_strProject, &filter.m_strDescription,
            &filter.m_strPayment, &filter.m_strCurrency};
}

bool flagsMatch(std::initializer_list<std::pair<int, bool>> flags)
{
    for (const auto& [criterion, flag] : flags) {
        if (!flagMatches(criterion, flag)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Without the reset the text criteria would start empty, and an empty text counts as an active
// criterion.
TimeRecordFilter::TimeRecordFilter()
{
    Reset();
}

TimeRecordFilter::~TimeRecordFilter() = default;

// Hides the base's Reset, which is not virtual: called through a RecordQuery reference, only the
// head is reset.
void TimeRecordFilter::Reset()
{
    RecordQuery::Reset();
    const QString& any = GetResString(ids::IDS_ANY);
    m_strClient = any;
    m_strProject = any;
    m_strSubproject = any;
    m_strTask = any;
    m_strCurrency = any;
    m_nBillable = kFilterFlagAny;
    m_nBilled = kFilterFlagAny;
    m_nExported = kFilterFlagAny;
}

bool TimeRecordFilter::Matches(const CTRecord& record) const
{
    // Reads the date texts and folds the criteria anew on each call; to test many records, keep
    // one matcher instead.
    return TimeRecordMatcher(*this).Matches(record);
}

// Relies on the members' declaration order: m_texts is zeroed first, then filled by ActiveTexts
// while m_anyText is initialised, then read to build m_folded. Declared after m_anyText, m_texts
// would be cleared again by its own initialiser.
TimeRecordMatcher::TimeRecordMatcher(const TimeRecordFilter& filter)
    : m_filter(filter)
    , m_dates(filter.ReadDateBounds())
    , m_anyText(ActiveTexts(timeCriteria(filter), m_texts))
    , m_folded(FoldedTexts<5>(filter, timeCriteria(filter), m_texts))
{
}

bool TimeRecordMatcher::Matches(const CTRecord& record) const
{
    const TimeRecordFilter& filter = m_filter;
    // The checks stop at the first failure. With no active text criterion the arrays of pointers
    // are not even built.
    return m_dates.Contains(record.m_Date.Month(), record.m_Date.Day(), record.m_Date.Year()) &&
           (!m_anyText ||
            textsMatch<5>(filter, m_texts, timeCriteria(filter), m_folded,
                          {&record.m_strClient, &record.m_strProject, &record.m_strSubproject,
                           &record.m_strTask, &record.m_strCurrency})) &&
           flagsMatch({{filter.m_nBillable, record.m_bBillable},
                       {filter.m_nBilled, record.m_bBilled},
                       {filter.m_nExported, record.m_bExported}});
}

bool TimeRecordMatcher::DatesAlone() const
{
    const TimeRecordFilter& filter = m_filter;
    // A flag criterion with an unknown value also gives false here, because it rejects records by
    // itself.
    return !m_anyText && filter.m_nBillable == kFilterFlagAny &&
           filter.m_nBilled == kFilterFlagAny && filter.m_nExported == kFilterFlagAny;
}

ExpenseRecordFilter::ExpenseRecordFilter()
{
    Reset();
}

ExpenseRecordFilter::~ExpenseRecordFilter() = default;

void ExpenseRecordFilter::Reset()
{
    RecordQuery::Reset();
    const QString& any = GetResString(ids::IDS_ANY);
    m_strClient = any;
    m_strProject = any;
    m_strDescription = any;
    m_strPayment = any;
    m_strCurrency = any;
    // While the amount is kAnyAmount the comparison kind below has no effect.
    m_fAmount = kAnyAmount;
    m_nComparison = kEqualTo;
    m_nDistance = kFilterFlagAny;
    m_nBillable = kFilterFlagAny;
    m_nBilled = kFilterFlagAny;
    m_nReimbursable = kFilterFlagAny;
    m_nReimbursed = kFilterFlagAny;
    m_nReceipt = kFilterFlagAny;
    m_nExported = kFilterFlagAny;
}

bool ExpenseRecordFilter::AmountMatches(const CERecord& record) const
{
    if (m_fAmount == kAnyAmount) {
        return true;
    }
    float amount = 0;
    record.GetAmount(amount);
    // Negative amounts count as zero: a record at -5 equals a criterion of 0 and is less than one
    // of 10, but is not less than 0.
    if (amount < 0) {
        amount = 0;
    }
    switch (m_nComparison) {
    case kLessThan:
        return amount < m_fAmount;
    case kGreaterThan:
        return amount > m_fAmount;
    case kEqualTo:
        return amount == m_fAmount;
    default:
        return false;
    }
}

bool ExpenseRecordFilter::Matches(const CERecord& record) const
{
    return ExpenseRecordMatcher(*this).Matches(record);
}

ExpenseRecordMatcher::ExpenseRecordMatcher(const ExpenseRecordFilter& filter)
    : m_filter(filter)
    , m_dates(filter.ReadDateBounds())
    , m_anyText(ActiveTexts(expenseCriteria(filter), m_texts))
    , m_folded(FoldedTexts<5>(filter, expenseCriteria(filter), m_texts))
{
}

bool ExpenseRecordMatcher::Matches(const CERecord& record) const
{
    const ExpenseRecordFilter& filter = m_filter;
    // The field order follows expenseCriteria. The amount is tested after the dates and texts, so
    // GetAmount runs only for records that passed both.
    return m_dates.Contains(record.m_Date.Month(), record.m_Date.Day(), record.m_Date.Year()) &&
           (!m_anyText ||
            textsMatch<5>(filter, m_texts, expenseCriteria(filter), m_folded,
                          {&record.m_strClient, &record.m_strProject, &record.m_strDescription,
                           &record.m_strPayment, &record.m_strCurrency})) &&
           filter.AmountMatches(record) &&
           flagsMatch({{filter.m_nDistance, record.m_bMileage},
                       {filter.m_nBillable, record.m_bBillable},
                       {filter.m_nBilled, record.m_bBilled},
                       {filter.m_nReimbursable, record.m_bReimbursable},
                       {filter.m_nReimbursed, record.m_bReimbursed},
                       {filter.m_nReceipt, record.m_bReceipt},
                       {filter.m_nExported, record.m_bExported}});
}

bool ExpenseRecordMatcher::DatesAlone() const
{
    const ExpenseRecordFilter& filter = m_filter;
    for (const int flag :
         {filter.m_nDistance, filter.m_nBillable, filter.m_nBilled, filter.m_nReimbursable,
          filter.m_nReimbursed, filter.m_nReceipt, filter.m_nExported}) {
        if (flag != kFilterFlagAny) {
            return false;
        }
    }
    // The comparison kind is left out, since AmountMatches returns before reading it when the
    // amount is "any".
    return !m_anyText && filter.m_fAmount == ExpenseRecordFilter::kAnyAmount;
}
