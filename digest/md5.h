#pragma once

// The MD5 message digest (RFC 1321) with which stored blobs and backup files are signed.
// The functions keep plain C names so every program and library links them the same way.

#include "hashwell_export.h"

#include <cstdint>

extern "C" {

/// The caller-owned digest state passed to every call.
struct MD5Context {
    std::uint32_t state[4];  ///< chaining values A, B, C, D
    std::uint32_t count[2];  ///< message length in bits: low word, then high word
    unsigned char block[64]; ///< bytes of the current, not yet complete block
};

/// Starts a new message.
HASHWELL_EXPORT void MD5Init(MD5Context* ctx);

/// Adds `length` bytes to the message.
HASHWELL_EXPORT void MD5Update(MD5Context* ctx, const unsigned char* data, unsigned int length);

/// Completes the message, writes the 16-byte digest and wipes the context, which must be
/// initialised again before it is used for another message.
HASHWELL_EXPORT void MD5Final(unsigned char digest[16], MD5Context* ctx);

/// Compresses one 64-byte block, given as sixteen little-endian words, into the state.
HASHWELL_EXPORT void MD5Transform(unsigned int state[4], const unsigned int block[16]);
}
