// The import options and the statistics preference, the busy-file callback of the settings files
// and the send-to targets.
#include "VQAppCore/ImportSettings.h"

#include "Cocoa/NSDate.h"
#include "Cocoa/NSRunLoop.h"
#include "Engine/Batch.h"
#include "Engine/Session.h"
#include "PObj/SyncSetup.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketOptions.h"
#include "VQAppCore/TAExecutor.h"
#include "VQAppCore/TAScanOperation.h"
#include "VQAppCore/ShellSettings.h"

// Keeps the import switches and the statistics consent as synchronised settings and turns them
// into the shell store's ProcessingMode, the batch options' preprocessing attributes and the
// store's consent flag. Load binds the store and registers callbacks, which go through the one
// static provider; UnLoad drops the store, after which the callbacks return early.
// UpdateImportSetting does the real work and also passes the new mode to a running scan.
// Separately, CShellSharedFileCallback announces a long wait for a file, but only once its delay
// has passed.
const char* const ImportReadImportedPages = "ImportReadImportedPages";
const char* const ImportEnhanceImages = "ImportEnhanceImages";
const char* const ImportSplitFacingPages = "ImportSplitFacingPages";
const char* const ImportDetectPagesOrientation = "ImportDetectPagesOrientation";
const char* const PreferencesParticipateCustomerExperienceImprovementProgram =
    "PreferencesParticipateCustomerExperienceImprovementProgram";

namespace {

const wchar_t* const ImportSection = L"ImportSection";
const wchar_t* const PreferenciesSection = L"PreferenciesSection";

// The five settings, made on first use.
struct CImportSettings {
    PObj::CSyncSetup<bool> readImportedPages{ImportSection, PObj::CUnicodeString(ImportReadImportedPages), true};
    PObj::CSyncSetup<bool> enhanceImages{ImportSection, PObj::CUnicodeString(ImportEnhanceImages), true};
    PObj::CSyncSetup<bool> splitFacingPages{ImportSection, PObj::CUnicodeString(ImportSplitFacingPages), true};
    PObj::CSyncSetup<bool> detectPagesOrientation{ImportSection, PObj::CUnicodeString(ImportDetectPagesOrientation),
                                                  true};
    // Consent to sending usage statistics is off until the user gives it.
    PObj::CSyncSetup<bool> participate{
        PreferenciesSection, PObj::CUnicodeString(PreferencesParticipateCustomerExperienceImprovementProgram), false};
};

CImportSettings& importSettings()
{
    // Built on the first call, so its construction does not depend on the initialisation order of
    // other units' globals.
    static CImportSettings settings;
    return settings;
}

}  // namespace

CShellSettingsProviderOptions CShellSettingsProviderOptions::options;

CShellSettingsProviderOptions& CShellSettingsProviderOptions::shellSettingsProvider()
{
    return options;
}

void CShellSettingsProviderOptions::Load(CShellSettings* store)
{
    // The store is borrowed, not owned, and is set before the callbacks are registered so that a
    // callback finds it.
    settings = store;
    CImportSettings& s = importSettings();
    s.readImportedPages.SetCallback(&importSettingsCallback);
    s.enhanceImages.SetCallback(&importSettingsCallback);
    s.splitFacingPages.SetCallback(&importSettingsCallback);
    s.detectPagesOrientation.SetCallback(&importSettingsCallback);
    s.participate.SetCallback(&preferenciesSettingsCallback);
}

void CShellSettingsProviderOptions::UnLoad()
{
    // The callbacks stay registered; this null is what stops them from reaching a store that is
    // gone.
    settings = nullptr;
}

void CShellSettingsProviderOptions::Reset()
{
    CImportSettings& s = importSettings();
    s.readImportedPages.SetDefault();
    s.enhanceImages.SetDefault();
    s.splitFacingPages.SetDefault();
    s.detectPagesOrientation.SetDefault();
    s.participate.SetDefault();
}

// Reading the pages does not count here: with only readImportedPages on, the answer is false.
bool CShellSettingsProviderOptions::NeedPreprocess() const
{
    CImportSettings& s = importSettings();
    return s.enhanceImages.Get() || s.splitFacingPages.Get() || s.detectPagesOrientation.Get();
}

void CShellSettingsProviderOptions::importSettingsCallback(const PObj::CUnicodeString&)
{
    CShellSettingsProviderOptions& provider = shellSettingsProvider();
    if (!provider.settings)
        return;
    if (importSettings().readImportedPages.Get())
        provider.settings->ProcessingMode = Engine::OPPM_Recognize;
    // Null makes UpdateImportSetting choose the options itself: the open batch's, or else the
    // untitled ones.
    provider.UpdateImportSetting(nullptr);
}

void CShellSettingsProviderOptions::preferenciesSettingsCallback(const PObj::CUnicodeString&)
{
    CShellSettingsProviderOptions& provider = shellSettingsProvider();
    if (!provider.settings)
        return;
    provider.settings->UserSendStatistics = importSettings().participate.Get();
}

namespace {

PObj::CPtr<IBatchOptions>& commandLineLanguagesOptions()
{
    static PObj::CPtr<IBatchOptions> options;
    return options;
}

}  // namespace

// UpdateImportSetting compares this pointer with the global batch options to decide whether to
// export the languages; null makes it export them every time.
void CShellSettingsProviderOptions::SetCommandLineLanguagesOptions(IBatchOptions* options)
{
    commandLineLanguagesOptions() = options;
}

