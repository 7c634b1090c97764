// String bodies and the heavy string operations.
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "PObj/CharClass.h"
#include "PObj/Object.h"
#include "PObj/Strings.h"
#include "StringCodecs.h"

namespace PObj {

namespace {

constexpr int kMaxCapacity = (INT_MAX - 64) / static_cast<int>(sizeof(wchar_t)) - 1;

template <typename TBody, typename TChar>
TBody* AllocateBody(int capacity)
{
    if (capacity < 0 || capacity > kMaxCapacity)
        ThrowMemoryException();
    void* memory = doAlloc(sizeof(TBody) + (static_cast<size_t>(capacity) + 1) * sizeof(TChar));
    if (!memory)
        ThrowMemoryException();
    TBody* body = static_cast<TBody*>(memory);
    body->refCount = 1;
    body->length = 0;
    body->capacity = capacity;
    body->Body()[0] = 0;
    return body;
}

template <typename TBody>
TBody* EmptyBody()
{
    // Header and a terminator; never freed.
    alignas(TBody) static unsigned char storage[sizeof(TBody) + 2 * sizeof(wchar_t)];
    static TBody* body = [] {
        TBody* b = reinterpret_cast<TBody*>(storage);
        b->refCount = 1;
        b->length = 0;
        b->capacity = 0;
        b->Body()[0] = 0;
        return b;
    }();
    return body;
}

int GrowCapacity(int needed)
{
    if (needed < 0 || needed > kMaxCapacity)
        ThrowMemoryException();
    int64_t grown = static_cast<int64_t>(needed) + needed / 2;
    if (grown > kMaxCapacity)
        grown = kMaxCapacity;
    return grown < 16 ? (needed < 16 ? 16 : needed) : static_cast<int>(grown);
}

locale_t CLocale()
{
    static locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    return locale;
}

locale_t NumericCLocale()
{
    static locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}


}  // namespace

wchar_t FoldLower(wchar_t c)
{
    return static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), CLocale()));
}
wchar_t FoldUpper(wchar_t c)
{
    return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), CLocale()));
}

namespace {

// The operations wide and byte strings share, over their body types.
struct StringOps {
    // A unique body of the given capacity holding the first length characters of the source.
    template <typename TBody, typename TCharType>
    static TBody* Fresh(int capacity, const TCharType* first, int firstLength, const TCharType* second = nullptr,
                        int secondLength = 0)
    {
        TBody* fresh = TBody::allocate(capacity);
        std::char_traits<TCharType>::copy(fresh->Body(), first, static_cast<size_t>(firstLength));
        if (secondLength > 0)
            std::char_traits<TCharType>::copy(fresh->Body() + firstLength, second, static_cast<size_t>(secondLength));
        fresh->length = firstLength + secondLength;
        fresh->Body()[fresh->length] = 0;
        return fresh;
    }

    template <typename TBody, typename TCharType>
    static void Assign(TBody*& body, const TCharType* text, int length)
    {
        if (length <= 0) {
            if (body->IsUnique() && body != TBody::getEmptyStringBody()) {
                body->SetLength(0);
                body->Body()[0] = 0;
            } else {
                body->DecRef();
                body = TBody::MakeNew();
            }
            return;
        }
        if (body->IsUnique() && body->capacity >= length && body != TBody::getEmptyStringBody()) {
            std::char_traits<TCharType>::move(body->Body(), text, static_cast<size_t>(length));
            body->SetLength(length);
            body->Body()[length] = 0;
            return;
        }
        TBody* fresh = Fresh<TBody>(length, text, length);
        body->DecRef();
        body = fresh;
    }

    // Appends; the text may lie inside the string's own body.
    template <typename TBody, typename TCharType>
    static void Concat(TBody*& body, const TCharType* text, int length)
    {
        if (length <= 0)
            return;
        const int oldLength = body->Length();
        if (length > kMaxCapacity - oldLength)
            ThrowMemoryException();
        const int needed = oldLength + length;
        if (body->IsUnique() && body->capacity >= needed) {
            std::char_traits<TCharType>::move(body->Body() + oldLength, text, static_cast<size_t>(length));
            body->SetLength(needed);
            body->Body()[needed] = 0;
            return;
        }
        TBody* fresh = Fresh<TBody>(GrowCapacity(needed), body->Body(), oldLength, text, length);
        body->DecRef();
        body = fresh;
    }

    // Gives the string a body of its own with room for at least minLength characters.
    template <typename TBody>
    static auto Buffer(TBody*& body, int minLength)
    {
        const int length = body->Length();
        const int capacity = minLength > length ? minLength : length;
        if (!body->IsUnique() || body->capacity < capacity || body == TBody::getEmptyStringBody()) {
            TBody* fresh = Fresh<TBody>(capacity, body->Body(), length);
            body->DecRef();
            body = fresh;
        }
        return body->Body();
    }

