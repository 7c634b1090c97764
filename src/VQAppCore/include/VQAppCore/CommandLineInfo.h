// The application's command line: switches "-name" or "-name:value" (PObj::IsSwitch), values in
// the arguments that follow them. The parser records what each switch asked for in mode flags and
// a few parsed values, and answers which start mode the command line asks for. It never rejects a
// command line: unknown switches, missing values and contradictions only make the validity
// queries answer false. Calls out of order are internal errors.
#pragma once

#include <utility>
#include <vector>

#include "Engine/EngineTypes.h"
#include "PObj/Strings.h"
#include "VQAppCore/ShellSettingsTypes.h"
#include "VQAppCore/VQAppCoreBase.h"

// The switch names.
extern VQAPPCORE_API const wchar_t* const CLP_OpenImageSwitch;          // "file"
extern VQAPPCORE_API const wchar_t* const CLP_ScanSwitch;               // "scan"
extern VQAPPCORE_API const wchar_t* const CLP_OpenBatchSwitch;          // "batch"
extern VQAPPCORE_API const wchar_t* const CLP_OpenUntitledBatchSwitch;  // "untitled"
extern VQAPPCORE_API const wchar_t* const CLP_RecLanguageSwitch;        // "lang"
extern VQAPPCORE_API const wchar_t* const CLP_SaveToSwitch;             // "out"
extern VQAPPCORE_API const wchar_t* const CLP_SendToSwitch;             // "send"
extern VQAPPCORE_API const wchar_t* const CLP_OptionsFileSwitch;        // "optionsFile"
extern VQAPPCORE_API const wchar_t* const CLP_AutomationSwitch;         // "Automation"
extern VQAPPCORE_API const wchar_t* const CLP_InstallSwitch;            // "Install"
extern VQAPPCORE_API const wchar_t* const CLP_UninstallSwitch;          // "Deinstall"
extern VQAPPCORE_API const wchar_t* const CLP_ShellExecuteSwitch;       // "lnk"
extern VQAPPCORE_API const wchar_t* const CLP_TestExecuteSwitch;        // "Test"

class VQAPPCORE_API CCommandLineParser {
public:
    // Mode flags.
    enum : unsigned {
        F_Parsed = 0x1,
        F_Install = 0x2,
        F_Uninstall = 0x4,
        F_Automation = 0x8,
        F_OpenFiles = 0x10,
        F_Scan = 0x20,
        F_SaveTo = 0x40,
        F_SendTo = 0x80,
        F_Mail = 0x100,
        F_OpenBatch = 0x200,
        F_ShellExecute = 0x400,
        F_TestExecute = 0x800,
    };

    CCommandLineParser() {}
    virtual ~CCommandLineParser() {}

    // The arguments, the program path first (it is dropped). Parsing twice is an internal error.
    void DoParse(const std::vector<PObj::CUnicodeString>& arguments);
    // Splits the line with PObj::ParseCommandLine first.
    void DoParse(const wchar_t* commandLine);

    bool IsValid() const;
    bool IsValidServiceMode() const;
    bool IsInstallServiceMode() const;
    bool IsUninstallServiceMode() const;
    bool IsValidAutomationMode() const;
    bool IsValidSimpleMode() const;
    bool IsValidProcessMode() const;
    bool IsOpenProcessMode() const;
    bool IsScanProcessMode() const;
    bool IsOpenBatchMode() const;
    bool IsShellExecuteMode() const { return (flags & F_ShellExecute) != 0; }
    bool IsTestExecuteMode() const { return (flags & F_TestExecute) != 0; }
    bool IsValidTestExecuteMode() const;

    bool HasSwitch(const wchar_t* name) const { return findSwitch(name, 0) != -1; }
    bool HasAnySwitches() const;
    PObj::CUnicodeString GetFirstKeyValue(const wchar_t* name) const;

