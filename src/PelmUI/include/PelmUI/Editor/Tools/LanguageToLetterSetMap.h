// The characters that belong to a language, to tell whether a typed character fits a word's
// language.
#pragma once

#include <cstdint>
#include <map>

#include "PObj/PagedBitSet.h"

class PELM_EXPORT CLanguageToLetterSetMap {
public:
    // The language's letters, affixes, interword punctuation, ignorable symbols, digits and number
    // signs; built on the first request and kept.
    const PObj::CUnicodeSet& GetLetterSet(uint16_t languageId);

private:
    std::map<uint16_t, PObj::CUnicodeSet> sets;
};

// The library's one map.
PELM_EXPORT CLanguageToLetterSetMap& LanguageToLetterSetMap();
