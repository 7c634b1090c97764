// XML documents, elements, attributes, node lists and the parse exception over the Xerces-C DOM of
// the XPath 2 implementation.
#include "Toolset/Xml/XmlTools.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileFormatTarget.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PSVIUni.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "PObj/TextForms.h"
#include "XPath2/XPath2.h"

// Wraps the Xerces-C DOM in small value classes for documents, elements, attributes and node
// lists, with strings converted at the boundary. Elements and attributes are handles to nodes
// owned by their DOM document, so two handles can show the same node. Loading runs a parser under
// an error handler and throws a CXmlParseException by pointer; most other misuse is reported as an
// internal error and answered with an empty result. Reading child elements and text rests on XPath
// through CXmlElement::select, which also takes one namespace binding from a property stored with
// the document. Results that Xerces allocates are held in releasing wrappers.
XERCES_CPP_NAMESPACE_USE

using PObj::CUnicodeString;

namespace XML {

namespace {

// Internal errors of this unit name its source and the line of the failure.
const char* const SourcePath = "Src/XmlTools";

void Error(int line)
{
    PObj::GenerateInternalError(0, SourcePath, line, 0);
}

const PObj::CMessage& RegisteredParsingError()
{
    // A static inside the function registers the text on first use. The message can therefore also
    // be formatted while other static objects are still being initialised, before the constant
    // below exists.
    static const PObj::CMessage message = [] {
        PObj::RegisterMessageText(L"ERR_TOOLS_XML_PARSING_ERROR", L"XML parsing failed: %0 line %1 character %2.\n%3");
        return PObj::CMessage(L"ERR_TOOLS_XML_PARSING_ERROR");
    }();
    return message;
}

// The XML Schema prefix bound in every selection.
const XMLCh xmlDefaultPrefix[] = u"xs";

// The one permitted document property.
const wchar_t* const validPropertyName[] = {L"SelectionNamespaces", nullptr};

MemoryManager* Manager()
{
    return CVQMemoryManagerForXerces::getMemoryManager();
}

DOMImplementation* XPathImplementation()
{
    return DOMImplementationRegistry::getDOMImplementation(gXpath);
}

CUnicodeString Str(const XMLCh* text)
{
    return CXmlCh2BSTR(text).String();
}

// Releases a Xerces object that offers release() at the end of a scope.
template <typename T>
struct CReleaser {
    void operator()(T* object) const
    {
        // Xerces DOM objects are given back with release() and must not be deleted.
        if (object)
            object->release();
    }
};
template <typename T>
using CReleasing = std::unique_ptr<T, CReleaser<T>>;

// A parser string released through the manager that made it.
class CWrittenText {
public:
    CWrittenText(XMLCh* text, MemoryManager* manager) : text(text), manager(manager) {}
    ~CWrittenText()
    {
        if (text)
            manager->deallocate(text);
    }
    // A copy would give the same string back to the manager twice.
    CWrittenText(const CWrittenText&) = delete;
    CWrittenText& operator=(const CWrittenText&) = delete;
    const XMLCh* Get() const { return text; }

private:
    XMLCh* text;
    MemoryManager* manager;
};

// The handler of a write: a warning of the writer (such as a CDATA section split at "]]>") is
// printed but does not fail the write; errors do.
class CWriteErrorHandler : public MyDOMErrorHandler {
public:
    bool handleError(const DOMError& error) override
    {
        // Once set, the flag stays set: a warning that follows an error does not clear it.
        failed = failed || error.getSeverity() != DOMError::DOM_SEVERITY_WARNING;
        return MyDOMErrorHandler::handleError(error);
    }
    bool Failed() const { return failed; }

private:
    bool failed = false;
};

// Pretty printing indents every level further, so the text of a deep document would grow with the
// square of its depth: documents deeper than this are written without indentation.
const int MaxIndentedDepth = 256;

// Whether the node has descendants deeper than the depth, found without recursion.
bool DeeperThan(const DOMNode* top, int limit)
{
    // Walks the tree in document order with a single pointer and a depth counter. Direct children
    // of the start node have depth 1, so for a document the root element is at 1, and with a limit
    // of 256 a node at depth 257 ends the search at once.
    const DOMNode* node = top;
    int depth = 0;
    for (;;) {
        if (const DOMNode* child = node->getFirstChild()) {
            if (++depth > limit)
                return true;
            node = child;
            continue;
        }
        // With no child to enter, the walk climbs until a node has a next sibling. The test
        // against the start node comes first, so the walk does not go on into siblings of the
        // start node.
        while (node != top && !node->getNextSibling()) {
            node = node->getParentNode();
            depth--;
        }
        if (node == top)
            return false;
        node = node->getNextSibling();
    }
}

void PrepareWriter(DOMLSSerializer* writer, MyDOMErrorHandler* handler, bool pretty)
{
    DOMConfiguration* config = writer->getDomConfig();
    // The parameter travels as an untyped pointer and is read back as a DOMErrorHandler, so the
    // cast to exactly that base has to happen here. The handler must live as long as the writer
    // uses it.
    config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler*>(handler));
    if (!pretty)
        return;
    const XMLCh* const features[] = {XMLUni::fgDOMWRTSplitCdataSections, XMLUni::fgDOMWRTDiscardDefaultContent,
                                     XMLUni::fgDOMWRTFormatPrettyPrint};
    // Setting a feature that the writer does not support would throw, so each one is asked for
    // first.
    for (const XMLCh* feature : features)
        if (config->canSetParameter(feature, true))
            config->setParameter(feature, true);
}

DOMLSParser* CreateParser(MyDOMErrorHandler* handler)
{
    // The caller owns the new parser: it either releases it or hands it to the document, as Load
    // does.
    DOMLSParser* parser = XPathImplementation()->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr,
                                                                Manager(), nullptr);
    DOMConfiguration* config = parser->getDomConfig();
    config->setParameter(XMLUni::fgDOMNamespaces, true);
    config->setParameter(XMLUni::fgXercesSchema, true);
    config->setParameter(XMLUni::fgXercesSchemaFullChecking, true);
    config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler*>(handler));
    return parser;
}

