#pragma once

#include "core/document/record_query.h"

#include <QString>

#include <array>

class CTRecord;
class CERecord;

/// Tri-state flag criteria of the filters: any record, the flag set, the flag clear. Any other
/// value matches no record.
constexpr int kFilterFlagAny = 100;
constexpr int kFilterFlagSet = 1;
constexpr int kFilterFlagClear = 0;

/// The criteria of a time-record search or view: the date range of the head, text criteria
/// ("... any" is none) and flag criteria.
class TimeRecordFilter : public RecordQuery {
public:
    /// A reset filter, which matches every record.
    TimeRecordFilter();
    TimeRecordFilter(const TimeRecordFilter&) = default;
    TimeRecordFilter& operator=(const TimeRecordFilter&) = default;
    ~TimeRecordFilter() override;

    /// The head and every criterion to "any".
    void Reset();
    /// True when the record passes the date range and every criterion.
    bool Matches(const CTRecord& record) const;

    QString m_strClient;
    QString m_strProject;
    QString m_strSubproject;
    QString m_strTask;
    QString m_strCurrency;
    int m_nBillable = kFilterFlagAny;
    int m_nBilled = kFilterFlagAny;
    int m_nExported = kFilterFlagAny;
};

/// The criteria of an expense-record search or view; the amount criterion compares the
/// record's amount with a value.
class ExpenseRecordFilter : public RecordQuery {
public:
    /// Amount criterion "any" and the comparisons.
    static constexpr float kAnyAmount = -1.0f;
    static constexpr int kLessThan = 1;
    static constexpr int kGreaterThan = 2;
    static constexpr int kEqualTo = 3;

    ExpenseRecordFilter();
    ExpenseRecordFilter(const ExpenseRecordFilter&) = default;
    ExpenseRecordFilter& operator=(const ExpenseRecordFilter&) = default;
    ~ExpenseRecordFilter() override;

    void Reset();
    bool Matches(const CERecord& record) const;

    QString m_strClient;
    QString m_strProject;
    QString m_strDescription;
    QString m_strPayment;
    QString m_strCurrency;
    float m_fAmount = kAnyAmount;
    int m_nComparison = kEqualTo;
    int m_nDistance = kFilterFlagAny;
    int m_nBillable = kFilterFlagAny;
    int m_nBilled = kFilterFlagAny;
    int m_nReimbursable = kFilterFlagAny;
    int m_nReimbursed = kFilterFlagAny;
    int m_nReceipt = kFilterFlagAny;
    int m_nExported = kFilterFlagAny;

private:
    friend class ExpenseRecordMatcher;
    bool AmountMatches(const CERecord& record) const;
};

/// A time filter read once for matching many records: its date range, and which text criteria
/// apply. The filter outlives it and stays unchanged meanwhile.
class TimeRecordMatcher {
public:
    explicit TimeRecordMatcher(const TimeRecordFilter& filter);
    bool Matches(const CTRecord& record) const;
    /// The date range every record it matches lies in.
    const RecordQuery::DateBounds& Dates() const { return m_dates; }
    /// True when the date range is all that can keep a time record out: every text and flag
    /// criterion is "any".
    bool DatesAlone() const;

private:
    const TimeRecordFilter& m_filter;
    RecordQuery::DateBounds m_dates;
    std::array<bool, 5> m_texts{}; ///< per text criterion: other than "... any"
    bool m_anyText = false;
    std::array<QString, 5> m_folded; ///< per active criterion: as the filter compares it
};

/// The same for an expense filter.
class ExpenseRecordMatcher {
public:
    explicit ExpenseRecordMatcher(const ExpenseRecordFilter& filter);
    bool Matches(const CERecord& record) const;
    const RecordQuery::DateBounds& Dates() const { return m_dates; }
    bool DatesAlone() const;

private:
    const ExpenseRecordFilter& m_filter;
    RecordQuery::DateBounds m_dates;
    std::array<bool, 5> m_texts{};
    bool m_anyText = false;
    std::array<QString, 5> m_folded;
};
