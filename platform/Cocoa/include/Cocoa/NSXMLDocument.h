// XML documents as trees of nodes: elements (attributes in the order added, children), text,
// comments, processing instructions, a document type and the document. Reading goes through
// Xerces-C with no DTD or outside entity ever loaded and entity expansion limited; writing is our
// own: UTF-8, no added white space, empty elements written compact ("<a/>").
#pragma once

#include <vector>

#include "Cocoa/NSData.h"
#include "Cocoa/NSError.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSURL.h"

enum NSXMLNodeKind : NSUInteger {
    NSXMLInvalidKind = 0,
    NSXMLDocumentKind = 1,
    NSXMLElementKind = 2,
    NSXMLAttributeKind = 3,
    NSXMLProcessingInstructionKind = 5,
    NSXMLCommentKind = 6,
    NSXMLTextKind = 7,
    NSXMLDTDKind = 8,
};

// Options of reading and writing. Empty elements are always written compact; the option is taken
// for the callers that ask for it.
enum : NSUInteger {
    NSXMLNodeOptionsNone = 0,
    NSXMLNodeCompactEmptyElement = 8192,
    // Reading keeps text nodes that hold only white space (dropped otherwise).
    NSXMLNodePreserveWhitespace = 1u << 25,
};

class NSXMLDocument;
class NSXMLElement;

class COCOA_API NSXMLNode : public NSObject {
    NS_DECLARE_CLASS(NSXMLNode)

    NSXMLNode() = default;
    static NSRef<NSXMLNode> attributeWithName(const NSString* name, const NSString* stringValue);
    static NSRef<NSXMLNode> textWithStringValue(const NSString* stringValue);
    static NSRef<NSXMLNode> commentWithStringValue(const NSString* stringValue);
    static NSRef<NSXMLNode> processingInstructionWithName(const NSString* name, const NSString* stringValue);

    NSXMLNodeKind kind() const { return nodeKind; }
    NSString* name() const { return nodeName.get(); }
    void setName(const NSString* name);
    // The text of a text, comment, attribute or instruction; of an element or document, the text of
    // all the text nodes inside it in document order.
    virtual NSRef<NSString> stringValue() const;
    // An element's children become one text node.
    virtual void setStringValue(const NSString* value);

    NSXMLNode* parent() const { return parentNode; }
    // The position among the parent's children (attributes: among its attributes); 0 without parent.
    NSUInteger index() const;
    NSUInteger childCount() const { return childNodes.size(); }
    NSXMLNode* childAtIndex(NSUInteger index) const;
    NSRef<NSArray> children() const;
    // Takes the node out of its parent (children, attributes or the root element).
    void detach();
    NSXMLDocument* rootDocument() const;

    NSRef<NSString> XMLString() const { return XMLStringWithOptions(NSXMLNodeOptionsNone); }
    virtual NSRef<NSString> XMLStringWithOptions(NSUInteger options) const;
    NSRef<NSString> description() const override { return XMLString(); }

    // Appends the node's XML form (UTF-8) to out.
    virtual void appendXML(std::string& out) const;

protected:
    explicit NSXMLNode(NSXMLNodeKind kind) : nodeKind(kind) {}
    void takeChild(NSXMLNode* child, NSUInteger index);
    void appendChildrenXML(std::string& out) const;
    virtual void removeChild(NSXMLNode* child);

    NSXMLNodeKind nodeKind = NSXMLInvalidKind;
    NSRef<NSString> nodeName;
    NSRef<NSString> nodeValue;
    NSXMLNode* parentNode = nullptr;  // not retained: a parent keeps its children
    std::vector<NSRef<NSXMLNode>> childNodes;

    friend class NSXMLElement;
    friend class NSXMLDocument;
};

class COCOA_API NSXMLElement : public NSXMLNode {
    NS_DECLARE_CLASS(NSXMLElement)

