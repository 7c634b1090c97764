// Documents, elements and attributes: building, parsing, writing, editing and life time.
#include "XmlTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include <xercesc/dom/DOM.hpp>

using namespace XmlTesting;
using PObj::CUnicodeString;

namespace {

// SaveToString names UTF-16 here, while SaveToFile writes a declaration that names UTF-8, so this
// constant fits only the string form. The line break at its end belongs to the output even when no
// root follows.
const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\" ?>\n";

// The count belongs to the owner document's memory manager, so all wrappers of one document give
// the same number. The element must not be null, because its pointer is followed without a check.
int RetainCount(const XML::CXmlElement& element)
{
    return CVQMemoryManagerForXerces::GetRetainCount(element.GetInterfacePtr()->getOwnerDocument());
}

// The message text of the parse exception raised by loading the text, "" when none was raised.
std::string ParseFailure(const std::string& text, XML::CXmlDocument& document)
{
    // The exception is thrown as a pointer, so the handler owns it: the message is copied into a
    // std::string first, then Delete releases the object. Exceptions of another type pass through
    // to the test.
    try {
        document.LoadFromString(Wide(text));
    } catch (XML::CXmlParseException* e) {
        std::string message = Narrow(e->MessageText());
        e->Delete();
        return message;
    }
    return "";
}

}  // namespace

TEST(XmlDocument, BuildsAndWritesDocuments)
{
    XML::CXmlDocument document;
    EXPECT_TRUE(document.GetRootElement().IsNull());
    // A document without a root still writes its declaration and nothing after it.
    EXPECT_EQ(Narrow(document.SaveToString()), Declaration);

    XML::CXmlElement first = document.SetRootElement(L"root");
    EXPECT_EQ(Narrow(document.SaveToString()), Declaration + "<root/>\n");
    // The document element hangs below the document node, which is not an element, so GetParent
    // answers null although the element is in the tree.
    EXPECT_EQ(first.GetParent().IsNull(), true);

    // A second document element replaces the first.
    XML::CXmlElement second = document.SetRootElement(L"p:other", L"urn:other");
    EXPECT_EQ(Narrow(document.GetRootElement().GetName()), "p:other");
    EXPECT_EQ(Narrow(document.GetRootElement().GetnamespaceURI()), "urn:other");
    EXPECT_TRUE(first.GetParent().IsNull());
    // Only the qualified name and the URI were passed in; the xmlns:p declaration is produced when
    // the element is written.
    EXPECT_EQ(Narrow(second.Getxml()), "<p:other xmlns:p=\"urn:other\"/>");

    // The result is only the content of the instruction, without the surrounding marks, and it
    // needs no document object.
    EXPECT_EQ(Narrow(XML::CXmlDocument::CreateProcessingInstructionString(XML::CXmlDocument::DefaultVersion,
                                                                          XML::CXmlDocument::DefaultEncoding)),
              "version=\"1.0\" encoding=\"UTF-8\"");
}

TEST(XmlDocument, ParsesTextsAndReportsFailures)
{
    // White space after the document element is allowed and does not become part of the root.
    XML::CXmlDocument document = Parse("<a x='1'><b/>text</a>  \n\t\n ");
    EXPECT_EQ(Narrow(document.GetRootElement().Getxml()), "<a x=\"1\"><b/>text</a>");

    // Positions count from 1 and point at or just after the offending part. In the first case the
    // characters 7 and 8 are "</", so 9 is the name that should have been b. In the attribute case
    // 44 follows the second b, and in the entity case 63 follows the reference.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"<a><b></a>", "XML parsing failed:  line 1 character 9.\nexpected end of tag 'b'"},
        {"", "XML parsing failed:  line 1 character 1.\ninvalid document structure"},
        // A warning alone fails the load as well.
        {"<!DOCTYPE a [<!ATTLIST a b CDATA #IMPLIED b CDATA #IMPLIED>]><a/>",
         "XML parsing failed:  line 1 character 44.\nattribute 'b' has already been declared for element 'a'"},
        // External entities are refused.
        {"<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><a>&e;</a>",
         "XML parsing failed:  line 1 character 63.\nunable to open external entity 'file:///etc/hostname'"},
    };
    // Every case gets a new document, so nothing left by one failed parse can influence the next.
    for (const Case& c : cases) {
        XML::CXmlDocument failed;
        EXPECT_EQ(ParseFailure(c.text, failed), c.message) << c.text;
    }

    // The document keeps what the parser built before the failure.
    XML::CXmlDocument partial;
    // The message is ignored on purpose, since only the state left in the document matters here.
    ParseFailure("<a><b/><c>", partial);
    ASSERT_FALSE(partial.GetRootElement().IsNull());
    // The two children are the finished b and the c that was still open when the text ended.
    EXPECT_EQ(partial.GetRootElement().GetChildrenCount(), 2);
}

