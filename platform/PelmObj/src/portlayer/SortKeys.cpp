// Sort keys of the port layer over the C library's collation.
#include <clocale>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <locale.h>
#include <string>
#include <vector>

#include "PObj/PortLayer.h"
#include "PObj/PortLocale.h"
#include "PObj/PortSync.h"

namespace {

locale_t CollationLocale(LCID locale)
{
    static locale_t user = [] {
        locale_t l = newlocale(LC_COLLATE_MASK, "", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_COLLATE_MASK, "C", static_cast<locale_t>(0));
    }();
    static locale_t plain = newlocale(LC_COLLATE_MASK, "C", static_cast<locale_t>(0));
    return locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == 0 ? user : plain;
}

// Each collation weight plus one in the multi-byte form of UTF-8 (up to six bytes): the bytes keep
// the order of the weights and are never zero.
void AppendWeight(std::string& key, uint32_t weight)
{
    uint32_t v = weight + 1;
    if (v < 0x80) {
        key += static_cast<char>(v);
        return;
    }
    int count = v < 0x800 ? 2 : v < 0x10000 ? 3 : v < 0x200000 ? 4 : v < 0x4000000 ? 5 : 6;
    static const unsigned char leads[] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    char bytes[6];
    for (int i = count - 1; i > 0; i--) {
        bytes[i] = static_cast<char>(0x80 | (v & 0x3F));
        v >>= 6;
    }
    bytes[0] = static_cast<char>(leads[count] | v);
    key.append(bytes, static_cast<size_t>(count));
}

}  // namespace

int LCMapStringW(LCID locale, DWORD flags, const wchar_t* source, int sourceLength, wchar_t* target, int targetSize)
{
    if (!(flags & LCMAP_SORTKEY) || (flags & ~(LCMAP_SORTKEY | NORM_IGNORECASE))) {
        POBJ_INTERNAL_ERROR();
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return 0;
    }
    if (!source || sourceLength < -1 || targetSize < 0 || (targetSize > 0 && !target)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring text = sourceLength < 0 ? std::wstring(source) : std::wstring(source, static_cast<size_t>(sourceLength));
    size_t zero = text.find(L'\0');
    if (zero != std::wstring::npos)
        text.resize(zero);
    if (flags & NORM_IGNORECASE)
        for (wchar_t& ch : text)
            ch = static_cast<wchar_t>(towlower(static_cast<wint_t>(ch)));
    locale_t collation = CollationLocale(locale);
    size_t needed = wcsxfrm_l(nullptr, text.c_str(), 0, collation);
    std::vector<wchar_t> weights(needed + 1);
    wcsxfrm_l(weights.data(), text.c_str(), needed + 1, collation);
    std::string key;
    for (size_t i = 0; i < needed; i++)
        AppendWeight(key, static_cast<uint32_t>(weights[i]));
    int size = static_cast<int>(key.size()) + 1;
    if (targetSize == 0)
        return size;
    if (targetSize < size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(target, key.c_str(), static_cast<size_t>(size));
    return size;
}
