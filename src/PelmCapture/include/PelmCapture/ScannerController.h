// The scanner session: the scanner's settings kept per device, applied to its selected unit;
// overview scans and scans with their progress and page files told to the delegate; and, on the
// flatbed, a run of scans page after page with a countdown between pages.
#pragma once

#include "Cocoa/NSRunLoop.h"
#include "PelmCapture/DeviceController.h"
#include "PelmCapture/DeviceOptions.h"

extern PELMCAPTURE_API NSString* const FunctionalUnitKey;           // "ScanMode"
extern PELMCAPTURE_API NSString* const ShouldScanMultiplePagesKey;  // "ShouldScanMutiplePages"
extern PELMCAPTURE_API NSString* const ScanningIntervalKey;         // "ScanningInterval"
extern PELMCAPTURE_API NSString* const UseDuplexScanningKey;        // "UseDuplexScanning"
extern PELMCAPTURE_API NSString* const ShouldAddBlankPagesKey;      // "ShouldAddBlankPages"
extern PELMCAPTURE_API NSString* const ColorModeKey;                // "ColorMode"
extern PELMCAPTURE_API NSString* const ScanResolutionKey;           // "ScanResolution"
extern PELMCAPTURE_API NSString* const ScanAreaSizeTypeKey;         // "ScanAreaSizeType"
extern PELMCAPTURE_API NSString* const MeasurmentUnitKey;           // "MeasurmentUnit"
extern PELMCAPTURE_API NSString* const ScanAreaKey;                 // "ScanArea"

// A scanner's entries, with their defaults; "ScanArea" is a rectangle and its change keeps the
// default mark.
class PELMCAPTURE_API CScannerOptions : public CDeviceOptions {
    NS_DECLARE_CLASS(CScannerOptions)

    NSRef<NSDictionary> defaultOptions() const override;
    // The zero rectangle when absent or unreadable (logged).
    NSRect rectForKey(const NSString* key) const;
    void setRect(NSRect rect, const NSString* key);
    // The entry as a number; an entry of another type reads as its default (logged).
    NSInteger numberOption(const NSString* key) const;

protected:
    bool keepsDefaultMark(const NSString* key) const override;
};

// What a scanner session tells its owner; each message only when the delegate answers it. The first
// argument is the scanner.
class PELMCAPTURE_API CScannerControllerDelegate : public CDeviceControllerDelegate {
    NS_DECLARE_CLASS(CScannerControllerDelegate)

    // "scanner:didSelectFunctionalUnit:"
    virtual void scannerDidSelectFunctionalUnit(ICScannerDevice*, ICScannerFunctionalUnit*) {}
    // "scannerWillBeginOverviewScan:", "scannerDidEndOverviewScan:canceled:"
    virtual void scannerWillBeginOverviewScan(ICScannerDevice*) {}
    virtual void scannerDidEndOverviewScanCanceled(ICScannerDevice*, bool) {}
    // "scannerWillBeginScan:", "scanner:didReportProgress:", "scanner:didScanPageNumber:toURL:",
    // "scannerWillContinueScan:afterDelay:", "scannerDidEndScan:canceled:"
    virtual void scannerWillBeginScan(ICScannerDevice*) {}
    virtual void scannerDidReportProgress(ICScannerDevice*, float) {}
    virtual void scannerDidScanPageNumberToURL(ICScannerDevice*, NSUInteger, NSURL*) {}
    virtual void scannerWillContinueScanAfterDelay(ICScannerDevice*, NSUInteger) {}
    virtual void scannerDidEndScanCanceled(ICScannerDevice*, bool) {}
};

class PELMCAPTURE_API CScannerController : public CDeviceController {
    NS_DECLARE_CLASS(CScannerController)

    CScannerController() = default;
    ~CScannerController() override;

    ICScannerDevice* scanner() const { return dynamic_cast<ICScannerDevice*>(device()); }
    CScannerOptions* options() const { return scannerOptions.get(); }

    // --- settings, kept in the options ---
    NSUInteger scannerFunctionalUnitType() const;
    void setScannerFunctionalUnitType(NSUInteger type);
    int scannerColorMode() const;
    // 0 colour, 1 grey, 2 black and white; another mode fails an assertion.
    void setScannerColorMode(int mode);
    NSUInteger scannerScanResolution() const;
    // A resolution the unit lacks fails an assertion.
    void setScannerScanResolution(NSUInteger resolution);
    // In pixels of the overview image.
    NSRect scanArea() const;
    void setScanArea(NSRect area);
    NSInteger scanAreaSizeType() const;
    void setScanAreaSizeType(NSInteger value);
    NSInteger measurmentUnits() const;
    void setMeasurmentUnits(NSInteger value);
    bool shouldScanMultiplePages() const;
    void setShouldScanMultiplePages(bool value);
    NSInteger scanningInterval() const;
    void setScanningInterval(NSInteger seconds);
    bool useDuplexScanning() const;
    void setUseDuplexScanning(bool value);
    NSUInteger documentType() const { return paperDocumentType; }
    void setDocumentType(NSUInteger value) { paperDocumentType = value; }
    void resetSettings();

    // --- the device and its scans ---
    void setDevice(ICDevice* device) override;
    void closeSession() override;
    void startOverviewScan();
    void stopOverviewScan();
    void startScan();
    void stopScan();
    void sheduleScanning();
    void stopDelayedScanning();
    void setupScanner();
    void setupFunctionalUnit();
    bool isCountingDown() const { return delayedScanningTimer != nullptr; }

    // Device messages.
    void deviceDidBecomeReady(ICDevice* device) override;
    void deviceDidReceiveButtonPress(ICDevice* device, NSString* button) override;
    void deviceDidEncounterError(ICDevice* device, NSError* error) override;
    void scannerDeviceDidBecomeAvailable(ICScannerDevice* scanner) override;
    void scannerDeviceDidSelectFunctionalUnitError(ICScannerDevice* scanner, ICScannerFunctionalUnit* unit,
                                                   NSError* error) override;
    void scannerDeviceDidCompleteOverviewScanWithError(ICScannerDevice* scanner, NSError* error) override;
    void scannerDeviceDidScanToURL(ICScannerDevice* scanner, NSURL* url) override;
    void scannerDeviceDidCompleteScanWithError(ICScannerDevice* scanner, NSError* error) override;
    // The selected unit's progress.
    void observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary* change,
                                void* context) override;
    NSRef<NSObject> valueForKey(const NSString* key) const override;
    // The settings the pane's menus are bound to.
    void setValueForKey(NSObject* value, const NSString* key) override;

private:
    CScannerControllerDelegate* scannerDelegate() const;
    ICScannerFunctionalUnit* unit() const;
    void handleScanningTimer();
    void stopObservingProgress();
    void reportError(NSError* error);

    bool deviceInitialized = false;
    uint64_t currentPageNumber = 0;
    bool scanCanceled = false;
    NSRef<NSTimer> delayedScanningTimer;
    double secondsPassed = 0;
    NSInteger countdownInterval = 0;
    bool wasErrors = false;
    NSRef<CScannerOptions> scannerOptions;
    NSUInteger paperDocumentType = 0;
    NSRef<ICScannerFunctionalUnit> observedUnit;
};
