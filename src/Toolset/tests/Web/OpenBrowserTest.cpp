// Opening links: through ShellExecuteExW and the workspace, with a recorded launcher (no browser is
// ever started) and with a stand-in "xdg-open" found in PATH.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Cocoa/NSWorkspace.h"
#include "PObj/Object.h"
#include "PObj/PortLayer.h"
#include "Toolset/Web/InternetLinkTools.h"
#include "Wemu/Shell.h"

namespace {

typedef std::vector<std::string> Argv;

// Records every program the workspace would start; answers the scripted result.
class OpenerTest : public testing::Test {
protected:
    void SetUp() override
    {
        previous = NSWorkspace::setLauncher([this](const Argv& argv) {
            launched.push_back(argv);
            return launchResult;
        });
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/web-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override
    {
        NSWorkspace::setLauncher(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::vector<Argv> launched;
    bool launchResult = true;
    NSWorkspace::Launcher previous;
    std::filesystem::path folder;
};

// Whether the statement raised a check error.
template <typename F>
bool RaisesCheckError(F&& statement)
{
    try {
        statement();
    } catch (PObj::CCheckException* e) {
        e->Delete();
        return true;
    }
    return false;
}

TEST_F(OpenerTest, WebLinksOpenAsOneArgumentOfTheOpener)
{
    const std::string link = "https://example.com/p?a=1&b=$(id);c";
    InternetLinkTools::OpenBrowser(PObj::CUnicodeString(link.c_str()));
    InternetLinkTools::OpenBrowser(L"http://example.com/");
    ASSERT_EQ(2u, launched.size());
    EXPECT_EQ((Argv{"xdg-open", link}), launched[0]);
    EXPECT_EQ((Argv{"xdg-open", "http://example.com/"}), launched[1]);
}

TEST_F(OpenerTest, OnlyWebLinksAreOpenedByTheBrowserCall)
{
    const std::filesystem::path file = folder / "page.html";
    std::ofstream(file) << "<html/>";
    const std::string refused[] = {"ftp://example.com/", "file://" + file.string(), file.string(), "javascript:1",
                                   "https://exa mple.com/", "", "http://"};
    for (const std::string& url : refused) {
        EXPECT_TRUE(RaisesCheckError([&] { InternetLinkTools::OpenBrowser(PObj::CUnicodeString(url.c_str())); }))
            << url;
    }
    EXPECT_TRUE(launched.empty());
}

TEST_F(OpenerTest, OpenerThatCannotStartIsACheckErrorWithTheSystemCode)
{
    launchResult = false;
    PObj::CCheckException* raised = nullptr;
    try {
        InternetLinkTools::OpenBrowser(L"https://example.com/");
    } catch (PObj::CCheckException* e) {
        raised = e;
    }
    ASSERT_NE(nullptr, raised);
    EXPECT_STREQ(L"ERR_SYSTEM", raised->Error().Id().Ptr());
    EXPECT_STREQ(L"1155", raised->Param(0).Ptr());
    raised->Delete();
}

TEST_F(OpenerTest, ShellExecuteOpensExistingFilesAndWebLinks)
{
    const std::filesystem::path file = folder / "-dash file.txt";
    std::ofstream(file) << "text";
    const std::wstring wideFile = PObj::CUnicodeString(file.string().c_str()).Ptr();
    const std::wstring missing = PObj::CUnicodeString((folder / "missing.txt").string().c_str()).Ptr();

    const struct {
        const wchar_t* path;
        bool opened;
        DWORD error;
    } cases[] = {
        {wideFile.c_str(), true, 0},
        {L"HTTPS://example.com/x", true, 0},
        {missing.c_str(), false, ERROR_FILE_NOT_FOUND},
        {L"https://bad host/", false, ERROR_NO_ASSOCIATION},
        {L"", false, ERROR_INVALID_PARAMETER},
        {nullptr, false, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SHELLEXECUTEINFOW info = {};
        info.cbSize = sizeof info;
        info.lpFile = c.path;
        SetLastError(0);
        EXPECT_EQ(c.opened ? TRUE : FALSE, ShellExecuteExW(&info)) << (c.path ? "path" : "null");
        if (!c.opened) {
            EXPECT_EQ(c.error, GetLastError());
        }
    }
    EXPECT_EQ(FALSE, ShellExecuteExW(nullptr));
    ASSERT_EQ(2u, launched.size());
    // The file's URI as one argument: never an option, blanks encoded.
    EXPECT_EQ((Argv{"xdg-open", "file://" + folder.string() + "/-dash%20file.txt"}), launched[0]);
    EXPECT_EQ("xdg-open", launched[1][0]);
    EXPECT_EQ(2u, launched[1].size());
}

// The real launcher starts the opener found in PATH with an argument vector: a stand-in opener
// writes the arguments it received, one per line.
TEST_F(OpenerTest, DefaultLauncherStartsTheOpenerWithoutAShell)
{
    NSWorkspace::setLauncher(nullptr);
    const std::filesystem::path bin = folder / "bin";
    std::filesystem::create_directory(bin);
    const std::filesystem::path record = folder / "record.txt";
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record.string() << ".part'\nmv '"
               << record.string() << ".part' '" << record.string() << "'\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const char* oldPath = getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);

    const std::string link = "https://example.com/?q=a;b&c=$(touch&x)&d='e'";
    InternetLinkTools::OpenBrowser(PObj::CUnicodeString(link.c_str()));
    setenv("PATH", savedPath.c_str(), 1);

    // The opener runs on its own; wait until it has written its record.
    for (int i = 0; i < 1000 && !std::filesystem::exists(record); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    const std::string received((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("1\n" + link + "\n", received);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "x"));
}

}  // namespace
