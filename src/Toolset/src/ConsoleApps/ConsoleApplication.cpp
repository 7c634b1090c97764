// Console tools: start-up and end, the command line, the common switches, logo, help and top-level
// errors; tools made of applets.
#include "Toolset/ConsoleApps/ConsoleApplication.h"

#include "PObj/Core.h"
#include "PObj/LibraryInit.h"
#include "PObj/Messages.h"
#include "PObj/PortResources.h"
#include "PObj/VersionInfo.h"
#include "Toolset/ConsoleApps/Console.h"
#include "Toolset/System/SystemInfo.h"
#include "ConsoleRun.h"

using PObj::CUnicodeString;

namespace {

template <typename M>
M Registered(const wchar_t* id, const wchar_t* englishText)
{
    PObj::RegisterMessageText(id, englishText);
    return M(id);
}

CUnicodeString ExecutablePath()
{
    return PObj::FileSystem::GetModuleFileNameW(nullptr);
}

// The word as the command-line splitter reads it back: in double quotes, inner quotes doubled.
CUnicodeString QuotedWord(const CUnicodeString& word)
{
    CUnicodeString quoted(L"\"");
    for (int i = 0; i < word.Length(); i++) {
        if (word[i] == L'"')
            quoted += L'"';
        quoted += word[i];
    }
    quoted += L'"';
    return quoted;
}

}  // namespace

const PObj::CError ERR_TG_CONSOLE_APPLICATION_INVALID_ARGUMENT = Registered<PObj::CError>(
    L"ERR_TG_CONSOLE_APPLICATION_INVALID_ARGUMENT", L"The argument %0 is invalid.");
const PObj::CError ERR_TG_CONSOLE_APPLICATION_INVALID_LANGUAGE_CODE = Registered<PObj::CError>(
    L"ERR_TG_CONSOLE_APPLICATION_INVALID_LANGUAGE_CODE", L"%0 is not a valid interface language code.");
const PObj::CError ERR_TG_CONSOLE_APPLICATION_NO_APPLET_SPECIFIED = Registered<PObj::CError>(
    L"ERR_TG_CONSOLE_APPLICATION_NO_APPLET_SPECIFIED", L"No command is given on the command line.");
const PObj::CError ERR_TG_CONSOLE_APPLICATION_INVALID_APPLET_NAME = Registered<PObj::CError>(
    L"ERR_TG_CONSOLE_APPLICATION_INVALID_APPLET_NAME", L"%0 is not a command of this tool.");
const PObj::CMessage MSG_TG_CONSOLE_APPLICATION_LOGO_TEMPLATE = Registered<PObj::CMessage>(
    L"MSG_TG_CONSOLE_APPLICATION_LOGO_TEMPLATE", L"%0 - %1\nVersion %2 (%4)\n%3");
const PObj::CMessage MSG_TG_CONSOLE_APPLICATION_LOGO_TEMPLATE_PRIVATE = Registered<PObj::CMessage>(
    L"MSG_TG_CONSOLE_APPLICATION_LOGO_TEMPLATE_PRIVATE", L"%0 - %1\nVersion %2 (%4), %5\n%3");
const PObj::CMessage MSG_TG_CONSOLE_APPLICATION_DEFAULT_COMMAND_LINE_HELP = Registered<PObj::CMessage>(
    L"MSG_TG_CONSOLE_APPLICATION_DEFAULT_COMMAND_LINE_HELP", L"Usage: %0 [switches]\n\nSwitches:\n%1");
const PObj::CMessage MSG_TG_CONSOLE_APPLICATION_DEFAULT_MULTIAPPLET_HELP = Registered<PObj::CMessage>(
    L"MSG_TG_CONSOLE_APPLICATION_DEFAULT_MULTIAPPLET_HELP",
    L"Usage: %0 [switches] command [command arguments]\n\nSwitches:\n%1");
const PObj::CMessage MSG_TG_CONSOLE_APPLICATION_COMMON_COMMAND_LINE_ARGUMENTS_HELP = Registered<PObj::CMessage>(
    L"MSG_TG_CONSOLE_APPLICATION_COMMON_COMMAND_LINE_ARGUMENTS_HELP",
    L"  -Help, -?            Shows this help\n"
    L"  -UiLanguage:code     Sets the interface language\n"
    L"  -NoLogo              Does not show the logo\n"
    L"  @file                Reads further arguments from the file");

