// NSURL: file URLs and web addresses.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <string>

#include "Cocoa/NSURL.h"

// Parses, builds and edits URLs over one string kept as given, utf8, with two offsets that bound
// its path. make does the parsing: it finds the scheme, skips the authority and sets pathStart and
// pathEnd. URLWithString accepts only text that is already well formed, while fileURLWithPath
// percent-encodes a plain path before it calls make. The accessors cut their part out of utf8 and
// decode it afterwards, and the editing methods splice encoded text and call make again, so the
// offsets match the new string.
NS_IMPLEMENT_CLASS(NSURL, NSObject)

namespace {

// '?', '#' and '%' are not in the list, so a file name that holds them is escaped and cannot end
// the path early or read as an escape.
bool IsPathChar(unsigned char c)
{
    return isalnum(c) || strchr("-._~/!$&'()*+,;=:@", c) != nullptr;
}

std::string EncodePath(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        // strchr also finds the terminating null, so a zero byte would pass as a path character
        // without the first test.
        if (c && IsPathChar(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits come first: a space, 0x20, becomes %20, and the UTF-8 bytes C3 A9
            // become %C3%A9.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A '%' without two hex digits after it is kept as it stands, so "%41" gives "A" but "%4" and
// "%zz" come back unchanged.
std::string Decode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Whether the text can stand in a URL as it is: printable ASCII without the excluded characters,
// '%' always followed by two hex digits.
bool IsValidUrlText(const std::string& text)
{
    if (text.empty())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c <= 0x20 || c >= 0x7F || strchr("\"<>\\^`{|}", c))
            return false;
        if (c == '%' && (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0))
            return false;
    }
    return true;
}

size_t SchemeLength(const std::string& text)
{
    if (text.empty() || !isalpha(static_cast<unsigned char>(text[0])))
        return 0;
    for (size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == ':')
            return i;
        if (!isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return 0;
    }
    return 0;
}

std::string CurrentFolder()
{
    std::string buffer(PATH_MAX, '\0');
    if (!getcwd(buffer.data(), buffer.size()))
        return "/";
    buffer.resize(strlen(buffer.c_str()));
    return buffer;
}

}  // namespace

NSRef<NSURL> NSURL::make(const std::string& absolute)
{
    NSRef<NSURL> url = NSMake<NSURL>();
    url->utf8 = absolute;
    url->text = NSStr(absolute);
    size_t schemeLength = SchemeLength(absolute);
    std::string scheme = absolute.substr(0, schemeLength);
    for (char& c : scheme)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    url->schemeText = schemeLength ? NSStr(scheme) : nullptr;
    size_t p = schemeLength ? schemeLength + 1 : 0;
    if (absolute.compare(p, 2, "//") == 0) {
        p += 2;
        size_t end = absolute.find_first_of("/?#", p);
        p = end == std::string::npos ? absolute.size() : end;
    }
    url->pathStart = p;
    size_t end = absolute.find_first_of("?#", p);
    url->pathEnd = end == std::string::npos ? absolute.size() : end;
    return url;
}

NSRef<NSURL> NSURL::fileURLWithPath(const NSString* path)
{
    if (!path) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    std::string p = path->utf8();
    struct stat st;
    bool isDirectory = !p.empty() && p.back() == '/';
    if (!isDirectory && stat(p.empty() ? "." : p.c_str(), &st) == 0)
        isDirectory = S_ISDIR(st.st_mode);
    return fileURLWithPath(path, isDirectory);
}

NSRef<NSURL> NSURL::fileURLWithPath(const NSString* path, bool isDirectory)
{
    if (!path) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    std::string p = path->utf8();
    if (p.empty() || p[0] != '/')
        p = CurrentFolder() + (p.empty() ? "" : "/" + p);
    if (isDirectory && p.back() != '/')
        p += '/';
    return make("file://" + EncodePath(p));
}

NSRef<NSURL> NSURL::URLWithString(const NSString* text)
{
    if (!text)
        return nullptr;
    std::string s = text->utf8();
    if (!IsValidUrlText(s))
        return nullptr;
    return make(s);
}

NSRef<NSString> NSURL::host() const
{
    size_t schemeLength = schemeText ? schemeText->length() : 0;
    size_t p = schemeLength ? schemeLength + 1 : 0;
    if (utf8.compare(p, 2, "//") != 0)
        return NSString::string();
    // pathStart is where make ended the authority. Decoding waits until user and port are cut off,
    // so an escaped '@' or ':' is not taken for a separator.
    std::string authority = utf8.substr(p + 2, pathStart - p - 2);
    size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    size_t colon = authority.rfind(':');
    if (colon != std::string::npos && authority.find(']') == std::string::npos)
        authority.erase(colon);
    return NSStr(Decode(authority));
}

NSRef<NSString> NSURL::path() const
{
    std::string p = Decode(utf8.substr(pathStart, pathEnd - pathStart));
    // The root keeps its single slash; "/a/b//" becomes "/a/b".
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return NSStr(p);
}

bool NSURL::isFileURL() const
{
    // make has lowered the scheme, so "FILE:" matches too.
    return schemeText && schemeText->utf8() == "file";
}

bool NSURL::hasDirectoryPath() const
{
    return pathEnd > pathStart && utf8[pathEnd - 1] == '/';
}

NSRef<NSString> NSURL::lastPathComponent() const
{
    return path()->lastPathComponent();
}

NSRef<NSString> NSURL::pathExtension() const
{
    return path()->pathExtension();
}

NSRef<NSURL> NSURL::URLByAppendingPathComponent(const NSString* component) const
{
    std::string head = utf8.substr(0, pathEnd);
    if (head.size() == pathStart || head.back() != '/')
        head += '/';
    std::string c = component ? component->utf8() : std::string();
    return make(head + EncodePath(c) + utf8.substr(pathEnd));
}

NSRef<NSURL> NSURL::URLByDeletingLastPathComponent() const
{
    // This works on the encoded text, so %2F inside a name does not split it. "/a/b/" becomes
    // "/a/", "/" stays, and a relative "a" leaves an empty path.
    std::string p = utf8.substr(pathStart, pathEnd - pathStart);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    p = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    return make(utf8.substr(0, pathStart) + p + utf8.substr(pathEnd));
}

bool NSURL::checkResourceIsReachableAndReturnError(NSRef<NSError>* error) const
{
    NSInteger code = 262;  // unsupported scheme
    if (isFileURL()) {
        struct stat st;
        if (stat(path()->UTF8String(), &st) == 0)
            return true;
        code = NSFileReadNoSuchFileError;
    }
    if (error) {
        NSRef<NSMutableDictionary> info = NSMutableDictionary::dictionary();
        info->setObject(path(), NSFilePathErrorKey);
        *error = NSError::errorWithDomain(NSCocoaErrorDomain, code, info);
    }
    return false;
}

bool NSURL::isEqual(const NSObject* other) const
{
    const auto* url = dynamic_cast<const NSURL*>(other);
    // The whole text is compared as given, so URLs that differ only in the case of the scheme are
    // not equal.
    return url && url->utf8 == utf8;
}
