#include "platform/activesync/sqlite_salvage.h"

#include "platform/activesync/sqlite_format.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace {

using namespace sqlite_format;

/// The page size of a file whose header cannot be read: the engine's usual one.
constexpr int kUsualPageSize = 4096;

/// The database's pages: the file's, with the newest committed frame of each page in the
/// write-ahead log over them, as SQLite itself takes them when it finds the log at its start.
class PageImage {
public:
    bool Load(const QString& hostPath);

    /// Page `number` (PageSize() bytes), or null when the image has no such page.
    const char* Page(quint32 number) const;
    quint32 Count() const { return m_count; }
    int PageSize() const { return m_pageSize; }
    int Usable() const { return m_usable; }
    quint32 Encoding() const { return m_encoding; }

private:
    /// Takes the page size and text encoding from the file's header; false when it has none.
    bool ReadHeader();
    void ReadLog(const QString& path);

    QByteArray m_file;
    QByteArray m_log;
    QHash<quint32, qsizetype> m_frames;
    int m_pageSize = kUsualPageSize;
    int m_usable = kUsualPageSize;
    quint32 m_encoding = SQLITE_UTF8;
    quint32 m_count = 0;
};

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool PageImage::Load(const QString& hostPath)
{
    m_file = ReadFile(hostPath);
    const bool headed = ReadHeader();
    m_count = static_cast<quint32>(m_file.size() / m_pageSize);
    const char* header = m_file.constData();
    // The header's page count holds when it was written by the version that last changed the
    // file; pages past it are no part of the database.
    if (headed && Get32(header + 24) == Get32(header + 92) && Get32(header + 28) != 0)
        m_count = std::min(m_count, Get32(header + 28));
    ReadLog(hostPath + QStringLiteral("-wal"));
    return m_count > 0;
}

bool PageImage::ReadHeader()
{
    if (m_file.size() < kFileHeaderSize ||
        std::memcmp(m_file.constData(), kFileMagic, sizeof kFileMagic) != 0)
        return false;
    const char* header = m_file.constData();
    const quint32 size = Get16(header + 16) == 1 ? 65536 : Get16(header + 16);
    if (size < 512 || size > 65536 || (size & (size - 1)) != 0)
        return false;
    m_pageSize = static_cast<int>(size);
    const int usable = m_pageSize - static_cast<quint8>(header[20]);
    m_usable = usable >= 480 ? usable : m_pageSize;
    const quint32 encoding = Get32(header + 56);
    if (encoding >= SQLITE_UTF8 && encoding <= SQLITE_UTF16BE)
        m_encoding = encoding;
    return true;
}

void PageImage::ReadLog(const QString& path)
{
    m_log = ReadFile(path);
    const char* bytes = m_log.constData();
    LogChecksum sum;
    if (m_log.size() < kLogHeaderSize || !ReadLogHeader(bytes, m_pageSize, sum))
        return;
    // Frames count from the log's start while they carry its salts and the running checksum;
    // those up to the last that ends a transaction (naming the database's size) are its
    // committed ones.
    const qsizetype frameSize = kFrameHeaderSize + m_pageSize;
    QHash<quint32, qsizetype> pending;
    for (qsizetype at = kLogHeaderSize; at + frameSize <= m_log.size(); at += frameSize) {
        const char* frame = bytes + at;
        if (!ReadLogFrame(frame, bytes, m_pageSize, sum))
            break;
        pending.insert(Get32(frame), at + kFrameHeaderSize);
        if (const quint32 size = Get32(frame + 4); size != 0) {
            m_frames.insert(pending);
            pending.clear();
            m_count = size;
        }
    }
}

const char* PageImage::Page(quint32 number) const
{
    if (number == 0 || number > m_count)
        return nullptr;
    const auto frame = m_frames.constFind(number);
    if (frame != m_frames.cend())
        return m_log.constData() + *frame;
    const qsizetype offset = qsizetype(number - 1) * m_pageSize;
    return offset + m_pageSize <= m_file.size() ? m_file.constData() + offset : nullptr;
}

