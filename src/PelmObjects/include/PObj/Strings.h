// Wide and byte strings: handles to shared, reference-counted bodies with copy on write.
#pragma once

#include <cstdarg>
#include <cstring>
#include <cwchar>

#include "PObj/Base.h"
#include "PObj/PortLayer.h"

class _bstr_t;

namespace PObj {

class CString;
class CArchive;
class CUnicodeSet;
class CCharSet;

// Body of a wide string: reference count, length, capacity, then the UTF-16 code units (one per
// 32-bit wchar_t element) and a zero terminator at index length.
class POBJ_API CUnicodeStringBody {
public:
    int32_t refCount;
    int32_t length;
    int32_t capacity;

    wchar_t* Body() { return reinterpret_cast<wchar_t*>(this + 1); }
    const wchar_t* Body() const { return reinterpret_cast<const wchar_t*>(this + 1); }
    void IncRef() { InterlockedIncrement(&refCount); }
    void DecRef()
    {
        if (InterlockedDecrement(&refCount) <= 0)
            destroy(this);
    }
    // Other threads may change the count of a shared body (the empty one at least) at any time.
    bool IsUnique() const { return __atomic_load_n(&refCount, __ATOMIC_ACQUIRE) == 1; }
    int Length() const { return length; }
    void SetLength(int n) { length = n; }
    static CUnicodeStringBody* MakeNew()
    {
        CUnicodeStringBody* body = getEmptyStringBody();
        body->IncRef();
        return body;
    }

    // Core: the shared empty body, body allocation (one reference, length 0) and release.
    static CUnicodeStringBody* getEmptyStringBody();
    static CUnicodeStringBody* allocate(int capacity);
    static void destroy(CUnicodeStringBody* body);
};

class POBJ_API CStringBody {
public:
    int32_t refCount;
    int32_t length;
    int32_t capacity;

    char* Body() { return reinterpret_cast<char*>(this + 1); }
    const char* Body() const { return reinterpret_cast<const char*>(this + 1); }
    void IncRef() { InterlockedIncrement(&refCount); }
    void DecRef()
    {
        if (InterlockedDecrement(&refCount) <= 0)
            destroy(this);
    }
    // Other threads may change the count of a shared body (the empty one at least) at any time.
    bool IsUnique() const { return __atomic_load_n(&refCount, __ATOMIC_ACQUIRE) == 1; }
    int Length() const { return length; }
    void SetLength(int n) { length = n; }
    static CStringBody* MakeNew()
    {
        CStringBody* body = getEmptyStringBody();
        body->IncRef();
        return body;
    }

    static CStringBody* getEmptyStringBody();
    static CStringBody* allocate(int capacity);
    static void destroy(CStringBody* body);
};

// Code pages known to the conversions.
enum : unsigned {
    CP_ACP = 0,
    CP_UTF16LE = 1200,
    CP_UTF16BE = 1201,
    CP_LATIN1 = 28591,
    CP_UTF8 = 65001,
};

class POBJ_API CUnicodeString {
public:
    CUnicodeString() : body(CUnicodeStringBody::MakeNew()) {}
    // Stores the string as the archive operator does; loading shares the body of the first equal
    // string loaded this way from the same archive (CArchive::ReadUnicodeStringUnique).
    void SerializeUnique(CArchive& archive);
    explicit CUnicodeString(CUnicodeStringBody* adopted) : body(adopted) {}
    CUnicodeString(const CUnicodeString& other) : body(other.body) { body->IncRef(); }
    CUnicodeString(const wchar_t* text);
    CUnicodeString(const wchar_t* text, int length);
    CUnicodeString(wchar_t ch, int repeat);
    // Builds a wide string from bytes in a code page (UTF-8 by default); malformed input gives U+FFFD.
    explicit CUnicodeString(const char* text, unsigned codePage = CP_UTF8);
    CUnicodeString(const char* text, int length, unsigned codePage);
    // The text of a COM string (empty when it holds none).
    explicit CUnicodeString(const _bstr_t& text);
    ~CUnicodeString() { body->DecRef(); }

