// Languages of the tests' own for word extraction and spelling: letters, affixes and a type code
// given in place, beside the engine's language database.
#pragma once

#include <string>
#include <vector>

#include "Engine/Languages.h"
#include "PObj/Ptr.h"

namespace WordsTesting {

class CTestLanguage : public IStdSimpleLanguage {
public:
    CTestLanguage(uint16_t id, const wchar_t* letters, const wchar_t* punctuation = L"", int typeCode = 0)
        : id(id), letters(letters), punctuation(punctuation), typeCode(typeCode)
    {
    }
    uint16_t GetLanguageId() const override { return id; }
    int GetMorphologyKind() const override { return 1; }
    PObj::CUnicodeString GetLetters(int kind) const override
    {
        return kind == LS_Alphabet ? PObj::CUnicodeString(letters.c_str())
               : kind == LS_Punctuation ? PObj::CUnicodeString(punctuation.c_str())
                                        : PObj::CUnicodeString();
    }
    int GetTypeCode() const override { return typeCode; }

private:
    uint16_t id;
    std::wstring letters, punctuation;
    int typeCode;
};

inline std::wstring Latin() { return L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"; }

// The built-in simple language of the engine's database with the internal name.
PObj::CPtr<const IStdSimpleLanguage> EngineLanguage(const wchar_t* internalName);

}  // namespace WordsTesting
