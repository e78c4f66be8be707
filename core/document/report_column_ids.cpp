/*
 * Translates report columns between desktop ids and the numbers a stored definition holds, which
 * depend on the build variant. Writing shifts record field ids on the handheld and leaves the rest
 * alone. Reading undoes the shift, then accepts only members of the report column groups.
 */
#include "core/document/report_column_ids.h"

#include "core/values/build_variant.h"

#include <algorithm>

namespace {

// The first and last field ids of each record kind, and how far the handheld moves them.
constexpr qint64 kFirstTimeField = 99;
constexpr qint64 kLastTimeField = 108;
// Each shift equals the size of its range, so 109-118 and 131-142 overlap neither each other nor
// the desktop ranges.
constexpr qint64 kHandheldTimeShift = 10;
constexpr qint64 kFirstExpenseField = 119;
constexpr qint64 kLastExpenseField = 130;
constexpr qint64 kHandheldExpenseShift = 12;

} // namespace

bool IsReportColumn(qint64 id)
{
    const auto in = [id](const auto& group) {
        return std::any_of(group.begin(), group.end(),
                           [id](IdEnum member) { return static_cast<qint64>(member) == id; });
    };
    using namespace ReportColumnGroups;
    return in(kTimeKeys) || in(kTimeSums) || in(kTimeSortOnly) || in(kExpenseKeys) ||
           in(kExpenseSums);
}

qint64 HandheldReportColumnNumber(IdEnum column)
{
    const auto id = static_cast<qint64>(column);
    if (id >= kFirstTimeField && id <= kLastTimeField)
        return id + kHandheldTimeShift;
    if (id >= kFirstExpenseField && id <= kLastExpenseField)
        return id + kHandheldExpenseShift;
    return id;
}

std::optional<IdEnum> ReportColumnFromHandheldNumber(qint64 number)
{
    // Unshifted field ids are refused: 99 lies in no handheld range and below 5000, though it
    // would pass the group check.
    qint64 id = number;
    if (number >= kFirstTimeField + kHandheldTimeShift &&
        number <= kLastTimeField + kHandheldTimeShift)
        id = number - kHandheldTimeShift;
    else if (number >= kFirstExpenseField + kHandheldExpenseShift &&
             number <= kLastExpenseField + kHandheldExpenseShift)
        id = number - kHandheldExpenseShift;
    else if (number < static_cast<qint64>(IdEnum::Date))
        return std::nullopt;
    // Catches notes, such as 116 - 10 = 106, and numbers above the fixed ids.
    if (!IsReportColumn(id))
        return std::nullopt;
    return static_cast<IdEnum>(id);
}

qint64 StoredReportColumnNumber(IdEnum column)
{
    return GetBuildVariant() == BuildVariant::Handheld ? HandheldReportColumnNumber(column)
                                                       : static_cast<qint64>(column);
}

std::optional<IdEnum> ReportColumnFromStoredNumber(qint64 number)
{
    if (GetBuildVariant() == BuildVariant::Handheld)
        return ReportColumnFromHandheldNumber(number);
    // Checked at 64 bits, before the cast narrows the number to 32.
    if (!IsReportColumn(number))
        return std::nullopt;
    return static_cast<IdEnum>(number);
}
