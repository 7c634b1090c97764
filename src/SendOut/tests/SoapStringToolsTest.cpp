// The SOAP support's string tools: golden texts of GUIDs and SOAP date-times, splitting, hyphen
// groups, time spans, UTF-16 and the XML escaping table.
#include <gtest/gtest.h>

#include "EngineTesting.h"
#include "PObjTesting.h"
#include "Salesforce/SalesforceObject.h"
#include "SoapSupport/StringTools.h"

namespace {

using EngineTesting::Utf8Of;

std::vector<std::string> Parts(const wchar_t* text, wchar_t separator)
{
    PObj::CArray<PObj::CUnicodeString> parts;
    // Split must empty the array first; otherwise "stale" would turn up in the results.
    parts.Add(L"stale");
    StringTools::Split(text, separator, parts);
    std::vector<std::string> out;
    for (int i = 0; i < parts.Size(); i++)
        out.push_back(Utf8Of(parts[i]));
    return out;
}

PObj::CTime Gmt(int year, int month, int day, int hour, int minute, int second)
{
    return PObj::CTime::CreateFromTimeGmt(year, month, day, hour, minute, second, 0, 0);
}

TEST(SendOutSoapStrings, IdentifiersSplittingAndGroups)
{
    // Leading blanks are dropped, while the inner blank and the "!" each become an underscore.
    // Underscores already there are not merged, as the next case shows.
    EXPECT_EQ("First_Name_", Utf8Of(StringTools::NormalizeNameToIdentifier(L"  First Name!")));
    EXPECT_EQ("a__b", Utf8Of(StringTools::NormalizeNameToIdentifier(L"a__b")));
    EXPECT_EQ("", Utf8Of(StringTools::NormalizeNameToIdentifier(L"")));
    // Empty text has no parts at all. Empty parts at the start and in the middle are kept, but one
    // after a final separator is not: "a," gives just "a".
    EXPECT_EQ(std::vector<std::string>{}, Parts(L"", L','));
    EXPECT_EQ((std::vector<std::string>{"a", "", "b"}), Parts(L"a,,b", L','));
    EXPECT_EQ((std::vector<std::string>{"a"}), Parts(L"a,", L','));
    EXPECT_EQ((std::vector<std::string>{"", "a"}), Parts(L",a", L','));
    PObj::CArray<PObj::CUnicodeString> parts;
    StringTools::Split(L"x;y;z", L';', parts);
    EXPECT_EQ("x, y, z", Utf8Of(StringTools::Merge(parts, PObj::CUnicodeString(L", "))));
    EXPECT_EQ("x;y;z", Utf8Of(StringTools::Merge(parts, L';')));

    // The number shifts the first hyphen for groups of 3. A positive one lengthens the first
    // group, so 2 gives 3 + 2 = 5 letters, ABCDE. A negative one is the first group's own length,
    // so -2 gives AB. 8 and -8 leave no letters for a second group.
    const std::vector<std::pair<int, std::string>> groups = {
        {0, "ABC-DEF-GH"}, {2, "ABCDE-FGH"}, {-2, "AB-CDE-FGH"}, {8, "ABCDEFGH"}, {-8, "ABCDEFGH"}};
    for (const auto& [head, expected] : groups)
        EXPECT_EQ(expected, Utf8Of(StringTools::InsertDephises(L"ABCDEFGH", 3, head))) << head;
    // A group length of 0 and a shift of 9, more than the 8 letters, are programming errors rather
    // than odd input.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { StringTools::InsertDephises(L"ABCDEFGH", 0, 0); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { StringTools::InsertDephises(L"ABCDEFGH", 3, 9); }));
    EXPECT_EQ("ab", Utf8Of(StringTools::RemoveIgnoredSymbols(L" a-\r\n\tb")));
}

TEST(SendOutSoapStrings, GuidForm)
{
    GUID guid;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&guid);
    // Each byte holds its own index, so the text shows where every byte goes.
    for (int i = 0; i < 16; i++)
        bytes[i] = static_cast<uint8_t>(i);
    const PObj::CUnicodeString text = StringTools::StringFromGUID(guid);
    // The last eight bytes are not in the usual GUID order, which would read 0809-0A0B0C0D0E0F.
    // Here 08 09 and 0A 0B are swapped as pairs and 0C to 0F reversed, so this text does not match
    // that of other GUID tools.
    EXPECT_EQ("{03020100-0504-0706-0908-0B0A0F0E0D0C}", Utf8Of(text));
    GUID back = {};
    // Blanks around the braces are accepted, and reading must undo the byte order above exactly.
    ASSERT_TRUE(StringTools::GUIDFromString(L" " + text + L" ", back));
    EXPECT_EQ(0, memcmp(&guid, &back, sizeof(GUID)));
    // In turn: no braces, a group missing, a group one digit short, and a letter that is not
    // hexadecimal.
    for (const wchar_t* bad : {L"03020100-0504-0706-0908-0B0A0F0E0D0C", L"{03020100-0504-0706-0B0A0F0E0D0C}",
                               L"{03020100-050-0706-0908-0B0A0F0E0D0C}", L"{0302010G-0504-0706-0908-0B0A0F0E0D0C}"})
        EXPECT_FALSE(StringTools::GUIDFromString(bad, back)) << Utf8Of(bad);
}

