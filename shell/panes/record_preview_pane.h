#pragma once

#include "shell/base/frame_views.h"
#include "shell/panes/record_preview.h"

#include <QFont>
#include <QFrame>
#include <QRect>
#include <QWidget>

class QPainter;

/// Draws the record preview card: label and value pairs in bold and normal type, flags as
/// check icons, clipped to the card.
class CPreviewCardPainter {
public:
    /// The card's text colour: the window text under the themed look, else the classic blue.
    static QColor TextColour(const QPalette& palette);

    void CreateFonts(const QFont& listFont);
    void DrawTimeCard(QPainter& painter, const QRect& position, const CTRecord& record);
    void DrawExpenseCard(QPainter& painter, const QRect& position, const CERecord& record);
    /// Draws one card's lines; the first line starts at the position's top left plus 5.
    void DrawLines(QPainter& painter, const QRect& position, const QList<PreviewLine>& lines);

    void SetInnerRect(const QRect& inner) { m_inner = inner; }
    void SetTextColour(const QColor& colour) { m_textColour = colour; }

private:
    /// Draws a label in bold and its value 10 pixels after it; gives the width used (label,
    /// value and the 10 pixels between them).
    int DrawLabelValue(QPainter& painter, int x, int y, const QString& label, const QString& value);
    /// Draws a check icon and its label at `x`, which moves 23 pixels on; gives the label's
    /// width. Nothing is drawn when not even the label's ellipsis fits on the card.
    int DrawFlag(QPainter& painter, int& x, int y, bool set, const QString& label);
    void DrawIcon(QPainter& painter, int icon, int x, int y);
    /// Draws `text` from (x, y) to the inner rectangle's right and bottom; gives its width.
    int DrawClipped(QPainter& painter, int x, int y, const QString& text);

    QRect m_inner;
    QFont m_normalFont;
    QFont m_boldFont;
    QColor m_textColour;
};

/// The card window of the record preview.
class CPreviewWnd : public QWidget {
    Q_OBJECT

public:
    CPreviewWnd(RecordPreviewState::DocumentLookup document, QWidget* parent = nullptr);

    /// Shows the record of `id`, or none, and repaints.
    void ShowRecord(const QString& id);
    /// Takes the record list's font again for the card.
    void UpdateFont();
    /// Paints the whole card off-screen through `target`.
    void Draw(QPainter& target);

    RecordPreviewState& State() { return m_state; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    RecordPreviewState m_state;
    CPreviewCardPainter m_painter;
};

/// The "Record Preview" pane: the card of the record the user last selected, added or changed,
/// following the document's change notices. It is never smaller than 150 x 120 pixels.
class CPaintRecordPane : public QFrame, public UpdateReceiver {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 150;
    static constexpr int kMinimumHeight = 120;

    explicit CPaintRecordPane(RecordPreviewState::DocumentLookup document,
                              QWidget* parent = nullptr);

    void OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids) override;
    CPreviewWnd* PreviewWnd() const { return m_preview; }

signals:
    /// A change notice arrived.
    void updateReceived(QObject* sender, int hint);

private:
    CPreviewWnd* m_preview = nullptr;
};
