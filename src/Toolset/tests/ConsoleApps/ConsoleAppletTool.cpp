// A console tool of applets for the tests.
//   [-Verbose] convert [-x] [-To:format]   prints what it converts to ("-T" at least)
//   [-Verbose] count words...              prints the number of words and ends with it as exit code
#include "PObj/ModuleStartup.h"
#include "Toolset/ConsoleApps/Console.h"
#include "Toolset/ConsoleApps/ConsoleApplication.h"

namespace {

// A tool whose application object picks one of two applets by name and runs it. Arguments before
// the name go to the application, those after it to the applet, which hands what it does not know
// to its base class. Analysis comes before Run, so switches are mostly just remembered in fields
// and acted on later.
class CConvertApplet : public CConsoleApplet {
public:
    using CConsoleApplet::CConsoleApplet;

    void AnalyzeArgument(const CCommandLineArgument& argument) override
    {
        // Printed during analysis, so it appears ahead of the line from Run: "convert -x" gives "x
        // seen", then "convert to text".
        if (argument.NameIs(L"x"))
            TheConsole.WriteLine(L"x seen");
        else if (argument.NameIs(L"To", L"T"))
            format = argument.Value();
        else
            CConsoleApplet::AnalyzeArgument(argument);
    }
    void Run() override { TheConsole.PrintfLine(L"convert to %s", format.Ptr()); }
    PObj::CUnicodeString GetCommandLineHelpText() const override
    {
        return L"Usage: ConsoleAppletTool convert [-x] [-To:format]\n" + GetCommonCommandLineArgumentsHelpText();
    }

private:
    PObj::CUnicodeString format = L"text";
};

class CCountApplet : public CConsoleApplet {
public:
    using CConsoleApplet::CConsoleApplet;

    void AnalyzeArgument(const CCommandLineArgument& argument) override
    {
        // An argument without a name is a plain word. Switches have a name and go on to the base
        // class.
        if (argument.Name().IsEmpty())
            words++;
        else
            CConsoleApplet::AnalyzeArgument(argument);
    }
    void Run() override
    {
        TheConsole.PrintfLine(L"%d words", words);
        // The count is also the exit code: "count a b c" ends with 3.
        SetExitCode(words);
    }

private:
    int words = 0;
};

class CAppletToolApplication : public CMultiappletConsoleApplication {
public:
    void AnalyzeArgument(const CCommandLineArgument& argument) override
    {
        if (argument.NameIs(L"Verbose"))
            verbose = true;
        else
            CMultiappletConsoleApplication::AnalyzeArgument(argument);
    }
    void Run() override
    {
        // This must come before the base class's Run, which runs the applet and so prints the
        // applet's lines.
        if (verbose)
            TheConsole.WriteLine(L"verbose");
        CMultiappletConsoleApplication::Run();
    }
    CConsoleApplet* CreateApplet(const PObj::CUnicodeString& name, const CCommandLineArguments& arguments) override
    {
        // Names match in any case. An unknown name is left to the base class, which reports it as
        // an error.
        if (name.EqualsNoCase(L"convert"))
            return new CConvertApplet(*this, arguments);
        if (name.EqualsNoCase(L"count"))
            return new CCountApplet(*this, arguments);
        return CMultiappletConsoleApplication::CreateApplet(name, arguments);
    }

private:
    bool verbose = false;
};

}  // namespace

int PelmMain(int, wchar_t**)
{
    CAppletToolApplication application;
    return application.Execute();
}
