#pragma once

#include "core/values/locale_format.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

/// The rules of the distance dialog, apart from its window: which start reading it offers, how
/// the readings give the distance, and what the end reading leaves for the next distance.
class DistancePresenter {
public:
    explicit DistancePresenter(const CLocaleFormat& format)
        : m_format(format)
    {
    }

    /// The start reading shown when the dialog opens. With `prefill` on, a new distance (both
    /// readings and the distance empty) starts from the last end reading `lastEndReading`
    /// ("%d"; nothing when it is -1); otherwise the record's own start reading. A distance
    /// given without readings gets none: OK on it must leave the record as it was.
    static QString InitialStartReading(const QString& start, const QString& end,
                                       const QString& distance, bool prefill, int lastEndReading);

    /// The distance the two readings give: true, and `distance` := end - start in the locale's
    /// form, when the difference is above 0. A reading that does not read as a number counts 0;
    /// a difference of 0 or less, or a `distance` that already reads as the difference in the
    /// locale's decimals, leaves `distance` alone and gives false.
    bool Recalculate(const QString& start, const QString& end, QString& distance) const;

    /// The last end reading to keep after OK: `current` when the end reading is empty, else the
    /// whole number it begins with ("45262.5" gives 45262), or -1 when it does not begin with
    /// one or the number does not fit.
    static int LastEndReadingAfterOk(const QString& end, int current);

    /// The string-table id of the unit label: "Km" when metric, else "Miles".
    static quint32 UnitLabelId(bool metric);
    /// Whether the user's distances are in kilometres: the configuration's choice, or that of
    /// `format` without a configuration.
    static bool UsesMetricUnits(const CLocaleFormat& format);

    /// The values chosen above the rate and the distance in the expense dependency tree.
    static QStringList RatePath(const QString& client, const QString& project,
                                const QString& description);
    static QStringList DistancePath(const QString& client, const QString& project,
                                    const QString& description, const QString& rate);

private:
    float ReadingValue(const QString& text) const;

    CLocaleFormat m_format;
};
