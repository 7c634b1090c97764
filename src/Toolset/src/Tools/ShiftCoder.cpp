#include "Toolset/Tools/ShiftCoder.h"

#include "PObj/Object.h"
#include "PObj/PortProcess.h"

int CShiftCoder::GetShift(const PObj::CUnicodeString& computerName)
{
    // The hash is unsigned, so the remainder is never negative; a shift of 0 would code nothing.
    int shift = static_cast<int>(PObj::GetUnicodeStringHash(computerName.Ptr()) % 65536u);
    return shift == 0 ? 1 : shift;
}

int CShiftCoder::GetShift()
{
    wchar_t buffer[261];
    DWORD length = 261;
    if (!GetComputerNameW(buffer, &length))
        length = 0;
    return GetShift(PObj::CUnicodeString(buffer, static_cast<int>(length)));
}

PObj::CUnicodeString CShiftCoder::Encode(const PObj::CUnicodeString& text)
{
    return Encode(text, GetShift());
}

bool CShiftCoder::Decode(const PObj::CUnicodeString& coded, PObj::CUnicodeString& text)
{
    return Decode(coded, text, GetShift());
}

PObj::CUnicodeString CShiftCoder::Encode(const PObj::CUnicodeString& text, int shift)
{
    if (shift < 1 || shift > 65535) {
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    int n = text.Length();
    PObj::CUnicodeString result;
    wchar_t* out = result.GetBuffer(n);
    for (int i = 0; i < n; i++) {
        unsigned e = (static_cast<unsigned>(shift) + (static_cast<unsigned>(text[i]) & 0xFFFFu)) % 65536u;
        out[i] = static_cast<wchar_t>(e == 0 ? static_cast<unsigned>(shift) : e);
    }
    result.ReleaseBuffer(n);
    if (result.Length() != n)
        POBJ_INTERNAL_ERROR();
    return result;
}

bool CShiftCoder::Decode(const PObj::CUnicodeString& coded, PObj::CUnicodeString& text, int shift)
{
    if (shift < 1 || shift > 65535) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    int n = coded.Length();
    PObj::CUnicodeString result;
    wchar_t* out = result.GetBuffer(n);
    unsigned k = static_cast<unsigned>(shift);
    for (int i = 0; i < n; i++) {
        unsigned a = static_cast<unsigned>(coded[i]) & 0xFFFFu;
        out[i] = static_cast<wchar_t>(a == k ? 65536u - k : (a + 65536u - k) % 65536u);
    }
    result.ReleaseBuffer(n);
    text = result;
    return text.Length() == n;
}
