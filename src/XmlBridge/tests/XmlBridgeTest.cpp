// The XML parser bridge: conversions, retain counts, the error handler, the trace and start-up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "PObjTesting.h"
#include "XmlBridge/Xerces2MSXMLHelpers.h"

// Tests the bridge between wide strings and Xerces by driving its converters, document holders,
// error handler and memory manager directly. Documents come either from createDocument or from
// Parse, which hands both the document and its parser to a CDocumentAutoRelease; the tests then
// read the retain count back from the memory manager. Misuse is checked through BridgeErrorLine,
// whose expected values are positions in the bridge's own source, so moving code there means
// updating them here. The trace is tested from outside: RunTraceChild starts this same program
// again with a chosen environment and returns what it wrote to standard error.
extern char** environ;

XERCES_CPP_NAMESPACE_USE

namespace {

// Compared for equality with the recorded source path, so it must match the spelling the bridge
// reports, with no extension.
const char* const BridgePath = "XMLBridge/src/Xerces2MSXMLHelpers";

// The line of the bridge's internal error raised by the statement, 0 when there was none.
template <typename F>
int BridgeErrorLine(F&& statement)
{
    PObjTesting::InternalErrorRecorder recorder;
    try {
        statement();
    } catch (PObj::CInternalError* e) {
        // These exceptions are thrown by pointer, so the catcher has to free them.
        e->Delete();
    }
    // The entries are searched whether or not the statement threw. The first one from the bridge
    // wins, and errors recorded for other sources are passed over.
    for (const auto& entry : recorder.Entries())
        if (entry.sourcePath == BridgePath)
            return entry.line;
    return 0;
}

// Widens each unit to unsigned so that UTF-16 and wide text can be compared as plain numbers. The
// caller gives the count, which lets it include the terminator or zeros inside the text.
std::vector<unsigned> Units(const XMLCh* text, int count)
{
    return std::vector<unsigned>(text, text + count);
}
std::vector<unsigned> Units(const PObj::CUnicodeString& text)
{
    return std::vector<unsigned>(text.Ptr(), text.Ptr() + text.Length());
}

DOMImplementation* Implementation()
{
    return DOMImplementationRegistry::getDOMImplementation(gXpath);
}

// Parses a text through the XPath 2 implementation as the document layer does; the holder takes
// the document and records its parser.
void Parse(const PObj::CUnicodeString& text, MyDOMErrorHandler& handler, CDocumentAutoRelease& holder)
{
    MemoryManager* manager = CVQMemoryManagerForXerces::getMemoryManager();
    DOMLSParser* parser = Implementation()->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr, manager);
    parser->getDomConfig()->setParameter(XMLUni::fgDOMNamespaces, true);
    // The parser is given the handler's address, so the handler has to outlive the parser's use of
    // it.
    parser->getDomConfig()->setParameter(XMLUni::fgDOMErrorHandler, &handler);
    DOMLSInput* input = Implementation()->createLSInput(manager);
    CBSTR2XmlCh data(text);
    // Must come before the text is handed over: trailing blanks become zeros, and the input then
    // ends at the first of them. The buffer stays in scope until the parse is done and the input
    // released.
    data.Trim();
    input->setStringData(data);
    // The holder must arrive empty, since Set refuses one that already has a document. Set also
    // has to precede AddLSParser, which raises an error on an empty holder.
    holder.Set(parser->parse(input));
    holder.AddLSParser(parser);
    // The input is released here, but the parser is not: it now belongs to the holder.
    input->release();
}

// --- start-up and conversions -----------------------------------------------------------------

