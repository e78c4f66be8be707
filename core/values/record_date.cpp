#include "core/values/record_date.h"

#include "core/values/locale_format.h"
#include "core/values/locale_source.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QHash>

namespace {

/// The display texts of the dates set lately, by date, for the current locale.
class DateTextTable {
public:
    const QString& Get(int month, int day, int year)
    {
        if (m_generation != LocaleInfoGeneration() || m_texts.size() >= kMaxTexts) {
            m_texts.clear();
            m_generation = LocaleInfoGeneration();
        }
        const Key key{month, day, year};
        auto it = m_texts.find(key);
        if (it == m_texts.end()) {
            it = m_texts.insert(key, FormatLocaleDate(month, day, year));
        }
        return *it;
    }

private:
    struct Key {
        int month;
        int day;
        int year;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed)
        {
            return qHashMulti(seed, key.month, key.day, key.year);
        }
    };
    static constexpr qsizetype kMaxTexts = 8192;
    QHash<Key, QString> m_texts;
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
    m_strText.clear();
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
    m_strText = dateTexts().Get(month, day, year);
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
    return m_strText;
}
