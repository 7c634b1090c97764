// GUIDs over libuuid, COM results and the memory-block hash.
#include "PObj/Guid.h"

#include <uuid/uuid.h>

namespace {

const wchar_t hexDigits[] = L"0123456789ABCDEF";

int hexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

// The 16 bytes in text order: Data1, Data2 and Data3 most significant byte first, then Data4.
void toTextOrder(const GUID& guid, unsigned char bytes[16])
{
    for (int i = 0; i < 4; i++)
        bytes[i] = static_cast<unsigned char>(guid.Data1 >> (24 - 8 * i));
    bytes[4] = static_cast<unsigned char>(guid.Data2 >> 8);
    bytes[5] = static_cast<unsigned char>(guid.Data2);
    bytes[6] = static_cast<unsigned char>(guid.Data3 >> 8);
    bytes[7] = static_cast<unsigned char>(guid.Data3);
    for (int i = 0; i < 8; i++)
        bytes[8 + i] = guid.Data4[i];
}

void fromTextOrder(const unsigned char bytes[16], GUID& guid)
{
    guid.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    guid.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; i++)
        guid.Data4[i] = bytes[8 + i];
}

// Group boundaries of the text form: a '-' follows these byte indexes.
bool dashAfter(int byteIndex)
{
    return byteIndex == 3 || byteIndex == 5 || byteIndex == 7 || byteIndex == 9;
}

}  // namespace

HRESULT CoCreateGuid(GUID* guid)
{
    if (guid == nullptr)
        return static_cast<HRESULT>(0x80070057u);  // E_INVALIDARG
    uuid_t value;
    uuid_generate_random(value);
    fromTextOrder(value, *guid);
    return S_OK;
}

int StringFromGUID2(const GUID& guid, wchar_t* buffer, int size)
{
    if (buffer == nullptr || size < 39)
        return 0;
    unsigned char bytes[16];
    toTextOrder(guid, bytes);
    int at = 0;
    buffer[at++] = L'{';
    for (int i = 0; i < 16; i++) {
        buffer[at++] = hexDigits[bytes[i] >> 4];
        buffer[at++] = hexDigits[bytes[i] & 15];
        if (dashAfter(i))
            buffer[at++] = L'-';
    }
    buffer[at++] = L'}';
    buffer[at++] = 0;
    return at;
}

namespace PObj {

CUnicodeString UnicodeStr(const GUID& guid)
{
    wchar_t buffer[40];
    StringFromGUID2(guid, buffer, 40);
    return CUnicodeString(buffer);
}

bool Value(const CUnicodeString& text, GUID& out)
{
    if (text.Length() != 38 || text[0] != L'{' || text[37] != L'}')
        return false;
    unsigned char bytes[16];
    int at = 1;
    for (int i = 0; i < 16; i++) {
        int high = hexValue(text[at]);
        int low = hexValue(text[at + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
        at += 2;
        if (dashAfter(i) && text[at++] != L'-')
            return false;
    }
    fromTextOrder(bytes, out);
    return true;
}

unsigned HashMemoryBlock(const void* data, int size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    unsigned hash = 0;
    for (int i = 0; i < size; i++)
        hash = hash * 33 + bytes[i];
    return hash;
}

void GenerateCheckHRESULT(HRESULT result)
{
    if (static_cast<uint32_t>(result) == E_OUTOFMEMORY)
        ThrowMemoryException();
    GenerateCheck(ERR_SYSTEM, CUnicodeString::Formatted(L"0x%08X", static_cast<unsigned>(result)));
}

}  // namespace PObj
