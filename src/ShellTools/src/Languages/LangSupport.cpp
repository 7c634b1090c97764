// Language support over the engine's language database.
#include "ShellTools/LangSupport.h"

#include <algorithm>
#include <vector>

#include "Engine/Options.h"
#include "LangText/LangText.h"
#include "PObj/Core.h"

namespace LangSupport {

namespace {

struct CIndexHolder {
    PObj::CUnicodeString Name;
    int Index;
};

bool lessByName(const CIndexHolder& a, const CIndexHolder& b)
{
    return a.Name.Compare(b.Name) < 0;
}

bool holdsExactly(const CNames& names, const PObj::CUnicodeString& name)
{
    for (int i = 0; i < names.Size(); i++)
        if (names[i] == name)
            return true;
    return false;
}

ILanguages* languagesOf(const ILanguageDatabase* database)
{
    if (database == nullptr)
        POBJ_INTERNAL_ERROR();
    ILanguages* languages = database->Languages();
    if (languages == nullptr)
        POBJ_INTERNAL_ERROR();
    return languages;
}

void sortNames(CNames& names)
{
    std::vector<PObj::CUnicodeString> sorted;
    for (int i = 0; i < names.Size(); i++)
        sorted.push_back(names[i]);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const PObj::CUnicodeString& a, const PObj::CUnicodeString& b) { return a.Compare(b) < 0; });
    names.DeleteAll();
    for (const PObj::CUnicodeString& name : sorted)
        names.Add(name);
}

PObj::CPtr<IRecognitionLanguage> buildOf(const ILanguageDatabase* database, const PObj::CUnicodeString& name)
{
    CNames one;
    one.Add(name);
    PObj::CPtr<IRecognitionLanguage> built = database->BuildRecognitionLanguage(one, 0);
    if (built == nullptr)
        POBJ_INTERNAL_ERROR();
    return built;
}

}  // namespace

int CmpLanguageNameInfo(const CLanguageNameInfo& a, const CLanguageNameInfo& b)
{
    return a.Name.Compare(b.Name);
}

int CmpLanguageId(uint16_t a, uint16_t b)
{
    return static_cast<int>(a) - static_cast<int>(b);
}

void FillBaseLanguages(const ILanguageDatabase* database, PObj::CArray<uint16_t>& ids)
{
    ids.DeleteAll();
    ILanguages* languages = languagesOf(database);
    for (int i = 0; i < languages->Count(); i++) {
        PObj::CPtr<IStdLanguage> language = languages->Item(i);
        const IStdSimpleLanguage* simple = dynamic_cast<const IStdSimpleLanguage*>(language.Ptr());
        if (simple)
            ids.Add(Languages::GetPrimaryLanguage(simple->GetLanguageId()));
    }
    ids.Add(Languages::GetId("User"));
    std::vector<uint16_t> sorted(ids.GetPtr(), ids.GetPtr() + ids.Size());
    std::sort(sorted.begin(), sorted.end(), [](uint16_t a, uint16_t b) { return CmpLanguageId(a, b) < 0; });
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    ids.DeleteAll();
    for (uint16_t id : sorted)
        ids.Add(id);
}

void BuildAvalableLanguagesSet(const ILanguageDatabase* database, PObj::CArray<CLanguageNameInfo>& set)
{
    set.DeleteAll();
    PObj::CArray<uint16_t> base;
    FillBaseLanguages(database, base);
    PObj::CArray<uint16_t> all;
    Languages::GetValidIds(all);
    for (int i = 0; i < all.Size(); i++) {
        const uint16_t id = all[i];
        if (base.Size() == 0 || !Languages::IsValidId(id))
            continue;
        const uint16_t primary = Languages::GetPrimaryLanguage(id);
        if (!std::binary_search(base.GetPtr(), base.GetPtr() + base.Size(), primary))
            continue;
        CLanguageNameInfo info;
        info.Name = Languages::GetDisplayName(id);
        info.LanguageId = id;
        set.Add(info);
    }
}

PObj::CUnicodeString GetLanguageNameUsingRecognitionLanguages(uint16_t id, const ILanguageDatabase* database,
                                                              const CNames& recognitionNames)
{
    PObj::CUnicodeString result;
    int best = 0;
    const uint16_t primary = Languages::GetPrimaryLanguage(id);
    ILanguages* languages = languagesOf(database);
    for (int i = 0; i < languages->Count(); i++) {
        PObj::CPtr<IStdLanguage> language = languages->Item(i);
        const IStdSimpleLanguage* simple = dynamic_cast<const IStdSimpleLanguage*>(language.Ptr());
        if (language == nullptr || simple == nullptr)
            continue;
        int score = 0;
        if (simple->GetLanguageId() == id)
            score = 16;
        else if (Languages::GetPrimaryLanguage(simple->GetLanguageId()) == primary)
            score = 8;
        else
            continue;
        const PObj::CUnicodeString name = language->GetInternalName();
        if (holdsExactly(recognitionNames, name))
            score += 4;
        if (language->GetLanguageType() != 0)
            score += 2;
        if (simple->GetMorphologyKind() == 1)
            score += 1;
        if (score > best) {
            result = name;
            best = score;
        }
    }
    return result;
}

