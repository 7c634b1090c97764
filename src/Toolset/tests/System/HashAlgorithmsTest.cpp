// The hash algorithms against published vectors, through one interface, on objects and files.
#include "Toolset/System/HashAlgorithms.h"

#include <gtest/gtest.h>

#include <memory>

#include "../Text/TextTesting.h"
#include "PObjTesting.h"

using PObjTesting::RaisesInternalError;

namespace {

// Writes two lowercase digits for each byte in array order, the form in which digests are
// published; pair has room for the two digits and the closing zero.
std::string Hex(const PObj::CArray<unsigned char>& bytes)
{
    std::string out;
    for (int i = 0; i < bytes.Size(); i++) {
        char pair[3];
        snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        out += pair;
    }
    return out;
}

std::string ResultOf(const CHashAlgorithm& algorithm)
{
    PObj::CArray<unsigned char> result;
    algorithm.GetResult(result);
    return Hex(result);
}

// The length comes from the string object, so zero bytes inside the data would be hashed too.
void Feed(CHashAlgorithm& algorithm, const std::string& data)
{
    algorithm.ProcessData(data.data(), static_cast<int>(data.size()));
}

// CRC-32 bytes come least significant first: "cbf43926" is emitted as 26 39 f4 cb.
std::string LsbFirst(const char* crc)
{
    // Expects all eight digits, leading zeros included; substr throws when its start lies beyond
    // the end of the text.
    std::string text(crc);
    return text.substr(6, 2) + text.substr(4, 2) + text.substr(2, 2) + text.substr(0, 2);
}

TEST(HashAlgorithms, PublishedVectorsThroughOneInterface)
{
    // A null digest means that the row has no vector for that algorithm. The 56-byte row matters
    // for SHA-1: the data, one padding byte and the eight-byte length make 65 bytes, one more than
    // a block, so the padding spills into a second block.
    struct Case {
        std::string data;
        const char* crc32;
        const char* md5;
        const char* sha1;
    } cases[] = {
        {"", "00000000", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "352441c2", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"123456789", "cbf43926", nullptr, nullptr},
        {"message digest", nullptr, "f96b697d7cb7938d525a2f31aaf161d0", nullptr},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", nullptr,
         "57edf4a22be3c955ac49da2e2107b67a", nullptr},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", nullptr, nullptr,
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "dc25bfbc", "7707d6ae4e027c70eea2a935c2296f21",
         "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "data of " << c.data.size() << " bytes");
        std::unique_ptr<CHashAlgorithm> algorithms[] = {
            std::make_unique<CCrcHashAlgorithm>(ZlibCrc32Params),
            std::make_unique<CMd5HashAlgorithm>(),
            std::make_unique<CSha1HashAlgorithm>(),
        };
        // The order must follow that of algorithms, since one index serves both arrays. A missing
        // vector becomes an empty text, which the loop skips.
        std::string expected[] = {c.crc32 ? LsbFirst(c.crc32) : "", c.md5 ? c.md5 : "", c.sha1 ? c.sha1 : ""};
        for (int i = 0; i < 3; i++) {
            if (expected[i].empty())
                continue;
            // In two pieces, to cross block boundaries.
            Feed(*algorithms[i], c.data.substr(0, c.data.size() / 3));
            // The second piece starts in the middle of a 64-byte block: the 80-byte row is cut at
            // 26, and the million bytes at 333333, which is 21 bytes into a block. For empty data
            // both pieces are empty.
            Feed(*algorithms[i], c.data.substr(c.data.size() / 3));
            EXPECT_EQ(expected[i], ResultOf(*algorithms[i]));
            // The same object is used again, so Reset has to restore the starting state in full;
            // anything left from the first pass would change the second result.
            algorithms[i]->Reset();
            Feed(*algorithms[i], c.data);
            EXPECT_EQ(expected[i], ResultOf(*algorithms[i]));
        }
    }
}

TEST(HashAlgorithms, ResultsLeaveTheDigestRunning)
{
    CMd5HashAlgorithm md5;
    CSha1HashAlgorithm sha1;
    // Padding must be applied to a copy of the running state. If reading the result finished the
    // digest itself, the second reading would differ and adding "c" would not give the digest of
    // "abc".
    for (CHashAlgorithm* algorithm : {static_cast<CHashAlgorithm*>(&md5), static_cast<CHashAlgorithm*>(&sha1)}) {
        Feed(*algorithm, "ab");
        std::string first = ResultOf(*algorithm);
        EXPECT_EQ(first, ResultOf(*algorithm));
        Feed(*algorithm, "c");
    }
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", ResultOf(md5));
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", ResultOf(sha1));
    // The GetResult without arguments belongs to the concrete classes and gives the digest as
    // bytes: the first of MD5 and the last, index 19, of the twenty of SHA-1.
    EXPECT_EQ(0x90, md5.GetResult()[0]);
    EXPECT_EQ(0x9d, sha1.GetResult()[19]);
}

