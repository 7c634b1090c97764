#include "SoapSupport/XMLParser.h"

#include <cwchar>

#include <vector>

#include "PObj/Core.h"

namespace Salesforce {

namespace {

const wchar_t* const spaces = L" \r\n\t";
const wchar_t* const idPostfixes = L" \r\n\t>/<=";
const wchar_t* const xmlEscapes[] = {L"&lt;", L"&gt;", L"&amp;", L"&apos;", L"&quot;", nullptr};

bool IsIn(wchar_t ch, const wchar_t* set)
{
    return ch != 0 && wcschr(set, ch) != nullptr;
}

bool NamesMatch(const PObj::CUnicodeString& a, const PObj::CUnicodeString& b, bool caseSensitive)
{
    return caseSensitive ? a == b : a.CompareNoCase(b.Ptr()) == 0;
}

PObj::CUnicodeString Expand(const wchar_t* format, va_list arguments)
{
    PObj::CUnicodeString out;
    out.FormatV(format, arguments);
    return out;
}

}  // namespace

const StringTools::CEscapeSequenceConvertor XMLSpecialSymbols(L"&", xmlEscapes, L"<>&'\"");

// --- the exception ----------------------------------------------------------------------------------

CXMLParserException::CXMLParserException(const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    text = Expand(format, arguments);
    va_end(arguments);
}

CXMLParserException::CXMLParserException(const wchar_t* format, va_list arguments) : text(Expand(format, arguments)) {}

void XMLParserCheck(bool condition, const wchar_t* format, ...)
{
    if (condition)
        return;
    va_list arguments;
    va_start(arguments, format);
    CXMLParserException* exception = new CXMLParserException(format, arguments);
    va_end(arguments);
    throw exception;
}

void XMLParserCheck(bool condition, const CXMLNode* node, const wchar_t* format, ...)
{
    if (condition)
        return;
    va_list arguments;
    va_start(arguments, format);
    const PObj::CUnicodeString detail = Expand(format, arguments);
    va_end(arguments);
    // The address is copied as it is, never read as a format.
    throw new CXMLParserException(L"%s", (node->Address() + L": " + detail).Ptr());
}

// --- nodes ----------------------------------------------------------------------------------------

CXMLNode::CXMLNode(const PObj::CUnicodeString& name, int lineNumber) : name(name), lineNumber(lineNumber)
{
    if (name.IsEmpty())
        POBJ_INTERNAL_ERROR();
}

CXMLNode::~CXMLNode()
{
    while (CXMLNode* child = First())
        delete child;
}

void CXMLNode::SetAttribute(const PObj::CUnicodeString& attributeName, const PObj::CUnicodeString& value)
{
    const int index = FindAttributeIndex(attributeName);
    if (attributeName.IsEmpty())
        return;
    if (index >= 0)
        attributes[index].Value = value;
    else
        attributes.Add(CAttribute{attributeName, value});
}

int CXMLNode::FindAttributeIndex(const PObj::CUnicodeString& attributeName) const
{
    if (attributeName.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    for (int i = 0; i < attributes.Size(); i++) {
        if (attributes[i].Name == attributeName)
            return i;
    }
    return -1;
}

const CXMLNode* CXMLNode::FindChild(const PObj::CUnicodeString& childName, bool caseSensitive) const
{
    if (childName.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    for (const CXMLNode* child = First(); child; child = child->Next()) {
        if (NamesMatch(child->name, childName, caseSensitive))
            return child;
    }
    return nullptr;
}

CXMLNode* CXMLNode::FindChild(const PObj::CUnicodeString& childName, bool caseSensitive)
{
    return const_cast<CXMLNode*>(static_cast<const CXMLNode*>(this)->FindChild(childName, caseSensitive));
}

const CXMLNode* CXMLNode::FindNextNode(const PObj::CUnicodeString& nodeName, bool caseSensitive) const
{
    if (nodeName.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    for (const CXMLNode* sibling = Next(); sibling; sibling = sibling->Next()) {
        if (NamesMatch(sibling->name, nodeName, caseSensitive))
            return sibling;
    }
    return nullptr;
}

CXMLNode* CXMLNode::FindNextNode(const PObj::CUnicodeString& nodeName, bool caseSensitive)
{
    return const_cast<CXMLNode*>(static_cast<const CXMLNode*>(this)->FindNextNode(nodeName, caseSensitive));
}

CXMLNode* CXMLNode::GetRequiredChild(const PObj::CUnicodeString& childName, bool caseSensitive)
{
    CXMLNode* child = FindChild(childName, caseSensitive);
    XMLParserCheck(child != nullptr, this, L"Missing required child element %s.", childName.Ptr());
    return child;
}

const CXMLNode* CXMLNode::FindDescendant(const PObj::CUnicodeString& path, bool caseSensitive) const
{
    PObj::CArray<PObj::CUnicodeString> parts;
    StringTools::Split(path, L'\\', parts);
    const CXMLNode* node = this;
    for (int i = 0; i < parts.Size() && node; i++) {
        PObj::CUnicodeString part = parts[i];
        part.Trim();
        if (!part.IsEmpty())
            node = node->FindChild(part, caseSensitive);
    }
    return node;
}

CXMLNode* CXMLNode::FindDescendant(const PObj::CUnicodeString& path, bool caseSensitive)
{
    return const_cast<CXMLNode*>(static_cast<const CXMLNode*>(this)->FindDescendant(path, caseSensitive));
}

CXMLNode* CXMLNode::AddChildNode(const PObj::CUnicodeString& childName, const PObj::CUnicodeString& childText)
{
    CXMLNode* child = new CXMLNode(childName);
    child->text = childText;
    AddLast(child);
    return child;
}

void CXMLNode::addText(const PObj::CUnicodeString& more)
{
    if (CXMLNode* last = Last())
        last->tailText += more;
    else
        text += more;
}

PObj::CUnicodeString CXMLNode::CalculateInnerText() const
{
    PObj::CUnicodeString out = text;
    for (const CXMLNode* child = First(); child; child = child->Next())
        out += child->CalculateInnerText() + child->tailText;
    return out;
}

uint32_t CXMLNode::toDword(const PObj::CUnicodeString& valueName, const PObj::CUnicodeString& value) const
{
    unsigned number = 0;
    const bool hex = value.Length() >= 2 && value[0] == L'0' && value[1] == L'x';
    const PObj::CUnicodeString digits = hex ? value.Mid(2) : value;
    const bool good = !digits.IsEmpty() && PObj::Value(digits, number, hex ? 16 : 10);
    XMLParserCheck(good, this, L"Invalid value of '%s'.", valueName.Ptr());
    return number;
}

PObj::CUnicodeString CXMLNode::toString(int indent) const
{
    const PObj::CUnicodeString newLine = StringTools::GetPlatformSpecificNewLine();
    PObj::CUnicodeString tabs;
    for (int i = 0; i < indent; i++)
        tabs += L"\t";
    PObj::CUnicodeString out = tabs + L"<" + XMLSpecialSymbols.ReplaceSpecialSymbols(name);
    for (int i = 0; i < attributes.Size(); i++)
        out += L" " + XMLSpecialSymbols.ReplaceSpecialSymbols(attributes[i].Name) + L"=\"" +
               XMLSpecialSymbols.ReplaceSpecialSymbols(attributes[i].Value) + L"\"";
    if (First() || !text.IsEmpty()) {
        out += L">" + XMLSpecialSymbols.ReplaceSpecialSymbols(text);
        if (First()) {
            out += newLine;
            for (const CXMLNode* child = First(); child; child = child->Next()) {
                out += child->toString(indent + 1);
                if (!child->tailText.IsEmpty())
                    out += newLine + XMLSpecialSymbols.ReplaceSpecialSymbols(child->tailText) + newLine;
            }
            out += tabs;
        }
        out += L"</" + XMLSpecialSymbols.ReplaceSpecialSymbols(name) + L">";
    } else {
        out += L"/>";
    }
    return out + newLine;
}

PObj::CUnicodeString CXMLNode::ChildrenToString() const
{
    PObj::CUnicodeString out;
    for (const CXMLNode* child = First(); child; child = child->Next())
        out += child->ToString();
    return out;
}

CXMLNode* CXMLNode::CreateCopy() const
{
    CXMLNode* copy = new CXMLNode(name, lineNumber);
    copy->text = text;
    copy->tailText = tailText;
    for (int i = 0; i < attributes.Size(); i++)
        copy->attributes.Add(attributes[i]);
    return copy;
}

PObj::CUnicodeString CXMLNode::Address() const
{
    PObj::CUnicodeString out;
    if (lineNumber != -1)
        out = PObj::CUnicodeString::Formatted(L"Line %d ", lineNumber);
    return out + L"Node '" + name + L"'";
}

// --- the parser -----------------------------------------------------------------------------------

CXMLParser::CXMLParser() {}

CXMLParser::~CXMLParser()
{
    delete root;
}

CXMLNode* CXMLParser::Root() const
{
    if (!root)
        POBJ_INTERNAL_ERROR();
    return root;
}

void CXMLParser::Empty()
{
    delete root;
    root = nullptr;
}

PObj::CUnicodeString CXMLParser::DumpText() const
{
    CXMLNode* top = Root();
    if (!top)
        return PObj::CUnicodeString();
    // Secrets never reach a trace: the texts of these elements are masked in a copy.
    CXMLParser masked;
    masked.ParseString(top->ChildrenToString());
    std::vector<CXMLNode*> pending{masked.root};
    while (!pending.empty()) {
        CXMLNode* node = pending.back();
        pending.pop_back();
        const PObj::CUnicodeString& nodeName = node->Name();
        const int colon = nodeName.Find(L':');
        const PObj::CUnicodeString local = colon >= 0 ? nodeName.Mid(colon + 1) : nodeName;
        if (local.CompareNoCase(L"password") == 0 || local.CompareNoCase(L"sessionId") == 0) {
            while (CXMLNode* child = node->First())
                delete child;
            node->SetText(L"********");
        }
        for (CXMLNode* child = node->First(); child; child = child->Next())
            pending.push_back(child);
    }
    return masked.root->ChildrenToString();
}

void CXMLParser::Dump() const
{
    PObj::DebugTrace(L"%s", DumpText().Ptr());
}

void CXMLParser::pass(int from, int to)
{
    for (int i = from; i < to; i++) {
        if (text[i] == L'\n')
            currentLine++;
    }
    position = to;
}

void CXMLParser::skipBlanks()
{
    int end = position;
    while (end < text.Length() && IsIn(text[end], spaces))
        end++;
    pass(position, end);
}

void CXMLParser::checkEnd()
{
    XMLParserCheck(!atEnd(), L"Line %d: Unexpected end of XML.", currentLine);
}

void CXMLParser::expect(wchar_t ch)
{
    checkEnd();
    XMLParserCheck(current() == ch, L"Line %d: Missing '%c'.", currentLine, ch);
    pass(position, position + 1);
}

PObj::CUnicodeString CXMLParser::parseToChar(wchar_t ch)
{
    const int found = text.Find(ch, position);
    XMLParserCheck(found >= 0, L"Line %d: Missing '%c'.", currentLine, ch);
    PObj::CUnicodeString part = text.Mid(position, found - position);
    pass(position, found + 1);
    part.Trim();
    return part;
}

PObj::CUnicodeString CXMLParser::parseId()
{
    skipBlanks();
    checkEnd();
    int end = position;
    while (end < text.Length() && !IsIn(text[end], idPostfixes))
        end++;
    XMLParserCheck(end > position, L"Line %d: Empty identifier.", currentLine);
    PObj::CUnicodeString id = text.Mid(position, end - position);
    pass(position, end);
    checkEnd();
    return id;
}

PObj::CUnicodeString CXMLParser::cached(const PObj::CUnicodeString& value)
{
    auto [entry, added] = cache.emplace(std::wstring(value.Ptr(), static_cast<size_t>(value.Length())), value);
    (void)added;
    return entry->second;
}

void CXMLParser::ParseString(const PObj::CUnicodeString& input)
{
    delete root;
    root = new CXMLNode(L"XMLROOT");
    currentElement = root;
    text = input;
    position = 0;
    currentLine = 1;
    depth = 0;
    skipBlanks();
    while (!atEnd()) {
        const int open = text.Find(L'<', position);
        const int runEnd = open >= 0 ? open : text.Length();
        PObj::CUnicodeString run = text.Mid(position, runEnd - position);
        pass(position, open >= 0 ? open + 1 : runEnd);
        run.Trim();
        if (!run.IsEmpty())
            currentElement->addText(XMLSpecialSymbols.RestoreSpecialSymbols(run));
        if (open < 0)
            break;
        skipBlanks();
        checkEnd();
        switch (current()) {
        case L'!':
            parseComment();
            break;
        case L'?':
            parseToChar(L'>');
            break;
        case L'/':
            parseClosingTag();
            break;
        default:
            parseOpeningTag();
            break;
        }
        skipBlanks();
    }
    XMLParserCheck(currentElement == root, L"Line %d: Unexpected end of XML.", currentLine);
    currentLine = -1;
    position = -1;
    currentElement = nullptr;
    text = PObj::CUnicodeString();
}

void CXMLParser::parseOpeningTag()
{
    const PObj::CUnicodeString name = cached(XMLSpecialSymbols.RestoreSpecialSymbols(parseId()));
    CXMLNode* element = new CXMLNode(name, currentLine);
    currentElement->AddLast(element);
    skipBlanks();
    checkEnd();
    bool open = false;
    if (current() == L'/') {
        pass(position, position + 1);
        skipBlanks();
        expect(L'>');
    } else if (current() == L'>') {
        pass(position, position + 1);
        open = true;
    } else {
        parseAttributes(element);
        skipBlanks();
        checkEnd();
        if (current() == L'/')
            pass(position, position + 1);
        else
            open = true;
        skipBlanks();
        expect(L'>');
    }
    if (open) {
        XMLParserCheck(depth < MaxDepth, L"Line %d: Elements nested too deep.", currentLine);
        depth++;
        currentElement = element;
    }
}

void CXMLParser::parseAttributes(CXMLNode* node)
{
    while (!atEnd() && current() != L'/' && current() != L'>') {
        const PObj::CUnicodeString attributeName = parseId();
        skipBlanks();
        expect(L'=');
        skipBlanks();
        expect(L'"');
        const PObj::CUnicodeString value = parseToChar(L'"');
        node->SetAttribute(cached(XMLSpecialSymbols.RestoreSpecialSymbols(attributeName)),
                           cached(XMLSpecialSymbols.RestoreSpecialSymbols(value)));
        skipBlanks();
        checkEnd();
    }
}

void CXMLParser::parseClosingTag()
{
    XMLParserCheck(currentElement != root, L"Line %d: Unexpected closing tag.", currentLine);
    skipBlanks();
    expect(L'/');
    const PObj::CUnicodeString name = XMLSpecialSymbols.RestoreSpecialSymbols(parseId());
    XMLParserCheck(name == currentElement->Name(), L"Line %d: Opening and closing tags names do not match.",
                   currentLine);
    skipBlanks();
    expect(L'>');
    currentElement = currentElement->Parent();
    depth--;
}

void CXMLParser::parseComment()
{
    skipBlanks();
    expect(L'!');
    skipBlanks();
    expect(L'-');
    checkEnd();
    XMLParserCheck(current() == L'-', L"Line %d: Missing '%c'.", currentLine, L'-');
    pass(position, position + 1);
    for (;;) {
        parseToChar(L'-');
        if (!atEnd() && current() == L'-') {
            pass(position, position + 1);
            skipBlanks();
            checkEnd();
            if (current() == L'>') {
                pass(position, position + 1);
                return;
            }
        }
    }
}

}  // namespace Salesforce
