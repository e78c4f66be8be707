#pragma once

#include "core/records/record_id_lists.h"
#include "shell/panes/status_icons.h"

#include <QList>
#include <QString>

class CHourloomDoc;
class CVORec;

/// The records the information bar counts: the checked rows of the record list when it has
/// any, else every visible record.
struct StatsRecords {
    QList<const CVORec*> records;
    bool checkedRows = false;
};

/// The cached records of `checkedIds` (identifiers the document no longer has are left out)
/// when there are identifiers; otherwise the document's visible list.
StatsRecords SelectStatsRecords(const CHourloomDoc& document, const UnivDataRefCol& checkedIds);

/// An amount as the decimal the user typed: a float that is the nearest float to a whole
/// cent counts as that cent, so a sum of many amounts does not gather the float's error.
double AmountAsDecimal(float amount);

/// The count and the per-currency totals of a set of records, as the information bar shows
/// them. Currencies are listed in ascending order of their text; records without a currency
/// come first, without a leading currency text.
class SetStats {
public:
    virtual ~SetStats() = default;
    virtual void Compute(const StatsRecords& selection) = 0;

    QString m_strCount;
    QString m_strTotals;
    int m_nCountIcon = status_icons::kCount;
    int m_nTotalsIcon = status_icons::kTotals;

protected:
    /// The count text and both icons for `selection`.
    void ComputeCount(const StatsRecords& selection);
};

/// Amount sums and effective time per currency of time records.
class TimeSetStats : public SetStats {
public:
    /// `timeDisplayFormat` 0 shows hours as a decimal number, otherwise as "HH:MM".
    explicit TimeSetStats(int timeDisplayFormat)
        : m_timeDisplayFormat(timeDisplayFormat)
    {
    }
    void Compute(const StatsRecords& selection) override;

private:
    int m_timeDisplayFormat;
};

/// Amount sums per currency of expense records.
class ExpSetStats : public SetStats {
public:
    void Compute(const StatsRecords& selection) override;
};
