// The virtual file system: which paths are virtual, sharing and its exceptions, listings with masks,
// copying and moving files and trees between the real and the virtual file system, which files can
// be mapped, long files, several readers of one file, and the temporary-file self-check run with its
// temporary folder inside the virtual file system.
#include <cstring>
#include <vector>

#include "PObj/FileMapping.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/MemoryFile.h"
#include "PObj/TempFile.h"
#include "PObj/TemporaryFileName.h"
#include "Tests.h"

using PObj::CArray;
using PObj::CBaseFile;
using PObj::CFile;
using PObj::CFileStatus;
using PObj::CUnicodeString;
namespace FileSystem = PObj::FileSystem;
namespace TempFile = PObj::TempFile;

namespace {

const char* const selfCheckSource = "../VirtualFileSystemTest";

const CUnicodeString TestFileText(L"This is a test text for checking Virtual File System functions implementation\r\n");
const int testFileBytes = 79 * static_cast<int>(sizeof(wchar_t));

bool exists(const CUnicodeString& path)
{
    return FileSystem::AccessFile(path, FileSystem::AccessExists);
}

// --- long files ---------------------------------------------------------------------------------

// A block of the chunk size, each byte the one before it plus 37.
std::vector<unsigned char> patternBuffer(int chunkSize)
{
    std::vector<unsigned char> pattern(static_cast<size_t>(chunkSize));
    for (int i = 1; i < chunkSize; i++)
        pattern[static_cast<size_t>(i)] = static_cast<unsigned char>(pattern[static_cast<size_t>(i) - 1] + 37);
    return pattern;
}

// The file size as the pattern repeated: whole chunks while more than a chunk remains, then the rest.
void writePattern(CFile& file, const std::vector<unsigned char>& pattern, int fileSize)
{
    const int chunkSize = static_cast<int>(pattern.size());
    int left = fileSize;
    while (left > chunkSize) {
        file.Write(pattern.data(), chunkSize);
        left -= chunkSize;
    }
    file.Write(pattern.data(), left);
}

// Reads the file back in chunks; every chunk equals the beginning of the pattern.
void readPattern(CFile& file, const std::vector<unsigned char>& pattern)
{
    const int chunkSize = static_cast<int>(pattern.size());
    std::vector<unsigned char> chunk(static_cast<size_t>(chunkSize));
    const int64_t length = file.GetLength();
    int64_t done = 0;
    while (done < length) {
        const int n = file.Read(chunk.data(), chunkSize);
        SELF_CHECK(n > 0);
        if (n <= 0)
            break;  // a file shorter than its length would never end the loop
        SELF_CHECK(memcmp(chunk.data(), pattern.data(), static_cast<size_t>(n)) == 0);
        done += n;
    }
}

void testFilesCopying(int size)
{
    const CUnicodeString root = FileSystem::GetVirtualRootDir();
    PObj::CTemporaryFileName q(root, L"tmp");
    PObj::CTemporaryFileName r(root, L"tmp");
    PObj::CTemporaryFileName s(L"tmp");
    SELF_CHECK(FileSystem::IsVirtualObject(q.Name()) && FileSystem::IsVirtualObject(r.Name()));
    PObj::CMemoryFile bytes;
    bytes.SetLength(size);
    {
        CFile file(q.Name(), 0x1021);
        file.Write(bytes.GetBuffer(), size);
        SELF_CHECK(file.CanBeMapped() == (size < 65537));
        FileSystem::Copy(r.Name(), q.Name());
        CFile copy;
        SELF_CHECK(copy.Open(r.Name(), 0x20));
        SELF_CHECK(copy.CanBeMapped());
    }
    SELF_CHECK(FileSystem::RemoveIgnoreErrors(r.Name()));
    {
        CFile file(s.Name(), 0x1021);
        file.Write(bytes.GetBuffer(), size);
    }
    FileSystem::Rename(s.Name(), r.Name());
    {
        CFile file(r.Name(), 0x20);
        SELF_CHECK(file.CanBeMapped());
    }
    SELF_CHECK(FileSystem::RemoveIgnoreErrors(r.Name()));
    CFile file(r.Name(), 0x1021);
    SELF_CHECK(file.CanBeMapped());
    bytes.SetLength(PObj::AllocationGranularity);
    file.Write(bytes.GetBuffer(), PObj::AllocationGranularity);
    SELF_CHECK(file.CanBeMapped());
    file.Write(bytes.GetBuffer(), PObj::AllocationGranularity);
    SELF_CHECK(!file.CanBeMapped());
    file.Close();
}

void testLongFiles(int chunkSize, int fileSize)
{
    const CUnicodeString l = FileSystem::MergePath(FileSystem::GetVirtualRootDir(), L"LongFile.name");
    SELF_CHECK(FileSystem::IsVirtualObject(l));
    const std::vector<unsigned char> pattern = patternBuffer(chunkSize);
    {
        CFile file(l, 0x1021);
        writePattern(file, pattern, fileSize);
        SELF_CHECK(file.GetLength() == fileSize);
    }
    {
        CFile file(l, 0x20);
        SELF_CHECK(file.GetLength() == fileSize);
        readPattern(file, pattern);
    }
    SELF_CHECK(FileSystem::RemoveIgnoreErrors(l));
}

void testSingleBufferFiles(int chunkSize, int fileSize)
{
    const CUnicodeString b = FileSystem::MergePath(FileSystem::GetVirtualRootDir(), L"DingleBufferFile.name");
    SELF_CHECK(FileSystem::IsVirtualObject(b));
    const std::vector<unsigned char> pattern = patternBuffer(chunkSize);
    {
        CFile file(b, 0x1021, 0x80, fileSize, nullptr);
        SELF_CHECK(file.CanBeMapped());
        writePattern(file, pattern, fileSize);
        SELF_CHECK(file.GetLength() == fileSize);
    }
    {
        CFile file(b, 0x20);
        SELF_CHECK(file.GetLength() == fileSize);
        readPattern(file, pattern);
    }
    {
        PObj::CFileMapping mapping(b, PObj::CMapping::readOnly, fileSize);
        const unsigned char* view = static_cast<const unsigned char*>(mapping.GetReadView());
        for (int at = 0; at < fileSize; at += chunkSize) {
            const int n = fileSize - at < chunkSize ? fileSize - at : chunkSize;
            SELF_CHECK(memcmp(view + at, pattern.data(), static_cast<size_t>(n)) == 0);
        }
        mapping.Close();
    }
    SELF_CHECK(FileSystem::RemoveIgnoreErrors(b));
}

// --- listings and trees ---------------------------------------------------------------------------

void testFileTree()
{
    const CUnicodeString root = FileSystem::GetVirtualRootDir();
    const wchar_t* const folders[] = {L"Dir1", L"Dir2", L"Dir1/Dir3", L"Dir1/Dir4", L"Dir1/Dir3/Dir5",
                                      L"Dir1/Dir3/Dir5/Dir6"};
    for (const wchar_t* folder : folders)
        FileSystem::MakeDir(FileSystem::MergePath(root, folder));
    const wchar_t* const files[] = {L"Dir1/File1.txt",      L"Dir1/File2.txt",      L"Dir1/File3.exe",
                                    L"Dir1/File4.dll",      L"Dir1/Dir3/File5.doc", L"Dir1/Dir3/File6.dll",
                                    L"Dir1/Dir3/File7.exe", L"Dir1/Dir3/File8.exe", L"Dir1/Dir3/File9.txt",
                                    L"Dir1/Dir3/File10.dll"};
    for (const wchar_t* file : files) {
        CFile made(FileSystem::MergePath(root, file), 0x1010);
        made.Close();
    }
    struct {
        const wchar_t* folder;
        const wchar_t* mask;
        int count;
    } const listings[] = {{L"", L"*.*", 2},           {L"Dir1", L"*.*", 6},          {L"Dir1", L"*.txt", 2},
                          {L"Dir1/Dir3", L"*.d??", 3}, {L"Dir1/Dir3", L"*.d?l", 2}, {L"Dir1/Dir3", L"*.none", 0}};
    CArray<CFileStatus> statuses;
    for (const auto& listing : listings) {
        const CUnicodeString folder = *listing.folder ? FileSystem::MergePath(root, listing.folder) : root;
        FileSystem::GetFilesInDir(folder, statuses, listing.mask);
        SELF_CHECK(statuses.Size() == listing.count);
        statuses.DeleteAll();
    }
    FileSystem::DelTree(FileSystem::MergePath(root, L"Dir1"), false);
    FileSystem::DelTree(FileSystem::MergePath(root, L"Dir2"), false);

    // A real tree copied and moved into the virtual file system.
    const CUnicodeString d = TempFile::NewDir(L"tmp");
    TempFile::NewInDir(d, L"tmp", L"tmp");
    const CUnicodeString sub1 = TempFile::NewDirInDir(d, L"tmp");
    TempFile::NewInDir(sub1, L"tmp", L"tmp");
    const CUnicodeString sub2 = TempFile::NewDirInDir(d, L"tmp");
    TempFile::NewInDir(sub2, L"tmp", L"tmp");
    for (int i = 0; i < 3; i++)
        TempFile::NewDirInDir(sub2, L"tmp");
    const CUnicodeString c = FileSystem::MergePath(root, L"CopyTree");
    FileSystem::CopyTree(d, c);
    FileSystem::DelTree(c, false);
    FileSystem::MoveTree(d, c);
    FileSystem::DelTree(c, false);
    SELF_CHECK(!FileSystem::AccessDir(d) && !FileSystem::AccessDir(c));
}

// Constructs a file that is expected to meet a sharing conflict; answers the exception's kind and
// code, or -1 when the file opened.
template <typename TOpen>
void expectSharingConflict(TOpen open, int line, bool byKind)
{
    try {
        open();
    } catch (PObj::CFileException* e) {
        if (byKind ? e->Kind() != 11 : e->OsError() != 32)
            ::PObj::GenerateInternalError(0, selfCheckSource, line, 0);
        e->Delete();
    }
}

}  // namespace

