#pragma once

// Where printed pages go. Every printed measure is in units of a nominal 600 dots per inch, so
// page breaks and column groups come out the same on any printer; the painter surface scales
// to the device it draws on.

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

class QPagedPaintDevice;
class QPainter;

/// Units per inch of every printed measure.
inline constexpr int kPrintUnitsPerInch = 600;

/// A font sized for print units: `points` at 600 dots per inch.
QFont MakePrintFont(const QString& face, int tenthsOfPoint, bool bold = false);

class PrintSurface {
public:
    virtual ~PrintSurface() = default;

    /// The printable area of a page in print units, with its origin at (0, 0).
    virtual QRect PageRect() const = 0;
    /// False when the document cannot be started (no device, unwritable file).
    virtual bool BeginDocument(const QString& title) = 0;
    virtual void StartPage() = 0;
    virtual void EndPage() = 0;
    /// Ends the document; `abort` drops what has not been sent.
    virtual void EndDocument(bool abort) = 0;
    virtual void SetFont(const QFont& font) = 0;
    /// One line of text, clipped to `rect`; `align` takes Qt's horizontal alignment flags.
    virtual void DrawText(const QRectF& rect, int align, const QString& text) = 0;
    virtual void DrawLine(const QPointF& from, const QPointF& to) = 0;
};

/// Draws on a printer or a PDF writer through a painter.
class PainterPrintSurface final : public PrintSurface {
public:
    explicit PainterPrintSurface(QPagedPaintDevice& device);
    ~PainterPrintSurface() override;

    QRect PageRect() const override;
    bool BeginDocument(const QString& title) override;
    void StartPage() override;
    void EndPage() override;
    void EndDocument(bool abort) override;
    void SetFont(const QFont& font) override;
    void DrawText(const QRectF& rect, int align, const QString& text) override;
    void DrawLine(const QPointF& from, const QPointF& to) override;

private:
    QPagedPaintDevice& m_device;
    std::unique_ptr<QPainter> m_painter;
    bool m_bFirstPage = true;
};

/// Keeps every page as a list of drawing steps, to be read back or replayed on another surface
/// (the preview draws recorded pages again for each zoom).
class RecordedPrintSurface final : public PrintSurface {
public:
    struct Step {
        enum class Kind { Font, Text, Line };
        Kind kind = Kind::Text;
        QRectF rect;
        int align = 0;
        QString text;
        QFont font;
    };
    struct Page {
        QList<Step> steps;
        /// The texts drawn on the page, in drawing order.
        QStringList Texts() const;
    };

    explicit RecordedPrintSurface(const QRect& pageRect);

    QRect PageRect() const override { return m_pageRect; }
    bool BeginDocument(const QString& title) override;
    void StartPage() override;
    void EndPage() override;
    void EndDocument(bool abort) override;
    void SetFont(const QFont& font) override;
    void DrawText(const QRectF& rect, int align, const QString& text) override;
    void DrawLine(const QPointF& from, const QPointF& to) override;

    /// Makes BeginDocument fail, as a device that refuses the document does.
    void FailBegin() { m_bFailBegin = true; }

    const QList<Page>& Pages() const { return m_pages; }
    QString Title() const { return m_title; }
    bool Ended() const { return m_bEnded; }
    bool Aborted() const { return m_bAborted; }
    void Clear();
    /// Draws every recorded page on `target`, one page each, within an open document.
    void Replay(PrintSurface& target) const;

private:
    Page& Current();

    QRect m_pageRect;
    QList<Page> m_pages;
    QString m_title;
    bool m_bPageOpen = false;
    bool m_bFailBegin = false;
    bool m_bEnded = false;
    bool m_bAborted = false;
};

/// The printable area of `device` in print units.
QRect PrintUnitPageRect(const QPagedPaintDevice& device);

/// `text` broken into the lines that fit `width` print units in `font`: at word boundaries, inside
/// a word only when it is longer than a line, and at the text's own line breaks. None for an
/// empty text.
QStringList WrapTextToWidth(const QString& text, const QFont& font, qreal width);
