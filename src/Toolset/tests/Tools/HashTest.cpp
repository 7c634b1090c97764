/*
 * Checks the CRC-32, MD5 and SHA-1 contexts against known digests, and checks the rules for using
 * them. The DigestOf templates drive any of the contexts through the same steps: construct, update
 * piece by piece, take the digest, turn it into hexadecimal. The same data cut in different ways
 * must give the same digest, which exercises the buffering between calls. The typed tests at the
 * end cover the state of a context after its digest was taken.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PObjTesting.h"
#include "Toolset/Tools/HashContexts.h"

namespace {

// The high half of a byte comes first, so 0xE8 becomes "e8".
std::string Hex(const unsigned char* bytes, int n)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < n; i++) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Feeds the data to a fresh context in pieces of the given sizes (cycled), answers the digest.
template <typename TContext>
std::string DigestOf(const unsigned char* data, size_t size, const std::vector<size_t>& pieces = {})
{
    TContext context;
    size_t at = 0;
    for (size_t k = 0; at < size; k++) {
        // Without pieces everything goes in one call; otherwise the sizes repeat and the last one
        // is cut to what is left. A size of 0 in each place would keep the loop from advancing.
        // Empty data makes no Update call at all, so the digest is that of an untouched context.
        size_t n = pieces.empty() ? size - at : std::min(pieces[k % pieces.size()], size - at);
        context.Update(data + at, static_cast<uint32_t>(n));
        at += n;
    }
    unsigned char digest[TContext::DigestSize];
    context.GetDigest(digest);
    return Hex(digest, TContext::DigestSize);
}

template <typename TContext>
std::string DigestOf(const std::string& text)
{
    return DigestOf<TContext>(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// One input with its expected digests in lower-case hexadecimal; a null digest skips that
// algorithm.
struct Vector {
    std::string input;
    const char* crc32;
    const char* md5;
    const char* sha1;  // null where the standards give none
};

}  // namespace

TEST(HashDigests, PublishedTestVectors)
{
    const Vector vectors[] = {
        {"", "00000000", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"a", "e8b7be43", "0cc175b9c0f1b6a831c399e269772661", "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8"},
        {"abc", "352441c2", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"123456789", "cbf43926", nullptr, nullptr},
        {"message digest", nullptr, "f96b697d7cb7938d525a2f31aaf161d0", nullptr},
        {"abcdefghijklmnopqrstuvwxyz", nullptr, "c3fcd3d76192e4007dfb496cca67e13b", nullptr},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", nullptr,
         "d174ab98d277d9f5a5611c2c9f419d9f", nullptr},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", nullptr,
         "57edf4a22be3c955ac49da2e2107b67a", nullptr},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", nullptr, nullptr,
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"The quick brown fox jumps over the lazy dog", "414fa339", nullptr, nullptr},
        {std::string(1000000, 'a'), "dc25bfbc", "7707d6ae4e027c70eea2a935c2296f21",
         "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Vector& v : vectors) {
        // The longest input has a million characters, so failure messages show just the start.
        std::string shown = v.input.substr(0, 20);
        if (v.crc32) {
            EXPECT_EQ(v.crc32, DigestOf<Hash::CCRC32Context>(v.input)) << shown;
        }
        if (v.md5) {
            EXPECT_EQ(v.md5, DigestOf<Hash::CMD5Context>(v.input)) << shown;
        }
        if (v.sha1) {
            EXPECT_EQ(v.sha1, DigestOf<Hash::CSHA1Context>(v.input)) << shown;
        }
    }
}

TEST(HashDigests, LargeInputFedInPiecesFromUnalignedAddresses)
{
    const size_t size = 1000003;
    std::vector<unsigned char> storage(size + 3);
    // Vector storage starts at an aligned address, so one byte further on is misaligned for any
    // word-wise reading.
    unsigned char* data = storage.data() + 1;  // never 4-byte aligned at the start
    // A fixed multiplicative pattern gives varied bytes that are the same on every run. The
    // product is formed in 64 bits, so it doesn't overflow.
    for (size_t i = 0; i < size; i++)
        data[i] = static_cast<unsigned char>((uint64_t(i) * 2654435761ull) >> 13);
    const char* crc = "fef1a94c";
    const char* md5 = "fe772abcc1442e951776dffefee7def4";
    const char* sha1 = "4bf2258792934f23686eeb332f9d8afe13260b66";
    // MD5 and SHA-1 work on blocks of 64 bytes, so the sizes lie around that limit: 63 leaves a
    // block one byte short, and the 65 after it completes that block and fills another. Larger
    // pieces such as 4096 cover many blocks per call.
    const std::vector<std::vector<size_t>> splits = {{}, {1}, {3, 64, 1, 127}, {63, 65, 4096, 7}, {31, 33, 32}};
    for (const auto& pieces : splits) {
        EXPECT_EQ(crc, DigestOf<Hash::CCRC32Context>(data, size, pieces)) << pieces.size();
        EXPECT_EQ(md5, DigestOf<Hash::CMD5Context>(data, size, pieces)) << pieces.size();
        EXPECT_EQ(sha1, DigestOf<Hash::CSHA1Context>(data, size, pieces)) << pieces.size();
    }
}

TEST(HashDigests, Crc32UpdateAnswersTheValueSoFar)
{
    Hash::CCRC32Context context;
    EXPECT_EQ(0xE8B7BE43u, context.Update("a", 1));
    // The result covers all bytes since the start, so "a" followed by "bc" gives the value of
    // "abc".
    EXPECT_EQ(0x352441C2u, context.Update("bc", 2));
    context.Reset();
    // This is also the CRC-32 of empty input.
    EXPECT_EQ(0u, context.GetValue());
}

template <typename TContext>
class HashContextUse : public testing::Test {};
// Only these two contexts are held to the rule below; the CRC-32 context isn't part of it.
typedef testing::Types<Hash::CMD5Context, Hash::CSHA1Context> DigestContexts;
TYPED_TEST_SUITE(HashContextUse, DigestContexts);

TYPED_TEST(HashContextUse, DigestIsStableAndUpdateAfterItIsAnInternalErrorUntilReset)
{
    TypeParam context;
    context.Update("abc", 3);
    unsigned char first[TypeParam::DigestSize], second[TypeParam::DigestSize];
    context.GetDigest(first);
    // Taking the digest a second time must not process the final padding again, which would change
    // the result.
    context.GetDigest(second);
    EXPECT_EQ(0, memcmp(first, second, sizeof(first)));

    // Once the digest is taken the message counts as finished, and only Reset opens the context
    // for a new one. The same three bytes then have to give the first digest again, so nothing of
    // the old message may remain.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { context.Update("d", 1); }));
    context.Reset();
    context.Update("abc", 3);
    context.GetDigest(second);
    EXPECT_EQ(0, memcmp(first, second, sizeof(first)));
}
