// The library-initialisation task.
#include "BgRunner/OtherLibraryInitTask.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "PObj/Archive.h"
#include "PObj/DelayLoad.h"
#include "PObj/FileSystem.h"
#include "PObj/Messages.h"
#include "Toolset/Interfaces/DelayLoadProfile.h"

namespace BE {

namespace {

std::string utf8(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

// The real path; for a path that does not exist, its real folder and its name.
std::string realPath(const std::string& path)
{
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) != nullptr)
        return buffer;
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || realpath(folder.c_str(), buffer) == nullptr)
        return std::string();
    std::string result = buffer;
    return (result == "/" ? result : result + "/") + name;
}

// The worker loads code only from inside the resources folder (the folder itself counts for a
// folder); anything else is refused as an error of the task.
void checkInsideResources(const PObj::CUnicodeString& path, bool isFolder = false)
{
    std::string folder = realPath(utf8(PObj::FileSystem::GetResourcesDir()));
    std::string real = realPath(utf8(path));
    bool inside = !real.empty() && !folder.empty() && folder != "/" &&
                  ((isFolder && real == folder) ||
                   (real.size() > folder.size() + 1 && real.compare(0, folder.size(), folder) == 0 &&
                    real[folder.size()] == '/'));
    if (!inside)
        PObj::GenerateCheck(PObj::ERR_FILE_SYSTEM, path, L"outside the resources folder");
}

void checkFolderInsideResources(const PObj::CUnicodeString& folder)
{
    if (folder.IsEmpty())
        return;
    checkInsideResources(PObj::FileSystem::MergePath(PObj::FileSystem::GetResourcesDir(), folder), true);
}

}  // namespace

PObj::CUnicodeString& fixWinLibPath(PObj::CUnicodeString& path)
{
    int slash = path.ReverseFind(L'/');
    PObj::CUnicodeString folder = slash >= 0 ? path.Left(slash) : PObj::CUnicodeString();
    PObj::CUnicodeString name = slash >= 0 ? path.Mid(slash + 1) : path;
    PObj::CUnicodeString lower = name;
    lower.MakeLower();
    int extension = -1;
    for (int start = 0;;) {
        int found = lower.Find(L".dll", start);
        if (found < 0)
            break;
        extension = found;
        start = found + 1;
    }
    if (extension >= 0)
        name = name.Left(extension);
    name += L".so";
    path = slash >= 0 ? folder + L"/lib" + name : L"lib" + name;
    return path;
}

COtherLibraryInitTask::COtherLibraryInitTask() : state(GTS_NotStarted), languageCode(-1)
{
    furtherTask = PObj::CreateObject<CBufferedObject>(L"BE.BufferedObject");
}

bool COtherLibraryInitTask::IsLoadedAtOnce(int profile) const
{
    return profile >= 0 && profile < loadAtOnceFlags.Size() && loadAtOnceFlags[profile];
}

void COtherLibraryInitTask::Serialize(PObj::CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteSmallValue(static_cast<int>(state));
    } else {
        int value = archive.ReadSmallValue();
        if (value < GTS_NotStarted || value > GTS_FinishedAfterCancel)
            PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
        state = static_cast<TGenericTaskState>(value);
    }
    profilePaths.Serialize(archive);
    profileFolders.Serialize(archive);
    libraryPaths.Serialize(archive);
    sharedLibraryResourcePaths.Serialize(archive);
    resourceFolders.Serialize(archive);
    resourcePrefixes.Serialize(archive);
    if (archive.IsStoring())
        archive.WriteSmallValue(languageCode);
    else
        languageCode = archive.ReadSmallValue();
    // The load-at-once flags: their count, then the bits packed into bytes, lowest bit first.
    if (archive.IsStoring()) {
        archive << loadAtOnceFlags.Size();
        for (int i = 0; i < loadAtOnceFlags.Size(); i += 8) {
            unsigned char byte = 0;
            for (int b = 0; b < 8 && i + b < loadAtOnceFlags.Size(); b++)
                if (loadAtOnceFlags[i + b])
                    byte |= static_cast<unsigned char>(1u << b);
            archive << byte;
        }
    } else {
        int count = 0;
        archive >> count;
        archive.CheckCount((count + 7) / 8, 1);
        loadAtOnceFlags.DeleteAll();
        for (int i = 0; i < count; i += 8) {
            unsigned char byte = 0;
            archive >> byte;
            for (int b = 0; b < 8 && i + b < count; b++)
                loadAtOnceFlags.Add((byte >> b) & 1);
        }
    }
    furtherTask->Serialize(archive);
}

