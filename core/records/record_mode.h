#pragma once

// The kind of records the program shows (1 time, 2 expense) and the set it shows them from
// (1 active, 2 archive). Start-up sets both from the configuration; the mode commands change
// them. They select the table of every query, the visible list's filter, and the columns,
// searches, exports and pane contents.

inline constexpr int kRecordKindTime = 1;
inline constexpr int kRecordKindExpense = 2;
inline constexpr int kRecordSetActive = 1;
inline constexpr int kRecordSetArchive = 2;

inline int g_nRecordKind = kRecordKindTime;
inline int g_nRecordSet = kRecordSetActive;
