/*
 * Checks the modification stamp, a FILETIME written as sixteen upper-case hexadecimal digits, and
 * the four low bits that track two sync partners. Stamps are tried as text conversion, as a count
 * of time and through comparison, which returns 0 for equal and fills an unset stamp first.
 */
#include "data_access/modification_stamp.h"

#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

/// Reaches the stamp's text conversions.
class StampCodec : public CVOMod {
public:
    using CVOMod::FTFromString;
    using CVOMod::StringFromFT;
};

TEST(ModificationStamp, WritesTheFileTimeBytesInMemoryOrder)
{
    FILETIME time;
    // The low half comes first and each half starts with its lowest byte: 0x04030201 gives 01 02
    // 03 04, so stamps do not sort by time as text.
    time.dwLowDateTime = 0x04030201u;
    time.dwHighDateTime = 0x08070605u;
    QString stamp;
    EXPECT_TRUE(StampCodec::StringFromFT(time, stamp));
    EXPECT_EQ(stamp, u"0102030405060708");

    FILETIME back;
    EXPECT_TRUE(StampCodec().FTFromString(back, stamp));
    EXPECT_EQ(back.dwLowDateTime, 0x04030201u);
    EXPECT_EQ(back.dwHighDateTime, 0x08070605u);
}

TEST(ModificationStamp, ReadsOnlySixteenUpperCaseDigits)
{
    const char* const refused[] = {"01020304050607a8", "010203040506070", "01020304050607080",
                                   "0102030405060G08", ""};
    for (const char* text : refused) {
        // All bits start set, so the zeros below show that a refused text clears the result.
        FILETIME time{0xFFFFFFFFu, 0xFFFFFFFFu};
        EXPECT_FALSE(StampCodec().FTFromString(time, QString::fromLatin1(text))) << text;
        EXPECT_EQ(time.dwLowDateTime, 0u) << text;
        EXPECT_EQ(time.dwHighDateTime, 0u) << text;
    }
}

quint64 valueOf(const FILETIME& time)
{
    return (quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The unit is 100 nanoseconds: one day is 864000000000, and one millisecond adds 10000. The local
// date and time count as written, with no shift for the time zone.
TEST(ModificationStamp, FileTimeCountsWallClockIntervalsSince1601)
{
    // One day and a millisecond after the epoch.
    EXPECT_EQ(valueOf(CVOMod::FileTimeOf(QDateTime(QDate(1601, 1, 2), QTime(0, 0, 0, 1)))),
              864000010000ull);
    EXPECT_EQ(valueOf(CVOMod::FileTimeOf(QDateTime(QDate(2000, 1, 1), QTime(0, 0)))),
              125911584000000000ull);
}

TEST(ModificationStamp, SetCopyAndCompare)
{
    CVOMod stamp;
    EXPECT_FALSE(stamp.IsSet());
    EXPECT_EQ(stamp.GetMod(), QString());
    stamp.SetMod(QStringLiteral("0102030405060708"));
    EXPECT_TRUE(stamp.IsSet());
    EXPECT_EQ(stamp == QStringLiteral("0102030405060708"), 0);
    EXPECT_NE(stamp == QStringLiteral("01020304050607aB"), 0);
    EXPECT_EQ(CVOMod(QStringLiteral("00000000000000AB")) == QStringLiteral("00000000000000ab"), 0);

    CVOMod copy;
    copy = stamp;
    EXPECT_TRUE(copy.IsSet());
    EXPECT_EQ(copy.GetMod(), stamp.GetMod());
}

TEST(ModificationStamp, ComparingAStampThatIsNotSetStampsTheCurrentTime)
{
    const quint64 before = valueOf(CVOMod::FileTimeOf(QDateTime::currentDateTime()));
    CVOMod stamp;
    EXPECT_NE(stamp == QStringLiteral("0000000000000000"), 0);
    const quint64 after = valueOf(CVOMod::FileTimeOf(QDateTime::currentDateTime()));
    ASSERT_TRUE(stamp.IsSet());
    FILETIME stamped;
    ASSERT_TRUE(stamp.GetMod(stamped)) << stamp.GetMod().toStdString();
    // A daylight-saving step back can put the stamp outside the two readings around it, so no
    // range can be checked then.
    if (after < before)
        GTEST_SKIP() << "the local clock went back during the test (a clock change)";
    EXPECT_GE(valueOf(stamped), before);
    EXPECT_LE(valueOf(stamped), after);
}

TEST(SyncFlags, PartnersComeInStepOneAfterTheOther)
{
    // 10 is binary 1010. Partner 1 turns bit 2 into bit 1 (1001, 9), then partner 2 turns bit 8
    // into bit 4 (0101, 5).
    CVOSyncLogic flags;
    EXPECT_EQ(flags.GetSyncFlags(), 10);
    EXPECT_EQ(flags.SetFlagsInSyncPartner1(), 1);
    EXPECT_EQ(static_cast<int>(flags), 9);
    EXPECT_EQ(flags.SetFlagsInSyncPartner2(), 1);
    EXPECT_EQ(flags.GetSyncFlags(), 5);
    EXPECT_EQ(flags.ResetSyncFlags(), 1);
    EXPECT_EQ(flags.GetSyncFlags(), 10);
}

TEST(SyncFlags, OtherBitsStay)
{
    CVOSyncLogic flags(0xF0 | 0x2);
    flags.SetFlagsInSyncPartner1();
    EXPECT_EQ(flags.GetSyncFlags(), 0xF1);
    flags.SetSyncFlags(0x8);
    flags.SetFlagsInSyncPartner2();
    EXPECT_EQ(static_cast<int>(CVOSyncLogic(flags)), 0x4);
}

} // namespace
