// Folder trees copied with progress, files listed by extension, slashes, folder creation.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PObjTesting.h"
#include "Toolset/FileSystem/FileSystemEx.h"

namespace fs = std::filesystem;

namespace {

// Gives the library its wide strings from the UTF-8 paths the tests work with. The length is
// passed along, so the conversion does not have to look for a terminating null.
PObj::CUnicodeString Wide(const std::string& utf8)
{
    return PObj::Utf8ToWide(utf8.data(), static_cast<int>(utf8.size()));
}

// The size comes from the converted text, since one wide character can take several bytes: U+00E9
// takes two. The bytes are copied into the result before the local string is destroyed.
std::string Narrow(const PObj::CUnicodeString& text)
{
    PObj::CString utf8 = PObj::WideToUtf8(text.Ptr(), text.Length());
    return std::string(utf8.Ptr(), static_cast<size_t>(utf8.Length()));
}

// A fresh folder with a small tree:
//   src/a.txt  src/b.DOC  src/.hidden.txt  src/noext  src/sub/c.txt  src/sub/deeper/d.doc  src/empty/
class FolderTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the string must not be const and is read
        // only after the call.
        std::string pattern = (fs::temp_directory_path() / "fsex-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        src = root / "src";
        fs::create_directories(src / "sub" / "deeper");
        fs::create_directories(src / "empty");
        write(src / "a.txt", "alpha");
        // The capital extension, the hidden file, the file without an extension and the empty
        // folder are each relied on by the listing or copying tests. Changing the tree means
        // changing their expected lists.
        write(src / "b.DOC", "bravo");
        write(src / ".hidden.txt", "hidden");
        write(src / "noext", "none");
        write(src / "sub" / "c.txt", "charlie");
        write(src / "sub" / "deeper" / "d.doc", "delta");
    }
    void TearDown() override
    {
        std::error_code ignored;
        // One test takes away the rights on sub, and without them remove_all could not empty it.
        // The error code keeps a failure here from throwing out of TearDown.
        fs::permissions(src / "sub", fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }
    // Replaces what the file held. The temporary stream closes at the end of the statement, so the
    // text is on disk when the call returns; the folder must exist already.
    static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Relative paths of every file and folder below the folder, sorted.
    static std::vector<std::string> shape(const fs::path& folder)
    {
        std::vector<std::string> out;
        // The iterator gives entries in no particular order, so the list is sorted before it is
        // compared. Folders get a slash at the end, which tells an empty folder from a file of the
        // same name.
        for (const auto& e : fs::recursive_directory_iterator(folder))
            out.push_back(fs::relative(e.path(), folder).string() + (e.is_directory() ? "/" : ""));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Keeps the order of the listing and does not sort, so the tests that use it check the order
    // as well.
    std::vector<std::string> relative(const PObj::CArray<PObj::CUnicodeString>& paths) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < paths.Size(); i++)
            out.push_back(fs::relative(Narrow(paths[i]), src).string());
        return out;
    }

    fs::path root;
    fs::path src;
};

// Writes down the calls in the order they come and can end the copy after a given number of them.
// With the default stopAfter it never asks to stop.
class RecordingCopy : public FileSystemEx::ICopyTreeExCallback {
public:
    bool OnFileCopied(const PObj::CUnicodeString& source, const PObj::CUnicodeString& target) override
    {
        events.push_back("file " + fs::path(Narrow(source)).filename().string() + " -> " + Narrow(target));
        // The event is added first and then counted: with stopAfter = 1 the first call leaves one
        // event, 1 < 1 is false, and the copy is told to stop.
        return events.size() < stopAfter;
    }
    bool OnFolderCopied(const PObj::CUnicodeString& source, const PObj::CUnicodeString&) override
    {
        events.push_back("folder " + fs::path(Narrow(source)).filename().string());
        return events.size() < stopAfter;
    }
    std::vector<std::string> events;
    size_t stopAfter = SIZE_MAX;
};

