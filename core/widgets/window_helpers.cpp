/*
 * Reads and writes dialog controls found by numeric id, cuts resource bitmaps into pixmaps,
 * restores window placements, runs the font dialog and starts the desktop's region settings tool.
 * The functions share no state: what they change lives in the widget or the reference argument
 * handed to them. The two dialog text readers look a control up with FindCtl and pass the result,
 * null or not, to GetWindowTextString, which decides what counts as a control's text. Bitmaps come
 * from the resource module and go either through CutImageList into a list or straight to a
 * painter.
 */
#include "core/widgets/window_helpers.h"

#include "core/values/log_font_spec.h"
#include "core/values/resource_strings.h"
#include "core/values/window_placement.h"
#include "core/widgets/message_box.h"
#include "platform/control_id.h"
#include "resources/resource_module.h"
#include "resources/string_ids.h"

#include <QAbstractButton>
#include <QBitmap>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>
#include <QWindow>

#include <cstring>

namespace {

// A row names its program without a path and has room for two arguments. Null marks an unused slot
// and is skipped when the list is built, so a row with both slots filled needs no end mark.
struct KnownTool {
    const char* program;
    const char* arguments[2];
};

// Region and format settings of the common desktops, most specific first.
constexpr KnownTool kRegionTools[] = {
    {"gnome-control-center", {"region", nullptr}},
    {"systemsettings", {"kcm_regionandlang", nullptr}},
    {"systemsettings5", {"kcm_regionandlang", nullptr}},
    {"cinnamon-settings", {"region", nullptr}},
};

// Each item flips its own state instead of taking its parent's, so a mixed branch stays mixed: an
// open parent with a closed child becomes a closed parent with an open child.
void ToggleExpansion(QTreeWidgetItem* item)
{
    item->setExpanded(!item->isExpanded());
    for (int i = 0; i < item->childCount(); ++i) {
        ToggleExpansion(item->child(i));
    }
}

} // namespace

std::optional<ExternalTool> FindRegionSettingsTool(const QStringList& searchPaths)
{
    // The order of the table decides when several tools are installed. With only systemsettings5
    // present, the first two lookups come back empty and the third gives its path with the single
    // argument kcm_regionandlang.
    for (const KnownTool& tool : kRegionTools) {
        const QString path =
            QStandardPaths::findExecutable(QString::fromLatin1(tool.program), searchPaths);
        if (path.isEmpty()) {
            continue;
        }
        ExternalTool found{path, {}};
        for (const char* argument : tool.arguments) {
            if (argument) {
                found.arguments.append(QString::fromLatin1(argument));
            }
        }
        return found;
    }
    return std::nullopt;
}

int OpenRegionalSettings(QWidget* parent, const QStringList& searchPaths)
{
    const std::optional<ExternalTool> tool = FindRegionSettingsTool(searchPaths);
    // A true result means the process was launched, not that the settings page opened. A missing
    // tool and a failed launch both fall through to the message.
    if (tool && QProcess::startDetached(tool->program, tool->arguments)) {
        return 1;
    }
    AppMessageBox(parent, GetResString(ids::IDS_LOCALE_FOLLOWS_THE_SYSTEM), std::nullopt,
                  MB_ICONINFORMATION);
    return 0;
}

void FormatSystemError(QString& text, int code)
{
    // This GNU extension gives null for an unknown number, where strerror would make up an
    // "Unknown error" text. Its descriptions are not translated.
    const char* description = strerrordesc_np(code);
    text = description ? QString::fromLocal8Bit(description) : QString();
}

void InitLogFont(LogFontSpec& font, int height)
{
    // Starting from a fresh value drops whatever the caller's font held, so no old face name or
    // style outlives the call.
    font = LogFontSpec();
    font.height = height;
    font.weight = 400;
    font.quality = 2;
}

int ToggleTreeBranch(QTreeWidget* tree, QTreeWidgetItem* item)
{
    if (!tree) {
        return 0;
    }
    if (item) {
        ToggleExpansion(item);
        return 0;
    }
    // The invisible root has no expansion state of its own, so the toggling starts at the
    // top-level items.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        ToggleExpansion(tree->topLevelItem(i));
    }
    return 0;
}

