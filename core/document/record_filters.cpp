#include "core/document/record_filters.h"

#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "resources/string_ids.h"

#include <initializer_list>
#include <utility>

namespace {

using TextCriterion = std::pair<const QString&, const QString&>;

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

/// Each criterion other than "... any", in order, against its field.
bool textsMatch(const RecordQuery& query, std::initializer_list<TextCriterion> criteria)
{
    const QString& any = GetResString(ids::IDS_ANY);
    for (const auto& [criterion, value] : criteria) {
        if (criterion != any && query.TextMismatch(criterion, value)) {
            return false;
        }
    }
    return true;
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

TimeRecordFilter::TimeRecordFilter()
{
    Reset();
}

TimeRecordFilter::~TimeRecordFilter() = default;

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
    return DateInRange(record.m_Date.Month(), record.m_Date.Day(), record.m_Date.Year()) &&
           textsMatch(*this, {{m_strClient, record.m_strClient},
                              {m_strProject, record.m_strProject},
                              {m_strSubproject, record.m_strSubproject},
                              {m_strTask, record.m_strTask},
                              {m_strCurrency, record.m_strCurrency}}) &&
           flagsMatch({{m_nBillable, record.m_bBillable},
                       {m_nBilled, record.m_bBilled},
                       {m_nExported, record.m_bExported}});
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
    return DateInRange(record.m_Date.Month(), record.m_Date.Day(), record.m_Date.Year()) &&
           textsMatch(*this, {{m_strClient, record.m_strClient},
                              {m_strProject, record.m_strProject},
                              {m_strDescription, record.m_strDescription},
                              {m_strPayment, record.m_strPayment},
                              {m_strCurrency, record.m_strCurrency}}) &&
           AmountMatches(record) &&
           flagsMatch({{m_nDistance, record.m_bMileage},
                       {m_nBillable, record.m_bBillable},
                       {m_nBilled, record.m_bBilled},
                       {m_nReimbursable, record.m_bReimbursable},
                       {m_nReimbursed, record.m_bReimbursed},
                       {m_nReceipt, record.m_bReceipt},
                       {m_nExported, record.m_bExported}});
}
