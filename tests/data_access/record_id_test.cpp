/*
 * Checks how record identifiers come about: a seeded random generator feeds a GUID, the GUID is
 * written as text, and CVOId keeps its text in upper case. The generator steps are driven one by
 * one through CVOIDGenTestAccess, with fixed seeds where a known sequence is needed. CVOId objects
 * share one static generator, m_IdGen, so a test that breaks it must reset it before later
 * identifiers are made. Comparison returns 0 for equal and gives an unset identifier a value
 * first.
 */
#include "data_access/record_id.h"

#include "tests/support/modal_dialog.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QMessageBox>
#include <QRegularExpression>

#include <bit>
#include <cstring>

/// Reaches the generator's private steps, which only the generator itself calls.
class CVOIDGenTestAccess {
public:
    static bool Init(CVOIDGen& gen, int ij, int kl) { return gen.init_uuid_gen(ij, kl); }
    static bool Draw(CVOIDGen& gen, float& r) { return gen.uuid_gen_random(r); }
    static bool ClockSeed(CVOIDGen& gen, int& ij, int& kl) { return gen.clockseed_gen(ij, kl); }
    /// Sets the table up from fixed seeds, so uuid_gen draws a known sequence.
    static void SeedWith(CVOIDGen& gen, int ij, int kl)
    {
        gen.init_uuid_gen(ij, kl);
        gen.m_seeded = true;
    }
    /// Counts as seeded but has no table, so every draw fails.
    static void Break(CVOIDGen& gen)
    {
        // With this flag set, the generator does not seed itself on the next value, which would
        // fill the table again.
        gen.m_seeded = true;
        gen.m_ready = false;
    }
    /// Seeds again from the clock on the next value.
    static void Reset(CVOIDGen& gen) { gen.m_seeded = false; }
};

