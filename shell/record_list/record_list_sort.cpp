/*
 * Works out the order of records for a list column, as positions and without moving a record.
 * `SortOrder` sends the column id to `sortKind`, which picks out the records of the column's kind,
 * has a key builder turn each into an integer and lets `orderByKeys` sort those integers.
 * `CompareRecords` judges a single pair directly from the values. The two paths share the helpers
 * for dates, times and numbers but have separate column switches, so a rule changed in one must be
 * changed in the other. Values that are invalid or do not read rank below the good ones, and unset
 * spans lead in both directions.
 */
#include "shell/record_list/record_list_sort.h"

#include "core/config/column_set.h"
#include "core/document/record_sort.h"
#include "core/document/sort_keys.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/date_time_value.h"
#include "core/values/locale_format.h"
#include "core/values/record_date.h"
#include "core/values/time_span.h"
#include "shell/record_list/record_list_columns.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <tuple>

namespace listsort {

// Lets ids from the column set be compared with `kNoColumn` directly; the build stops if the two
// constants ever differ.
static_assert(kNoColumn == CColSet::NoColumn);

namespace {

using namespace listcol;
using recordsort::Ordinals;

// Compares rather than subtracts, so distant values cannot overflow. Flags passed in count as 0
// and 1, which puts false before true.
int threeWay(qint64 a, qint64 b)
{
    if (a == b) {
        return 0;
    }
    return a < b ? -1 : 1;
}

// Pairwise comparisons, one record against another.

struct DateParts {
    int year = 0;
    int month = 0;
    int day = 0;
};

// No value means the date has no place in the order. The day is tested against 31 whatever the
// month. The year is expanded here, so the pairwise comparison and the sort keys work with the
// same year.
std::optional<DateParts> dateParts(const CRecordDate& date)
{
    if (date.Month() < 1 || date.Month() > 12 || date.Day() < 1 || date.Day() > 31) {
        return std::nullopt;
    }
    return DateParts{CDateTimeValue::ExpandYear(date.Year()), date.Month(), date.Day()};
}

int compareDateParts(const DateParts& a, const DateParts& b)
{
    if (a.year != b.year) {
        return threeWay(a.year, b.year);
    }
    if (a.month != b.month) {
        return threeWay(a.month, b.month);
    }
    return threeWay(a.day, b.day);
}

// Hours run from 1 to 12, so hour 0 counts as no time at all.
bool isValidTime(const ClockTime& time)
{
    return time.hour >= 1 && time.hour <= 12 && time.minute >= 0 && time.minute <= 59;
}

/// Minutes since midnight of a valid 12-hour time: AM first, 12 o'clock the smallest hour.
int minuteOfDay(const ClockTime& time)
{
    // The remainder turns hour 12 into 0: 12:30 AM gives 30, 12:00 PM gives 720 and 11:59 PM gives
    // 720 + 660 + 59 = 1439.
    return (time.pm ? 720 : 0) + (time.hour % 12) * 60 + time.minute;
}

const CLocaleFormat& userLocale()
{
    // One cache serves all calls, as the format is needed for each number read during a sort.
    static LocaleFormatCache format;
    return format.Get();
}

/// A locale number; NaN never reads, as it has no place in an order.
bool readNumber(const QString& text, float& value)
{
    // `value` may be used only after a true result; when the text reads as NaN, that NaN is left
    // in it.
    return userLocale().ParseFloat(text, value) == 1 && !std::isnan(value);
}

// A NaN would come out greater from either side, which is why `readNumber` turns it away
// beforehand.
int compareFloats(float a, float b)
{
    if (a == b) {
        return 0;
    }
    return a < b ? -1 : 1;
}

/// Unset spans come first whatever the direction; set spans compare by their decimal hours.
int compareSpans(const CTSpan& a, const CTSpan& b, int direction)
{
    // The direction is applied only to two set spans, so the caller must not multiply the result
    // by it again. Two unset spans are equal.
    if (!a.IsSet() || !b.IsSet()) {
        return threeWay(a.IsSet(), b.IsSet());
    }
    return compareFloats(a.DecimalHours(), b.DecimalHours()) * direction;
}

/// Set flags (or present notes) first.
int compareGroups(bool a, bool b)
{
    // Both flags are negated so that a set one becomes the smaller value: set against clear gives
    // -1.
    return threeWay(!a, !b);
}

/// Distances as numbers when both read as numbers; one that does not read comes first, and
/// two that do not read compare as texts.
int compareDistances(const QString& a, const QString& b)
{
    float numberA = 0;
    float numberB = 0;
    const bool readA = readNumber(a, numberA);
    const bool readB = readNumber(b, numberB);
    if (readA && readB) {
        return compareFloats(numberA, numberB);
    }
    // Exactly one reads: "abc" against "12" gives -1 whatever the characters are.
    if (readA != readB) {
        return readA ? 1 : -1;
    }
    return CompareTextNoCase(a, b);
}

// Packs the three stored fields so that the start can go through the same validity test and
// ordering as the end.
ClockTime startTime(const CTRecord& record)
{
    return {record.StartHour(), record.StartMinute(), record.StartPM()};
}

ClockTime endTime(const CTRecord& record)
{
    return {record.EndHour(), record.EndMinute(), record.EndPM()};
}

/// Expense dates compare as dates alone: both get the same valid time.
constexpr ClockTime kNoon{12, 0, true};

/// The comparison of a time column in ascending order; spans are compared apart, as their
/// unset values do not follow the direction.
int compareTimeColumn(const CTRecord& a, const CTRecord& b, int columnId)
{
    // The three span columns end in the default branch and give 0 here; `CompareRecords` handles
    // them before it calls this.
    switch (columnId) {
    case kTimeDate:
        // Records of the same day are ordered by their start time.
        return CompareDateTime(a.m_Date, b.m_Date, startTime(a), startTime(b));
    case kTimeClient:
        return CompareTextNoCase(a.m_strClient, b.m_strClient);
    case kTimeProject:
        return CompareTextNoCase(a.m_strProject, b.m_strProject);
    case kTimeSubproject:
        return CompareTextNoCase(a.m_strSubproject, b.m_strSubproject);
    case kTimeTask:
        return CompareTextNoCase(a.m_strTask, b.m_strTask);
    case kTimeCurrency:
        return CompareTextNoCase(a.m_strCurrency, b.m_strCurrency);
    case kTimeStart:
        return CompareTimes(startTime(a), startTime(b));
    case kTimeEnd:
        return CompareTimes(endTime(a), endTime(b));
    case kTimeRate:
        // Money is compared through its text, so two stored values that show the same text are
        // equal.
        return CompareNumberTexts(a.GetRateText(), b.GetRateText());
    case kTimeAmount:
        return CompareNumberTexts(a.GetAmountText(), b.GetAmountText());
    case kTimeBillable:
        return compareGroups(a.m_bBillable, b.m_bBillable);
    case kTimeBilled:
        return compareGroups(a.m_bBilled, b.m_bBilled);
    case kTimeExported:
        return compareGroups(a.m_bExported, b.m_bExported);
    case kTimeNotes:
        // Only whether a note exists counts, not what it says.
        return compareGroups(!a.m_strNote.isEmpty(), !b.m_strNote.isEmpty());
    default:
        return 0;
    }
}

// Gives the ascending order; the caller applies the direction. An id with no case makes all
// records equal.
int compareExpenseColumn(const CERecord& a, const CERecord& b, int columnId)
{
    switch (columnId) {
    case kExpDate:
        return CompareDateTime(a.m_Date, b.m_Date, kNoon, kNoon);
    case kExpAmount:
        return CompareNumberTexts(a.GetAmountText(), b.GetAmountText());
    case kExpRate:
        return CompareNumberTexts(a.GetMileageRateText(), b.GetMileageRateText());
    case kExpClient:
        return CompareTextNoCase(a.m_strClient, b.m_strClient);
    case kExpProject:
        return CompareTextNoCase(a.m_strProject, b.m_strProject);
    case kExpDescription:
        return CompareTextNoCase(a.m_strDescription, b.m_strDescription);
    case kExpPayment:
        return CompareTextNoCase(a.m_strPayment, b.m_strPayment);
    case kExpCurrency:
        return CompareTextNoCase(a.m_strCurrency, b.m_strCurrency);
    case kExpMiles:
        // Miles are stored as free text, so they need the mixed comparison of numbers and texts.
        return compareDistances(a.m_strMiles, b.m_strMiles);
    case kExpDistance:
        return compareGroups(a.m_bMileage, b.m_bMileage);
    case kExpBillable:
        return compareGroups(a.m_bBillable, b.m_bBillable);
    case kExpBilled:
        return compareGroups(a.m_bBilled, b.m_bBilled);
    case kExpReimbursable:
        return compareGroups(a.m_bReimbursable, b.m_bReimbursable);
    case kExpReimbursed:
        return compareGroups(a.m_bReimbursed, b.m_bReimbursed);
    case kExpReceipt:
        return compareGroups(a.m_bReceipt, b.m_bReceipt);
    case kExpExported:
        return compareGroups(a.m_bExported, b.m_bExported);
    case kExpNotes:
        return compareGroups(!a.m_strNote.isEmpty(), !b.m_strNote.isEmpty());
    default:
        return 0;
    }
}

bool isTimeColumn(int columnId)
{
    return columnId >= CColSet::FirstTimeCol && columnId <= CColSet::LastTimeCol;
}

bool isExpenseColumn(int columnId)
{
    return columnId >= CColSet::FirstExpCol && columnId <= CColSet::LastExpCol;
}

// The argument is never read. Its type alone selects the overload, which lets `asRecord` pass a
// null pointer.
const VORuntimeClass& runtimeClassOf(const CTRecord*)
{
    return CTRecord::classCTRecord;
}

const VORuntimeClass& runtimeClassOf(const CERecord*)
{
    return CERecord::classCERecord;
}

template <class Record>
const Record* asRecord(const CVORec* record)
{
    const VORuntimeClass& wanted = runtimeClassOf(static_cast<const Record*>(nullptr));
    // Class objects are compared by address, so the record must report exactly the wanted class.
    // That test is what permits the `static_cast` below; null and other kinds give null.
    if (!record || record->GetRuntimeClass() != &wanted) {
        return nullptr;
    }
    return static_cast<const Record*>(record);
}

// Keys for a whole sort: every record gets one integer in ascending order of its column, and
// optionally a mark that puts it ahead whatever the direction (an unset span). The sort then
// orders numbers; equal keys keep their input order.

/// A record whose value does not count (an invalid date or time, a number that does not
/// read): below every value of its column.
constexpr qint64 kBottom = std::numeric_limits<qint64>::min();

struct ColumnKeys {
    // `values[i]` belongs to the record at position i of the vector the keys were made from.
    Ordinals values;
    std::vector<char> leading; ///< empty, or 1 for each record that comes first in both directions
};

// Calls `ordinal` once per record, in input order, and leaves `leading` empty, meaning that no
// record is put ahead.
template <class Record, class Ordinal>
ColumnKeys keysOf(const std::vector<const Record*>& records, Ordinal ordinal)
{
    ColumnKeys keys;
    keys.values.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        // Asks for a record some steps ahead so its memory is on the way when the loop reaches it;
        // the test keeps the index inside the vector.
        if (i + recordsort::kPrefetchAhead < records.size()) {
            recordsort::Prefetch(records[i + recordsort::kPrefetchAhead]);
        }
        keys.values[i] = ordinal(*records[i]);
    }
    return keys;
}

// Replaces each text by its rank among the column's texts, so the later sort compares integers,
// not strings.
template <class Record, class Field>
ColumnKeys textKeys(const std::vector<const Record*>& records, Field field)
{
    return {recordsort::TextRanks(records, field), {}};
}

/// A date with a time of day as one number in `CompareDateTime`'s order.
qint64 dateTimeOrdinal(const CRecordDate& date, const ClockTime& time)
{
    const std::optional<DateParts> parts = dateParts(date);
    if (!parts) {
        return kBottom;
    }
    // The factors 13 and 32 exceed the largest month and day, so a smaller part never carries into
    // the next. An expanded year of 2024 with month 3 and day 5 gives (2024 * 13 + 3) * 32 + 5 =
    // 842085.
    const qint64 day = (qint64(parts->year) * 13 + parts->month) * 32 + parts->day;
    // A valid time takes 1 to 1440 and an invalid one 0, so a record without a valid time precedes
    // the others of its day. The factor 1441 below leaves room for exactly these values: 9:30 AM
    // adds 571.
    const qint64 timed = isValidTime(time) ? 1 + minuteOfDay(time) : 0;
    return day * (1 + 24 * 60) + timed;
}

qint64 timeOrdinal(const ClockTime& time)
{
    // Midnight is 0, so an invalid time needs a value below it.
    return isValidTime(time) ? minuteOfDay(time) : kBottom;
}

qint64 groupOrdinal(bool set)
{
    // Set flags get the smaller key, matching `compareGroups`.
    return set ? 0 : 1;
}

/// Money values as the numbers their texts read as. The text depends on the stored value
/// alone, so it is made and read once per distinct value.
template <class Record>
ColumnKeys moneyKeys(const std::vector<const Record*>& records, float Record::*field,
                     QString (Record::*text)() const)
{
    // The key is the bit pattern, not the float: a NaN never equals itself, so its entry would not
    // be found again.
    QHash<quint32, qint64> ordinalOfValue;
    return keysOf(records, [&](const Record& record) {
        const quint32 bits = std::bit_cast<quint32>(record.*field);
        auto found = ordinalOfValue.constFind(bits);
        if (found == ordinalOfValue.constEnd()) {
            float number = 0;
            // The text is read back instead of using the stored value, so values shown alike get
            // equal keys, as in `CompareNumberTexts`.
            const bool read = readNumber((record.*text)(), number);
            found = ordinalOfValue.insert(
                bits, read ? recordsort::FloatOrdinal(number).value_or(kBottom) : kBottom);
        }
        return *found;
    });
}

template <class Span>
ColumnKeys spanKeys(const std::vector<const CTRecord*>& records, Span span)
{
    ColumnKeys keys = keysOf(records, [&span](const CTRecord& record) {
        return recordsort::FloatOrdinal(span(record).DecimalHours()).value_or(kBottom);
    });
    // Sized like the values, since `orderByKeys` indexes both by the same position. The mark is
    // kept apart from the value because it must not turn round with the direction.
    keys.leading.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        keys.leading[i] = span(*records[i]).IsSet() ? 0 : 1;
    }
    return keys;
}