    // Clamps a start and a count to the characters of a string of the length.
    static void ClampRange(int length, int& start, int& count)
    {
        if (start < 0)
            start = 0;
        if (start > length)
            start = length;
        if (count < 0)
            count = 0;
        if (count > length - start)
            count = length - start;
    }
};

}  // namespace

// --- bodies -----------------------------------------------------------------------------------

CUnicodeStringBody* CUnicodeStringBody::getEmptyStringBody()
{
    return EmptyBody<CUnicodeStringBody>();
}
CUnicodeStringBody* CUnicodeStringBody::allocate(int capacity)
{
    return AllocateBody<CUnicodeStringBody, wchar_t>(capacity);
}
void CUnicodeStringBody::destroy(CUnicodeStringBody* body)
{
    if (body && body != getEmptyStringBody())
        doFree(body);
}

CStringBody* CStringBody::getEmptyStringBody()
{
    return EmptyBody<CStringBody>();
}
CStringBody* CStringBody::allocate(int capacity)
{
    return AllocateBody<CStringBody, char>(capacity);
}
void CStringBody::destroy(CStringBody* body)
{
    if (body && body != getEmptyStringBody())
        doFree(body);
}

// --- wide strings -----------------------------------------------------------------------------

CUnicodeString::CUnicodeString(const wchar_t* text) : body(CUnicodeStringBody::MakeNew())
{
    // Wide literals hold whole code points; characters beyond U+FFFF become surrogate pairs.
    int length = safeStrLen(text);
    int extra = 0;
    for (int i = 0; i < length; i++)
        if (static_cast<uint32_t>(text[i]) > 0xFFFF && static_cast<uint32_t>(text[i]) <= 0x10FFFF)
            extra++;
    if (extra == 0) {
        assignStr(text, length);
        return;
    }
    wchar_t* out = GetBuffer(length + extra);
    int n = 0;
    for (int i = 0; i < length; i++) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        if (c > 0xFFFF && c <= 0x10FFFF) {
            c -= 0x10000;
            out[n++] = static_cast<wchar_t>(0xD800 + (c >> 10));
            out[n++] = static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            out[n++] = text[i];
        }
    }
    ReleaseBuffer(n);
}

CUnicodeString::CUnicodeString(const wchar_t* text, int length) : body(CUnicodeStringBody::MakeNew())
{
    assignStr(text, length);
}

CUnicodeString::CUnicodeString(wchar_t ch, int repeat) : body(CUnicodeStringBody::MakeNew())
{
    if (repeat <= 0)
        return;
    wchar_t* out = GetBuffer(repeat);
    for (int i = 0; i < repeat; i++)
        out[i] = ch;
    ReleaseBuffer(repeat);
}

CUnicodeString::CUnicodeString(const char* text, unsigned codePage) : body(CUnicodeStringBody::MakeNew())
{
    *this = DecodeCodePage(text, static_cast<int>(strlen(text)), codePage);
}

CUnicodeString::CUnicodeString(const char* text, int length, unsigned codePage) : body(CUnicodeStringBody::MakeNew())
{
    *this = DecodeCodePage(text, length, codePage);
}

void CUnicodeString::assignStr(const wchar_t* text, int length)
{
    StringOps::Assign(body, text, length);
}

void CUnicodeString::concatStr(const wchar_t* text, int length)
{
    StringOps::Concat(body, text, length);
}

CUnicodeStringBody* CUnicodeString::concatStr(const wchar_t* a, int aLength, const wchar_t* b, int bLength)
{
    if (aLength < 0)
        aLength = 0;
    if (bLength < 0)
        bLength = 0;
    if (bLength > kMaxCapacity - aLength)
        ThrowMemoryException();
    CUnicodeStringBody* fresh = CUnicodeStringBody::allocate(aLength + bLength);
    wmemcpy(fresh->Body(), a, static_cast<size_t>(aLength));
    wmemcpy(fresh->Body() + aLength, b, static_cast<size_t>(bLength));
    fresh->length = aLength + bLength;
    fresh->Body()[fresh->length] = 0;
    return fresh;
}

