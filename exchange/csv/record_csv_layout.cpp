/*
 * Defines the column layout of time and expense CSV lines, shared by the file export and the
 * clipboard copy. Each header or row builder lists its values in column order and passes them to
 * JoinQualified, which adds qualifiers, delimiters and the record delimiter. The header and row
 * builders of a kind must keep the same order, since nothing but position links a value to its
 * title. The user-name functions work on a finished line and only put text in front of it.
 */
#include "exchange/csv/record_csv_layout.h"

#include "core/document/app_object.h"
#include "core/pulldowns/terminology_map.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/display_settings.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "exchange/csv/delimited_tokenizer.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QVarLengthArray>

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace {

/// Q value Q for each value, its qualifiers doubled, with D between them (and after the last
/// when `trailing`), then R.
QString JoinQualified(std::initializer_list<QString> rawValues, const CsvFormatSettings& settings,
                      bool trailing)
{
    // The longest list here is the expense line with 17 values, so 20 places keep the array off
    // the heap; a longer list would still work, with an allocation. Doubling has to come first
    // because it changes the lengths summed below.
    QVarLengthArray<QString, 20> values;
    for (const QString& value : rawValues) {
        values.append(QualifierDoubled(value, settings));
    }
    // The line is sized once and its characters copied in: appending value by value costs
    // more than the copying itself.
    const QString& q = settings.Qualifier;
    const QString& d = settings.FieldDelimiter;
    // One delimiter fewer than there are values, plus one if trailing. The max keeps an empty list
    // from counting -1.
    const qsizetype delimiters =
        std::max<qsizetype>(std::ssize(values) - 1, 0) + (trailing ? 1 : 0);
    // Example with qualifier ", delimiter comma and CR LF: the values a and b"c become a and b""c.
    // That is 2 for CR LF, 4 for the qualifiers, 1 for the comma and 1 + 4 for the texts, 12
    // characters in all, or 13 with a trailing comma.
    qsizetype length =
        settings.RecordDelimiter.size() + q.size() * 2 * std::ssize(values) + d.size() * delimiters;
    for (const QString& value : values) {
        length += value.size();
    }
    // The characters start out uninitialized, so the put calls below must fill exactly the
    // computed length. A change to what is put needs the same change in the sum above, or the copy
    // runs past the end or leaves garbage in the line.
    QString line(length, Qt::Uninitialized);
    QChar* out = line.data();
    const auto put = [&out](const QString& text) {
        std::copy_n(text.constData(), text.size(), out);
        out += text.size();
    };
    bool first = true;
    for (const QString& value : values) {
        if (!first) {
            put(d);
        }
        first = false;
        put(q);
        put(value);
        put(q);
    }
    if (trailing) {
        put(d);
    }
    put(settings.RecordDelimiter);
    return line;
}

/// A distance value, or "not applicable" for an expense that is not a distance expense.
QString DistanceValue(const CERecord& record, const QString& value)
{
    return record.m_bMileage ? value : GetResString(ids::IDS_CSV_NOT_APPLICABLE);
}

} // namespace

// The terminology map wins whenever there is one; the resource string is used only when the
// application object or its map is missing.
QString CsvFieldTerm(int termId, int fallbackId)
{
    HourloomAppObject* app = GetAppObject();
    const TerminologyMap* terms = app != nullptr ? app->GetTerminologyMap() : nullptr;
    return terms != nullptr ? terms->GetTermText(termId) : GetResString(fallbackId);
}

const QString& CsvFlagText(bool flag)
{
    return GetResString(flag ? ids::IDS_PICKER_YES : ids::IDS_PICKER_NO);
}

// Follows the current display settings, so the title of the distance column changes between
// exports if the user switches units.
const QString& DistanceUnitText()
{
    return GetResString(CurrentDisplaySettings().IsMetric() ? ids::IDS_KM : ids::IDS_MILES_25891);
}

QString BuildTimeCsvHeader(const CsvFormatSettings& settings)
{
    // The date title must stay first: the import skips the first line only if it starts with this
    // text in qualifiers followed by the delimiter, or with the user-name title in the same form.
    // Otherwise it parses the line as a record.
    return JoinQualified({GetResString(ids::IDS_DATE), GetResString(ids::IDS_START_TIME),
                          GetResString(ids::IDS_END_TIME), GetResString(ids::IDS_DURATION),
                          GetResString(ids::IDS_BREAK), CsvFieldTerm(99, ids::IDS_CLIENT),
                          CsvFieldTerm(100, ids::IDS_PROJECT), CsvFieldTerm(103, ids::IDS_RATE),
                          CsvFieldTerm(101, ids::IDS_SUBPROJECT), CsvFieldTerm(102, ids::IDS_TASK),
                          CsvFieldTerm(104, ids::IDS_CURRENCY), CsvFieldTerm(105, ids::IDS_AMOUNT),
                          CsvFieldTerm(107, ids::IDS_BILLABLE_25194),
                          CsvFieldTerm(108, ids::IDS_BILLED_25195),
                          CsvFieldTerm(106, ids::IDS_NOTES)},
                         settings, false);
}