// Texts that the XML libraries refuse by an exception of their own, and texts built to exhaust the
// parser, fail with the parse exception like any other malformed text.
TEST(XmlDocument, HostileTextsFailWithTheParseException)
{
    auto repeated = [](const std::string& text, int count) {
        std::string out;
        for (int i = 0; i < count; i++)
            out += text;
        return out;
    };
    // The texts are std::wstring with explicit lengths because two of them contain a zero
    // character, which would end an ordinary literal. In the third text "<a>x" takes characters 1
    // to 4, so the zero is character 5 of 10.
    const struct {
        std::wstring text;
        const char* message;  // a part of the message
    } cases[] = {
        {L"<?xml version=\"1.0;\"?><a/>", "version"},
        {L"<?xml version=\"2.0\"?><a/>", "version"},
        {std::wstring(L"<a>x\0y</a>", 10), "character 5"},
        {std::wstring(L"\0<a/>", 5), "character 1"},
        // One large internal entity referenced 20,000 times would expand to 160 million characters.
        {Wide("<!DOCTYPE a [<!ENTITY big '" + std::string(8000, 'x') + "'>]><a>" + repeated("&big;", 20000) + "</a>")
             .Ptr(),
         "entity 'big'"},
        {Wide("<!DOCTYPE a [<!ENTITY big '" + std::string(8000, 'x') + "'>]><a b='" + repeated("&big;", 20000) +
              "'/>")
             .Ptr(),
         "entity 'big'"},
    };
    for (const auto& c : cases) {
        // The trace shows at most 40 characters, which keeps the texts with 20,000 references out
        // of the test output.
        SCOPED_TRACE(Narrow(CUnicodeString(c.text.c_str(), static_cast<int>(c.text.size() < 40 ? c.text.size() : 40))));
        XML::CXmlDocument document;
        // This start value lacks the expected prefix, so a load that raises nothing fails the
        // checks below.
        std::string message = "no exception";
        try {
            // The length is passed along so that an embedded zero reaches the parser instead of
            // cutting the text short.
            document.LoadFromString(CUnicodeString(c.text.data(), static_cast<int>(c.text.size())));
        } catch (XML::CXmlParseException* e) {
            message = Narrow(e->MessageText());
            e->Delete();
        }
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for the prefix.
        EXPECT_EQ(message.rfind("XML parsing failed:", 0), 0u) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    // Small internal entities are still read.
    XML::CXmlDocument small = Parse("<!DOCTYPE a [<!ENTITY e '" + std::string(1024, 'x') + "'>]><a>&e;&e;</a>");
    // The two references stand for 2,048 characters together, against 160 million in the refused
    // texts.
    EXPECT_EQ(Narrow(small.GetRootElement().GetName()), "a");
}

// One HTTP server on the loopback interface that answers a single request with a small document
// and remembers whether anyone asked.
class CLoopbackServer {
public:
    // The port stays 0 and no thread starts unless every call succeeds, which is how a test
    // recognises a failed setup. The address is bound with port 0, so the system picks a free one,
    // and getsockname reads it back.
    CLoopbackServer()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe(stop) != 0)
            return;
        port = ntohs(address.sin_port);
        // The socket already listens at this point, so a connection made before the thread reaches
        // poll waits in the queue.
        server = std::thread([this] { Serve(); });
    }
    // The order matters: the byte in the pipe wakes the thread from poll, join waits until it has
    // finished, and only then are the descriptors it was using closed. After a failed setup there
    // is no thread to wake or join.
    ~CLoopbackServer()
    {
        if (server.joinable()) {
            (void)!write(stop[1], "x", 1);
            server.join();
        }
        close(listener);
        close(stop[0]);
        close(stop[1]);
    }
    int Port() const { return port; }
    bool Contacted() const { return contacted; }

