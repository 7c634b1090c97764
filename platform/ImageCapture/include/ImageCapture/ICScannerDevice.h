// Scanners over SANE: the functional units (flatbed, document feeder) with their resolutions, bit
// depths and scan area, and the scan that writes each page as a TIFF file into the downloads folder.
// One device thread does all the SANE calls; a scan reports its pages, its progress and its end on
// the main run loop.
#pragma once

#include "Cocoa/NSData.h"
#include "Cocoa/NSGeometry.h"
#include "Cocoa/NSIndexSet.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSURL.h"
#include "ImageCapture/ICDevice.h"

class ICScannerDevice;

typedef NSUInteger ICScannerFunctionalUnitType;
enum : ICScannerFunctionalUnitType {
    ICScannerFunctionalUnitTypeFlatbed = 0,
    ICScannerFunctionalUnitTypePositiveTransparency = 1,
    ICScannerFunctionalUnitTypeNegativeTransparency = 2,
    ICScannerFunctionalUnitTypeDocumentFeeder = 3,
};

typedef NSUInteger ICScannerPixelDataType;
enum : ICScannerPixelDataType {
    ICScannerPixelDataTypeBW = 0,
    ICScannerPixelDataTypeGray = 1,
    ICScannerPixelDataTypeRGB = 2,
};

// One way of scanning of a scanner (its SANE "source"), with the settings of its next scan.
class IMAGECAPTURE_API ICScannerFunctionalUnit : public NSObject {
    NS_DECLARE_CLASS(ICScannerFunctionalUnit)

    ICScannerFunctionalUnit() = default;

    ICScannerFunctionalUnitType type() const { return unitType; }
    // The SANE source the unit stands for ("Flatbed"); empty for a device without sources.
    NSString* sourceName() const { return source.get(); }
    // A feeder that scans both sides.
    bool supportsDuplexScanning() const { return duplex; }
    bool duplexScanningEnabled() const { return duplexEnabled; }
    void setDuplexScanningEnabled(bool value) { duplexEnabled = duplex && value; }

    // The standard resolutions inside the device's range, in dots per inch.
    NSIndexSet* supportedResolutions() const { return resolutions.get(); }
    NSUInteger resolution() const { return scanResolution; }
    // A resolution the unit lacks becomes the nearest one it has.
    void setResolution(NSUInteger value);
    NSUInteger overviewResolution() const { return overview; }
    void setOverviewResolution(NSUInteger value) { overview = value > 0 ? value : 150; }
    // Areas are in inches (0), the only unit of this layer; others are kept as inches.
    NSUInteger measurementUnit() const { return 0; }
    void setMeasurementUnit(NSUInteger) {}
    // The paper type of a feeder's pages (0 the default type); the device scans its whole area.
    NSUInteger documentType() const { return paperType; }
    void setDocumentType(NSUInteger value) { paperType = value; }

    // Bit depths offered (1 and/or 8) and the chosen one.
    NSIndexSet* supportedBitDepths() const { return bitDepths.get(); }
    NSUInteger bitDepth() const { return depth; }
    void setBitDepth(NSUInteger value);
    ICScannerPixelDataType pixelDataType() const { return pixelType; }
    void setPixelDataType(ICScannerPixelDataType value) { pixelType = value; }

    // The scan bed in inches; the area to scan in inches, kept inside it.
    NSSize physicalSize() const { return physical; }
    NSRect scanArea() const { return area; }
    void setScanArea(NSRect value);

    // Percentage of the running scan (observable).
    double scanProgressPercentDone() const { return progress; }
    bool scanInProgress() const { return scanning; }
    bool overviewScanInProgress() const { return overviewScanning; }
    // The last overview: a TIFF of the whole area at the overview resolution; null before one.
    NSData* overviewImageData() const { return overviewData.get(); }

private:
    friend class ICScannerDevice;
    friend struct ICScannerAccess;
    ICScannerFunctionalUnitType unitType = ICScannerFunctionalUnitTypeFlatbed;
    NSRef<NSString> source;
    bool duplex = false;
    bool duplexEnabled = false;
    NSRef<NSIndexSet> resolutions;
    NSUInteger scanResolution = 0;
    NSRef<NSIndexSet> bitDepths;
    NSUInteger depth = 8;
    ICScannerPixelDataType pixelType = ICScannerPixelDataTypeRGB;
    NSSize physical{0, 0};
    NSRect area{{0, 0}, {0, 0}};
    double progress = 0;
    bool scanning = false;
    bool overviewScanning = false;
    NSUInteger overview = 150;
    NSUInteger paperType = 0;
    NSRef<NSData> overviewData;
};

