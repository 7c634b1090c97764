// The recognition languages of the document settings: the chosen list, the default proposed from
// the user's system languages, and their push into the engine.
#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSLocale.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSUserDefaults.h"
#include "Engine/Languages.h"
#include "Engine/Options.h"
#include "PObj/Base.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/PacketOptions.h"

namespace {

// A system language code and the engine's language it stands for; codes are compared without
// regard to case, as a whole ("en-GB" is not "en").
struct CLanguageCode {
    // Written here in the usual mixed case, such as "az-Cyrl"; languageCodes lowers it when it
    // builds the lookup table.
    const wchar_t* code;
    // Compared exactly, case included, with the internal names the engine reports, so a misspelt
    // name here would never pass the filter and would drop out without an error.
    const wchar_t* name;
};

// The order of rows has no effect, as they go into a sorted map. Two codes may share a name, as
// "es" and "es-ES" do, but a repeated code would keep only its first row.
const CLanguageCode LanguageCodes[] = {
    {L"ab", L"Abkhaz"}, {L"af", L"Afrikaans"}, {L"sq", L"Albanian"}, {L"ar", L"Arabic"},
    {L"hy", L"ArmenianEastern"}, {L"ay", L"Aymara"}, {L"az-Cyrl", L"AzeriCyrillic"}, {L"az-Latn", L"AzeriLatin"},
    {L"be", L"Belarusian"}, {L"bg", L"Bulgarian"}, {L"co", L"Corsican"}, {L"cs", L"Czech"}, {L"da", L"Danish"},
    {L"nl", L"Dutch"}, {L"nl-BE", L"DutchBelgian"}, {L"en", L"English"}, {L"eo", L"Esperanto"}, {L"et", L"Estonian"},
    {L"fi", L"Finnish"}, {L"fr", L"French"}, {L"gd", L"GaelicScottish"}, {L"gl", L"Galician"}, {L"de", L"German"},
    {L"el", L"Greek"}, {L"gn", L"Guarani"}, {L"haw", L"Hawaiian"}, {L"he", L"Hebrew"}, {L"hu", L"Hungarian"},
    {L"is", L"Icelandic"}, {L"io", L"Ido"}, {L"id", L"Indonesian"}, {L"ga", L"Irish"}, {L"it", L"Italian"},
    {L"kk", L"Kazakh"}, {L"kpe", L"Kpelle"}, {L"kum", L"Kumyk"}, {L"ku", L"Kurdish"}, {L"la", L"Latin"},
    {L"lv", L"Latvian"}, {L"lt", L"Lithuanian"}, {L"mk", L"Macedonian"}, {L"mg", L"Malagasy"}, {L"ms", L"Malay"},
    {L"mt", L"Maltese"}, {L"mi", L"Maori"}, {L"mn", L"Mongol"}, {L"no", L"Norwegian"}, {L"nb", L"NorwegianBokmal"},
    {L"nn", L"NorwegianNynorsk"}, {L"ny", L"Nyanja"}, {L"oc", L"Occidental"}, {L"os", L"Ossetic"},
    {L"pap", L"Papiamento"}, {L"pl", L"Polish"}, {L"pt-BR", L"PortugueseBrazilian"}, {L"pt", L"PortugueseStandard"},
    {L"qu", L"Quechua"}, {L"ro", L"Romanian"}, {L"rn", L"Rundi"}, {L"ru", L"Russian"}, {L"sk", L"Slovak"},
    {L"sl", L"Slovenian"}, {L"so", L"Somali"}, {L"es", L"Spanish"}, {L"es-ES", L"Spanish"}, {L"sw", L"Swahili"},
    {L"sv", L"Swedish"}, {L"tl", L"Tagalog"}, {L"tg", L"Tajik"}, {L"th", L"Thai"}, {L"to", L"Tongan"},
    {L"tr", L"Turkish"}, {L"uk", L"Ukrainian"}, {L"uz-Cyrl", L"UzbekCyrillic"}, {L"uz-Latn", L"UzbekLatin"},
    {L"vi", L"Vietnamese"}, {L"cy", L"Welsh"}, {L"yi", L"Yiddish"}, {L"zu", L"Zulu"},
    {L"zh-Hans", L"ChinesePRC+English"}, {L"zh-Hant", L"ChineseTaiwan+English"}, {L"ja", L"Japanese+English"},
    {L"ko", L"Korean+English"},
};

std::wstring lowered(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

// The size test comes first because the subtraction is unsigned and would wrap for a shorter text.
// For "Japanese+English" and "English" the comparison starts at 16 - 7 = 9 and matches.
bool endsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::wstring wide(const NSString* text)
{
    const PObj::CUnicodeString value = text->unicodeString();
    return std::wstring(value.Ptr(), static_cast<size_t>(value.Length()));
}

// The language of the user's locale: "AppleLocale" when set, else the environment's locale of
// messages; "de_DE.UTF-8" gives "de".
std::wstring localeLanguage()
{
    std::wstring locale;
    if (NSRef<NSString> stored = NSUserDefaults::standardUserDefaults()->stringForKey(NSString::stringWithUTF8String("AppleLocale").get()))
        locale = wide(stored.get());
    // Reached when the user defaults hold no locale or an empty one.
    if (locale.empty()) {
        // The order is the POSIX precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. A
        // variable set to an empty string counts as unset and the next one is tried.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            if (value && *value) {
                locale = PObj::CUnicodeString(value, PObj::CP_UTF8).Ptr();
                break;
            }
        }
    }
    // The hyphen is not among the cut characters, so a script survives: "zh-Hans_CN" gives
    // "zh-Hans", which the code table knows. With none of the three present the whole text stays.
    const size_t end = locale.find_first_of(L"_.@");
    locale = locale.substr(0, end);
    // These two locales name no language. The test has to follow the cut, so that "C.UTF-8" is
    // recognised as well.
    return locale == L"C" || locale == L"POSIX" ? std::wstring() : locale;
}

}  // namespace

