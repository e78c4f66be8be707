#include "core/values/record_date.h"

#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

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
    m_strText = FormatLocaleDate(month, day, year);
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
