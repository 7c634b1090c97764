// Functions on XML trees and files: copying elements, finding or creating children, appending
// parsed XML text, exchanging a whole object with a text, appending to an XML file, and keeping one
// subtree of a growing document in step with a file.
#pragma once

#include "Toolset/Xml/XMLDataExchange.h"

namespace XMLFunctions {

// The source's attributes (without their namespaces) and deep copies of its child elements; text
// directly inside the source is not copied.
void CopyElement(XERCES_CPP_NAMESPACE::DOMElement* source, XERCES_CPP_NAMESPACE::DOMElement* target);
// The first child selected by the name, or a new child of that name.
XERCES_CPP_NAMESPACE::DOMElement* GetFirstOrCreateChild(XERCES_CPP_NAMESPACE::DOMElement* parent,
                                                        const PObj::CUnicodeString& name);
// The first child of the name whose attribute has exactly the value, or a new one with it.
XERCES_CPP_NAMESPACE::DOMElement* GetFirstOrCreateChildWithAttribute(XERCES_CPP_NAMESPACE::DOMElement* parent,
                                                                     const PObj::CUnicodeString& name,
                                                                     const PObj::CUnicodeString& attributeName,
                                                                     const PObj::CUnicodeString& value);
// The document element of the text, appended as the parent's last child.
void AppendXML(XERCES_CPP_NAMESPACE::DOMElement* parent, const PObj::CUnicodeString& text);
// The children of the text's document element, appended in order.
void AppendChilds(XERCES_CPP_NAMESPACE::DOMElement* parent, const PObj::CUnicodeString& text);

// The object written into a new document whose element has the root name, as text.
PObj::CUnicodeString SaveToString(const IXMLDDXObject* object, const PObj::CUnicodeString& rootName);
// The object read from the document element of the text (its name is not checked).
void LoadFromString(IXMLDDXObject* object, const PObj::CUnicodeString& text);

// Appends the element to the file's document (created with the root name when the file is missing)
// and writes the file back in UTF-16.
void AppendToFile(XERCES_CPP_NAMESPACE::DOMElement* element, const PObj::CUnicodeString& path,
                  const PObj::CUnicodeString& rootName, int waitBudget);
// Documents are pretty printed when saved: nothing to do.
bool PrettifyXMLOutput(XERCES_CPP_NAMESPACE::DOMDocument* document);

// One subtree, marked with an "id" attribute of a new GUID, copied into other documents in place.
class CXMLSubtreeCopyer {
public:
    CXMLSubtreeCopyer();
    void Set(XERCES_CPP_NAMESPACE::DOMElement* element);
    XERCES_CPP_NAMESPACE::DOMElement* GetElement() const { return element.GetInterfacePtr(); }
    const PObj::CUnicodeString& GetId() const { return id; }
    // Replaces the target's earlier copy of the subtree in place, or appends the first copy.
    void CopyTo(XERCES_CPP_NAMESPACE::DOMElement* target) const;
    // Detaches the target's copy of the subtree.
    void Empty(XERCES_CPP_NAMESPACE::DOMElement* target) const;

private:
    PObj::CUnicodeString id;
    XML::CXmlElement element;
};

// Keeps one subtree of a document in step with a file that others may write their own subtrees
// into. A flush writes only when the subtree's text changed.
class CXMLSubtreeFlusher {
public:
    CXMLSubtreeFlusher(const PObj::CUnicodeString& path, int waitBudget);
    // Flushes a last time; an exception is shown as a warning.
    ~CXMLSubtreeFlusher();
    CXMLSubtreeFlusher(const CXMLSubtreeFlusher&) = delete;
    CXMLSubtreeFlusher& operator=(const CXMLSubtreeFlusher&) = delete;

    void Set(XERCES_CPP_NAMESPACE::DOMElement* element) { copier.Set(element); }
    XERCES_CPP_NAMESPACE::DOMElement* GetNode() const { return copier.GetElement(); }
    void Flush();

private:
    int waitBudget;
    PObj::CUnicodeString path;
    PObj::CUnicodeString lastText;
    CXMLSubtreeCopyer copier;
};

}  // namespace XMLFunctions
