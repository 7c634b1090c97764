// The application object's start-up and shut-down: the order of their steps, the early stop of a
// shell-execute start, the temporary folder, the start log and the failure handling.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppHostTesting.h"
#include "Cocoa/NSWorkspace.h"
#include "Engine/Session.h"
#include "PObj/ApplicationFolders.h"
#include "PObj/TempFile.h"
#include "PelmUI/Editor/EditorView.h"
#include "PelmUI/Services.h"
#include "Toolset/Diagnostics/Log.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/QuickTasks.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellUICallback.h"

namespace AppStartupTests {
namespace {

using AppHostTesting::CAppHostTest;
using AppHostTesting::CTestApp;
using SettingsTesting::Narrow;

class AppStartupTest : public CAppHostTest {
protected:
    // The positions of the texts among the main log's records, -1 for a missing one.
    std::vector<int> Positions(const std::vector<std::string>& texts) const
    {
        std::vector<int> positions;
        for (const std::string& text : texts)
            positions.push_back(mainLog->Find(text));
        return positions;
    }
    // Strictly rising and complete: 0, 4, 9 passes, while 0, 4, 4 fails, and so does a -1 at any
    // place. Find returns the first record that contains a text, so a repeated text is judged by
    // its earliest appearance.
    static bool Ascending(const std::vector<int>& positions)
    {
        for (size_t i = 0; i < positions.size(); i++)
            if (positions[i] < 0 || (i > 0 && positions[i] <= positions[i - 1]))
                return false;
        return true;
    }
};

// Follows one application object through its whole life. The trace is compared as a complete list,
// so adding, dropping or moving a step means changing the list here. The log is checked only for
// the order of chosen texts, and other records may stand between them.
TEST_F(AppStartupTest, TheStartAndTheShutDownRunTheirStepsInOrder)
{
    CTestApp& application = Start(L"Pelmark");
    const std::vector<std::string> started = {
        "LoadSettings", "SetRelativeApplicationDataPath", "setTmpPath", "startLogs", "checkSystemVersion",
        "TryExecuteInstallerLinks", "LoadComponentLibraries", "InterfaceLanguage", "InitializeResources",
        "initPelmInstance", "initEngineMode", "initModulesResources", "initDDE", "createMainDoc", "createMainFrame",
        "EditorViewStaticConfig", "createStatisticsSender", "LoadMorphologyEngine", "InitUserDictionariesFolder",
        "UserSession.Initialize", "initOleServers", "initMainWindow", "complete"};
    EXPECT_EQ(application.GetStartupTrace(), started);
    EXPECT_TRUE(Ascending(Positions({"initPelmInstance...", "Initializing user session...", "...initPelmInstance complete",
                                     "Creating main document...", "Creating main frame...", "Register OleMessageFilter...",
                                     "Initializing menu...", "<< CPelmApp::InitInstance complete"})))
        << ::testing::PrintToString(mainLog->Records);

    // What the start made: the settings, the document, the created main frame whose callback the
    // engine's session now carries, and the session's titles and modes.
    ASSERT_TRUE(application.HasShellSettings());
    // Asserted rather than expected, because the lines below use the document and the frame and
    // would crash without them.
    ASSERT_TRUE(application.HasPacketDoc());
    CMainFrame* frame = GetMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->IsCreated());
    ASSERT_NE(frame->GetOwnPacketCmdTarget(), nullptr);
    // The cast brings the frame's object to the interface type that the global getter returns, so
    // that like pointers are compared.
    EXPECT_EQ(GetPacketCmdTarget(), static_cast<IPacketDocCmdTarget*>(frame->GetOwnPacketCmdTarget()));
    // The test relies on getting the same session the application set up; a fresh one would not
    // carry the frame's callback.
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    EXPECT_EQ(session->GetUICallback(), static_cast<IUICallback*>(frame->GetUICallback()));
    EXPECT_EQ(Narrow(session->GetScanDialogTitle()), "Zarvo Pelmark Scanning");
    // Both bits of the mask must be set and the others are ignored: 0xC1 would pass, 0x40 would
    // not.
    EXPECT_EQ(session->GetModes() & 0xC0u, 0xC0u);
    EXPECT_EQ(Narrow(PObj::FileSystem::GetRelativeApplicationDataPath()), "./Zarvo/com.zarvo.Pelmark/12.00");