/// A b-tree page as it is laid out: its kind, where its cells are and its right-most child.
struct TreePage {
    char kind = 0;
    const char* end = nullptr;
    std::vector<const char*> cells;
    quint32 rightChild = 0;

    bool IsInterior() const { return kind == kInteriorIndexPage || kind == kInteriorTablePage; }
    bool IsTable() const { return kind == kInteriorTablePage || kind == kLeafTablePage; }
};

/// Page `number` of `pages` read as a b-tree page; nothing when it is not laid out as one.
std::optional<TreePage> ReadTreePage(const PageImage& pages, quint32 number)
{
    const char* page = pages.Page(number);
    if (!page)
        return std::nullopt;
    // The first page starts with the file's header.
    const char* header = page + (number == 1 ? kFileHeaderSize : 0);
    TreePage tree;
    tree.kind = header[0];
    if (tree.kind != kInteriorIndexPage && tree.kind != kInteriorTablePage &&
        tree.kind != kLeafIndexPage && tree.kind != kLeafTablePage)
        return std::nullopt;
    tree.end = page + pages.Usable();
    const int count = Get16(header + 3);
    const char* pointers = header + (tree.IsInterior() ? 12 : 8);
    if (pointers + 2 * count > tree.end)
        return std::nullopt;
    if (tree.IsInterior()) {
        tree.rightChild = Get32(header + 8);
        if (tree.rightChild < 2 || tree.rightChild > pages.Count())
            return std::nullopt;
    }
    tree.cells.reserve(static_cast<size_t>(count));
    for (int cell = 0; cell < count; ++cell) {
        const char* at = page + Get16(pointers + 2 * cell);
        if (at < pointers + 2 * count || at >= tree.end)
            return std::nullopt;
        tree.cells.push_back(at);
    }
    return tree;
}

/// The big-endian two's-complement integer of `size` bytes at `at`.
qint64 ReadInteger(const char* at, int size)
{
    quint64 value = static_cast<quint8>(at[0]) & 0x80 ? ~quint64{0} : 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | static_cast<quint8>(at[i]);
    return static_cast<qint64>(value);
}

QString ReadText(const char* at, qsizetype size, quint32 encoding)
{
    if (encoding == SQLITE_UTF8)
        return QString::fromUtf8(at, size);
    QString text(size / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(encoding == SQLITE_UTF16LE ? qFromLittleEndian<quint16>(at + 2 * i)
                                                   : qFromBigEndian<quint16>(at + 2 * i));
    return text;
}

/// The values of the record `payload`, texts in `encoding`; false when it is not laid out as
/// a record.
bool DecodeRecord(const QByteArray& payload, quint32 encoding, QVariantList& values)
{
    static constexpr int kSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    values.clear();
    const char* at = payload.constData();
    const char* end = at + payload.size();
    quint64 headerSize = 0;
    if (!ReadVarint(at, end, headerSize) || headerSize > quint64(payload.size()))
        return false;
    const char* headerEnd = payload.constData() + headerSize;
    const char* body = headerEnd;
    while (at < headerEnd) {
        quint64 type = 0;
        if (!ReadVarint(at, headerEnd, type) || type == 10 || type == 11)
            return false;
        const quint64 size = type >= 12 ? (type - 12) / 2 : quint64(kSizes[type]);
        if (size > quint64(end - body))
            return false;
        const auto length = static_cast<qsizetype>(size);
        if (type == 0)
            values.append(QVariant());
        else if (type <= 6)
            values.append(QVariant(qlonglong(ReadInteger(body, static_cast<int>(size)))));
        else if (type == 7)
            values.append(QVariant(std::bit_cast<double>(qFromBigEndian<quint64>(body))));
        else if (type <= 9)
            values.append(QVariant(qlonglong(type - 8)));
        else if (type % 2 == 0)
            values.append(QVariant(QByteArray(body, length)));
        else
            values.append(QVariant(ReadText(body, length, encoding)));
        body += length;
    }
    return at == headerEnd && body == end;
}

/// A table as the database's schema describes it.
struct SchemaTable {
    QString name;
    quint32 root = 0;
    /// Its columns in their order, upper-cased; empty when its statement cannot be read.
    QStringList columns;
    /// The column that is another name of the rowid, whose value the record leaves out.
    int rowidColumn = -1;
    QList<quint32> indexes;
};

/// The columns of the table that `sql` makes, SQLite's own reading of the statement.
void ReadColumns(const QString& sql, SchemaTable& table)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
        sqlite3_stmt* info = nullptr;
        const QByteArray name = table.name.toUtf8();
        sqlite3_prepare_v2(db, "SELECT name, upper(type), pk FROM pragma_table_info(?)", -1, &info,
                           nullptr);
        sqlite3_bind_text(info, 1, name.constData(), static_cast<int>(name.size()),
                          SQLITE_TRANSIENT);
        int keys = 0;
        int integerKey = -1;
        while (sqlite3_step(info) == SQLITE_ROW) {
            if (sqlite3_column_int(info, 2) > 0) {
                ++keys;
                if (QLatin1StringView(reinterpret_cast<const char*>(
                        sqlite3_column_text(info, 1))) == QLatin1StringView("INTEGER"))
                    integerKey = static_cast<int>(table.columns.size());
            }
            table.columns.append(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 0)))
                    .toUpper());
        }
        sqlite3_finalize(info);
        if (keys == 1)
            table.rowidColumn = integerKey;
    }
    sqlite3_close(db);
}

