#include "Toolset/Tools/ResourcesTools.h"

#include <cstring>
#include <string>
#include <vector>

#include "PObj/Object.h"
#include "PObj/PortLayer.h"

namespace {

const wchar_t* IntegerName(uintptr_t number)
{
    return reinterpret_cast<const wchar_t*>(number);
}

// The 16 strings of a block as UTF-16 units; a short or absent block gives empty strings.
std::vector<std::u16string> ReadStringBlock(const void* data, DWORD size)
{
    std::vector<std::u16string> strings(16);
    const auto* bytes = static_cast<const unsigned char*>(data);
    DWORD at = 0;
    for (std::u16string& text : strings) {
        if (!bytes || at + 2 > size)
            break;
        const unsigned count = bytes[at] | bytes[at + 1] << 8;
        at += 2;
        if (at + 2 * count > size)
            break;
        for (unsigned i = 0; i < count; i++, at += 2)
            text.push_back(static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8));
    }
    return strings;
}

PObj::CUnicodeString FromUtf16(const std::u16string& units)
{
    PObj::CUnicodeString text;
    for (size_t i = 0; i < units.size(); i++) {
        char32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            i++;
        }
        text += static_cast<wchar_t>(c);
    }
    return text;
}

std::u16string ToUtf16(const PObj::CUnicodeString& text)
{
    std::u16string units;
    for (int i = 0; i < text.Length(); i++) {
        const char32_t c = static_cast<char32_t>(text[i]);
        if (c >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    return units;
}

// The locked data of a module's resource, or null.
const void* LockedResource(HMODULE module, const wchar_t* name, const wchar_t* type, DWORD& size)
{
    size = 0;
    HRSRC information = ::FindResourceW(module, name, type);
    HGLOBAL loaded = information ? ::WinLoadResourceW(module, information) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (data)
        size = ::SizeofResource(module, information);
    return data;
}

}  // namespace

namespace PObj {

bool LoadStringW(UINT id, CUnicodeString& text)
{
    text.Empty();
    const wchar_t* block = IntegerName(id / 16 + 1);
    if (HMODULE module = PObj::FindResourceW(block, POBJ_RT_STRING)) {
        DWORD size = 0;
        const void* data = LockedResource(module, block, POBJ_RT_STRING, size);
        const std::u16string units = ReadStringBlock(data, size)[id % 16];
        if (!units.empty()) {
            text = FromUtf16(units);
            return true;
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
}

CUnicodeString LoadStringW(UINT id)
{
    CUnicodeString text;
    LoadStringW(id, text);
    return text;
}

}  // namespace PObj

namespace ResourcesTools {

const void* WinLoadResourceW(const wchar_t* name, const wchar_t* type, DWORD& size)
{
    size = 0;
    HMODULE module = PObj::FindResourceW(name, type);
    if (!module) {
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
        return nullptr;
    }
    HRSRC information = ::FindResourceW(module, name, type);
    if (!information) {
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
        return nullptr;
    }
    const DWORD length = ::SizeofResource(module, information);
    HGLOBAL loaded = ::WinLoadResourceW(module, information);
    if (!loaded) {
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
        return nullptr;
    }
    const void* data = ::LockResource(loaded);
    if (!data) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    size = length;
    return data;
}

void AddStringResource(HMODULE module, UINT id, const PObj::CUnicodeString& text)
{
    const wchar_t* block = IntegerName(id / 16 + 1);
    DWORD size = 0;
    const void* data = LockedResource(module, block, POBJ_RT_STRING, size);
    std::vector<std::u16string> strings = ReadStringBlock(data, size);
    strings[id % 16] = ToUtf16(text);
    std::vector<unsigned char> bytes;
    for (const std::u16string& units : strings) {
        if (units.size() > 0xFFFF) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        bytes.push_back(static_cast<unsigned char>(units.size() & 0xFF));
        bytes.push_back(static_cast<unsigned char>(units.size() >> 8));
        for (char16_t unit : units) {
            bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
            bytes.push_back(static_cast<unsigned char>(unit >> 8));
        }
    }
    PortLayer::AddResourceW(module, POBJ_RT_STRING, block, bytes.data(), static_cast<DWORD>(bytes.size()));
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
    PObj::CUnicodeString text;
    if (!PObj::LoadStringW(number, text))
        POBJ_INTERNAL_ERROR();
    return text;
}

}  // namespace ResourcesTools
