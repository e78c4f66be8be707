/*
 * Turns one line of a record CSV file into a filled time or expense record, or into a numeric
 * reason for refusing it. The two line readers split the line with the delimited tokenizer, check
 * the field count and read the date before they assign anything else, so a refused line leaves the
 * record untouched. After the date no field can refuse the line: a time, number or flag that does
 * not read is skipped or counts as no. Numbers go through one shared locale cache. The column
 * checks further down are a separate step that works on a record already filled.
 */
#include "exchange/csv/record_csv_parse.h"

#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/date_time_value.h"
#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "core/values/text_scan.h"
#include "core/values/time_of_day.h"
#include "core/values/value_texts.h"
#include "exchange/csv/delimited_tokenizer.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// One cache serves all number parsing here. It is asked again on each call, so no caller holds on
// to a format of its own.
const CLocaleFormat& Locale()
{
    static LocaleFormatCache cache;
    return cache.Get();
}

/// The number of a non-empty field in the user's locale.
std::optional<float> FieldNumber(QStringView text)
{
    // An empty field and an unreadable one give the same result, no value, so callers keep what
    // the record already has instead of storing 0.
    float value = 0.0f;
    if (text.isEmpty() || Locale().ParseFloat(text, value) != 1) {
        return std::nullopt;
    }
    return value;
}

/// Sets the record's date from its field. An empty field or 0/0/0 leaves the date unset; a
/// two-digit year takes its century from the pivot (below 50: 20xx), and a month or day that
/// does not exist refuses the line.
template <class Record>
int ReadDateField(QStringView text, Record& record, int version)
{
    if (text.isEmpty()) {
        return 0;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    // Version 2 dates have fixed separators and a fixed order for each, so the user's locale must
    // not take part in reading them; other versions are read by the locale's date order.
    if (version == kCsvVersionR7) {
        if (!ParseLegacyDate(text, year, month, day)) {
            return kReasonBadDate;
        }
    } else {
        SystemTime date;
        if (ParseLocaleDate(text, date) != 1) {
            return kReasonBadDate;
        }
        year = date.wYear;
        month = date.wMonth;
        day = date.wDay;
    }
    // This test must come before the century is added: year 0 would otherwise be expanded, and the
    // month 0 would then refuse a line that merely has no date.
    if (year == 0 && month == 0 && day == 0) {
        return 0;
    }
    // A year such as 5 becomes 2005 and 75 becomes 1975; years of three or more digits stay as
    // written.
    if (year >= 0 && year < 100) {
        year = CDateTimeValue::ExpandYear(year);
    }
    // The month is checked before DaysInMonth is asked about it, and the year is already expanded
    // because February depends on it: 2/29/04 passes as 2004, while 2/29/05 is refused.
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > CDateTimeValue::DaysInMonth(month, year)) {
        return kReasonBadDate;
    }
    record.m_Date.Set(month, day, year);
    return 0;
}

/// A start or end time field: hour, minute and PM when it reads as a time.
bool ReadTimeField(QStringView text, int& hour, int& minute, bool& pm)
{
    // The text is first brought into the form ParseTime takes. The outputs are written only once
    // both steps succeed, so after a false result the caller's variables still hold their earlier
    // values.
    QString twelveHour;
    CDateTimeValue time;
    if (!NormalizeImportTimeText(twelveHour, text) || !time.ParseTime(twelveHour, false)) {
        return false;
    }
    hour = time.Hour();
    minute = time.Minute();
    pm = time.IsPM();
    return true;
}

// The match is exact, including case, against the program's own text for yes. Any other content,
// an empty field included, reads as no.
bool IsYes(QStringView field)
{
    return field == GetResString(ids::IDS_PICKER_YES);
}

} // namespace

