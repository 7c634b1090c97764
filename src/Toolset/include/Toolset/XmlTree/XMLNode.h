// The toolset's own small XML tree: nodes with name, text, tail, attributes and the line of their
// opening tag, written back as indented text; and the escaping of the five standard entities.
#pragma once

#include "PObj/Array.h"
#include "PObj/List.h"
#include "PObj/Object.h"
#include "PObj/Strings.h"

namespace XML {

// Check errors of the parser ("%0" the line) and of the node value checks ("%0" the node's address).
extern const PObj::CError ERR_TOOLS_XML_PARSING_MISSING_SYMBOL;       // "... on line %0: Missing '%1'"
extern const PObj::CError ERR_TOOLS_XML_PARSING_MISSING_ID;           // "... on line %0: Missing identifier"
extern const PObj::CError ERR_TOOLS_XML_PARSING_UNEXPECTED_SYMBOL;    // "... on line %0: Unexpected '%1'"
extern const PObj::CError ERR_TOOLS_XML_PARSING_UNEXPECTED_EOF;       // "... on line %0: Unexpected end of file"
extern const PObj::CError ERR_TOOLS_XML_PARSING_TAGS_MISMATCH;        // "... names do not match"
extern const PObj::CError ERR_TOOLS_XML_PARSING_DUPLICATE_ATTRIBUTE;  // "... Multiple attributes with name %1"
extern const PObj::CError ERR_TOOLS_XML_PARSING_BAD_HEADER;           // "... on line %0: Bad xml header"
extern const PObj::CError ERR_TOOLS_XML_TREE_NODE_NOT_FOUND;          // "XML node %0 error: Child node %1 not found"
extern const PObj::CError ERR_TOOLS_XML_TREE_INVALID_NODE_VALUE;      // "XML node %0 error: Invalid node value"
extern const PObj::CError ERR_TOOLS_XML_TREE_INVALID_ATTRIBUTE_VALUE; // "... Invalid attribute %1 value"
extern const PObj::CError ERR_TOOLS_XML_TREE_ATTRIBUTE_NOT_FOUND;     // "... Attribute %1 not found"

// The characters that end a name: " \r\n\t>/<=".
extern const wchar_t IdPostfixes[];
// Less-than, greater-than, ampersand, apostrophe and double quote, in this order.
extern const wchar_t SpecialSymbols[];
// "&lt;", "&gt;", "&amp;", "&apos;", "&quot;" in the order of SpecialSymbols, then null.
extern const wchar_t* const EscapeSequences[];
// The line break of everything written: CR LF.
extern const wchar_t NewLine[];

// The text with each special symbol replaced by its entity; the text itself when it has none.
PObj::CUnicodeString ReplaceXMLSpecialSymbols(const PObj::CUnicodeString& text);
// The five entities turned back into their characters, one level only; any other "&" stays.
PObj::CUnicodeString RestoreXMLSpecialSymbols(const PObj::CUnicodeString& text);
// The text as written: escaped, or as a CDATA section (a "]]>" inside is split across two sections).
PObj::CUnicodeString formatText(const PObj::CUnicodeString& text, bool isCData);

class CXMLParser;

// An element. A node owns its children: destroying it destroys its subtree and takes it out of its
// parent's child list.
class CXMLNode : public PObj::CTree<CXMLNode> {
public:
    struct CAttribute {
        PObj::CUnicodeString Name;
        PObj::CUnicodeString Value;
    };

    // An empty name is an internal error.
    explicit CXMLNode(const PObj::CUnicodeString& name, int line = -1);
    // The subtree goes leaf by leaf, so that a deep tree does not exhaust the stack.
    ~CXMLNode() override;

    const PObj::CUnicodeString& GetName() const { return name; }
    // The text before the first child (all of it when there is none).
    const PObj::CUnicodeString& GetText() const { return text; }
    // The text after the element's end, before the next sibling or the parent's end.
    const PObj::CUnicodeString& GetTail() const { return tail; }
    // On the root of a parse only: the XML declaration without its leading "xml ".
    const PObj::CUnicodeString& GetDeclaration() const { return declaration; }
    const PObj::CArray<CAttribute>& GetAttributes() const { return attributes; }
    int GetLine() const { return line; }
    bool IsTextCData() const { return textIsCData; }
    bool IsTailCData() const { return tailIsCData; }

    // Appends a child with the name and the (non-CDATA) text.
    CXMLNode* AddChildNode(const PObj::CUnicodeString& name, const PObj::CUnicodeString& text);
    // Appends to the last child's tail, or to this node's text when it has no child; a CDATA piece
    // marks that text as CDATA for good.
    void addText(const PObj::CUnicodeString& piece, bool isCData);
    // Appends an attribute without looking for one of the same name.
    void addNewAttribute(const PObj::CUnicodeString& attributeName, const PObj::CUnicodeString& value);
    // The first attribute of exactly that name, -1 when none.
    int FindAttributeIndex(const PObj::CUnicodeString& attributeName) const;

    // The first child, resp. following sibling, of the name; exact or ignoring case.
    CXMLNode* FindChild(const PObj::CUnicodeString& childName, bool exact);
    const CXMLNode* FindChild(const PObj::CUnicodeString& childName, bool exact) const;
    CXMLNode* FindNextNode(const PObj::CUnicodeString& siblingName, bool exact);
    const CXMLNode* FindNextNode(const PObj::CUnicodeString& siblingName, bool exact) const;
    // Follows child names separated by backslashes; an empty path is this node.
    CXMLNode* FindDescendant(const PObj::CUnicodeString& path, bool exact);
    const CXMLNode* FindDescendant(const PObj::CUnicodeString& path, bool exact) const;
    // As FindChild; a missing child raises ERR_TOOLS_XML_TREE_NODE_NOT_FOUND.
    CXMLNode* GetRequiredChild(const PObj::CUnicodeString& childName, bool exact);
    const CXMLNode* GetRequiredChild(const PObj::CUnicodeString& childName, bool exact) const;

    // The text, then each child's inner text followed by its tail.
    PObj::CUnicodeString CalculateInnerText() const;
    // "Line 12 Node 'name'" ("Node 'name'" without a line), for messages.
    PObj::CUnicodeString address() const;
    // Name, line, texts, CDATA flags and attributes; no children, no declaration.
    CXMLNode* CreateCopy() const;

    PObj::CUnicodeString ToString() const { return toString(0); }
    // The node and its subtree, indented by that many tabs, each line ended by CR LF.
    PObj::CUnicodeString toString(int indentation) const;
    // The declaration line, when there is one, then each child at indentation 0.
    PObj::CUnicodeString ChildrenToString() const;

private:
    friend class CXMLParser;
    // Writes the subtree without recursion: each node's start, then its children, then its end.
    void appendTo(PObj::CUnicodeString& out, int indentation) const;
    void appendStart(PObj::CUnicodeString& out, int indentation) const;
    void appendEnd(PObj::CUnicodeString& out, int indentation) const;

    PObj::CUnicodeString name;
    PObj::CUnicodeString text;
    PObj::CUnicodeString tail;
    PObj::CUnicodeString declaration;
    PObj::CArray<CAttribute> attributes;
    int line;
    bool textIsCData;
    bool tailIsCData;
};

}  // namespace XML
