#include "core/document/record_comparators.h"

#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/date_time_value.h"
#include "core/values/locale_format.h"
#include "core/values/record_date.h"
#include "core/values/time_span.h"

#include <limits>

namespace {

constexpr qint64 kNoInstant = std::numeric_limits<qint64>::min();
constexpr qint64 kSecondsPerDay = 86400;

/// The code point at `index` upper-cased character by character, as the multibyte upper-casing
/// does (one character never becomes two); `index` moves past it.
char32_t upperCodePoint(const QString& text, qsizetype& index)
{
    const char16_t unit = text.at(index++).unicode();
    char32_t codePoint = unit;
    if (QChar::isHighSurrogate(unit) && index < text.size() &&
        QChar::isLowSurrogate(text.at(index).unicode())) {
        codePoint = QChar::surrogateToUcs4(unit, text.at(index++).unicode());
    }
    return QChar::toUpper(codePoint);
}

int compareNumbers(float a, float b)
{
    if (a == b) {
        return 0;
    }
    return a < b ? -1 : 1;
}

/// Set flags sort first.
int compareFlags(bool a, bool b)
{
    if (a && !b) {
        return -1;
    }
    if (!a && b) {
        return 1;
    }
    return 0;
}

/// Unset spans compare equal to everything, so the next key decides.
int compareSpans(const CTSpan& a, const CTSpan& b)
{
    if (a.IsEqualForSort(b)) {
        return 0;
    }
    return a.IsShorter(b) ? -1 : 1;
}

/// The record's day at 01:01:01 as seconds of one clock; an unset or impossible date has no
/// instant and sorts before every date. Days past their month's end count on into the next
/// month, as a calendar time does.
qint64 dateInstant(const CRecordDate& date)
{
    if (!date.IsSet() || date.Month() > 12 || date.Day() > 31) {
        return kNoInstant;
    }
    return CDateTimeValue::ToJulianDay(date.Month(), date.Day(), date.Year()) * kSecondsPerDay +
           3661;
}

/// A 12-hour time of day on one fixed day at second 1. The unset hour (50) counts on past
/// midnight, so an unset time sorts after every set one.
qint64 timeInstant(int hour, int minute, bool pm)
{
    int hour24 = hour;
    if (hour == 12) {
        hour24 = pm ? 12 : 0;
    } else if (pm) {
        hour24 = hour + 12;
    }
    return (qint64(hour24) * 60 + minute) * 60 + 1;
}

int compareDates(const CRecordDate& a, const CRecordDate& b)
{
    return CEvaluator::CompareTime(dateInstant(a), dateInstant(b));
}

/// Numbers when both texts read as numbers in the user's locale, otherwise texts.
int compareDistances(const QString& a, const QString& b)
{
    static LocaleFormatCache format;
    const CLocaleFormat& locale = format.Get();
    float numberA = 0;
    float numberB = 0;
    if (locale.ParseFloat(a, numberA) == 1 && locale.ParseFloat(b, numberB) == 1) {
        return compareNumbers(numberA, numberB);
    }
    return CEvaluator::CompareText(a, b);
}

int compareTimeColumn(const CTRecord& a, const CTRecord& b, quint32 column)
{
    float valueA = 0;
    float valueB = 0;
    switch (column) {
    case sortcol::kTimeClient:
        return CEvaluator::CompareText(a.m_strClient, b.m_strClient);
    case sortcol::kTimeProject:
        return CEvaluator::CompareText(a.m_strProject, b.m_strProject);
    case sortcol::kTimeSubproject:
        return CEvaluator::CompareText(a.m_strSubproject, b.m_strSubproject);
    case sortcol::kTimeTask:
        return CEvaluator::CompareText(a.m_strTask, b.m_strTask);
    case sortcol::kTimeRate:
        a.GetRate(valueA);
        b.GetRate(valueB);
        return compareNumbers(valueA, valueB);
    case sortcol::kTimeCurrency:
        return CEvaluator::CompareText(a.m_strCurrency, b.m_strCurrency);
    case sortcol::kTimeAmount:
        a.GetAmount(valueA);
        b.GetAmount(valueB);
        return compareNumbers(valueA, valueB);
    case sortcol::kTimeBillable:
        return compareFlags(a.m_bBillable, b.m_bBillable);
    case sortcol::kTimeBilled:
        return compareFlags(a.m_bBilled, b.m_bBilled);
    case sortcol::kDate:
        return compareDates(a.m_Date, b.m_Date);
    case sortcol::kDuration:
        return compareSpans(a.Spans().Duration(), b.Spans().Duration());
    case sortcol::kEffectiveDuration:
        return compareSpans(a.Spans().Effective(), b.Spans().Effective());
    case sortcol::kBreak:
        return compareSpans(a.Spans().Break(), b.Spans().Break());
    case sortcol::kStartTime:
        return CEvaluator::CompareTime(timeInstant(a.StartHour(), a.StartMinute(), a.StartPM()),
                                       timeInstant(b.StartHour(), b.StartMinute(), b.StartPM()));
    case sortcol::kEndTime:
        return CEvaluator::CompareTime(timeInstant(a.EndHour(), a.EndMinute(), a.EndPM()),
                                       timeInstant(b.EndHour(), b.EndMinute(), b.EndPM()));
    default:
        return 0;
    }
}

int compareExpenseColumn(const CERecord& a, const CERecord& b, quint32 column)
{
    float valueA = 0;
    float valueB = 0;
    switch (column) {
    case sortcol::kExpClient:
        return CEvaluator::CompareText(a.m_strClient, b.m_strClient);
    case sortcol::kExpProject:
        return CEvaluator::CompareText(a.m_strProject, b.m_strProject);
    case sortcol::kExpDescription:
        return CEvaluator::CompareText(a.m_strDescription, b.m_strDescription);
    case sortcol::kExpPayment:
        return CEvaluator::CompareText(a.m_strPayment, b.m_strPayment);
    case sortcol::kExpCurrency:
        return CEvaluator::CompareText(a.m_strCurrency, b.m_strCurrency);
    case sortcol::kExpAmount:
        a.GetAmount(valueA);
        b.GetAmount(valueB);
        return compareNumbers(valueA, valueB);
    case sortcol::kExpBillable:
        return compareFlags(a.m_bBillable, b.m_bBillable);
    case sortcol::kExpBilled:
        return compareFlags(a.m_bBilled, b.m_bBilled);
    case sortcol::kExpReceipt:
        return compareFlags(a.m_bReceipt, b.m_bReceipt);
    case sortcol::kExpReimbursable:
        return compareFlags(a.m_bReimbursable, b.m_bReimbursable);
    case sortcol::kExpReimbursed:
        return compareFlags(a.m_bReimbursed, b.m_bReimbursed);
    case sortcol::kDate:
        return compareDates(a.m_Date, b.m_Date);
    case sortcol::kDistance:
        return compareDistances(a.m_strMiles, b.m_strMiles);
    default:
        return 0;
    }
}

template <class Record>
const Record* asRecord(const CVORec* record, const VORuntimeClass& runtimeClass)
{
    if (!record || record->GetRuntimeClass() != &runtimeClass) {
        return nullptr;
    }
    return static_cast<const Record*>(record);
}

} // namespace