std::string Utf8(const CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

}  // namespace

const PObj::CMessage ERR_TOOLS_XML_PARSING_ERROR = RegisteredParsingError();

const wchar_t CXmlDocument::DefaultVersion[] = L"1.0";
const wchar_t CXmlDocument::DefaultEncoding[] = L"UTF-8";

// --- the parse exception ------------------------------------------------------------------------

CXmlParseException::CXmlParseException(const MyDOMErrorHandler* handler) : line(0), column(0)
{
    if (!handler) {
        Error(70);
        return;
    }
    // The report is copied into strings, because the handler is a local of the loading function
    // and is gone when the exception is caught.
    uri = Str(handler->getURI());
    line = handler->getLine();
    column = handler->getColumn();
    message = Str(handler->getMessage());
}

CXmlParseException::CXmlParseException(const CUnicodeString& uri, uint64_t line, uint64_t column,
                                       const CUnicodeString& message)
    : uri(uri), line(line), column(column), message(message)
{
}

CUnicodeString CXmlParseException::MessageText() const
{
    // The order matches the placeholders %0 to %3: source, line, column and the parser's own
    // message.
    const CUnicodeString params[4] = {uri, PObj::UnicodeStr(static_cast<long long>(line)),
                                      PObj::UnicodeStr(static_cast<long long>(column)), message};
    return RegisteredParsingError().Format(params, 4);
}

// --- documents ----------------------------------------------------------------------------------

CXmlDocument::CXmlDocument()
{
    Set(XPathImplementation()->createDocument(Manager()));
}

CXmlDocument::CXmlDocument(DOMDocument* newDocument)
{
    if (!newDocument) {
        Error(604);
        return;
    }
    Set(newDocument);
}

namespace {

// Parses with a fresh parser and handler; the document object takes what the parser built and
// records the parser as its owner. The parser's report, if any, is raised afterwards.
// An exception of the XML libraries out of a parse is a parse failure: the handler's report when it
// has one, else the exception's own message. Other exceptions pass unchanged.
template <typename TParse>
void Load(CXmlDocument& document, const CUnicodeString& uri, TParse&& parse)
{
    // The report reaches the caller in the exception, and nowhere else: a damaged file prints
    // nothing.
    MyDOMErrorHandler handler(false);
    DOMLSParser* parser = CreateParser(&handler);
    DOMDocument* parsed = nullptr;
    // The parser can be released before the exception is built, since the report lives in the
    // handler. Without a report the position is given as 0, 0, next to the library's message.
    auto failed = [&](const XMLCh* message) {
        parser->release();
        if (handler.getSawErrors())
            return new CXmlParseException(&handler);
        return new CXmlParseException(uri, 0, 0, Str(message));
    };
    try {
        parsed = parse(parser);
    } catch (const XMLException& e) {
        throw failed(e.getMessage());
    } catch (const DOMException& e) {
        // A DOMException may come without a message, and a text is supplied for that case.
        throw failed(e.getMessage() ? e.getMessage() : u"the document cannot be built");
    } catch (const SAXException& e) {
        throw failed(e.getMessage());
    } catch (const OutOfMemoryException&) {
        parser->release();
        // Running out of memory is not a parse failure and is passed on as the memory exception of
        // PObj.
        PObj::ThrowMemoryException();
    } catch (...) {
        parser->release();
        throw;
    }
    // The document takes over the tree before errors are looked at. After a parse error it can
    // therefore hold a partly built tree while the exception is thrown, and tree and parser have
    // an owner on that path as well.
    document.Set(parsed);
    if (parsed)
        document.AddLSParser(parser);
    else
        parser->release();  // nothing was built: nothing else owns the parser
    if (handler.getSawErrors())
        throw new CXmlParseException(&handler);
    if (!parsed)
        POBJ_INTERNAL_ERROR();  // no document and no report
}

}  // namespace

