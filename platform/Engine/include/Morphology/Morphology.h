// The morphology engine: word checks, suggestions and user dictionaries of a language.
#pragma once

#include "PObj/Array.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"

namespace Morphology {

// The result of a word check: status 0 when the processor knows the word, any other value when it
// does not; flags tell a compound (known) and a word with digits (unknown).
struct CCheckWordResult {
    enum { F_Compound = 0x1, F_NumberLike = 0x20 };
    enum { S_Known = 0, S_Unknown = 1 };
    int Status = S_Unknown;
    uint32_t Flags = 0;
};

// Modes of the processor's operations.
enum TProcessorMode : uint32_t {
    PM_CheckSpelling = 0x10,   // CheckWord
    PM_Suggestions = 0x40,     // GetSuggestions
    PM_AddToUserDictionary = 1,  // AddWordForms: kept in the language's user dictionary
};

// A word form to add; its attribute is 0.
struct CWordForm {
    PObj::CUnicodeString Text;
    uint32_t Attribute = 0;
};

// The word forms to add to a user dictionary, pulled by the processor.
class PELM_EXPORT IEnumWordForms : public virtual PObj::IObject {
public:
    virtual void Reset() = 0;
    // Fills the next form; false when all forms were handed out.
    virtual bool GetNextWordForm(CWordForm& form) = 0;
    ~IEnumWordForms() override {}
};

enum TCompilingErrorType : int {
    CET_TooLong = 0,   // longer than MaxUserWordLength characters
    CET_NotAWord = 1,  // empty, or holding blanks or control characters
};

// The longest word form a user dictionary takes.
constexpr int MaxUserWordLength = 40;

// Told of each word form that could not be added; answers whether to go on with the next forms.
class PELM_EXPORT ICompilingErrorHandler : public virtual PObj::IObject {
public:
    virtual bool ProcessError(const CWordForm& form, TCompilingErrorType type) = 0;
    ~ICompilingErrorHandler() override {}
};

class PELM_EXPORT ILanguageProcessor : public virtual PObj::IObject {
public:
    virtual void CheckWord(const PObj::CUnicodeString& word, CCheckWordResult& result, uint32_t mode) = 0;
    // Replaces the list's contents with at most maxCount suggestions, best first.
    virtual void GetSuggestions(const PObj::CUnicodeString& word, uint32_t mode, int maxCount,
                                PObj::CArray<PObj::CUnicodeString>& suggestions, PObj::IObject* reserved) = 0;
    virtual void AddWordForms(IEnumWordForms* forms, int mode, ICompilingErrorHandler* errors) = 0;
    ~ILanguageProcessor() override {}
};

// "MorphologyEngine.5". Slots 9 to 11 are fixed. Every engine object of the process shares one
// state: the user-dictionaries folder and the loaded dictionaries.
class PELM_EXPORT IEngine : public virtual PObj::IObject {
public:
    virtual void Initialize() = 0;                                                                   // 1
    virtual bool IsInitialized() const = 0;                                                          // 2
    // The processor of a language with an installed dictionary (internal name), else null.
    virtual PObj::CPtr<ILanguageProcessor> GetLanguageProcessor(const PObj::CUnicodeString& language) = 0;  // 3
    // The languages with an installed dictionary, by internal name.
    virtual int GetLanguagesCount() const = 0;                                                       // 4
    virtual PObj::CUnicodeString GetLanguageName(int index) const = 0;                               // 5
    // Drops the loaded dictionaries; they are read again when next needed.
    virtual void Reset() = 0;                                                                        // 6
    virtual void SetTempFolder(const PObj::CUnicodeString& folder) = 0;                              // 7
    virtual PObj::CUnicodeString GetTempFolder() const = 0;                                          // 8
    virtual PObj::CUnicodeString GetUserDictionariesFolder() const = 0;                              // 9
    virtual void SetUserDictionariesFolder(const PObj::CUnicodeString& folder) = 0;                  // 10
    // The user dictionaries in the folder: the internal names of their languages, sorted.
    virtual void GetUserDictionaries(PObj::CArray<PObj::CUnicodeString>& names) const = 0;           // 11
    ~IEngine() override {}
};

}  // namespace Morphology