/// Distances that read as numbers above those that do not, which are ordered as texts.
ColumnKeys distanceKeys(const std::vector<const CERecord*>& records)
{
    // The first pass gives `kBottom` to distances that do not read; the rest of the method
    // replaces those keys.
    ColumnKeys keys = keysOf(records, [](const CERecord& record) {
        float number = 0;
        return readNumber(record.m_strMiles, number)
                   ? recordsort::FloatOrdinal(number).value_or(kBottom)
                   : kBottom;
    });
    std::vector<const CERecord*> texts;
    std::optional<qint64> lowestNumber;
    for (size_t i = 0; i < records.size(); ++i) {
        // The unread records are collected in record order, and the last loop relies on that to
        // hand the ranks back.
        if (keys.values[i] == kBottom) {
            texts.push_back(records[i]);
        } else {
            lowestNumber = std::min(lowestNumber.value_or(keys.values[i]), keys.values[i]);
        }
    }
    const Ordinals ranks = recordsort::TextRanks(texts, &CERecord::m_strMiles);
    // One more than the highest rank, or 0 when all distances read. With ranks {1, 0} and a lowest
    // number key of 100, the offset is 98 and the texts get 99 and 98. Without numbers the offset
    // is 0 and the ranks stand as they are.
    const qint64 rankCount = ranks.empty() ? 0 : *std::max_element(ranks.begin(), ranks.end()) + 1;
    // The texts' ranks just below the lowest number.
    const qint64 offset = lowestNumber.value_or(rankCount) - rankCount;
    size_t next = 0;
    for (qint64& value : keys.values) {
        // `next` advances only on unread distances, so each gets the rank of its own text.
        if (value == kBottom) {
            value = offset + ranks[next++];
        }
    }
    return keys;
}

