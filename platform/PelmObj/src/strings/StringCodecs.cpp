// UTF-8, UTF-16 and other code pages; wide formatting.
#include "StringCodecs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <string>

#include "PObj/ByteStrings.h"
#include "PObj/Object.h"

namespace PObj {

namespace {

// Converts between wide strings and the bytes of a code page, and formats wide text in the manner
// of printf. UTF-8 is the hub: the default, OEM and thread code pages are treated as UTF-8, UTF-16
// is taken apart byte by byte, and the remaining pages pass through iconv to or from UTF-8. Wide
// text holds characters above U+FFFF as surrogate pairs, whatever the size of wchar_t. Malformed
// input is replaced rather than reported, except that BytesToWide keeps the bad bytes as escapes
// which the encoder turns back into bytes.
constexpr wchar_t kReplacement = 0xFFFD;
// The OEM and the thread's code page of the Win32 calls are the default code page here.
constexpr unsigned codePageOem = 1;
constexpr unsigned codePageThread = 3;

// Characters above U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
// bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
void AppendCodePoint(std::wstring& out, uint32_t c)
{
    if (c > 0xFFFF) {
        c -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<wchar_t>(c));
    }
}

// The lead byte tells the length and each later byte carries six bits: U+20AC becomes E2 82 AC.
// The value is not checked here; EncodeUtf8 filters surrogates and values above U+10FFFF first.
void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// With 'escapeBytes' each byte of malformed UTF-8 becomes U+DC80 to U+DCFF (the byte plus
// U+DC00), which EncodeUtf8 gives back as the byte: a file name survives as its bytes.
std::wstring DecodeUtf8(const unsigned char* s, int length, bool escapeBytes = false)
{
    std::wstring out;
    // Enough for any input, since no sequence gives more wide units than it has bytes.
    out.reserve(static_cast<size_t>(length));
    int i = 0;
    while (i < length) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            i++;
            continue;
        }
        int need;
        uint32_t c;
        // Narrowing the second byte rules out bad values before they are decoded: after E0 a byte
        // below A0 would be overlong, after ED one above 9F a surrogate, after F0 one below 90
        // overlong, and after F4 one above 8F beyond U+10FFFF. The lead bytes C0 and C1, which are
        // always overlong, match no branch.
        unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            c = b & 0x0F;
            if (b == 0xE0)
                lo = 0xA0;
            if (b == 0xED)
                hi = 0x9F;  // no encoded surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            c = b & 0x07;
            if (b == 0xF0)
                lo = 0x90;
            if (b == 0xF4)
                hi = 0x8F;
        } else {
            out.push_back(escapeBytes ? static_cast<wchar_t>(0xDC00 + b) : kReplacement);
            i++;
            continue;
        }
        // On failure j is the number of bytes accepted so far including the lead byte, so it is at
        // least 1 and the outer loop always moves on.
        int j = 1;
        bool ok = true;
        for (; j <= need; j++) {
            if (i + j >= length) {
                ok = false;
                break;
            }
            unsigned char t = s[i + j];
            unsigned char tlo = j == 1 ? lo : 0x80, thi = j == 1 ? hi : 0xBF;
            if (t < tlo || t > thi) {
                ok = false;
                break;
            }
            c = (c << 6) | (t & 0x3F);
        }
        if (!ok) {
            // The maximal valid prefix becomes one replacement character.
            if (escapeBytes) {
                for (int k = 0; k < j; k++)
                    out.push_back(static_cast<wchar_t>(0xDC00 + s[i + k]));
            } else {
                out.push_back(kReplacement);
            }
            // The byte that broke the sequence is not skipped. For E2 82 41 the loop stops with j
            // = 2: the first two bytes are replaced, and 41 is read next as "A".
            i += j;
            continue;
        }
        AppendCodePoint(out, c);
        i += need + 1;
    }
    return out;
}

