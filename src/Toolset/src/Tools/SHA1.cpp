// SHA-1 message digest (FIPS 180-1).
#include <cstring>
#include <string.h>

#include "PObj/Base.h"
#include "Toolset/Tools/HashContexts.h"

namespace Hash {

namespace {

inline uint32_t rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

}  // namespace

CSHA1Context::~CSHA1Context()
{
    explicit_bzero(buffer, sizeof(buffer));
}

void CSHA1Context::Reset()
{
    finished = false;
    state[0] = 0x67452301;
    state[1] = 0xEFCDAB89;
    state[2] = 0x98BADCFE;
    state[3] = 0x10325476;
    state[4] = 0xC3D2E1F0;
    bits = 0;
    memset(buffer, 0, sizeof(buffer));
}

void CSHA1Context::transform(const unsigned char* block)
{
    uint32_t w[80];
    for (int i = 0; i < 16; i++)
        w[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16) |
               (uint32_t(block[4 * i + 2]) << 8) | block[4 * i + 3];
    for (int i = 16; i < 80; i++)
        w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; i++) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t next = rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    explicit_bzero(w, sizeof(w));
}

void CSHA1Context::Update(const void* data, uint64_t length)
{
    if (finished) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The message length in bits must stay below 2^64.
    if (length > (UINT64_MAX >> 3) || bits + (length << 3) < bits) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint64_t used = (bits >> 3) & 63;
    bits += length << 3;
    if (used > 0) {
        uint64_t room = 64 - used;
        if (length < room) {
            memcpy(buffer + used, p, static_cast<size_t>(length));
            return;
        }
        memcpy(buffer + used, p, static_cast<size_t>(room));
        transform(buffer);
        p += room;
        length -= room;
    }
    for (; length >= 64; length -= 64, p += 64)
        transform(p);
    memcpy(buffer, p, static_cast<size_t>(length));
}

void CSHA1Context::finish()
{
    unsigned char lengthBytes[8];
    for (int i = 0; i < 8; i++)
        lengthBytes[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    uint64_t used = (bits >> 3) & 63;
    static const unsigned char padding[64] = {0x80};
    uint64_t savedBits = bits;
    // The padding and the length do not count towards the message length.
    Update(padding, used < 56 ? 56 - used : 120 - used);
    Update(lengthBytes, 8);
    bits = savedBits;
    explicit_bzero(buffer, sizeof(buffer));
    finished = true;
}

void CSHA1Context::GetDigest(unsigned char digest[DigestSize])
{
    if (!finished)
        finish();
    for (int i = 0; i < 20; i++)
        digest[i] = static_cast<unsigned char>(state[i / 4] >> (24 - 8 * (i % 4)));
}

}  // namespace Hash
