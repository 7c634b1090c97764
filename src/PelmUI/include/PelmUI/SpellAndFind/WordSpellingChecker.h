// Spelling of one word of a paragraph against the morphology processors of its language, with the
// user's spelling options; the helpers of adding words to the user dictionary; flag-word
// translation; base-to-internal language names.
#pragma once

#include <cstdint>

#include "Engine/Languages.h"
#include "Morphology/Morphology.h"
#include "PObj/Array.h"
#include "PObj/Map.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "PelmUI/Editor/Tools/FlagsConvertor.h"

struct CParagraphWord;
class ISpellSettings;
class IMorphologyHolder;
namespace WEMU {
class CWindow;
}

// The check error of a word too long for the user dictionary.
PELM_EXPORT extern const PObj::CError MSG_PU_TOO_LONG_WORD_TO_ADD;

class PELM_EXPORT CWordSpellingChecker {
public:
    // Without settings every option takes its default (compounds are correct, forgivable words
    // are wrong).
    CWordSpellingChecker(const ISpellSettings* settings, const ILanguageDatabase* database);
    ~CWordSpellingChecker();
    CWordSpellingChecker(const CWordSpellingChecker&) = delete;
    CWordSpellingChecker& operator=(const CWordSpellingChecker&) = delete;

    // Whether the word (its text with the break symbols removed) counts as correctly spelled.
    bool CheckWord(const CParagraphWord& word, const PObj::CUnicodeString& text) const;
    // At most maxCount suggestions; a language without processors leaves the list as it is.
    void GetSuggestions(const CParagraphWord& word, const PObj::CUnicodeString& text, int maxCount,
                        PObj::CArray<PObj::CUnicodeString>& suggestions) const;
    // Adds the text to the user dictionary of the word's language: true. A language without
    // processors is an internal error; a word the dictionary refuses as too long raises
    // MSG_PU_TOO_LONG_WORD_TO_ADD.
    bool AddToDictionary(const CParagraphWord& word, const PObj::CUnicodeString& text, const WEMU::CWindow* parent) const;

private:
    void processors(const CParagraphWord& word, PObj::CArray<PObj::CPtr<Morphology::ILanguageProcessor>>& out) const;

    PObj::CPtr<const ISpellSettings> settings;
    PObj::CPtr<const ILanguageDatabase> database;
    PObj::CPtr<IMorphologyHolder> morphologyHolder;
};

// Collects the morphology engine's complaints while a word is added.
class PELM_EXPORT CAddWordErrorHandler : public Morphology::ICompilingErrorHandler {
public:
    // A word too long is noted and the addition goes on; any other complaint is an internal error.
    bool ProcessError(const Morphology::CWordForm& form, Morphology::TCompilingErrorType type) override;
    // Raises MSG_PU_TOO_LONG_WORD_TO_ADD when a word was too long.
    void CheckForErrors() const;

private:
    bool tooLong = false;
};

// Hands one word form (attribute 0) to the morphology engine.
class PELM_EXPORT CSimpleWordFormsIterator : public Morphology::IEnumWordForms {
public:
    explicit CSimpleWordFormsIterator(const PObj::CUnicodeString& text) { forms.Add(text); }
    void Reset() override { next = 0; }
    bool GetNextWordForm(Morphology::CWordForm& form) override;

private:
    PObj::CArray<PObj::CUnicodeString> forms;
    int next = 0;
};

// The internal language names of the base language names that characters carry, asked of the
// language database once per name.
class PELM_EXPORT CBaseToInternalLanguageNameCache {
public:
    // Binds the database (a null one is an internal error); names found before are forgotten.
    void Create(const ILanguageDatabase* database);
    // Empty when no language of the database has that base language.
    PObj::CUnicodeString GetInternalLanguageName(const PObj::CUnicodeString& baseName);

private:
    PObj::CPtr<const ILanguageDatabase> database;
    PObj::CMap<PObj::CUnicodeString, PObj::CUnicodeString> names;
};
