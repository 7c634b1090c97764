// The application resources and the morphology holder.
#include "PelmUI/Services.h"

#include <typeinfo>

#include "PObj/Core.h"
#include "Wemu/Cursors.h"

namespace {

class CApplicationResources : public IApplicationResources {
public:
    void SetSmallApplicationIcon(const WEMU::CIcon& icon) override { setIcon(smallIcon, icon); }
    bool GetSmallApplicationIcon(WEMU::CIcon&) override { return false; }
    void SetApplicationIcon(const WEMU::CIcon& icon) override { setIcon(applicationIcon, icon); }
    bool GetApplicationIcon(WEMU::CIcon&) override { return false; }

private:
    // Icons cannot be kept on this platform: the stored one is let go and the call is reported.
    static void setIcon(WEMU::CIcon& stored, const WEMU::CIcon& icon)
    {
        if (!icon.Handle())
            POBJ_INTERNAL_ERROR();
        stored.Destroy();
        POBJ_INTERNAL_ERROR();
    }

    WEMU::CIcon smallIcon;
    WEMU::CIcon applicationIcon;
};

PObj::CSingletonClassRegistrar<CApplicationResources> registrarApplicationResources(
    PelmUI::ApplicationResourcesName);
// The holder's creation by name gives the one holder of the process.
class CMorphologyHolderRegistrar {
public:
    CMorphologyHolderRegistrar()
    {
        PObj::RegisterCreateObjectFunction(&create, typeid(CMorphologyHolder), PelmUI::MorphologyHolderName);
    }
    ~CMorphologyHolderRegistrar() { PObj::UnregisterCreateObjectFunction(typeid(CMorphologyHolder)); }
    CMorphologyHolderRegistrar(const CMorphologyHolderRegistrar&) = delete;
    CMorphologyHolderRegistrar& operator=(const CMorphologyHolderRegistrar&) = delete;

private:
    static PObj::CPtr<PObj::IObject> create()
    {
        return PObj::CPtr<PObj::IObject>(static_cast<PObj::IObject*>(PelmUI::GetMorphologyHolder()));
    }
};

CMorphologyHolderRegistrar registrarMorphologyHolder;

}  // namespace

namespace PelmUI {

CMorphologyHolder* GetMorphologyHolder()
{
    // Made once, under the language's guard of local statics, and kept for the life of the process.
    static CMorphologyHolder* holder = [] {
        CMorphologyHolder* made = new CMorphologyHolder;
        static_cast<PObj::IObject*>(made)->addRef();
        return made;
    }();
    return holder;
}

}  // namespace PelmUI

void CMorphologyHolder::LoadMorphologyEngine() {}

void CMorphologyHolder::UnloadMorphologyEngine()
{
    engine.Release();
}

Morphology::IEngine* CMorphologyHolder::GetMorphologyEngine()
{
    if (!engine)
        engine = PObj::CreateObject<Morphology::IEngine>(L"MorphologyEngine.5");
    return engine;
}

const Morphology::IEngine* CMorphologyHolder::GetMorphologyEngine() const
{
    return const_cast<CMorphologyHolder*>(this)->GetMorphologyEngine();
}

PObj::CUnicodeString CMorphologyHolder::GetUserDictionariesFolder() const
{
    return GetMorphologyEngine()->GetUserDictionariesFolder();
}

void CMorphologyHolder::SetUserDictionariesFolder(const PObj::CUnicodeString& folder)
{
    GetMorphologyEngine()->SetUserDictionariesFolder(folder);
}

void CMorphologyHolder::GetUserDictionaries(PObj::CArray<PObj::CUnicodeString>& names) const
{
    GetMorphologyEngine()->GetUserDictionaries(names);
}
