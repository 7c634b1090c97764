// The application's command line.
#include "VQAppCore/CommandLineInfo.h"

#include <cwchar>

#include "PObj/CommandLine.h"
#include "PObj/Environment.h"
#include "PObj/FileSystem.h"
#include "PObj/Messages.h"
#include "PObj/Object.h"
#include "PObj/PortLayer.h"
#include "PObj/ShellPortCalls.h"
#include "PObj/TextForms.h"
#include "Toolset/TextFiles/TextFiles.h"
#include "Toolset/Tools/ShiftCoder.h"

using PObj::CUnicodeString;

const wchar_t* const CLP_OpenImageSwitch = L"file";
const wchar_t* const CLP_ScanSwitch = L"scan";
const wchar_t* const CLP_OpenBatchSwitch = L"batch";
const wchar_t* const CLP_OpenUntitledBatchSwitch = L"untitled";
const wchar_t* const CLP_RecLanguageSwitch = L"lang";
const wchar_t* const CLP_SaveToSwitch = L"out";
const wchar_t* const CLP_SendToSwitch = L"send";
const wchar_t* const CLP_OptionsFileSwitch = L"optionsFile";
const wchar_t* const CLP_AutomationSwitch = L"Automation";
const wchar_t* const CLP_InstallSwitch = L"Install";
const wchar_t* const CLP_UninstallSwitch = L"Deinstall";
const wchar_t* const CLP_ShellExecuteSwitch = L"lnk";
const wchar_t* const CLP_TestExecuteSwitch = L"Test";

namespace {

const wchar_t* const mailTarget = L"Mail";
const wchar_t* const defaultShellVerb = L"open";
// Bits 1 to 9 of the mode flags.
const unsigned modeMask = 0x3FE;

// English names of the interface languages, by language code.
const wchar_t* const uiLanguageNames[70] = {
    L"English", L"Russian", L"German", L"French", L"Ukrainian", L"SPANISH", L"ITALIAN", L"DUTCH", L"DANISH",
    L"SWEDISH", L"FINNISH", L"NORWEGIAN", nullptr, L"PORTUGUESE", L"SLOVAK", L"POLISH", L"CZECH", L"HUNGARIAN",
    L"LITHUANIAN", L"LATVIAN", L"ESTONIAN", L"ICELANDIC", L"GREEK", L"BULGARIAN", L"TURKISH", L"TATAR",
    L"JAPANESE", L"PortugueseBrazilian", L"DUTCH", L"HEBREW", nullptr, nullptr, nullptr, nullptr, L"HINDI",
    L"SERBIAN", L"CROATIAN", L"ROMANIAN", L"SLOVENIAN", L"CATALAN", L"MACEDONIAN", nullptr, L"KAZAKH",
    L"SERBIANLATIN", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, L"Vietnamese", L"KOREAN",
    L"ChineseSimplified", L"ChineseTraditional", nullptr, nullptr, nullptr, L"THAI",
};

struct CSendToName {
    const wchar_t* name;
    TSendToDestination destination;
};
const CSendToName sendToNames[] = {
    {L"MSWord", STD_MSWord},       {L"MSExcel", STD_MSExcel},       {L"WordPro", STD_WordPro},
    {L"WordPerfect", STD_WordPerfect}, {L"OpenOffice", STD_OpenOffice}, {L"Clipboard", STD_Clipboard},
    {L"WebBrowser", STD_WebBrowser}, {L"Acrobat", STD_Acrobat},     {L"PowerPoint", STD_PowerPoint},
};

struct CExtensionFormat {
    const wchar_t* extension;
    Engine::TBatchExportFormat format;
};
const CExtensionFormat extensionFormats[] = {
    {L".doc", Engine::BEF_DOC},   {L".odt", Engine::BEF_ODT},   {L".docx", Engine::BEF_DOCX},
    {L".rtf", Engine::BEF_RTF},   {L".pdf", Engine::BEF_PDF},   {L".html", Engine::BEF_HTML},
    {L".htm", Engine::BEF_HTML},  {L".txt", Engine::BEF_TXT},   {L".xls", Engine::BEF_XLS},
    {L".xlsx", Engine::BEF_XLSX}, {L".pptx", Engine::BEF_PPTX}, {L".csv", Engine::BEF_CSV},
    {L".fb2", Engine::BEF_FB2},   {L".epub", Engine::BEF_EPUB}, {L".djvu", Engine::BEF_DjVu},
    {L".xps", Engine::BEF_XPS},
};

// Every occurrence of the pattern replaced.
CUnicodeString replaceAll(const CUnicodeString& text, const wchar_t* pattern, const CUnicodeString& by)
{
    CUnicodeString result;
    int patternLength = static_cast<int>(wcslen(pattern));
    int start = 0;
    for (;;) {
        int found = text.Find(pattern, start);
        if (found < 0)
            break;
        result += text.Mid(start, found - start);
        result += by;
        start = found + patternLength;
    }
    result += text.Mid(start);
    return result;
}

}  // namespace

