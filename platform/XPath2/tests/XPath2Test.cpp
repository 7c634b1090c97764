// The XPath 2 implementation: expressions against a small document, results in document order,
// errors, namespace resolvers and the parser's refusal of external resources.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "XPath2/XPath2.h"

// Runs XPath 2 expressions through the Xerces DOM interfaces and compares the outcome as short
// strings. A global environment starts the platform before the first test and stops it after the
// last. XPath2Test parses the Sample document anew for each test; Evaluate runs an expression
// against it, and Select and First flatten the result to text for the tables of cases.
// XPath2ParserTest writes its inputs to a temporary folder or builds them in memory, then looks at
// what the parser reported to CErrorCounter.
XERCES_CPP_NAMESPACE_USE

namespace {

// A null pointer gives an empty string, so DOM getters can be passed in directly. Each UTF-16 unit
// outside ASCII becomes one '?'.
std::string Narrow(const XMLCh* text)
{
    std::string out;
    for (; text && *text; text++)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// Widens char by char without decoding UTF-8, so expressions and documents in the tests have to
// stay ASCII.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// The platform has to be initialized before the DOM registry or a parser is used. A global
// environment spans all tests, so fixtures needn't do it themselves.
class CXercesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { XPath2::CPlatformUtils::Initialize(); }
    void TearDown() override { XPath2::CPlatformUtils::Terminate(); }
};
// Registration happens while static objects are initialized, before the tests run. GoogleTest
// takes ownership of the environment, so it must not be deleted here.
const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new CXercesEnvironment);

// Asking the registry by feature also tests that the XPath 2 implementation is registered. The
// returned object is shared and is not released by callers.
DOMImplementation* Implementation()
{
    return DOMImplementationRegistry::getDOMImplementation(XPath2::gXPath2Feature);
}

// Counts the parser's reports.
class CErrorCounter : public DOMErrorHandler {
public:
    // Returning true asks the parser to carry on after a report. Reports of any severity are
    // counted, so a count of 0 means the parse was silent, and lastMessage holds only the latest
    // one.
    bool handleError(const DOMError& error) override
    {
        count++;
        lastMessage = Narrow(error.getMessage());
        return true;
    }
    int count = 0;
    std::string lastMessage;
};

// A parser of the XPath 2 implementation with its last document; the parser owns the document.
class CParsed {
public:
    // The parser is a DOM object and has to be freed with release() rather than delete, hence the
    // custom deleter.
    CParsed()
        : parser(Implementation()->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr),
                 [](DOMLSParser* p) { p->release(); })
    {
        parser->getDomConfig()->setParameter(XMLUni::fgDOMNamespaces, true);
        // The parser keeps the address of errors, so a CParsed must stay where it was constructed.
        parser->getDomConfig()->setParameter(XMLUni::fgDOMErrorHandler, &errors);
    }
    // The text and the input both stay alive until parse returns, and the input is then released
    // at once. The returned document must not be released by the caller or used after the CParsed
    // is gone.
    DOMDocument* FromText(const std::string& xml)
    {
        DOMLSInput* input = Implementation()->createLSInput();
        const std::u16string text = Wide(xml);
        input->setStringData(text.c_str());
        DOMDocument* document = parser->parse(input);
        input->release();
        return document;
    }
    DOMDocument* FromFile(const std::string& path) { return parser->parseURI(path.c_str()); }

    // Declared before the parser and therefore destroyed after it, so the handler outlives the
    // parser that points to it.
    CErrorCounter errors;

private:
    std::unique_ptr<DOMLSParser, void (*)(DOMLSParser*)> parser;
};

// "a1" for an element a with id 1, "@name" for an attribute, "'text'" for text, "#comment", "?pi".
std::string Describe(const DOMNode* node)
{
    switch (node->getNodeType()) {
    case DOMNode::ELEMENT_NODE:
        // The qualified name is used, so p:item with id 4 gives "p:item4". An element without an
        // id gives just its name, since getAttribute returns an empty string for a missing
        // attribute.
        return Narrow(node->getNodeName()) + Narrow(static_cast<const DOMElement*>(node)->getAttribute(u"id"));
    case DOMNode::ATTRIBUTE_NODE:
        return "@" + Narrow(node->getNodeName());
    case DOMNode::TEXT_NODE:
        return "'" + Narrow(node->getNodeValue()) + "'";
    case DOMNode::COMMENT_NODE:
        return "#comment";
    case DOMNode::PROCESSING_INSTRUCTION_NODE:
        return "?" + Narrow(node->getNodeName());
    case DOMNode::DOCUMENT_NODE:
        return "/";
    default:
        return "?";
    }
}

