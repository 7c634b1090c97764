// The toolset's own small XML reader.
#include "Toolset/XmlTree/XMLParser.h"

#include <cwctype>

using PObj::CUnicodeString;

namespace XML {

namespace {

bool IsSpace(wchar_t ch)
{
    return ch != 0 && iswspace(static_cast<wint_t>(ch)) != 0;
}

// The length is tested before the character, so a literal running past the end gives false instead
// of a read outside the text.
bool StartsWith(const CUnicodeString& text, int position, const wchar_t* literal)
{
    for (int i = 0; literal[i] != 0; i++)
        if (position + i >= text.Length() || text[position + i] != literal[i])
            return false;
    return true;
}

}  // namespace

// Line and position are -1 when no parse is running; ParseString sets them back to that at its
// end.
CXMLParser::CXMLParser(IXMLNodeContentHandler* handler) : line(-1), position(-1), current(nullptr), handler(handler)
{
}

CXMLParser::~CXMLParser() {}

void CXMLParser::Empty()
{
    root.reset();
}

// The root is the holder named XMLROOT made by ParseString; the document's own top element is
// among its children. Before a parse or after Empty there is none, which is an internal error.
CXMLNode* CXMLParser::GetRoot()
{
    if (!root)
        POBJ_INTERNAL_ERROR();
    return root.get();
}

const CXMLNode* CXMLParser::GetRoot() const
{
    if (!root)
        POBJ_INTERNAL_ERROR();
    return root.get();
}

void CXMLParser::Dump() const
{
    if (!root) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::DebugTrace(L"%s", root->ChildrenToString().Ptr());
}

// Text is passed over through here so that line stays right: it counts the newlines skipped. The
// caller must make sure that count doesn't reach past the end.
int CXMLParser::moveCurrentPositionOn(int count)
{
    for (int end = position + count; position < end; position++)
        if (text[position] == L'\n')
            line++;
    return position;
}

void CXMLParser::fail(const PObj::CError& error, const CUnicodeString& symbol)
{
    failAt(error, line, symbol);
}

// Callers go straight on after it, so they rely on the check not returning: readUpTo, for one,
// would continue with end at -1.
void CXMLParser::failAt(const PObj::CError& error, int errorLine, const CUnicodeString& symbol)
{
    PObj::GenerateCheck(error, CUnicodeString::Formatted(L"%d", errorLine), symbol);
}

void CXMLParser::skipSpaces()
{
    int n = 0;
    while (position + n < text.Length() && IsSpace(text[position + n]))
        n++;
    moveCurrentPositionOn(n);
}

// Skips white space inside a tag, where the text must go on.
void CXMLParser::skipSpacesBeforeMore()
{
    skipSpaces();
    if (atEnd())
        fail(ERR_TOOLS_XML_PARSING_UNEXPECTED_EOF);
}

void CXMLParser::expect(wchar_t ch)
{
    if (atEnd() || peek() != ch)
        fail(ERR_TOOLS_XML_PARSING_MISSING_SYMBOL, CUnicodeString(ch, 1));
    moveCurrentPositionOn(1);
}

void CXMLParser::expect(const wchar_t* literal)
{
    if (!StartsWith(text, position, literal))
        fail(ERR_TOOLS_XML_PARSING_MISSING_SYMBOL, literal);
    moveCurrentPositionOn(static_cast<int>(wcslen(literal)));
}

// Returns the text before ch and moves behind ch, which is not part of the result. When ch is
// missing the position hasn't moved, so the error names the line where the search began.
CUnicodeString CXMLParser::readUpTo(wchar_t ch)
{
    int end = text.Find(ch, position);
    if (end < 0)
        fail(ERR_TOOLS_XML_PARSING_MISSING_SYMBOL, CUnicodeString(ch, 1));
    CUnicodeString part = text.Mid(position, end - position);
    moveCurrentPositionOn(end - position + 1);
    return part;
}

CUnicodeString CXMLParser::readUpTo(const wchar_t* literal)
{
    int end = text.Find(literal, position);
    if (end < 0)
        fail(ERR_TOOLS_XML_PARSING_MISSING_SYMBOL, literal);
    CUnicodeString part = text.Mid(position, end - position);
    moveCurrentPositionOn(end - position + static_cast<int>(wcslen(literal)));
    return part;
}

CUnicodeString CXMLParser::readName()
{
    int n = text.SpanExcludingLength(IdPostfixes, position);
    if (n == 0)
        fail(ERR_TOOLS_XML_PARSING_MISSING_ID);
    CUnicodeString name = text.Mid(position, n);
    moveCurrentPositionOn(n);
    // A name inside a tag needs at least a closing bracket after it, so the end of the text here
    // is an error.
    if (atEnd())
        fail(ERR_TOOLS_XML_PARSING_UNEXPECTED_EOF);
    return name;
}

const CUnicodeString& CXMLParser::shared(const CUnicodeString& value)
{
    return strings.GetOrCreateValue(value);
}

// Here current is the element whose content is being read: an opening tag moves it down to the new
// node, a closing tag moves it up again. The previous tree is deleted at the start, so pointers
// into it end there.
void CXMLParser::ParseString(const CUnicodeString& source)
{
    root.reset(new CXMLNode(L"XMLROOT", -1));
    current = root.get();
    line = 1;
    position = 0;
    text = source;

    skipSpaces();
    while (!atEnd()) {
        int open = text.Find(L'<', position);
        int end = open < 0 ? text.Length() : open;
        CUnicodeString content = text.Mid(position, end - position);
        moveCurrentPositionOn(end - position + (open < 0 ? 0 : 1));
        content.Trim();
        if (!content.IsEmpty())
            current->addText(RestoreXMLSpecialSymbols(content), false);
        if (open < 0)
            break;
        if (atEnd())
            fail(ERR_TOOLS_XML_PARSING_UNEXPECTED_EOF);
        switch (peek()) {
        case L'!':
            parseCommentOrCData();
            break;
        case L'?':
            parseSpecialTag();
            break;
        case L'/':
            parseClosingTag();
            break;
        default:
            parseOpeningTag();
            break;
        }
        skipSpaces();
    }
    // An element still open at the end leaves current below the root.
    if (current != root.get())
        fail(ERR_TOOLS_XML_PARSING_UNEXPECTED_EOF);

    line = -1;
    position = -1;
    current = nullptr;
    text.Empty();
}

void CXMLParser::parseOpeningTag()
{
    const CUnicodeString& name = shared(RestoreXMLSpecialSymbols(readName()));
    CXMLNode* node = new CXMLNode(name, line);
    // Added to the tree before its attributes are read, so that a failure below leaves it owned by
    // the root.
    current->AddLast(node);

    skipSpacesBeforeMore();
    while (peek() != L'/' && peek() != L'>') {
        CUnicodeString attributeName = readName();
        skipSpaces();
        expect(L'=');
        skipSpaces();
        expect(L'"');
        CUnicodeString value = readUpTo(L'"');
        value.Trim();
        const CUnicodeString& sharedName = shared(RestoreXMLSpecialSymbols(attributeName));
        const CUnicodeString& sharedValue = shared(RestoreXMLSpecialSymbols(value));
        // Compared after entities are restored, so two spellings of one name count as duplicates.
        if (node->FindAttributeIndex(sharedName) >= 0)
            fail(ERR_TOOLS_XML_PARSING_DUPLICATE_ATTRIBUTE, sharedName);
        node->addNewAttribute(sharedName, sharedValue);
        skipSpacesBeforeMore();
    }
    // A self-closing tag leaves current at the parent, since no content or closing tag will
    // follow.
    if (peek() == L'/') {
        moveCurrentPositionOn(1);
        if (atEnd())
            fail(ERR_TOOLS_XML_PARSING_UNEXPECTED_EOF);
    } else {
        current = node;
    }
    expect(L'>');
}

void CXMLParser::parseClosingTag()
{
    if (current == root.get())
        fail(ERR_TOOLS_XML_PARSING_UNEXPECTED_SYMBOL, L"/");
    expect(L'/');
    int nameLine = line;
    CUnicodeString name = RestoreXMLSpecialSymbols(readName());
    if (name != current->GetName())
        failAt(ERR_TOOLS_XML_PARSING_TAGS_MISMATCH, nameLine, CUnicodeString());
    skipSpacesBeforeMore();
    expect(L'>');
    CXMLNode* completed = current;
    current = current->Parent();
    // Called after current has moved up, so the parser no longer points at the node it hands over.
    if (handler)
        handler->OnNodeCompleted(completed);
}

void CXMLParser::parseCommentOrCData()
{
    expect(L'!');
    if (atEnd())
        fail(ERR_TOOLS_XML_PARSING_UNEXPECTED_EOF);
    if (peek() == L'-') {
        expect(L"--");
        // Two hyphens must be followed at once by the closing bracket, so a comment with a double
        // hyphen inside fails with Missing '>'.
        readUpTo(L"--");
        expect(L'>');
    } else if (peek() == L'[') {
        expect(L"[CDATA[");
        current->addText(readUpTo(L"]]>"), true);
    } else {
        fail(ERR_TOOLS_XML_PARSING_UNEXPECTED_SYMBOL, CUnicodeString(peek(), 1));
    }
}

void CXMLParser::parseSpecialTag()
{
    expect(L'?');
    CUnicodeString content = readUpTo(L'?');
    content.TrimRight();
    expect(L'>');
    if (StartsWith(content, 0, L"xml ")) {
        // The header is accepted once and before any element; other special tags are read and
        // dropped.
        if (root->First() || !root->declaration.IsEmpty())
            fail(ERR_TOOLS_XML_PARSING_BAD_HEADER);
        // Mid(4) drops xml and the space: xml version="1.0" is stored as version="1.0".
        root->declaration = content.Mid(4);
    }
}

}  // namespace XML
