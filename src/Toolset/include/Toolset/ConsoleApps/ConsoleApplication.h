// A frame for command-line tools: a tool initialises the object library with its settings path,
// reads its switches, shows a logo and help, runs and turns an escaping error into a printed message
// and exit code -1. A tool of several sub-tools (applets) picks one by the first plain word of its
// command line. Tools derive from these classes and override their virtual operations.
#pragma once

#include <memory>

#include "PObj/Object.h"
#include "Toolset/Text/CommandLineArguments.h"

extern const PObj::CError ERR_TG_CONSOLE_APPLICATION_INVALID_ARGUMENT;       // %0 the argument
extern const PObj::CError ERR_TG_CONSOLE_APPLICATION_INVALID_LANGUAGE_CODE;  // %0 the language code
extern const PObj::CError ERR_TG_CONSOLE_APPLICATION_NO_APPLET_SPECIFIED;
extern const PObj::CError ERR_TG_CONSOLE_APPLICATION_INVALID_APPLET_NAME;  // %0 the applet name
// %0 internal name, %1 file description, %2 product version, %3 legal copyright, %4 processor
// architecture; the private form adds %5 the private build.
extern const PObj::CMessage MSG_TG_CONSOLE_APPLICATION_LOGO_TEMPLATE;
extern const PObj::CMessage MSG_TG_CONSOLE_APPLICATION_LOGO_TEMPLATE_PRIVATE;
// %0 the executable's name, %1 the help of the common switches.
extern const PObj::CMessage MSG_TG_CONSOLE_APPLICATION_DEFAULT_COMMAND_LINE_HELP;
extern const PObj::CMessage MSG_TG_CONSOLE_APPLICATION_DEFAULT_MULTIAPPLET_HELP;
extern const PObj::CMessage MSG_TG_CONSOLE_APPLICATION_COMMON_COMMAND_LINE_ARGUMENTS_HELP;

// The logo made from the executable's version information: empty when it has none.
PObj::CUnicodeString GetDefaultConsoleLogo();
// Kept for tools that call it; writes nothing.
void WriteDefaultConsoleLogo();

class CConsoleApplication : public PObj::CMessageHandler {
public:
    CConsoleApplication() : exitCode(0), showLogo(true) {}
    ~CConsoleApplication() override {}
    CConsoleApplication(const CConsoleApplication&) = delete;
    CConsoleApplication& operator=(const CConsoleApplication&) = delete;

    // Runs the whole tool: the object library is initialised with GetRegistryPath, the tool becomes
    // the message handler, then Initialize, ParseCommandLine, AnalyzeCommandLine and Run; an object
    // library exception goes to HandleTopLevelException. Answers the exit code.
    int Execute();

    // Writes the text as a line and answers the default button of the style.
    int ShowMessage(HWND window, const PObj::CUnicodeString& text, const PObj::CUnicodeString& caption,
                    UINT style) override;

    virtual void Initialize() {}
    // Appends the process's arguments, the program first; response files ("@name") are read.
    virtual void ParseCommandLine();
    // AnalyzeArgument for every argument after the program.
    virtual void AnalyzeCommandLine();
    // "NoLogo", "UiLanguage:code" and "Help" or "?" (whole names, any case); anything else is an
    // invalid argument. Tools handle their own switches and pass the rest here.
    virtual void AnalyzeArgument(const CCommandLineArgument& argument);
    // Shows the logo.
    virtual void Run();
    // Exit code -1; prints the error's text unless the user cancelled; deletes the exception.
    virtual void HandleTopLevelException(PObj::CException* exception);
    virtual void Deinitialize() {}
    // The executable's name.
    virtual PObj::CUnicodeString GetTitle() const;
    // "Software\Zarvo\" + the executable's name, and "\major.minor" of its file version when it
    // has one.
    virtual PObj::CUnicodeString GetRegistryPath() const;
    virtual PObj::CUnicodeString GetLogoText() const;
    virtual PObj::CUnicodeString GetCommandLineHelpText() const;

    // The name of the running executable file.
    PObj::CUnicodeString GetExecutableName() const;
    PObj::CUnicodeString GetCommonCommandLineArgumentsHelpText() const;
    // Writes the logo, between empty lines, once per run: true when it wrote it now. An empty logo
    // writes nothing.
    bool DisplayLogo();
    void DisplayCommandLineHelp();

    const CCommandLineArguments& GetArguments() const { return arguments; }
    int GetExitCode() const { return exitCode; }
    void SetExitCode(int code) { exitCode = code; }

protected:
    CCommandLineArguments arguments;

private:
    int exitCode;
    bool showLogo;
};

class CConsoleApplet;

class CMultiappletConsoleApplication : public CConsoleApplication {
public:
    CMultiappletConsoleApplication();
    ~CMultiappletConsoleApplication() override;

    // Switches before the applet's name go to AnalyzeArgument; the first plain word names the
    // applet, which gets every argument after it. No applet is a check error.
    void AnalyzeCommandLine() override;
    // The logo, then the applet's Run.
    void Run() override;
    // Deletes the applet.
    void Deinitialize() override;
    // The applet's help once there is an applet, else the application's.
    PObj::CUnicodeString GetCommandLineHelpText() const override;

    // Makes the applet of the name with its arguments; the base knows no applets.
    virtual CConsoleApplet* CreateApplet(const PObj::CUnicodeString& name, const CCommandLineArguments& arguments);
    virtual PObj::CUnicodeString GetApplicationCommandLineHelpText() const;
    virtual PObj::CUnicodeString GetSharedCommandLineArgumentsHelpText() const;

    CConsoleApplet* GetApplet() const { return applet.get(); }

private:
    std::unique_ptr<CConsoleApplet> applet;
};

class CConsoleApplet {
public:
    // The arguments are copied.
    CConsoleApplet(CMultiappletConsoleApplication& application, const CCommandLineArguments& arguments);
    virtual ~CConsoleApplet() {}
    CConsoleApplet(const CConsoleApplet&) = delete;
    CConsoleApplet& operator=(const CConsoleApplet&) = delete;

    // AnalyzeArgument for every argument of the applet.
    virtual void AnalyzeCommandLine();
    virtual void Run() {}
    // The application's help.
    virtual PObj::CUnicodeString GetCommandLineHelpText() const;
    // Hands the argument to the application's AnalyzeArgument.
    virtual void AnalyzeArgument(const CCommandLineArgument& argument);

    PObj::CUnicodeString GetCommonCommandLineArgumentsHelpText() const;
    int GetExitCode() const { return application.GetExitCode(); }
    void SetExitCode(int code) { application.SetExitCode(code); }

    CMultiappletConsoleApplication& GetApplication() const { return application; }
    const CCommandLineArguments& GetArguments() const { return arguments; }

private:
    CMultiappletConsoleApplication& application;
    CCommandLineArguments arguments;
};
