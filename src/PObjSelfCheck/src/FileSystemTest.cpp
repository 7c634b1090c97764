// The file system: relative and full paths, folder tests, extensions and name parts, positioned
// reading and writing, copying, renaming, moving and removing files, empty folders, nested folders,
// folder trees, free space and folder listings.
#include "PObj/ApplicationFolders.h"
#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/CriticalSection.h"
#include "PObj/Environment.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/ShellPortCalls.h"
#include "PObj/TempFile.h"
#include "Tests.h"

using PObj::CUnicodeString;
namespace FileSystem = PObj::FileSystem;
namespace TempFile = PObj::TempFile;

namespace {

const char* const selfCheckSource = "../UnicodeFileSystemTest";

PObj::CCriticalSection fileLock;
PObj::CCriticalSection createDirLock;

class CGetFilesInDirExCallback : public FileSystem::IGetFilesInDirExCallback {
public:
    bool IsDirAccepted(const CUnicodeString&) const override { return true; }
};

bool exists(const CUnicodeString& path)
{
    return FileSystem::AccessFile(path, 0xff00ff00);
}

void testUnicodeNames()
{
    SetProgressText(L"\tUnicode paths testing is disabled, unix paths in test are required");
}

// Steps 8 to 14: the file "TMP.EXT" in the temporary folder and the fixed name beside it.
void testFilesInTemporaryFolder(const CUnicodeString& temporary)
{
    PObj::CCriticalSectionLock lock(fileLock);
    FileSystem::ChangeDir(temporary);
    PObj::CFile file;
    file.Open(L"TMP.EXT", 0x1012);
    CUnicodeString path(L"TMP.EXT");
    try {
        FileSystem::MakeFullPath(path);
        SELF_CHECK(FileSystem::GetName(path) == L"TMP");
        SELF_CHECK(FileSystem::GetExt(path) == L".EXT");
        SELF_CHECK(FileSystem::GetNameExt(path) == L"TMP.EXT");
        file.SetLength(10000);
        SELF_CHECK(file.GetLength() == 10000);
        file.Seek(10, 0);
        const wchar_t abc[3] = {L'a', L'b', L'c'};
        file.Write(abc, sizeof abc);
        file.Seek(10, 0);
        wchar_t back[3] = {};
        file.Read(back, sizeof back);
        SELF_CHECK(back[0] == L'a' && back[1] == L'b' && back[2] == L'c');
        file.Flush();
        file.Close();
    } catch (PObj::CException* exception) {
        AddProgressMessage(exception);
        exception->Delete();
    }

    const CUnicodeString n = TempFile::New(L"tmp", L"tmp");
    const CUnicodeString f = FileSystem::CombinePath(temporary, L"ForPObj");
    if (!FileSystem::AccessDir(f))
        FileSystem::MakeDir(f);
    const CUnicodeString c = FileSystem::CombinePath(f, FileSystem::GetNameExt(n));
    FileSystem::Copy(c, n);
    SELF_CHECK(exists(c));
    try {
        FileSystem::Rename(n, c);
        SELF_CHECK(false);
    } catch (PObj::CException* exception) {
        exception->Delete();
    }
    FileSystem::Remove(c);
    FileSystem::DelDir(f);
    TempFile::Delete(n);

    const CUnicodeString e = FileSystem::MergePath(temporary, L"PelmObjTestEmptyDir");
    SELF_CHECK(!exists(e));
    FileSystem::MakeDir(e);
    SELF_CHECK(FileSystem::IsEmptyDir(e));
    const CUnicodeString inside = TempFile::NewInDir(e, L"tmp", L"tmp");
    SELF_CHECK(!FileSystem::IsEmptyDir(e));
    FileSystem::Copy(FileSystem::Merge(e, L"Copy.tmp"), inside);
    TempFile::Delete(inside);
    SELF_CHECK(!FileSystem::IsEmptyDir(e));
    FileSystem::DelTree(e, false);

    FileSystem::SetAttributes(path, FileSystem::GetAttributes(path));
    SELF_CHECK(exists(path));
    // The fixed name lies in the run's own temporary folder, never in one that others share.
    const CUnicodeString fixed = FileSystem::Merge(temporary, L"UUU.UUU");
    FileSystem::Move(fixed, path);
    SELF_CHECK(!exists(path) && exists(fixed));
    FileSystem::Copy(path, fixed);
    SELF_CHECK(exists(path) && exists(fixed));
    FileSystem::Remove(path);
    FileSystem::Remove(fixed);
    FileSystem::RemoveIgnoreErrors(L"/NotExistingFile.tmp");
    SELF_CHECK(!exists(path) && !exists(fixed));
}

}  // namespace

