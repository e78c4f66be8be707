#pragma once

// How the record list orders its rows: by one column at a time, ascending or descending, with
// the header click that picks the column and direction and the saved column checked against
// the column set. This ordering is the list's own; the document's record sort is another.

#include "core/values/record_times.h"

#include <QString>

#include <vector>

class CColSet;
class CRecordDate;
class CVORec;

namespace listsort {

inline constexpr int kNoColumn = 600;

/// A record's time of day on the 12-hour clock as the record keeps it. It counts only with an
/// hour of 1 to 12 and a minute of 0 to 59; an unset time has hour 50.
struct ClockTime {
    int hour = RecordTimes::kUnsetHour;
    int minute = 0;
    bool pm = false;
};

/// Direction for a left click on the header of `columnId`: 1 (ascending) when the id differs
/// from the saved column or the saved direction is 0, else 0.
int HeaderClickDirection(int columnId, int savedColumn, int savedDirection);

/// The saved column when it lies in the kind's id range (time 0–16, expense 17–33) and is
/// visible in `columns`; else the first id of the kind's display order
/// (CColSet::TimeOrder()/ExpenseOrder()); 600 when that is empty.
int SavedSortColumn(const CColSet& columns, bool expense, int savedColumn);

/// Record dates with times: a date counts with month 1–12 and day 1–31 (short years widened),
/// and dates compare by year, month and day. Dates that do not count come first; on one date a
/// record without a valid time comes before those with one, and valid times compare AM before
/// PM, then by hour (12 the smallest), then minute. -1, 0 or 1.
int CompareDateTime(const CRecordDate& dateA, const CRecordDate& dateB, const ClockTime& timeA,
                    const ClockTime& timeB);
/// The texts upper-cased character by character, then compared by code point: -1, 0 or 1.
int CompareTextNoCase(const QString& a, const QString& b);
/// The texts read as numbers in the user's locale: equal numbers give 0; a text that does not
/// read (the empty text of an unset value) comes before one that does. -1, 0 or 1.
int CompareNumberTexts(const QString& a, const QString& b);
/// Times of day as `CompareDateTime` compares them; a time that does not count comes first.
int CompareTimes(const ClockTime& a, const ClockTime& b);

/// Compares two records by one column in one direction: -1 when `a` comes first, 1 when `b`
/// does, 0 when the column does not tell them apart. Texts ignore case; numbers, amounts and
/// distances that read as numbers compare as numbers, and what does not read comes first
/// ascending (distances that do not read compare as texts among themselves); flag columns
/// put set flags first ascending, note columns records with a note. Unset spans (ids 1, 2, 3)
/// come first in both directions. Null records, records of the other kind and unknown columns
/// compare 0.
int CompareRecords(const CVORec* a, const CVORec* b, int columnId, bool ascending);

/// The order of `records` (indexes into it) sorted stably by `CompareRecords`; null records
/// and records of the column's other kind come first, in their input order. Each record's key
/// is computed once per sort, so the sort compares numbers, not records.
std::vector<int> SortOrder(const std::vector<const CVORec*>& records, int columnId, bool ascending);

} // namespace listsort
