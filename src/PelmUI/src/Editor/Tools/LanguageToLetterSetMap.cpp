// The letter sets of languages, built on demand and kept until the library is unloaded.
#include "PelmUI/Editor/Tools/LanguageToLetterSetMap.h"

#include "LangText/LangText.h"

// Looks up a language's letter set by its id and, on the first request, unites its alphabet,
// affixes, punctuators, ignorable symbols, digits and number affixes into one set and stores it.
// Later calls for the same id return the stored set.
const PObj::CUnicodeSet& CLanguageToLetterSetMap::GetLetterSet(uint16_t languageId)
{
    auto found = sets.find(languageId);
    if (found != sets.end())
        return found->second;
    PObj::CUnicodeSet set = Languages::GetAlphabet(languageId);
    set |= Languages::GetPrefixes(languageId);
    set |= Languages::GetSuffixes(languageId);
    set |= Languages::GetInterwordPunctuators(languageId);
    set |= Languages::GetIgnorableSymbols(languageId);
    set |= Languages::GetDigits(languageId);
    set |= Languages::GetNumberPrefixes(languageId);
    set |= Languages::GetNumberSuffixes(languageId);
    return sets.emplace(languageId, set).first->second;
}

CLanguageToLetterSetMap& LanguageToLetterSetMap()
{
    // Built on the first call; later calls share this map and the sets it has gathered.
    static CLanguageToLetterSetMap map;
    return map;
}
