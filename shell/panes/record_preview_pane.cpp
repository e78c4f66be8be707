/*
 * Paints the record preview card and hosts it in a pane that follows document change notices. A
 * notice goes from the pane to the preview state, and the card window is repainted when the state
 * reports a change. Each paint draws the panel, gives the painter its text limits and colour, asks
 * the state for the record and has the painter lay out that record's lines. The painter moves
 * along a line by the width each drawing call returns. Fonts must be created before the first
 * paint, since the window's constructor does not do it.
 */
#include "shell/panes/record_preview_pane.h"

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "core/document/update_hints.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/values/shown_text.h"
#include "platform/control_id.h"
#include "resources/ids_desktop.h"
#include "resources/string_ids.h"
#include "shell/base/program_menu.h"
#include "shell/panes/auto_paint.h"
#include "shell/panes/memory_dc.h"
#include "shell/panes/status_icons.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPreviewWndId = 125;
/// Space between the pane's edge and the card, and inside the card before the text.
constexpr int kInset = 5;
/// Space between two items of a line, and between a label and its value.
constexpr int kItemGap = 10;
/// From a flag's icon to its label.
constexpr int kFlagLabelOffset = 23;
/// Between the first line and the second.
constexpr int kFirstLineGap = 7;
constexpr int kFallbackFontPixels = 13;
const QColor kIconMask(255, 0, 0);

struct CardColours {
    QColor frame;
    QColor body;
};

// Asked anew for each paint, so a change of style shows with the next repaint.
CardColours cardColours()
{
    if (COfficeXPMenu::IsXPStyle())
        return {COfficeXPMenu::GetXPHotColor(), COfficeXPMenu::GetXPCheckedColor()};
    return {QColor(122, 161, 230), QColor(214, 222, 247)};
}

/// The record list's font, or Tahoma of 13 pixels without a configuration.
QFont cardFont()
{
    if (const CHLMAppCfg* config = GetAppCfg())
        return config->m_font;
    QFont font(GetResString(ids::IDS_TAHOMA_23322));
    font.setPixelSize(kFallbackFontPixels);
    return font;
}

const TerminologyMap* terms()
{
    // Without an application object the map is null, and the card lines then use their default
    // labels.
    HourloomAppObject* app = GetAppObject();
    return app ? app->GetTerminologyMap() : nullptr;
}

bool isMetric()
{
    const CHLMAppCfg* config = GetAppCfg();
    // Without a configuration distances are labelled in miles.
    return config && config->IsMetric();
}

} // namespace

// ---- card painter ----------------------------------------------------------------------------

QColor CPreviewCardPainter::TextColour(const QPalette& palette)
{
    return COfficeXPMenu::IsXPStyle() ? palette.color(QPalette::WindowText) : QColor(33, 93, 198);
}

void CPreviewCardPainter::CreateFonts(const QFont& listFont)
{
    m_normalFont = listFont;
    // Only the weight differs from the normal font, so labels keep the family and size of their
    // values.
    m_boldFont = listFont;
    m_boldFont.setWeight(QFont::Bold);
}

void CPreviewCardPainter::DrawTimeCard(QPainter& painter, const QRect& position,
                                       const CTRecord& record)
{
    // The lines are built for each paint and not kept, so edited records and newly assigned terms
    // need no cache to be refreshed.
    DrawLines(painter, position, TimeCardLines(record, terms()));
}

void CPreviewCardPainter::DrawExpenseCard(QPainter& painter, const QRect& position,
                                          const CERecord& record)
{
    DrawLines(painter, position, ExpenseCardLines(record, terms(), isMetric()));
}

