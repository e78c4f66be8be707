#include "core/values/record_date.h"

#include "core/values/locale_format.h"
#include "core/values/locale_source.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QHashFunctions>

#include <unordered_map>
#include <vector>

namespace {

/// The display texts of the dates set, for the current locale. Each text is kept for the
/// program's life where it was first made (a node of `m_kept`), so records hold it by address;
/// a direct-mapped table by day number in front of it lets a load of records find its dates'
/// texts with one comparison.
class DateTextTable {
public:
    const QString& Get(int month, int day, int year)
    {
        const quint64 generation = LocaleInfoGeneration();
        if (m_entries.empty() || m_generation != generation) {
            m_entries.assign(kEntries, Entry{});
            m_generation = generation;
        }
        const quint64 dayNumber =
            quint64(quint32(year)) * 372 + quint64(quint32(month)) * 31 + quint64(quint32(day));
        Entry& entry = m_entries[size_t(dayNumber % kEntries)];
        if (!entry.text || entry.month != month || entry.day != day || entry.year != year) {
            entry = Entry{month, day, year, &Kept(month, day, year)};
        }
        return *entry.text;
    }

private:
    struct Entry {
        int month = 0;
        int day = 0;
        int year = 0;
        const QString* text = nullptr; ///< null: no date yet
    };
    /// A date of one locale generation.
    struct Key {
        quint64 generation;
        int month;
        int day;
        int year;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const
        {
            return qHashMulti(0, key.generation, key.month, key.day, key.year);
        }
    };

    const QString& Kept(int month, int day, int year)
    {
        const auto [at, added] = m_kept.try_emplace(Key{m_generation, month, day, year});
        if (added) {
            at->second = FormatLocaleDate(month, day, year);
        }
        return at->second;
    }

    static constexpr size_t kEntries = 4096;
    std::vector<Entry> m_entries;
    std::unordered_map<Key, QString, KeyHash> m_kept;
    quint64 m_generation = 0;
};

DateTextTable& dateTexts()
{
    static DateTextTable table;
    return table;
}

} // namespace

void CRecordDate::Reset()
{
    m_nMonth = -1;
    m_nDay = -1;
    m_nYear = -1;
    m_text = &NoText();
}

const QString& CRecordDate::NoText()
{
    static const QString empty;
    return empty;
}

void CRecordDate::Set(int month, int day, int year)
{
    if (month < 1 || day < 1 || year < 1) {
        Reset();
        return;
    }
    m_nMonth = month;
    m_nDay = day;
    m_nYear = year;
    m_text = &dateTexts().Get(month, day, year);
}

QString CRecordDate::FormatText(int flags) const
{
    const int shortYear = m_nYear % 100;
    if (flags & MonthDayYear) {
        const QChar slash(u'/');
        return ::FormatText(
            GetResString(ids::IDS_02D_C_02D_C_02D),
            {m_nMonth, slash, m_nDay, slash, (flags & ShortYear) ? shortYear : m_nYear});
    }
    if (flags & ShortYear) {
        static LocaleFormatCache format;
        return format.Get().FormatDate(m_nMonth, m_nDay, shortYear);
    }
    return *m_text;
}
