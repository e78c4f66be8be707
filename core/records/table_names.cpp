/*
 * Builds table names from a resource prefix and one program-wide suffix. The lookups by record
 * class or by kind first settle the kind, then go through MakeTableName to TableNameForKind, which
 * joins the parts. Failures come back as the logic-error text in place of a name, so callers get
 * no separate signal.
 */
#include "core/records/table_names.h"

#include "core/records/dependency_record.h"
#include "core/records/expense_record.h"
#include "core/records/pulldown_item_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "data_access/sql_dialect.h"
#include "resources/string_ids.h"

#include <algorithm>

namespace table_names {

namespace {

QString& suffixStore()
{
    // Loaded from the resources on first use; SetTableNameSuffix later overwrites this same
    // string, so references from GetTableNameSuffix see the change.
    static QString suffix = GetResString(ids::IDS_HOURLOOM_23387);
    return suffix;
}

const QString& logicError()
{
    return GetResString(ids::IDS_TBL_LOGIC_ERROR);
}

} // namespace

QString TableNameForKind(int kind, const QString& suffix)
{
    quint32 prefix = 0;
    switch (kind) {
    case kTime:
        prefix = ids::IDS_HLM_TIME;
        break;
    case kExpense:
        prefix = ids::IDS_HLM_EXP;
        break;
    case kTimeArchive:
        prefix = ids::IDS_HLM_TIME_ARCH;
        break;
    case kExpenseArchive:
        prefix = ids::IDS_HLM_EXP_ARCH;
        break;
    case kPulldownItems:
        prefix = ids::IDS_HLM_CFG;
        break;
    case kUsers:
        // Returns before the shared path below, so it does its own upper-casing.
        return GetResString(ids::IDS_HLM_CTRL_USERS).toUpper();
    case kDependencies:
        prefix = ids::IDS_HLM_DEP;
        break;
    default:
        return logicError();
    }
    return VOMakeTableName(GetResString(prefix) + suffix).value_or(logicError());
}

bool IsValidTableNameSuffix(const QString& suffix)
{
    // Only plain ASCII: upper-casing may not turn another letter into one of these ("ß" into
    // "SS"), which would give two users the same tables. The longest prefix stands for all.
    const bool plain = std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
    });
    // The empty check is needed because all_of is true for an empty suffix.
    return plain && !suffix.isEmpty() &&
           VOMakeTableName(GetResString(ids::IDS_HLM_TIME_ARCH) + suffix).has_value();
}

bool SetTableNameSuffix(const QString& suffix)
{
    if (!IsValidTableNameSuffix(suffix)) {
        return false;
    }
    suffixStore() = suffix;
    return true;
}

const QString& GetTableNameSuffix()
{
    return suffixStore();
}

QString MakeTableName(int kind)
{
    return TableNameForKind(kind, suffixStore());
}

QString GetTableName(const CVORec& record, bool archive)
{
    // The casts also match derived classes. The archive flag matters only for time and expense
    // records.
    if (dynamic_cast<const CTRecord*>(&record)) {
        return MakeTableName(archive ? kTimeArchive : kTime);
    }
    if (dynamic_cast<const CERecord*>(&record)) {
        return MakeTableName(archive ? kExpenseArchive : kExpense);
    }
    if (dynamic_cast<const CPRecord*>(&record)) {
        return MakeTableName(kPulldownItems);
    }
    if (dynamic_cast<const CDRecord*>(&record)) {
        return MakeTableName(kDependencies);
    }
    return logicError();
}

QString GetTableNameByKind(int kind, bool archive)
{
    // Takes base kinds only: kExpense (1) with the flag gives kExpenseArchive (3), but passing 3
    // itself, or kUsers, gives the error text.
    switch (kind) {
    case kTime:
        return MakeTableName(archive ? kTimeArchive : kTime);
    case kExpense:
        return MakeTableName(archive ? kExpenseArchive : kExpense);
    case kPulldownItems:
    case kDependencies:
        return MakeTableName(kind);
    default:
        return logicError();
    }
}

QString GetCurrentTableName(const CVORec& record)
{
    // Any set other than active counts as the archive, not just kRecordSetArchive.
    return GetTableName(record, g_nRecordSet != kRecordSetActive);
}

} // namespace table_names
