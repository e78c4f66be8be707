/*
 * Keeps one expense as typed fields and moves them through two separate layouts: a table row,
 * whose order is set by expenseSchema and followed by WriteColumns and ReadColumns, and a blob,
 * whose order is shared by WriteItems and ReadItems. Both layouts are purely positional, so a
 * field added or moved on the writing side has to change at the same place on the reading side.
 * Reset and CopyValues also list the fields by hand and need the same addition. The row carries
 * the record's id as its last column, while the blob leaves it out.
 */
#include "core/expense_record.h"

#include "core/locale_format.h"
#include "core/record_blob.h"
#include "core/record_fields.h"
#include "core/value_texts.h"
#include "resources/string_ids.h"

#include <array>

namespace {

// The expense table's columns; a table's column order is this order.
RecordSchema<CERecord::kSchemaSize> expenseSchema({
    SchemaColumn(ids::IDS_FLD_DATE_MONTH, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_DATE_DAY, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_DATE_YEAR, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_CLIENT, VOCOL_VARCHAR, 255),
    SchemaColumn(ids::IDS_FLD_PROJECT, VOCOL_VARCHAR, 255),
    SchemaColumn(ids::IDS_FLD_DESCRIPTION, VOCOL_VARCHAR, 255),
    SchemaColumn(ids::IDS_FLD_MILEAGE, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_MILES, VOCOL_VARCHAR, 255),
    SchemaColumn(ids::IDS_FLD_MILEAGE_RATE, VOCOL_FLOAT, 1),
    SchemaColumn(ids::IDS_FLD_PAYMENT, VOCOL_VARCHAR, 255),
    SchemaColumn(ids::IDS_FLD_CURRENCY, VOCOL_VARCHAR, 255),
    SchemaColumn(ids::IDS_FLD_AMOUNT, VOCOL_FLOAT, 1),
    SchemaColumn(ids::IDS_FLD_BILLABLE, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_BILLED, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_REIMBURSABLE, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_REIMBURSED, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_RECEIPT, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_EXPORTED, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_NOTE, VOCOL_TEXT, 32000),
    SchemaColumn(ids::IDS_FLD_START_MILEAGE, VOCOL_VARCHAR, 255),
    SchemaColumn(ids::IDS_FLD_END_MILEAGE, VOCOL_VARCHAR, 255),
    SchemaColumn(ids::IDS_FLD_GUID, VOCOL_VARCHAR, 32, true),
});

} // namespace

// Only the address of the base class's descriptor is stored, so it doesn't matter which of the two
// static objects is initialised first.
const VORuntimeClass CERecord::classCERecord = {"CERecord", static_cast<int>(sizeof(CERecord)),
                                                0xFFFF, nullptr, &CVORec::classCVORec};

CERecord::CERecord()
{
    Reset();
}

CERecord& CERecord::operator=(const CERecord& other)
{
    if (this != &other) {
        // The base part is assigned by its own operator, because CopyValues covers the expense
        // fields alone.
        CVORec::operator=(other);
        CopyValues(other);
    }
    return *this;
}

CERecord::~CERecord() = default;

// Copies the expense fields without the id, so the target's identity is not changed by this step.
void CERecord::CopyValues(const CERecord& other)
{
    m_Date = other.m_Date;
    m_strClient = other.m_strClient;
    m_strProject = other.m_strProject;
    m_strDescription = other.m_strDescription;
    m_bMileage = other.m_bMileage;
    m_strPayment = other.m_strPayment;
    m_strCurrency = other.m_strCurrency;
    m_strMiles = other.m_strMiles;
    m_fAmount = other.m_fAmount;
    m_fMileageRate = other.m_fMileageRate;
    m_strStartMileage = other.m_strStartMileage;
    m_strEndMileage = other.m_strEndMileage;
    m_bBillable = other.m_bBillable;
    m_bBilled = other.m_bBilled;
    m_bReimbursable = other.m_bReimbursable;
    m_bReimbursed = other.m_bReimbursed;
    m_bReceipt = other.m_bReceipt;
    m_bExported = other.m_bExported;
    m_strNote = other.m_strNote;
}

// Puts the expense fields back to the values of a new record; the constructor gets its start
// values here too. The id isn't touched, so a record that is reset keeps the one it has.
void CERecord::Reset()
{
    m_Date.Reset();
    m_strClient.clear();
    m_strProject.clear();
    m_strDescription.clear();
    m_bMileage = false;
    m_strPayment.clear();
    m_strCurrency.clear();
    m_strMiles.clear();
    // The cleared state of both money fields is kNoMoney, not a literal 0; the getters at the end
    // pass it on unchanged to MoneyValue and MoneyText.
    m_fAmount = kNoMoney;
    m_fMileageRate = kNoMoney;
    m_strStartMileage.clear();
    m_strEndMileage.clear();
    m_bBillable = false;
    m_bBilled = false;
    m_bReimbursable = false;
    m_bReimbursed = false;
    m_bReceipt = false;
    m_bExported = false;
    m_strNote.clear();
}

const VORuntimeClass* CERecord::GetRuntimeClass() const
{
    return &classCERecord;
}

// The schema belongs to the file and not to a record, so all expenses share the same column
// descriptions.
_VORECCOL* CERecord::NamedSchema()
{
    return expenseSchema.Named();
}

