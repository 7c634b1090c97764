/*
 * Checks a typed command line before the core starts and prepares its arguments for the core.
 * CheckArguments works in stages on the arguments as typed: help, unknown switches, the parser's
 * view of the whole line, then the file system and the environment; the first mistake found
 * becomes the one-line reason in the result. EncodeArguments and JoinCommandLine build what the
 * core reads, with the output name coded by EncodeOutValue, so the check has to be given the
 * arguments before that coding. The usage and the refusals both take their file types from
 * WritableExtensions and so list the same ones.
 */
#include "HostCommandLine.h"

#include <cstdlib>
#include <cwctype>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "Engine/Languages.h"
#include "PObj/CommandLine.h"
#include "PObj/ShellPortCalls.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "ShellTools/LangSupport.h"
#include "Toolset/TextFiles/TextFiles.h"
#include "Toolset/Tools/ShiftCoder.h"
#include "VQAppCore/CommandLineInfo.h"
#include "VQAppCore/ExportInfo.h"
#include "VQAppCore/ScriptLanguage.h"

namespace PelmarkHost {

namespace {

// The converted text is a temporary that lasts until the end of the statement, so the copy into
// the string is made in time. The copy ends at the first zero character.
std::string Utf8(const PObj::CUnicodeString& text)
{
    return std::string(PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr());
}

// Ignores case by folding one character at a time with towlower, which follows the C locale in
// force; "scanimages" matches "ScanImages".
bool SameName(const std::wstring& a, const std::wstring& b)
{
    // Equal lengths are what make b[i] valid in the loop below.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

// The switch's name: the text after "-" up to ":".
std::wstring SwitchName(const PObj::CUnicodeString& argument)
{
    // The one caller has tested the argument with IsSwitch first; substr(1) throws on an empty
    // text. "-lnk:print" gives "lnk", "-out" gives "out".
    std::wstring text(argument.Ptr(), static_cast<size_t>(argument.Length()));
    text = text.substr(1);
    const size_t colon = text.find(L':');
    return colon == std::wstring::npos ? text : text.substr(0, colon);
}

// A folder can pass the access test too, so the file type is tested as well. stat follows symbolic
// links, so a link to a regular file counts as that file.
bool IsRegularReadableFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// The folder a file would be written to: its folder part, or the working folder.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // For "/book.pdf" the slash is at 0, and cutting before it would leave an empty path, which
    // stat refuses. "out/book.pdf" takes the last line and gives "out".
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Why a file cannot be written where it is named (its folder missing or read-only, the name a
// folder; with 'inPlace', a file that is there and read-only: it is rewritten, not replaced);
// empty when it can. 'what' names the file in the reason ("output file").
std::string WritableFileError(const std::string& path, const std::string& what, bool inPlace)
{
    const std::string folder = FolderOf(path);
    // The first word of 'what' names the folder in the reasons: "output file" gives "the output
    // folder ...".
    const std::string kind = what.substr(0, what.find(' '));
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return "the " + kind + " folder \"" + folder + "\" does not exist";
    struct statvfs volume;
    // A failed statvfs does not count as read-only; the access test below then decides alone.
    const bool readOnly = ::statvfs(folder.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
    // Creating a file in a folder takes both write and search permission on it, hence the two
    // bits.
    if (readOnly || ::access(folder.c_str(), W_OK | X_OK) != 0)
        return "cannot write to the " + kind + " folder \"" + folder + "\"";
    // A name that does not exist yet is fine, since its folder has passed by now.
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return "the " + what + " \"" + path + "\" is a folder";
        // Without 'inPlace' a read-only file that is there passes, because replacing it depends on
        // the folder's permissions and not on its own.
        if (inPlace && ::access(path.c_str(), W_OK) != 0)
            return "cannot write the " + what + " \"" + path + "\"";
    }
    return std::string();
}

}  // namespace

// The shift comes first and the covering second, since the shift can itself produce a character
// that has to be covered. Covering first would leave such a character bare, and a leading "-"
// could be taken for a switch. A "%" in the shifted text becomes "%0025".
PObj::CUnicodeString EncodeOutValue(const PObj::CUnicodeString& value)
{
    PObj::CUnicodeString coded = CShiftCoder::Encode(value);
    std::wstring specials = L"-/";
    // Adds the 2048 surrogate codes one by one, for the shift works on single characters and may
    // land on any of them.
    for (wchar_t ch = 0xD800; ch <= 0xDFFF; ch++)
        specials += ch;
    specials += L"\xFFFE\xFFFF";
    return SharedToolset::CoverSpecialCharacters(coded, specials.c_str(), L'%');
}

// Works on a copy, so the caller keeps the arguments as typed.
std::vector<PObj::CUnicodeString> EncodeArguments(const std::vector<PObj::CUnicodeString>& arguments)
{
    std::vector<PObj::CUnicodeString> result = arguments;
    // Starts after the program's name and stops one short of the end, so result[i + 1] exists. In
    // {Pelmark, -file, a.png, -out, b.pdf} the switch is found at 3 and entry 4 is coded; were
    // "-out" the last of four, 3 + 1 < 4 fails and nothing changes. An empty list is left alone as
    // well.
    for (size_t i = 1; i + 1 < result.size(); i++) {
        if (PObj::IsSwitch(result[i], CLP_SaveToSwitch)) {
            result[i + 1] = EncodeOutValue(result[i + 1]);
            // Only the first "-out" is coded; CheckArguments refuses a line with several.
            break;
        }
    }
    return result;
}

PObj::CUnicodeString JoinCommandLine(const std::vector<PObj::CUnicodeString>& arguments)
{
    PObj::CUnicodeString line;
    for (size_t i = 0; i < arguments.size(); i++) {
        // The blank goes between arguments only, so an empty list gives an empty line.
        if (i > 0)
            line += L' ';
        line += PObj::QuoteCommandLineArgument(arguments[i]);
    }
    return line;
}

// Lists the parser's extensions whose format passes the same ExportInfo test that CheckArguments
// applies to "-out", so a refusal does not offer an extension that would be refused in turn.
std::string WritableExtensions()
{
    std::string list;
    for (const auto& [extension, format] : CCommandLineParser::GetSaveExtensions())
        if (ExportInfo::IsExportFormatSupported(format))
            list += (list.empty() ? "" : " ") + Utf8(extension);
    return list;
}

bool IsHelpArgument(const PObj::CUnicodeString& argument)
{
    for (const wchar_t* form : {L"-h", L"-help", L"--help", L"-?"})
        if (argument == PObj::CUnicodeString(form))
            return true;
    return false;
}

// The switches are written out by hand, apart from the list in KnownSwitches, so a change to one
// does not reach the other. Names such as "Integration" and "ScanButton" are accepted there but
// not described here.
std::string UsageText()
{
    return "usage: Pelmark [-file] IMAGE... [-lang NAME...] -out FILE\n"
           "       Pelmark [-file] IMAGE... [-lang NAME...] -send DESTINATION\n"
           "       Pelmark -scan [DEVICE] [-lang NAME...] -out FILE\n"
           "       Pelmark -Test TESTS REPORT [LANGUAGE]\n"
           "\n"
           "  -file IMAGE...                 the page images (or PDF files) to open, in order\n"
           "  -scan [DEVICE]                 take the pages from the SANE scanner DEVICE (test:0, say; the\n"
           "                                 first one SANE lists when none is named)\n"
           "  -lang NAME...                  the recognition languages by name (English, German, ...)\n"
           "  -out FILE                      recognise the pages and save the document to FILE; the extension\n"
           "                                 picks the format: " + WritableExtensions() + "\n"
           "  -send DESTINATION              recognise the pages and send the document to DESTINATION: Mail\n"
           "                                 (attached in the desktop's mail program), Clipboard, or the\n"
           "                                 desktop's application for MSWord, MSExcel, PowerPoint,\n"
           "                                 OpenOffice, Acrobat or WebBrowser documents; a destination\n"
           "                                 the desktop lacks (WordPerfect, WordPro) fails the run\n"
           "  -batch FOLDER                  open the document kept in FOLDER; with -out, convert it to FILE\n"
           "  -untitled                      with -batch: open that document as the untitled document\n"
           "  -optionsFile FILE              the document options file of the new document\n"
           "  -Test TESTS REPORT [LANGUAGE]  run the self-checks listed in TESTS, write REPORT, and end\n"
           "  -Automation                    start for automation: no document is opened\n"
           "  -lnk[:VERB] FILE               open FILE with VERB (default \"open\")\n"
           "  -Install, -Deinstall           service mode: accepted, nothing else happens\n"
           "  -h, -help, --help, -?          this text\n"
           "\n"
           "examples:\n"
           "  Pelmark -file scan1.png scan2.tif -lang English -out book.pdf\n"
           "  Pelmark -file page.png -out page.docx\n";
}

// A switch absent from this list is refused by CheckArguments before the parser sees it, so a new
// switch has to be added here too. The list is built on the first call and the reference stays
// valid until the program ends.
const std::vector<std::wstring>& KnownSwitches()
{
    static const std::vector<std::wstring> names = {
        CLP_OpenImageSwitch,  CLP_ScanSwitch,        CLP_OpenBatchSwitch,    CLP_OpenUntitledBatchSwitch,
        CLP_RecLanguageSwitch, CLP_SaveToSwitch,     CLP_SendToSwitch,       CLP_OptionsFileSwitch,
        CLP_AutomationSwitch, CLP_InstallSwitch,     CLP_UninstallSwitch,    CLP_ShellExecuteSwitch,
        CLP_TestExecuteSwitch, L"Integration",       L"ScanButton",          L"StartMenuScanToWord",
        L"StartMenuScanToExcel", L"StartMenuScanToPdf", L"StartOpenConvert", L"ScanImages",
    };
    return names;
}

// Test Ok() before Kind: most refusals leave Kind at RK_Plain, the later ones already carry
// RK_Process. RK_Plain without an error means that nothing here needed checking further.
CCheckResult CheckArguments(const std::vector<PObj::CUnicodeString>& arguments)
{
    CCheckResult result;
    // Help is looked for in a pass of its own, so it wins wherever it stands: "-foo -h" prints the
    // usage and does not complain about "-foo".
    for (size_t i = 1; i < arguments.size(); i++) {
        if (IsHelpArgument(arguments[i])) {
            result.Kind = RK_Help;
            return result;
        }
    }
    for (size_t i = 1; i < arguments.size(); i++) {
        // "--name" is a switch of other programs, never a file name here.
        const bool doubleDash = arguments[i].Length() >= 2 && arguments[i][0] == L'-' && arguments[i][1] == L'-';
        // "--help" has been answered by the loop above and does not get here; a bare "--" is
        // refused too.
        if (doubleDash) {
            result.Error = "unknown switch \"" + Utf8(arguments[i]) + "\" (Pelmark -help lists the switches)";
            return result;
        }
        // File names and switch values are passed over here and judged through the parser below.
        if (!PObj::IsSwitch(arguments[i]))
            continue;
        // The verb after ":" is cut off for the lookup, while the refusal shows the argument as
        // typed.
        const std::wstring name = SwitchName(arguments[i]);
        bool known = false;
        for (const std::wstring& candidate : KnownSwitches())
            known = known || SameName(candidate, name);
        if (!known) {
            result.Error = "unknown switch \"" + Utf8(arguments[i]) + "\" (Pelmark -help lists the switches)";
            return result;
        }
    }

    CCommandLineParser parser;
    parser.DoParse(arguments);
    // A self-test run is settled entirely in this block; the checks of "-out", images and
    // languages below do not apply to it.
    if (parser.IsTestExecuteMode()) {
        if (!parser.IsValidTestExecuteMode()) {
            result.Error = "-Test needs a tests file and a report file";
            return result;
        }
        PObj::CUnicodeString tests, report;
        parser.GetTestExecuteParams(tests, report);
        struct stat info;
        // Tested apart from readability so that a missing file and an unreadable one get different
        // reasons. A folder exists, and is refused by the next test.
        if (::stat(Utf8(tests).c_str(), &info) != 0) {
            result.Error = "the tests file \"" + Utf8(tests) + "\" does not exist";
            return result;
        }
        if (!IsRegularReadableFile(Utf8(tests))) {
            result.Error = "cannot read the tests file \"" + Utf8(tests) + "\"";
            return result;
        }
        // The tests run before the report is first written: a report that cannot be written would
        // fail the run only after the first test had done its work.
        result.ReportFile = Utf8(report);
        // Passes 'inPlace' as true, so a read-only report left by an earlier run is refused.
        result.Error = WritableFileError(result.ReportFile, "report file", true);
        if (!result.Error.empty())
            return result;
        result.Kind = RK_SelfTest;
        return result;
    }
    // Without switches nothing is processed: images open into the untitled document.
    if (!parser.HasAnySwitches())
        return result;
    // Kept before the return below, because Kind stays RK_Plain for a link execution and this flag
    // is what tells it apart.
    result.ShellExecute = parser.IsShellExecuteMode();
    if (parser.IsValidAutomationMode() || parser.IsValidServiceMode() || parser.IsShellExecuteMode())
        return result;

    const bool out = parser.HasSwitch(CLP_SaveToSwitch);
    if (out && parser.GetSaveFileName().IsEmpty()) {
        result.Error = "-out needs the name of the file to write";
        return result;
    }
    // The core writes the first "-out" only: a second one would be left unwritten without a word.
    int outs = 0;
    for (size_t i = 1; i < arguments.size(); i++)
        if (PObj::IsSwitch(arguments[i], CLP_SaveToSwitch))
            outs++;
    if (outs > 1) {
        result.Error = "-out is given " + std::to_string(outs) + " times: name one output file";
        return result;
    }
    const bool processing = parser.HasSwitch(CLP_OpenImageSwitch) || parser.HasSwitch(CLP_ScanSwitch) || out ||
                            parser.HasSwitch(CLP_SendToSwitch) || parser.HasSwitch(CLP_RecLanguageSwitch);
    // "-batch" or "-optionsFile" alone does not count as processing and leaves here as a plain
    // run.
    if (!processing)
        return result;
    // The parser only says that the line is not valid, so the reason is worked out here, from the
    // sources first and the destination last.
    if (!parser.IsValidProcessMode()) {
        // The source flags are kept to count them: sources & (sources - 1) clears the lowest bit
        // set, so binary 011 leaves 010 (two sources) and 100 leaves 0 (one). No source also gives
        // 0 and is therefore tested first.
        const unsigned sources = parser.GetFlags() &
                                 (CCommandLineParser::F_OpenFiles | CCommandLineParser::F_Scan | CCommandLineParser::F_OpenBatch);
        if (sources == 0)
            result.Error = "nothing to process: name the page images with -file";
        else if ((sources & (sources - 1)) != 0)
            result.Error = "give either images (-file), -scan or -batch, not several of them";
        else if (parser.HasSwitch(CLP_OpenBatchSwitch))
            result.Error = "-batch needs the folder of a document";
        else if (parser.HasSwitch(CLP_SendToSwitch) && !out)
            result.Error = "-send names no known destination";
        else if (out)
            result.Error = "-out \"" + Utf8(parser.GetSaveFileName()) +
                           "\": unknown file type; the extension must be one of " + WritableExtensions();
        else
            result.Error = "the command line asks for nothing that can be done";
        return result;
    }
    // A kept document named with -batch opens in the core; with -out it is converted, as the
    // images of -file are.
    if (parser.IsOpenBatchMode() && !out)
        return result;
    // The parser may know an extension whose format cannot be exported here, so a valid process
    // line still needs this test.
    if (out && !ExportInfo::IsExportFormatSupported(parser.GetExportFormat())) {
        result.Error = "-out \"" + Utf8(parser.GetSaveFileName()) + "\": cannot write " +
                       Utf8(PObj::FileSystem::GetExt(parser.GetSaveFileName())) + " files; the extension must be one of " +
                       WritableExtensions();
        return result;
    }
    // Pages read and neither saved nor sent: the run would end with nothing to show for it.
    if (parser.GetExportPagesType() == 3) {
        result.Error = "nothing would be written: name the output file with -out FILE (or a destination with -send)";
        return result;
    }
    // Set before the remaining checks, so a refusal from here on comes with RK_Process and an
    // error together.
    result.Kind = RK_Process;
    // The desktop's clipboard is an X display's: without one the text would go nowhere.
    if (parser.GetExportPagesType() == 1 && parser.GetSendToDestination() == STD_Clipboard) {
        const char* display = std::getenv("DISPLAY");
        // A DISPLAY that is set but empty counts as not set.
        if (!display || !*display) {
            result.Error = "-send Clipboard: there is no display whose clipboard could take the document (DISPLAY is not set)";
            return result;
        }
        result.SendsToClipboard = true;
    }

    if (parser.IsScanProcessMode()) {
        result.Scans = true;
        result.ScanDevice = Utf8(parser.GetScanner());
    }
    if (parser.IsOpenProcessMode()) {
        result.ImportsFiles = true;
        std::vector<PObj::CUnicodeString> images;
        parser.GetImages(images);
        // Images are checked in the order given and the first bad one ends the check, before any
        // page is read.
        for (const PObj::CUnicodeString& image : images) {
            const std::string path = Utf8(image);
            struct stat info;
            if (::stat(path.c_str(), &info) != 0) {
                result.Error = "image file \"" + path + "\" does not exist";
                return result;
            }
            if (!IsRegularReadableFile(path)) {
                result.Error = "cannot read the image file \"" + path + "\"";
                return result;
            }
        }
    }
    if (parser.IsOpenBatchMode()) {
        const std::string folder = Utf8(parser.GetOpenBatchPath());
        struct stat info;
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            result.Error = "-batch: the document folder \"" + folder + "\" does not exist";
            return result;
        }
        result.KeptDocument = true;
    }
    // Type 0 is the export to a file, as 1 above is the sending; only a file needs its folder
    // checked.
    if (parser.GetExportPagesType() == 0) {
        result.OutputFile = Utf8(parser.GetSaveFileName());
        result.Error = WritableFileError(result.OutputFile, "output file", false);
        if (!result.Error.empty())
            return result;
    }
    std::vector<PObj::CUnicodeString> languages;
    parser.GetRecognitionLanguages(languages);
    // A line without "-lang" may have an empty list; the switch given without a name may not.
    if (parser.HasSwitch(CLP_RecLanguageSwitch) && languages.empty()) {
        result.Error = "-lang needs the name of a recognition language (for example English)";
        return result;
    }
    // The reason, empty when the languages are accepted, is the last word on the run.
    result.Error = RecognitionLanguageError(languages);
    return result;
}

}  // namespace PelmarkHost
