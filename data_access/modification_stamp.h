#pragma once

#include "rowmill_export.h"

#include <QString>
#include <QtGlobal>

class QDateTime;

/// A Windows file time: 100-nanosecond intervals since 1 January 1601, as two 32-bit halves.
struct FILETIME {
    quint32 dwLowDateTime = 0;
    quint32 dwHighDateTime = 0;
};

/// A modification stamp: a local wall-clock time as 16 upper-case hexadecimal digits, the eight
/// bytes of its FILETIME in memory order (low half first, each half least significant byte
/// first).
class ROWMILL_EXPORT CVOMod {
public:
    CVOMod();
    explicit CVOMod(const QString& stamp);
    /// The copy counts as set.
    CVOMod(const CVOMod& other);
    virtual ~CVOMod();

    /// Stamps the current local time.
    virtual void ResetMod();
    virtual const QString& GetMod() const;
    virtual void SetMod(const QString& stamp);
    CVOMod& operator=(const CVOMod& other);
    /// 0 when equal without regard to case, else non-zero. A stamp that is not set is stamped
    /// with the current time first.
    virtual int operator==(const QString& stamp);

    /// The stamp turned back into a FILETIME; false when it is no valid stamp.
    bool GetMod(FILETIME& time) const;
    bool IsSet() const { return m_set != 0; }

    /// The FILETIME of a wall-clock time, taken as it reads (no conversion to UTC).
    static FILETIME FileTimeOf(const QDateTime& wallClock);

protected:
    static bool StringFromFT(const FILETIME& time, QString& stamp);
    /// Exactly 16 characters of "0123456789ABCDEF" (upper case only); `time` is cleared first.
    bool FTFromString(FILETIME& time, const QString& stamp) const;

private:
    qint32 m_set = 0;
    QString m_stamp;
};

/// Whether a record is in step with two synchronisation partners, as four flag bits.
class ROWMILL_EXPORT CVOSyncLogic {
public:
    enum : int {
        kInSyncPartner1 = 0x1,
        kToSyncPartner1 = 0x2,
        kInSyncPartner2 = 0x4,
        kToSyncPartner2 = 0x8,
        /// To be synchronised with both partners.
        kInitialFlags = kToSyncPartner1 | kToSyncPartner2,
    };

    CVOSyncLogic() = default;
    explicit CVOSyncLogic(const int& flags);
    CVOSyncLogic(const CVOSyncLogic&) = default;
    CVOSyncLogic& operator=(const CVOSyncLogic&) = default;
    virtual ~CVOSyncLogic();

    virtual int GetSyncFlags() const;
    virtual void SetSyncFlags(int flags);
    /// In step with partner 1: bit 0 set, bit 1 cleared; returns 1.
    virtual int SetFlagsInSyncPartner1();
    virtual operator int() const;
    /// In step with partner 2: bit 2 set, bit 3 cleared; returns 1.
    virtual int SetFlagsInSyncPartner2();
    /// Back to the initial flags; returns 1.
    virtual int ResetSyncFlags();

private:
    qint32 m_flags = kInitialFlags;
};
