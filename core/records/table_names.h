#pragma once

#include <QString>

class CVORec;

/// The program's table names: the prefix of a table kind followed by the table-name suffix,
/// the whole upper-cased. The suffix is the product word until the user is switched, then the
/// user's name; only a suffix that keeps every name to A-Z, 0-9 and _ is accepted.
namespace table_names {

enum TableKind {
    kTime = 0,
    kExpense = 1,
    kTimeArchive = 2,
    kExpenseArchive = 3,
    kPulldownItems = 4,
    kUsers = 5,
    kDependencies = 6,
};

/// The name of a table kind with `suffix`; "TBL_LOGIC_ERROR" for an unknown kind or a suffix
/// that would make an invalid name. The users table takes no suffix.
QString TableNameForKind(int kind, const QString& suffix);

/// Whether `suffix` is not empty and keeps every table name to A-Z, 0-9 and _.
bool IsValidTableNameSuffix(const QString& suffix);

/// Sets the program's suffix; false, changing nothing, when it is empty or would make an
/// invalid name.
bool SetTableNameSuffix(const QString& suffix);
const QString& GetTableNameSuffix();

/// TableNameForKind with the program's suffix.
QString MakeTableName(int kind);

/// The table of a record object by its class: time 0 (2 in the archive), expense 1 (3),
/// pulldown item 4, dependency 6; "TBL_LOGIC_ERROR" for any other class.
QString GetTableName(const CVORec& record, bool archive);

/// Kind 0 or 1 moved to its archive table by the flag; 4 and 6 unchanged; others the error.
QString GetTableNameByKind(int kind, bool archive);

/// The record's table in the record set currently shown.
QString GetCurrentTableName(const CVORec& record);

} // namespace table_names
