// The message resources and the interface language of the application core: the resource prefixes
// of the components, the delay-loaded component libraries, the language chosen and remembered, and
// the language-neutral resource modules.
#pragma once

#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CResourcesManager {
public:
    // Registers the instance; a second live one is an internal error.
    CResourcesManager();
    // Unregisters it; an instance that is not the registered one is an internal error.
    ~CResourcesManager();
    CResourcesManager(const CResourcesManager&) = delete;
    CResourcesManager& operator=(const CResourcesManager&) = delete;

    void RegisterResourcePrefixes() const;
    void LoadComponentLibraries() const;
    bool InitializeResources(int languageCode) const;
    bool InitializeLanguage(int languageCode) const;
    void LoadSharedResources() const;
    void LoadCustomResources() const;
    // The interface language when none is given: the user's, else the installation's, else English
    // when the object library has it, else its first language, else -1.
    static int GetLanguageCode();
    // The user's language setting, or the installation's when the user's is -1.
    static int GetNextLanguageCode();
    void DelayedSetCurrentLanguageCode(int code) const;
    bool IsShellLocalizedResourcesLoaded() const { return true; }
    bool IsShellSharedResourcesLoaded() const { return true; }
    bool IsShellResourcesLoaded() const { return IsShellLocalizedResourcesLoaded() && IsShellSharedResourcesLoaded(); }

    // The resource prefixes, in their order of registration.
    static const wchar_t* const Prefixes[7];
    // The neutral resource modules, in their order, and the optional custom one.
    static const wchar_t* const SharedModules[3];
    static const wchar_t* const CustomModule;
};

// The registered instance, or null.
VQAPPCORE_API CResourcesManager* ResourcesManager();
