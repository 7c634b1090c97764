// CRC-32 of IEEE 802.3 (reflected, polynomial 0xEDB88320) by the slicing-by-4 method.
#include <array>
#include <cstddef>

#include "Toolset/Tools/HashContexts.h"

namespace Hash {

namespace {

typedef std::array<std::array<uint32_t, 256>, 4> CrcTables;

constexpr CrcTables makeTables()
{
    CrcTables tables{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; i++)
        for (int t = 1; t < 4; t++)
            tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
    return tables;
}

constexpr CrcTables crcTables = makeTables();

inline uint32_t byteStep(uint32_t crc, unsigned char b)
{
    return crcTables[0][(crc ^ b) & 0xFF] ^ (crc >> 8);
}

inline uint32_t wordStep(uint32_t crc, const unsigned char* p)
{
    // Little-endian word assembled byte by byte, so the host's byte order does not matter.
    crc ^= uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    return crcTables[3][crc & 0xFF] ^ crcTables[2][(crc >> 8) & 0xFF] ^ crcTables[1][(crc >> 16) & 0xFF] ^
           crcTables[0][crc >> 24];
}

}  // namespace

uint32_t CCRC32Context::Update(const void* data, uint32_t length)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t crc = ~value;
    while (length > 0 && (reinterpret_cast<uintptr_t>(p) & 3) != 0) {
        crc = byteStep(crc, *p++);
        length--;
    }
    for (; length >= 32; length -= 32)
        for (int i = 0; i < 8; i++, p += 4)
            crc = wordStep(crc, p);
    for (; length >= 4; length -= 4, p += 4)
        crc = wordStep(crc, p);
    while (length-- > 0)
        crc = byteStep(crc, *p++);
    value = ~crc;
    return value;
}

void CCRC32Context::GetDigest(unsigned char digest[DigestSize]) const
{
    digest[0] = static_cast<unsigned char>(value >> 24);
    digest[1] = static_cast<unsigned char>(value >> 16);
    digest[2] = static_cast<unsigned char>(value >> 8);
    digest[3] = static_cast<unsigned char>(value);
}

}  // namespace Hash