// Takes a plain int because it also has texts for codes that ImportReason does not name: 8, 9 and
// 16 to 19. Numbers outside the cases, such as 0 or 10, get the general text.
const QString& GetImportErrorText(int code)
{
    switch (code) {
    case 1:
        return GetResString(ids::IDS_CSV_REASON_UNEXPECTED_END);
    case 2:
        return GetResString(ids::IDS_CSV_REASON_MISSING_DELIMITER);
    case 3:
        return GetResString(ids::IDS_CSV_REASON_TOO_MANY_FIELDS);
    case 4:
        return GetResString(ids::IDS_CSV_REASON_NO_MEMORY);
    case 5:
        return GetResString(ids::IDS_CSV_REASON_BAD_TIME);
    case 6:
        return GetResString(ids::IDS_CSV_REASON_NOT_ENOUGH_DATA);
    case 7:
        return GetResString(ids::IDS_CSV_REASON_BAD_DATE);
    case 8:
        return GetResString(ids::IDS_CSV_REASON_BAD_DISTANCE);
    case 9:
        return GetResString(ids::IDS_CSV_REASON_BAD_DISTANCE_RATE);
    case 16:
        return GetResString(ids::IDS_CSV_REASON_BAD_AMOUNT);
    case 17:
        return GetResString(ids::IDS_CSV_REASON_NEED_START);
    case 18:
        return GetResString(ids::IDS_CSV_REASON_NEED_END);
    case 19:
        return GetResString(ids::IDS_CSV_REASON_BAD_RATE);
    case 20:
        return GetResString(ids::IDS_CSV_REASON_UNKNOWN_HEADING);
    default:
        return GetResString(ids::IDS_CSV_REASON_UNEXPECTED);
    }
}

bool ParseLegacyDate(QStringView text, int& year, int& month, int& day)
{
    // The scan format is put together from the number format and one separator at a time, so all
    // three numbers must be parted by the same character. 3/4/05 gives month 3, day 4, year 5,
    // while 3.4.05 gives day 3, month 4, year 5. Ranges are not checked here; ReadDateField does
    // that.
    const QString& number = GetResString(ids::IDS_FMT_23477);
    for (const QChar separator : {u'/', u'.', u'-'}) {
        const QString format =
            FormatText(GetResString(ids::IDS_C_C), {number, separator, number, separator, number});
        std::vector<ScannedValue> scanned;
        // Fewer than three numbers means this separator does not fit, and the next one is tried.
        // The values are taken out only after this test, since scanned may hold fewer than three.
        if (ScanText(text, format, scanned) < 3) {
            continue;
        }
        const int a = std::get<qint32>(scanned[0]);
        const int b = std::get<qint32>(scanned[1]);
        const int c = std::get<qint32>(scanned[2]);
        month = separator == u'/' ? a : b;
        day = separator == u'/' ? b : a;
        year = c;
        return true;
    }
    return false;
}

bool ParseDecimalHours(QStringView text, int& hours, int& minutes)
{
    float value = 0.0f;
    // The finite and range tests keep the cast to int below defined. NaN needs its own test
    // because it compares false with both limits.
    if (Locale().ParseFloat(text, value) != 1 || !std::isfinite(value) || value < 0.0f ||
        value > 1.0e6f) {
        hours = 0;
        minutes = 0;
        return false;
    }
    hours = static_cast<int>(value);
    // 7.75 leaves 0.75, which is 45 minutes exactly. 1.51 leaves about 30.6 minutes: the cast
    // gives 30, and the remaining 0.6 times 10 reaches 5, so the result is 31. A round-up to 60 is
    // not carried into the hours, so callers must accept 60 minutes.
    const double fraction = (static_cast<double>(value) - hours) * 60.0;
    minutes = static_cast<int>(fraction);
    if ((fraction - minutes) * 10.0 >= 5.0) {
        ++minutes;
    }
    return true;
}

