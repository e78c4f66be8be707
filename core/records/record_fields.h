#pragma once

// The column and item steps that every record class repeats: naming its schema from the string
// table, writing its columns into a recordset row (texts never as NULL), reading them back by
// position from a recordset or a row array, recording a value that cannot be converted, and
// handing its blob to the caller.

#include "core/records/record_blob.h"
#include "core/records/record_note.h"
#include "core/values/record_date.h"
#include "data_access/record_base.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <span>
#include <vector>

class CVORecordset;
class CVORowArray;
class RecordTextPool;

/// Names each column of a schema by the text of its string-table id, keeping the texts in
/// `names` (one per column, living as long as the schema). A schema stays unnamed while the
/// string table is not loaded yet, so a later call names it.
void FillSchemaNames(std::span<_VORECCOL> schema, std::span<QByteArray> names);

/// One column of a record schema: not nullable, not indexed, the key when `key`.
constexpr _VORECCOL SchemaColumn(quint32 nameId, qint32 type, qint32 length, bool key = false)
{
    return {nameId, nullptr, type, length, false, key, false, false};
}

/// A record class's schema: its columns in table order and the names it gives them. The one
/// instance of a record class lives for the whole process, so the names stay valid for the
/// library.
template <std::size_t N>
class RecordSchema {
public:
    explicit RecordSchema(const _VORECCOL (&columns)[N])
    {
        std::copy(std::begin(columns), std::end(columns), m_columns.begin());
    }

    /// The columns, named from the string table as soon as it is loaded.
    _VORECCOL* Named()
    {
        FillSchemaNames(m_columns, m_names);
        return m_columns.data();
    }
    static constexpr int Size() { return static_cast<int>(N); }

private:
    std::array<_VORECCOL, N> m_columns;
    std::array<QByteArray, N> m_names;
};

/// A text as a column value: a null text becomes the empty text, which the database keeps as
/// a text rather than as NULL (the NOT NULL columns would refuse NULL).
QVariant TextColumnValue(const QString& text);

/// Records in the set's error holder that a column of the current row could not be converted
/// to the type the record keeps: the damaged-row code (DISP_E_EXCEPTION) and its message, the
/// text of `sourceId` as source (none for 0), and `description`, or the possible-corruption
/// text when it is empty.
void RecordConversionFailure(CVORecordset* set, quint32 sourceId, const QString& description = {});

/// Writes a record's columns by name, one after another in schema order. The first column the
/// recordset refuses ends the writing (its reason stays in the set's error holder).
class RecordFieldWriter {
public:
    RecordFieldWriter(CVORecordset* set, const _VORECCOL* schema);

    void Int(int value);
    /// A flag as the small integer 0 or 1.
    void Flag(bool value);
    void Float(float value);
    void Text(const QString& value);
    /// 1 when every column was accepted, else 0.
    int Result() const { return m_ok ? 1 : 0; }

private:
    void Write(const QVariant& value);

    CVORecordset* m_set;
    const _VORECCOL* m_schema;
    int m_column = 0;
    bool m_ok;
};

/// One column of a recordset's current row, by position, through the standard conversions
/// below; false, with `out` unchanged, when the value does not convert.
bool ColumnInt(CVORecordset* set, int column, int& out);
bool ColumnFloat(CVORecordset* set, int column, float& out);

/// Reads the current row of a recordset by column position, 0 upwards. A value that cannot be
/// converted to the column's number type marks the read failed and leaves a damaged-row error
/// (DISP_E_EXCEPTION) in the set's error holder; the reads go on returning 0.
class RecordFieldReader {
public:
    RecordFieldReader(CVORecordset* set, const _VORECCOL* schema);

    int Int();
    /// True for any value other than 0.
    bool Flag();
    float Float();
    QString Text();
    /// A pick-list text; the same as Text here.
    QString SharedText() { return Text(); }
    /// A record's identifier; the same as Text here.
    QString IdText() { return Text(); }
    RecordNote Note() { return Text(); }
    bool Failed() const { return m_failed; }

private:
    /// The next column through `convert`; 0, and the read failed, when it does not convert.
    template <class Number>
    Number Read(bool (*convert)(const QVariant&, Number&));
    void Fail(int column, const QVariant& value);

    CVORecordset* m_set;
    const _VORECCOL* m_schema;
    int m_column = 0;
    bool m_failed = false;
};

/// Reads one row of a row array by column position, 0 upwards. An element that is missing,
/// NULL or not of the column's kind marks the read failed.
class RowArrayFieldReader {
public:
    RowArrayFieldReader(const CVORowArray& rows, long row);

    int Int();
    /// True for a value above 0.
    bool Flag();
    /// The stored double narrowed to a 32-bit float.
    float Float();
    QString Text();
    /// A pick-list text; the same as Text here.
    QString SharedText() { return Text(); }
    /// A record's identifier; the same as Text here.
    QString IdText() { return Text(); }
    RecordNote Note() { return Text(); }
    bool Failed() const { return m_failed; }

private:
    const CVORowArray& m_rows;
    int m_row;
    int m_column = 0;
    bool m_failed;
};

