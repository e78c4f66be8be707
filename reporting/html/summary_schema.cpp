/*
 * Turns time and expense records into summary rows, merges rows with equal keys into groups and
 * adds the groups up into totals. One generic helper builds a row from the key-text and sum-value
 * functions of the record kind, so both kinds share the merging code. SummaryResult holds its
 * groups in a public list, with a private hash of key texts beside it that is brought up to date
 * before each search. Rows may come in any order, but the group used last is tried first, which
 * makes sorted rows cheap. The column captions use none of this state.
 */
#include "reporting/html/summary_schema.h"

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "core/pulldowns/terminology_map.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/build_variant.h"
#include "core/values/display_settings.h"
#include "core/values/resource_strings.h"
#include "resources/string_ids.h"

#include <algorithm>

namespace {

QString FlagText(bool set)
{
    return GetResString(set ? ids::IDS_FLAG_YES : ids::IDS_FLAG_NO);
}

/// A span as the record list shows it: decimal hours or "HH:MM", as the configuration chooses.
QString SpanText(const CTSpan& span)
{
    // Without a configuration the decimal text is used. The result also serves as a key text, so
    // spans that show the same text fall into one group.
    const CHLMAppCfg* config = GetAppCfg();
    return config && config->m_nTimeDisplayFormat != 0 ? span.ClockText() : span.DecimalText();
}

float SpanHours(const CTSpan& span)
{
    // An unset span counts as zero hours and leaves a sum as it was.
    return span.IsSet() ? span.DecimalHours() : 0.0f;
}

// Without an application object or a terminology map the default term is used, so a heading does
// not depend on either.
QString FieldTerm(IdEnum id)
{
    const int fieldId = static_cast<int>(id);
    HourloomAppObject* app = GetAppObject();
    if (const TerminologyMap* terms = app ? app->GetTerminologyMap() : nullptr) {
        // The handheld names a column by the device's term of its field; a field without one
        // keeps the desktop's term rather than an empty heading.
        if (GetBuildVariant() == BuildVariant::Handheld) {
            const QString deviceTerm =
                terms->GetTermText(static_cast<int>(HandheldReportColumnNumber(id)));
            if (!deviceTerm.isEmpty()) {
                return deviceTerm;
            }
        }
        return terms->GetTermText(fieldId);
    }
    QString term;
    TerminologyMap::GetDefaultTerm(term, fieldId);
    return term;
}

// Overwrites whatever values the item held, ids included, so one item can be reused for record
// after record. ComputeTotals adds by position and relies on the order of the sum ids being kept
// here.
template <class Record, class SumValue>
void SetSumValues(SumItem& item, const CReportIdCol& sumIds, const Record& record,
                  SumValue sumValue)
{
    item.sums.resize(sumIds.size());
    for (qsizetype i = 0; i < sumIds.size(); ++i) {
        item.sums[i] = {sumIds[i], static_cast<double>(sumValue(sumIds[i], record))};
    }
}

// An id the record kind does not know still yields a part, with an empty text or a zero. Rows
// built from the same id lists therefore have the same shape, which the index in SummaryResult
// depends on.
template <class Record, class KeyText, class SumValue>
SumItem BuildSumItem(const CReportIdCol& keyIds, const CReportIdCol& sumIds, const Record& record,
                     KeyText keyText, SumValue sumValue)
{
    SumItem item;
    item.keys.reserve(keyIds.size());
    for (const IdEnum id : keyIds) {
        item.keys.append({id, keyText(id, record)});
    }
    SetSumValues(item, sumIds, record, sumValue);
    return item;
}

// Order and length count here: client, project differs from project, client, although KeysEqual
// would match the two by id. Given both end iterators, std::equal returns false for lists of
// different length instead of reading past the shorter one.
bool SameKeyIds(const SumItem& a, const SumItem& b)
{
    return std::equal(
        a.keys.cbegin(), a.keys.cend(), b.keys.cbegin(), b.keys.cend(),
        [](const SumCmpSchemaItem& x, const SumCmpSchemaItem& y) { return x.id == y.id; });
}

/// Whether two items of the same key ids have the same key texts, position by position.
bool SameKeyTexts(const SumItem& a, const SumItem& b)
{
    return std::equal(
        a.keys.cbegin(), a.keys.cend(), b.keys.cbegin(), b.keys.cend(),
        [](const SumCmpSchemaItem& x, const SumCmpSchemaItem& y) { return x.text == y.text; });
}

// Makes the hash key of a group. It carries no ids, so it identifies a group only among items
// whose key ids are already known to be the same.
QStringList KeyTexts(const SumItem& item)
{
    QStringList texts;
    texts.reserve(item.keys.size());
    for (const SumCmpSchemaItem& part : item.keys) {
        texts.append(part.text);
    }
    return texts;
}

} // namespace

