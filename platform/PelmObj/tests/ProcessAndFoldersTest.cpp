// Processes started suspended, the "/key:value" command line and the application folders.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "PObj/ApplicationFolders.h"
#include "PObj/Archive.h"
#include "PObj/CommandLine.h"
#include "PObj/PortProcess.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"

namespace ProcessAndFoldersTests {

// Copies by length, so a zero character inside the text does not cut it short. The byte string is
// a named local and lives until the copy is made.
std::string Narrow(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

// Follows links and answers false for every failure of stat, not only for a missing file.
bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The handles in info mean something only when made is true, and then the caller has to close
// both.
struct CStarted {
    BOOL made;
    PROCESS_INFORMATION info;
};

CStarted StartSuspended(const std::string& commandLine)
{
    PObj::CUnicodeString line(commandLine.c_str(), PObj::CP_UTF8);
    // CreateProcessW may write to the command line, so it gets a buffer of its own.
    std::wstring text(line.Ptr(), static_cast<size_t>(line.Length()));
    CStarted started{};
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    started.made = CreateProcessW(nullptr, text.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                                  &startup, &started.info);
    return started;
}

// Closes the process handle, so it can be called once for each process; the thread handle stays
// with the caller. The code starts as STILL_ACTIVE, so a failed query cannot pass for the exit
// codes 0 or 127 expected below.
DWORD WaitExitCode(PROCESS_INFORMATION& info)
{
    EXPECT_EQ(PortLayer::WaitForProcess(info.hProcess, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info.hProcess, &code);
    PortLayer::CloseProcessHandle(info.hProcess);
    return code;
}

TEST(SuspendedProcess, RunsOnlyOnceResumedAndEndsUnrunWhenItsThreadHandleCloses)
{
    char pattern[] = "/tmp/suspended-XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string marker = folder + "/ran";

    CStarted resumed = StartSuspended("/bin/touch \"" + marker + "\"");
    ASSERT_TRUE(resumed.made);
    // A child that was not held back would have had time to make the marker. The wait with no
    // timeout then shows that it is still there and has not simply ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(Exists(marker));
    EXPECT_EQ(PortLayer::WaitForProcess(resumed.info.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // ResumeThread answers the suspend count from before the call: 1 for the held thread, then 0
    // once it runs.
    EXPECT_EQ(ResumeThread(resumed.info.hThread), 1u);
    EXPECT_EQ(ResumeThread(resumed.info.hThread), 0u);
    EXPECT_EQ(WaitExitCode(resumed.info), 0u);
    EXPECT_TRUE(Exists(marker));
    PortLayer::CloseProcessHandle(resumed.info.hThread);

    std::string other = folder + "/never";
    CStarted dropped = StartSuspended("/bin/touch \"" + other + "\"");
    ASSERT_TRUE(dropped.made);
    // Closing the thread handle gives up the only means to resume the process, so it ends with
    // code 127 and the program is never run.
    PortLayer::CloseProcessHandle(dropped.info.hThread);
    EXPECT_EQ(WaitExitCode(dropped.info), 127u);
    EXPECT_FALSE(Exists(other));

    // A missing program makes the start itself fail, although a suspended process would not run it
    // until later.
    EXPECT_FALSE(StartSuspended(folder + "/no-such-program").made);
    EXPECT_EQ(ResumeThread(nullptr), static_cast<DWORD>(-1));
    std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(system(command.c_str()), 0);
}

TEST(CommandLine, KeysAndValuesAreReadAsTheyWereWritten)
{
    // The flag hasValue is what GetKeyValue answers. It is true for a key standing alone too, with
    // an empty value, so that answer cannot tell "/x" from "/empty:".
    struct CCase {
        const wchar_t* line;
        const wchar_t* key;
        bool has;
        bool hasValue;
        const char* value;
    };
    // Keys match in any case, after a slash or one or two dashes, with a colon or an equals sign
    // before the value. "-5" is no key, and the first of two equal keys wins. Quotes may enclose
    // the whole argument or just the value, and a "/b:2" inside a quoted value stays part of that
    // value.
    for (CCase c : {CCase{L"prog /point:\"30273\" /x", L"point", true, true, "30273"},
                    CCase{L"prog /POINT:7", L"point", true, true, "7"},
                    CCase{L"prog /x", L"x", true, true, ""},
                    CCase{L"prog -Key1:-123", L"KEY1", true, true, "-123"},
                    CCase{L"prog --Key1=17.5", L"key1", true, true, "17.5"},
                    CCase{L"prog -5", L"5", false, false, ""},
                    CCase{L"prog My:third=Value", L"My", false, false, ""},
                    CCase{L"prog /a:1 /a:2", L"a", true, true, "1"},
                    CCase{L"prog \"/b:x y\"", L"b", true, true, "x y"},
                    CCase{L"prog /a:\"1 /b:2\"", L"b", false, false, ""},
                    CCase{L"prog plain", L"plain", false, false, ""},
                    CCase{L"prog /empty:", L"empty", true, true, ""}}) {
        PObj::CCommandLine line;
        line.Parse(c.line);
        EXPECT_EQ(line.HasKey(c.key), c.has) << Narrow(c.line);
        // A new string for each case, as a key that is not found is expected to leave it empty.
        PObj::CUnicodeString value;
        EXPECT_EQ(line.GetKeyValue(c.key, value), c.hasValue) << Narrow(c.line);
        EXPECT_EQ(Narrow(value), c.value) << Narrow(c.line);
    }
    for (const wchar_t* value : {L"plain", L"a b", L"q\"uote", L"back\\slash\\", L"\\\"mixed\\\\\"", L""}) {
        PObj::CCommandLine line;
        // MakeKeyValue begins its text with a space, so it is joined directly to "prog". The extra
        // key behind it is the guard: if a backslash at the end of a value escaped the closing
        // quote, "/next:1" would be swallowed and the count would not be 3.
        line.Parse((L"prog" + PObj::CCommandLine::MakeKeyValue(L"k", value) + L" /next:1").Ptr());
        PObj::CUnicodeString read;
        EXPECT_TRUE(line.GetKeyValue(L"k", read));
        EXPECT_EQ(Narrow(read), Narrow(value));
        EXPECT_TRUE(line.GetKeyValue(L"next", read));
        EXPECT_EQ(line.GetArgumentCount(), 3);
    }
    EXPECT_EQ(Narrow(PObj::CCommandLine::MakeKeyValue(L"point", L"30273")), " /point:\"30273\"");
}

TEST(CommandLine, RepeatedKeysPlainArgumentsAndResponseFilesInTheirPlace)
{
    const PObj::CUnicodeString folder = PObj::TempFile::NewDir(L"response");
    const PObj::CUnicodeString response = folder + L"/args.rsp";
    // The file's four arguments take the place of the one that names it. With prog, first,
    // "/KEY2:a", last and "/key2" that makes 9, and index 3 is the first from the file.
    PObj::CFile::WriteText(response, L"/Key2 -Key2:v \"C:\\My Documents\\x.ini\" --Key3");
    PObj::CCommandLine line;
    line.Parse((L"prog first /KEY2:a @\"" + response + L"\" last /key2").Ptr());
    EXPECT_EQ(line.ArgumentCount(), 9);
    EXPECT_EQ(Narrow(line.GetArgument(3)), "/Key2");
    PObj::CArray<PObj::CUnicodeString> values;
    // The values come in the order of the line, across the border of the response file: "a",
    // nothing, "v", nothing. A key without a value still takes a place in the list.
    ASSERT_TRUE(line.GetAllKeyValues(L"key2", values));
    ASSERT_EQ(values.Size(), 4);
    EXPECT_EQ(Narrow(values[0]), "a");
    EXPECT_TRUE(values[1].IsEmpty());
    EXPECT_EQ(Narrow(values[2]), "v");
    EXPECT_TRUE(values[3].IsEmpty());
    // Collects the arguments that are no keys: prog, first, the path from the file, and last. The
    // size is 4 again, so the array was refilled and not added to.
    ASSERT_TRUE(line.GetAllKeyValues(L"", values));
    ASSERT_EQ(values.Size(), 4);
    EXPECT_EQ(Narrow(values[0]), "prog");
    EXPECT_EQ(Narrow(values[2]), "C:\\My Documents\\x.ini");
    EXPECT_EQ(Narrow(values[3]), "last");
    EXPECT_TRUE(line.HasKey(L""));
    EXPECT_TRUE(line.HasKey(L"Key3"));
    EXPECT_FALSE(line.HasKeyValue(L"Key3"));  // a key standing alone
    EXPECT_TRUE(line.HasKeyValue(L"Key2"));   // its first occurrence, "/KEY2:a"
    EXPECT_FALSE(line.HasKeyValue(L"missing"));
    // A key that is not found also empties the array, which held four values before.
    EXPECT_FALSE(line.GetAllKeyValues(L"missing", values));
    EXPECT_EQ(values.Size(), 0);
    PObj::TempFile::DeleteDir(folder);

    bool raised = false;
    try {
        line.Parse(L"prog @/no/such/response/file");
    } catch (PObj::CFileException* e) {
        raised = true;
        e->Delete();
    }
    EXPECT_TRUE(raised);
}

TEST(ApplicationFolders, TheDataPathLiesBelowTheUserDataFolder)
{
    const char* saved = getenv("XDG_DATA_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer serves only to tell whether the variable was set.
    std::string previous = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/tmp/app-folders-test/data", 1);
    // The variable has no closing slash but the folder is given one, so names can be appended
    // directly.
    EXPECT_EQ(Narrow(PObj::FileSystem::GetSpecialFolder(PObj::FileSystem::SF_UserData, false)),
              "/tmp/app-folders-test/data/");
    EXPECT_EQ(Narrow(PObj::FileSystem::GetApplicationDataPath(0)), "/tmp/app-folders-test/data/Pelmark/");
    PObj::CUnicodeString relative = PObj::FileSystem::RelativePath(
        PObj::FileSystem::GetSpecialFolder(2, false), PObj::FileSystem::GetApplicationDataPath(0));
    EXPECT_EQ(Narrow(relative), "Pelmark/");
    // The setting lasts beyond this call, so it is put back to the name checked above before the
    // test ends.
    PObj::FileSystem::SetRelativeApplicationDataPath(L"Other/Place");
    EXPECT_EQ(Narrow(PObj::FileSystem::GetApplicationDataPath(0)), "/tmp/app-folders-test/data/Other/Place/");
    // The path climbs above its start: one step down, two up. It is refused, and the next check
    // shows that the earlier setting was kept.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { PObj::FileSystem::SetRelativeApplicationDataPath(L"a/../../x"); }));
    EXPECT_EQ(Narrow(PObj::FileSystem::GetRelativeApplicationDataPath()), "Other/Place");
    PObj::FileSystem::SetRelativeApplicationDataPath(L"Pelmark");
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { PObj::FileSystem::GetSpecialFolder(9, false); }));
    // With nothing in common the target comes back as it is, and the same folder gives a dot. From
    // "/a//b/c" to "/a" is two steps up, as doubled slashes count as one. A closing slash on the
    // target is kept, as in "c/".
    EXPECT_EQ(Narrow(PObj::FileSystem::RelativePath(L"/a/b", L"/c/d")), "/c/d");
    EXPECT_EQ(Narrow(PObj::FileSystem::RelativePath(L"/a/b/", L"/a/b")), ".");
    EXPECT_EQ(Narrow(PObj::FileSystem::RelativePath(L"/a//b/c", L"/a")), "../..");
    EXPECT_EQ(Narrow(PObj::FileSystem::RelativePath(L"//a/b", L"/a//b/c/")), "c/");
    // A variable that was not set before is removed, since an empty one would not be the same
    // state.
    if (saved)
        setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

}  // namespace ProcessAndFoldersTests
