#pragma once
// The widgets that show the record list's model: the details table with its own row painting
// (light zebra rows and row lines, or the alternative drawing with the record's note as a second
// line under each row), the icon and list views, and the delegate that paints every cell.

#include <QHeaderView>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTreeView>

/// What the painting depends on besides the cell: the view type, the alternative drawing and
/// the two image lists (16-pixel cells and 32-pixel record icons).
struct RecordListLook {
    int viewType = 1;
    bool altDrawing = false;
    QList<QPixmap> smallImages;
    QList<QPixmap> largeImages;

    bool IsDetails() const { return viewType == 1; }
    bool IsAltDetails() const { return IsDetails() && altDrawing; }
};

namespace record_list_paint {
inline constexpr QRgb kZebra = qRgb(250, 250, 250);
inline constexpr QRgb kRowLine = qRgb(200, 200, 200);
inline constexpr QRgb kNoteText = qRgb(0, 0, 180);
/// Width of the check zone at a row's left edge, and of one small image.
inline constexpr int kCheckZone = 16;

/// Row height of the alternative drawing: 2.5 times the height of the sample capitals in the
/// list font, truncated.
int AltRowHeight(const QFont& font);
/// `text` in one line of `width` pixels: whole when it fits, else cut at the last word
/// boundary that leaves room for an ellipsis (within a word when the first word is too long).
QString ElideAtWord(const QFontMetrics& metrics, const QString& text, int width);
/// Whether `point` lies in the check zone of a row whose bounds are `rowBounds`.
bool InCheckZone(const QRect& rowBounds, const QPoint& point);
} // namespace record_list_paint

/// Paints the cells of the details table and the items of the icon and list views.
class RecordListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    RecordListDelegate(const RecordListLook& look, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void PaintDetailsCell(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const;
    void PaintIconItem(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const;
    /// The check box of a row at `at`, from the record images when there are some.
    void DrawCheckBox(QPainter* painter, const QStyleOptionViewItem& option, bool checked,
                      const QPoint& at) const;
    void DrawImage(QPainter* painter, const QList<QPixmap>& images, int image,
                   const QPoint& at) const;

    const RecordListLook& m_look;
};

/// The details table's header: the column the rows are sorted by shows the ascending or the
/// descending mark at its right edge.
class RecordHeaderView : public QHeaderView {
    Q_OBJECT

public:
    explicit RecordHeaderView(QWidget* parent = nullptr);

    /// Marks `section` (none for -1) as sorted in the given direction.
    void SetSortMark(int section, bool ascending);
    int SortMarkSection() const { return m_sortSection; }
    bool SortMarkAscending() const { return m_ascending; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QPixmap m_ascendingMark;
    QPixmap m_descendingMark;
    int m_sortSection = -1;
    bool m_ascending = true;
};

/// The details table: the delegate paints the cells, the table adds the row line and, in the
/// alternative drawing, the note line under each row.
class RecordTreeView : public QTreeView {
    Q_OBJECT

public:
    RecordTreeView(const RecordListLook& look, QWidget* parent = nullptr);

    /// First and last row with a pixel in the viewport; (-1, -1) without rows.
    std::pair<int, int> VisibleRows() const;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    const RecordListLook& m_look;
};
