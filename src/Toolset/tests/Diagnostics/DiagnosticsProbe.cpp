// A process for the diagnostics tests.
//   DiagnosticsProbe log <dump folder> [hold]
//       prints whether the application-debug object was registered before it registers one for
//       the folder, then writes the main log: the header, nested function scopes, a record of 1,000
//       characters and a record with "%" characters. With "hold" it prints "ready" and keeps the
//       log open until its standard input ends.
//   DiagnosticsProbe dump <dump folder>
//       shows an internal error twice and a check error as warnings through the debug message
//       handler.
#include <cstdio>
#include <string>

#include "PObj/Core.h"
#include "PObj/ModuleStartup.h"
#include "Toolset/Diagnostics/ApplicationDebug.h"
#include "Toolset/Diagnostics/DumpTools.h"
#include "Toolset/Diagnostics/Log.h"

namespace {

void print(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = PObj::WideToUtf8(text.Ptr(), text.Length());
    printf("%s\n", bytes.Ptr());
    fflush(stdout);
}

int writeLog(bool hold)
{
    PObj::CPtr<DebugTools::CLogImpl> log(
        new DebugTools::CLogImpl(DebugTools::CLogImpl::OF_File | DebugTools::CLogImpl::OF_Flush));
    DebugTools::GetAppDebug()->SetLog(log.Ptr(), PObj::CUnicodeString());
    print(L"file: " + log->GetFileName());
    DebugTools::CLogFormatter& mainLog = DebugTools::GetLog();
    mainLog.WriteDefaultHeader();
    {
        DebugTools::CFunctionLogger outer(L"f", L"Probe.cpp", 10, nullptr);
        {
            DebugTools::CFunctionLogger inner(L"g", L"Probe.cpp", 20, L"x=1");
        }
        outer.SetOK();
    }
    PObj::CUnicodeString longText;
    for (int i = 0; i < 1000; i++)
        longText += static_cast<wchar_t>(L'a' + i % 26);
    mainLog(L"%s\r\n", longText.Ptr());
    mainLog << L"100% done %s %d\r\n";
    if (hold) {
        print(L"ready");
        while (getchar() != EOF) {
        }
    }
    return 0;
}

class CSilentHandler : public PObj::CMessageHandler {
public:
    void ShowWarning(PObj::CException*) override {}
};

int showWarnings()
{
    PObj::SetInternalErrorEcho(false);
    CSilentHandler silent;
    DebugTools::CDebugMessageHandler handler(&silent);
    PObj::CMessageHandlerSwitcher switcher(&handler);
    for (int i = 0; i < 2; i++) {
        try {
            PObj::GenerateInternalError(0, "Probe.cpp", 42, 7);
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
    }
    try {
        PObj::GenerateCheck(PObj::ERR_SYSTEM, L"1");
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
    return 0;
}

}  // namespace

int PelmMain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    const PObj::CUnicodeString command = argv[1];
    print(DebugTools::GetAppDebug() ? L"registered before: yes" : L"registered before: no");
    DebugTools::CApplicationDebugImpl* applicationDebug =
        new DebugTools::CApplicationDebugImpl(PObj::CUnicodeString(argv[2]), DebugTools::MDT_MiniDump);
    DebugTools::CApplicationDebugRegistrator registrator(applicationDebug);
    if (command == L"log")
        return writeLog(argc > 3 && PObj::CUnicodeString(argv[3]) == L"hold");
    if (command == L"dump")
        return showWarnings();
    return 2;
}
