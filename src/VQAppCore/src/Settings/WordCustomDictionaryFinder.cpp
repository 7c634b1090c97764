// The search for the word processor's custom dictionary and the store's start of it.
#include "WordCustomDictionaryFinder.h"

#include "PObj/FileSystem.h"
#include "VQAppCore/ShellSettings.h"

namespace {
const wchar_t* const FinderClassName = L"PelmUI.AsyncWordCustomDictionaryFinder";
constexpr int PollInterval = 100;
}  // namespace

CWordCustomDictionaryFinder::~CWordCustomDictionaryFinder()
{
    finder.Release();
    SetTimer(0);
}

bool CWordCustomDictionaryFinder::StartSearch()
{
    // No module of the suite offers the finder: without one there is no search.
    if (!PObj::IsClassRegistered(FinderClassName))
        return false;
    finder = PObj::CreateObject<IAsyncWordCustomDictionaryFinder>(FinderClassName);
    finder->Start(PollInterval);
    SetTimer(PollInterval);
    return true;
}

void CWordCustomDictionaryFinder::OnTimer()
{
    if (!finder)
        return;
    if (!finder->IsSearchFinished()) {
        SetTimer(PollInterval);
        return;
    }
    settings.WordCustomDictionary = finder->GetDictionaryPath();
    settings.UseWordCustomDictionary = PObj::FileSystem::AccessFile(settings.WordCustomDictionary, 0);
}

void CShellSettings::TryLoadCustomDic()
{
    delete CustomDictionaryFinder;
    CustomDictionaryFinder = new CWordCustomDictionaryFinder(*this);
    CustomDictionaryFinder->StartSearch();
}