int CEvaluator::CompareText(const QString& a, const QString& b)
{
    qsizetype indexA = 0;
    qsizetype indexB = 0;
    while (indexA < a.size() && indexB < b.size()) {
        const char32_t upperA = upperCodePoint(a, indexA);
        const char32_t upperB = upperCodePoint(b, indexB);
        if (upperA != upperB) {
            return upperA < upperB ? -1 : 1;
        }
    }
    if (indexA < a.size()) {
        return 1;
    }
    return indexB < b.size() ? -1 : 0;
}

int CEvaluator::CompareTime(qint64 a, qint64 b)
{
    if (a == b) {
        return 0;
    }
    return a < b ? -1 : 1;
}

int CTRecordComparator::Compare(const CVORec* const& a, const CVORec* const& b,
                                const SortOrderSpec& key) const
{
    const CTRecord* recordA = asRecord<CTRecord>(a, CTRecord::classCTRecord);
    const CTRecord* recordB = asRecord<CTRecord>(b, CTRecord::classCTRecord);
    if (!recordA || !recordB) {
        return 0;
    }
    return compareTimeColumn(*recordA, *recordB, key.m_nColumnId) * key.m_nDirection;
}

int CERecordComparator::Compare(const CVORec* const& a, const CVORec* const& b,
                                const SortOrderSpec& key) const
{
    const CERecord* recordA = asRecord<CERecord>(a, CERecord::classCERecord);
    const CERecord* recordB = asRecord<CERecord>(b, CERecord::classCERecord);
    if (!recordA || !recordB) {
        return 0;
    }
    return compareExpenseColumn(*recordA, *recordB, key.m_nColumnId) * key.m_nDirection;
}