// Derives the mode from the switches, the strongest last: None, then Preprocess if an image switch
// is on, then Recognize if the pages are to be read. With split and read both on, the mode ends as
// Recognize, yet the split attribute is still written to the options.
void CShellSettingsProviderOptions::UpdateImportSetting(IBatchOptions* batchOptions)
{
    if (!settings)
        return;
    CImportSettings& s = importSettings();
    settings->ProcessingMode = Engine::OPPM_None;
    // Declared outside the branch because batchOptions may point into it until the end of the
    // method.
    CPacketOptions working;
    bool untitledLoaded = false;
    if (!batchOptions) {
        if (HasBatch()) {
            batchOptions = GetBatch()->GetOptions();
        } else {
            working.LoadUntitledOptions(PObj::CUnicodeString(), false);
            batchOptions = working.BatchOptions();
            untitledLoaded = true;
        }
    }
    const bool enhance = s.enhanceImages.Get();
    const bool split = s.splitFacingPages.Get();
    const bool orientation = s.detectPagesOrientation.Get();
    IBinaryAttributes* preprocessing = batchOptions->ImagePreprocessOptions();
    // Each bit is written whether on or off, so a switch turned off clears what an earlier call
    // set.
    preprocessing->SetAttribute(ImportEnhanceImagesBits, enhance);
    preprocessing->SetAttribute(ImportSplitFacingPagesBits, split);
    preprocessing->SetAttribute(ImportDetectPagesOrientationBits, orientation);
    if (enhance || split || orientation)
        settings->ProcessingMode = Engine::OPPM_Preprocess;
    // Only untitled options loaded above are stored here; options of the caller or of the batch
    // are changed in place and left to their owner.
    if (untitledLoaded && !HasBatch())
        working.SaveUntitledOptions(PObj::CUnicodeString());
    if (s.readImportedPages.Get()) {
        settings->ProcessingMode = Engine::OPPM_Recognize;
        // The pages are read: with the settings' languages, unless a command line chose others for
        // the options they would go to.
        const PObj::CPtr<IBatchOptions>& given = commandLineLanguagesOptions();
        if (given == nullptr || given.Ptr() != VQDocumentGlobalSettingsWrapper::GetBatchOptions())
            VQDocumentGlobalSettingsWrapper::ExportLanguageOptionsSet();
    }
    // A scan that runs takes the mode for the pages it scans from now on.
    if (HasPacketDoc())
        if (CTAExecutor* executor = GetPacketDoc()->GetExecutor())
            if (auto* scan = dynamic_cast<CTAScanImages*>(executor->CurrentOperation())) {
                // Works on a copy, so the scan's other settings keep their values and nothing
                // takes effect before SetSettings.
                CTAScanImagesSettings changed = scan->GetSettings();
                changed.pageProcessingMode =
                    static_cast<Engine::TAddedPageProcessingMode>(ScanProcessingModeFromOpenedPageMode(settings->ProcessingMode));
                scan->SetSettings(changed);
            }
}

// Translates between two separate enumerations by name, so their numeric values need not agree. An
// unlisted mode raises an internal error and falls back to no processing.
int ScanProcessingModeFromOpenedPageMode(int mode)
{
    switch (mode) {
    case Engine::OPPM_Recognize:
        return Engine::APPM_Recognize;
    case Engine::OPPM_Analyze:
        return Engine::APPM_Analyse;
    case Engine::OPPM_Preprocess:
        return Engine::APPM_Preprocess;
    case Engine::OPPM_None:
        return Engine::APPM_None;
    default:
        POBJ_INTERNAL_ERROR();
        return Engine::APPM_None;
    }
}

CShellSharedFileCallback::CShellSharedFileCallback(const PObj::CMessage& message, int delay)
    : message(message), delay(delay)
{
}

CShellSharedFileCallback::~CShellSharedFileCallback()
{
    SetTimer(0);
}

// A delay of zero or less shows the message at once; otherwise an operation that ends before the
// timer fires shows nothing.
void CShellSharedFileCallback::BeginLongOperation()
{
    if (delay <= 0)
        start();
    else
        SetTimer(delay);
}

void CShellSharedFileCallback::OnTimer()
{
    // The timer is not stopped here; further ticks are harmless because start returns once it has
    // run.
    start();
}

void CShellSharedFileCallback::start()
{
    if (started)
        return;
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    if (IUICallback* callback = session->GetUICallback())
        callback->BeginLongOperation(message.Text());
    // Set even when the session has no UI callback, so later ticks do not try again.
    started = true;
}

void CShellSharedFileCallback::EndLongOperation()
{
    // The timer goes first, so no late tick can open the message after the operation has ended.
    SetTimer(0);
    if (!started)
        return;
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    if (IUICallback* callback = session->GetUICallback())
        callback->EndLongOperation();
    // Lets the same object serve another operation.
    started = false;
}

void CShellSharedFileCallback::SleepWithMessageFilter(int milliseconds)
{
    // Runs the run loop for the given time instead of blocking the thread, so its events and
    // timers are still served. Dividing by 1000.0 keeps fractions: 250 becomes 0.25 seconds, where
    // integer division would give 0.
    NSRunLoop::currentRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(milliseconds / 1000.0).get());
}
