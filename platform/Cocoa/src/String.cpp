// NSString.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Cocoa/NSString.h"
#include "PObj/Base.h"

// Keeps text as UTF-16 units and offers conversions, searching, number reading and path handling
// on them. Lengths, indexes and ranges count units, so a character outside the basic plane takes
// two. The methods that derive a string build a new one and leave the receiver unchanged. An index
// or range out of bounds is reported as an internal error and answered with an empty or zero
// value.
NS_IMPLEMENT_CLASS(NSString, NSObject)

namespace {

std::u16string FromUtf8(const char* text, size_t length)
{
    PObj::CUnicodeString wide = PObj::Utf8ToWide(text, static_cast<int>(length));
    std::u16string units(static_cast<size_t>(wide.Length()), u'\0');
    for (int i = 0; i < wide.Length(); ++i)
        units[static_cast<size_t>(i)] = static_cast<char16_t>(wide[i]);
    return units;
}

// Decodes each sequence by hand, to refuse malformed input instead of converting it. E2 82 AC
// starts with 2 and two bytes to follow, and grows to 0x82 and then 0x20AC, which is accepted.
bool IsValidUtf8(const unsigned char* p, size_t n)
{
    size_t i = 0;
    while (i < n) {
        unsigned char c = p[i];
        size_t extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence's last byte is at i + extra and must lie inside the text.
        if (i + extra >= n)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // The smallest code point that needs this many extra bytes. C0 80 decodes to 0, below
        // 0x80, and is refused as overlong; ED A0 80 gives D800, a surrogate, and is refused too.
        static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

NSRef<NSString> Make(std::u16string units)
{
    return NSMake<NSString>(std::move(units));
}

size_t LastSlash(const std::u16string& s)
{
    size_t pos = s.rfind(u'/');
    return pos;
}

// The path without trailing slashes, keeping a lone "/".
std::u16string TrimTrailingSlashes(std::u16string s)
{
    while (s.size() > 1 && s.back() == u'/')
        s.pop_back();
    return s;
}

}  // namespace

NSRef<NSString> NSStr(std::string_view utf8)
{
    return Make(FromUtf8(utf8.data(), utf8.size()));
}

NSRef<NSString> NSStr(std::u16string_view units)
{
    return Make(std::u16string(units));
}

NSRef<NSString> NSStringFromClass(const NSClass* cls)
{
    return cls ? NSStr(cls->name()) : nullptr;
}

NSRef<NSString> NSString::stringWithString(const NSString* other)
{
    return other ? Make(other->units) : nullptr;
}

NSRef<NSString> NSString::stringWithUTF8String(const char* utf8)
{
    return utf8 ? Make(FromUtf8(utf8, strlen(utf8))) : nullptr;
}

NSRef<NSString> NSString::stringWithCharacters(const unichar* characters, NSUInteger length)
{
    if (!characters && length)
        return nullptr;
    return Make(std::u16string(reinterpret_cast<const char16_t*>(characters), length));
}

NSRef<NSString> NSString::stringWithCString(const char* bytes, NSStringEncoding encoding)
{
    if (!bytes)
        return nullptr;
    const size_t n = strlen(bytes);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    switch (encoding) {
    case NSUTF8StringEncoding:
        // Bad bytes give null here, while stringWithUTF8String converts without this check.
        if (!IsValidUtf8(p, n))
            return nullptr;
        return Make(FromUtf8(bytes, n));
    case NSASCIIStringEncoding: {
        std::u16string units;
        for (size_t i = 0; i < n; ++i) {
            if (p[i] >= 0x80)
                return nullptr;
            units += static_cast<char16_t>(p[i]);
        }
        return Make(std::move(units));
    }
    case NSISOLatin1StringEncoding:
        // Latin-1 byte values equal their code points, so E9 becomes U+00E9. The unsigned pointer
        // matters: a signed char would widen to a negative value.
        return Make(std::u16string(p, p + n));
    default:
        POBJ_INTERNAL_ERROR();  // not provided yet (Windows-1251 among them)
        return nullptr;
    }
}

NSRef<NSString> NSString::stringWithUnicodeString(const PObj::CUnicodeString& text)
{
    std::u16string units(static_cast<size_t>(text.Length()), u'\0');
    for (int i = 0; i < text.Length(); ++i)
        units[static_cast<size_t>(i)] = static_cast<char16_t>(text[i]);
    return Make(std::move(units));
}

unichar NSString::characterAtIndex(NSUInteger index) const
{
    if (index >= units.size()) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    return units[index];
}

const char* NSString::UTF8String() const
{
    // Converted once, even if several threads ask at the same time. The pointer belongs to this
    // string and is valid only as long as it lives.
    std::call_once(utf8Once, [this] { utf8Cache = utf8(); });
    return utf8Cache.c_str();
}

std::string NSString::utf8() const
{
    PObj::CUnicodeString wide = unicodeString();
    PObj::CString bytes = PObj::WideToUtf8(wide.Ptr(), wide.Length());
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

PObj::CUnicodeString NSString::unicodeString() const
{
    PObj::CUnicodeString text;
    wchar_t* buffer = text.GetBuffer(static_cast<int>(units.size()));
    for (size_t i = 0; i < units.size(); ++i)
        buffer[i] = static_cast<wchar_t>(units[i]);
    text.ReleaseBuffer(static_cast<int>(units.size()));
    return text;
}

bool NSString::hasPrefix(const NSString* prefix) const
{
    // compare cuts its count to the units there are, so a prefix longer than the text is simply
    // unequal. An empty prefix matches.
    return prefix && units.compare(0, prefix->units.size(), prefix->units) == 0 &&
           units.size() >= prefix->units.size();
}

bool NSString::hasSuffix(const NSString* suffix) const
{
    // The size test must come first, or the unsigned subtraction would wrap.
    return suffix && units.size() >= suffix->units.size() &&
           units.compare(units.size() - suffix->units.size(), suffix->units.size(), suffix->units) == 0;
}

NSRef<NSString> NSString::stringByAppendingString(const NSString* other) const
{
    return Make(other ? units + other->units : units);
}

NSRef<NSString> NSString::substringFromIndex(NSUInteger from) const
{
    // An index equal to the length is allowed and gives an empty string.
    if (from > units.size()) {
        POBJ_INTERNAL_ERROR();
        return string();
    }
    return Make(units.substr(from));
}

NSRef<NSString> NSString::substringToIndex(NSUInteger to) const
{
    if (to > units.size()) {
        POBJ_INTERNAL_ERROR();
        return string();
    }
    return Make(units.substr(0, to));
}

NSRef<NSString> NSString::substringWithRange(NSRange range) const
{
    // Compares the length with what remains, since location + length could overflow. In a string
    // of 5 units, location 3 allows a length of up to 2.
    if (range.location > units.size() || range.length > units.size() - range.location) {
        POBJ_INTERNAL_ERROR();
        return string();
    }
    return Make(units.substr(range.location, range.length));
}

NSRange NSString::rangeOfString(const NSString* other) const
{
    // An empty search string is never found, though find would report it at 0.
    if (!other || other->units.empty())
        return NSMakeRange(NSNotFound, 0);
    size_t pos = units.find(other->units);
    return pos == std::u16string::npos ? NSMakeRange(NSNotFound, 0) : NSMakeRange(pos, other->units.size());
}

// Clamps to the int range instead of cutting bits off: "3000000000" gives 2147483647.
int NSString::intValue() const
{
    NSInteger v = integerValue();
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(v);
}

NSInteger NSString::integerValue() const
{
    std::string text = utf8();
    errno = 0;
    // Reads the leading number and ignores the rest: "12abc" gives 12, "abc" gives 0. Values too
    // large or small stop at the limits of long long.
    long long v = strtoll(text.c_str(), nullptr, 10);
    return static_cast<NSInteger>(v);
}

double NSString::doubleValue() const
{
    std::string text = utf8();
    // Decimal point whatever the locale: the number is read in the "C" manner.
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n')
        ++p;
    char* end = nullptr;
    double v = strtod(p, &end);
    return end == p ? 0.0 : v;
}

// Skips blanks, one sign and zeros, then judges a single unit: " -007" is true by its 7, while
// "000" and "0.5" are false.
bool NSString::boolValue() const
{
    size_t i = 0;
    while (i < units.size() && (units[i] == u' ' || units[i] == u'\t' || units[i] == u'\n'))
        ++i;
    if (i < units.size() && (units[i] == u'+' || units[i] == u'-'))
        ++i;
    while (i < units.size() && units[i] == u'0')
        ++i;
    if (i == units.size())
        return false;
    char16_t c = units[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

// "/usr/lib/" gives "lib", and the root gives "/" itself.
NSRef<NSString> NSString::lastPathComponent() const
{
    std::u16string s = TrimTrailingSlashes(units);
    if (s == u"/")
        return Make(s);
    size_t slash = LastSlash(s);
    return Make(slash == std::u16string::npos ? s : s.substr(slash + 1));
}

NSRef<NSString> NSString::pathExtension() const
{
    std::u16string last = lastPathComponent()->units;
    size_t dot = last.rfind(u'.');
    // A dot at the start names a hidden file, not an extension: ".profile" has none, "a.tar.gz"
    // has "gz".
    if (dot == std::u16string::npos || dot == 0)
        return string();
    return Make(last.substr(dot + 1));
}

// "/usr/lib/" gives "/usr", "/usr" gives "/", and a name without a slash gives an empty string.
NSRef<NSString> NSString::stringByDeletingLastPathComponent() const
{
    std::u16string s = TrimTrailingSlashes(units);
    size_t slash = LastSlash(s);
    if (slash == std::u16string::npos)
        return string();
    if (slash == 0)
        return Make(u"/");
    return Make(s.substr(0, slash));
}

NSRef<NSString> NSString::stringByDeletingPathExtension() const
{
    std::u16string s = TrimTrailingSlashes(units);
    size_t slash = LastSlash(s);
    size_t dot = s.rfind(u'.');
    size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
    // A dot before the name belongs to a folder, and one at its start is part of the name:
    // "/a.b/c" and "/a/.c" stay whole.
    if (dot == std::u16string::npos || dot <= nameStart)
        return Make(s);
    return Make(s.substr(0, dot));
}

// Joins with exactly one slash: "/usr/" and "/lib/" give "/usr/lib", and "/" with "lib" gives
// "/lib".
NSRef<NSString> NSString::stringByAppendingPathComponent(const NSString* component) const
{
    if (!component || component->units.empty())
        return Make(units);
    std::u16string s = TrimTrailingSlashes(units);
    std::u16string c = component->units;
    size_t start = c.find_first_not_of(u'/');
    c = start == std::u16string::npos ? std::u16string() : c.substr(start);
    if (s.empty())
        return Make(c);
    if (s.back() != u'/')
        s += u'/';
    return Make(TrimTrailingSlashes(s + c));
}

// Compares units without normalising, so a composed accent differs from the same letter with a
// combining mark.
bool NSString::isEqual(const NSObject* other) const
{
    const auto* text = dynamic_cast<const NSString*>(other);
    return text && text->units == units;
}

// Uses every unit, so strings that isEqual finds equal hash alike; overflow wraps. "ab" gives 97 *
// 33 + 98 = 3299.
NSUInteger NSString::hash() const
{
    NSUInteger h = 0;
    for (char16_t c : units)
        h = h * 33 + c;
    return h;
}

NSRef<NSString> NSString::description() const
{
    // Returns this same object with a new reference, not a copy.
    return NSRef<NSString>::retain(const_cast<NSString*>(this));
}