void CXmlDocument::LoadFromString(const CUnicodeString& text)
{
    // U+0000 is no XML character; it would also end the text early for the parser.
    const wchar_t* const chars = text.Ptr();
    int zero = 0;
    while (zero < text.Length() && chars[zero] != L'\0')
        zero++;
    if (zero < text.Length()) {
        int line = 1, lineStart = 0;
        for (int i = 0; i < zero; i++)
            if (text[i] == L'\n') {
                line++;
                lineStart = i + 1;
            }
        throw new CXmlParseException(CUnicodeString(), static_cast<uint64_t>(line),
                                     static_cast<uint64_t>(zero - lineStart + 1), L"invalid character 0x0");
    }
    Load(*this, CUnicodeString(), [&](DOMLSParser* parser) {
        CReleasing<DOMLSInput> input(XPathImplementation()->createLSInput(Manager()));
        CBSTR2XmlCh data(text);
        // An XML declaration is allowed only at the very start of the text, so blanks before it
        // would make the parse fail.
        data.Trim();
        input->setStringData(data);
        // A string's characters are already decoded: the encoding its declaration names (UTF-8
        // in the text of a file read as such) does not apply.
        input->setEncoding(XMLUni::fgXMLChEncodingString);
        // The parse is synchronous, so the input and its character data may be locals of this
        // lambda.
        return parser->parse(input.get());
    });
}

void CXmlDocument::LoadFromFile(const CUnicodeString& path)
{
    Load(*this, path, [&](DOMLSParser* parser) { return parser->parseURI(CBSTR2XmlCh(path).Ptr()); });
}

CUnicodeString CXmlDocument::SaveToString() const
{
    if (!document) {
        Error(732);
        return CUnicodeString();
    }
    CWriteErrorHandler handler;
    CUnicodeString result;
    try {
        CReleasing<DOMLSSerializer> writer(XPathImplementation()->createLSSerializer(Manager()));
        // The depth is checked for each save, so only documents that are too deep lose their
        // indentation.
        PrepareWriter(writer.get(), &handler, !DeeperThan(document, MaxIndentedDepth));
        CWrittenText text(writer->writeToString(document, Manager()), Manager());
        result = Str(text.Get());
    } catch (PObj::CException*) {
        throw;
    } catch (...) {
        Error(766);
        return CUnicodeString();
    }
    // A write that reported an error gives an empty string and not the part that was written.
    return handler.Failed() ? CUnicodeString() : result;
}

CUnicodeString CXmlDocument::DeclaringUtf8(const CUnicodeString& text)
{
    const std::wstring said = L"encoding=\"UTF-16\"";
    const std::wstring_view view(text.Ptr(), static_cast<size_t>(text.Length()));
    const size_t close = view.substr(0, 5) == L"<?xml" ? view.find(L"?>") : std::wstring_view::npos;
    const size_t at = view.find(said);
    // The declaration is changed only when the text begins with one and the encoding stands inside
    // it. In the usual declaration with version 1.0 the encoding is found at 20 and the end at 37.
    // A search without result gives npos, which is greater than any close, so that case returns
    // the text unchanged too.
    if (close == std::wstring_view::npos || at > close)
        return text;
    return CUnicodeString((std::wstring(view.substr(0, at)) + L"encoding=\"UTF-8\"" +
                           std::wstring(view.substr(at + said.size())))
                              .c_str());
}

std::string CXmlDocument::SaveToUtf8() const
{
    // The serializer names UTF-16 in the text it returns as a string. The declaration has to be
    // adjusted before the conversion, or the bytes would contradict it.
    return Utf8(DeclaringUtf8(SaveToString()));
}

bool CXmlDocument::SaveToFile(const CUnicodeString& path) const
{
    // True means failure here: for a wrapper without a document, for an exception, and for a write
    // that reported an error. False means the file was written.
    if (!document) {
        Error(688);
        return true;
    }
    CWriteErrorHandler handler;
    try {
        CReleasing<DOMLSSerializer> writer(XPathImplementation()->createLSSerializer(Manager()));
        PrepareWriter(writer.get(), &handler, !DeeperThan(document, MaxIndentedDepth));
        CReleasing<DOMLSOutput> output(XPathImplementation()->createLSOutput(Manager()));
        // The output keeps only a pointer to the target, which therefore has to exist until the
        // write is done.
        LocalFileFormatTarget target(PObj::WideToUtf8(path.Ptr(), path.Length()).Ptr(), Manager());
        output->setByteStream(&target);
        writer->write(document, output.get());
    } catch (PObj::CException*) {
        throw;
    } catch (...) {
        Error(724);
        return true;
    }
    return handler.Failed();
}

CXmlElement CXmlDocument::GetRootElement() const
{
    if (!document) {
        Error(786);
        return CXmlElement();
    }
    // A document without a root gives an empty element and no report.
    return CXmlElement(document->getDocumentElement());
}

CXmlElement CXmlDocument::SetRootElement(const CXmlElement& element)
{
    DOMElement* newRoot = element.GetInterfacePtr();
    if (!document || !newRoot) {
        Error(802);
        return CXmlElement();
    }
    // A DOM document can have only one root element, so an existing one is replaced and not added
    // to. The new root must have been created by this document; the DOM refuses nodes of another
    // one.
    if (DOMElement* old = document->getDocumentElement())
        document->replaceChild(newRoot, old);
    else
        document->appendChild(newRoot);
    if (document->getDocumentElement() != newRoot) {
        Error(819);
        return CXmlElement();
    }
    return CXmlElement(document->getDocumentElement());
}

