/*
 * Keeps the name, width, position and visibility of the time and expense columns, which share one
 * array indexed by column id but are ordered separately. Visible columns count their positions
 * from 1 and hidden ones have 0; the order lists are derived from the positions and must be
 * rebuilt after these change. Saving packs the array into fixed-size records, compresses them and
 * puts an MD5 digest in front, and loading undoes this while checking each stage. The context
 * tree's set reuses all of it but keeps a fixed group of columns hidden.
 */
#include "core/config/column_set.h"

#include "core/records/record_blob.h"
#include "core/values/field_terms.h"
#include "core/values/resource_strings.h"
#include "core/values/run_length_codec.h"
#include "digest/md5.h"
#include "resources/string_ids.h"

#include <QtEndian>

#include <algorithm>
#include <utility>

namespace {

// `listPosition` places the column in the ordinary set and `treePosition` in the context tree's
// set. `term` is the field whose wording replaces the caption in ApplyTerminology.
struct ColumnDefault {
    int caption;
    int width;
    int listPosition;
    int treePosition; // 0: hidden
    int kind;
    int term; // 0: none
};

// Index = column id.
const ColumnDefault kDefaults[CColSet::kColumnCount] = {
    {ids::IDS_DATE, 80, 1, 5, 8, 0},
    {ids::IDS_DURATION_HRS, 100, 2, 0, 9, 0},
    {ids::IDS_EFF_HRS, 100, 4, 0, 9, 0},
    {ids::IDS_BREAK_HRS, 100, 3, 0, 9, 0},
    {ids::IDS_CLIENT, 100, 5, 1, 5, 99},
    {ids::IDS_PROJECT, 100, 6, 2, 5, 100},
    {ids::IDS_START_TIME, 80, 7, 0, 7, 0},
    {ids::IDS_END_TIME, 80, 8, 0, 7, 0},
    {ids::IDS_BILLING_RATE, 80, 9, 0, 9, 103},
    {ids::IDS_SUBPROJECT, 100, 10, 3, 5, 101},
    {ids::IDS_TASK, 100, 11, 4, 5, 102},
    {ids::IDS_CURRENCY, 100, 12, 0, 5, 104},
    {ids::IDS_AMOUNT, 100, 13, 0, 9, 105},
    {ids::IDS_BILLABLE_25194, 70, 14, 0, 3, 107},
    {ids::IDS_BILLED_25195, 70, 15, 0, 3, 108},
    {ids::IDS_NOTES, 70, 16, 0, 3, 106},
    {ids::IDS_EXPORTED, 70, 17, 0, 3, 145},
    {ids::IDS_DATE, 80, 1, 5, 6, 0},
    {ids::IDS_AMOUNT, 60, 2, 0, 9, 124},
    {ids::IDS_CLIENT, 100, 3, 1, 5, 119},
    {ids::IDS_PROJECT, 100, 4, 2, 5, 120},
    {ids::IDS_DESCRIPTION, 100, 5, 4, 5, 121},
    {ids::IDS_DISTANCE_25776, 70, 6, 0, 3, 0},
    {ids::IDS_MILES_25180, 50, 7, 0, 9, 0},
    {ids::IDS_RATE, 50, 8, 0, 9, 0},
    {ids::IDS_PAYMENT, 100, 9, 3, 5, 122},
    {ids::IDS_CURRENCY, 90, 10, 0, 5, 123},
    {ids::IDS_BILLABLE_25194, 70, 11, 0, 3, 126},
    {ids::IDS_BILLED_25195, 70, 12, 0, 3, 127},
    {ids::IDS_REIMBURSABLE_25196, 85, 13, 0, 3, 129},
    {ids::IDS_REIMBURSED_25197, 85, 14, 0, 3, 130},
    {ids::IDS_RECEIPT_25198, 70, 15, 0, 3, 128},
    {ids::IDS_NOTES, 70, 16, 0, 3, 125},
    {ids::IDS_EXPORTED, 70, 17, 0, 3, 147},
};

// The unit column of the expenses. Its `term` is 0 in the table, so ApplyTerminology names it
// separately.
constexpr int kDistanceUnitColumn = 23;

// Returns the raw 16 bytes, not hex text; Deserialize relies on that length when it splits the
// digest from the data.
QByteArray Md5(const QByteArray& data)
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const unsigned char*>(data.constData()),
              static_cast<unsigned int>(data.size()));
    unsigned char digest[16];
    MD5Final(digest, &context);
    return QByteArray(reinterpret_cast<const char*>(digest), 16);
}