// Must give the order of `compareTimeColumn`, and of `compareSpans` for the three span columns, or
// a sort and a pairwise comparison would disagree.
ColumnKeys timeColumnKeys(const std::vector<const CTRecord*>& records, int columnId)
{
    switch (columnId) {
    case kTimeDate:
        return keysOf(records,
                      [](const CTRecord& r) { return dateTimeOrdinal(r.m_Date, startTime(r)); });
    case kTimeDuration:
        // The lambda names its return type because it would otherwise return a copy of the span
        // for each record.
        return spanKeys(records,
                        [](const CTRecord& r) -> const CTSpan& { return r.Spans().Duration(); });
    case kTimeEffective:
        return spanKeys(records,
                        [](const CTRecord& r) -> const CTSpan& { return r.Spans().Effective(); });
    case kTimeBreak:
        return spanKeys(records,
                        [](const CTRecord& r) -> const CTSpan& { return r.Spans().Break(); });
    case kTimeClient:
        return textKeys(records, &CTRecord::m_strClient);
    case kTimeProject:
        return textKeys(records, &CTRecord::m_strProject);
    case kTimeSubproject:
        return textKeys(records, &CTRecord::m_strSubproject);
    case kTimeTask:
        return textKeys(records, &CTRecord::m_strTask);
    case kTimeCurrency:
        return textKeys(records, &CTRecord::m_strCurrency);
    case kTimeStart:
        return keysOf(records, [](const CTRecord& r) { return timeOrdinal(startTime(r)); });
    case kTimeEnd:
        return keysOf(records, [](const CTRecord& r) { return timeOrdinal(endTime(r)); });
    case kTimeRate:
        // The field and the getter must belong together: the field's bits are the cache key for
        // the text the getter makes.
        return moneyKeys(records, &CTRecord::m_fRate, &CTRecord::GetRateText);
    case kTimeAmount:
        return moneyKeys(records, &CTRecord::m_fAmount, &CTRecord::GetAmountText);
    case kTimeBillable:
        return keysOf(records, [](const CTRecord& r) { return groupOrdinal(r.m_bBillable); });
    case kTimeBilled:
        return keysOf(records, [](const CTRecord& r) { return groupOrdinal(r.m_bBilled); });
    case kTimeExported:
        return keysOf(records, [](const CTRecord& r) { return groupOrdinal(r.m_bExported); });
    case kTimeNotes:
        return keysOf(records,
                      [](const CTRecord& r) { return groupOrdinal(!r.m_strNote.isEmpty()); });
    default:
        // Equal keys for all, so an id without a case leaves the records in input order.
        return {Ordinals(records.size(), 0), {}};
    }
}