TEST(XmlBridgeStartup, LibrariesAreUpAtLoad)
{
    // Nothing in this test starts Xerces, so the flag shows that initialisation ran before the
    // test body.
    EXPECT_EQ(CInitXerces::isXercesInit, 1);
    EXPECT_TRUE(NeedBSTRToWchar_TConvert());
    EXPECT_EQ(std::u16string(gXpath), u"XPath2 3.0");
    ASSERT_NE(Implementation(), nullptr);
    // Xerces' global manager must be the bridge's own, so that allocations made without naming a
    // manager go there too.
    EXPECT_EQ(XMLPlatformUtils::fgMemoryManager, CVQMemoryManagerForXerces::getMemoryManager());
    MemoryManager* manager = CVQMemoryManagerForXerces::getMemoryManager();
    EXPECT_EQ(manager->getExceptionMemoryManager(), manager);
    void* block = manager->allocate(100);
    ASSERT_NE(block, nullptr);
    manager->deallocate(block);
    manager->deallocate(nullptr);
}

TEST(XmlBridgeConversion, WideStringsRoundTrip)
{
    // Each row is checked in both directions. For U+1F600, subtracting 0x10000 leaves 0xF600; its
    // upper bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00. Converting back keeps
    // the pair as two elements, so that row goes in with length 1 and comes out with length 2.
    const struct {
        PObj::CUnicodeString text;
        std::vector<unsigned> utf16;
        std::vector<unsigned> back;  // the wide string made from the UTF-16 text
    } cases[] = {
        {PObj::CUnicodeString(), {}, {}},
        {PObj::CUnicodeString(L"abc"), {0x61, 0x62, 0x63}, {0x61, 0x62, 0x63}},
        {PObj::CUnicodeString(L"\u00e9\u4e2d"), {0xE9, 0x4E2D}, {0xE9, 0x4E2D}},
        // a character beyond U+FFFF held as a surrogate pair ...
        {PObj::CUnicodeString(L"x\xD83D\xDE00y", 4), {0x78, 0xD83D, 0xDE00, 0x79}, {0x78, 0xD83D, 0xDE00, 0x79}},
        // ... or as one wide element: both give the pair
        {PObj::CUnicodeString(L"\U0001F600", 1), {0xD83D, 0xDE00}, {0xD83D, 0xDE00}},
        // unpaired surrogates are not passed to the parser
        {PObj::CUnicodeString(L"\xD800z\xDC00", 3), {0xFFFD, 0x7A, 0xFFFD}, {0xFFFD, 0x7A, 0xFFFD}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(Units(c.text)));
        CBSTR2XmlCh converted(c.text);
        EXPECT_EQ(converted.Length(), static_cast<int>(c.utf16.size()));
        // One unit past the length is read on purpose, to check the terminator: "abc" must give
        // 0x61, 0x62, 0x63, 0.
        EXPECT_EQ(Units(converted, converted.Length() + 1), [&] {
            std::vector<unsigned> terminated = c.utf16;
            terminated.push_back(0);
            return terminated;
        }());
        // Feeds the result of the first conversion into the second, which is why a replaced
        // surrogate comes back as 0xFFFD and not as it went in.
        EXPECT_EQ(Units(CXmlCh2BSTR(converted).String()), c.back);
    }
    EXPECT_TRUE(CXmlCh2BSTR(nullptr).String().IsEmpty());
    CBSTR2XmlCh fromC(L"plain");
    EXPECT_EQ(std::u16string(fromC), u"plain");
}

// Memory that cannot be had is the object library's memory exception, never a null block; freeing
// null does nothing.
TEST(XmlBridgeMemory, ExhaustionRaisesTheMemoryException)
{
    MemoryManager* manager = CVQMemoryManagerForXerces::getMemoryManager();
    EXPECT_EQ(manager->getExceptionMemoryManager(), manager);
    // The first size is 64 TiB and needs a 64-bit XMLSize_t. The second is 4096 short of the
    // largest value, so adding more than 4096 bytes to it would wrap round to a small request.
    for (XMLSize_t size : {XMLSize_t(1) << 46, ~XMLSize_t(0) - 4096}) {
        SCOPED_TRACE(size);
        bool raised = false;
        try {
            void* block = manager->allocate(size);
            // Reached when the allocation succeeds after all; the block is given back and raised
            // stays false, which fails the check below.
            manager->deallocate(block);
        } catch (PObj::CMemoryException* e) {
            raised = true;
            e->Delete();
        }
        EXPECT_TRUE(raised);
    }
    // An ordinary request must still work after the two refusals.
    void* block = manager->allocate(16);
    ASSERT_NE(block, nullptr);
    manager->deallocate(block);
    manager->deallocate(nullptr);
}

