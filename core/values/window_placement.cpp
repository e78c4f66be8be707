/*
 * Converts a window placement between its stored bytes, its fields and a `QRect`, and fits a
 * window into a given area. `ToBytes` and `FromBytes` mirror each other, as do `FromGeometry` and
 * `NormalGeometry`. `FromBytes` checks only the size of the record, so whether it holds a
 * placement is still to be asked of `IsKnown`.
 */
#include "core/values/window_placement.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <climits>

QByteArray WindowPlacement::ToBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Eleven fields of four bytes make the 44 of `kSize`; their order must match the reads in
    // `FromBytes`.
    out << length << flags << showCmd << minX << minY << maxX << maxY << normalLeft << normalTop
        << normalRight << normalBottom;
    return bytes;
}

std::optional<WindowPlacement> WindowPlacement::FromBytes(const QByteArray& bytes)
{
    if (bytes.size() != kSize) {
        return std::nullopt;
    }
    WindowPlacement placement;
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    in >> placement.length >> placement.flags >> placement.showCmd >> placement.minX >>
        placement.minY >> placement.maxX >> placement.maxY >> placement.normalLeft >>
        placement.normalTop >> placement.normalRight >> placement.normalBottom;
    return placement;
}

WindowPlacement WindowPlacement::FromGeometry(const QRect& normal, bool maximized, bool minimized)
{
    WindowPlacement placement;
    placement.length = kSize;
    // Maximized wins when both flags are set.
    placement.showCmd = maximized ? kShowMaximized : minimized ? kShowMinimized : kShowNormal;
    placement.minX = placement.minY = placement.maxX = placement.maxY = -1;
    placement.normalLeft = normal.left();
    placement.normalTop = normal.top();
    // Left plus width gives the exclusive edge, while `QRect::right()` would be one less: left 10
    // and width 100 store 110.
    placement.normalRight = normal.left() + normal.width();
    placement.normalBottom = normal.top() + normal.height();
    return placement;
}

QRect WindowPlacement::NormalGeometry() const
{
    // Computed wide: a damaged record may hold any four numbers.
    const auto extent = [](qint32 from, qint32 to) {
        // Reversed edges give 0, and a distance beyond the int range gives `INT_MAX`.
        return static_cast<int>(std::clamp<qint64>(qint64(to) - from, 0, INT_MAX));
    };
    return QRect(normalLeft, normalTop, extent(normalLeft, normalRight),
                 extent(normalTop, normalBottom));
}

QRect FitWindowToArea(const QRect& window, const QRect& available)
{
    if (available.isEmpty()) {
        return window;
    }
    const int width = std::min(window.width(), available.width());
    const int height = std::min(window.height(), available.height());
    // The width was cut first, so the upper bound is not below the lower, as `std::clamp`
    // requires. In an area from 0 with width 1920, a window 400 wide at 1800 moves to 1520.
    const int left =
        std::clamp(window.left(), available.left(), available.left() + available.width() - width);
    const int top =
        std::clamp(window.top(), available.top(), available.top() + available.height() - height);
    return QRect(left, top, width, height);
}
