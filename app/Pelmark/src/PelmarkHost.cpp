#include "PelmarkHost.h"
#include "PelmarkScripting.h"
#include "Scripting/ScriptingBus.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <thread>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Cocoa/NSPasteboard.h"
#include "Cocoa/NSAlert.h"
#include "Cocoa/NSBundle.h"
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSUserDefaults.h"
#include "Engine/Batch.h"
#include "EditorContextMenu.h"
#include "HostCommandLine.h"
#include "MainMenu.h"
#include "MainWindow.h"
#include "ImageCapture/ICDevice.h"
#include "PObj/Object.h"
#include "PObj/PortLayer.h"
#include "PObj/ShellPortCalls.h"
#include "PObj/TempFile.h"
#include "PelmUI/Editor/EditorView.h"
#include "TerminalDocumentDelegate.h"
#include "TerminalUIController.h"
#include "VQAppCore/EditorViewLayoutWindow.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/TaskAutomation.h"
#include "VQSharedLib/Statistics.h"
#include "VQAppCore/VQController.h"

namespace PelmarkHost {

namespace {

std::atomic<int> stopSignal{0};

void OnStopSignal(int signalNumber)
{
    // A second signal while the run winds down ends the process at once.
    int expected = 0;
    if (!stopSignal.compare_exchange_strong(expected, signalNumber))
        _exit(128 + signalNumber);
}

std::atomic<bool> stopSignalsHandled{false};

// The engine's renders of PDF pages stop at once (a page may take long to draw, and an import that
// waits for it would hold the run); called off the signal handler.
void StopPageRenders()
{
    try {
        PObj::CreateObject<IEarlyPageRender>(L"Engine::IEarlyPageRender")->StopRenders();
    } catch (PObj::CException* e) {
        e->Delete();  // no engine in this process
    }
}

// Whether the main window's run is on: a stop then also ends the questions the window shows.
std::atomic<bool> windowRunning{false};

// On the main loop after a stop signal: a question the window shows (the close question of Quit)
// waits in a loop of its own, which the run's look at the signal never reaches. It ends as the
// display's going away ends it: no answer, nothing saved, the run ends keeping the work for the
// next start.
void EndQuestionsOnStop()
{
    if (!windowRunning.load())
        return;
    NSDisplayBackend* display = NSCurrentDisplay();
    const bool asked = display && display->endQuestions();
    if (!asked && !NSApp->modalWindow())
        return;
    NSApp->abortModalSessions();
    NSApp->terminate(nullptr);
}

// The signals that stop a run, as the program's threads block them (see BlockStopSignals).
sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

// Takes the stop signals when every thread blocks them: a SANE backend's reader thread may set their
// handler back to the default at any moment of a scan, which a handler could not survive. Before the
// run handles them a signal has its default effect.
void WaitForStopSignals()
{
    const sigset_t signals = StopSignals();
    for (;;) {
        int signalNumber = 0;
        if (sigwait(&signals, &signalNumber) != 0)
            continue;
        if (stopSignalsHandled.load()) {
            OnStopSignal(signalNumber);
            StopPageRenders();
            NSRunLoop::mainRunLoop()->performBlock(EndQuestionsOnStop);
            continue;
        }
        signal(signalNumber, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signalNumber);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        raise(signalNumber);
        _exit(128 + signalNumber);
    }
}

void InstallSignalHandlers()
{
    // A process whose threads do not block the signals takes them in this handler.
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    stopSignalsHandled.store(true);
}

std::string Utf8(const PObj::CUnicodeString& text)
{
    return std::string(PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr());
}

// One pass of the main loop: timers and queued blocks, waiting at most the slice.
void RunSlice(double seconds)
{
    NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(seconds).get());
}

// What the output file was before the run: a file that is there afterwards and is another one (a
// new inode or a new time) was written by the run.
struct CFileState {
    bool Exists = false;
    ino_t Inode = 0;
    timespec Modified{};
    off_t Size = 0;