QString BuildExpenseCsvHeader(const CsvFormatSettings& settings)
{
    // The flag columns do not run in the order of their term ids: 129 and 130 come before 128. The
    // row builder follows the same sequence, so move a title and its value together.
    return JoinQualified(
        {GetResString(ids::IDS_DATE), CsvFieldTerm(119, ids::IDS_CLIENT),
         CsvFieldTerm(120, ids::IDS_PROJECT), CsvFieldTerm(121, ids::IDS_DESCRIPTION),
         DistanceUnitText(), GetResString(ids::IDS_CSV_ODOMETER_START),
         GetResString(ids::IDS_CSV_ODOMETER_END), GetResString(ids::IDS_RATE),
         CsvFieldTerm(122, ids::IDS_PAYMENT), CsvFieldTerm(123, ids::IDS_CURRENCY),
         CsvFieldTerm(124, ids::IDS_AMOUNT), CsvFieldTerm(126, ids::IDS_BILLABLE_25194),
         CsvFieldTerm(127, ids::IDS_BILLED_25195), CsvFieldTerm(129, ids::IDS_REIMBURSABLE_25196),
         CsvFieldTerm(130, ids::IDS_REIMBURSED_25197), CsvFieldTerm(128, ids::IDS_RECEIPT_25198),
         CsvFieldTerm(125, ids::IDS_NOTES)},
        settings, false);
}

// The texts of a row go through FormulaGuarded; its numbers, dates and flags are written as
// they are.

QString BuildTimeCsvRow(const CTRecord& record, const CsvFormatSettings& settings)
{
    // The 15 values match the titles of BuildTimeCsvHeader one by one. Rows are joined with
    // trailing set, so a delimiter follows the notes before the record delimiter; the header line
    // has none there.
    return JoinQualified(
        {record.m_Date.Text(), FormatRecordTimeText(record, RecordTimes::StartTime),
         FormatRecordTimeText(record, RecordTimes::EndTime),
         record.Spans().Duration().DecimalText(), record.Spans().Break().DecimalText(),
         FormulaGuarded(record.m_strClient), FormulaGuarded(record.m_strProject),
         record.GetRateText(), FormulaGuarded(record.m_strSubproject),
         FormulaGuarded(record.m_strTask), FormulaGuarded(record.m_strCurrency),
         record.GetAmountText(), CsvFlagText(record.m_bBillable), CsvFlagText(record.m_bBilled),
         FormulaGuarded(record.m_strNote)},
        settings, true);
}

QString BuildExpenseCsvRow(const CERecord& record, const CsvFormatSettings& settings)
{
    // An expense without distance still fills its four distance columns, with "not applicable", so
    // the later columns stay under their titles. Unlike time rows, these end without a trailing
    // delimiter.
    return JoinQualified(
        {record.m_Date.Text(), FormulaGuarded(record.m_strClient),
         FormulaGuarded(record.m_strProject), FormulaGuarded(record.m_strDescription),
         DistanceValue(record, record.m_strMiles), DistanceValue(record, record.m_strStartMileage),
         DistanceValue(record, record.m_strEndMileage),
         DistanceValue(record, record.GetMileageRateText()), FormulaGuarded(record.m_strPayment),
         FormulaGuarded(record.m_strCurrency), record.GetAmountText(),
         CsvFlagText(record.m_bBillable), CsvFlagText(record.m_bBilled),
         CsvFlagText(record.m_bReimbursable), CsvFlagText(record.m_bReimbursed),
         CsvFlagText(record.m_bReceipt), FormulaGuarded(record.m_strNote)},
        settings, false);
}

QString PrependUserNameHeader(const QString& text, const CsvFormatSettings& settings)
{
    // The import recognises a file with user names by a first line that starts with the
    // IDS_USERNAME text in qualifiers and the delimiter, so the resource pattern has to produce
    // that start.
    return FormatText(GetResString(ids::IDS_CSV_USERNAME_HEADER),
                      {settings.Qualifier, settings.Qualifier, settings.FieldDelimiter}) +
           text;
}

QString PrependUserNameField(const QString& text, const QString& userName,
                             const CsvFormatSettings& settings)
{
    // The pattern takes opening qualifier, name, closing qualifier and delimiter in this order.
    // The import cuts the same pieces off the front of each line before parsing it.
    return FormatText(GetResString(ids::IDS_CSV_USERNAME_FIELD),
                      {settings.Qualifier, userName, settings.Qualifier, settings.FieldDelimiter}) +
           text;
}
