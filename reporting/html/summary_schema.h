#pragma once

// Summary rows: the key texts and the values a record gives for a summary's "Summarize by" and
// "Summarize fields" columns, the merging of rows with equal keys into groups, the column totals
// and the captions of all report columns.

#include "core/document/report_column_ids.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class CERecord;
class CTRecord;

/// One key part of a summary row.
struct SumCmpSchemaItem {
    IdEnum id = IdEnum::Date;
    QString text;
};

/// One value of a summary row. Record values are 32-bit floats; they are held and added in
/// double so that a group or a total of many amounts shows the sum of what each record shows.
struct SumSumSchemaItem {
    IdEnum id = IdEnum::TimeAmount;
    double value = 0.0;
};

/// One column total.
struct MasterSumSchemaItem {
    IdEnum id = IdEnum::TimeAmount;
    double total = 0.0;
};

/// One summary row or group: key parts in the order of the key ids, values in the order of the
/// sum ids.
class SumItem {
public:
    QList<SumCmpSchemaItem> keys;
    QList<SumSumSchemaItem> sums;

    /// True when every key part of this item has a part with the same id and exactly the same
    /// text (letter case counts) in `other`; an item without key parts equals every item.
    bool KeysEqual(const SumItem& other) const;
    /// The first value with that id; false when there is none.
    bool FindSum(double& value, IdEnum id) const;
    void CopyFrom(const SumItem& other) { *this = other; }
};

/// The groups of one summary run, in the order their first rows came in, with the definition's
/// texts.
class SummaryResult {
public:
    QList<SumItem> groups;
    QString Title;
    QString Header;
    QString Footer;

    /// Adds the item's values to the first group whose keys equal it, or appends it as a new
    /// group. False when that group has a value id the item lacks: the values before it were
    /// added.
    bool AddToSummary(const SumItem& item);
    /// What AddToSummary does with the item of key ids `keyIds`, key texts `keyTexts` (one per
    /// id) and the values of `values` (its keys unused) when the group the item before went to
    /// takes it; false, with nothing added, otherwise. Rows sorted by their keys mostly go
    /// there, so most rows are added without being made into an item.
    bool AddToLastGroup(const CReportIdCol& keyIds, const QString* const* keyTexts,
                        const SumItem& values);
    /// AddToLastGroup for key texts given as where their characters lie, taking the item only
    /// when each text is the very characters of the group's text, of the same length: such
    /// texts are equal without a character compared. False, with nothing added, otherwise,
    /// though AddToLastGroup may take the item.
    bool AddToLastGroupSharing(const CReportIdCol& keyIds, const QStringView* keyTexts,
                               const SumItem& values);
    /// Per value position of the first group, the sum over all groups in group order; empty
    /// without groups.
    QList<MasterSumSchemaItem> ComputeTotals() const;

private:
    /// The group the item before went to, when groups are found by their texts and it and the
    /// first group have the key ids `keyIds`; null otherwise.
    SumItem* LastGroupOfKeyIds(const CReportIdCol& keyIds);
    /// The group that takes the item: the first whose keys equal it.
    SumItem* FindGroup(const SumItem& item);
    /// Adds the item's value of each of the group's value ids; false at the first the item
    /// lacks, the values before it added.
    static bool AddSums(SumItem& group, const SumItem& item);
    /// Brings the index of key texts up to the groups held now.
    void UpdateIndex();

    // Every row of a run has the same key ids, so the groups can be found by their key texts
    // alone instead of by comparing each row with every group. The index covers the first
    // `m_indexed` groups; it is used only while all of them have the key ids of the first.
    QHash<QStringList, qsizetype> m_index;
    qsizetype m_indexed = 0;
    bool m_uniformKeys = true;
    /// The group the last item went to.
    qsizetype m_last = 0;
};

/// The row of a time record for the key ids and sum ids, in list order.
SumItem BuildTimeSumItem(const CReportIdCol& keyIds, const CReportIdCol& sumIds,
                         const CTRecord& record);
/// The row of an expense record for the key ids and sum ids, in list order.
SumItem BuildExpenseSumItem(const CReportIdCol& keyIds, const CReportIdCol& sumIds,
                            const CERecord& record);

/// The text a time record shows for a key column; empty for ids that are no time key.
QString TimeKeyText(IdEnum id, const CTRecord& record);
/// The text an expense record shows for a key column; empty for ids that are no expense key.
QString ExpenseKeyText(IdEnum id, const CERecord& record);
/// The text a time record holds for a key column (client, project, subproject, task,
/// currency), read in place; null for the other ids, whose texts are made from values.
const QString* TimeKeyField(IdEnum id, const CTRecord& record);
/// The same for an expense record (client, project, description, payment, currency).
const QString* ExpenseKeyField(IdEnum id, const CERecord& record);
/// Sets the values of `item` to those a time record gives for the sum ids, in list order.
void SetTimeSumValues(SumItem& item, const CReportIdCol& sumIds, const CTRecord& record);
/// The same for an expense record.
void SetExpenseSumValues(SumItem& item, const CReportIdCol& sumIds, const CERecord& record);
/// The number a time record adds to a sum column; 0 for unset values and other ids.
float TimeSumValue(IdEnum id, const CTRecord& record);
/// The number an expense record adds to a sum column; 0 for unset or negative amounts, for a
/// distance that is not one, and for other ids.
float ExpenseSumValue(IdEnum id, const CERecord& record);

/// The heading of a report column: the fixed caption of the 5000 ids (the distance in the unit
/// of the metric setting), else the field's term.
QString GetReportColumnCaption(IdEnum id);
