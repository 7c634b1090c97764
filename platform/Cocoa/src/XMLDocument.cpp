// XML document trees: reading through Xerces-C's SAX2 reader, writing of our own.
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSXMLDocument.h"

// Reads XML bytes into a tree of nodes and writes such a tree back as UTF-8 text. Parse drives a
// SAX2 reader whose events TreeBuilder turns into nodes, and it returns the document only if no
// error was noted and a root element exists. Parents hold references to their nodes, and
// parentNode points back up; takeChild, addAttribute and removeChild change both sides together,
// so that a node has one parent at a time. Misuse of the tree raises an exception, while
// unreadable input returns null and fills in the error. Writing goes down the tree through
// appendXML into one string.
NS_IMPLEMENT_CLASS(NSXMLNode, NSObject)
NS_IMPLEMENT_CLASS(NSXMLElement, NSXMLNode)
NS_IMPLEMENT_CLASS(NSXMLDTD, NSXMLNode)
NS_IMPLEMENT_CLASS(NSXMLDocument, NSXMLNode)

using namespace XERCES_CPP_NAMESPACE;

namespace {

enum : NSInteger { NSXMLParserInternalError = 1 };

// Callers go on to dereference what they have just checked, so this must not return.
[[noreturn]] void Inconsistent(const char* what)
{
    NSException::raise(NSInternalInconsistencyException, NSStr(what));
}

// Nodes keep their own copy, so that later changes to a mutable string passed in do not reach the
// tree. Null stays null, which marks a value as not set.
NSRef<NSString> Copy(const NSString* text)
{
    return text ? NSString::stringWithString(text) : nullptr;
}

// Turns an unset value into empty text, so that the writing code can join strings without testing
// each one.
std::string Utf8(const NSString* text)
{
    return text ? text->utf8() : std::string();
}

// Characters of XML 1.0 pass; the special ones become references (in attributes also quotes,
// line breaks and tabs, so that they read back as they were); other control characters are left
// out, since XML cannot hold them.
void AppendEscaped(std::string& out, const std::string& text, bool attribute)
{
    // Goes byte by byte through UTF-8. The characters handled here are all ASCII and never occur
    // inside a multibyte sequence.
    for (const char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\'': out += attribute ? "&apos;" : "'"; break;
        case '\n':
        case '\r':
        case '\t':
            // A parser turns a raw line break or tab in an attribute into a space, so a reference
            // is written instead: a newline becomes "&#10;" and a tab "&#9;".
            if (attribute)
                out += "&#" + std::to_string(static_cast<int>(c)) + ";";
            else
                out += c;
            break;
        default:
            // The cast matters where char is signed: the byte 0xC3 would otherwise count as -61,
            // fall below 0x20 and drop out of every accented letter it begins.
            if (static_cast<unsigned char>(c) >= 0x20)
                out += c;
        }
    }
}

// --- reading through Xerces ----------------------------------------------------------------------

void InitializeXerces()
{
    static std::once_flag once;
    // Xerces counts its initialisations; this one lasts as long as the process.
    std::call_once(once, [] { XMLPlatformUtils::Initialize(); });
}

// The length counts UTF-16 units, and the text need not end in a zero; the reader's character runs
// come this way.
NSRef<NSString> Str(const XMLCh* text, size_t length)
{
    return NSString::stringWithCharacters(reinterpret_cast<const unichar*>(text), length);
}

NSRef<NSString> Str(const XMLCh* text)
{
    return text ? Str(text, std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(text)))
                : NSString::string();
}

// Builds the tree from the reader's events, so that attributes keep the order they were written in.
class TreeBuilder : public DefaultHandler {
public:
    // The document exists from the start, so that comments and instructions ahead of the root
    // element have somewhere to go.
    explicit TreeBuilder(NSUInteger options) : options(options) { document = NSMake<NSXMLDocument>(); }

