// The DOM side of the evaluator: the implementation registered under "XPath2 3.0", its documents,
// namespace resolvers, expressions and results, and its hardened LS parser.
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/dom/impl/DOMDocumentImpl.hpp>
#include <xercesc/framework/XMLErrorCodes.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/DOMLSParserImpl.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include "XPathModel.h"

XERCES_CPP_NAMESPACE_USE

namespace XPath2 {

// Must stay equal to FeatureName, a blank and FeatureVersion: CSource::Serves splits a request at
// blanks and has the parts compared with those two. A const at namespace scope is private to its
// source file by default, so the extern declaration in the public header has to be seen before
// this definition for other code to link to it.
const XMLCh gXPath2Feature[] = u"XPath2 3.0";

namespace {

const char16_t* const FeatureName = u"XPath2";
const char16_t* const FeatureVersion = u"3.0";

bool EqualsNoCase(const XMLCh* a, const XMLCh* b)
{
    return XMLString::compareIStringASCII(a, b) == 0;
}

// --- namespace resolvers ----------------------------------------------------------------------
class CNSResolver : public DOMXPathNSResolver {
public:
    // The node is borrowed, not owned: it must outlive the resolver. It may be null, in which case
    // only added bindings are found.
    explicit CNSResolver(const DOMNode* node) : node(node) {}

    // Added bindings win over the declarations in scope at the node. The pointer returned for a
    // binding points into the vector, so it holds only until the next addNamespaceBinding or
    // release.
    const XMLCh* lookupNamespaceURI(const XMLCh* prefix) const override
    {
        // A null and an empty prefix both mean the default namespace and share the key "".
        const std::u16string key = prefix ? prefix : u"";
        for (const auto& binding : bindings)
            if (binding.first == key)
                return binding.second.c_str();
        // The DOM lookup expects null for the default namespace, so an empty key is turned back
        // into null here.
        if (node)
            return node->lookupNamespaceURI(key.empty() ? nullptr : prefix);
        return nullptr;
    }
    const XMLCh* lookupPrefix(const XMLCh* uri) const override
    {
        if (!uri)
            return nullptr;
        // Compares the text of the URI, not the pointer. The first binding added wins when two
        // prefixes share a URI, and a default namespace binding gives "" rather than null.
        for (const auto& binding : bindings)
            if (binding.second == uri)
                return binding.first.c_str();
        return node ? node->lookupPrefix(uri) : nullptr;
    }
    void addNamespaceBinding(const XMLCh* prefix, const XMLCh* uri) override
    {
        const std::u16string key = prefix ? prefix : u"";
        // Keeps one entry per prefix: binding "p" to a second URI replaces the first in place, so
        // lookups need not care about order. A null URI is stored as empty text, which a lookup
        // then returns instead of asking the node.
        for (auto& binding : bindings) {
            if (binding.first == key) {
                binding.second = uri ? uri : u"";
                return;
            }
        }
        bindings.emplace_back(key, uri ? uri : u"");
    }
    void release() override { delete this; }

private:
    const DOMNode* node;
    std::vector<std::pair<std::u16string, std::u16string>> bindings;
};

// The compiler's view of any DOM namespace resolver.
class CResolverLookup : public INamespaceLookup {
public:
    explicit CResolverLookup(const DOMXPathNSResolver* resolver) : resolver(resolver) {}
    const XMLCh* Lookup(const std::u16string& prefix) const override
    {
        // Without a resolver no prefix is known: each lookup gives null.
        return resolver ? resolver->lookupNamespaceURI(prefix.c_str()) : nullptr;
    }

private:
    const DOMXPathNSResolver* resolver;
};

// --- results ----------------------------------------------------------------------------------
class CResult : public DOMXPathResult {
public:
    // Replaces the whole content, which is what lets a caller hand in an old result for reuse. A
    // first-item result stands on its item at once; a snapshot starts at -1, so its value getters
    // have nothing to read until snapshotItem has chosen an item.
    void Set(ResultType resultType, CSequence sequence)
    {
        type = resultType;
        items = std::move(sequence);
        current = (type == FIRST_RESULT_TYPE && !items.empty()) ? 0 : -1;
    }