namespace {

GUID countingGuid()
{
    GUID guid;
    unsigned char bytes[16];
    // Byte i holds i, so the texts in the tests below show directly which byte each digit pair
    // came from.
    for (int i = 0; i < 16; ++i) {
        bytes[i] = static_cast<unsigned char>(i);
    }
    std::memcpy(&guid, bytes, sizeof(guid));
    return guid;
}

TEST(RanmarGenerator, MatchesThePublishedCheckSequence)
{
    CVOIDGen gen;
    ASSERT_TRUE(CVOIDGenTestAccess::Init(gen, 1802, 9373));
    float r = 0.0f;
    // The reference values belong to these two seeds and to the draws from number 20001 on, so the
    // count must stay exact.
    for (int i = 0; i < 20000; ++i) {
        ASSERT_TRUE(CVOIDGenTestAccess::Draw(gen, r));
    }
    const double expected[6] = {6533892.0, 14220222.0, 7275067.0, 6172232.0, 8354498.0, 10633180.0};
    for (const double value : expected) {
        ASSERT_TRUE(CVOIDGenTestAccess::Draw(gen, r));
        // The draws are multiples of 1/2^24, so scaling by 2^24 in double gives whole numbers that
        // can be compared exactly.
        EXPECT_EQ(double(r) * 16777216.0, value);
    }
}

TEST(RanmarGenerator, RefusesSeedsOutsideTheirRangesAndDrawsNothingUnset)
{
    CVOIDGen gen;
    // Not zero at the start, so the check below shows that a failed draw sets the result to 0.
    float r = 0.5f;
    EXPECT_FALSE(CVOIDGenTestAccess::Draw(gen, r));
    EXPECT_EQ(r, 0.0f);
    EXPECT_FALSE(CVOIDGenTestAccess::Init(gen, -1, 0));
    EXPECT_FALSE(CVOIDGenTestAccess::Init(gen, 31329, 0));
    EXPECT_FALSE(CVOIDGenTestAccess::Init(gen, 0, 30082));
    EXPECT_FALSE(CVOIDGenTestAccess::Draw(gen, r));
    // 31328 and 30081 are the largest seeds accepted; one more of either is refused above, and
    // those refusals left the generator unable to draw.
    EXPECT_TRUE(CVOIDGenTestAccess::Init(gen, 31328, 30081));
    EXPECT_TRUE(CVOIDGenTestAccess::Draw(gen, r));
}

TEST(RanmarGenerator, ClockSeedsLieInTheTableRanges)
{
    CVOIDGen gen;
    int ij = -1;
    int kl = -1;
    ASSERT_TRUE(CVOIDGenTestAccess::ClockSeed(gen, ij, kl));
    EXPECT_GE(ij, 500);
    EXPECT_LE(ij, 31328);
    EXPECT_GE(kl, 160);
    EXPECT_LE(kl, 30081);
}

TEST(GuidValue, HoldsThreeDrawsAndTheLocalFileTime)
{
    CVOIDGen gen;
    CVOIDGen reference;
    CVOIDGenTestAccess::SeedWith(gen, 1802, 9373);
    // The second generator gets the same seeds and so yields the three numbers that uuid_gen draws
    // internally.
    CVOIDGenTestAccess::Init(reference, 1802, 9373);
    float r[3];
    for (float& value : r) {
        CVOIDGenTestAccess::Draw(reference, value);
    }

    GUID guid;
    ASSERT_TRUE(gen.uuid_gen(guid));
    // Data1 takes the bit pattern of the float product, not its integer value. Data2 and Data3
    // take the low 16 bits of the truncated product, but only Data2 multiplies in double. A float
    // above 67108864 (2^26) moves in steps of 8, so the two ways can give different low bits and
    // must not be swapped.
    EXPECT_EQ(guid.Data1, std::bit_cast<quint32>(r[0] * 100000000.0f));
    EXPECT_EQ(guid.Data2, static_cast<quint16>(static_cast<qint64>(double(r[1]) * 100000000.0)));
    EXPECT_EQ(guid.Data3, static_cast<quint16>(static_cast<qint64>(r[2] * 100000000.0f)));

    quint64 fileTime = 0;
    // Data4 stores the file time lowest byte first, so the loop reads from the last byte down.
    for (int i = 7; i >= 0; --i) {
        fileTime = (fileTime << 8) | guid.Data4[i];
    }
    const QDateTime local = QDateTime::currentDateTime();
    // Relabelling the local time as UTC keeps its wall-clock figures, which are what the file time
    // counts.
    const qint64 nowMs = QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
    // Subtracts the 100-nanosecond intervals from 1601 to 1970, then turns the rest into
    // milliseconds.
    const qint64 stampMs = static_cast<qint64>((fileTime - 116444736000000000ull) / 10000ull);
    EXPECT_LE(std::abs(nowMs - stampMs), 5000);
}

TEST(GuidText, PackedBracedAndUnbracedFormsOfCountingBytes)
{
    const CVOIDGen gen;
    const GUID guid = countingGuid();
    QString packed;
    // Data1, Data2 and Data3 are printed as numbers, so on a little-endian machine bytes 00 01 02
    // 03 appear as 03020100; Data4 follows in memory order.
    EXPECT_TRUE(gen.PackedStringFromGUID(guid, packed));
    EXPECT_EQ(packed, u"030201000504070608090A0B0C0D0E0F");

    // Two braces, 32 digits, four separators and the terminator make 39. The form without braces
    // needs 37.
    char buffer[39];
    ASSERT_TRUE(gen.StringFromGUID(&guid, buffer, sizeof buffer, false));
    EXPECT_STREQ(buffer, "{03020100-0504-0706-0809-0A0B0C0D0E0F}");
    ASSERT_TRUE(gen.StringFromGUID(&guid, buffer, 37, true));
    EXPECT_STREQ(buffer, "03020100_0504_0706_0809_0A0B0C0D0E0F");
}

TEST(GuidText, TooSmallBufferIsClearedAndNothingWrittenBeyondIt)
{
    const CVOIDGen gen;
    const GUID guid = countingGuid();
    char buffer[48];
    std::memset(buffer, 'x', sizeof buffer);
    // One byte short of 39: the whole given length is zeroed, and the byte after it keeps its x.
    EXPECT_FALSE(gen.StringFromGUID(&guid, buffer, 38, false));
    for (int i = 0; i < 38; ++i) {
        EXPECT_EQ(buffer[i], '\0') << i;
    }
    EXPECT_EQ(buffer[38], 'x');
}

TEST(GuidText, ParsesTheBracedFormBack)
{
    const CVOIDGen gen;
    GUID parsed;
    ASSERT_TRUE(gen.GUIDFromString(parsed, "{03020100-0504-0706-0809-0A0B0C0D0E0F}"));
    const GUID expected = countingGuid();
    EXPECT_EQ(std::memcmp(&parsed, &expected, sizeof(GUID)), 0);
    // The closing brace is not needed.
    GUID open;
    EXPECT_TRUE(gen.GUIDFromString(open, "{03020100-0504-0706-0809-0A0B0C0D0E0F"));
    EXPECT_EQ(std::memcmp(&open, &parsed, sizeof(GUID)), 0);
}

TEST(GuidText, RejectsMalformedTexts)
{
    const CVOIDGen gen;
    const char* const bad[] = {
        "{03020100-0504-0706-0809-0a0b0c0d0e0f}", // lower-case digits
        "03020100-0504-0706-0809-0A0B0C0D0E0F",   // no opening brace
        "{03020100_0504-0706-0809-0A0B0C0D0E0F}", // wrong separator
        "{030201",                                // cut short
        "",
        nullptr,
    };
    for (const char* text : bad) {
        GUID guid;
        EXPECT_FALSE(gen.GUIDFromString(guid, text)) << (text ? text : "(null)");
    }
}

TEST(RecordId, GeneratedIdentifiersAreDistinctUpperCaseHex)
{
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{32}$"));
    CVOId first;
    CVOId second;
    first.GenUnique();
    second.GenUnique();
    EXPECT_TRUE(first.IsSet());
    EXPECT_TRUE(form.match(first.GetId()).hasMatch()) << first.GetId().toStdString();
    EXPECT_TRUE(form.match(second.GetId()).hasMatch());
    EXPECT_NE(first.GetId(), second.GetId());
    EXPECT_NE(first.GetId(), QString(32, u'0'));
    EXPECT_EQ(CVOId::GetIdLength(), 32);
}

TEST(RecordId, FailingGeneratorWarnsAndFallsBackToARandomValue)
{
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{32}$"));
    CVOIDGenTestAccess::Break(CVOId::m_IdGen);
    QString shown;
    CVOId id;
    {
        // The handler must be in place before GenUnique, because a modal box holds up its caller
        // until it is closed.
        const testsupport::NextModalDialog warning([&shown](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            shown = box->windowTitle() + u'|' + box->text();
            box->close();
        });
        id.GenUnique();
    }
    // Lets the identifier made further down seed afresh; otherwise its draw would fail as well.
    CVOIDGenTestAccess::Reset(CVOId::m_IdGen);

    EXPECT_EQ(shown, u"GUID Generation|Internal error: CRUUIDGen::uuid_gen_random failed to "
                     "generate a random number [1].");
    EXPECT_TRUE(id.IsSet());
    EXPECT_TRUE(form.match(id.GetId()).hasMatch()) << id.GetId().toStdString();
    EXPECT_NE(id.GetId(), QString(32, u'0'));

    CVOId next;
    next.GenUnique();
    EXPECT_TRUE(form.match(next.GetId()).hasMatch());
    EXPECT_NE(next.GetId(), id.GetId());
}

TEST(RecordId, ComparesWithoutRegardToCase)
{
    CVOId id(QStringLiteral("0123456789abcdef0123456789ABCDEF"));
    EXPECT_EQ(id.GetId(), u"0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(id == QStringLiteral("0123456789abcdef0123456789abcdef"), 0);
    EXPECT_NE(id == QStringLiteral("0123456789abcdef0123456789abcde0"), 0);
}

TEST(RecordId, SetIdStoresTheUpperCaseForm)
{
    // Upper-casing can change the length: "ß" becomes "SS", so five characters are stored as six.
    // It can also leave Latin-1, as U+00FF becomes U+0178. The characters "`" and "{" lie just
    // outside a to z; clearing the 0x20 bit without a range check would turn them into "@" and
    // "[".
    const struct {
        QString given;
        QString stored;
    } cases[] = {
        {u"0123456789ABCDEF0123456789ABCDEF"_qs, u"0123456789ABCDEF0123456789ABCDEF"_qs},
        {u"0123456789abcdef0123456789ABCDEz"_qs, u"0123456789ABCDEF0123456789ABCDEZ"_qs},
        // Beside 32 hexadecimal digits: one digit fewer or more, a letter past F, a sign.
        {u"0123456789ABCDEF0123456789ABCDE"_qs, u"0123456789ABCDEF0123456789ABCDE"_qs},
        {u"0123456789abcdef0123456789ABCDEF0"_qs, u"0123456789ABCDEF0123456789ABCDEF0"_qs},
        {u"G123456789ABCDEF0123456789ABCDEF"_qs, u"G123456789ABCDEF0123456789ABCDEF"_qs},
        {u"0123456789ABCDEF0123456789ABCDE/"_qs, u"0123456789ABCDEF0123456789ABCDE/"_qs},
        {u"FFFFFFFFFFFFFFFF0000000000000000"_qs, u"FFFFFFFFFFFFFFFF0000000000000000"_qs},
        {u"AB-\u00e9\u00df"_qs, u"AB-\u00c9SS"_qs},
        {u"AB_{}"_qs, u"AB_{}"_qs},
        {QString(), QString()},
        // Each place of the four-character steps and of the rest after them, the characters
        // beside the letters, and letters beyond ASCII.
        {u"`{@[`{@[`"_qs, u"`{@[`{@[`"_qs},
        {u"aBCDEFGHI"_qs, u"ABCDEFGHI"_qs},
        {u"ABCDEFGzI"_qs, u"ABCDEFGZI"_qs},
        {u"ABCDEFGHm"_qs, u"ABCDEFGHM"_qs},
        {u"ABC\u0101EFGH"_qs, u"ABC\u0100EFGH"_qs},
        {u"ABCD\u00ff"_qs, u"ABCD\u0178"_qs},
        {u"ABCDEFG\u007f"_qs, u"ABCDEFG\u007f"_qs},
        {u"\u2160BCD"_qs, u"\u2160BCD"_qs},
    };
    for (const auto& [given, stored] : cases) {
        CVOId id;
        id.SetId(given);
        EXPECT_EQ(id.GetId(), stored) << given.toStdString();
        CVOId::IdChars scratch;
        EXPECT_EQ(id.IdView(scratch), stored) << given.toStdString();
        const CVOId copy(id);
        // Holds a full hexadecimal identifier first, so the assignment must replace it with texts
        // of other lengths and kinds, the empty one included.
        CVOId assigned(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        assigned = id;
        EXPECT_EQ(copy.GetId(), stored) << given.toStdString();
        EXPECT_EQ(assigned.GetId(), stored) << given.toStdString();
        EXPECT_EQ(CVOId(given).GetId(), given.toUpper()) << given.toStdString();
    }
}

TEST(RecordId, ComparingAnUnsetIdentifierGeneratesOneFirst)
{
    CVOId id;
    EXPECT_FALSE(id.IsSet());
    EXPECT_NE(id == QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), 0);
    EXPECT_TRUE(id.IsSet());
    EXPECT_EQ(id.GetId().size(), 32);
}

TEST(RecordId, CopiesOfAnUnsetIdentifierCountAsSetWithEmptyText)
{
    const CVOId unset;
    // Copying does not generate a value as comparing does: the copy takes the empty text and yet
    // counts as set.
    const CVOId copy(unset);
    EXPECT_TRUE(copy.IsSet());
    EXPECT_TRUE(copy.GetId().isEmpty());
    CVOId assigned(QStringLiteral("AB"));
    assigned = unset;
    EXPECT_TRUE(assigned.IsSet());
    EXPECT_TRUE(assigned.GetId().isEmpty());
}

} // namespace
