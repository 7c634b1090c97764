/*
 * Checks the COM identifier class in its text form, its random creation and its binary archive
 * form. Each form is taken through a round trip: a value is written out, read into a fresh object
 * and compared with the first. Reading malformed text has to fail without touching the value
 * already held.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "PObj/MemoryFile.h"
#include "ToolsTesting.h"
#include "Toolset/Tools/ComGuid.h"

using COM::CGuid;
using ToolsTesting::Utf8;

TEST(Guid, NullValueAndTextForm)
{
    CGuid guid;
    EXPECT_TRUE(guid.IsNull());
    EXPECT_EQ("{00000000-0000-0000-0000-000000000000}", Utf8(guid.ToString()));

    // The text writes the three integers first, then two bytes of Data4 before the last hyphen and
    // the other six after it.
    GUID plain = {0xA9A4EAD1, 0xB4D0, 0x434A, {0x92, 0xA3, 0x63, 0x9B, 0x95, 0x27, 0x6A, 0x59}};
    CGuid known(plain);
    EXPECT_EQ("{A9A4EAD1-B4D0-434A-92A3-639B95276A59}", Utf8(known.ToString()));
    EXPECT_TRUE(known == plain);
    EXPECT_FALSE(known != plain);
    EXPECT_TRUE(known != guid);
}

TEST(Guid, ReadsItsTextFormAndRefusesOthers)
{
    CGuid guid;
    ASSERT_TRUE(guid.FromString(L"{a9a4ead1-b4d0-434a-92a3-639b95276a59}"));  // either case
    EXPECT_EQ(0xA9A4EAD1u, guid.Data1);
    EXPECT_EQ(0xB4D0u, guid.Data2);
    EXPECT_EQ(0x434Au, guid.Data3);
    EXPECT_EQ(0x92u, guid.Data4[0]);
    EXPECT_EQ(0x59u, guid.Data4[7]);

    // Apart from the empty text, each entry breaks one rule: missing braces, a digit too few, a
    // character that isn't hexadecimal, a hyphen one place late, no closing brace.
    const wchar_t* bad[] = {
        L"",
        L"A9A4EAD1-B4D0-434A-92A3-639B95276A59",
        L"{A9A4EAD1-B4D0-434A-92A3-639B95276A5}",
        L"{A9A4EAD1-B4D0-434A-92A3-639B95276A5G}",
        L"{A9A4EAD1B-4D0-434A-92A3-639B95276A59}",
        L"{A9A4EAD1-B4D0-434A-92A3-639B95276A59",
    };
    for (const wchar_t* text : bad) {
        CGuid unchanged(guid);
        EXPECT_FALSE(unchanged.FromString(text)) << Utf8(text);
        EXPECT_TRUE(unchanged == guid);
    }
}

TEST(Guid, NewGuidsAreRandomVersion4AndRoundTripThroughText)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; i++) {
        CGuid guid = CGuid::CreateNewUniqueGuid();
        EXPECT_FALSE(guid.IsNull());
        EXPECT_EQ(4, guid.Data3 >> 12);            // version 4: random
        EXPECT_EQ(0x80, guid.Data4[0] & 0xC0);     // RFC 4122 variant
        std::string text = Utf8(guid.ToString());
        // 32 digits, 4 hyphens and 2 braces.
        EXPECT_EQ(38u, text.size());
        // Inserting into the set fails for a text already present, which would mean a repeated
        // identifier.
        EXPECT_TRUE(seen.insert(text).second);
        CGuid back;
        EXPECT_TRUE(back.FromString(guid.ToString()));
        EXPECT_TRUE(back == guid);
        // Equal identifiers must have equal hash keys, or lookups in a hash table would miss them.
        EXPECT_EQ(back.HashKey(), guid.HashKey());
    }
}

TEST(Guid, ArchiveFormIsTheSixteenBytesInMemory)
{
    GUID plain = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
    CGuid guid(plain);
    PObj::CMemoryFile file;
    {
        // The inner block ends the archive before the file is measured, so nothing can still be
        // waiting in it.
        PObj::CArchive archive(&file, PObj::CArchive::store);
        archive << guid;
    }
    ASSERT_EQ(16, file.GetLength());
    // The integers are stored in the machine's own byte order, so the bytes don't follow the order
    // of the text form.
    EXPECT_EQ(0, memcmp(file.GetBuffer(), &plain, 16));

    file.Seek(0, PObj::CBaseFile::begin);
    CGuid loaded;
    {
        PObj::CArchive archive(&file, PObj::CArchive::load);
        archive >> loaded;
    }
    EXPECT_TRUE(loaded == guid);
}