TEST(XmlBridgeConversion, EmbeddedZeroIsAnInternalError)
{
    // The explicit length of 3 is what carries the zero into the string; without it the text would
    // end after the first letter.
    EXPECT_EQ(BridgeErrorLine([] { CBSTR2XmlCh converted(PObj::CUnicodeString(L"a\0b", 3)); }), 390);
}

TEST(XmlBridgeConversion, TrimClearsTrailingBlanksTabsAndLineFeeds)
{
    // Trimming writes zeros over the trailing characters and leaves the length alone, so " a \t\n"
    // keeps its five units with the last three cleared. The first unit survives even when it is
    // blank, and a carriage return or form feed stops the trimming, while a vertical tab is
    // cleared.
    const struct {
        const wchar_t* text;
        std::vector<unsigned> after;
    } cases[] = {
        {L" a \t\n", {0x20, 0x61, 0, 0, 0}},
        {L"   ", {0x20, 0, 0}},
        {L"a\r", {0x61, 0x0D}},
        {L"a\f \v", {0x61, 0x0C, 0, 0}},
        {L"", {}},
    };
    for (const auto& c : cases) {
        CBSTR2XmlCh converted{PObj::CUnicodeString(c.text)};
        converted.Trim();
        EXPECT_EQ(Units(converted, converted.Length()), c.after) << ::testing::PrintToString(c.after);
    }
}

// --- retain counts ----------------------------------------------------------------------------

class CCountedData : public IXMLUserData {
public:
    explicit CCountedData(int* destroyed) : destroyed(destroyed) {}
    // Counts instead of setting a flag, so destroying the data twice would show as 2.
    ~CCountedData() override { ++*destroyed; }
    // Has the shape SetUserData expects for its second argument. It deletes, so the data must come
    // from new.
    static void Destroy(IXMLUserData* data) { delete data; }

private:
    // Points at the test's own counter, which has to outlive the data.
    int* destroyed;
};