// The counterpart of `compareExpenseColumn`; a column added to one switch belongs in the other
// too.
ColumnKeys expenseColumnKeys(const std::vector<const CERecord*>& records, int columnId)
{
    switch (columnId) {
    case kExpDate:
        // The same valid time for each record adds the same amount to each key, so only the date
        // decides.
        return keysOf(records, [](const CERecord& r) { return dateTimeOrdinal(r.m_Date, kNoon); });
    case kExpAmount:
        return moneyKeys(records, &CERecord::m_fAmount, &CERecord::GetAmountText);
    case kExpRate:
        return moneyKeys(records, &CERecord::m_fMileageRate, &CERecord::GetMileageRateText);
    case kExpClient:
        return textKeys(records, &CERecord::m_strClient);
    case kExpProject:
        return textKeys(records, &CERecord::m_strProject);
    case kExpDescription:
        return textKeys(records, &CERecord::m_strDescription);
    case kExpPayment:
        return textKeys(records, &CERecord::m_strPayment);
    case kExpCurrency:
        return textKeys(records, &CERecord::m_strCurrency);
    case kExpMiles:
        return distanceKeys(records);
    case kExpDistance:
        return keysOf(records, [](const CERecord& r) { return groupOrdinal(r.m_bMileage); });
    case kExpBillable:
        return keysOf(records, [](const CERecord& r) { return groupOrdinal(r.m_bBillable); });
    case kExpBilled:
        return keysOf(records, [](const CERecord& r) { return groupOrdinal(r.m_bBilled); });
    case kExpReimbursable:
        return keysOf(records, [](const CERecord& r) { return groupOrdinal(r.m_bReimbursable); });
    case kExpReimbursed:
        return keysOf(records, [](const CERecord& r) { return groupOrdinal(r.m_bReimbursed); });
    case kExpReceipt:
        return keysOf(records, [](const CERecord& r) { return groupOrdinal(r.m_bReceipt); });
    case kExpExported:
        return keysOf(records, [](const CERecord& r) { return groupOrdinal(r.m_bExported); });
    case kExpNotes:
        return keysOf(records,
                      [](const CERecord& r) { return groupOrdinal(!r.m_strNote.isEmpty()); });
    default:
        // Still one key per record, as the result of the sort is sized by the number of keys.
        return {Ordinals(records.size(), 0), {}};
    }
}

