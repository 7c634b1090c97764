// Settings bound to the user defaults: defaults stored at start-up, changes written by anyone reach
// the setting, colour texts, and values that survive a restart of the process.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <thread>

#include "Cocoa/NSClock.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSUserDefaults.h"
#include "MiscTesting.h"
#include "Wemu/Gdi.h"
#include "Wemu/SyncSetupColor.h"

extern char** environ;

namespace {

class SettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", folder.path.c_str(), 1);
        NSUserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override
    {
        unsetenv("XDG_CONFIG_HOME");
        NSUserDefaults::resetStandardUserDefaults();
    }
    static NSUserDefaults* Defaults() { return NSUserDefaults::standardUserDefaults(); }
    static NSRef<NSObject> Stored(const char* key) { return Defaults()->objectForKey(NSStr(key)); }

    // Runs the child program with one argument (no shell); answers what it printed.
    std::string Child(const char* command)
    {
        const PObj::CUnicodeString dir = PObj::FileSystem::GetCurrentModuleDir();
        const std::string program = std::string(PObj::WideToUtf8(dir.Ptr(), dir.Length()).Ptr()) + "WemuSettingsChild";
        int out[2];
        if (pipe(out) != 0)
            return "(no pipe)";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(command), nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string output;
        char chunk[256];
        ssize_t n;
        while (spawned == 0 && (n = read(out[0], chunk, sizeof chunk)) > 0)
            output.append(chunk, static_cast<size_t>(n));
        close(out[0]);
        int status = -1;
        if (spawned == 0)
            waitpid(pid, &status, 0);
        EXPECT_TRUE(spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        return output;
    }

    MiscTesting::TempFolder folder;
};

struct CallbackLog {
    std::vector<std::wstring> names;
    PObj::CSetupBaseAutoSync::TCallback Function()
    {
        return [this](const PObj::CUnicodeString& name) { names.push_back(name.Ptr()); };
    }
};

TEST_F(SettingsTest, MissingColourStoresItsDefaultAsANumber)
{
    PObj::CSyncSetupColor paper(L"Shell\\Options\\Colors", L"Paper", 0x800000);
    NSRef<NSNumber> stored = NSDynamicCast<NSNumber>(Stored("Paper"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(0x800000, stored->intValue());
    EXPECT_EQ(0x800000, paper.Get());
    EXPECT_STREQ(L"R=0, G=0, B=128", paper.GetDefaultString().Ptr());

    // A stored value that differs from the default is kept.
    Defaults()->setObject(NSNumber::numberWithInt(0x00FF00), NSStr("Ink"));
    PObj::CSyncSetupColor ink(L"Colors", L"Ink", 0x800000);
    EXPECT_EQ(0x00FF00, ink.Get());
}

TEST_F(SettingsTest, WritesFromOutsideReachTheSetting)
{
    PObj::CSyncSetupColor paper(L"Colors", L"Paper", 0x800000);
    int color = 0;
    CallbackLog log;
    paper.AttachVar(&color);
    paper.SetCallback(log.Function());
    log.names.clear();

    // Through the user defaults, and through the shared controller as a bound control writes.
    Defaults()->setObject(NSNumber::numberWithInt(0x0000FF), NSStr("Paper"));
    EXPECT_EQ(0x0000FF, color);
    EXPECT_EQ(std::vector<std::wstring>{L"Paper"}, log.names);
    NSUserDefaultsController::sharedUserDefaultsController()->values()->setValueForKey(
        NSNumber::numberWithInt(0x010203), NSStr("Paper"));
    EXPECT_EQ(0x010203, color);
    EXPECT_EQ(2u, log.names.size());

    // Texts read as numbers; removing the value brings the default back.
    PObj::CSyncSetup<bool> ruler(L"View", L"Ruler", false);
    PObj::CSyncSetup<int> step(L"View", L"Step", 1);
    Defaults()->setObject(NSStr("YES"), NSStr("Ruler"));
    Defaults()->setObject(NSStr("2.5"), NSStr("Step"));
    EXPECT_TRUE(ruler.Get());
    EXPECT_EQ(2, step.Get());
    Defaults()->removeObjectForKey(NSStr("Paper"));
    EXPECT_EQ(0x800000, color);
    EXPECT_EQ(0x800000, NSDynamicCast<NSNumber>(Stored("Paper"))->intValue());
}

TEST_F(SettingsTest, DestroyedSettingsAreNoLongerReached)
{
    CallbackLog log;
    {
        PObj::CSyncSetup<int> zoom(L"View", L"Zoom", 5);
        zoom.SetCallback(log.Function());
    }
    log.names.clear();
    Defaults()->setObject(NSNumber::numberWithInt(7), NSStr("Zoom"));
    EXPECT_TRUE(log.names.empty());
}

TEST_F(SettingsTest, ColourTexts)
{
    const struct {
        const wchar_t* text;
        bool read;
        COLORREF color;
    } cases[] = {
        {L"R=255, G=0, B=0", true, 0x0000FF},
        {L"b = 1 , r=2", true, 0x010002},
        {L"R=300", true, 0x00002C},
        {L"", true, 0},
        {L"g=1, G=9", true, 0x000900},
        {L"sys = btnface", true, GetSysColor(15)},
        {L"Sys=NOSUCH", false, 0},
        {L"R=1, G", false, 0},
        {L"R=x", false, 0},
        {L"A=1", false, 0},
    };
    for (const auto& c : cases) {
        COLORREF color = 0xFFFFFFFF;
        EXPECT_EQ(c.read, PObj::stringToRgb(c.text, color)) << c.text;
        if (c.read) {
            EXPECT_EQ(c.color, color) << c.text;
        }
    }
    EXPECT_STREQ(L"R=1, G=2, B=3", PObj::rgbToString(0x030201).Ptr());
    EXPECT_STREQ(L"Sys=3DFACE", PObj::sysColorToString(15).Ptr());
    EXPECT_STREQ(L"", PObj::sysColorToString(99).Ptr());

    PObj::CSyncSetupColor paper(L"Colors", L"Paper", 0x800000);
    EXPECT_EQ(0x800000, paper.ConvertFromString(L"Sys=NOSUCH"));
    EXPECT_EQ(0x0000FF, paper.ConvertFromString(L"R=255"));
    // The near-black every system colour used to be stored as reads as the default.
    EXPECT_EQ(0x800000, paper.ConvertFromString(L"R=1, G=1, B=1"));
    EXPECT_EQ(0xF0F0F0, static_cast<int>(GetSysColor(15)));
}

TEST_F(SettingsTest, ValuesSurviveARestartOfTheProcess)
{
    EXPECT_EQ("5\nR=0, G=0, B=128\nuntitled\n", Child("read"));
    Child("write");
    EXPECT_EQ("12\nR=255, G=0, B=0\nReport \xE2\x82\xAC\n", Child("read"));

    // This process sees them once it reads the stored values again.
    NSUserDefaults::resetStandardUserDefaults();
    PObj::CSyncSetupColor paper(L"Colors", L"Paper", 0x800000);
    EXPECT_EQ(0x0000FF, paper.Get());
}


// Another process writes the settings while this one runs its main loop: the loop reads the file
// again and the bound settings follow, each calling its callback; keys nobody changed stay quiet.
TEST_F(SettingsTest, WritesOfAnotherProcessReachTheRunningLoop)
{
    VirtualClock clock;
    PObj::CSyncSetup<int> zoom(L"View", L"Zoom", 5);
    PObj::CSyncSetupColor paper(L"Shell\\Options\\Colors", L"Paper", 0x800000);
    PObj::CSyncSetup<PObj::CUnicodeString> title(L"View", L"Title", L"untitled");
    PObj::CSyncSetup<int> untouched(L"View", L"Untouched", 3);
    CallbackLog log;
    for (PObj::CSetupBaseAutoSync* setting : std::initializer_list<PObj::CSetupBaseAutoSync*>{&zoom, &paper, &title, &untouched})
        setting->SetCallback(log.Function());
    log.names.clear();

    std::thread writer([this] { Child("write"); });
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(zoom.Get() == 12 && paper.Get() == 0x0000FF && title.Get() == L"Report \u20AC") &&
           std::chrono::steady_clock::now() < deadline) {
        if (!loop->runMode(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(0.1)))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    writer.join();
    EXPECT_EQ(12, zoom.Get());
    EXPECT_EQ(0x0000FF, paper.Get());
    EXPECT_STREQ(L"Report \u20AC", title.Get().Ptr());
    EXPECT_EQ(3, untouched.Get());
    for (const wchar_t* name : {L"Zoom", L"Paper", L"Title"})
        EXPECT_NE(std::find(log.names.begin(), log.names.end(), name), log.names.end()) << name;
    EXPECT_EQ(std::find(log.names.begin(), log.names.end(), L"Untouched"), log.names.end());

    // This process's own writes are not read back as changes of others.
    log.names.clear();
    zoom.Set(13);
    EXPECT_EQ(1u, log.names.size());
    EXPECT_TRUE(Defaults()->readChangesOfOthers().empty());
    EXPECT_EQ(1u, log.names.size());
}

}  // namespace