void CUnicodeString::insertStr(const wchar_t* text, int length, int index)
{
    if (length <= 0)
        return;
    int oldLength = Length();
    if (index < 0)
        index = 0;
    if (index > oldLength)
        index = oldLength;
    if (length > kMaxCapacity - oldLength)
        ThrowMemoryException();
    CUnicodeStringBody* fresh = CUnicodeStringBody::allocate(GrowCapacity(oldLength + length));
    wmemcpy(fresh->Body(), body->Body(), static_cast<size_t>(index));
    wmemcpy(fresh->Body() + index, text, static_cast<size_t>(length));
    wmemcpy(fresh->Body() + index + length, body->Body() + index, static_cast<size_t>(oldLength - index));
    fresh->length = oldLength + length;
    fresh->Body()[fresh->length] = 0;
    body->DecRef();
    body = fresh;
}

CUnicodeString CUnicodeString::Mid(int start, int count) const
{
    int length = Length();
    StringOps::ClampRange(length, start, count);
    if (start == 0 && count == length)
        return *this;
    return CUnicodeString(Ptr() + start, count);
}

int CUnicodeString::ReverseFind(wchar_t ch, int before) const
{
    if (before > Length())
        before = Length();
    for (int i = before - 1; i >= 0; i--)
        if (Ptr()[i] == ch)
            return i;
    return -1;
}

int CUnicodeString::Find(const wchar_t* text, int start) const
{
    if (start < 0 || start > Length())
        return -1;
    const wchar_t* hit = wcsstr(Ptr() + start, text);
    return hit ? static_cast<int>(hit - Ptr()) : -1;
}

int CUnicodeString::CompareNoCase(const wchar_t* text) const
{
    const wchar_t* a = Ptr();
    for (int i = 0;; i++) {
        wchar_t ca = FoldLower(a[i]);
        wchar_t cb = FoldLower(text[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

// The length of the common beginning of the text and this string from the position on ("Hello!"
// and "low" from 3: 2).
int CUnicodeString::CommonPref(const wchar_t* text, int position) const
{
    if (position < 0 || position > Length() || text == nullptr) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    const wchar_t* a = Ptr() + position;
    int i = 0;
    while (a[i] && a[i] == text[i])
        i++;
    return i;
}

wchar_t* CUnicodeString::GetBuffer(int minLength)
{
    return StringOps::Buffer(body, minLength);
}

void CUnicodeString::Delete(int index, int count)
{
    int length = Length();
    if (index < 0 || index >= length || count <= 0)
        return;
    if (count > length - index)
        count = length - index;
    wchar_t* p = GetBuffer(length);
    wmemmove(p + index, p + index + count, static_cast<size_t>(length - index - count));
    ReleaseBuffer(length - count);
}

void CUnicodeString::MakeUpper()
{
    int length = Length();
    wchar_t* p = GetBuffer(length);
    for (int i = 0; i < length; i++)
        p[i] = FoldUpper(p[i]);
}

void CUnicodeString::MakeLower()
{
    int length = Length();
    wchar_t* p = GetBuffer(length);
    for (int i = 0; i < length; i++)
        p[i] = FoldLower(p[i]);
}

void CUnicodeString::TrimLeft()
{
    int i = 0;
    while (i < Length() && IsSpace(Ptr()[i]))
        i++;
    if (i)
        *this = Mid(i);
}

void CUnicodeString::TrimRight()
{
    int n = Length();
    while (n > 0 && IsSpace(Ptr()[n - 1]))
        n--;
    if (n != Length())
        *this = Left(n);
}

void CUnicodeString::Trim()
{
    TrimRight();
    TrimLeft();
}

void CUnicodeString::Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

CUnicodeString CUnicodeString::Formatted(const wchar_t* format, ...)
{
    CUnicodeString result;
    va_list args;
    va_start(args, format);
    result.FormatV(format, args);
    va_end(args);
    return result;
}

void CUnicodeString::FormatV(const wchar_t* format, va_list args)
{
    *this = FormatWide(format, args);
}

bool CUnicodeString::Value(bool& out) const
{
    CUnicodeString text(*this);
    text.Trim();
    if (text.EqualsNoCase(L"true") || text.EqualsNoCase(L"yes") || text == L"1") {
        out = true;
        return true;
    }
    if (text.EqualsNoCase(L"false") || text.EqualsNoCase(L"no") || text == L"0") {
        out = false;
        return true;
    }
    return false;
}

bool CUnicodeString::Value(double& out) const
{
    CString utf8 = WideToUtf8(Ptr(), Length());
    const char* p = utf8.Ptr();
    while (*p == ' ' || *p == '\t')
        p++;
    if (!*p)
        return false;
    char* end = nullptr;
    double value = strtod_l(p, &end, NumericCLocale());
    if (end == p)
        return false;
    while (*end == ' ' || *end == '\t')
        end++;
    if (*end)
        return false;
    out = value;
    return true;
}

CString CUnicodeString::CreateString(unsigned codePage) const
{
    return EncodeCodePage(Ptr(), Length(), codePage);
}

// --- byte strings -----------------------------------------------------------------------------

CString::CString(const char* text) : body(CStringBody::MakeNew())
{
    assignStr(text, static_cast<int>(strlen(text)));
}

CString::CString(const char* text, int length) : body(CStringBody::MakeNew())
{
    assignStr(text, length);
}

CString::CString(const wchar_t* text, unsigned codePage) : body(CStringBody::MakeNew())
{
    *this = CUnicodeString(text).CreateString(codePage);
}

CUnicodeString CString::CreateUnicodeString(unsigned codePage) const
{
    return CUnicodeString(Ptr(), Length(), codePage);
}

void CString::assignStr(const char* text, int length)
{
    StringOps::Assign(body, text, length);
}

void CString::concatStr(const char* text, int length)
{
    StringOps::Concat(body, text, length);
}

char* CString::GetBuffer(int minLength)
{
    return StringOps::Buffer(body, minLength);
}

CString CString::Mid(int start, int count) const
{
    int length = Length();
    StringOps::ClampRange(length, start, count);
    return CString(Ptr() + start, count);
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int needed = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        assignStr("", 0);
        return;
    }
    char* p = GetBuffer(needed);
    vsnprintf(p, static_cast<size_t>(needed) + 1, format, args);
    ReleaseBuffer(needed);
}

CStringBody* CString::concatStr(const char* a, int aLength, const char* b, int bLength)
{
    if (aLength < 0)
        aLength = 0;
    if (bLength < 0)
        bLength = 0;
    if (bLength > kMaxCapacity - aLength)
        ThrowMemoryException();
    return StringOps::Fresh<CStringBody>(aLength + bLength, a, aLength, b, bLength);
}

CString::CString(char ch, int repeat) : body(CStringBody::MakeNew())
{
    if (repeat <= 0)
        return;
    char* out = GetBuffer(repeat);
    memset(out, ch, static_cast<size_t>(repeat));
    ReleaseBuffer(repeat);
}

CString::CString(const wchar_t* text, int count, unsigned codePage) : body(CStringBody::MakeNew())
{
    *this = EncodeCodePage(text, count, codePage);
}

// --- formatting into new strings -------------------------------------------------------------

CUnicodeString Vsprintf(const wchar_t* format, va_list args)
{
    return FormatWide(format, args);
}

CUnicodeString Sprintf(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    CUnicodeString result = FormatWide(format, args);
    va_end(args);
    return result;
}

CUnicodeString Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    CUnicodeString result = FormatWide(format, args);
    va_end(args);
    return result;
}

CString Vsprintf(const char* format, va_list args)
{
    CString result;
    result.FormatV(format, args);
    return result;
}

CString Sprintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CString result = Vsprintf(format, args);
    va_end(args);
    return result;
}

CString Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CString result = Vsprintf(format, args);
    va_end(args);
    return result;
}

