/*
 * Checks CRLEProcessor, which packs bytes into run-length packets and also converts bytes to and
 * from hex text. A packet starts with a header byte: up to 0x7f it announces header + 1 literal
 * bytes, from 0x80 on it repeats the next byte header - 0x80 + 2 times. A literal thus holds at
 * most 128 bytes and a run 129. The codec calls return 1 on success and 0 on failure.
 */
#include "core/values/run_length_codec.h"
#include "tests/support/qt_print.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values) {
        out.append(static_cast<char>(v));
    }
    return out;
}

// The bytes count up from 0, so they stay distinct up to a count of 256; beyond that they would
// start again.
QByteArray distinct(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        out.append(static_cast<char>(i));
    }
    return out;
}

QByteArray compress(const QByteArray& plain)
{
    QByteArray packed;
    EXPECT_EQ(CRLEProcessor().Compress(packed, plain), 1);
    return packed;
}

struct CompressCase {
    const char* name;
    QByteArray plain;
    QByteArray packed;
};

TEST(RunLengthCoder, CompressIsByteExact)
{
    const int A = 'A', B = 'B', C = 'C';
    // 0x81 stands for three equal bytes, since 0x81 - 0x80 + 2 = 3. The long inputs sit on the
    // packet limits: 129 equal bytes fill one run, the 130th becomes a literal of its own and a
    // 131st makes it a new run. A pair is enough to end a literal.
    const CompressCase cases[] = {
        {"empty", {}, {}},
        {"one byte", bytes({A}), bytes({0x00, A})},
        {"two equal", bytes({A, A}), bytes({0x80, A})},
        {"run then single", bytes({A, A, A, B}), bytes({0x81, A, 0x00, B})},
        {"single then run", bytes({A, B, B}), bytes({0x00, A, 0x80, B})},
        {"literal", bytes({A, B, C}), bytes({0x02, A, B, C})},
        {"129 equal", QByteArray(129, 'x'), bytes({0xff, 'x'})},
        {"130 equal", QByteArray(130, 'x'), bytes({0xff, 'x', 0x00, 'x'})},
        {"131 equal", QByteArray(131, 'x'), bytes({0xff, 'x', 0x80, 'x'})},
        {"128 distinct", distinct(128), QByteArray(1, 0x7f) + distinct(128)},
        {"129 distinct", distinct(129), QByteArray(1, 0x7f) + distinct(128) + bytes({0x00, 128})},
        {"literal cut by a pair", bytes({A, B, C, C, C}), bytes({0x01, A, B, 0x81, C})},
        {"literal of 126 then a pair", distinct(126) + bytes({A, A}),
         QByteArray(1, 125) + distinct(126) + bytes({0x80, A})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compress(c.plain).toHex(' '), c.packed.toHex(' ')) << c.name;
    }
}

TEST(RunLengthCoder, LiteralFilledToTheLimitByAPairKeepsTheRun)
{
    // 127 distinct bytes and a repeat of the last: the packet limit is reached with the pair
    // at its end, so the pair still opens a run and the literal holds 126 bytes.
    const QByteArray plain = distinct(127) + QByteArray(1, 126);
    const QByteArray expected = QByteArray(1, 125) + distinct(126) + bytes({0x80, 126});
    EXPECT_EQ(compress(plain).toHex(' '), expected.toHex(' '));
}

TEST(RunLengthCoder, DecompressInvertsCompress)
{
    // The fixed seed gives the same inputs in each run, so a failure can be repeated.
    QRandomGenerator random(4107);
    QList<QByteArray> inputs = {{}, bytes({7}), QByteArray(1000, 'z'), distinct(256)};
    for (int round = 0; round < 300; ++round) {
        QByteArray plain(random.bounded(0, 600), '\0');
        // Few distinct values, so runs and literals of every length appear.
        const int alphabet = random.bounded(1, 5);
        for (auto& byte : plain) {
            byte = static_cast<char>(random.bounded(alphabet));
        }
        inputs.append(plain);
    }
    for (const auto& plain : inputs) {
        // Old content shows that Decompress replaces its output and does not append to it.
        QByteArray expanded("stale");
        ASSERT_EQ(CRLEProcessor().Decompress(expanded, compress(plain)), 1);
        EXPECT_EQ(expanded, plain) << plain.toHex().left(80).constData();
    }
}

TEST(RunLengthCoder, TruncatedInputFailsWithoutReadingPastIt)
{
    const QByteArray truncated[] = {
        bytes({0x81}),            // run without its byte
        bytes({0x05, 'a', 'b'}),  // literal announcing 6 bytes, 2 present
        bytes({0x00, 'a', 0x7f}), // a good packet, then a literal with nothing after it
    };
    for (const auto& packed : truncated) {
        QByteArray plain;
        EXPECT_EQ(CRLEProcessor().Decompress(plain, packed), 0) << packed.toHex().constData();
        // A failure may leave what was unpacked before it: the third input yields its one good
        // byte. Callers must go by the result, not by the output.
        EXPECT_LE(plain.size(), 1);
    }
}

TEST(HexCodec, EncodesUpperCaseHighNibbleFirst)
{
    QString text("stale");
    EXPECT_EQ(CRLEProcessor().EncodeHex(text, bytes({0x00, 0xab, 0xff})), 1);
    EXPECT_EQ(text, QStringLiteral("00ABFF"));
    EXPECT_EQ(CRLEProcessor().EncodeHex(text, {}), 1);
    EXPECT_TRUE(text.isEmpty());
}

TEST(HexCodec, DecodesAndRefusesForeignText)
{
    struct Case {
        const char* text;
        int result;
        QByteArray decoded;
    };
    // An odd length is refused before any pair is decoded, so "ABC" leaves nothing, while "12G4"
    // keeps the byte before the bad pair.
    const Case cases[] = {
        {"", 1, {}},
        {"00ABFF", 1, bytes({0x00, 0xab, 0xff})},
        {"00abff", 0, bytes({0x00})}, // lower case is not a digit of the format
        {"ABC", 0, {}},               // odd length
        {"12G4", 0, bytes({0x12})},   // decoding stops at the first bad pair
        {"1 23", 0, {}},
    };
    for (const auto& c : cases) {
        QByteArray out("stale");
        EXPECT_EQ(CRLEProcessor().DecodeHex(out, QString::fromLatin1(c.text)), c.result) << c.text;
        EXPECT_EQ(out, c.decoded) << c.text;
    }
}

TEST(HexCodec, RoundTripsEveryByteValue)
{
    QString text;
    QByteArray back;
    CRLEProcessor codec;
    // Stops the test on failure, since decoding would have no text to work on.
    ASSERT_EQ(codec.EncodeHex(text, distinct(256)), 1);
    ASSERT_EQ(codec.DecodeHex(back, text), 1);
    EXPECT_EQ(back, distinct(256));
}

} // namespace