/// What the walk of one b-tree found.
struct TreeWalk {
    /// Every page of the tree was read as laid out.
    bool whole = true;
};

/// Reads the salvage of a whole database: the trees its schema names, then the pages none of
/// them holds.
class Salvager {
public:
    explicit Salvager(const PageImage& pages)
        : m_pages(pages)
        , m_owned(static_cast<size_t>(pages.Count()) + 1, false)
    {
    }

    QList<SalvagedTable> Salvage(const QList<SyncTable>& tables);

private:
    /// A cell of a table's leaf: its rowid and its payload, or none when its overflow
    /// chain cannot be followed.
    using TableCell = std::function<void(qint64 rowid, const QByteArray* payload)>;
    /// A cell of an index: its payload, or none.
    using IndexCell = std::function<void(const QByteArray* payload)>;

    void ReadSchema();
    void MarkFreePages();
    /// Walks the b-tree from `root`, each page read once, passing the cells of a table's
    /// leaves or of an index's pages on; pages that cannot be read are passed over, with what
    /// lies below them.
    TreeWalk Walk(quint32 root, bool table, const TableCell& tableCell, const IndexCell& indexCell);
    /// The cells of a page the walk reached; false when one of them is not laid out as a cell.
    bool ReadCells(const TreePage& page, std::vector<quint32>& children, const TableCell& tableCell,
                   const IndexCell& indexCell);
    /// The payload of `size` bytes that starts at `at`, with the rest of it from its overflow
    /// pages; false when the chain breaks off.
    bool Gather(const char* at, quint64 size, bool table, QByteArray& payload);

    struct TableSalvage;
    void SalvageTable(const SyncTable& listed, TableSalvage& salvage);
    void AdoptOrphans(QList<TableSalvage>& salvages);
    /// The rows of the leaf `page`, whose every cell is a whole record; false when it is not
    /// such a leaf.
    bool ReadOrphan(const TreePage& page, QMap<qint64, QVariantList>& records);

    const PageImage& m_pages;
    /// Pages that a tree, an overflow chain or the free list holds.
    std::vector<bool> m_owned;
    QHash<QString, SchemaTable> m_schema;
    bool m_schemaWhole = false;
};

struct Salvager::TableSalvage {
    const SyncTable* listed = nullptr;
    SchemaTable table;
    bool found = false;
    bool walkWhole = true;
    QMap<qint64, QVariantList> rows;
    /// Rows seen whose payload could not be read whole.
    QSet<qint64> broken;
    /// The rowids the table's indexes hold, and whether one index was read whole.
    QSet<qint64> indexed;
    bool indexWhole = false;
};