/// Moves the values that do not count just below the lowest value that does, so the keys
/// span no more than the column's values need.
void liftBottom(Ordinals& values)
{
    // `kBottom` is the smallest 64-bit integer; left in place, it would stretch the key range so
    // far that the packed sort below could not be used.
    std::optional<qint64> lowest;
    for (const qint64 value : values) {
        if (value != kBottom) {
            lowest = std::min(lowest.value_or(value), value);
        }
    }
    // {kBottom, 500, 502} becomes {499, 500, 502}. The subtraction cannot overflow, since the
    // lowest counted value is above the smallest integer. When no value counts, all become 0.
    const qint64 floor = lowest ? *lowest - 1 : 0;
    for (qint64& value : values) {
        value = value == kBottom ? floor : value;
    }
}

/// The positions 0..n-1 ordered by their keys (leading ones first, then the values in the
/// direction), equal keys in position order.
std::vector<int> orderByKeys(ColumnKeys keys, bool ascending)
{
    // The keys were taken by value, so they can be changed here without touching the caller's.
    Ordinals& values = keys.values;
    const size_t count = values.size();
    std::vector<int> order(count);
    // Returns before the lowest value is read and before `count - 1` is formed, neither of which
    // works for an empty list.
    if (count == 0) {
        return order;
    }
    liftBottom(values);
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    // Unsigned arithmetic gives the right distance even from a negative low to a positive high,
    // where signed subtraction could overflow.
    const quint64 low = quint64(*lowest);
    const quint64 high = quint64(*highest);
    // Bits needed for the widest distance; 0 when all values are equal.
    const int valueBits = std::bit_width(high - low);
    const int indexBits = std::bit_width(quint64(count - 1));
    const auto directed = [&](size_t i) {
        const quint64 value = quint64(values[i]);
        // The distance is taken from the low end or from the high end, so it is never negative.
        // The direction turns the value and not the finished order, so ties keep their input order
        // when descending too.
        return ascending ? value - low : high - value;
    };
    const auto trailing = [&](size_t i) {
        // 0 for a leading record and 1 for the others; as the topmost part of the key it outweighs
        // any value.
        return quint64(keys.leading.empty() || !keys.leading[i] ? 1 : 0);
    };
    // The leading bit, value and position must fit one 64-bit word. The test also keeps each shift
    // below 64, where it would be undefined.
    if (1 + valueBits + indexBits <= 64) {
        std::vector<quint64> packed(count);
        for (size_t i = 0; i < count; ++i) {
            // Values {5, 7, 5} ascending need 2 value bits and 2 index bits and pack to 16, 25 and
            // 18. Sorted they are 16, 18, 25, whose low two bits give the order 0, 2, 1.
            packed[i] = (trailing(i) << (valueBits + indexBits)) | (directed(i) << indexBits) | i;
        }
        std::sort(packed.begin(), packed.end());
        // The low bits hold the position, which is all that is needed once the words are sorted.
        const quint64 indexMask = (quint64(1) << indexBits) - 1;
        for (size_t i = 0; i < count; ++i) {
            order[i] = int(packed[i] & indexMask);
        }
        return order;
    }
    // Used when the parts do not fit one word: the same three parts, compared one after another.
    struct Key {
        quint64 trailing;
        quint64 value;
        int index;
        bool operator<(const Key& other) const
        {
            // The index comes last and differs for each key, so no two keys are equal and
            // `std::sort`, which is not stable, still gives a fixed order.
            return std::tie(trailing, value, index) <
                   std::tie(other.trailing, other.value, other.index);
        }
    };
    std::vector<Key> sorted(count);
    for (size_t i = 0; i < count; ++i) {
        sorted[i] = {trailing(i), directed(i), int(i)};
    }
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < count; ++i) {
        order[i] = sorted[i].index;
    }
    return order;
}

