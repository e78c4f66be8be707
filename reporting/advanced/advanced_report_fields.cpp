/*
 * Turns a time or expense record into an ordered list of named, typed text values that layout
 * columns can bind to. Each record kind has one table with two uses: given a record it reads the
 * record's values, given a null pointer it fills the same names and types with samples for the
 * designer. A field added to a table therefore reaches both the designer and the printed report.
 * RecordReportFields picks the table by the dynamic type of the record, DesignerReportFields by
 * the global record kind. Values leave as text, and the type code goes with them for the engine's
 * formatting and alignment.
 */
#include "reporting/advanced/advanced_report_fields.h"

#include "core/pulldowns/terminology_map.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/display_settings.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "reporting/advanced/report_engine.h"
#include "resources/string_ids.h"

namespace {

using namespace report_engine;

/// The name of a field that carries a term: the term's default text, so that a layout keeps its
/// columns when the user renames the term.
QString Term(int fieldId)
{
    // The result is the key that a saved layout column stores. Passing another id for a field
    // would leave the columns of existing layouts without a match.
    QString term;
    TerminologyMap::GetDefaultTerm(term, fieldId);
    return term;
}

// These names are binding keys too, although they come from the string resources: changing the
// text behind an id unbinds the columns already saved under it.
QString Fixed(int id)
{
    return GetResString(id);
}

QString DateValue(const CRecordDate& date)
{
    // Eight digits, padded with zeros and without separators: 5 March 2024 becomes 20240305.
    // LayoutReportEngine::ShownValue cuts the text at these positions and formats a date only when
    // it is exactly eight characters long.
    return QString::asprintf("%04d%02d%02d", date.Year(), date.Month(), date.Day());
}

QString BooleanValue(bool value)
{
    return GetResString(value ? ids::IDS_ADVREP_TRUE : ids::IDS_ADVREP_FALSE);
}

QString HoursValue(const CTSpan& span)
{
    // A span that is not set is formatted as 0.0 hours; DecimalHours is asked for only when the
    // span has a value.
    return FormatLocaleHours(span.IsSet() ? span.DecimalHours() : 0.0f);
}

// Sample values for the designer: a fixed date, the true text, and sample texts by type.
QString Sample(int type)
{
    // The date sample has the same eight-digit form as DateValue, so it passes through the same
    // formatting as a real date. A type without a case of its own, kFieldText among them, gets the
    // sample text.
    switch (type) {
    case kFieldDate:
        return QString::asprintf("%04d%02d%02d", 2003, 1, 1);
    case kFieldBoolean:
        return BooleanValue(true);
    case kFieldNumber:
        return GetResString(ids::IDS_ADVREP_SAMPLE_NUMBER);
    default:
        return GetResString(ids::IDS_ADVREP_SAMPLE_TEXT);
    }
}

} // namespace

QList<AdvancedReportField> TimeRecordReportFields(const CTRecord* r)
{
    // Runs the reader on the record, or returns the sample for `type` when there is no record, so
    // the readers below can use their argument without a null check. Each row that uses it names
    // its type twice, once to choose the sample and once as the field's type, and the two have to
    // agree.
    const auto value = [r](auto read, int type) { return r ? read(*r) : Sample(type); };
    // Start and end are text fields, but the general text sample would not look like a time. They
    // have their own sample and test `r` themselves instead of going through `value`.
    const QString sampleTime = GetResString(ids::IDS_ADVREP_SAMPLE_TIME);
    // Each row gives name, value and type in the member order of AdvancedReportField. Names have
    // to differ within the list, because the engine stores values by name and a second row of the
    // same name would replace the first one's value.
    return {
        {Fixed(ids::IDS_ADVREP_FIELD_DATE),
         value([](const CTRecord& t) { return DateValue(t.m_Date); }, kFieldDate), kFieldDate},
        {Fixed(ids::IDS_ADVREP_FIELD_START),
         r ? FormatRecordTimeText(*r, RecordTimes::StartTime) : sampleTime, kFieldText},
        {Fixed(ids::IDS_ADVREP_FIELD_END),
         r ? FormatRecordTimeText(*r, RecordTimes::EndTime) : sampleTime, kFieldText},
        {Term(99), value([](const CTRecord& t) { return t.m_strClient; }, kFieldText), kFieldText},
        {Term(100), value([](const CTRecord& t) { return t.m_strProject; }, kFieldText),
         kFieldText},
        {Term(101), value([](const CTRecord& t) { return t.m_strSubproject; }, kFieldText),
         kFieldText},
        {Term(102), value([](const CTRecord& t) { return t.m_strTask; }, kFieldText), kFieldText},
        {Term(104), value([](const CTRecord& t) { return t.m_strCurrency; }, kFieldText),
         kFieldText},
        {Term(103), value([](const CTRecord& t) { return t.GetRateText(); }, kFieldNumber),
         kFieldNumber},
        {Term(105), value([](const CTRecord& t) { return t.GetAmountText(); }, kFieldNumber),
         kFieldNumber},
        {Fixed(ids::IDS_ADVREP_FIELD_DURATION),
         value([](const CTRecord& t) { return HoursValue(t.Spans().Duration()); }, kFieldNumber),
         kFieldNumber},
        {Fixed(ids::IDS_ADVREP_FIELD_EFFECTIVE),
         value([](const CTRecord& t) { return HoursValue(t.Spans().Effective()); }, kFieldNumber),
         kFieldNumber},
        {Fixed(ids::IDS_ADVREP_FIELD_BREAK),
         value([](const CTRecord& t) { return HoursValue(t.Spans().Break()); }, kFieldNumber),
         kFieldNumber},
        {Term(107),
         value([](const CTRecord& t) { return BooleanValue(t.m_bBillable); }, kFieldBoolean),
         kFieldBoolean},
        {Term(108),
         value([](const CTRecord& t) { return BooleanValue(t.m_bBilled); }, kFieldBoolean),
         kFieldBoolean},
        {Term(145),
         value([](const CTRecord& t) { return BooleanValue(t.m_bExported); }, kFieldBoolean),
         kFieldBoolean},
        {Term(106), value([](const CTRecord& t) { return t.m_strNote.Text(); }, kFieldText),
         kFieldText},
    };
}