    NSXMLElement() : NSXMLNode(NSXMLElementKind) {}
    static NSRef<NSXMLElement> elementWithName(const NSString* name);
    static NSRef<NSXMLElement> elementWithName(const NSString* name, const NSString* stringValue);
    // The one element of the text (initWithXMLString:error:); null (and the error set) when the text
    // is not a single well-formed element.
    static NSRef<NSXMLElement> elementWithXMLString(const NSString* text, NSRef<NSError>* error = nullptr);

    // An attribute of the name already there is replaced in its place. A node that has a parent is
    // an internal error (NSInternalInconsistencyException), as are nodes of the wrong kind.
    void addAttribute(NSXMLNode* attribute);
    NSXMLNode* attributeForName(const NSString* name) const;
    void removeAttributeForName(const NSString* name);
    NSRef<NSArray> attributes() const;

    void addChild(NSXMLNode* child) { insertChild(child, childNodes.size()); }
    void insertChild(NSXMLNode* child, NSUInteger index);
    void removeChildAtIndex(NSUInteger index);
    void setChildren(const NSArray* children);
    // The child elements of the name, in order.
    NSRef<NSArray> elementsForName(const NSString* name) const;

    void appendXML(std::string& out) const override;

protected:
    void removeChild(NSXMLNode* child) override;

private:
    std::vector<NSRef<NSXMLNode>> attributeNodes;
    friend class NSXMLNode;
};

// The document type: its name and outside identifiers (never loaded).
class COCOA_API NSXMLDTD : public NSXMLNode {
    NS_DECLARE_CLASS(NSXMLDTD)

    NSXMLDTD() : NSXMLNode(NSXMLDTDKind) {}
    NSString* systemID() const { return system.get(); }
    void setSystemID(const NSString* value);
    NSString* publicID() const { return publicId.get(); }
    void setPublicID(const NSString* value);
    void appendXML(std::string& out) const override;

private:
    NSRef<NSString> system;
    NSRef<NSString> publicId;
};

class COCOA_API NSXMLDocument : public NSXMLNode {
    NS_DECLARE_CLASS(NSXMLDocument)

    NSXMLDocument() : NSXMLNode(NSXMLDocumentKind) {}
    static NSRef<NSXMLDocument> documentWithRootElement(NSXMLElement* root);
    // The document of the bytes (initWithData:options:error:); null (and the error set) when they
    // are not well-formed XML.
    static NSRef<NSXMLDocument> documentWithData(const NSData* data, NSUInteger options,
                                                 NSRef<NSError>* error = nullptr);
    static NSRef<NSXMLDocument> documentWithXMLString(const NSString* text, NSUInteger options,
                                                      NSRef<NSError>* error = nullptr);
    // A file URL only: anything else fails with an error, nothing is fetched.
    static NSRef<NSXMLDocument> documentWithContentsOfURL(const NSURL* url, NSUInteger options,
                                                          NSRef<NSError>* error = nullptr);

    NSXMLElement* rootElement() const;
    // Comments and instructions at the top; one element only (a second one, or text, is an internal
    // error).
    void addChild(NSXMLNode* child);
    // The root replaces the one there (a root that has a parent is an internal error).
    void setRootElement(NSXMLElement* root);
    NSXMLDTD* DTD() const { return documentType.get(); }
    void setDTD(NSXMLDTD* dtd);
    // With a version or an encoding set the bytes begin with the XML declaration.
    NSString* version() const { return xmlVersion.get(); }
    void setVersion(const NSString* version);
    // The bytes are always UTF-8; the name set here is what the declaration says.
    NSString* characterEncoding() const { return encoding.get(); }
    void setCharacterEncoding(const NSString* name);

    NSRef<NSData> XMLData() const { return XMLDataWithOptions(NSXMLNodeOptionsNone); }
    NSRef<NSData> XMLDataWithOptions(NSUInteger options) const;
    void appendXML(std::string& out) const override;

private:
    NSRef<NSXMLDTD> documentType;
    NSRef<NSString> xmlVersion;
    NSRef<NSString> encoding;
};
