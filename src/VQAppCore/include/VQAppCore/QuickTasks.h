// Quick tasks (open or scan pages, recognise, save in a chosen format, or save the page images)
// turned into scenarios, and the task manager that keeps the user's named scenarios and runs one.
#pragma once

#include <memory>
#include <vector>

#include "Engine/EngineTypes.h"
#include "PObj/Strings.h"
#include "VQAppCore/TAManager.h"
#include "VQAppCore/TaskAutomation.h"
#include "VQAppCore/VQAppCoreBase.h"

class CPacketOptions;
namespace WEMU {
class CWindow;
}

// The quick-task numbers: 1 to 12 open, 13 to 24 and 25 to 36 scan, then recognise and save (7,
// 19 and 31 save the images only); 38 the user's named scenario; 0 and 37 no task.
enum TQTScenaios : int {
    QTS_None = 0,
    QTS_OpenToPdf = 1,
    QTS_OpenToSaveImages = 7,
    QTS_OpenToHtml = 12,
    QTS_ScanToPdf = 13,
    QTS_DeviceToPdf = 25,
    QTS_DeviceToHtml = 36,
    QTS_Reserved = 37,
    QTS_UserScenario = 38,
};

// The task manager: the user's named scenarios in "TAScenarios.fta" of the application data folder.
class VQAPPCORE_API CVQTAManager {
public:
    CTAManager& GetScenarios() { return scenarios; }
    // The scenarios file's path.
    static PObj::CUnicodeString GetScenariosFileName();
    // Reads the file when it exists; an unreadable one is reported as a warning and empties the list.
    void Load();
    void Store();
    void Clean() { scenarios.Clean(); }
    // Runs the named scenario in the document (a new untitled one when none is open).
    void ExecuteTask(const CTAScenarioID& id);
    void ImportScenarios(const PObj::CUnicodeString& path, std::vector<CTAScenarioID>& ids);
    // Not available on this platform: internal errors.
    CTAScenarioID ShowManagerDialog(WEMU::CWindow* window, bool flag, CPacketOptions* options);
    void ShowTaskConstructor(WEMU::CWindow* window, CPacketOptions* options);

private:
    CTAManager scenarios;
};

// The task manager of the main frame, or null.
VQAPPCORE_API CVQTAManager* GetTAManager();
// Installs it (null: none); answers the previous one.
VQAPPCORE_API CVQTAManager* SetTAManager(CVQTAManager* manager);

// Builds the scenario of the chosen quick task.
class VQAPPCORE_API CQuickTasksManager {
public:
    void OnTask(TQTScenaios task) { currentTask = task; }
    TQTScenaios GetTask() const { return currentTask; }
    void SetDeviceName(const PObj::CUnicodeString& name) { deviceName = name; }
    void SetUserScenario(const CTAScenarioID& id) { userScenario = id; }
    // Replaces the scenario's operations by the current task's; false for no task.
    bool GetTAScenario(CTAScenario& scenario, CPacketOptions* options, const void* unused);
    PObj::CUnicodeString GetTAScenarioName() const;

    static int correctId(int command);
    static bool isResourceShortCommand(int command);

private:
    void addCreateBatchOperation(CTAScenario& scenario, CPacketOptions* options);
    void addOpenOperation(CTAScenario& scenario, bool fromDevice);
    void addScanOperation(CTAScenario& scenario, bool flag);
    void addRecognizeOperation(CTAScenario& scenario);
    void addSavePdfResultOperation(CTAScenario& scenario, bool pdfA);
    void addSaveToOperation(CTAScenario& scenario, Engine::TBatchExportFormat format);
    void addSaveImagesOperation(CTAScenario& scenario);
    void addAnalizeOperation(CTAScenario& scenario);
    void addSendToOperation(CTAScenario& scenario, int destination);
    void getUserScenario(CTAScenario& scenario);

    PObj::CUnicodeString deviceName;
    TQTScenaios currentTask = QTS_None;
    CTAScenarioID userScenario;
};
