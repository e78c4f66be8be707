/*
 * Collects independent helpers that keep no state between calls: some place, style or paint
 * widgets, one splits the text of a split item, and two set a time record's start or end.
 * SetRecordTimeToNow only gathers the clock time and the configured rounding, then leaves the
 * rounding and the 12-hour conversion to SetRecordTimeOfDay. RestoreWindowPlacement gets its
 * rectangle from FitToScreen before it shows the window.
 */
#include "core/general_helpers.h"

#include "core/app_config.h"
#include "core/clock.h"
#include "core/control_id.h"
#include "core/res_string.h"
#include "core/time_record.h"
#include "core/time_rounder.h"
#include "core/window_placement.h"
#include "resources/resource_module.h"
#include "resources/string_ids.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QWidget>
#include <QWindow>

void GetProgramFolder(QString& folder)
{
    // Qt can tell this path only while the application object exists, so call it after that has
    // been created.
    folder = QDir::cleanPath(QCoreApplication::applicationDirPath());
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
    if (!screen) {
        return normal;
    }
    // The native window is made now so that its frame can be counted.
    window.winId();
    const QWindow* handle = window.windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    // A widget's geometry excludes its frame, so the frame is taken off the area instead. A free
    // area of 1920 by 1040 at 0,0 with margins of 31 on top and 8 on the other sides leaves 1904
    // by 1001 at 8,31.
    return FitWindowToArea(normal, screen->availableGeometry() - frame);
}

} // namespace

bool RestoreWindowPlacement(QWidget* window, const WindowPlacement& placement)
{
    if (!placement.IsKnown()) {
        window->showNormal();
        return false;
    }
    // The geometry is set before the state, so that a maximized or minimized window has this
    // normal geometry to return to.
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
    window->setFont(font ? *font : QFont());
}

void MakeWindowFontBold(QWidget* window)
{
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
    const QImage bitmap = module->LoadBitmap(bitmapId);
    if (bitmap.isNull()) {
        return false;
    }
    painter.drawImage(QPoint(x, y), bitmap);
    return true;
}

void EnableSavedSearchControls(bool enable, QWidget* dialog)
{
    auto* combo = FindCtl<QComboBox>(dialog, kSavedSearchCombo);
    auto* buttonA = FindCtl<QAbstractButton>(dialog, kSavedSearchButtonA);
    auto* buttonB = FindCtl<QAbstractButton>(dialog, kSavedSearchButtonB);
    // Stays false when the dialog has no combo, so the buttons end up disabled even if `enable` is
    // true.
    bool buttonsOn = false;
    if (combo) {
        if (enable) {
            buttonsOn = combo->currentIndex() == 0;
        } else {
            // findText gives -1 when the combo lacks this entry; the selection then stays as it
            // was.
            const int selectEntry = combo->findText(GetResString(ids::IDS_SELECT));
            if (selectEntry >= 0) {
                const QSignalBlocker blocker(combo);
                combo->setCurrentIndex(selectEntry);
            }
        }
        combo->setEnabled(enable);
    }
    for (QAbstractButton* button : {buttonA, buttonB}) {
        if (button) {
            button->setEnabled(enable && buttonsOn);
        }
    }
}

// Both outputs are cleared before `text` is read, so `text` must not be the same object as either
// of them. The first separator found decides the split, and later ones stay in the second name.
int ParseSplitName(QString& first, QString& second, const QString& text)
{
    first.clear();
    second.clear();
    const QString& prefix = GetResString(ids::IDS_SPLIT_21156);
    const QString& separator = GetResString(ids::IDS_FMT_21157);
    if (prefix.isEmpty() || separator.isEmpty() || !text.startsWith(prefix)) {
        return 0;
    }
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        return 0;
    }
    // The characters next to the separator (normally spaces) belong to neither name.
    const qsizetype firstLength = at - prefix.size() - 1;
    // With an 8-character prefix and a 1-character separator, "(SPLIT) Abc ~ Xyz" has the
    // separator at 12: the first name is 12 - 8 - 1 = 3 characters, "Abc", and the second starts
    // at 12 + 1 + 1 = 14, "Xyz". An empty first name still counts as a split.
    if (firstLength > 0) {
        first = text.mid(prefix.size(), firstLength);
    }
    second = text.mid(at + separator.size() + 1);
    return 1;
}

bool SetRecordTimeOfDay(CTRecord& record, int which, int hour24, int minute, int step, int mode)
{
    if (which != kRecordTimeStart && which != kRecordTimeEnd) {
        return true;
    }
    int hour = hour24;
    TimeRounder().RoundMinutes(hour, minute, step, mode);
    // Rounding up late in the evening can carry the hour to 24, which becomes 0 and so 12 am. Hour
    // 12 gives 12 pm, and 15 gives 3 pm.
    hour %= 24;
    const bool pm = hour >= 12;
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    if (which == kRecordTimeStart) {
        record.SetStartTime(hour12, minute, pm);
    } else {
        record.SetEndTime(hour12, minute, pm);
    }
    return true;
}

bool SetRecordTimeToNow(CTRecord& record, int which)
{
    // The clock is read once, so hour and minute belong to the same moment.
    const QTime now = CurrentClock().Now().time();
    int step = 0;
    int mode = TimeRounder::kNone;
    if (const CHLMAppCfg* config = GetAppCfg()) {
        step =
            which == kRecordTimeStart ? config->m_nStartRoundMinutes : config->m_nEndRoundMinutes;
        mode = which == kRecordTimeStart ? config->m_nStartRoundMode : config->m_nEndRoundMode;
    }
    return SetRecordTimeOfDay(record, which, now.hour(), now.minute(), step, mode);
}
