// The base of the suite's command-line tools: initialises the object library for the tool, shows
// its messages on the console, parses and checks the command line and turns an escaping error into a
// printed message and exit code -1.
#pragma once

#include "PObj/Array.h"
#include "PObj/Object.h"

namespace Console {

extern const PObj::CError ERR_TOOLS_CONSOLE_APPLICATION_INVALID_ARGUMENT;       // "The argument %0 is invalid."
extern const PObj::CError ERR_TOOLS_CONSOLE_APPLICATION_INVALID_LANGUAGE_CODE;  // "... invalid language code."
extern const PObj::CMessage MSG_TOOLS_CONSOLE_APPLICATION_LOGO_TEMPLATE;        // "%0\n%1\n%2\n%3"
extern const PObj::CMessage MSG_TOOLS_CONSOLE_APPLICATION_COMMON_COMMAND_LINE_ARGUMENTS_HELP;

// One argument of the command line. A switch ("/Name:value" or "-Name:value") has a name and a
// value; any other argument has only a value, its whole text.
class CCommandLineArgument {
public:
    CCommandLineArgument() {}
    // Splits the text of one argument into its name and value.
    explicit CCommandLineArgument(const PObj::CUnicodeString& text);

    // Whether the whole text, the name or the value is the keyword, ignoring case. With a shortest
    // abbreviation, any beginning of the keyword at least as long as it matches too.
    bool TextIs(const wchar_t* keyword, const wchar_t* shortest = L"") const;
    bool NameIs(const wchar_t* keyword, const wchar_t* shortest = L"") const;
    bool ValueIs(const wchar_t* keyword, const wchar_t* shortest = L"") const;

    PObj::CUnicodeString Text;
    PObj::CUnicodeString Name;
    PObj::CUnicodeString Value;
};

class CConsoleApplication : public PObj::CMessageHandler {
public:
    CConsoleApplication() : exitCode(0), logoPending(true) {}
    ~CConsoleApplication() override {}

    // Runs the whole tool and answers its exit code.
    int Execute();

    // Writes the text as a line to the console and gives the default answer of the style.
    int ShowMessage(HWND window, const PObj::CUnicodeString& text, const PObj::CUnicodeString& caption,
                    UINT style) override;

protected:
    virtual void Initialize() {}
    // AnalyzeArgument for every argument after the program itself.
    virtual void AnalyzeCommandLine();
    // Handles "NoLogo", "UiLanguage" and "Help" (or "?"), and rejects anything else. A tool handles
    // its own switches and passes the rest here.
    virtual void AnalyzeArgument(const CCommandLineArgument& argument);
    // Shows the logo.
    virtual void Run();
    // Prints the error (unless the user cancelled) and sets the exit code -1; deletes the exception.
    virtual void HandleTopLevelException(PObj::CException* exception);
    virtual void Deinitialize() {}
    // "Software/Zarvo/" + the title, and "/major.minor" of the program's file version when it has one.
    virtual PObj::CUnicodeString GetRegistryPath() const;
    // The program's "InternalName" version string.
    virtual PObj::CUnicodeString GetTitle() const;
    // The logo built from the program's version strings; empty without version information.
    virtual PObj::CUnicodeString GetLogoText() const;
    virtual PObj::CUnicodeString GetCommandLineHelpText() const = 0;

    PObj::CUnicodeString GetCommonCommandLineArgumentsHelpText() const;
    // Prints the logo once per run.
    void DisplayLogo();
    void DisplayCommandLineHelp();
    // Fills the arguments from the process command line, the program first.
    void ParseCommandLine();

    const PObj::CArray<CCommandLineArgument>& GetArguments() const { return arguments; }
    int GetExitCode() const { return exitCode; }
    void SetExitCode(int code) { exitCode = code; }
    bool IsLogoPending() const { return logoPending; }

private:
    PObj::CArray<CCommandLineArgument> arguments;
    int exitCode;
    bool logoPending;
};

}  // namespace Console
