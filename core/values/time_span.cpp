#include "core/values/time_span.h"

#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <limits>

namespace {

constexpr float kMinuteFraction = 0.016666668f; // the float nearest 1/60

const QString& unsetText()
{
    static const QString text = QStringLiteral("--:--");
    return text;
}

} // namespace

CTSpan::CTSpan()
{
    Reset();
}

void CTSpan::Reset()
{
    m_nHours = -1;
    m_nMinutes = -1;
    m_fHours = 0;
    m_strClock = unsetText();
    m_strDecimal = unsetText();
}

void CTSpan::Normalize()
{
    if (m_nHours < 0 || m_nMinutes < 0) {
        m_nHours = -1;
        m_nMinutes = -1;
        return;
    }
    if (m_nMinutes >= 60) {
        const qint64 hours = qint64(m_nHours) + m_nMinutes / 60;
        if (hours > std::numeric_limits<int>::max()) {
            m_nHours = -1;
            m_nMinutes = -1;
            return;
        }
        m_nHours = static_cast<int>(hours);
        m_nMinutes %= 60;
    }
}

void CTSpan::Set(int hours, int minutes)
{
    m_nHours = hours;
    m_nMinutes = minutes;
    Normalize();
    if (!IsSet()) {
        Reset();
        return;
    }
    m_fHours = static_cast<float>(m_nMinutes) * kMinuteFraction + static_cast<float>(m_nHours);
    m_strClock = FormatText(GetResString(ids::IDS_02D_02D_21172), {m_nHours, m_nMinutes});
    m_strDecimal = FormatLocaleHours(m_fHours);
}

CTSpan CTSpan::Subtract(const CTSpan& other) const
{
    CTSpan result;
    if (!IsSet() || !other.IsSet()) {
        return result;
    }
    qint64 minutes = qint64(m_nMinutes) - other.m_nMinutes;
    qint64 hours = qint64(m_nHours) - other.m_nHours;
    if (minutes < 0) {
        minutes += 60;
        hours -= 1;
    }
    if (hours >= 0) {
        result.Set(static_cast<int>(hours), static_cast<int>(minutes));
    }
    return result;
}

bool CTSpan::IsEqualForSort(const CTSpan& other) const
{
    return !IsSet() || !other.IsSet() ||
           (m_nHours == other.m_nHours && m_nMinutes == other.m_nMinutes);
}

bool CTSpan::IsShorter(const CTSpan& other) const
{
    return qint64(m_nHours) * 60 + m_nMinutes < qint64(other.m_nHours) * 60 + other.m_nMinutes;
}

void CTRecordSpans::SetDuration(int hours, int minutes)
{
    m_Duration.Set(hours, minutes);
    UpdateEffective();
}

void CTRecordSpans::SetBreak(int hours, int minutes)
{
    m_Break.Set(hours, minutes);
    UpdateEffective();
}

void CTRecordSpans::UpdateEffective()
{
    if (!m_Duration.IsSet()) {
        m_Effective.Reset();
    } else if (!m_Break.IsSet()) {
        m_Effective = m_Duration;
    } else {
        m_Effective = m_Duration.Subtract(m_Break);
    }
}
