#pragma once

#include <QImage>
#include <QList>

/// The desktop toolbars' button images, one 16 x 16 glyph per command, and the record list's
/// images, all drawn in code.
namespace desktop_glyphs {

/// The three image lists of a toolbar: normal, under the cursor, and disabled (grey only).
enum class Look { Normal, Hot, Disabled };

/// Pure green, the colour that the toolbars and menus draw as transparent. No glyph uses it.
inline constexpr QRgb kTransparentColour = 0xFF00FF00;

/// The glyphs of `commands` side by side in 16 x 16 cells on the transparent colour.
QImage Strip(const QList<int>& commands, Look look);

/// The record list's twelve images side by side in square cells of `cellSize` pixels (16 for
/// the list's rows, 32 for the record icons) on the transparent colour. By index: yes, no, note
/// present, time record, (blank), running stopwatch, paused stopwatch, (blank), expense,
/// distance expense, check box clear, check box set.
QImage RecordImages(int cellSize);
inline constexpr int kRecordImageCount = 12;

/// The information bar's and the record preview's fourteen 16 x 16 images side by side on
/// pure red, the colour they mask out. By index: time, expense, time archive, expense archive,
/// record count, filter, (blank), totals, tree path, check box clear, check box set, (blank),
/// count and totals of checked rows.
QImage StatusImages();
inline constexpr int kStatusImageCount = 14;
inline constexpr QRgb kStatusTransparentColour = 0xFFFF0000;

/// The pulldown picker's two 16 x 16 images side by side on the transparent colour: a pulldown
/// value, then an entry of a caller's list of names.
QImage PickerImages();
inline constexpr int kPickerImageCount = 2;

/// The dependency editor's seven 16 x 16 images side by side on the transparent colour. By
/// index: a value in the tree, a value of the list beside it, a selected value, (blank), the
/// root, (blank), the selected root.
QImage DependencyImages();
inline constexpr int kDependencyImageCount = 7;

/// The report wizard's watermark, beside its first and last page, and the picture of its page
/// headers; neither holds the transparent colour.
QImage WizardWatermark();
QImage WizardHeader();
inline constexpr int kWizardWatermarkWidth = 164;
inline constexpr int kWizardWatermarkHeight = 314;
inline constexpr int kWizardHeaderSize = 49;

/// A column header's sort mark on the transparent colour: a triangle pointing up for an
/// ascending sort, down for a descending one.
QImage SortMark(bool ascending);
inline constexpr int kSortMarkWidth = 9;
inline constexpr int kSortMarkHeight = 5;

} // namespace desktop_glyphs