    CUnicodeString& operator=(const CUnicodeString& other)
    {
        other.body->IncRef();
        body->DecRef();
        body = other.body;
        return *this;
    }
    CUnicodeString& operator=(const wchar_t* text)
    {
        assignStr(text, safeStrLen(text));
        return *this;
    }
    CUnicodeString& operator=(wchar_t ch)
    {
        assignStr(&ch, 1);
        return *this;
    }

    const wchar_t* Ptr() const { return body->Body(); }
    operator const wchar_t*() const { return body->Body(); }
    int Length() const { return body->Length(); }
    int GetLength() const { return body->Length(); }
    bool IsEmpty() const { return body->Length() == 0; }
    void Empty()
    {
        if (body->IsUnique()) {
            ReleaseBuffer(0);
        } else {
            body->DecRef();
            body = CUnicodeStringBody::MakeNew();
        }
    }
    // After GetBuffer: sets the length and writes the terminator.
    void ReleaseBuffer(int n)
    {
        body->SetLength(n);
        body->Body()[n] = 0;
    }

    int Compare(const wchar_t* text) const { return wcscmp(Ptr(), text); }
    bool operator==(const CUnicodeString& other) const { return Compare(other.Ptr()) == 0; }
    bool operator!=(const CUnicodeString& other) const { return Compare(other.Ptr()) != 0; }
    bool operator==(const wchar_t* text) const { return Compare(text) == 0; }
    bool operator<(const CUnicodeString& other) const { return Compare(other.Ptr()) < 0; }
    bool EqualsNoCase(const wchar_t* text) const { return CompareNoCase(text) == 0; }

    int Find(wchar_t ch, int start = 0) const
    {
        const wchar_t* hit = wcschr(Ptr() + start, ch);
        return hit ? static_cast<int>(hit - Ptr()) : -1;
    }
    int CharPos(wchar_t ch, int start = 0) const { return Find(ch, start); }
    int FindOneOf(const wchar_t* set, int start = 0) const
    {
        const wchar_t* hit = wcspbrk(Ptr() + start, set);
        return hit ? static_cast<int>(hit - Ptr()) : -1;
    }
    int ReverseFind(wchar_t ch) const { return ReverseFind(ch, Length()); }
    CUnicodeString Mid(int start) const { return Mid(start, Length() - start); }
    CUnicodeString Left(int n) const { return Mid(0, n); }
    CUnicodeString Right(int n) const { return Mid(Length() - n, n); }
    int CommonPref(const CUnicodeString& other, int n) const { return CommonPref(other.Ptr(), n); }

    CUnicodeString& Append(const CUnicodeString& other)
    {
        CUnicodeString hold(other);  // keeps the text alive when appending a string to itself
        concatStr(hold.Ptr(), hold.Length());
        return *this;
    }
    CUnicodeString& Append(const wchar_t* text)
    {
        concatStr(text, safeStrLen(text));
        return *this;
    }
    CUnicodeString& operator+=(const CUnicodeString& other) { return Append(other); }
    CUnicodeString& operator+=(const wchar_t* text) { return Append(text); }
    CUnicodeString& operator+=(wchar_t ch)
    {
        concatStr(&ch, 1);
        return *this;
    }

    static const wchar_t* safeStr(const wchar_t* text) { return text; }
    static int safeStrLen(const wchar_t* text) { return static_cast<int>(wcslen(text)); }

    wchar_t operator[](int index) const { return Ptr()[index]; }
    wchar_t GetAt(int index) const { return Ptr()[index]; }
    wchar_t First() const { return Ptr()[0]; }
    wchar_t Last() const { return Ptr()[Length() - 1]; }

    int SpanExcludingLength(const wchar_t* set, int start = 0) const
    {
        return static_cast<int>(wcscspn(Ptr() + start, set));
    }
    CUnicodeString SpanExcluding(const wchar_t* set, int start = 0) const
    {
        return Mid(start, SpanExcludingLength(set, start));
    }
    void StrIns(const wchar_t* text, int index) { insertStr(text, safeStrLen(text), index); }
    void CharIns(wchar_t ch, int index) { insertStr(&ch, 1, index); }
    unsigned HashKey() const;