CXmlElement CXmlDocument::SetRootElement(const CUnicodeString& name, const CUnicodeString& namespaceURI)
{
    if (name.IsEmpty()) {
        Error(801);
        return CXmlElement();
    }
    if (!document) {
        Error(802);
        return CXmlElement();
    }
    return SetRootElement(CreateElementNS(name, namespaceURI));
}

CXmlElement CXmlDocument::SetRootElement(const CUnicodeString& name)
{
    return SetRootElement(name, CUnicodeString());
}

CXmlElement CXmlDocument::CreateElementNS(const CUnicodeString& qualifiedName, const CUnicodeString& namespaceURI) const
{
    if (!document) {
        Error(802);
        return CXmlElement();
    }
    CBSTR2XmlCh uri(namespaceURI);
    // An empty namespace is passed as null, which the DOM takes as no namespace. The converted URI
    // is a named local so that its pointer stays valid during the call.
    return CXmlElement(document->createElementNS(namespaceURI.IsEmpty() ? nullptr : uri.Ptr(),
                                                 CBSTR2XmlCh(qualifiedName).Ptr()));
}

void CXmlDocument::SetProcessingInstruction(const CUnicodeString&, const CUnicodeString&) {}

CUnicodeString CXmlDocument::CreateProcessingInstructionString(const CUnicodeString& version,
                                                               const CUnicodeString& encoding)
{
    return L"version=\"" + version + L"\" encoding=\"" + encoding + L"\"";
}

// --- document properties ------------------------------------------------------------------------

CXmlDocument::CXmlDocumentUserData* CXmlDocument::GetUserData(DOMDocument* document)
{
    // Only this class attaches user data to documents.
    if (IXMLUserData* data = CVQMemoryManagerForXerces::GetUserData(document))
        return static_cast<CXmlDocumentUserData*>(data);
    // The data is made on first use, even when a property is only read, and is registered together
    // with the function that deletes it. It is then read back from the manager, and callers check
    // that result for null.
    CXmlDocumentUserData* created = new CXmlDocumentUserData;
    CVQMemoryManagerForXerces::SetUserData(document, created, &destroyXmlDocumentUserData);
    return static_cast<CXmlDocumentUserData*>(CVQMemoryManagerForXerces::GetUserData(document));
}

void CXmlDocument::destroyXmlDocumentUserData(IXMLUserData* data)
{
    if (!data) {
        Error(834);
        return;
    }
    delete data;
}

CUnicodeString CXmlDocument::GetPropertyForDocument(DOMDocument* document, const CUnicodeString& name)
{
    if (!document) {
        Error(825);
        return CUnicodeString();
    }
    CXmlDocumentUserData* data = GetUserData(document);
    if (!data) {
        Error(891);
        return CUnicodeString();
    }
    for (int i = 0; i < data->properties.Size(); i++)
        if (data->properties[i].name == name)
            return data->properties[i].value;
    // A property that was never set and one set to empty text look alike. SelectionNamespace
    // treats both as no binding, so writing back an empty remembered value switches a temporary
    // binding off.
    return CUnicodeString();
}

void CXmlDocument::SetPropertyForDocument(DOMDocument* document, const CUnicodeString& name,
                                          const CUnicodeString& value)
{
    if (!document) {
        Error(852);
        return;
    }
    CXmlDocumentUserData* data = GetUserData(document);
    if (!data) {
        Error(859);
        return;
    }
    bool permitted = false;
    // Names outside the null-terminated list are reported and not stored.
    for (const wchar_t* const* valid = validPropertyName; *valid; valid++)
        permitted = permitted || name == *valid;
    if (!permitted) {
        Error(865);
        return;
    }
    // An existing entry is overwritten, so each name occurs once and the first match in reading is
    // the only one.
    for (int i = 0; i < data->properties.Size(); i++)
        if (data->properties[i].name == name) {
            data->properties[i].value = value;
            return;
        }
    CDocumentProperty property;
    property.name = name;
    property.value = value;
    data->properties.Add(property);
}

CUnicodeString CXmlDocument::GetProperty(const CUnicodeString& name) const
{
    return GetPropertyForDocument(document, name);
}

void CXmlDocument::SetProperty(const CUnicodeString& name, const CUnicodeString& value)
{
    SetPropertyForDocument(document, name, value);
}

// --- elements -----------------------------------------------------------------------------------

CXmlElement::CXmlElement(DOMElement* element) : element(element)
{
    if (element)
        ownerDocument.Set(element->getOwnerDocument());
}

CXmlElement::CXmlElement(DOMNode* node) : element(nullptr)
{
    // A null node gives an empty element without a report, while a node of another kind is
    // reported.
    if (!node)
        return;
    if (node->getNodeType() != DOMNode::ELEMENT_NODE) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    element = static_cast<DOMElement*>(node);
    ownerDocument.Set(element->getOwnerDocument());
}

