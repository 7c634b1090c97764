// The statistics XML writer: whole texts as golden text, escaping, refused names and tag balance.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PObjTesting.h"
#include "ShellTools/StatisticXMLWriter.h"

namespace StatisticXMLWriterTests {

// Feeds the statistics writer with calls and compares the XML it has gathered as exact text. A
// report runs from OnStart, which writes the declaration and opens the root, through tags,
// counters and timers to OnFinish, which closes one open tag. Smaller pieces are written without a
// root, each into a fresh writer. The remaining tests check that refused input leaves the text
// unchanged and that the writer's record of open tags outlives a second start.
class StatisticXMLWriterTest : public ::testing::Test {
protected:
    void TearDown() override { PObj::CTime::SetCurrentTimeOverride(PObj::CTime()); }
};

TEST_F(StatisticXMLWriterTest, WholeTextOfAReport)
{
    // Fixes the end time of the timers element, which the writer takes from the current time; the
    // begin time is passed in.
    PObj::CTime::SetCurrentTimeOverride(PObj::CTime::CreateFromTimeGmt(2012, 3, 1, 9, 30, 0, 0, 0));
    CStatisticXMLWriter writer;
    writer.SetWriteZeroCounters(false);
    writer.OnStart(L"N");
    writer.WriteTimers(PObj::CTime::CreateFromTimeGmt(2012, 3, 1, 8, 0, 0, 0, 0));
    writer.OpenTag(L"P");
    writer.WriteCounter(L"Opened", 3);
    // A false flag is a counter of 0, so it is left out of the text below.
    writer.WriteBool(L"Busy", false);
    // P must be closed before OnFinish, which would otherwise close P and leave the root open.
    writer.CloseTag();
    writer.OnFinish();
    EXPECT_STREQ(L"<?xml version=\"1.0\" ?><statistic xmlns=\"N\">"
                 L"<timers begin=\"01.03.2012 08:00:00\" end=\"01.03.2012 09:30:00\"></timers>"
                 L"<P><counter name=\"Opened\" value=\"3\" /></P></statistic>",
                 writer.GetXML().Ptr());
}

TEST_F(StatisticXMLWriterTest, PiecesOfText)
{
    PObj::CArray<PObj::CUnicodeString> names;
    names.Add(PObj::CUnicodeString(L"A&B"));
    names.Add(PObj::CUnicodeString(L"x<y"));
    // The function makes the calls and the text is all that they may write. The first case shows
    // that zero counters are left out unless switched on, while a zero version is written
    // regardless. A language count of -1 drops the count attribute.
    struct Case {
        const char* what;
        std::function<void(CStatisticXMLWriter&)> write;
        const wchar_t* text;
    } cases[] = {
        {"zero counter", [](CStatisticXMLWriter& w) { w.WriteCounter(L"Pages", 0); }, L""},
        {"zero counter written",
         [](CStatisticXMLWriter& w) {
             // The switch covers flags as well, since WriteBool writes them as counters.
             w.SetWriteZeroCounters(true);
             w.WriteCounter(L"Pages", 0);
             w.WriteBool(L"Busy", false);
         },
         L"<counter name=\"Pages\" value=\"0\" /><counter name=\"Busy\" value=\"0\" />"},
        {"negative", [](CStatisticXMLWriter& w) { w.WriteCounter(L"Delta", -12); },
         L"<counter name=\"Delta\" value=\"-12\" />"},
        {"true flag", [](CStatisticXMLWriter& w) { w.WriteBool(L"On", true); }, L"<counter name=\"On\" value=\"1\" />"},
        {"zero version", [](CStatisticXMLWriter& w) { w.WriteVersion(L"Office", 0); },
         L"<version name=\"Office\" value=\"0\" />"},
        // Names from the engine are escaped like values; plain names stay as they are.
        {"escaped names",
         [](CStatisticXMLWriter& w) {
             // Quotes, ampersands and apostrophes in a name are replaced, because the name ends up
             // inside a quoted attribute.
             w.WriteCounter(L"Rich \"Text\" & more", 2);
             w.WriteVersion(L"it's", 1);
         },
         L"<counter name=\"Rich &quot;Text&quot; &amp; more\" value=\"2\" /><version name=\"it&apos;s\" value=\"1\" />"},
        {"language with count",
         [&names](CStatisticXMLWriter& w) { w.WriteLanguage(4294967295u, names, 3); },
         L"<language attribute=\"4294967295\" count=\"3\"><name value=\"A&amp;B\" /><name value=\"x&lt;y\" /></language>"},
        {"language without count",
         [](CStatisticXMLWriter& w) { w.WriteLanguage(1, PObj::CArray<PObj::CUnicodeString>(), -1); },
         L"<language attribute=\"1\"></language>"},
        {"attribute escaping order",
         [](CStatisticXMLWriter& w) {
             // The ampersand must be replaced first: the incoming &lt; becomes &amp;lt;, while the
             // & of a newly made &apos; stays single. The blank in the tag name is accepted as it
             // stands.
             w.openTagInternal(L"e f", L"v", L"&lt;'>\"");
             w.CloseTag();
         },
         L"<e f v=\"&amp;lt;&apos;&gt;&quot;\"></e f>"},
        {"int attribute",
         [](CStatisticXMLWriter& w) {
             w.openTagInternal(L"e", L"n", -5);
             // Inner text goes in unescaped, with its markup and line break.
             w.AddInnerXmlText(L"<x/>\n");
             w.CloseTag();
         },
         L"<e n=\"-5\"><x/>\n</e>"},
        {"unused tag form", [](CStatisticXMLWriter& w) { w.writeTag(L"a", L"b", L"c&d"); }, L"<a b=\"c&amp;d\" />"},
    };
    for (const Case& c : cases) {
        CStatisticXMLWriter writer;
        c.write(writer);
        EXPECT_STREQ(c.text, writer.GetXML().Ptr()) << c.what;
    }
}

TEST_F(StatisticXMLWriterTest, RefusedNamesAndUnbalancedTags)
{
    // These characters are refused in tag names and attribute names alike, unlike in values, where
    // they are escaped or kept.
    for (const wchar_t* name : {L"a'b", L"a<b", L"a>b", L"a&b", L"a\\b"}) {
        CStatisticXMLWriter writer;
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { writer.OpenTag(name); })) << name;
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { writer.openTagInternal(L"e", name, L"v"); })) << name;
    }
    CStatisticXMLWriter writer;
    // There is no open tag to close.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { writer.CloseTag(); }));
    PObj::CArray<PObj::CUnicodeString> two;
    two.Add(PObj::CUnicodeString(L"a"));
    two.Add(PObj::CUnicodeString(L"b"));
    PObj::CArray<PObj::CUnicodeString> one;
    one.Add(PObj::CUnicodeString(L"v"));
    // Two attribute names with one value do not pair up.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { writer.openTagInternal(L"e", two, one); }));
    // The calls were refused before anything was written, so no half tag remains.
    EXPECT_STREQ(L"", writer.GetXML().Ptr());
}

TEST_F(StatisticXMLWriterTest, StartingAgainKeepsTheFirstRootOpen)
{
    CStatisticXMLWriter writer;
    writer.OnStart(L"first");
    // The second start drops the text written so far but not the open root tag, so two roots are
    // now waiting to be closed.
    writer.OnStart(L"second");
    writer.OnFinish();
    writer.OnFinish();
    EXPECT_STREQ(L"<?xml version=\"1.0\" ?><statistic xmlns=\"second\"></statistic></statistic>", writer.GetXML().Ptr());
    // Both roots are closed by now, and a third finish has no tag left.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { writer.OnFinish(); }));
}

}  // namespace StatisticXMLWriterTests