    static CFileState Of(const std::string& path)
    {
        CFileState state;
        struct stat info;
        if (!path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            state.Exists = true;
            state.Inode = info.st_ino;
            state.Modified = info.st_mtim;
            state.Size = info.st_size;
        }
        return state;
    }
    // 'mayBeEmpty': an empty file is a result (the text of pages without text).
    bool WrittenSince(const CFileState& before, bool mayBeEmpty = false) const
    {
        if (!Exists || (Size == 0 && !mayBeEmpty))
            return false;
        return !before.Exists || Inode != before.Inode || Modified.tv_sec != before.Modified.tv_sec ||
               Modified.tv_nsec != before.Modified.tv_nsec;
    }
};

// Removes what an unfinished export of this process left beside the output file: its temporary
// siblings "<name>.part-<pid>-<n>".
void RemoveTemporarySiblings(const std::string& output)
{
    const size_t slash = output.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : output.substr(0, slash));
    const std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
    const std::string prefix = name + ".part-" + std::to_string(::getpid()) + "-";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            ::unlink((folder + "/" + entry->d_name).c_str());
    }
    ::closedir(dir);
}

// The user default "stopAfterStart": the application's start is switched off.
bool StartSwitchedOff()
{
    return NSUserDefaults::standardUserDefaults()->boolForKey(NSStr("stopAfterStart").get());
}

// Whether the core lets the application close now (no long operation, no document process): the
// main frame's answer.
bool CloseApplicationIfIdle()
{
    if (!HasPelmApp())
        return true;
    CMainFrame* frame = GetMainFrame();
    return frame == nullptr || frame->CloseApplicationIfIdle();
}

// The main window's idle work, once the display's events are handled: the editor pane's idle
// updates (a page its keys asked for; rendering, caret and repaint brought up to date), then one
// step of the editor's inline spelling check. True while the check has more words to do.
bool WindowIdlePass()
{
    if (!HasPelmApp())
        return false;
    CMainFrame* frame = GetMainFrame();
    if (frame == nullptr)
        return false;
    if (CEditorViewLayoutWindow* layout = frame->GetEditorViewLayoutWindow())
        layout->OnIdleUpdate();
    IEditorView* editor = frame->GetEditorView();
    if (editor == nullptr)
        return false;
    if (WEMU::CFrameWindow* window = editor->GetWindow())
        window->OnIdleUpdate();
    return editor->OnIdleAction();
}

bool ScenarioRunning()
{
    return HasPelmApp() && GetPelmApp()->HasPacketDoc() && GetPelmApp()->GetPacketDoc()->IsScenarioExecute();
}

// Whether the document has pages and none of them holds a character.
bool NoTextFound()
{
    if (!HasPelmApp() || !GetPelmApp()->HasPacketDoc() || !GetPelmApp()->GetPacketDoc()->HasBatch())
        return false;
    IBatchPages* pages = GetPelmApp()->GetPacketDoc()->BatchPages();
    if (pages == nullptr || pages->GetCount() == 0)
        return false;
    for (int i = 0; i < pages->GetCount(); i++) {
        PObj::CPtr<IBatchPage> page = pages->GetItem(i);
        int total = 0, uncertain = 0;
        if (page != nullptr)
            page->GetSymbolCounts(total, uncertain);
        if (total > 0)
            return false;
    }
    return true;
}

// Cancels the document's running scenario once (its operations stop their engine work).
void StopScenario()
{
    static bool stopped = false;
    if (stopped || !ScenarioRunning())
        return;
    stopped = true;
    try {
        GetPelmApp()->GetPacketDoc()->StopScenarioExecute();
    } catch (PObj::CException* e) {
        e->Delete();
    }
}

// The last question the core showed in a message box, as the reason of a failure.
std::string LastAlertText(size_t before)
{
    std::vector<NSAlertResponder::Question> questions = NSAlertResponder::questions();
    for (size_t i = questions.size(); i > before; i--) {
        std::string text = questions[i - 1].messageText;
        if (!questions[i - 1].informativeText.empty())
            text += (text.empty() ? "" : " ") + questions[i - 1].informativeText;
        for (char& ch : text)
            if (ch == '\n' || ch == '\r')
                ch = ' ';
        if (!text.empty())
            return text;
    }
    return std::string();
}

// The temporary folder of the object library is shared by every program of the suite; the
// application takes a folder of its own inside it (named by its bundle identifier), as an
// application has on the systems the suite comes from: start-up empties it.
void UseOwnTemporaryFolder()
{
    const std::string base = Utf8(PObj::TempFile::GetTemporaryDir());
    std::string name = NSBundle::mainBundle()->bundleIdentifier()->utf8();
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        name = "Pelmark";
    const std::string folder = base + "/" + name;
    struct stat info;
    if (::mkdir(folder.c_str(), 0700) != 0 &&
        (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()))
        return;  // not ours: the shared folder stays
    PObj::TempFile::SetTemporaryDir(PObj::CUnicodeString(folder.c_str(), PObj::CP_UTF8));
}

