#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class QFont;
class QPainter;
struct LogFontSpec;
struct WindowPlacement;

/// Control ids of the saved-search row of the search dialogs.
inline constexpr int kSavedSearchCombo = 1019;
inline constexpr int kSavedSearchButtonA = 1013;
inline constexpr int kSavedSearchButtonB = 1014;

/// A program found on the system, with the arguments it is started with.
struct ExternalTool {
    QString program; ///< absolute path
    QStringList arguments;
};

/// The desktop's region settings tool: the first of a fixed list of known tools found in
/// `searchPaths` (the PATH when empty).
std::optional<ExternalTool> FindRegionSettingsTool(const QStringList& searchPaths = {});

/// Opens the desktop's region settings tool, started by absolute path without a shell; 1 when it
/// was started. Without one the user is told that the program follows the system locale, and
/// the result is 0.
int OpenRegionalSettings(QWidget* parent, const QStringList& searchPaths = {});

/// `flag` becomes 1 when check box `controlId` of `dialog` is checked, else 0 (unchecked,
/// partly checked or missing).
void GetCheckBoxFlag(const QWidget* dialog, bool& flag, int controlId);
/// Checks check box `controlId` of `dialog` when `flag` is set and unchecks it otherwise.
void SetCheckBoxFlag(QWidget* dialog, bool flag, int controlId);

/// `text` becomes the C library's description of error number `code`; empty for an unknown code.
void FormatSystemError(QString& text, int code);

/// Every field zero, then `height`, weight 400 (normal), quality 2 (proof) and no face name.
void InitLogFont(LogFontSpec& font, int height);

/// Toggles the expansion of `item` and then, in order and recursively, of each of its children;
/// a null item stands for the tree's invisible root. Does nothing without a tree; always 0.
int ToggleTreeBranch(QTreeWidget* tree, QTreeWidgetItem* item);

/// `text` becomes the control's whole text (a line edit's text, a button's or label's caption,
/// a combo box's current text, an editor's plain text, otherwise the window title); 1, or 0 with
/// `text` empty when there is no control.
int GetWindowTextString(QString& text, const QWidget* control);

/// size <= 0: 1 and `buffer` unchanged. Otherwise `buffer` becomes the text of the dialog's
/// control `controlId` cut to size - 1 characters, and the result is the length copied (0 when
/// there is no such control).
int GetDlgItemTextSafe(const QWidget* dialog, int controlId, QString& buffer, int size);

/// The whole text of the dialog's control `controlId` into `text`; its length, 0 when there is no
/// such control. `maxLength` is not applied.
int GetDlgItemString(const QWidget* dialog, int controlId, QString& text, int maxLength);

/// `bitmap` cut into cells of `width` x `height` left to right, with `maskColor` transparent.
/// Empty for a null bitmap or a cell size that is not positive.
QList<QPixmap> CutImageList(const QImage& bitmap, int width, int height, const QColor& maskColor);

/// The images of bitmap `bitmapId` of the resource module, cut into cells of `width` x `height`
/// left to right, with `maskColor` transparent. Empty when the module has no such bitmap.
QList<QPixmap> CreateImageListFromBitmap(int bitmapId, int width, int height, int initialCount,
                                         const QColor& maskColor);

/// Runs the font dialog for `font` (its face, when it has one, is preselected); 1 and the chosen
/// font in `font` when the user picks one, else 0 with `font` unchanged.
int PickFont(QWidget* owner, LogFontSpec& font);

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

/// Enabled: the search dialogs' period combo is enabled and its two controls (the date pickers,
/// or any widgets under those ids) are enabled only while the combo's first entry is selected.
/// Disabled: the combo shows "... select" and all three are disabled. The combo changes without
/// emitting its selection signals. `comboId` is the period combo's id (the handheld's differs).
void EnableSavedSearchControls(bool enable, QWidget* dialog, int comboId = kSavedSearchCombo);