    // Names are taken as written, prefix included, because Parse turns namespace handling off. For
    // the same reason xmlns declarations arrive as ordinary attributes.
    void startElement(const XMLCh*, const XMLCh*, const XMLCh* qname, const Attributes& attributes) override
    {
        // Text gathered so far belongs to the element that is still open, so it must be added
        // before the new element joins the tree.
        flushText();
        inDTD = false;  // the document type always ends before the root element
        NSRef<NSXMLElement> element = NSXMLElement::elementWithName(Str(qname).get());
        for (XMLSize_t i = 0; i < attributes.getLength(); i++)
            element->addAttribute(
                NSXMLNode::attributeWithName(Str(attributes.getQName(i)).get(), Str(attributes.getValue(i)).get()).get());
        if (open.empty())
            document->setRootElement(element.get());
        else
            open.back()->addChild(element.get());
        // The stack holds plain pointers. They stay valid because the element was attached to the
        // document or its parent just above, and the tree keeps it alive.
        open.push_back(element.get());
    }
    void endElement(const XMLCh*, const XMLCh*, const XMLCh*) override
    {
        // Must run before the pop, or the element's last text would land in its parent.
        flushText();
        if (!open.empty())
            open.pop_back();
    }
    void characters(const XMLCh* chars, const XMLSize_t length) override
    {
        // The reader may deliver one run of text in several calls, so the pieces are gathered
        // until the next tag, comment or instruction. CDATA sections also arrive here and end up
        // as plain text. Outside the root element nothing is gathered, since a document refuses
        // text nodes.
        if (!open.empty())
            text.append(reinterpret_cast<const char16_t*>(chars), length);
    }
    void comment(const XMLCh* chars, const XMLSize_t length) override
    {
        // Comments and instructions inside the document type's internal subset are skipped;
        // otherwise they would turn up as children of the document.
        if (inDTD)
            return;
        flushText();
        add(NSXMLNode::commentWithStringValue(Str(chars, length).get()).get());
    }
    void processingInstruction(const XMLCh* target, const XMLCh* data) override
    {
        if (inDTD)
            return;
        flushText();
        add(NSXMLNode::processingInstructionWithName(Str(target).get(), Str(data).get()).get());
    }
    void startDTD(const XMLCh* name, const XMLCh* publicId, const XMLCh* systemId) override
    {
        inDTD = true;
        NSRef<NSXMLDTD> dtd = NSMake<NSXMLDTD>();
        dtd->setName(Str(name).get());
        // An identifier that is missing or empty stays null, because NSXMLDTD::appendXML decides
        // by null whether to write it. A bare name thus comes back as <!DOCTYPE html>.
        if (systemId && *systemId)
            dtd->setSystemID(Str(systemId).get());
        if (publicId && *publicId)
            dtd->setPublicID(Str(publicId).get());
        document->setDTD(dtd.get());
    }
    void endDTD() override { inDTD = false; }
    // Nothing outside the text is ever read: every outside entity or DTD resolves to nothing.
    InputSource* resolveEntity(const XMLCh*, const XMLCh*) override
    {
        // The reader deletes the source it is given, hence new. The last argument, false, keeps
        // that source from freeing the literal it reads from.
        return new MemBufInputSource(reinterpret_cast<const XMLByte*>(""), 0, "none", false);
    }
    void warning(const SAXParseException&) override {}
    // Errors and fatal errors both make Parse fail, even if the reader could carry on; warnings do
    // not.
    void error(const SAXParseException& e) override { note(e); }
    void fatalError(const SAXParseException& e) override { note(e); }

    NSRef<NSXMLDocument> document;
    std::string message;

private:
    void note(const SAXParseException& e)
    {
        if (message.empty())
            message = "line " + std::to_string(e.getLineNumber()) + ": " + Str(e.getMessage())->utf8();
    }
    void add(NSXMLNode* node)
    {
        if (open.empty())
            document->addChild(node);
        else
            open.back()->addChild(node);
    }
    void flushText()
    {
        if (text.empty())
            return;
        // In "<a>\n  <b/></a>" the run before b is only layout and is dropped unless whitespace is
        // to be preserved. A run such as " x " keeps its spaces, as only wholly blank runs are
        // dropped.
        const bool blank = text.find_first_not_of(u" \t\r\n") == std::u16string::npos;
        if (!blank || (options & NSXMLNodePreserveWhitespace))
            add(NSXMLNode::textWithStringValue(
                    NSString::stringWithCharacters(reinterpret_cast<const unichar*>(text.data()), text.size()).get())
                    .get());
        // Also needed after a dropped run, or its blanks would lead the next text.
        text.clear();
    }