// The order of the tests matters: a complete surrogate pair is joined first, so its low half is
// never taken for an escaped byte. Only then does a lone unit from DC80 to DCFF give back its
// byte, and the surrogates left over become U+FFFD.
std::string EncodeUtf8(const wchar_t* s, int length)
{
    std::string out;
    out.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; i++) {
        uint32_t c = static_cast<uint32_t>(s[i]);
        if (c >= 0xD800 && c <= 0xDBFF) {
            // At the end of the text the next unit counts as 0, which is no low surrogate, so a
            // trailing high surrogate is replaced without reading past the end.
            uint32_t next = i + 1 < length ? static_cast<uint32_t>(s[i + 1]) : 0;
            if (next >= 0xDC00 && next <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00));
                i++;
            } else {
                AppendUtf8(out, kReplacement);
            }
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // A byte of a name that was not UTF-8 (DecodeUtf8's escape): the byte again.
            out.push_back(static_cast<char>(c - 0xDC00));
        } else if ((c >= 0xDC00 && c <= 0xDFFF) || c > 0x10FFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

// Converts with iconv; unconvertible input becomes the replacement (one byte or character skipped).
std::string Iconv(const char* to, const char* from, const char* text, size_t length, const char* replacement,
                  size_t skip)
{
    // An unknown encoding name gives an empty result, not replacements.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string();
    std::string out;
    char buffer[1024];
    char* in = const_cast<char*>(text);
    size_t inLeft = length;
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (r == static_cast<size_t>(-1)) {
            // A full buffer is no error in the text: iconv has already advanced the input, so the
            // loop goes on from there with an empty buffer.
            if (errno == E2BIG)
                continue;
            out.append(replacement);
            // The skip is limited to what is left, so that inLeft, which is unsigned, cannot wrap
            // below zero. An incomplete sequence at the end of the input comes here too.
            size_t n = skip < inLeft ? skip : inLeft;
            in += n;
            inLeft -= n;
        }
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv_close(cd);
    return out;
}

// Gives the name under which iconv is asked for the page: 1252 becomes "CP1252", while Latin-1
// goes by its ISO name.
std::string CodePageName(unsigned codePage)
{
    char name[32];
    if (codePage == CP_LATIN1)
        return "ISO-8859-1";
    snprintf(name, sizeof name, "CP%u", codePage);
    return name;
}

}  // namespace

// The pages converted without iconv are known at once. For any other number a converter is opened
// as a probe and closed again, so the answer depends on the encodings the installed iconv
// supports.
bool KnowsCodePage(unsigned codePage)
{
    switch (codePage) {
    case CP_ACP:
    case codePageOem:
    case codePageThread:
    case CP_UTF8:
    case CP_UTF16LE:
    case CP_UTF16BE:
        return true;
    default: {
        iconv_t cd = iconv_open("UTF-8", CodePageName(codePage).c_str());
        if (cd == reinterpret_cast<iconv_t>(-1))
            return false;
        iconv_close(cd);
        return true;
    }
    }
}

// Undoes BytesToWide exactly: a byte FF that was read as U+DCFF is written as FF again.
CString WideToUtf8(const wchar_t* text, int length)
{
    std::string utf8 = EncodeUtf8(text, length);
    return CString(utf8.data(), static_cast<int>(utf8.size()));
}

CUnicodeString Utf8ToWide(const char* text, int length)
{
    std::wstring wide = DecodeUtf8(reinterpret_cast<const unsigned char*>(text), length);
    return CUnicodeString(wide.data(), static_cast<int>(wide.size()));
}

// For text such as file names that must come back byte for byte; Utf8ToWide would lose the
// malformed bytes to U+FFFD.
CUnicodeString BytesToWide(const char* text, int length)
{
    std::wstring wide = DecodeUtf8(reinterpret_cast<const unsigned char*>(text), length, true);
    return CUnicodeString(wide.data(), static_cast<int>(wide.size()));
}

