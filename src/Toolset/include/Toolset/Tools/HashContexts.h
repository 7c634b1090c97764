// Streaming digests: CRC-32 (IEEE 802.3), MD5 (RFC 1321) and SHA-1 (FIPS 180-1). Feed the data in
// any number of pieces with Update, then read the digest.
#pragma once

#include <cstdint>

namespace Hash {

class CCRC32Context {
public:
    enum { DigestSize = 4 };
    CCRC32Context() { Reset(); }
    void Reset() { value = 0; }
    // Answers the CRC of everything fed so far.
    uint32_t Update(const void* data, uint32_t length);
    uint32_t GetValue() const { return value; }
    // The CRC, most significant byte first.
    void GetDigest(unsigned char digest[DigestSize]) const;

private:
    uint32_t value;
};

class CMD5Context {
public:
    enum { DigestSize = 16 };
    CMD5Context() { Reset(); }
    ~CMD5Context();
    void Reset();
    // Updating a finished context is an internal error; Reset makes it usable again.
    void Update(const void* data, uint32_t length);
    // Finishes the context on the first call; later calls give the same digest.
    void GetDigest(unsigned char digest[DigestSize]);

private:
    void finish();
    void transform(const unsigned char* block);

    bool finished;
    uint32_t state[4];
    uint32_t bitsLow;
    uint32_t bitsHigh;
    unsigned char buffer[64];
};

class CSHA1Context {
public:
    enum { DigestSize = 20 };
    CSHA1Context() { Reset(); }
    ~CSHA1Context();
    void Reset();
    // Updating a finished context, and a message of 2^64 bits or more, are internal errors.
    void Update(const void* data, uint64_t length);
    void GetDigest(unsigned char digest[DigestSize]);

private:
    void finish();
    void transform(const unsigned char* block);

    bool finished;
    uint32_t state[5];
    uint64_t bits;
    unsigned char buffer[64];
};

}  // namespace Hash
