/*
 * Turns the text of a table list into SyncTable values and back. ParseTableList checks the list as
 * a whole, cuts it at each "..", and has ReadTable check and fill one table at a time. The first
 * fault found ends the parse, so a caller gets the complete list or nothing. FormatTableList
 * writes the same notation without checking it.
 */
#include "platform/activesync/table_list.h"

#include <QSet>

namespace {

std::optional<QList<SyncTable>> Refuse(TableListError fault, TableListError& error)
{
    error = fault;
    return std::nullopt;
}

/// Reads one table ("NAME.FIELD.FIELD", without its ".."); None when it is valid.
TableListError ReadTable(QStringView text, SyncTable& table)
{
    // Empty parts are kept, so a doubled or trailing dot yields an empty name, which IsPlainName
    // refuses. An empty `text` yields one empty name and is therefore BadName, not NoFields.
    const QList<QStringView> names = text.split(u'.');
    for (const QStringView name : names) {
        if (!IsPlainName(name))
            return TableListError::BadName;
    }
    if (names.size() < 2)
        return TableListError::NoFields;
    // The name is folded here, so the caller can compare table names exactly; fields keep the
    // spelling they were given.
    table.name = names.first().toString().toUpper();
    QSet<QString> seen;
    for (qsizetype i = 1; i < names.size(); ++i) {
        const QString field = names[i].toString();
        if (seen.contains(field.toUpper()))
            return TableListError::DuplicateField;
        seen.insert(field.toUpper());
        // The size is taken before the append, so it is the index this field is about to get:
        // "T.FLD_A.fld_guid" gives keyField 1.
        if (field.compare(QStringView(kSyncKeyField), Qt::CaseInsensitive) == 0)
            table.keyField = static_cast<int>(table.fields.size());
        table.fields.append(field);
    }
    return table.keyField < 0 ? TableListError::NoKeyField : TableListError::None;
}

} // namespace

bool IsPlainName(QStringView name)
{
    // The emptiness test must come first: front() needs a character, and all_of would accept an
    // empty name.
    if (name.isEmpty() || name.front().isDigit())
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        // QChar counts letters and digits of every script, so the bound at 0x80 is what limits
        // names to ASCII.
        return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'_');
    });
}

QString DescribeTableListError(TableListError error)
{
    switch (error) {
    case TableListError::None:
        return QString();
    case TableListError::Empty:
        return QStringLiteral("The table list names no table.");
    case TableListError::TooLong:
        return QStringLiteral("The table list is longer than %1 characters.")
            .arg(kMaxTableListLength);
    case TableListError::Unterminated:
        return QStringLiteral("The table list does not end with \"..\".");
    case TableListError::BadName:
        return QStringLiteral("The table list holds a name that is not a plain identifier.");
    case TableListError::NoFields:
        return QStringLiteral("The table list holds a table without fields.");
    case TableListError::NoKeyField:
        return QStringLiteral("The table list holds a table without the field FLD_GUID.");
    case TableListError::DuplicateTable:
        return QStringLiteral("The table list names a table twice.");
    case TableListError::DuplicateField:
        return QStringLiteral("The table list names a field of a table twice.");
    }
    // Reached only by a value outside the enumeration. Without a default label, a compiler can
    // warn when a new fault has no sentence.
    return QString();
}

std::optional<QList<SyncTable>> ParseTableList(QStringView text, TableListError& error)
{
    error = TableListError::None;
    // A list of exactly 65536 characters still passes. The length is tested before the text is
    // split, which bounds the work done on an oversized list.
    if (text.size() > kMaxTableListLength)
        return Refuse(TableListError::TooLong, error);
    if (text.isEmpty())
        return Refuse(TableListError::Empty, error);
    if (!text.endsWith(u".."))
        return Refuse(TableListError::Unterminated, error);
    QList<SyncTable> tables;
    QSet<QString> seen;
    // The closing ".." is cut off first, or the split would end in an empty part.
    // "A.FLD_GUID..B.FLD_GUID.." becomes "A.FLD_GUID" and "B.FLD_GUID".
    for (const QStringView part : text.chopped(2).split(u"..")) {
        SyncTable table;
        const TableListError fault = ReadTable(part, table);
        if (fault != TableListError::None)
            return Refuse(fault, error);
        if (seen.contains(table.name))
            return Refuse(TableListError::DuplicateTable, error);
        seen.insert(table.name);
        tables.append(table);
    }
    return tables;
}

// An empty list gives an empty text, which ParseTableList refuses as Empty.
QString FormatTableList(const QList<SyncTable>& tables)
{
    QString text;
    for (const SyncTable& table : tables) {
        text += table.name;
        for (const QString& field : table.fields)
            text += u'.' + field;
        text += QStringLiteral("..");
    }
    return text;
}