// The whole small document is on one line so that no white-space text stands between elements.
const char* const Sample =
    "<root xmlns:p='urn:p' xmlns:q='urn:q' id='0'>"
    "<a id='1' name='first'>one</a>"
    "<b id='2'/>"
    "<a id='3' name='it&apos;s &quot;quoted&quot;'>three<c id='9'/>tail</a>"
    "<p:item id='4'/><q:item id='5'/>"
    "<!-- note --><?pi data?>"
    "<num id='6' v='12'/><num id='7' v='7'/><num id='8' v='x'/>"
    "</root>";

class XPath2Test : public ::testing::Test {
protected:
    // A fatal assertion here keeps GoogleTest from running the test body, so the tests may use
    // document and root unchecked.
    void SetUp() override
    {
        document = parsed.FromText(Sample);
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(parsed.errors.count, 0);
        root = document->getDocumentElement();
    }

    // The caller has to release the result. Without a resolver, one is made from the document
    // element, so the prefixes p and q of the sample resolve. A resolver that is passed in stays
    // with the caller.
    DOMXPathResult* Evaluate(const std::string& expression, const DOMNode* context, DOMXPathResult::ResultType type,
                             DOMXPathNSResolver* resolver = nullptr)
    {
        std::unique_ptr<DOMXPathNSResolver, void (*)(DOMXPathNSResolver*)> own(
            resolver ? nullptr : document->createNSResolver(root), [](DOMXPathNSResolver* r) {
                if (r)
                    r->release();
            });
        const std::u16string text = Wide(expression);
        // Smart pointers release the resolver and the expression even when createExpression or
        // evaluate throws, which the error tests provoke on purpose.
        std::unique_ptr<DOMXPathExpression, void (*)(DOMXPathExpression*)> expr(
            document->createExpression(text.c_str(), resolver ? resolver : own.get()),
            [](DOMXPathExpression* e) { e->release(); });
        // The expression and its resolver are released on return while the result lives on, so
        // callers read it after its expression is gone.
        DOMXPathResult* result = expr->evaluate(context, type, nullptr);
        return result;
    }

    // The selected nodes, described and joined by blanks.
    std::string Select(const std::string& expression, const DOMNode* context, DOMXPathNSResolver* resolver = nullptr)
    {
        DOMXPathResult* result = Evaluate(expression, context, DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE, resolver);
        std::string out;
        for (XMLSize_t i = 0; i < result->getSnapshotLength(); i++) {
            // snapshotItem moves the result to position i, and getNodeValue then reads that
            // position. Without this call the loop would not advance.
            result->snapshotItem(i);
            out += (i ? " " : "") + Describe(result->getNodeValue());
        }
        result->release();
        return out;
    }

    // The string value of the first item, or "()" when there is none.
    std::string First(const std::string& expression, const DOMNode* context)
    {
        DOMXPathResult* result = Evaluate(expression, context, DOMXPathResult::FIRST_RESULT_TYPE);
        const bool node = result->isNode();
        std::string out = node ? Describe(result->getNodeValue()) : "()";
        if (!node) {
            // For an empty result getStringValue throws, and the "()" set above stays. Evaluate is
            // called outside the try block, so errors of the expression itself still reach the
            // test.
            try {
                out = Narrow(result->getStringValue());
            } catch (const XPath2::CXPath2Exception&) {
            }
        }
        result->release();
        return out;
    }

    // Finds the context node for a case. The node belongs to the document, so it stays valid after
    // the result is released.
    DOMNode* Node(const std::string& expression)
    {
        DOMXPathResult* result = Evaluate(expression, root, DOMXPathResult::FIRST_RESULT_TYPE);
        DOMNode* node = result->getNodeValue();
        result->release();
        return node;
    }

    CParsed parsed;
    DOMDocument* document = nullptr;
    DOMElement* root = nullptr;
};

// One row of a table: context is evaluated first with Node, then expression runs from the node it
// found.
struct CSelection {
    const char* context;  // an expression from the document element
    const char* expression;
    const char* expected;
};

