// The document the user sees first: by the command line's mode and the settings "OpenLastBatch" and
// "OpenQuickTaskWindowOnBatchOpen", over real document folders; the first run; the self-test run.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "AppHostTesting.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/ShellSettings.h"

namespace StartupDocumentTests {
namespace {

using AppHostTesting::CAppHostTest;
using AppHostTesting::CTestApp;
using SettingsTesting::Narrow;
using SettingsTesting::Wide;

class StartupDocumentTest : public CAppHostTest {};

enum TLastFolder { LastNone, LastExisting, LastDeleted };
enum TExpected { NoDocument, UntitledDocument, TheDocument, ImagesDocument, ProcessedByManager };

struct StartCase {
    const char* name;
    std::wstring arguments;  // "$DOC" stands for the document folder, "$IMG" for two images
    bool openLastBatch;
    bool openQuickTaskWindow;
    TLastFolder last;
    TExpected expected;
};

TEST_F(StartupDocumentTest, TheStartUpDocumentFollowsTheCommandLineAndTheSettings)
{
    const std::vector<StartCase> cases = {
        {"plain start, defaults", L"", false, true, LastNone, NoDocument},
        {"plain start, no quick-task window", L"", false, false, LastNone, UntitledDocument},
        {"last document reopened", L"", true, true, LastExisting, TheDocument},
        {"last document reopened, no quick-task window", L"", true, false, LastExisting, TheDocument},
        {"last document deleted", L"", true, true, LastDeleted, NoDocument},
        {"last document deleted, no quick-task window", L"", true, false, LastDeleted, UntitledDocument},
        {"last document not asked for", L"", false, true, LastExisting, NoDocument},
        {"document on the command line", L" -batch $DOC", false, false, LastNone, TheDocument},
        // With the untitled flag the folder goes to the untitled document's opening, which takes only
        // folders left by an untitled document: an ordinary document is not opened that way.
        {"untitled flag on an ordinary document", L" -batch $DOC -untitled", true, false, LastDeleted, NoDocument},
        {"images without switches", L" $IMG", true, false, LastExisting, ImagesDocument},
        {"images with switches", L" $IMG -lang English", true, false, LastExisting, ProcessedByManager},
        {"automation", L" -Automation", true, false, LastExisting, NoDocument},
        {"integration", L" -Integration", false, false, LastNone, NoDocument},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string run = folder + "/run" + std::to_string(&c - cases.data());
        std::filesystem::create_directories(run);
        const std::string documentFolder = MakeDocumentFolder("run" + std::to_string(&c - cases.data()) + "/doc", 2);
        const std::string images = run + "/a.png " + run + "/b.png";
        SettingsTesting::WriteFile(run + "/a.png", "");
        SettingsTesting::WriteFile(run + "/b.png", "");
        std::wstring arguments = c.arguments;
        for (auto [key, value] : {std::pair<std::wstring, std::string>{L"$DOC", documentFolder}, {L"$IMG", images}})
            if (size_t at = arguments.find(key); at != std::wstring::npos)
                arguments.replace(at, key.size(), Wide(value).Ptr());
        factory.recording.Runs.clear();

        CTestApp& application = Start(L"Pelmark" + arguments);
        CShellSettings* settings = GetShellSettings();
        settings->OpenLastBatch = c.openLastBatch;
        settings->OpenQuickTaskWindowOnBatchOpen = c.openQuickTaskWindow;
        settings->RecentFiles.Reset();
        const std::string last = c.last == LastNone ? std::string() : MakeDocumentFolder("run" + std::to_string(&c - cases.data()) + "/last", 1);
        if (c.last != LastNone)
            settings->RecentFiles.Add(Wide(last));
        if (c.last == LastDeleted)
            std::filesystem::remove_all(last);

        PacketDocTesting::CScriptedMessageBoxes boxes(1);
        {
            PObj::CMessageHandlerSwitcher switcher(&boxes);
            application.OnPelmReady();
        }
        EXPECT_TRUE(boxes.warnings.empty()) << ::testing::PrintToString(boxes.warnings);
        if (!application.IsRunWithMainWindow()) {
            // Nothing is opened and the start is still recorded. An automation start has the
            // document that scripts steer, without a batch; the other modes have none at all.
            const bool automation = c.arguments.find(L"-Automation") != std::wstring::npos;
            ASSERT_EQ(application.HasPacketDoc(), automation);
            if (automation) {
                EXPECT_FALSE(application.GetPacketDoc()->HasBatch());
            }
            EXPECT_TRUE(factory.recording.Runs.empty());
            EXPECT_FALSE(settings->IsFirstRun());
            Stop();
            continue;
        }
        CPacketDoc* document = application.GetPacketDoc();
        const std::vector<std::string>& trace = application.GetStartupTrace();
        const bool managed = std::find(trace.begin(), trace.end(), "processTaskCmdLine") != trace.end();
        switch (c.expected) {
        case NoDocument:
            EXPECT_FALSE(document->HasBatch());
            break;
        case UntitledDocument:
            ASSERT_TRUE(document->HasBatch());
            EXPECT_TRUE(document->IsUntitledBatch());
            EXPECT_EQ(document->Batch()->GetPages()->GetCount(), 0);
            break;
        case TheDocument: {
            ASSERT_TRUE(document->HasBatch()) << ::testing::PrintToString(mainLog->Records);
            const std::string expected = c.arguments.empty() ? last : documentFolder;
            EXPECT_EQ(std::filesystem::canonical(Narrow(document->Batch()->GetPath())), std::filesystem::canonical(expected));
            break;
        }
        case ImagesDocument:
            ASSERT_TRUE(document->HasBatch());
            EXPECT_TRUE(document->IsUntitledBatch());
            ASSERT_EQ(factory.recording.Runs.size(), 1u);
            EXPECT_EQ(factory.recording.Runs[0].Types().front(), TAOT_OpenImages);
            break;
        case ProcessedByManager:
            EXPECT_TRUE(managed);
            EXPECT_FALSE(factory.recording.Runs.empty()) << "the command manager ran its scenario";
            break;
        }
        EXPECT_EQ(managed, c.expected == ProcessedByManager);
        // A deleted last document leaves the recent list; an existing one stays.
        if (c.last == LastDeleted && c.arguments.empty()) {
            EXPECT_EQ(settings->RecentFiles.GetSize(), 0);
        }
        if (c.last == LastExisting) {
            EXPECT_EQ(settings->RecentFiles.GetSize(), 1);
        }
        // The first run is over and saved, whatever the start.
        EXPECT_FALSE(settings->IsFirstRun());
        Stop();
    }
}

TEST_F(StartupDocumentTest, ASelfTestRunWritesItsReport)
{
    const std::string tests = folder + "/tests.xml";
    const std::string report = folder + "/report.xml";
    SettingsTesting::WriteFile(tests, "<?xml version=\"1.0\"?>\n<tests><test class=\"NoSuchTest\" tag=\"missing class\"/></tests>\n");
    CTestApp& application = Start(L"Pelmark -Test " + std::wstring(Wide(tests).Ptr()) + L" " + Wide(report).Ptr() + L" 0");
    ASSERT_TRUE(application.IsTestMode());
    application.OnPelmReady();
    const std::vector<std::string>& trace = application.GetStartupTrace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "executeUnitTests"), trace.end());
    // The report is UTF-16 text: its ASCII characters suffice here.
    std::string text = SettingsTesting::ReadFile(report);
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    EXPECT_NE(text.find("tag=\"missing class\""), std::string::npos) << text;
}

}  // namespace
}  // namespace StartupDocumentTests
