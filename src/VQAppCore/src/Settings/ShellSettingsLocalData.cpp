// The default folders of the store: a stored folder that is empty or no longer reachable is replaced
// by its default, made where it can be.
#include "PObj/ApplicationFolders.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/ShellPortCalls.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellSettingsCatalogue.h"

namespace {

// Repairs the folder settings of the store so that each one that is empty or unreachable gets a
// usable default. DoCorrectLocalData first works out the base folders, falling back step by step
// to the program's folder, and then passes each setting to InitPathIfNotValid. The helpers turn
// exceptions into an empty path or false, so that one missing folder does not stop the rest.
PObj::CUnicodeString getSpecialFolder(int kind)
{
    try {
        return PObj::FileSystem::GetSpecialFolder(kind, false);
    } catch (PObj::CException* e) {
        e->Delete();
        return PObj::CUnicodeString();
    }
}

// Treats an exception during the check like a folder that cannot be reached.
bool AccessDirExt(const PObj::CUnicodeString& path)
{
    try {
        return PObj::FileSystem::AccessDir(path);
    } catch (PObj::CException* e) {
        e->Delete();
        return false;
    }
}

PObj::CUnicodeString getDemoFolder()
{
    const PObj::CUnicodeString folder = PObj::FileSystem::MergePath(PObj::FileSystem::GetResourcesDir(), demoFolderName);
    if (!PObj::FileSystem::AccessDir(folder))
        return PObj::CUnicodeString();
    std::vector<PObj::CUnicodeString> names;
    PObj::FileSystem::GetFilesInDir(folder, L"*", names);
    // A demo folder without files counts as absent, which lets the caller go on to the pictures
    // folder.
    return names.empty() ? PObj::CUnicodeString() : folder;
}

bool MakeDirIfNone(const PObj::CUnicodeString& path)
{
    if (path.IsEmpty())
        return false;
    if (PObj::FileSystem::AccessDir(path))
        return true;
    try {
        PObj::FileSystem::MakeDir(path, 0700);  // the program's own folders are the user's alone
    } catch (PObj::CException* e) {
        e->Delete();
    }
    // The folder is checked again instead of relying on MakeDir, so one that another process made
    // in the meantime is accepted too.
    return PObj::FileSystem::AccessDir(path);
}

// Leaves a reachable folder alone. Otherwise it builds base, then relative, then name, skipping
// empty parts: base "/data" with name "Dict" gives "/data/Dict", or "/data" itself if that cannot
// be made.
void InitPathIfNotValid(PObj::CUnicodeString& folder, const PObj::CUnicodeString& base, const PObj::CUnicodeString& name,
                        const PObj::CUnicodeString& relative)
{
    if (!folder.IsEmpty() && !PObj::FileSystem::AccessDir(folder))
        folder = PObj::CUnicodeString();
    if (!folder.IsEmpty())
        return;
    PObj::CUnicodeString candidate = base;
    if (!relative.IsEmpty())
        candidate = PObj::FileSystem::CombinePath(candidate, relative);
    if (!name.IsEmpty())
        candidate = PObj::FileSystem::Merge(candidate, name);
    folder = MakeDirIfNone(candidate) ? candidate : base;
}

}  // namespace

void CShellSettings::DoCorrectLocalData()
{
    const PObj::CUnicodeString exeFolder = PObj::FileSystem::GetEXEDir();
    // Documents must be settled before images, which fall back to it.
    PObj::CUnicodeString documents = getSpecialFolder(PObj::FileSystem::SF_Documents);
    if (documents.IsEmpty() || !AccessDirExt(documents))
        documents = exeFolder;
    PObj::CUnicodeString images = getDemoFolder();
    if (images.IsEmpty())
        images = getSpecialFolder(PObj::FileSystem::SF_Pictures);
    if (images.IsEmpty() || !AccessDirExt(images))
        images = documents;
    const PObj::CUnicodeString none;
    InitPathIfNotValid(SaveImagePath, images, none, none);
    InitPathIfNotValid(LoadImagePath, images, none, none);
    InitPathIfNotValid(SaveToPath, documents, none, none);
    InitPathIfNotValid(SaveBlocksPath, documents, none, none);
    InitPathIfNotValid(LoadBlocksPath, documents, none, none);
    InitPathIfNotValid(BatchOptionsPath, documents, none, none);
    const PObj::CUnicodeString dataFolder = PObj::FileSystem::GetApplicationDataPath(0);
    const PObj::CUnicodeString base = !dataFolder.IsEmpty() && AccessDirExt(dataFolder) ? dataFolder : exeFolder;
    // The one setting with a subfolder name, so its folder is created below the base when missing.
    InitPathIfNotValid(UserDictionariesFolder, base, UserDictionariesDefaultPath, none);
}
