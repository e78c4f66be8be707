#pragma once

// The list of tables and fields that the desktop asks to have copied to the device and kept in
// step: for each table in order, its name, "." and a field name for each field, then "..":
//
//   HLM_TIME_HOURLOOM.FLD_CLIENT.FLD_NOTE.FLD_GUID..HLM_EXP_HOURLOOM.FLD_AMOUNT.FLD_GUID..
//
// Rows are matched across the two sides by their identifier, the field FLD_GUID, which every
// listed table must have. Names are plain identifiers (letters, digits and "_", not starting
// with a digit); table names are kept upper-cased, as the program names its tables.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

inline constexpr char16_t kSyncKeyField[] = u"FLD_GUID";
/// Lists longer than this are refused unread.
inline constexpr qsizetype kMaxTableListLength = 64 * 1024;

struct SyncTable {
    QString name;
    QStringList fields;
    /// The position of FLD_GUID in `fields`.
    int keyField = -1;

    bool operator==(const SyncTable&) const = default;
};

enum class TableListError {
    None,
    Empty,          // no table at all
    TooLong,        // over kMaxTableListLength characters
    Unterminated,   // the last table does not end with ".."
    BadName,        // a table or field name that is no plain identifier
    NoFields,       // a table without fields
    NoKeyField,     // a table without FLD_GUID
    DuplicateTable, // a table named twice (without regard to case)
    DuplicateField, // a field named twice in one table (without regard to case)
};

/// One sentence naming the fault, for messages.
QString DescribeTableListError(TableListError error);

/// The tables of `text`; nothing, with the fault in `error`, when it is not a valid list.
std::optional<QList<SyncTable>> ParseTableList(QStringView text, TableListError& error);
/// The text of `tables`.
QString FormatTableList(const QList<SyncTable>& tables);

/// Whether `name` is a plain identifier.
bool IsPlainName(QStringView name);