bool Salvager::Gather(const char* at, quint64 size, bool table, QByteArray& payload)
{
    const quint64 local = LocalPayload(size, static_cast<quint64>(m_pages.Usable()), table);
    payload = QByteArray(at, static_cast<qsizetype>(local));
    if (local == size)
        return true;
    quint32 next = Get32(at + local);
    const quint64 room = static_cast<quint64>(m_pages.Usable()) - 4;
    for (quint32 hops = 0; quint64(payload.size()) < size; ++hops) {
        const char* page = m_pages.Page(next);
        if (!page || hops > m_pages.Count() || m_owned[next])
            return false;
        m_owned[next] = true;
        payload.append(page + 4, static_cast<qsizetype>(std::min(room, size - payload.size())));
        next = Get32(page);
    }
    // The chain's last page names no next one.
    return next == 0;
}

bool Salvager::ReadCells(const TreePage& page, std::vector<quint32>& children,
                         const TableCell& tableCell, const IndexCell& indexCell)
{
    const quint64 usable = static_cast<quint64>(m_pages.Usable());
    QByteArray payload;
    for (const char* cell : page.cells) {
        const char* at = cell;
        if (page.IsInterior()) {
            if (at + 4 > page.end)
                return false;
            children.push_back(Get32(at));
            at += 4;
        }
        quint64 size = 0;
        quint64 rowid = 0;
        if (page.kind == kInteriorTablePage) {
            if (!ReadVarint(at, page.end, rowid))
                return false;
            continue;
        }
        if (!ReadVarint(at, page.end, size) ||
            (page.kind == kLeafTablePage && !ReadVarint(at, page.end, rowid)))
            return false;
        const quint64 local = LocalPayload(size, usable, page.IsTable());
        if (local + (local < size ? 4 : 0) > quint64(page.end - at))
            return false;
        const bool whole = Gather(at, size, page.IsTable(), payload);
        if (page.IsTable())
            tableCell(static_cast<qint64>(rowid), whole ? &payload : nullptr);
        else
            indexCell(whole ? &payload : nullptr);
    }
    children.push_back(page.rightChild);
    return true;
}