CUnicodeString DecodeCodePage(const char* text, int length, unsigned codePage)
{
    if (length <= 0)
        return CUnicodeString();
    switch (codePage) {
    case CP_ACP:
    case codePageOem:
    case codePageThread:
    case CP_UTF8:
        return Utf8ToWide(text, length);
    case CP_UTF16LE:
    case CP_UTF16BE: {
        std::wstring out;
        const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
        // Takes whole pairs only; an odd last byte is replaced after the loop. Surrogates are
        // copied without checking that they are paired, unlike in DecodeUtf16 of the
        // MultiByteToWideChar call.
        for (int i = 0; i + 1 < length; i += 2)
            out.push_back(codePage == CP_UTF16LE ? static_cast<wchar_t>(s[i] | (s[i + 1] << 8))
                                                 : static_cast<wchar_t>((s[i] << 8) | s[i + 1]));
        if (length % 2)
            out.push_back(kReplacement);
        return CUnicodeString(out.data(), static_cast<int>(out.size()));
    }
    default: {
        // The replacement is U+FFFD written in UTF-8, because it is inserted into iconv's output,
        // which is decoded once more below. One input byte is skipped for each failure.
        std::string utf8 = Iconv("UTF-8", CodePageName(codePage).c_str(), text, static_cast<size_t>(length),
                                 "\xEF\xBF\xBD", 1);
        return Utf8ToWide(utf8.data(), static_cast<int>(utf8.size()));
    }
    }
}

CString EncodeCodePage(const wchar_t* text, int length, unsigned codePage)
{
    switch (codePage) {
    case CP_ACP:
    case codePageOem:
    case codePageThread:
    case CP_UTF8:
        return WideToUtf8(text, length);
    case CP_UTF16LE:
    case CP_UTF16BE: {
        std::string out;
        for (int i = 0; i < length; i++) {
            // A wide character may have more than 16 bits; only one UTF-16 unit is written for
            // each.
            unsigned unit = static_cast<unsigned>(text[i]) & 0xFFFF;
            char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>(unit >> 8);
            out.push_back(codePage == CP_UTF16LE ? lo : hi);
            out.push_back(codePage == CP_UTF16LE ? hi : lo);
        }
        return CString(out.data(), static_cast<int>(out.size()));
    }
    default: {
        // One conversion for the whole string; an unconvertible character becomes "?" (its whole
        // UTF-8 sequence is skipped).
        const std::string utf8 = EncodeUtf8(text, length);
        std::string out;
        iconv_t cd = iconv_open(CodePageName(codePage).c_str(), "UTF-8");
        size_t start = 0;
        auto skipCharacter = [&]() {
            // Moves past the lead byte and then past all continuation bytes (10xxxxxx), so the two
            // bytes C3 A9 give one "?" and not two.
            size_t end = start + 1;
            while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
                end++;
            out += '?';
            start = end;
        };
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            // Without a converter every character becomes "?", ASCII included, so the length in
            // characters is kept.
            while (start < utf8.size())
                skipCharacter();
            return CString(out.data(), static_cast<int>(out.size()));
        }
        char buffer[4096];
        while (start < utf8.size()) {
            char* in = const_cast<char*>(utf8.data()) + start;
            size_t inLeft = utf8.size() - start;
            char* o = buffer;
            size_t oLeft = sizeof buffer;
            const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
            out.append(buffer, static_cast<size_t>(o - buffer));
            // iconv may have converted a part before it stopped; what it left over tells where the
            // next round or the skipped character starts.
            start = utf8.size() - inLeft;
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                skipCharacter();
            }
        }
        iconv_close(cd);
        return CString(out.data(), static_cast<int>(out.size()));
    }
    }
}

// --- formatting -------------------------------------------------------------------------------