private:
    // Waits up to 20 seconds for a connection or for the destructor's byte. Only the listener's
    // state is examined afterwards, so a connection that is pending at the same moment as the stop
    // byte is still accepted and recorded.
    void Serve()
    {
        pollfd fds[2] = {{listener, POLLIN, 0}, {stop[0], POLLIN, 0}};
        if (poll(fds, 2, 20000) <= 0 || !(fds[0].revents & POLLIN))
            return;
        const int peer = accept(listener, nullptr, nullptr);
        // Set on the connection itself, before any request is read or answered. A loader that
        // received the reply can therefore not return while the flag is still false.
        contacted = true;
        char request[4096];
        (void)!read(peer, request, sizeof request);
        // The reply is a well-formed document whose 4 bytes match Content-Length. The write below
        // sends one byte less than the array's size to leave out the terminating zero.
        const char reply[] = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 4\r\n\r\n<a/>";
        (void)!write(peer, reply, sizeof reply - 1);
        close(peer);
    }

    int listener = -1;
    // Element 0 is the read end watched by Serve, element 1 the write end used by the destructor.
    int stop[2] = {-1, -1};
    int port = 0;
    // Atomic because the server thread writes it while the test thread reads it.
    std::atomic<bool> contacted{false};
    std::thread server;
};

// A file name is a local path or file URL as the parser sees it: white space before an address of
// the network does not make it local, and nothing is fetched.
TEST(XmlDocument, LoadFromFileNeverReachesTheNetwork)
{
    CLoopbackServer server;
    // Without a running server the final check would hold whatever the loader did, so the test
    // stops here.
    ASSERT_NE(server.Port(), 0);
    const std::string address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/doc.xml";
    for (const std::string& name : {address, " " + address, "\t" + address, "\n \t" + address}) {
        SCOPED_TRACE(name);
        XML::CXmlDocument document;
        bool refused = false;
        try {
            document.LoadFromFile(Wide(name));
        } catch (XML::CXmlParseException* e) {
            refused = true;
            e->Delete();
        }
        EXPECT_TRUE(refused);
        // The reply would have supplied a root element, so a null root shows that no document was
        // taken in.
        EXPECT_TRUE(document.GetRootElement().IsNull());
    }
    EXPECT_FALSE(server.Contacted());
}

// Writing a deep document keeps its text in proportion to its size: the pretty printing that shallow
// documents get would grow with the square of the depth. Documents deeper than the writer can take
// fail to load.
TEST(XmlDocument, DeepDocumentsAreWrittenInProportionToTheirSize)
{
    // The text has 7 characters for each level and one for the x: depth 3 gives
    // "<e><e><e>x</e></e></e>", 22 characters.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; i++)
            text += "<e>";
        text += "x";
        for (int i = 0; i < depth; i++)
            text += "</e>";
        return text;
    };
    // Indentation is expected at depth 100 and no longer at 257; 2048 is the deepest nesting that
    // loads.
    const struct {
        int depth;
        bool indented;
    } cases[] = {{3, true}, {100, true}, {257, false}, {2048, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        const std::string text = nested(c.depth);
        XML::CXmlDocument document = Parse(text);
        const std::string written = Narrow(document.SaveToString());
        // At depth 2048 the text has 14,337 characters, so the limit is 28,774. Two blanks per
        // level would add over four million characters for the opening tags alone. The indented
        // cases get the factor 40 because their white space is expected.
        EXPECT_LT(written.size(), text.size() * (c.indented ? 40 : 2) + 100);
        EXPECT_NE(written.find(c.indented ? "\n  <e>" : "<e><e>"), std::string::npos);
        // What was written reads back as the same elements and text (indentation aside).
        auto withoutWhiteSpace = [](std::string xml) {
            // Neither the tags nor the text x contain blanks, so removing them all takes away
            // nothing but indentation.
            xml.erase(std::remove_if(xml.begin(), xml.end(), [](char ch) { return ch == ' ' || ch == '\n'; }),
                      xml.end());
            return xml;
        };
        XML::CXmlDocument again = Parse(written);
        // Getxml of the root leaves out the declaration, which makes the result comparable with
        // the original text.
        EXPECT_EQ(withoutWhiteSpace(Narrow(again.GetRootElement().Getxml())), text);
    }
    // 2049 is the first depth beyond the limit, and 100,000 checks that far deeper texts end with
    // the same message.
    for (int depth : {2049, 100000}) {
        SCOPED_TRACE(depth);
        XML::CXmlDocument document;
        EXPECT_NE(ParseFailure(nested(depth), document).find("nested deeper than 2048 levels"), std::string::npos);
    }
}