    ResultType getResultType() const override { return type; }
    const DOMTypeInfo* getTypeInfo() const override { return nullptr; }
    bool isNode() const override { return current >= 0 && Current().IsNode(); }
    bool getBooleanValue() const override
    {
        const CAtomic& value = CurrentAtomic(u"boolean");
        if (value.type != TAtomicType::Boolean)
            WrongType(u"boolean");
        return value.boolean;
    }
    // Accepts only an item typed as Integer; a decimal or double is refused, not rounded. Use
    // getNumberValue to accept any numeric type.
    int getIntegerValue() const override
    {
        const CAtomic& value = CurrentAtomic(u"integer");
        if (value.type != TAtomicType::Integer)
            WrongType(u"integer");
        return static_cast<int>(value.integer);
    }
    double getNumberValue() const override
    {
        const CAtomic& value = CurrentAtomic(u"number");
        if (!value.IsNumeric())
            WrongType(u"number");
        return value.AsDouble();
    }
    // Works for nodes and atomic values alike. The text is kept in a member so that the returned
    // pointer stays valid, but only until the next call of this method or the release of the
    // result.
    const XMLCh* getStringValue() const override
    {
        if (current < 0)
            TypeError("XPTY0004", u"the result has no current item");
        text = StringOfItem(Current());
        return text.c_str();
    }
    DOMNode* getNodeValue() const override
    {
        // An empty result gives null here, where the boolean, integer, number and string getters
        // raise an error. Callers can thus test for "nothing found" with getNodeValue or isNode.
        if (current < 0)
            return nullptr;
        if (!Current().IsNode())
            WrongType(u"node");
        return Current().node;
    }
    // Iterator result types are already turned down by CExpression::evaluate, so no result can
    // ever be stepped this way.
    bool iterateNext() override { TypeError("XPTY0004", u"the result is not an iterator"); }
    bool getInvalidIteratorState() const override { return false; }
    bool snapshotItem(XMLSize_t index) override
    {
        RequireSnapshot();
        if (index < items.size()) {
            current = static_cast<long>(index);
            return true;
        }
        // An index past the end also drops the current item, so a later getter cannot return the
        // item of an earlier call. With 3 items, index 2 succeeds and index 3 gives false.
        current = -1;
        return false;
    }
    XMLSize_t getSnapshotLength() const override
    {
        RequireSnapshot();
        return items.size();
    }
    void release() override { delete this; }

private:
    const CItem& Current() const { return items[static_cast<size_t>(current)]; }
    // The common gate of the typed getters: it refuses both a missing item and a node, so the
    // reference it returns is always to a real atomic value. Nodes are not converted to a value
    // here.
    const CAtomic& CurrentAtomic(const char16_t* what) const
    {
        if (current < 0 || Current().IsNode())
            WrongType(what);
        return Current().atomic;
    }
    [[noreturn]] static void WrongType(const char16_t* what)
    {
        TypeError("XPTY0004", std::u16string(u"the current result is not a ") + what);
    }
    void RequireSnapshot() const
    {
        if (type != ORDERED_NODE_SNAPSHOT_TYPE)
            TypeError("XPTY0004", u"the result is not a snapshot");
    }

    ResultType type = FIRST_RESULT_TYPE;
    CSequence items;
    // Index into items, or -1 for no current item. Current() does not check it, so test it first.
    long current = -1;
    // Mutable because getStringValue is const yet has to store the text it hands out.
    mutable std::u16string text;
};

// --- expressions ------------------------------------------------------------------------------
class CExpression : public DOMXPathExpression {
public:
    explicit CExpression(std::unique_ptr<CExpr> expr) : expr(std::move(expr)) {}