void COtherLibraryInitTask::SetDelayLoadProfile(const PObj::CUnicodeString& profilePath,
                                                const PObj::CUnicodeString& folder, bool loadAtOnce)
{
    profilePaths.Add(profilePath);
    profileFolders.Add(folder);
    while (loadAtOnceFlags.Size() < profilePaths.Size())
        loadAtOnceFlags.Add(false);
    if (loadAtOnce)
        loadAtOnceFlags[profilePaths.Size() - 1] = true;
    if (profilePaths.Size() != profileFolders.Size())
        POBJ_INTERNAL_ERROR();
}

void COtherLibraryInitTask::SetLibraryPath(const PObj::CUnicodeString& path)
{
    libraryPaths.Add(path);
}

void COtherLibraryInitTask::SetSharedLibraryResourcePath(const PObj::CUnicodeString& path)
{
    sharedLibraryResourcePaths.Add(path);
}

void COtherLibraryInitTask::SetLibraryResources(const PObj::CUnicodeString& folder, const PObj::CUnicodeString& prefix)
{
    resourceFolders.Add(folder);
    resourcePrefixes.Add(prefix);
    languageCode = PObj::GetCurrentLanguageCode();
}

void COtherLibraryInitTask::SetInitTask(const IGenericTask* task)
{
    furtherTask->WriteObjectToBuffer(task);
}

void COtherLibraryInitTask::Execute(PObj::IObject*, IGenericTaskCallback* callback)
{
    if (profilePaths.Size() != profileFolders.Size()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    for (int i = 0; i < profilePaths.Size(); i++) {
        checkInsideResources(profilePaths[i]);
        checkFolderInsideResources(profileFolders[i]);
        DelayLoad::CProfile profile;
        profile.Load(profilePaths[i]);
        profile.Apply(IsLoadedAtOnce(i), profileFolders[i]);
    }
    for (int i = 0; i < libraryPaths.Size(); i++) {
        fixWinLibPath(libraryPaths[i]);
        checkInsideResources(libraryPaths[i]);
        PObj::LoadModule(libraryPaths[i]);
    }
    for (int i = 0; i < sharedLibraryResourcePaths.Size(); i++) {
        fixWinLibPath(sharedLibraryResourcePaths[i]);
        checkInsideResources(sharedLibraryResourcePaths[i]);
        PObj::AddResourceModule(sharedLibraryResourcePaths[i]);
    }
    if (resourceFolders.Size() != resourcePrefixes.Size()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    for (int i = 0; i < resourceFolders.Size(); i++) {
        checkFolderInsideResources(resourceFolders[i]);
        PObj::AddResourcePrefix(resourceFolders[i], resourcePrefixes[i]);
    }
    if (languageCode != -1)
        PObj::SetCurrentLanguageCode(languageCode);
    if (furtherTask->HasObject()) {
        PObj::CPtr<IGenericTask> task = furtherTask->LoadObjectFromBuffer<IGenericTask>();
        if (!task) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        task->Execute(nullptr, callback);
        state = GTS_Finished;
        furtherTask->WriteObjectToBuffer(nullptr);
        return;
    }
    GenericTask::ExecuteStandard(state, callback, []() {});
}

}  // namespace BE