TEST(HashAlgorithms, Checksum)
{
    CChecksumHashAlgorithm checksum;
    EXPECT_EQ("00000000", ResultOf(checksum));
    Feed(checksum, "\x01");
    EXPECT_EQ("01000000", ResultOf(checksum));
    Feed(checksum, "\x01");
    // An equal byte changes the state again, to 0x21 and not to 2, so this is no plain sum. The
    // bytes come out least significant first, hence "21000000".
    EXPECT_EQ("21000000", ResultOf(checksum));
    checksum.Reset();
    checksum.Add(PObj::CCharSet("\x02\x01"));  // ascending: 01, then 02
    EXPECT_EQ(0x22u, checksum.GetState());
    // A negative size and a null pointer with a size above zero are both refused as internal
    // errors.
    EXPECT_TRUE(RaisesInternalError([&] { checksum.ProcessData("x", -1); }));
    EXPECT_TRUE(RaisesInternalError([&] { checksum.ProcessData(nullptr, 1); }));
}

TEST(HashAlgorithms, CrcParameterBlocks)
{
    typedef CCrcHashAlgorithmParams P;
    // Each row describes one CRC and what "123456789" must give, once as a number and once as
    // emitted bytes. With the least significant byte first, 0xBB3D is emitted as 3d bb. A width
    // that does not fill its bytes is padded at the low end: the twelve bits F5B come out as f5
    // b0.
    struct Case {
        P params;
        uint32_t value;
        std::string bytes;
    } cases[] = {
        {{16, 0x1021, 0xFFFF, 0, P::BO_MsbFirst, P::BO_MsbFirst, false, {}}, 0x29B1, "29b1"},
        {{32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, P::BO_MsbFirst, P::BO_MsbFirst, false, {}}, 0xFC891918,
         "fc891918"},
        {{32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, P::BO_LsbFirst, P::BO_LsbFirst, false, {}}, 0xCBF43926,
         "2639f4cb"},
        {{16, 0x8005, 0, 0, P::BO_LsbFirst, P::BO_LsbFirst, false, {}}, 0xBB3D, "3dbb"},   // CRC-16/ARC
        {{12, 0x80F, 0, 0, P::BO_MsbFirst, P::BO_MsbFirst, false, {}}, 0xF5B, "f5b0"},     // CRC-12/DECT
        {{8, 0x07, 0, 0, P::BO_MsbFirst, P::BO_MsbFirst, false, {}}, 0xF4, "f4"},          // CRC-8
    };
    // The rows are not const because the constructor fills the division table in the caller's own
    // parameter block, which the check of the flag below relies on.
    for (Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.params.Width << " polynomial " << c.params.Polynome);
        CCrcHashAlgorithm crc(c.params);
        EXPECT_TRUE(c.params.DivisionTableInitialized);
        Feed(crc, "123456789");
        EXPECT_EQ(c.value, crc.GetResult());
        EXPECT_EQ(c.bytes, ResultOf(crc));
    }
    // Two known entries of the ready-made table, so that it is checked against fixed numbers and
    // not only against the code that fills tables.
    EXPECT_EQ(0x77073096u, ZlibCrc32Params.DivisionTable[1]);
    EXPECT_EQ(0x990951BAu, ZlibCrc32Params.DivisionTable[3]);

    // A table filled from the description equals the ready-made one.
    P copy = ZlibCrc32Params;
    copy.DivisionTableInitialized = false;
    copy.InitializeDivisionTable();
    // Compares the whole table as raw bytes, so one differing entry is enough to fail.
    EXPECT_EQ(0, memcmp(copy.DivisionTable, ZlibCrc32Params.DivisionTable, sizeof(copy.DivisionTable)));
}

TEST(HashAlgorithms, DumpOfAParameterBlock)
{
    typedef CCrcHashAlgorithmParams P;
    // The two bit orders differ, so a dump that swapped them would be noticed.
    P bare{16, 0x1021, 0xFFFF, 0, P::BO_MsbFirst, P::BO_LsbFirst, false, {}};
    // The dump is C++ source with CRLF line ends that could be compiled as an initialiser. Without
    // a table the flag is the last member and has no comma after it; with one, as checked below, a
    // comma and the table follow.
    EXPECT_EQ(L"static const CCrcHashAlgorithmParams CrcHashAlgorithmParams = {\r\n"
              L"\t/* Width */ 16,\r\n"
              L"\t/* Polynome */ 0x00001021,\r\n"
              L"\t/* InitialValue */ 0x0000FFFF,\r\n"
              L"\t/* FinalXorMask */ 0x00000000,\r\n"
              L"\t/* DataBitOrder */ CCrcHashAlgorithmParams::BO_MsbFirst,\r\n"
              L"\t/* ResultBitOrder */ CCrcHashAlgorithmParams::BO_LsbFirst,\r\n"
              L"\t/* DivisionTableInitialized */ false\r\n"
              L"};\r\n",
              TextTesting::W(bare.Dump()));
    std::wstring full = TextTesting::W(ZlibCrc32Params.Dump());
    // Covers the beginning of the table, including the line break after four entries.
    EXPECT_NE(std::wstring::npos,
              full.find(L"\t/* DivisionTableInitialized */ true,\r\n\t/* DivisionTable */ {\r\n"
                        L"\t\t0x00000000, 0x77073096, 0xEE0E612C, 0x990951BA,\r\n\t\t0x076DC419, "));
    // The last entry must be followed by the closing braces without a comma.
    EXPECT_NE(std::wstring::npos, full.find(L", 0x2D02EF8D\r\n\t}\r\n};\r\n"));
}

