// Moving, renaming and copying files and folder trees, folder tests, path forms and file mappings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "PObj/Archive.h"
#include "PObj/FileMapping.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/ShellPortCalls.h"
#include "PObj/TempFile.h"

using PObj::CUnicodeString;
namespace FileSystem = PObj::FileSystem;

namespace {

// Runs the file system calls on real files and folders below a folder made for each test, and
// looks at the outcome with standard streams and stat calls. FileErrorOf turns a thrown file
// exception into a number, so refusals can be compared in one line. The last test builds names
// from the ids of an ended and a running process, because the cleanup it checks decides by whether
// the process in a name still lives.
std::string Utf8Name(const CUnicodeString& name)
{
    PObj::CString bytes = name.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

std::string Content(const CUnicodeString& name)
{
    std::ifstream in(Utf8Name(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const CUnicodeString& name, const std::string& bytes)
{
    std::ofstream(Utf8Name(name), std::ios::binary) << bytes;
}

// Returns 0 when the call throws nothing, otherwise the exception's error type. The code is read
// before Delete, since the exception may not be touched afterwards. Exceptions of other types pass
// through to the test.
template <typename TCall>
unsigned FileErrorOf(TCall call)
{
    try {
        call();
    } catch (PObj::CFileException* exception) {
        const unsigned code = static_cast<unsigned>(exception->ErrorType());
        exception->Delete();
        return code;
    }
    return 0;
}

// Each test gets its own folder, so names such as "file" or "a" can be used again without meeting
// leftovers.
class FileTrees : public testing::Test {
protected:
    void SetUp() override { folder = PObj::TempFile::NewDir(L"trees"); }
    void TearDown() override { PObj::TempFile::DeleteDir(folder); }
    CUnicodeString Name(const wchar_t* name) const { return folder + L"/" + name; }
    CUnicodeString folder;
};

TEST_F(FileTrees, ExistenceMaskCountsFoldersOtherModesOnlyFiles)
{
    Put(Name(L"file"), "x");
    EXPECT_TRUE(FileSystem::AccessFile(Name(L"file"), FileSystem::AccessExists));
    EXPECT_TRUE(FileSystem::AccessFile(folder, FileSystem::AccessExists));
    // Mode 0 asks for a file, so an existing folder gives false.
    EXPECT_FALSE(FileSystem::AccessFile(folder, 0));
    EXPECT_FALSE(FileSystem::AccessFile(Name(L"missing"), FileSystem::AccessExists));
}

// MakeDir makes every missing level with the folder's own bits; the folder itself must be new, so
// that a folder made by the caller is always the caller's.
TEST_F(FileTrees, MakeDirMakesEveryMissingLevel)
{
    FileSystem::MakeDir(Name(L"one/two/three"), 0700);
    for (const wchar_t* level : {L"one", L"one/two", L"one/two/three"}) {
        struct stat info {};
        // An assertion, not an expectation: if stat fails, info holds nothing worth checking.
        ASSERT_EQ(0, stat(Utf8Name(Name(level)).c_str(), &info)) << Utf8Name(Name(level));
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(0700u, info.st_mode & 0777u);
    }
    // The slash at the end is accepted and adds no further level.
    FileSystem::MakeDir(Name(L"one/two/other/"));
    EXPECT_TRUE(FileSystem::AccessDir(Name(L"one/two/other")));
    EXPECT_EQ(static_cast<unsigned>(ERROR_ALREADY_EXISTS), FileErrorOf([&] { FileSystem::MakeDir(Name(L"one/two/three")); }));
    // A plain file stands where a folder level is needed, so no folder can be made below it. The
    // exact code is left open; it just must not be 0.
    Put(Name(L"file"), "x");
    EXPECT_NE(0u, FileErrorOf([&] { FileSystem::MakeDir(Name(L"file/below")); }));
}

TEST_F(FileTrees, RenameAndMoveNeverReplaceAnExistingName)
{
    Put(Name(L"a"), "first");
    Put(Name(L"b"), "second");
    // Rename takes the source first and Move the destination first, so both calls try to put "a"
    // over "b". Both must be refused with "b" still holding "second".
    EXPECT_EQ(static_cast<unsigned>(ERROR_ALREADY_EXISTS), FileErrorOf([&] { FileSystem::Rename(Name(L"a"), Name(L"b")); }));
    EXPECT_EQ(static_cast<unsigned>(ERROR_ALREADY_EXISTS), FileErrorOf([&] { FileSystem::Move(Name(L"b"), Name(L"a")); }));
    EXPECT_EQ("second", Content(Name(L"b")));
    FileSystem::Move(Name(L"c"), Name(L"a"));  // destination first
    EXPECT_EQ("first", Content(Name(L"c")));
    EXPECT_FALSE(FileSystem::AccessFile(Name(L"a"), 0));
    FileSystem::Rename(Name(L"c"), Name(L"d"));  // source first
    EXPECT_EQ("first", Content(Name(L"d")));
}

TEST_F(FileTrees, TreesAreCopiedMovedAndMergedWithNestedFoldersMade)
{
    // Parents come before children: MakeDir makes missing levels itself but refuses a folder that
    // exists, so starting with "src/one/two" would make "src" fail.
    for (const wchar_t* level : {L"src", L"src/one", L"src/one/two"})
        FileSystem::MakeDir(Name(level));
    EXPECT_TRUE(FileSystem::IsEmptyDir(Name(L"src/one/two")));
    Put(Name(L"src/one/two/leaf"), "leaf");
    Put(Name(L"src/top"), "top");
    EXPECT_FALSE(FileSystem::IsEmptyDir(Name(L"src")));
    FileSystem::CopyTree(Name(L"src"), Name(L"copy/deeper"));  // missing parents are made
    EXPECT_EQ("leaf", Content(Name(L"copy/deeper/one/two/leaf")));
    EXPECT_EQ("top", Content(Name(L"src/top")));
    FileSystem::MakeDir(Name(L"target2"));
    Put(Name(L"target2/kept"), "kept");
    // The target exists, so the contents of "src" are added beside "kept" and "src" itself
    // disappears. In the next move the target is missing, and the tree simply takes the new name.
    FileSystem::MoveTree(Name(L"src"), Name(L"target2"));  // merged into an existing folder
    EXPECT_EQ("kept", Content(Name(L"target2/kept")));
    EXPECT_EQ("leaf", Content(Name(L"target2/one/two/leaf")));
    EXPECT_FALSE(FileSystem::AccessDir(Name(L"src")));
    FileSystem::MoveTree(Name(L"target2"), Name(L"renamed"));
    EXPECT_EQ("top", Content(Name(L"renamed/top")));
    EXPECT_NE(0u, FileErrorOf([&] { FileSystem::CopyTree(Name(L"none"), Name(L"x")); }));
}

TEST_F(FileTrees, PathFormsAndFreeSpace)
{
    CUnicodeString path(L"/tmp/pelmobj");
    FileSystem::AddExtIfNone(path, L".000");
    EXPECT_EQ(CUnicodeString(L"/tmp/pelmobj.000"), path);
    FileSystem::AddExtIfNone(path, L".111");
    EXPECT_EQ(CUnicodeString(L"/tmp/pelmobj.000"), path);
    // The current folder belongs to the whole process, so it is saved here and put back as soon as
    // the relative path has been resolved.
    const CUnicodeString previous = FileSystem::GetCurrentDir();
    FileSystem::ChangeDir(folder);
    // No folder "sub" is made here, so ".." has to be resolved from the text of the path alone.
    CUnicodeString relative(L"sub/../name.ext");
    FileSystem::MakeFullPath(relative);
    FileSystem::ChangeDir(previous);
    EXPECT_EQ(Name(L"name.ext"), relative);
    // The first row spells out the pair type, which the other braced rows then take. In the second
    // row each ".." cancels the "home" before it, and the extra slashes shrink to the root.
    for (const auto& row : {std::pair<const wchar_t*, const wchar_t*>{L"//", L"/"},
                            {L"/home/../home/..///", L"/"},
                            {L"/home/../home/.", L"/home"},
                            {L"/a//b/./c/", L"/a/b/c"}}) {
        CUnicodeString full(row.first);
        FileSystem::MakeFullPath(full);
        EXPECT_EQ(CUnicodeString(row.second), full) << Utf8Name(CUnicodeString(row.first));
    }
    // Neither the name nor its parents exist, yet the free space is still found.
    EXPECT_GT(FileSystem::GetDiskFree(Name(L"not/there/yet")), 0);
}

TEST_F(FileTrees, MappingViewsShareTheFilesBytes)
{
    const CUnicodeString name = Name(L"mapped");
    PObj::CFileMapping writer(name, PObj::CMapping::readWrite, 8192);
    EXPECT_NE(nullptr, writer.GetMappingHandle());
    // This view starts at 4097 and the other at 4096, so view[0] is other[1] and view[2] is
    // other[3]. The reader opened below sees the same "c" at 4097 + 2 = 4099.
    char* view = static_cast<char*>(writer.GetWriteView(4097, 3));  // an offset inside a page
    const char* other = static_cast<const char*>(writer.GetReadView(4096, 8));
    view[0] = 'a';
    view[2] = 'c';
    EXPECT_EQ('a', other[1]);
    EXPECT_EQ('c', other[3]);
    writer.CloseView(view);
    writer.Flush();
    // Size 0 takes the size of the existing file, here the 8192 bytes the writer gave it.
    PObj::CFileMapping reader(name, PObj::CMapping::readOnly, 0);
    EXPECT_EQ(8192, reader.GetSize());
    EXPECT_EQ('c', static_cast<const char*>(reader.GetReadView())[4099]);
    writer.Close();
    EXPECT_EQ(nullptr, writer.GetMappingHandle());
    EXPECT_EQ(8192, static_cast<long long>(Content(name).size()));
    EXPECT_NE(0u, FileErrorOf([&] { PObj::CFileMapping missing(Name(L"missing"), PObj::CMapping::readOnly, 0); }));
}

}  // namespace

namespace {

// The id of a process that has ended (a child that exited and was waited for).
int EndedProcess()
{
    // The child leaves through _exit, so it runs none of the test program's exit handlers. The
    // wait matters too: until it is done, the id still belongs to a zombie process.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<int>(child);
}

// What killed saves and exports of ended processes left goes; what a running process (the test's
// parent) has under way, other names, links and the document a save set aside stay or come back.
TEST_F(FileTrees, LeftTemporariesOfEndedProcessesGoAndNothingElse)
{
    const std::string dead = std::to_string(EndedProcess()), live = std::to_string(getppid());
    const std::string root = Utf8Name(folder) + "/";
    auto file = [&](const std::string& name) { std::ofstream(root + name) << "x"; };
    // Makes a folder with a file two levels down, so removing it takes more than deleting an empty
    // folder. The 6 in the length is that of "/inner".
    auto dir = [&](const std::string& name) {
        FileSystem::MakeDir(CUnicodeString((root + name + "/inner").c_str(), static_cast<int>(root.size() + name.size() + 6),
                                           PObj::CP_UTF8));
        std::ofstream(root + name + "/inner/engine.xml") << "x";
    };
    // Each row gives a label for the failure message, a name, whether it is made as a folder, and
    // whether it must survive. A row that stays differs from a removable one in one point, such as
    // a living process, a longer ending, or a file where a folder is expected.
    const struct {
        const char* what;
        std::string name;
        bool folder, stays;
    } cases[] = {
        {"an export's sibling", "book.pdf.part-" + dead + "-1", false, false},
        {"a PDF's draft", "book.pdf.part-" + dead + "-1.draft", false, false},
        {"a PDF's images", "book.pdf.part-" + dead + "-2.images", false, false},
        {"another name's sibling", "notes.txt.part-" + dead + "-7", false, false},
        {"a save's copy", ".Doc.part-" + dead, true, false},
        {"a save's copy whose document stands", ".Doc.part-" + dead + ".old", true, false},
        {"a running process's sibling", "book.pdf.part-" + live + "-1", false, true},
        {"a running process's copy", ".Doc.part-" + live, true, true},
        {"the document", "Doc", true, true},
        {"no process id", "book.pdf.part-x-1", false, true},
        {"a longer suffix", "book.pdf.part-" + dead + "-1.txt", false, true},
        {"a folder of an export's name", "book.pdf.part-" + dead + "-3", true, true},
        {"a file of a copy's name", ".Memo.part-" + dead, false, true},
        {"without its dot", "Doc.part-" + dead, true, true},
    };
    // The whole set is made before the single cleanup call, so the names are judged side by side.
    // This matters for ".Doc.part-<id>.old", which goes because "Doc" is there, while
    // ".Lost.part-<id>.old" has no "Lost" beside it and is renamed back.
    for (const auto& c : cases)
        c.folder ? dir(c.name) : file(c.name);
    // The link has a name that would be removed if it were a file. Its target does not exist, so
    // the check below needs lstat, which looks at the link itself.
    ASSERT_EQ(0, symlink("book.pdf", (root + "link.pdf.part-" + dead + "-1").c_str()));
    // Set aside by a save that ended before its copy took the name: it comes back.
    dir(".Lost.part-" + dead + ".old");

    FileSystem::RemoveLeftTemporaries(folder);
    for (const auto& c : cases) {
        struct stat info;
        EXPECT_EQ(c.stays, lstat((root + c.name).c_str(), &info) == 0) << c.what;
    }
    struct stat info;
    EXPECT_EQ(0, lstat((root + "link.pdf.part-" + dead + "-1").c_str(), &info)) << "a link stays";
    // Reaching the inner file shows that the folder came back with its contents, not just its
    // name.
    EXPECT_EQ(0, lstat((root + "Lost/inner/engine.xml").c_str(), &info)) << "the document set aside is back";
    EXPECT_NE(0, lstat((root + ".Lost.part-" + dead + ".old").c_str(), &info));
}

}  // namespace
