#include "core/document/record_comparators.h"

#include "core/document/sort_keys.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/date_time_value.h"
#include "core/values/locale_format.h"
#include "core/values/record_date.h"
#include "core/values/time_span.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace {

using recordsort::FloatOrdinal;
using recordsort::kPrefetchAhead;
using recordsort::Ordinals;
using recordsort::Prefetch;
using recordsort::TextRanks;

/// The records of a sort as their own kind, in working memory.
template <class Record>
using RecordRefs = std::vector<const Record*, workingmemory::Allocator<const Record*>>;

constexpr qint64 kNoInstant = std::numeric_limits<qint64>::min();
constexpr qint64 kSecondsPerDay = 86400;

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

/// The record's day as a Julian day number, or 0 for an unset or impossible date (every real
/// day number is far above 0). Days past their month's end count on into the next month, as a
/// calendar time does.
qint64 dateDay(const CRecordDate& date)
{
    if (!date.IsSet() || date.Month() > 12 || date.Day() > 31) {
        return 0;
    }
    return CDateTimeValue::ToJulianDay(date.Month(), date.Day(), date.Year());
}

/// The record's day at 01:01:01 as seconds of one clock; an unset or impossible date has no
/// instant and sorts before every date.
qint64 dateInstant(const CRecordDate& date)
{
    const qint64 day = dateDay(date);
    return day == 0 ? kNoInstant : day * kSecondsPerDay + 3661;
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

const CLocaleFormat& userLocale()
{
    static LocaleFormatCache format;
    return format.Get();
}

/// Numbers when both texts read as numbers in the user's locale, otherwise texts.
int compareDistances(const QString& a, const QString& b)
{
    const CLocaleFormat& locale = userLocale();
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

// Keys computed once per record for a whole sort. Each column gives every record one integer
// whose order is exactly the column's comparison over those records. Where a column's
// comparison is no total order over them, it gives none, and the sort compares record pairs.

/// Set flags first.
qint64 flagOrdinal(bool flag)
{
    return flag ? 0 : 1;
}

/// A span's minutes in all. None for an unset span, which equals every span, or for minutes
/// outside 0..59, where equal minutes in all need not mean equal spans.
std::optional<qint64> spanOrdinal(const CTSpan& span)
{
    if (!span.IsSet() || span.Minutes() < 0 || span.Minutes() > 59) {
        return std::nullopt;
    }
    return qint64(span.Hours()) * 60 + span.Minutes();
}

template <class Record>
const Record& wholeRecord(const Record& record)
{
    return record;
}

/// Each record's `ordinal` of its `field`; none when one record has none.
template <class Record, class Field, class Ordinal>
std::optional<Ordinals> ordinals(const RecordRefs<Record>& records, Field field, Ordinal ordinal)
{
    Ordinals values(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        if (i + kPrefetchAhead < records.size()) {
            Prefetch(&std::invoke(field, *records[i + kPrefetchAhead]));
        }
        const std::optional<qint64> value = ordinal(std::invoke(field, *records[i]));
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
    }
    return values;
}

/// Distances as numbers when every one reads as a number, as texts when none does. A mix
/// compares some pairs as numbers and others as texts, which no single key can follow.
std::optional<Ordinals> distanceOrdinals(const RecordRefs<CERecord>& records)
{
    const CLocaleFormat& locale = userLocale();
    Ordinals values(records.size());
    size_t numbers = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        float number = 0;
        if (locale.ParseFloat(records[i]->m_strMiles, number) == 1) {
            const std::optional<qint64> value = FloatOrdinal(number);
            if (!value) {
                return std::nullopt;
            }
            values[i] = *value;
            ++numbers;
        }
    }
    if (numbers == records.size()) {
        return values;
    }
    if (numbers == 0) {
        return TextRanks(records, &CERecord::m_strMiles);
    }
    return std::nullopt;
}

template <class Record>
using TextField = QString Record::*;

/// The field of a time column that sorts as plain text; null for other columns.
TextField<CTRecord> timeTextField(quint32 column)
{
    switch (column) {
    case sortcol::kTimeClient:
        return &CTRecord::m_strClient;
    case sortcol::kTimeProject:
        return &CTRecord::m_strProject;
    case sortcol::kTimeSubproject:
        return &CTRecord::m_strSubproject;
    case sortcol::kTimeTask:
        return &CTRecord::m_strTask;
    case sortcol::kTimeCurrency:
        return &CTRecord::m_strCurrency;
    default:
        return nullptr;
    }
}

/// The field of an expense column that sorts as plain text; null for other columns.
TextField<CERecord> expenseTextField(quint32 column)
{
    switch (column) {
    case sortcol::kExpClient:
        return &CERecord::m_strClient;
    case sortcol::kExpProject:
        return &CERecord::m_strProject;
    case sortcol::kExpDescription:
        return &CERecord::m_strDescription;
    case sortcol::kExpPayment:
        return &CERecord::m_strPayment;
    case sortcol::kExpCurrency:
        return &CERecord::m_strCurrency;
    default:
        return nullptr;
    }
}

std::optional<Ordinals> timeColumnOrdinals(const RecordRefs<CTRecord>& records, quint32 column)
{
    if (const TextField<CTRecord> field = timeTextField(column)) {
        return TextRanks(records, field);
    }
    switch (column) {
    case sortcol::kTimeRate:
        return ordinals(records, wholeRecord<CTRecord>, [](const CTRecord& r) {
            float value = 0;
            r.GetRate(value);
            return FloatOrdinal(value);
        });
    case sortcol::kTimeAmount:
        return ordinals(records, wholeRecord<CTRecord>, [](const CTRecord& r) {
            float value = 0;
            r.GetAmount(value);
            return FloatOrdinal(value);
        });
    case sortcol::kTimeBillable:
        return ordinals(records, &CTRecord::m_bBillable, flagOrdinal);
    case sortcol::kTimeBilled:
        return ordinals(records, &CTRecord::m_bBilled, flagOrdinal);
    case sortcol::kDate:
        return ordinals(records, &CTRecord::m_Date, dateDay);
    case sortcol::kDuration:
        return ordinals(
            records, [](const CTRecord& r) -> const CTSpan& { return r.Spans().Duration(); },
            spanOrdinal);
    case sortcol::kEffectiveDuration:
        return ordinals(
            records, [](const CTRecord& r) -> const CTSpan& { return r.Spans().Effective(); },
            spanOrdinal);
    case sortcol::kBreak:
        return ordinals(
            records, [](const CTRecord& r) -> const CTSpan& { return r.Spans().Break(); },
            spanOrdinal);
    case sortcol::kStartTime:
        return ordinals(records, wholeRecord<CTRecord>, [](const CTRecord& r) {
            return timeInstant(r.StartHour(), r.StartMinute(), r.StartPM());
        });
    case sortcol::kEndTime:
        return ordinals(records, wholeRecord<CTRecord>, [](const CTRecord& r) {
            return timeInstant(r.EndHour(), r.EndMinute(), r.EndPM());
        });
    default:
        return Ordinals(records.size(), 0);
    }
}

std::optional<Ordinals> expenseColumnOrdinals(const RecordRefs<CERecord>& records, quint32 column)
{
    if (const TextField<CERecord> field = expenseTextField(column)) {
        return TextRanks(records, field);
    }
    switch (column) {
    case sortcol::kExpAmount:
        return ordinals(records, wholeRecord<CERecord>, [](const CERecord& r) {
            float value = 0;
            r.GetAmount(value);
            return FloatOrdinal(value);
        });
    case sortcol::kExpBillable:
        return ordinals(records, &CERecord::m_bBillable, flagOrdinal);
    case sortcol::kExpBilled:
        return ordinals(records, &CERecord::m_bBilled, flagOrdinal);
    case sortcol::kExpReceipt:
        return ordinals(records, &CERecord::m_bReceipt, flagOrdinal);
    case sortcol::kExpReimbursable:
        return ordinals(records, &CERecord::m_bReimbursable, flagOrdinal);
    case sortcol::kExpReimbursed:
        return ordinals(records, &CERecord::m_bReimbursed, flagOrdinal);
    case sortcol::kDate:
        return ordinals(records, &CERecord::m_Date, dateDay);
    case sortcol::kDistance:
        return distanceOrdinals(records);
    default:
        return Ordinals(records.size(), 0);
    }
}

/// Packs columns into the records' keys, each new column below the ones before it.
class KeyPacker {
public:
    KeyPacker(quint64* keys, qsizetype count)
        : m_keys(keys)
        , m_count(count)
    {
    }

    /// False when the direction is neither 1 nor -1 or the keys would need more than 64 bits.
    bool Add(const Ordinals& values, qint32 direction)
    {
        if (direction != SortOrderSpec::kAscending && direction != SortOrderSpec::kDescending) {
            return false;
        }
        const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
        const quint64 low = quint64(*lowest);
        const quint64 high = quint64(*highest);
        const int width = std::bit_width(high - low);
        if (width == 0) {
            return true;
        }
        if (m_bits + width > 64) {
            return false;
        }
        m_bits += width;
        for (qsizetype i = 0; i < m_count; ++i) {
            const quint64 value = quint64(values[static_cast<size_t>(i)]);
            const quint64 field = direction > 0 ? value - low : high - value;
            m_keys[i] = width == 64 ? field : (m_keys[i] << width) | field;
        }
        return true;
    }

private:
    quint64* m_keys;
    qsizetype m_count;
    int m_bits = 0;
};

/// The keys of a comparator over records of one kind. A key of direction 0 never tells two
/// records apart and is left out. The texts of the keys' text columns are taken in the pass that
/// checks each record's kind: over a large list every pass costs a trip to memory per record, so
/// one pass serves them all.
template <class Record, class ColumnOrdinals, class TextFieldOf>
bool packKeys(const QList<SortOrderSpec>& keys, const CVORec* const* items, quint64* packed,
              qsizetype count, const VORuntimeClass& runtimeClass, ColumnOrdinals columnOrdinals,
              TextFieldOf textFieldOf, recordsort::RecordVisitor* visitor)
{
    std::vector<TextField<Record>> textFields;
    for (const SortOrderSpec& key : keys) {
        const TextField<Record> field = textFieldOf(key.m_nColumnId);
        if (key.m_nDirection != 0 && field &&
            std::find(textFields.begin(), textFields.end(), field) == textFields.end()) {
            textFields.push_back(field);
        }
    }
    std::vector<recordsort::TextRanker> texts;
    texts.reserve(textFields.size());
    for (size_t t = 0; t < textFields.size(); ++t) {
        texts.emplace_back(size_t(count));
    }
    // Where each text field lies in a record, and where the visitor reads, measured on the
    // first one.
    std::vector<std::ptrdiff_t> textOffsets;
    RecordRefs<Record> records(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const Record* record = asRecord<Record>(items[i], runtimeClass);
        if (!record) {
            return false;
        }
        if (i == 0) {
            for (const TextField<Record> field : textFields) {
                textOffsets.push_back(reinterpret_cast<const char*>(&(record->*field)) -
                                      reinterpret_cast<const char*>(record));
            }
            if (visitor) {
                for (const std::ptrdiff_t offset : visitor->ReadOffsets(*record)) {
                    if (std::find(textOffsets.begin(), textOffsets.end(), offset) ==
                        textOffsets.end()) {
                        textOffsets.push_back(offset);
                    }
                }
            }
        }
        if (i + qsizetype(kPrefetchAhead) < count && items[i + qsizetype(kPrefetchAhead)]) {
            const auto* ahead = reinterpret_cast<const char*>(items[i + qsizetype(kPrefetchAhead)]);
            Prefetch(ahead);
            for (const std::ptrdiff_t offset : textOffsets) {
                Prefetch(ahead + offset);
            }
        }
        records[static_cast<size_t>(i)] = record;
        for (size_t t = 0; t < textFields.size(); ++t) {
            texts[t].Add(size_t(i), record->*textFields[t]);
        }
        if (visitor) {
            visitor->Visit(i, *record);
        }
    }
    std::vector<Ordinals> textRanks;
    for (recordsort::TextRanker& ranker : texts) {
        textRanks.push_back(ranker.Ranks());
    }
    std::fill(packed, packed + count, 0);
    KeyPacker packer(packed, count);
    for (const SortOrderSpec& key : keys) {
        if (key.m_nDirection == 0) {
            continue;
        }
        const auto text =
            std::find(textFields.begin(), textFields.end(), textFieldOf(key.m_nColumnId));
        std::optional<Ordinals> computed;
        const Ordinals* values = nullptr;
        if (text != textFields.end()) {
            values = &textRanks[size_t(text - textFields.begin())];
        } else if ((computed = columnOrdinals(records, key.m_nColumnId))) {
            values = &*computed;
        }
        if (!values || !packer.Add(*values, key.m_nDirection)) {
            return false;
        }
    }
    return true;
}

} // namespace

int CEvaluator::CompareText(const QString& a, const QString& b)
{
    // Texts of a loaded table share their storage when equal, and a sort compares many such.
    if (a.constData() == b.constData() && a.size() == b.size()) {
        return 0;
    }
    qsizetype indexA = 0;
    qsizetype indexB = 0;
    while (indexA < a.size() && indexB < b.size()) {
        const char32_t upperA = recordsort::UpperCodePoint(a, indexA);
        const char32_t upperB = recordsort::UpperCodePoint(b, indexB);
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

bool CTRecordComparator::PackKeys(const CVORec* const* records, quint64* keys, qsizetype count,
                                  recordsort::RecordVisitor* visitor) const
{
    return packKeys<CTRecord>(*this, records, keys, count, CTRecord::classCTRecord,
                              timeColumnOrdinals, timeTextField, visitor);
}

bool CERecordComparator::PackKeys(const CVORec* const* records, quint64* keys, qsizetype count,
                                  recordsort::RecordVisitor* visitor) const
{
    return packKeys<CERecord>(*this, records, keys, count, CERecord::classCERecord,
                              expenseColumnOrdinals, expenseTextField, visitor);
}