TreeWalk Salvager::Walk(quint32 root, bool table, const TableCell& tableCell,
                        const IndexCell& indexCell)
{
    TreeWalk walk;
    std::vector<quint32> pending{root};
    std::vector<quint32> children;
    while (!pending.empty()) {
        const quint32 number = pending.back();
        pending.pop_back();
        if (number == 0)
            continue;
        const std::optional<TreePage> page = number > m_pages.Count() || m_owned[number]
                                                 ? std::nullopt
                                                 : ReadTreePage(m_pages, number);
        children.clear();
        if (!page || page->IsTable() != table ||
            !ReadCells(*page, children, tableCell, indexCell)) {
            walk.whole = false;
            continue;
        }
        m_owned[number] = true;
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return walk;
}

void Salvager::ReadSchema()
{
    // The schema's own table: type, name, table name, root page and statement of each.
    QList<std::pair<QString, quint32>> indexes;
    const TreeWalk walk =
        Walk(1, true,
             [&](qint64, const QByteArray* payload) {
                 QVariantList row;
                 if (!payload || !DecodeRecord(*payload, m_pages.Encoding(), row) || row.size() < 5)
                     return;
                 const QString type = row[0].toString();
                 const quint32 root = static_cast<quint32>(row[3].toLongLong());
                 if (type == QLatin1StringView("index")) {
                     indexes.append({row[2].toString().toUpper(), root});
                 } else if (type == QLatin1StringView("table")) {
                     SchemaTable table{row[1].toString(), root, {}, -1, {}};
                     ReadColumns(row[4].toString(), table);
                     m_schema.insert(table.name.toUpper(), table);
                 }
             },
             {});
    m_schemaWhole = walk.whole;
    for (const auto& [table, root] : std::as_const(indexes)) {
        const auto found = m_schema.find(table);
        if (found != m_schema.end())
            found->indexes.append(root);
    }
}

void Salvager::MarkFreePages()
{
    const char* header = m_pages.Page(1);
    if (!header)
        return;
    // Trunk pages of the free list name the next trunk and the free pages they hold.
    quint32 trunk = Get32(header + 32);
    for (quint32 hops = 0; trunk != 0 && hops <= m_pages.Count(); ++hops) {
        const char* page = m_pages.Page(trunk);
        if (!page || m_owned[trunk])
            return;
        m_owned[trunk] = true;
        const quint32 count = std::min<quint32>(Get32(page + 4), (m_pages.Usable() - 8) / 4);
        for (quint32 i = 0; i < count; ++i) {
            const quint32 free = Get32(page + 8 + 4 * i);
            if (free != 0 && free <= m_pages.Count())
                m_owned[free] = true;
        }
        trunk = Get32(page);
    }
}

void Salvager::SalvageTable(const SyncTable& listed, TableSalvage& salvage)
{
    salvage.listed = &listed;
    const auto found = m_schema.constFind(listed.name.toUpper());
    salvage.found = found != m_schema.cend();
    if (salvage.found)
        salvage.table = *found;
    // Without the schema's word for them, its columns are taken to be the listed fields.
    if (salvage.table.columns.isEmpty()) {
        for (const QString& field : listed.fields)
            salvage.table.columns.append(field.toUpper());
    }
    if (!salvage.found) {
        // A table that a whole schema does not name held no rows; one that a damaged schema
        // may have named can have its leaves anywhere.
        salvage.walkWhole = m_schemaWhole;
        return;
    }
    for (quint32 root : std::as_const(salvage.table.indexes)) {
        const TreeWalk index = Walk(root, false, {}, [&](const QByteArray* payload) {
            QVariantList entry;
            // An index entry ends with the rowid of its row.
            if (payload && DecodeRecord(*payload, m_pages.Encoding(), entry) && !entry.isEmpty())
                salvage.indexed.insert(entry.last().toLongLong());
        });
        salvage.indexWhole = salvage.indexWhole || index.whole;
    }
    const TreeWalk walk =
        Walk(salvage.table.root, true,
             [&](qint64 rowid, const QByteArray* payload) {
                 QVariantList record;
                 if (payload && DecodeRecord(*payload, m_pages.Encoding(), record))
                     salvage.rows.insert(rowid, record);
                 else
                     salvage.broken.insert(rowid);
             },
             {});
    salvage.walkWhole = walk.whole;
}

/// Whether `record` is a row of the schema's own table: kind, name, table, root page and
/// statement. Its leaves are as wide as a table's may be, and are never a table's.
bool IsSchemaRow(const QVariantList& record)
{
    static const QStringList kKinds{QStringLiteral("table"), QStringLiteral("index"),
                                    QStringLiteral("view"), QStringLiteral("trigger")};
    return record.size() == 5 && record[0].typeId() == QMetaType::QString &&
           kKinds.contains(record[0].toString()) && record[3].typeId() == QMetaType::LongLong;
}

bool Salvager::ReadOrphan(const TreePage& page, QMap<qint64, QVariantList>& records)
{
    bool whole = true;
    std::vector<quint32> children;
    const bool laidOut =
        ReadCells(page, children,
                  [&](qint64 rowid, const QByteArray* payload) {
                      QVariantList record;
                      if (payload && DecodeRecord(*payload, m_pages.Encoding(), record) &&
                          !IsSchemaRow(record))
                          records.insert(rowid, record);
                      else
                          whole = false;
                  },
                  {});
    return laidOut && whole && !records.isEmpty();
}

void Salvager::AdoptOrphans(QList<TableSalvage>& salvages)
{
    // Only a table whose walk missed pages can have leaves that no tree holds.
    QList<TableSalvage*> missing;
    for (TableSalvage& salvage : salvages) {
        if (!salvage.walkWhole)
            missing.append(&salvage);
    }
    if (missing.isEmpty())
        return;
    for (quint32 number = 2; number <= m_pages.Count(); ++number) {
        if (m_owned[number])
            continue;
        const std::optional<TreePage> page = ReadTreePage(m_pages, number);
        QMap<qint64, QVariantList> records;
        if (!page || page->kind != kLeafTablePage || !ReadOrphan(*page, records))
            continue;
        qsizetype widest = 0;
        for (const QVariantList& record : std::as_const(records))
            widest = std::max(widest, record.size());
        // The leaf belongs to the one table whose rows are as wide, whose rows it does not
        // repeat and, where an index of the table was read whole, whose index names its rows.
        TableSalvage* owner = nullptr;
        int owners = 0;
        for (TableSalvage* salvage : std::as_const(missing)) {
            bool fits = salvage->table.columns.size() == widest;
            for (auto row = records.cbegin(); fits && row != records.cend(); ++row)
                fits = !salvage->rows.contains(row.key()) &&
                       (!salvage->indexWhole || salvage->indexed.contains(row.key()));
            if (fits) {
                owner = salvage;
                ++owners;
            }
        }
        if (owners != 1)
            continue;
        m_owned[number] = true;
        owner->rows.insert(records);
    }
}

/// The listed fields of `record`, a row of `table` whose rowid is `rowid`.
QVariantList ListedValues(const SyncTable& listed, const SchemaTable& table, qint64 rowid,
                          const QVariantList& record)
{
    QVariantList values;
    values.reserve(listed.fields.size());
    for (const QString& field : listed.fields) {
        const auto column = static_cast<int>(table.columns.indexOf(field.toUpper()));
        if (column >= 0 && column == table.rowidColumn)
            values.append(QVariant(qlonglong(rowid)));
        // A row written before a column was added holds no value for it.
        else if (column >= 0 && column < record.size())
            values.append(record[column]);
        else
            values.append(QVariant());
    }
    return values;
}

QList<SalvagedTable> Salvager::Salvage(const QList<SyncTable>& tables)
{
    ReadSchema();
    MarkFreePages();
    QList<TableSalvage> salvages(tables.size());
    for (qsizetype i = 0; i < tables.size(); ++i)
        SalvageTable(tables[i], salvages[i]);
    // The other tables' pages are theirs, not leaves of a listed table.
    for (auto table = m_schema.cbegin(); table != m_schema.cend(); ++table) {
        const bool listed = std::any_of(tables.cbegin(), tables.cend(), [&](const SyncTable& t) {
            return t.name.toUpper() == table.key();
        });
        if (listed)
            continue;
        Walk(table->root, true, [](qint64, const QByteArray*) {}, {});
        for (quint32 root : table->indexes)
            Walk(root, false, {}, [](const QByteArray*) {});
    }
    AdoptOrphans(salvages);
    QList<SalvagedTable> result;
    for (const TableSalvage& salvage : std::as_const(salvages)) {
        SalvagedTable table;
        // A table whose every page was read lost no row: rowids that only its indexes name
        // are damage of the index, not rows left unread.
        QSet<qint64> unread = salvage.walkWhole ? QSet<qint64>() : salvage.indexed;
        unread.unite(salvage.broken);
        for (auto row = salvage.rows.cbegin(); row != salvage.rows.cend(); ++row) {
            unread.remove(row.key());
            table.rows.append(ListedValues(*salvage.listed, salvage.table, row.key(), row.value()));
        }
        table.unreadable = unread.size();
        table.counted = salvage.walkWhole || salvage.indexWhole;
        result.append(table);
    }
    return result;
}

} // namespace

QList<SalvagedTable> SalvageTables(const QString& hostPath, const QList<SyncTable>& tables)
{
    PageImage pages;
    if (!pages.Load(hostPath)) {
        // Nothing of it can be read, and nothing tells how many rows it held.
        QList<SalvagedTable> none(tables.size());
        for (SalvagedTable& table : none)
            table.counted = false;
        return none;
    }
    return Salvager(pages).Salvage(tables);
}
