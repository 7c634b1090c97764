// The toolset's XML tree nodes, their text form and the standard entities.
#include "Toolset/XmlTree/XMLNode.h"

#include <cwchar>

using PObj::CUnicodeString;

namespace XML {

namespace {

// Runs while the constants below are initialised, so a message's text is registered under the same
// id as the error that refers to it.
PObj::CError Registered(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CError(id);
}

}  // namespace

// In the parsing messages %0 is the line number and %1 the symbol or name, in the order
// CXMLParser::failAt passes them.
const PObj::CError ERR_TOOLS_XML_PARSING_MISSING_SYMBOL =
    Registered(L"ERR_TOOLS_XML_PARSING_MISSING_SYMBOL", L"XML parsing failed on line %0: Missing '%1'");
const PObj::CError ERR_TOOLS_XML_PARSING_MISSING_ID =
    Registered(L"ERR_TOOLS_XML_PARSING_MISSING_ID", L"XML parsing failed on line %0: Missing identifier");
const PObj::CError ERR_TOOLS_XML_PARSING_UNEXPECTED_SYMBOL =
    Registered(L"ERR_TOOLS_XML_PARSING_UNEXPECTED_SYMBOL", L"XML parsing failed on line %0: Unexpected '%1'");
const PObj::CError ERR_TOOLS_XML_PARSING_UNEXPECTED_EOF =
    Registered(L"ERR_TOOLS_XML_PARSING_UNEXPECTED_EOF", L"XML parsing failed on line %0: Unexpected end of file");
const PObj::CError ERR_TOOLS_XML_PARSING_TAGS_MISMATCH =
    Registered(L"ERR_TOOLS_XML_PARSING_TAGS_MISMATCH",
               L"XML parsing failed on line %0: Opening and closing tags names do not match");
const PObj::CError ERR_TOOLS_XML_PARSING_DUPLICATE_ATTRIBUTE =
    Registered(L"ERR_TOOLS_XML_PARSING_DUPLICATE_ATTRIBUTE",
               L"XML parsing failed on line %0: Multiple attributes with name %1");
const PObj::CError ERR_TOOLS_XML_PARSING_BAD_HEADER =
    Registered(L"ERR_TOOLS_XML_PARSING_BAD_HEADER", L"XML parsing failed on line %0: Bad xml header");
const PObj::CError ERR_TOOLS_XML_TREE_NODE_NOT_FOUND =
    Registered(L"ERR_TOOLS_XML_TREE_NODE_NOT_FOUND", L"XML node %0 error: Child node %1 not found");
const PObj::CError ERR_TOOLS_XML_TREE_INVALID_NODE_VALUE =
    Registered(L"ERR_TOOLS_XML_TREE_INVALID_NODE_VALUE", L"XML node %0 error: Invalid node value");
const PObj::CError ERR_TOOLS_XML_TREE_INVALID_ATTRIBUTE_VALUE =
    Registered(L"ERR_TOOLS_XML_TREE_INVALID_ATTRIBUTE_VALUE", L"XML node %0 error: Invalid attribute %1 value");
const PObj::CError ERR_TOOLS_XML_TREE_ATTRIBUTE_NOT_FOUND =
    Registered(L"ERR_TOOLS_XML_TREE_ATTRIBUTE_NOT_FOUND", L"XML node %0 error: Attribute %1 not found");

// Characters that end a name in CXMLParser::readName; the equals sign is here so that an
// attribute's name stops before its value.
const wchar_t IdPostfixes[] = L" \r\n\t>/<=";
const wchar_t SpecialSymbols[] = L"<>&'\"";
// Parallel to SpecialSymbols: the entity at index i stands for the symbol at index i, so both must
// change together and in the same order. The nullptr ends the search in RestoreXMLSpecialSymbols.
const wchar_t* const EscapeSequences[] = {L"&lt;", L"&gt;", L"&amp;", L"&apos;", L"&quot;", nullptr};
const wchar_t NewLine[] = L"\r\n";

CUnicodeString ReplaceXMLSpecialSymbols(const CUnicodeString& text)
{
    if (text.FindOneOf(SpecialSymbols) < 0)
        return text;
    CUnicodeString out;
    for (int i = 0; i < text.Length(); i++) {
        // wcschr also finds the terminating zero, so without the test a zero character in the text
        // would give index 5, the nullptr entry.
        const wchar_t* special = text[i] != 0 ? wcschr(SpecialSymbols, text[i]) : nullptr;
        if (special)
            out += EscapeSequences[special - SpecialSymbols];
        else
            out += text[i];
    }
    return out;
}

// Makes one pass and doesn't look again at what it has put out, so a&amp;lt;b becomes a&lt;b and
// is not restored a second time. An ampersand that starts none of the five entities, as in a
// numeric reference, stays as it is.
CUnicodeString RestoreXMLSpecialSymbols(const CUnicodeString& text)
{
    int amp = text.Find(L'&');
    if (amp < 0)
        return text;
    CUnicodeString out;
    bool replaced = false;
    const wchar_t* p = text.Ptr();
    int start = 0;
    while (amp >= 0) {
        int entity = 0;
        while (EscapeSequences[entity] && wcsncmp(p + amp, EscapeSequences[entity], wcslen(EscapeSequences[entity])) != 0)
            entity++;
        if (EscapeSequences[entity]) {
            out += CUnicodeString(p + start, amp - start);
            out += SpecialSymbols[entity];
            start = amp + static_cast<int>(wcslen(EscapeSequences[entity]));
            replaced = true;
        }
        // After a match the search goes on behind the entity; otherwise one character further,
        // with start unmoved so that the skipped text is copied later.
        amp = text.Find(L'&', EscapeSequences[entity] ? start : amp + 1);
    }
    if (!replaced)
        return text;
    out += CUnicodeString(p + start, text.Length() - start);
    return out;
}

CUnicodeString formatText(const CUnicodeString& text, bool isCData)
{
    if (!isCData)
        return ReplaceXMLSpecialSymbols(text);
    CUnicodeString body = text;
    // The terminator can't stand inside a section, so it is split over two: a]]>b is written as
    // one section holding a]] and a second holding >b. The parser adds both to the same text,
    // which joins them again.
    body.Replace(L"]]>", L"]]]]><![CDATA[>");
    return L"<![CDATA[" + body + L"]]>";
}

// --- nodes ------------------------------------------------------------------------------------

CXMLNode::CXMLNode(const CUnicodeString& name, int line)
    : name(name), line(line), textIsCData(false), tailIsCData(false)
{
    if (name.IsEmpty())
        POBJ_INTERNAL_ERROR();
}

CXMLNode::~CXMLNode()
{
    // Delete leaves only: a node without children is deleted without recursion.
    CXMLNode* node = First();
    // Goes down to a leaf, deletes it and resumes at its parent, whose First() is then the next
    // child left. The delete runs this destructor again, but for a leaf the loop doesn't start, so
    // the stack doesn't grow with the tree's depth.
    while (node) {
        while (node->First())
            node = node->First();
        // Must be read before the delete.
        CXMLNode* parent = node->Parent();
        delete node;  // takes itself out of its parent's list
        node = parent == this ? First() : parent;
    }
}

CXMLNode* CXMLNode::AddChildNode(const CUnicodeString& childName, const CUnicodeString& childText)
{
    CXMLNode* child = new CXMLNode(childName);
    child->text = childText;
    // The parent owns the child from here on and deletes it in its destructor.
    AddLast(child);
    return child;
}

// Text before the first child belongs to this node; text after a child is kept as that child's
// tail. For x, then child b, then y, this node's text is x and b's tail is y.
void CXMLNode::addText(const CUnicodeString& piece, bool isCData)
{
    CXMLNode* last = Last();
    CUnicodeString& target = last ? last->tail : text;
    bool& cdata = last ? last->tailIsCData : textIsCData;
    target += piece;
    // One CDATA piece marks the whole joined text, which formatText then writes as CDATA
    // throughout.
    if (isCData)
        cdata = true;
}

void CXMLNode::addNewAttribute(const CUnicodeString& attributeName, const CUnicodeString& value)
{
    if (attributeName.IsEmpty())
        POBJ_INTERNAL_ERROR();
    // Duplicates aren't looked for here; the parser calls FindAttributeIndex first.
    attributes.Add(CAttribute{attributeName, value});
}

int CXMLNode::FindAttributeIndex(const CUnicodeString& attributeName) const
{
    if (attributeName.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    for (int i = 0; i < attributes.Size(); i++)
        if (attributes[i].Name == attributeName)
            return i;
    return -1;
}

namespace {

bool NameMatches(const CUnicodeString& name, const CUnicodeString& wanted, bool exact)
{
    return exact ? name == wanted : name.EqualsNoCase(wanted.Ptr());
}

}  // namespace

const CXMLNode* CXMLNode::FindChild(const CUnicodeString& childName, bool exact) const
{
    if (childName.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    for (const CXMLNode* child = First(); child; child = child->Next())
        if (NameMatches(child->name, childName, exact))
            return child;
    return nullptr;
}

CXMLNode* CXMLNode::FindChild(const CUnicodeString& childName, bool exact)
{
    // The cast to const picks the other overload, without which this would call itself; removing
    // const again is allowed because this object isn't const.
    return const_cast<CXMLNode*>(static_cast<const CXMLNode*>(this)->FindChild(childName, exact));
}

// Starts behind this node, so FindChild followed by repeated calls here walks through the children
// of one name.
const CXMLNode* CXMLNode::FindNextNode(const CUnicodeString& siblingName, bool exact) const
{
    if (siblingName.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    for (const CXMLNode* sibling = Next(); sibling; sibling = sibling->Next())
        if (NameMatches(sibling->name, siblingName, exact))
            return sibling;
    return nullptr;
}

CXMLNode* CXMLNode::FindNextNode(const CUnicodeString& siblingName, bool exact)
{
    return const_cast<CXMLNode*>(static_cast<const CXMLNode*>(this)->FindNextNode(siblingName, exact));
}

// Follows a path of names parted by backslashes, taking the first matching child at each step and
// not going back to try a later one. Blank steps are skipped, so an empty path gives this node; a
// missing step gives null.
const CXMLNode* CXMLNode::FindDescendant(const CUnicodeString& path, bool exact) const
{
    const CXMLNode* node = this;
    int start = 0;
    while (node && start <= path.Length()) {
        int end = path.Find(L'\\', start);
        if (end < 0)
            end = path.Length();
        CUnicodeString step = path.Mid(start, end - start);
        step.Trim();
        if (!step.IsEmpty())
            node = node->FindChild(step, exact);
        start = end + 1;
    }
    return node;
}

CXMLNode* CXMLNode::FindDescendant(const CUnicodeString& path, bool exact)
{
    return const_cast<CXMLNode*>(static_cast<const CXMLNode*>(this)->FindDescendant(path, exact));
}

const CXMLNode* CXMLNode::GetRequiredChild(const CUnicodeString& childName, bool exact) const
{
    const CXMLNode* child = FindChild(childName, exact);
    if (!child)
        PObj::GenerateCheck(ERR_TOOLS_XML_TREE_NODE_NOT_FOUND, address(), childName);
    return child;
}

CXMLNode* CXMLNode::GetRequiredChild(const CUnicodeString& childName, bool exact)
{
    return const_cast<CXMLNode*>(static_cast<const CXMLNode*>(this)->GetRequiredChild(childName, exact));
}

// With text x and one child whose text is y and tail z, the result is xyz.
CUnicodeString CXMLNode::CalculateInnerText() const
{
    // Document order without recursion: a node's text on the way down, its tail on the way up.
    CUnicodeString out = text;
    const CXMLNode* node = First();
    while (node) {
        out += node->text;
        if (node->First()) {
            node = node->First();
            continue;
        }
        for (;;) {
            out += node->tail;
            if (node->Next()) {
                node = node->Next();
                break;
            }
            node = node->Parent();
            // Back at the start node: its own tail belongs to its parent's content, and its
            // siblings aren't part of it.
            if (node == this) {
                node = nullptr;
                break;
            }
        }
    }
    return out;
}

CUnicodeString CXMLNode::address() const
{
    CUnicodeString out;
    if (line != -1)
        out = CUnicodeString::Formatted(L"Line %d ", line);
    return out + L"Node '" + name + L"'";
}

// Copies this node without its children and unattached to a parent; the caller owns the result
// until it is added to a tree.
CXMLNode* CXMLNode::CreateCopy() const
{
    CXMLNode* copy = new CXMLNode(name, line);
    copy->text = text;
    copy->tail = tail;
    copy->textIsCData = textIsCData;
    copy->tailIsCData = tailIsCData;
    for (int i = 0; i < attributes.Size(); i++)
        copy->attributes.Add(attributes[i]);
    return copy;
}

CUnicodeString CXMLNode::toString(int indentation) const
{
    CUnicodeString out;
    appendTo(out, indentation);
    return out;
}

namespace {

// Indentation stops growing at this depth, so that the text of a deep tree grows with its size and
// not with the square of its depth. The reader ignores the white space around elements.
const int MaxIndentation = 64;

CUnicodeString Indent(int depth)
{
    return CUnicodeString(L'\t', depth < MaxIndentation ? depth : MaxIndentation);
}

}  // namespace

// Writes up to the point where children begin. The node mustn't change before the matching
// appendEnd, as both test the same condition to tell whether the element was closed at once.
void CXMLNode::appendStart(CUnicodeString& out, int indentation) const
{
    out += Indent(indentation);
    out += L'<';
    out += ReplaceXMLSpecialSymbols(name);
    for (int i = 0; i < attributes.Size(); i++) {
        out += L' ';
        out += ReplaceXMLSpecialSymbols(attributes[i].Name);
        out += L"=\"";
        out += ReplaceXMLSpecialSymbols(attributes[i].Value);
        out += L'"';
    }
    if (!First() && text.IsEmpty()) {
        out += L"/>";
        out += NewLine;
        return;
    }
    out += L'>';
    out += formatText(text, textIsCData);
    // The line break comes just before children, so a node with text alone keeps its start tag,
    // text and end tag on one line.
    if (First())
        out += NewLine;
}

void CXMLNode::appendEnd(CUnicodeString& out, int indentation) const
{
    if (!First() && text.IsEmpty())
        return;  // written whole by appendStart
    if (First())
        out += Indent(indentation);
    out += L"</";
    out += ReplaceXMLSpecialSymbols(name);
    out += L'>';
    out += NewLine;
}

void CXMLNode::appendTo(CUnicodeString& out, int indentation) const
{
    // Depth-first without recursion; the indentation follows the depth below this node.
    const CXMLNode* node = this;
    int depth = indentation;
    node->appendStart(out, depth);
    while (node) {
        if (node->First()) {
            node = node->First();
            depth++;
            node->appendStart(out, depth);
            continue;
        }
        // Close the node and every ancestor whose last child it ends, up to the start node.
        for (;;) {
            node->appendEnd(out, depth);
            // The start node's tail and siblings lie outside it, so they aren't written.
            if (node == this) {
                node = nullptr;
                break;
            }
            if (!node->tail.IsEmpty()) {
                out += NewLine;
                out += Indent(depth - 1);
                out += formatText(node->tail, node->tailIsCData);
                out += NewLine;
            }
            if (node->Next()) {
                node = node->Next();
                node->appendStart(out, depth);
                break;
            }
            node = node->Parent();
            depth--;
        }
    }
}

CUnicodeString CXMLNode::ChildrenToString() const
{
    CUnicodeString out;
    if (!declaration.IsEmpty()) {
        // The parser stores the declaration without its leading xml and space, so they are put
        // back here.
        out += L"<?xml ";
        out += declaration;
        out += L"?>";
        out += NewLine;
    }
    for (const CXMLNode* child = First(); child; child = child->Next())
        child->appendTo(out, 0);
    return out;
}

}  // namespace XML
