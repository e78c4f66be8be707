#include "platform/activesync/side_leaves.h"

#include "data_access/sqlite_handle.h"
#include "platform/activesync/sqlite_rows.h"

#include <sqlite3.h>

namespace {

/// A table as its side's schema has it: the first page of its b-tree, and the digest of its
/// definition and of the database's text encoding (the same bytes are the same rows only as long
/// as the columns are those they were).
struct TableEntry {
    quint32 root = 0;
    RowDigest schema;
};

std::optional<TableEntry> EntryOf(sqlite3* db, const SQLitePages& pages, const QString& table)
{
    SQLiteRowStatement entry(db, QStringLiteral("SELECT rootpage, sql FROM sqlite_master WHERE "
                                                "type = 'table' AND name = ? COLLATE NOCASE"));
    const QByteArray name = table.toUtf8();
    if (!entry.IsValid() ||
        sqlite3_bind_text(entry.Get(), 1, name.constData(), static_cast<int>(name.size()),
                          SQLITE_STATIC) != SQLITE_OK ||
        sqlite3_step(entry.Get()) != SQLITE_ROW ||
        sqlite3_column_type(entry.Get(), 0) != SQLITE_INTEGER)
        return std::nullopt;
    QByteArray definition = QByteArray::number(pages.TextEncoding()) + '\n';
    definition.append(reinterpret_cast<const char*>(sqlite3_column_text(entry.Get(), 1)),
                      sqlite3_column_bytes(entry.Get(), 1));
    return TableEntry{static_cast<quint32>(sqlite3_column_int64(entry.Get(), 0)),
                      Murmur3x64_128(definition)};
}

const TableLeafMap* MapOf(const SideLeafMap& map, const QString& table)
{
    for (const TableLeafMap& each : map) {
        if (each.table.compare(table, Qt::CaseInsensitive) == 0)
            return &each;
    }
    return nullptr;
}

/// Reads the rows of the leaves of `read` that `kept` does not name, keeping the values of
/// those that differ from `last`; false when a leaf's rows are not what it holds or a row is on
/// two leaves.
bool ReadChangedLeaves(sqlite3* db, const SyncTable& table, const TableLeafMap& kept,
                       const SyncRecordTable& last, TableLeafRead& read)
{
    const int fields = static_cast<int>(table.fields.size());
    RowDigester digester;
    SQLiteRangeReader reader(db, table);
    QSet<RowDigest> standing;
    for (qsizetype at = 0; at < read.leaves.size(); ++at) {
        const TableLeaf& leaf = read.leaves.at(at);
        if (standing.contains(leaf.digest))
            return false;
        standing.insert(leaf.digest);
        const auto known = kept.leaves.constFind(leaf.digest);
        if (known != kept.leaves.cend()) {
            read.keys[at] = *known;
            continue;
        }
        if (leaf.rows == 0)
            continue;
        int rows = 0;
        int keyless = 0;
        bool whole = true;
        QString error;
        PackedKeys& keys = read.keys[at];
        const bool done = reader.Read(
            leaf.firstRowid, leaf.lastRowid, digester,
            [&](const QString& key, sqlite3_stmt* row, const RowDigest& digest) {
                ++rows;
                whole = !read.read.contains(key) && keys.Append(key);
                read.read.insert(key, digest);
                read.readOrder.append(key);
                const auto recorded = last.rows.constFind(key);
                if (recorded == last.rows.cend() || *recorded != digest) {
                    auto& taken = read.changed[key];
                    ReadSQLiteRow(row, fields, taken.first);
                    taken.second = digest;
                }
                return whole;
            },
            error, &keyless);
        if (!done || !whole || rows + keyless != leaf.rows)
            return false;
    }
    // The rows of leaves that are gone, and those the map could not place, are gone from the
    // side unless a leaf read holds them.
    for (auto leaf = kept.leaves.cbegin(); leaf != kept.leaves.cend(); ++leaf) {
        if (!standing.contains(leaf.key())) {
            for (const QString& key : leaf.value().Keys())
                read.gone.insert(key);
        }
    }
    for (const QString& key : kept.unplaced.Keys())
        read.gone.insert(key);
    return true;
}

} // namespace

std::optional<RowDigest> TableLeafRead::Digest(const QString& key,
                                               const std::optional<RowDigest>& last) const
{
    const auto found = read.constFind(key);
    if (found != read.cend())
        return *found;
    if (gone.contains(key))
        return std::nullopt;
    return last;
}

std::optional<SideLeafRead> ReadSideByLeaves(sqlite3* db, const QList<SyncTable>& tables,
                                             const std::optional<SideLeafMap>& map,
                                             const SyncRecord& record)
{
    std::optional<SQLitePages> pages = SQLitePages::Open(db);
    if (!pages)
        return std::nullopt;
    SideLeafRead side;
    for (const SyncTable& table : tables) {
        const SyncRecordTable* last = record.FindTable(table.name);
        TableLeafMap none;
        if (!map && last) {
            none.table = table.name;
            for (auto row = last->rows.cbegin(); row != last->rows.cend(); ++row) {
                if (!none.unplaced.Append(row.key()))
                    return std::nullopt;
            }
        }
        const TableLeafMap* kept = map ? MapOf(*map, table.name) : &none;
        const std::optional<TableEntry> entry = EntryOf(db, *pages, table.name);
        // A map made for another definition of the table says nothing of its rows.
        if (!kept || !last || !entry || (map && kept->schema != entry->schema))
            return std::nullopt;
        std::optional<QList<TableLeaf>> leaves = pages->Leaves(entry->root);
        if (!leaves)
            return std::nullopt;
        TableLeafRead read;
        read.schema = entry->schema;
        read.leaves = std::move(*leaves);
        read.keys.resize(read.leaves.size());
        if (!ReadChangedLeaves(db, table, *kept, *last, read))
            return std::nullopt;
        for (const QString& key : std::as_const(read.readOrder)) {
            // A row of the record that no leaf gone held is on a leaf that stands as well:
            // the table holds it twice, which only reading it whole sorts out.
            if (last->rows.contains(key) && !read.gone.contains(key))
                return std::nullopt;
            read.gone.remove(key);
        }
        side.append(std::move(read));
    }
    return side;
}

std::optional<SideLeafMap> LeafMapAfter(const QList<SyncTable>& tables, const SideLeafRead& read,
                                        const QList<QSet<QByteArray>>& written,
                                        const QList<QStringList>& inserted)
{
    SideLeafMap map;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const TableLeafRead& table = read.at(i);
        TableLeafMap kept{tables.at(i).name, table.schema, {}, {}};
        kept.leaves.reserve(table.leaves.size());
        for (qsizetype at = 0; at < table.leaves.size(); ++at) {
            const PackedKeys& keys = table.keys.at(at);
            if (!written.at(i).isEmpty() && keys.AnyIn(written.at(i)))
                kept.unplaced.Append(keys);
            else
                kept.leaves.insert(table.leaves.at(at).digest, keys);
        }
        for (const QString& key : inserted.at(i)) {
            if (!kept.unplaced.Append(key))
                return std::nullopt;
        }
        map.append(std::move(kept));
    }
    return map;
}
