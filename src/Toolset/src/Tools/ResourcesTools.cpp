#include "Toolset/Tools/ResourcesTools.h"

#include <cstring>

#include "PObj/Object.h"

namespace ResourcesTools {

const void* WinLoadResourceW(const wchar_t*, const wchar_t*, DWORD& size)
{
    size = 0;
    POBJ_INTERNAL_ERROR();
    return nullptr;
}

PObj::CUnicodeString LoadStringEx(HMODULE, UINT, unsigned)
{
    POBJ_INTERNAL_ERROR();
    return PObj::CUnicodeString();
}

void CStoredResourceID::Clear()
{
    number = 0;
    text = nullptr;
    textLength = 0;
    loadedSize = 0;
}

void CStoredResourceID::Load(const unsigned char*& cursor, int& remaining)
{
    Clear();
    if (cursor == nullptr || remaining < 2) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    uint16_t first;
    memcpy(&first, cursor, 2);
    int consumed;
    if (first == 0xFFFF) {
        if (remaining < 4) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        uint16_t value;
        memcpy(&value, cursor + 2, 2);
        number = value;
        consumed = 4;
    } else {
        int length = 0;
        for (;; length++) {
            if (4 * (length + 1) > remaining) {
                POBJ_INTERNAL_ERROR();  // no zero within the data
                return;
            }
            uint32_t c;
            memcpy(&c, cursor + 4 * length, 4);
            if (c == 0)
                break;
        }
        text = cursor;
        textLength = length;
        consumed = 4 * (length + 1);
    }
    loadedSize = consumed;
    remaining -= consumed;
    cursor += consumed;
}

unsigned CStoredResourceID::GetLoadedID() const
{
    if (!IsResourceIDNumeric())
        POBJ_INTERNAL_ERROR();
    return number;
}

PObj::CUnicodeString CStoredResourceID::GetLoadedString() const
{
    if (IsResourceIDNumeric()) {
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    PObj::CUnicodeString result;
    wchar_t* out = result.GetBuffer(textLength);
    for (int i = 0; i < textLength; i++) {
        uint32_t c;
        memcpy(&c, text + 4 * i, 4);
        out[i] = static_cast<wchar_t>(c);
    }
    result.ReleaseBuffer(textLength);
    return result;
}

PObj::CUnicodeString CStoredResourceID::GetStringFromResource() const
{
    if (!IsResourceIDNumeric())
        return GetLoadedString();
    POBJ_INTERNAL_ERROR();
    return PObj::CUnicodeString();
}

}  // namespace ResourcesTools
