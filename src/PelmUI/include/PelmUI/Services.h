// Process-wide service objects of the view library: the application resources
// ("PelmUI.ApplicationResources") and the morphology holder ("PelmUI::MorphologyHolder"), which owns
// the one morphology engine of the process. Both are singletons: every creation by name gives the
// same object.
#pragma once

#include "Morphology/Morphology.h"
#include "PObj/Array.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"

namespace WEMU {
class CIcon;
}

class PELM_EXPORT IApplicationResources : public virtual PObj::IObject {
public:
    // Icons cannot be stored on this platform: the setters report an internal error and store
    // nothing; the getters answer false and leave the icon as it was.
    virtual void SetSmallApplicationIcon(const WEMU::CIcon& icon) = 0;
    virtual bool GetSmallApplicationIcon(WEMU::CIcon& icon) = 0;
    virtual void SetApplicationIcon(const WEMU::CIcon& icon) = 0;
    virtual bool GetApplicationIcon(WEMU::CIcon& icon) = 0;
    ~IApplicationResources() override {}
};

class PELM_EXPORT IMorphologyHolder : public virtual PObj::IObject {
public:
    // Nothing: the engine is made when first needed.
    virtual void LoadMorphologyEngine() = 0;
    // Lets the engine go; the next need makes a new one.
    virtual void UnloadMorphologyEngine() = 0;
    virtual PObj::CUnicodeString GetUserDictionariesFolder() const = 0;
    virtual void SetUserDictionariesFolder(const PObj::CUnicodeString& folder) = 0;
    // The languages of the user dictionaries in the folder.
    virtual void GetUserDictionaries(PObj::CArray<PObj::CUnicodeString>& names) const = 0;
    ~IMorphologyHolder() override {}
};

class PELM_EXPORT CMorphologyHolder : public IMorphologyHolder {
public:
    void LoadMorphologyEngine() override;
    void UnloadMorphologyEngine() override;
    PObj::CUnicodeString GetUserDictionariesFolder() const override;
    void SetUserDictionariesFolder(const PObj::CUnicodeString& folder) override;
    void GetUserDictionaries(PObj::CArray<PObj::CUnicodeString>& names) const override;

    // The engine, created by the name "MorphologyEngine.5" on first need.
    Morphology::IEngine* GetMorphologyEngine();
    const Morphology::IEngine* GetMorphologyEngine() const;

private:
    mutable PObj::CPtr<Morphology::IEngine> engine;
};

namespace PelmUI {
constexpr const wchar_t* MorphologyHolderName = L"PelmUI::MorphologyHolder";
constexpr const wchar_t* ApplicationResourcesName = L"PelmUI.ApplicationResources";
// The one holder of the process, which creation by MorphologyHolderName also gives. The module's start
// runs before its class registrations are made, so it reaches the holder here.
PELM_EXPORT CMorphologyHolder* GetMorphologyHolder();
}  // namespace PelmUI