TEST_F(XPath2Test, SelectsNodesInDocumentOrder)
{
    // Several rows depend on the order of nodes. Positions on a reverse axis count from the
    // nearest node, so preceding-sibling::*[1] is b2, yet the whole axis comes out as "a1 b2". The
    // comma keeps the order as written, "b2 a1 a3", while the path (b, a)/. sorts into "a1 b2 a3".
    // In the row with two predicates on odd ids, position() counts what the first one left: 1, 3,
    // 5 and 7 shrink to a1 and a3.
    const CSelection cases[] = {
        // names, wildcards and prefixes
        {".", "a", "a1 a3"},
        {".", "*", "a1 b2 a3 p:item4 q:item5 num6 num7 num8"},
        {".", "p:item", "p:item4"},
        {".", "p:*", "p:item4"},
        {".", "*:item", "p:item4 q:item5"},
        {".", "child::*[local-name()='item']", "p:item4 q:item5"},
        {".", "child::a", "a1 a3"},
        {".", "child::node()", "a1 b2 a3 p:item4 q:item5 #comment ?pi num6 num7 num8"},
        {".", "comment() | processing-instruction()", "#comment ?pi"},
        {"a[2]", "text()", "'three' 'tail'"},
        {"a[2]", "node()", "'three' c9 'tail'"},
        // axes
        {"a[1]", "self::a", "a1"},
        {"a[1]", "self::b", ""},
        {"a[1]", "parent::*", "root0"},
        {"a[1]", "..", "root0"},
        {"a[1]", "@id", "@id"},
        {"a[1]", "attribute::*", "@id @name"},
        {".", "descendant::*[@id > 5]", "c9 num6 num7 num8"},
        {"a[2]", "descendant-or-self::*", "a3 c9"},
        {"b", "following-sibling::*", "a3 p:item4 q:item5 num6 num7 num8"},
        {"a[2]", "preceding-sibling::*", "a1 b2"},
        {"a[2]", "preceding-sibling::*[1]", "b2"},
        {"a[2]", "preceding-sibling::*[last()]", "a1"},
        {"b", "following-sibling::*[1]", "a3"},
        {"a[2]/c", "ancestor::*", "root0 a3"},
        {"a[2]/c", "ancestor-or-self::*[1]", "c9"},
        {"b", "following::*[2]", "c9"},
        {"b", "preceding::node()", "a1 'one'"},
        // paths, predicates, literals
        {".", "a[2]", "a3"},
        {".", "a[last()]", "a3"},
        {".", "*[position() > 6]", "num7 num8"},
        {".", "a[@name = \"it's \"\"quoted\"\"\"]", "a3"},
        {".", "a[@name = 'it''s \"quoted\"']", "a3"},
        {".", "a[@name != 'first']", "a3"},
        {".", "//c", "c9"},
        {".", "/root/a/c", "c9"},
        {".", "//a[c]", "a3"},
        {".", "/", "/"},
        {".", "(b, a)", "b2 a1 a3"},
        {".", "(b, a)/.", "a1 b2 a3"},
        {".", "a | b", "a1 b2 a3"},
        {".", "* except a", "b2 p:item4 q:item5 num6 num7 num8"},
        {".", "a intersect *[@name]", "a1 a3"},
        {".", "num[@v castable as xs:integer][xs:integer(@v) > 10]", "num6"},
        {".", "num[@v = '7']", "num7"},
        {".", "num[@v castable as xs:double][(@v cast as xs:double?) lt 10]", "num7"},
        {".", "*[not(@id mod 2 = 0)][position() = 1 to 2]", "a1 a3"},
        {".", "a[contains(., 'hre') and starts-with(@name, 'it')]", "a3"},
        {".", "(: a comment :) a[1]", "a1"},
    };
    // The try block stands inside the loop, so an expression that throws is recorded as one
    // failure and the remaining rows still run.
    for (const CSelection& c : cases) {
        SCOPED_TRACE(std::string(c.context) + " : " + c.expression);
        try {
            DOMNode* context = Node(c.context);
            ASSERT_NE(context, nullptr);
            EXPECT_EQ(Select(c.expression, context), c.expected);
        } catch (const XPath2::CXPath2Exception& e) {
            ADD_FAILURE() << Narrow(e.getMessage());
        }
    }
}

