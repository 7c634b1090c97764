// Unicode conversions and the table of language tags.
#include "LangText/LangText.h"
#include "LangTextInternal.h"

#include <cstdlib>
#include <cwctype>
#include <initializer_list>
#include <string>

namespace Unicode {

// Converts text between UTF-16 and UTF-8, and maps language tags and locale names to 16-bit
// language identifiers. The tag lookup GetIdFromIso normalizes its argument and scans kLanguages.
// GetIdFromLocaleName cuts a locale name down to a tag and goes through that lookup, and the two
// default-language functions feed it from environment variables. LocaleOf reads the same table in
// the other direction. A lookup that finds nothing gives 0 or an empty string rather than raising.
void Utf16ToUtf8(const PObj::CUnicodeString& text, PObj::CString& out)
{
    out = PObj::WideToUtf8(text.Ptr(), text.Length());
}

void Utf8ToUtf16(const PObj::CString& text, PObj::CUnicodeString& out)
{
    out = PObj::Utf8ToWide(text.Ptr(), text.Length());
}

}  // namespace Unicode

namespace Languages {

namespace {

// The order of rows counts for LocaleOf, which stops at the first row with the identifier: 0x0409
// gives "en_us" because "en-us" stands before "en".
struct LanguageEntry {
    const wchar_t* tag;  // lower case, "-" between parts
    uint16_t id;
};

// Full tags first; a bare language maps to its primary region.
const LanguageEntry kLanguages[] = {
    {L"en-us", 0x0409}, {L"en-gb", 0x0809}, {L"en-au", 0x0C09}, {L"en-ca", 0x1009}, {L"en", 0x0409},
    {L"de-de", 0x0407}, {L"de-ch", 0x0807}, {L"de-at", 0x0C07}, {L"de", 0x0407},
    {L"fr-fr", 0x040C}, {L"fr-be", 0x080C}, {L"fr-ca", 0x0C0C}, {L"fr-ch", 0x100C}, {L"fr", 0x040C},
    {L"es-es", 0x0C0A}, {L"es-mx", 0x080A}, {L"es", 0x0C0A},
    {L"it-it", 0x0410}, {L"it", 0x0410},
    {L"pt-br", 0x0416}, {L"pt-pt", 0x0816}, {L"pt", 0x0816},
    {L"ru-ru", 0x0419}, {L"ru", 0x0419},
    {L"nl-nl", 0x0413}, {L"nl-be", 0x0813}, {L"nl", 0x0413},
    {L"sv-se", 0x041D}, {L"sv", 0x041D},
    {L"da-dk", 0x0406}, {L"da", 0x0406},
    {L"fi-fi", 0x040B}, {L"fi", 0x040B},
    {L"nb-no", 0x0414}, {L"nb", 0x0414}, {L"no", 0x0414}, {L"nn-no", 0x0814}, {L"nn", 0x0814},
    {L"pl-pl", 0x0415}, {L"pl", 0x0415},
    {L"cs-cz", 0x0405}, {L"cs", 0x0405},
    {L"sk-sk", 0x041B}, {L"sk", 0x041B},
    {L"sl-si", 0x0424}, {L"sl", 0x0424},
    {L"hu-hu", 0x040E}, {L"hu", 0x040E},
    {L"ro-ro", 0x0418}, {L"ro", 0x0418},
    {L"hr-hr", 0x041A}, {L"hr", 0x041A},
    {L"sr-latn", 0x081A}, {L"sr-cyrl", 0x0C1A}, {L"sr", 0x0C1A},
    {L"bg-bg", 0x0402}, {L"bg", 0x0402},
    {L"uk-ua", 0x0422}, {L"uk", 0x0422},
    {L"be-by", 0x0423}, {L"be", 0x0423},
    {L"el-gr", 0x0408}, {L"el", 0x0408},
    {L"tr-tr", 0x041F}, {L"tr", 0x041F},
    {L"et-ee", 0x0425}, {L"et", 0x0425},
    {L"lv-lv", 0x0426}, {L"lv", 0x0426},
    {L"lt-lt", 0x0427}, {L"lt", 0x0427},
    {L"he-il", 0x040D}, {L"he", 0x040D},
    {L"ar-sa", 0x0401}, {L"ar", 0x0401},
    {L"th-th", 0x041E}, {L"th", 0x041E},
    {L"vi-vn", 0x042A}, {L"vi", 0x042A},
    {L"id-id", 0x0421}, {L"id", 0x0421},
    {L"ca-es", 0x0403}, {L"ca", 0x0403},
    {L"ja-jp", 0x0411}, {L"ja", 0x0411},
    {L"ko-kr", 0x0412}, {L"ko", 0x0412},
    {L"zh-cn", 0x0804}, {L"zh-hans", 0x0804}, {L"zh-tw", 0x0404}, {L"zh-hant", 0x0404}, {L"zh", 0x0804},
};

}  // namespace

// Matches the whole tag only. A region without a row gives 0 even when its bare language has one,
// so "en-nz" is not found here. The unnamed flag has no effect.
uint16_t GetIdFromIso(const PObj::CUnicodeString& tag, bool)
{
    PObj::CUnicodeString key(tag);
    key.Trim();
    key.MakeLower();
    // Table tags use "-", so "de_DE", already lowered to "de_de", becomes "de-de" and matches.
    key.Replace(L"_", L"-");
    if (key.IsEmpty())
        return 0;
    for (const LanguageEntry& entry : kLanguages)
        if (key == entry.tag)
            return entry.id;
    return 0;
}

std::string LocaleOf(uint16_t id)
{
    for (const LanguageEntry& entry : kLanguages)
        if (entry.id == id) {
            std::string locale;
            // The tags in the table are plain ASCII, so narrowing each character to char loses
            // nothing.
            for (const wchar_t* c = entry.tag; *c != 0; c++)
                locale += *c == L'-' ? '_' : static_cast<char>(*c);
            return locale;
        }
    return std::string();
}

uint16_t GetIdFromLocaleName(const char* locale)
{
    if (locale == nullptr)
        return 0;
    std::string name(locale);
    // Drops the codeset and modifier: "de_DE.UTF-8" becomes "de_DE" and "sr_RS@latin" becomes
    // "sr_RS". With neither sign present, find_first_of gives npos and the whole name stays.
    name = name.substr(0, name.find_first_of(".@"));
    // Compared after the cut, so "C.UTF-8" counts as "C" too.
    if (name.empty() || name == "C" || name == "POSIX")
        return 0;
    const uint16_t id = GetIdFromIso(PObj::CUnicodeString(name.c_str(), PObj::CP_UTF8));
    if (id != 0)
        return id;
    // A region the table does not list: the language itself.
    const std::string language = name.substr(0, name.find('_'));
    // Without an underscore the whole name was already looked up above, so a second lookup is
    // pointless. "sr_RS" has no row and falls back to "sr", 0x0C1A.
    return language == name ? 0 : GetIdFromIso(PObj::CUnicodeString(language.c_str(), PObj::CP_UTF8));
}

namespace {

// An empty variable counts as unset and the next one is tried. The result points into the
// environment, so it must be used before that variable is changed.
const char* firstSetVariable(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const char* value = getenv(name);
        if (value != nullptr && value[0] != 0)
            return value;
    }
    return nullptr;
}

}  // namespace

// The order is the POSIX precedence. The first non-empty variable decides even when it maps to 0:
// LC_ALL=C gives 0 although LC_MESSAGES may name French.
uint16_t GetUserDefaultLanguage()
{
    return GetIdFromLocaleName(firstSetVariable({"LC_ALL", "LC_MESSAGES", "LANG"}));
}

// Reads LANG alone, so LC_ALL and LC_MESSAGES change the user's language but not this one.
uint16_t GetSystemDefaultLanguage()
{
    return GetIdFromLocaleName(firstSetVariable({"LANG"}));
}

}  // namespace Languages
