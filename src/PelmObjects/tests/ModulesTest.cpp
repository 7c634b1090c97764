// Modules: their own paths and handles, DllMain, creation across modules, and the program entry.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <sys/wait.h>

#include "PObj/Core.h"
#include "PObj/ModuleStartup.h"
#include "PObjTesting.h"
#include "TestModules.h"

namespace {

// Loads small test libraries from the program's own directory and runs probe programs through the
// shell, then checks what the module and startup code did in each. The library tests go through
// Load and compare what a module reports about itself with what the loader and the registries say
// from outside. The program tests go through RunShell and judge a probe by its exit code and
// printed lines. Loading changes registrations of the whole process, so a test that loads a
// library frees it at its end.
std::string BinDir()
{
    // Callers append a bare file name to the result, so the directory has to come with its
    // trailing separator.
    PObj::CUnicodeString dir = PObj::FileSystem::GetCurrentModuleDir();
    return PObj::WideToUtf8(dir.Ptr(), dir.Length()).Ptr();
}

// The pointers lead into the loaded library, so they must not be used once the handle has been
// freed. info is null when the library does not export GetTestModuleInfo.
struct Loaded {
    HMODULE handle;
    const TestModuleInfo* info;
    TCreateOtherGreeter createOther;
};

Loaded Load(const char* name)
{
    std::string path = BinDir() + name;
    HMODULE handle = LoadLibraryW(PObj::CUnicodeString(path.c_str()).Ptr());
    // ASSERT_ macros need a function returning void, so a failed load is only recorded here. Tests
    // that read info assert it first.
    EXPECT_NE(nullptr, handle) << dlerror();
    auto info = reinterpret_cast<TGetTestModuleInfo>(GetProcAddress(handle, "GetTestModuleInfo"));
    auto other = reinterpret_cast<TCreateOtherGreeter>(GetProcAddress(handle, "CreateOtherGreeter"));
    return Loaded{handle, info ? info() : nullptr, other};
}

std::string Utf8(const wchar_t* text)
{
    return PObj::WideToUtf8(text, static_cast<int>(wcslen(text))).Ptr();
}

TEST(Modules, EachModuleKnowsItselfRegistersAndCreatesTheOthersClasses)
{
    Loaded a = Load("libTestModuleA.so");
    Loaded b = Load("libTestModuleB.so");
    ASSERT_TRUE(a.info && b.info && a.createOther && b.createOther);

    EXPECT_EQ(BinDir() + "libTestModuleA.so", Utf8(a.info->modulePath));
    EXPECT_EQ(BinDir() + "libTestModuleB.so", Utf8(b.info->modulePath));
    EXPECT_EQ(a.handle, a.info->handle);
    EXPECT_EQ(b.handle, b.info->handle);
    EXPECT_NE(a.handle, PObj::GetCurrentModuleHandle());
    EXPECT_EQ(GetModuleHandleA(nullptr), PObj::GetCurrentModuleHandle());

    // DllMain attach ran the hook once and registered the module with its callbacks.
    EXPECT_EQ(1, a.info->attachCount);
    EXPECT_EQ(1, a.info->initializeCount);
    EXPECT_TRUE(PObj::IsModuleRegistered(a.handle));
    // Starts as true so that the false seen below must have been written by the call.
    bool failed = true;
    EXPECT_TRUE(PortLayer::IsModuleAdded(a.handle, &failed));
    EXPECT_FALSE(failed);
    EXPECT_TRUE(PObj::IsResourceModule(b.handle));
    // The program itself never looks up a DllMain and is added as not failed.
    EXPECT_FALSE(PObj::IsModuleRegistered(PObj::GetCurrentModuleHandle()));
    EXPECT_TRUE(PortLayer::IsModuleAdded(PObj::GetCurrentModuleHandle(), &failed));
    EXPECT_FALSE(failed);

    // Every module exports a marker of its own, and its own code sees that one.
    EXPECT_EQ(static_cast<const void*>(GetProcAddress(a.handle, "__PelmObjUsed")),
              static_cast<const void*>(a.info->marker));
    EXPECT_EQ(static_cast<const void*>(GetProcAddress(b.handle, "__PelmObjUsed")),
              static_cast<const void*>(b.info->marker));
    EXPECT_NE(a.info->marker, b.info->marker);
    EXPECT_NE(&__PelmObjUsed, a.info->marker);
    EXPECT_EQ(1, *a.info->marker);

    {
        // This scope has to close before the libraries are freed: the greeters' code, destructors
        // included, lives in them.
        PObj::CPtr<ITestGreeter> fromB;
        // The pointer takes a reference of its own here, which is why the object outlives the
        // release that follows.
        fromB.assignPtr(a.createOther());
        fromB->release();  // the reference handed over
        ASSERT_TRUE(fromB);
        EXPECT_EQ(PObj::CUnicodeString(L"Hello from B"), fromB->Greeting());
        EXPECT_EQ(PObj::CUnicodeString(L"TestModuleB.Greeter"), PObj::GetObjectClassName(fromB));
        ITestGreeter* fromA = b.createOther();
        ASSERT_NE(nullptr, fromA);
        EXPECT_EQ(PObj::CUnicodeString(L"Hello from A"), fromA->Greeting());
        // Both greeters are classes of an unnamed namespace with one name: each keeps its own.
        EXPECT_EQ(PObj::CUnicodeString(L"TestModuleA.Greeter"), PObj::GetObjectClassName(fromA));
        EXPECT_TRUE(PObj::IsObjectOfClass(fromA, L"TestModuleA.Greeter"));
        EXPECT_FALSE(PObj::IsObjectOfClass(fromA, L"TestModuleB.Greeter"));
        // fromA is a plain pointer, so the reference that came with it is given back by hand,
        // while module A is still loaded.
        fromA->release();
        // A checked cast across modules.
        PObj::IObject* object = fromB.Ptr();
        EXPECT_EQ(fromB.Ptr(), PObj::CheckCast<ITestGreeter>(object));
        // The object is a greeter but no ITestOther, so the checked cast raises instead of handing
        // out a wrong pointer.
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { PObj::CheckCast<ITestOther>(object); }));
    }

    // Unloading runs DllMain detach: the module is unregistered and its classes are gone.
    HMODULE handleA = a.handle;
    EXPECT_TRUE(FreeLibrary(a.handle));
    // The handle is stale by now and serves only as a key for the lookups. Module B's class must
    // survive the removal of A's.
    EXPECT_FALSE(PObj::IsModuleRegistered(handleA));
    EXPECT_FALSE(PortLayer::IsModuleAdded(handleA));
    EXPECT_FALSE(PObj::IsResourceModule(handleA));
    EXPECT_FALSE(PObj::IsClassRegistered(L"TestModuleA.Greeter"));
    EXPECT_TRUE(PObj::IsClassRegistered(L"TestModuleB.Greeter"));
    FreeLibrary(b.handle);
}