// Parts are matched by id, not by position, and only this item's parts are checked. A group keyed
// by client alone equals a row with that client and a project, but not the other way round.
bool SumItem::KeysEqual(const SumItem& other) const
{
    for (const SumCmpSchemaItem& part : keys) {
        const auto match =
            std::find_if(other.keys.cbegin(), other.keys.cend(),
                         [&part](const SumCmpSchemaItem& o) { return o.id == part.id; });
        if (match == other.keys.cend() || match->text != part.text) {
            return false;
        }
    }
    return true;
}

// Leaves `value` untouched when the id is not found, so callers must test the result before using
// it.
bool SumItem::FindSum(double& value, IdEnum id) const
{
    for (const SumSumSchemaItem& sum : sums) {
        if (sum.id == id) {
            value = sum.value;
            return true;
        }
    }
    return false;
}

bool SummaryResult::AddToSummary(const SumItem& item)
{
    // The pointer leads into `groups` and would dangle after an append, so it is used before the
    // list can grow.
    SumItem* group = FindGroup(item);
    if (!group) {
        groups.append(item);
        // The next row with the same keys then finds this group without a hash lookup. The index
        // itself takes in the new group at the next search.
        m_last = groups.size() - 1;
        return true;
    }
    return AddSums(*group, item);
}

// Values are paired by id. A group with amount 10 and duration 2 that takes a row with amount 5
// and duration 1.5 ends at 15 and 3.5.
bool SummaryResult::AddSums(SumItem& group, const SumItem& item)
{
    for (SumSumSchemaItem& sum : group.sums) {
        double value = 0.0;
        if (!item.FindSum(value, sum.id)) {
            return false;
        }
        sum.value += value;
    }
    return true;
}

SumItem* SummaryResult::LastGroupOfKeyIds(const CReportIdCol& keyIds)
{
    // The test FindGroup makes first, on the row's key ids.
    UpdateIndex();
    // An empty list also ends here, since no `m_last` is below a size of 0; constFirst below needs
    // at least one group.
    if (!m_uniformKeys || m_last >= groups.size()) {
        return nullptr;
    }
    const QList<SumCmpSchemaItem>& firstKeys = groups.constFirst().keys;
    if (firstKeys.size() != keyIds.size() || groups.at(m_last).keys.size() != keyIds.size()) {
        return nullptr;
    }
    // Checking the ids of the first group is enough for the last one too, because uniform keys
    // mean both hold the same ids in the same order.
    for (qsizetype i = 0; i < keyIds.size(); ++i) {
        if (firstKeys[i].id != keyIds[i]) {
            return nullptr;
        }
    }
    return &groups[m_last];
}

// `keyTexts` needs one non-null pointer per key id, as each may be dereferenced. All texts are
// compared before any value is added, so after false the row can still go to AddToSummary without
// being counted twice.
bool SummaryResult::AddToLastGroup(const CReportIdCol& keyIds, const QString* const* keyTexts,
                                   const SumItem& values)
{
    SumItem* group = LastGroupOfKeyIds(keyIds);
    if (!group) {
        return false;
    }
    const QList<SumCmpSchemaItem>& keys = group->keys;
    for (qsizetype i = 0; i < keyIds.size(); ++i) {
        if (keys[i].text != *keyTexts[i]) {
            return false;
        }
    }
    AddSums(*group, values);
    return true;
}

bool SummaryResult::AddToLastGroupSharing(const CReportIdCol& keyIds, const QStringView* keyTexts,
                                          const SumItem& values)
{
    SumItem* group = LastGroupOfKeyIds(keyIds);
    if (!group) {
        return false;
    }
    const QList<SumCmpSchemaItem>& keys = group->keys;
    for (qsizetype i = 0; i < keyIds.size(); ++i) {
        const QString& text = keys[i].text;
        // Copies of a QString share their characters, so equal addresses are common among copied
        // keys. The length is needed as well: a view of "Acme" may start at the same address as
        // "Acme Ltd".
        if (text.constData() != keyTexts[i].data() || text.size() != keyTexts[i].size()) {
            return false;
        }
    }
    AddSums(*group, values);
    return true;
}