void AppendInt(QByteArray& out, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Does no bounds check: four bytes must be there at `offset`. Deserialize ensures this by testing
// the table's size before its loop.
qint32 IntAt(const QByteArray& data, qsizetype offset)
{
    return qFromLittleEndian<qint32>(data.constData() + offset);
}

/// The UTF-8 bytes of `text`, at most `maxBytes` of them, never splitting a character.
QByteArray Utf8Cut(const QString& text, qsizetype maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes) {
        return bytes;
    }
    qsizetype end = maxBytes;
    // Step back over continuation bytes to the start of the character that does not fit.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) {
        --end;
    }
    bytes.truncate(end);
    return bytes;
}

} // namespace

CColSet::CColSet() = default;

// Cuts a name just as Serialize does, leaving one byte for the terminator, so a name held in
// memory is not shortened further when it is saved.
QString CColSet::FitName(const QString& text)
{
    return QString::fromUtf8(Utf8Cut(text, kNameBytes - 1));
}

// Returns 0 both for a column without a term and for an id out of range. The three look-ups that
// follow do no such check and need a valid id.
int CColSet::TermFieldOf(int id)
{
    return id >= 0 && id < kColumnCount ? kDefaults[id].term : 0;
}

QString CColSet::DefaultCaption(int id)
{
    return FitName(GetResString(kDefaults[id].caption));
}

int CColSet::DefaultWidth(int id)
{
    return kDefaults[id].width;
}

int CColSet::DefaultKind(int id)
{
    return kDefaults[id].kind;
}

// Shows every column at its `listPosition`. Both groups number from 1 in the table, so the
// positions need no renumbering.
void CColSet::SetDefaults()
{
    for (int id = 0; id < kColumnCount; ++id) {
        const ColumnDefault& d = kDefaults[id];
        m_columns[id] = {DefaultCaption(id), true, d.width, d.listPosition, d.kind};
    }
    RebuildOrders();
}

// Keeps the user's names, widths and positions where they are usable and fills in the rest: a
// width of -5 becomes the column's default width, and an empty name its default caption. The kind
// is always taken from the table, whatever was loaded.
bool CColSet::RepairColumns()
{
    for (int id = 0; id < kColumnCount; ++id) {
        CColInfo& column = m_columns[id];
        column.kind = kDefaults[id].kind;
        if (column.width < 1) {
            column.width = kDefaults[id].width;
        }
        if (column.name.isEmpty()) {
            column.name = DefaultCaption(id);
        }
    }
    RebuildOrders();
    return true;
}

// Writes each column as a zero-padded name of kNameBytes, one byte for visibility, then width,
// position and kind as four-byte integers, 13 bytes after the name in all. Deserialize reads by
// these offsets, so a change here must be made there too. Returns no value if compressing or
// writing fails.
std::optional<QByteArray> CColSet::Serialize() const
{
    QByteArray table;
    table.reserve(kTableBytes);
    for (const CColInfo& column : m_columns) {
        QByteArray name = Utf8Cut(column.name, kNameBytes - 1);
        name.append(QByteArray(kNameBytes - name.size(), '\0'));
        table.append(name);
        table.append(static_cast<char>(column.visible ? 1 : 0));
        AppendInt(table, column.width);
        AppendInt(table, column.position);
        AppendInt(table, column.kind);
    }
    QByteArray packed;
    if (!CRLEProcessor().Compress(packed, table)) {
        return std::nullopt;
    }
    CRecordBlob blob;
    // The digest covers the compressed bytes, so loading can check them before it decompresses
    // anything.
    if (!blob.WriteBytes(Md5(packed) + packed)) {
        return std::nullopt;
    }
    return blob.Detach();
}

bool CColSet::Deserialize(const QByteArray& blob)
{
    if (blob.isEmpty()) {
        return false;
    }
    CRecordBlob reader;
    reader.Attach(blob);
    QByteArray signedBytes;
    // The digest alone takes 16 bytes; anything shorter cannot be split into digest and data.
    if (!reader.ReadBytes(signedBytes) || signedBytes.size() < 16) {
        return false;
    }
    const QByteArray packed = signedBytes.mid(16);
    if (Md5(packed) != signedBytes.left(16)) {
        return false;
    }
    QByteArray table;
    // A table longer than expected is accepted and its tail ignored; a shorter one would make the
    // reads below run past its end.
    if (!CRLEProcessor().Decompress(table, packed) || table.size() < kTableBytes) {
        return false;
    }
    for (int id = 0; id < kColumnCount; ++id) {
        const qsizetype at = static_cast<qsizetype>(id) * kRecordBytes;
        // A name field without a terminating zero ends where the field's terminator belongs.
        QByteArray name = table.mid(at, kNameBytes - 1);
        const qsizetype zero = name.indexOf('\0');
        if (zero >= 0) {
            name.truncate(zero);
        }
        // Saved columns must have a name and a width other than 0; a record lacking either makes
        // the whole load fail.
        if (name.isEmpty()) {
            return false;
        }
        CColInfo& column = m_columns[id];
        column.name = FitName(QString::fromUtf8(name));
        column.visible = table[at + kNameBytes] != 0;
        column.width = IntAt(table, at + kNameBytes + 1);
        if (column.width == 0) {
            return false;
        }
        column.position = IntAt(table, at + kNameBytes + 5);
        column.kind = IntAt(table, at + kNameBytes + 9);
    }
    // Saved positions may have gaps or duplicates, so they are made consecutive before any look-up
    // by position.
    RenumberPositions();
    return true;
}

