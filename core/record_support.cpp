/*
 * Helpers for stored records: they name schema columns, turn texts into column values, note a
 * failed conversion and copy out a blob.
 */
#include "core/record_support.h"

#include "core/res_string.h"
#include "data_access/recordset.h"
#include "resources/string_ids.h"

#include <cstring>
#include <limits>
#include <new>

void FillSchemaNames(_VORECCOL* schema, int count, QByteArray* storage)
{
    if (count <= 0 || schema[0].pszName) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        // The schema keeps a bare pointer into these bytes, so storage[i] must not be changed or
        // destroyed afterwards.
        storage[i] = GetResString(schema[i].nNameId).toUtf8();
        schema[i].pszName = storage[i].constData();
    }
}

QVariant TextColumnValue(const QString& text)
{
    // A null QString would make a null variant, so a non-null empty text replaces it.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

void RecordConversionFailure(CVORecordset* set, quint32 sourceId)
{
    set->SetLastError(vo_hr::kException);
    set->SetLastErrorMessage(CVOError::MessageForCode(vo_hr::kException).toUtf8().constData());
    set->SetLastErrorSource(GetResString(sourceId).toUtf8().constData());
    set->SetLastErrorDescription(
        GetResString(ids::IDS_POSSIBLE_DATABASE_TABLE_CORRUPTION).toUtf8().constData());
}

bool HandOutBlob(const QByteArray& blob, unsigned char** data, int* size)
{
    // All checks come before the allocation, so on false both out-values are untouched and nothing
    // needs freeing.
    if (!data || !size || blob.size() > std::numeric_limits<int>::max()) {
        return false;
    }
    auto* buffer = static_cast<unsigned char*>(::operator new(static_cast<size_t>(blob.size())));
    std::memcpy(buffer, blob.constData(), static_cast<size_t>(blob.size()));
    *data = buffer;
    *size = static_cast<int>(blob.size());
    return true;
}