    // Checks the type, evaluates, checks the items, and only then touches the result to be reused.
    // If any of these steps throws, the caller's old result still has its former content.
    DOMXPathResult* evaluate(const DOMNode* contextNode, DOMXPathResult::ResultType type,
                             DOMXPathResult* reuse) const override
    {
        if (type != DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE && type != DOMXPathResult::FIRST_RESULT_TYPE)
            TypeError("XPTY0004", u"result type " + Utf16(std::to_string(type).c_str()) + u" is not supported");
        CSequence sequence = EvaluateExpression(*expr, const_cast<DOMNode*>(contextNode));
        if (type == DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE) {
            // A snapshot holds nodes only, and one atomic value among them fails the whole call.
            // An empty sequence passes and gives a snapshot of length 0.
            for (const CItem& item : sequence)
                if (!item.IsNode())
                    TypeError("XPTY0004", u"the expression gives atomic values where nodes were asked for");
        } else if (sequence.size() > 1)
            sequence.resize(1);
        // Only a result of this evaluator can be refilled. For null or a result of another
        // implementation a new object is made, and the foreign one is neither changed nor
        // released, so the caller must go on with the returned pointer.
        CResult* result = dynamic_cast<CResult*>(reuse);
        if (!result)
            result = new CResult;
        result->Set(type, std::move(sequence));
        return result;
    }
    void release() override { delete this; }

private:
    std::unique_ptr<CExpr> expr;
};

// The lookup lives on the stack of this call, so prefixes have to be resolved while compiling; the
// finished expression must not refer to it. A null expression is compiled as empty text.
DOMXPathExpression* Compile(const XMLCh* expression, const DOMXPathNSResolver* resolver)
{
    CResolverLookup lookup(resolver);
    return new CExpression(CompileExpression(expression ? expression : u"", lookup));
}

// --- documents --------------------------------------------------------------------------------
class CDocument : public DOMDocumentImpl {
public:
    CDocument(DOMImplementation* implementation, MemoryManager* manager) : DOMDocumentImpl(implementation, manager) {}
    CDocument(const XMLCh* namespaceUri, const XMLCh* qualifiedName, DOMDocumentType* doctype,
              DOMImplementation* implementation, MemoryManager* manager)
        : DOMDocumentImpl(namespaceUri, qualifiedName, doctype, implementation, manager)
    {
    }

    DOMXPathExpression* createExpression(const XMLCh* expression, const DOMXPathNSResolver* resolver) override
    {
        return Compile(expression, resolver);
    }
    DOMXPathNSResolver* createNSResolver(const DOMNode* nodeResolver) override { return new CNSResolver(nodeResolver); }
    DOMXPathResult* evaluate(const XMLCh* expression, const DOMNode* contextNode, const DOMXPathNSResolver* resolver,
                             DOMXPathResult::ResultType type, DOMXPathResult* result) override
    {
        // Expressions are freed through release(), hence the custom deleter. It also runs when
        // evaluate throws; the result owns its own items and does not need the expression
        // afterwards.
        std::unique_ptr<DOMXPathExpression, void (*)(DOMXPathExpression*)> compiled(
            Compile(expression, resolver), [](DOMXPathExpression* e) { e->release(); });
        return compiled->evaluate(contextNode, type, result);
    }
};

// --- the hardened parser ----------------------------------------------------------------------

// Refuses every external resource: with default resolution switched off nothing else is fetched.
class CRefusingResolver : public DOMLSResourceResolver {
public:
    DOMLSInput* resolveResource(const XMLCh*, const XMLCh*, const XMLCh*, const XMLCh*, const XMLCh*) override
    {
        return nullptr;
    }
};

// One stateless object serves all parsers. The parser configuration keeps only its address, so it
// must outlive every parser.
CRefusingResolver refusingResolver;

// Entity expansions of one parse; with the bound on the text of an internal entity below, the
// expanded text of a document stays within about ten million characters.
const XMLSize_t MaxEntityExpansions = 10000;
// The longest replacement text of an internal entity, in characters.
const XMLSize_t MaxInternalEntityLength = 1024;
// The deepest nesting of elements: the DOM's writer, copier and text gatherer recurse per level.
const int MaxElementDepth = 2048;

// The limits object is static because parsers store a pointer to it. All parsers share it, so a
// changed limit would apply to each of them.
SecurityManager& EntityLimits()
{
    static SecurityManager manager;
    manager.setEntityExpansionLimit(MaxEntityExpansions);
    return manager;
}

// Whether a system identifier names a resource reached through the network (a URL with a scheme
// other than "file"). Blanks and control characters before it do not count: the parser drops them.
bool IsRemote(const XMLCh* uri)
{
    if (!uri)
        return false;
    while (*uri && *uri <= 0x20)
        uri++;
    size_t i = 0;
    // Reads the longest run that can be a scheme: a letter first, then letters, digits, '+', '-'
    // or '.'.
    while (uri[i] && ((uri[i] >= u'a' && uri[i] <= u'z') || (uri[i] >= u'A' && uri[i] <= u'Z') ||
                      (i > 0 && ((uri[i] >= u'0' && uri[i] <= u'9') || uri[i] == u'+' || uri[i] == u'-' || uri[i] == u'.'))))
        i++;
    if (i < 2 || uri[i] != u':')
        return false;
    const std::u16string scheme(uri, i);
    return XMLString::compareIStringASCII(scheme.c_str(), u"file") != 0;
}

// A parser that builds CDocument trees and adds its own bounds on top of the scanner's. The
// overridden callbacks check first and then pass the event on to the base class, which builds the
// tree.
class CSafeParser : public DOMLSParserImpl {
public:
    CSafeParser(MemoryManager* manager, XMLGrammarPool* pool) : DOMLSParserImpl(nullptr, manager, pool), manager(manager)
    {
        // The base parser finds its document factory by this feature text in the DOM registry, so
        // CSource must have been registered by CPlatformUtils::Initialize before a document is
        // parsed. Without this line the documents would be Xerces-C's own and would not evaluate
        // XPath 2.
        useImplementation(gXPath2Feature);
        DOMConfiguration* config = getDomConfig();
        config->setParameter(XMLUni::fgXercesLoadExternalDTD, false);
        // Works together with the resolver set below: that resolver answers null, and null would
        // normally make the parser open the resource itself. Both settings are needed to stop
        // that.
        config->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
        // Schemas named by a document are not loaded; grammars already in the pool passed to the
        // constructor are not affected.
        config->setParameter(XMLUni::fgXercesLoadSchema, false);
        config->setParameter(XMLUni::fgDOMResourceResolver, static_cast<DOMLSResourceResolver*>(&refusingResolver));
        config->setParameter(XMLUni::fgXercesSecurityManager, &EntityLimits());
    }

