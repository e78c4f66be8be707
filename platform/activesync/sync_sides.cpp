/*
 * Holds the rows of one side and fills them through interchangeable readers: whole through either
 * library, from the record, from a damaged file, or by changed leaves. A reader's Read stores its
 * result in the SyncSide, either as rows for each table or as leaves, and Take later fetches the
 * rows that cross from whichever is there, going back to the connection for the rest.
 * ReadBothSides runs the two readers, in parallel when the device's reader permits it. Tables,
 * rows, leaves and recorded tables are matched by index alone, so their order must agree.
 */
#include "platform/activesync/sync_sides.h"

#include "data_access/connection.h"
#include "platform/activesync/sqlite_salvage.h"

#include <thread>

// Only the address of the list is kept, so the list must outlive the side. Each table gets an
// empty entry at once, so Rows(i) is valid before anything is read.
SyncSide::SyncSide(const QList<SyncTable>& tables, CVOConnection* connection)
    : m_tables(&tables)
    , m_connection(connection)
    , m_rows(tables.size())
{
}

void SyncSide::SetLeaves(SideLeafRead leaves)
{
    m_leaves = std::move(leaves);
}

std::optional<RowDigest> SyncSide::Compared(qsizetype table, const QString& key) const
{
    // Only rows read from changed leaves go across from a side read by its leaves.
    if (m_leaves)
        return m_leaves->at(table).Digest(key, std::nullopt);
    // A side read whole answers from its rows; a key it does not hold gives no digest.
    const TableRows& rows = m_rows[table];
    const qsizetype at = rows.Find(key);
    return at < 0 ? std::nullopt : std::optional<RowDigest>(rows.digests.at(at));
}

bool SyncSide::Take(qsizetype table, const QList<QString>& keys, FetchedRows& rows, QString& error)
{
    if (keys.isEmpty())
        return true;
    const TableRows& read = m_rows[table];
    // Values were kept for this table, so nothing is read again and no change can have slipped in.
    // One index serves both values and digests because the lists run parallel, which requires each
    // key to be one that was read.
    if (!read.rows.isEmpty()) {
        for (const QString& key : keys) {
            const qsizetype at = read.Find(key);
            rows.insert(key, {read.rows[at], read.digests[at]});
        }
        return true;
    }
    // On a side read by its leaves, rows of changed leaves already carry values and digests; only
    // keys not among them go on to the database.
    const FetchedRows* taken = m_leaves ? &m_leaves->at(table).changed : nullptr;
    QList<QString> missing;
    for (const QString& key : keys) {
        if (taken) {
            const auto found = taken->constFind(key);
            if (found != taken->cend()) {
                rows.insert(key, *found);
                continue;
            }
        }
        missing.append(key);
    }
    if (missing.isEmpty())
        return true;
    const SyncTable& listed = Tables()[table];
    if (!m_connection || !FetchRows(*m_connection, listed, missing, m_digester, rows, error))
        return false;
    for (const QString& key : std::as_const(missing)) {
        // The fetched digest is wrapped in an optional, so a key for which Compared has no digest
        // is unequal and fails too, rather than crossing unverified.
        if (std::optional<RowDigest>(rows.value(key).second) != Compared(table, key)) {
            error = QStringLiteral("%1: the row %2 changed during the synchronisation; "
                                   "synchronise again.")
                        .arg(listed.name, key);
            return false;
        }
    }
    return true;
}

namespace {

// A table without a record gives 0. The figure is a size expected from last time, not a limit on
// what may be read.
qsizetype ExpectedRows(const LastTables& lasts, qsizetype table)
{
    return lasts.at(table) ? lasts.at(table)->rows.size() : 0;
}

// Works through the data-access library, so it keeps the default RunsAlone and is read on the
// caller's thread.
class WholeReader : public SideReader {
public:
    WholeReader(CVOConnection& connection, const LastTables& lasts, bool keepValues)
        : m_connection(connection)
        , m_lasts(lasts)
        , m_keepValues(keepValues)
    {
    }

    bool Read(SyncSide& side, QString& error) override
    {
        for (qsizetype i = 0; i < side.Tables().size(); ++i) {
            if (!ReadTableRows(m_connection, side.Tables()[i], side.Digester(), side.Rows(i), error,
                               m_keepValues, false, ExpectedRows(m_lasts, i), m_lasts.at(i)))
                return false;
        }
        return true;
    }

private:
    CVOConnection& m_connection;
    LastTables m_lasts;
    bool m_keepValues;
};

// Uses only the bare handle it was given, which is what lets it run beside the desktop's reader;
// no other thread may use that handle until Read returns.
class SQLiteReader : public SideReader {
public:
    SQLiteReader(sqlite3* db, const LastTables& lasts)
        : m_db(db)
        , m_lasts(lasts)
    {
    }

    bool RunsAlone() const override { return true; }

    bool Read(SyncSide& side, QString& error) override
    {
        for (qsizetype i = 0; i < side.Tables().size(); ++i) {
            if (!ReadSQLiteTableRows(m_db, side.Tables()[i], side.Digester(), side.Rows(i), error,
                                     ExpectedRows(m_lasts, i), m_lasts.at(i)))
                return false;
        }
        return true;
    }

private:
    sqlite3* m_db;
    LastTables m_lasts;
};

class RecordReader : public SideReader {
public:
    explicit RecordReader(const LastTables& lasts)
        : m_lasts(lasts)
    {
    }

