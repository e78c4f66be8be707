/*
 * Holds the calculations behind the distance dialog, working on the texts of its controls.
 * InitialStartReading is asked as the dialog opens, Recalculate on every change of a reading, and
 * LastEndReadingAfterOk on accepting. The number that last one returns is kept in the
 * configuration and comes back as lastEndReading at the next opening.
 */
#include "entry/expense/distance_presenter.h"

#include "core/config/app_config.h"
#include "resources/string_ids.h"

#include <limits>

QString DistancePresenter::InitialStartReading(const QString& start, const QString& end,
                                               const QString& distance, bool prefill,
                                               int lastEndReading)
{
    if (!prefill || !start.isEmpty() || !end.isEmpty() || !distance.isEmpty()) {
        return start;
    }
    return lastEndReading != -1 ? QString::number(lastEndReading) : QString();
}

float DistancePresenter::ReadingValue(const QString& text) const
{
    float value = 0;
    // An unreadable start counts 0, so an end reading of 120 alone gives a distance of 120.
    return m_format.ParseFloat(text, value) == 1 ? value : 0.0f;
}

bool DistancePresenter::Recalculate(const QString& start, const QString& end,
                                    QString& distance) const
{
    const float difference = ReadingValue(end) - ReadingValue(start);
    // Written as a negation so that a NaN difference is refused too; `difference <= 0` would let
    // it through.
    if (!(difference > 0)) {
        return false;
    }
    const QString text = m_format.FormatFloat(difference);
    // A distance that already reads as this one stays as it was written ("142" for 142.00):
    // readings shown again as the dialog opens must not change a stored record.
    float current = 0;
    // Both sides are compared as formatted text, so differences beyond the shown decimals do not
    // count as a change.
    if (m_format.ParseFloat(distance, current) == 1 && m_format.FormatFloat(current) == text) {
        return false;
    }
    distance = text;
    return true;
}

int DistancePresenter::LastEndReadingAfterOk(const QString& end, int current)
{
    if (end.isEmpty()) {
        return current;
    }
    // Read as "%d" reads: blanks, a sign, then as many digits as follow.
    const QString text = end.trimmed();
    qsizetype at = 0;
    const bool negative = at < text.size() && text.at(at) == u'-';
    if (at < text.size() && (text.at(at) == u'-' || text.at(at) == u'+')) {
        ++at;
    }
    qint64 value = 0;
    const qsizetype firstDigit = at;
    for (; at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9'; ++at) {
        value = value * 10 + (text.at(at).unicode() - u'0');
        // Checking after each digit stops a long run of digits before it can overflow the 64-bit
        // value.
        if (value > std::numeric_limits<int>::max()) {
            return -1;
        }
    }
    // Reached with no digit by "abc", a lone sign or only blanks; unlike an empty text, these
    // replace the kept reading with -1.
    if (at == firstDigit) {
        return -1;
    }
    return static_cast<int>(negative ? -value : value);
}

quint32 DistancePresenter::UnitLabelId(bool metric)
{
    return metric ? ids::IDS_KM : ids::IDS_MILES_25891;
}

bool DistancePresenter::UsesMetricUnits(const CLocaleFormat& format)
{
    const CHLMAppCfg* config = GetAppCfg();
    return config ? config->IsMetric() : format.IsMetric();
}

QStringList DistancePresenter::RatePath(const QString& client, const QString& project,
                                        const QString& description)
{
    return {client, project, description};
}

QStringList DistancePresenter::DistancePath(const QString& client, const QString& project,
                                            const QString& description, const QString& rate)
{
    // The rate ends the path, so the distance list is looked up for the rate chosen at that
    // moment.
    return {client, project, description, rate};
}