CXmlElement& CXmlElement::operator=(const CXmlElement& other)
{
    if (this != &other) {
        // The document handle and the node pointer change together, so the element does not point
        // into a document other than the one it holds.
        ownerDocument = other.ownerDocument;
        element = other.element;
    }
    return *this;
}

CXmlDocument CXmlElement::GetDocument() const
{
    if (!element) {
        Error(214);
        return CXmlDocument(CXmlDocument::CEmpty());
    }
    // This is another wrapper of the same DOM document: properties set through it are seen by the
    // other wrappers.
    return CXmlDocument(element->getOwnerDocument());
}

CUnicodeString CXmlElement::GetName() const
{
    if (!element) {
        Error(214);
        return CUnicodeString();
    }
    return Str(element->getTagName());
}

CUnicodeString CXmlElement::GetnamespaceURI() const
{
    if (!element) {
        Error(214);
        return CUnicodeString();
    }
    return Str(element->getNamespaceURI());
}

CXmlAttribute CXmlElement::GetAttribute(const CUnicodeString& name) const
{
    if (!element) {
        Error(431);
        return CXmlAttribute();
    }
    // A missing attribute gives an empty wrapper without a report; callers test it with IsNull.
    return CXmlAttribute(element->getAttributeNode(CBSTR2XmlCh(name).Ptr()));
}

void CXmlElement::SetAttribute(const CUnicodeString& name, const CUnicodeString& value)
{
    if (!element) {
        Error(444);
        return;
    }
    element->setAttribute(CBSTR2XmlCh(name).Ptr(), CBSTR2XmlCh(value).Ptr());
}

void CXmlElement::RemoveAttribute(const CUnicodeString& name)
{
    if (!element) {
        Error(455);
        return;
    }
    CBSTR2XmlCh attributeName(name);
    // Removing an attribute that is not there does nothing.
    if (element->getAttributeNode(attributeName))
        element->removeAttribute(attributeName);
}

int CXmlElement::GetAttributesCount() const
{
    if (!element) {
        Error(408);
        return 0;
    }
    DOMNamedNodeMap* attributes = element->getAttributes();
    if (!attributes) {
        Error(411);
        return 0;
    }
    return static_cast<int>(attributes->getLength());
}

CXmlAttribute CXmlElement::GetAttribute(int index) const
{
    if (!element) {
        Error(418);
        return CXmlAttribute();
    }
    DOMNamedNodeMap* attributes = element->getAttributes();
    if (!attributes) {
        Error(421);
        return CXmlAttribute();
    }
    // Valid indexes run from 0 to the count less one. The DOM promises no order for the attribute
    // map, so an index says nothing about where the attribute stood in the text.
    if (index < 0 || index >= static_cast<int>(attributes->getLength())) {
        Error(423);
        return CXmlAttribute();
    }
    DOMNode* node = attributes->item(static_cast<XMLSize_t>(index));
    if (!node || node->getNodeType() != DOMNode::ATTRIBUTE_NODE) {
        Error(425);
        return CXmlAttribute();
    }
    return CXmlAttribute(static_cast<DOMAttr*>(node));
}

void CXmlElement::SetAttribute(int index, const CUnicodeString& value)
{
    CXmlAttribute attribute = GetAttribute(index);
    if (!attribute.IsNull())
        attribute.SetText(value);
}

CXmlElement CXmlElement::GetFirstChild() const
{
    if (!element) {
        Error(214);
        return CXmlElement();
    }
    // Text and comments between elements are passed over.
    return CXmlElement(element->getFirstElementChild());
}

CXmlElement CXmlElement::GetLastChild() const
{
    if (!element) {
        Error(214);
        return CXmlElement();
    }
    return CXmlElement(element->getLastElementChild());
}

CXmlElement CXmlElement::GetParent() const
{
    if (!element) {
        Error(214);
        return CXmlElement();
    }
    DOMNode* parent = element->getParentNode();
    // The parent of the root element is the document node, so the root reports no parent.
    if (!parent || parent->getNodeType() != DOMNode::ELEMENT_NODE)
        return CXmlElement();
    return CXmlElement(static_cast<DOMElement*>(parent));
}

CXmlElement CXmlElement::AppendChild(const CUnicodeString& name)
{
    if (!element) {
        Error(266);
        return CXmlElement();
    }
    DOMDocument* document = element->getOwnerDocument();
    if (!document) {
        Error(269);
        return CXmlElement();
    }
    // The element is created without a namespace. Children in a namespace are made with
    // CreateElementNS and then inserted.
    DOMElement* child = document->createElement(CBSTR2XmlCh(name).Ptr());
    if (!child) {
        Error(273);
        return CXmlElement();
    }
    if (element->appendChild(child) != child) {
        Error(274);
        return CXmlElement();
    }
    return CXmlElement(child);
}

