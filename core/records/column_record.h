#pragma once

// The storage steps of a record that keeps its values in plain columns: written and read in
// schema order, and as a blob of items in the record's own item order.

#include "core/records/record_blob.h"
#include "core/records/record_fields.h"
#include "data_access/record_base.h"

#include <QString>

/// The CVORec steps of a record class whose columns map one to one onto its values. `Record`
/// derives from this class, befriends it and provides:
///
/// - `static _VORECCOL* NamedSchema()` and `static constexpr int kSchemaSize`;
/// - `void WriteColumns(RecordFieldWriter&) const`, every column in schema order, the
///   identifier last;
/// - `template <class Reader> QString ReadColumns(Reader&)`, the mirror, giving the
///   identifier's text;
/// - `void WriteItems(BlobFieldWriter&) const` and `void ReadItems(BlobFieldReader&)`, the
///   blob;
/// - `void CopyValues(const Record&)`, every value but the identifier.
///
/// Loads read into a scratch record and take its values only when every column or item read, so
/// a damaged row or blob leaves the record as it was.
template <class Record>
class CColumnRecord : public CVORec {
public:
    const _VORECCOL* GetSchema() override { return Record::NamedSchema(); }
    int GetSchemaSize() override { return Record::kSchemaSize; }
    /// 1 when the set took every column; 0 at the first it refuses (the reason stays in the
    /// set's error holder).
    int Store(CVORecordset* set) const override
    {
        RecordFieldWriter out(set, Record::NamedSchema());
        Self().WriteColumns(out);
        return out.Result();
    }
    /// 0 for a row outside the array or an element missing or of the wrong kind.
    int Load(const CVORowArray& rows, long row) override
    {
        RowArrayFieldReader in(rows, row);
        return TakeColumns(in);
    }
    /// 0, with a damaged-row error in the set, for a value that does not convert.
    int Load(CVORecordset* set) override
    {
        if (!set) {
            return 0;
        }
        RecordFieldReader in(set, Record::NamedSchema());
        return TakeColumns(in);
    }
    /// Fills a record just made from the reader's current row, without a scratch copy: 1, or 0
    /// when a column does not read, and the half-filled record is then to be dropped.
    int LoadFresh(RowFieldReader& in)
    {
        const QString id = Self().ReadColumns(in);
        if (in.Failed()) {
            return 0;
        }
        SetId(id);
        return 1;
    }
    /// The record as a blob; the caller frees `*data` with `delete[]`.
    bool Serialize(unsigned char** data, int* size) override
    {
        if (!data || !size) {
            return false;
        }
        CRecordBlob blob;
        SerializeInto(blob);
        return HandOverBlob(blob, data, size);
    }
    /// Appends the record's items to `blob`: the bytes of Serialize, without a buffer of their
    /// own, for a caller that writes many records through one blob.
    void SerializeInto(CRecordBlob& blob) const
    {
        BlobFieldWriter out(blob);
        Self().WriteItems(out);
    }
    /// Fills the record from a blob; false, with the record unchanged, for a null or damaged
    /// blob. The caller keeps the buffer.
    bool Deserialize(unsigned char* data, int size) override
    {
        if (!data) {
            return false;
        }
        Record loaded;
        BlobFieldReader in(data, size);
        loaded.ReadItems(in);
        if (in.Failed()) {
            return false;
        }
        Self().CopyValues(loaded);
        return true;
    }

private:
    Record& Self() { return static_cast<Record&>(*this); }
    const Record& Self() const { return static_cast<const Record&>(*this); }

    template <class Reader>
    int TakeColumns(Reader& in)
    {
        Record loaded;
        const QString id = loaded.ReadColumns(in);
        if (in.Failed()) {
            return 0;
        }
        Self().CopyValues(loaded);
        SetId(id);
        return 1;
    }
};
