/*
 * Stores one chunk of bytes as a signed payload, and refuses to hand the bytes back unless the
 * signature still matches. On the way out, `SignedPayload` compresses on request and puts an MD5
 * digest in front; `Store` turns the result into hexadecimal text for a table row, while
 * `Serialize` puts the raw bytes in a blob. On the way in, `Load` and `Deserialize` undo their own
 * outer form and both pass the result to `OpenPayload`. The compression flag must be set before
 * either direction, because it decides how the payload is coded and read.
 */
#include "core/records/dependency_record.h"

#include "core/records/record_blob.h"
#include "core/records/record_fields.h"
#include "core/values/resource_strings.h"
#include "core/values/run_length_codec.h"
#include "data_access/recordset.h"
#include "digest/md5.h"
#include "resources/string_ids.h"

namespace {

// Positions of the columns in a row. They must follow the order of `schema` below and the order in
// which `Store` writes, because `Load` fetches by position and not by name.
enum Column { ColSeriesType, ColData, ColGuid, ColumnCount };

RecordSchema<ColumnCount> schema({
    SchemaColumn(ids::IDS_FLD_SERIES_TYPE, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_DATA, VOCOL_TEXT, CDRecord::kDataColumnLength),
    SchemaColumn(ids::IDS_FLD_GUID, VOCOL_VARCHAR, 32, true),
});

const CRLEProcessor& codec()
{
    static const CRLEProcessor processor;
    return processor;
}

// Gives the digest as 16 raw bytes, not as hexadecimal text. Empty input is valid too and gives a
// full digest.
QByteArray md5Digest(const QByteArray& bytes)
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const unsigned char*>(bytes.constData()),
              static_cast<unsigned int>(bytes.size()));
    // The buffer needs its full size before `MD5Final`, which writes 16 bytes straight into it.
    QByteArray digest(CDRecord::kDigestSize, '\0');
    MD5Final(reinterpret_cast<unsigned char*>(digest.data()), &context);
    return digest;
}

QByteArray utf8(quint32 id)
{
    return GetResString(id).toUtf8();
}

// Fills all four parts of the error holder, so nothing from an earlier error is mixed in. `set`
// must not be null. Each `utf8` temporary lives only to the end of its own statement.
void recordError(CVORecordset* set, long code, quint32 messageId, quint32 descriptionId,
                 quint32 sourceId)
{
    set->SetLastError(code);
    set->SetLastErrorMessage(utf8(messageId).constData());
    set->SetLastErrorDescription(utf8(descriptionId).constData());
    set->SetLastErrorSource(utf8(sourceId).constData());
}

/// A damaged row found by `Load`.
void recordDamage(CVORecordset* set, long code, quint32 messageId)
{
    recordError(set, code, messageId, ids::IDS_POSSIBLE_DATABASE_TABLE_CORRUPTION,
                ids::IDS_CDRECORD_LOAD);
}

} // namespace

const VORuntimeClass CDRecord::classCDRecord = {"CDRecord", static_cast<int>(sizeof(CDRecord)),
                                                0xFFFF, nullptr, &CVORec::classCVORec};

CDRecord::CDRecord()
{
    schema.Named();
}

CDRecord::~CDRecord() = default;

const VORuntimeClass* CDRecord::GetRuntimeClass() const
{
    return &classCDRecord;
}

const _VORECCOL* CDRecord::GetSchema()
{
    return schema.Named();
}

int CDRecord::GetSchemaSize()
{
    return ColumnCount;
}

// The digest covers the payload as stored, after compression, so a reader can check it before
// expanding anything. With compression off, 100 data bytes give 116 signed bytes, which `Store`
// turns into 232 digits.
QByteArray CDRecord::SignedPayload() const
{
    QByteArray payload;
    if (m_nCompression) {
        codec().Compress(payload, m_Data);
    } else {
        payload = m_Data;
    }
    return md5Digest(payload) + payload;
}