void CXmlElement::AppendText(const CUnicodeString& text)
{
    if (!element) {
        Error(377);
        return;
    }
    DOMDocument* document = element->getOwnerDocument();
    if (!document) {
        Error(380);
        return;
    }
    // Each call adds a text node of its own, and GetText with a delimiter puts the delimiter
    // between nodes added one after the other.
    DOMText* node = document->createTextNode(CBSTR2XmlCh(text).Ptr());
    if (!node) {
        Error(384);
        return;
    }
    if (element->appendChild(node) != node)
        Error(385);
}

namespace {
enum TInsertion { IN_First, IN_Last, IN_Prev, IN_Next };
}

CXmlElement CXmlElement::insert(const CXmlElement& child, int how, int emptyLine, int childLine)
{
    if (!element) {
        Error(emptyLine);
        return CXmlElement();
    }
    if (child.IsNull()) {
        Error(childLine);
        return CXmlElement();
    }
    // First and last insert into this element. Prev and next insert beside it, so there the parent
    // is the node that receives the child.
    DOMNode* parent = element;
    if (how == IN_Prev || how == IN_Next) {
        parent = element->getParentNode();
        if (!parent) {
            Error(how == IN_Prev ? 309 : 325);
            return CXmlElement();
        }
    }
    if (parent->getNodeType() == DOMNode::DOCUMENT_NODE) {
        POBJ_INTERNAL_ERROR();  // nothing may stand beside the document element
        return CXmlElement();
    }
    DOMDocument* document = parent->getOwnerDocument();
    DOMNode* node = child.element;
    // A node of another document is imported as a deep copy and the original stays where it was; a
    // node of the same document is moved. Callers should go on with the returned element, which is
    // the one in this tree.
    if (node->getOwnerDocument() != document)
        node = document->importNode(node, true);
    DOMNode* inserted = nullptr;
    switch (how) {
    case IN_First:
        // With no first child the reference node is null, and insertBefore then appends.
        inserted = parent->insertBefore(node, parent->getFirstChild());
        if (inserted != node)
            Error(288);
        break;
    case IN_Last:
        inserted = parent->appendChild(node);
        break;
    case IN_Prev:
        inserted = parent->insertBefore(node, element);
        if (inserted != node)
            Error(315);
        break;
    default:
        // For the last sibling the reference is null, which puts the node at the end.
        inserted = parent->insertBefore(node, element->getNextSibling());
        if (inserted != node)
            Error(331);
        break;
    }
    return CXmlElement(node);
}

CXmlElement CXmlElement::InsertFirst(const CXmlElement& child)
{
    return insert(child, IN_First, 281, 282);
}

CXmlElement CXmlElement::InsertLast(const CXmlElement& child)
{
    return insert(child, IN_Last, 294, 295);
}

CXmlElement CXmlElement::InsertPrev(const CXmlElement& child)
{
    return insert(child, IN_Prev, 305, 306);
}

CXmlElement CXmlElement::InsertNext(const CXmlElement& child)
{
    return insert(child, IN_Next, 321, 322);
}

void CXmlElement::DetachFromParent()
{
    if (!element) {
        Error(361);
        return;
    }
    // The element is only unlinked: its memory stays with the document and this handle remains
    // usable. An element without a parent is left as it is.
    if (DOMNode* parent = element->getParentNode())
        if (parent->removeChild(element) != element)
            Error(364);
}

void CXmlElement::RemoveAllChildren()
{
    if (!element) {
        Error(337);
        return;
    }
    while (element->hasChildNodes()) {
        DOMNode* last = element->getLastChild();
        if (!last) {
            Error(340);
            return;
        }
        if (element->removeChild(last) != last) {
            Error(341);
            return;
        }
    }
}

CUnicodeString CXmlElement::Getxml() const
{
    if (!element) {
        Error(538);
        return CUnicodeString();
    }
    CWriteErrorHandler handler;
    CUnicodeString result;
    try {
        DOMImplementation* implementation = element->getOwnerDocument()->getImplementation();
        CReleasing<DOMLSSerializer> writer(implementation->createLSSerializer(XMLPlatformUtils::fgMemoryManager));
        // Indentation is off, so the text depends on the tree alone and can be compared between
        // calls.
        PrepareWriter(writer.get(), &handler, false);
        CWrittenText text(writer->writeToString(element, XMLPlatformUtils::fgMemoryManager),
                          XMLPlatformUtils::fgMemoryManager);
        result = Str(text.Get());
    } catch (PObj::CException*) {
        throw;
    } catch (...) {
        Error(564);
        return CUnicodeString();
    }
    return handler.Failed() ? CUnicodeString() : result;
}

CUnicodeString CXmlElement::TransformNode(const CUnicodeString&) const
{
    POBJ_INTERNAL_ERROR();  // no stylesheet processor on this platform
    return CUnicodeString();
}

// --- attributes ---------------------------------------------------------------------------------

CXmlAttribute::CXmlAttribute(DOMNode* node) : attribute(nullptr)
{
    // Null and nodes of other kinds give an empty attribute without a report, unlike the element
    // constructor.
    if (node && node->getNodeType() == DOMNode::ATTRIBUTE_NODE)
        attribute = static_cast<DOMAttr*>(node);
}

