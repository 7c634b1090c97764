// The host's side of "-scan": in the capture window's place, it acquires the pages of the chosen
// scanner when the document starts its import from the device, hands each page to the document as
// it arrives and ends the import when the scanner is done. Scanned files are written into the
// application's private temporary folder and removed once the document took them.
#pragma once

#include <string>
#include <vector>

#include "ImageCapture/ICScannerDevice.h"
#include "TerminalUIController.h"
#include "VQAppCore/VQDocument.h"

namespace PelmarkHost {

class CDeviceAcquisition : public ICScannerDeviceDelegate {
public:
    CDeviceAcquisition(ICScannerDevice* scanner, CTerminalUIController* terminal);

    ICScannerDevice* scanner() const { return device.get(); }
    // Starts acquiring for the document (once): opens the scanner, scans, hands over the pages.
    void begin(VQDocument* document);
    bool hasBegun() const { return begun; }
    bool isDone() const { return done; }
    // Stops a running scan (the page being scanned is dropped); the import then ends.
    void cancel();
    int pagesDelivered() const { return delivered; }

    void deviceDidOpenSessionWithError(ICDevice*, NSError* error) override;
    void deviceDidBecomeReady(ICDevice*) override;
    void scannerDeviceDidScanToURL(ICScannerDevice*, NSURL* url) override;
    void scannerDeviceDidCompleteScanWithError(ICScannerDevice*, NSError* error) override;

    // The scanner of that SANE name, or the first one SANE lists when the name is empty; null when
    // there is none. 'names' gets the names of the scanners found.
    static NSRef<ICScannerDevice> FindScanner(const std::string& name, std::vector<std::string>& names);

private:
    void finish(NSError* error);

    NSRef<ICScannerDevice> device;
    CTerminalUIController* terminal;
    NSRef<VQDocument> target;
    bool begun = false;
    bool done = false;
    int delivered = 0;
};

}  // namespace PelmarkHost