/// The records of the column's kind sorted, after the others in their input order.
template <class Record, class KeysOf>
std::vector<int> sortKind(const std::vector<const CVORec*>& records, bool ascending,
                          KeysOf keysOfRecords)
{
    std::vector<int> order;
    order.reserve(records.size());
    // `positions[k]` is the input position of `typed[k]`, so the two must be filled together.
    std::vector<const Record*> typed;
    std::vector<int> positions;
    typed.reserve(records.size());
    positions.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        // The input may hold null pointers, so the entry ahead is tested before it is prefetched.
        if (i + recordsort::kPrefetchAhead < records.size() &&
            records[i + recordsort::kPrefetchAhead]) {
            recordsort::Prefetch(records[i + recordsort::kPrefetchAhead]);
        }
        if (const Record* record = asRecord<Record>(records[i])) {
            typed.push_back(record);
            positions.push_back(int(i));
        } else {
            // Null entries and records of the other kind go straight into the result, ahead of the
            // sorted ones in either direction.
            order.push_back(int(i));
        }
    }
    // `orderByKeys` counts within `typed`, so its answers are turned back into input positions.
    // For a time record, an expense and an earlier time record, a time column gives `positions`
    // {0, 2} and the order {1, 2, 0}.
    for (const int index : orderByKeys(keysOfRecords(typed), ascending)) {
        order.push_back(positions[size_t(index)]);
    }
    return order;
}

} // namespace

