// Text forms of values: every writer's text and its reader's value, as round-trip tables.
#include "XmlTestSupport.h"

#include <functional>

#include "Toolset/Xml/XMLDataConversion.h"

using namespace XmlTesting;
using PObj::CUnicodeString;

namespace {

typedef PObj::CArray<CUnicodeString> CStrings;
typedef PObj::CArray<unsigned char> CBytes;

void Fill(CStrings& strings, std::initializer_list<const char*> items)
{
    strings.DeleteAll();
    for (const char* item : items)
        strings.Add(Wide(item));
}

std::string Joined(const CStrings& strings)
{
    std::string text;
    for (int i = 0; i < strings.Size(); i++)
        text += (i > 0 ? "|" : "") + Narrow(strings[i]);
    return text;
}

// A small archived object: a number and a text.
class CSample : public PObj::IObject {
public:
    int number = 0;
    CUnicodeString text;
    void Serialize(PObj::CArchive& archive) override
    {
        archive.Serialize(number);
        archive.Serialize(text);
    }
};

// An attribute set of the engine that records how its word is changed.
class CAttributes : public IBinaryAttributes {
public:
    uint32_t GetAllAttributes() const override { return word; }
    void ChangeAttributes(uint32_t clear, uint32_t set) override
    {
        changes += std::to_string(clear) + ":" + std::to_string(set) + " ";
        word = (word & ~clear) | set;
    }
    void Set(uint32_t value) { word = value; }
    uint32_t Bits() const { return GetAllAttributes(); }
    std::string changes;

private:
    uint32_t word = 0;
};

const CFlagItem Styles[] = {{1, L"bold"}, {2, L"italic"}, {3, L"both"}, {0, nullptr}};
const XML::CFlagItem Styles32[] = {{1, L"bold"}, {2, L"italic"}, {3, L"both"}, {0, nullptr}};

}  // namespace

