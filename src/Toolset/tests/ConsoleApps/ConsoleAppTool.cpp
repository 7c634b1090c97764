// A console tool for the tests. On top of the common switches:
//   -Print:text     prints the text as a line (at least "-Pr")
//   -Exit:n         ends with exit code n
//   -Section        prints the settings section the tool runs with
//   -Remember:text  stores the text in the tool's settings; -Recall prints it
//   -Ask:text       asks the text as an OK/Cancel question and prints the answer
//   -Threads:n      prints 200 lines from each of n threads at once
//   -Trace          prints "done" when the tool finishes
#include <thread>
#include <vector>

#include "PObj/MessageBox.h"
#include "PObj/ModuleStartup.h"
#include "PObj/Setup.h"
#include "Toolset/ConsoleApps/Console.h"
#include "Toolset/ConsoleApps/ConsoleApplication.h"

namespace {

class CToolApplication : public CConsoleApplication {
public:
    void AnalyzeArgument(const CCommandLineArgument& argument) override
    {
        if (argument.NameIs(L"Print", L"Pr")) {
            steps.Add(argument);
        } else if (argument.NameIs(L"Exit")) {
            int code = 0;
            argument.Value().Value(code);
            SetExitCode(code);
        } else if (argument.NameIs(L"Section") || argument.NameIs(L"Remember") || argument.NameIs(L"Recall") ||
                   argument.NameIs(L"Ask") || argument.NameIs(L"Threads")) {
            steps.Add(argument);
        } else if (argument.NameIs(L"Trace")) {
            trace = true;
        } else {
            CConsoleApplication::AnalyzeArgument(argument);
        }
    }

    void Run() override
    {
        CConsoleApplication::Run();
        PObj::CSetup<PObj::CUnicodeString> remembered(L"Memory", L"Remembered", L"(nothing)");
        for (int i = 0; i < steps.Size(); i++) {
            const CCommandLineArgument& step = steps[i];
            if (step.NameIs(L"Print", L"Pr")) {
                TheConsole.WriteLine(step.Value());
            } else if (step.NameIs(L"Section")) {
                TheConsole.WriteLine(PObj::GetUserRegistrySection());
            } else if (step.NameIs(L"Remember")) {
                remembered.Set(step.Value());
            } else if (step.NameIs(L"Recall")) {
                TheConsole.WriteLine(remembered.Get());
            } else if (step.NameIs(L"Ask")) {
                const int answer = PObj::MessageBoxW(nullptr, step.Value(), L"Question", PObj::MB_OKCANCEL | 0x100);
                TheConsole.PrintfLine(L"answer %d", answer);
            } else if (step.NameIs(L"Threads")) {
                int count = 0;
                step.Value().Value(count);
                printFromThreads(count);
            }
        }
    }

    void Deinitialize() override
    {
        if (trace)
            TheConsole.WriteLine(L"done");
    }

    PObj::CUnicodeString GetLogoText() const override { return L"Console app tool 2.5"; }

private:
    static void printFromThreads(int count)
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < count; t++) {
            threads.emplace_back([t] {
                for (int line = 0; line < 200; line++)
                    TheConsole.PrintfLine(L"thread %d line %d", t, line);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }

    PObj::CArray<CCommandLineArgument> steps;
    bool trace = false;
};

}  // namespace

int PelmMain(int, wchar_t**)
{
    CToolApplication application;
    return application.Execute();
}