int HeaderClickDirection(int columnId, int savedColumn, int savedDirection)
{
    // A click on another column starts ascending (1); a click on the saved column turns its
    // direction round, with any nonzero saved value counting as ascending.
    return columnId != savedColumn || savedDirection == 0 ? 1 : 0;
}

// Keeps the saved column only if it converts to an id of the wanted kind and is visible. Otherwise
// the first column of the display order is taken, or `kNoColumn` when that order is empty.
int SavedSortColumn(const CColSet& columns, bool expense, int savedColumn)
{
    const int inRange =
        expense ? CColSet::ToExpenseColId(savedColumn) : CColSet::ToTimeColId(savedColumn);
    // The id is tested first, so `GetColumn` is not asked about `kNoColumn`.
    if (inRange != kNoColumn && columns.GetColumn(inRange).visible) {
        return inRange;
    }
    const QList<int>& order = expense ? columns.ExpenseOrder() : columns.TimeOrder();
    return order.isEmpty() ? kNoColumn : order.first();
}

int CompareDateTime(const CRecordDate& dateA, const CRecordDate& dateB, const ClockTime& timeA,
                    const ClockTime& timeB)
{
    const std::optional<DateParts> a = dateParts(dateA);
    const std::optional<DateParts> b = dateParts(dateB);
    // An invalid date comes before a valid one and two invalid dates are equal, whatever the times
    // say.
    if (!a || !b) {
        return threeWay(a.has_value(), b.has_value());
    }
    const int dates = compareDateParts(*a, *b);
    const bool validA = isValidTime(timeA);
    const bool validB = isValidTime(timeB);
    if (validA && validB) {
        return dates != 0 ? dates : threeWay(minuteOfDay(timeA), minuteOfDay(timeB));
    }
    // Only the first has a valid time, so on equal dates it comes second: the same day with 9:00
    // AM against no time gives 1. The next branch is the mirror case.
    if (validA) {
        return dates < 0 ? -1 : 1;
    }
    if (validB) {
        return dates > 0 ? 1 : -1;
    }
    return dates;
}