TEST(XmlConversion, StringLists)
{
    struct Case {
        std::initializer_list<const char*> items;
        const char* text;
    } cases[] = {
        {{"a,b", "50%"}, "a%002Cb,50%0025"},
        {{"x\ty", "l\nm"}, "x%0009y,l%000Am"},
        {{"one"}, "one"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        CStrings strings, read, readKept;
        Fill(strings, c.items);
        EXPECT_EQ(Narrow(XmlUnicodeStr(strings)), c.text);
        EXPECT_EQ(Narrow(XML::Conversion::UnicodeStr(strings)), c.text);
        EXPECT_TRUE(XmlValue(Wide(c.text), read));
        EXPECT_TRUE(XML::Conversion::Value(Wide(c.text), readKept));
        EXPECT_EQ(Joined(read), Joined(strings)) << c.text;
        EXPECT_EQ(Joined(readKept), Joined(strings)) << c.text;
    }
    // The free reader trims every piece after unescaping; the archive's reader keeps it.
    CStrings trimmed, kept;
    XmlValue(L" a ,%0009b%0009, %zz", trimmed);
    XML::Conversion::CConverter::Value(L" a ,%0009b%0009, %zz", kept);
    EXPECT_EQ(Joined(trimmed), "a|b|%zz");
    EXPECT_EQ(Joined(kept), " a |\tb\t| %zz");
}

TEST(XmlConversion, ScalarValues)
{
    struct Case {
        std::function<CUnicodeString()> write;
        const char* text;
        std::function<bool(const CUnicodeString&)> readsBack;
    };
    PObj::CTime when;
    ASSERT_TRUE(XmlValue(CUnicodeString(L"9:05:07.012 3.04.2012 UTC"), when));
    // 2012-04-03 09:05:07.012 UTC in 100-ns units from 1601.
    EXPECT_EQ(when.GetTime(), INT64_C(129779175070120000));

    CRangeParser::CBitSet bits;
    for (int e : {0, 1, 2, 5})
        bits.Set(e);
    const Case cases[] = {
        {[] { return XmlUnicodeStr(42); }, "42", [](const CUnicodeString& t) { int v = 0; return XmlValue(t, v) && v == 42; }},
        {[] { return XmlUnicodeStr(-7); }, "-7", [](const CUnicodeString& t) { int v = 0; return XmlValue(t, v) && v == -7; }},
        {[] { return XmlUnicodeStr(4000000000u); }, "4000000000",
         [](const CUnicodeString& t) { unsigned v = 0; return XmlValue(t, v) && v == 4000000000u; }},
        {[] { return XmlUnicodeStr(0.145); }, "0.145",
         [](const CUnicodeString& t) { double v = 0; return XmlValue(t, v) && v == 0.145; }},
        {[] { return XmlUnicodeStr(true); }, "1", [](const CUnicodeString& t) { bool v = false; return XmlValue(t, v) && v; }},
        {[] { return XmlUnicodeStr(PObj::CRect(1, 2, 3, 4)); }, "1 2 3 4",
         [](const CUnicodeString& t) { PObj::CRect v; return XmlValue(t, v) && v == PObj::CRect(1, 2, 3, 4); }},
        {[] { return XmlUnicodeStr(L'\u00e9'); }, "\u00e9",
         [](const CUnicodeString& t) { wchar_t v = 0; return XmlValue(t, v) && v == L'\u00e9'; }},
        {[&] { return XmlUnicodeStr(when); }, "9:05:07.012 3.04.2012 UTC",
         [&](const CUnicodeString& t) { PObj::CTime v; return XmlValue(t, v) && v == when; }},
        {[&] { return XML::Conversion::UnicodeStr(when); }, "9:05:07.012 3.04.2012 UTC",
         [&](const CUnicodeString& t) { PObj::CTime v; return XML::Conversion::Value(t, v) && v == when; }},
        {[&] { return XmlUnicodeStr(bits); }, "0-2, 5",
         [&](const CUnicodeString& t) { CRangeParser::CBitSet v; return XmlValue(t, v) && v == bits; }},
        {[] { return XmlUnicodeStr(CRangeParser::CBitSet()); }, "",
         [](const CUnicodeString& t) { CRangeParser::CBitSet v; v.Set(3); return XmlValue(t, v) && v.IsEmpty(); }},
        {[] { CRangeParser::CBitSet v; v.Set(0, 16777216); return XmlUnicodeStr(v); }, "0-16777215",
         [](const CUnicodeString& t) { CRangeParser::CBitSet v; return XmlValue(t, v) && v.ElementsCount() == 16777216; }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Narrow(c.write()), c.text);
        EXPECT_TRUE(c.readsBack(Wide(c.text))) << c.text;
    }

    // Texts that do not read leave the value unchanged.
    wchar_t ch = L'q';
    EXPECT_FALSE(XmlValue(CUnicodeString(L"ab"), ch));
    EXPECT_FALSE(XmlValue(CUnicodeString(L""), ch));
    EXPECT_EQ(ch, L'q');
    PObj::CTime unchanged = when;
    EXPECT_FALSE(XmlValue(CUnicodeString(L"9:05:07.012 3.04 UTC"), unchanged));
    EXPECT_EQ(unchanged, when);
    CRangeParser::CBitSet kept = bits;
    EXPECT_FALSE(XmlValue(CUnicodeString(L"3-"), kept));
    EXPECT_TRUE(kept == bits);
    // A stored set names no member past the bound of stored sets: a short text asks for no huge set.
    for (const wchar_t* huge : {L"0-16777216", L"7, 2147483647", L"1-2000000000"}) {
        EXPECT_FALSE(XmlValue(CUnicodeString(huge), kept)) << Narrow(huge);
        EXPECT_TRUE(kept == bits);
    }
    int number = 5;
    EXPECT_FALSE(XmlValue(CUnicodeString(L"12x"), number));
    EXPECT_EQ(number, 5);
}

TEST(XmlConversion, FlagSets)
{
    struct Case {
        const char* text;
        uint64_t value;
        bool valid;
    } reads[] = {
        {"italic,bold", 3, true}, {"both", 3, true},  {"bold,unknown", 1, false},
        {"", 0, true},            {"bold,bold", 1, false}, {" italic ", 2, true},
    };
    for (const Case& c : reads) {
        uint64_t value = 99;
        EXPECT_EQ(XmlValue(Wide(c.text), value, Styles), c.valid) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        uint32_t narrow = 99;
        XmlValue(Wide(c.text), narrow, Styles);
        EXPECT_EQ(narrow, c.value) << c.text;
    }
    struct Written {
        uint64_t value;
        const char* text;
    } writes[] = {{3, "bold,italic"}, {4, ""}, {6, "italic"}, {0, ""}};
    for (const Written& w : writes) {
        EXPECT_EQ(Narrow(XmlUnicodeStr(w.value, Styles)), w.text);
        EXPECT_EQ(Narrow(XML::Conversion::UnicodeStr(static_cast<uint32_t>(w.value), Styles32)), w.text);
    }
    // The archive's reader keeps blanks: a name with blanks is unknown.
    uint32_t value = 0;
    EXPECT_FALSE(XML::Conversion::Value(L" italic ", value, Styles32));
    EXPECT_TRUE(XML::Conversion::Value(L"italic", value, Styles32));
    EXPECT_EQ(value, 2u);

    CAttributes attributes;
    attributes.Set(0xF0);
    EXPECT_TRUE(XmlValue(L"bold", &attributes, Styles));
    EXPECT_EQ(attributes.Bits(), 1u);
    EXPECT_FALSE(XmlValue(L"bold,unknown", &attributes, Styles));
    EXPECT_EQ(attributes.Bits(), 1u);  // replaced only on success
    attributes.Set(3);
    EXPECT_EQ(Narrow(XmlUnicodeStr(&attributes, Styles)), "bold,italic");
    EXPECT_EQ(Narrow(XML::Conversion::UnicodeStr(attributes, Styles32)), "bold,italic");

    EXPECT_EQ(ErrorLine("Src/XMLDataConversion", [] { XmlUnicodeStr(uint64_t(1), nullptr); }), 49);
}

// Both families read and write an engine attribute set through its word: the reader replaces the
// whole word with one change (all 32 bits cleared, the read bits set), and only when every name is
// known.
TEST(XmlConversion, AttributeSetsOfTheEngine)
{
    const struct {
        uint32_t before;
        const wchar_t* text;
        bool valid;
        uint32_t after;
        const char* changes;
    } reads[] = {
        {0xF0, L"italic,bold", true, 3, "4294967295:3 "},
        {0xF0, L"", true, 0, "4294967295:0 "},
        {0xF0, L"bold,unknown", false, 0xF0, ""},
        {0xF0, L"bold,bold", false, 0xF0, ""},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(Narrow(r.text));
        PObj::CPtr<CAttributes> held(new CAttributes);
        held->Set(r.before);
        EXPECT_EQ(XmlValue(r.text, held.Ptr(), Styles), r.valid);
        EXPECT_EQ(held->Bits(), r.after);
        EXPECT_EQ(held->changes, r.changes);

        CAttributes archived;
        archived.Set(r.before);
        EXPECT_EQ(XML::Conversion::Value(r.text, archived, Styles32), r.valid);
        EXPECT_EQ(archived.Bits(), r.after);
        EXPECT_EQ(archived.changes, r.changes);
    }
    // Through the base class, as callers hold the engine's sets.
    CAttributes plain;
    plain.Set(0x6);
    IBinaryAttributes& set = plain;
    EXPECT_EQ(Narrow(XML::Conversion::UnicodeStr(set, Styles32)), "italic");
    EXPECT_EQ(Narrow(XmlUnicodeStr(&set, Styles)), "italic");
    EXPECT_TRUE(XML::Conversion::Value(L"bold", set, Styles32));
    EXPECT_TRUE(set.HasAttribute(1));
    EXPECT_FALSE(set.HasAnyAttribute(6));
    // Bits no flag names are dropped on writing.
    set.SetAttribute(0x100, true);
    EXPECT_EQ(Narrow(XmlUnicodeStr(&set, Styles)), "bold");

    const auto raises = [](auto&& statement) {
        try {
            statement();
        } catch (PObj::CInternalError* e) {
            e->Delete();
            return true;
        }
        return false;
    };
    EXPECT_TRUE(raises([] { XmlUnicodeStr(static_cast<const IBinaryAttributes*>(nullptr), Styles); }));
    EXPECT_TRUE(raises([] { XmlValue(L"bold", static_cast<IBinaryAttributes*>(nullptr), Styles); }));
}

TEST(XmlConversion, ArraysBytesAndObjects)
{
    PObj::CArray<int> numbers;
    numbers.Add(1);
    numbers.Add(-2);
    numbers.Add(30);
    EXPECT_EQ(Narrow(XmlUnicodeStr(numbers)), "1,-2,30");
    PObj::CArray<int> readNumbers;
    EXPECT_TRUE(XmlValue(L" 4 , 5", readNumbers));
    ASSERT_EQ(readNumbers.Size(), 2);
    EXPECT_EQ(readNumbers[1], 5);
    EXPECT_FALSE(XmlValue(L"7,x,9", readNumbers));
    EXPECT_EQ(readNumbers[0], 7);  // converted before the bad piece

    // Bytes: a list of numbers in the plain call, Base64 as one value when asked for.
    CBytes bytes;
    for (unsigned char b : {0, 255, 7, 64})
        bytes.Add(b);
    EXPECT_EQ(Narrow(XmlUnicodeStr(bytes)), "0,255,7,64");
    EXPECT_EQ(Narrow(XmlUnicodeStr<CBytes>(bytes)), "AP8HQA==");
    CBytes read;
    EXPECT_TRUE(XmlValue<CBytes>(L"AP8HQA==", read));
    EXPECT_EQ(Narrow(XmlUnicodeStr(read)), "0,255,7,64");
    EXPECT_TRUE(XmlValue(L"1,2", read));
    EXPECT_EQ(Narrow(XmlUnicodeStr(read)), "1,2");
    EXPECT_FALSE(XmlValue(L"1,256", read));
    EXPECT_FALSE(XmlValue<CBytes>(L"AP8", read));
    EXPECT_TRUE(XmlValue<CBytes>(L"", read));
    EXPECT_EQ(read.Size(), 0);

    // An object as the Base64 text of its own archive.
    CSample sample;
    sample.number = 1234567;
    sample.text = L"text \u00e9";
    const PObj::IObject* written = &sample;
    const CUnicodeString text = XmlUnicodeStr(written);
    EXPECT_EQ(text.Find(L'\n'), -1);
    EXPECT_EQ(text.Last(), L'=');
    CSample copy;
    PObj::IObject* target = &copy;
    EXPECT_TRUE(XmlValue<PObj::IObject* const>(text, target));
    EXPECT_EQ(copy.number, 1234567);
    EXPECT_EQ(Narrow(copy.text), "text \u00e9");
    EXPECT_FALSE(XmlValue<PObj::IObject* const>(L"\u00e9\u00e9\u00e9\u00e9", target));
    EXPECT_EQ(ErrorLine("Src/XMLDataConversion", [] { XmlUnicodeStr<const PObj::IObject*>(nullptr); }), 119);
}
