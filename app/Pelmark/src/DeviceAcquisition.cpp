/*
 * Drives one scan as a chain of device callbacks: begin opens the session, the ready callback
 * requests the scan, and each scanned file is imported into the document. A failed opening and the
 * end of the scan both lead to finish, which ends the import. The flags begun and done keep the
 * chain from running twice, and the document is held from begin to finish.
 */
#include "DeviceAcquisition.h"

#include <unistd.h>

#include "Cocoa/NSArray.h"
#include "ImageCapture/ICDeviceBrowser.h"
#include "PObj/TempFile.h"

namespace PelmarkHost {

namespace {

// The resolution of the pages: what reading needs.
constexpr NSUInteger scanResolution = 300;

std::string Text(const NSString* text)
{
    return text ? text->utf8() : std::string();
}

}  // namespace

// The scanner is retained, but the terminal is a plain pointer: it must outlive this object, or be
// null to print nothing.
CDeviceAcquisition::CDeviceAcquisition(ICScannerDevice* scanner, CTerminalUIController* terminal)
    : device(NSRef<ICScannerDevice>::retain(scanner)), terminal(terminal)
{
}

NSRef<ICScannerDevice> CDeviceAcquisition::FindScanner(const std::string& name, std::vector<std::string>& names)
{
    NSRef<ICScannerDevice> found;
    for (const NSRef<ICDevice>& candidate : ICDeviceBrowser::currentDevices(ICDeviceTypeMaskScanner)) {
        ICScannerDevice* scanner = dynamic_cast<ICScannerDevice*>(candidate.get());
        if (!scanner)
            continue;
        names.push_back(Text(scanner->name()));
        // The search goes on after a match so that names is complete: for "b" among a, b, b the
        // second is taken and three names are listed.
        if (!found && (name.empty() || names.back() == name))
            found = NSRef<ICScannerDevice>::retain(scanner);
    }
    return found;
}

void CDeviceAcquisition::begin(VQDocument* document)
{
    if (begun || !document)
        return;
    begun = true;
    target = NSRef<VQDocument>::retain(document);
    const PObj::CUnicodeString folder = PObj::TempFile::GetTemporaryDir();
    device->setDownloadsDirectory(NSURL::fileURLWithPath(NSString::stringWithUnicodeString(folder), true));
    // Set before the session is requested, so that its answers arrive here.
    device->setDelegate(this);
    device->requestOpenSession();
}

void CDeviceAcquisition::cancel()
{
    if (begun && !done && device->isScanning())
        device->cancelScan();
}

void CDeviceAcquisition::deviceDidOpenSessionWithError(ICDevice*, NSError* error)
{
    // Success needs no step here: the scan waits until the device is ready.
    if (error)
        finish(error);
}

void CDeviceAcquisition::deviceDidBecomeReady(ICDevice*)
{
    if (done)
        return;
    if (ICScannerFunctionalUnit* unit = device->selectedFunctionalUnit()) {
        unit->setResolution(scanResolution);
        unit->setScanArea(NSMakeRect(0, 0, unit->physicalSize().width, unit->physicalSize().height));
    }
    device->requestScan();
}

void CDeviceAcquisition::scannerDeviceDidScanToURL(ICScannerDevice*, NSURL* url)
{
    const std::string path = Text(url->path());
    // A page that comes after the end has no document to go to, so its file is just removed.
    if (done || !target) {
        ::unlink(path.c_str());
        return;
    }
    target->importFiles(NSArray::arrayWithObjects({url}), nullptr);
    delivered++;
    // The document keeps its own copy of the page.
    ::unlink(path.c_str());
}

void CDeviceAcquisition::scannerDeviceDidCompleteScanWithError(ICScannerDevice*, NSError* error)
{
    finish(error);
}

void CDeviceAcquisition::finish(NSError* error)
{
    if (done)
        return;
    // Set first, so a callback caused by the steps below returns early.
    done = true;
    // A cancelled scan prints no error, yet its import ends like any other.
    if (error && error->code() != ICReturnCancelled && terminal)
        terminal->printLine("error: scanning from " + Text(device->name()) + ": " + Text(error->localizedDescription()));
    if (device->hasOpenSession())
        device->requestCloseSession();
    // The pages so far stay: the import ends with them.
    if (target)
        target->endLongImportOperation();
    target = nullptr;
}

}  // namespace PelmarkHost
