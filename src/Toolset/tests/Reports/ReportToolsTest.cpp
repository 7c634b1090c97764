#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "PObj/ComException.h"
#include "ReportsTesting.h"
#include "Toolset/Reports/ReportTools.h"

using namespace DebugTools;
using ReportsTesting::Attribute;
using XmlTesting::Narrow;
using XmlTesting::Wide;

namespace {

// Checks the shape only, since the current time cannot be predicted. It is used with regex_match,
// which must cover the whole text, so a fraction of a second after "09:05:07" would fail.
const std::regex TimeForm("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d");

// The local document object ends on return, so the tests rely on the returned element alone to
// keep its tree usable.
XML::CXmlElement NewNode()
{
    XML::CXmlDocument document;
    return document.SetRootElement(L"node");
}

TEST(ReportMessageTest, WritesTypeSeverityTextAndTime)
{
    struct Case {
        const char* text;
        TWarningSeverity severity;
        const char* severityName;
        const char* textAttribute;
    };
    // The last row expects an empty message to leave the "text" attribute out altogether, not to
    // write it empty.
    const Case cases[] = {
        {"hello", WS_Info, "info", "hello"},
        {"careful", WS_Warning, "warning", "careful"},
        {"", WS_Error, "error", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.severityName);
        XML::CXmlElement node = NewNode();
        XML::CXmlElement message(ReportMessage(node.GetInterfacePtr(), Wide(c.text), c.severity));
        // The name and the parent together show that the returned element was attached below the
        // given node.
        EXPECT_EQ(Narrow(message.GetName()), "message");
        EXPECT_EQ(Narrow(message.GetParent().GetName()), "node");
        EXPECT_EQ(Attribute(message, "type"), "message");
        EXPECT_EQ(Attribute(message, "severity"), c.severityName);
        EXPECT_EQ(Attribute(message, "text"), c.textAttribute);
        EXPECT_TRUE(std::regex_match(Attribute(message, "time"), TimeForm)) << Attribute(message, "time");
    }
}

TEST(ReportMessageTest, SeverityOutsideTheTableIsAnInternalError)
{
    XML::CXmlElement node = NewNode();
    // The cast gets 3 past the compiler's type check, so the check made at run time is what has to
    // answer.
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { ReportMessage(node.GetInterfacePtr(), L"x", static_cast<TWarningSeverity>(3)); }));
}

// The exception's record, with the details of its kind, as the report's "message" element.
TEST(ReportExceptionTest, WritesTheDetailsOfEachKind)
{
    struct Case {
        const char* name;
        PObj::CException* exception;
        const char* type;
        std::vector<std::pair<std::string, std::string>> details;
    };
    // Lives until the end of the test, so the internal error raised on purpose below falls within
    // its recording.
    PObjTesting::InternalErrorRecorder quiet;
    PObj::CException* internalError = nullptr;
    try {
        PObj::GenerateInternalError(0, "Src/Probe", 12, 7);
    } catch (PObj::CInternalError* e) {
        // The caught exception is kept, not deleted here: it becomes the first row of the table,
        // and the loop deletes it together with the others.
        internalError = e;
    }
    // Stops the test here if nothing was caught, because the loop dereferences the pointer of each
    // row.
    ASSERT_NE(internalError, nullptr);
    // Error codes are expected in signed decimal: 0x80004005 is 2147500037 unsigned, and less 2^32
    // that gives -2147467259. The check exception has no details, so all the detail attributes
    // must be missing for it.
    const Case cases[] = {
        {"internal error", internalError, "PObj::CInternalError",
         {{"file", "Src/Probe"}, {"line", "12"}, {"errorType", "assert"}, {"errorCode", "7"}}},
        {"file exception", new PObj::CFileException(2, L"/data/in.xml"), "PObj::CFileException",
         {{"fileName", "/data/in.xml"}, {"errorCode", "2"}}},
        {"COM exception", new PObj::CCOMException(static_cast<HRESULT>(0x80004005)), "PObj::CCOMException",
         {{"HRESULT", "-2147467259"}}},
        {"check exception",
         new PObj::CCheckException(PObj::ERR_BAD_ARCHIVE, L"probe", PObj::CUnicodeString(), PObj::CUnicodeString()),
         "PObj::CCheckException", {}},
    };
    const std::vector<std::string> detailNames = {"file", "line", "errorType", "errorCode", "fileName", "HRESULT"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XML::CXmlElement node = NewNode();
        XML::CXmlElement message(ReportException(node.GetInterfacePtr(), c.exception));
        EXPECT_EQ(Attribute(message, "type"), c.type);
        EXPECT_EQ(Attribute(message, "severity"), "error");
        EXPECT_EQ(Attribute(message, "text"), Narrow(c.exception->MessageText()));
        EXPECT_TRUE(std::regex_match(Attribute(message, "time"), TimeForm));
        for (const std::string& name : detailNames) {
            std::string expected = "<none>";
            for (const auto& detail : c.details)
                if (detail.first == name)
                    expected = detail.second;
            EXPECT_EQ(Attribute(message, name), expected) << name;
        }
        // Deleted only after the comparisons, since the expected text is taken from the exception
        // itself. A new row must bring its own exception, as each one is deleted once.
        c.exception->Delete();
    }
}