// The record should come in empty, because fields that are missing or do not read are not reset.
// The views in f point into the line, which therefore has to stay alive until the texts are
// copied.
int ParseTimeRecordLine(QStringView line, CTRecord& record, int version,
                        const CsvFormatSettings& settings)
{
    const int fieldCount = version == kCsvVersionCurrent ? 15 : 14;
    // The fields stay in the line; only the texts the record keeps are copied.
    DelimitedFieldViews f;
    if (const int result = TokenizeDelimitedViews(f, line, fieldCount, settings)) {
        return result;
    }
    // Only the note may be missing. Version 4 needs 14 of its 15 fields and the older layout 13 of
    // its 14, so the highest index read without a check, next + 8, is 13 or 12 and lies inside f.
    if (f.size() < fieldCount - 1) {
        return kReasonNotEnoughData;
    }
    if (const int result = ReadDateField(f[0], record, version)) {
        return result;
    }
    int hour = 0;
    int minute = 0;
    bool pm = false;
    // A time that does not read leaves that end of the record unset and does not refuse the line.
    // The two results are kept because the duration depends on them.
    const bool startSet = ReadTimeField(f[1], hour, minute, pm);
    if (startSet) {
        record.SetStartTime(hour, minute, pm);
    }
    const bool endSet = ReadTimeField(f[2], hour, minute, pm);
    if (endSet) {
        record.SetEndTime(hour, minute, pm);
    }
    int hours = 0;
    int minutes = 0;
    // This has to follow both times: with a start and an end in place the duration goes in through
    // SetDurationSpan, otherwise it stands alone through SetDuration.
    if (ParseDecimalHours(f[3], hours, minutes)) {
        if (startSet && endSet) {
            record.SetDurationSpan(hours, minutes);
        } else {
            record.SetDuration(hours, minutes, false);
        }
    }
    // Version 4 has a Break column after the duration; the columns after it move by one.
    qsizetype next = 4;
    if (version == kCsvVersionCurrent) {
        if (ParseDecimalHours(f[next], hours, minutes)) {
            record.SetBreak(hours, minutes);
        }
        ++next;
    }
    AssignFieldText(record.m_strClient, f[next]);
    AssignFieldText(record.m_strProject, f[next + 1]);
    if (const std::optional<float> rate = FieldNumber(f[next + 2])) {
        record.m_fRate = *rate;
    }
    AssignFieldText(record.m_strSubproject, f[next + 3]);
    AssignFieldText(record.m_strTask, f[next + 4]);
    AssignFieldText(record.m_strCurrency, f[next + 5]);
    if (const std::optional<float> amount = FieldNumber(f[next + 6])) {
        record.m_fAmount = *amount;
    }
    record.m_bBillable = IsYes(f[next + 7]);
    record.m_bBilled = IsYes(f[next + 8]);
    // The note is the last field, at index 14 in version 4 and 13 in the older layout. A line
    // without it leaves the record's note as it was.
    if (f.size() == fieldCount) {
        QString note;
        AssignFieldText(note, f[next + 9]);
        record.m_strNote = note;
    }
    return 0;
}