CUnicodeString FormatWide(const wchar_t* format, va_list args)
{
    std::wstring out;
    va_list ap;
    // The arguments are read from a copy, so the caller's list is not advanced.
    va_copy(ap, args);
    for (const wchar_t* p = format; *p; p++) {
        if (*p != L'%') {
            out.push_back(*p);
            continue;
        }
        const wchar_t* specStart = p;
        p++;
        if (*p == L'%') {
            out.push_back(L'%');
            continue;
        }
        std::string flags;
        // The test of *p is needed because wcschr also finds the terminating zero of the flag
        // list, and the loop would run past the end of the format.
        while (*p && wcschr(L"-+ #0", *p))
            flags.push_back(static_cast<char>(*p++));
        int width = -1;
        if (*p == L'*') {
            width = va_arg(ap, int);
            // A negative width argument means left alignment in the positive width, as in printf.
            if (width < 0) {
                flags.push_back('-');
                width = -width;
            }
            p++;
        } else if (*p >= L'0' && *p <= L'9') {
            width = 0;
            while (*p >= L'0' && *p <= L'9')
                width = width * 10 + (*p++ - L'0');
        }
        int precision = -1;
        if (*p == L'.') {
            p++;
            precision = 0;
            if (*p == L'*') {
                // A negative precision argument stays negative and so counts as not given in the
                // tests below.
                precision = va_arg(ap, int);
                p++;
            } else {
                while (*p >= L'0' && *p <= L'9')
                    precision = precision * 10 + (*p++ - L'0');
            }
        }
        // Length: h, hh, l, ll, L, q, j, z, t, and I64 / I32 / I as written for the other platform.
        int size = 0;  // 0 int, 1 long, 2 long long, -1 short, -2 char, 3 size_t, 4 long double
        bool forceWide = false, forceNarrow = false;
        // Prefixes are gathered until a character is none. A second h or l steps the size on, so
        // "ll" and "I64" both end as long long; h and l also decide whether %s and %c take byte or
        // wide text. Numbers of size 3 are read as long.
        for (;;) {
            if (*p == L'h') {
                size = size == -1 ? -2 : -1;
                forceNarrow = true;
                p++;
            } else if (*p == L'l') {
                size = size == 1 ? 2 : 1;
                forceWide = true;
                p++;
            } else if (*p == L'L' || *p == L'q') {
                size = *p == L'L' ? 4 : 2;
                p++;
            } else if (*p == L'j' || *p == L'z' || *p == L't') {
                size = 3;
                p++;
            } else if (*p == L'I' && p[1] == L'6' && p[2] == L'4') {
                size = 2;
                p += 3;
            } else if (*p == L'I' && p[1] == L'3' && p[2] == L'2') {
                size = 0;
                p += 3;
            } else if (*p == L'I') {
                size = 3;
                p++;
            } else if (*p == L'w') {
                forceWide = true;
                p++;
            } else {
                break;
            }
        }
        wchar_t conv = *p;
        // The format ended inside a specification: its text is copied as it stands, and the loop
        // must end here since p is already on the terminating zero.
        if (!conv) {
            out.append(specStart);
            break;
        }
        const bool left = flags.find('-') != std::string::npos;
        // Fills with spaces up to the width and never shortens: "ab" in width 5 gets three spaces
        // in front, or behind with the "-" flag. Used for text and pointers; for numbers snprintf
        // does the padding.
        auto pad = [&](const std::wstring& text) {
            std::wstring t = text;
            if (width > 0 && static_cast<int>(t.size()) < width) {
                std::wstring fill(static_cast<size_t>(width) - t.size(), L' ');
                t = left ? t + fill : fill + t;
            }
            out += t;
        };
        // The specification is put together again as bytes for snprintf, without the length
        // prefix. Each integer is passed as long long with "ll", so "%-5hd" becomes "%-5lld"; with
        // 70000 the cast to short leaves 4464 and the result is "4464 ".
        std::string spec = "%" + flags;
        if (width >= 0)
            spec += std::to_string(width);
        if (precision >= 0)
            spec.append(".").append(std::to_string(precision));
        char buffer[512];
        switch (conv) {
        case L'd':
        case L'i': {
            long long v;
            if (size == 2)
                v = va_arg(ap, long long);
            else if (size == 1 || size == 3)
                v = va_arg(ap, long);
            else
                v = va_arg(ap, int);
            // Arguments narrower than int arrive promoted to int, so h and hh take effect only
            // through these casts.
            if (size == -1)
                v = static_cast<short>(v);
            if (size == -2)
                v = static_cast<signed char>(v);
            snprintf(buffer, sizeof buffer, (spec + "lld").c_str(), v);
            out += Utf8ToWide(buffer, static_cast<int>(strlen(buffer))).Ptr();
            break;
        }
        case L'u':
        case L'o':
        case L'x':
        case L'X': {
            unsigned long long v;
            if (size == 2)
                v = va_arg(ap, unsigned long long);
            else if (size == 1 || size == 3)
                v = va_arg(ap, unsigned long);
            else
                v = va_arg(ap, unsigned);
            if (size == -1)
                v = static_cast<unsigned short>(v);
            if (size == -2)
                v = static_cast<unsigned char>(v);
            snprintf(buffer, sizeof buffer, (spec + "ll" + static_cast<char>(conv)).c_str(), v);
            out += Utf8ToWide(buffer, static_cast<int>(strlen(buffer))).Ptr();
            break;
        }
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
        case L'a':
        case L'A': {
            if (size == 4) {
                long double v = va_arg(ap, long double);
                snprintf(buffer, sizeof buffer, (spec + "L" + static_cast<char>(conv)).c_str(), v);
            } else {
                double v = va_arg(ap, double);
                snprintf(buffer, sizeof buffer, (spec + static_cast<char>(conv)).c_str(), v);
            }
            out += Utf8ToWide(buffer, static_cast<int>(strlen(buffer))).Ptr();
            break;
        }
        case L'p': {
            void* v = va_arg(ap, void*);
            snprintf(buffer, sizeof buffer, "%p", v);
            pad(Utf8ToWide(buffer, static_cast<int>(strlen(buffer))).Ptr());
            break;
        }
        case L'c':
        case L'C': {
            int v = va_arg(ap, int);
            // A narrow character is widened as an unsigned byte and not decoded as UTF-8: E9
            // becomes U+00E9.
            bool narrow = (conv == L'C' && !forceWide) || forceNarrow;
            wchar_t c = narrow ? static_cast<wchar_t>(static_cast<unsigned char>(v)) : static_cast<wchar_t>(v);
            pad(std::wstring(1, c));
            break;
        }
        case L's':
        case L'S': {
            // In a wide format "%s" is a wide string and "%S" a byte string; h and l force either.
            bool narrow = (conv == L'S' && !forceWide) || forceNarrow;
            std::wstring text;
            if (narrow) {
                const char* s = va_arg(ap, const char*);
                if (!s)
                    s = "(null)";
                // The precision counts bytes before decoding here, but wide characters in the
                // other branch. The string is measured whole, so it must end in a zero even when a
                // precision is given.
                int n = static_cast<int>(strlen(s));
                if (precision >= 0 && precision < n)
                    n = precision;
                text = Utf8ToWide(s, n).Ptr();
            } else {
                const wchar_t* s = va_arg(ap, const wchar_t*);
                if (!s)
                    s = L"(null)";
                text = s;
                if (precision >= 0 && static_cast<size_t>(precision) < text.size())
                    text.resize(static_cast<size_t>(precision));
            }
            pad(text);
            break;
        }
        // The argument is still taken from the list, otherwise the conversions after it would read
        // the wrong ones.
        case L'n':
            (void)va_arg(ap, int*);  // never written through
            break;
        default:
            // An unknown conversion is copied into the output from its "%" on, and no value is
            // taken for it.
            out.append(specStart, static_cast<size_t>(p - specStart + 1));
            break;
        }
    }
    va_end(ap);
    return CUnicodeString(out.data(), static_cast<int>(out.size()));
}

}  // namespace PObj
