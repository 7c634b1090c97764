// The console application base: start-up, command line, common switches and top-level errors.
#include "Toolset/Console/ConsoleApplication.h"

#include "PObj/Core.h"
#include "PObj/LibraryInit.h"
#include "PObj/Messages.h"
#include "PObj/VersionInfo.h"
#include "Toolset/Console/ConsoleOutput.h"
#include "Toolset/Text/CommandLineArguments.h"
#include "../ConsoleApps/ConsoleRun.h"

namespace Console {

namespace {

template <typename M>
M Registered(const wchar_t* id, const wchar_t* englishText)
{
    PObj::RegisterMessageText(id, englishText);
    return M(id);
}

// Whether the text is the keyword, or a beginning of it at least as long as the shortest form.
// The keyword rule of the command-line arguments, with a missing shortest form taken as none.
bool StringIs(const PObj::CUnicodeString& text, const wchar_t* keyword, const wchar_t* shortest)
{
    return ::CCommandLineArgument::StringIs(text.Ptr(), keyword, shortest ? shortest : L"");
}

PObj::CUnicodeString ProgramPath()
{
    return PObj::FileSystem::GetCurrentModuleFileName();
}

}  // namespace

const PObj::CError ERR_TOOLS_CONSOLE_APPLICATION_INVALID_ARGUMENT = Registered<PObj::CError>(
    L"ERR_TOOLS_CONSOLE_APPLICATION_INVALID_ARGUMENT", L"The argument %0 is invalid.");
const PObj::CError ERR_TOOLS_CONSOLE_APPLICATION_INVALID_LANGUAGE_CODE =
    Registered<PObj::CError>(L"ERR_TOOLS_CONSOLE_APPLICATION_INVALID_LANGUAGE_CODE",
                             L"The argument %0 specifies an invalid language code.");
const PObj::CMessage MSG_TOOLS_CONSOLE_APPLICATION_LOGO_TEMPLATE =
    Registered<PObj::CMessage>(L"MSG_TOOLS_CONSOLE_APPLICATION_LOGO_TEMPLATE", L"%0\n%1\n%2\n%3");
const PObj::CMessage MSG_TOOLS_CONSOLE_APPLICATION_COMMON_COMMAND_LINE_ARGUMENTS_HELP = Registered<PObj::CMessage>(
    L"MSG_TOOLS_CONSOLE_APPLICATION_COMMON_COMMAND_LINE_ARGUMENTS_HELP",
    L"/Help, /?\tShow help\n/UiLanguage=languageid\tSets interface language\n/NoLogo\tDon't show program logo");

// --- arguments ------------------------------------------------------------------------------------

CCommandLineArgument::CCommandLineArgument(const PObj::CUnicodeString& text) : Text(text)
{
    if (text.Length() >= 2 && (text[0] == L'-' || text[0] == L'/')) {
        // Only ':' separates the value, looked for from the third character on.
        const int colon = text.Find(L":", 2);
        if (colon >= 0) {
            Name = text.Mid(1, colon - 1);
            Value = text.Mid(colon + 1);
        } else {
            Name = text.Mid(1);
        }
    } else {
        Value = text;
    }
}

bool CCommandLineArgument::TextIs(const wchar_t* keyword, const wchar_t* shortest) const
{
    return StringIs(Text, keyword, shortest);
}

bool CCommandLineArgument::NameIs(const wchar_t* keyword, const wchar_t* shortest) const
{
    return StringIs(Name, keyword, shortest);
}

bool CCommandLineArgument::ValueIs(const wchar_t* keyword, const wchar_t* shortest) const
{
    return StringIs(Value, keyword, shortest);
}

// --- the application ------------------------------------------------------------------------------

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

void CConsoleApplication::ParseCommandLine()
{
    arguments.DeleteAll();
    for (const PObj::CUnicodeString& text : PObj::ParseCommandLine(GetCommandLineW()))
        arguments.Add(CCommandLineArgument(text));
}

void CConsoleApplication::AnalyzeCommandLine()
{
    for (int i = 1; i < arguments.Size(); i++)
        AnalyzeArgument(arguments[i]);
}

void CConsoleApplication::AnalyzeArgument(const CCommandLineArgument& argument)
{
    if (argument.NameIs(L"NoLogo")) {
        logoPending = false;
    } else if (argument.NameIs(L"UiLanguage")) {
        int code = 0;
        if (!argument.Value.Value(code, 10) || PObj::FindLanguageIndex(code) == -1)
            PObj::GenerateCheck(ERR_TOOLS_CONSOLE_APPLICATION_INVALID_LANGUAGE_CODE, argument.Value);
        PObj::SetCurrentLanguageCode(code);
    } else if (argument.NameIs(L"Help") || argument.NameIs(L"?")) {
        DisplayCommandLineHelp();
        PObj::ThrowUserException();
    } else {
        PObj::GenerateCheck(ERR_TOOLS_CONSOLE_APPLICATION_INVALID_ARGUMENT, argument.Text);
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
            DisplayLogo();
            SmartPrintf(L"\n%s\n\n", exception->MessageText().Ptr());
        } catch (PObj::CException* e) {
            e->Delete();  // nowhere left to show it
        }
    }
    exception->Delete();
}

PObj::CUnicodeString CConsoleApplication::GetRegistryPath() const
{
    PObj::CUnicodeString path = L"Software/Zarvo/" + GetTitle();
    PObj::CVersion version;
    if (PObj::CVerInfo(ProgramPath()).GetFileVersion(version))
        path += PObj::CUnicodeString::Formatted(L"/%d.%02d", version.Major, version.Minor);
    return path;
}

PObj::CUnicodeString CConsoleApplication::GetTitle() const
{
    return PObj::CVerInfo(ProgramPath()).GetString(L"InternalName");
}

PObj::CUnicodeString CConsoleApplication::GetLogoText() const
{
    const PObj::CVerInfo info(ProgramPath());
    if (!info.HasFixedFileInfo())
        return PObj::CUnicodeString();
    const PObj::CUnicodeString params[] = {info.GetString(L"InternalName"), info.GetString(L"FileDescription"),
                                           info.GetString(L"ProductVersion"), info.GetString(L"LegalCopyright")};
    return MSG_TOOLS_CONSOLE_APPLICATION_LOGO_TEMPLATE.Format(params, 4);
}

PObj::CUnicodeString CConsoleApplication::GetCommonCommandLineArgumentsHelpText() const
{
    return MSG_TOOLS_CONSOLE_APPLICATION_COMMON_COMMAND_LINE_ARGUMENTS_HELP.Text();
}

void CConsoleApplication::DisplayLogo()
{
    if (!logoPending)
        return;
    logoPending = false;
    SmartPrintf(L"\n%s\n\n", GetLogoText().Ptr());
}

void CConsoleApplication::DisplayCommandLineHelp()
{
    DisplayLogo();
    SmartPrintf(L"\n%s\n\n", GetCommandLineHelpText().Ptr());
}

int CConsoleApplication::ShowMessage(HWND, const PObj::CUnicodeString& text, const PObj::CUnicodeString&, UINT style)
{
    SmartPrintf(L"%s\n", text.Ptr());
    return GetDefaultReturnValue(style);
}

}  // namespace Console