// The user's folders the program keeps its settings, documents and caches in ($XDG_CONFIG_HOME,
// $XDG_DATA_HOME, $XDG_STATE_HOME and $XDG_CACHE_HOME, or their places in the home folder): the
// nearest existing folder of the first that cannot be made or written; empty when all can.
std::string UnwritableUserFolder()
{
    const char* home = getenv("HOME");
    const std::pair<const char*, const char*> places[] = {
        {"XDG_CONFIG_HOME", ".config"}, {"XDG_DATA_HOME", ".local/share"}, {"XDG_STATE_HOME", ".local/state"},
        {"XDG_CACHE_HOME", ".cache"}};
    for (const auto& [variable, underHome] : places) {
        const char* value = getenv(variable);
        std::filesystem::path folder;
        if (value && value[0] == '/')
            folder = value;
        else if (home && home[0] == '/')
            folder = std::filesystem::path(home) / underHome;
        else
            continue;
        std::error_code error;
        while (!std::filesystem::exists(folder, error) && folder.has_relative_path())
            folder = folder.parent_path();
        if (!std::filesystem::is_directory(folder, error) || ::access(folder.c_str(), W_OK | X_OK) != 0)
            return folder.string();
    }
    return std::string();
}

// A run that keeps nothing (a processing run) whose user folders cannot be written keeps its
// settings, documents and caches in a private folder of its temporary folder that goes with it
// (what the core still writes while it ends goes when the next start empties the temporary
// folder); any other run only learns which folder it is. Answers the private folder, empty when
// none was made.
std::string KeepNothingWhereTheUserFoldersAreShut(bool keepsNothing)
{
    const std::string shut = UnwritableUserFolder();
    if (shut.empty())
        return std::string();
    if (!keepsNothing) {
        fprintf(stderr, "Pelmark: the folder %s cannot be written: settings and documents cannot be kept\n",
                TerminalText(shut).c_str());
        return std::string();
    }
    const std::string folder = Utf8(PObj::TempFile::NewDir(L"home"));
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const std::string place = folder + "/" + variable;
        ::mkdir(place.c_str(), 0700);
        setenv(variable, place.c_str(), 1);
    }
    fprintf(stderr, "Pelmark: the folder %s cannot be written: this run keeps no settings or documents\n",
            TerminalText(shut).c_str());
    return folder;
}

