// The interface language and the preferred languages, from the desktop's languages.
#include "Toolset/Locale/LanguageCodes.h"

#include <map>
#include <string>

#include "Cocoa/NSBundle.h"
#include "Cocoa/NSLocale.h"
#include "LangText/LangText.h"
#include "PObj/LanguageIds.h"
#include "Toolset/Cocoa/StringConverters.h"

namespace {

// The keys are in lower case and compared exactly, so a tag has to be lowered before the lookup.
// The map is not freed, which keeps it usable while static objects are destroyed.
const std::map<std::u16string, std::u16string>& ConversionTable()
{
    static const auto* table = new std::map<std::u16string, std::u16string>{
        {u"zh-hans", u"zh-cn"},
        {u"zh-hant", u"zh-tw"},
        {u"pt", u"pt-br"},
    };
    return *table;
}

NSRef<NSString> LowerCase(const NSString* text)
{
    PObj::CUnicodeString lower = CUnicodeStringConverter::CUnicodeString(text);
    lower.MakeLower();
    return NSString::stringWithUnicodeString(lower);
}

}  // namespace

NSRef<NSString> additionalConversion(const NSString* tag)
{
    if (!tag)
        return nullptr;
    // For example zh-hant becomes zh-tw, while a tag that is not in the table, such as de, comes
    // back as the same object.
    auto found = ConversionTable().find(tag->characters());
    if (found == ConversionTable().end())
        return NSRef<NSString>::retain(const_cast<NSString*>(tag));
    return NSStr(std::u16string_view(found->second));
}

// Goes from the ISO tag to a system language id and from there to the interface code. A null tag
// is looked up as an empty string.
int isoLangToCode(const NSString* tag)
{
    const uint16_t languageId = Languages::GetIdFromIso(CUnicodeStringConverter::CUnicodeString(tag), false);
    return PObj::GetInterfaceCodeFromSystemLanguageId(languageId);
}

int GetLangCode()
{
    NSAutoreleasePool pool;
    NSRef<NSArray> localizations = NSBundle::mainBundle()->preferredLocalizations();
    // An empty list or an entry that is not a string gives null, and the tag below stays null as
    // well.
    const NSString* first =
        localizations->count() > 0 ? dynamic_cast<const NSString*>(localizations->objectAtIndex(0)) : nullptr;
    NSRef<NSString> tag = first ? additionalConversion(LowerCase(first)) : nullptr;
    return isoLangToCode(tag);
}

// Appends in the order of preference without emptying the array first. Tags without a known id are
// skipped, and duplicates are kept.
void GetSystemLanguages(PObj::CArray<uint16_t>& languageIds)
{
    NSAutoreleasePool pool;
    NSRef<NSArray> languages = NSLocale::preferredLanguages();
    for (NSUInteger i = 0; i < languages->count(); i++) {
        const NSString* tag = dynamic_cast<const NSString*>(languages->objectAtIndex(i));
        const uint16_t languageId = Languages::GetIdFromIso(CUnicodeStringConverter::CUnicodeString(tag), false);
        if (languageId != 0)
            languageIds.Add(languageId);
    }
}
