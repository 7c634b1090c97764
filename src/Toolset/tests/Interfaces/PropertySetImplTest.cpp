// Property sets: golden archive bytes, values of classes this process does not know, copies, the
// record form of the first format, damaged archives and the editing rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PObj/MemoryFile.h"
#include "PObjTesting.h"
#include "Toolset/Interfaces/PropertySetImpl.h"

namespace {

// Checks how CPropertySetImpl stores named values in an archive, reads them back, copies them and
// edits them. Expected bytes are built by hand with Golden, while Store and Load run the set's
// Serialize over a memory file, so the tests fix the format itself and not just a round trip. The
// current form is a version byte 1, then for each value its name, class name, length and bytes,
// and a closing zero byte. Class names that are not registered here stand for values this process
// cannot create.
class CIntValue : public virtual PObj::IObject {
public:
    explicit CIntValue(int value = 0) : value(value) {}
    void Serialize(PObj::CArchive& archive) override { archive.Serialize(value); }
    int value;
};

// A value whose archive is empty.
class CEmptyValue : public virtual PObj::IObject {
public:
    void Serialize(PObj::CArchive&) override {}
};

// Has no registrar below, so there is no class name under which a set could archive it.
class CUnregisteredValue : public virtual PObj::IObject {
public:
    void Serialize(PObj::CArchive&) override {}
};

// Registered during static initialisation, before the tests run. The text is the class name that
// appears in the archive bytes.
PObj::CClassRegistrar<CIntValue> intValueRegistrar(L"InterfacesTests.IntValue");
PObj::CClassRegistrar<CEmptyValue> emptyValueRegistrar(L"InterfacesTests.EmptyValue");

typedef std::vector<unsigned char> Bytes;

// Builds archive bytes by hand.
struct Golden {
    Bytes bytes;
    Golden& Byte(int b)
    {
        bytes.push_back(static_cast<unsigned char>(b));
        return *this;
    }
    Golden& Int(int value)
    {
        // Writes the low byte first. The cast to unsigned makes the shift plain for negative
        // values too: 7 gives 07 00 00 00 and -1 gives FF FF FF FF.
        for (int i = 0; i < 4; i++)
            Byte((static_cast<unsigned>(value) >> (8 * i)) & 0xFF);
        return *this;
    }
    Golden& Wide(const std::wstring& text)
    {
        // The length is a single byte that counts characters, not bytes, so this helper suits only
        // short texts. Each character then takes two bytes, low byte first: "a" becomes 01 61 00.
        Byte(static_cast<int>(text.size()));
        for (wchar_t ch : text)
            Byte(ch & 0xFF).Byte((ch >> 8) & 0xFF);
        return *this;
    }
    Golden& Narrow(const std::string& text)
    {
        Byte(static_cast<int>(text.size()));
        for (char ch : text)
            Byte(static_cast<unsigned char>(ch));
        return *this;
    }
};

Bytes Store(CPropertySetImpl& set)
{
    PObj::CMemoryFile file;
    PObj::CArchive archive(&file, PObj::CArchive::store);
    set.Serialize(archive);
    // Closed before the file's buffer is read, so that bytes the archive may still hold back are
    // not missed.
    archive.Close();
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

void Load(CPropertySetImpl& set, const Bytes& bytes)
{
    PObj::CMemoryFile file;
    file.Write(bytes.data(), static_cast<int>(bytes.size()));
    // Writing leaves the position at the end of the data, and loading has to start at the first
    // byte.
    file.Seek(0, PObj::CBaseFile::begin);
    PObj::CArchive archive(&file, PObj::CArchive::load);
    set.Serialize(archive);
}

std::vector<std::wstring> Names(const IPropertySet& set)
{
    PObj::CArray<PObj::CUnicodeString> names;
    set.GetPropertyNames(names);
    std::vector<std::wstring> result;
    for (int i = 0; i < names.Size(); i++)
        result.push_back(names[i].Ptr());
    return result;
}

int IntOf(const IPropertySet& set, const wchar_t* name)
{
    // The cast gives null both for a missing value and for one of another class, so -1 covers
    // either case and the tests avoid it as a real value.
    auto value = dynamic_cast<const CIntValue*>(set.GetProperty(name));
    return value ? value->value : -1;
}

// "shape" of the unknown class "Elsewhere.Shape" with the bytes 01 02 03, then "width" = 7.
Bytes SetFromElsewhere()
{
    return Golden()
        .Byte(1)
        .Wide(L"shape").Narrow("Elsewhere.Shape").Byte(3).Byte(1).Byte(2).Byte(3)
        .Wide(L"width").Narrow("InterfacesTests.IntValue").Byte(4).Int(7)
        .Wide(L"")
        .bytes;
}

TEST(PropertySet, StoresNameClassNameLengthAndTheValuesOwnBytes)
{
    PObj::CPtr<CPropertySetImpl> set(new CPropertySetImpl);
    // An empty set is just the version byte 1 and the closing zero.
    EXPECT_EQ((Bytes{1, 0}), Store(*set));
    EXPECT_FALSE(set->HasAnyProperty());

    set->SetProperty(L"width", new CIntValue(7));
    set->SetProperty(L"flag", new CEmptyValue);
    // The record for "width" takes 41 bytes: 1 + 10 for the name, 1 + 24 for the class name, 1 for
    // the length 4, and the 4 bytes of the number. The empty value ends at its length byte 0.
    Bytes expected = Golden()
                         .Byte(1)
                         .Wide(L"width").Narrow("InterfacesTests.IntValue").Byte(4).Int(7)
                         .Wide(L"flag").Narrow("InterfacesTests.EmptyValue").Byte(0)
                         .Wide(L"")
                         .bytes;
    EXPECT_EQ(expected, Store(*set));

    // A value that archives to no bytes at all loads again.
    PObj::CPtr<CPropertySetImpl> loaded(new CPropertySetImpl);
    Load(*loaded, expected);
    EXPECT_EQ((std::vector<std::wstring>{L"width", L"flag"}), Names(*loaded));
    EXPECT_EQ(7, IntOf(*loaded, L"width"));
    EXPECT_NE(nullptr, dynamic_cast<const CEmptyValue*>(loaded->GetProperty(L"flag")));
}

TEST(PropertySet, KeepsValuesOfUnknownClassesThroughACopyAndAnArchiveRoundTrip)
{
    PObj::CPtr<CPropertySetImpl> loaded(new CPropertySetImpl);
    Load(*loaded, SetFromElsewhere());
    // A value of an unknown class cannot be handed out as an object, so both getters return null.
    // Its name is still listed, and its class name and bytes can be had as raw data.
    EXPECT_EQ(nullptr, loaded->GetProperty(L"shape"));
    EXPECT_EQ(nullptr, loaded->GetPropertyRW(L"shape"));
    EXPECT_EQ((std::vector<std::wstring>{L"shape", L"width"}), Names(*loaded));
    PObj::CUnicodeString className;
    PObj::CArray<unsigned char> data;
    ASSERT_TRUE(loaded->GetPropertyRawData(L"shape", className, data));
    EXPECT_EQ(PObj::CUnicodeString(L"Elsewhere.Shape"), className);
    ASSERT_EQ(3, data.Size());
    EXPECT_EQ(3, data[2]);
    // Raw data exists only for values that could not be created; "width" became a CIntValue on
    // loading.
    EXPECT_FALSE(loaded->GetPropertyRawData(L"width", className, data));

    PObj::CPtr<CPropertySetImpl> copy(new CPropertySetImpl);
    // This value has to vanish: the copy replaces the contents of the target and does not merge
    // into them.
    copy->SetProperty(L"old", new CIntValue(1));
    copy->CopyAllPropertiesFrom(loaded);
    EXPECT_EQ(SetFromElsewhere(), Store(*copy));
    // The known value is an independent copy.
    EXPECT_EQ(7, IntOf(*copy, L"width"));
    EXPECT_NE(loaded->GetProperty(L"width"), copy->GetProperty(L"width"));
    // Changing the copy to 8 must leave the 7 in the original, which would fail if both sets
    // shared one object.
    dynamic_cast<CIntValue*>(copy->GetPropertyRW(L"width"))->value = 8;
    EXPECT_EQ(7, IntOf(*loaded, L"width"));

    // Copying a set from itself keeps it as it is.
    copy->CopyAllPropertiesFrom(copy);
    EXPECT_EQ((std::vector<std::wstring>{L"shape", L"width"}), Names(*copy));
}

TEST(PropertySet, ReadsTheClassCodesOfTheFirstFormat)
{
    // A class code below 255 is one byte and becomes two hex digits of the name, so 7 gives "07".
    // The byte 255 announces a 16-byte identifier: its first three groups have the low byte first,
    // so 78 56 34 12 reads 12345678, CD AB reads ABCD and 01 EF reads EF01, and the last eight
    // bytes keep their order.
    struct Case {
        Bytes classBytes;
        const wchar_t* className;
    } cases[] = {
        {{7}, L"Pelm5StdPropertyClass07"},
        {{0xAB}, L"Pelm5StdPropertyClassAB"},
        {{255, 0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB, 0x01, 0xEF, 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE},
         L"{12345678-ABCD-EF01-1032-547698BADCFE}"},
    };
    for (const Case& c : cases) {
        Golden golden;
        // Version byte 0 selects the first format, where the class code stands in place of the
        // class name.
        golden.Byte(0).Wide(L"old");
        for (unsigned char b : c.classBytes)
            golden.Byte(b);
        golden.Byte(2).Byte(0xAA).Byte(0xBB).Wide(L"");
        PObj::CPtr<CPropertySetImpl> set(new CPropertySetImpl);
        Load(*set, golden.bytes);
        PObj::CUnicodeString className;
        PObj::CArray<unsigned char> data;
        // The derived names are not registered here, so the value stays raw and can be compared
        // byte for byte.
        ASSERT_TRUE(set->GetPropertyRawData(L"old", className, data)) << c.className;
        EXPECT_EQ(PObj::CUnicodeString(c.className), className);
        EXPECT_EQ(2, data.Size());
        // Written again in the current form.
        EXPECT_EQ(Golden().Byte(1).Wide(L"old").Narrow(PObj::WideToUtf8(c.className, static_cast<int>(wcslen(c.className))).Ptr())
                      .Byte(2).Byte(0xAA).Byte(0xBB).Wide(L"").bytes,
                  Store(*set));
    }
}

// What a damaged archive raised: the check error's id, or "end of file" for the file exception of
// reading past the end of the data.
template <typename F>
std::wstring PropertyDamageOf(F&& statement, std::wstring* firstParam = nullptr)
{
    // A check error is turned into its id inside CheckErrorOf; a file exception passes through it
    // and is caught here.
    try {
        return PObjTesting::CheckErrorOf(statement, firstParam);
    } catch (PObj::CFileException* e) {
        // The exception arrives as a pointer and is freed by Delete, so its type and file name
        // must be read before that.
        const bool end = e->ErrorType() == PObj::CFileException::endOfFile;
        if (firstParam)
            *firstParam = e->FileName().Ptr();
        e->Delete();
        return end ? L"end of file" : L"file error";
    }
}

TEST(PropertySet, RefusesDamagedArchivesAndKeepsWhatWasReadBefore)
{
    const Bytes width = Golden().Wide(L"width").Narrow("InterfacesTests.IntValue").Byte(4).Int(7).bytes;
    // Puts the damaged record behind a good one, so that a failure while reading the second shows
    // what becomes of the first.
    auto withSecond = [&](const Bytes& record) {
        Golden golden;
        golden.Byte(1);
        golden.bytes.insert(golden.bytes.end(), width.begin(), width.end());
        golden.bytes.insert(golden.bytes.end(), record.begin(), record.end());
        return golden.Wide(L"").bytes;
    };
    // In the first row 255 announces a four-byte length, which is -1. In the second the length
    // says 10 but hardly any data follows. In the third it says 2, while CIntValue reads 4 bytes.
    struct Case {
        const char* what;
        Bytes bytes;
        const wchar_t* error;
        bool keepsFirst;
    } cases[] = {
        {"negative length", withSecond(Golden().Wide(L"x").Narrow("Elsewhere.Shape").Byte(255).Int(-1).bytes),
         L"ERR_BAD_ARCHIVE", true},
        {"length beyond the end", withSecond(Golden().Wide(L"x").Narrow("Elsewhere.Shape").Byte(10).Byte(1).bytes),
         L"ERR_BAD_ARCHIVE", true},
        {"value shorter than it reads",
         withSecond(Golden().Wide(L"x").Narrow("InterfacesTests.IntValue").Byte(2).Byte(1).Byte(2).bytes),
         L"end of file", true},  // a read past the end of the data
        {"newer version", Golden().Byte(2).Wide(L"").bytes, L"ERR_BAD_ARCHIVE_VERSION", false},
    };
    for (const Case& c : cases) {
        PObj::CPtr<CPropertySetImpl> set(new CPropertySetImpl);
        // Loading must discard this value: where keepsFirst is set, "width" has to be the only
        // name left, even though the load failed.
        set->SetProperty(L"before", new CIntValue(3));
        EXPECT_EQ(c.error, PropertyDamageOf([&] { Load(*set, c.bytes); })) << c.what;
        if (c.keepsFirst) {
            EXPECT_EQ((std::vector<std::wstring>{L"width"}), Names(*set)) << c.what;
        }
    }
}

TEST(PropertySet, SetPropertyReplacesDeletesAndAppends)
{
    PObj::CPtr<CPropertySetImpl> set(new CPropertySetImpl);
    // Setting null deletes, and deleting a name that is not there does nothing.
    set->SetProperty(L"missing", nullptr);
    EXPECT_FALSE(set->HasAnyProperty());
    // Held here so that the value is freed although the set refuses it.
    PObj::CPtr<PObj::IObject> refused = new CIntValue(1);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { set->SetProperty(L"", refused); }));
    EXPECT_FALSE(set->HasAnyProperty());

