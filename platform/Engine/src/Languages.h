// The language database class (the options keep one).
#pragma once

#include <vector>

#include "EngineInternal.h"

namespace EngineImpl {

class CLanguage;

// One object serves as the database, as the language list and as a notification source, so callers
// of either interface work on the same state.
class CLanguageDatabase : public ILanguageDatabase, public ILanguages, public CGenericNotifySourceImpl {
public:
    CLanguageDatabase();
    ~CLanguageDatabase() override;

    ILanguages* Languages() const override;
    PObj::CPtr<IRecognitionLanguage> BuildRecognitionLanguage(const PObj::CArray<PObj::CUnicodeString>& names,
                                                              uint32_t flags) const override;
    void ParseBlockLanguageText(const PObj::CUnicodeString& text, PObj::CArray<PObj::CUnicodeString>& names) const override;
    void SetTempFolder(const PObj::CUnicodeString& folder) override;
    bool SetCustomDictionaryPath(const PObj::CUnicodeString& path) override;
    void GetLanguageProcessors(const PObj::CUnicodeString& internalName,
                               PObj::CArray<PObj::CPtr<Morphology::ILanguageProcessor>>& processors) override;
    int AddUserLanguage(const PObj::CUnicodeString& internalName, const PObj::CUnicodeString& externalName,
                        const PObj::CArray<PObj::CUnicodeString>& baseNames) override;
    bool RemoveUserLanguage(const PObj::CUnicodeString& internalName) override;

    int Count() const override;
    PObj::CPtr<IStdLanguage> Item(int index) const override;
    int Find(const PObj::CUnicodeString& internalName) const override;

    void Serialize(PObj::CArchive& archive) override;

    // Hands out a bare pointer where Item gives a counted one, so a caller that keeps the language
    // past a change of the list needs a CPtr of its own.
    CLanguage* At(int index) const;

private:
    // The result goes into the caller's vector, while depth travels by value, so a nested call can
    // count its own level without disturbing the caller's.
    void addBases(const PObj::CUnicodeString& name, std::vector<CBaseLanguage>& bases, int depth) const;

    // CLanguage is only declared above, so code that uses the members of an entry needs its full
    // definition as well.
    std::vector<PObj::CPtr<CLanguage>> languages;
    PObj::CUnicodeString tempFolder, customDictionaryPath;
};

}  // namespace EngineImpl