    // The shut-down closes the open document on the way.
    application.GetPacketDoc()->CreateUntitledBatch(false);
    ASSERT_TRUE(HasBatch());
    // Marks where the shut-down's entries begin. With the 23 start steps in the trace, the slice
    // below starts at index 23.
    const size_t before = application.GetStartupTrace().size();
    EXPECT_EQ(application.ExitInstance(), 1) << "idle: the frame lets the application close";
    // Held as a copy, so the second ExitInstance can be measured against the length after the
    // first.
    const std::vector<std::string> trace = application.GetStartupTrace();
    const std::vector<std::string> stopped(trace.begin() + static_cast<long>(before), trace.end());
    EXPECT_EQ(stopped, (std::vector<std::string>{"ExitInstance", "releaseStatisticsSender", "saveStatistics",
                                                 "CloseBatch", "DeleteMainDocument", "UnloadMorphologyEngine",
                                                 "SaveSettings", "CloseInstanceData", "AtExit", "OnAppExit"}));
    EXPECT_TRUE(Ascending(Positions({">> CPelmApp::ExitInstance...", "Close Batch if any...", "Delete main document...",
                                     "Unload PelmComLibraries...", "Save settings"})));
    EXPECT_FALSE(application.HasPacketDoc());
    EXPECT_FALSE(application.HasShellSettings());
    // A second shut-down (the destructor's) does nothing more.
    EXPECT_EQ(application.ExitInstance(), 1);
    // An unchanged length shows that the repeated call does not even record its own "ExitInstance"
    // step.
    EXPECT_EQ(application.GetStartupTrace().size(), trace.size());