TEST(XmlBridgeRetain, LastHolderFreesACreatedDocument)
{
    DOMDocument* document = Implementation()->createDocument(CVQMemoryManagerForXerces::getMemoryManager());
    int destroyed = 0;
    {
        CDocumentAutoRelease first(document);
        EXPECT_EQ(CVQMemoryManagerForXerces::GetRetainCount(document), 1);
        EXPECT_EQ(first.GetLSParser(), nullptr);
        EXPECT_EQ(first.GetUserData(), nullptr);
        // From here the holder's document owns the data, and the function passed along is how it
        // gets freed.
        first.SetUserData(new CCountedData(&destroyed), &CCountedData::Destroy);
        {
            // A copy and an assignment into an empty holder each add one reference, taking the
            // count from 1 to 3.
            CDocumentAutoRelease second(first);
            CDocumentAutoRelease third;
            third = second;
            third = first;  // the same document: nothing changes
            EXPECT_EQ(CVQMemoryManagerForXerces::GetRetainCount(document), 3);
            EXPECT_NE(second.GetUserData(), nullptr);
        }
        // The inner two holders are gone, but one reference remains, so the user data must still
        // be alive.
        EXPECT_EQ(CVQMemoryManagerForXerces::GetRetainCount(document), 1);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
    // The pointer now names a freed document and may no longer be used as one; its count reads 0.
    EXPECT_EQ(CVQMemoryManagerForXerces::GetRetainCount(document), 0);
}

TEST(XmlBridgeRetain, ParsedDocumentIsFreedThroughItsParser)
{
    // Declared before the holders, so it is destroyed after them and outlives the parsers that
    // were given its address.
    MyDOMErrorHandler handler;
    CDocumentAutoRelease holder;
    Parse(L"<root><a/></root>", handler, holder);
    DOMDocument* document = holder.GetDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(handler.getSawErrors());
    EXPECT_NE(holder.GetLSParser(), nullptr);
    // A document takes one parser; offering a second, even the same one, is an error.
    EXPECT_EQ(BridgeErrorLine([&] { holder.AddLSParser(holder.GetLSParser()); }), 105);

    CDocumentAutoRelease other;
    Parse(L"<other/>", handler, other);
    // Assignment drops the old reference and adds one to the new document: the first goes from 1
    // to 0, the other from 1 to 2.
    holder = other;  // the first document and its parser go
    EXPECT_EQ(CVQMemoryManagerForXerces::GetRetainCount(document), 0);
    EXPECT_EQ(CVQMemoryManagerForXerces::GetRetainCount(other.GetDocument()), 2);
}

TEST(XmlBridgeRetain, MisuseIsAnInternalErrorThatChangesNothing)
{
    DOMDocument* document = Implementation()->createDocument(CVQMemoryManagerForXerces::getMemoryManager());
    CDocumentAutoRelease holder(document);
    // Refused even though it is the same document, and the count stays at 1, so the holder's later
    // release remains balanced.
    EXPECT_EQ(BridgeErrorLine([&] { holder.Set(document); }), 296);
    EXPECT_EQ(CVQMemoryManagerForXerces::GetRetainCount(document), 1);
    EXPECT_EQ(holder.GetDocument(), document);

    int destroyed = 0;
    // Lives on the stack, which works because each SetUserData call below is refused. If one were
    // accepted, Destroy would delete a local variable.
    CCountedData data(&destroyed);
    EXPECT_EQ(BridgeErrorLine([&] { holder.SetUserData(nullptr, &CCountedData::Destroy); }), 117);
    EXPECT_EQ(BridgeErrorLine([&] { holder.SetUserData(&data, nullptr); }), 118);
    EXPECT_EQ(holder.GetUserData(), nullptr);

    // A holder without a document can be created and assigned to, but these four calls each raise
    // an error of their own.
    CDocumentAutoRelease empty;
    EXPECT_EQ(BridgeErrorLine([&] { empty.AddLSParser(nullptr); }), 229);
    EXPECT_EQ(BridgeErrorLine([&] { empty.GetLSParser(); }), 239);
    EXPECT_EQ(BridgeErrorLine([&] { empty.SetUserData(&data, &CCountedData::Destroy); }), 247);
    EXPECT_EQ(BridgeErrorLine([&] { empty.GetUserData(); }), 255);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CVQMemoryManagerForXerces::ReleaseDomDocument(nullptr); }));
}

// --- the error handler ------------------------------------------------------------------------

TEST(XmlBridgeErrors, ParseErrorsAreRecordedAndPrinted)
{
    const struct {
        const wchar_t* text;
        uint64_t line;
    } cases[] = {
        {L"<root>\n<a></b>\n</root>", 2},
        {L"", 1},
        {L"  \n\t", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.text)));
        MyDOMErrorHandler handler;
        CDocumentAutoRelease holder;
        ::testing::internal::CaptureStdout();
        Parse(c.text, handler, holder);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(handler.getSawErrors());
        // 3 is DOM_SEVERITY_FATAL_ERROR.
        EXPECT_EQ(handler.getSeverity(), 3u);
        EXPECT_EQ(handler.getLine(), c.line);
        ASSERT_NE(handler.getMessage(), nullptr);
        // The handler offers the message as the source text too, which is why the printed report
        // shows the same words twice.
        EXPECT_EQ(std::u16string(handler.getMessage()), std::u16string(handler.getSourceText()));
        // Searching backwards from position 0 can match only at the start, so nothing may be
        // printed before the heading.
        EXPECT_EQ(printed.rfind("\nFatal Error at file ", 0), 0u) << printed;
        EXPECT_NE(printed.find(", line " + std::to_string(c.line) + ", char "), std::string::npos) << printed;
        EXPECT_NE(printed.find(",\n  Message: "), std::string::npos) << printed;
        EXPECT_NE(printed.find("\n Source text: \n "), std::string::npos) << printed;
    }
}