// Renames the columns that have a term and leaves the others with their present names. Without a
// terms object it changes nothing and returns false. User-given names of the affected columns are
// overwritten.
bool CColSet::ApplyTerminology(bool metric)
{
    if (!m_pTerms) {
        return false;
    }
    for (int id = 0; id < kColumnCount; ++id) {
        if (const int field = kDefaults[id].term) {
            m_columns[id].name = FitName(m_pTerms->GetTermText(field));
        }
    }
    m_columns[kDistanceUnitColumn].name =
        FitName(GetResString(metric ? ids::IDS_KM : ids::IDS_MILES_25891));
    return true;
}

CColInfo CColSet::GetColumn(int id) const
{
    if (id < 0 || id >= kColumnCount) {
        return {};
    }
    return m_columns[id];
}

// Searches one group only, since both groups count from 1. Positions below 1 are refused at once
// because 0 marks hidden columns; MoveLeft depends on this when it asks for the place before the
// first.
int CColSet::IdAtPosition(bool expense, int position) const
{
    if (position < 1) {
        return NoColumn;
    }
    for (int id = FirstId(expense); id <= LastId(expense); ++id) {
        if (m_columns[id].visible && m_columns[id].position == position) {
            return id;
        }
    }
    return NoColumn;
}

// The match is exact, including case, and takes in hidden columns, so a column can be found by
// name in order to show it again. With equal names the lowest id wins.
int CColSet::IdByName(bool expense, const QString& name) const
{
    for (int id = FirstId(expense); id <= LastId(expense); ++id) {
        if (m_columns[id].name == name) {
            return id;
        }
    }
    return NoColumn;
}

int CColSet::HighestPosition(bool expense) const
{
    int highest = 0;
    for (int id = FirstId(expense); id <= LastId(expense); ++id) {
        if (m_columns[id].visible) {
            highest = std::max(highest, m_columns[id].position);
        }
    }
    return highest;
}

// Closes the gap it leaves: with columns at 1, 2 and 3, hiding the second moves the third to 2.
// The order list is not rebuilt here, so callers must do that afterwards, as UpdateColumn and
// HideExcludedColumns do.
void CColSet::HideColumn(int id)
{
    CColInfo& column = m_columns[id];
    if (!column.visible) {
        return;
    }
    const bool expense = IsExpense(id);
    for (int other = FirstId(expense); other <= LastId(expense); ++other) {
        if (m_columns[other].visible && m_columns[other].position > column.position) {
            --m_columns[other].position;
        }
    }
    column.visible = false;
    column.position = 0;
}

// A visible column takes `position` as given, without shifting the others. A hidden one is shown
// only if `visible` is exactly 1, and then goes to the end of its group whatever `position` says:
// with 16 as the highest, it gets 17.
void CColSet::UpdateColumn(int id, const QString& name, int width, int position, int visible)
{
    CColInfo& column = m_columns[id];
    if (column.name != name) {
        column.name = FitName(name);
    }
    column.width = width;
    if (column.visible && visible == 0) {
        HideColumn(id);
    } else if (column.visible) {
        column.position = position;
    } else if (visible == 1) {
        column.position = HighestPosition(IsExpense(id)) + 1;
        column.visible = true;
    }
    // A hidden column that stays hidden keeps position 0, so no look-up by position finds it.
    RebuildOrder(IsExpense(id));
}

// Ids out of range are ignored. Width plays no part in the order, so no rebuild is needed.
void CColSet::SetColumnWidth(int id, int width)
{
    if (id >= 0 && id < kColumnCount) {
        m_columns[id].width = width;
    }
}

