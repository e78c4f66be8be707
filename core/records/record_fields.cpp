/*
 * Moves record fields between schema columns, row values and blob items. The writer and readers
 * step forward by one column or item per call, so calls must follow the schema or the order of
 * writing. Failures are kept in a flag, which lets a caller handle all fields first and test once
 * at the end. RecordFieldReader also describes its first failed conversion in the recordset's
 * error holder, while the other readers only set the flag. SharedTextPool lets rows that repeat a
 * text share one copy.
 */
#include "core/records/record_fields.h"

#include "core/records/record_pool.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "data_access/record_base.h"
#include "data_access/recordset.h"
#include "data_access/row_array.h"
#include "data_access/row_value_inline.h"
#include "resources/string_ids.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

void FillSchemaNames(std::span<_VORECCOL> schema, std::span<QByteArray> names)
{
    // The first column's name stands for the whole schema, because names are set only once all of
    // them have been found. This makes repeated calls cheap.
    if (schema.empty() || schema.size() != names.size() || schema.front().pszName) {
        return;
    }
    for (std::size_t i = 0; i < schema.size(); ++i) {
        names[i] = GetResString(schema[i].nNameId).toUtf8();
        if (names[i].isEmpty()) {
            return; // the string table is not there yet
        }
    }
    // The schema points into the byte arrays in `names`, so these must not be changed or destroyed
    // while the schema is in use. A separate loop keeps a half-loaded string table from leaving
    // some columns named and others not.
    for (std::size_t i = 0; i < schema.size(); ++i) {
        schema[i].pszName = names[i].constData();
    }
}

QVariant TextColumnValue(const QString& text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

void RecordConversionFailure(CVORecordset* set, quint32 sourceId, const QString& description)
{
    set->SetLastError(vo_hr::kException);
    set->SetLastErrorMessage(CVOError::MessageForCode(vo_hr::kException).toUtf8().constData());
    if (sourceId != 0) {
        set->SetLastErrorSource(GetResString(sourceId).toUtf8().constData());
    }
    const QString& text = description.isEmpty()
                              ? GetResString(ids::IDS_POSSIBLE_DATABASE_TABLE_CORRUPTION)
                              : description;
    set->SetLastErrorDescription(text.toUtf8().constData());
}

bool MoneyValue(float stored, float& value)
{
    // Comparing floats for equality is exact here, as -1.0 has an exact binary form. A stored 0
    // counts as set and returns true.
    value = stored == kUnsetMoney ? 0.0f : stored;
    return stored != kUnsetMoney;
}

QString MoneyText(float stored)
{
    return stored == kUnsetMoney ? QString() : FormatLocaleNumber(stored);
}

namespace {

/// A number of any width, or a numeric text, as a finite double; false for NULL and the rest.
bool variantNumber(const QVariant& value, double& number)
{
    if (value.isNull() || !value.isValid()) {
        return false;
    }
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        number = value.toDouble(&ok);
        break;
    case QMetaType::QString:
        number = value.toString().trimmed().toDouble(&ok);
        break;
    default:
        return false;
    }
    // The texts "inf" and "nan" parse successfully. A NaN would also slip through the range
    // comparisons in the callers, as each of them is false for it.
    return ok && std::isfinite(number);
}

/// The text a row value holds, read in place (RowValueText's rule without its copy); null for
/// a NULL or a value of another kind.
const QString* heldText(const QVariant& value)
{
    if (RowValueTypeId(value) != QMetaType::QString || RowValueIsNull(value)) {
        return nullptr;
    }
    return static_cast<const QString*>(value.constData());
}

} // namespace

bool VariantToInt(const QVariant& value, int& out)
{
    double number = 0;
    if (!variantNumber(value, number)) {
        return false;
    }
    // Fractions round to the nearest integer, halves to the even one. Every int is exact in a
    // double, and wider integers are out of range either way.
    number = std::nearbyint(number);
    // Tested after rounding, so 2147483647.4 is accepted as the largest int, while 2147483647.5
    // rounds up to the even 2147483648 and is refused. In range, 2.5 gives 2 and 3.5 gives 4.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        return false;
    }
    out = static_cast<int>(number);
    return true;
}

