// Writes the view library's delay-load profile: one module, "PelmUI.dll", with every class name the
// library registers. Run by the build with the profile's path.
#include "PObj/Core.h"
#include "PelmUI/ClassNames.h"
#include "Toolset/Interfaces/DelayLoadProfile.h"

int PelmMain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    DelayLoad::CProfile profile;
    PObj::CPtr<DelayLoad::CModuleInfo> module(new DelayLoad::CModuleInfo);
    module->ModuleName = L"PelmUI.dll";
    for (const wchar_t* name : PelmUI::ClassNames)
        module->ClassNames.Add(PObj::CUnicodeString(name));
    profile.Modules.Add(module);
    try {
        profile.Save(argv[1]);
    } catch (PObj::CException* e) {
        e->Delete();
        return 1;
    }
    return 0;
}