CUnicodeString GetDefaultConsoleLogo()
{
    const PObj::CVerInfo info(ExecutablePath());
    if (!info.HasFixedFileInfo())
        return CUnicodeString();
    PObj::CVersion product;
    info.GetProductVersion(product);
    CUnicodeString params[6] = {
        info.GetString(L"InternalName"),
        info.GetString(L"FileDescription"),
        CUnicodeString::Formatted(L"%d.%d.%d.%d", product.Major, product.Minor, product.Build, product.Revision),
        info.GetString(L"LegalCopyright"),
        SystemInfo::GetProcessorArchitectureName(SystemInfo::GetProcessorArchitecture()),
        info.GetString(L"PrivateBuild"),
    };
    if (params[5].IsEmpty())
        return MSG_TG_CONSOLE_APPLICATION_LOGO_TEMPLATE.Format(params, 5);
    return MSG_TG_CONSOLE_APPLICATION_LOGO_TEMPLATE_PRIVATE.Format(params, 6);
}

void WriteDefaultConsoleLogo() {}

// --- the run of a tool, shared with Console::CConsoleApplication ----------------------------------

int ConsoleRun::Execute(PObj::CMessageHandler* handler, const CUnicodeString& settingsPath, const int& exitCode,
                        const std::function<void()>& steps, const std::function<void()>& finish,
                        const std::function<void(PObj::CException*)>& handleException)
{
    if (!PObj::Initialize(settingsPath, settingsPath))
        return exitCode;
    {
        PObj::CMessageHandlerSwitcher switcher(handler);
        try {
            steps();
        } catch (PObj::CException* e) {
            handleException(e);
        }
        // An error while finishing is shown like any other, and the library is still cleaned up.
        try {
            finish();
        } catch (PObj::CException* e) {
            handleException(e);
        }
        PObj::Clean();
    }
    return exitCode;
}

// --- one tool -------------------------------------------------------------------------------------

int CConsoleApplication::Execute()
{
    return ConsoleRun::Execute(
        this, GetRegistryPath(), exitCode,
        [this] {
            PObj::SetAppTitle(GetTitle());
            Initialize();
            ParseCommandLine();
            AnalyzeCommandLine();
            Run();
        },
        [this] { Deinitialize(); }, [this](PObj::CException* e) { HandleTopLevelException(e); });
}

int CConsoleApplication::ShowMessage(HWND, const CUnicodeString& text, const CUnicodeString&, UINT style)
{
    TheConsole.WriteLine(text);
    return GetDefaultReturnValue(style);
}

void CConsoleApplication::ParseCommandLine()
{
    // The process's arguments come back from its command line one by one and are handed on quoted,
    // so that each stays one word whatever blanks, quotes or backslashes it holds.
    const wchar_t* commandLine = GetCommandLineW();
    CUnicodeString words;
    for (const CUnicodeString& argument : PObj::ParseCommandLine(commandLine ? commandLine : L"")) {
        if (!words.IsEmpty())
            words += L' ';
        words += QuotedWord(argument);
    }
    arguments.ParseCommandLine(words, CCommandLineArguments::PF_ResponseFiles);
}

void CConsoleApplication::AnalyzeCommandLine()
{
    for (int i = 1; i < arguments.Count(); i++)
        AnalyzeArgument(arguments.Item(i));
}

void CConsoleApplication::AnalyzeArgument(const CCommandLineArgument& argument)
{
    if (argument.NameIs(L"NoLogo")) {
        showLogo = false;
    } else if (argument.NameIs(L"UiLanguage")) {
        int code = 0;
        if (!argument.Value().Value(code, 10) || PObj::FindLanguageIndex(code) == -1)
            PObj::GenerateCheck(ERR_TG_CONSOLE_APPLICATION_INVALID_LANGUAGE_CODE, argument.Value());
        PObj::SetCurrentLanguageCode(code);
    } else if (argument.NameIs(L"Help") || argument.NameIs(L"?")) {
        DisplayCommandLineHelp();
        PObj::ThrowUserException();
    } else {
        PObj::GenerateCheck(ERR_TG_CONSOLE_APPLICATION_INVALID_ARGUMENT, argument.Text());
    }
}

void CConsoleApplication::Run()
{
    DisplayLogo();
}

void CConsoleApplication::HandleTopLevelException(PObj::CException* exception)
{
    if (!exception) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    exitCode = -1;
    if (!dynamic_cast<PObj::CUserException*>(exception)) {
        try {
            if (!DisplayLogo())
                TheConsole.WriteLine();
            TheConsole.WriteLine(exception->MessageText());
            TheConsole.WriteLine();
        } catch (PObj::CException* e) {
            e->Delete();  // the output itself failed: nowhere left to show it
        }
    }
    exception->Delete();
}

CUnicodeString CConsoleApplication::GetTitle() const
{
    return GetExecutableName();
}

CUnicodeString CConsoleApplication::GetRegistryPath() const
{
    CUnicodeString path = L"Software\\Zarvo\\" + GetExecutableName();
    PObj::CVersion version;
    if (PObj::CVerInfo(ExecutablePath()).GetFileVersion(version))
        path += CUnicodeString::Formatted(L"\\%d.%02d", version.Major, version.Minor);
    return path;
}