// Keys are in lower case, so a caller must lower a code before looking it up. The table is built
// on the first call and shared from then on.
const std::map<std::wstring, std::wstring>& VQDocumentSettings::languageCodes()
{
    static const std::map<std::wstring, std::wstring> codes = [] {
        std::map<std::wstring, std::wstring> table;
        for (const CLanguageCode& row : LanguageCodes)
            table.emplace(lowered(row.code), row.name);
        return table;
    }();
    return codes;
}

// Keeps the list free of empty names, duplicates and a plain "English" beside a combined language.
// The order of the entries already there does not change.
void addLanguageToArray(const std::wstring& name, std::vector<std::wstring>& names)
{
    if (name.empty() || std::find(names.begin(), names.end(), name) != names.end())
        return;
    if (endsWith(name, L"English")) {
        // "English" joins no list that has a combined language with English, and a combined
        // language takes the place of a plain "English".
        for (std::wstring& entry : names) {
            // Adding "English" to {"Japanese+English"} ends here, since the entry already covers
            // it.
            if (endsWith(entry, name))
                return;
            // Adding "Japanese+English" to {"English"} replaces the entry in place. Two combined
            // languages, such as Japanese and Korean, match neither test and both stay.
            if (endsWith(name, entry)) {
                entry = name;
                return;
            }
        }
    }
    names.push_back(name);
}

// Gives the first of the user's languages that both the code table and the filter know, followed
// by English. Preferred tags "de-DE", "fr" give "French" and "English", because "de-DE" is not in
// the table as a whole.
std::vector<std::wstring> VQDocumentSettings::defaultSupportedLanguagesWithFilter(const std::vector<std::wstring>& filter)
{
    std::vector<std::wstring> candidates;
    NSRef<NSArray> preferred = NSLocale::preferredLanguages();
    for (NSUInteger i = 0; i < preferred->count(); i++)
        if (NSRef<NSString> tag = NSDynamicCast<NSString>(NSRef<NSObject>::retain(preferred->objectAtIndex(i))))
            candidates.push_back(lowered(wide(tag.get())));
    const std::wstring locale = lowered(localeLanguage());
    // The locale goes last, so it decides only when no preferred tag matches: with the single tag
    // "de-DE" and the locale "de_DE", its "de" still finds German.
    if (!locale.empty() && std::find(candidates.begin(), candidates.end(), locale) == candidates.end())
        candidates.push_back(locale);

    std::vector<std::wstring> result;
    const std::map<std::wstring, std::wstring>& codes = languageCodes();
    for (const std::wstring& candidate : candidates) {
        // One match is enough; later candidates are not added as further languages.
        if (!result.empty())
            break;
        const auto found = codes.find(candidate);
        if (found != codes.end() && std::find(filter.begin(), filter.end(), found->second) != filter.end())
            addLanguageToArray(found->second, result);
    }
    // English is added without asking the filter, so the result is never empty.
    addLanguageToArray(L"English", result);
    if (result.size() > 3)
        result.resize(3);
    return result;
}

// The filter is the engine's own language database, so a proposed user language is one the engine
// has. The names are joined by a bare comma, as in "German,English", because the wrapper's
// SplitList does not trim spaces.
PObj::CUnicodeString VQDocumentSettings::defaultLanguages()
{
    std::vector<std::wstring> names;
    ILanguages* languages = packetOptions()->BatchOptions()->GetLanguageDatabase()->Languages();
    for (int i = 0; i < languages->Count(); i++)
        names.push_back(languages->Item(i)->GetInternalName().Ptr());
    PObj::CUnicodeString list;
    for (const std::wstring& name : defaultSupportedLanguagesWithFilter(names)) {
        if (!list.IsEmpty())
            list += L",";
        list += name.c_str();
    }
    return list;
}

PObj::CUnicodeString VQDocumentSettings::recognitionLanguges()
{
    NSRef<NSString> stored;
    {
        // The lock covers the read alone and is released before the engine is asked for the
        // defaults; setRecognitionLanguges takes it again for itself.
        std::lock_guard<std::recursive_mutex> lock(mutex);
        stored = NSDynamicCast<NSString>(
            NSRef<NSObject>::retain(options()->objectForKey(NSString::stringWithUTF8String("preferencesRecognitionLanguages").get())));
    }
    PObj::CUnicodeString list = stored ? stored->unicodeString() : PObj::CUnicodeString();
    if (list.IsEmpty()) {
        list = defaultLanguages();
        // The proposal is also kept under a key of its own, apart from the list that is in force.
        addValueForKey(NSString::stringWithUnicodeString(list).get(), L"DefaultLanguagesList");
    }
    if (list.IsEmpty())
        return list;
    // The engine takes the languages once in the process.
    if (!languagesPushed) {
        // Raised before the push, so that a call coming back here while the push runs does not
        // start a second one.
        languagesPushed = true;
        setRecognitionLanguges(list);
    }
    return list;
}

void VQDocumentSettings::setRecognitionLanguges(const PObj::CUnicodeString& list)
{
    // Held across the store, the push and the write. The mutex is recursive, so settings code
    // called by the push may lock it again on this thread.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    options()->setObject(NSString::stringWithUnicodeString(list).get(),
                         NSString::stringWithUTF8String("preferencesRecognitionLanguages").get());
    // The push takes no list: it reads the languages back through the settings wrapper, so the new
    // value must be stored first.
    VQDocumentGlobalSettingsWrapper::ExportLanguageOptionsSet();
    synchronizeLocked();
}
