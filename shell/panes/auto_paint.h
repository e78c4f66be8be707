#pragma once

// A row of text runs and masked icons painted left to right inside one rectangle, for the
// status bar and the record preview: each text run has its own font and colour, each icon comes
// from a bitmap resource cut into an image list once per bitmap.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QPaintDevice;
class QPainter;

/// The font height in pixels for `points` on `device`: the size times the device's vertical
/// dots per inch over 72, rounded half away from zero, negated (a character height).
int PointSizeToHeight(const QPaintDevice& device, int points);

/// Fills `area` with `frame` and the rectangle `inset` pixels inside it with `inner`, whose two
/// top corners are rounded off by three frame pixels each; gives that inner rectangle.
QRect PaintRoundedPanel(QPainter& painter, const QRect& area, int inset, const QColor& frame,
                        const QColor& inner);

/// A font description that callers keep and copy into text items.
struct CAutoPaintObjectFont {
    QString face;
    int pointSize = 0;
    int bold = 0;
    int italic = 0;
    int underline = 0;
    std::optional<QFont> font; ///< a ready font, used instead of the fields above
};

/// One item of a `CAutoPaint`: a text run (kind 0) or an icon of a bitmap (kind 1).
struct CAutoPaintObject {
    static constexpr int kText = 0;
    static constexpr int kImage = 1;

    /// An empty text item; set its text, colour and font before painting.
    CAutoPaintObject() = default;
    /// An image item: icon `index` of bitmap `bitmap` cut into `width`-pixel square cells, drawn
    /// `height` pixels high, with `mask` transparent.
    CAutoPaintObject(quint16 bitmap, int index, int width, int height, const QColor& mask);

    void SetImage(quint16 bitmap, int index, int width, int height, const QColor& mask);
    /// Sets the font fields and drops any ready font.
    void SetFontSpec(const QString& faceName, int points, int boldFlag, int italicFlag,
                     int underlineFlag);
    /// Copies a kept font description, ready font included.
    void SetFont(const CAutoPaintObjectFont& spec);

    std::optional<QFont> font; ///< a ready font; without one the font is made from the fields
    int kind = kText;
    QString text;
    QColor colour = Qt::black;
    QString face;
    int pointSize = 0;
    int bold = 0; ///< 1 draws bold; any other value draws normal weight
    quint8 italic = 0;
    quint8 underline = 0;
    quint16 bitmapId = 0;
    int imageIndex = 0;
    int imageWidth = 0;  ///< width of one icon, and the height of the image list's cells
    int imageHeight = 0; ///< height drawn
    QColor maskColour;
};

/// Items painted one after another from the left edge of the area, the gap before each.
/// Nothing wraps: text is cut with an ellipsis at the area's right edge and icons past it are
/// drawn anyway. Image lists are made once per bitmap and kept while the object lives.
class CAutoPaint {
public:
    /// Loads a bitmap resource by id; a null image when there is none.
    using BitmapLoader = std::function<QImage(int bitmapId)>;

    /// Bitmaps come from the process's resource module.
    CAutoPaint();
    explicit CAutoPaint(BitmapLoader loader);

    void Add(const CAutoPaintObject& item) { m_items.append(item); }
    const QList<CAutoPaintObject>& Items() const { return m_items; }

    void SetArea(const QRect& area) { m_area = area; }
    const QRect& Area() const { return m_area; }
    void SetGap(int gap) { m_gap = gap; }
    int Gap() const { return m_gap; }

    /// Paints every item in order. `placement` places icons vertically: 0 centred, 1 at the
    /// area's top, anything else at y = 0.
    void Paint(QPainter& painter, int placement);

    /// Paints image item `item` at the left edge of `current` and moves that edge past it.
    void DrawImageItem(QPainter& painter, int placement, const CAutoPaintObject& item,
                       QRect& current);
    /// Paints text item `item` from `left` to the area's right edge, vertically centred in the
    /// area, and moves `left` past the whole text.
    void DrawTextItem(QPainter& painter, int placement, const CAutoPaintObject& item, int& left);

private:
    const QList<QPixmap>& ImageList(const CAutoPaintObject& item);

    BitmapLoader m_loadBitmap;
    QList<CAutoPaintObject> m_items;
    QRect m_area;
    int m_gap = 0;
    QHash<quint16, QList<QPixmap>> m_imageLists;
};
