/*
 * Draws the record list: the delegate paints cells and icon items from the model's roles, the
 * header paints its own sort mark, and the tree view adds what runs across column borders. The
 * look given to the delegate and the tree view picks the layout. Painting and sizeHint have to
 * agree on that layout, because the taller alternative row is what makes room for the note under
 * the values. In a details row the delegate paints the cells first, then drawRow lays the note and
 * the separating line over them. A check mark is drawn from its own model role and does not depend
 * on the selection.
 */
#include "shell/record_list/record_list_widgets.h"

#include "core/values/resource_strings.h"
#include "core/widgets/window_helpers.h"
#include "resources/ids_desktop.h"
#include "resources/string_ids.h"
#include "shell/record_list/record_list_cells.h"
#include "shell/record_list/record_list_model.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace record_list_paint {

// Scales the height of the sample string's bounding box by 2.5 and drops the fraction: a box 15
// pixels high gives 37.
int AltRowHeight(const QFont& font)
{
    const QFontMetrics metrics(font);
    const QString sample = GetResString(ids::IDS_ABCDEFGHIJKLMNOPQRSTVWXYZ);
    return static_cast<int>(metrics.boundingRect(sample).height() * 2.5);
}

// Shortens text that is too wide at a word boundary where it can. If "alpha beta gamma" is cut to
// "alpha beta ga…", kept is 13, the space found is at 10, and the result is "alpha beta…".
QString ElideAtWord(const QFontMetrics& metrics, const QString& text, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString cut = metrics.elidedText(text, Qt::ElideRight, width);
    // The character cut keeps cut.size() - 1 characters; go back to the space before them.
    const qsizetype kept = cut.size() - 1;
    // The search starts at the first dropped character, so a word that ends exactly at the cut is
    // kept whole. Without a usable space, as in one long word, the character cut is returned
    // instead.
    const qsizetype space = text.lastIndexOf(u' ', kept);
    if (kept <= 0 || space <= 0)
        return cut;
    return text.left(space).trimmed() + QChar(0x2026);
}

// The zone is the leftmost strip of the row over its full height. Both arguments must be in the
// same coordinates.
bool InCheckZone(const QRect& rowBounds, const QPoint& point)
{
    return QRect(rowBounds.left(), rowBounds.top(), kCheckZone, rowBounds.height()).contains(point);
}

} // namespace record_list_paint

namespace {

using namespace record_list_paint;

// Fixed item widths of the icon and list looks. They also limit the label, which is elided to what
// is left of them.
constexpr int kIconItemWidth = 96;
constexpr int kListItemWidth = 200;
constexpr int kLargeImage = 32;

// Either flag is enough, so a selected item keeps the highlight colours in an active window even
// when another widget has the keyboard focus.
bool HasFocus(const QStyleOptionViewItem& option)
{
    return option.state.testFlag(QStyle::State_HasFocus) ||
           option.state.testFlag(QStyle::State_Active);
}

/// Background and text colour of a cell.
std::pair<QColor, QColor> CellColours(const QStyleOptionViewItem& option, bool zebra,
                                      bool keepWhite)
{
    const QPalette& palette = option.palette;
    // Selection wins over the zebra stripe, and keepWhite switches off the selection colours only.
    // A caller that wants a plain white cell must also pass zebra as false.
    if (option.state.testFlag(QStyle::State_Selected) && !keepWhite) {
        if (HasFocus(option))
            return {palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText)};
        return {palette.color(QPalette::Button), palette.color(QPalette::ButtonText)};
    }
    return {zebra ? QColor(kZebra) : QColor(Qt::white), QColor(Qt::black)};
}

} // namespace

