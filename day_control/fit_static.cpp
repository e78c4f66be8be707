/*
 * Fits a label's font to its size by trying growing pixel sizes. CFitStatic does this at once on a
 * resize and, through Refit, later from the event loop; both end in fit, which measures with
 * CreateFitFont.
 */
#include "day_control/fit_static.h"

#include <QFontMetrics>
#include <QPointer>

namespace slatecal {

namespace {

constexpr int kFirstFitHeight = 10;
constexpr int kFitHeightStep = 5;
// Far above any screen; only a face whose extent never grows reaches it.
constexpr int kLastFitHeight = 4000;

QFont fitCandidate(const QString& face, bool bold, bool italic, int pixels)
{
    QFont font(face);
    font.setPixelSize(pixels);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

} // namespace

QFont CreateFitFont(const QString& face, bool bold, bool italic, const QString& text, int width,
                    int height)
{
    QFont fitting = fitCandidate(face, bold, italic, kFirstFitHeight);
    for (int pixels = kFirstFitHeight; pixels <= kLastFitHeight; pixels += kFitHeightStep) {
        const QFont candidate = fitCandidate(face, bold, italic, pixels);
        const QSize extent = QFontMetrics(candidate).size(Qt::TextSingleLine, text);
        // Reaching either limit ends the search, and the last size that stayed below both is kept:
        // if 25 pixels is too large, 20 is returned.
        if (extent.height() >= height || extent.width() >= width) {
            break;
        }
        fitting = candidate;
    }
    return fitting;
}

CFitStatic::CFitStatic(QWidget* parent)
    : QLabel(parent)
{
    // Plain text without wrapping matches the single-line measurement in CreateFitFont.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CFitStatic::Refit()
{
    // Queued, so the fit uses the text and size the label has when the event is handled.
    QMetaObject::invokeMethod(this, &CFitStatic::fit, Qt::QueuedConnection);
}

void CFitStatic::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void CFitStatic::fit()
{
    // An empty text has no width to fit, so the font is left as it is.
    if (text().isEmpty()) {
        return;
    }
    setFont(CreateFitFont(QStringLiteral("Tahoma"), false, false, text(), width(), height()));
    update();
}

} // namespace slatecal

#include "moc_fit_static.cpp"
