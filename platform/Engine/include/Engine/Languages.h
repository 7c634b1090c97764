// Languages: the language database with its languages, and recognition languages.
#pragma once

#include "Engine/EngineTypes.h"
#include "Morphology/Morphology.h"
#include "PObj/Array.h"

class ILanguageDatabase;

// "BatchRecognitionLanguage": a list of internal language names with an attribute word (bit 0: a
// combined entry). Slot 1 is fixed.
class PELM_EXPORT IBatchRecognitionLanguage : public virtual PObj::IObject {
public:
    enum { A_Combined = 0x1 };
    virtual uint32_t GetAttribute() const = 0;                                         // 1
    // The attribute of the index (0 is the only one).
    virtual void SetAttribute(int index, uint32_t value) = 0;
    virtual void GetNames(PObj::CArray<PObj::CUnicodeString>& names) const = 0;
    virtual void SetNames(const PObj::CArray<PObj::CUnicodeString>& names) = 0;
    // Whether the database has every name (and there is at least one).
    virtual bool IsValid(const ILanguageDatabase* database) const = 0;
    // Same names in the same order and the same attribute.
    virtual bool IsEqual(const IBatchRecognitionLanguage* other) const = 0;
    virtual bool IsEmpty() const = 0;
    ~IBatchRecognitionLanguage() override {}
};

// A language of the database. Types: 0 made by the user, 1 to 4 built in.
class PELM_EXPORT IStdLanguage : public virtual PObj::IObject {
public:
    virtual PObj::CUnicodeString GetInternalName() const = 0;
    virtual PObj::CUnicodeString GetExternalName() const = 0;
    virtual int GetLanguageType() const = 0;
    virtual int GetCategory() const = 0;  // 0 to 5
    virtual ILanguageDatabase* LanguageDatabase() const = 0;
    bool IsPredefined() const { return GetLanguageType() != 0; }
    ~IStdLanguage() override {}
};

// A language with its own alphabet (the same object as its IStdLanguage).
class PELM_EXPORT IStdSimpleLanguage : public virtual PObj::IObject {
public:
    enum TLetterSet { LS_Alphabet = 0, LS_PrefixChars = 1, LS_SuffixChars = 2, LS_WordSymbols = 3,
                      LS_Punctuation = 4, LS_WordSymbols2 = 5, LS_WordSymbols3 = 6 };
    virtual uint16_t GetLanguageId() const = 0;
    // 1 dictionary; 1 and 2 morphology.
    virtual int GetMorphologyKind() const = 0;
    virtual PObj::CUnicodeString GetLetters(int kind) const = 0;
    // 2: no digits in words.
    virtual int GetTypeCode() const = 0;
    ~IStdSimpleLanguage() override {}
};

// A language made of member languages.
class PELM_EXPORT IStdGroupLanguage : public virtual PObj::IObject {
public:
    virtual int GetMembersCount() const = 0;
    virtual PObj::CUnicodeString GetMemberName(int index) const = 0;
    ~IStdGroupLanguage() override {}
};

// The languages of a database.
class PELM_EXPORT ILanguages : public virtual PObj::IObject {
public:
    virtual int Count() const = 0;
    // May be null.
    virtual PObj::CPtr<IStdLanguage> Item(int index) const = 0;
    // -1 when absent; exact, case-sensitive.
    virtual int Find(const PObj::CUnicodeString& internalName) const = 0;
    ~ILanguages() override {}
};

// A base (dictionary) language of a recognition language.
struct CBaseLanguage {
    PObj::CUnicodeString Name;
    uint16_t LanguageId = 0;
};

// What a database builds of a list of names: the base languages behind it.
class PELM_EXPORT IRecognitionLanguage : public virtual PObj::IObject {
public:
    virtual int GetBaseLanguagesCount() const = 0;
    virtual CBaseLanguage GetBaseLanguage(int index) const = 0;
    ~IRecognitionLanguage() override {}
};

// The language database (also IGenericNotifySource).
class PELM_EXPORT ILanguageDatabase : public virtual PObj::IObject {
public:
    virtual ILanguages* Languages() const = 0;
    // Names the database lacks are left out; flags 0.
    virtual PObj::CPtr<IRecognitionLanguage> BuildRecognitionLanguage(const PObj::CArray<PObj::CUnicodeString>& names,
                                                                      uint32_t flags) const = 0;
    // A block's language text ("German;English") as names.
    virtual void ParseBlockLanguageText(const PObj::CUnicodeString& text,
                                        PObj::CArray<PObj::CUnicodeString>& names) const = 0;
    virtual void SetTempFolder(const PObj::CUnicodeString& folder) = 0;
    virtual bool SetCustomDictionaryPath(const PObj::CUnicodeString& path) = 0;
    virtual void GetLanguageProcessors(const PObj::CUnicodeString& internalName,
                                       PObj::CArray<PObj::CPtr<Morphology::ILanguageProcessor>>& processors) = 0;
    // Adds a language made by the user over the base languages of the names; the index, or -1
    // when the internal name is taken.
    virtual int AddUserLanguage(const PObj::CUnicodeString& internalName, const PObj::CUnicodeString& externalName,
                                const PObj::CArray<PObj::CUnicodeString>& baseNames) = 0;
    // Removes a language made by the user; false when there is none of that name.
    virtual bool RemoveUserLanguage(const PObj::CUnicodeString& internalName) = 0;
    ~ILanguageDatabase() override {}
};

// The page reader's data of the built-in languages ("Engine.ReadingLanguageData"): which languages
// the engine knows whether or not their data is installed, and what brings the data that is missing.
class PELM_EXPORT IReadingLanguageData : public virtual PObj::IObject {
public:
    // The internal name of the built-in language of that internal name (case ignored), installed
    // or not; empty for a name the engine does not know.
    virtual PObj::CUnicodeString FindBuiltInLanguage(const PObj::CUnicodeString& name) const = 0;
    // The Debian packages that bring the missing data of a built-in language ("tesseract-ocr-deu"),
    // blank-separated; empty when its data is installed or the reader has none for it.
    virtual PObj::CUnicodeString MissingDataPackages(const PObj::CUnicodeString& internalName) const = 0;
    ~IReadingLanguageData() override {}
};
