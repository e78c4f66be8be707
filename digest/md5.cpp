/*
 * Computes an MD5 digest over data that arrives in pieces of any length. MD5Init sets the starting
 * state, MD5Update compresses each completed 64-byte block and buffers the rest, and MD5Final pads
 * through MD5Update before it writes the state out. The bit count in the context also tells how
 * full the buffer is, so count and block must change together.
 */
#include "md5.h"

#include <cstring>

namespace {

// Needs n from 1 to 31, since a shift by 32 is undefined; the shifts in kShift run from 4 to 23.
constexpr std::uint32_t rotl(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Chooses bit by bit: where x has a 1 the result takes y, elsewhere z. G chooses in the same way
// between x and y, with z as the selector.
constexpr std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & y) | (~x & z);
}
constexpr std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & z) | (y & ~z);
}
constexpr std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return x ^ y ^ z;
}
constexpr std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return y ^ (x | ~z);
}

// The sine-derived constants T[1..64] of RFC 1321, round by round.
constexpr std::uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Per-round shift amounts, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The message word each of the 64 steps takes.
constexpr int wordIndex(int step)
{
    // Each round takes every one of the 16 words once, in its own order. The full step number can
    // be used because multiples of 16 vanish in the modulo: step 17 gives 86 % 16 = 6.
    switch (step / 16) {
    case 0:
        return step;
    case 1:
        return (1 + 5 * step) % 16;
    case 2:
        return (5 + 3 * step) % 16;
    default:
        return (7 * step) % 16;
    }
}

// Assembles the words byte by byte, so the result depends neither on the host's byte order nor on
// the alignment of the input: bytes 01 02 03 04 give 0x04030201.
void decodeWords(unsigned int words[16], const unsigned char* bytes)
{
    for (int i = 0; i < 16; ++i) {
        const unsigned char* p = bytes + 4 * i;
        words[i] = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                   (static_cast<std::uint32_t>(p[2]) << 16) |
                   (static_cast<std::uint32_t>(p[3]) << 24);
    }
}

void encodeWord(unsigned char* bytes, std::uint32_t word)
{
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<unsigned char>(word >> (8 * i));
    }
}

void transformBlock(std::uint32_t state[4], const unsigned char* bytes)
{
    unsigned int words[16];
    decodeWords(words, bytes);
    MD5Transform(state, words);
}

} // namespace

extern "C" {

void MD5Init(MD5Context* ctx)
{
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
    ctx->count[0] = 0;
    ctx->count[1] = 0;
}

void MD5Update(MD5Context* ctx, const unsigned char* data, unsigned int length)
{
    // The count is in bits; dropping three bits gives bytes, and the low six of those are the fill
    // of the block.
    unsigned int used = (ctx->count[0] >> 3) & 0x3f;

    const std::uint32_t oldLow = ctx->count[0];
    ctx->count[0] += length << 3;
    // An unsigned sum smaller than its old value has wrapped, so one is carried into the high
    // word.
    if (ctx->count[0] < oldLow) {
        ++ctx->count[1];
    }
    // These are the top three bits of the length, which the shift by 3 above pushed out of the low
    // word.
    ctx->count[1] += length >> 29;

    unsigned int free = 64 - used;
    unsigned int taken = 0;
    // With 60 bytes buffered and 100 added, 4 fill the block, 64 are compressed straight from the
    // caller's data, and the last 32 start the emptied buffer.
    if (length >= free) {
        std::memcpy(ctx->block + used, data, free);
        transformBlock(ctx->state, ctx->block);
        for (taken = free; taken + 63 < length; taken += 64) {
            transformBlock(ctx->state, data + taken);
        }
        used = 0;
    }
    std::memcpy(ctx->block + used, data + taken, length - taken);
}

void MD5Final(unsigned char digest[16], MD5Context* ctx)
{
    unsigned char bits[8];
    // The length is saved before padding, because MD5Update counts the padding bytes too.
    encodeWord(bits, ctx->count[0]);
    encodeWord(bits + 4, ctx->count[1]);

    // Pad with 0x80 and zeros so that 8 bytes remain in the last block for the bit count.
    static const unsigned char padding[64] = {0x80};
    const unsigned int used = (ctx->count[0] >> 3) & 0x3f;
    // Gives 1 to 64 bytes, so the 0x80 is always written: 55 used bytes take 1, while 56 take 64
    // and run into a further block.
    const unsigned int padLength = (used < 56) ? (56 - used) : (120 - used);
    MD5Update(ctx, padding, padLength);
    MD5Update(ctx, bits, 8);

    for (int i = 0; i < 4; ++i) {
        encodeWord(digest + 4 * i, ctx->state[i]);
    }
    std::memset(ctx, 0, sizeof(*ctx));
}

void MD5Transform(unsigned int state[4], const unsigned int block[16])
{
    std::uint32_t a = state[0];
    std::uint32_t b = state[1];
    std::uint32_t c = state[2];
    std::uint32_t d = state[3];

    // Unrolled whole, the round's function, word and shift of each step are constants.
#pragma GCC unroll 64
    for (int step = 0; step < 64; ++step) {
        const int round = step / 16;
        std::uint32_t f = 0;
        switch (round) {
        case 0:
            f = F(b, c, d);
            break;
        case 1:
            f = G(b, c, d);
            break;
        case 2:
            f = H(b, c, d);
            break;
        default:
            f = I(b, c, d);
            break;
        }
        const std::uint32_t sum = a + f + kT[step] + block[wordIndex(step)];
        // The sum is taken before the variables move along one place, and each is copied before it
        // is overwritten.
        a = d;
        d = c;
        c = b;
        b = b + rotl(sum, kShift[round][step % 4]);
    }

    // Adding the result to the incoming state chains this block to all those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}
}