/// One copy of each distinct text: texts that many records repeat (clients, projects, tasks,
/// currencies) are kept once and shared by every record that holds them.
///
/// A load asks it for several texts of every row, so it is an open-addressing table of its own
/// (linear probing, at most half full) keyed by a hash that reads the characters eight bytes at
/// a time; the few hundred distinct texts of a table stay in the processor's cache.
class SharedTextPool {
public:
    /// The pool's copy of `text`, which becomes the pool's copy when it has none yet. Texts
    /// are compared exactly.
    QString Share(const QString& text);

private:
    struct Slot {
        size_t hash = 0; ///< 0 for an empty slot; a used one has its top bit set
        QString text;
    };
    static size_t HashOf(const QString& text);
    void Grow();

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

/// Reads the current row of a recordset by column position, 0 upwards, by the rules of a row
/// array (RowArrayFieldReader): a value that is NULL or not of the column's kind marks the read
/// failed. A whole table is read this way one row at a time, without an array of all its rows.
/// Pick-list texts are shared through `pool` when one is given; the other texts are copied into
/// `texts` when one is given.
class RowFieldReader {
public:
    explicit RowFieldReader(CVORecordset* set, SharedTextPool* pool = nullptr,
                            RecordTextPool* texts = nullptr);

    int Int();
    /// True for a value above 0.
    bool Flag();
    /// The stored double narrowed to a 32-bit float.
    float Float();
    QString Text();
    QString SharedText();
    /// A record's identifier, which the record keeps in a form of its own: never put in `texts`.
    QString IdText();
    /// A note, its bytes kept in `texts` when one is given.
    RecordNote Note();
    bool Failed() const { return m_failed; }

private:
    /// The next column's value: from the row the set hands out whole, else asked for.
    const QVariant& NextValue();

    CVORecordset* m_set;
    SharedTextPool* m_pool;
    RecordTextPool* m_texts;
    int m_rowCount = 0;
    const QVariant* m_row;
    int m_column = 0;
    bool m_failed = false;
};

/// Writes the items of a record blob with the same calls as a RecordFieldWriter, so that a
/// record's field groups are written by one piece of code in both forms.
class BlobFieldWriter {
public:
    explicit BlobFieldWriter(CRecordBlob& blob)
        : m_blob(blob)
    {
    }

    void Int(int value) { m_blob.WriteInt(value); }
    /// A flag as one byte, 0 or 1.
    void Flag(bool value) { m_blob.WriteByte(value ? 1 : 0); }
    void Float(float value) { m_blob.WriteFloat(value); }
    void Text(const QString& value) { m_blob.WriteText(value); }

private:
    CRecordBlob& m_blob;
};

/// Reads the items of a record blob in the order they were written. An item that runs past the
/// end marks the read failed; the reads then return 0 and empty texts.
class BlobFieldReader {
public:
    BlobFieldReader(const unsigned char* data, int size);

    int Int();
    /// True for any byte other than 0.
    bool Flag();
    float Float();
    /// The whole text, however long.
    QString Text();
    /// A pick-list text; the same as Text here.
    QString SharedText() { return Text(); }
    bool Failed() const { return m_failed; }

private:
    CRecordBlob m_blob;
    bool m_failed;
};

/// A record date as three columns or items: month, day, year.
template <class Writer>
void WriteDateFields(Writer& out, const CRecordDate& date)
{
    out.Int(date.Month());
    out.Int(date.Day());
    out.Int(date.Year());
}
template <class Reader>
void ReadDateFields(Reader& in, CRecordDate& date)
{
    const int month = in.Int();
    const int day = in.Int();
    date.Set(month, day, in.Int());
}

/// Hands a blob's bytes to a record's caller as a buffer that the caller frees with
/// `delete[]`; false (nothing allocated) when either out-pointer is null or the blob is too
/// large for an int length.
bool HandOverBlob(const QByteArray& blob, unsigned char** data, int* size);
inline bool HandOverBlob(const CRecordBlob& blob, unsigned char** data, int* size)
{
    return HandOverBlob(blob.Bytes(), data, size);
}

/// A money value a record keeps as entered; -1.0 stands for "not set".
constexpr float kUnsetMoney = -1.0f;
/// The stored money value and true, or 0 and false when it is not set.
bool MoneyValue(float stored, float& value);
/// The stored money value as a number in the user's locale, or the empty text when not set.
QString MoneyText(float stored);

/// The standard conversions of a column value: numbers of any width and numeric texts convert;
/// NULL, other texts and values outside the target's range do not.
bool VariantToInt(const QVariant& value, int& out);
bool VariantToFloat(const QVariant& value, float& out);