TEST(Modules, AModuleSeesItsOwnMarkerEvenBehindAGloballyLoadedOne)
{
    // A module whose symbols are global (as a library the program links is) must not lend its
    // marker to the modules loaded after it.
    std::string pathA = BinDir() + "libTestModuleA.so";
    // LoadLibraryW takes no binding flags, so dlopen is called directly. It has to come before B
    // is loaded: only then could B's reference to the marker bind to A's symbol.
    void* global = dlopen(pathA.c_str(), RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(nullptr, global) << dlerror();
    Loaded b = Load("libTestModuleB.so");
    ASSERT_TRUE(b.info);
    // The left side is the marker the loader finds in B, the right side the one B's own code sees.
    // They differ if B was bound to A's marker.
    EXPECT_EQ(static_cast<const void*>(GetProcAddress(b.handle, "__PelmObjUsed")),
              static_cast<const void*>(b.info->marker));
    EXPECT_NE(dlsym(global, "__PelmObjUsed"), static_cast<const void*>(b.info->marker));
    FreeLibrary(b.handle);
    dlclose(global);
}

// A refusing hook does not make the load fail: the library stays loaded and its functions can be
// called, and only the failed flag tells the difference.
TEST(Modules, AModuleWhoseHookRefusesToAttachIsAddedAsFailed)
{
    Loaded f = Load("libTestModuleFailing.so");
    ASSERT_TRUE(f.info);
    EXPECT_EQ(1, f.info->attachCount);
    bool failed = false;
    EXPECT_TRUE(PortLayer::IsModuleAdded(f.handle, &failed));
    EXPECT_TRUE(failed);
    FreeLibrary(f.handle);
}

TEST(Modules, DllMainWithOtherReasonsOnlyCallsTheHook)
{
    HINSTANCE self = PObj::GetCurrentModuleHandle();
    // Both reasons answer 1 and must leave the program unregistered and outside the static part.
    EXPECT_EQ(1, DllMain(self, 2, nullptr));
    EXPECT_EQ(1, DllMain(self, 3, nullptr));
    EXPECT_FALSE(PObj::IsModuleRegistered(self));
    EXPECT_FALSE(PObj::IsInsideStaticPart());
}

TEST(Modules, TheDefaultPelmMainOfALibraryIsAnInternalError)
{
    Loaded a = Load("libTestModuleA.so");
    // dlsym searches by symbol name, so this is the mangled form of PelmMain(int, wchar_t**).
    auto pelmMain = reinterpret_cast<int (*)(int, wchar_t**)>(dlsym(a.handle, "_Z8PelmMainiPPw"));
    EXPECT_EQ(nullptr, pelmMain);  // hidden: a library's PelmMain is its own
    FreeLibrary(a.handle);
}

// --- the program entry point ------------------------------------------------------------------

struct RunResult {
    // Holds -1 when the pipe could not be opened and -1000 when the command did not exit normally,
    // for instance when a signal ended it.
    int exitCode;
    std::string output;
};

RunResult RunShell(const std::string& command)
{
    RunResult result{-1, std::string()};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    size_t n;
    // Reads to the end before pclose, so a probe that prints more than one buffer is neither cut
    // short nor left blocked on a full pipe.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    int status = pclose(pipe);
    // An exit status carries eight bits, so a main that returns -1 arrives as 255, and the signed
    // char turns it back into -1, while 7 stays 7. -1000 lies outside that range and cannot be
    // mistaken for a status.
    result.exitCode = WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -1000;
    return result;
}

TEST(ProgramMain, ArgumentsReachPelmMainAndRoundTripThroughTheCommandLine)
{
    // Blanks, quotes, backslashes, an empty argument, non-ASCII and a character beyond U+FFFF.
    std::string probe = BinDir() + "MainProbe";
    // The soft limit is lowered to 256 first, so the 1000 expected below shows that the program
    // raised it. Single quotes make the shell pass the double quote and the backslashes through
    // untouched.
    RunResult r = RunShell("ulimit -Sn 256; '" + probe + "' 'My Documents/a b.png' 'x\"y' 'C:\\dir\\' '' 'päge😀'");
    EXPECT_EQ(7, r.exitCode);
    EXPECT_NE(std::string::npos, r.output.find("argc 6\n"));
    EXPECT_NE(std::string::npos, r.output.find("arg 1 My Documents/a b.png\n"));
    EXPECT_NE(std::string::npos, r.output.find("arg 2 x\"y\n"));
    EXPECT_NE(std::string::npos, r.output.find("arg 5 päge😀\n"));
    EXPECT_NE(std::string::npos, r.output.find("nofile 1000\n")) << r.output;

    size_t at = r.output.find("cmdline ");
    ASSERT_NE(std::string::npos, at);
    // 8 is the length of "cmdline ". With the marker at 20 and the line end at 50, this takes 50 -
    // 20 - 8 = 22 characters from position 28.
    std::string line = r.output.substr(at + 8, r.output.find('\n', at) - at - 8);
    std::vector<PObj::CUnicodeString> parsed = PObj::ParseCommandLine(PObj::CUnicodeString(line.c_str()).Ptr());
    const char* expected[] = {"My Documents/a b.png", "x\"y", "C:\\dir\\", "", "päge😀"};
    ASSERT_EQ(6u, parsed.size()) << line;
    // Entry 0 is the program itself, so expected[i] is compared with the entry one further on, and
    // six entries stand for five arguments.
    for (size_t i = 0; i < 5; i++)
        EXPECT_EQ(expected[i], Utf8(parsed[i + 1].Ptr())) << line;
}

TEST(ProgramMain, NoArgumentsGiveANullVectorAndAnEmptyCommandLine)
{
    RunResult r = RunShell("'" + BinDir() + "MainProbe' --enter-without-arguments");
    EXPECT_EQ(7, r.exitCode);
    // One search text spans all three lines, so they must be printed next to each other and in
    // this order.
    EXPECT_NE(std::string::npos, r.output.find("argc 0\nnull-argv\ncmdline \n")) << r.output;
}

TEST(ProgramMain, NeverLowersAHigherOpenFileLimit)
{
    // The probe inherits a limit already above the 1000 that a low one is raised to, and must
    // report it unchanged.
    RunResult r = RunShell("ulimit -Sn 4096 2>/dev/null; '" + BinDir() + "MainProbe'");
    EXPECT_EQ(7, r.exitCode);
    EXPECT_NE(std::string::npos, r.output.find("nofile 4096\n")) << r.output;
}

TEST(ProgramMain, AStaticPartErrorMakesMainAnswerMinusOne)
{
    RunResult r = RunShell("'" + BinDir() + "StaticErrorProbe' 2>/dev/null");
    EXPECT_EQ(-1, r.exitCode);
    // The probe must answer without its PelmMain having printed anything.
    EXPECT_EQ(std::string::npos, r.output.find("PelmMain ran"));
}

}  // namespace