    // Bit flags from the caller; flushText tests the one for whitespace.
    NSUInteger options;
    // The elements begun but not yet ended, innermost last. Empty means that the reader is outside
    // the root element.
    std::vector<NSXMLElement*> open;
    std::u16string text;
    bool inDTD = false;
};

NSRef<NSXMLDocument> Parse(const NSData* data, NSUInteger options, NSRef<NSError>* error)
{
    // Every failure leaves through here. The caller may pass no error pointer and then sees just
    // the null result.
    auto fail = [error](const std::string& why) -> NSRef<NSXMLDocument> {
        if (error)
            *error = NSError::errorWithDomain(
                NSStr("NSXMLParserErrorDomain").get(), NSXMLParserInternalError,
                NSDictionary::dictionaryWithObject(NSString::stringWithUTF8String(why.c_str()).get(),
                                                   NSLocalizedDescriptionKey)
                    .get());
        return nullptr;
    };
    if (!data || data->length() == 0)
        return fail("no XML data");
    InitializeXerces();
    std::unique_ptr<SAX2XMLReader> reader(XMLReaderFactory::createXMLReader());
    // The text need only be well formed: neither a DTD nor a schema is used to validate it.
    reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, false);
    reader->setFeature(XMLUni::fgXercesSchema, false);
    reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    // Keeps the reader from falling back on fetching an entity itself when the resolver supplies
    // none.
    reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    SecurityManager limits;
    // Entities can refer to other entities and grow enormously from a short text; parsing fails
    // once more than 100 expansions are made.
    limits.setEntityExpansionLimit(100);
    // The reader stores pointers to the limits and the builder rather than copies, so both must
    // stay alive until parse returns.
    reader->setProperty(XMLUni::fgXercesSecurityManager, &limits);
    TreeBuilder builder(options);
    reader->setContentHandler(&builder);
    // Comments and the start and end of the document type are reported to the lexical handler
    // alone, not to the content handler.
    reader->setLexicalHandler(&builder);
    reader->setErrorHandler(&builder);
    reader->setEntityResolver(&builder);
    reader->setDTDHandler(&builder);
    // The source reads the caller's bytes in place; false leaves their ownership where it is.
    MemBufInputSource source(static_cast<const XMLByte*>(data->bytes()), data->length(), "xml", false);
    try {
        reader->parse(source);
    } catch (...) {
        return fail(builder.message.empty() ? "the XML could not be read" : builder.message);
    }
    NSRef<NSXMLDocument> document = builder.document;
    // parse can return normally after an error that went only to the handler, so the noted message
    // decides as well.
    if (!builder.message.empty() || !document->rootElement())
        return fail(builder.message.empty() ? "no root element" : builder.message);
    // The declaration's version and encoding are kept only when the text has a declaration.
    std::string_view head(static_cast<const char*>(data->bytes()), data->length());
    // A UTF-8 byte order mark would hide the declaration from the comparison below. substr
    // shortens its count to what is there, so very short data is fine.
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        head.remove_prefix(3);
    if (head.substr(0, 5) == "<?xml") {
        const std::string_view declaration = head.substr(0, head.find("?>"));
        document->setVersion(NSStr(declaration.find("1.1") != std::string_view::npos ? "1.1" : "1.0").get());
        // Records UTF-8 whatever encoding was declared, since the reader has already decoded the
        // text and appendXML writes UTF-8.
        if (declaration.find("encoding") != std::string_view::npos)
            document->setCharacterEncoding(NSStr("UTF-8").get());
    }
    return document;
}

}  // namespace

// --- nodes ---------------------------------------------------------------------------------------

NSRef<NSXMLNode> NSXMLNode::attributeWithName(const NSString* name, const NSString* stringValue)
{
    NSRef<NSXMLNode> node = NSRef<NSXMLNode>::adopt(new NSXMLNode(NSXMLAttributeKind));
    node->nodeName = Copy(name);
    node->nodeValue = Copy(stringValue);
    return node;
}

NSRef<NSXMLNode> NSXMLNode::textWithStringValue(const NSString* stringValue)
{
    NSRef<NSXMLNode> node = NSRef<NSXMLNode>::adopt(new NSXMLNode(NSXMLTextKind));
    node->nodeValue = Copy(stringValue);
    return node;
}

