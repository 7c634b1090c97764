// XML text of the exporters' documents.
#include "ExportXml.h"

#include "EngineInternal.h"

namespace EngineImpl {
namespace Exporting {

namespace {

// Judges one code point after XmlSafeUtf8 has joined surrogate pairs, so a value from D800 to DFFF
// here is an unpaired one. The upper bound matters where wchar_t is 32 bits wide and can hold
// values past 10FFFF.
bool IsXmlCharacter(uint32_t code)
{
    if (code < 0x20)
        return code == 0x9 || code == 0xA || code == 0xD;
    if (code >= 0xD800 && code < 0xE000)
        return false;
    if (code == 0xFFFE || code == 0xFFFF)
        return false;
    return code <= 0x10FFFF;
}

// Relies on the caller having passed the code through IsXmlCharacter: the last branch takes
// everything from 10000 up as four bytes and checks no upper limit. U+20AC, for example, takes the
// three-byte branch and gives E2 82 AC.
void AppendUtf8(uint32_t code, std::string& out)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string XmlSafeUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        uint32_t code = static_cast<uint32_t>(text[i]);
        // A high surrogate is joined only when a low one follows. Otherwise the code stays a
        // surrogate, is dropped below, and the next unit is judged on its own.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size()) {
            const uint32_t low = static_cast<uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                // D83D DE00 gives 10000 + F400 + 200 = 1F600 (hexadecimal).
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i++;
            }
        }
        if (IsXmlCharacter(code))
            AppendUtf8(code, out);
    }
    return out;
}

// Going byte by byte is enough, since the bytes of a multi-byte UTF-8 character are all 80 or
// above and match no case. Escape a text once only: a second pass would turn &amp; into &amp;amp;.
std::string XmlEscape(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        // An XML parser turns a literal carriage return into a line feed; only the character
        // reference survives reading.
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// Three bytes make 24 bits, written as four 6-bit digits. Missing bytes count as zero and their
// digits become '=': the single byte 4D gives "TQ==". Empty input gives an empty string.
std::string Base64(const unsigned char* data, size_t size, bool wrap)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(size * 4 / 3 + size / 57 + 4);
    size_t line = 0;
    for (size_t i = 0; i < size; i += 3) {
        const uint32_t a = data[i], b = i + 1 < size ? data[i + 1] : 0, c = i + 2 < size ? data[i + 2] : 0;
        const uint32_t triple = (a << 16) | (b << 8) | c;
        out += alphabet[(triple >> 18) & 0x3F];
        out += alphabet[(triple >> 12) & 0x3F];
        out += i + 1 < size ? alphabet[(triple >> 6) & 0x3F] : '=';
        out += i + 2 < size ? alphabet[triple & 0x3F] : '=';
        line += 4;
        // Breaks stand only between lines, never at the end: 57 bytes fill 76 characters without a
        // break, and the 58th brings one.
        if (wrap && line >= 76 && i + 3 < size) {
            out += '\n';
            line = 0;
        }
    }
    return out;
}

CXmlBuilder::CXmlBuilder(bool standalone)
{
    out = standalone ? "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
}

// Only values are escaped, names go out as given. Escaping drops no characters, so values from
// wide text should come through XmlSafeUtf8 first.
void CXmlBuilder::attributesOf(CAttributes attributes)
{
    for (const auto& attribute : attributes) {
        out += ' ';
        out += attribute.first;
        out += "=\"";
        out += XmlEscape(attribute.second);
        out += '"';
    }
}

CXmlBuilder& CXmlBuilder::Open(const char* name, CAttributes attributes)
{
    out += '<';
    out += name;
    attributesOf(attributes);
    out += '>';
    // The name is copied, so the caller's pointer need not last until Close.
    open.push_back(name);
    return *this;
}

CXmlBuilder& CXmlBuilder::Empty(const char* name, CAttributes attributes)
{
    out += '<';
    out += name;
    attributesOf(attributes);
    out += "/>";
    return *this;
}

// Leaves the stack of open elements alone, so no Close belongs to it.
CXmlBuilder& CXmlBuilder::Element(const char* name, const std::string& text, CAttributes attributes)
{
    out += '<';
    out += name;
    attributesOf(attributes);
    out += '>';
    out += XmlEscape(text);
    out += "</";
    out += name;
    out += '>';
    return *this;
}

CXmlBuilder& CXmlBuilder::Text(const std::string& utf8)
{
    out += XmlEscape(utf8);
    return *this;
}

// The stack does not see tags in this markup; an unbalanced one would put later Close calls out of
// step.
CXmlBuilder& CXmlBuilder::Raw(const std::string& markup)
{
    out += markup;
    return *this;
}

CXmlBuilder& CXmlBuilder::Close()
{
    if (open.empty()) {
        POBJ_INTERNAL_ERROR();
        return *this;
    }
    out += "</" + open.back() + ">";
    open.pop_back();
    return *this;
}

// Meant as the last call: the line feed goes into the builder's own text, so calling again would
// add another.
std::string CXmlBuilder::Finish()
{
    while (!open.empty())
        Close();
    out += '\n';
    return out;
}

}  // namespace Exporting
}  // namespace EngineImpl