// Emits 22 values in the order of expenseSchema. The calls name no column, so swapping two
// neighbours of the same type, such as billable and billed, would still compile and would store
// each under the other's column.
void CERecord::WriteColumns(RecordFieldWriter& out) const
{
    out.Int(m_Date.Month());
    out.Int(m_Date.Day());
    out.Int(m_Date.Year());
    out.Text(m_strClient);
    out.Text(m_strProject);
    out.Text(m_strDescription);
    out.Flag(m_bMileage);
    out.Text(m_strMiles);
    out.Float(m_fMileageRate);
    out.Text(m_strPayment);
    out.Text(m_strCurrency);
    out.Float(m_fAmount);
    out.Flag(m_bBillable);
    out.Flag(m_bBilled);
    out.Flag(m_bReimbursable);
    out.Flag(m_bReimbursed);
    out.Flag(m_bReceipt);
    out.Flag(m_bExported);
    out.Text(m_strNote);
    out.Text(m_strStartMileage);
    out.Text(m_strEndMileage);
    out.Text(GetId());
}

// Fills the fields in the order WriteColumns emits them. The final column, the id, is returned and
// not stored, so the caller has to put it on the record.
template <class Reader>
QString CERecord::ReadColumns(Reader& in)
{
    const int month = in.Int();
    const int day = in.Int();
    // Month and day go into locals first because C++ leaves the evaluation order of arguments
    // open: with three reads inside one call, the day could be taken for the month. The year may
    // stay inline as the only read left.
    m_Date.Set(month, day, in.Int());
    m_strClient = in.Text();
    m_strProject = in.Text();
    m_strDescription = in.Text();
    m_bMileage = in.Flag();
    m_strMiles = in.Text();
    m_fMileageRate = in.Float();
    m_strPayment = in.Text();
    m_strCurrency = in.Text();
    m_fAmount = in.Float();
    m_bBillable = in.Flag();
    m_bBilled = in.Flag();
    m_bReimbursable = in.Flag();
    m_bReimbursed = in.Flag();
    m_bReceipt = in.Flag();
    m_bExported = in.Flag();
    m_strNote = in.Text();
    m_strStartMileage = in.Text();
    m_strEndMileage = in.Text();
    return in.Text();
}

// The two column readers a load uses.
template QString CERecord::ReadColumns(RecordFieldReader& in);
// The template's body is in this source file, so other files can link only to the reader types
// instantiated here; a further reader type needs its own line.
template QString CERecord::ReadColumns(RowArrayFieldReader& in);

// This order is not the column order: start and end mileage follow the description directly
// instead of coming after the note. Flags are written as one byte, 1 or 0.
void CERecord::WriteItems(CRecordBlob& blob) const
{
    blob.WriteInt(m_Date.Month());
    blob.WriteInt(m_Date.Day());
    blob.WriteInt(m_Date.Year());
    blob.WriteText(m_strClient);
    blob.WriteText(m_strProject);
    blob.WriteText(m_strDescription);
    blob.WriteText(m_strStartMileage);
    blob.WriteText(m_strEndMileage);
    blob.WriteByte(m_bMileage ? 1 : 0);
    blob.WriteText(m_strMiles);
    blob.WriteFloat(m_fMileageRate);
    blob.WriteText(m_strPayment);
    blob.WriteText(m_strCurrency);
    blob.WriteFloat(m_fAmount);
    blob.WriteByte(m_bBillable ? 1 : 0);
    blob.WriteByte(m_bBilled ? 1 : 0);
    blob.WriteByte(m_bReimbursable ? 1 : 0);
    blob.WriteByte(m_bReimbursed ? 1 : 0);
    blob.WriteByte(m_bReceipt ? 1 : 0);
    blob.WriteByte(m_bExported ? 1 : 0);
    blob.WriteText(m_strNote);
}

// Has to take the items exactly as WriteItems puts them; one read too many or too few would shift
// the fields after it.
void CERecord::ReadItems(BlobFieldReader& in)
{
    const int month = in.Int();
    const int day = in.Int();
    m_Date.Set(month, day, in.Int());
    m_strClient = in.Text();
    m_strProject = in.Text();
    m_strDescription = in.Text();
    m_strStartMileage = in.Text();
    m_strEndMileage = in.Text();
    m_bMileage = in.Byte();
    m_strMiles = in.Text();
    m_fMileageRate = in.Float();
    m_strPayment = in.Text();
    m_strCurrency = in.Text();
    m_fAmount = in.Float();
    m_bBillable = in.Byte();
    m_bBilled = in.Byte();
    m_bReimbursable = in.Byte();
    m_bReimbursed = in.Byte();
    m_bReceipt = in.Byte();
    m_bExported = in.Byte();
    m_strNote = in.Text();
}

// Parses the miles text by the locale's rules. Empty text counts as 0 miles and succeeds, while
// text that doesn't parse gives false with `miles` at 0, since the output is cleared before
// anything else.
bool CERecord::GetMiles(float& miles) const
{
    miles = 0;
    if (m_strMiles.isEmpty()) {
        return true;
    }
    // Being static, one cache serves all records; it is created on the first call that has text to
    // parse.
    static LocaleFormatCache format;
    float value = 0;
    if (format.Get().ParseFloat(m_strMiles, value) != 1) {
        return false;
    }
    miles = value;
    return true;
}

bool CERecord::GetAmount(float& value) const
{
    return MoneyValue(m_fAmount, value);
}

QString CERecord::GetAmountText() const
{
    return MoneyText(m_fAmount);
}

QString CERecord::GetMileageRateText() const
{
    return MoneyText(m_fMileageRate);
}