CDRecord::PayloadCheck CDRecord::OpenPayload(const QByteArray& signedPayload,
                                             QByteArray& data) const
{
    // Exactly 16 bytes is accepted: that is a digest followed by an empty payload.
    if (signedPayload.size() < kDigestSize) {
        return PayloadCheck::TooShort;
    }
    const QByteArray payload = signedPayload.mid(kDigestSize);
    if (md5Digest(payload) != signedPayload.left(kDigestSize)) {
        return PayloadCheck::DigestMismatch;
    }
    if (!m_nCompression) {
        data = payload;
        return PayloadCheck::Valid;
    }
    // A correctly signed payload can still fail to expand when it was written uncoded and is
    // read with compression on; it is refused rather than half expanded.
    QByteArray expanded;
    if (!codec().Decompress(expanded, payload)) {
        return PayloadCheck::Undecodable;
    }
    data = expanded;
    return PayloadCheck::Valid;
}

int CDRecord::Store(CVORecordset* set) const
{
    RecordFieldWriter out(set, schema.Named());
    out.Int(m_nSeriesType);
    if (!out.Result()) {
        return 0;
    }
    QString text;
    if (!codec().EncodeHex(text, SignedPayload())) {
        return 0;
    }
    // The limit applies to the coded payload, not to the data. A payload of 15984 bytes plus 16
    // for the digest gives 32000 digits and fits; one byte more gives 32002 and is refused. Data
    // longer than `GetMaxDataSize` can therefore still fit if it compresses well enough.
    if (text.size() > kDataColumnLength) {
        recordError(set, ErrorTextTooLong, ids::IDS_UNKNOWN, ids::IDS_UNKNOWN, ids::IDS_UNKNOWN);
        return 0;
    }
    out.Text(text);
    out.Text(GetId());
    return out.Result();
}

int CDRecord::Load(CVORecordset* set)
{
    if (!set) {
        return 0;
    }
    int seriesType = 0;
    if (!ColumnInt(set, ColSeriesType, seriesType)) {
        RecordConversionFailure(set, ids::IDS_CDRECORD_LOAD);
        return 0;
    }
    // Keeps the low 16 bits, the width of a small-integer column, so 65535 becomes -1.
    m_nSeriesType = static_cast<qint16>(seriesType);

    QByteArray signedPayload;
    if (!codec().DecodeHex(signedPayload, set->GetFieldValueString(ColData))) {
        recordDamage(set, ErrorUndecodable, ids::IDS_CORRUPTED_RECORD_DATA_CANNOT_HEX);
        return 0;
    }
    QByteArray data;
    // Both ways of being unreadable share one code and message; a digest mismatch has its own, so
    // a caller can tell changed bytes from malformed ones.
    switch (OpenPayload(signedPayload, data)) {
    case PayloadCheck::Valid:
        break;
    case PayloadCheck::DigestMismatch:
        recordDamage(set, ErrorDigestMismatch, ids::IDS_CORRUPTED_RECORD_DATA_FAILED_MD5);
        return 0;
    case PayloadCheck::TooShort:
    case PayloadCheck::Undecodable:
        recordDamage(set, ErrorUndecodable, ids::IDS_CORRUPTED_RECORD_DATA_CANNOT_HEX);
        return 0;
    }
    m_Data = data;
    SetId(set->GetFieldValueString(ColGuid));
    return 1;
}

// Neither the identifier nor the compression flag goes into the blob, so a reader has to get both
// by other means.
bool CDRecord::Serialize(unsigned char** data, int* size)
{
    if (!data || !size) {
        return false;
    }
    CRecordBlob blob;
    blob.WriteInt(m_nSeriesType);
    if (!blob.WriteBytes(SignedPayload())) {
        return false;
    }
    return HandOverBlob(blob, data, size);
}

bool CDRecord::Deserialize(unsigned char* data, int size)
{
    if (!data || size < 0) {
        return false;
    }
    CRecordBlob blob;
    // The caller keeps the buffer; the blob only reads it.
    blob.Attach(QByteArray::fromRawData(reinterpret_cast<const char*>(data), size));
    // Items are read in the order `Serialize` wrote them, into locals. The members are assigned
    // only after the payload has passed its check, so a refused blob leaves the record as it was.
    qint32 seriesType = 0;
    QByteArray signedPayload;
    if (!blob.ReadInt(seriesType) || !blob.ReadBytes(signedPayload)) {
        return false;
    }
    QByteArray payloadData;
    if (OpenPayload(signedPayload, payloadData) != PayloadCheck::Valid) {
        return false;
    }
    m_nSeriesType = seriesType;
    m_Data = payloadData;
    return true;
}