    set->SetProperty(L"a", new CIntValue(1));
    set->SetProperty(L"b", new CIntValue(2));
    set->SetProperty(L"c", new CIntValue(3));
    // Replacing keeps the position, so "a" is still ahead of "c" after the change to 10.
    set->SetProperty(L"a", new CIntValue(10));
    set->SetProperty(L"b", nullptr);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"c"}), Names(*set));
    EXPECT_EQ(10, IntOf(*set, L"a"));
    EXPECT_EQ(-1, IntOf(*set, L"A"));  // names are case-sensitive

    // A value of a class without a registered name is kept in memory only.
    set->SetProperty(L"local", new CUnregisteredValue);
    EXPECT_NE(nullptr, set->GetProperty(L"local"));
    PObj::CPtr<CPropertySetImpl> copy(new CPropertySetImpl);
    copy->CopyAllPropertiesFrom(set);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"c"}), Names(*copy));
    // The unregistered value is left out of both the copy and the archive, so the two sets store
    // the same bytes although only one of them holds "local".
    EXPECT_EQ(Store(*copy), Store(*set));

    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { copy->CopyAllPropertiesFrom(nullptr); }));
    set->DeleteAllProperties();
    EXPECT_FALSE(set->HasAnyProperty());
}

}  // namespace
