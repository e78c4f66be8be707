#pragma once

// What the record list shows in each cell: the text and the small image of every column of a
// time or expense record, and the record's own icon. The list stores no text; it asks for a
// cell each time it draws one, so these are computed afresh on every call.

#include <QString>

class CVORec;
class GlobalTimerManager;
struct GlobalTimerEntry;

/// Image indexes of the list's small image list (bitmap 124); the record icons use the same
/// indexes in the large list (275).
namespace listimage {
enum : int {
    kNone = -1,
    kYes = 0,
    kNo = 1,
    kNote = 2,
    kTime = 3,
    kTimerRunning = 5,
    kTimerPaused = 6,
    kExpense = 8,
    kDistanceExpense = 9,
    kBoxClear = 10,
    kBoxSet = 11
};
}

/// "%02d:%02d:%02d" (string 23118, through the string table) — hours above 99 show all digits.
QString FormatTimerText(int hours, int minutes, int seconds);

class RecordCellFormatter {
public:
    /// `timeDisplayFormat`: 0 decimal span texts, else "HH:MM" (the configuration's
    /// m_nTimeDisplayFormat).
    RecordCellFormatter(const GlobalTimerManager& timers, int timeDisplayFormat);

    /// The text of column `columnId` (time ids 0–16 of a CTRecord, expense ids 17–33 of a
    /// CERecord); empty for flag/note columns, for an id of the other kind or unknown, and for
    /// an unset date or money value (never "0" or "-1"). Unset spans and times show "--:--",
    /// as their own texts do everywhere. Duration shows a running or paused stopwatch's time.
    QString Text(const CVORec& record, int columnId) const;
    /// The image index of a cell (flag and note columns), or listimage::kNone.
    int Image(const CVORec& record, int columnId) const;
    /// The text of a cell on paper, where no image prints: `mark` for a set flag, nothing for a
    /// clear one, the note itself for a note, else the cell's text.
    QString PrintedText(const CVORec& record, int columnId, const QString& mark) const;
    /// Column 0's image: a time record's stopwatch state (first entry with the record's id:
    /// running 5, paused 6, else 3); an expense 9 with the distance flag, else 8; kNone for
    /// other classes.
    int RecordImage(const CVORec& record) const;
    /// Numeric columns are right-aligned: time 1, 2, 3, 8, 12; expense 18, 23, 24.
    static bool IsRightAligned(int columnId);

private:
    /// The running or paused stopwatch of a record, or null.
    const GlobalTimerEntry* ActiveTimer(const CVORec& record) const;

    const GlobalTimerManager& m_timers;
    int m_nTimeDisplayFormat;
};