void CPreviewCardPainter::DrawLines(QPainter& painter, const QRect& position,
                                    const QList<PreviewLine>& lines)
{
    // The font has to be set before the first item, because the icon is placed by measuring the
    // painter's current font.
    painter.setFont(m_normalFont);
    // With a font height of 16 the line step is 21, and 28 after the first line. The four lines
    // then start 5, 33, 54 and 75 pixels below the position's top.
    const int lineHeight = QFontMetrics(m_normalFont).height() + kInset;
    const int x0 = position.left() + kInset;
    int y = position.top() + kInset;
    for (qsizetype line = 0; line < lines.size(); ++line) {
        int x = x0;
        for (const PreviewItem& item : lines[line]) {
            switch (item.kind) {
            case PreviewItem::Kind::Icon:
                // kCount serves as an image index here, not as a limit. The step of 23 that
                // follows leaves 7 pixels after the 16 pixel icon.
                DrawIcon(painter, status_icons::kCount, x, y);
                x += kFlagLabelOffset;
                break;
            case PreviewItem::Kind::LabelValue:
                // The returned width already holds the gap between label and value; the one added
                // here separates the next item. A label of 30 and a value of 50 return 90 and move
                // x by 100.
                x += DrawLabelValue(painter, x, y, item.label, item.value) + kItemGap;
                break;
            case PreviewItem::Kind::Flag:
                // DrawFlag moves x past the icon itself, and the label's width and the gap are
                // added to the moved x: from 100, a label 40 wide leads to 173. This relies on the
                // right side being evaluated before x is read, as C++17 guarantees.
                x += DrawFlag(painter, x, y, item.set, item.label) + kItemGap;
                break;
            }
        }
        y += lineHeight + (line == 0 ? kFirstLineGap : 0);
    }
}

int CPreviewCardPainter::DrawLabelValue(QPainter& painter, int x, int y, const QString& label,
                                        const QString& value)
{
    painter.setFont(m_boldFont);
    const int labelWidth = DrawClipped(painter, x, y, label);
    // The normal font also stays set for what follows, so flags and icons are measured with it and
    // not with the bold one.
    painter.setFont(m_normalFont);
    const int valueWidth = DrawClipped(painter, x + labelWidth + kItemGap, y, value);
    return labelWidth + valueWidth + kItemGap;
}

int CPreviewCardPainter::DrawFlag(QPainter& painter, int& x, int y, bool set, const QString& label)
{
    // A check box whose label has no room left on the card is not drawn: in a narrow pane the
    // expense card's later flags would otherwise show as boxes that name nothing.
    const int labelX = x + kFlagLabelOffset;
    const QFontMetrics metrics(painter.font());
    // QRect::right() is the last pixel inside, hence the 1: with right at 149 and the label at
    // 140, ten pixels remain. Beyond the edge the room is held at 0.
    if (metrics.elidedText(label, Qt::ElideRight, std::max(0, m_inner.right() + 1 - labelX))
            .isEmpty()) {
        // x and the result advance just as if the flag had been drawn, so later items keep their
        // places and do not slide into the gap.
        x = labelX;
        return metrics.horizontalAdvance(label);
    }
    DrawIcon(painter, set ? status_icons::kCheckSet : status_icons::kCheckClear, x, y);
    x = labelX;
    return DrawClipped(painter, x, y, label);
}

void CPreviewCardPainter::DrawIcon(QPainter& painter, int icon, int x, int y)
{
    // The icon sits on the text's line: shifted by half the difference between its height and
    // the text's, never above the card's top.
    const int textHeight =
        QFontMetrics(painter.font()).boundingRect(GetResString(ids::IDS_A)).height();
    // For a text height of 10 the shift is -3, so an icon on a line at y 5 is drawn at 2.
    const int top = std::max(0, y + (textHeight - status_icons::kSize) / 2);
    CAutoPaint paint;
    paint.SetArea(QRect(x, top, status_icons::kSize, status_icons::kSize));
    paint.Add(CAutoPaintObject(ids::IDB_STATUS_ICONS, icon, status_icons::kSize,
                               status_icons::kSize, kIconMask));
    paint.Paint(painter, 1);
}

int CPreviewCardPainter::DrawClipped(QPainter& painter, int x, int y, const QString& whole)
{
    const QString text = ShownText(whole);
    const QFontMetrics metrics(painter.font());
    const int available = std::max(0, m_inner.right() + 1 - x);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, available);
    const QRect box(x, y, available, std::max(0, m_inner.bottom() + 1 - y));
    // Saving and restoring keeps this item's clip and pen from affecting the items drawn after it.
    painter.save();
    painter.setClipRect(box);
    painter.setPen(m_textColour);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    painter.restore();
    // The width is that of the full text, not of the shortened one. A text of 60 with 40 left
    // returns 60, so the next item starts beyond the edge instead of right after the ellipsis.
    return metrics.horizontalAdvance(text);
}

