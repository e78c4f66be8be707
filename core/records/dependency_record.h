#pragma once

#include "data_access/record_base.h"

#include <QByteArray>
#include <QtGlobal>

/// One chunk of binary data in the dependency table; the pulldown cache keeps its dependency
/// trees as a series of them. The record does not interpret its data: it run-length codes it
/// on request, signs it with an MD5 digest so that a damaged row is detected on reading, and
/// keeps the signed bytes as upper-case hexadecimal text in a long-text column.
///
/// The compression flag is not stored: a reader must use the flag the writer used.
class CDRecord : public CVORec {
public:
    /// Codes `Load` and `Store` leave in the recordset's error holder.
    enum ErrorCode : long {
        ErrorUndecodable = -1,    ///< not hexadecimal, too short for its digest, or not expandable
        ErrorDigestMismatch = -2, ///< the digest does not match the payload
        ErrorTextTooLong = -3,    ///< the hexadecimal text exceeds the column
    };

    CDRecord();
    ~CDRecord() override;

    const VORuntimeClass* GetRuntimeClass() const override;
    const _VORECCOL* GetSchema() override;
    int GetSchemaSize() override;
    /// Writes series type, signed hexadecimal data and identifier; 0 when a column is refused
    /// or the text would exceed the column (code -3 in the set's error holder).
    int Store(CVORecordset* set) const override;
    /// Rows are read one at a time: the row-array load keeps the base's refusal.
    using CVORec::Load;
    /// Reads the current row by position and checks its digest; 0, with code -1 or -2 in the
    /// set's error holder, for a damaged row. A failed load keeps the data it had.
    int Load(CVORecordset* set) override;
    /// Blob items: series type (int), signed payload (bytes); the caller frees `*data` with
    /// `delete[]`.
    bool Serialize(unsigned char** data, int* size) override;
    /// False for a null buffer or a damaged blob; no error is recorded.
    bool Deserialize(unsigned char* data, int size) override;

    /// 1: the data is run-length coded before signing; 0: stored uncoded.
    void SetCompression(int flag) { m_nCompression = flag ? 1 : 0; }
    int GetCompression() const { return m_nCompression; }
    int GetSeriesType() const { return m_nSeriesType; }
    void SetSeriesType(int type) { m_nSeriesType = type; }
    const QByteArray& GetData() const { return m_Data; }
    void SetData(const QByteArray& data) { m_Data = data; }

    /// Longest payload a row holds: the column's 32000 digits less the 32 of the digest.
    static int GetMaxDataSize() { return kMaxDataSize; }

    static constexpr int kDataColumnLength = 32000;
    static constexpr int kDigestSize = 16;
    static constexpr int kMaxDataSize = kDataColumnLength / 2 - kDigestSize;

    static const VORuntimeClass classCDRecord;

private:
    /// The digest of the payload followed by the payload, coded when compression is on.
    QByteArray SignedPayload() const;
    enum class PayloadCheck { Valid, TooShort, DigestMismatch, Undecodable };
    /// Checks a signed payload and gives the data it carries, expanded when compression is on.
    /// `data` is written only for a valid payload.
    PayloadCheck OpenPayload(const QByteArray& signedPayload, QByteArray& data) const;

    qint32 m_nCompression = 1;
    qint32 m_nSeriesType = 0;
    QByteArray m_Data;
};