    DOMDocument* parse(const DOMLSInput* source) override
    {
        // The system identifier counts only when the input would be read from it. With string data
        // or a byte stream present it is merely a name for the content, so an "http:" identifier
        // is accepted there.
        if (source && !source->getStringData() && !source->getByteStream() && IsRemote(source->getSystemId()))
            Refuse();
        return DOMLSParserImpl::parse(source);
    }
    DOMDocument* parseURI(const XMLCh* uri) override
    {
        if (IsRemote(uri))
            Refuse();
        return DOMLSParserImpl::parseURI(uri);
    }
    DOMDocument* parseURI(const char* uri) override
    {
        // The wide copy serves the check only and is released before Refuse can throw, so a
        // refusal leaks nothing. The base class is given the caller's original text.
        XMLCh* wide = XMLString::transcode(uri, manager);
        const bool remote = IsRemote(wide);
        XMLString::release(&wide, manager);
        if (remote)
            Refuse();
        return DOMLSParserImpl::parseURI(uri);
    }

protected:
    void startDocument() override
    {
        // A parser can be used for several documents, and a parse ended by an exception leaves the
        // counter where it stood, so it starts over here.
        depth = 0;
        DOMLSParserImpl::startDocument();
    }
    // Elements nested deeper than the bound stop the parse with a fatal error.
    void startElement(const XMLElementDecl& decl, const unsigned int urlId, const XMLCh* const prefix,
                      const RefVectorOf<XMLAttr>& attributes, const XMLSize_t attributeCount, const bool isEmpty,
                      const bool isRoot) override
    {
        if (!isEmpty && ++depth > MaxElementDepth) {
            // The parse stops before the base class sees the element, so no node is made for it.
            const std::u16string message =
                u"elements are nested deeper than " + Number(static_cast<XMLSize_t>(MaxElementDepth)) + u" levels";
            StopWithFatalError(XMLErrs::ExpectedEndOfTagX, message.c_str());
        }
        DOMLSParserImpl::startElement(decl, urlId, prefix, attributes, attributeCount, isEmpty, isRoot);
    }
    void endElement(const XMLElementDecl& decl, const unsigned int urlId, const bool isRoot,
                    const XMLCh* const prefix) override
    {
        depth--;
        DOMLSParserImpl::endElement(decl, urlId, isRoot, prefix);
    }

    // An internal entity longer than the bound stops the parse with a fatal error.
    void entityDecl(const DTDEntityDecl& decl, const bool isPEDecl, const bool isIgnored) override
    {
        // Exactly 1024 characters pass, 1025 stop the parse. Parameter entities are held to the
        // same bound, since isPEDecl is not consulted. Together with the expansion limit this
        // gives 10000 * 1024 = 10,240,000 characters.
        if (!decl.isExternal() && decl.getValueLen() > MaxInternalEntityLength) {
            const std::u16string message = u"the internal entity '" + std::u16string(decl.getName()) +
                                           u"' is longer than " + Number(MaxInternalEntityLength) + u" characters";
            StopWithFatalError(XMLErrs::EntityExpansionLimitExceeded, message.c_str());
        }
        DOMLSParserImpl::entityDecl(decl, isPEDecl, isIgnored);
    }