SumItem* SummaryResult::FindGroup(const SumItem& item)
{
    UpdateIndex();
    // The ids are compared first because the index knows only texts: a client and a project of the
    // same name would otherwise be taken for one key.
    if (m_uniformKeys && !groups.isEmpty() && SameKeyIds(groups.first(), item)) {
        // Rows sorted by their keys come group after group, so the group of the row before is
        // tried first. Groups of uniform keys differ in their texts, so it is the only match.
        if (m_last < groups.size() && SameKeyTexts(groups[m_last], item)) {
            return &groups[m_last];
        }
        const auto found = m_index.constFind(KeyTexts(item));
        // The index covers all groups at this point, so a miss means the keys are new and
        // AddToSummary appends the row.
        if (found == m_index.cend()) {
            return nullptr;
        }
        m_last = found.value();
        return &groups[m_last];
    }
    // Reached with no groups, with groups of mixed key ids, or for a row whose ids differ from
    // those of the first group. `m_last` stays as it was.
    for (SumItem& group : groups) {
        if (group.KeysEqual(item)) {
            return &group;
        }
    }
    return nullptr;
}

void SummaryResult::UpdateIndex()
{
    // A list shorter than the indexed count means that groups were removed from outside, so the
    // stored positions no longer hold and the index is built again from the first group.
    if (m_indexed > groups.size()) {
        m_index.clear();
        m_indexed = 0;
        m_uniformKeys = true;
    }
    // Visits only the groups added since the last call. A group with other key ids ends the loop
    // and turns the index off until the list becomes shorter than the indexed count.
    for (; m_indexed < groups.size() && m_uniformKeys; ++m_indexed) {
        const SumItem& group = groups[m_indexed];
        m_uniformKeys = SameKeyIds(groups.first(), group);
        if (m_uniformKeys) {
            QStringList texts = KeyTexts(group);
            // Of two groups with equal texts the earlier keeps its entry, matching the scan in
            // FindGroup, which also takes the first.
            if (!m_index.contains(texts)) {
                m_index.insert(std::move(texts), m_indexed);
            }
        }
    }
}

QList<MasterSumSchemaItem> SummaryResult::ComputeTotals() const
{
    QList<MasterSumSchemaItem> totals;
    if (groups.isEmpty()) {
        return totals;
    }
    const QList<SumSumSchemaItem>& first = groups.first().sums;
    totals.reserve(first.size());
    for (qsizetype i = 0; i < first.size(); ++i) {
        double total = 0.0;
        for (const SumItem& group : groups) {
            // Values are added by position, with value(i) giving 0 for a group that has fewer of
            // them. Groups with 1.5 and 2.25 at one position total 3.75.
            total += group.sums.value(i).value;
        }
        totals.append({first[i].id, total});
    }
    return totals;
}

SumItem BuildTimeSumItem(const CReportIdCol& keyIds, const CReportIdCol& sumIds,
                         const CTRecord& record)
{
    return BuildSumItem(keyIds, sumIds, record, &TimeKeyText, &TimeSumValue);
}

SumItem BuildExpenseSumItem(const CReportIdCol& keyIds, const CReportIdCol& sumIds,
                            const CERecord& record)
{
    return BuildSumItem(keyIds, sumIds, record, &ExpenseKeyText, &ExpenseSumValue);
}

void SetTimeSumValues(SumItem& item, const CReportIdCol& sumIds, const CTRecord& record)
{
    SetSumValues(item, sumIds, record, &TimeSumValue);
}

void SetExpenseSumValues(SumItem& item, const CReportIdCol& sumIds, const CERecord& record)
{
    SetSumValues(item, sumIds, record, &ExpenseSumValue);
}

// The pointer leads into the record, so it is valid only while the record lives. Null tells the
// caller that the text has to be made by TimeKeyText.
const QString* TimeKeyField(IdEnum id, const CTRecord& record)
{
    switch (id) {
    case IdEnum::TimeClient:
        return &record.m_strClient;
    case IdEnum::TimeProject:
        return &record.m_strProject;
    case IdEnum::TimeSubproject:
        return &record.m_strSubproject;
    case IdEnum::TimeTask:
        return &record.m_strTask;
    case IdEnum::TimeCurrency:
        return &record.m_strCurrency;
    default:
        return nullptr;
    }
}