bool VariantToFloat(const QVariant& value, float& out)
{
    double number = 0;
    // The range is tested on the double, because narrowing a value beyond float's range is
    // undefined.
    if (!variantNumber(value, number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        return false;
    }
    out = static_cast<float>(number);
    return true;
}

bool ColumnInt(CVORecordset* set, int column, int& out)
{
    return VariantToInt(set->GetFieldValue(column), out);
}

bool ColumnFloat(CVORecordset* set, int column, float& out)
{
    return VariantToFloat(set->GetFieldValue(column), out);
}

// A null set or schema starts the writer off as failed, so the later calls touch neither pointer
// and Result gives 0.
RecordFieldWriter::RecordFieldWriter(CVORecordset* set, const _VORECCOL* schema)
    : m_set(set)
    , m_schema(schema)
    , m_ok(set != nullptr && schema != nullptr)
{
}

void RecordFieldWriter::Write(const QVariant& value)
{
    if (m_ok) {
        const _VORECCOL& column = m_schema[m_column];
        // A schema without names, as before the string table is loaded, fails the write even if
        // the positions would match.
        if (column.pszName == nullptr) {
            m_ok = false;
        } else if (m_set->FieldIsNamed(m_column, QLatin1StringView(column.pszName))) {
            // A table made from the schema has its columns in the schema's order, so the
            // column is found without a name to look up for every value of every row.
            m_ok = m_set->SetFieldValue(m_column, value) == 1;
        } else {
            // The recordset has another column at this position, so the value is placed by name
            // instead.
            m_ok = m_set->SetFieldValue(QString::fromUtf8(column.pszName), value) == 1;
        }
    }
    ++m_column;
}

void RecordFieldWriter::Int(int value)
{
    Write(QVariant(value));
}

void RecordFieldWriter::Flag(bool value)
{
    Write(QVariant(value ? 1 : 0));
}

void RecordFieldWriter::Float(float value)
{
    Write(QVariant(value));
}

void RecordFieldWriter::Text(const QString& value)
{
    Write(TextColumnValue(value));
}

RecordFieldReader::RecordFieldReader(CVORecordset* set, const _VORECCOL* schema)
    : m_set(set)
    , m_schema(schema)
{
}

void RecordFieldReader::Fail(int column, const QVariant& value)
{
    // Only the first failure is described; a later one would overwrite the column that explains
    // the damage.
    if (m_failed) {
        return;
    }
    m_failed = true;
    const QString name = m_schema && m_schema[column].pszName
                             ? QString::fromUtf8(m_schema[column].pszName)
                             : QString::number(column);
    // Both values are filled in by a single call, so a "%1" inside the stored text is not taken
    // for a placeholder. With an unnamed schema, "abc" in column 3 gives: Type mismatch: column 3
    // holds "abc".
    RecordConversionFailure(
        m_set, 0,
        QStringLiteral("Type mismatch: column %1 holds \"%2\".")
            .arg(name, value.isNull() ? QStringLiteral("NULL") : value.toString().left(64)));
}

template <class Number>
Number RecordFieldReader::Read(bool (*convert)(const QVariant&, Number&))
{
    // The column is counted before the conversion, so a bad value is still used up and the next
    // call reads its own column.
    const int column = m_column++;
    const QVariant value = m_set->GetFieldValue(column);
    Number number = 0;
    if (!convert(value, number)) {
        Fail(column, value);
        return 0;
    }
    return number;
}

int RecordFieldReader::Int()
{
    return Read(VariantToInt);
}

bool RecordFieldReader::Flag()
{
    return Int() != 0;
}

float RecordFieldReader::Float()
{
    return Read(VariantToFloat);
}

QString RecordFieldReader::Text()
{
    // Unlike the number reads, this does not set the failed flag; whatever the recordset returns
    // as text is passed on.
    return m_set->GetFieldValueString(m_column++);
}

// A row outside the array marks the read failed from the start. The range test uses the original
// long, not the narrowed copy.
RowArrayFieldReader::RowArrayFieldReader(const CVORowArray& rows, long row)
    : m_rows(rows)
    , m_row(static_cast<int>(row))
    , m_failed(row < 0 || row >= rows.RowCount())
{
}

int RowArrayFieldReader::Int()
{
    int value = 0;
    if (!m_rows.GetInt(m_column++, m_row, value)) {
        m_failed = true;
        return 0;
    }
    return value;
}

bool RowArrayFieldReader::Flag()
{
    // A stored -1 is false here but true in RecordFieldReader, which tests for any value other
    // than 0.
    return Int() > 0;
}

float RowArrayFieldReader::Float()
{
    double value = 0;
    if (!m_rows.GetDouble(m_column++, m_row, value)) {
        m_failed = true;
        return 0;
    }
    return static_cast<float>(value);
}

QString RowArrayFieldReader::Text()
{
    QString value;
    if (!m_rows.GetText(m_column++, m_row, value)) {
        m_failed = true;
    }
    return value;
}

size_t SharedTextPool::HashOf(const QString& text)
{
    // Eight bytes (four characters) a step, each step rotated in and multiplied; the last step
    // takes the text's last eight bytes, overlapping the step before. The length seeds it, and
    // the top bit marks the slot used.
    constexpr quint64 kMultiplier = 0x517cc1b727220a95ULL;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.constData());
    const size_t total = static_cast<size_t>(text.size()) * sizeof(char16_t);
    quint64 hash = total * kMultiplier;
    const auto step = [&hash](quint64 word) { hash = (std::rotl(hash, 5) ^ word) * kMultiplier; };
    quint64 word = 0;
    if (total >= 8) {
        // A text of 10 characters has 20 bytes: the loop takes bytes 0 to 7 and 8 to 15, and the
        // last step takes 12 to 19. Exactly 8 bytes skip the loop.
        for (size_t at = 0; at + 8 < total; at += 8) {
            std::memcpy(&word, bytes + at, 8);
            step(word);
        }
        std::memcpy(&word, bytes + total - 8, 8);
    } else {
        // At most three characters remain here, and they are gathered byte by byte, as an 8-byte
        // copy would read past the text's end.
        for (size_t at = 0; at < total; ++at) {
            word |= quint64(bytes[at]) << (8 * at);
        }
    }
    step(word);
    hash ^= hash >> 29;
    // The empty text gives 0 up to this point; without the top bit its slot would pass for an
    // empty one.
    return static_cast<size_t>(hash) | (size_t(1) << (sizeof(size_t) * 8 - 1));
}

