// The data side of the recognition-language chooser: a recognition language as a value with an
// identifier text, and the recently used recognition languages of one batch options object.
#pragma once

#include <vector>

#include "Engine/Languages.h"
#include "Engine/Options.h"
#include "PObj/Array.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "Toolset/Interfaces/NotifyImpl.h"

// The separator of the elements of an identifier text.
extern const wchar_t* const languageIDDelimiter;

class CLanguageHolder {
public:
    explicit CLanguageHolder(const IBatchRecognitionLanguage* language);
    explicit CLanguageHolder(const PObj::CUnicodeString& identifier);
    CLanguageHolder(const CLanguageHolder& other);
    CLanguageHolder& operator=(const CLanguageHolder& other);
    ~CLanguageHolder() {}

    bool operator==(const CLanguageHolder& other) const;
    bool operator!=(const CLanguageHolder& other) const { return !(*this == other); }
    IBatchRecognitionLanguage* Language() const { return language.Ptr(); }
    // The external names joined with "; "; empty when the database lacks a name.
    PObj::CUnicodeString GetExternalName(const ILanguageDatabase* database) const;

    // The names and then the attribute, each escaped (";", "%" and control characters as "%XXXX"),
    // joined with ";".
    static PObj::CUnicodeString createIDFromLanguage(const IBatchRecognitionLanguage* language);
    static PObj::CPtr<IBatchRecognitionLanguage> createLanguageFromID(const PObj::CUnicodeString& identifier);

private:
    static PObj::CPtr<IBatchRecognitionLanguage> duplicate(const IBatchRecognitionLanguage* language);
    PObj::CPtr<IBatchRecognitionLanguage> language;
};

class CBatchOptionsLanguagesMRU : public IGenericNotifySink {
public:
    explicit CBatchOptionsLanguagesMRU(int limit);
    ~CBatchOptionsLanguagesMRU();
    CBatchOptionsLanguagesMRU(const CBatchOptionsLanguagesMRU&) = delete;
    CBatchOptionsLanguagesMRU& operator=(const CBatchOptionsLanguagesMRU&) = delete;

    void Initialize(IBatchOptions* options);
    void UpdateSelectedLanguage();
    void NotifyAfterChange(PObj::IObject* source) override;

    // Takes the identifiers (at most limit + 1); a damaged identifier leaves the list as it was.
    void LoadMRU(const PObj::CArray<PObj::CUnicodeString>& identifiers);
    void StoreMRU(PObj::CArray<PObj::CUnicodeString>& identifiers) const;
    void CreateMRU();
    void SetMRU(const std::vector<CLanguageHolder>& holders) { list = holders; }

    PObj::CPtr<IBatchRecognitionLanguage> CreateLanguage(const PObj::CUnicodeString& identifier) const;
    PObj::CUnicodeString GetExternalName(const PObj::CPtr<IBatchRecognitionLanguage>& language) const;
    void GetValidLanguagesMRUList(PObj::CArray<PObj::CUnicodeString>& names,
                                  PObj::CArray<PObj::CUnicodeString>& identifiers, bool combined, int maximum) const;
    void FindValidLanguageNames(PObj::CArray<PObj::CUnicodeString>& names, bool allKinds, int maximum) const;
    PObj::CPtr<IBatchRecognitionLanguage> FindDefaultLanguage() const;
    void GetLastLanguages(PObj::CArray<PObj::CPtr<IBatchRecognitionLanguage>>& languages) const;
    void GetAllMRULanguages(PObj::CArray<PObj::CPtr<IBatchRecognitionLanguage>>& languages) const;
    PObj::CPtr<IBatchRecognitionLanguage> FindValidLanguageByExternalName(const PObj::CUnicodeString& name) const;

    const std::vector<CLanguageHolder>& GetList() const { return list; }
    const PObj::CUnicodeString& GetSelectedExternalName() const { return selectedExternalName; }
    const PObj::CUnicodeString& GetSelectedIdentifier() const { return selectedIdentifier; }

private:
    void advise(IBatchOptions* newOptions, ILanguageDatabase* newDatabase);
    void updateSelectedLanguage();
    void updateSelectedLanguageData();
    const ILanguageDatabase* requireDatabase() const;

    int limit;
    std::vector<CLanguageHolder> list;
    PObj::CPtr<IBatchOptions> options;
    PObj::CPtr<ILanguageDatabase> database;
    PObj::CUnicodeString selectedExternalName;
    PObj::CUnicodeString selectedIdentifier;
};
