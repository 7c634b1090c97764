// A console tool for the tests: prints what its switches ask for on top of the common switches.
//   /Print:text    prints the text as a line
//   /Section       prints the settings section the tool was initialised with
//   /Exit:n        ends with exit code n
#include "PObj/ModuleStartup.h"
#include "PObj/Setup.h"
#include "Toolset/Console/ConsoleApplication.h"
#include "Toolset/Console/ConsoleOutput.h"

namespace {

class CProbeApplication : public Console::CConsoleApplication {
protected:
    void AnalyzeArgument(const Console::CCommandLineArgument& argument) override
    {
        if (argument.NameIs(L"Print", L"Pr")) {
            lines.Add(argument.Value);
        } else if (argument.NameIs(L"Section")) {
            lines.Add(PObj::GetUserRegistrySection());
        } else if (argument.NameIs(L"Exit")) {
            int code = 0;
            argument.Value.Value(code);
            SetExitCode(code);
        } else {
            CConsoleApplication::AnalyzeArgument(argument);
        }
    }
    void Run() override
    {
        CConsoleApplication::Run();
        for (int i = 0; i < lines.Size(); i++)
            Console::SmartPrintf(L"%s\n", lines[i].Ptr());
    }
    PObj::CUnicodeString GetTitle() const override { return L"ConsoleProbe"; }
    PObj::CUnicodeString GetLogoText() const override { return L"Console probe 1.0"; }
    PObj::CUnicodeString GetCommandLineHelpText() const override
    {
        return L"Usage: ConsoleProbe [/Print:text]\n" + GetCommonCommandLineArgumentsHelpText();
    }

private:
    PObj::CArray<PObj::CUnicodeString> lines;
};

}  // namespace

int PelmMain(int, wchar_t**)
{
    CProbeApplication application;
    return application.Execute();
}