int GetWindowTextString(QString& text, const QWidget* control)
{
    text.clear();
    if (!control) {
        return 0;
    }
    // None of the classes tested here derives from another, so at most one branch matches and
    // their order does not matter. Captions come back raw, with any & mnemonic mark, and an
    // editable combo box gives what was typed.
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        text = edit->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        text = button->text();
    } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
        text = label->text();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
        text = combo->currentText();
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control)) {
        text = plain->toPlainText();
    } else if (const auto* rich = qobject_cast<const QTextEdit*>(control)) {
        text = rich->toPlainText();
    } else {
        text = control->windowTitle();
    }
    return 1;
}

// A result of 0 does not tell a missing control from an empty one, and a size of 1 gives 0 as well
// because no character fits.
int GetDlgItemTextSafe(const QWidget* dialog, int controlId, QString& buffer, int size)
{
    if (size <= 0) {
        return 1;
    }
    buffer.clear();
    QString text;
    if (!GetWindowTextString(text, FindCtl(dialog, controlId))) {
        return 0;
    }
    // One place of `size` is held back, as for a terminating zero: with size 5, "Monday" becomes
    // "Mond" and the result is 4.
    buffer = text.left(size - 1);
    return static_cast<int>(buffer.size());
}

int GetDlgItemString(const QWidget* dialog, int controlId, QString& text, int /*maxLength*/)
{
    if (!GetWindowTextString(text, FindCtl(dialog, controlId))) {
        return 0;
    }
    return static_cast<int>(text.size());
}

QList<QPixmap> CutImageList(const QImage& bitmap, int width, int height, const QColor& maskColor)
{
    QList<QPixmap> images;
    if (bitmap.isNull() || width <= 0 || height <= 0) {
        return images;
    }
    images.reserve(bitmap.width() / width);
    // Only whole cells are taken: a bitmap 50 pixels wide cut at width 16 gives cells at 0, 16 and
    // 32, and the last two columns are dropped. A height beyond the bitmap is not refused;
    // QImage::copy fills the rows outside it with zero pixels.
    for (int x = 0; x + width <= bitmap.width(); x += width) {
        QPixmap cell = QPixmap::fromImage(bitmap.copy(x, 0, width, height));
        // The match is exact, so pixels blended with the mask colour at soft edges stay opaque.
        cell.setMask(cell.createMaskFromColor(maskColor, Qt::MaskInColor));
        images.append(cell);
    }
    return images;
}

QList<QPixmap> CreateImageListFromBitmap(int bitmapId, int width, int height, int initialCount,
                                         const QColor& maskColor)
{
    const ResourceModule* module = GetResourceModule();
    if (!module) {
        return {};
    }
    QList<QPixmap> images = CutImageList(module->LoadBitmap(bitmapId), width, height, maskColor);
    // `initialCount` merely reserves room. The list holds as many images as the bitmap has whole
    // cells, so callers must not index by the count they asked for.
    images.reserve(std::max<qsizetype>(initialCount, images.size()));
    return images;
}

int PickFont(QWidget* owner, LogFontSpec& font)
{
    QFontDialog dialog(owner);
    if (!font.faceName.isEmpty()) {
        dialog.setCurrentFont(font.ToFont());
    }
    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    // Converting the chosen font needs a resolution: the owner's, or the dialog's own when there
    // is no owner.
    const qreal dotsPerInch = owner ? owner->logicalDpiY() : dialog.logicalDpiY();
    font = LogFontSpec::FromFont(dialog.selectedFont(), dotsPerInch, font);
    return 1;
}