TEST_F(FolderTree, CopyTreeExCopiesTheWholeTreeWithProgress)
{
    const fs::path target = root / "out" / "copy";  // missing, parent missing too
    RecordingCopy progress;
    EXPECT_TRUE(FileSystemEx::CopyTreeEx(Wide(src.string()), Wide(target.string()), &progress));
    EXPECT_EQ(shape(target), shape(src));
    EXPECT_EQ(read(target / "sub" / "deeper" / "d.doc"), "delta");

    const std::string t = target.string();
    // The entries of a folder come in name order, with files and folders mixed. A folder is
    // reported after its content, so deeper comes before sub and src is last. A change of the
    // walking order breaks this list.
    const std::vector<std::string> expected = {
        "file .hidden.txt -> " + t + "/.hidden.txt",
        "file a.txt -> " + t + "/a.txt",
        "file b.DOC -> " + t + "/b.DOC",
        "folder empty",
        "file noext -> " + t + "/noext",
        "file c.txt -> " + t + "/sub/c.txt",
        "file d.doc -> " + t + "/sub/deeper/d.doc",
        "folder deeper",
        "folder sub",
        "folder src",
    };
    EXPECT_EQ(progress.events, expected);

    // Without a callback the copy overwrites and succeeds.
    write(src / "a.txt", "changed");
    EXPECT_TRUE(FileSystemEx::CopyTreeEx(Wide(src.string()), Wide(target.string()), nullptr));
    EXPECT_EQ(read(target / "a.txt"), "changed");
}

TEST_F(FolderTree, CopyTreeExStopsWhenTheCallbackSaysSo)
{
    const fs::path target = root / "cancelled";
    RecordingCopy progress;
    progress.stopAfter = 1;
    EXPECT_FALSE(FileSystemEx::CopyTreeEx(Wide(src.string()), Wide(target.string()), &progress));
    EXPECT_EQ(progress.events.size(), 1u);
    // The file was already copied when the callback was asked, and stopping does not undo it.
    EXPECT_EQ(shape(target), std::vector<std::string>{".hidden.txt"});
}

TEST_F(FolderTree, CopyTreeExIntoItsOwnSubfolderEnds)
{
    // The target lies inside the tree being copied. The copy must leave its own output out, or it
    // would go on finding new folders; the last check makes sure that backup does not contain
    // itself.
    const fs::path target = src / "sub" / "backup";
    EXPECT_TRUE(FileSystemEx::CopyTreeEx(Wide(src.string()), Wide(target.string()), nullptr));
    EXPECT_TRUE(fs::exists(target / "sub" / "c.txt"));
    EXPECT_FALSE(fs::exists(target / "sub" / "backup"));
}

class RecordingListing : public FileSystemEx::IGetFilesInDirCallback {
public:
    explicit RecordingListing(const fs::path& base) : base(base) {}
    bool OnFileFound(const PObj::CUnicodeString& path, bool folderStart, bool taken) override
    {
        std::string rel = fs::relative(Narrow(path), base).string();
        // A folder start is labelled first, whatever taken says. Paths are relative to base, so
        // base itself appears as "start .".
        events.push_back((folderStart ? "start " : taken ? "taken " : "seen ") + rel);
        return events.size() < stopAfter;
    }
    fs::path base;
    std::vector<std::string> events;
    size_t stopAfter = SIZE_MAX;
};

