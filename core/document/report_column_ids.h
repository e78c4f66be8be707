#pragma once

// The column ids of reports and the id lists a report definition keeps.

#include "core/document/record_sort.h"

#include <QList>
#include <QtGlobal>

#include <array>
#include <optional>

/// A report column: the field id of a record field (its terminology id), or one of the fixed
/// ids 5000-5006 for values that are no single field. Stored as a 32-bit number, so any value
/// read from a file can be held; only the ids of the five groups below are report columns.
enum class IdEnum : qint32 {
    Date = 5000,
    Duration = 5001,
    EffectiveDuration = 5002,
    Break = 5003,
    Distance = 5004,
    StartTime = 5005,
    EndTime = 5006,

    TimeClient = 99,
    TimeProject = 100,
    TimeSubproject = 101,
    TimeTask = 102,
    TimeRate = 103,
    TimeCurrency = 104,
    TimeAmount = 105,
    TimeNote = 106,
    TimeBillable = 107,
    TimeBilled = 108,

    ExpenseClient = 119,
    ExpenseProject = 120,
    ExpenseDescription = 121,
    ExpensePayment = 122,
    ExpenseCurrency = 123,
    ExpenseAmount = 124,
    ExpenseNote = 125,
    ExpenseBillable = 126,
    ExpenseBilled = 127,
    ExpenseReceipt = 128,
    ExpenseReimbursable = 129,
    ExpenseReimbursed = 130,
};

/// A list of column ids, in order.
using CReportIdCol = QList<IdEnum>;

/// A report's sort key: a report column and its direction (+1 ascending, -1 descending).
inline SortOrderSpec ReportSortKey(IdEnum column, qint32 direction)
{
    return {static_cast<quint32>(column), direction};
}

/// Sort keys, most significant first.
using CReportSortIdCol = QList<SortOrderSpec>;

/// The groups of report columns, in the order the report options offer them. Notes are never
/// report columns.
namespace ReportColumnGroups {

/// Time "Summarize by" and sort keys.
inline constexpr std::array kTimeKeys = {
    IdEnum::Date,           IdEnum::TimeClient,   IdEnum::TimeProject,
    IdEnum::TimeSubproject, IdEnum::TimeTask,     IdEnum::TimeRate,
    IdEnum::TimeCurrency,   IdEnum::TimeBillable, IdEnum::TimeBilled,
};
/// Time "Summarize fields" and sort keys.
inline constexpr std::array kTimeSums = {
    IdEnum::TimeAmount,
    IdEnum::Break,
    IdEnum::Duration,
    IdEnum::EffectiveDuration,
};
/// Time sort keys only.
inline constexpr std::array kTimeSortOnly = {IdEnum::StartTime, IdEnum::EndTime};
/// Expense "Summarize by" and sort keys.
inline constexpr std::array kExpenseKeys = {
    IdEnum::Date,
    IdEnum::ExpenseClient,
    IdEnum::ExpenseProject,
    IdEnum::ExpenseDescription,
    IdEnum::ExpensePayment,
    IdEnum::ExpenseCurrency,
    IdEnum::ExpenseBillable,
    IdEnum::ExpenseBilled,
    IdEnum::ExpenseReimbursable,
    IdEnum::ExpenseReimbursed,
    IdEnum::ExpenseReceipt,
};
/// Expense "Summarize fields" and sort keys.
inline constexpr std::array kExpenseSums = {IdEnum::Distance, IdEnum::ExpenseAmount};

} // namespace ReportColumnGroups

/// Whether `id` is the desktop id of a column of one of the report column groups.
bool IsReportColumn(qint64 id);

/// The handheld numbers the report columns of record fields after its own field ids: a time
/// field's id plus 10 (109-118), an expense field's plus 12 (131-142); the fixed ids 5000-5006
/// are the same. Its stored definitions hold these numbers.
qint64 HandheldReportColumnNumber(IdEnum column);
/// The report column a handheld number stands for; nothing for a number that is none.
std::optional<IdEnum> ReportColumnFromHandheldNumber(qint64 number);

/// The number the running program stores a report column under and names it by: the
/// column's id on the desktop, its handheld number on the handheld.
qint64 StoredReportColumnNumber(IdEnum column);
/// The report column the running program's number stands for; nothing for a number that is
/// no report column of the running program.
std::optional<IdEnum> ReportColumnFromStoredNumber(qint64 number);