    // --- core operations -------------------------------------------------------------------
    void assignStr(const wchar_t* text, int length);
    void concatStr(const wchar_t* text, int length);
    static CUnicodeStringBody* concatStr(const wchar_t* a, int aLength, const wchar_t* b, int bLength);
    void insertStr(const wchar_t* text, int length, int index);
    CUnicodeString Mid(int start, int count) const;
    int ReverseFind(wchar_t ch, int before) const;
    int Find(const wchar_t* text, int start = 0) const;
    int CompareNoCase(const wchar_t* text) const;
    int CommonPref(const wchar_t* text, int n) const;
    // Gives the string a body of its own with room for at least minLength characters.
    wchar_t* GetBuffer(int minLength);
    void Delete(int index, int count = 1);
    int Replace(const wchar_t* from, const wchar_t* to);
    void MakeUpper();
    void MakeLower();
    void TrimLeft();
    void TrimRight();
    void Trim();
    // printf-style formatting; in a wide format "%s" takes a wide string and "%S" a byte string.
    void Format(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);
    static CUnicodeString Formatted(const wchar_t* format, ...);
    bool Value(int& out, int radix = 10) const;
    bool Value(bool& out) const;
    bool Value(double& out) const;
    CString CreateString(unsigned codePage = CP_UTF8) const;

    // --- editing, searching and comparing (StringEdits.cpp) --------------------------------
    // Reserves room for length characters without changing the text: appends within it keep the
    // body, and a smaller request changes nothing.
    void SetBufferLength(int length) { GetBuffer(length); }
    void StrDel(int index, int count) { Delete(index, count); }
    void SetAt(int index, wchar_t ch);
    // Replaces count characters from index by the first length characters of the text.
    void replaceStr(int index, int count, const wchar_t* text, int length);
    void MakeReverse();
    // Every occurrence, in one pass from left to right (a replacement is not searched again);
    // answers the number replaced.
    int ReplaceAll(wchar_t from, wchar_t to);
    int ReplaceAll(const wchar_t* from, const wchar_t* to);
    int ReplaceAll(wchar_t from, const wchar_t* to);
    int ReplaceAll(const wchar_t* from, wchar_t to);
    int ReplaceAll(const CUnicodeSet& from, wchar_t to);
    // The part before the first stop character / after the last one; the whole string when none
    // of its characters is a stop.
    CUnicodeString Left(const wchar_t* stops) const;
    CUnicodeString Left(wchar_t stop) const;
    CUnicodeString Left(const CUnicodeSet& stops) const;
    CUnicodeString Right(const wchar_t* stops) const;
    CUnicodeString Right(wchar_t stop) const;
    CUnicodeString Right(const CUnicodeSet& stops) const;
    // Compares at most count characters from index with the text (a shorter text ends there).
    int CompareSubstr(int index, const wchar_t* text, int count) const;
    int CompareSubstrNoCase(int index, const wchar_t* text, int count) const;
    static int CmpNoCase(const CUnicodeString* a, const CUnicodeString* b);
    // The number of characters that the first end characters of this string and the text of
    // textLength characters share at their ends.
    int commonSuffix(const wchar_t* text, int textLength, int end) const;
    int FindNoCase(const wchar_t* text, int start = 0) const;
    // The last occurrence that lies wholly before end; -1 when none.
    int ReverseFind(const wchar_t* text, int end) const;
    int ReverseFindNoCase(const wchar_t* text, int end) const;
    int FindOneOf(const CUnicodeSet& set, int start = 0) const;
    int ReverseFindOneOf(const wchar_t* set, int end) const;
    int ReverseFindOneOf(const CUnicodeSet& set, int end) const;
    int SpanExcludingLength(const CUnicodeSet& set, int start = 0) const;
    // The length of the run from start of characters that are all in the text or set.
    int SpanIncludingLength(const wchar_t* set, int start = 0) const;
    int SpanIncludingLength(const CUnicodeSet& set, int start = 0) const;
    // The whole text must be the number (blanks around allowed); radix 0 reads a leading 0x as
    // hexadecimal and a leading 0 as octal. False, the value unchanged, otherwise.
    bool Value(short& out, int radix = 10) const;
    bool Value(unsigned& out, int radix = 10) const;
    bool Value(long long& out, int radix = 10) const;
    bool Value(unsigned long long& out, int radix = 10) const;
    // "%n" (all the digits behind the %) becomes parameter n, nothing when there is none; a % at the
    // end stays; "%%" stands for "%".
    CUnicodeString SubstParam(const wchar_t* const* params, int count) const;
    CUnicodeString SubstParam(const CUnicodeString& param) const;
    template <typename TArray>
        requires requires(const TArray& a) { a.Size(); a[0].Ptr(); }
    CUnicodeString SubstParam(const TArray& params) const
    {
        const int count = params.Size();
        const wchar_t* stackTexts[32];
        const wchar_t** texts = count <= 32 ? stackTexts : new const wchar_t*[static_cast<size_t>(count)];
        for (int i = 0; i < count; i++)
            texts[i] = params[i].Ptr();
        CUnicodeString result = SubstParam(texts, count);
        if (texts != stackTexts)
            delete[] texts;
        return result;
    }