TEST(SendOutSoapStrings, SoapDateTimes)
{
    const PObj::CTime start = Gmt(2000, 1, 1, 0, 0, 0);
    // Ticks are 100 ns, so 2500000 is 0.25 s. The last row adds a day (864000000000), 61 s and
    // 0.123 s, giving January 2, 00:01:01.123. Zeros at the end of the fraction are dropped, and a
    // zero fraction is left out with its point.
    const struct {
        int64_t ticks;
        const char* text;
    } written[] = {{0, "2000-01-01T00:00:00Z"},
                   {2500000, "2000-01-01T00:00:00.25Z"},
                   {5000000, "2000-01-01T00:00:00.5Z"},
                   {1, "2000-01-01T00:00:00.0000001Z"},
                   {INT64_C(864000000000) + 10000000 * 61 + 1230000, "2000-01-02T00:01:01.123Z"}};
    for (const auto& row : written)
        EXPECT_EQ(row.text, Utf8Of(StringTools::SOAPStringFromDate(PObj::CTime(start.GetTime() + row.ticks))));

    // An offset is taken off to get GMT: 02:00 at +02:00 and 22:30 at -01:30 the day before are
    // both midnight. Text without a zone is read as GMT. Hour 24 is valid only as 24:00:00, the
    // next day's midnight. Blanks may follow the text, anything else may not.
    const struct {
        const wchar_t* text;
        bool good;
        PObj::CTime time;
    } read[] = {
        {L"2000-01-01T00:00:00Z", true, start},
        {L"2000-01-01T00:00:00", true, start},
        {L"2000-01-01T00:00:00.25Z  ", true, PObj::CTime(start.GetTime() + 2500000)},
        {L"2000-01-01T02:00:00+02:00", true, start},
        {L"1999-12-31T22:30:00-01:30", true, start},
        {L"1999-12-31T24:00:00Z", true, start},
        {L"1999-12-31T24:00:01Z", false, {}},
        {L"2000-13-01T00:00:00Z", false, {}},
        {L"2000-01-32T00:00:00Z", false, {}},
        {L"2000-01-01T00:60:00Z", false, {}},
        {L"2000-01-01T00:00:60Z", false, {}},
        {L"2000-01-01T00:00:00+24:00", false, {}},
        {L"2000-01-01T00:00:00Zx", false, {}},
        {L"T2000-01-01", false, {}},
        {L"2000-01-01", false, {}},
    };
    for (const auto& row : read) {
        PObj::CTime time;
        EXPECT_EQ(row.good, StringTools::DateFromSOAPString(row.text, time)) << Utf8Of(row.text);
        // For refused text the content of time is left unchecked, so callers should not rely on
        // it.
        if (row.good) {
            EXPECT_EQ(row.time.GetTime(), time.GetTime()) << Utf8Of(row.text);
        }
    }
}