int ParseExpenseRecordLine(QStringView line, CERecord& record, int version,
                           const CsvFormatSettings& settings)
{
    DelimitedFieldViews f;
    // The count of -1 differs from the fixed count of a time line: an expense line may yield more
    // fields than it has columns, and the surplus is treated as parts of the note below.
    if (const int result = TokenizeDelimitedViews(f, line, -1, settings)) {
        return result;
    }
    // Indexes 0 to 15 are read without further checks, so 16 fields are the minimum; the note at
    // 16 is optional.
    if (f.size() < 16) {
        return kReasonNotEnoughData;
    }
    if (const int result = ReadDateField(f[0], record, version)) {
        return result;
    }
    AssignFieldText(record.m_strClient, f[1]);
    AssignFieldText(record.m_strProject, f[2]);
    AssignFieldText(record.m_strDescription, f[3]);
    // The not-applicable text in the distance column marks an ordinary expense, and fields 5 to 7
    // are then ignored. Any other content makes it a mileage expense, even if the distance is no
    // number.
    if (f[4] != GetResString(ids::IDS_CSV_NOT_APPLICABLE)) {
        record.m_bMileage = true;
        // The record keeps distances as text, so each is parsed and written again in the locale's
        // own number form. A field that is no number becomes an empty text.
        const auto normalised = [](QStringView text) {
            const std::optional<float> value = FieldNumber(text);
            return value ? FormatLocaleNumber(*value) : QString();
        };
        record.m_strMiles = normalised(f[4]);
        record.m_strStartMileage = normalised(f[5]);
        record.m_strEndMileage = normalised(f[6]);
        if (const std::optional<float> rate = FieldNumber(f[7])) {
            record.m_fMileageRate = *rate;
        }
    }
    AssignFieldText(record.m_strPayment, f[8]);
    AssignFieldText(record.m_strCurrency, f[9]);
    if (const std::optional<float> amount = FieldNumber(f[10])) {
        record.m_fAmount = *amount;
    }
    record.m_bBillable = IsYes(f[11]);
    record.m_bBilled = IsYes(f[12]);
    record.m_bReimbursable = IsYes(f[13]);
    record.m_bReimbursed = IsYes(f[14]);
    record.m_bReceipt = IsYes(f[15]);
    if (f.size() > 16) {
        // A delimiter inside the note has split it into several fields. They are joined again with
        // the same delimiter: with 18 fields the note is f[16], the delimiter and f[17].
        QString note = f[16].toString();
        for (qsizetype i = 17; i < f.size(); ++i) {
            note += settings.FieldDelimiter;
            note += f[i];
        }
        record.m_strNote = note;
    }
    return 0;
}

// The first text column with the given name decides. A record without a schema accepts any text.
bool TextFitsColumn(CVORec& record, quint32 columnNameId, QStringView text)
{
    const _VORECCOL* schema = record.GetSchema();
    const int size = record.GetSchemaSize();
    for (int i = 0; schema != nullptr && i < size; ++i) {
        const _VORECCOL& column = schema[i];
        if (column.nNameId != columnNameId || column.nType != VOCOL_VARCHAR) {
            continue;
        }
        // The length counts characters: a pair of surrogates is one.
        return text.size() <= column.nLength || text.toUcs4().size() <= column.nLength;
    }
    return true;
}

namespace {

// Holds a reference only, so the text must outlive the check it is passed to.
struct ColumnText {
    quint32 columnNameId;
    const QString& text;
};

// Stops at the first text that is too long; which column it was is not reported.
bool AllFit(CVORec& record, std::initializer_list<ColumnText> texts)
{
    return std::all_of(texts.begin(), texts.end(), [&record](const ColumnText& entry) {
        return TextFitsColumn(record, entry.columnNameId, entry.text);
    });
}

} // namespace

bool TextsFitTheirColumns(CTRecord& record)
{
    // The list below refers to this local, which keeps the note's text alive until AllFit returns.
    const QString note = record.m_strNote;
    return AllFit(record, {{ids::IDS_FLD_CLIENT, record.m_strClient},
                           {ids::IDS_FLD_PROJECT, record.m_strProject},
                           {ids::IDS_FLD_SUBPROJECT, record.m_strSubproject},
                           {ids::IDS_FLD_TASK, record.m_strTask},
                           {ids::IDS_FLD_CURRENCY, record.m_strCurrency},
                           {ids::IDS_FLD_NOTE, note}});
}

// The distances are checked too, since an expense stores them as text.
bool TextsFitTheirColumns(CERecord& record)
{
    return AllFit(record, {{ids::IDS_FLD_CLIENT, record.m_strClient},
                           {ids::IDS_FLD_PROJECT, record.m_strProject},
                           {ids::IDS_FLD_DESCRIPTION, record.m_strDescription},
                           {ids::IDS_FLD_MILES, record.m_strMiles},
                           {ids::IDS_FLD_START_MILEAGE, record.m_strStartMileage},
                           {ids::IDS_FLD_END_MILEAGE, record.m_strEndMileage},
                           {ids::IDS_FLD_PAYMENT, record.m_strPayment},
                           {ids::IDS_FLD_CURRENCY, record.m_strCurrency},
                           {ids::IDS_FLD_NOTE, record.m_strNote}});
}