CUnicodeString CXmlAttribute::GetName() const
{
    if (!attribute) {
        Error(160);
        return CUnicodeString();
    }
    return Str(attribute->getName());
}

CUnicodeString CXmlAttribute::GetText() const
{
    if (!attribute) {
        Error(169);
        return CUnicodeString();
    }
    return Str(attribute->getValue());
}

void CXmlAttribute::SetText(const CUnicodeString& value)
{
    if (!attribute) {
        Error(176);
        return;
    }
    attribute->setValue(CBSTR2XmlCh(value).Ptr());
}

CXmlDocument CXmlAttribute::GetDocument() const
{
    if (!attribute) {
        Error(154);
        return CXmlDocument(CXmlDocument::CEmpty());
    }
    return CXmlDocument(attribute->getOwnerDocument());
}

// --- selection ----------------------------------------------------------------------------------

namespace {

// The prefix and URI of a binding text such as xmlns:p="uri"; false when there is none.
bool SelectionNamespace(DOMDocument* document, CUnicodeString& prefix, CUnicodeString& uri)
{
    const CUnicodeString value = CXmlDocument::GetPropertyForDocument(document, L"SelectionNamespaces");
    if (value.IsEmpty())
        return false;
    const CUnicodeString head = L"xmlns:";
    if (value.Left(head.Length()) != head) {
        Error(474);
        return false;
    }
    const int equals = value.Find(L'=', head.Length());
    if (equals < 0) {
        Error(481);
        return false;
    }
    prefix = value.Mid(head.Length(), equals - head.Length());
    // The part after the equals sign loses its two quotes. For xmlns:p="u" the length is 11 and
    // the equals sign is at 7, so the prefix is one character from 6, uriLength is 11 - 7 - 1 - 2
    // = 1 and the URI is one character from 9. The text is read as a single binding.
    const int uriLength = value.Length() - equals - 1 - 2;
    uri = uriLength > 0 ? value.Mid(equals + 2, uriLength) : CUnicodeString();
    return true;
}

// The removed node, or null when the node is not a child of the parent.
DOMNode* RemoveChild(DOMElement* parent, DOMNode* node)
{
    try {
        return parent->removeChild(node);
    } catch (const DOMException&) {
        return nullptr;
    }
}

}  // namespace

DOMXPathResult* CXmlElement::select(const CUnicodeString& expression, DOMXPathResult::ResultType type) const
{
    if (!element) {
        Error(214);
        return nullptr;
    }
    CDocumentAutoRelease hold(element->getOwnerDocument());
    DOMDocument* document = hold.GetDocument();
    CUnicodeString prefix, uri;
    const bool bound = SelectionNamespace(document, prefix, uri);
    try {
        // Prefixes known at the root element can be used in the expression, together with xs and
        // the one binding from the document property.
        CReleasing<DOMXPathNSResolver> resolver(document->createNSResolver(document->getDocumentElement()));
        resolver->addNamespaceBinding(xmlDefaultPrefix, PSVIUni::fgNamespaceXmlSchema);
        if (bound)
            resolver->addNamespaceBinding(CBSTR2XmlCh(prefix).Ptr(), CBSTR2XmlCh(uri).Ptr());
        CReleasing<DOMXPathExpression> compiled(
            document->createExpression(CBSTR2XmlCh(expression).Ptr(), resolver.get()));
        // The caller owns the result: SelectFirst releases it at the end of its scope, and Select
        // hands it to a CXmlNodeList, which releases it on destruction.
        return compiled->evaluate(element, type, nullptr);
    } catch (const XPath2::CXPath2Exception& e) {
        const std::string text = "An error occurred during processing of the XPath expression. Msg is: " +
                                 Utf8(Str(e.getMessage())) + "\n Xpath is: " + Utf8(expression) +
                                 "\n Xml document is: " + Utf8(CXmlDocument(document).SaveToString());
        // A faulty expression is printed to standard output together with the whole document, then
        // reported, and the caller receives null.
        fwrite(text.data(), 1, text.size(), stdout);
        fflush(stdout);
        Error(527);
    } catch (PObj::CException*) {
        throw;
    } catch (...) {
        Error(530);
    }
    return nullptr;
}

CXmlNodeList CXmlElement::Select(const CUnicodeString& expression) const
{
    // A snapshot does not change when the tree does, so the removing methods below can walk it by
    // index while they delete nodes.
    return CXmlNodeList(select(expression, DOMXPathResult::ORDERED_NODE_SNAPSHOT_TYPE));
}

void CXmlElement::Select(const CUnicodeString& expression, PObj::CArray<CXmlElement>& elements) const
{
    Select(expression).GetNodes(elements);
}

void CXmlElement::Select(const CUnicodeString& expression, PObj::CArray<CUnicodeString>& texts) const
{
    Select(expression).GetText(texts);
}

CXmlElement CXmlElement::SelectFirst(const CUnicodeString& expression) const
{
    CReleasing<DOMXPathResult> result(select(expression, DOMXPathResult::FIRST_RESULT_TYPE));
    // No match, a failed selection and a result that is a plain value all give an empty element.
    if (!result || !result->isNode())
        return CXmlElement();
    return CXmlElement(result->getNodeValue());
}

