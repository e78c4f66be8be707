/*
 * Holds spans as hours and minutes and derives their decimal value and texts on request. `Set`
 * puts both numbers through `Normalize`, so a span is either wholly unset or has minutes from 0 to
 * 59, which the text table's key relies on. The texts come from one table shared by all spans and
 * rebuilt when the locale generation changes. `CTRecordSpans` recomputes its effective span after
 * each change of duration or break.
 */
#include "core/values/time_span.h"

#include "core/values/locale_source.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QHash>

#include <limits>

namespace {

constexpr float kMinuteFraction = 0.016666668f; // the float nearest 1/60

const QString& unsetText()
{
    static const QString text = QStringLiteral("--:--");
    return text;
}

/// The two texts of each distinct span, made once per locale. Spans of lists and reports
/// repeat (a few hundred distinct durations among many thousand records), so they share
/// one text instead of formatting it for each record.
class SpanTextTable {
public:
    struct Texts {
        QString clock;
        QString decimal;
    };

    // The returned reference holds only until the next call, which may clear or grow the table or
    // overwrite `m_scratch`; `ClockText` and `DecimalText` copy their text out at once.
    const Texts& Get(int hours, int minutes, float decimalHours)
    {
        // A full table is emptied as a whole, which bounds its memory without tracking the age of
        // entries.
        if (m_generation != LocaleInfoGeneration() || m_texts.size() >= kMaxTexts) {
            m_texts.clear();
            m_generation = LocaleInfoGeneration();
        }
        // Minutes below 60 fit in the low six bits, so distinct spans get distinct keys: 2:05
        // gives 2 * 64 + 5 = 133. The decimal hours follow from the same two numbers and need no
        // place in the key.
        const qint64 key = (qint64(hours) << 6) | minutes;
        auto it = m_texts.find(key);
        if (it == m_texts.end()) {
            const QString& format = GetResString(ids::IDS_02D_02D_21172);
            Texts texts{FormatText(format, {hours, minutes}), FormatLocaleHours(decimalHours)};
            if (format.isEmpty()) {
                // Without the string table there is nothing worth keeping yet.
                m_scratch = std::move(texts);
                return m_scratch;
            }
            it = m_texts.insert(key, std::move(texts));
        }
        return *it;
    }

private:
    static constexpr qsizetype kMaxTexts = 8192;
    QHash<qint64, Texts> m_texts;
    Texts m_scratch;
    quint64 m_generation = 0;
};

SpanTextTable& spanTexts()
{
    static SpanTextTable table;
    return table;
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
}

void CTSpan::Normalize()
{
    // One negative part unsets both, so no span stays half set.
    if (m_nHours < 0 || m_nMinutes < 0) {
        m_nHours = -1;
        m_nMinutes = -1;
        return;
    }
    if (m_nMinutes >= 60) {
        // Added in 64 bits because the carry may pass the int range; such a span becomes unset. 1
        // hour 135 minutes becomes 3:15.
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
    }
}

float CTSpan::DecimalHours() const
{
    if (!IsSet()) {
        return 0;
    }
    return static_cast<float>(m_nMinutes) * kMinuteFraction + static_cast<float>(m_nHours);
}

QString CTSpan::ClockText() const
{
    return IsSet() ? spanTexts().Get(m_nHours, m_nMinutes, DecimalHours()).clock : unsetText();
}

QString CTSpan::DecimalText() const
{
    return IsSet() ? spanTexts().Get(m_nHours, m_nMinutes, DecimalHours()).decimal : unsetText();
}

CTSpan CTSpan::Subtract(const CTSpan& other) const
{
    CTSpan result;
    if (!IsSet() || !other.IsSet()) {
        return result;
    }
    qint64 minutes = qint64(m_nMinutes) - other.m_nMinutes;
    qint64 hours = qint64(m_nHours) - other.m_nHours;
    // Borrows an hour: 2:10 minus 0:45 gives -35 minutes, then 25, and the hours drop from 2 to 1.
    // For 0:30 minus 0:45 the hours reach -1 and the result stays unset.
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
    // An unset span counts as -61 minutes and so is shorter than every set one.
    return qint64(m_nHours) * 60 + m_nMinutes < qint64(other.m_nHours) * 60 + other.m_nMinutes;
}

void CTRecordSpans::SetDuration(int hours, int minutes)
{
    m_Duration.Set(hours, minutes);
    // Recomputing in both setters lets duration and break be set in either order; 8:00 with a
    // break of 0:30 gives 7:30.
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