// A report made by hand, for the severities a parse does not easily produce.
class CReport : public DOMError, public DOMLocator {
public:
    explicit CReport(ErrorSeverity severity) : severity(severity) {}
    ErrorSeverity getSeverity() const override { return severity; }
    // The accented letter shows how the text is encoded on output: U+00E9 must be printed as the
    // UTF-8 bytes C3 A9.
    const XMLCh* getMessage() const override { return u"problem \u00e9"; }
    // The report is its own location. The cast is needed because the getter is const but returns a
    // pointer to a non-const locator.
    DOMLocator* getLocation() const override { return const_cast<CReport*>(this); }
    void* getRelatedException() const override { return nullptr; }
    const XMLCh* getType() const override { return u"test"; }
    void* getRelatedData() const override { return nullptr; }
    // Line, column and byte offset all differ, so a handler that mixed them up would be noticed.
    XMLFileLoc getLineNumber() const override { return 7; }
    XMLFileLoc getColumnNumber() const override { return 3; }
    XMLFilePos getByteOffset() const override { return 42; }
    XMLFilePos getUtf16Offset() const override { return 0; }
    DOMNode* getRelatedNode() const override { return nullptr; }
    const XMLCh* getURI() const override { return u"file.xml"; }

private:
    ErrorSeverity severity;
};

TEST(XmlBridgeErrors, EverySeverityCountsAndPrintsItsHeading)
{
    const struct {
        DOMError::ErrorSeverity severity;
        const char* heading;
    } cases[] = {
        {DOMError::DOM_SEVERITY_WARNING, "\nWarning at file "},
        {DOMError::DOM_SEVERITY_ERROR, "\nError at file "},
        {DOMError::DOM_SEVERITY_FATAL_ERROR, "\nFatal Error at file "},
    };
    for (const auto& c : cases) {
        MyDOMErrorHandler handler;
        ::testing::internal::CaptureStdout();
        // Returning true tells the parser to carry on, and it is expected for fatal errors as
        // well. The report is a temporary that ends with this statement, so the checks below
        // depend on what the handler recorded for itself.
        EXPECT_TRUE(handler.handleError(CReport(c.severity)));
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, std::string(c.heading) +
                               "file.xml, line 7, char 3,\n  Message: problem \xC3\xA9\n Source text: \n problem \xC3\xA9");
        EXPECT_TRUE(handler.getSawErrors());
        EXPECT_EQ(handler.getByteOffset(), 42u);

        // Resetting clears the seen flag, the message and the URI, but the severity and line of
        // the last report remain readable.
        handler.resetErrors();
        EXPECT_FALSE(handler.getSawErrors());
        EXPECT_EQ(handler.getMessage(), nullptr);
        EXPECT_EQ(handler.getURI(), nullptr);
        EXPECT_EQ(handler.getSeverity(), static_cast<uint64_t>(c.severity));
        EXPECT_EQ(handler.getLine(), 7u);
    }
}

// --- the trace --------------------------------------------------------------------------------