// `position` both finds the column and is handed on as its new place, so this can rename, resize
// or hide a column but not move it. Hidden columns cannot be reached this way; the look-up by name
// can show them.
void CColSet::UpdateTimeColumnAtPosition(const QString& name, int width, int position, int visible)
{
    if (const int id = IdAtPosition(false, position); id != NoColumn) {
        UpdateColumn(id, name, width, position, visible);
    }
}

void CColSet::UpdateExpenseColumnAtPosition(const QString& name, int width, int position,
                                            int visible)
{
    if (const int id = IdAtPosition(true, position); id != NoColumn) {
        UpdateColumn(id, name, width, position, visible);
    }
}

void CColSet::UpdateTimeColumnByName(const QString& name, int width, int position, int visible)
{
    if (const int id = IdByName(false, name); id != NoColumn) {
        UpdateColumn(id, name, width, position, visible);
    }
}

void CColSet::UpdateExpenseColumnByName(const QString& name, int width, int position, int visible)
{
    if (const int id = IdByName(true, name); id != NoColumn) {
        UpdateColumn(id, name, width, position, visible);
    }
}

// Swaps the column with its neighbour. At position 1 the look-up for 0 finds no column, so nothing
// moves; MoveRight stops in the same way at the last column.
void CColSet::MoveLeft(bool expense, int position)
{
    const int here = IdAtPosition(expense, position);
    const int left = IdAtPosition(expense, position - 1);
    if (here != NoColumn && left != NoColumn) {
        std::swap(m_columns[here].position, m_columns[left].position);
    }
    RebuildOrder(expense);
}

void CColSet::MoveRight(bool expense, int position)
{
    const int here = IdAtPosition(expense, position);
    const int right = IdAtPosition(expense, position + 1);
    if (here != NoColumn && right != NoColumn) {
        std::swap(m_columns[here].position, m_columns[right].position);
    }
    RebuildOrder(expense);
}

// Derives the order list from the visible columns' positions without changing those. The sort is
// stable, so columns that share a position stay in id order.
void CColSet::RebuildOrder(bool expense)
{
    QList<std::pair<int, int>> pairs; // {id, position}
    for (int id = FirstId(expense); id <= LastId(expense); ++id) {
        if (m_columns[id].visible) {
            pairs.append({id, m_columns[id].position});
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    QList<int>& order = expense ? m_expOrder : m_timeOrder;
    order.clear();
    for (const auto& pair : pairs) {
        order.append(pair.first);
    }
}

// Turns the positions into 1, 2, 3 without gaps: visible columns at 2, 5 and 5 become 1, 2 and 3,
// the lower id first among the two fives. Hidden columns are reset to 0.
void CColSet::RenumberPositions()
{
    for (const bool expense : {false, true}) {
        for (int id = FirstId(expense); id <= LastId(expense); ++id) {
            if (!m_columns[id].visible) {
                m_columns[id].position = 0;
            }
        }
        RebuildOrder(expense);
        const QList<int>& order = expense ? m_expOrder : m_timeOrder;
        for (qsizetype i = 0; i < order.size(); ++i) {
            m_columns[order[i]].position = static_cast<int>(i + 1);
        }
    }
}

// The context tree's set.

bool CTreeColSet::IsExcludedColumn(int id)
{
    static constexpr int kExcluded[] = {0, 1, 2, 3, 6, 7, 8, 12, 15, 16, 17, 18, 23, 24, 32, 33};
    return std::find(std::begin(kExcluded), std::end(kExcluded), id) != std::end(kExcluded);
}

// HideColumn skips columns that are already hidden, so repeated calls do no harm. The order lists
// are rebuilt once at the end, after all the positions have settled.
void CTreeColSet::HideExcludedColumns()
{
    for (int id = 0; id < kColumnCount; ++id) {
        if (IsExcludedColumn(id)) {
            HideColumn(id);
        }
    }
    RebuildOrders();
}

// A column is visible if the table gives it a tree position. The date columns have 5 there but are
// excluded, so the last step hides them and leaves positions 1 to 4 in each group.
void CTreeColSet::SetDefaults()
{
    for (int id = 0; id < kColumnCount; ++id) {
        const ColumnDefault& d = kDefaults[id];
        Column(id) = {DefaultCaption(id), d.treePosition != 0, d.width, d.treePosition, d.kind};
    }
    RebuildOrders();
    HideExcludedColumns();
}

bool CTreeColSet::Deserialize(const QByteArray& blob)
{
    if (!CColSet::Deserialize(blob)) {
        return false;
    }
    // A saved set may mark excluded columns as visible, so they are hidden again after each load.
    // The base class has already made the positions consecutive, and hiding keeps them so.
    HideExcludedColumns();
    return true;
}
