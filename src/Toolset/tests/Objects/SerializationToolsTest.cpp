// Outer object records and arrays, UTF-8 string fields and seeking beyond the end.
#include <gtest/gtest.h>

#include "ArchiveBytes.h"
#include "PObjTesting.h"
#include "TestObjects.h"
#include "Toolset/Objects/SerializationTools.h"

namespace {

using PObjTesting::CheckErrorOf;
using PObjTesting::RaisesInternalError;


// The reference record for reading, skipping and cutting short: version 0, the name field, the
// data length and the data. The data is the number 5 in four bytes, the text length 1 and one
// UTF-16 unit, so 4 + 1 + 2 = 7. With a name field of 19 bytes the whole record has 1 + 19 + 4 + 7
// = 31.
const Bytes ParcelRecord = Concat({{0}, NameField("ToolsetTest.Parcel"), {7, 0, 0, 0}, {5, 0, 0, 0, 1, 'A', 0}});

TEST(OuterObject, RecordIsVersionNameLengthAndData)
{
    EXPECT_EQ(ParcelRecord, StoredBytes([](PObj::CArchive& a) { WriteOuterObject(a, MakeParcel(5, L"A")); }));
    EXPECT_EQ(Concat({{0}, NameField("ToolsetTest.Empty"), {0, 0, 0, 0}}),
              StoredBytes([](PObj::CArchive& a) { WriteOuterObject(a, PObj::CPtr<CEmptyObject>(new CEmptyObject)); }));

    PObj::CPtr<PObj::IObject> object;
    int end = LoadFromBytes(ParcelRecord, [&](PObj::CArchive& a) { object = ReadOuterObject(a); });
    // The position after reading equals the record's size, so a following record would be read
    // from its first byte.
    EXPECT_EQ(static_cast<int>(ParcelRecord.size()), end);
    CParcel* parcel = PObj::CheckCast<CParcel>(object.Ptr());
    EXPECT_EQ(5, parcel->number);
    EXPECT_EQ(PObj::CUnicodeString(L"A"), parcel->text);
}

TEST(OuterObject, LoadsIntoAHeldObjectAndSkipsListedClasses)
{
    // Starts with number 0, so the 5 checked below can come only from the record.
    PObj::CPtr<PObj::IObject> held(MakeParcel(0, L"").Ptr());
    LoadFromBytes(ParcelRecord, [&](PObj::CArchive& a) { SerializeOuterObject(a, held); });
    EXPECT_EQ(5, PObj::CheckCast<CParcel>(held.Ptr())->number);

    CClassNameList skip;
    skip.Add(L"ToolsetTest.Parcel");
    PObj::CPtr<PObj::IObject> none;
    // A listed class is passed over: the pointer stays null, yet the archive moves on by the whole
    // record, as the check of the end position shows.
    int end = LoadFromBytes(ParcelRecord, [&](PObj::CArchive& a) { SerializeOuterObject(a, none, &skip); });
    EXPECT_FALSE(none);
    EXPECT_EQ(static_cast<int>(ParcelRecord.size()), end);

    // Skipping one record takes the name that is expected there. With another name the record is
    // refused, as the last check shows.
    end = LoadFromBytes(ParcelRecord, [&](PObj::CArchive& a) { SkipOuterObject(a, L"ToolsetTest.Parcel"); });
    EXPECT_EQ(static_cast<int>(ParcelRecord.size()), end);
    EXPECT_EQ(L"ERR_BAD_ARCHIVE", CheckErrorOf([&] {
                  LoadFromBytes(ParcelRecord, [&](PObj::CArchive& a) { SkipOuterObject(a, L"ToolsetTest.Empty"); });
              }));
}

TEST(OuterObject, DamagedRecordsAreRefused)
{
    // An object that writes more than it reads back, so its record is well formed and the mismatch
    // shows only after loading.
    const Bytes shortRead =
        StoredBytes([](PObj::CArchive& a) { WriteOuterObject(a, PObj::CPtr<CShortReader>(new CShortReader)); });
    const Bytes unknown = Concat({{0}, NameField("ToolsetTest.Nobody"), {0, 0, 0, 0}});
    // Each row damages one part of the record. In the row where the object reads too much, the
    // length says 2 although enough bytes follow for a whole parcel, so the error has to come from
    // the stated length and not from the end of the archive. The name cut at 6 bytes keeps the
    // version, the length 18 and four letters.
    struct Case {
        const char* what;
        Bytes record;
        const wchar_t* error;
    } cases[] = {
        {"newer version", Concat({{1}, NameField("ToolsetTest.Empty"), {0, 0, 0, 0}}), L"ERR_BAD_ARCHIVE_VERSION"},
        {"negative length", Concat({{0}, NameField("ToolsetTest.Empty"), {0xFF, 0xFF, 0xFF, 0xFF}}), L"ERR_BAD_ARCHIVE"},
        {"object reads less than its data", shortRead, L"ERR_BAD_ARCHIVE"},
        {"object reads more than its data", Concat({{0}, NameField("ToolsetTest.Parcel"), {2, 0, 0, 0}, {5, 0, 0, 0, 0, 0, 0}}),
         L"ERR_BAD_ARCHIVE"},
        {"truncated data", Bytes(ParcelRecord.begin(), ParcelRecord.end() - 2), L"ERR_BAD_ARCHIVE"},
        {"truncated name", Bytes(ParcelRecord.begin(), ParcelRecord.begin() + 6), L"ERR_BAD_ARCHIVE"},
    };
    for (const Case& c : cases) {
        std::wstring archiveName;
        EXPECT_EQ(c.error, CheckErrorOf([&] { LoadFromBytes(c.record, [](PObj::CArchive& a) { ReadOuterObject(a); }); },
                                        &archiveName))
            << c.what;
        // The error also names the archive it came from, which for a memory file is a fixed text.
        EXPECT_EQ(PObj::MSG_MEMORY_FILE.Text().Ptr(), archiveName) << c.what;
    }
    // A class nobody registered cannot be created: an internal error; listed for skipping, it is
    // passed over.
    EXPECT_TRUE(RaisesInternalError([&] { LoadFromBytes(unknown, [](PObj::CArchive& a) { ReadOuterObject(a); }); }));
    CClassNameList skip;
    skip.Add(L"ToolsetTest.Nobody");
    COuterObjectArray objects;
    // A count of 1 is put before the record to make it an array. The skip list is consulted before
    // the class is created, so the unknown name does no harm and the array stays empty.
    LoadFromBytes(Concat({{1, 0, 0, 0}, unknown}), [&](PObj::CArchive& a) { ReadOuterObjectsArray(a, objects, &skip); });
    EXPECT_EQ(0, objects.Size());
}

TEST(OuterObject, ArraysKeepOrderAndDropSkippedRecords)
{
    CConstOuterObjectArray stored;
    stored.Add(MakeParcel(1, L"one").Ptr());
    stored.Add(PObj::CPtr<CEmptyObject>(new CEmptyObject).Ptr());
    stored.Add(MakeParcel(3, L"three").Ptr());
    Bytes bytes = StoredBytes([&](PObj::CArchive& a) { WriteOuterObjectsArray(a, stored); });
    ASSERT_GE(bytes.size(), 4u);
    // The array begins with its count as four bytes, lowest first, and the records follow.
    EXPECT_EQ((Bytes{3, 0, 0, 0}), Bytes(bytes.begin(), bytes.begin() + 4));

    CClassNameList skip;
    skip.Add(L"ToolsetTest.Empty");
    COuterObjectArray loaded;
    // This old entry has to be gone afterwards, since reading replaces the array's contents.
    loaded.Add(MakeParcel(99, L"old").Ptr());
    int end = LoadFromBytes(bytes, [&](PObj::CArchive& a) { ReadOuterObjectsArray(a, loaded, &skip); });
    EXPECT_EQ(static_cast<int>(bytes.size()), end);
    // Two of the three records remain, in their stored order. The assertion also guards the two
    // indexes below.
    ASSERT_EQ(2, loaded.Size());
    EXPECT_EQ(1, PObj::CheckCast<CParcel>(loaded[0].Ptr())->number);
    EXPECT_EQ(3, PObj::CheckCast<CParcel>(loaded[1].Ptr())->number);

    EXPECT_EQ(L"ERR_BAD_ARCHIVE", CheckErrorOf([&] {
                  // These bytes are the count -2, which is refused and not taken as an empty
                  // array.
                  LoadFromBytes(Bytes{0xFE, 0xFF, 0xFF, 0xFF}, [&](PObj::CArchive& a) { ReadOuterObjectsArray(a, loaded); });
              }));
    CConstOuterObjectArray withNull;
    // The array can hold a null pointer, but the record format needs a class name, so writing it
    // is an internal error.
    withNull.Add(nullptr);
    EXPECT_TRUE(RaisesInternalError([&] { StoredBytes([&](PObj::CArchive& a) { WriteOuterObjectsArray(a, withNull); }); }));
}

// Reading and skipping need an archive in load mode and writing needs one in store mode. The wrong
// mode counts as a mistake of the caller, not as a bad archive.
TEST(OuterObject, WrongDirectionIsAnInternalError)
{
    EXPECT_TRUE(RaisesInternalError([] { StoredBytes([](PObj::CArchive& a) { ReadOuterObject(a); }); }));
    EXPECT_TRUE(RaisesInternalError([] { StoredBytes([](PObj::CArchive& a) { SkipOuterObject(a, L"X"); }); }));
    EXPECT_TRUE(RaisesInternalError(
        [] { LoadFromBytes(Bytes{}, [](PObj::CArchive& a) { WriteOuterObject(a, PObj::CPtr<CEmptyObject>(new CEmptyObject)); }); }));
    CClassNameList skip;
    EXPECT_TRUE(RaisesInternalError([&] {
        StoredBytes([&](PObj::CArchive& a) {
            PObj::CPtr<PObj::IObject> object(MakeParcel(1, L"").Ptr());
            // SerializeOuterObject works in both directions, but a skip list makes sense only
            // while loading, so passing one when storing is refused.
            SerializeOuterObject(a, object, &skip);
        });
    }));
}

TEST(SerializationTools, Utf8StringFieldRoundTrips)
{
    PObj::CUnicodeString text(L"a\u00E9\u20AC");
    // A wide literal may not name half of a surrogate pair, so the two units are appended one by
    // one.
    text += static_cast<wchar_t>(0xD83D);  // U+1F600 as its surrogate pair
    text += static_cast<wchar_t>(0xDE00);
    Bytes bytes = StoredBytes([&](PObj::CArchive& a) { SerializeUnicodeStringInUtf8(a, text); });
    // The length counts UTF-8 bytes: 1 for the a, 2 and 3 for the next two letters and 4 for the
    // surrogate pair, 10 together. The pair becomes one four-byte sequence, not two of three
    // bytes.
    EXPECT_EQ((Bytes{10, 'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}), bytes);
    PObj::CUnicodeString back;
    LoadFromBytes(bytes, [&](PObj::CArchive& a) { SerializeUnicodeStringInUtf8(a, back); });
    EXPECT_EQ(text, back);
}

TEST(SerializationTools, SafeSeekGoesBeyondTheEnd)
{
    Bytes bytes = StoredBytes([](PObj::CArchive& a) {
        a << 1 << 2;  // 8 bytes
        // Ten beyond the end of 8 bytes is position 18. The byte written there makes the length
        // 19, and positions 8 to 17 are filled with zeros.
        SafeSeek32(a, 10, PObj::CBaseFile::end);
        EXPECT_EQ(18, a.GetPosition32());
        a << static_cast<unsigned char>(0xAB);
        SafeSeek32(a, 4, PObj::CBaseFile::begin);
        EXPECT_EQ(4, a.GetPosition32());
        // Replaces the 2 at positions 4 to 7 and leaves the archive at 8, so going back by 2 gives
        // 6.
        a << 7;
        SafeSeek32(a, -2, PObj::CBaseFile::current);
        EXPECT_EQ(6, a.GetPosition32());
    });
    Bytes expected{1, 0, 0, 0, 7, 0, 0, 0};
    // Extends the 8 known bytes to 18 with zeros for the gap, before the last byte is added.
    expected.resize(18, 0);
    expected.push_back(0xAB);
    EXPECT_EQ(expected, bytes);

    LoadFromBytes(bytes, [](PObj::CArchive& a) {
        // One before the end is the last byte, 0xAB, so seeking from the end works for loading as
        // well.
        SafeSeek32(a, -1, PObj::CBaseFile::end);
        unsigned char last = 0;
        a >> last;
        EXPECT_EQ(0xAB, last);
        SafeSeek32(a, 4, PObj::CBaseFile::begin);
        int value = 0;
        a >> value;
        EXPECT_EQ(7, value);
        // An origin other than begin, current or end is an internal error, even with offset 0.
        EXPECT_TRUE(RaisesInternalError([&] { SafeSeek32(a, 0, 3); }));
    });
}

}  // namespace
