/*
 * Checks the MD5 functions against published vectors, against Qt's own implementation and against
 * themselves with the input cut differently. Most message tests go through digestInPieces, which
 * runs Init, Update and Final in that order, while the last three reach into the context or call
 * the transform directly.
 */
#include "digest/md5.h"
#include "tests/support/qt_print.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// pieceSize must be positive, or the loop would not advance. The last piece is cut to what
// remains: 1000 bytes in pieces of 129 give seven full ones and one of 97. An empty message goes
// from Init straight to Final.
QByteArray digestInPieces(const QByteArray& message, int pieceSize)
{
    MD5Context ctx;
    MD5Init(&ctx);
    for (qsizetype pos = 0; pos < message.size(); pos += pieceSize) {
        const auto length = std::min<qsizetype>(pieceSize, message.size() - pos);
        MD5Update(&ctx, reinterpret_cast<const unsigned char*>(message.constData() + pos),
                  static_cast<unsigned int>(length));
    }
    unsigned char digest[16];
    MD5Final(digest, &ctx);
    return QByteArray(reinterpret_cast<const char*>(digest), 16);
}

QByteArray digestOf(const QByteArray& message)
{
    // The lower bound of 1 keeps the piece size valid for an empty message.
    return digestInPieces(message, std::max<int>(1, static_cast<int>(message.size())));
}

struct RfcVector {
    const char* message;
    const char* hex;
};

// The test suite of RFC 1321, appendix A.5.
const RfcVector kRfcSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"1234567890123456789012345678901234567890"
     "1234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, MatchesTheRfc1321TestSuite)
{
    for (const auto& vector : kRfcSuite) {
        EXPECT_EQ(digestOf(vector.message).toHex(), QByteArray(vector.hex)) << vector.message;
    }
}

TEST(Md5, PiecesOfAnySizeGiveTheSameDigest)
{
    QByteArray message(1000, '\0');
    for (int i = 0; i < message.size(); ++i) {
        // The pattern repeats only after 256 bytes, so neighbouring 64-byte blocks differ and a
        // block that is skipped or taken twice would show.
        message[i] = static_cast<char>(i * 7 + 3);
    }
    const QByteArray whole = digestOf(message);
    // The sizes lie on both sides of the 64-byte block and its double, and around 56, where the
    // length field starts in a padded block.
    for (const int piece : {1, 55, 56, 63, 64, 65, 127, 128, 129}) {
        EXPECT_EQ(digestInPieces(message, piece), whole) << "piece size " << piece;
    }
}

TEST(Md5, AgreesWithQtOnRandomMessages)
{
    // The fixed seed repeats the same messages on each run. Upper bounds are exclusive: lengths
    // run from 0 to 699, pieces from 1 to 99.
    QRandomGenerator random(1321);
    for (int round = 0; round < 200; ++round) {
        QByteArray message(random.bounded(0, 700), '\0');
        for (auto& byte : message) {
            byte = static_cast<char>(random.bounded(256));
        }
        const int piece = random.bounded(1, 100);
        EXPECT_EQ(digestInPieces(message, piece),
                  QCryptographicHash::hash(message, QCryptographicHash::Md5))
            << "length " << message.size() << ", piece size " << piece;
    }
}

TEST(Md5, FinalWipesTheContext)
{
    MD5Context ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, reinterpret_cast<const unsigned char*>("abc"), 3);
    unsigned char digest[16];
    MD5Final(digest, &ctx);

    MD5Context zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&ctx, &zero, sizeof ctx), 0);
}

TEST(Md5, BitCountCarriesIntoTheHighWord)
{
    MD5Context ctx;
    MD5Init(&ctx);
    // Adding 8 bits brings the low word to 2^32, which wraps to 0 and carries 1 into count[1].
    ctx.count[0] = 0xfffffff8u; // 2^32 - 8 bits: one byte short of wrapping
    const unsigned char byte = 'x';
    MD5Update(&ctx, &byte, 1);
    EXPECT_EQ(ctx.count[0], 0u);
    EXPECT_EQ(ctx.count[1], 1u);
}

TEST(Md5, TransformOfAPaddedBlockGivesTheDigest)
{
    // "abc" padded by hand into one block: the compression alone yields the RFC digest.
    unsigned char block[64] = {'a', 'b', 'c', 0x80};
    block[56] = 24; // message length in bits
    unsigned int words[16];
    for (int i = 0; i < 16; ++i) {
        // MD5 reads words low byte first, so the first is 0x80636261. The cast keeps 0x80 from
        // being shifted into the sign bit of an int.
        words[i] = block[4 * i] | (block[4 * i + 1] << 8) | (block[4 * i + 2] << 16) |
                   (static_cast<unsigned int>(block[4 * i + 3]) << 24);
    }
    unsigned int state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    MD5Transform(state, words);
    QByteArray digest;
    for (const unsigned int word : state) {
        for (int i = 0; i < 4; ++i) {
            // The digest is written low byte first too, mirroring how the words were built.
            digest.append(static_cast<char>(word >> (8 * i)));
        }
    }
    EXPECT_EQ(digest.toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
}

} // namespace