// What a scanner tells its owner, besides the messages of every device. Every message is optional.
class IMAGECAPTURE_API ICScannerDeviceDelegate : public ICDeviceDelegate {
    NS_DECLARE_CLASS(ICScannerDeviceDelegate)

    // "scannerDeviceDidBecomeAvailable:"
    virtual void scannerDeviceDidBecomeAvailable(ICScannerDevice* scanner) {}
    // "scannerDevice:didSelectFunctionalUnit:error:"
    virtual void scannerDeviceDidSelectFunctionalUnitError(ICScannerDevice* scanner, ICScannerFunctionalUnit* unit,
                                                           NSError* error) {}
    // "scannerDevice:didScanToURL:": one page, a TIFF file in the downloads folder, now the owner's.
    virtual void scannerDeviceDidScanToURL(ICScannerDevice* scanner, NSURL* url) {}
    // "scannerDevice:didCompleteScanWithError:": the scan ended (null: every page was delivered).
    virtual void scannerDeviceDidCompleteScanWithError(ICScannerDevice* scanner, NSError* error) {}
    // "scannerDevice:didCompleteOverviewScanWithError:": the unit's overview image is there (null error).
    virtual void scannerDeviceDidCompleteOverviewScanWithError(ICScannerDevice* scanner, NSError* error) {}
};

class IMAGECAPTURE_API ICScannerDevice : public ICDevice {
    NS_DECLARE_CLASS(ICScannerDevice)

    ICScannerDevice() = default;
    ~ICScannerDevice() override;
    // A scanner of that SANE device (the browser makes them).
    static NSRef<ICScannerDevice> scannerWithSaneDevice(const NSString* name, const NSString* vendor,
                                                        const NSString* model);

    void requestOpenSession() override;
    void requestCloseSession() override;

    // Known once the session is open.
    const std::vector<ICScannerFunctionalUnitType>& availableFunctionalUnitTypes() const { return unitTypes; }
    ICScannerFunctionalUnit* selectedFunctionalUnit() const { return selected.get(); }
    // A type the device lacks ends in the delegate's message with an error and changes nothing.
    void requestSelectFunctionalUnit(ICScannerFunctionalUnitType type);

    // Where the pages are written (created exclusively, 0600); the user's downloads folder unless set.
    NSURL* downloadsDirectory() const { return downloads.get(); }
    void setDownloadsDirectory(NSURL* url) { downloads = NSRef<NSURL>::retain(url); }
    // The start of the page files' names ("Scan").
    NSString* documentName() const { return document.get(); }
    void setDocumentName(const NSString* value);

    // Scans with the selected unit: one page from a flatbed, every page a feeder holds. Each page
    // arrives as didScanToURL:, then didCompleteScanWithError: ends the scan. A scan without an open
    // session, or while one runs, ends at once with an error.
    void requestScan();
private:
    void startScanJob(bool overview);
public:
    // Stops the running scan: the page being scanned is dropped and the scan ends with
    // ICReturnCancelled.
    void cancelScan();
    bool isScanning() const { return scanRunning; }
    // A preview of the selected unit's whole area at its overview resolution, kept by the unit;
    // cancelled with cancelScan. Ends in didCompleteOverviewScanWithError:.
    void requestOverviewScan();

    // File-based transfer (0) of TIFF files ("public.tiff") is what this layer does; other values are
    // internal errors.
    NSUInteger transferMode() const { return 0; }
    void setTransferMode(NSUInteger mode);
    NSString* documentUTI() const;
    void setDocumentUTI(const NSString* uti);

    // A device busy elsewhere is tried again every few seconds (3 unless set) after its open failed
    // with ICReturnDeviceIsBusy; once it is free the delegate hears scannerDeviceDidBecomeAvailable:.
    NSTimeInterval busyRetryInterval = 3;
    bool isWaitingForAvailability() const { return availabilityTimer != nullptr; }

    // For tests: sets a backend option of the open device by its SANE name ("read-delay" true,
    // "read-return-value" "SANE_STATUS_JAMMED"). Answers whether SANE took it; runs on the device
    // thread and waits for it.
    bool setBackendOption(const NSString* name, const NSString* value);

private:
    friend struct ICScannerAccess;
    struct Sane;
    std::shared_ptr<Sane> sane;
    std::vector<ICScannerFunctionalUnitType> unitTypes;
    std::vector<NSRef<ICScannerFunctionalUnit>> units;
    NSRef<ICScannerFunctionalUnit> selected;
    NSRef<NSURL> downloads;
    NSRef<NSString> document;
    bool scanRunning = false;
    NSRef<NSTimer> availabilityTimer;
    bool probing = false;
    void waitForAvailability();
    void stopWaitingForAvailability();
};
