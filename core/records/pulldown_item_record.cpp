/*
 * Holds one list item whose content kind decides whether its text or its number counts, and moves
 * it between rows, blobs and display text. `SetText` and `SetNumber` are where the kind is
 * applied: they fix it on an undecided item and convert the value on a decided one. Both `Load`
 * functions go through these setters, so the kind an item already has affects what a row gives it.
 * `Deserialize` bypasses them and takes the kind from the blob.
 */
#include "core/records/pulldown_item_record.h"

#include "core/records/record_blob.h"
#include "core/records/record_fields.h"
#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "data_access/recordset.h"
#include "data_access/row_array.h"
#include "resources/string_ids.h"

namespace {

// Row positions, in the order of `schema` and of the writes in `Store`. Both `Load` functions rely
// on them.
enum Column { ColListId, ColContent, ColString, ColNumeric, ColGuid, ColumnCount };

RecordSchema<ColumnCount> schema({
    SchemaColumn(ids::IDS_FLD_PULLDOWN_ID, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_CONTENT, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_STRING, VOCOL_VARCHAR, 255),
    SchemaColumn(ids::IDS_FLD_NUMERIC, VOCOL_FLOAT, 1),
    SchemaColumn(ids::IDS_FLD_GUID, VOCOL_VARCHAR, 32, true),
});

} // namespace

const VORuntimeClass CPRecord::classCPRecord = {"CPRecord", static_cast<int>(sizeof(CPRecord)),
                                                0xFFFF, nullptr, &CVORec::classCVORec};

CPRecord::CPRecord()
{
    schema.Named();
}

CPRecord::~CPRecord() = default;

const VORuntimeClass* CPRecord::GetRuntimeClass() const
{
    return &classCPRecord;
}

const _VORECCOL* CPRecord::GetSchema()
{
    return schema.Named();
}

int CPRecord::GetSchemaSize()
{
    return ColumnCount;
}

// Changes the kind alone; the text and number held stay as they are and are not converted.
void CPRecord::SetContentKind(int kind)
{
    m_nContent = (kind == ContentText || kind == ContentNumber) ? kind : ContentUndecided;
}

void CPRecord::SetText(const QString& text)
{
    if (text.isNull()) {
        return;
    }
    // A number item never takes the text itself. The parsed value goes through `SetNumber`, and
    // the kind stays a number.
    if (m_nContent == ContentNumber) {
        static LocaleFormatCache format;
        float number = 0;
        if (format.Get().ParseFloat(text, number) == 1) {
            SetNumber(number);
        }
        return;
    }
    m_strText = text;
    m_nContent = ContentText;
}

void CPRecord::SetNumber(float number)
{
    // A text item keeps its kind and stores the formatted number as its text; `m_fNumber` is not
    // touched.
    if (m_nContent == ContentText) {
        m_strText = FormatLocaleNumber(number);
        return;
    }
    m_fNumber = number;
    m_nContent = ContentNumber;
}

// Both value columns are written on each call, since the columns go out by position. The one that
// does not count gets an empty text or 0, so a value left from another kind is not stored.
int CPRecord::Store(CVORecordset* set) const
{
    const bool number = m_nContent == ContentNumber;
    RecordFieldWriter out(set, schema.Named());
    out.Int(m_nPulldownId);
    out.Int(number ? ContentNumber : ContentText);
    out.Text(m_nContent == ContentText ? m_strText : QString());
    out.Float(number ? m_fNumber : 0.0f);
    out.Text(GetId());
    return out.Result();
}

int CPRecord::Load(CVORecordset* set)
{
    if (!set) {
        return 0;
    }
    int listId = 0;
    int content = 0;
    if (!ColumnInt(set, ColListId, listId) || !ColumnInt(set, ColContent, content)) {
        RecordConversionFailure(set, ids::IDS_UNKNOWN);
        return 0;
    }
    m_nPulldownId = listId;
    if (content == ContentText) {
        const QVariant text = set->GetFieldValue(ColString);
        // A column value that is not a string leaves the item's text and kind as they were.
        if (text.typeId() == QMetaType::QString) {
            SetText(text.toString());
        }
    } else if (content == ContentNumber) {
        float number = 0;
        if (!ColumnFloat(set, ColNumeric, number)) {
            RecordConversionFailure(set, ids::IDS_UNKNOWN);
            return 0;
        }
        SetNumber(number);
    } else {
        SetText(QStringLiteral(""));
    }
    SetId(set->GetFieldValueString(ColGuid));
    return 1;
}

