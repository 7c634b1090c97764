// Spelling on hunspell: the language processors of the installed dictionaries and the user
// dictionaries kept per language in the morphology engine's folder.
#pragma once

#include <vector>

#include "Morphology/Morphology.h"
#include "PObj/Array.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"

namespace EngineImpl {

// The file of a language's user dictionary in the folder: "<folder>/<language>.userdic". The name
// must stay inside the folder: an empty name, one starting with a dot, or one holding "/", "..", or
// a control character, is an internal error.
PELM_EXPORT PObj::CUnicodeString UserDictionaryPath(const PObj::CUnicodeString& folder,
                                                    const PObj::CUnicodeString& language);

// Appends a processor for each of the base languages (internal names) that has an installed
// dictionary, in their order.
void GetSpellingProcessors(const std::vector<PObj::CUnicodeString>& languages,
                           PObj::CArray<PObj::CPtr<Morphology::ILanguageProcessor>>& processors);

}  // namespace EngineImpl