    bool Read(SyncSide& side, QString&) override
    {
        for (qsizetype i = 0; i < side.Tables().size(); ++i)
            side.Rows(i) = RowsOfRecord(*m_lasts.at(i));
        return true;
    }

private:
    /// The rows a side held when `table` was recorded, as if read from the side.
    static TableRows RowsOfRecord(const SyncRecordTable& table)
    {
        TableRows rows;
        rows.keys.reserve(table.rows.size());
        rows.digests.reserve(table.rows.size());
        rows.byKey.reserve(table.rows.size());
        const auto take = [&rows](const QString& key, const RowDigest& digest) {
            // The index is taken before the key is appended, so it is the position that the key
            // and its digest are about to occupy.
            rows.byKey.insert(key, rows.keys.size());
            rows.keys.append(key);
            rows.digests.append(digest);
        };
        // In the record's order when it names every row: the order the desktop held them in,
        // which the next record then keeps.
        if (table.order.size() == table.rows.size()) {
            for (const QString& key : table.order) {
                const auto row = table.rows.constFind(key);
                if (row != table.rows.cend())
                    take(row.key(), row.value());
            }
            // Equal sizes do not prove that the order is complete. For rows A and B, an order of
            // A, A gives two keys but one entry in byKey, and an order of A, X gives one key; both
            // are dropped and the rows are taken in hash order.
            if (rows.byKey.size() == table.rows.size() && rows.keys.size() == table.rows.size())
                return rows;
            rows = TableRows();
        }
        for (auto row = table.rows.cbegin(); row != table.rows.cend(); ++row)
            take(row.key(), row.value());
        return rows;
    }

    LastTables m_lasts;
};

class SalvageReader : public SideReader {
public:
    SalvageReader(const QString& hostPath, UnreadRows& unread)
        : m_hostPath(hostPath)
        , m_unread(unread)
    {
    }

    bool Read(SyncSide& side, QString&) override
    {
        const QList<SalvagedTable> salvaged = SalvageTables(m_hostPath, side.Tables());
        // Reset first, because the object belongs to the caller and the loop only adds to it.
        m_unread = UnreadRows();
        for (qsizetype i = 0; i < side.Tables().size(); ++i) {
            const int keyField = side.Tables()[i].keyField;
            TableRows& rows = side.Rows(i);
            rows = TableRows();
            for (const QVariantList& row : salvaged[i].rows) {
                const QVariant& key = row[keyField];
                if (key.isNull())
                    ++rows.keyless;
                else if (rows.Add(key.toString(),
                                  side.Digester().Digest(row.constData(), row.size())))
                    rows.rows.append(row);
            }
            m_unread.count += salvaged[i].unreadable;
            // One uncounted table makes the total a lower bound. With 2 rows counted in one table
            // and 3 uncounted in another, count is 5 and counted is false.
            m_unread.counted = m_unread.counted && salvaged[i].counted;
        }
        return true;
    }

private:
    QString m_hostPath;
    UnreadRows& m_unread;
};

// Keeps references to the map and the record, not copies, so both must outlive the reader. Nothing
// reaches the side unless the read succeeds as a whole.
class LeafReader : public SideReader {
public:
    LeafReader(sqlite3* db, const std::optional<SideLeafMap>& map, const SyncRecord& record)
        : m_db(db)
        , m_map(map)
        , m_record(record)
    {
    }

    bool RunsAlone() const override { return true; }

    bool Read(SyncSide& side, QString& error) override
    {
        std::optional<SideLeafRead> read = ReadSideByLeaves(m_db, side.Tables(), m_map, m_record);
        if (!read) {
            error = QStringLiteral("The side cannot be read by its leaves.");
            return false;
        }
        side.SetLeaves(std::move(*read));
        return true;
    }

private:
    sqlite3* m_db;
    const std::optional<SideLeafMap>& m_map;
    const SyncRecord& m_record;
};

} // namespace

std::unique_ptr<SideReader> ReadWhole(CVOConnection& connection, const LastTables& lasts,
                                      bool keepValues)
{
    return std::make_unique<WholeReader>(connection, lasts, keepValues);
}

std::unique_ptr<SideReader> ReadWholeThroughSQLite(sqlite3* db, const LastTables& lasts)
{
    return std::make_unique<SQLiteReader>(db, lasts);
}

std::unique_ptr<SideReader> ReadFromRecord(const LastTables& lasts)
{
    return std::make_unique<RecordReader>(lasts);
}

std::unique_ptr<SideReader> ReadWhatIsLeft(const QString& hostPath, UnreadRows& unread)
{
    return std::make_unique<SalvageReader>(hostPath, unread);
}

std::unique_ptr<SideReader> ReadByLeaves(sqlite3* db, const std::optional<SideLeafMap>& map,
                                         const SyncRecord& record)
{
    return std::make_unique<LeafReader>(db, map, record);
}

bool ReadBothSides(SideReader& desktopReader, SyncSide& desktop, QString& desktopError,
                   SideReader& deviceReader, SyncSide& device, QString& deviceError)
{
    // A reader that runs alone shares nothing with the other: the two sides' connections are
    // apart, and the record is only looked at.
    bool deviceRead = true;
    // Declared after deviceRead, so it is destroyed first: should the desktop's read throw, the
    // thread is joined while the variable it writes still exists.
    std::jthread alone;
    if (deviceReader.RunsAlone())
        alone = std::jthread([&] { deviceRead = deviceReader.Read(device, deviceError); });
    const bool desktopRead = desktopReader.Read(desktop, desktopError);
    // deviceRead and deviceError belong to the thread until this join. It is also waited for when
    // the desktop failed, so no reader is still at work on return.
    if (alone.joinable())
        alone.join();
    if (!desktopRead)
        return false;
    // A reader that cannot run alone follows the desktop's on this thread, and is skipped
    // altogether when the desktop failed.
    if (!deviceReader.RunsAlone())
        deviceRead = deviceReader.Read(device, deviceError);
    return deviceRead;
}
