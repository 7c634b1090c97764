// The toolset's own small XML reader: elements, attributes in double quotes, text, CDATA
// sections, comments and the XML declaration; every syntax error is a check error with the line.
#pragma once

#include <memory>

#include "PObj/HashTable.h"
#include "PObj/Ptr.h"
#include "Toolset/XmlTree/XMLNode.h"

namespace XML {

// Told about each element that a closing tag completes (not about self-closing elements).
class IXMLNodeContentHandler : public virtual PObj::IObject {
public:
    virtual void OnNodeCompleted(CXMLNode* node) = 0;
};

class CXMLParser {
public:
    explicit CXMLParser(IXMLNodeContentHandler* handler = nullptr);
    ~CXMLParser();
    CXMLParser(const CXMLParser&) = delete;
    CXMLParser& operator=(const CXMLParser&) = delete;

    // Replaces the tree by the tree of the text, under the pseudo-node "XMLROOT". After a failure
    // the tree holds what was read before it.
    void ParseString(const PObj::CUnicodeString& source);
    // Deletes the tree.
    void Empty();
    // Writes the tree as text to the trace output.
    void Dump() const;
    // The root pseudo-node; an internal error and null when there is no tree.
    CXMLNode* GetRoot();
    const CXMLNode* GetRoot() const;

    // Advances the position, counting the line feeds passed over; answers the new position.
    int moveCurrentPositionOn(int count);

private:
    bool atEnd() const { return position >= text.Length(); }
    wchar_t peek() const { return text[position]; }
    [[noreturn]] void fail(const PObj::CError& error, const PObj::CUnicodeString& symbol = PObj::CUnicodeString());
    [[noreturn]] void failAt(const PObj::CError& error, int errorLine, const PObj::CUnicodeString& symbol);
    void skipSpaces();
    void skipSpacesBeforeMore();
    void expect(wchar_t ch);
    void expect(const wchar_t* literal);
    PObj::CUnicodeString readUpTo(wchar_t ch);
    PObj::CUnicodeString readUpTo(const wchar_t* literal);
    PObj::CUnicodeString readName();
    const PObj::CUnicodeString& shared(const PObj::CUnicodeString& value);

    void parseOpeningTag();
    void parseClosingTag();
    void parseCommentOrCData();
    void parseSpecialTag();

    std::unique_ptr<CXMLNode> root;
    PObj::CHashTable<PObj::CUnicodeString> strings;
    int line;
    int position;
    PObj::CUnicodeString text;
    CXMLNode* current;
    PObj::CPtr<IXMLNodeContentHandler> handler;
};

}  // namespace XML