void CXmlElement::GetChildrenByName(const CUnicodeString& name, PObj::CArray<CXmlElement>& elements) const
{
    Select(name, elements);
}

void CXmlElement::GetAllChildren(PObj::CArray<CXmlElement>& elements) const
{
    Select(L"*", elements);
}

int CXmlElement::GetChildrenCount() const
{
    return Select(L"*").count();
}

void CXmlElement::RemoveChildrenByName(const CUnicodeString& name)
{
    if (!element) {
        Error(347);
        return;
    }
    CXmlNodeList nodes = Select(name);
    for (int i = 0; i < nodes.count(); i++) {
        DOMNode* node = nodes.item(i);
        if (!node || node->getNodeType() != DOMNode::ELEMENT_NODE) {
            Error(354);
            return;
        }
        // The name is used as an expression and can reach beyond direct children. Such a node is
        // not removed but reported, and the loop stops there.
        if (RemoveChild(element, node) != node) {
            Error(355);
            return;
        }
    }
}

void CXmlElement::RemoveText()
{
    CXmlNodeList nodes = Select(L"text()");
    for (int i = 0; i < nodes.count(); i++) {
        DOMNode* node = nodes.item(i);
        // Null counts as type 0, so it falls into the error branch below.
        const int type = node ? node->getNodeType() : 0;
        if (type != DOMNode::TEXT_NODE && type != DOMNode::CDATA_SECTION_NODE) {
            Error(395);
            return;
        }
        if (RemoveChild(element, node) != node) {
            Error(396);
            return;
        }
    }
}

void CXmlElement::SetText(const CUnicodeString& text)
{
    // Only the element's own text goes; child elements stay, and the new text is placed after
    // them.
    RemoveText();
    AppendText(text);
}

CUnicodeString CXmlElement::GetText(const CUnicodeString& delimiter) const
{
    PObj::CArray<CUnicodeString> texts;
    // Only text directly in this element counts. For the text "x", a child element and the text
    // "y", the delimiter "," gives "x,y", whatever text the child holds.
    Select(L"text()", texts);
    CUnicodeString result;
    for (int i = 0; i < texts.Size(); i++) {
        if (i > 0)
            result += delimiter;
        result += texts[i];
    }
    return result;
}

CXmlElement CXmlElement::GetNextElement() const
{
    return SelectFirst(L"following-sibling::*");
}

CXmlElement CXmlElement::GetPrevElement() const
{
    // The first result comes in document order: the position picks the nearest sibling.
    return SelectFirst(L"preceding-sibling::*[1]");
}

// --- node lists ---------------------------------------------------------------------------------

CXmlNodeList::CXmlNodeList(DOMNodeList* list) : nodeList(list), result(nullptr)
{
    if (!list)
        Error(91);
}

CXmlNodeList::CXmlNodeList(DOMXPathResult* snapshot) : nodeList(nullptr), result(snapshot)
{
    if (!snapshot)
        Error(97);
}

CXmlNodeList::CXmlNodeList(CXmlNodeList&& other) noexcept : nodeList(other.nodeList), result(other.result)
{
    // The result is released by whichever list holds it, so the moved-from list has to forget it
    // or it would be released twice.
    other.nodeList = nullptr;
    other.result = nullptr;
}

CXmlNodeList::~CXmlNodeList()
{
    // Only an XPath result is owned; a plain DOM node list is not released here.
    if (result)
        result->release();
}

int CXmlNodeList::count() const
{
    if (nodeList)
        return static_cast<int>(nodeList->getLength());
    if (result)
        return static_cast<int>(result->getSnapshotLength());
    // After a failed selection the list holds nothing: the count is reported as an error and is 0,
    // so loops over it do not run.
    Error(82);
    return 0;
}

DOMNode* CXmlNodeList::item(int index) const
{
    if (nodeList)
        return nodeList->item(static_cast<XMLSize_t>(index));
    if (result) {
        // The result object has a current position, which is set here before the node is read. The
        // call changes that shared state although the method is const.
        result->snapshotItem(static_cast<XMLSize_t>(index));
        return result->getNodeValue();
    }
    Error(109);
    return nullptr;
}

void CXmlNodeList::GetText(PObj::CArray<CUnicodeString>& texts) const
{
    texts.DeleteAll();
    const int n = count();
    // For an element the text content includes the text of its descendants, which
    // CXmlElement::GetText leaves out by selecting text nodes.
    for (int i = 0; i < n; i++)
        if (DOMNode* node = item(i))
            texts.Add(Str(node->getTextContent()));
}

void CXmlNodeList::GetNodes(PObj::CArray<CXmlElement>& elements) const
{
    elements.DeleteAll();
    const int n = count();
    // Null nodes are skipped, so the array can be shorter than the count.
    for (int i = 0; i < n; i++)
        if (DOMNode* node = item(i))
            elements.Add(CXmlElement(node));
}

}  // namespace XML