    CUnicodeStringBody* GetBody() const { return body; }

private:
    CUnicodeStringBody* body;
};

inline CUnicodeString operator+(const CUnicodeString& a, const CUnicodeString& b)
{
    return CUnicodeString(CUnicodeString::concatStr(a.Ptr(), a.Length(), b.Ptr(), b.Length()));
}
inline CUnicodeString operator+(const CUnicodeString& a, const wchar_t* b)
{
    return CUnicodeString(CUnicodeString::concatStr(a.Ptr(), a.Length(), b, CUnicodeString::safeStrLen(b)));
}
inline CUnicodeString operator+(const wchar_t* a, const CUnicodeString& b)
{
    return CUnicodeString(CUnicodeString::concatStr(a, CUnicodeString::safeStrLen(a), b.Ptr(), b.Length()));
}
inline CUnicodeString operator+(const CUnicodeString& a, wchar_t b)
{
    return CUnicodeString(CUnicodeString::concatStr(a.Ptr(), a.Length(), &b, 1));
}
inline CUnicodeString operator+(wchar_t a, const CUnicodeString& b)
{
    return CUnicodeString(CUnicodeString::concatStr(&a, 1, b.Ptr(), b.Length()));
}

class POBJ_API CString {
public:
    CString() : body(CStringBody::MakeNew()) {}
    explicit CString(CStringBody* adopted) : body(adopted) {}
    CString(const CString& other) : body(other.body) { body->IncRef(); }
    CString(const char* text);
    CString(const char* text, int length);
    CString(char ch, int repeat);
    // The wide text (its first count characters) converted to the code page.
    CString(const wchar_t* text, unsigned codePage);
    CString(const wchar_t* text, int count, unsigned codePage);
    ~CString() { body->DecRef(); }
    // The bytes read in the code page.
    CUnicodeString CreateUnicodeString(unsigned codePage = CP_UTF8) const;

    CString& operator=(const CString& other)
    {
        other.body->IncRef();
        body->DecRef();
        body = other.body;
        return *this;
    }
    CString& operator=(const char* text)
    {
        assignStr(text, static_cast<int>(strlen(text)));
        return *this;
    }
    CString& operator=(char ch)
    {
        assignStr(&ch, 1);
        return *this;
    }
    void Empty()
    {
        if (body->IsUnique()) {
            ReleaseBuffer(0);
        } else {
            body->DecRef();
            body = CStringBody::MakeNew();
        }
    }

