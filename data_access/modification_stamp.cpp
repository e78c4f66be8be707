/*
 * Turns wall-clock times into 16-digit hexadecimal stamps and back, and keeps the flags that tell
 * whether a record is in step with two partners. A stamp is held as text and is decoded only when
 * a FILETIME is asked for. CVOSyncLogic is independent of the stamps and works on its flag bits
 * alone.
 */
#include "data_access/modification_stamp.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
constexpr qsizetype kStampLength = 16;
constexpr qint64 kIntervalsPerMs = 10000;
constexpr qint64 kMsPerDay = 86400000;

int digitValue(QChar ch)
{
    for (int i = 0; i < 16; ++i) {
        if (ch == QLatin1Char(kDigits[i])) {
            return i;
        }
    }
    return -1;
}

} // namespace

CVOMod::CVOMod() = default;

CVOMod::CVOMod(const QString& stamp)
    : m_set(1)
    , m_stamp(stamp)
{
}

CVOMod::CVOMod(const CVOMod& other)
    : m_set(1)
    , m_stamp(other.m_stamp)
{
}

CVOMod::~CVOMod() = default;

FILETIME CVOMod::FileTimeOf(const QDateTime& wallClock)
{
    // Counts whole days from 1 January 1601, then milliseconds, then 100-nanosecond units.
    // Midnight of 2 January 1601 gives 864000000000, or 0xC92A69C000: high half 0xC9, low half
    // 0x2A69C000.
    const qint64 days = wallClock.date().toJulianDay() - QDate(1601, 1, 1).toJulianDay();
    const qint64 ms = days * kMsPerDay + wallClock.time().msecsSinceStartOfDay();
    const quint64 intervals = static_cast<quint64>(ms) * kIntervalsPerMs;
    FILETIME time;
    time.dwLowDateTime = static_cast<quint32>(intervals & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<quint32>(intervals >> 32);
    return time;
}

void CVOMod::ResetMod()
{
    StringFromFT(FileTimeOf(QDateTime::currentDateTime()), m_stamp);
    m_set = 1;
}

const QString& CVOMod::GetMod() const
{
    return m_stamp;
}

bool CVOMod::GetMod(FILETIME& time) const
{
    return FTFromString(time, m_stamp);
}

void CVOMod::SetMod(const QString& stamp)
{
    m_stamp = stamp;
    m_set = 1;
}

CVOMod& CVOMod::operator=(const CVOMod& other)
{
    m_stamp = other.m_stamp;
    m_set = 1;
    return *this;
}

int CVOMod::operator==(const QString& stamp)
{
    // Comparing can change the object: an unset stamp takes the current time first and counts as
    // set afterwards.
    if (!m_set) {
        ResetMod();
    }
    return QString::compare(m_stamp, stamp, Qt::CaseInsensitive);
}

bool CVOMod::StringFromFT(const FILETIME& time, QString& stamp)
{
    stamp.clear();
    // The least significant byte comes first, so 0xC92A69C000 becomes "00C0692AC9000000". Sorting
    // stamps as text therefore does not sort them by time.
    for (const quint32 half : {time.dwLowDateTime, time.dwHighDateTime}) {
        for (int byte = 0; byte < 4; ++byte) {
            const quint32 value = (half >> (8 * byte)) & 0xFFu;
            stamp += QLatin1Char(kDigits[value >> 4]);
            stamp += QLatin1Char(kDigits[value & 0xFu]);
        }
    }
    return true;
}

bool CVOMod::FTFromString(FILETIME& time, const QString& stamp) const
{
    time = FILETIME{};
    if (stamp.size() != kStampLength) {
        return false;
    }
    quint32 halves[2] = {0, 0};
    for (int byte = 0; byte < 8; ++byte) {
        // Lower-case digits are refused here, although operator== ignores case: a stamp can
        // compare equal and still not convert.
        const int high = digitValue(stamp.at(2 * byte));
        const int low = digitValue(stamp.at(2 * byte + 1));
        if (high < 0 || low < 0) {
            time = FILETIME{};
            return false;
        }
        // Bytes 0 to 3 fill the low half and 4 to 7 the high half; byte 4, "C9" in the example,
        // lands in the lowest bits of halves[1].
        halves[byte / 4] |= static_cast<quint32>(high * 16 + low) << (8 * (byte % 4));
    }
    time.dwLowDateTime = halves[0];
    time.dwHighDateTime = halves[1];
    return true;
}

CVOSyncLogic::CVOSyncLogic(const int& flags)
    : m_flags(flags)
{
}

CVOSyncLogic::~CVOSyncLogic() = default;

int CVOSyncLogic::GetSyncFlags() const
{
    return m_flags;
}

CVOSyncLogic::operator int() const
{
    return m_flags;
}

void CVOSyncLogic::SetSyncFlags(int flags)
{
    m_flags = flags;
}

int CVOSyncLogic::SetFlagsInSyncPartner1()
{
    // From the initial 0xA this gives 0x9; the same step for partner 2 then gives 0x5, in step
    // with both.
    m_flags = (m_flags | kInSyncPartner1) & ~kToSyncPartner1;
    return 1;
}

int CVOSyncLogic::SetFlagsInSyncPartner2()
{
    m_flags = (m_flags | kInSyncPartner2) & ~kToSyncPartner2;
    return 1;
}

int CVOSyncLogic::ResetSyncFlags()
{
    m_flags = kInitialFlags;
    return 1;
}
