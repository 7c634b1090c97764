// The program Pelmark sends a read page as a user would: "-send Mail" reaches the desktop's mail
// program with the document attached, "-send Acrobat" opens the exported PDF in the PDF handler.
// The program runs in a private desktop whose MIME associations name a recording program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "EngineTesting.h"
#include "PelmarkTesting.h"

namespace {

std::string Entry(const std::string& name, const std::string& exec, const std::string& types)
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\nMimeType=" + types + "\n";
}

class SendOutProgram : public testing::Test {
protected:
    void SetUp() override
    {
        root = home.Path();
        for (const char* folder : {"/config", "/data/applications", "/system", "/records"})
            std::filesystem::create_directories(root + folder);
        std::filesystem::create_symlink("/usr/share/mime", root + "/system/mime");
        const std::string recorder = std::string(SENDOUT_RECORDER) + " " + root + "/records/record.txt";
        std::ofstream(root + "/data/applications/mailrecorder.desktop")
            << Entry("Mail recorder", recorder + " mail %u", "x-scheme-handler/mailto;");
        std::ofstream(root + "/data/applications/pdfrecorder.desktop")
            << Entry("PDF recorder", recorder + " pdf %f", "application/pdf;");
        std::ofstream(root + "/config/mimeapps.list") << "[Default Applications]\n"
                                                         "x-scheme-handler/mailto=mailrecorder.desktop\n"
                                                         "application/pdf=pdfrecorder.desktop\n";
        setenv("XDG_DATA_DIRS", (root + "/system").c_str(), 1);
        setenv("DISPLAY", ":97", 1);
        setenv("PELM_DISPLAY", "headless", 1);
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "WAYLAND_DISPLAY", "BROWSER"})
            unsetenv(name);
        words = PelmarkTesting::WriteTextPage(root + "/page.png", 47);
    }

    // Runs the program with the desktop's own opener, so that what it hands on reaches the recorder.
    PelmarkTesting::CRunResult Run(const std::vector<std::string>& arguments) const
    {
        PelmarkTesting::CPelmarkProcess process(arguments, root);
        process.KeepTheDesktopOpener();
        if (!process.Start())
            return PelmarkTesting::CRunResult();
        return process.Wait(300);
    }
    std::vector<std::string> Record() const
    {
        std::ifstream in(root + "/records/record.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Waits for the detached start of a handler.
    std::vector<std::string> WaitForRecord(size_t lines) const
    {
        for (int i = 0; i < 200 && Record().size() < lines; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Record();
    }

    PelmarkTesting::CTempFolder home;
    std::string root;
    std::vector<std::string> words;
};

TEST_F(SendOutProgram, MailReachesTheMailProgramWithTheDocumentAttached)
{
    PelmarkTesting::CRunResult run = Run({"-file", root + "/page.png", "-send", "Mail"});
    ASSERT_FALSE(run.TimedOut);
    ASSERT_EQ(0, run.Status) << run.Errors;
    const std::vector<std::string> lines = WaitForRecord(3);
    ASSERT_EQ(3u, lines.size()) << run.Errors;
    EXPECT_EQ("mail", lines[1]);
    EXPECT_EQ(0u, lines[2].rfind("mailto:?attach=/", 0)) << lines[2];
    const std::string document = EngineTesting::ReadFileBytes(root + "/records/copy-0");
    ASSERT_EQ("{\\rtf", document.substr(0, 5)) << lines[2];
    int found = 0;
    for (const std::string& word : words)
        found += document.find(word) != std::string::npos ? 1 : 0;
    EXPECT_GT(found, static_cast<int>(words.size()) / 2) << "words of the page in the attached document";
}

TEST_F(SendOutProgram, AcrobatOpensTheExportedPdfInThePdfHandler)
{
    PelmarkTesting::CRunResult run = Run({"-file", root + "/page.png", "-send", "Acrobat"});
    ASSERT_FALSE(run.TimedOut);
    ASSERT_EQ(0, run.Status) << run.Errors;
    const std::vector<std::string> lines = WaitForRecord(3);
    ASSERT_EQ(3u, lines.size()) << run.Errors;
    EXPECT_EQ("pdf", lines[1]);
    EXPECT_EQ(".pdf", std::filesystem::path(lines[2]).extension().string());
    EXPECT_EQ('/', lines[2][0]);
    EXPECT_EQ("%PDF", EngineTesting::ReadFileBytes(root + "/records/copy-0").substr(0, 4));
}

// A destination this desktop lacks (no application takes its documents, or only an automation
// the desktop does not have reaches it): the send did not happen, so the run fails with one line
// naming the destination and why, and nothing was handed to any program.
TEST_F(SendOutProgram, ADestinationTheDesktopLacksFailsTheRun)
{
    for (const std::string destination : {"MSExcel", "PowerPoint", "WordPerfect", "WordPro"}) {
        PelmarkTesting::CRunResult run = Run({"-file", root + "/page.png", "-send", destination});
        ASSERT_FALSE(run.TimedOut);
        EXPECT_EQ(1, run.Status) << destination << run.Errors;
        const std::vector<std::string> lines = PelmarkTesting::HostLines(run.Errors);
        ASSERT_EQ(1u, lines.size()) << destination << run.Errors;
        EXPECT_NE(lines[0].find("cannot send to " + destination + ": "), std::string::npos) << lines[0];
        EXPECT_TRUE(Record().empty()) << destination;
    }
}

}  // namespace
