// The user dictionaries folder of the morphology engine.
#include "PObj/Ptr.h"
#include "VQAppCore/ViewObjects.h"
#include "Toolset/Extensions/PelmObjExt.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ShellSettings.h"

namespace {
// Passes the user dictionaries folder to the morphology holder at start and on change; a shared
// folder set up for this category takes precedence over the stored setting, and an empty path is
// reported and not passed on.
const wchar_t* const UserDictionaryFolderCategory = L"UserDictionaries";
using PelmUI::MorphologyHolderName;
}  // namespace

void InitUserDictionariesFolder()
{
    PObj::CUnicodeString folder;
    if (HasSharedFilesFolder(UserDictionaryFolderCategory))
        folder = GetSharedFilesFolder(UserDictionaryFolderCategory, PObj::CUnicodeString());
    else
        folder = GetShellSettings()->UserDictionariesFolder;
    if (folder.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CreateObject<IMorphologyHolder>(MorphologyHolderName)->SetUserDictionariesFolder(folder);
}

PObj::CUnicodeString GetUserDictionariesFolder()
{
    return PObj::CreateObject<IMorphologyHolder>(MorphologyHolderName)->GetUserDictionariesFolder();
}

void SetUserDictionariesFolder(const PObj::CUnicodeString& path)
{
    if (path.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CreateObject<IMorphologyHolder>(MorphologyHolderName)->SetUserDictionariesFolder(path);
    // Kept in the store as well, so that a later InitUserDictionariesFolder finds it when no
    // shared folder is set.
    GetShellSettings()->UserDictionariesFolder = path;
}