int CPRecord::Load(const CVORowArray& rows, long row)
{
    const int r = static_cast<int>(row);
    // Refuses a negative row and one that does not survive the narrowing to `int`. Where `long`
    // has 64 bits, row 4294967296 would otherwise become row 0 and give the wrong item.
    if (row < 0 || r != row) {
        return 0;
    }
    // Everything is fetched into locals before the first setter runs, so a row that cannot be read
    // leaves the item unchanged.
    int listId = 0;
    int content = 0;
    QString guid;
    if (!rows.GetInt(ColListId, r, listId) || !rows.GetInt(ColContent, r, content) ||
        !rows.GetText(ColGuid, r, guid)) {
        return 0;
    }
    // Small-integer columns hold 16-bit values.
    content = static_cast<qint16>(content);
    if (content == ContentText) {
        QString text;
        if (!rows.GetText(ColString, r, text)) {
            return 0;
        }
        SetText(text);
    } else if (content == ContentNumber) {
        double number = 0;
        if (!rows.GetDouble(ColNumeric, r, number)) {
            return 0;
        }
        SetNumber(static_cast<float>(number));
    } else {
        SetText(QStringLiteral(""));
    }
    m_nPulldownId = static_cast<qint16>(listId);
    SetId(guid);
    return 1;
}

bool CPRecord::Serialize(unsigned char** data, int* size)
{
    if (!data || !size) {
        return false;
    }
    CRecordBlob blob;
    // The kind goes first because it tells the reader whether a text or a float follows. An
    // undecided item is written as a text item, so it comes back decided. The identifier is not
    // part of the blob.
    if (m_nContent == ContentNumber) {
        blob.WriteInt(ContentNumber);
        blob.WriteFloat(m_fNumber);
    } else {
        blob.WriteInt(ContentText);
        blob.WriteText(m_nContent == ContentText ? m_strText : QString());
    }
    blob.WriteInt(m_nPulldownId);
    return HandOverBlob(blob, data, size);
}

bool CPRecord::Deserialize(unsigned char* data, int size)
{
    if (!data || size < 0) {
        return false;
    }
    CRecordBlob blob;
    // The caller keeps the buffer; the blob only reads it.
    blob.Attach(QByteArray::fromRawData(reinterpret_cast<const char*>(data), size));
    qint32 content = 0;
    if (!blob.ReadInt(content)) {
        return false;
    }
    QString text;
    float number = 0;
    // Exactly one value follows the kind, so an unknown kind has to be refused: there would be no
    // way to tell where the list id starts.
    if (content == ContentText) {
        if (!blob.ReadTextInto(text, kMaxTextLength)) {
            return false;
        }
    } else if (content == ContentNumber) {
        if (!blob.ReadFloat(number)) {
            return false;
        }
    } else {
        return false;
    }
    qint32 listId = 0;
    if (!blob.ReadInt(listId)) {
        return false;
    }
    // The blob says what kind of item it holds: a record read before, of the other kind, must
    // not convert the value to its own.
    m_nContent = content;
    m_strText = content == ContentText && text.isNull() ? QStringLiteral("") : text;
    m_fNumber = number;
    m_nPulldownId = listId;
    return true;
}

void CPRecord::GetDisplayText(QString& text) const
{
    switch (m_nContent) {
    case ContentText:
        text = m_strText;
        break;
    case ContentNumber:
        text = NumberText(m_nPulldownId, m_fNumber);
        break;
    default:
        text.clear();
        break;
    }
}

// Static, so a number can be formatted without an item. The list id matters because a rate such as
// 0.655 may need more decimals than the locale gives ordinary numbers.
QString CPRecord::NumberText(int listId, float number)
{
    return listId == kDistanceRateList ? FormatLocaleRate(number) : FormatLocaleNumber(number);
}

QString CPRecord::GetDisplayText() const
{
    QString text;
    GetDisplayText(text);
    return text;
}

// Both outputs are cleared first, so a text that is not split leaves no old names in them.
int ParseSplitName(QString& first, QString& second, const QString& text)
{
    first.clear();
    second.clear();
    const QString& prefix = GetResString(ids::IDS_SPLIT_21156);
    const QString& separator = GetResString(ids::IDS_FMT_21157);
    if (prefix.isEmpty() || separator.isEmpty() || !text.startsWith(prefix)) {
        return 0;
    }
    // The first separator decides; later ones stay in the second name.
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        return 0;
    }
    // The characters next to the separator (normally spaces) belong to neither name.
    const qsizetype firstLength = at - prefix.size() - 1;
    if (firstLength > 0) {
        first = text.mid(prefix.size(), firstLength);
    }
    second = text.mid(at + separator.size() + 1);
    return 1;
}
