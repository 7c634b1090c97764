// MD5 message digest (RFC 1321).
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

const uint32_t sineTable[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
const int shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

}  // namespace

CMD5Context::~CMD5Context()
{
    explicit_bzero(buffer, sizeof(buffer));
}

void CMD5Context::Reset()
{
    finished = false;
    state[0] = 0x67452301;
    state[1] = 0xEFCDAB89;
    state[2] = 0x98BADCFE;
    state[3] = 0x10325476;
    bitsLow = bitsHigh = 0;
    memset(buffer, 0, sizeof(buffer));
}

void CMD5Context::transform(const unsigned char* block)
{
    uint32_t x[16];
    for (int i = 0; i < 16; i++)
        x[i] = uint32_t(block[4 * i]) | (uint32_t(block[4 * i + 1]) << 8) | (uint32_t(block[4 * i + 2]) << 16) |
               (uint32_t(block[4 * i + 3]) << 24);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; i++) {
        uint32_t f;
        int g;
        int round = i / 16;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
            break;
        }
        uint32_t next = b + rotl(a + f + sineTable[i] + x[g], shifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    explicit_bzero(x, sizeof(x));
}

void CMD5Context::Update(const void* data, uint32_t length)
{
    if (finished) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t used = (bitsLow >> 3) & 63;
    uint32_t oldLow = bitsLow;
    bitsLow += length << 3;
    if (bitsLow < oldLow)
        bitsHigh++;
    bitsHigh += length >> 29;
    if (used > 0) {
        uint32_t room = 64 - used;
        if (length < room) {
            memcpy(buffer + used, p, length);
            return;
        }
        memcpy(buffer + used, p, room);
        transform(buffer);
        p += room;
        length -= room;
    }
    // Whole blocks straight from the caller's data.
    for (; length >= 64; length -= 64, p += 64)
        transform(p);
    memcpy(buffer, p, length);
}

void CMD5Context::finish()
{
    unsigned char lengthBytes[8];
    for (int i = 0; i < 4; i++) {
        lengthBytes[i] = static_cast<unsigned char>(bitsLow >> (8 * i));
        lengthBytes[4 + i] = static_cast<unsigned char>(bitsHigh >> (8 * i));
    }
    uint32_t used = (bitsLow >> 3) & 63;
    static const unsigned char padding[64] = {0x80};
    Update(padding, used < 56 ? 56 - used : 120 - used);
    Update(lengthBytes, 8);
    explicit_bzero(buffer, sizeof(buffer));
    finished = true;
}

void CMD5Context::GetDigest(unsigned char digest[DigestSize])
{
    if (!finished)
        finish();
    for (int i = 0; i < 16; i++)
        digest[i] = static_cast<unsigned char>(state[i / 4] >> (8 * (i % 4)));
}

}  // namespace Hash