namespace {

/// `normal` fitted, with the window's frame where the platform knows it, to the free area of
/// the screen under its centre (the window's own screen when none is there): a placement saved
/// on a larger screen, or partly off it, comes back whole on this one.
QRect FitToScreen(QWidget& window, const QRect& normal)
{
    const QScreen* screen = QGuiApplication::screenAt(normal.center());
    if (!screen) {
        screen = window.screen();
    }
    // With no screen at all there is nothing to fit to, so the saved rectangle is used as it is.
    if (!screen) {
        return normal;
    }
    // The native window is made now so that its frame can be counted.
    window.winId();
    const QWindow* handle = window.windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    // setGeometry places the window without its frame, so the frame is taken off the free area
    // first. With 1920 x 1040 free and a 30 pixel title bar, the contents get 1920 x 1010 starting
    // 30 pixels down.
    return FitWindowToArea(normal, screen->availableGeometry() - frame);
}

} // namespace

bool RestoreWindowPlacement(QWidget* window, const WindowPlacement& placement)
{
    if (!placement.IsKnown()) {
        window->showNormal();
        return false;
    }
    // The normal geometry is set before the state, so a window shown maximized or minimized has
    // this rectangle to return to.
    window->setGeometry(FitToScreen(*window, placement.NormalGeometry()));
    if (placement.IsMaximized()) {
        window->showMaximized();
    } else if (placement.IsMinimized()) {
        window->showMinimized();
    } else {
        window->showNormal();
    }
    return true;
}

void SetWindowFont(QWidget* window, const QFont* font)
{
    // A default QFont sets no attribute explicitly, which lets Qt resolve them all from the parent
    // or the application again.
    window->setFont(font ? *font : QFont());
}

void MakeWindowFontBold(QWidget* window)
{
    // font() gives a read-only reference, so the weight is changed on a copy and takes effect
    // through setFont.
    QFont font = window->font();
    font.setWeight(QFont::Bold);
    window->setFont(font);
}

bool DrawBitmapAt(QPainter& painter, int x, int y, int bitmapId)
{
    const ResourceModule* module = GetResourceModule();
    if (!module) {
        return false;
    }
    // The module is asked for the bitmap at every call and nothing is kept here between paints. No
    // mask colour is applied, unlike in CutImageList.
    const QImage bitmap = module->LoadBitmap(bitmapId);
    if (bitmap.isNull()) {
        return false;
    }
    painter.drawImage(QPoint(x, y), bitmap);
    return true;
}

// The state is worked out once per call and nothing is connected here, so the dialog has to call
// again when the combo's selection changes. Enabled with entry 2 selected, for example, the combo
// is on and both buttons are off.
void EnableSavedSearchControls(bool enable, QWidget* dialog, int comboId)
{
    auto* combo = FindCtl<QComboBox>(dialog, comboId);
    // The search dialogs put their two date pickers under these ids.
    QWidget* buttonA = FindCtl(dialog, kSavedSearchButtonA);
    QWidget* buttonB = FindCtl(dialog, kSavedSearchButtonB);
    // Stays false when the combo is missing, which leaves both buttons disabled even if `enable`
    // is set.
    bool buttonsOn = false;
    if (combo) {
        if (enable) {
            buttonsOn = combo->currentIndex() == 0;
        } else {
            const int selectEntry = combo->findText(GetResString(ids::IDS_SELECT));
            // findText gives -1 when the combo has no such entry; its selection is then left
            // alone, since setting -1 would clear it.
            if (selectEntry >= 0) {
                const QSignalBlocker blocker(combo);
                combo->setCurrentIndex(selectEntry);
            }
        }
        combo->setEnabled(enable);
    }
    for (QWidget* button : {buttonA, buttonB}) {
        if (button) {
            button->setEnabled(enable && buttonsOn);
        }
    }
}

void GetCheckBoxFlag(const QWidget* dialog, bool& flag, int controlId)
{
    const auto* box = FindCtl<QCheckBox>(dialog, controlId);
    flag = box && box->checkState() == Qt::Checked;
}

void SetCheckBoxFlag(QWidget* dialog, bool flag, int controlId)
{
    // A missing box is ignored. Signals are not blocked here, so slots connected to the box run
    // when its state changes.
    if (auto* box = FindCtl<QCheckBox>(dialog, controlId))
        box->setCheckState(flag ? Qt::Checked : Qt::Unchecked);
}