TEST(SendOutSoapStrings, NumbersSpansAndUtf16)
{
    PObj::CUnicodeString number = L"42";
    // Pads with zeros on the left, in place, up to the given width.
    StringTools::EnlargeNumericalString(number, 5);
    EXPECT_EQ("00042", Utf8Of(number));
    number = L"42";
    StringTools::EnlargeNumericalString(number, 2);
    EXPECT_EQ("42", Utf8Of(number));
    // A width below the present length raises instead of cutting digits off.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { StringTools::EnlargeNumericalString(number, 1); }));
    PObj::CString bytes("7");
    StringTools::EnlargeNumericalString(bytes, 3);
    EXPECT_STREQ("007", bytes.Ptr());

    PObj::CTimeSpan span;
    // The days before the T may be left out, but hours, minutes and seconds must all be there:
    // "02:03" is refused.
    ASSERT_TRUE(StringTools::TimeSpanFromString(L"1T02:03:04", span));
    EXPECT_EQ(PObj::CTimeSpan(1, 2, 3, 4, 0, 0).GetSpan(), span.GetSpan());
    ASSERT_TRUE(StringTools::TimeSpanFromString(L"02:03:04", span));
    EXPECT_EQ(PObj::CTimeSpan(0, 2, 3, 4, 0, 0).GetSpan(), span.GetSpan());
    EXPECT_FALSE(StringTools::TimeSpanFromString(L"02:03", span));
    EXPECT_FALSE(StringTools::TimeSpanFromString(L"", span));

    const unsigned char e9[] = {0xE9, 0x00, 0x41};
    // The length counts bytes, low byte first. With 3 the lone 0x41 is half a unit and is ignored,
    // so both calls give the same text.
    EXPECT_EQ(std::wstring(L"\u00E9"), StringTools::ConvertUtf16ToUnicodeString(e9, 2).Ptr());
    EXPECT_EQ(std::wstring(L"\u00E9"), StringTools::ConvertUtf16ToUnicodeString(e9, 3).Ptr());
    PObj::CArray<uint16_t> units;
    EXPECT_TRUE(StringTools::ConvertUnicodeStringToUtf16(L"A\u00E9", units));
    ASSERT_EQ(2, units.Size());
    EXPECT_EQ(0xE9, units[1]);
    // The new line is CR LF, not a single LF.
    EXPECT_EQ(std::wstring(L"\r\n"), StringTools::GetPlatformSpecificNewLine().Ptr());

    EXPECT_EQ("sf", Utf8Of(Salesforce::CSalesForceObjectImpl::GetSfNameSpaceName()));
    EXPECT_EQ("sf:Id", Utf8Of(Salesforce::CSalesForceObjectImpl::CreateParamWithSfNameSpace(L"Id")));
    // An empty name still gets the prefix and its colon.
    EXPECT_EQ("sf:", Utf8Of(Salesforce::CSalesForceObjectImpl::CreateParamWithSfNameSpace(L"")));
    EXPECT_EQ("sf:type", Utf8Of(Salesforce::CSalesForceObjectImpl::GetTypeParameterName()));
}

TEST(SendOutSoapStrings, XmlEscapingTable)
{
    // The sequences and the symbols passed below pair up by position, &lt; with "<" and so on, so
    // both must change together. The null ends the list.
    static const wchar_t* const sequences[] = {L"&lt;", L"&gt;", L"&amp;", L"&apos;", L"&quot;", nullptr};
    const StringTools::CEscapeSequenceConvertor xml(L"&", sequences, L"<>&'\"");
    EXPECT_EQ("a &lt;b&gt; &amp; &apos;c&apos; &quot;", Utf8Of(xml.ReplaceSpecialSymbols(L"a <b> & 'c' \"")));
    const PObj::CUnicodeString plain = L"plain text";
    // Comparing the bodies, not the texts, proves that a string with nothing to replace comes back
    // without a new buffer.
    EXPECT_EQ(plain.GetBody(), xml.ReplaceSpecialSymbols(plain).GetBody()) << "shared, not copied";
    EXPECT_EQ(plain.GetBody(), xml.RestoreSpecialSymbols(plain).GetBody());
    // One pass only: the "&" made from &amp; is not joined with what follows. Sequences outside
    // the table, such as &#65; and a bare &x, stay as they are.
    EXPECT_EQ("<&&#65; &x", Utf8Of(xml.RestoreSpecialSymbols(L"&lt;&amp;&#65; &x")));
    PObj::CUnicodeString out;
    const PObj::CUnicodeString text = L"a&lt;b<c";
    // Reading stops at the raw "<" at index 6 and returns that index. The escaped one at index 1
    // does not stop it and is decoded into the output.
    EXPECT_EQ(6, xml.GetStringComponent(text, 0, text.Length(), L"<", out));
    EXPECT_EQ("a<b", Utf8Of(out));
}

}  // namespace

