#pragma once

#include <QByteArray>
#include <QRect>
#include <QtGlobal>

#include <optional>

/// The main window's placement as the configuration stores it: the 44-byte record of the
/// original program, little-endian, written field by field. A record whose length field is not
/// 44 (the all-zero record in particular) holds no placement.
struct WindowPlacement {
    static constexpr int kSize = 44;
    static constexpr quint32 kShowNormal = 1;
    static constexpr quint32 kShowMinimized = 2;
    static constexpr quint32 kShowMaximized = 3;

    quint32 length = 0;
    quint32 flags = 0;
    quint32 showCmd = 0;
    qint32 minX = 0;
    qint32 minY = 0;
    qint32 maxX = 0;
    qint32 maxY = 0;
    qint32 normalLeft = 0;
    qint32 normalTop = 0;
    qint32 normalRight = 0;  ///< exclusive
    qint32 normalBottom = 0; ///< exclusive

    bool IsKnown() const { return length == kSize; }

    QByteArray ToBytes() const;
    /// Nothing unless `bytes` is exactly `kSize` long.
    static std::optional<WindowPlacement> FromBytes(const QByteArray& bytes);

    /// The placement of a window whose normal (restored) geometry is `normal` and which is
    /// shown maximized or minimized as the flags say.
    static WindowPlacement FromGeometry(const QRect& normal, bool maximized, bool minimized);
    /// The window's geometry when neither maximized nor minimized.
    QRect NormalGeometry() const;
    bool IsMaximized() const { return showCmd == kShowMaximized; }
    bool IsMinimized() const { return showCmd == kShowMinimized; }

    bool operator==(const WindowPlacement&) const = default;
};

/// `window` made to fit `available` (a screen's free area): cut to its size, then moved so that
/// no part lies outside it. An empty `available` leaves the window as it is.
QRect FitWindowToArea(const QRect& window, const QRect& available);
