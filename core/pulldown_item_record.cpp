/*
 * Holds one pulldown entry, either a text or a number, and moves it to and from recordset rows,
 * row arrays and a blob. The content kind steers everything: SetText and SetNumber settle it while
 * it is undecided, and afterwards convert a value of the other type to the kind already set. Both
 * Load methods and Deserialize store content through these setters, so the kind found in the data
 * is adopted only by a record that is still undecided. The column schema is shared by all records
 * of the class.
 */
#include "core/pulldown_item_record.h"

#include "core/locale_format.h"
#include "core/record_blob.h"
#include "core/record_support.h"
#include "core/value_texts.h"
#include "data_access/recordset.h"
#include "data_access/row_array.h"
#include "resources/string_ids.h"

namespace {

// The values index the schema, the array in Store and the fields in both Load methods, so their
// order must match the schema rows. ColumnCount has to stay last, because it sizes the arrays.
enum Column { ColListId, ColContent, ColString, ColNumeric, ColGuid, ColumnCount };

// The name pointers start null; the constructor hands the table to FillSchemaNames together with
// schemaNames, one byte array for each column.
_VORECCOL schema[ColumnCount] = {
    {ids::IDS_FLD_PULLDOWN_ID, nullptr, VOCOL_SMALLINT, 1, false, false, false, false},
    {ids::IDS_FLD_CONTENT, nullptr, VOCOL_SMALLINT, 1, false, false, false, false},
    {ids::IDS_FLD_STRING, nullptr, VOCOL_VARCHAR, 255, false, false, false, false},
    {ids::IDS_FLD_NUMERIC, nullptr, VOCOL_FLOAT, 1, false, false, false, false},
    {ids::IDS_FLD_GUID, nullptr, VOCOL_VARCHAR, 32, false, true, false, false},
};
QByteArray schemaNames[ColumnCount];

QString columnName(int column)
{
    return QString::fromUtf8(schema[column].pszName);
}

} // namespace

const VORuntimeClass CPRecord::classCPRecord = {"CPRecord", static_cast<int>(sizeof(CPRecord)),
                                                0xFFFF, nullptr, &CVORec::classCVORec};

CPRecord::CPRecord()
{
    FillSchemaNames(schema, ColumnCount, schemaNames);
}

CPRecord::~CPRecord() = default;

const VORuntimeClass* CPRecord::GetRuntimeClass() const
{
    return &classCPRecord;
}

const _VORECCOL* CPRecord::GetSchema()
{
    return schema;
}

int CPRecord::GetSchemaSize()
{
    return ColumnCount;
}

// A value other than the two known kinds makes the record undecided. Only the kind changes: the
// text and number already held are neither converted nor cleared.
void CPRecord::SetContentKind(int kind)
{
    m_nContent = (kind == ContentText || kind == ContentNumber) ? kind : ContentUndecided;
}