void testFileSystem()
{
    SetProgressText(L"Testing FileSystem");
    struct {
        const wchar_t* folder;
        const wchar_t* path;
        const wchar_t* relative;
    } relativeRows[] = {
        {L"/usr/temp", L"/usr/temp/abc/def", L"abc/def"},   {L"//usr/temp", L"/usr/temp/abc/def", L"abc/def"},
        {L"/usr/temp", L"/usr/temp//abc/def", L"abc/def"},  {L"/usr/temp//abc/def", L"/usr/temp", L"../.."},
        {L"/usr/temp", L"/usr/temp", L"."},
    };
    for (const auto& row : relativeRows)
        SELF_CHECK(FileSystem::RelativePath(row.folder, row.path) == row.relative);
    SELF_CHECK(FileSystem::CanonicalizePath(L"").IsEmpty());
    SetProgressText(L"\tFileSystem::GetApplicationDataPath testing is disabled");
    SELF_CHECK(!FileSystem::AccessDir(L"abcd:\\efg") && !FileSystem::AccessDir(L":efg") && FileSystem::AccessDir(L"/"));

    const CUnicodeString temporary = TempFile::GetTemporaryDir();
    if (exists(FileSystem::Merge(temporary, L"test.ini")))
        FileSystem::Copy(FileSystem::Merge(temporary, L"test2.ini"), FileSystem::Merge(temporary, L"test.ini"));
    CUnicodeString withExtension(L"/tmp/pelmobj");
    FileSystem::AddExtIfNone(withExtension, L".000");
    SELF_CHECK(withExtension == L"/tmp/pelmobj.000");

    testFilesInTemporaryFolder(temporary);
    const CUnicodeString p = FileSystem::Merge(temporary, L"TMP.EXT");
    SetProgressText(L"\tFile sharing access test is disabled");
    testUnicodeNames();

    {
        // "~" is the home folder of the run.
        PObj::CCriticalSectionLock lock(createDirLock);
        const CUnicodeString home = FileSystem::MergePath(PObj::GetEnvironmentVariableW(L"HOME"), L"ACSD");
        SELF_CHECK(!FileSystem::AccessDir(home));
        FileSystem::MakeDir(home);
        SELF_CHECK(FileSystem::AccessDir(home));
        FileSystem::DelDir(home);
        SELF_CHECK(!FileSystem::AccessDir(home));
    }

    // MakeDir makes every missing level of a three-level path.
    const CUnicodeString r = FileSystem::MergePath(temporary, L"PelmObj/Test/RecDir");
    if (!FileSystem::AccessDir(r))
        FileSystem::MakeDir(r);
    SELF_CHECK(FileSystem::AccessDir(r));
    SELF_CHECK(FileSystem::AccessDir(FileSystem::MergePath(temporary, L"PelmObj/Test")));
    const CUnicodeString inR = TempFile::NewInDir(r, L"tmp", L"tmp");
    TempFile::Delete(inR);
    {
        PObj::CFile file(inR, 0x1011);
        file.Write("abcd", 4);
    }

    FileSystem::ChangeDir(temporary);
    const CUnicodeString s = FileSystem::MergePath(temporary, L"PelmObj");
    const CUnicodeString d = FileSystem::MergePath(temporary, L"PelmObj2");
    try {
        FileSystem::CopyTree(s, d);
        FileSystem::MoveTree(d, s);
        FileSystem::DelTree(s, false);
    } catch (PObj::CException* exception) {
        PObj::Warning(exception);
        exception->Delete();
    }

    SELF_CHECK(FileSystem::GetDiskFree(p) > 0);

    PObj::CArray<CUnicodeString> names;
    FileSystem::GetFilesInDir(FileSystem::GetResourcesDir(), names, L"*");
    PObj::CArray<PObj::CFileStatus> statuses;
    CGetFilesInDirExCallback callback;
    FileSystem::GetFilesInDirEx(FileSystem::GetResourcesDir(), statuses, L"*", 15, &callback);
    SELF_CHECK(statuses.Size() >= names.Size());
    FileSystem::GetFilesInDir(FileSystem::GetResourcesDir(), names, L"*.kfg");
    SELF_CHECK(names.Size() == 0);
    statuses.DeleteAt(0, statuses.Size());

    SELF_CHECK(FileSystem::AccessFile(temporary, 0xff00ff00));
    try {
        CUnicodeString foreign(L"q:\\rerecvnbm\\dfhgh");
        FileSystem::MakeFullPath(foreign);
    } catch (PObj::CException* exception) {
        exception->Delete();
    }

    const CUnicodeString x = TempFile::New(L"tmp", L"tmp");
    const CUnicodeString y = TempFile::New(L"tmp", L"tmp");
    FileSystem::Remove(x);
    {
        PObj::CFile hidden(x, 0x1011, 2);
        hidden.Write("ABCD", 4);
    }
    {
        PObj::CFile plain(y, 0x1011);
        plain.Write("ABCD", 4);
    }
    FileSystem::Copy(x, y);
    TempFile::Delete(y);
    TempFile::Delete(x);
}
