// Parses its own process command line as the application does and prints what the parser found,
// one "name=value" line each (UTF-8; lists joined with "|"), for the command-line tests.
#include <cstdio>
#include <string>
#include <vector>

#include "PObj/ModuleStartup.h"
#include "PObj/Strings.h"
#include "VQAppCore/CommandLineInfo.h"

namespace {

// Runs the application's command-line parser on this process's own arguments and prints the
// outcome as text that a test can compare. PelmMain parses once, then queries the parser and
// passes each result through the print helpers, with strings converted to UTF-8 on the way.
// Details that belong to one mode are printed only when that mode was recognized, so the set of
// lines varies with the arguments.
std::string utf8(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

std::string joined(const std::vector<PObj::CUnicodeString>& values)
{
    std::string result;
    // The separator goes before each value except the first: a and b give "a|b", and an empty list
    // gives an empty string.
    for (size_t i = 0; i < values.size(); i++)
        result += (i ? "|" : "") + utf8(values[i]);
    return result;
}

void print(const char* name, const std::string& value)
{
    printf("%s=%s\n", name, value.c_str());
}

// Booleans and integers land in this overload, so a true flag is printed as 1 and a false one as
// 0.
void print(const char* name, long long value)
{
    print(name, std::to_string(value));
}

}  // namespace

int PelmMain(int, wchar_t**)
{
    // The arguments of PelmMain stay unused; DoParse takes none and finds the command line by
    // itself.
    CCommandLineInfo info;
    info.DoParse();
    char flags[16];
    snprintf(flags, sizeof flags, "0x%X", info.GetFlags());
    print("flags", flags);
    print("valid", info.IsValid());
    // The words add up, so one run can report several modes. Each word brings its own trailing
    // space, which a comparison has to include.
    std::string modes;
    if (info.IsValidSimpleMode())
        modes += "simple ";
    if (info.IsValidServiceMode())
        modes += info.IsInstallServiceMode() ? "install " : "deinstall ";
    if (info.IsValidAutomationMode())
        modes += "automation ";
    if (info.IsValidProcessMode()) {
        modes += info.IsOpenProcessMode() ? "open " : "";
        modes += info.IsScanProcessMode() ? "scan " : "";
        modes += info.IsOpenBatchMode() ? "batch " : "";
        // This line comes out before the modes line, because it is printed while the modes are
        // still being collected.
        print("kind", info.GetExportPagesType());
    }
    if (info.IsShellExecuteMode())
        modes += "link ";
    if (info.IsTestExecuteMode())
        modes += info.IsValidTestExecuteMode() ? "test " : "badtest ";
    print("modes", modes);
    std::vector<PObj::CUnicodeString> values = info.GetArguments();
    // The count must be printed now, as the same vector is handed to GetImages and
    // GetRecognitionLanguages below.
    print("arguments", static_cast<long long>(values.size()));
    if (info.IsValidProcessMode() && info.IsOpenProcessMode()) {
        info.GetImages(values);
        print("files", joined(values));
    }
    print("batch", utf8(info.GetOpenBatchPath()));
    print("untitled", info.IsBatchToOpenUntitled());
    print("scanner", utf8(info.GetScanner()));
    info.GetRecognitionLanguages(values);
    print("langs", joined(values));
    print("save", utf8(info.GetSaveFileName()));
    print("format", info.GetExportFormat());
    print("send", info.GetSendToDestination());
    print("options", utf8(info.GetOptionsFileName()));
    print("startmenu", info.StartMenuLinkModeCall());
    if (info.IsShellExecuteMode()) {
        PObj::CUnicodeString path, verb;
        info.GetShellExecuteParams(path, verb, 3);
        print("link", utf8(path) + "|" + utf8(verb));
    }
    if (info.IsTestExecuteMode()) {
        PObj::CUnicodeString tests, report;
        info.GetTestExecuteParams(tests, report);
        print("test", utf8(tests) + "|" + utf8(report) + "|" + std::to_string(info.GetTestExecuteLanguageCode()));
    }
    // The exit code is 0 for a rejected command line too; the verdict is in the valid line.
    return 0;
}