    // A version the document object refuses ends the parse with a fatal error, not with the DOM
    // exception of the document.
    void XMLDecl(const XMLCh* const version, const XMLCh* const encoding, const XMLCh* const standalone,
                 const XMLCh* const actualEncoding) override
    {
        // The base class hands the version to the document, which may throw a DOMException.
        // Converting it here lets the caller's error handler learn of it like any other parse
        // error.
        try {
            DOMLSParserImpl::XMLDecl(version, encoding, standalone, actualEncoding);
        } catch (const DOMException&) {
            const std::u16string message = u"the XML version '" + std::u16string(version ? version : u"") +
                                           u"' is not supported";
            StopWithFatalError(XMLErrs::UnsupportedXMLVersion, message.c_str());
        }
    }

private:
    [[noreturn]] void Refuse() { throw DOMException(DOMException::NOT_SUPPORTED_ERR, 0, manager); }

    // Decimal digits are ASCII, so widening them one by one gives correct UTF-16.
    static std::u16string Number(XMLSize_t value)
    {
        const std::string digits = std::to_string(value);
        return std::u16string(digits.begin(), digits.end());
    }

    // Reports a fatal error at the scanner's position through the error handler, then leaves the
    // scan the way the scanner leaves it after its own first fatal error.
    [[noreturn]] void StopWithFatalError(XMLErrs::Codes code, const XMLCh* message)
    {
        const Locator* where = getScanner()->getLocator();
        error(code, XMLUni::fgXMLErrDomain,
              XMLErrorReporter::ErrType_Fatal, message, where ? where->getSystemId() : nullptr,
              where ? where->getPublicId() : nullptr, where ? where->getLineNumber() : 0,
              where ? where->getColumnNumber() : 0);
        // The scanner catches exactly this enumeration type to end a scan after a fatal error, so
        // the value must be thrown as XMLErrs::Codes and not as an int or another exception.
        throw code;
    }

    MemoryManager* manager;
    int depth = 0;
};

// --- the implementation -----------------------------------------------------------------------
class CImplementation : public DOMImplementation {
public:
    // Fetched anew on each use: the global object below is constructed before Xerces-C has been
    // initialized, when there is no core implementation to store yet.
    static DOMImplementation* Core() { return DOMImplementation::getImplementation(); }

    bool hasFeature(const XMLCh* feature, const XMLCh* version) const override
    {
        // The name is compared without regard to case, the version exactly; a null or empty
        // version accepts any. "xpath2" with "3.0" gives true, with "2.0" false, and the core is
        // not asked in that case.
        if (feature && EqualsNoCase(feature, FeatureName))
            return !version || !*version || XMLString::equals(version, FeatureVersion);
        return Core()->hasFeature(feature, version);
    }
    DOMDocumentType* createDocumentType(const XMLCh* qualifiedName, const XMLCh* publicId, const XMLCh* systemId) override
    {
        return Core()->createDocumentType(qualifiedName, publicId, systemId);
    }
    DOMDocument* createDocument(const XMLCh* namespaceUri, const XMLCh* qualifiedName, DOMDocumentType* doctype,
                                MemoryManager* const manager) override
    {
        // The object is placed in the given memory manager and receives the same manager for its
        // nodes, so both come from one allocator. Passing this as the implementation ties the
        // document to the XPath 2 feature.
        return new (manager) CDocument(namespaceUri, qualifiedName, doctype, this, manager);
    }
    void* getFeature(const XMLCh* feature, const XMLCh* version) const override
    {
        if (feature && EqualsNoCase(feature, FeatureName) && hasFeature(feature, version))
            return const_cast<CImplementation*>(this);
        return Core()->getFeature(feature, version);
    }
    DOMDocument* createDocument(MemoryManager* const manager) override { return new (manager) CDocument(this, manager); }

