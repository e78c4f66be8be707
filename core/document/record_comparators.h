#pragma once

#include "core/document/record_sort.h"

/// Column ids that the record comparators sort by.
namespace sortcol {
// Time records
constexpr quint32 kTimeClient = 99;
constexpr quint32 kTimeProject = 100;
constexpr quint32 kTimeSubproject = 101;
constexpr quint32 kTimeTask = 102;
constexpr quint32 kTimeRate = 103;
constexpr quint32 kTimeCurrency = 104;
constexpr quint32 kTimeAmount = 105;
constexpr quint32 kTimeBillable = 107;
constexpr quint32 kTimeBilled = 108;
// Expense records
constexpr quint32 kExpClient = 119;
constexpr quint32 kExpProject = 120;
constexpr quint32 kExpDescription = 121;
constexpr quint32 kExpPayment = 122;
constexpr quint32 kExpCurrency = 123;
constexpr quint32 kExpAmount = 124;
constexpr quint32 kExpBillable = 126;
constexpr quint32 kExpBilled = 127;
constexpr quint32 kExpReceipt = 128;
constexpr quint32 kExpReimbursable = 129;
constexpr quint32 kExpReimbursed = 130;
// Both kinds, or one kind's derived values
constexpr quint32 kDate = 5000;
constexpr quint32 kDuration = 5001;
constexpr quint32 kEffectiveDuration = 5002;
constexpr quint32 kBreak = 5003;
constexpr quint32 kDistance = 5004;
constexpr quint32 kStartTime = 5005;
constexpr quint32 kEndTime = 5006;
} // namespace sortcol

/// Compares time records (`CTRecord`) by the keys it holds. A null pointer, or a record of
/// another kind, compares equal to everything; so does a column the comparator does not know.
class CTRecordComparator final : public GenericComparator<const CVORec*, SortOrderSpec>,
                                 public CEvaluator {
public:
    int Compare(const CVORec* const& a, const CVORec* const& b,
                const SortOrderSpec& key) const override;
    /// Packs every key of every record into one number (see `recordsort::PacksKeys`). False
    /// when a record is null or of another kind, a direction is neither 1, -1 nor 0, the keys
    /// need more than 64 bits, or a column's values do not order totally (an unset span, a
    /// number that is not one, distances of which only some read as numbers). A `visitor` sees
    /// each record of the time kind, in the list's order, as the pass reads it.
    bool PackKeys(const CVORec* const* records, quint64* keys, qsizetype count,
                  recordsort::RecordVisitor* visitor = nullptr) const;
};

/// Compares expense records (`CERecord`) by the keys it holds, with the same rules.
class CERecordComparator final : public GenericComparator<const CVORec*, SortOrderSpec>,
                                 public CEvaluator {
public:
    int Compare(const CVORec* const& a, const CVORec* const& b,
                const SortOrderSpec& key) const override;
    /// Packs every key of every record into one number, on the terms of `CTRecordComparator`.
    bool PackKeys(const CVORec* const* records, quint64* keys, qsizetype count,
                  recordsort::RecordVisitor* visitor = nullptr) const;
};