// Run in a child process with the trace switch set: makes a document, copies its holder and drops both.
TEST(XmlBridgeTraceChild, LifeCycle)
{
    // In a normal run the variable is unset and the test steps aside; RunTraceChild sets it.
    if (!getenv("XMLBRIDGE_TRACE_CHILD"))
        GTEST_SKIP() << "runs as a child of XmlBridgeTrace";
    DOMDocument* document = Implementation()->createDocument(CVQMemoryManagerForXerces::getMemoryManager());
    // Prints the identifier the trace uses: the low 32 bits of the address as a signed number, so
    // 0x7F0090000010 gives -1879048176. It goes to standard error, the stream the parent captures.
    fprintf(stderr, "document %i\n", static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(document))));
    // Allocated with new so the order of release is explicit: deleting the first leaves a count of
    // 1, and deleting the second frees the document.
    CDocumentAutoRelease* first = new CDocumentAutoRelease(document);
    CDocumentAutoRelease* second = new CDocumentAutoRelease(*first);
    delete first;
    delete second;
}

// The standard error of this program run with one test and the trace switch (unset when null).
std::string RunTraceChild(const char* value)
{
    // Copies the environment without any inherited switch, so that the unset case is really unset.
    // The 14 is the length of the name with its equals sign.
    std::vector<std::string> env;
    for (char** e = environ; *e; e++)
        if (strncmp(*e, "XML_DEBUG_LOG=", 14) != 0)
            env.push_back(*e);
    env.push_back("XMLBRIDGE_TRACE_CHILD=1");
    // An empty value still defines the variable, which is a different case from null.
    if (value)
        env.push_back(std::string("XML_DEBUG_LOG=") + value);
    // Pointers are taken only once the list of strings is complete, because adding another could
    // move the strings and leave the pointers dangling.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // On Linux this path leads to the running executable. The strings are modifiable because argv
    // takes non-const pointers.
    std::string program = "/proc/self/exe", filter = "--gtest_filter=XmlBridgeTraceChild.LifeCycle";
    char* argv[] = {program.data(), filter.data(), nullptr};

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "pipe failed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error goes into the pipe and standard output to /dev/null, which keeps the test
    // framework's own report out of the result.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its copy of the write end before reading, or the read would never see
    // the end of the data.
    close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    // Reads to the end before waiting: a child that filled the pipe while the parent sat in
    // waitpid would block both.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    // Checked after the clean-up so that the descriptors are closed on this path too; there is no
    // child to wait for.
    if (spawned != 0)
        return "spawn failed";
    int status = 0;
    waitpid(child, &status, 0);
    return output;
}

TEST(XmlBridgeTrace, SwitchedOnByALeadingOne)
{
    // The first character decides: "10" and "1x" switch the trace on just as "1" does, while an
    // empty value leaves it off.
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"1", true}, {"10", true}, {"1x", true}, {"0", false}, {"", false}, {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        const std::string output = RunTraceChild(c.value);
        const size_t at = output.find("document ");
        ASSERT_NE(at, std::string::npos) << output;
        // 9 is the length of "document ". For "document -42" at position 0 the line ends at 12, so
        // 12 - 0 - 9 = 3 characters are taken, giving "-42".
        const std::string id = output.substr(at + 9, output.find('\n', at) - at - 9);
        // The four lines must follow each other without a gap, and the differing capitals in the
        // document's name are part of the expected text. The final release reports that the
        // document was freed by itself, as no parser was attached, and gives no count.
        const std::string expected = "  [XML DebugTrace] XmlDocument(" + id + "): New XML Document\n"
                                     "  [XML DebugTrace] XmlDocument(" + id + "): Retain. RetainCount = 2\n"
                                     "  [XML DebugTrace] XMLDocument(" + id + "): Release. RetainCount = 1\n"
                                     "  [XML DebugTrace] XmlDocument(" + id + "): Released by self\n";
        if (c.on)
            EXPECT_NE(output.find(expected), std::string::npos) << output;
        else
            EXPECT_EQ(output.find("[XML DebugTrace]"), std::string::npos) << output;
    }
}

}  // namespace
