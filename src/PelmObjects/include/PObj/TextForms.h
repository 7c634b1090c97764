// Text forms of numbers, truth values and integer geometry, as the settings store and the
// settings files keep them. Every form reads back to an equal value with the matching Value.
#pragma once

#include "PObj/Geometry.h"
#include "PObj/Strings.h"

namespace PObj {

// Integers in the radix (2 to 36; upper-case digits above 9), a minus sign before negative values.
POBJ_API CUnicodeString UnicodeStr(int value, int radix = 10);
POBJ_API CUnicodeString UnicodeStr(unsigned value, int radix = 10);
POBJ_API CUnicodeString UnicodeStr(long long value, int radix = 10);
POBJ_API CUnicodeString UnicodeStr(unsigned long long value, int radix = 10);
// "true" or "false"; Value for bool also accepts "1", "0", "yes" and "no" in either case.
POBJ_API CUnicodeString UnicodeStr(bool value);
// The shortest decimal text that reads back to the same double, bit for bit ("0.145", "1e+300").
POBJ_API CUnicodeString UnicodeStr(double value);
// The members separated by single blanks: "left top right bottom", "cx cy", "x y".
POBJ_API CUnicodeString UnicodeStr(const CRect& value);
POBJ_API CUnicodeString UnicodeStr(const CSize& value);
POBJ_API CUnicodeString UnicodeStr(const CPoint& value);
// A text literal stays a text (and does not become a truth value).
inline CUnicodeString UnicodeStr(const wchar_t* text)
{
    return CUnicodeString(text);
}

// The same forms as byte strings.
inline CString Str(int value, int radix = 10)
{
    return UnicodeStr(value, radix).CreateString(CP_UTF8);
}
inline CString Str(unsigned value, int radix = 10)
{
    return UnicodeStr(value, radix).CreateString(CP_UTF8);
}
inline CString Str(long long value, int radix = 10)
{
    return UnicodeStr(value, radix).CreateString(CP_UTF8);
}
inline CString Str(unsigned long long value, int radix = 10)
{
    return UnicodeStr(value, radix).CreateString(CP_UTF8);
}
inline CString Str(bool value)
{
    return UnicodeStr(value).CreateString(CP_UTF8);
}

// The whole text must be the value; blanks and tabs around it are allowed. Radix 0 reads a leading
// 0x as hexadecimal and a leading 0 as octal. On failure the output is left unchanged and the
// answer is false.
POBJ_API bool Value(const CUnicodeString& text, short& out, int radix = 10);
POBJ_API bool Value(const CUnicodeString& text, unsigned& out, int radix = 10);
POBJ_API bool Value(const CUnicodeString& text, long long& out, int radix = 10);
POBJ_API bool Value(const CUnicodeString& text, unsigned long long& out, int radix = 10);
POBJ_API bool Value(const CUnicodeString& text, CRect& out);
POBJ_API bool Value(const CUnicodeString& text, CSize& out);
POBJ_API bool Value(const CUnicodeString& text, CPoint& out);

}  // namespace PObj
