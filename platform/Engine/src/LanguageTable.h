// The table of built-in languages.
#pragma once

#include <cstdint>

namespace EngineImpl {

enum TScript { SC_None, SC_Latin, SC_Cyrillic, SC_Greek, SC_Other };

struct CBuiltInLanguage {
    const wchar_t* InternalName;
    const wchar_t* ExternalName;
    int Type;      // 1 natural, 2 artificial, 3 combined (group), 4 historic
    int Category;  // 1 main, 2 other natural, 3 artificial
    uint16_t LanguageId;  // 0 for a group
    int MorphologyKind;   // 1 dictionary
    TScript Script;
};

extern const CBuiltInLanguage BuiltInLanguages[];
extern const int BuiltInLanguagesCount;

}  // namespace EngineImpl
