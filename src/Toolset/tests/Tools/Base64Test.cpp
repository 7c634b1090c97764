/*
 * Checks Base64 conversion on two levels: the string functions of PObjExt, and a CBase64Coder
 * built with a chosen alphabet and padding character. The helpers turn calls into plain
 * std::string results, so a test can compare values, refusals and exceptions alike. DecodeWith
 * folds the three outcomes of a coder into one string, which is why its markers start with an
 * exclamation mark, a character outside the alphabets used here.
 */
#include <gtest/gtest.h>

#include <string>

#include "PObjTesting.h"
#include "PObj/MemoryFile.h"
#include "Toolset/Tools/Base64Coder.h"

using PObjExt::CBase64Coder;

namespace {

// The length is passed along with the data, so zero bytes inside the input are encoded too.
std::string Encode(const std::string& bytes)
{
    return PObjExt::EncodeStringAsBase64(PObj::CString(bytes.data(), static_cast<int>(bytes.size()))).Ptr();
}

// The result is read as a C string and so ends at its first zero byte. Tests that need zeros in
// decoded data have to use DecodeWith.
std::string Decode(const std::string& text)
{
    return PObjExt::DecodeStringAsBase64(PObj::CString(text.c_str())).Ptr();
}

// Decodes with the given coder; "!false" when Decode answers false, "!user" for the user exception.
std::string DecodeWith(const CBase64Coder& coder, const std::string& text)
{
    PObj::CMemoryFile file;
    try {
        if (!coder.Decode(PObj::CString(text.c_str()), file))
            return "!false";
    } catch (PObj::CUserException* e) {
        // The exception is caught by pointer, so the handler has to release it.
        e->Delete();
        return "!user";
    }
    // The file buffer has no terminator to rely on; the length decides where the bytes end.
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<size_t>(file.GetLength()));
}

}  // namespace

TEST(Base64, EncodesAndDecodesTheRfc4648Vectors)
{
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"abc", "YWJj"},
        {"ab", "YWI="},   {"a", "YQ=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, Encode(c.bytes)) << c.bytes;
        EXPECT_EQ(c.bytes, Decode(c.text)) << c.text;
        EXPECT_TRUE(PObjExt::IsCorrectBase64EncodedString(PObj::CString(c.text))) << c.text;
    }
}

TEST(Base64, RoundTripsEveryByteValueOnOneLine)
{
    std::string bytes;
    // Since 7 is odd, 256 consecutive steps visit each residue once. A residue of 0 becomes 1,
    // because Decode would cut the text there. The 3002 bytes leave a last group of two, so
    // padding is covered as well.
    for (int i = 0; i < 3 * 1000 + 2; i++)
        bytes += static_cast<char>((i * 7 + 1) % 256 == 0 ? 1 : (i * 7 + 1) % 256);
    std::string text = Encode(bytes);
    // 3002 bytes make 1001 groups of up to three, hence 4004 characters.
    EXPECT_EQ((bytes.size() + 2) / 3 * 4, text.size());
    EXPECT_EQ(std::string::npos, text.find_first_of("\r\n"));
    EXPECT_EQ(bytes, Decode(text));
}

TEST(Base64, DecodingStopsAtTheFirstZeroByte)
{
    EXPECT_EQ("a", Decode(Encode(std::string("a\0b", 3))));
}

TEST(Base64, BadInput)
{
    // A length Base64 never has decodes to nothing; a character outside the alphabet is the user exception.
    EXPECT_EQ("", Decode("YWJjZ"));
    CBase64Coder mime(CBase64Coder::mimeBase64Alphabet, '=');
    EXPECT_EQ("!false", DecodeWith(mime, "YWJjZ"));
    EXPECT_EQ("!user", DecodeWith(mime, "YW*j"));
    EXPECT_EQ("!false", DecodeWith(mime, "YW=j"));  // padding in third place needs padding in fourth
    EXPECT_EQ("", DecodeWith(mime, ""));
}

TEST(Base64, ValidityOfTexts)
{
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"", true}, {"YQ==", true}, {"YWI=", true}, {"YQ=", false}, {"Y===", false},
        {"YW*j", false}, {"Y", false}, {"YWJj====", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, PObjExt::IsCorrectBase64EncodedString(PObj::CString(c.text))) << c.text;
}

TEST(Base64, CoderWithoutPadding)
{
    // With 0 as the padding character the length alone tells how a text ends: three characters
    // carry two bytes, two carry one. Five still fail, as one leftover character holds 6 bits,
    // less than a byte.
    CBase64Coder coder(CBase64Coder::mimeBase64Alphabet, 0);
    EXPECT_EQ("ab", DecodeWith(coder, "YWI"));
    EXPECT_EQ("a", DecodeWith(coder, "YQ"));
    EXPECT_EQ("!false", DecodeWith(coder, "YWJjZ"));
    EXPECT_TRUE(coder.IsEncodedString(PObj::CString("YWI")));

    PObj::CMemoryFile file;
    file.Write("ab", 2);
    // Writing leaves the position at the end, so the file is rewound before the coder reads it.
    file.Seek(0, PObj::CBaseFile::begin);
    EXPECT_STREQ("YWI", coder.Encode(file).Ptr());
}

TEST(Base64, OtherAlphabet)
{
    // The URL-safe alphabet of RFC 4648, section 5.
    CBase64Coder coder(PObj::CString("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), '=');
    PObj::CMemoryFile file;
    // These 24 bits split into the six-bit values 62, 63, 62, 63, so the text uses just the last
    // two characters of the alphabet.
    const unsigned char bytes[] = {0xFB, 0xFF, 0xBF};
    file.Write(bytes, 3);
    file.Seek(0, PObj::CBaseFile::begin);
    EXPECT_STREQ("-_-_", coder.Encode(file).Ptr());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 3), DecodeWith(coder, "-_-_"));
}

TEST(Base64, BadAlphabetsAreInternalErrors)
{
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CBase64Coder(PObj::CString("ABC"), '='); }));
    std::string twice(CBase64Coder::mimeBase64Alphabet.Ptr());
    // The alphabet keeps its length of 64 but now holds A twice, which would make decoding
    // ambiguous. The last check is similar: a padding character may not also be a letter of the
    // alphabet.
    twice[1] = 'A';
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CBase64Coder(PObj::CString(twice.c_str()), '='); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CBase64Coder(CBase64Coder::mimeBase64Alphabet, 'A'); }));
}