PObj::CUnicodeString GetLanguageName(uint16_t id, const IBatch* batch)
{
    CNames names;
    GetBatchSimpleRecLanguages(batch, names);
    return GetLanguageNameUsingRecognitionLanguages(id, batch->GetOptions()->GetLanguageDatabase(), names);
}

PObj::CUnicodeString GetLanguageName(uint16_t id, const ILayout* layout, const ILanguageDatabase* database)
{
    CNames names;
    GetLayoutSimpleRecLanguages(layout, database, names);
    return GetLanguageNameUsingRecognitionLanguages(id, database, names);
}

void GetBatchSimpleRecLanguages(const IBatch* batch, CNames& names)
{
    names.DeleteAll();
    IBatchOptions* options = batch->GetOptions();
    CNames recognition;
    options->OCROptions()->GetRecognitionLanguage()->GetNames(recognition);
    ParseToSimpleLanguages(options->GetLanguageDatabase(), recognition, names);
}

void GetLayoutSimpleRecLanguages(const ILayout* layout, const ILanguageDatabase* database, CNames& names)
{
    names.DeleteAll();
    CBlocksArray blocks;
    layout->GetBlock()->CollectBlocks(138, blocks);
    for (int i = 0; i < blocks.Size(); i++) {
        const ITextBlock* text = dynamic_cast<const ITextBlock*>(blocks[i]);
        if (blocks[i] == nullptr || text == nullptr)
            POBJ_INTERNAL_ERROR();
        CNames parsed;
        database->ParseBlockLanguageText(text->GetLanguage(), parsed);
        CNames simple;
        ParseToSimpleLanguages(database, parsed, simple);
        MergeLanguageArrays(names, simple);
    }
}

void ParseToSimpleLanguages(const ILanguageDatabase* database, const CNames& names, CNames& simple)
{
    simple.DeleteAll();
    ILanguages* languages = languagesOf(database);
    for (int i = 0; i < names.Size(); i++) {
        const int index = languages->Find(names[i]);
        if (index < 0)
            continue;
        PObj::CPtr<IStdLanguage> language = languages->Item(index);
        if (language == nullptr)
            continue;
        if (dynamic_cast<const IStdSimpleLanguage*>(language.Ptr())) {
            if (!holdsExactly(simple, names[i]))
                simple.Add(names[i]);
        } else if (const IStdGroupLanguage* group = dynamic_cast<const IStdGroupLanguage*>(language.Ptr())) {
            for (int m = 0; m < group->GetMembersCount(); m++) {
                const PObj::CUnicodeString member = group->GetMemberName(m);
                if (!holdsExactly(simple, member))
                    simple.Add(member);
            }
        }
    }
}

void MergeLanguageArrays(CNames& target, const CNames& source)
{
    for (int i = 0; i < source.Size(); i++)
        if (!holdsExactly(target, source[i]))
            target.Add(source[i]);
}

PObj::CUnicodeString GetExternalLanguageName(const PObj::CUnicodeString& internalName,
                                             const ILanguageDatabase* database)
{
    ILanguages* languages = languagesOf(database);
    const int index = languages->Find(internalName);
    if (index < 0)
        POBJ_INTERNAL_ERROR();
    PObj::CPtr<IStdLanguage> language = languages->Item(index);
    if (language == nullptr)
        POBJ_INTERNAL_ERROR();
    return language->GetExternalName();
}

void GetAllExternalLanguageNames(CNames& names, const ILanguageDatabase* database, bool sort)
{
    CNames byType[5];
    ILanguages* languages = languagesOf(database);
    for (int i = 0; i < languages->Count(); i++) {
        PObj::CPtr<IStdLanguage> language = languages->Item(i);
        if (language == nullptr)
            continue;
        const int type = language->GetLanguageType();
        if (type < 0 || type > 4)
            POBJ_INTERNAL_ERROR();
        byType[type].Add(language->GetExternalName());
    }
    if (sort)
        for (CNames& list : byType)
            sortNames(list);
    names.DeleteAll();
    for (int type : {1, 2, 3, 4, 0})
        for (int i = 0; i < byType[type].Size(); i++)
            names.Add(byType[type][i]);
}

bool IsMorphologyLanguage(const ILanguageDatabase* database, const PObj::CUnicodeString& internalName)
{
    ILanguages* languages = languagesOf(database);
    const int index = languages->Find(internalName);
    if (index < 0)
        return false;
    PObj::CPtr<IStdLanguage> language = languages->Item(index);
    const IStdSimpleLanguage* simple = dynamic_cast<const IStdSimpleLanguage*>(language.Ptr());
    return simple != nullptr && IsMorphologyLanguage(simple);
}

bool IsMorphologyLanguage(const IStdSimpleLanguage* language)
{
    const int kind = language->GetMorphologyKind();
    return kind == 1 || kind == 2;
}