    // The frame made by the start goes with the application object, and the session gets back the
    // callback it had before.
    Stop();
    EXPECT_EQ(GetMainFrame(), nullptr);
    EXPECT_EQ(GetPacketCmdTarget(), nullptr);
    // The test's own reference keeps the session alive after the application object has gone, so
    // it can still be asked. No callback was set before the start, hence null.
    EXPECT_EQ(session->GetUICallback(), nullptr);
}

// Copying from the editor goes through export in every editor of a started application, whatever an
// earlier configuration set.
TEST_F(AppStartupTest, TheStartTurnsTheEditorsExportOnCopyOn)
{
    PObj::CPtr<IEditorViewStaticConfig> config = PObj::CreateObject<IEditorViewStaticConfig>(L"PelmUI.EditorViewStaticConfig");
    ASSERT_NE(config, nullptr);
    // Switched off first, so that the true found later must come from the start and not from a
    // default. The check works because the start changes the same configuration object.
    config->SetUseExportOnCopy(false);
    CTestApp& application = Start(L"Pelmark");
    EXPECT_TRUE(config->UseExportOnCopy());
    application.ExitInstance();
    Stop();
}

// The start makes the task manager with the main frame, so that a named-scenario quick task finds
// the user's scenarios; it goes with the application object.
TEST_F(AppStartupTest, TheStartMakesTheTaskManagerThatNamedScenarioQuickTasksUse)
{
    // Makes sure no task manager is left from elsewhere; the one found below is then the work of
    // this start.
    ASSERT_EQ(GetTAManager(), nullptr);
    CTestApp& application = Start(L"Pelmark");
    CVQTAManager* manager = GetTAManager();
    ASSERT_NE(manager, nullptr);
    CTAScenario scenario;
    // The quick task is given only this id, so it can find the scenario only by asking the task
    // manager.
    const CTAScenarioID id = manager->GetScenarios().Add(L"Mine", scenario);
    CQuickTasksManager quickTasks;
    quickTasks.OnTask(QTS_UserScenario);
    quickTasks.SetUserScenario(id);
    CTAScenario got;
    PObj::CInternalError* e = nullptr;
    try {
        quickTasks.GetTAScenario(got, nullptr, nullptr);
    } catch (PObj::CInternalError* raised) {
        // Kept instead of handled here, so that the expectation below can report it. PObj
        // exceptions arrive as pointers, and whoever catches one has to delete it.
        e = raised;
    }
    EXPECT_EQ(e, nullptr) << "the task manager holds the user's scenario";
    if (e)
        e->Delete();
    application.ExitInstance();
    Stop();
    EXPECT_EQ(GetTAManager(), nullptr);
}

TEST_F(AppStartupTest, AShellExecuteStartOpensTheFileAndStopsBeforeCreatingAnything)
{
    const std::string file = folder + "/readme.txt";
    SettingsTesting::WriteFile(file, "text");
    std::vector<std::vector<std::string>> started;
    // The replacement records the command instead of starting a program, and its true stands for a
    // successful launch. It refers to the local vector, so it must not stay installed beyond this
    // test.
    NSWorkspace::Launcher previous = NSWorkspace::setLauncher([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    CTestApp& application = Make(std::wstring(L"Pelmark ") + SettingsTesting::Wide(file).Ptr() + std::wstring(L" -lnk"));
    EXPECT_FALSE(application.InitInstance());
    // Put back before any assertion that could leave the test early.
    NSWorkspace::setLauncher(previous);

    // The trace ends with the sixth step of a normal start, well before the document and the frame
    // are made.
    EXPECT_EQ(application.GetStartupTrace().back(), "TryExecuteInstallerLinks");
    EXPECT_FALSE(application.HasPacketDoc());
    EXPECT_FALSE(application.HasShellSettings());
    EXPECT_EQ(GetMainFrame(), nullptr);
    // The count is asserted before the first entry is read. Only the last argument is compared, so
    // the program that opens the file may vary.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].back(), "file://" + file);
}

TEST_F(AppStartupTest, TheTemporaryFolderIsPrivateInTheApplicationSupportFolder)
{
    // A new user: not even the application-support folder exists yet.
    ASSERT_FALSE(std::filesystem::exists(folder + "/data/Pelmark"));
    Start(L"Pelmark");
    const std::string expected = folder + "/data/Pelmark/com.zarvo.Pelmark12.00";
    EXPECT_EQ(Narrow(PObj::TempFile::GetTemporaryDir()), expected);
    struct stat info = {};
    ASSERT_EQ(stat(expected.c_str(), &info), 0);
    // The mask strips the file type from the mode and leaves the permission bits. 0700 gives
    // access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(AppStartupTest, ATemporaryFolderThatCannotBeMadeLeavesTheTemporaryFolderAsItWas)
{
    // A file stands where the application-support folder belongs.
    std::filesystem::create_directories(folder + "/data");
    SettingsTesting::WriteFile(folder + "/data/Pelmark", "in the way");
    const PObj::CUnicodeString before = PObj::TempFile::GetTemporaryDir();
    CTestApp& application = Make(L"Pelmark");
    // Called directly instead of through InitInstance, so that a changed folder could come only
    // from this step.
    application.setTmpPath();
    // The comparison is with the value read beforehand, because the folder in use at that point
    // depends on the environment.
    EXPECT_EQ(Narrow(PObj::TempFile::GetTemporaryDir()), Narrow(before));
}

// The UTF-32 text of a log file, as bytes of its ASCII characters.
std::string AsciiOfLogFile(const std::string& path)
{
    // Opened in binary mode, since the text is cut into units of four bytes and any translation
    // would shift them. A file that cannot be opened gives an empty text.
    std::ifstream stream(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    std::string text;
    // Skips the first unit and takes the lowest byte of each following one, which is the character
    // itself for ASCII in little-endian order. A 12-byte file yields two characters, from offsets
    // 4 and 8. An incomplete unit at the end is dropped.
    for (size_t i = 4; i + 3 < bytes.size(); i += 4)
        text += bytes[i];
    return text;
}

TEST_F(AppStartupTest, TheStartLogIsWrittenOnlyWithEnableLogs)
{
    // This first start is the counterpart: the recording log is still the main log, so a command
    // line record would show up in it.
    Start(L"Pelmark -lang English");
    EXPECT_EQ(mainLog->Find("CommandLine="), -1) << "without \"EnableLogs\" nothing is logged";
    Stop();

    // The option is set and stored before the second Start, as the log is chosen during the start.
    CPelmDebugSupport::GetInstance().GetShellUIOptions()->SetAttribute(CPelmDebugSupport::SUI_EnableLogs, true);
    CPelmDebugSupport::GetInstance().StoreSettings();
    Start(L"Pelmark -lang English");
    // The cast tells the two logs apart: the recording log of the fixture is not a CLogImpl and
    // would give null.
    DebugTools::CLogImpl* log = dynamic_cast<DebugTools::CLogImpl*>(DebugTools::GetAppDebug()->GetLog(L""));
    ASSERT_NE(log, nullptr) << "the start log is the main log now";
    const std::string text = AsciiOfLogFile(Narrow(log->GetFileName()));
    // Two records begin with the command line. The line end directly after it identifies the short
    // one, and the next check looks for the one that continues with the language.
    EXPECT_NE(text.find("CommandLine=Pelmark -lang English\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("CommandLine=Pelmark -lang English, SysLangID="), std::string::npos) << text;
    EXPECT_NE(text.find("<< CPelmApp::InitInstance complete"), std::string::npos) << text;
    // The file log has taken the recorder's place, so the recorder still holds no command line.
    EXPECT_EQ(mainLog->Find("CommandLine="), -1);
}

// A morphology holder whose engine cannot be loaded.
class CFailingMorphologyHolder : public IMorphologyHolder {
public:
    // Raises the error in the middle of the start. The other methods do nothing, so a shut-down
    // that uses this holder gets through.
    void LoadMorphologyEngine() override { PObj::GenerateCheck(PObj::CError(L"ERR_SH_REINSTALL_PELMARK")); }
    void UnloadMorphologyEngine() override {}
    void SetUserDictionariesFolder(const PObj::CUnicodeString&) override {}
    PObj::CUnicodeString GetUserDictionariesFolder() const override { return PObj::CUnicodeString(); }
    void GetUserDictionaries(PObj::CArray<PObj::CUnicodeString>&) const override {}
};

TEST_F(AppStartupTest, AFailureAfterTheResourcesIsShownAsAWarningAndTheStartAnswersFalse)
{
    // Registered under the holder's class name before the application is made, so the start
    // creates this class instead of the real one.
    PObj::CClassRegistrar<CFailingMorphologyHolder> failing(L"PelmUI::MorphologyHolder");
    PacketDocTesting::CScriptedMessageBoxes boxes(1);
    // Declared after the boxes it points to, and therefore destroyed before them.
    PObj::CMessageHandlerSwitcher switcher(&boxes);
    CTestApp& application = Make(L"Pelmark");
    EXPECT_FALSE(application.InitInstance());
    // The failing step is itself in the trace, so a step is recorded before its work is finished.
    // The last entry thus names the place of the failure.
    EXPECT_EQ(application.GetStartupTrace().back(), "LoadMorphologyEngine");
    ASSERT_EQ(boxes.warnings.size(), 1u);
    // Looks for one word of the message, so the rest of the text may change.
    EXPECT_NE(boxes.warnings[0].find("reinstall"), std::string::npos) << boxes.warnings[0];
    // What was made before the failure stays.
    EXPECT_TRUE(application.HasPacketDoc());
    EXPECT_NE(GetMainFrame(), nullptr);
    // Stopped here and not left to TearDown, so that the shut-down runs while the failing holder
    // and the scripted boxes are still in place.
    Stop();
}

TEST_F(AppStartupTest, StartsWithoutMainWindowMakeNeitherDocumentNorFrame)
{
    // Both lines go through the same checks, and the command line is added to the messages to show
    // which one failed.
    for (const wchar_t* line : {L"Pelmark -Integration", L"Pelmark -ScanButton"}) {
        CTestApp& application = Start(line);
        EXPECT_FALSE(application.IsRunWithMainWindow()) << Narrow(line);
        EXPECT_FALSE(application.HasPacketDoc()) << Narrow(line);
        EXPECT_EQ(GetMainFrame(), nullptr) << Narrow(line);
        EXPECT_TRUE(application.HasShellSettings());
        // Ends this application before the next round makes another. Otherwise the old one would
        // be destroyed only after its successor had been constructed.
        Stop();
    }
}

// Scripts steer the document of an automation start: the document and the frame that carries out
// its commands are there, nothing is opened, and no main window is shown.
TEST_F(AppStartupTest, AnAutomationStartHasTheDocumentScriptsSteer)
{
    CTestApp& application = Start(L"Pelmark -Automation");
    EXPECT_FALSE(application.IsRunWithMainWindow());
    ASSERT_TRUE(application.HasPacketDoc());
    EXPECT_FALSE(application.GetPacketDoc()->HasBatch());
    ASSERT_NE(GetMainFrame(), nullptr);
    const std::vector<std::string>& trace = application.GetStartupTrace();
    // Reaching the end of the search means the step is absent: an automation start creates the
    // document and the frame but leaves out initDDE.
    EXPECT_EQ(std::find(trace.begin(), trace.end(), "initDDE"), trace.end());
    Stop();
}

TEST_F(AppStartupTest, AScanButtonShutDownAnswersOneAndKeepsTheSettings)
{
    CTestApp& application = Start(L"Pelmark -ScanButton");
    EXPECT_EQ(application.ExitInstance(), 1);
    EXPECT_TRUE(application.HasShellSettings());
    // The shut-down ends with its first entry. The steps that follow in a full one, SaveSettings
    // and CloseInstanceData among them, are not run, which fits the settings still being there.
    EXPECT_EQ(application.GetStartupTrace().back(), "ExitInstance");
}

// No InitInstance here: Stop destroys the object, and its destructor calls the shut-down. The
// fixture's recorder is still the main log, so it receives the messages. The text about deleting
// the document is missing because none was created.
TEST_F(AppStartupTest, AnApplicationNeverStartedStillShutsDown)
{
    Make(L"Pelmark");
    Stop();
    EXPECT_NE(mainLog->Find(">> CPelmApp::ExitInstance..."), -1);
    EXPECT_NE(mainLog->Find("Close Batch if any..."), -1);
    EXPECT_EQ(mainLog->Find("Delete main document..."), -1);
}

TEST_F(AppStartupTest, TheTestModeFollowsTheSwitchesOfTheCommandLine)
{
    // The file is not created, as the test looks only at how the command line is understood.
    const std::string tests = folder + "/tests.xml";
    EXPECT_TRUE(Make(std::wstring(L"Pelmark -Test ") + SettingsTesting::Wide(tests).Ptr() + std::wstring(L" report.xml 0"))
                    .IsTestMode());
    Stop();
    // The same words with a slash, so the switch character is what makes the difference.
    EXPECT_FALSE(Make(L"Pelmark /Test tests.xml report.xml 0").IsTestMode()) << "\"/\" starts no switch";
    Stop();
}

}  // namespace
}  // namespace AppStartupTests
