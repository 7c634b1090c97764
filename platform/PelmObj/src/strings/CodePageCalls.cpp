// MultiByteToWideChar of the port layer and the check error of invalid text.
#include <cstring>

#include "PObj/CodePages.h"
#include "StringCodecs.h"

namespace {

// Provides the Win32 calls that turn the bytes of a code page into wide characters, with their
// error codes and the usual two-step use: a zero buffer size asks for the length, a second call
// converts. Both UTF-16 orders are decoded here, where strict mode can reject unpaired surrogates;
// the other pages go to DecodeCodePage, with a UTF-8 check before it in strict mode. The result is
// built in a string first, so the caller's buffer is written only once the text is known to fit.
constexpr wchar_t replacement = 0xFFFD;

bool IsHighSurrogate(unsigned unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(unsigned unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// UTF-16 in the byte order of the code page; false when the input is invalid and strict.
bool DecodeUtf16(const unsigned char* bytes, int count, bool bigEndian, bool strict, PObj::CUnicodeString& out)
{
    if (count % 2 != 0 && strict)
        return false;
    int units = count / 2;
    // Each input unit gives one output unit, and the extra place is for the replacement of an odd
    // last byte.
    wchar_t* target = out.GetBuffer(units + 1);
    int length = 0;
    auto unitAt = [&](int i) {
        return bigEndian ? (static_cast<unsigned>(bytes[2 * i]) << 8) | bytes[2 * i + 1]
                         : (static_cast<unsigned>(bytes[2 * i + 1]) << 8) | bytes[2 * i];
    };
    for (int i = 0; i < units; i++) {
        unsigned unit = unitAt(i);
        // The bound on i + 1 comes before unitAt reads that far; a high surrogate in the last unit
        // therefore falls to the branch for unpaired ones.
        if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unitAt(i + 1))) {
            target[length++] = static_cast<wchar_t>(unit);
            target[length++] = static_cast<wchar_t>(unitAt(++i));
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            if (strict)
                return false;
            target[length++] = replacement;
        } else {
            target[length++] = static_cast<wchar_t>(unit);
        }
    }
    if (count % 2 != 0)
        target[length++] = replacement;
    out.ReleaseBuffer(length);
    return true;
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool IsValidUtf8(const unsigned char* s, int count)
{
    int i = 0;
    while (i < count) {
        unsigned char c = s[i];
        if (c < 0x80) {
            i++;
            continue;
        }
        int more;
        // The minimum is the smallest value that needs this many bytes: C0 80 decodes to 0, below
        // 0x80, and is rejected as overlong.
        unsigned value, minimum;
        if ((c & 0xE0) == 0xC0) {
            more = 1, value = c & 0x1F, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, value = c & 0x0F, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, value = c & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        // i + more is the index of the sequence's last byte, so a sequence ending exactly at count
        // still passes.
        if (i + more >= count)
            return false;
        for (int k = 1; k <= more; k++) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (s[i + k] & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

}  // namespace

BOOL IsValidCodePage(UINT codePage)
{
    return PObj::KnowsCodePage(codePage) ? TRUE : FALSE;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* bytes, int count, wchar_t* wide, int wideCount)
{
    // A null wide buffer is accepted only together with a wideCount of 0, the length query.
    if (!bytes || count == 0 || count < -1 || wideCount < 0 || (wideCount > 0 && !wide)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The terminating zero is counted and converted like any character; with an explicit count no
    // terminator is added to the output.
    if (count == -1)
        count = static_cast<int>(strlen(bytes)) + 1;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes);
    bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    PObj::CUnicodeString text;
    if (codePage == PObj::CP_UTF16LE || codePage == PObj::CP_UTF16BE) {
        if (!DecodeUtf16(data, count, codePage == PObj::CP_UTF16BE, strict, text)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else {
        if (strict && (codePage == PObj::CP_UTF8 || codePage == PObj::CP_ACP) && !IsValidUtf8(data, count)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        text = PObj::DecodeCodePage(bytes, count, codePage);
    }
    int length = text.Length();
    if (wideCount == 0)
        return length;
    // Nothing is written when the text does not fit, not even a part of it.
    if (length > wideCount) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(wide, text.Ptr(), static_cast<size_t>(length) * sizeof(wchar_t));
    return length;
}

namespace PObj {

namespace {
// Registers the text under the id before the error object with that id is handed out.
CError Registered(const wchar_t* id, const wchar_t* text)
{
    RegisterMessageText(id, text);
    return CError(id);
}
}  // namespace

const CError ERR_BAD_TEXT_FILE = Registered(L"ERR_BAD_TEXT_FILE", L"%0 is not a valid text file.");

}  // namespace PObj
