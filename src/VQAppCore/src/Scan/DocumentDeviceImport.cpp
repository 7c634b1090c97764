// The document object's import from a capture device: the scan scenario's session waits for the
// pages the application acquires and hands over.
#include "Cocoa/NSArray.h"
#include "Cocoa/NSIndexSet.h"
#include "Cocoa/NSURL.h"
#include "ImageCapture/ICDevice.h"
#include "PObj/Base.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ICAScanSession.h"
#include "VQAppCore/ImportSettings.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/VQDocument.h"

// Runs a scan import in which the application's delegate acquires the pages and returns them as
// file URLs. The device is put on the main frame and the import session is begun before ScanImages
// starts, because startScanning reads the device from the frame and importScanImages accepts pages
// only while a session exists.
void VQDocument::beginLongImportOperationFromDevice(ICDevice* device)
{
    NSRef<ICADeviceWrapper> wrapper = ICADeviceWrapper::ICADeviceWrapperWithDevice(device);
    if (CMainFrame* frame = GetMainFrame())
        frame->SetCurrentDevice(wrapper);
    setIsScanning(true);
    CICAScanSession::BeginLongImportOperation();
    CShellSettingsProviderOptions::shellSettingsProvider().UpdateImportSetting(nullptr);
    packetDoc()->ScanImages(PObj::CUnicodeString(), false);
}

void VQDocument::endLongImportOperation()
{
    // The session is ended first, so the document still counts as scanning while that happens.
    CICAScanSession::EndLongImportOperation();
    setIsScanning(false);
}

void VQDocument::startScanning()
{
    setIsScanning(true);
    IDocumentDelegate* listener = delegate();
    // The delegate method is optional; without it the document is marked as scanning and nobody is
    // told.
    if (!listener || !listener->respondsToSelector("document:willStartImportOperationFromDevice:"))
        return;
    CMainFrame* frame = GetMainFrame();
    ICADeviceWrapper* wrapper = frame ? dynamic_cast<ICADeviceWrapper*>(frame->CurrentDevice()) : nullptr;
    // The device is null when there is no frame or its current device is of another type.
    listener->documentWillStartImportOperationFromDevice(this, wrapper ? wrapper->device() : nullptr);
}

void VQDocument::stopScanning()
{
    setIsScanning(false);
}

void VQDocument::importScanImages(const NSArray* urls)
{
    if (!urls || CICAScanSession::GetCurrentICAScanSession() == nullptr)
        return;
    for (NSUInteger i = 0; i < urls->count(); i++) {
        const NSURL* url = dynamic_cast<const NSURL*>(urls->objectAtIndex(i));
        if (!url)
            continue;
        CShellSettings* settings = GetShellSettings();
        // Read anew for each page, so a changed processing mode applies from the next one.
        recognizingOnScan = settings && settings->ProcessingMode == Engine::OPPM_Recognize;
        PObj::CArray<PObj::CUnicodeString> paths;
        paths.Add(url->path()->unicodeString());
        // Pages go over singly: three URLs make three calls with one path each.
        CICAScanSession::ImportScanImages(paths);
    }
}
