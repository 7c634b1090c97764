// The interface languages and their system language identifiers.
#include "PObj/LanguageIds.h"

namespace PObj {

namespace {

struct InterfaceLanguage {
    int code;
    uint16_t languageId;
};

const InterfaceLanguage interfaceLanguages[] = {
    {0, 0x0409},  {1, 0x0419},  {2, 0x0407},  {3, 0x040C},  {4, 0x0422},  {5, 0x0C0A},  {6, 0x0410},
    {7, 0x0413},  {8, 0x0406},  {9, 0x041D},  {14, 0x041B}, {15, 0x0415}, {16, 0x0405}, {17, 0x040E},
    {20, 0x0425}, {22, 0x0408}, {23, 0x0402}, {24, 0x041F}, {26, 0x0411}, {27, 0x0416}, {62, 0x042A},
    {63, 0x0412}, {64, 0x0804}, {65, 0x0404}, {69, 0x041E},
};

constexpr uint16_t primaryChinese = 0x04;
constexpr uint16_t primaryPortuguese = 0x16;

}  // namespace

uint16_t GetSystemLanguageIdFromInterfaceCode(int code)
{
    for (const InterfaceLanguage& language : interfaceLanguages)
        if (language.code == code)
            return language.languageId;
    return 0;
}

int GetInterfaceCodeFromSystemLanguageId(uint16_t languageId)
{
    const uint16_t primary = languageId & 0x3FF;
    if (primary == primaryChinese) {
        // Simplified: China, Singapore and the neutral forms; traditional: Taiwan, Hong Kong, Macao.
        const uint16_t region = languageId >> 10;
        return region == 0 || region == 2 || region == 4 || region == 0x1E ? 64 : 65;
    }
    if (primary == primaryPortuguese)
        return languageId == 0x0416 ? 27 : -1;
    for (const InterfaceLanguage& language : interfaceLanguages)
        if ((language.languageId & 0x3FF) == primary)
            return language.code;
    return -1;
}

}  // namespace PObj