// A path that begins with "//" goes on like the same path written with the full step.
TEST_F(XPath2Test, PathsFromTheRootDescendantsContinue)
{
    // The row with count( leaves expected empty because the loop checks it separately against "1".
    const struct {
        const char* abbreviated;
        const char* expected;
    } cases[] = {
        {"//a/c", "c9"},
        {"//a//c", "c9"},
        {"//root//a[c]/c", "c9"},
        {"//a[c]/c", "c9"},
        {"//*[@id = 3]/c/@id", "@id"},
        {"//a/@name", "@name @name"},
        {"//num[@v = '7']/following-sibling::*", "num8"},
        {"//a/text()", "'one' 'three' 'tail'"},
        {"//a/..", "root0"},
        {"count(//a/c)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.abbreviated);
        std::string full = c.abbreviated;
        // Rewrites the abbreviation into the step it stands for: "//a/c" becomes
        // "/descendant-or-self::node()/a/c". The inserted text holds no double slash itself, so
        // searching on from at + 1 finds only the remaining abbreviations.
        for (size_t at = full.find("//"); at != std::string::npos; at = full.find("//", at + 1))
            full.replace(at, 2, "/descendant-or-self::node()/");
        try {
            // A count is a number, and asking for a node snapshot of it would be a type error, so
            // it goes through First instead of Select.
            if (std::string(c.abbreviated).rfind("count(", 0) == 0) {
                EXPECT_EQ(First(c.abbreviated, root), "1");
                EXPECT_EQ(First(full, root), "1");
                continue;
            }
            EXPECT_EQ(Select(c.abbreviated, root), c.expected);
            EXPECT_EQ(Select(full, root), c.expected);
        } catch (const XPath2::CXPath2Exception& e) {
            ADD_FAILURE() << Narrow(e.getMessage());
        }
    }
}

// Nesting deeper than the parser allows is a syntax error that says so, whatever nests: parentheses,
// predicates, arguments or long chains of operators and steps. A long list is fine.
TEST_F(XPath2Test, DeepNestingIsASyntaxError)
{
    auto repeated = [](const std::string& text, int count) {
        std::string out;
        for (int i = 0; i < count; i++)
            out += text;
        return out;
    };
    // The rows check both sides: 100 nested parentheses or additions pass, 1500 parentheses don't.
    // The row with 100000 unclosed parentheses has to be refused for its depth, not for the
    // missing ends. Items of a list don't nest, so 20001 of them are accepted, and so is a run of
    // 100000 minus signs.
    const struct {
        std::string expression;
        bool accepted;
    } cases[] = {
        {repeated("(", 100) + "1" + repeated(")", 100), true},
        {repeated("(", 1500) + "1" + repeated(")", 1500), false},
        {repeated("(", 100000), false},
        {"a" + repeated("[a", 1500) + repeated("]", 1500), false},
        {repeated("count(", 1500) + "a" + repeated(")", 1500), false},
        {"1" + repeated(", 1", 20000), true},
        {"1" + repeated(" + 1", 100), true},
        {"1" + repeated(" + 1", 100000), false},
        {"a" + repeated("/a", 100000), false},
        {"a" + repeated(" or a", 100000), false},
        {repeated("-", 100000) + "1", true},
    };
    for (const auto& c : cases) {
        // Only the first 20 characters and the length go into the trace, since some expressions
        // have several hundred thousand characters.
        SCOPED_TRACE(c.expression.substr(0, 20) + "... (" + std::to_string(c.expression.size()) + " characters)");
        try {
            DOMXPathResult* result = Evaluate(c.expression, root, DOMXPathResult::FIRST_RESULT_TYPE);
            result->release();
            // Reached only when nothing was thrown, so it fails for a row that should have been
            // refused.
            EXPECT_TRUE(c.accepted);
        } catch (const XPath2::CXPath2Exception& e) {
            EXPECT_FALSE(c.accepted) << Narrow(e.getMessage());
            EXPECT_EQ(e.Kind(), XPath2::CXPath2Exception::SyntaxError);
            // Kind alone would not be enough: an unclosed parenthesis is a syntax error as well.
            // The wording proves that the depth limit was what stopped the parser.
            EXPECT_NE(Narrow(e.getMessage()).find("nested too deeply"), std::string::npos) << Narrow(e.getMessage());
        }
    }
}

TEST_F(XPath2Test, FirstResultGivesTheFirstItem)
{
    // The results also pin down how numbers are written: 1e7 reaches the limit for exponents and
    // gives "1.0E7", while 2.50 and 12.50 lose the trailing zero. The first item is the first in
    // document order, so preceding-sibling::* from a3 gives a1 and not its neighbour b2.
    // string-length(a[2]) is 9 because "three" and "tail" are joined across the empty c.
    const CSelection cases[] = {
        {".", "*", "a1"},
        {"a[2]", "preceding-sibling::*", "a1"},
        {".", "missing", "()"},
        {".", "count(a)", "2"},
        {".", "xs:integer(num[1]/@v) * 2", "24"},
        {".", "1 div 2", "0.5"},
        {".", "xs:double('1e7')", "1.0E7"},
        {".", "xs:double('0.25') + 1", "1.25"},
        {".", "-xs:decimal('2.50')", "-2.5"},
        {".", "7 idiv 2, 7 mod 2", "3"},
        {".", "local-name(p:item)", "item"},
        {".", "name(p:item)", "p:item"},
        {".", "namespace-uri(q:item)", "urn:q"},
        {".", "string(a[1]/@name)", "first"},
        {".", "concat('a', 1, 'b')", "a1b"},
        {".", "'it''s'", "it's"},
        {".", "\"say \"\"hi\"\"\"", "say \"hi\""},
        {".", "a[1] = 'one'", "true"},
        {".", "num/@v = 7", "true"},
        {".", "normalize-space('  x   y ')", "x y"},
        {".", "substring('abcdef', 2, 3)", "bcd"},
        {".", "string-length(a[2])", "9"},
        {".", "xs:boolean('1') and empty(missing) and exists(a)", "true"},
        {".", "number('x')", "NaN"},
        {".", "xs:string(12.50)", "12.5"},
        {".", "string(a[2])", "threetail"},
        {".", "ends-with(@id, '0') or false()", "true"},
    };
    for (const CSelection& c : cases) {
        SCOPED_TRACE(c.expression);
        try {
            EXPECT_EQ(First(c.expression, Node(c.context)), c.expected);
        } catch (const XPath2::CXPath2Exception& e) {
            ADD_FAILURE() << Narrow(e.getMessage());
        }
    }
}

TEST_F(XPath2Test, ReportsSyntaxTypeAndEvaluationErrors)
{
    using K = XPath2::CXPath2Exception;
    // The type of result is part of a case: count(a) is a valid expression and fails only because
    // a node snapshot is requested, and a fails under ANY_TYPE. num[@v = 7] fails because the last
    // num has v='x', which can't be read as a number, whereas xs:byte('300') is a number outside
    // the range of its type. The last row goes one past the largest 64-bit integer.
    const struct {
        const char* expression;
        K::TKind kind;
        const char* code;
        DOMXPathResult::ResultType type;
    } cases[] = {
        {"a[", K::SyntaxError, "XPST0003", DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE},
        {"a[1", K::SyntaxError, "XPST0003", DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE},
        {"'open", K::SyntaxError, "XPST0003", DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE},
        {"a b", K::SyntaxError, "XPST0003", DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE},
        {"", K::SyntaxError, "XPST0003", DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE},
        {"unknown(1)", K::SyntaxError, "XPST0017", DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE},
        {"count()", K::SyntaxError, "XPST0017", DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE},
        {"x:a", K::SyntaxError, "XPST0081", DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE},
        {"$v", K::SyntaxError, "XPST0008", DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE},
        {"for $x in a return $x", K::SyntaxError, "XPST0003", DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE},
        {"namespace::*", K::SyntaxError, "XPST0010", DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE},
        {"@v cast as xs:date", K::SyntaxError, "XPST0051", DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE},
        {"count(a)", K::TypeError, "XPTY0004", DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE},
        {"'a' + 1", K::TypeError, "XPTY0004", DOMXPathResult::FIRST_RESULT_TYPE},
        {"'a' = 1", K::TypeError, "XPTY0004", DOMXPathResult::FIRST_RESULT_TYPE},
        {"a eq 'one'", K::TypeError, "XPTY0004", DOMXPathResult::FIRST_RESULT_TYPE},
        {"a/string()/b", K::TypeError, "XPTY0019", DOMXPathResult::FIRST_RESULT_TYPE},
        {"*[(1, 2)]", K::TypeError, "FORG0006", DOMXPathResult::FIRST_RESULT_TYPE},
        {"a", K::TypeError, "XPTY0004", DOMXPathResult::ANY_TYPE},
        {"xs:integer('abc')", K::EvaluationError, "FORG0001", DOMXPathResult::FIRST_RESULT_TYPE},
        {"num[xs:integer(@v) > 1]", K::EvaluationError, "FORG0001", DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE},
        {"num[@v = 7]", K::EvaluationError, "FORG0001", DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE},
        {"xs:byte('300')", K::EvaluationError, "FORG0001", DOMXPathResult::FIRST_RESULT_TYPE},
        {"1 div 0", K::EvaluationError, "FOAR0001", DOMXPathResult::FIRST_RESULT_TYPE},
        {"9223372036854775807 + 1", K::EvaluationError, "FOAR0002", DOMXPathResult::FIRST_RESULT_TYPE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        try {
            DOMXPathResult* result = Evaluate(c.expression, root, c.type);
            result->release();
            ADD_FAILURE() << "no exception";
        } catch (const XPath2::CXPath2Exception& e) {
            EXPECT_EQ(e.Kind(), c.kind);
            EXPECT_STREQ(e.Code(), c.code);
            // rfind with start position 0 can match only at the beginning, so this tests that the
            // message opens with the code in brackets, as the exception constructor builds it.
            EXPECT_EQ(Narrow(e.getMessage()).rfind(std::string("[") + c.code + "] ", 0), 0u) << Narrow(e.getMessage());
        }
    }
}

// A null context is allowed as long as the expression never looks at it. A name test does, and the
// error is expected from the evaluation rather than a crash.
TEST_F(XPath2Test, ContextFreeExpressionsNeedNoContextNode)
{
    EXPECT_EQ(First("1 + 2", nullptr), "3");
    try {
        Evaluate("a", nullptr, DOMXPathResult::FIRST_RESULT_TYPE)->release();
        ADD_FAILURE() << "no exception";
    } catch (const XPath2::CXPath2Exception& e) {
        EXPECT_STREQ(e.Code(), "XPDY0002");
    }
}

// Covers the three sources of a prefix: declarations on the node given to createNSResolver, added
// bindings, and bindings that replace a declared prefix.
TEST_F(XPath2Test, ResolverBindingsAddToAndOverrideTheDocumentPrefixes)
{
    DOMXPathNSResolver* resolver = document->createNSResolver(root);
    EXPECT_EQ(Narrow(resolver->lookupNamespaceURI(u"p")), "urn:p");
    resolver->addNamespaceBinding(u"x", u"urn:q");
    EXPECT_EQ(Select("x:item", root, resolver), "q:item5");
    // The sample binds p to urn:p. After this call the same expression finds the other item, so an
    // added binding wins over the document.
    resolver->addNamespaceBinding(u"p", u"urn:q");
    EXPECT_EQ(Select("p:item", root, resolver), "q:item5");
    // Three prefixes lead to urn:q at this point: x, the rebound p and the document's own q. The
    // one added first is expected.
    EXPECT_EQ(Narrow(resolver->lookupPrefix(u"urn:q")), "x");
    resolver->release();

    // Made from no node, this resolver knows none of the document's prefixes, so p:item has to
    // fail.
    DOMXPathNSResolver* unbound = document->createNSResolver(nullptr);
    EXPECT_THROW(Select("p:item", root, unbound), XPath2::CXPath2Exception);
    // The type name in the next expression uses xs, so it is bound explicitly. Of the values 12, 7
    // and x only the first two can be cast.
    unbound->addNamespaceBinding(u"xs", u"http://www.w3.org/2001/XMLSchema");
    EXPECT_EQ(Select("num[@v castable as xs:int]", root, unbound), "num6 num7");
    unbound->release();
}

// An expression is created once and evaluated against different context nodes, and a result object
// can be handed back for reuse.
TEST_F(XPath2Test, ExpressionsAreReusableAndTheDocumentEvaluatesDirectly)
{
    DOMXPathExpression* expr = document->createExpression(u"following-sibling::*[1]", nullptr);
    DOMXPathResult* result = expr->evaluate(Node("a[1]"), DOMXPathResult::FIRST_RESULT_TYPE, nullptr);
    EXPECT_EQ(Describe(result->getNodeValue()), "b2");
    // Passing the earlier result makes evaluate refill it and return the same object. Its old
    // content is gone, and because result and reused are one object it is released only once.
    DOMXPathResult* reused = expr->evaluate(Node("b"), DOMXPathResult::FIRST_RESULT_TYPE, result);
    EXPECT_EQ(reused, result);
    EXPECT_EQ(Describe(reused->getNodeValue()), "a3");
    // Snapshot access is refused on a result that was requested as a first item.
    EXPECT_THROW(reused->getSnapshotLength(), XPath2::CXPath2Exception);
    reused->release();
    expr->release();

    DOMXPathResult* direct =
        document->evaluate(u"count(//*)", root, nullptr, DOMXPathResult::FIRST_RESULT_TYPE, nullptr);
    EXPECT_FALSE(direct->isNode());
    // The ten elements are the root, its eight child elements and the c inside the second a.
    EXPECT_EQ(direct->getIntegerValue(), 10);
    EXPECT_DOUBLE_EQ(direct->getNumberValue(), 10.0);
    direct->release();
}

// Builds a document through the DOM instead of the parser. createElement and setAttribute give
// nodes without a local name or namespace, so name tests and local-name() have to fall back to the
// node name.
TEST(XPath2Documents, CreatedDocumentsAndNamespacelessNodesAreSelected)
{
    DOMImplementation* implementation = Implementation();
    ASSERT_NE(implementation, nullptr);
    EXPECT_TRUE(implementation->hasFeature(u"XPath2", u"3.0"));
    EXPECT_TRUE(implementation->hasFeature(u"Core", u"3.0"));
    // Xerces-C's own implementation stays the answer for requests without the feature.
    EXPECT_NE(DOMImplementationRegistry::getDOMImplementation(u"LS"), implementation);

    DOMDocument* document = implementation->createDocument();
    DOMElement* root = document->createElement(u"root");
    document->appendChild(root);
    // Two of the three children match both predicates, since kind repeats the element name.
    for (const char16_t* name : {u"item", u"other", u"item"}) {
        DOMElement* child = document->createElement(name);
        child->setAttribute(u"kind", name);
        root->appendChild(child);
    }
    DOMXPathResult* result =
        document->evaluate(u"item[@kind = 'item'][local-name() = 'item']", root, nullptr,
                           DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE, nullptr);
    EXPECT_EQ(result->getSnapshotLength(), 2u);
    result->release();
    // This document comes from the implementation and not from a parser, so the test has to
    // release it, after the result that refers to its nodes.
    document->release();
}

// --- the parser -------------------------------------------------------------------------------

class XPath2ParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep parallel runs and different tests out of each
        // other's folders.
        folder = std::filesystem::temp_directory_path() /
                 ("xpath2-parser-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // The stream is a temporary that is closed at the end of the statement, so the text is on disk
    // before the path is returned to the caller.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = folder / name;
        std::ofstream(path) << text;
        return path.string();
    }
    std::filesystem::path folder;
};

TEST_F(XPath2ParserTest, ExternalEntitiesAndDtdsAreNotRead)
{
    // The entity file and the DTD are written first because the document has to contain their
    // absolute paths.
    const std::string secret = Write("secret.txt", "SECRET");
    const std::string dtd = Write("grammar.dtd", "<!ENTITY fromDtd 'DTDTEXT'>");
    const std::string file = Write("doc.xml", "<?xml version='1.0'?>\n"
                                              "<!DOCTYPE r SYSTEM 'file://" + dtd + "' [\n"
                                              "<!ENTITY ext SYSTEM 'file://" + secret + "'>\n]>\n"
                                              "<r>&ext;</r>");
    CParsed parsed;
    DOMDocument* document = parsed.FromFile(file);
    // A refused document may come back as null or without a root element. Both count as empty
    // text, so the search for SECRET alone would pass for them.
    const std::string text = document && document->getDocumentElement()
                                 ? Narrow(document->getDocumentElement()->getTextContent())
                                 : std::string();
    EXPECT_EQ(text.find("SECRET"), std::string::npos);
    // This shows that the entity was met and turned down, and not that parsing stopped earlier for
    // some other reason.
    EXPECT_NE(parsed.errors.lastMessage.find("external entity"), std::string::npos) << parsed.errors.lastMessage;
}

TEST_F(XPath2ParserTest, EntityExpansionIsLimited)
{
    // Entities are stacked so that each level refers ten times to the one below: e0 has 10
    // characters, e1 expands to 100 and e2 to 1000. Each declaration is only 40 characters long,
    // far below the size limit for a single entity, so only the limit on expansions can stop it.
    std::string doctype = "<!DOCTYPE r [<!ENTITY e0 'aaaaaaaaaa'>";
    for (int i = 1; i < 8; i++) {  // e7 would expand to ten million characters
        std::string refs;
        for (int k = 0; k < 10; k++)
            refs += "&e" + std::to_string(i - 1) + ";";
        doctype += "<!ENTITY e" + std::to_string(i) + " '" + refs + "'>";
    }
    doctype += "]>";
    CParsed parsed;
    // The returned document is ignored, since only the reported message matters.
    parsed.FromText(doctype + "<r>&e7;</r>");
    EXPECT_NE(parsed.errors.lastMessage.find("entity expansions"), std::string::npos) << parsed.errors.lastMessage;
}

// Internal entities have a bounded size and elements a bounded depth; a document within the bounds
// is read, selected from and written.
TEST_F(XPath2ParserTest, EntitySizeAndNestingAreLimited)
{
    // Gives depth elements inside one another without text, the outermost included: nested(2) is
    // <e><e></e></e>.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; i++)
            text += "<e>";
        for (int i = 0; i < depth; i++)
            text += "</e>";
        return text;
    };
    // The limits are tested from both sides: 1024 characters and 2048 levels are read, 1025 and
    // 2049 are refused. The parameter entity p is never used, so its size has to be checked at the
    // declaration. The last row has a stray semicolon in the version.
    const struct {
        std::string text;
        const char* error;  // "" when the document is read
    } cases[] = {
        {"<!DOCTYPE r [<!ENTITY e '" + std::string(1024, 'a') + "'>]><r>&e;</r>", ""},
        {"<!DOCTYPE r [<!ENTITY e '" + std::string(1025, 'a') + "'>]><r>&e;</r>", "entity 'e' is longer than 1024"},
        {"<!DOCTYPE r [<!ENTITY % p '" + std::string(2000, 'a') + "'>]><r/>", "entity 'p' is longer than 1024"},
        {nested(2048), ""},
        {nested(2049), "nested deeper than 2048 levels"},
        {"<?xml version='1.0;'?><r/>", "version '1.0;' is not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        CParsed parsed;
        DOMDocument* document = parsed.FromText(c.text);
        // For a refused text only the message counts, and whatever parse returned is left alone.
        if (*c.error) {
            EXPECT_NE(parsed.errors.lastMessage.find(c.error), std::string::npos) << parsed.errors.lastMessage;
            continue;
        }
        EXPECT_EQ(parsed.errors.count, 0) << parsed.errors.lastMessage;
        ASSERT_NE(document, nullptr);
        DOMXPathNSResolver* resolver = document->createNSResolver(nullptr);
        // Visits the complete tree and collects its text, which takes the evaluator through the
        // full permitted depth. The first row gives 1 element plus 1024 characters, 1025 in total,
        // and nested(2048) gives 2048 plus 0.
        DOMXPathResult* result = document->evaluate(u"count(//*) + string-length(string(/))", document, resolver,
                                                    DOMXPathResult::FIRST_RESULT_TYPE, nullptr);
        EXPECT_GT(result->getIntegerValue(), 0);
        result->release();
        resolver->release();
        DOMLSSerializer* writer = Implementation()->createLSSerializer();
        // Writing is tried at the permitted depth too. The returned string belongs to the caller
        // and has to be freed with XMLString::release.
        XMLCh* written = writer->writeToString(document);
        EXPECT_NE(written, nullptr);
        XMLString::release(&written);
        writer->release();
    }
}

TEST_F(XPath2ParserTest, NetworkAddressesAreRefused)
{
    CParsed parsed;
    // Blanks and control characters before the address do not hide it.
    for (const char* address : {"http://127.0.0.1:9/doc.xml", " http://127.0.0.1:9/doc.xml",
                                "\thttp://127.0.0.1:9/doc.xml", "\r\n ftp://127.0.0.1:9/doc.xml"}) {
        SCOPED_TRACE(address);
        // The refusal comes as an exception from parseURI and not as a report to the error
        // handler.
        EXPECT_THROW(parsed.FromFile(address), DOMException);
    }
    // The same parser is used again, so a refused address must not leave it unusable. Local files
    // are accepted both as a plain path and as a file URL.
    const std::string local = Write("plain.xml", "<r><a/></r>");
    DOMDocument* document = parsed.FromFile(local);
    ASSERT_NE(document, nullptr);
    // The counter also covers the four refused addresses above, so none of them may have been
    // reported to the handler.
    EXPECT_EQ(parsed.errors.count, 0);
    DOMDocument* viaUrl = parsed.FromFile("file://" + local);
    ASSERT_NE(viaUrl, nullptr);
}

}  // namespace
