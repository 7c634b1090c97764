// Questions about recognition languages answered from the engine's language database: names of a
// batch's or a layout's languages, the simple language that fits a language identifier best, base
// (dictionary) languages, names without regard to case, and what language lists offer.
#pragma once

#include <cstdint>

#include "Engine/Batch.h"
#include "Engine/Languages.h"
#include "Engine/Layout.h"
#include "PObj/Array.h"
#include "PObj/Strings.h"

namespace LangSupport {

typedef PObj::CArray<PObj::CUnicodeString> CNames;

struct CLanguageNameInfo {
    PObj::CUnicodeString Name;
    uint16_t LanguageId = 0;
};
int CmpLanguageNameInfo(const CLanguageNameInfo& a, const CLanguageNameInfo& b);
int CmpLanguageId(uint16_t a, uint16_t b);

void FillBaseLanguages(const ILanguageDatabase* database, PObj::CArray<uint16_t>& ids);
void BuildAvalableLanguagesSet(const ILanguageDatabase* database, PObj::CArray<CLanguageNameInfo>& set);
PObj::CUnicodeString GetLanguageNameUsingRecognitionLanguages(uint16_t id, const ILanguageDatabase* database,
                                                              const CNames& recognitionNames);
PObj::CUnicodeString GetLanguageName(uint16_t id, const IBatch* batch);
PObj::CUnicodeString GetLanguageName(uint16_t id, const ILayout* layout, const ILanguageDatabase* database);
void GetBatchSimpleRecLanguages(const IBatch* batch, CNames& names);
void GetLayoutSimpleRecLanguages(const ILayout* layout, const ILanguageDatabase* database, CNames& names);
void ParseToSimpleLanguages(const ILanguageDatabase* database, const CNames& names, CNames& simple);
void MergeLanguageArrays(CNames& target, const CNames& source);
PObj::CUnicodeString GetExternalLanguageName(const PObj::CUnicodeString& internalName,
                                             const ILanguageDatabase* database);
void GetAllExternalLanguageNames(CNames& names, const ILanguageDatabase* database, bool sort);
bool IsMorphologyLanguage(const ILanguageDatabase* database, const PObj::CUnicodeString& internalName);
bool IsMorphologyLanguage(const IStdSimpleLanguage* language);
void FillLanguageExternalNames(CNames& names, const ILanguageDatabase* database);
bool HasLanguageName(const IStdLanguage* language, const ILanguageDatabase* database);
void GetAllBaseLanguageNames(const PObj::CUnicodeString& internalName, const ILanguageDatabase* database,
                             CNames& names);
bool GetMostSuitableBaseLanguageName(const PObj::CUnicodeString& internalName, const ILanguageDatabase* database,
                                     PObj::CUnicodeString& name, uint16_t& id);
bool GetMostSuitableBaseLanguageName(uint16_t languageId, const ILayout* layout, const ILanguageDatabase* database,
                                     PObj::CUnicodeString& name, uint16_t& id);
PObj::CUnicodeString GetInternalLanguageNameByBaseName(const ILanguageDatabase* database,
                                                       const PObj::CUnicodeString& baseName);
// Appends to found the internal names of the names (ignoring case), in ascending order of their
// lower-case form, and to notFound the names the database lacks.
void FindInternalNamesNoCase(const ILanguageDatabase* database, const CNames& names, CNames& found,
                             CNames& notFound);

}  // namespace LangSupport