int CompareTextNoCase(const QString& a, const QString& b)
{
    return CEvaluator::CompareText(a, b);
}

int CompareNumberTexts(const QString& a, const QString& b)
{
    float numberA = 0;
    float numberB = 0;
    const bool readA = readNumber(a, numberA);
    const bool readB = readNumber(b, numberB);
    // A text that does not read comes first, and two such texts are equal; unlike distances, they
    // are not compared as texts.
    if (!readA || !readB) {
        return threeWay(readA, readB);
    }
    return compareFloats(numberA, numberB);
}

int CompareTimes(const ClockTime& a, const ClockTime& b)
{
    const bool validA = isValidTime(a);
    const bool validB = isValidTime(b);
    // An invalid time comes before any valid one, midnight included, and two invalid times are
    // equal.
    if (!validA || !validB) {
        return threeWay(validA, validB);
    }
    return threeWay(minuteOfDay(a), minuteOfDay(b));
}

// Gives 0 when either record is null or not of the column's kind, and for an id outside both
// ranges. That 0 does not place mixed kinds in a list; `SortOrder` does so by putting the other
// kind first.
int CompareRecords(const CVORec* a, const CVORec* b, int columnId, bool ascending)
{
    const int direction = ascending ? 1 : -1;
    if (isTimeColumn(columnId)) {
        const CTRecord* timeA = asRecord<CTRecord>(a);
        const CTRecord* timeB = asRecord<CTRecord>(b);
        if (!timeA || !timeB) {
            return 0;
        }
        switch (columnId) {
        case kTimeDuration:
            // Spans take the direction as an argument, because multiplying the result would move
            // unset spans to the end of a descending order.
            return compareSpans(timeA->Spans().Duration(), timeB->Spans().Duration(), direction);
        case kTimeEffective:
            return compareSpans(timeA->Spans().Effective(), timeB->Spans().Effective(), direction);
        case kTimeBreak:
            return compareSpans(timeA->Spans().Break(), timeB->Spans().Break(), direction);
        default:
            return compareTimeColumn(*timeA, *timeB, columnId) * direction;
        }
    }
    if (isExpenseColumn(columnId)) {
        const CERecord* expenseA = asRecord<CERecord>(a);
        const CERecord* expenseB = asRecord<CERecord>(b);
        if (!expenseA || !expenseB) {
            return 0;
        }
        return compareExpenseColumn(*expenseA, *expenseB, columnId) * direction;
    }
    return 0;
}

// Entry n of the result is the input position of the record that belongs at place n, so each
// position occurs once. The direction acts on the keys, so a descending order is not simply the
// ascending one reversed: ties stay in input order.
std::vector<int> SortOrder(const std::vector<const CVORec*>& records, int columnId, bool ascending)
{
    if (isTimeColumn(columnId)) {
        return sortKind<CTRecord>(records, ascending,
                                  [columnId](const std::vector<const CTRecord*>& typed) {
                                      return timeColumnKeys(typed, columnId);
                                  });
    }
    if (isExpenseColumn(columnId)) {
        return sortKind<CERecord>(records, ascending,
                                  [columnId](const std::vector<const CERecord*>& typed) {
                                      return expenseColumnKeys(typed, columnId);
                                  });
    }
    // An id of neither kind leaves the order as it is: 0, 1, 2 and so on.
    std::vector<int> order(records.size());
    std::iota(order.begin(), order.end(), 0);
    return order;
}

} // namespace listsort
