// COM strings: the characters behind a 32-bit length prefix, ended by a zero.
#include "PObj/ComStrings.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

BSTR Allocate(const OLECHAR* text, unsigned length)
{
    if (length > (0x7FFFFFFFu - 64) / sizeof(OLECHAR))
        return nullptr;
    auto* block = static_cast<unsigned char*>(malloc(sizeof(OLECHAR) + (length + 1) * sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    memcpy(block, &length, sizeof length);
    BSTR chars = reinterpret_cast<BSTR>(block + sizeof(OLECHAR));
    if (text)
        wmemcpy(chars, text, length);
    else
        wmemset(chars, 0, length);
    chars[length] = 0;
    return chars;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text)
{
    return text ? Allocate(text, static_cast<unsigned>(wcslen(text))) : nullptr;
}

BSTR SysAllocStringLen(const OLECHAR* text, unsigned length)
{
    return Allocate(text, length);
}

void SysFreeString(BSTR text)
{
    if (text)
        free(reinterpret_cast<unsigned char*>(text) - sizeof(OLECHAR));
}

unsigned SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    unsigned length = 0;
    memcpy(&length, reinterpret_cast<unsigned char*>(text) - sizeof(OLECHAR), sizeof length);
    return length;
}

void _com_issue_error(HRESULT code)
{
    throw _com_error(code);
}

namespace PObj {

CUnicodeString::CUnicodeString(const _bstr_t& text) : body(CUnicodeStringBody::MakeNew())
{
    const wchar_t* chars = text.GetText();
    if (chars)
        assignStr(chars, static_cast<int>(text.length()));
}

}  // namespace PObj
