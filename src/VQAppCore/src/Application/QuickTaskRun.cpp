// The main frame runs a quick task: the quick-tasks manager's scenario on the document.
#include "Cocoa/NSString.h"
#include "Engine/Batch.h"
#include "Engine/Options.h"
#include "PObj/Base.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ImportSettings.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/PacketOptions.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/StatisticsStore.h"

namespace {

// The capture device's name ("sourceName"); empty when it has none.
PObj::CUnicodeString sourceNameOf(NSObject* device)
{
    if (!device || !device->respondsToSelector("sourceName"))
        return PObj::CUnicodeString();
    NSRef<NSObject> name = device->performSelector("sourceName");
    const NSString* text = name && name->isKindOfClass(NSString::staticClass()) ? static_cast<const NSString*>(name.get())
                                                                               : nullptr;
    return text ? text->unicodeString() : PObj::CUnicodeString();
}

// Whether the wrapper stands for a real capture device ("device" answers one).
bool hasCaptureDevice(NSObject* device)
{
    return device && device->respondsToSelector("device") && device->performSelector("device");
}

}  // namespace

const wchar_t* CMainFrame::scenatioToStatisticFormat(int scenario)
{
    switch (scenario) {
    case 1:
    case 25:
        return VQParameterExportFormatPdf;
    case 2:
    case 26:
        return VQParameterExportFormatWord;
    case 3:
    case 27:
        return VQParameterExportFormatExcel;
    case 4:
    case 28:
        return VQParameterExportFormatPptx;
    case 5:
    case 29:
        return VQParameterExportFormatEpub;
    case 6:
    case 30:
        return VQParameterExportFormatFb2;
    case 8:
    case 32:
        return VQParameterExportFormatRtf;
    case 9:
    case 33:
        return VQParameterExportFormatOdt;
    case 10:
    case 34:
        return VQParameterExportFormatTxt;
    case 11:
    case 35:
        return VQParameterExportFormatCsv;
    case 12:
    case 36:
        return VQParameterExportFormatHtml;
    default:
        return nullptr;
    }
}

bool CMainFrame::RunQuickTaskScenario(TQTScenaios id, NSObject* device)
{
    CTAScenario scenario;
    CPacketOptions options;
    options.LoadUntitledOptions(PObj::CUnicodeString(), false);
    quickTasks.OnTask(id);
    SetCurrentDevice(device);
    if (CurrentDevice())
        quickTasks.SetDeviceName(sourceNameOf(CurrentDevice()));
    CShellSettingsProviderOptions::shellSettingsProvider().UpdateImportSetting(options.BatchOptions());
    const bool filled = quickTasks.GetTAScenario(scenario, &options, nullptr);
    SetCurrentDevice(device);
    if (IsImageEditPaneVisible())
        HideImageEditPane();
    if (filled) {
        VQDocumentSettings::instance()->setQtRunning(true);
        traceLine(std::string("StatBeginQT ") + (scenatioToStatisticFormat(id) ? "format" : "none"));
        CBatchPagesArray pages;
        GetPacketDoc()->ExecuteScenario(scenario, PObj::CUnicodeString(), CBatchPagesArray(), &pages);
        if (!hasCaptureDevice(device) && HasBatch())
            GetShellStatistic()->OnImageOpen(GetBatch()->GetOptions()->ImagePreprocessOptions(), pages);
        traceLine("StatFinishQT");
        VQDocumentSettings::instance()->setQtRunning(false);
    }
    return true;
}

void CMainFrame::CreatePacketCmdTarget(CPacketDoc* document)
{
    // A frame that outlives an application (a host's own frame) gets a new target for the next
    // application's document: the old one would work on a deleted document.
    if (packetCmdTarget && packetCmdTarget->GetDocument() != document) {
        if (GetPacketCmdTarget() == packetCmdTarget.get())
            SetPacketCmdTarget(nullptr);
        packetCmdTarget.reset();
    }
    if (packetCmdTarget || GetPacketCmdTarget())
        return;
    packetCmdTarget.reset(new CPacketDocCmdTarget(document));
    SetPacketCmdTarget(packetCmdTarget.get());
}
