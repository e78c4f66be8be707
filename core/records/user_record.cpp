/*
 * Saves a user account as one table row and loads it back. Loading picks columns by their position
 * in the Column enum, while Store depends on the order of its calls, so the enum, the schema
 * entries and Store must change together.
 */
#include "core/records/user_record.h"

#include "core/records/record_fields.h"
#include "data_access/recordset.h"
#include "resources/string_ids.h"

namespace {

// ColumnCount must stay last: it sizes the schema and is the column count reported by
// GetSchemaSize.
enum Column { ColUserName, ColPassword, ColEnabled, ColGuid, ColumnCount };

// User names are distinct: a user's name becomes the suffix of the user's table names.
RecordSchema<ColumnCount> schema({
    {ids::IDS_FLD_USERNAME, nullptr, VOCOL_VARCHAR, CURecord::kMaxUserNameLength, false, false,
     true, true},
    {ids::IDS_FLD_PASSWORD, nullptr, VOCOL_VARCHAR, CURecord::kMaxPasswordHashLength, false, false,
     false, false},
    {ids::IDS_FLD_ENABLED, nullptr, VOCOL_SMALLINT, 1, false, false, false, false},
    {ids::IDS_FLD_GUID, nullptr, VOCOL_VARCHAR, 32, false, true, false, false},
});

} // namespace

const VORuntimeClass CURecord::classCURecord = {"CURecord", static_cast<int>(sizeof(CURecord)),
                                                0xFFFF, nullptr, &CVORec::classCVORec};

CURecord::CURecord()
{
    schema.Named();
}

CURecord::~CURecord() = default;

const VORuntimeClass* CURecord::GetRuntimeClass() const
{
    return &classCURecord;
}

const _VORECCOL* CURecord::GetSchema()
{
    return schema.Named();
}

int CURecord::GetSchemaSize()
{
    return ColumnCount;
}

int CURecord::Store(CVORecordset* set) const
{
    RecordFieldWriter out(set, schema.Named());
    out.Text(m_strUserName);
    out.Text(m_strPassword);
    out.Int(m_nEnabled);
    out.Text(GetId());
    return out.Result();
}

int CURecord::Load(CVORecordset* set)
{
    if (!set) {
        return 0;
    }
    // The flag is the one value whose conversion is checked, and it comes first so that a failed
    // load leaves the record's fields untouched.
    int enabled = 0;
    if (!ColumnInt(set, ColEnabled, enabled)) {
        RecordConversionFailure(set, ids::IDS_UNKNOWN);
        return 0;
    }
    m_strUserName = set->GetFieldValueString(ColUserName);
    m_strPassword = set->GetFieldValueString(ColPassword);
    // Narrowing happens before the value is stored, so 65536 becomes 0 and reads as disabled.
    m_nEnabled = static_cast<qint16>(enabled);
    SetId(set->GetFieldValueString(ColGuid));
    return 1;
}

bool CURecord::Serialize(unsigned char**, int*)
{
    return false;
}

bool CURecord::Deserialize(unsigned char*, int)
{
    return false;
}
