// XML documents and elements: thin value-type wrappers over the Xerces-C DOM of the XPath 2
// implementation. Callers pass and receive object-library strings; copies of the wrappers share
// the document, which lives while any document or element wrapper refers to it.
#pragma once

#include <string>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/dom/DOMXPathResult.hpp>

#include "PObj/Array.h"
#include "PObj/PelmObjects.h"
#include "XmlBridge/Xerces2MSXMLHelpers.h"

namespace XML {

// "XML parsing failed: %0 line %1 character %2.\n%3"
extern const PObj::CMessage ERR_TOOLS_XML_PARSING_ERROR;

class CXmlElement;
class CXmlAttribute;
class CXmlNodeList;

class CXmlDocument : public CDocumentAutoRelease {
public:
    static const wchar_t DefaultVersion[];   // "1.0"
    static const wchar_t DefaultEncoding[];  // "UTF-8"

    // One property of a document.
    class CDocumentProperty {
    public:
        PObj::CUnicodeString name;
        PObj::CUnicodeString value;
    };
    // The properties of one document, attached through the bridge's user-data slot.
    class CXmlDocumentUserData : public IXMLUserData {
    public:
        PObj::CArray<CDocumentProperty> properties;
    };

    // A new empty document (no document element).
    CXmlDocument();
    // An empty document object: it holds no document.
    struct CEmpty {};
    explicit CXmlDocument(CEmpty) {}
    // Holds the document, which must not be null.
    explicit CXmlDocument(XERCES_CPP_NAMESPACE::DOMDocument* document);
    CXmlDocument(const CXmlDocument& other) = default;
    CXmlDocument& operator=(const CXmlDocument& other) = default;

    // Parse the text or file into a new document that replaces the held one. Any report of the
    // parser, a warning included, raises CXmlParseException* after the replacement.
    void LoadFromString(const PObj::CUnicodeString& text);
    void LoadFromFile(const PObj::CUnicodeString& path);
    // The document as pretty-printed text with the writer's declaration; empty when the writer
    // reported an error.
    PObj::CUnicodeString SaveToString() const;
    // SaveToString's text as UTF-8 bytes, its declaration naming UTF-8 (the text's own names
    // UTF-16, the encoding of a string); empty when the writer reported an error.
    std::string SaveToUtf8() const;
    // A text SaveToString gave, its declaration naming UTF-8: the text of its UTF-8 file.
    static PObj::CUnicodeString DeclaringUtf8(const PObj::CUnicodeString& text);
    // Writes the document to the file. Answers true when the writer reported an error, i.e. true
    // means the file may be missing or incomplete.
    bool SaveToFile(const PObj::CUnicodeString& path) const;

    CXmlElement GetRootElement() const;
    CXmlElement SetRootElement(const CXmlElement& element);
    CXmlElement SetRootElement(const PObj::CUnicodeString& name, const PObj::CUnicodeString& namespaceURI);
    CXmlElement SetRootElement(const PObj::CUnicodeString& name);
    // A new element of this document, not yet in the tree; an empty URI means no namespace.
    CXmlElement CreateElementNS(const PObj::CUnicodeString& qualifiedName,
                                const PObj::CUnicodeString& namespaceURI) const;

    // Changes nothing: a saved document carries the writer's own declaration.
    void SetProcessingInstruction(const PObj::CUnicodeString& version, const PObj::CUnicodeString& encoding);
    // version="<version>" encoding="<encoding>"
    static PObj::CUnicodeString CreateProcessingInstructionString(const PObj::CUnicodeString& version,
                                                                  const PObj::CUnicodeString& encoding);

    // Document properties; the one permitted name is "SelectionNamespaces" (a binding such as
    // xmlns:p="uri" that every selection in the document uses).
    PObj::CUnicodeString GetProperty(const PObj::CUnicodeString& name) const;
    void SetProperty(const PObj::CUnicodeString& name, const PObj::CUnicodeString& value);
    static PObj::CUnicodeString GetPropertyForDocument(XERCES_CPP_NAMESPACE::DOMDocument* document,
                                                       const PObj::CUnicodeString& name);
    static void SetPropertyForDocument(XERCES_CPP_NAMESPACE::DOMDocument* document, const PObj::CUnicodeString& name,
                                       const PObj::CUnicodeString& value);
    // The properties object of the document, created and attached when absent.
    static CXmlDocumentUserData* GetUserData(XERCES_CPP_NAMESPACE::DOMDocument* document);
    static void destroyXmlDocumentUserData(IXMLUserData* data);
};

class CXmlElement {
public:
    CXmlElement() : element(nullptr) {}
    CXmlElement(XERCES_CPP_NAMESPACE::DOMElement* element);
    // The node must be an element; null gives an empty wrapper.
    explicit CXmlElement(XERCES_CPP_NAMESPACE::DOMNode* node);
    CXmlElement(const CXmlElement& other) = default;
    CXmlElement& operator=(const CXmlElement& other);

    bool IsNull() const { return element == nullptr; }
    XERCES_CPP_NAMESPACE::DOMElement* GetInterfacePtr() const { return element; }
    CXmlDocument GetDocument() const;
    PObj::CUnicodeString GetName() const;
    PObj::CUnicodeString GetnamespaceURI() const;

    CXmlAttribute GetAttribute(const PObj::CUnicodeString& name) const;
    void SetAttribute(const PObj::CUnicodeString& name, const PObj::CUnicodeString& value);
    void RemoveAttribute(const PObj::CUnicodeString& name);
    int GetAttributesCount() const;
    CXmlAttribute GetAttribute(int index) const;
    void SetAttribute(int index, const PObj::CUnicodeString& value);