QList<AdvancedReportField> ExpenseRecordReportFields(const CERecord* r)
{
    const auto value = [r](auto read, int type) { return r ? read(*r) : Sample(type); };
    // Takes a pointer to a member, so one helper serves the boolean fields of the record. It holds
    // `value` by reference, which requires that it is used only while this function runs.
    const auto flag = [&value](bool CERecord::*member) {
        return value([member](const CERecord& e) { return BooleanValue(e.*member); },
                     kFieldBoolean);
    };
    // The unit setting chooses only the name of the distance field; the value is the text of
    // m_strMiles in both cases.
    const int distanceName = CurrentDisplaySettings().IsMetric() ? ids::IDS_ADVREP_FIELD_KM
                                                                 : ids::IDS_ADVREP_FIELD_MILES;
    return {
        {Fixed(ids::IDS_ADVREP_FIELD_DATE),
         value([](const CERecord& e) { return DateValue(e.m_Date); }, kFieldDate), kFieldDate},
        {Term(119), value([](const CERecord& e) { return e.m_strClient; }, kFieldText), kFieldText},
        {Term(120), value([](const CERecord& e) { return e.m_strProject; }, kFieldText),
         kFieldText},
        {Term(121), value([](const CERecord& e) { return e.m_strDescription; }, kFieldText),
         kFieldText},
        {Fixed(ids::IDS_ADVREP_FIELD_DISTANCE_FLAG), flag(&CERecord::m_bMileage), kFieldBoolean},
        {Fixed(distanceName), value([](const CERecord& e) { return e.m_strMiles; }, kFieldNumber),
         kFieldNumber},
        {Fixed(ids::IDS_ADVREP_FIELD_DISTANCE_RATE),
         value([](const CERecord& e) { return e.GetMileageRateText(); }, kFieldNumber),
         kFieldNumber},
        {Term(122), value([](const CERecord& e) { return e.m_strPayment; }, kFieldText),
         kFieldText},
        {Term(123), value([](const CERecord& e) { return e.m_strCurrency; }, kFieldText),
         kFieldText},
        {Term(124), value([](const CERecord& e) { return e.GetAmountText(); }, kFieldNumber),
         kFieldNumber},
        {Fixed(ids::IDS_ADVREP_FIELD_ODOMETER_START),
         value([](const CERecord& e) { return e.m_strStartMileage; }, kFieldNumber), kFieldNumber},
        {Fixed(ids::IDS_ADVREP_FIELD_ODOMETER_END),
         value([](const CERecord& e) { return e.m_strEndMileage; }, kFieldNumber), kFieldNumber},
        {Term(126), flag(&CERecord::m_bBillable), kFieldBoolean},
        {Term(127), flag(&CERecord::m_bBilled), kFieldBoolean},
        {Term(129), flag(&CERecord::m_bReimbursable), kFieldBoolean},
        {Term(130), flag(&CERecord::m_bReimbursed), kFieldBoolean},
        {Term(128), flag(&CERecord::m_bReceipt), kFieldBoolean},
        {Term(147), flag(&CERecord::m_bExported), kFieldBoolean},
        {Term(125), value([](const CERecord& e) { return e.m_strNote; }, kFieldText), kFieldText},
    };
}

QList<AdvancedReportField> RecordReportFields(const CVORec& record)
{
    // A dynamic_cast on a pointer yields null for another type, so the kinds can be tried in turn.
    // The tables are called only with a pointer that is not null, which keeps sample values from
    // standing in for a real record.
    if (const auto* time = dynamic_cast<const CTRecord*>(&record))
        return TimeRecordReportFields(time);
    if (const auto* expense = dynamic_cast<const CERecord*>(&record))
        return ExpenseRecordReportFields(expense);
    return {};
}

QList<AdvancedReportField> DesignerReportFields()
{
    // Any record kind other than expense gets the time fields. The engine's layout file filter
    // makes the same choice, so the files offered and the fields offered belong to the same kind.
    return g_nRecordKind == kRecordKindExpense ? ExpenseRecordReportFields(nullptr)
                                               : TimeRecordReportFields(nullptr);
}