CUnicodeString CString::ToUnicode(unsigned codePage) const
{
    return DecodeCodePage(Ptr(), Length(), codePage);
}

// --- hashing and primes -----------------------------------------------------------------------

unsigned GetUnicodeStringHash(const wchar_t* text)
{
    uint32_t h = 0;
    for (; *text; text++)
        h = h * 33u + static_cast<uint32_t>(*text);
    return h;
}

unsigned GetUnicodeStringNoCaseHash(const wchar_t* text)
{
    uint32_t h = 0;
    for (; *text; text++)
        h = h * 33u + static_cast<uint32_t>(FoldLower(*text));
    return h;
}

unsigned GetMBCStringHash(const char* text)
{
    uint32_t h = 0;
    for (; *text; text++)
        h = h * 33u + static_cast<unsigned char>(*text);
    return h;
}

int WcCompareNoCase(const wchar_t* a, const wchar_t* b, int maxCount)
{
    for (int i = 0; i < maxCount; i++) {
        wchar_t ca = FoldLower(a[i]);
        wchar_t cb = FoldLower(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
    return 0;
}

int UpperPrimeNumber(int n)
{
    static const int primes[] = {2,         3,         7,         13,        31,        61,        127,
                                 251,       509,       1021,      2039,      4093,      8191,      16381,
                                 32749,     65521,     131071,    262139,    524287,    1048573,   2097143,
                                 4194301,   8388593,   16777213,  33554393,  67108859,  134217689, 268435399,
                                 536870909, 1073741789, 2147483647};
    for (int prime : primes)
        if (prime > n)
            return prime;
    POBJ_INTERNAL_ERROR();
    return INT_MAX;  // 2^31 - 1 is prime
}

}  // namespace PObj
