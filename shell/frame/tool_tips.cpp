#include "shell/frame/tool_tips.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QWidget>

namespace {

constexpr QRgb kToolTipColor = 0xFFFFB4;
constexpr int kToolTipDurationMs = 32767;
/// Tip texts wrap at this width, inside margins of this size on every side.
constexpr int kToolTipWidth = 128;
constexpr int kToolTipMargin = 4;

} // namespace

void StyleToolTips()
{
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, QColor(kToolTipColor));
    tips.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(tips);
}

bool ShowWrappedToolTip(QWidget* widget, QHelpEvent* event)
{
    const QString text = widget->toolTip();
    if (text.isEmpty())
        return false;
    QToolTip::showText(event->globalPos(), text, widget, QRect(), kToolTipDurationMs);
    // Qt's tip is one line as wide as its text; the window's tips wrap to a narrow box, which
    // stays until the pointer leaves the control.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* tip = qobject_cast<QLabel*>(window);
        if (!tip || !tip->inherits("QTipLabel") || !tip->isVisible())
            continue;
        tip->setWordWrap(true);
        tip->setIndent(0);
        tip->setMargin(kToolTipMargin);
        const QRect wrapped = tip->fontMetrics().boundingRect(
            QRect(0, 0, kToolTipWidth, QWIDGETSIZE_MAX), Qt::TextWordWrap, text);
        const int width = wrapped.width() + 2 * kToolTipMargin;
        tip->resize(width, tip->heightForWidth(width));
    }
    return true;
}
