// Temporary files and folders: new names in the temporary folder and in given folders, deletion,
// the record of temporary names, making a file permanent, and names that live as long as an object.
#include "PObj/Array.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/HeapManager.h"
#include "PObj/MemoryManagers.h"
#include "PObj/ShellPortCalls.h"
#include "PObj/TempFile.h"
#include "PObj/TemporaryFileName.h"
#include "Tests.h"

using PObj::CUnicodeString;
namespace FileSystem = PObj::FileSystem;
namespace TempFile = PObj::TempFile;

namespace {

const char* const selfCheckSource = "../UnicodeTempFileTest";

bool exists(const CUnicodeString& path)
{
    return FileSystem::AccessFile(path, 0xff00ff00);
}

// Names made and dropped while a heap of the caller's own is current.
void testUnderOwnHeap(PObj::CHeapManager& heap)
{
    PObj::CMemoryManagerSwitcher switcher(&heap);
    PObj::CArray<CUnicodeString>* names = new PObj::CArray<CUnicodeString>;
    for (int i = 0; i < 25; i++)
        names->Add(TempFile::New(L"tmp", L"tmp"));
    for (int i = 0; i < names->Size(); i++)
        TempFile::Delete((*names)[i]);
    for (int i = 0; i < names->Size(); i++)
        SELF_CHECK(!exists((*names)[i]));

    for (int i = 0; i < names->Size(); i++) {
        (*names)[i] = TempFile::New(L"test", L"tmp");
        TempFile::MakePermanent((*names)[i], (*names)[i]);
    }
    for (int i = 0; i < names->Size(); i++) {
        SELF_CHECK(exists((*names)[i]));
        FileSystem::Remove((*names)[i]);
    }

    // This one stays in the temporary folder.
    TempFile::New(L"tst", L"tmp");

    names->DeleteAll();
    delete names;
}

void checkTemporaryFileName(const CUnicodeString& name)
{
    SELF_CHECK(!name.IsEmpty());
    SELF_CHECK(exists(name));
    SELF_CHECK(TempFile::IsTempFile(name));
}

}  // namespace

void testTempFile()
{
    SetProgressText(L"Testing Temporary Files");
    PObj::CHeapManager* heap = new PObj::CHeapManager;
    heap->Create(1);
    testUnderOwnHeap(*heap);
    heap->Destroy(false);

    const CUnicodeString current = FileSystem::GetCurrentDir();
    const CUnicodeString c = TempFile::NewInDir(current, L"abc", L"tmp");
    SELF_CHECK(FileSystem::CmpNames(FileSystem::GetDrivePath(c), current) == 0);
    TempFile::Delete(c);

    const CUnicodeString d = FileSystem::MergePath(current, L"TempSubDir");
    FileSystem::MakeDir(d);
    FileSystem::ChangeDir(current);
    const CUnicodeString e = TempFile::NewInDir(d, L"tmp", L"tmp");
    TempFile::MakePermanent(e, e);
    SELF_CHECK(FileSystem::CmpNames(FileSystem::GetDrivePath(e), d) == 0);
    FileSystem::DelTree(d, false);

    const CUnicodeString f = TempFile::New(L"My.Temp.File", L"txt");
    SELF_CHECK(!f.IsEmpty());
    SELF_CHECK(exists(f));
    SELF_CHECK(TempFile::IsTempFile(f));
    SELF_CHECK(FileSystem::GetExt(f) == CUnicodeString(L".txt"));
    SELF_CHECK(FileSystem::GetName(f).CommonPref(CUnicodeString(L"My.Temp.File"), 0) == 12);
    TempFile::Delete(f);
    SELF_CHECK(!exists(f));

    const CUnicodeString g = TempFile::NewDirInDir(TempFile::GetTemporaryDir(), L"tmpDirTest");
    SELF_CHECK(TempFile::IsTempDir(g));
    SELF_CHECK(!TempFile::IsTempFile(g));

    TempFile::DeleteDir(TempFile::NewDir(L"tmpDirTest2"));

    SELF_CHECK(TempFile::IsTempFile(TempFile::NewInDir(g, L"tmp", L"tmp")));
    TempFile::DeleteDir(g);
    SELF_CHECK(!TempFile::IsTempDir(g));

    CUnicodeString name;
    {
        PObj::CTemporaryFileName temporary(L"Tmp");
        name = temporary.Name();
        checkTemporaryFileName(name);
    }
    SELF_CHECK(!exists(name));

    {
        const CUnicodeString ideograph(L"\u4319");
        PObj::CTemporaryFileName temporary(TempFile::GetTemporaryDir(), ideograph, ideograph);
        name = temporary.Name();
        checkTemporaryFileName(name);
    }
    SELF_CHECK(!exists(name));

    try {
        TempFile::NewInDir(L"/home/unexistentuser/dir", L"PObjSelfCheck", L"PObj");
        SELF_CHECK(false);
    } catch (PObj::CCheckException* exception) {
        delete exception;
    }
    try {
        TempFile::NewDirInDir(L"/home/unexistentuser/dir", L"PObjSelfCheckDir");
        SELF_CHECK(false);
    } catch (PObj::CCheckException* exception) {
        delete exception;
    }

    delete heap;
}