TEST(ReportExceptionTest, RecordOfUnknownKindIsAnInternalError)
{
    // One value below zero and one above the valid kinds. The expected number is the source line
    // that raises the error, so it has to follow when that line moves.
    for (int kind : {-1, 5}) {
        XML::CXmlElement node = NewNode();
        CExceptionLogData record;
        record.kind = kind;
        EXPECT_EQ(XmlTesting::ErrorLine("Src/ReportTools", [&] { ReportException(node.GetInterfacePtr(), record); }),
                  57)
            << kind;
    }
}

TEST(TimingReporterTest, FormatsTimesAndDurations)
{
    // Single digits are padded with zeros, and the 250 after the seconds leaves no trace in the
    // text.
    EXPECT_EQ(Narrow(CTimingReporter::GetTimeAsString(PObj::CTime(2012, 4, 3, 9, 5, 7, 250, 0))),
              "2012-04-03 09:05:07");
    // The counts are in units of 100 nanoseconds, 10000 to the millisecond: 12345600 / 10000 is
    // cut to 1234, which prints as "1.234". Seconds do not roll over into minutes or hours. The
    // last count does not fit in 32 bits, hence the 64-bit literal.
    const std::pair<int64_t, const char*> durations[] = {
        {0, "0.000"},
        {9999, "0.000"},            // under a millisecond
        {12345600, "1.234"},        // 1234.56 ms: milliseconds are cut before the division
        {600000000, "60.000"},
        {INT64_C(36000000000), "3600.000"},
    };
    for (const auto& d : durations)
        EXPECT_EQ(Narrow(CTimingReporter::GetElapsedTimeAsString(PObj::CTimeSpan(d.first))), d.second) << d.first;
}

TEST(TimingReporterTest, MarkerTagsTheNodeAndTimesIt)
{
    // The inner block sets the end of the marker's life. While it lives only "reportset" is there;
    // the three time attributes have to appear by the time its destructor has run.
    XML::CXmlElement node = NewNode();
    {
        CReportNodeMarker marker(node.GetInterfacePtr(), L"set one");
        EXPECT_EQ(Attribute(node, "reportset"), "set one");
        EXPECT_EQ(Attribute(node, "start"), "<none>");
    }
    EXPECT_TRUE(std::regex_match(Attribute(node, "start"), TimeForm));
    EXPECT_TRUE(std::regex_match(Attribute(node, "stop"), TimeForm));
    EXPECT_TRUE(std::regex_match(Attribute(node, "duration"), std::regex("\\d+\\.\\d{3}"))) << Attribute(node, "duration");
    // Comparing the texts compares the times, because the form has a fixed width and runs from
    // year to second. Equal texts are allowed, as both ends usually fall within the same second.
    EXPECT_LE(Attribute(node, "start"), Attribute(node, "stop"));
}

class ReportWriterTest : public XmlTesting::TempFolderTest {
protected:
    // Loads the file anew on each call, so a check sees the state on disk and not the writer's
    // document in memory.
    XML::CXmlDocument Written() const
    {
        XML::CXmlDocument document;
        document.LoadFromFile(PathOf("report.xml"));
        return document;
    }
    std::filesystem::path File() const { return folder / "report.xml"; }
};

TEST_F(ReportWriterTest, TwoRunsShareTheFileWithTheirOwnIds)
{
    // Each pass has its own writer, destroyed before the next begins. The second one therefore
    // meets a finished file and has to add its report to it, not replace it.
    for (int run = 0; run < 2; run++) {
        CReportWriter writer(PathOf("report.xml"));
        ReportMessage(writer.GetNode(), Wide("run " + std::to_string(run)), WS_Info);
        // Only the first pass can check this, since in the second the file is already there.
        if (run == 0) {
            EXPECT_FALSE(std::filesystem::exists(File())) << "nothing is written before the first flush";
        }
        writer.Flush(0);
    }
    // The byte order mark of little-endian UTF-16 is checked on the raw bytes, before any parser
    // interprets the file.
    const std::string bytes = XmlTesting::ReadBytes(File());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");

    XML::CXmlDocument document = Written();
    XML::CXmlElement root = document.GetRootElement();
    EXPECT_EQ(Narrow(root.GetName()), "reports");
    PObj::CArray<XML::CXmlElement> reports;
    root.Select(L"report", reports);
    ASSERT_EQ(reports.Size(), 2);
    EXPECT_NE(Attribute(reports[0], "id"), Attribute(reports[1], "id"));
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(Attribute(reports[i], "build"), "12.0.100.501");
        // Command line and folder differ from run to run, so the expected values are asked from
        // this same process.
        EXPECT_EQ(Attribute(reports[i], "commandLine"), Narrow(GetCommandLineW()));
        EXPECT_EQ(Attribute(reports[i], "currentDir"), std::filesystem::current_path().string());
        EXPECT_EQ(Attribute(reports[i].GetFirstChild(), "text"), "run " + std::to_string(i));
    }
}