// ------------------------------------------------------------------------------------------------
// CCommandLineParser

void CCommandLineParser::DoParse(const wchar_t* commandLine)
{
    DoParse(PObj::ParseCommandLine(commandLine != nullptr ? commandLine : L""));
}

void CCommandLineParser::DoParse(const std::vector<CUnicodeString>& commandArguments)
{
    if ((flags & F_Parsed) != 0)
        POBJ_INTERNAL_ERROR();
    flags = F_Parsed;
    arguments.assign(commandArguments.empty() ? commandArguments.end() : commandArguments.begin() + 1,
                     commandArguments.end());
    const int count = static_cast<int>(arguments.size());

    // Leading arguments, up to the first switch.
    int firstSwitch = -1;
    for (int i = 0; i < count; i++) {
        if (PObj::IsSwitch(arguments[static_cast<size_t>(i)])) {
            firstSwitch = i;
            break;
        }
        files.push_back(PObj::ExpandEnvironmentStringsW(arguments[static_cast<size_t>(i)]));
    }
    const size_t leading = files.size();

    // Self-test run.
    if (leading == 0 && count > 0 && PObj::IsSwitch(arguments[0], CLP_TestExecuteSwitch)) {
        flags |= F_TestExecute;
        testFile = getParamValue(0);
        testReport = getParamValue(1);
        CUnicodeString code = getParamValue(2);
        if (!code.IsEmpty()) {
            wchar_t* end = nullptr;
            long value = wcstol(code.Ptr(), &end, 10);
            if (end != nullptr && *end == 0)
                testLanguageCode = static_cast<int>(value);
        }
    }

    if (leading == 1) {
        CUnicodeString verb;
        if (firstSwitch != -1 && PObj::IsSwitch(arguments[static_cast<size_t>(firstSwitch)], CLP_ShellExecuteSwitch)) {
            flags |= F_ShellExecute;
            shellVerb = PObj::IsSwitch(arguments[static_cast<size_t>(firstSwitch)], CLP_ShellExecuteSwitch, verb)
                            ? verb
                            : CUnicodeString(defaultShellVerb);
        } else if (PObj::FileSystem::AccessDir(files[0])) {
            batchPath = files[0];
            files.clear();
            flags |= F_OpenBatch;
        } else {
            flags |= F_OpenFiles;
        }
    } else if (leading > 1) {
        flags |= F_OpenFiles;
    }

    if (HasSwitch(CLP_InstallSwitch))
        flags |= F_Install;
    if (HasSwitch(CLP_UninstallSwitch))
        flags |= F_Uninstall;
    if (HasSwitch(CLP_AutomationSwitch))
        flags |= F_Automation;

    int index = findSwitch(CLP_ScanSwitch, 0);
    if (index != -1) {
        flags |= F_Scan;
        scanner = getParamValue(index);
    }

    collectValues(CLP_RecLanguageSwitch, languages);
    collectValues(CLP_OpenImageSwitch, files);
    if (!files.empty())
        flags |= F_OpenFiles;

    index = findSwitch(CLP_OpenBatchSwitch, 0);
    if (index != -1) {
        flags |= F_OpenBatch;
        batchPath = getParamValue(index);
    }

    openUntitled = HasSwitch(CLP_OpenUntitledBatchSwitch);

    index = findSwitch(CLP_SaveToSwitch, 0);
    if (index != -1) {
        flags |= F_SaveTo;
        saveFile = getParamValue(index);
    }

    index = findSwitch(CLP_SendToSwitch, 0);
    if (index != -1) {
        sendTarget = getParamValue(index);
        if (sendTarget.CompareNoCase(mailTarget) == 0) {
            flags |= F_Mail;
            sendTarget.Empty();
        } else {
            flags |= F_SendTo;
        }
    }

    index = findSwitch(CLP_OptionsFileSwitch, 0);
    if (index != -1)
        optionsFile = getParamValue(index);
}