// A null string is ignored, but an empty one is a real value and makes an undecided record a text.
// On a number record the text is parsed, and if that fails the old number stays.
void CPRecord::SetText(const QString& text)
{
    if (text.isNull()) {
        return;
    }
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

// A text record stays a text: the number is stored in its locale-formatted form and m_fNumber
// isn't touched.
void CPRecord::SetNumber(float number)
{
    if (m_nContent == ContentText) {
        m_strText = FormatLocaleNumber(number);
        return;
    }
    m_fNumber = number;
    m_nContent = ContentNumber;
}

// Writes all columns whatever the kind, with 0 in the number column of a text. An undecided record
// is stored as a text without content. The first refused column ends the call with 0, and the
// columns set before it remain set in the recordset.
int CPRecord::Store(CVORecordset* set) const
{
    if (!set) {
        return 0;
    }
    const bool number = m_nContent == ContentNumber;
    // The loop below pairs each value with the column name at the same index, so the order here
    // has to be that of Column.
    const QVariant values[ColumnCount] = {
        QVariant(static_cast<qint32>(m_nPulldownId)),
        QVariant(static_cast<qint32>(number ? ContentNumber : ContentText)),
        TextColumnValue(m_nContent == ContentText ? m_strText : QString()),
        QVariant(number ? m_fNumber : 0.0f),
        TextColumnValue(GetId()),
    };
    for (int column = 0; column < ColumnCount; ++column) {
        if (!set->SetFieldValue(columnName(column), values[column])) {
            return 0;
        }
    }
    return 1;
}

int CPRecord::Load(CVORecordset* set)
{
    if (!set) {
        return 0;
    }
    bool listOk = false;
    bool contentOk = false;
    const int listId = set->GetFieldValue(ColListId).toInt(&listOk);
    const int content = set->GetFieldValueString(ColContent).toInt(&contentOk);
    if (!listOk || !contentOk) {
        RecordConversionFailure(set, ids::IDS_UNKNOWN);
        return 0;
    }
    // Set before the content is read, so a number that fails to convert returns 0 with the new
    // list id already in place.
    m_nPulldownId = listId;
    if (content == ContentText) {
        const QVariant text = set->GetFieldValue(ColString);
        // A value that isn't a string is passed over: text and kind stay as they were, and the
        // load still succeeds.
        if (text.typeId() == QMetaType::QString) {
            SetText(text.toString());
        }
    } else if (content == ContentNumber) {
        bool ok = false;
        const float number = set->GetFieldValue(ColNumeric).toFloat(&ok);
        if (!ok) {
            RecordConversionFailure(set, ids::IDS_UNKNOWN);
            return 0;
        }
        SetNumber(number);
    } else {
        // An unknown kind is treated as an empty text. The literal is empty but not null; SetText
        // would ignore a null string.
        SetText(QStringLiteral(""));
    }
    SetId(set->GetFieldValueString(ColGuid));
    return 1;
}

int CPRecord::Load(const CVORowArray& rows, long row)
{
    const int r = static_cast<int>(row);
    // Refuses a negative row and one that changed when narrowed to int: with a 64-bit long,
    // 4294967296 would otherwise turn into row 0.
    if (row < 0 || r != row) {
        return 0;
    }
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
    // Assigned only after all the reads have succeeded, so a failed load leaves the record
    // unchanged. The cast keeps the low 16 bits as a signed value: 65535 becomes -1.
    m_nPulldownId = static_cast<qint16>(listId);
    SetId(guid);
    return 1;
}

// Writes kind, value and list id, in the order Deserialize expects; the id of the record isn't
// included. An undecided record goes out as a text with a null string.
bool CPRecord::Serialize(unsigned char** data, int* size)
{
    if (!data || !size) {
        return false;
    }
    CRecordBlob blob;
    if (m_nContent == ContentNumber) {
        blob.WriteInt(ContentNumber);
        blob.WriteFloat(m_fNumber);
    } else {
        blob.WriteInt(ContentText);
        blob.WriteText(m_nContent == ContentText ? m_strText : QString());
    }
    blob.WriteInt(m_nPulldownId);
    return HandOutBlob(blob.Bytes(), data, size);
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
    if (content == ContentText) {
        QString text;
        if (!blob.ReadTextInto(text, kMaxTextLength)) {
            return false;
        }
        // A null text is turned into an empty one, since SetText would skip null and leave the old
        // content.
        SetText(text.isNull() ? QStringLiteral("") : text);
    } else if (content == ContentNumber) {
        float number = 0;
        if (!blob.ReadFloat(number)) {
            return false;
        }
        SetNumber(number);
    } else {
        // Unlike the Load methods, which take an unknown kind as empty text, this stops: the kind
        // decides how the following bytes are to be read.
        return false;
    }
    qint32 listId = 0;
    if (!blob.ReadInt(listId)) {
        return false;
    }
    // The list id comes last in the blob, so if reading it fails, the result is false although the
    // content has already been passed to a setter.
    m_nPulldownId = listId;
    return true;
}
