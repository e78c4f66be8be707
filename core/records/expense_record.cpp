/*
 * Moves an expense record between its fields, a table row and a blob. The fields are split into
 * two groups, each with one write template and one matching read template, and the column and blob
 * functions call these groups in their own order. Values travel by position alone, so each writer
 * and its reader must make the same sequence of calls. The remaining functions copy and reset the
 * fields, take records from a shared pool, and turn the stored texts and amounts into numbers or
 * display text.
 */
#include "core/records/expense_record.h"

#include "core/records/record_blob.h"
#include "core/records/record_fields.h"
#include "core/records/record_pool.h"
#include "core/values/locale_format.h"
#include "core/values/value_texts.h"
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

const VORuntimeClass CERecord::classCERecord = {"CERecord", static_cast<int>(sizeof(CERecord)),
                                                0xFFFF, nullptr, &CVORec::classCVORec};

// Uses `Reset` so that a new record and a cleared one have the same unset values.
CERecord::CERecord()
{
    Reset();
}

// The base assignment brings the identifier and `CopyValues` the rest; both are needed for a full
// copy.
CERecord& CERecord::operator=(const CERecord& other)
{
    if (this != &other) {
        CVORec::operator=(other);
        CopyValues(other);
    }
    return *this;
}

CERecord::~CERecord() = default;

// A new field must be added here by hand. The copy constructor is defaulted and picks it up by
// itself, so a field forgotten here would be copied by construction but lost by assignment.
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
    // The unset mark is -1.0 and not 0, so that an entered amount of zero stays distinct from no
    // amount.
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

namespace {

RecordPool& expensePool()
{
    // Never destroyed: records may outlive every other static object.
    static RecordPool& pool = *new RecordPool(sizeof(CERecord), alignof(CERecord));
    return pool;
}

} // namespace

// A class derived from this one inherits these operators, so `size` can differ from the
// `sizeof(CERecord)` the pool was made for; it is passed on for that reason.
void* CERecord::operator new(std::size_t size)
{
    return expensePool().Allocate(size);
}

// The destructor is virtual, so deleting through a base pointer still gives the size of the real
// object, the same one `Allocate` was given.
void CERecord::operator delete(void* record, std::size_t size)
{
    expensePool().Release(record, size);
}

const VORuntimeClass* CERecord::GetRuntimeClass() const
{
    return &classCERecord;
}

_VORECCOL* CERecord::NamedSchema()
{
    return expenseSchema.Named();
}

// Column order and blob item order differ only in where the two odometer readings go.

template <class Writer>
void CERecord::WriteExpenseFields(Writer& out) const
{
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
}

// Must mirror `WriteExpenseFields` call for call. Several neighbours have the same type, so two
// swapped lines, such as billable and billed, would still compile and silently exchange their
// values.
template <class Reader>
void CERecord::ReadExpenseFields(Reader& in)
{
    m_bMileage = in.Flag();
    m_strMiles = in.Text();
    m_fMileageRate = in.Float();
    m_strPayment = in.SharedText();
    m_strCurrency = in.SharedText();
    m_fAmount = in.Float();
    m_bBillable = in.Flag();
    m_bBilled = in.Flag();
    m_bReimbursable = in.Flag();
    m_bReimbursed = in.Flag();
    m_bReceipt = in.Flag();
    m_bExported = in.Flag();
    m_strNote = in.Text();
}

// Writes the first six values: the date takes three, then client, project and description.
template <class Writer>
void CERecord::WriteWhatFields(Writer& out) const
{
    WriteDateFields(out, m_Date);
    out.Text(m_strClient);
    out.Text(m_strProject);
    out.Text(m_strDescription);
}

template <class Reader>
void CERecord::ReadWhatFields(Reader& in)
{
    ReadDateFields(in, m_Date);
    m_strClient = in.SharedText();
    m_strProject = in.SharedText();
    m_strDescription = in.Text();
}

// Follows `expenseSchema`: 6 values from the first group, 13 from the second, two odometer
// readings and the identifier make 22 columns. A new column needs a change in the schema, in
// `kSchemaSize`, here and in `ReadColumns`.
void CERecord::WriteColumns(RecordFieldWriter& out) const
{
    WriteWhatFields(out);
    WriteExpenseFields(out);
    out.Text(m_strStartMileage);
    out.Text(m_strEndMileage);
    out.Text(GetId());
}

// The identifier is returned and not set, so the caller must apply it. The body is visible only in
// this file, so a reader type used elsewhere needs an explicit instantiation below or the program
// will not link.
template <class Reader>
QString CERecord::ReadColumns(Reader& in)
{
    ReadWhatFields(in);
    ReadExpenseFields(in);
    m_strStartMileage = in.Text();
    m_strEndMileage = in.Text();
    return in.IdText();
}

// The three column readers a load uses.
template QString CERecord::ReadColumns(RecordFieldReader& in);
template QString CERecord::ReadColumns(RowArrayFieldReader& in);
template QString CERecord::ReadColumns(RowFieldReader& in);

// The odometer readings come before the expense group here: the start reading is item 7 of the
// blob but column 20 of the table. Blobs already written depend on this order, so it cannot be
// aligned with the columns without making them unreadable.
void CERecord::WriteItems(BlobFieldWriter& out) const
{
    WriteWhatFields(out);
    out.Text(m_strStartMileage);
    out.Text(m_strEndMileage);
    WriteExpenseFields(out);
}

void CERecord::ReadItems(BlobFieldReader& in)
{
    ReadWhatFields(in);
    m_strStartMileage = in.Text();
    m_strEndMileage = in.Text();
    ReadExpenseFields(in);
}

bool CERecord::GetMiles(float& miles) const
{
    // Set before any return, so the caller has a defined value even when the text does not parse.
    miles = 0;
    if (m_strMiles.isEmpty()) {
        return true;
    }
    static LocaleFormatCache format;
    // Parsed into a local, so whatever a failed parse leaves behind does not reach `miles`.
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
    // An exact float comparison works here because -1.0 has an exact float form and is assigned as
    // a constant, not calculated.
    return m_fMileageRate == kNoMoney ? QString() : FormatLocaleRate(m_fMileageRate);
}