TEST_F(FolderTree, GetFilesInDirListsByExtension)
{
    PObj::CArray<PObj::CUnicodeString> extensions;
    // Extensions are given without the dot and in either case: TXT finds a.txt and doc finds
    // b.DOC.
    extensions.Add(L"TXT");
    extensions.Add(L"doc");
    PObj::CArray<PObj::CUnicodeString> paths;
    // Left in the array on purpose: the listing must replace the content, not add to it. The same
    // array then serves all the cases below.
    paths.Add(L"stale");

    struct Case {
        bool hidden;
        bool recursive;
        std::vector<std::string> files;
    } cases[] = {
        {false, false, {"a.txt", "b.DOC"}},
        {true, false, {".hidden.txt", "a.txt", "b.DOC"}},
        {false, true, {"a.txt", "b.DOC", "sub/c.txt", "sub/deeper/d.doc"}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(FileSystemEx::GetFilesInDir(Wide(src.string()), -1, c.hidden, c.recursive, extensions, paths,
                                                nullptr));
        EXPECT_EQ(relative(paths), c.files) << c.hidden << c.recursive;
    }

    // An empty list of extensions selects nothing; it does not mean every file. The paths of the
    // last case must be gone too.
    PObj::CArray<PObj::CUnicodeString> none;
    EXPECT_TRUE(FileSystemEx::GetFilesInDir(Wide(src.string()), 1, true, true, none, paths, nullptr));
    EXPECT_EQ(paths.Size(), 0);
}

TEST_F(FolderTree, GetFilesInDirAsksTheCallbackByStep)
{
    PObj::CArray<PObj::CUnicodeString> extensions;
    extensions.Add(L"txt");
    PObj::CArray<PObj::CUnicodeString> paths;

    // With a step of 1 the callback hears of each file. The hidden file is reported as seen,
    // although it is not taken because hidden files are off. A folder's start comes before its
    // content.
    RecordingListing everyFile(src);
    EXPECT_TRUE(FileSystemEx::GetFilesInDir(Wide(src.string()), 1, false, true, extensions, paths, &everyFile));
    const std::vector<std::string> expected = {
        "start .", "seen .hidden.txt", "taken a.txt", "seen b.DOC", "start empty", "seen noext",
        "start sub", "taken sub/c.txt", "start sub/deeper", "seen sub/deeper/d.doc",
    };
    EXPECT_EQ(everyFile.events, expected);

    // With a step of -1 the files are left out and just the start of each folder is reported.
    RecordingListing foldersOnly(src);
    EXPECT_TRUE(FileSystemEx::GetFilesInDir(Wide(src.string()), -1, false, true, extensions, paths, &foldersOnly));
    EXPECT_EQ(foldersOnly.events,
              (std::vector<std::string>{"start .", "start empty", "start sub", "start sub/deeper"}));

    RecordingListing stopping(src);
    stopping.stopAfter = 2;
    // Stopping from the callback gives false. A step of 0 is refused with an internal error, even
    // when there is no callback.
    EXPECT_FALSE(FileSystemEx::GetFilesInDir(Wide(src.string()), 1, false, true, extensions, paths, &stopping));
    EXPECT_EQ(stopping.events.size(), 2u);

    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { FileSystemEx::GetFilesInDir(Wide(src.string()), 0, false, false, extensions, paths, nullptr); }));
}

TEST_F(FolderTree, GetFilesInDirEmptyAndUnreadableFolders)
{
    PObj::CArray<PObj::CUnicodeString> extensions;
    extensions.Add(L"txt");
    PObj::CArray<PObj::CUnicodeString> paths;
    // A folder without matching files is a success with an empty list.
    EXPECT_TRUE(FileSystemEx::GetFilesInDir(Wide((src / "empty").string()), 1, true, true, extensions, paths, nullptr));
    EXPECT_EQ(paths.Size(), 0);

    // The superuser can read the folder whatever its permission bits say, so the check would fail
    // there and is left out.
    if (geteuid() != 0) {
        // An unreadable sub-folder is shown as a warning and skipped.
        fs::permissions(src / "sub", fs::perms::owner_all, fs::perm_options::remove);
        EXPECT_TRUE(FileSystemEx::GetFilesInDir(Wide(src.string()), -1, false, true, extensions, paths, nullptr));
        // The files below sub are missing from the list, yet the call still returns true.
        EXPECT_EQ(relative(paths), std::vector<std::string>{"a.txt"});
    }

    bool thrown = false;
    try {
        FileSystemEx::GetFilesInDir(Wide((root / "missing").string()), -1, false, false, extensions, paths, nullptr);
    } catch (PObj::CFileException* e) {
        // Unlike an unreadable sub-folder, a missing starting folder ends the call with an
        // exception. Its error type is the system code itself, so another kind of file error
        // leaves thrown false.
        thrown = e->ErrorType() == static_cast<int>(ERROR_PATH_NOT_FOUND);
        e->Delete();
    }
    EXPECT_TRUE(thrown);
}

TEST_F(FolderTree, MakeDirIfNeededCreatesMissingFolders)
{
    // Neither x nor y exists, so the parent has to be created as well.
    const fs::path folder = root / "x" / "y";
    FileSystemEx::MakeDirIfNeeded(Wide(folder.string()));
    EXPECT_TRUE(fs::is_directory(folder));
    FileSystemEx::MakeDirIfNeeded(Wide(folder.string()));  // already there: nothing happens
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST(FileSystemEx, WinSlash2Unix)
{
    // A backslash stays when it is the last character or stands before a blank; others become
    // slashes. So "a\\b\\" turns into "a/b\\".
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"a\\b\\c", L"a/b/c"},
        {L"a\\b\\", L"a/b\\"},
        {L"a\\ b", L"a\\ b"},
        {L"", L""},
    };
    PObj::CArray<PObj::CUnicodeString> texts;
    for (const auto& c : cases) {
        PObj::CUnicodeString text = c.first;
        PObj::CUnicodeString shared = text;  // the conversion must not change other holders
        FileSystemEx::WinSlash2Unix(text);
        EXPECT_STREQ(text.Ptr(), c.second);
        EXPECT_STREQ(shared.Ptr(), c.first);
        texts.Add(c.first);
    }
    // The overload for arrays changes the elements in place.
    FileSystemEx::WinSlash2Unix(texts);
    EXPECT_STREQ(texts[0].Ptr(), L"a/b/c");
}

