#include "Toolset/Tools/FileTools.h"

#include "PObj/IniFile.h"

namespace File {

namespace {

const wchar_t sharedFilesName[] = L"SharedFiles.ini";
const wchar_t foldersSection[] = L"Folders";

// The value for the key; an object-library exception other than a memory exception or an internal
// error counts as no value.
PObj::CUnicodeString readSharedFolder(const PObj::CUnicodeString& key)
{
    try {
        PObj::CIniFile file(PObj::FileSystem::Merge(PObj::FileSystem::GetResourcesDir(), sharedFilesName));
        return file.GetString(foldersSection, key, PObj::CUnicodeString());
    } catch (PObj::CMemoryException*) {
        throw;
    } catch (PObj::CInternalError*) {
        throw;
    } catch (PObj::CException* e) {
        e->Delete();
        return PObj::CUnicodeString();
    }
}

}  // namespace

PObj::CUnicodeString AbbreviateName(const PObj::CUnicodeString& path, int maximum, bool keepName)
{
    if (path.Length() <= maximum)
        return path;
    PObj::CUnicodeString name = PObj::FileSystem::GetNameExt(path);
    if (name.Length() > maximum)
        return keepName ? name : PObj::CUnicodeString();
    PObj::CUnicodeString root = PObj::FileSystem::GetRoot(path);
    PObj::CUnicodeString folder = PObj::FileSystem::GetPath(path);
    if (PObj::FileSystem::IsUNCRootPath(folder) && root.Length() > 0)
        folder = folder.Mid(root.Length() - 1);
    root += L"...";
    int room = maximum - name.Length() - root.Length();
    if (room <= 0)
        return name;
    while (folder.Length() > room) {
        int separator = folder.FindOneOf(L"/\\", 1);
        if (separator < 0) {
            folder.Empty();
            break;
        }
        folder = folder.Mid(separator);
    }
    return root + folder + name;
}

PObj::CUnicodeString AbbreviateName(const PObj::CUnicodeString&, HWND, bool)
{
    POBJ_INTERNAL_ERROR();
    return PObj::CUnicodeString();
}

PObj::CUnicodeString AbbreviateName(const PObj::CUnicodeString& path, int width, CGContext*, bool keepName)
{
    POBJ_INTERNAL_ERROR();
    if (width >= 0)
        return path;
    return keepName ? PObj::FileSystem::GetNameExt(path) : PObj::CUnicodeString();
}

bool GetFileCompression(HANDLE)
{
    POBJ_INTERNAL_ERROR();
    return false;
}

bool SetFileCompression(HANDLE, bool)
{
    POBJ_INTERNAL_ERROR();
    return false;
}

PObj::CUnicodeString GetSharedFilesFolder(const PObj::CUnicodeString& key)
{
    PObj::CUnicodeString resources = PObj::FileSystem::GetResourcesDir();
    PObj::CUnicodeString value = readSharedFolder(key);
    return value.IsEmpty() ? resources : PObj::FileSystem::MergePath(resources, value);
}

bool HasSharedFilesFolder(const PObj::CUnicodeString& key)
{
    return !readSharedFolder(key).IsEmpty();
}

}  // namespace File
