#pragma once

#include <QString>

class CTRecord;
class QPainter;
class QWidget;
class QFont;
struct WindowPlacement;

/// Control ids of the saved-search row of the search dialogs.
inline constexpr int kSavedSearchCombo = 1019;
inline constexpr int kSavedSearchButtonA = 1013;
inline constexpr int kSavedSearchButtonB = 1014;

/// The folder of the running program, without a trailing separator.
void GetProgramFolder(QString& folder);

/// A placement that holds none shows the window restored (normal) and gives false; otherwise the
/// window takes the placement's normal geometry, fitted to the screen's free area, and its
/// maximized, minimized or normal state, and the result is true.
bool RestoreWindowPlacement(QWidget* window, const WindowPlacement& placement);

/// Gives `window` the font `font`, or with null the font it inherits.
void SetWindowFont(QWidget* window, const QFont* font);

/// Gives `window` a bold copy of its font.
void MakeWindowFontBold(QWidget* window);

/// Paints bitmap `bitmapId` of the resource module at (x, y) in its own size; false when the
/// module has no such bitmap. Widgets call it from their paint event.
bool DrawBitmapAt(QPainter& painter, int x, int y, int bitmapId);

/// Enabled: the saved-search combo is enabled and its two buttons are enabled only while the
/// combo's first entry is selected. Disabled: the combo shows "... select" and all three are
/// disabled. The combo changes without emitting its selection signals.
void EnableSavedSearchControls(bool enable, QWidget* dialog);

/// Splits a split item's text "(SPLIT) first ~ second" into its two names; 1 for a split text,
/// else 0 with both outputs empty.
int ParseSplitName(QString& first, QString& second, const QString& text);

/// Which end of a time record `SetRecordTimeToNow` sets.
inline constexpr int kRecordTimeStart = 3;
inline constexpr int kRecordTimeEnd = 4;

/// Sets the record's start (which 3) or end (which 4) to the time of day hour24:minute rounded
/// by `step` and `mode`; with a duration set the other end follows. Any other `which` changes
/// nothing. Always true.
bool SetRecordTimeOfDay(CTRecord& record, int which, int hour24, int minute, int step, int mode);

/// The current local time, rounded by the configuration's start or end rounding (no rounding
/// without a configuration), becomes the record's start (which 3) or end (which 4).
bool SetRecordTimeToNow(CTRecord& record, int which);