const QString* ExpenseKeyField(IdEnum id, const CERecord& record)
{
    switch (id) {
    case IdEnum::ExpenseClient:
        return &record.m_strClient;
    case IdEnum::ExpenseProject:
        return &record.m_strProject;
    case IdEnum::ExpenseDescription:
        return &record.m_strDescription;
    case IdEnum::ExpensePayment:
        return &record.m_strPayment;
    case IdEnum::ExpenseCurrency:
        return &record.m_strCurrency;
    default:
        return nullptr;
    }
}

QString TimeKeyText(IdEnum id, const CTRecord& record)
{
    if (const QString* field = TimeKeyField(id, record)) {
        return *field;
    }
    // Rates, amounts and spans become keys in their formatted form, so records are grouped by what
    // is shown, not by the number behind it.
    switch (id) {
    case IdEnum::TimeRate:
        return record.GetRateText();
    case IdEnum::TimeAmount:
        return record.GetAmountText();
    case IdEnum::TimeBillable:
        return FlagText(record.m_bBillable);
    case IdEnum::TimeBilled:
        return FlagText(record.m_bBilled);
    case IdEnum::Date:
        return record.m_Date.Text();
    case IdEnum::Duration:
        return SpanText(record.Spans().Duration());
    case IdEnum::EffectiveDuration:
        return SpanText(record.Spans().Effective());
    case IdEnum::Break:
        return SpanText(record.Spans().Break());
    default:
        return {};
    }
}

QString ExpenseKeyText(IdEnum id, const CERecord& record)
{
    if (const QString* field = ExpenseKeyField(id, record)) {
        return *field;
    }
    switch (id) {
    case IdEnum::Date:
        return record.m_Date.Text();
    case IdEnum::ExpenseBillable:
        return FlagText(record.m_bBillable);
    case IdEnum::ExpenseBilled:
        return FlagText(record.m_bBilled);
    case IdEnum::ExpenseReceipt:
        return FlagText(record.m_bReceipt);
    case IdEnum::ExpenseReimbursable:
        return FlagText(record.m_bReimbursable);
    case IdEnum::ExpenseReimbursed:
        return FlagText(record.m_bReimbursed);
    // An id not handled here gives every record the same empty text, so it does not split groups.
    default:
        return {};
    }
}

float TimeSumValue(IdEnum id, const CTRecord& record)
{
    switch (id) {
    case IdEnum::TimeAmount: {
        float amount = 0.0f;
        // A failed read adds nothing. A negative amount is not filtered here, while
        // ExpenseSumValue counts it as zero.
        return record.GetAmount(amount) ? amount : 0.0f;
    }
    case IdEnum::Duration:
        return SpanHours(record.Spans().Duration());
    case IdEnum::EffectiveDuration:
        return SpanHours(record.Spans().Effective());
    case IdEnum::Break:
        return SpanHours(record.Spans().Break());
    default:
        return 0.0f;
    }
}

float ExpenseSumValue(IdEnum id, const CERecord& record)
{
    switch (id) {
    case IdEnum::ExpenseAmount: {
        float amount = 0.0f;
        // An amount of 40 is added as 40, one of -12.5 as 0.
        return record.GetAmount(amount) && amount >= 0.0f ? amount : 0.0f;
    }
    case IdEnum::Distance: {
        float distance = 0.0f;
        // The tests run from left to right: a record not marked as mileage adds nothing even if it
        // has a miles text, and GetMiles is called only for a text that is not empty.
        if (!record.m_bMileage || record.m_strMiles.isEmpty() || !record.GetMiles(distance)) {
            return 0.0f;
        }
        return distance;
    }
    default:
        return 0.0f;
    }
}

QString GetReportColumnCaption(IdEnum id)
{
    switch (id) {
    case IdEnum::Date:
        return GetResString(ids::IDS_DATE);
    case IdEnum::Duration:
        return GetResString(ids::IDS_DURATION);
    case IdEnum::EffectiveDuration:
        return GetResString(GetBuildVariant() == BuildVariant::Handheld
                                ? ids::IDS_EFF_DURATION
                                : ids::IDS_EFFECTIVE_DURATION);
    case IdEnum::Break:
        return GetResString(ids::IDS_BREAK);
    case IdEnum::Distance:
        // The metric setting selects only the caption here; ExpenseSumValue passes on the figure
        // from GetMiles without looking at the setting.
        return GetResString(CurrentDisplaySettings().IsMetric() ? ids::IDS_KM
                                                                : ids::IDS_MILES_25891);
    case IdEnum::StartTime:
        return GetResString(ids::IDS_START_TIME);
    case IdEnum::EndTime:
        return GetResString(ids::IDS_END_TIME);
    default:
        return FieldTerm(id);
    }
}