// What the process writes on standard error (the libraries' own lines, the workers', the core's
// traces) goes to the application's log file, "<application support>/Pelmark.log"; the terminal
// keeps the lines the host writes for the user. Answers the terminal's stream (standard error
// itself when the log cannot be opened) and its descriptor in 'terminal'.
FILE* DivertStandardError(int& terminal)
{
    terminal = -1;
    const std::string folder = Utf8(PObj::FileSystem::GetAplictionSupportDir());
    std::error_code error;
    if (std::filesystem::create_directories(folder, error))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    const int log = ::open((folder + "/Pelmark.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log < 0)
        return stderr;
    terminal = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    FILE* stream = terminal >= 0 ? ::fdopen(terminal, "w") : nullptr;
    if (stream == nullptr) {
        if (terminal >= 0)
            ::close(terminal);
        ::close(log);
        terminal = -1;
        return stderr;
    }
    fflush(stderr);
    ::dup2(log, STDERR_FILENO);
    ::close(log);
    return stream;
}

// Whether the environment names a display for the main window (which may still fail to connect).
bool NamesDisplay()
{
    const char* display = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if ((display == nullptr || *display == 0) && (wayland == nullptr || *wayland == 0))
        return false;
    const char* choice = getenv("PELM_DISPLAY");
    return choice == nullptr || std::strcmp(choice, "headless") != 0;
}

// A plain start opens the main window when a display can be connected.
bool ConnectsDisplay()
{
    return NamesDisplay() && NSConnectDisplay();
}

class CHostRun {
public:
    CHostRun(const std::vector<PObj::CUnicodeString>& arguments) : arguments(arguments) {}
    // The shared controller outlives the run: a core still running is stopped with it.
    ~CHostRun()
    {
        if (controller.isRunning()) {
            try {
                controller.stopPelmark();
            } catch (PObj::CException* e) {
                e->Delete();
            }
        }
        if (!privateHome.empty()) {
            std::error_code error;
            std::filesystem::remove_all(privateHome, error);
        }
        if (userLinesSet)
            PObj::CreateObject<IUserLines>(L"Engine::IUserLines")->SetSink(nullptr);
    }

    int Execute()
    {
        CCheckResult check;
        try {
            check = CheckArguments(arguments);
        } catch (PObj::CException* e) {
            check.Error = Utf8(e->MessageText());
            e->Delete();
        }
        if (!check.Ok()) {
            fprintf(stderr, "Pelmark: %s\n", TerminalText(check.Error).c_str());
            return ES_BadCommandLine;
        }
        if (check.Kind == RK_Help) {
            fputs(UsageText().c_str(), stdout);
            fflush(stdout);
            return ES_Done;
        }
        // The scanner of "-scan" must be there before anything starts.
        NSRef<ICScannerDevice> scanner;
        if (check.Scans) {
            std::vector<std::string> names;
            scanner = CDeviceAcquisition::FindScanner(check.ScanDevice, names);
            if (!scanner) {
                std::string found;
                for (const std::string& name : names)
                    found += (found.empty() ? "" : ", ") + name;
                fprintf(stderr, "Pelmark: %s\n",
                        TerminalText(check.ScanDevice.empty() ? std::string("-scan: no scanner was found")
                                                              : "-scan: no scanner \"" + check.ScanDevice + "\"" +
                                                                    (found.empty() ? std::string(" (no scanner was found)")
                                                                                   : " (scanners: " + found + ")"))
                            .c_str());
                return ES_BadCommandLine;
            }
        }
        kind = check.Kind;
        keptDocument = check.KeptDocument;
        output = check.OutputFile;
        outputBefore = CFileState::Of(output);
        report = check.ReportFile;
        reportBefore = CFileState::Of(report);
        InstallSignalHandlers();
        // A start switched off in the user defaults touches no folder: the controller answers at once.
        const bool switchedOff = StartSwitchedOff();
        // A window's files: the first page of the first PDF file among them is rendered while the
        // program starts and the window is made, for the window's import of them.
        std::vector<std::string> files;
        std::vector<PObj::CUnicodeString> others;
        if (kind == RK_Plain && !switchedOff && NamesDisplay() && SplitFiles(files, others) && !files.empty()) {
            PObj::CArray<PObj::CUnicodeString> named;
            for (const std::string& file : files)
                named.Add(PObj::CUnicodeString(file.c_str()));
            PObj::CreateObject<IEarlyPageRender>(L"Engine::IEarlyPageRender")->Begin(named);
        }
        if (!switchedOff) {
            UseOwnTemporaryFolder();
            privateHome = KeepNothingWhereTheUserFoldersAreShut(kind == RK_Process);
        }
        const bool windowed = kind == RK_Plain && !switchedOff && ConnectsDisplay();
        const std::vector<PObj::CUnicodeString> startArguments = windowed ? TakeWindowFiles() : arguments;

        // A processing run's standard error is the user's: progress, warnings and errors.
        if (kind == RK_Process && !switchedOff) {
            int terminal = -1;
            FILE* stream = DivertStandardError(terminal);
            ui = NSMake<CTerminalUIController>(stream, terminal >= 0 && ::isatty(terminal) == 1);
            terminalDescriptor = terminal;
            // The engine's lines for the user reach the terminal, not the log.
            if (terminal >= 0) {
                NSRef<CTerminalUIController> terminalUI = ui;
                PObj::CreateObject<IUserLines>(L"Engine::IUserLines")->SetSink([terminalUI](const std::string& line) {
                    terminalUI->printLine(line);
                });
                userLinesSet = true;
            }
        } else {
            ui = NSMake<CTerminalUIController>();
        }
        if (kind == RK_Process)
            ui->setJobStages(CTerminalUIController::ProcessingStages());
        if (windowed) {
            mainWindow = NSMake<CMainWindowController>();
            windowUI = NSMake<CWindowUIController>(mainWindow.get());
        }
        documentDelegate = NSMake<CTerminalDocumentDelegate>(ui.get());
        if (scanner) {
            acquisition = NSMake<CDeviceAcquisition>(scanner.get(), ui.get());
            documentDelegate->setAcquisition(acquisition.get());
        }
        // The core's runs wait in loops of their own, also inside the start: the delegate is
        // attached and the messages printed from a timer of every mode of the main loop.
        NSRef<CTerminalDocumentDelegate> delegate = documentDelegate;
        NSRef<CDeviceAcquisition> scanning = acquisition;
        VQController* core = &controller;
        attachTimer = NSTimer::timerWithTimeInterval(0.05, true, [delegate, scanning, core](NSTimer*) {
            if (!core->isRunning())
                return;
            delegate->attachAndPoll();
            // A signal stops the run from inside the core's own waits too.
            if (stopSignal.load() != 0) {
                if (scanning)
                    scanning->cancel();
                StopScenario();
                // A self-test run starts no further test.
                if (HasPelmApp())
                    GetPelmApp()->StopUnitTests();
            }
        });
        NSRunLoop::mainRunLoop()->addTimer(attachTimer.get(), NSRunLoopCommonModes);
        const size_t alertsBefore = NSAlertResponder::questions().size();
        // The document window's object shows the core's processes and messages from the first
        // batch on: the run starts inside the start.
        CPacketWrapper::SetMakesDocumentObjects(true);
        controller.setEndsWithItsJob(kind == RK_Process || kind == RK_SelfTest);
        bool started = false;
        // In the application's place, the import of the files is counted as a new document's.
        // A scan's pages are counted as an import from a device.
        const bool imports = kind == RK_Process && (check.ImportsFiles || check.Scans);
        if (imports && !switchedOff) {
            StatImportEvent(check.Scans ? 2 : 0);
            StatBeginImport(check.Scans ? 2 : 0);
        }
        try {
            started = windowed ? controller.start(windowUI.get(), EncodeArguments(startArguments), false, nullptr)
                               : controller.start(ui.get(), EncodeArguments(startArguments), true, nullptr);
        } catch (PObj::CException* e) {
            // The terminal shows it as one line.
            const std::string reason = Utf8(e->MessageText());
            e->Delete();
            // The core started and what it went on with failed: the tests or the job, not the start.
            std::string what = "the application did not start";
            if (controller.didInitInstance())
                what = kind == RK_SelfTest ? "the self-test run failed" : kind == RK_Process ? "the job failed" : what;
            ui->printLine(what + ": " + reason);
            stopQuietly();
            return ES_Failed;
        }
        if (!started) {
            if (controller.isRunning())
                stopQuietly();
            // A link opened instead of a start: done.
            if (check.ShellExecute && !switchedOff)
                return ES_Done;
            // Switched off in the user defaults: a plain start is done; a job asked for was not.
            if (switchedOff || StartSwitchedOff()) {
                const std::string reason = "the start is switched off by the user default \"stopAfterStart\"";
                if (kind == RK_Plain) {
                    ui->printLine(reason);
                    return ES_Done;
                }
                ui->printLine("nothing was done: " + reason);
                return ES_Failed;
            }
            std::string reason = LastAlertText(alertsBefore);
            ui->printLine("the application did not start" + (reason.empty() ? std::string() : ": " + reason));
            return ES_Failed;
        }

        // The application's logs asked for ("EnableLogs"): the terminal sees everything again.
        if (terminalDescriptor >= 0 && NSLogEchoes()) {
            fflush(stderr);
            ::dup2(terminalDescriptor, STDERR_FILENO);
        }
        int status = ES_Done;
        switch (kind) {
        case RK_Process:
            status = runProcess(alertsBefore);
            // What the run put on the clipboard stays on the desktop's after the program has ended.
            if (status == ES_Done && check.SendsToClipboard) {
                std::string failure;
                if (!NSPasteboard::generalPasteboard()->keepOnDesktop(&failure)) {
                    ui->printLine("-send Clipboard: " + failure);
                    status = ES_Failed;
                }
            }
            if (imports) {
                StatFinishImport();
                StatFinishImportEvent();
            }
            break;
        case RK_SelfTest:
            status = finishSelfTest(alertsBefore);
            break;
        case RK_Plain:
        case RK_Help:
            status = runUntilStopped();
            break;
        }
        return status;
    }

private:
    // A processing command line: the core has started its scenario; the run ends with it.
    int runProcess(size_t alertsBefore)
    {
        while (stopSignal.load() == 0) {
            if (!ScenarioRunning() && CloseApplicationIfIdle())
                break;
            pass(0.05);
        }
        if (const int signalNumber = stopSignal.load())
            return interrupted(signalNumber);
        documentDelegate->attachAndPoll();
        const bool noText = NoTextFound();
        // A kept document is closed as it was found: an untitled one keeps its folder.
        if (keptDocument)
            closeKeepingWork();
        stopQuietly();
        if (output.empty()) {
            std::string reason = LastAlertText(alertsBefore);
            if (!reason.empty() || !ui->errors().empty()) {
                ui->printLine("the job failed" + UnshownReason(reason.empty() ? ui->errors().back() : reason));
                return ES_Failed;
            }
            return ES_Done;
        }
        if (CFileState::Of(output).WrittenSince(outputBefore, true)) {
            // Pages without text are a result, but rarely the one meant.
            if (!noText)
                return ES_Done;
            ui->printMessage(CTerminalUIController::S_Warning, "no text was found on the pages");
            return ES_Done;
        }
        RemoveTemporarySiblings(output);
        std::string reason = LastAlertText(alertsBefore);
        if (reason.empty() && !ui->errors().empty())
            reason = ui->errors().back();
        ui->printLine("\"" + output + "\" was not written" + UnshownReason(reason));
        return ES_Failed;
    }

    // ": " and the reason of a failure, or nothing when the reason is empty or was printed as an
    // error line already: the failure is told once.
    std::string UnshownReason(const std::string& reason) const
    {
        return reason.empty() || ui->showedError(reason) ? std::string() : ": " + reason;
    }

    // The tests ran inside the start; the run ends when the core is idle. Failed tests are results
    // in the report; the run failed only when the report was not written.
    int finishSelfTest(size_t alertsBefore)
    {
        while (stopSignal.load() == 0 && !CloseApplicationIfIdle())
            pass(0.05);
        if (const int signalNumber = stopSignal.load())
            return interrupted(signalNumber);
        stopQuietly();
        if (CFileState::Of(report).WrittenSince(reportBefore))
            return ES_Done;
        const std::string reason = LastAlertText(alertsBefore);
        ui->printLine("the report \"" + report + "\" was not written" + (reason.empty() ? std::string() : ": " + reason));
        return ES_Failed;
    }

    int runUntilStopped()
    {
        if (mainWindow)
            return runWindow();
        ui->printLine("running without a window; press Ctrl-C to quit");
        // Scripts reach the program once the core is ready (the language enumeration needs it).
        CPelmarkScripting scripting(controller);
        scripting.scanThrough(documentDelegate.get(), ui.get());
        bool scriptingTried = false;
        while (stopSignal.load() == 0) {
            if (!scriptingTried && controller.isReady()) {
                scriptingTried = true;
                std::string failure;
                if (scripting.start(&failure))
                    ui->printLine(std::string("scripting on the session bus as ") + ScriptingBusNames::BusName);
                else
                    ui->printLine("no scripting: " + failure);
            }
            pass(0.1);
        }
        scripting.stop();
        stopQuietly();
        return ES_Done;
    }

    // The window's idle pass: a failure is told once on standard error and the window goes on
    // (the next pass tries again).
    bool idle()
    {
        try {
            return WindowIdlePass();
        } catch (PObj::CException* e) {
            const std::string message = Utf8(e->MessageText());
            e->Delete();
            if (message != lastIdleFailure)
                ui->printLine("idle work: " + message);
            lastIdleFailure = message;
        } catch (const std::exception& e) {
            if (lastIdleFailure != e.what())
                ui->printLine(std::string("idle work: ") + e.what());
            lastIdleFailure = e.what();
        }
        return false;
    }
    std::string lastIdleFailure;

    // Image and PDF files named on a command line without switches (the desktop's Open With) are
    // added once the window is shown, through its import, which runs off the main loop: the core's
    // start would import them before the window could show anything. Other arguments (a document
    // folder) go to the start as they are.
    // A folder among them (a saved document, as the desktop's opener hands it over, or a folder of
    // page images) goes to the window too, which takes it as it takes a folder dropped on it.
    std::vector<PObj::CUnicodeString> TakeWindowFiles()
    {
        std::vector<PObj::CUnicodeString> others;
        std::vector<std::string> files;
        if (!SplitFiles(files, others))
            return arguments;
        std::vector<PObj::CUnicodeString> kept;
        for (const PObj::CUnicodeString& argument : others) {
            const std::string text = Utf8(argument);
            struct stat info;
            if (::stat(text.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                files.push_back(std::filesystem::absolute(text).string());
            else
                kept.push_back(argument);
        }
        windowFiles = std::move(files);
        return kept;
    }
    // The files the arguments name (absolute paths) and the other arguments; false when an argument
    // is a switch.
    bool SplitFiles(std::vector<std::string>& files, std::vector<PObj::CUnicodeString>& others) const
    {
        for (const PObj::CUnicodeString& argument : arguments) {
            const std::string text = Utf8(argument);
            if (!text.empty() && text[0] == '-')
                return false;
            struct stat info;
            if (::stat(text.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                files.push_back(std::filesystem::absolute(text).string());
            else
                others.push_back(argument);
        }
        return true;
    }
    std::vector<std::string> windowFiles;

    // The main window's run: the display's events are dispatched as they come, the window follows the
    // core; Quit (after the close question), a signal or a display that goes away ends it.
    int runWindow()
    {
        bool quit = false;
        bool displayGone = false;
        mainWindow->onQuit = [&quit] { quit = true; };
        // terminate: comes when the display went away (or a stop signal ended an open question):
        // the run ends as Quit ends it, without the close question nobody could answer; a running
        // operation is stopped as Quit stops it.
        NSApp->setTerminationHandler([this, &quit, &displayGone] {
            if (!quit)
                mainWindow->saveLayout();
            quit = true;
            displayGone = true;
            StopScenario();
        });
        CPelmarkScripting scripting(controller);
        scripting.scanThrough(documentDelegate.get(), ui.get());
        bool scriptingTried = false;
        // Scripts reach the program once the loop has twice found nothing to do for a slice, or after
        // two seconds of a loop that is never idle: the window has drawn the document by then, and
        // the session bus's connection (or a failed search for one, which starts a program) stays out
        // of its first drawing.
        int idleSlices = 0;
        windowRunning.store(true);
        mainWindow->showWindow();
        if (!windowFiles.empty()) {
            NSRef<NSMutableArray> urls = NSMutableArray::array();
            for (const std::string& file : windowFiles)
                urls->addObject(NSURL::fileURLWithPath(NSStr(file).get()).get());
            mainWindow->importDroppedFiles(urls.get());
        }
        // The application's menus follow the window's first drawing: on the first pass that finds
        // nothing to do, or after half a second of a busy loop.
        const auto shown = std::chrono::steady_clock::now();
        bool menus = false;
        bool eventsSinceIdle = true, idleWorkLeft = false;
        auto lastIdle = shown;
        while (stopSignal.load() == 0 && !quit) {
            if (!menus && (idleSlices >= 1 || std::chrono::steady_clock::now() - shown > std::chrono::milliseconds(500))) {
                menus = true;
                mainWindow->installApplicationMenus();
            }
            if (!scriptingTried && (idleSlices >= 2 || std::chrono::steady_clock::now() - shown > std::chrono::seconds(2)) &&
                controller.isReady()) {
                scriptingTried = true;
                std::string failure;
                if (!scripting.start(&failure))
                    ui->printLine("no scripting: " + failure);
            }
            {
                NSAutoreleasePool pool;
                // While the spelling check has words left, the loop only looks for events.
                NSRef<NSEvent> event = NSApp->nextEventMatchingMask(
                    NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(idleWorkLeft ? 0 : 0.05).get(), NSDefaultRunLoopMode, true);
                if (event) {
                    NSApp->sendEvent(event);
                    // A right click in the text editor, which has put its caret there, opens the
                    // editor's menu.
                    if (event->type() == NSRightMouseDown)
                        PelmarkApp::ShowEditorContextMenu(event.get());
                    eventsSinceIdle = true;
                } else {
                    idleSlices++;
                    // The idle work follows the events handled, and runs now and then besides
                    // (a page the core showed on its timer).
                    const auto now = std::chrono::steady_clock::now();
                    if (eventsSinceIdle || idleWorkLeft || now - lastIdle > std::chrono::milliseconds(500)) {
                        eventsSinceIdle = false;
                        lastIdle = now;
                        idleWorkLeft = idle();
                    }
                }
            }
            if (controller.isRunning())
                documentDelegate->attachAndPoll();
        }
        windowRunning.store(false);
        if (!quit)
            mainWindow->saveLayout();
        NSApp->setTerminationHandler(nullptr);
        mainWindow->stopRefreshing();
        scripting.stop();
        // The scan window and its device session end while the document they import into still stands.
        PelmarkApp::CloseCaptureWindow();
        if (displayGone)
            closeKeepingWork();
        stopQuietly();
        mainWindow->window()->orderOut();
        return ES_Done;
    }

    // The display went away: the operation winds down, then the document closes as on Quit, and
    // an untitled document keeps its folder, which the next start offers to recover.
    void closeKeepingWork()
    {
        NSRef<NSDate> limit = NSDate::dateWithTimeIntervalSinceNow(30);
        while (ScenarioRunning() && NSDate::date()->timeIntervalSinceDate(limit.get()) < 0)
            pass(0.05);
        if (!controller.isRunning() || !GetPelmApp()->HasPacketDoc() || !GetPelmApp()->GetPacketDoc()->HasBatch())
            return;
        try {
            GetPelmApp()->GetPacketDoc()->CloseBatchKeepingUntitled();
        } catch (PObj::CException* e) {
            ui->printLine("while closing the document: " + Utf8(e->MessageText()));
            e->Delete();
        }
    }

    // Stops the scenario and its workers, the core, and removes what the run had begun to write.
    int interrupted(int signalNumber)
    {
        ui->printLine(signalNumber == SIGINT ? "interrupted; stopping" : "terminated; stopping");
        if (ScenarioRunning()) {
            StopScenario();
            // The run ends at its next pass; a run that does not end in time is left to the exit.
            NSRef<NSDate> limit = NSDate::dateWithTimeIntervalSinceNow(30);
            while (ScenarioRunning() && NSDate::date()->timeIntervalSinceDate(limit.get()) < 0)
                pass(0.05);
        }
        if (keptDocument)
            closeKeepingWork();
        stopQuietly();
        if (!output.empty()) {
            RemoveTemporarySiblings(output);
            if (CFileState::Of(output).WrittenSince(outputBefore))
                ::unlink(output.c_str());
        }
        return 128 + signalNumber;
    }

    void stopQuietly()
    {
        if (attachTimer)
            attachTimer->invalidate();
        if (!controller.isRunning())
            return;
        try {
            controller.stopPelmark();
        } catch (PObj::CException* e) {
            ui->printLine("while stopping: " + Utf8(e->MessageText()));
            e->Delete();
        }
    }

    std::vector<PObj::CUnicodeString> arguments;
    TRunKind kind = RK_Plain;
    std::string privateHome;  // the settings' folder of a run whose user folders are shut
    bool keptDocument = false;  // the run works on a kept document (-batch)
    std::string output;
    CFileState outputBefore;
    std::string report;
    CFileState reportBefore;
    // One pass of the main loop, then the document object's delegate attached and its messages
    // printed.
    void pass(double seconds)
    {
        RunSlice(seconds);
        if (controller.isRunning())
            documentDelegate->attachAndPoll();
    }

    NSRef<CTerminalUIController> ui;
    // A plain start on a display: the main window and the core's user-interface controller over it.
    NSRef<CMainWindowController> mainWindow;
    NSRef<CWindowUIController> windowUI;
    // The terminal's descriptor while standard error goes to the log file, else -1.
    int terminalDescriptor = -1;
    bool userLinesSet = false;  // the engine's lines for the user go to the terminal
    NSRef<CTerminalDocumentDelegate> documentDelegate;
    NSRef<CDeviceAcquisition> acquisition;
    NSRef<NSTimer> attachTimer;
    VQController& controller = *VQController::instance();
};

}  // namespace

void LimitOpenMPThreads()
{
    ::setenv("OMP_THREAD_LIMIT", "1", 1);
}

void RequestStop(int signalNumber)
{
    int expected = 0;
    stopSignal.compare_exchange_strong(expected, signalNumber);
}

void BlockStopSignals()
{
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

int Run(const std::vector<PObj::CUnicodeString>& arguments)
{
    LimitOpenMPThreads();
    {
        // Blocked stop signals (the program's own start) are taken by a thread of their own.
        sigset_t blocked;
        pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        static std::once_flag started;
        if (sigismember(&blocked, SIGINT) == 1 && sigismember(&blocked, SIGTERM) == 1)
            std::call_once(started, [] { std::thread(WaitForStopSignals).detach(); });
    }
    int status = 0;
    {
        CHostRun run(arguments);
        status = run.Execute();
    }
    // SANE is closed while the backends it loaded still stand: their static data is gone by the
    // time the process's static destructors run.
    ICEndDeviceWork();
    // After a scan stopped in the middle of its page the libraries' finalizers may wait for ever on
    // a lock the backend's stopped reader left held (ICScanEndedMidPage): everything of the run is
    // written and closed by now, so the program ends without them.
    if (ICScanEndedMidPage()) {
        std::fflush(nullptr);
        _exit(status);
    }
    return status;
}

}  // namespace PelmarkHost