NSRef<NSXMLNode> NSXMLNode::commentWithStringValue(const NSString* stringValue)
{
    NSRef<NSXMLNode> node = NSRef<NSXMLNode>::adopt(new NSXMLNode(NSXMLCommentKind));
    node->nodeValue = Copy(stringValue);
    return node;
}

NSRef<NSXMLNode> NSXMLNode::processingInstructionWithName(const NSString* name, const NSString* stringValue)
{
    NSRef<NSXMLNode> node = NSRef<NSXMLNode>::adopt(new NSXMLNode(NSXMLProcessingInstructionKind));
    node->nodeName = Copy(name);
    node->nodeValue = Copy(stringValue);
    return node;
}

void NSXMLNode::setName(const NSString* name)
{
    nodeName = Copy(name);
}

NSRef<NSString> NSXMLNode::stringValue() const
{
    // An unset value reads as empty text, not as null.
    if (nodeKind != NSXMLElementKind && nodeKind != NSXMLDocumentKind)
        return nodeValue ? NSString::stringWithString(nodeValue.get()) : NSString::string();
    std::string text;
    // Joins the text at all depths in document order and passes over comments and instructions:
    // "<a>x<b>y</b><!--z--></a>" gives "xy".
    for (const NSRef<NSXMLNode>& child : childNodes)
        if (child->kind() == NSXMLTextKind || child->kind() == NSXMLElementKind)
            text += child->stringValue()->utf8();
    return NSString::stringWithUTF8String(text.c_str());
}

void NSXMLNode::setStringValue(const NSString* value)
{
    if (nodeKind != NSXMLElementKind) {
        nodeValue = Copy(value);
        return;
    }
    // Someone else may still hold these children. With the parent cleared they count as detached,
    // and takeChild will accept them again.
    for (const NSRef<NSXMLNode>& child : childNodes)
        child->parentNode = nullptr;
    childNodes.clear();
    // Empty text adds no node, so that the element is written as "<a/>".
    if (value && value->length() > 0)
        takeChild(textWithStringValue(value).get(), 0);
}

// The position among the siblings. A node without a parent also gives 0, so the result alone does
// not tell it from a first child.
NSUInteger NSXMLNode::index() const
{
    if (!parentNode)
        return 0;
    const std::vector<NSRef<NSXMLNode>>* siblings = &parentNode->childNodes;
    // Attributes are kept in a list of their own. The cast holds because addAttribute, a method of
    // elements, is what gives an attribute its parent, and takeChild refuses attributes.
    if (nodeKind == NSXMLAttributeKind)
        siblings = &static_cast<NSXMLElement*>(parentNode)->attributeNodes;
    for (NSUInteger i = 0; i < siblings->size(); i++)
        if ((*siblings)[i].get() == this)
            return i;
    return 0;
}

NSXMLNode* NSXMLNode::childAtIndex(NSUInteger index) const
{
    return index < childNodes.size() ? childNodes[index].get() : nullptr;
}

NSRef<NSArray> NSXMLNode::children() const
{
    // A fresh list each time: adding or removing children later does not change one already handed
    // out.
    NSRef<NSMutableArray> list = NSMutableArray::array();
    for (const NSRef<NSXMLNode>& child : childNodes)
        list->addObject(child.get());
    return list;
}

void NSXMLNode::detach()
{
    if (parentNode)
        parentNode->removeChild(this);
}

// A node that is not among the children is left alone without an error.
void NSXMLNode::removeChild(NSXMLNode* child)
{
    for (auto it = childNodes.begin(); it != childNodes.end(); ++it)
        if (it->get() == child) {
            NSRef<NSXMLNode> keep = *it;  // the caller may hold the only other reference
            child->parentNode = nullptr;
            childNodes.erase(it);
            return;
        }
}

NSXMLDocument* NSXMLNode::rootDocument() const
{
    const NSXMLNode* node = this;
    while (node->parentNode)
        node = node->parentNode;
    // A tree whose top is a detached element has no document and gives null.
    return node->nodeKind == NSXMLDocumentKind ? static_cast<NSXMLDocument*>(const_cast<NSXMLNode*>(node)) : nullptr;
}