using XmlFile = XmlTesting::TempFolderTest;

TEST_F(XmlFile, SavesAndLoadsFiles)
{
    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(L"settings");
    root.AppendChild(L"value").SetText(L"\u00e9t\u00e9 \U0001F600");
    const CUnicodeString path = PathOf("settings.xml");
    EXPECT_FALSE(document.SaveToFile(path));  // false: no error
    // The bytes are compared exactly, including the empty lines that pretty printing puts around a
    // child of the root.
    EXPECT_EQ(ReadBytes(folder / "settings.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<settings>\n\n"
              "  <value>\u00e9t\u00e9 \U0001F600</value>\n\n</settings>\n");

    XML::CXmlDocument loaded;
    loaded.LoadFromFile(path);
    // The written file has line breaks before the value element; GetFirstChild passes over that
    // text and returns the element.
    EXPECT_EQ(Narrow(loaded.GetRootElement().GetFirstChild().GetText(L"")), "\u00e9t\u00e9 \U0001F600");

    // A file that cannot be written is an internal error; the answer is true (an error).
    PObj::TInternalErrorPolicy previous = PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn);
    // Starts as false, so the check further down passes only if SaveToFile really returned and
    // answered true. The former policy is restored before that check, so it is back in place
    // whatever the outcome.
    bool failed = false;
    EXPECT_EQ(ErrorLine(Tools, [&] { failed = document.SaveToFile(PathOf("missing/settings.xml")); }), 724);
    PObj::SetInternalErrorPolicy(previous);
    EXPECT_TRUE(failed);

    XML::CXmlDocument broken;
    WriteBytes(folder / "broken.xml", "<a>");
    // The macro expects a type, but the exception arrives as a pointer that has to be deleted. The
    // inner handler inspects it, releases it and throws an int in its place, so the int proves
    // that the handler ran.
    EXPECT_THROW(
        {
            try {
                broken.LoadFromFile(PathOf("broken.xml"));
            } catch (XML::CXmlParseException* e) {
                // For a file the message puts the file's name before the line number; for a string
                // there is none.
                EXPECT_NE(Narrow(e->MessageText()).find("broken.xml line 1"), std::string::npos);
                e->Delete();
                throw 1;
            }
        },
        int);
}

TEST(XmlElement, EditsAttributes)
{
    XML::CXmlDocument document = Parse("<a x='1' y='2'/>");
    XML::CXmlElement a = document.GetRootElement();
    EXPECT_EQ(a.GetAttributesCount(), 2);
    XML::CXmlAttribute x = a.GetAttribute(L"x");
    EXPECT_EQ(Narrow(x.GetName()), "x");
    EXPECT_EQ(Narrow(x.GetText()), "1");
    // The wrapper refers to the attribute inside the element, so the new text appears in the
    // element's output below.
    x.SetText(L"one");
    a.SetAttribute(L"z", L"\"3\"");
    // Index 1 is y, since the attributes now stand as x, y, z. Removing a name that does not
    // exist, as in the next line, changes nothing.
    a.SetAttribute(1, L"two");
    a.RemoveAttribute(L"missing");
    EXPECT_TRUE(a.GetAttribute(L"missing").IsNull());
    EXPECT_EQ(Narrow(a.Getxml()), "<a x=\"one\" y=\"two\" z=\"&quot;3&quot;\"/>");
    a.RemoveAttribute(L"y");
    // With y gone, z moves from index 2 to index 1, so indexes must not be kept across a removal.
    EXPECT_EQ(Narrow(a.GetAttribute(1).GetName()), "z");

    // Two attributes remain, so the valid indexes are 0 and 1 and the count itself is already out
    // of range.
    EXPECT_EQ(ErrorLine(Tools, [&] { a.GetAttribute(a.GetAttributesCount()); }), 423);
    XML::CXmlElement empty;
    EXPECT_EQ(ErrorLine(Tools, [&] { empty.GetAttribute(L"x"); }), 431);
    EXPECT_EQ(ErrorLine(Tools, [&] { XML::CXmlAttribute().GetText(); }), 169);
}

