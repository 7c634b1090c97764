// The recognition languages of the page-image reader: the built-in languages' data codes
// ("Japanese+English" reads with "jpn+eng") and which of them are installed.
#pragma once

#include <string>
#include <vector>

#include "EngineInternal.h"

namespace EngineImpl {

// The data codes of a built-in language, a combined one giving its members' codes; empty when the
// reader has no data for it (or the name is not a built-in language).
std::vector<std::string> ReadingCodesOf(const PObj::CUnicodeString& internalName);
// The built-in language (internal name) a data code reads; empty when none.
PObj::CUnicodeString LanguageOfReadingCode(const std::string& code);
// Whether every data file of the language is installed.
bool IsReadingLanguageInstalled(const PObj::CUnicodeString& internalName);
// The codes installed ("eng", "osd", ...); empty when the reader cannot be loaded.
std::vector<std::string> InstalledReadingCodes();

// The languages of a page as the reader's language text ("eng+deu"), codes of the built-in table
// only, each installed. A language without data raises CPageReadFailure* naming it.
std::string ReadingLanguageText(const std::vector<PObj::CUnicodeString>& internalNames);

}  // namespace EngineImpl
