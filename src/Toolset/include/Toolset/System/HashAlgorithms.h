// Interchangeable hash algorithms behind one interface (rotating checksum, table-driven CRC of any
// width up to 32 bits, MD5, SHA-1), and a file that hashes what passes through it.
#pragma once

#include <array>
#include <cstdint>

#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/BitSet.h"
#include "PObj/Strings.h"
#include "Toolset/Tools/HashContexts.h"

class CHashAlgorithm {
public:
    virtual ~CHashAlgorithm() {}
    // Adds the bytes to the hash.
    virtual void ProcessData(const void* data, int count) = 0;
    // Replaces the array's content with the result; the state stays, so more data may follow.
    virtual void GetResult(PObj::CArray<unsigned char>& result) const = 0;
    virtual void Reset() = 0;

    // Hashes the bytes of the object's serialisation.
    void ProcessObject(PObj::IObject& object);
    // Hashes the file from its position to its end.
    void ProcessFile(PObj::CBaseFile* file);
    void ProcessFile(const PObj::CUnicodeString& fileName);

protected:
    // False (after an internal error) for a negative count or null data with a count.
    static bool checkData(const void* data, int count);
};

// state = (state rotated left by 5) XOR byte; the result is the state, least significant byte first.
class CChecksumHashAlgorithm : public CHashAlgorithm {
public:
    CChecksumHashAlgorithm() : state(0) {}
    void ProcessData(const void* data, int count) override;
    void GetResult(PObj::CArray<unsigned char>& result) const override;
    void Reset() override { state = 0; }
    // Adds the byte values in the set, in ascending order.
    void Add(const PObj::CCharSet& set);
    uint32_t GetState() const { return state; }

private:
    uint32_t state;
};

// The description of a CRC. Callers keep a block for as long as algorithms use it.
struct CCrcHashAlgorithmParams {
    enum TBitOrder { BO_LsbFirst = 0, BO_MsbFirst = 1 };

    int32_t Width;          // 1 to 32 bits
    uint32_t Polynome;      // without its top bit, right-aligned
    uint32_t InitialValue;  // in the result's bit order
    uint32_t FinalXorMask;
    TBitOrder DataBitOrder;
    TBitOrder ResultBitOrder;
    bool DivisionTableInitialized;
    uint32_t DivisionTable[256];

    void InitializeDivisionTable();
    // The block as a C++ initialiser, lines ending in CR LF.
    PObj::CUnicodeString Dump() const;
};

// CRC-32 as zlib computes it (ISO-HDLC), with its table ready.
extern CCrcHashAlgorithmParams ZlibCrc32Params;

class CCrcHashAlgorithm : public CHashAlgorithm {
public:
    explicit CCrcHashAlgorithm(CCrcHashAlgorithmParams& params);
    void ProcessData(const void* data, int count) override;
    void GetResult(PObj::CArray<unsigned char>& result) const override;
    void Reset() override;
    uint32_t GetResult() const;

private:
    CCrcHashAlgorithmParams& params;
    uint32_t reg;
};

class CMd5HashAlgorithm : public CHashAlgorithm {
public:
    typedef std::array<unsigned char, 16> TDigest;
    void ProcessData(const void* data, int count) override;
    void GetResult(PObj::CArray<unsigned char>& result) const override;
    void Reset() override { context.Reset(); }
    TDigest GetResult() const;

private:
    Hash::CMD5Context context;
};

class CSha1HashAlgorithm : public CHashAlgorithm {
public:
    typedef std::array<unsigned char, 20> TDigest;
    void ProcessData(const void* data, int count) override;
    void GetResult(PObj::CArray<unsigned char>& result) const override;
    void Reset() override { context.Reset(); }
    TDigest GetResult() const;

private:
    Hash::CSHA1Context context;
};

// Passes everything read from or written to the underlying file (optional) through the algorithm.
// Owns neither.
class CHashingFile : public PObj::CBaseFile {
public:
    explicit CHashingFile(CHashAlgorithm* algorithm, PObj::CBaseFile* file = nullptr)
        : algorithm(algorithm), file(file), written(0)
    {
    }
    // The file's name, or "CHashingFile" without one.
    PObj::CUnicodeString GetFileName() const override;
    // Without a file nothing is read.
    int Read(void* destination, int count) override;
    void Write(const void* source, int count) override;
    // Without a file: the number of bytes written so far (archives ask for it when they open).
    int64_t GetPosition() const override;
    // Without a file these are internal errors.
    int64_t Seek(int64_t offset, int origin) override;
    void SetLength(int64_t length) override;
    int64_t GetLength() const override;
    void Abort() override;
    void Flush() override;
    void Close() override;

private:
    CHashAlgorithm* algorithm;
    PObj::CBaseFile* file;
    int64_t written;
};
