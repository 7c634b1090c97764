// Child program of the application core's tests, working on the store of the inherited
// XDG_CONFIG_HOME and XDG_DATA_HOME:
//   recent <section> <maximum>    prints the recent list's entries, one a line, then "LastUsed=0|1"
//   debug-load                    loads the debug options and prints both bit sets and the strings
//   debug-roundtrip               loads and stores the debug options
//   debug-untitled <folder>       loads, sets the untitled batch folder and stores
//   langdb-add <file> <language> <answer>
//                                 connects new batch options to the language database file, adds a
//                                 user language and stores the changes, answering a question with the
//                                 number given; prints "stored=0|1 asked=<message id or ->"
//   statistics-hold <milliseconds>
//                                 holds the statistics data file exclusively, prints "held", waits
#include <cstdio>
#include <cwchar>

#include "PObj/ModuleStartup.h"
#include "PObj/Strings.h"
#include "Engine/Engine.h"
#include "PObj/Ptr.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/LanguageDatabaseConnect.h"
#include "VQAppCore/RecentFileSettings.h"
#include "VQAppCore/ShellStatistic.h"

#include <chrono>
#include <thread>

namespace {

void printLine(const PObj::CUnicodeString& text)
{
    printf("%s\n", PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr());
}

// Answers every question with one answer and remembers which message asked.
class CScriptedAnswer : public PObj::CMessageHandler {
public:
    explicit CScriptedAnswer(int answer) : answer(answer) {}
    int ShowMessage(HWND, const PObj::CUnicodeString& text, const PObj::CUnicodeString&, UINT) override
    {
        asked = text == MSG_SH_LANGUAGE_DATABASE_SELECT.Text() ? "MSG_SH_LANGUAGE_DATABASE_SELECT"
                                                               : "MSG_SH_LANGUAGE_DATABASE_UPDATE";
        return answer;
    }
    int answer;
    const char* asked = "-";
};

}  // namespace

int RunSettingsCommand(int argc, wchar_t** argv);

int PelmMain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    if (const int code = RunSettingsCommand(argc, argv); code >= 0)
        return code;
    const wchar_t* command = argv[1];
    if (wcscmp(command, L"recent") == 0 && argc == 4) {
        CRecentFileSettings list(static_cast<int>(wcstol(argv[3], nullptr, 10)));
        list.Load(argv[2]);
        for (int i = 0; i < list.GetSize(); i++)
            printLine(list.Get(i));
        printf("LastUsed=%d\n", list.IsLastOpenedMarked() ? 1 : 0);
        return 0;
    }
    if (wcscmp(command, L"langdb-add") == 0 && argc == 5) {
        PObj::CPtr<IBatchOptions> options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
        CLanguageDatabaseConnect connection;
        connection.Attach(options.Ptr());
        connection.SetConnection(argv[2]);
        PObj::CArray<PObj::CUnicodeString> bases;
        bases.Add(PObj::CUnicodeString(L"English"));
        options->GetLanguageDatabase()->AddUserLanguage(argv[3], argv[3], bases);
        CScriptedAnswer handler(static_cast<int>(wcstol(argv[4], nullptr, 10)));
        PObj::CMessageHandlerSwitcher switcher(&handler);
        bool stored = connection.StoreChanges();
        printf("stored=%d asked=%s\n", stored ? 1 : 0, handler.asked);
        connection.Detach();
        return 0;
    }
    if (wcscmp(command, L"statistics-hold") == 0 && argc == 3) {
        PObj::CFile file;
        if (!file.Open(getStatisticDataFileName(), PObj::CFile::modeReadWrite | PObj::CFile::modeCreate |
                                                       PObj::CFile::modeNoTruncate, PObj::CFile::shareExclusive))
            return 1;
        printf("held\n");
        fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(wcstol(argv[2], nullptr, 10)));
        return 0;
    }
    CPelmDebugSupport& debug = CPelmDebugSupport::GetInstance();
    if (wcscmp(command, L"debug-load") == 0 && argc == 2) {
        debug.LoadSettings();
        printf("shell=%x tech=%x\n", debug.GetShellUIOptions()->GetAllAttributes(), debug.GetTechOptions()->GetAllAttributes());
        printLine(debug.GetUntitledBatchFolder());
        printLine(debug.GetDebugTestReportFile());
        printLine(debug.GetDebugTestsFile());
        printLine(debug.GetDebugHelpPath());
        printLine(debug.GetDebugHelpTag());
        printLine(debug.GetDebugConverter());
        printf("count=%d interval=%d\n", CPelmDebugSupport::GetParallelProcessMaxCount(), debug.GetStatisticSentInterval());
        return 0;
    }
    if (wcscmp(command, L"debug-roundtrip") == 0 && argc == 2) {
        debug.LoadSettings();
        debug.StoreSettings();
        return 0;
    }
    if (wcscmp(command, L"debug-untitled") == 0 && argc == 3) {
        debug.LoadSettings();
        debug.SetUntitledBatchFolder(argv[2]);
        debug.StoreSettings();
        return 0;
    }
    return 2;
}