TEST(XmlElement, InsertsMovesAndRemovesElements)
{
    XML::CXmlDocument document = Parse("<r>t<a/><b/></r>");
    XML::CXmlElement r = document.GetRootElement();
    // Both calls look at elements only: the text t before a is skipped.
    XML::CXmlElement a = r.GetFirstChild(), b = r.GetLastChild();
    EXPECT_EQ(Narrow(a.GetName()), "a");
    EXPECT_EQ(Narrow(b.GetName()), "b");

    // New elements belong to the document but have no place in it until inserted. InsertFirst puts
    // this one before the text t as well, not merely before the first element.
    r.InsertFirst(document.CreateElementNS(L"first", L""));
    b.InsertNext(document.CreateElementNS(L"last", L""));
    a.InsertPrev(document.CreateElementNS(L"beforeA", L""));
    r.AppendText(L"end");
    EXPECT_EQ(Narrow(r.Getxml()), "<r><first/>t<beforeA/><a/><b/><last/>end</r>");

    // An element of another document is imported; the original stays.
    XML::CXmlDocument other = Parse("<o><c k='v'><d/></c></o>");
    XML::CXmlElement c = other.GetRootElement().GetFirstChild();
    // The returned wrapper stands for the imported copy; c still refers to the element in the
    // other document, so later edits must go through the result.
    XML::CXmlElement copy = r.InsertLast(c);
    EXPECT_NE(copy.GetInterfacePtr(), c.GetInterfacePtr());
    EXPECT_EQ(copy.GetInterfacePtr()->getOwnerDocument(), document.GetRootElement().GetInterfacePtr()->getOwnerDocument());
    EXPECT_EQ(Narrow(other.GetRootElement().Getxml()), "<o><c k=\"v\"><d/></c></o>");
    EXPECT_EQ(Narrow(copy.Getxml()), "<c k=\"v\"><d/></c>");

    // An element already in the tree moves.
    r.InsertLast(a);
    // The element a has left its place between beforeA and b and occurs once, at the end.
    EXPECT_EQ(Narrow(r.Getxml()), "<r><first/>t<beforeA/><b/><last/>end<c k=\"v\"><d/></c><a/></r>");

    // Detaching takes b out of the tree, but the wrapper and its element stay usable.
    b.DetachFromParent();
    EXPECT_TRUE(b.GetParent().IsNull());
    EXPECT_EQ(Narrow(b.Getxml()), "<b/>");
    // Text goes too, not only the elements: "t" and "end" are removed with the rest.
    r.RemoveAllChildren();
    EXPECT_EQ(Narrow(r.Getxml()), "<r/>");

    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { r.InsertPrev(a); }));  // beside the document element
    XML::CXmlElement empty;
    EXPECT_EQ(ErrorLine(Tools, [&] { r.InsertLast(empty); }), 295);
    EXPECT_EQ(ErrorLine(Tools, [&] { empty.AppendChild(L"x"); }), 266);
    // b was detached above and has no parent, so there is no place beside it.
    EXPECT_EQ(ErrorLine(Tools, [&] { b.InsertNext(a); }), 325);
}

TEST(XmlElement, WrappersKeepTheDocumentAlive)
{
    XML::CXmlElement kept;
    {
        XML::CXmlDocument document = Parse("<a><b/></a>");
        kept = document.GetRootElement().GetFirstChild();
        // The document and kept count one each. The temporary wrapper of the root was released at
        // the end of the previous statement.
        EXPECT_EQ(RetainCount(kept), 2);
        XML::CXmlElement copy = kept;
        EXPECT_EQ(RetainCount(kept), 3);
        copy = kept;  // the same document: no change
        EXPECT_EQ(RetainCount(kept), 3);
    }
    // Leaving the block released document and copy, taking the count from 3 to 1. The last wrapper
    // alone keeps the whole tree, which is why the parent can still be read.
    EXPECT_EQ(RetainCount(kept), 1);
    EXPECT_EQ(Narrow(kept.GetParent().GetName()), "a");
    XML::CXmlDocument again = kept.GetDocument();
    // The document object obtained from an element counts as a holder like any other wrapper.
    EXPECT_EQ(RetainCount(kept), 2);
}