void testVirtualFileSystem()
{
    SetProgressText(L"Testing virtual file system...");
    const CUnicodeString root = FileSystem::GetVirtualRootDir();
    SELF_CHECK(!FileSystem::IsVirtualObject(FileSystem::GetWindowsDir()));
    SELF_CHECK(FileSystem::IsVirtualObject(root));
    SELF_CHECK(FileSystem::IsVirtualObject(FileSystem::MergePath(root, L"Dir\\Cyrillic\\Program Files\\SomeFile.txt")));
    SELF_CHECK(FileSystem::AccessDir(root));
    SELF_CHECK(!FileSystem::AccessDir(FileSystem::MergePath(root, L"SomeDir")));

    // Sharing: a file that lets nobody in cannot be opened a second time.
    const CUnicodeString v = FileSystem::MergePath(root, L"SomeFile.txt");
    SELF_CHECK(!exists(v));
    {
        CFile f1(v, 0x1010, 0x80);
        SELF_CHECK(f1.IsOpen());
        expectSharingConflict([&v] { CFile second(v, 0x40, 0x80); }, __LINE__, true);
        f1.Close();
        SELF_CHECK(!f1.IsOpen());
        CFile f3(v, 0x40, 0x80);
        SELF_CHECK(f3.IsOpen());
        f3.Abort();
        SELF_CHECK(!f3.IsOpen());
    }
    SELF_CHECK(FileSystem::RemoveIgnoreErrors(v));

    testFileTree();
    AddProgressMessage(L"\tWarning: some virtual file system tests are disabled, TODO!");

    // Copying and moving between the real and the virtual file system.
    const CUnicodeString t = TempFile::New(L"tmp", L"tmp");
    {
        CFile file(t, 0x1021);
        file.Write(TestFileText.Ptr(), testFileBytes);
    }
    const CUnicodeString s1 = FileSystem::MergePath(root, L"SomeTempFile.name");
    FileSystem::Copy(s1, t);
    {
        CFile file(s1, 0x20);
        SELF_CHECK(file.IsOpen());
        std::vector<wchar_t> read(79);
        SELF_CHECK(file.Read(read.data(), testFileBytes) == testFileBytes);
        SELF_CHECK(memcmp(read.data(), TestFileText.Ptr(), static_cast<size_t>(testFileBytes)) == 0);
    }
    TempFile::Delete(t);
    SELF_CHECK(!exists(t) && exists(s1));
    FileSystem::Move(t, s1);
    SELF_CHECK(exists(t) && !exists(s1));
    FileSystem::Move(s1, t);
    SELF_CHECK(exists(s1) && !exists(t));
    const CUnicodeString s2 =
        FileSystem::MergePath(root, L"Dir1/Dir2/Dir3/Cyrillic and once more/SomeTempFile2.name");
    SELF_CHECK(FileSystem::IsVirtualObject(s2));
    FileSystem::Move(s2, s1);
    SELF_CHECK(exists(s2) && !exists(s1));
    FileSystem::Move(s1, s2);
    SELF_CHECK(exists(s1) && !exists(s2));
    FileSystem::RemoveIgnoreErrors(s1);

    // Which files can be mapped.
    {
        PObj::CTemporaryFileName w(L"tmp");
        CFile wFile;
        SELF_CHECK(wFile.Open(w.Name(), 0x1021));
        SELF_CHECK(exists(w.Name()));
        const wchar_t data[] = L"This is a test file data string";
        wFile.Write(data, 124);
        SELF_CHECK(wFile.GetLength() == 124);
        wFile.Close();

        PObj::CTemporaryFileName v1(root, L"tmp");
        SELF_CHECK(FileSystem::IsVirtualObject(v1.Name()));
        FileSystem::Copy(v1.Name(), w.Name());
        CFile v1File;
        SELF_CHECK(v1File.Open(v1.Name(), 0x20));
        SELF_CHECK(v1File.CanBeMapped());
        SELF_CHECK(v1File.GetLength() == 124);
        v1File.Close();

        SELF_CHECK(wFile.Open(w.Name(), 0x1021, 0x80, 128, nullptr));
        const unsigned value = 0xDEADFACE;
        static_cast<CBaseFile&>(wFile).Write(&value, 4);
        SELF_CHECK(wFile.CanBeMapped());
        wFile.Close();
        FileSystem::Copy(w.Name(), v1.Name());
        SELF_CHECK(wFile.Open(w.Name(), 0x20));
        SELF_CHECK(wFile.GetLength() == 124);
        wFile.Close();

        PObj::CTemporaryFileName v2(root, L"tmp");
        SELF_CHECK(FileSystem::IsVirtualObject(v2.Name()));
        FileSystem::RemoveIgnoreErrors(v2.Name());  // made empty by its name; the move takes its place
        FileSystem::Move(v2.Name(), v1.Name());
        SELF_CHECK(!exists(v1.Name()));
        CFile v2File(v2.Name(), 0x20);
        SELF_CHECK(v2File.CanBeMapped());
        v2File.Close();
        FileSystem::Remove(v2.Name());
        SELF_CHECK(!exists(v2.Name()));
    }

    testFilesCopying(100);
    AddProgressMessage(L"\tTesting long files copying");
    testFilesCopying(10000000);
    FileSystem::DelTree(FileSystem::MergePath(root, L"Dir1"), false);

    AddProgressMessage(L"\tTesting long files viewing");
    testLongFiles(131072, 104857600);
    AddProgressMessage(L"\t\t0");
    testLongFiles(1082368, 5120);
    AddProgressMessage(L"\t\t1");
    testLongFiles(1089, 1115136);
    AddProgressMessage(L"\t\t2");
    testLongFiles(10284032, 314572800);
    AddProgressMessage(L"\t\t3");
    testSingleBufferFiles(131072, 104857600);
    AddProgressMessage(L"\t\t4");
    testSingleBufferFiles(10284032, 104857600);
    AddProgressMessage(L"\t\t5");
    testSingleBufferFiles(100, 1097);
    AddProgressMessage(L"\t\t6");
    testSingleBufferFiles(1097, 100);

    // One writer that lets nobody in; then several readers with positions of their own.
    const CUnicodeString sf = FileSystem::MergePath(root, L"SharedForReadingFile.name");
    {
        CFile z(sf, 0x1011);
        z.Write(PObj::Utf16LEFileTag, 2);
        z.Write(TestFileText.Ptr(), testFileBytes);
        SELF_CHECK(z.GetLength() == 318 && z.GetPosition() == 318);
        z.Seek(-5, CBaseFile::current);
        SELF_CHECK(z.GetPosition() == 313);
        z.Seek(0, CBaseFile::begin);
        SELF_CHECK(z.GetPosition() == 0);
        z.Seek(2 - 79, CBaseFile::end);
        SELF_CHECK(z.GetPosition() == 241);
        expectSharingConflict([&sf] { CFile reader(sf, 0x20); }, __LINE__, false);
        z.Close();
    }
    try {
        CFile reader(sf, 0x20);
    } catch (PObj::CFileException* e) {
        e->Delete();
        SELF_CHECK(false);
    }
    {
        CFile a(sf, 0x20);
        CFile b(sf, 0x20);
        a.Seek(79, CBaseFile::begin);
        SELF_CHECK(b.GetPosition() == 0);
        b.Seek(5 - 79, CBaseFile::end);
        SELF_CHECK(a.GetPosition() == 79);
        CBaseFile& base = a;
        base.Seek(0, CBaseFile::begin);
        unsigned short mark = 0;
        a.Read(&mark, 2);
        SELF_CHECK(mark == 0xFEFF);
        std::vector<unsigned char> rest(276);
        a.Read(rest.data(), 276);
        b.Close();
        try {
            a.Write(rest.data(), 79);
            SELF_CHECK(false);  // a reader wrote
        } catch (PObj::CFileException* e) {
            SELF_CHECK(e->OsError() == 32);
            e->Delete();
        }
        a.Close();
    }
    SELF_CHECK(FileSystem::RemoveIgnoreErrors(sf));

    // The temporary-file self-check with its temporary folder in the virtual file system.
    SetProgressText(L"Testing temporary files in virtual file system...");
    const CUnicodeString kept = TempFile::GetTemporaryDir();
    const CUnicodeString newTemp = FileSystem::MergePath(root, L"New temp dir");
    FileSystem::MakeDir(newTemp);
    TempFile::SetTemporaryDir(newTemp);
    try {
        testTempFile();
    } catch (...) {
        TempFile::SetTemporaryDir(kept);
        throw;
    }
    TempFile::SetTemporaryDir(kept);
    FileSystem::DelTree(newTemp, false);

    CArray<CFileStatus> left;
    FileSystem::GetFilesInDirEx(root, left, L"*", 4, nullptr);
    SELF_CHECK(left.Size() == 0);
    FileSystem::GetFilesInDirEx(root, left, L"*",
                                FileSystem::GFD_Files | FileSystem::GFD_Folders | FileSystem::GFD_Recursive |
                                    FileSystem::GFD_Hidden,
                                nullptr);
    SELF_CHECK(left.Size() == 0);
}