void CCommandLineParser::collectValues(const wchar_t* name, std::vector<CUnicodeString>& values) const
{
    const int count = static_cast<int>(arguments.size());
    for (int index = findSwitch(name, 0); index != -1;) {
        int next = index + 1;
        for (; next < count; next++) {
            if (isParserSwitch(next) || arguments[static_cast<size_t>(next)].IsEmpty())
                break;
            values.push_back(arguments[static_cast<size_t>(next)]);
        }
        index = next < count ? findSwitch(name, next) : -1;
    }
}

void CCommandLineParser::checkParsed() const
{
    if ((flags & F_Parsed) == 0)
        POBJ_INTERNAL_ERROR();
}

bool CCommandLineParser::isParserSwitch(int index) const
{
    const CUnicodeString& argument = arguments[static_cast<size_t>(index)];
    return argument.Length() > 1 && argument[0] == L'-';
}

int CCommandLineParser::findSwitch(const wchar_t* name, int start) const
{
    const int count = static_cast<int>(arguments.size());
    if (start < 0 || start > count) {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    for (int i = start; i < count; i++)
        if (PObj::IsSwitch(arguments[static_cast<size_t>(i)], name))
            return i;
    return -1;
}

CUnicodeString CCommandLineParser::getParamValue(int index) const
{
    const int count = static_cast<int>(arguments.size());
    if (index < 0 || index + 1 >= count || isParserSwitch(index + 1))
        return CUnicodeString();
    return arguments[static_cast<size_t>(index + 1)];
}

bool CCommandLineParser::HasAnySwitches() const
{
    checkParsed();
    for (const CUnicodeString& argument : arguments)
        if (PObj::IsSwitch(argument))
            return true;
    return false;
}

CUnicodeString CCommandLineParser::GetFirstKeyValue(const wchar_t* name) const
{
    int index = findSwitch(name, 0);
    if (index == -1)
        POBJ_INTERNAL_ERROR();
    return getParamValue(index);
}

bool CCommandLineParser::IsValid() const
{
    return IsValidServiceMode() || IsValidAutomationMode() || IsValidSimpleMode() || IsValidProcessMode() ||
           IsShellExecuteMode();
}

bool CCommandLineParser::IsValidServiceMode() const
{
    checkParsed();
    const unsigned service = F_Install | F_Uninstall;
    return (flags & modeMask & ~service) == 0 && hasOnlyOneFlag(flags & service) && arguments.size() == 1;
}

bool CCommandLineParser::IsInstallServiceMode() const
{
    if (!IsValidServiceMode())
        POBJ_INTERNAL_ERROR();
    return (flags & F_Install) != 0;
}

bool CCommandLineParser::IsUninstallServiceMode() const
{
    if (!IsValidServiceMode())
        POBJ_INTERNAL_ERROR();
    return (flags & F_Uninstall) != 0;
}

bool CCommandLineParser::IsValidAutomationMode() const
{
    checkParsed();
    return (flags & modeMask) == F_Automation;
}

bool CCommandLineParser::IsValidSimpleMode() const
{
    checkParsed();
    return arguments.empty();
}

bool CCommandLineParser::IsValidProcessMode() const
{
    checkParsed();
    if ((flags & (F_Install | F_Uninstall | F_Automation)) != 0)
        return false;
    if (!hasOnlyOneFlag(flags & (F_OpenFiles | F_Scan | F_OpenBatch)))
        return false;
    if ((flags & F_OpenBatch) != 0)
        return !batchPath.IsEmpty();
    if ((flags & F_SendTo) != 0)
        return GetSendToDestination() != static_cast<TSendToDestination>(-1);
    if ((flags & F_SaveTo) != 0)
        return GetExportFormat() != static_cast<Engine::TBatchExportFormat>(-1);
    return true;
}

bool CCommandLineParser::IsOpenProcessMode() const
{
    if (!IsValidProcessMode())
        POBJ_INTERNAL_ERROR();
    return (flags & F_OpenFiles) != 0;
}

bool CCommandLineParser::IsScanProcessMode() const
{
    if (!IsValidProcessMode())
        POBJ_INTERNAL_ERROR();
    return (flags & F_Scan) != 0;
}

bool CCommandLineParser::IsOpenBatchMode() const
{
    if (!IsValidProcessMode())
        POBJ_INTERNAL_ERROR();
    return (flags & F_OpenBatch) != 0;
}

bool CCommandLineParser::IsValidTestExecuteMode() const
{
    checkParsed();
    return !testFile.IsEmpty() && !testReport.IsEmpty();
}

void CCommandLineParser::GetImages(std::vector<CUnicodeString>& images) const
{
    if (!IsOpenProcessMode())
        POBJ_INTERNAL_ERROR();
    images = files;
}

PObj::CUnicodeString CCommandLineParser::SendToDestinationName(TSendToDestination destination)
{
    for (const CSendToName& entry : sendToNames)
        if (entry.destination == destination)
            return entry.name;
    return PObj::CUnicodeString();
}

TSendToDestination CCommandLineParser::GetSendToDestination() const
{
    for (const CSendToName& entry : sendToNames)
        if (sendTarget.CompareNoCase(entry.name) == 0)
            return entry.destination;
    return static_cast<TSendToDestination>(-1);
}

Engine::TBatchExportFormat CCommandLineParser::GetExportFormat() const
{
    if (saveFile.IsEmpty())
        return static_cast<Engine::TBatchExportFormat>(-1);
    CUnicodeString extension = PObj::FileSystem::GetExt(saveFile);
    for (const CExtensionFormat& entry : extensionFormats)
        if (extension.CompareNoCase(entry.extension) == 0)
            return entry.format;
    return static_cast<Engine::TBatchExportFormat>(-1);
}

std::vector<std::pair<CUnicodeString, Engine::TBatchExportFormat>> CCommandLineParser::GetSaveExtensions()
{
    std::vector<std::pair<CUnicodeString, Engine::TBatchExportFormat>> result;
    for (const CExtensionFormat& entry : extensionFormats)
        result.emplace_back(CUnicodeString(entry.extension), entry.format);
    return result;
}

int CCommandLineParser::GetExportPagesType() const
{
    if (!IsValidProcessMode())
        POBJ_INTERNAL_ERROR();
    if ((flags & F_SendTo) != 0)
        return 1;
    if ((flags & F_SaveTo) != 0)
        return 0;
    if ((flags & F_Mail) != 0)
        return 2;
    return 3;
}

CUnicodeString CCommandLineParser::GetEnglishLanguageCodeName(int languageCode)
{
    if (languageCode < 0 || languageCode >= 70 || uiLanguageNames[languageCode] == nullptr) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    return uiLanguageNames[languageCode];
}

void CCommandLineParser::GetShellExecuteParams(CUnicodeString& path, CUnicodeString& verb, int languageCode) const
{
    if (!IsShellExecuteMode())
        POBJ_INTERNAL_ERROR();
    if (languageCode == -1)
        languageCode = PObj::GetCurrentLanguageCode();
    verb = shellVerb;
    if (files.size() != 1)
        POBJ_INTERNAL_ERROR();
    path = files[0];
    path = replaceAll(path, L"<ui>", PObj::UnicodeStr(languageCode));
    if (path.Find(L"<uiname>") >= 0)
        path = replaceAll(path, L"<uiname>", GetEnglishLanguageCodeName(languageCode));
}

void CCommandLineParser::GetTestExecuteParams(CUnicodeString& testsFile, CUnicodeString& reportFile) const
{
    if (!IsTestExecuteMode())
        POBJ_INTERNAL_ERROR();
    testsFile = testFile;
    reportFile = testReport;
}

// ------------------------------------------------------------------------------------------------
// CCommandLineInfo

void CCommandLineInfo::DoParse()
{
    DoParseProcessLine(GetCommandLineW());
}

void CCommandLineInfo::DoParseProcessLine(const wchar_t* commandLine)
{
    std::vector<CUnicodeString> processArguments = PObj::ParseCommandLine(commandLine != nullptr ? commandLine : L"");
    // The output file's name comes coded for this computer, its special characters covered.
    for (size_t i = 1; i + 1 < processArguments.size(); i++) {
        if (!PObj::IsSwitch(processArguments[i], CLP_SaveToSwitch))
            continue;
        CUnicodeString decoded;
        if (CShiftCoder::Decode(SharedToolset::UncoverSpecialCharacters(processArguments[i + 1], L'%'), decoded))
            processArguments[i + 1] = decoded;
        else
            processArguments.clear();
        break;
    }
    CCommandLineParser::DoParse(processArguments);
    if (IsValid())
        return;
    const struct {
        const wchar_t* name;
        int mode;
    } startMenuSwitches[] = {
        {L"StartMenuScanToWord", SM_ScanToWord}, {L"StartMenuScanToExcel", SM_ScanToExcel},
        {L"StartMenuScanToPdf", SM_ScanToPdf},   {L"StartOpenConvert", SM_OpenConvert},
        {L"ScanImages", SM_ScanImages},
    };
    for (const auto& entry : startMenuSwitches) {
        if (HasSwitch(entry.name)) {
            startMenuMode = entry.mode;
            break;
        }
    }
}