CUnicodeString CConsoleApplication::GetLogoText() const
{
    return GetDefaultConsoleLogo();
}

CUnicodeString CConsoleApplication::GetCommandLineHelpText() const
{
    const CUnicodeString params[2] = {GetExecutableName(), GetCommonCommandLineArgumentsHelpText()};
    return MSG_TG_CONSOLE_APPLICATION_DEFAULT_COMMAND_LINE_HELP.Format(params, 2);
}

CUnicodeString CConsoleApplication::GetExecutableName() const
{
    const CUnicodeString path = ExecutablePath();
    if (path.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    return PObj::FileSystem::GetFileName(path);
}

CUnicodeString CConsoleApplication::GetCommonCommandLineArgumentsHelpText() const
{
    return MSG_TG_CONSOLE_APPLICATION_COMMON_COMMAND_LINE_ARGUMENTS_HELP.Text();
}

bool CConsoleApplication::DisplayLogo()
{
    if (!showLogo)
        return false;
    showLogo = false;
    // A tool without a logo (no version information) shows no empty lines in its place.
    const CUnicodeString logo = GetLogoText();
    if (logo.IsEmpty())
        return false;
    TheConsole.WriteLine();
    TheConsole.WriteLine(logo);
    TheConsole.WriteLine();
    return true;
}

void CConsoleApplication::DisplayCommandLineHelp()
{
    if (!DisplayLogo())
        TheConsole.WriteLine();
    TheConsole.WriteLine(GetCommandLineHelpText());
    TheConsole.WriteLine();
}

// --- a tool of applets ----------------------------------------------------------------------------

CMultiappletConsoleApplication::CMultiappletConsoleApplication() {}

CMultiappletConsoleApplication::~CMultiappletConsoleApplication() {}

void CMultiappletConsoleApplication::AnalyzeCommandLine()
{
    for (int i = 1; i < arguments.Count(); i++) {
        const CCommandLineArgument& argument = arguments.Item(i);
        if (!argument.Name().IsEmpty()) {
            AnalyzeArgument(argument);
            continue;
        }
        CCommandLineArguments appletArguments;
        for (int k = i + 1; k < arguments.Count(); k++)
            appletArguments.Add(arguments.Item(k));
        if (applet) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        CConsoleApplet* made = CreateApplet(argument.Value(), appletArguments);
        if (!made) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        applet.reset(made);
        applet->AnalyzeCommandLine();
        return;
    }
    PObj::GenerateCheck(ERR_TG_CONSOLE_APPLICATION_NO_APPLET_SPECIFIED);
}

void CMultiappletConsoleApplication::Run()
{
    DisplayLogo();
    if (!applet) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    applet->Run();
}

void CMultiappletConsoleApplication::Deinitialize()
{
    applet.reset();
}

CUnicodeString CMultiappletConsoleApplication::GetCommandLineHelpText() const
{
    return applet ? applet->GetCommandLineHelpText() : GetApplicationCommandLineHelpText();
}

CConsoleApplet* CMultiappletConsoleApplication::CreateApplet(const CUnicodeString& name, const CCommandLineArguments&)
{
    PObj::GenerateCheck(ERR_TG_CONSOLE_APPLICATION_INVALID_APPLET_NAME, name);
}

CUnicodeString CMultiappletConsoleApplication::GetApplicationCommandLineHelpText() const
{
    const CUnicodeString params[2] = {GetExecutableName(), GetCommonCommandLineArgumentsHelpText()};
    return MSG_TG_CONSOLE_APPLICATION_DEFAULT_MULTIAPPLET_HELP.Format(params, 2);
}

CUnicodeString CMultiappletConsoleApplication::GetSharedCommandLineArgumentsHelpText() const
{
    return GetCommonCommandLineArgumentsHelpText();
}

// --- applets ----------------------------------------------------------------------------------------

CConsoleApplet::CConsoleApplet(CMultiappletConsoleApplication& application, const CCommandLineArguments& arguments)
    : application(application)
{
    arguments.CopyTo(this->arguments);
}

void CConsoleApplet::AnalyzeCommandLine()
{
    for (int i = 0; i < arguments.Count(); i++)
        AnalyzeArgument(arguments.Item(i));
}

CUnicodeString CConsoleApplet::GetCommandLineHelpText() const
{
    return application.GetApplicationCommandLineHelpText();
}

void CConsoleApplet::AnalyzeArgument(const CCommandLineArgument& argument)
{
    application.AnalyzeArgument(argument);
}

CUnicodeString CConsoleApplet::GetCommonCommandLineArgumentsHelpText() const
{
    return application.GetSharedCommandLineArgumentsHelpText();
}
