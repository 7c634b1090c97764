// The resources manager.
#include "VQAppCore/ResourcesManager.h"

#include "PObj/FileSystem.h"
#include "PObj/Messages.h"
#include "PObj/Setup.h"
#include "PObj/SyncSetup.h"
#include "Toolset/Diagnostics/Log.h"
#include "Toolset/Interfaces/DelayLoadProfile.h"
#include "VQAppCore/DebugOptions.h"

const wchar_t* const CResourcesManager::Prefixes[7] = {L"Shell",         L"Engine",      L"PelmUI",   L"MorphoRes",
                                                       L"TechResources", L"TrainerText", L"AutoTasks"};
const wchar_t* const CResourcesManager::SharedModules[3] = {L"libShellRes.so", L"libPelmUIRes.so", L"libEngineRes.so"};
const wchar_t* const CResourcesManager::CustomModule = L"Res.Shared.Custom.dll";

namespace {

constexpr uint32_t UseRTLLayout = 0x200000;

CResourcesManager* registered = nullptr;

// The two settings of the interface language, made on first use.
struct CLanguageSettings {
    PObj::CSyncSetup<int> setupInterfaceLanguage{L"", L"InterfaceLanguage", -1, PObj::ST_User};
    PObj::CSetup<int> setupInstalationLanguage{L"", L"InterfaceLanguage", -1, PObj::ST_Machine};
};

CLanguageSettings& languageSettings()
{
    static CLanguageSettings settings;
    return settings;
}

void logText(const PObj::CUnicodeString& text)
{
    DebugTools::GetLog() << text << L"\r\n";
}

}  // namespace

CResourcesManager::CResourcesManager()
{
    if (registered) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    registered = this;
}

CResourcesManager::~CResourcesManager()
{
    if (registered != this) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    registered = nullptr;
}

CResourcesManager* ResourcesManager()
{
    return registered;
}

void CResourcesManager::RegisterResourcePrefixes() const
{
    const PObj::CUnicodeString folder = PObj::FileSystem::GetResourcesDir();
    for (const wchar_t* prefix : Prefixes)
        PObj::AddResourcePrefix(folder, prefix);
}

void CResourcesManager::LoadComponentLibraries() const
{
    DelayLoad::CProfile::ApplyCurrentModuleProfile(false);
}

bool CResourcesManager::InitializeResources(int languageCode) const
{
    logText(L"Initializing resources...");
    if (!InitializeLanguage(languageCode))
        return false;
    logText(L"InterfaceLanguageCode=" + PObj::UnicodeStr(PObj::GetCurrentLanguageCode()));
    LoadSharedResources();
    LoadCustomResources();
    logText(L"...resources initialization complete");
    return true;
}

bool CResourcesManager::InitializeLanguage(int languageCode) const
{
    if (languageCode == -1)
        languageCode = GetLanguageCode();
    if (PObj::FindLanguageIndex(languageCode) != -1)
        PObj::SetCurrentLanguageCode(languageCode);
    // Right-to-left layouts are not offered.
    if (CPelmDebugSupport::HasShellUIDebugAttribute(UseRTLLayout))
        POBJ_INTERNAL_ERROR();
    DelayedSetCurrentLanguageCode(PObj::GetCurrentLanguageCode());
    return true;
}

void CResourcesManager::LoadSharedResources() const
{
    const PObj::CUnicodeString folder = PObj::FileSystem::GetResourcesDir();
    for (const wchar_t* module : SharedModules)
        PObj::AddResourceModule(PObj::FileSystem::Merge(folder, module));
}

void CResourcesManager::LoadCustomResources() const
{
    const PObj::CUnicodeString path = PObj::FileSystem::Merge(PObj::FileSystem::GetResourcesDir(), CustomModule);
    if (PObj::FileSystem::AccessFile(path, 0xFF00FF00))
        PObj::AddResourceModule(path);
}

int CResourcesManager::GetNextLanguageCode()
{
    CLanguageSettings& settings = languageSettings();
    const int user = settings.setupInterfaceLanguage.Get();
    return user != -1 ? user : settings.setupInstalationLanguage.Get();
}

int CResourcesManager::GetLanguageCode()
{
    const int next = GetNextLanguageCode();
    if (next != -1)
        return next;
    if (PObj::IsLanguageSupported(0))
        return 0;
    if (PObj::NumberOfLanguages() > 0)
        return PObj::GetLanguageCode(0);
    return -1;
}

void CResourcesManager::DelayedSetCurrentLanguageCode(int code) const
{
    languageSettings().setupInterfaceLanguage.Set(code);
}