    void GetImages(std::vector<PObj::CUnicodeString>& images) const;
    const PObj::CUnicodeString& GetOpenBatchPath() const { return batchPath; }
    bool IsBatchToOpenUntitled() const { return openUntitled; }
    const PObj::CUnicodeString& GetScanner() const { return scanner; }
    const PObj::CUnicodeString& GetSaveFileName() const { return saveFile; }
    const PObj::CUnicodeString& GetOptionsFileName() const { return optionsFile; }
    void GetRecognitionLanguages(std::vector<PObj::CUnicodeString>& out) const { out = languages; }
    // The destination named by "send" (compared without regard to case), -1 for an unknown name.
    TSendToDestination GetSendToDestination() const;
    // The name "send" takes for the destination ("MSExcel"), empty for one it has no name for.
    static PObj::CUnicodeString SendToDestinationName(TSendToDestination destination);
    // The format of the extension of "out", -1 for an unlisted extension or no save file.
    Engine::TBatchExportFormat GetExportFormat() const;
    // 1 send to an application, 0 save to a file, 2 mail, 3 none.
    int GetExportPagesType() const;
    // The link's path with "<ui>" and "<uiname>" replaced, and its verb; a language code of -1
    // stands for the current interface language.
    void GetShellExecuteParams(PObj::CUnicodeString& path, PObj::CUnicodeString& verb, int languageCode) const;
    void GetTestExecuteParams(PObj::CUnicodeString& testsFile, PObj::CUnicodeString& reportFile) const;
    int GetTestExecuteLanguageCode() const { return testLanguageCode; }

    unsigned GetFlags() const { return flags; }
    const std::vector<PObj::CUnicodeString>& GetArguments() const { return arguments; }

    // The English name of an interface language code; an internal error for a code without one.
    static PObj::CUnicodeString GetEnglishLanguageCodeName(int languageCode);
    // The extensions "out" knows (".doc", ...), each with its format, in the order they are looked up.
    static std::vector<std::pair<PObj::CUnicodeString, Engine::TBatchExportFormat>> GetSaveExtensions();

protected:
    int findSwitch(const wchar_t* name, int start) const;
    PObj::CUnicodeString getParamValue(int index) const;
    static bool hasOnlyOneFlag(unsigned bits) { return bits != 0 && (bits & (bits - 1)) == 0; }

private:
    void checkParsed() const;
    bool isParserSwitch(int index) const;
    // Appends the consecutive values after every occurrence of the switch.
    void collectValues(const wchar_t* name, std::vector<PObj::CUnicodeString>& values) const;

    std::vector<PObj::CUnicodeString> arguments;
    PObj::CUnicodeString batchPath;
    bool openUntitled = false;
    std::vector<PObj::CUnicodeString> files;
    PObj::CUnicodeString scanner;
    std::vector<PObj::CUnicodeString> languages;
    PObj::CUnicodeString saveFile;
    PObj::CUnicodeString sendTarget;
    PObj::CUnicodeString optionsFile;
    PObj::CUnicodeString shellVerb;
    PObj::CUnicodeString testFile;
    PObj::CUnicodeString testReport;
    int testLanguageCode = 0;
    unsigned flags = 0;
};

class VQAPPCORE_API CCommandLineInfo : public CCommandLineParser {
public:
    // Start-menu modes.
    enum : int {
        SM_None = 0,
        SM_ScanToWord = 1,
        SM_ScanToExcel = 2,
        SM_ScanToPdf = 3,
        SM_OpenConvert = 4,
        SM_ScanImages = 5,
    };

    // Reads and parses the process command line (GetCommandLineW).
    void DoParse();
    // The same for a given process command line (the program path first).
    void DoParseProcessLine(const wchar_t* commandLine);

    bool IsValidStartMenuLinkModeCall() const { return startMenuMode != SM_None; }
    int StartMenuLinkModeCall() const { return startMenuMode; }
    bool IsValidIntegrationMode() const { return HasSwitch(L"Integration"); }
    bool IsValidScanButtonHandlerMode() const { return HasSwitch(L"ScanButton"); }

private:
    int startMenuMode = SM_None;
};
