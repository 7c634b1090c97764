// The import options shared with the Cocoa application's preferences (what is done with imported
// pages, and the consent to usage statistics), the callback of the settings files' busy-file access,
// and the send-to targets of the export commands.
#pragma once

#include "PObj/Object.h"
#include "PObj/Strings.h"
#include "Toolset/Cocoa/Timer.h"
#include "Toolset/Files/BusyFileAccess.h"
#include "VQAppCore/ShellSettingsTypes.h"
#include "VQAppCore/VQAppCoreBase.h"

class CShellSettings;
class IBatchOptions;

// The user-defaults keys of the import options and of the statistics preference.
extern VQAPPCORE_API const char* const ImportReadImportedPages;
extern VQAPPCORE_API const char* const ImportEnhanceImages;
extern VQAPPCORE_API const char* const ImportSplitFacingPages;
extern VQAPPCORE_API const char* const ImportDetectPagesOrientation;
extern VQAPPCORE_API const char* const PreferencesParticipateCustomerExperienceImprovementProgram;

// The preprocessing bits of the batch options that the import switches drive.
enum : uint32_t {
    ImportEnhanceImagesBits = 0x770,
    ImportSplitFacingPagesBits = 0x8,
    ImportDetectPagesOrientationBits = 0x1,
};

class VQAPPCORE_API CShellSettingsProviderOptions {
public:
    static CShellSettingsProviderOptions& shellSettingsProvider();

    // Keeps the store and installs the change callbacks (each runs once at once).
    void Load(CShellSettings* settings);
    // Forgets the store; the callbacks then do nothing.
    void UnLoad();
    // The four import switches and the preference back to their defaults.
    void Reset();
    // Writes the import switches into the batch options (null: the document's, else the untitled
    // options, which are then saved) and sets the store's processing mode and a running scan's.
    void UpdateImportSetting(IBatchOptions* options);
    // Whether any of the three preprocessing switches is set.
    bool NeedPreprocess() const;
    bool IsLoaded() const { return settings != nullptr; }
    // The batch options whose recognition languages a command line ("-lang") chose: updating the
    // import settings then leaves their languages alone (null: none). The options are held.
    static void SetCommandLineLanguagesOptions(IBatchOptions* options);

    static void importSettingsCallback(const PObj::CUnicodeString& key);
    static void preferenciesSettingsCallback(const PObj::CUnicodeString& key);

private:
    CShellSettingsProviderOptions() = default;
    static CShellSettingsProviderOptions options;
    CShellSettings* settings = nullptr;
};

// The processing mode of a scan for the store's mode of added pages.
VQAPPCORE_API int ScanProcessingModeFromOpenedPageMode(int openedPageProcessMode);

// Shows a long-operation message through the engine's user session while a settings file is waited
// for, and keeps the run loop going meanwhile.
class VQAPPCORE_API CShellSharedFileCallback : public File::IBusyFileCallback, public PObjExt::CTimer {
public:
    CShellSharedFileCallback(const PObj::CMessage& message, int delay);
    ~CShellSharedFileCallback() override;

    void SleepWithMessageFilter(int milliseconds) override;
    void BeginLongOperation() override;
    void EndLongOperation() override;
    void OnTimer() override;
    bool IsStarted() const { return started; }

private:
    void start();

    const PObj::CMessage& message;
    int delay;
    bool started = false;
};

// The send-to destination of an export target; another index is an internal error and gives -1.
VQAPPCORE_API TSendToDestination GetSendToTarget(TExportTargetIndex index);
// False for the targets 0 and 1.
VQAPPCORE_API bool IsSendToTargetAvailable(TExportTargetIndex index);
