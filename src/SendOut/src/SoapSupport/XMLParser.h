// The SOAP support's own small XML model: a node tree, a one-pass parser for response texts, the
// request layout writer and the parser's exception.
#pragma once

#include <cstdarg>
#include <string>
#include <unordered_map>

#include "PObj/Array.h"
#include "PObj/List.h"
#include "PObj/Object.h"
#include "PObj/Strings.h"
#include "SoapSupport/StringTools.h"

namespace Salesforce {

extern PELM_EXPORT const StringTools::CEscapeSequenceConvertor XMLSpecialSymbols;

class PELM_EXPORT CXMLParserException : public PObj::CException {
public:
    explicit CXMLParserException(const wchar_t* format, ...);
    CXMLParserException(const wchar_t* format, va_list arguments);
    PObj::CUnicodeString MessageText() const override { return text; }

private:
    PObj::CUnicodeString text;
};

class PELM_EXPORT CXMLNode : public PObj::CTree<CXMLNode, CXMLNode, CXMLNode> {
public:
    struct CAttribute {
        PObj::CUnicodeString Name;
        PObj::CUnicodeString Value;
    };

    explicit CXMLNode(const PObj::CUnicodeString& name, int lineNumber = -1);
    // Deletes the children first, then leaves the parent's list.
    ~CXMLNode() override;

    const PObj::CUnicodeString& Name() const { return name; }
    const PObj::CUnicodeString& Text() const { return text; }
    void SetText(const PObj::CUnicodeString& value) { text = value; }
    const PObj::CUnicodeString& TailText() const { return tailText; }
    int LineNumber() const { return lineNumber; }
    const PObj::CArray<CAttribute>& Attributes() const { return attributes; }

    void SetAttribute(const PObj::CUnicodeString& attributeName, const PObj::CUnicodeString& value);
    int FindAttributeIndex(const PObj::CUnicodeString& attributeName) const;
    CXMLNode* FindChild(const PObj::CUnicodeString& childName, bool caseSensitive);
    const CXMLNode* FindChild(const PObj::CUnicodeString& childName, bool caseSensitive) const;
    CXMLNode* FindNextNode(const PObj::CUnicodeString& nodeName, bool caseSensitive);
    const CXMLNode* FindNextNode(const PObj::CUnicodeString& nodeName, bool caseSensitive) const;
    CXMLNode* GetRequiredChild(const PObj::CUnicodeString& childName, bool caseSensitive);
    CXMLNode* FindDescendant(const PObj::CUnicodeString& path, bool caseSensitive);
    const CXMLNode* FindDescendant(const PObj::CUnicodeString& path, bool caseSensitive) const;
    CXMLNode* AddChildNode(const PObj::CUnicodeString& childName, const PObj::CUnicodeString& childText);
    // Appends to the last child's tail text when there are children, else to the node's own text.
    void addText(const PObj::CUnicodeString& more);
    PObj::CUnicodeString CalculateInnerText() const;
    uint32_t toDword(const PObj::CUnicodeString& valueName, const PObj::CUnicodeString& value) const;
    PObj::CUnicodeString ToString() const { return toString(0); }
    PObj::CUnicodeString toString(int indent) const;
    PObj::CUnicodeString ChildrenToString() const;
    CXMLNode* CreateCopy() const;
    PObj::CUnicodeString Address() const;

private:
    PObj::CUnicodeString name;
    PObj::CUnicodeString text;
    PObj::CUnicodeString tailText;
    PObj::CArray<CAttribute> attributes;
    int lineNumber;
};

// Raises a parser exception with the expanded format when the condition is false.
PELM_EXPORT void XMLParserCheck(bool condition, const wchar_t* format, ...);
// The same with the node's address and ": " in front.
PELM_EXPORT void XMLParserCheck(bool condition, const CXMLNode* node, const wchar_t* format, ...);

class PELM_EXPORT CXMLParser {
public:
    // Elements may nest this deep; a deeper text is refused with a parser exception.
    static const int MaxDepth = 256;

    CXMLParser();
    ~CXMLParser();
    CXMLParser(const CXMLParser&) = delete;
    CXMLParser& operator=(const CXMLParser&) = delete;

    void ParseString(const PObj::CUnicodeString& input);
    // The root "XMLROOT"; an internal error when there is none.
    CXMLNode* Root() const;
    void Empty();
    // Writes the tree to the debug trace with the texts of "password" and "sessionId" elements
    // masked.
    void Dump() const;
    // What Dump writes.
    PObj::CUnicodeString DumpText() const;

private:
    bool atEnd() const { return position >= text.Length(); }
    wchar_t current() const { return text[position]; }
    void pass(int from, int to);
    void skipBlanks();
    void checkEnd();
    void expect(wchar_t ch);
    PObj::CUnicodeString parseToChar(wchar_t ch);
    PObj::CUnicodeString parseId();
    PObj::CUnicodeString cached(const PObj::CUnicodeString& value);
    void parseOpeningTag();
    void parseAttributes(CXMLNode* node);
    void parseClosingTag();
    void parseComment();

    CXMLNode* root = nullptr;
    // Equal names and attribute values share one string body.
    std::unordered_map<std::wstring, PObj::CUnicodeString> cache;
    int currentLine = -1;
    int position = -1;
    PObj::CUnicodeString text;
    CXMLNode* currentElement = nullptr;
    int depth = 0;
};

}  // namespace Salesforce