TEST_F(ReportWriterTest, FlushWithSecondsWritesAtMostOncePerPeriod)
{
    CReportWriter writer(PathOf("report.xml"));
    // The first flush writes in spite of the period. The next one with 60 comes long before a
    // minute has passed and must hold the message back, while 0 ignores the period and writes it.
    writer.Flush(60);
    ASSERT_TRUE(std::filesystem::exists(File())) << "the first flush always writes";

    ReportMessage(writer.GetNode(), L"later", WS_Info);
    writer.Flush(60);
    EXPECT_EQ(Written().GetRootElement().Select(L"report/message").count(), 0) << "within the period";
    writer.Flush(0);
    EXPECT_EQ(Written().GetRootElement().Select(L"report/message").count(), 1);

    // An unchanged report is not written again: a removed file stays removed.
    std::filesystem::remove(File());
    // With the file gone, any write would show as a new file.
    writer.Flush(0);
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(ReportWriterTest, TheEndOfTheWriterFlushesOnceMore)
{
    {
        CReportWriter writer(PathOf("report.xml"));
        writer.Flush(0);
        // Added after the last explicit flush, so only the writer's end, at the close of this
        // block, can bring it into the file.
        ReportMessage(writer.GetNode(), L"last words", WS_Warning);
    }
    EXPECT_EQ(Written().GetRootElement().Select(L"report/message[@text='last words']").count(), 1);
}


// Every flush rewrites the file from the text before it: the layout of the text read back does not
// come back as blank lines, so blank lines never pile up, and the file ends where the text ends.
TEST_F(ReportWriterTest, FlushesKeepTheFileFreeOfBlankLines)
{
    std::vector<std::string> texts;
    {
        // Both writers stay open on one file and take turns, so each flush has to keep the report
        // of the other.
        CReportWriter first(PathOf("report.xml"));
        CReportWriter second(PathOf("report.xml"));
        for (int flush = 0; flush < 4; flush++) {
            ReportMessage(first.GetNode(), Wide("first " + std::to_string(flush)), WS_Info);
            first.Flush(0);
            // In the first round this stores the second writer's report while it has no message
            // yet; the flush after the message must then replace that report, not add another.
            second.Flush(0);
            ReportMessage(second.GetNode(), Wide("second " + std::to_string(flush)), WS_Info);
            second.Flush(0);
            const std::string bytes = XmlTesting::ReadBytes(File());
            ASSERT_GE(bytes.size(), 2u);
            std::string text;
            // Starts behind the two-byte mark and takes one UTF-16 unit per step, low byte first:
            // 3C 00 gives '<'. A unit with a nonzero high byte becomes '?', which is enough for
            // looking at line breaks and tags.
            for (size_t i = 2; i + 1 < bytes.size(); i += 2)
                text += bytes[i + 1] == 0 ? bytes[i] : '?';
            texts.push_back(text);
        }
    }
    auto blankLines = [](const std::string& text) {
        // The lookahead leaves the second line feed unconsumed, so it can begin the next match:
        // three line feeds in a row count as two blank lines.
        const std::regex blank("\\n[ \\t\\r]*(?=\\n)");
        return std::distance(std::sregex_iterator(text.begin(), text.end(), blank), std::sregex_iterator());
    };
    for (size_t i = 0; i < texts.size(); i++) {
        SCOPED_TRACE(texts[i]);
        // The writer's own layout: at most one blank line after the opening tag and after each report.
        EXPECT_LE(blankLines(texts[i]), 3) << "after flush " << i;
        // Comparing with the last round catches slow growth that would still be within the limit
        // above.
        EXPECT_EQ(blankLines(texts[i]), blankLines(texts.back())) << "after flush " << i;
        // Only line breaks may follow the closing tag. As the first closing tag is searched for, a
        // second one would fail as well.
        EXPECT_EQ(texts[i].find("</reports>") + std::string("</reports>").size(),
                  texts[i].find_last_not_of("\r\n") + 1) << "text after the document";
    }
    // Two writers with four messages each. A larger count would mean that a flush had added a
    // report again instead of replacing it.
    EXPECT_EQ(Written().GetRootElement().Select(L"report/message").count(), 8);
}

}  // namespace
