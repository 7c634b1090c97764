// The morphology engine: word checks, suggestions and user dictionaries of a language.
#pragma once

#include "PObj/Array.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"

namespace Morphology {

// The result of a word check.
struct CCheckWordResult {
    enum { F_Compound = 0x1, F_NumberLike = 0x20 };
    int Status = 0;  // 0 unknown word, 1 known
    uint32_t Flags = 0;
};

// The word forms to add to a user dictionary.
class PELM_EXPORT IEnumWordForms : public virtual PObj::IObject {
public:
    virtual bool Next(PObj::CUnicodeString& form) = 0;
    ~IEnumWordForms() override {}
};

// Told of each word form that could not be added; error type 0: too long.
class PELM_EXPORT ICompilingErrorHandler : public virtual PObj::IObject {
public:
    virtual void OnError(const PObj::CUnicodeString& form, int errorType) = 0;
    ~ICompilingErrorHandler() override {}
};

class PELM_EXPORT ILanguageProcessor : public virtual PObj::IObject {
public:
    virtual void CheckWord(const PObj::CUnicodeString& word, CCheckWordResult& result, uint32_t mode) = 0;
    virtual void GetSuggestions(const PObj::CUnicodeString& word, uint32_t mode, int maxCount,
                                PObj::CArray<PObj::CUnicodeString>& suggestions, PObj::IObject* reserved) = 0;
    virtual void AddWordForms(IEnumWordForms* forms, int mode, ICompilingErrorHandler* errors) = 0;
    ~ILanguageProcessor() override {}
};

// "MorphologyEngine.5". Slots 9 to 11 are fixed.
class PELM_EXPORT IEngine : public virtual PObj::IObject {
public:
    virtual void Initialize() = 0;                                                                   // 1
    virtual bool IsInitialized() const = 0;                                                          // 2
    virtual PObj::CPtr<ILanguageProcessor> GetLanguageProcessor(const PObj::CUnicodeString& language) = 0;  // 3
    virtual int GetLanguagesCount() const = 0;                                                       // 4
    virtual PObj::CUnicodeString GetLanguageName(int index) const = 0;                               // 5
    virtual void Reset() = 0;                                                                        // 6
    virtual void SetTempFolder(const PObj::CUnicodeString& folder) = 0;                              // 7
    virtual PObj::CUnicodeString GetTempFolder() const = 0;                                          // 8
    virtual PObj::CUnicodeString GetUserDictionariesFolder() const = 0;                              // 9
    virtual void SetUserDictionariesFolder(const PObj::CUnicodeString& folder) = 0;                  // 10
    virtual void GetUserDictionaries(PObj::CArray<PObj::CUnicodeString>& names) const = 0;           // 11
    ~IEngine() override {}
};

}  // namespace Morphology