RecordListDelegate::RecordListDelegate(const RecordListLook& look, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_look(look)
{
}

// An index outside the list, such as -1 for no image, draws nothing, so callers need not test it
// first.
void RecordListDelegate::DrawImage(QPainter* painter, const QList<QPixmap>& images, int image,
                                   const QPoint& at) const
{
    if (image >= 0 && image < images.size())
        painter->drawPixmap(at, images[image]);
}

void RecordListDelegate::DrawCheckBox(QPainter* painter, const QStyleOptionViewItem& option,
                                      bool checked, const QPoint& at) const
{
    // The list must reach the higher of the two box indexes, so that both states come from the
    // same source.
    if (m_look.smallImages.size() > std::max(listimage::kBoxSet, listimage::kBoxClear)) {
        DrawImage(painter, m_look.smallImages, checked ? listimage::kBoxSet : listimage::kBoxClear,
                  at);
        return;
    }
    // Without the record images (the handheld's library has none) the box is the style's.
    QStyleOptionViewItem box = option;
    box.rect = QRect(at, QSize(kCheckZone, kCheckZone)).adjusted(2, 2, -1, -1);
    // Only the enabled flag is carried over from the item. Selection and focus flags would
    // otherwise reach the style along with the check state.
    box.state =
        (option.state & QStyle::State_Enabled) | (checked ? QStyle::State_On : QStyle::State_Off);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

void RecordListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    painter->save();
    if (m_look.IsDetails())
        PaintDetailsCell(painter, option, index);
    else
        PaintIconItem(painter, option, index);
    painter->restore();
}

void RecordListDelegate::PaintDetailsCell(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    const bool alt = m_look.altDrawing;
    const bool checkColumn = index.column() == 0;
    // Odd rows get the stripe, so row 0 is white and row 1 is striped. In the alternative look the
    // check column takes neither stripe nor selection colour.
    const bool zebra = index.row() % 2 == 1 && !(alt && checkColumn);
    const auto [background, text] = CellColours(option, zebra, alt && checkColumn);
    QRect cell = option.rect;
    // Only the background starts at x = 0. The check box and the image keep their places relative
    // to option.rect.
    if (checkColumn)
        cell.setLeft(0);
    painter->fillRect(cell, background);

    const int image = index.data(RecordListModel::ImageRole).toInt();
    // Images are 16 pixels high and centred in a plain row: with a height of 20 they start 2
    // pixels down. In the alternative look they stay at the top, next to the value line.
    const int top = alt ? option.rect.top() : option.rect.top() + (option.rect.height() - 16) / 2;
    int textLeft = option.rect.left();
    if (checkColumn) {
        DrawCheckBox(painter, option, index.data(RecordListModel::CheckedRole).toBool(),
                     QPoint(option.rect.left(), top));
        DrawImage(painter, m_look.smallImages, image, QPoint(option.rect.left() + kCheckZone, top));
        return;
    }
    if (image >= 0) {
        DrawImage(painter, m_look.smallImages, image, QPoint(option.rect.left(), top));
        textLeft += kCheckZone;
    }
    const QString value = index.data(Qt::DisplayRole).toString();
    if (value.isEmpty())
        return;
    // Leaves 3 pixels free on both sides. A cell from x = 100 to 179 without an image gives text
    // from 103 to 176.
    const QRect area = alt ? QRect(textLeft + 3, option.rect.top() + 1,
                                   option.rect.right() - textLeft - 5, option.rect.height() - 1)
                           : QRect(textLeft + 3, option.rect.top(),
                                   option.rect.right() - textLeft - 5, option.rect.height());
    const auto alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    // Only the model's horizontal alignment is used. The vertical one depends on the look, as the
    // alternative row needs its lower part for the note.
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    painter->setPen(text);
    painter->setFont(option.font);
    const QString shown = alt ? ElideAtWord(option.fontMetrics, value, area.width())
                              : option.fontMetrics.elidedText(value, Qt::ElideRight, area.width());
    painter->drawText(
        area, horizontal | (alt ? Qt::AlignTop : Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

void RecordListDelegate::PaintIconItem(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    const QRect item = option.rect;
    const bool checked = index.data(RecordListModel::CheckedRole).toBool();
    const int image = index.data(RecordListModel::ImageRole).toInt();
    const QString label = index.data(Qt::DisplayRole).toString();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette& palette = option.palette;
    const QColor highlight =
        HasFocus(option) ? palette.color(QPalette::Highlight) : palette.color(QPalette::Button);
    const QColor highlightText = HasFocus(option) ? palette.color(QPalette::HighlightedText)
                                                  : palette.color(QPalette::ButtonText);
    DrawCheckBox(painter, option, checked, item.topLeft());
    painter->setFont(option.font);
    QRect text;
    if (m_look.viewType == 0) {
        DrawImage(painter, m_look.largeImages, image,
                  QPoint(item.left() + (item.width() - kLargeImage) / 2, item.top() + 2));
        // The label starts 36 pixels below the item's top, clear of the image, which covers
        // offsets 2 to 33.
        text = QRect(item.left() + 2, item.top() + kLargeImage + 4, item.width() - 4,
                     item.height() - kLargeImage - 4);
    } else {
        DrawImage(painter, m_look.smallImages, image,
                  QPoint(item.left() + kCheckZone, item.top() + (item.height() - 16) / 2));
        // The text begins after two zones, one for the check box and one for the image, whether or
        // not the item has an image.
        text = QRect(item.left() + 2 * kCheckZone + 3, item.top(),
                     item.width() - 2 * kCheckZone - 3, item.height());
    }
    const QString shown = option.fontMetrics.elidedText(label, Qt::ElideRight, text.width());
    const int flags = m_look.viewType == 0 ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignVCenter;
    if (selected) {
        // The highlight covers just the measured label, one pixel wider on each side, so the image
        // and the check box keep their look when selected.
        QRect box = option.fontMetrics.boundingRect(text, flags, shown).adjusted(-1, 0, 1, 0);
        painter->fillRect(box, highlight);
        painter->setPen(highlightText);
    } else {
        painter->setPen(palette.color(QPalette::Text));
    }
    painter->drawText(text, flags | Qt::TextSingleLine, shown);
}

// The result depends on the font and the look but not on the index, which the tree view relies on:
// with uniform row heights it applies one measured height to all rows.
QSize RecordListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& /*index*/) const
{
    const int line = option.fontMetrics.height();
    if (m_look.IsAltDetails())
        return {kCheckZone, std::max(AltRowHeight(option.font), 2 * line + 4)};
    // At least 17 pixels hold a 16-pixel image and the separating line. A font line of 13 pixels
    // gives 17, one of 20 gives 23.
    if (m_look.IsDetails())
        return {kCheckZone, std::max(17, line + 3)};
    if (m_look.viewType == 0)
        return {kIconItemWidth, kLargeImage + 6 + 2 * line};
    return {kListItemWidth, std::max(18, line + 2)};
}

RecordHeaderView::RecordHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    const QColor mask(0, 255, 0);
    const QList<QPixmap> up = CreateImageListFromBitmap(ids::IDB_SORT_ASCENDING, 9, 5, 1, mask);
    const QList<QPixmap> down = CreateImageListFromBitmap(ids::IDB_SORT_DESCENDING, 9, 5, 1, mask);
    // An empty image list yields a null pixmap here, and paintSection then draws no mark.
    m_ascendingMark = up.value(0);
    m_descendingMark = down.value(0);
}

// Changes the mark only and sorts nothing. The whole viewport is repainted so that the mark also
// disappears from the previous section; a number no section has, such as -1, removes it.
void RecordHeaderView::SetSortMark(int section, bool ascending)
{
    m_sortSection = section;
    m_ascending = ascending;
    viewport()->update();
}

void RecordHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The style leaves the painter clipped to nothing when it had no clip before, so the mark
    // is drawn with the painter as it was.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != m_sortSection)
        return;
    const QPixmap& mark = m_ascending ? m_ascendingMark : m_descendingMark;
    // Painted after the section, so the mark lies over a long title. With a right edge of 199 and
    // a mark 9 pixels wide it starts at x = 185.
    if (!mark.isNull())
        painter->drawPixmap(rect.right() - mark.width() - 5,
                            rect.top() + (rect.height() - mark.height()) / 2, mark);
}

RecordTreeView::RecordTreeView(const RecordListLook& look, QWidget* parent)
    : QTreeView(parent)
    , m_look(look)
{
    // Must come before the header settings below, which would otherwise go to the header being
    // replaced.
    setHeader(new RecordHeaderView(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    // Qt's own indicator stays off because RecordHeaderView paints the mark.
    header()->setSortIndicatorShown(false);
}

// Returns the first and last row on screen, partly visible ones included, or -1 for both when
// there is none. With 17-pixel rows and a viewport 100 pixels high, an unscrolled long list gives
// 0 and 5.
std::pair<int, int> RecordTreeView::VisibleRows() const
{
    if (!model() || model()->rowCount() == 0)
        return {-1, -1};
    const QModelIndex first = indexAt(QPoint(0, 0));
    if (!first.isValid())
        return {-1, -1};
    const QModelIndex last = indexAt(QPoint(0, viewport()->height() - 1));
    // No row lies under the bottom pixel when the list ends above it, so the last row of the model
    // is taken.
    return {first.row(), last.isValid() ? last.row() : model()->rowCount() - 1};
}

void RecordTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QTreeView::drawRow(painter, option, index);
    // Spans all columns, including parts scrolled out of view: scrolled right by 50 pixels, it
    // starts at x = -50.
    const QRect row(-horizontalOffset(), option.rect.top(), header()->length(),
                    option.rect.height());
    painter->save();
    if (m_look.altDrawing) {
        const bool selected = selectionModel() && selectionModel()->isSelected(index);
        QColor colour(kNoteText);
        if (selected)
            colour = palette().color(hasFocus() ? QPalette::HighlightedText : QPalette::ButtonText);
        // The note starts 5 pixels after the check column and runs to the row's end. Because it
        // crosses the other columns, it is painted per row and not in a delegate cell.
        const int left = header()->sectionViewportPosition(0) + header()->sectionSize(0) + 5;
        // Three pixels less in height keep the bottom-aligned note off the separating line.
        const QRect note(left, row.top(), row.right() - left, row.height() - 3);
        const QString text = index.siblingAtColumn(0).data(RecordListModel::NoteRole).toString();
        if (!text.isEmpty() && note.width() > 0) {
            painter->setPen(colour);
            painter->setFont(font());
            const QString shown = ElideAtWord(fontMetrics(), text, note.width());
            painter->drawText(note, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, shown);
        }
    }
    // The line is drawn last and in both details looks, on the row's lowest pixel, so cell
    // backgrounds cannot cover it.
    painter->setPen(QColor(kRowLine));
    painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    painter->restore();
}

#include "moc_record_list_widgets.cpp"