// The common way in for child nodes. All checks come before the first change, so a refused node
// leaves the tree as it was.
void NSXMLNode::takeChild(NSXMLNode* child, NSUInteger index)
{
    if (!child || child->parentNode || child == this)
        Inconsistent("the node already has a parent");
    if (child->kind() == NSXMLAttributeKind || child->kind() == NSXMLDocumentKind || child->kind() == NSXMLDTDKind)
        Inconsistent("this kind of node cannot be a child");
    // A top element has no parent and passes the first check, yet it could be put under one of its
    // own descendants. That would close a loop in which rootDocument and appendXML never end.
    for (const NSXMLNode* up = parentNode; up; up = up->parentNode)
        if (up == child)
            Inconsistent("a node cannot be its own descendant");
    // An index past the end appends: 9 with two children becomes 2.
    index = std::min<NSUInteger>(index, childNodes.size());
    childNodes.insert(childNodes.begin() + static_cast<std::ptrdiff_t>(index), NSRef<NSXMLNode>::retain(child));
    child->parentNode = this;
}

NSRef<NSString> NSXMLNode::XMLStringWithOptions(NSUInteger) const
{
    std::string out;
    appendXML(out);
    return NSString::stringWithUTF8String(out.c_str());
}

void NSXMLNode::appendChildrenXML(std::string& out) const
{
    for (const NSRef<NSXMLNode>& child : childNodes)
        child->appendXML(out);
}

void NSXMLNode::appendXML(std::string& out) const
{
    switch (nodeKind) {
    case NSXMLAttributeKind:
        out += Utf8(nodeName.get()) + "=\"";
        AppendEscaped(out, Utf8(nodeValue.get()), true);
        out += '"';
        break;
    case NSXMLTextKind:
        AppendEscaped(out, Utf8(nodeValue.get()), false);
        break;
    case NSXMLCommentKind: {
        // "--" cannot stand inside a comment.
        std::string text = Utf8(nodeValue.get());
        // The search resumes at the same place, because the last hyphen put in can pair with the
        // next one: "---" becomes "- --" and then "- - -".
        for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at))
            text.replace(at, 2, "- -");
        out += "<!--" + text + "-->";
        break;
    }
    case NSXMLProcessingInstructionKind: {
        const std::string value = Utf8(nodeValue.get());
        out += "<?" + Utf8(nodeName.get()) + (value.empty() ? "" : " " + value) + "?>";
        break;
    }
    // Elements, documents and document types write themselves in their own appendXML.
    default:
        break;
    }
}

// --- elements ------------------------------------------------------------------------------------

NSRef<NSXMLElement> NSXMLElement::elementWithName(const NSString* name)
{
    NSRef<NSXMLElement> element = NSMake<NSXMLElement>();
    element->nodeName = Copy(name);
    return element;
}

NSRef<NSXMLElement> NSXMLElement::elementWithName(const NSString* name, const NSString* stringValue)
{
    NSRef<NSXMLElement> element = elementWithName(name);
    element->setStringValue(stringValue);
    return element;
}

NSRef<NSXMLElement> NSXMLElement::elementWithXMLString(const NSString* text, NSRef<NSError>* error)
{
    NSRef<NSXMLDocument> document = NSXMLDocument::documentWithXMLString(text, NSXMLNodeOptionsNone, error);
    if (!document)
        return nullptr;
    // Takes a reference before detaching, as the document that goes away at the end of this
    // function may hold the only one. Detaching leaves the element free to join another tree.
    NSRef<NSXMLElement> root = NSRef<NSXMLElement>::retain(document->rootElement());
    root->detach();
    return root;
}

void NSXMLElement::addAttribute(NSXMLNode* attribute)
{
    if (!attribute || attribute->kind() != NSXMLAttributeKind || attribute->parent())
        Inconsistent("not an attribute without parent");
    NSRef<NSXMLNode> added = NSRef<NSXMLNode>::retain(attribute);
    attribute->parentNode = this;
    // An attribute of the same name is replaced where it stands: adding a="3" to a="1" b="2" gives
    // a="3" b="2". The old node loses its parent before its reference is dropped.
    for (NSRef<NSXMLNode>& existing : attributeNodes)
        if (existing->name() && attribute->name() && existing->name()->isEqualToString(attribute->name())) {
            existing->parentNode = nullptr;
            existing = added;
            return;
        }
    attributeNodes.push_back(added);
}