    DOMLSParser* createLSParser(const DOMImplementationLSMode mode, const XMLCh* const, MemoryManager* const manager,
                                XMLGrammarPool* const pool) override
    {
        // Only synchronous parsing is offered. The schema type argument is ignored.
        if (mode == DOMImplementationLS::MODE_ASYNCHRONOUS)
            throw DOMException(DOMException::NOT_SUPPORTED_ERR, 0, manager);
        return new (manager) CSafeParser(manager, pool);
    }
    DOMLSSerializer* createLSSerializer(MemoryManager* const manager) override
    {
        return Core()->createLSSerializer(manager);
    }
    DOMLSInput* createLSInput(MemoryManager* const manager) override { return Core()->createLSInput(manager); }
    DOMLSOutput* createLSOutput(MemoryManager* const manager) override { return Core()->createLSOutput(manager); }
};

// Every CDocument points back to this object, so it is a global that nobody releases.
CImplementation implementation;

class CImplementationList : public DOMImplementationList {
public:
    // The caller owns the list and releases it, but not the implementation it contains.
    DOMImplementation* item(XMLSize_t index) const override { return index == 0 ? &implementation : nullptr; }
    XMLSize_t getLength() const override { return 1; }
    void release() override { delete this; }
};

// Answers only requests that name the XPath 2 feature and whose other features it has.
class CSource : public DOMImplementationSource {
public:
    DOMImplementation* getDOMImplementation(const XMLCh* features) const override
    {
        return Serves(features) ? &implementation : nullptr;
    }
    DOMImplementationList* getDOMImplementationList(const XMLCh* features) const override
    {
        return Serves(features) ? new CImplementationList : nullptr;
    }

private:
    // Splits the request into words and checks them pairwise as name and optional version. "XPath2
    // 3.0 LS" becomes XPath2 with version 3.0, then LS without one. All features must be present,
    // and XPath2 must be among them.
    static bool Serves(const XMLCh* features)
    {
        if (!features)
            return false;
        std::vector<std::u16string> words;
        std::u16string word;
        for (const XMLCh* p = features;; p++) {
            // The terminating zero is handled as a separator too, so the last word is stored
            // before the loop ends. Empty words are never stored, which makes reading the first
            // character of a word valid below.
            if (*p == 0 || *p == u' ' || *p == u'\t') {
                if (!word.empty())
                    words.push_back(word);
                word.clear();
                if (*p == 0)
                    break;
            } else
                word += *p;
        }
        bool named = false;
        for (size_t i = 0; i < words.size(); i++) {
            // A following word that starts with a digit is the version of this feature; anything
            // else is the next feature's name.
            const bool hasVersion = i + 1 < words.size() && words[i + 1][0] >= u'0' && words[i + 1][0] <= u'9';
            const XMLCh* version = hasVersion ? words[i + 1].c_str() : nullptr;
            // A leading '+' belongs to the DOM request syntax and not to the name, so "+XPath2" is
            // looked up as "XPath2".
            const XMLCh* name = words[i].c_str() + (words[i][0] == u'+' ? 1 : 0);
            if (!implementation.hasFeature(name, version))
                return false;
            named = named || EqualsNoCase(name, FeatureName);
            // Steps over the version, which would otherwise be looked up as a feature name and
            // fail the request.
            if (hasVersion)
                i++;
        }
        // A request such as "Core" or "LS" is met by the loop but still declined here, so code
        // that does not ask for XPath 2 keeps getting Xerces-C's own implementation.
        return named;
    }
};

CSource source;
int registrations = 0;

}  // namespace

void CPlatformUtils::Initialize(MemoryManager* memoryManager)
{
    // Comes first because the registry calls below need a running Xerces-C. It is called on each
    // Initialize, as Xerces-C keeps its own count; the memory manager takes effect only on the
    // call that really starts it.
    XMLPlatformUtils::Initialize(XMLUni::fgXercescDefaultLocale, nullptr, nullptr, memoryManager);
    // Only the step from 0 to 1 registers the source; nested calls just raise the count, so the
    // registry does not collect duplicates.
    if (registrations++ == 0) {
        // The registry puts Xerces-C's own implementation first when it is asked the first time;
        // ask before adding ours so that both stay reachable.
        DOMImplementationRegistry::getDOMImplementation(u"Core");
        DOMImplementationRegistry::addSource(&source);
    }
}

void CPlatformUtils::Terminate()
{
    // The guard keeps the count from going below zero, which would make a later Initialize miss
    // the 0 it tests for and skip the registration.
    if (registrations > 0)
        registrations--;
    XMLPlatformUtils::Terminate();
}

}  // namespace XPath2