    const char* Ptr() const { return body->Body(); }
    operator const char*() const { return body->Body(); }
    static const char* safeStr(const char* text) { return text; }
    int Length() const { return body->Length(); }
    int GetLength() const { return body->Length(); }
    bool IsEmpty() const { return body->Length() == 0; }
    char operator[](int index) const { return Ptr()[index]; }
    char GetAt(int index) const { return Ptr()[index]; }
    char First() const { return Ptr()[0]; }
    char Last() const { return Ptr()[Length() - 1]; }
    int Find(char ch, int start = 0) const
    {
        const char* hit = strchr(Ptr() + start, ch);
        return hit ? static_cast<int>(hit - Ptr()) : -1;
    }
    int Compare(const char* text) const { return strcmp(Ptr(), text); }
    // strcmp order of two strings, as the sorts and searches take it.
    static int Cmp(const CString* a, const CString* b) { return strcmp(a->Ptr(), b->Ptr()); }
    bool operator==(const char* text) const { return Compare(text) == 0; }
    bool operator==(const CString& other) const { return Compare(other.Ptr()) == 0; }
    bool operator!=(const CString& other) const { return Compare(other.Ptr()) != 0; }
    void ReleaseBuffer(int n)
    {
        body->SetLength(n);
        body->Body()[n] = 0;
    }
    CString& operator+=(const CString& other)
    {
        CString hold(other);
        concatStr(hold.Ptr(), hold.Length());
        return *this;
    }
    CString& operator+=(const char* text)
    {
        concatStr(text, static_cast<int>(strlen(text)));
        return *this;
    }
    CString& operator+=(char ch)
    {
        concatStr(&ch, 1);
        return *this;
    }

    // --- core operations -------------------------------------------------------------------
    void assignStr(const char* text, int length);
    void concatStr(const char* text, int length);
    static CStringBody* concatStr(const char* a, int aLength, const char* b, int bLength);
    char* GetBuffer(int minLength);
    CString Mid(int start, int count) const;
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    // The text converted from the code page of these bytes into a wide string.
    CUnicodeString ToUnicode(unsigned codePage = CP_UTF8) const;