NSXMLNode* NSXMLElement::attributeForName(const NSString* name) const
{
    for (const NSRef<NSXMLNode>& attribute : attributeNodes)
        if (name && attribute->name() && attribute->name()->isEqualToString(name))
            return attribute.get();
    return nullptr;
}

void NSXMLElement::removeAttributeForName(const NSString* name)
{
    if (NSXMLNode* attribute = attributeForName(name))
        removeChild(attribute);
}

NSRef<NSArray> NSXMLElement::attributes() const
{
    NSRef<NSMutableArray> list = NSMutableArray::array();
    for (const NSRef<NSXMLNode>& attribute : attributeNodes)
        list->addObject(attribute.get());
    return list;
}

void NSXMLElement::insertChild(NSXMLNode* child, NSUInteger index)
{
    takeChild(child, index);
}

void NSXMLElement::removeChildAtIndex(NSUInteger index)
{
    if (index >= childNodes.size())
        Inconsistent("no child at that index");
    removeChild(childNodes[index].get());
}

void NSXMLElement::setChildren(const NSArray* children)
{
    // The old children go first, so the new list may contain some of them, for instance in another
    // order; takeChild would refuse them while they still had a parent. Taking them from the back
    // moves no other entries.
    while (!childNodes.empty())
        removeChild(childNodes.back().get());
    if (!children)
        return;
    for (const NSRef<NSObject>& child : *children) {
        auto* node = dynamic_cast<NSXMLNode*>(child.get());
        if (!node)
            Inconsistent("a child that is not a node");
        addChild(node);
    }
}

NSRef<NSArray> NSXMLElement::elementsForName(const NSString* name) const
{
    NSRef<NSMutableArray> list = NSMutableArray::array();
    // Looks at direct children only, not deeper, and a null name matches nothing.
    for (const NSRef<NSXMLNode>& child : childNodes)
        if (child->kind() == NSXMLElementKind && name && child->name() && child->name()->isEqualToString(name))
            list->addObject(child.get());
    return list;
}

void NSXMLElement::removeChild(NSXMLNode* child)
{
    if (child->kind() != NSXMLAttributeKind) {
        NSXMLNode::removeChild(child);
        return;
    }
    for (auto it = attributeNodes.begin(); it != attributeNodes.end(); ++it)
        if (it->get() == child) {
            // Erasing may drop the list's last reference; this one keeps the node alive until the
            // function returns.
            NSRef<NSXMLNode> keep = *it;
            child->parentNode = nullptr;
            attributeNodes.erase(it);
            return;
        }
}

