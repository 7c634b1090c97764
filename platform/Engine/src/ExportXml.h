// XML text for the exporters' documents: UTF-8, with the characters XML 1.0 cannot carry dropped
// (C0 controls other than tab, line feed and carriage return, lone surrogates, U+FFFE and U+FFFF),
// and a small builder of elements that keeps opening and closing tags paired.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace EngineImpl {
namespace Exporting {

// The text as UTF-8 with only characters XML 1.0 allows. The text may hold UTF-16 units (pairs of
// surrogates are joined) or whole code points.
std::string XmlSafeUtf8(const std::wstring& text);
// UTF-8 text with the markup characters escaped (&, <, >, the quotes).
std::string XmlEscape(const std::string& utf8);
// Both: the text ready to stand as element content or attribute value.
inline std::string XmlText(const std::wstring& text)
{
    return XmlEscape(XmlSafeUtf8(text));
}
// Base64 of the bytes, lines of 76 characters when wrapped.
std::string Base64(const unsigned char* data, size_t size, bool wrap);

// Builds an XML document. Names and attribute names are the writers' own; attribute values and
// texts are UTF-8 and are escaped here.
class CXmlBuilder {
public:
    typedef std::initializer_list<std::pair<const char*, std::string>> CAttributes;

    // With the declaration <?xml version="1.0" encoding="UTF-8"?> (standalone="yes" when asked).
    explicit CXmlBuilder(bool standalone = false);

    CXmlBuilder& Open(const char* name, CAttributes attributes = {});
    // An element without content.
    CXmlBuilder& Empty(const char* name, CAttributes attributes = {});
    // An element holding only the text.
    CXmlBuilder& Element(const char* name, const std::string& text, CAttributes attributes = {});
    CXmlBuilder& Text(const std::string& utf8);
    CXmlBuilder& Text(const std::wstring& text) { return Text(XmlSafeUtf8(text)); }
    // Markup made elsewhere, well-formed on its own.
    CXmlBuilder& Raw(const std::string& markup);
    // Closes the innermost open element.
    CXmlBuilder& Close();
    // The document; every element still open is closed.
    std::string Finish();

private:
    void attributesOf(CAttributes attributes);

    std::string out;
    std::vector<std::string> open;
};

}  // namespace Exporting
}  // namespace EngineImpl