void SharedTextPool::Grow()
{
    // The size starts at 64 and doubles, so it stays a power of two, which masking with size - 1
    // needs in order to reach all slots.
    std::vector<Slot> old(m_slots.empty() ? 64 : m_slots.size() * 2);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (Slot& entry : old) {
        if (entry.hash) {
            size_t at = entry.hash & mask;
            // The entries are already distinct, so moving them needs only a free slot and the
            // stored hash, with no text compared.
            while (m_slots[at].hash) {
                at = (at + 1) & mask;
            }
            m_slots[at] = std::move(entry);
        }
    }
}

QString SharedTextPool::Share(const QString& text)
{
    // Growing comes before the search, so a table of 64 slots holds up to 32 texts and the next
    // call makes it 128. The free slots that remain are what end the search loop below, which has
    // no other stop for an unknown text.
    if ((m_count + 1) * 2 > m_slots.size()) {
        Grow();
    }
    const size_t hash = HashOf(text);
    const size_t mask = m_slots.size() - 1;
    const qsizetype size = text.size();
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = m_slots[at];
        if (!slot.hash) {
            slot.hash = hash;
            slot.text = text;
            ++m_count;
            return text;
        }
        // The hash and size are compared first, so the characters are normally read only for a
        // real match, and memcmp stays within both texts.
        if (slot.hash == hash && slot.text.size() == size &&
            std::memcmp(slot.text.constData(), text.constData(),
                        static_cast<size_t>(size) * sizeof(char16_t)) == 0) {
            return slot.text;
        }
    }
}