// ---- card window -----------------------------------------------------------------------------

CPreviewWnd::CPreviewWnd(RecordPreviewState::DocumentLookup document, QWidget* parent)
    : QWidget(parent)
    , m_state(std::move(document))
{
    // Every paint covers the whole card: nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPreviewWnd::ShowRecord(const QString& id)
{
    m_state.ShowRecord(id);
    update();
}

void CPreviewWnd::UpdateFont()
{
    // The window measures the title band and draws the empty message with this copy, while the
    // painter derives its own two fonts from it. They have to change together or the band no
    // longer fits the first line.
    m_font = cardFont();
    m_painter.CreateFonts(m_font);
}

void CPreviewWnd::paintEvent(QPaintEvent*)
{
    QPainter target(this);
    Draw(target);
}

void CPreviewWnd::Draw(QPainter& target)
{
    CMemDC memory(target);
    // All drawing below goes to this painter; using the target directly would bypass the
    // off-screen image.
    QPainter& painter = memory.Painter();
    const CardColours colours = cardColours();
    QRect card = PaintRoundedPanel(painter, rect(), kInset, colours.frame, Qt::white);
    // Both rectangles come from the panel before it is shrunk below. The text limit is inset on
    // both sides, the start position only on the left; DrawLines adds 5 more, so text begins 10
    // pixels from the panel's left edge.
    const QRect inner = card.adjusted(kInset, 0, -kInset, 0);
    const QRect position = card.adjusted(kInset, 0, 0, 0);
    const QColor text = CPreviewCardPainter::TextColour(palette());
    m_painter.SetInnerRect(inner);
    m_painter.SetTextColour(text);
    // A white title band over a coloured body, inside a white edge of one pixel.
    card.adjust(1, 1, -1, -1);
    painter.setFont(m_font);
    // The 12 matches kInset plus kFirstLineGap. With a font height of 16 the band is 28 high and
    // the body starts 29 below the panel's top, 4 above the second line at 33. Change these values
    // together.
    const int titleHeight = QFontMetrics(m_font).height() + 12;
    painter.fillRect(card.adjusted(0, titleHeight, 0, 0), colours.body);
    const CVORec* record = m_state.RecordToDraw();
    // The cast below is valid because RecordToDraw has compared the record's class with the one
    // this flag stands for.
    if (record && m_state.HasTimeRecord()) {
        m_painter.DrawTimeCard(painter, position, static_cast<const CTRecord&>(*record));
        return;
    }
    if (record && m_state.HasExpenseRecord()) {
        m_painter.DrawExpenseCard(painter, position, static_cast<const CERecord&>(*record));
        return;
    }
    const QPoint origin = position.topLeft() + QPoint(kInset, kInset);
    // A QRect built from two points includes both corners, so the right and bottom go in without
    // adding 1. The message starts where a card's first line would.
    const QRect textBox(origin, QPoint(inner.right(), inner.bottom()));
    painter.setClipRect(inner);
    painter.setPen(text);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QFontMetrics(m_font).elidedText(GetResString(ids::IDS_NO_ACTIVE_RECORD),
                                                     Qt::ElideRight, textBox.width()));
}

// ---- pane ------------------------------------------------------------------------------------

CPaintRecordPane::CPaintRecordPane(RecordPreviewState::DocumentLookup document, QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The pane is the parent and deletes the window; m_preview only points to it.
    m_preview = new CPreviewWnd(std::move(document), this);
    m_preview->setObjectName(QStringLiteral("PreviewWnd"));
    SetCtlId(m_preview, kPreviewWndId);
    layout->addWidget(m_preview);
    m_preview->UpdateFont();
}

void CPaintRecordPane::OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids)
{
    // The font is taken again before the state handles the same notice. The state answers true to
    // it, so the repaint already uses the new font.
    if (!ids && hint == HINT_REFRESH_ALL)
        m_preview->UpdateFont();
    if (m_preview->State().OnUpdate(hint, ids))
        m_preview->update();
    // Sent for each notice, including those that leave the card unchanged.
    emit updateReceived(sender, hint);
}

#include "moc_record_preview_pane.cpp"
