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
// "1" or "0"; Value for bool also accepts "true" and "false".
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

// The whole text must be the value; blanks and tabs around it are allowed. On failure the output
// is left unchanged and the answer is false.
POBJ_API bool Value(const CUnicodeString& text, short& out, int radix = 10);
POBJ_API bool Value(const CUnicodeString& text, unsigned& out, int radix = 10);
POBJ_API bool Value(const CUnicodeString& text, long long& out, int radix = 10);
POBJ_API bool Value(const CUnicodeString& text, CRect& out);
POBJ_API bool Value(const CUnicodeString& text, CSize& out);
POBJ_API bool Value(const CUnicodeString& text, CPoint& out);

}  // namespace PObj