// Writes three bare bytes without a length in front, so the digest of the object must equal the
// published one of "abc".
class SerializedText : public PObj::IObject {
public:
    void Serialize(PObj::CArchive& archive) override { archive.Write("abc", 3); }
};

// The scratch folder supplies WriteBytes, ReadBytes and WidePath, which the tests below use for
// their files.
class HashedFiles : public TextTesting::ScratchFolder {};

TEST_F(HashedFiles, FilesAndObjects)
{
    WriteBytes("abc.bin", "abc");
    CMd5HashAlgorithm md5;
    md5.ProcessFile(WidePath("abc.bin"));
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", ResultOf(md5));

    // Exactly one block: read twice, every byte hashed once.
    WriteBytes("block.bin", std::string(65536, 'a'));
    // The digest of the same bytes fed directly is the reference, so no published value is needed
    // for this size.
    CSha1HashAlgorithm fromFile, direct;
    fromFile.ProcessFile(WidePath("block.bin"));
    Feed(direct, std::string(65536, 'a'));
    EXPECT_EQ(ResultOf(direct), ResultOf(fromFile));

    // From the file's position on.
    PObj::CFile file(WidePath("abc.bin"), PObj::CFile::modeRead);
    // The position is moved past the "a". ProcessFile must not rewind a file it is handed, so only
    // "bc" counts.
    file.Seek(1, PObj::CBaseFile::begin);
    CChecksumHashAlgorithm checksum, expected;
    checksum.ProcessFile(&file);
    Feed(expected, "bc");
    EXPECT_EQ(expected.GetState(), checksum.GetState());

    SerializedText object;
    CSha1HashAlgorithm ofObject;
    ofObject.ProcessObject(object);
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", ResultOf(ofObject));

    bool fileError = false;
    try {
        // The overload taking a path opens the file itself, and a missing file surfaces as a
        // CFileException thrown by pointer. The handler owns that object and has to release it
        // with Delete.
        md5.ProcessFile(WidePath("missing.bin"));
    } catch (PObj::CFileException* e) {
        fileError = true;
        e->Delete();
    }
    EXPECT_TRUE(fileError);
    // The cast selects the overload that takes an open file.
    EXPECT_TRUE(RaisesInternalError([&] { md5.ProcessFile(static_cast<PObj::CBaseFile*>(nullptr)); }));
}

TEST_F(HashedFiles, HashingFile)
{
    CMd5HashAlgorithm md5;
    // With no file behind it the object only feeds the digest. Reading answers 0, and whatever
    // needs a position or a length raises an internal error, while Flush and Close are accepted.
    CHashingFile detached(&md5);
    EXPECT_EQ(L"CHashingFile", TextTesting::W(detached.GetFileName()));
    detached.Write("ab", 2);
    detached.Write("c", 1);
    char buffer[4];
    EXPECT_EQ(0, detached.Read(buffer, 4));
    // The two writes count as one stream: "ab" and "c" give the digest of "abc".
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", ResultOf(md5));
    EXPECT_TRUE(RaisesInternalError([&] { detached.Seek(0, 0); }));
    EXPECT_TRUE(RaisesInternalError([&] { detached.GetLength(); }));
    EXPECT_TRUE(RaisesInternalError([&] { detached.SetLength(0); }));
    detached.Flush();
    detached.Close();

    // Over a file: written bytes reach the file, read bytes are hashed as they come.
    CChecksumHashAlgorithm written, read;
    {
        // Declared before the objects that use it, so it is destroyed after them. The end of the
        // block also closes it before its content is read back by name.
        PObj::CFile file(WidePath("out.bin"), PObj::CFile::modeCreate | PObj::CFile::modeReadWrite);
        CHashingFile hashing(&written, &file);
        hashing.Write("\x01\x01", 2);
        EXPECT_EQ(2, hashing.GetLength());
        // Moving the position adds nothing to the digest; the state of written is still 0x21 after
        // the block.
        EXPECT_EQ(0, hashing.Seek(0, PObj::CBaseFile::begin));
        // Both hashing objects work on the same file and share its position, so the seek made
        // through the first one lets this one read from the start.
        CHashingFile reader(&read, &file);
        // Four bytes are asked for and two are there. Only the bytes really read may be hashed, or
        // the state would differ from that of the two written ones.
        EXPECT_EQ(2, reader.Read(buffer, 4));
        EXPECT_EQ(TextTesting::W(WidePath("out.bin")), TextTesting::W(hashing.GetFileName()));
    }
    EXPECT_EQ(0x21u, written.GetState());
    EXPECT_EQ(0x21u, read.GetState());
    EXPECT_EQ(std::string("\x01\x01"), ReadBytes("out.bin"));
}

}  // namespace