// The set must not be null. m_rowCount is declared before m_row, so its default 0 is in place
// before CurrentRowValues fills it; in the opposite order the count would be reset. The column
// counter does not restart, so each row needs a new reader.
RowFieldReader::RowFieldReader(CVORecordset* set, SharedTextPool* pool, RecordTextPool* texts)
    : m_set(set)
    , m_pool(pool)
    , m_texts(texts)
    , m_row(set->CurrentRowValues(m_rowCount))
{
}

const QVariant& RowFieldReader::NextValue()
{
    const int column = m_column++;
    // Columns beyond the handed-out row, or all of them when its count is 0, are asked for singly.
    return column < m_rowCount ? m_row[column] : m_set->GetFieldValue(column);
}

int RowFieldReader::Int()
{
    int value = 0;
    if (!RowValueIntInPlace(NextValue(), value)) {
        m_failed = true;
        return 0;
    }
    return value;
}

bool RowFieldReader::Flag()
{
    return Int() > 0;
}

float RowFieldReader::Float()
{
    double value = 0;
    if (!RowValueDouble(NextValue(), value)) {
        m_failed = true;
        return 0;
    }
    return static_cast<float>(value);
}

QString RowFieldReader::Text()
{
    if (const QString* text = heldText(NextValue())) {
        // A copy into the pool leaves the row's text unshared, to be overwritten in place by
        // the next row's.
        return m_texts ? m_texts->Copy(*text) : *text;
    }
    m_failed = true;
    return {};
}

QString RowFieldReader::IdText()
{
    if (const QString* text = heldText(NextValue())) {
        return *text;
    }
    m_failed = true;
    return {};
}

RecordNote RowFieldReader::Note()
{
    if (const QString* text = heldText(NextValue())) {
        return RecordNote::Kept(*text, m_texts);
    }
    m_failed = true;
    return {};
}

QString RowFieldReader::SharedText()
{
    // The row's text is looked up where it is held: a value the pool has costs one copy.
    const QString* text = heldText(NextValue());
    if (!text) {
        m_failed = true;
        return {};
    }
    return m_pool ? m_pool->Share(*text) : *text;
}

BlobFieldReader::BlobFieldReader(const unsigned char* data, int size)
    : m_failed(data == nullptr || size < 0)
{
    // Reading in place means that the caller's buffer must stay alive and unchanged until the last
    // field is read. The texts returned are decoded copies and do not depend on it. A size of 0 is
    // accepted here, and the first read then fails.
    if (!m_failed) {
        // The caller keeps its buffer: the blob reads it in place.
        m_blob.Attach(QByteArray::fromRawData(reinterpret_cast<const char*>(data), size));
    }
}

int BlobFieldReader::Int()
{
    qint32 value = 0;
    // The flag is tested first because a failed read leaves the blob's position where it was, and
    // the next call would try the same bytes as a different field. The other blob reads stop in
    // the same way.
    if (m_failed || !m_blob.ReadInt(value)) {
        m_failed = true;
        return 0;
    }
    return value;
}

bool BlobFieldReader::Flag()
{
    char value = 0;
    if (m_failed || !m_blob.ReadByte(value)) {
        m_failed = true;
        return false;
    }
    return value != 0;
}

float BlobFieldReader::Float()
{
    float value = 0;
    if (m_failed || !m_blob.ReadFloat(value)) {
        m_failed = true;
        return 0;
    }
    return value;
}

QString BlobFieldReader::Text()
{
    QString value;
    if (m_failed || !m_blob.ReadText(value)) {
        m_failed = true;
        return {};
    }
    return value;
}

bool HandOverBlob(const QByteArray& blob, unsigned char** data, int* size)
{
    // On failure the out-pointers are left as they were, so the caller must not free what they
    // hold.
    if (!data || !size || blob.size() > std::numeric_limits<int>::max()) {
        return false;
    }
    const auto length = static_cast<int>(blob.size());
    // An empty blob still gets an allocation, so success gives a pointer that is not null and has
    // to be freed even when the size is 0. The unique_ptr owns the buffer until release passes it
    // to the caller.
    auto buffer = std::make_unique<unsigned char[]>(static_cast<std::size_t>(length));
    if (length > 0) {
        std::memcpy(buffer.get(), blob.constData(), static_cast<std::size_t>(length));
    }
    *data = buffer.release();
    *size = length;
    return true;
}
