// Scenarios started from the command line and from the integration entry points: the builders
// that append one operation each with its settings filled in, the ready-made scenarios, and the
// command manager that prepares a new untitled document and runs the command line's scenario.
#pragma once

#include <vector>

#include "Engine/EngineTypes.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "VQAppCore/ShellSettingsTypes.h"
#include "VQAppCore/TaskAutomation.h"
#include "VQAppCore/VQAppCoreBase.h"

class CCommandLineInfo;
class CPacketDoc;

namespace CreateScenario {

typedef std::vector<PObj::CUnicodeString> CFileNames;

// Send-to destinations that a file export can stand in for: Word DOC, Excel XLS, web browser
// HTML (Unicode), PowerPoint PPTX, Acrobat PDF.
extern VQAPPCORE_API const PObjExt::CEnumConversionPair<TSendToDestination, Engine::TBatchExportFormat>
    tableSentToExportConversions[5];
VQAPPCORE_API const PObjExt::CEnumConvertor<TSendToDestination, Engine::TBatchExportFormat>& SentToExportConvertor();

// Each appends one operation; a null scenario is an internal error.
VQAPPCORE_API void AddOpenImagesOperation(CTAScenario* scenario, const CFileNames& files);
VQAPPCORE_API void AddDefaultScanImagesOperation(CTAScenario* scenario);
VQAPPCORE_API void AddScanImagesOperation(CTAScenario* scenario, const PObj::CUnicodeString& scannerName);
VQAPPCORE_API void AddRecognizeOperation(CTAScenario* scenario);
VQAPPCORE_API void AddSendToOperation(CTAScenario* scenario, TSendToDestination destination);
// A single file in the path's folder under its name, not opened afterwards.
VQAPPCORE_API void AddSaveToOperation(CTAScenario* scenario, Engine::TBatchExportFormat format,
                                      const PObj::CUnicodeString& path);
// Only when the send-to library has the destination (or mail) available; true when added.
VQAPPCORE_API bool AddCmdSendToOperation(CTAScenario* scenario, TSendToDestination destination);
VQAPPCORE_API bool AddCmdMailOperation(CTAScenario* scenario);

// Sends to the destination when it is available, else exports its stand-in format with the export
// dialog; false (nothing appended) when neither can be done.
VQAPPCORE_API bool AddSaveResultOperation(CTAScenario* scenario, TSendToDestination destination);
// A new file name without extension in the temporary folder.
VQAPPCORE_API PObj::CUnicodeString GetTemporaryFile();

// Ready-made scenarios; each first removes the scenario's operations. Those with a result
// operation raise an internal error when it cannot be added.
VQAPPCORE_API void CreateShellConvertToMSWordScenario(CTAScenario* scenario, const CFileNames& files);
VQAPPCORE_API void CreateShellConvertToMSExcelScenario(CTAScenario* scenario, const CFileNames& files);
VQAPPCORE_API void CreateShellConvertToPDFScenario(CTAScenario* scenario, const CFileNames& files);
// The temporary DOC file the scenario saves to, or empty when it sends to Word.
VQAPPCORE_API PObj::CUnicodeString CreateMSOScanToWordScenario(CTAScenario* scenario, bool send);
VQAPPCORE_API PObj::CUnicodeString CreateMSOOpenToWordScenario(CTAScenario* scenario, bool send);
VQAPPCORE_API void CreateMSOScanToExcelScenario(CTAScenario* scenario);
VQAPPCORE_API void CreateMSOOpenToExcelScenario(CTAScenario* scenario);
VQAPPCORE_API void CreateMSOOutlookSaveScenario(CTAScenario* scenario, const CFileNames& files);
VQAPPCORE_API void CreateMSOOutlookSendScenario(CTAScenario* scenario, const CFileNames& files,
                                                TSendToDestination destination);
VQAPPCORE_API void CreateStartScanToWordScenario(CTAScenario* scenario);
VQAPPCORE_API void CreateStartScanToExcelScenario(CTAScenario* scenario);
VQAPPCORE_API void CreateStartScanToPdfScenario(CTAScenario* scenario);
VQAPPCORE_API void CreateStartOpenToWordScenario(CTAScenario* scenario);
VQAPPCORE_API void CreateStartScanToImagesScenario(CTAScenario* scenario);

}  // namespace CreateScenario

// Runs a processing command line: a new untitled document (from the command line's options file
// when it names one) with the command line's recognition languages, and the scenario open or
// scan, recognise, then save, send or mail.
class VQAPPCORE_API CPelmCmdManager {
public:
    CPelmCmdManager(const CCommandLineInfo& commandLine, CPacketDoc* document);
    ~CPelmCmdManager() {}
    CPelmCmdManager(const CPelmCmdManager&) = delete;
    CPelmCmdManager& operator=(const CPelmCmdManager&) = delete;

    // Starts the scenario's modeless run in the application's document; the images it opens are
    // counted as an import when it ends.
    void Process();
    const CTAScenario& GetScenario() const { return scenario; }

private:
    void applyLanguages(const CCommandLineInfo& commandLine);
    void createScenario(const CCommandLineInfo& commandLine);
    Engine::TBatchExportFormat userExportFormat(const CCommandLineInfo& commandLine);

    CPacketDoc* document;
    CTAScenario scenario;
    bool opensImages = false;  // the scenario opens image files (not a scan)
    bool keptDocument = false; // the scenario works on the pages of a kept document (-batch)
};
