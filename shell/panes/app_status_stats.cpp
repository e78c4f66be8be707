#include "shell/panes/app_status_stats.h"

#include "core/document/document.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "core/values/time_span.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <cmath>
#include <map>

namespace {

/// Written between the entries of two currencies.
const QString kEntrySeparator = QStringLiteral(" \\ ");

/// The currencies' entries that wrote something, the separator between two of them: an entry
/// with nothing to show leaves no separator of its own behind.
QString joinWrittenEntries(QStringList entries)
{
    entries.removeAll(QString());
    return entries.join(kEntrySeparator);
}

QString formatAmount(double sum)
{
    static LocaleFormatCache format;
    return format.Get().FormatDouble(sum);
}

/// The amount of a record, 0 when it is not set.
double amountOf(float amount)
{
    return amount < 0 ? 0.0 : AmountAsDecimal(amount);
}

/// A currency's amount sum and effective time; the time is kept in minutes and becomes a
/// span (minutes of 60 or more carried into hours) when the totals are written.
struct TimeTotal {
    double sum = 0;
    qint64 minutes = 0;
    bool hasTime = false;

    void AddSpan(const CTSpan& span)
    {
        if (!span.IsSet())
            return;
        minutes += qint64(span.Hours()) * 60 + span.Minutes();
        hasTime = true;
    }
    CTSpan Span() const
    {
        CTSpan span;
        if (hasTime)
            span.Set(static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
        return span;
    }
};

/// Records lie apart in memory and are read once each: they are fetched this many records
/// ahead, so the sums do not wait on each one.
constexpr qsizetype kPrefetchDistance = 8;

void prefetchRecord(const CVORec* record)
{
    const char* bytes = reinterpret_cast<const char*>(record);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 64);
    __builtin_prefetch(bytes + 128);
}

/// Calls `add` with each record of the selection that is of class `type`.
template <class Record, class Add>
void forEachRecord(const StatsRecords& selection, const VORuntimeClass& type, Add add)
{
    const qsizetype count = selection.records.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (i + kPrefetchDistance < count)
            prefetchRecord(selection.records[i + kPrefetchDistance]);
        const CVORec* record = selection.records[i];
        if (record->GetRuntimeClass() == &type)
            add(static_cast<const Record&>(*record));
    }
}

/// Looks up a currency's entry, trying the previous record's first: records of one currency
/// usually come together and share their text.
template <class Total>
Total& entryFor(std::map<QString, Total>& totals, const QString& currency,
                typename std::map<QString, Total>::iterator& last)
{
    if (last != totals.end() &&
        (last->first.constData() == currency.constData() || last->first == currency))
        return last->second;
    last = totals.try_emplace(currency).first;
    return last->second;
}

} // namespace

StatsRecords SelectStatsRecords(const CHourloomDoc& document, const UnivDataRefCol& checkedIds)
{
    StatsRecords selection;
    if (checkedIds.isEmpty()) {
        selection.records = document.GetVisibleRecords();
        return selection;
    }
    selection.checkedRows = true;
    for (const QString& id : checkedIds) {
        if (const CVORec* record = document.FindRecord(id))
            selection.records.append(record);
    }
    return selection;
}

double AmountAsDecimal(float amount)
{
    const double value = amount;
    const double cents = std::round(value * 100.0) / 100.0;
    return static_cast<float>(cents) == amount ? cents : value;
}

void SetStats::ComputeCount(const StatsRecords& selection)
{
    const qint64 count = selection.records.size();
    m_strCount = count > 0 ? FormatText(GetResString(ids::IDS_FMT_21041), {count}) : QString();
    m_nCountIcon = selection.checkedRows ? status_icons::kCheckedCount : status_icons::kCount;
    m_nTotalsIcon = selection.checkedRows ? status_icons::kCheckedTotals : status_icons::kTotals;
}

void TimeSetStats::Compute(const StatsRecords& selection)
{
    ComputeCount(selection);
    std::map<QString, TimeTotal> totals;
    auto last = totals.end();
    forEachRecord<CTRecord>(selection, CTRecord::classCTRecord, [&](const CTRecord& time) {
        TimeTotal& total = entryFor(totals, time.m_strCurrency, last);
        total.sum += amountOf(time.m_fAmount);
        total.AddSpan(time.Spans().Effective());
    });
    const QString& space = GetResString(ids::IDS_SPACE);
    QStringList entries;
    for (const auto& [currency, total] : totals) {
        const CTSpan span = total.Span();
        const double hours = span.IsSet() ? span.DecimalHours() : 0.0;
        QString entry;
        if (!currency.isEmpty() && (total.sum > 0 || hours > 0))
            entry += currency + space;
        if (total.sum > 0)
            entry += formatAmount(total.sum) + space;
        if (hours > 0)
            entry += (m_timeDisplayFormat == 0 ? span.DecimalText() : span.ClockText()) + space;
        entries.append(entry);
    }
    m_strTotals = joinWrittenEntries(entries);
}

void ExpSetStats::Compute(const StatsRecords& selection)
{
    ComputeCount(selection);
    std::map<QString, double> totals;
    auto last = totals.end();
    forEachRecord<CERecord>(selection, CERecord::classCERecord, [&](const CERecord& expense) {
        entryFor(totals, expense.m_strCurrency, last) += amountOf(expense.m_fAmount);
    });
    const QString& space = GetResString(ids::IDS_SPACE);
    QStringList entries;
    for (const auto& [currency, sum] : totals) {
        if (sum > 0)
            entries.append(currency.isEmpty() ? formatAmount(sum)
                                              : currency + space + formatAmount(sum));
    }
    m_strTotals = joinWrittenEntries(entries);
}
