// Delay-load profiles: reading, writing and applying them, and the guard of profile generation.
#include "Toolset/Interfaces/DelayLoadProfile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "PObj/Core.h"
#include "PObj/DelayLoad.h"
#include "PObj/FileSystem.h"
#include "PObj/PortSync.h"

namespace DelayLoad {

namespace {

const unsigned char profileSignature[4] = {'D', 'L', 'P', 'F'};
// The fewest bytes a module record takes: version, empty name, flags and two empty arrays.
const int minimalModuleRecordBytes = 1 + 1 + 4 + 4 + 4;
// Open flags of the object library: read sharing others' reads; create for writing, exclusive.
const unsigned openForReading = 0x20;
const unsigned createForWriting = 0x1011;

std::string utf8(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

PObj::CUnicodeString wide(const std::string& text)
{
    return PObj::Utf8ToWide(text.data(), static_cast<int>(text.size()));
}

std::string realPath(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string result(resolved);
    free(resolved);
    return result;
}

// The canonical form of a path whose last part need not exist yet.
std::string canonicalPath(const std::string& path)
{
    std::string whole = realPath(path);
    if (!whole.empty())
        return whole;
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    std::string resolved = realPath(folder);
    if (resolved.empty())
        return path;
    return resolved + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

PObj::CUnicodeString mergePath(const PObj::CUnicodeString& folder, const PObj::CUnicodeString& name)
{
    if (folder.IsEmpty())
        return name;
    if (folder[folder.Length() - 1] == L'/')
        return folder + name;
    return folder + L"/" + name;
}

bool isSeparator(wchar_t ch)
{
    return ch == L'/' || ch == L'\\';
}

// A name that, joined to a folder, stays inside it: not absolute and without a ".." part.
bool staysInside(const PObj::CUnicodeString& name)
{
    if (name.IsEmpty() || isSeparator(name[0]))
        return false;
    int start = 0;
    for (int i = 0; i <= name.Length(); i++) {
        if (i == name.Length() || isSeparator(name[i])) {
            if (i - start == 2 && name[start] == L'.' && name[start + 1] == L'.')
                return false;
            start = i + 1;
        }
    }
    return true;
}

void requireInside(const PObj::CUnicodeString& name)
{
    if (!staysInside(name))
        PObj::ThrowFileException(static_cast<int>(ERROR_ACCESS_DENIED), name);
}

bool fileExists(const PObj::CUnicodeString& path)
{
    struct stat st;
    return stat(utf8(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

PObj::CUnicodeString GetInstallationDir()
{
    Dl_info info;
    memset(&info, 0, sizeof info);
    if (dladdr(reinterpret_cast<void*>(&PObj::GetPelmObjectsVersion), &info) == 0 || !info.dli_fname) {
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    std::string path = realPath(info.dli_fname);
    if (path.empty()) {
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    return wide(path.substr(0, path.rfind('/') + 1));
}

PObj::CUnicodeString convertModuleName(const PObj::CUnicodeString& storedName)
{
    int cut = storedName.Length();
    while (cut > 0 && !isSeparator(storedName[cut - 1]))
        cut--;
    PObj::CUnicodeString fileName = storedName.Mid(cut);
    int dot = fileName.ReverseFind(L'.');
    PObj::CUnicodeString extension = dot < 0 ? PObj::CUnicodeString() : fileName.Mid(dot);
    extension.MakeLower();
    if (extension != L".dll") {
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    return L"lib" + fileName.Left(dot) + L".so";
}

// --- module entries ---------------------------------------------------------------------------

void CModuleInfo::Serialize(PObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    if (archive.IsStoring()) {
        archive << ModuleName;
    } else {
        PObj::CUnicodeString stored;
        archive >> stored;
        ModuleName = convertModuleName(stored);
    }
    archive.Serialize(Flags);
    ClassNames.Serialize(archive);
    SecondNames.Serialize(archive);
}

// --- profiles ---------------------------------------------------------------------------------

PObj::CUnicodeString CProfile::GetModuleProfileFileName(const PObj::CUnicodeString& moduleFileName)
{
    int slash = moduleFileName.ReverseFind(L'/');
    int dot = moduleFileName.ReverseFind(L'.');
    PObj::CUnicodeString base = dot > slash ? moduleFileName.Left(dot) : moduleFileName;
    return base + L".dlp";
}

PObj::CUnicodeString CProfile::GetCurrentModuleProfileFileName()
{
    return GetModuleProfileFileName(PObj::FileSystem::GetCurrentModuleFileName());
}

void CProfile::Load(const PObj::CUnicodeString& fileName)
{
    PObj::CFile file(fileName, openForReading);
    PObj::CArchive archive(&file, PObj::CArchive::load, 4096);
    Serialize(archive);
    archive.Close();
    file.Close();
}

void CProfile::Save(const PObj::CUnicodeString& fileName) const
{
    PObj::CFile file(fileName, createForWriting);
    PObj::CArchive archive(&file, PObj::CArchive::store, 4096);
    const_cast<CProfile*>(this)->Serialize(archive);
    archive.Close();
    file.Close();
}

void CProfile::Serialize(PObj::CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.Write(profileSignature, sizeof profileSignature);
    } else {
        unsigned char signature[sizeof profileSignature];
        archive.Read(signature, sizeof signature);
        if (memcmp(signature, profileSignature, sizeof signature) != 0)
            PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
    }
    if (archive.SerializeVersion(1) == 0)
        ProfileValue = 0;
    else
        archive.Serialize(ProfileValue);

    int count = Modules.Size();
    archive.Serialize(count);
    if (archive.IsLoading()) {
        if (count < 0)
            PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
        archive.CheckCount(count, minimalModuleRecordBytes);
        Modules.DeleteAll();
        for (int i = 0; i < count; i++)
            Modules.Add(PObj::CPtr<CModuleInfo>(new CModuleInfo));
    }
    for (int i = 0; i < count; i++)
        Modules[i]->Serialize(archive);
}

void CProfile::Apply(bool loadAll, const PObj::CUnicodeString& folder) const
{
    PObj::CUnicodeString base = GetInstallationDir();
    if (!folder.IsEmpty()) {
        requireInside(folder);
        base = mergePath(base, folder);
    }
    PObj::CArray<PObj::CUnicodeString> toLoad;
    for (int i = 0; i < Modules.Size(); i++) {
        const CModuleInfo& module = *Modules[i];
        if (module.Flags & CModuleInfo::MF_Ignored)
            continue;
        requireInside(module.ModuleName);
        PObj::CUnicodeString path = mergePath(base, module.ModuleName);
        if ((module.Flags & CModuleInfo::MF_Optional) && !fileExists(path))
            continue;
        for (int k = 0; k < module.ClassNames.Size(); k++)
            PObj::RegisterDelayLoadedObjectModule(module.ClassNames[k], path);
        if (loadAll || (module.Flags & CModuleInfo::MF_LoadAtOnce))
            toLoad.Add(path);
    }
    // Every class of the profile is known before the first module starts.
    for (int i = 0; i < toLoad.Size(); i++)
        PObj::LoadModule(toLoad[i]);
}

void CProfile::ApplyModuleProfile(const PObj::CUnicodeString& moduleFileName, bool loadAll)
{
    PObj::CUnicodeString profileName = GetModuleProfileFileName(moduleFileName);
    std::string installation = utf8(GetInstallationDir());
    std::string canonical = canonicalPath(utf8(profileName));
    if (installation.empty() || canonical.compare(0, installation.size(), installation) != 0)
        PObj::ThrowFileException(static_cast<int>(ERROR_ACCESS_DENIED), profileName);
    if (!fileExists(profileName)) {
        // Another process may be making it: wait until it is done, then look again.
        CGuard guard(profileName);
        fileExists(profileName);
    }
    PObj::CPtr<CProfile> profile(new CProfile);
    profile->Load(profileName);
    profile->Apply(loadAll, PObj::CUnicodeString());
}

void CProfile::ApplyCurrentModuleProfile(bool loadAll)
{
    ApplyModuleProfile(PObj::FileSystem::GetCurrentModuleFileName(), loadAll);
}

// --- the guard --------------------------------------------------------------------------------

CProfile::CGuard::CGuard(const PObj::CUnicodeString& profileFileName) : mutex(nullptr)
{
    PObj::CUnicodeString canonical = PObj::FileSystem::CanonicalizePath(profileFileName);
    PObj::CUnicodeString name = L"Zarvo.DelayLoadProfilingActive." + PObj::FileSystem::GetNameExt(canonical);
    HANDLE handle = CreateMutexW(nullptr, FALSE, name.Ptr());
    if (!handle) {
        DWORD error = GetLastError();
        if (error == ERROR_NOT_ENOUGH_MEMORY)
            PObj::ThrowMemoryException();
        SetLastError(error);
        PObj::GenerateCheckLastError();
    }
    // A holder that died leaves the mutex abandoned: it is taken all the same.
    if (WaitForSingleObject(handle, INFINITE) == WAIT_FAILED) {
        DWORD error = GetLastError();
        CloseHandle(handle);
        SetLastError(error);
        PObj::GenerateCheckLastError();
    }
    mutex = handle;
}

CProfile::CGuard::~CGuard()
{
    if (mutex) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
}

}  // namespace DelayLoad