    // Child elements only; other child nodes are skipped.
    CXmlElement GetFirstChild() const;
    CXmlElement GetLastChild() const;
    CXmlElement GetParent() const;
    CXmlElement AppendChild(const PObj::CUnicodeString& name);
    void AppendText(const PObj::CUnicodeString& text);
    // An element of another document is imported as a deep copy; the result is what was inserted.
    CXmlElement InsertFirst(const CXmlElement& child);
    CXmlElement InsertLast(const CXmlElement& child);
    CXmlElement InsertPrev(const CXmlElement& child);
    CXmlElement InsertNext(const CXmlElement& child);
    void DetachFromParent();
    void RemoveAllChildren();
    // The element and its subtree as text, without a declaration; empty when the writer failed.
    PObj::CUnicodeString Getxml() const;
    // No transformation engine is offered: an internal error, and the empty text.
    PObj::CUnicodeString TransformNode(const PObj::CUnicodeString& stylesheet) const;

    // Selection by XPath 2 expressions with this element as the context node.
    CXmlNodeList Select(const PObj::CUnicodeString& expression) const;
    void Select(const PObj::CUnicodeString& expression, PObj::CArray<CXmlElement>& elements) const;
    void Select(const PObj::CUnicodeString& expression, PObj::CArray<PObj::CUnicodeString>& texts) const;
    CXmlElement SelectFirst(const PObj::CUnicodeString& expression) const;
    void GetChildrenByName(const PObj::CUnicodeString& name, PObj::CArray<CXmlElement>& elements) const;
    void GetAllChildren(PObj::CArray<CXmlElement>& elements) const;
    int GetChildrenCount() const;
    void RemoveChildrenByName(const PObj::CUnicodeString& name);
    void RemoveText();
    void SetText(const PObj::CUnicodeString& text);
    PObj::CUnicodeString GetText(const PObj::CUnicodeString& delimiter) const;
    CXmlElement GetNextElement() const;
    // The immediately preceding sibling element.
    CXmlElement GetPrevElement() const;

private:
    XERCES_CPP_NAMESPACE::DOMXPathResult* select(const PObj::CUnicodeString& expression,
                                                 XERCES_CPP_NAMESPACE::DOMXPathResult::ResultType type) const;
    CXmlElement insert(const CXmlElement& child, int how, int emptyLine, int childLine);

    XERCES_CPP_NAMESPACE::DOMElement* element;
    CDocumentAutoRelease ownerDocument;
};

// An attribute wrapper does not hold the document: it is valid while a document or element
// wrapper of the same document exists.
class CXmlAttribute {
public:
    CXmlAttribute() : attribute(nullptr) {}
    CXmlAttribute(XERCES_CPP_NAMESPACE::DOMAttr* attribute) : attribute(attribute) {}
    // Any node other than an attribute gives an empty wrapper.
    explicit CXmlAttribute(XERCES_CPP_NAMESPACE::DOMNode* node);

    bool IsNull() const { return attribute == nullptr; }
    XERCES_CPP_NAMESPACE::DOMAttr* GetInterfacePtr() const { return attribute; }
    PObj::CUnicodeString GetName() const;
    PObj::CUnicodeString GetText() const;
    void SetText(const PObj::CUnicodeString& value);
    CXmlDocument GetDocument() const;

private:
    XERCES_CPP_NAMESPACE::DOMAttr* attribute;
};

// The nodes of a selection (an XPath snapshot, which the list owns) or a DOM node list. It does not
// hold the document.
class CXmlNodeList {
public:
    explicit CXmlNodeList(XERCES_CPP_NAMESPACE::DOMNodeList* list);
    explicit CXmlNodeList(XERCES_CPP_NAMESPACE::DOMXPathResult* result);
    CXmlNodeList(CXmlNodeList&& other) noexcept;
    CXmlNodeList(const CXmlNodeList&) = delete;
    CXmlNodeList& operator=(const CXmlNodeList&) = delete;
    ~CXmlNodeList();

    int count() const;
    XERCES_CPP_NAMESPACE::DOMNode* item(int index) const;
    void GetText(PObj::CArray<PObj::CUnicodeString>& texts) const;
    void GetNodes(PObj::CArray<CXmlElement>& elements) const;

private:
    XERCES_CPP_NAMESPACE::DOMNodeList* nodeList;
    XERCES_CPP_NAMESPACE::DOMXPathResult* result;
};

// Thrown by pointer; the catcher deletes it. Like the rest of the toolset each module keeps its own
// copy (hidden); a module catches one thrown by another by the type's name.
class CXmlParseException : public PObj::CException {
public:
    explicit CXmlParseException(const MyDOMErrorHandler* handler);
    // A failure that the XML libraries raised as an exception of their own, or that the text showed
    // before it reached them.
    CXmlParseException(const PObj::CUnicodeString& uri, uint64_t line, uint64_t column,
                       const PObj::CUnicodeString& message);
    PObj::CUnicodeString MessageText() const override;

    const PObj::CUnicodeString& URI() const { return uri; }
    uint64_t Line() const { return line; }
    uint64_t Column() const { return column; }
    const PObj::CUnicodeString& Message() const { return message; }

private:
    PObj::CUnicodeString uri;
    uint64_t line;
    uint64_t column;
    PObj::CUnicodeString message;
};

}  // namespace XML
