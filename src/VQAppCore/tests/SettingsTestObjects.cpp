// Stand-ins for the view library's objects of the settings store.
#include "SettingsTestObjects.h"

#include <memory>

#include "Engine/Engine.h"
#include "PObj/Object.h"
#include "SendOut/SendOut.h"

namespace SettingsTesting {

void CTestEditorViewSettings::Reset()
{
    CTestEditorViewSettings defaults;
    FontName = defaults.FontName;
    FontFamily = defaults.FontFamily;
    for (int i = 0; i < 4; i++)
        Colors[i] = defaults.Colors[i];
    for (int i = 0; i < 3; i++)
        Flags[i] = defaults.Flags[i];
}

void CTestEditorViewSettings::Serialize(PObj::CArchive& archive)
{
    archive.SerializeVersion(1);
    archive.Serialize(FontName);
    archive.Serialize(FontFamily);
    for (uint32_t& color : Colors)
        archive.Serialize(color);
    for (bool& flag : Flags)
        archive.Serialize(flag);
}

void CTestScale::Serialize(PObj::CArchive& archive)
{
    archive.SerializeVersion(1);
    int type = Type;
    archive.Serialize(type);
    Type = static_cast<TScaleType>(type);
    archive.Serialize(Percent);
}

void CTestIgnoredWordsStorage::AddWord(const PObj::CUnicodeString& language, const PObj::CUnicodeString& word)
{
    for (CLanguage& l : Languages)
        if (l.Name == language) {
            l.Words.push_back(word);
            return;
        }
    CLanguage added;
    added.Name = language;
    added.Words.push_back(word);
    Languages.push_back(added);
}

void CTestIgnoredWordsStorage::Merge(const ISpellingIgnoredWordsStorage* other)
{
    PObj::CArray<PObj::CUnicodeString> languages;
    other->GetLanguages(languages);
    for (int i = 0; i < languages.Size(); i++) {
        PObj::CArray<PObj::CUnicodeString> words;
        other->GetWords(languages[i], words);
        CLanguage* target = nullptr;
        for (CLanguage& l : Languages)
            if (l.Name == languages[i])
                target = &l;
        if (!target) {
            CLanguage added;
            added.Name = languages[i];
            for (int w = 0; w < words.Size(); w++)
                added.Words.push_back(words[w]);
            Languages.push_back(added);
            continue;
        }
        for (int w = 0; w < words.Size(); w++) {
            bool present = false;
            for (const PObj::CUnicodeString& have : target->Words)
                present = present || have == words[w];
            if (!present)
                target->Words.push_back(words[w]);
        }
    }
}

void CTestIgnoredWordsStorage::GetLanguages(PObj::CArray<PObj::CUnicodeString>& languages) const
{
    languages.DeleteAll();
    for (const CLanguage& l : Languages)
        languages.Add(l.Name);
}

void CTestIgnoredWordsStorage::GetWords(const PObj::CUnicodeString& language,
                                        PObj::CArray<PObj::CUnicodeString>& words) const
{
    words.DeleteAll();
    for (const CLanguage& l : Languages)
        if (l.Name == language)
            for (const PObj::CUnicodeString& word : l.Words)
                words.Add(word);
}

void CTestIgnoredWordsStorage::Serialize(PObj::CArchive& archive)
{
    archive.SerializeVersion(1);
    if (archive.IsLoading()) {
        Languages.clear();
        int count = 0;
        archive >> count;
        archive.CheckCount(count, 8);
        for (int i = 0; i < count; i++) {
            CLanguage language;
            archive >> language.Name;
            int words = 0;
            archive >> words;
            archive.CheckCount(words, 4);
            for (int w = 0; w < words; w++) {
                PObj::CUnicodeString word;
                archive >> word;
                language.Words.push_back(word);
            }
            Languages.push_back(language);
        }
        return;
    }
    archive << static_cast<int>(Languages.size());
    for (CLanguage& language : Languages) {
        archive << language.Name;
        archive << static_cast<int>(language.Words.size());
        for (const PObj::CUnicodeString& word : language.Words)
            archive << word;
    }
}

int CTestDictionaryFinder::PollsUntilFinished = 1;
PObj::CUnicodeString CTestDictionaryFinder::Path;

PObj::CUnicodeString& CTestMorphologyHolder::Folder()
{
    static PObj::CUnicodeString folder;
    return folder;
}

struct CTestObjectsRegistration::CImpl {
    PObj::CClassRegistrar<CTestEditorViewSettings> editor{L"PelmUI.EditorViewSettings"};
    PObj::CClassRegistrar<CTestIgnoredWordsStorage> storage{L"PelmUI.SpellingIgnoredWordsStorage"};
    PObj::CClassRegistrar<CTestImageViewSettings> image{L"PelmUI.ImageViewSettings"};
    PObj::CClassRegistrar<CTestBoxImageViewSettings> box{L"PelmUI.BoxImageViewSettings"};
    PObj::CClassRegistrar<CTestOverViewSettings> over{L"PelmUI.OverViewSettings"};
    PObj::CClassRegistrar<CTestZoomViewSettings> zoom{L"PelmUI.ZoomViewSettings"};
    PObj::CClassRegistrar<CTestModifyViewSettings> modify{L"PelmUI.ModifyViewSettings"};
    PObj::CClassRegistrar<CTestScale> scale{L"PulmUI.Scale"};
    PObj::CClassRegistrar<CTestMorphologyHolder> morphology{L"PelmUI::MorphologyHolder"};
    std::unique_ptr<PObj::CClassRegistrar<CTestDictionaryFinder>> finder;
};

CTestObjectsRegistration::CTestObjectsRegistration(bool withDictionaryFinder) : impl(new CImpl)
{
    if (withDictionaryFinder)
        impl->finder = std::make_unique<PObj::CClassRegistrar<CTestDictionaryFinder>>(
            L"PelmUI.AsyncWordCustomDictionaryFinder");
}

CTestObjectsRegistration::~CTestObjectsRegistration()
{
    delete impl;
}

}  // namespace SettingsTesting

namespace SettingsTesting {
std::vector<int>& AvailableSendDestinations()
{
    static std::vector<int> destinations;
    return destinations;
}

bool& SendByMailAvailable()
{
    static bool available = false;
    return available;
}

namespace {

// A send-to object of the tests: Office 14, OpenOffice 3; destination 1 DOCX, 2 XLSX, others PDF.
class CTestSendOut : public ISendOut {
public:
    int GetApplicationVersion(int destination) override { return destination == 6 ? 3 : 0; }
    int GetOfficeVersion() override { return 14; }
    int FormatFromDestination(int destination) override
    {
        return destination == 1 ? Engine::BEF_DOCX : destination == 2 ? Engine::BEF_XLSX : Engine::BEF_PDF;
    }
    bool IsDestinationAvailable(int destination) override
    {
        for (int available : AvailableSendDestinations())
            if (available == destination)
                return true;
        return false;
    }
    bool IsSendByMailAvailable() override { return SendByMailAvailable(); }
};
PObj::CClassRegistrar<CTestSendOut> testSendOutRegistrar(L"SendOutClass");

}  // namespace
}  // namespace SettingsTesting