TEST(FileSystemEx, CmpNamesLogicalOrdersDigitRunsByValue)
{
    // A run of digits is compared as a number, so 2 comes before 10 and "scan 9 b" before "scan 10
    // a" whatever follows. Differences in case or leading zeros decide only between names that are
    // otherwise equal: "page007" comes before "page7" and "Abc" before "abc".
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        int sign;
    } cases[] = {
        {L"/in/page2.png", L"/in/page10.png", -1},
        {L"/in/Page2.png", L"/in/page10.png", -1},
        {L"page007", L"page7", -1},
        {L"page7", L"page7", 0},
        {L"a", L"B", -1},
        {L"Abc", L"abc", -1},
        {L"scan 9 b", L"scan 10 a", -1},
        {L"x1", L"x1a", -1},
        {L"", L"a", -1},
    };
    for (const auto& c : cases) {
        const PObj::CUnicodeString a = c.a, b = c.b;
        const int forward = FileSystemEx::CmpNamesLogical(&a, &b);
        const int backward = FileSystemEx::CmpNamesLogical(&b, &a);
        // Just the sign of the result has a meaning, so it is reduced to -1, 0 or 1. The reversed
        // call must give the opposite sign, without which a sort could not rely on the order.
        EXPECT_EQ((forward > 0) - (forward < 0), c.sign) << PObj::WideToUtf8(c.a, static_cast<int>(wcslen(c.a))).Ptr();
        EXPECT_EQ((backward > 0) - (backward < 0), -c.sign) << PObj::WideToUtf8(c.a, static_cast<int>(wcslen(c.a))).Ptr();
    }
}

TEST(FileSystemEx, ShowFileInExplorerIsNotProvided)
{
    PObjTesting::InternalErrorRecorder recorder;
    try {
        FileSystemEx::ShowFileInExplorer(L"/tmp");
    } catch (PObj::CInternalError* e) {
        e->Delete();
    }
    ASSERT_EQ(recorder.Count(), 1u);
    // This is the line in FileSystemEx.cpp where the error is raised. Adding or removing lines
    // above it there makes this check fail, and the number then has to follow.
    EXPECT_EQ(recorder.Entries()[0].line, 252);
    EXPECT_TRUE(recorder.RaisedIn("FileSystemEx.cpp"));
}

}  // namespace

namespace InvalidSymbolsTesting {

TEST(FileSystemEx, InvalidFileNameSymbolsAreTheReservedCharactersAndControls)
{
    const PObj::CUnicodeSet& symbols = FileSystemEx::InvalidFileNameSymbols;
    // The loop runs over a wstring and not over the literal, because the array of the literal
    // would also include the terminating null.
    for (wchar_t c : std::wstring(L"*?<>:\"|\\/"))
        EXPECT_TRUE(symbols.Has(c)) << static_cast<int>(c);
    for (wchar_t c = 1; c <= 0x1F; c++)
        EXPECT_TRUE(symbols.Has(c)) << static_cast<int>(c);
    // The set ends with the controls up to 0x1F: the character 0x7F is allowed, and so are letters
    // outside ASCII.
    for (wchar_t c : std::wstring(L"aZ0 .-_~[]{}()'`!@#$%^&+=,;\u00e9\u4e2d\x7f"))
        EXPECT_FALSE(symbols.Has(c)) << static_cast<int>(c);
    // HasOneOf looks through a whole name, so a single reserved character, such as the colon in
    // the next line, is enough.
    EXPECT_FALSE(symbols.HasOneOf(L"report-2024.txt"));
    EXPECT_TRUE(symbols.HasOneOf(L"a:b"));
}

}  // namespace InvalidSymbolsTesting