void NSXMLElement::appendXML(std::string& out) const
{
    const std::string name = Utf8(nodeName.get());
    out += '<' + name;
    for (const NSRef<NSXMLNode>& attribute : attributeNodes) {
        out += ' ';
        attribute->appendXML(out);
    }
    // Decided by the number of children, not by their text: an element holding one empty text node
    // is written with a separate end tag.
    if (childNodes.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    appendChildrenXML(out);
    out += "</" + name + ">";
}

// --- document type and document ------------------------------------------------------------------

void NSXMLDTD::setSystemID(const NSString* value)
{
    system = Copy(value);
}

void NSXMLDTD::setPublicID(const NSString* value)
{
    publicId = Copy(value);
}

void NSXMLDTD::appendXML(std::string& out) const
{
    // Identifiers that hold a double quote are written in single quotes.
    auto quoted = [](const std::string& text) {
        return text.find('"') == std::string::npos ? '"' + text + '"' : "'" + text + "'";
    };
    out += "<!DOCTYPE " + Utf8(nodeName.get());
    // XML requires a system identifier after a public one, so it is written even when unset, as
    // "".
    if (publicId)
        out += " PUBLIC " + quoted(Utf8(publicId.get())) + " " + quoted(Utf8(system.get()));
    else if (system)
        out += " SYSTEM " + quoted(Utf8(system.get()));
    out += '>';
}

NSRef<NSXMLDocument> NSXMLDocument::documentWithRootElement(NSXMLElement* root)
{
    NSRef<NSXMLDocument> document = NSMake<NSXMLDocument>();
    document->setRootElement(root);
    return document;
}

NSRef<NSXMLDocument> NSXMLDocument::documentWithData(const NSData* data, NSUInteger options, NSRef<NSError>* error)
{
    return Parse(data, options, error);
}

NSRef<NSXMLDocument> NSXMLDocument::documentWithXMLString(const NSString* text, NSUInteger options,
                                                          NSRef<NSError>* error)
{
    // Null text becomes empty bytes, which Parse reports as "no XML data".
    const std::string bytes = Utf8(text);
    return Parse(NSData::dataWithBytes(bytes.data(), bytes.size()).get(), options, error);
}

NSRef<NSXMLDocument> NSXMLDocument::documentWithContentsOfURL(const NSURL* url, NSUInteger options,
                                                              NSRef<NSError>* error)
{
    // Reports that the file could not be read, with its path if the URL has one. Problems in the
    // content come from Parse under a different error domain.
    auto fail = [error, url]() -> NSRef<NSXMLDocument> {
        if (error) {
            NSRef<NSMutableDictionary> info = NSMutableDictionary::dictionary();
            if (url && url->path())
                info->setObject(url->path().get(), NSFilePathErrorKey);
            *error = NSError::errorWithDomain(NSCocoaErrorDomain, NSFileReadUnknownError, info.get());
        }
        return nullptr;
    };
    if (!url || !url->isFileURL())
        return fail();
    NSRef<NSData> bytes = NSData::dataWithContentsOfFile(url->path().get());
    if (!bytes)
        return fail();
    return Parse(bytes.get(), options, error);
}

NSXMLElement* NSXMLDocument::rootElement() const
{
    // Comments and instructions may stand before the root element, so it is not necessarily the
    // first child.
    for (const NSRef<NSXMLNode>& child : childNodes)
        if (child->kind() == NSXMLElementKind)
            return static_cast<NSXMLElement*>(child.get());
    return nullptr;
}

void NSXMLDocument::setRootElement(NSXMLElement* root)
{
    if (root && root->parent())
        Inconsistent("the root element already has a parent");
    NSUInteger at = childNodes.size();
    if (NSXMLElement* old = rootElement()) {
        // The index must be read before the removal, after which it would be 0. With a comment,
        // the old root and an instruction as children, the new root goes in at 1, between the
        // other two.
        at = old->index();
        removeChild(old);
    }
    if (root)
        takeChild(root, at);
}

void NSXMLDocument::addChild(NSXMLNode* child)
{
    if (child && child->kind() == NSXMLTextKind)
        Inconsistent("a document holds no text outside its root element");
    // The check relies on the root being the only element among the document's children;
    // setRootElement removes the old one before adding another.
    if (child && child->kind() == NSXMLElementKind && rootElement())
        Inconsistent("a document has one root element");
    takeChild(child, childNodes.size());
}

void NSXMLDocument::setDTD(NSXMLDTD* dtd)
{
    // The document type is held apart from the children, so children() does not list it and its
    // parent is not set.
    documentType = NSRef<NSXMLDTD>::retain(dtd);
}

void NSXMLDocument::setVersion(const NSString* version)
{
    xmlVersion = Copy(version);
}

void NSXMLDocument::setCharacterEncoding(const NSString* name)
{
    encoding = Copy(name);
}

void NSXMLDocument::appendXML(std::string& out) const
{
    // Setting either value brings out the whole declaration, the other filled in with "1.0" or
    // "UTF-8". With neither set, no declaration is written.
    if (xmlVersion || encoding)
        out += "<?xml version=\"" + (xmlVersion ? Utf8(xmlVersion.get()) : std::string("1.0")) + "\" encoding=\"" +
               (encoding ? Utf8(encoding.get()) : std::string("UTF-8")) + "\"?>";
    if (documentType)
        documentType->appendXML(out);
    appendChildrenXML(out);
}

NSRef<NSData> NSXMLDocument::XMLDataWithOptions(NSUInteger) const
{
    std::string out;
    appendXML(out);
    return NSData::dataWithBytes(out.data(), out.size());
}