void FillLanguageExternalNames(CNames& names, const ILanguageDatabase* database)
{
    names.DeleteAll();
    ILanguages* languages = languagesOf(database);
    for (int i = 0; i < languages->Count(); i++) {
        PObj::CPtr<IStdLanguage> language = languages->Item(i);
        if (language != nullptr)
            names.Add(language->GetExternalName());
    }
    sortNames(names);
}

bool HasLanguageName(const IStdLanguage* language, const ILanguageDatabase* database)
{
    if (languagesOf(database)->Find(language->GetInternalName()) >= 0)
        return true;
    CNames external;
    FillLanguageExternalNames(external, database);
    const PObj::CUnicodeString name = language->GetExternalName();
    return std::binary_search(external.GetPtr(), external.GetPtr() + external.Size(), name,
                              [](const PObj::CUnicodeString& a, const PObj::CUnicodeString& b) {
                                  return a.Compare(b) < 0;
                              });
}

void GetAllBaseLanguageNames(const PObj::CUnicodeString& internalName, const ILanguageDatabase* database,
                             CNames& names)
{
    names.DeleteAll();
    if (languagesOf(database)->Find(internalName) < 0)
        return;
    PObj::CPtr<IRecognitionLanguage> built = buildOf(database, internalName);
    for (int i = 0; i < built->GetBaseLanguagesCount(); i++)
        names.Add(built->GetBaseLanguage(i).Name);
}

bool GetMostSuitableBaseLanguageName(const PObj::CUnicodeString& internalName, const ILanguageDatabase* database,
                                     PObj::CUnicodeString& name, uint16_t& id)
{
    if (languagesOf(database)->Find(internalName) < 0)
        return false;
    PObj::CPtr<IRecognitionLanguage> built = buildOf(database, internalName);
    if (built->GetBaseLanguagesCount() == 0)
        return false;
    const CBaseLanguage first = built->GetBaseLanguage(0);
    name = first.Name;
    id = first.LanguageId;
    return true;
}

bool GetMostSuitableBaseLanguageName(uint16_t languageId, const ILayout* layout, const ILanguageDatabase* database,
                                     PObj::CUnicodeString& name, uint16_t& id)
{
    CNames names;
    GetLayoutSimpleRecLanguages(layout, database, names);
    const PObj::CUnicodeString internalName = GetLanguageNameUsingRecognitionLanguages(languageId, database, names);
    return GetMostSuitableBaseLanguageName(internalName, database, name, id);
}

PObj::CUnicodeString GetInternalLanguageNameByBaseName(const ILanguageDatabase* database,
                                                       const PObj::CUnicodeString& baseName)
{
    ILanguages* languages = languagesOf(database);
    for (int i = 0; i < languages->Count(); i++) {
        PObj::CPtr<IStdLanguage> language = languages->Item(i);
        if (language == nullptr || dynamic_cast<const IStdSimpleLanguage*>(language.Ptr()) == nullptr)
            continue;
        CNames bases;
        GetAllBaseLanguageNames(language->GetInternalName(), database, bases);
        if (holdsExactly(bases, baseName))
            return language->GetInternalName();
    }
    return PObj::CUnicodeString();
}

void FindInternalNamesNoCase(const ILanguageDatabase* database, const CNames& names, CNames& found, CNames& notFound)
{
    ILanguages* languages = languagesOf(database);
    std::vector<CIndexHolder> known;
    for (int i = 0; i < languages->Count(); i++) {
        PObj::CPtr<IStdLanguage> language = languages->Item(i);
        PObj::CUnicodeString name = language ? language->GetInternalName() : PObj::CUnicodeString();
        name.MakeLower();
        known.push_back(CIndexHolder{name, i});
    }
    std::vector<CIndexHolder> asked;
    for (int k = 0; k < names.Size(); k++) {
        PObj::CUnicodeString name = names[k];
        name.MakeLower();
        asked.push_back(CIndexHolder{name, k});
    }
    std::stable_sort(known.begin(), known.end(), lessByName);
    std::stable_sort(asked.begin(), asked.end(), lessByName);
    std::vector<CIndexHolder> kept;
    for (size_t a = 0, b = 0; a < known.size() && b < asked.size();) {
        const int order = known[a].Name.Compare(asked[b].Name);
        if (order == 0) {
            kept.push_back(known[a]);
            a++;
            b++;
        } else if (order < 0) {
            a++;
        } else {
            b++;
        }
    }
    if (kept.size() != asked.size()) {
        for (size_t n = asked.size(); n-- > 0;)
            if (std::binary_search(known.begin(), known.end(), asked[n], lessByName))
                asked.erase(asked.begin() + static_cast<long>(n));
        for (const CIndexHolder& holder : asked)
            notFound.Add(names[holder.Index]);
    }
    for (const CIndexHolder& holder : kept)
        found.Add(languages->Item(holder.Index)->GetInternalName());
}

}  // namespace LangSupport