    // --- the wide string's editing, searching and comparing over bytes (StringEdits.cpp) ----
    // Letter case is that of ASCII; other bytes have none. White space is that of PObj::IsSpace.
    void SetBufferLength(int length) { GetBuffer(length); }
    void insertStr(const char* text, int length, int index);
    void Delete(int index, int count = 1);
    void StrDel(int index, int count) { Delete(index, count); }
    void SetAt(int index, char ch);
    void replaceStr(int index, int count, const char* text, int length);
    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    void TrimLeft();
    void TrimRight();
    void Trim();
    int ReplaceAll(char from, char to);
    int ReplaceAll(const char* from, const char* to);
    int ReplaceAll(char from, const char* to);
    int ReplaceAll(const char* from, char to);
    int ReplaceAll(const CCharSet& from, char to);
    CString Left(const char* stops) const;
    CString Left(char stop) const;
    CString Left(const CCharSet& stops) const;
    CString Right(const char* stops) const;
    CString Right(char stop) const;
    CString Right(const CCharSet& stops) const;
    int CompareNoCase(const char* text) const;
    int CompareSubstr(int index, const char* text, int count) const;
    int CompareSubstrNoCase(int index, const char* text, int count) const;
    static int CmpNoCase(const CString* a, const CString* b);
    int CommonPref(const char* text, int position) const;
    int commonSuffix(const char* text, int textLength, int end) const;
    int Find(const char* text, int start = 0) const;
    int FindNoCase(const char* text, int start = 0) const;
    int ReverseFind(char ch, int end) const;
    int ReverseFind(const char* text, int end) const;
    int ReverseFindNoCase(const char* text, int end) const;
    int FindOneOf(const char* set, int start = 0) const;
    int FindOneOf(const CCharSet& set, int start = 0) const;
    int ReverseFindOneOf(const char* set, int end) const;
    int ReverseFindOneOf(const CCharSet& set, int end) const;
    int SpanExcludingLength(const char* set, int start = 0) const;
    int SpanExcludingLength(const CCharSet& set, int start = 0) const;
    int SpanIncludingLength(const char* set, int start = 0) const;
    int SpanIncludingLength(const CCharSet& set, int start = 0) const;
    // The wide string's number forms, read from the bytes.
    bool Value(bool& out) const;
    bool Value(short& out, int radix = 10) const;
    bool Value(int& out, int radix = 10) const;
    bool Value(unsigned& out, int radix = 10) const;
    bool Value(long long& out, int radix = 10) const;
    bool Value(unsigned long long& out, int radix = 10) const;
    bool Value(double& out) const;
    CString SubstParam(const char* const* params, int count) const;
    CString SubstParam(const CString& param) const;
    template <typename TArray>
        requires requires(const TArray& a) { a.Size(); a[0].Ptr(); }
    CString SubstParam(const TArray& params) const
    {
        const int count = params.Size();
        const char* stackTexts[32];
        const char** texts = count <= 32 ? stackTexts : new const char*[static_cast<size_t>(count)];
        for (int i = 0; i < count; i++)
            texts[i] = params[i].Ptr();
        CString result = SubstParam(texts, count);
        if (texts != stackTexts)
            delete[] texts;
        return result;
    }

private:
    CStringBody* body;
};

inline CString operator+(const CString& a, const CString& b)
{
    return CString(CString::concatStr(a.Ptr(), a.Length(), b.Ptr(), b.Length()));
}
inline CString operator+(const CString& a, const char* b)
{
    return CString(CString::concatStr(a.Ptr(), a.Length(), b, static_cast<int>(strlen(b))));
}
inline CString operator+(const char* a, const CString& b)
{
    return CString(CString::concatStr(a, static_cast<int>(strlen(a)), b.Ptr(), b.Length()));
}
inline CString operator+(const CString& a, char b)
{
    return CString(CString::concatStr(a.Ptr(), a.Length(), &b, 1));
}
inline CString operator+(char a, const CString& b)
{
    return CString(CString::concatStr(&a, 1, b.Ptr(), b.Length()));
}

// printf-style formatting into a new string; in a wide format "%s" and "%ls" take a wide text and
// "%S" a byte text. Format is the same as Sprintf.
POBJ_API CUnicodeString Sprintf(const wchar_t* format, ...);
POBJ_API CUnicodeString Vsprintf(const wchar_t* format, va_list args);
POBJ_API CString Sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
POBJ_API CString Vsprintf(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
POBJ_API CUnicodeString Format(const wchar_t* format, ...);
POBJ_API CString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// h = h * 33 + c over the characters, from 0, wrapping at 32 bits.
POBJ_API unsigned GetUnicodeStringHash(const wchar_t* text);
// The same hash over the characters folded to lower case, so that texts equal under
// WcCompareNoCase hash alike.
POBJ_API unsigned GetUnicodeStringNoCaseHash(const wchar_t* text);
// h = h * 33 + c over the bytes (as unsigned), from 0, wrapping at 32 bits.
POBJ_API unsigned GetMBCStringHash(const char* text);
// Compares at most maxCount characters without regard to letter case (the folding of
// CUnicodeString::CompareNoCase); answers <0, 0 or >0.
POBJ_API int WcCompareNoCase(const wchar_t* a, const wchar_t* b, int maxCount);
// A prime above n from a table of primes that roughly double (2, 3, 7, 13, 31, 61, 127, ...), so that
// hash indexes grow geometrically; UpperPrimeNumber(p - 1) is p for every prime it answers.
POBJ_API int UpperPrimeNumber(int n);

inline unsigned CUnicodeString::HashKey() const
{
    return GetUnicodeStringHash(Ptr());
}

// UTF-16 code units in wchar_t elements <-> UTF-8. Surrogate pairs are combined and split; unpaired
// surrogates and malformed UTF-8 give U+FFFD.
POBJ_API CString WideToUtf8(const wchar_t* text, int length);
POBJ_API CUnicodeString Utf8ToWide(const char* text, int length);

inline bool Value(const CUnicodeString& text, CUnicodeString& out)
{
    out = text;
    return true;
}
inline bool Value(const CUnicodeString& text, int& out, int radix = 10)
{
    return text.Value(out, radix);
}
inline bool Value(const CUnicodeString& text, bool& out)
{
    return text.Value(out);
}
inline bool Value(const CUnicodeString& text, double& out)
{
    return text.Value(out);
}
inline CUnicodeString UnicodeStr(const CUnicodeString& text)
{
    return text;
}

}  // namespace PObj
