// The scanner pane: the overview image with the scan area, the menus for the functional unit, colour
// mode, resolution, size type and unit, the overview and reset buttons; the scanner session's events
// become overlay messages, placeholder pictures and the capture window's messages.
#pragma once

#include <string>
#include <vector>

#include "Cocoa/NSControl.h"
#include "Cocoa/NSTabView.h"
#include "PelmCapture/DeviceViewController.h"
#include "PelmCapture/ImageTransformer.h"
#include "PelmCapture/ImageView.h"
#include "PelmCapture/ScannerController.h"

class PELMCAPTURE_API CScannerViewController : public CDeviceViewController {
    NS_DECLARE_CLASS(CScannerViewController)

    enum TPlaceholderMode : int { PM_Feeder = 0, PM_Empty = 1, PM_Busy = 2 };

    CScannerViewController() = default;
    ~CScannerViewController() override;

    CScannerController* deviceController() const
    {
        return static_cast<CScannerController*>(CDeviceViewController::deviceController());
    }

    void vqviewWillLoad() override;
    void vqviewDidLoad() override;

    // --- placeholder and overlay ---
    CPlaceholderView* placeholderView();
    void showPlaceholderForMode(int mode, const NSString* message);
    void hidePlaceholder();
    NSView* viewForOverlay() override;

    // --- device ---
    void closeDevice() override;
    void deviceWillBecomeReady(ICDevice* device);
    void deviceDidBecomeReady(ICDevice* device);
    void deviceDidEncounterError(ICDevice* device, NSError* error);
    void deviceDidCloseSession(ICDevice* device) override;

    // --- the session's events ---
    void scannerDidSelectFunctionalUnit(ICScannerDevice* scanner, ICScannerFunctionalUnit* unit);
    void scannerWillBeginOverviewScan(ICScannerDevice* scanner);
    void scannerDidEndOverviewScanCanceled(ICScannerDevice* scanner, bool canceled);
    void scannerWillBeginScan(ICScannerDevice* scanner);
    void scannerDidReportProgress(ICScannerDevice* scanner, float progress);
    void scannerDidScanPageNumberToURL(ICScannerDevice* scanner, NSUInteger page, NSURL* url);
    void scannerWillContinueScanAfterDelay(ICScannerDevice* scanner, NSUInteger seconds);
    void scannerDidEndScanCanceled(ICScannerDevice* scanner, bool canceled);

    // --- menus ---
    void fillFunctionalUnits();
    void fillColorModes();
    void fillScanResolutions();
    void fillScanAreaSizeTypes();
    void fillMeasurmentUnits();

    // --- settings (observable under their names) ---
    NSRect scanArea() const;
    void setScanArea(NSRect area) { setScanArea(area, true); }
    void setScanArea(NSRect area, bool updateSizeType);
    double scanAreaWidth() const { return scanArea().size.width; }
    void setScanAreaWidth(double value);
    double scanAreaHeight() const { return scanArea().size.height; }
    void setScanAreaHeight(double value);
    // The proposed number snapped to 150 .. the bed's pixels; always valid.
    bool validateScanAreaWidth(NSRef<NSObject>* value, NSRef<NSString>* error) const;
    bool validateScanAreaHeight(NSRef<NSObject>* value, NSRef<NSString>* error) const;
    NSInteger scanAreaSizeType() const;
    void setScanAreaSizeType(NSInteger type);
    int colorMode() const;
    void setColorMode(int mode);
    NSInteger measurmentUnit() const;
    void setMeasurmentUnit(NSInteger unit);
    bool scannerOptionsEnabled() const { return optionsEnabled; }
    void setScannerOptionsEnabled(bool value);
    bool canChangeScanAreaSize() const { return sizeChangeable; }
    void setCanChangeScanAreaSize(bool value);

    NSRef<NSObject> valueForKey(const NSString* key) const override;
    void setValueForKey(NSObject* value, const NSString* key) override;

    // --- actions ---
    void startOverviewScan(NSObject* sender);
    void stopOverviewScan(NSObject* sender);
    void startScan(NSObject* sender);
    void stopScan(NSObject* sender);
    void resetSettings(NSObject* sender);
    // A choice in one of the settings menus: the chosen item's tag goes to the setting the menu's
    // "selectedTag" is bound to, as a binding takes a user's choice.
    void chooseSetting(NSObject* sender);

    // --- support ---
    static NSRef<NSNumber> validateNumber(NSNumber* number, float minValue, float maxValue);
    void preparePageSizeTypes();
    static NSUInteger documentTypeFromName(const NSString* name);
    const std::vector<std::string>& paperSizeTypeNames() const { return paperNames; }
    NSDictionary* paperSizeEntry(NSInteger sizeType) const;
    int previewColorFilter() const { return imageTransformer->colorFilter(); }

    // The interface's parts (made by the pane's interface builder).
    NSPopUpButton* functionalUnitPopUpButton = nullptr;
    NSPopUpButton* colorModePopUpButton = nullptr;
    NSPopUpButton* scanResolutionPopUpButton = nullptr;
    NSPopUpButton* scanAreaPopUpButton = nullptr;
    NSPopUpButton* measurmentUnitPopUpButton = nullptr;
    NSTabView* functionalUnitOptionsTabView = nullptr;
    NSButton* resetToDefaultsButton = nullptr;
    NSButton* overviewButton = nullptr;
    CImageView* imageView() const { return image.get(); }
    void setImageView(CImageView* view) { image = NSRef<CImageView>::retain(view); }
    CPixelsToMeasurmentUnitsTransformer* measurmentUnitsTransformer() const { return converter.get(); }
    bool isWaitingForScanner() const { return watingScannerBecomeAvailable; }

    // The actions of the interface's controls, by name.
    bool answersSelector(SEL selector) const override;

protected:
    NSRef<CDeviceControllerDelegate> makeSessionDelegate() override;
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override;

private:
    template <class Message>
    void tell(SEL selector, Message message);
    void showOverview();
    void announce(const char* key);
    bool isImageViewShown() const;
    ICScannerFunctionalUnit* selectedUnit() const;
    bool validateSide(NSRef<NSObject>* value, bool width) const;

    NSRef<CPixelsToMeasurmentUnitsTransformer> converter;
    NSRef<CCGImageToNSImageTransformer> imageTransformer = NSMake<CCGImageToNSImageTransformer>();
    // The selected unit's last overview, unfiltered ("overviewImage", which the image view binds).
    NSRef<NSImage> overview;
    NSRef<NSMutableDictionary> paperSizeTypes;
    std::vector<std::string> paperNames;
    bool watingScannerBecomeAvailable = false;
    // An overview runs: the window stays busy (no import) until it ends, even once the device is ready.
    bool overviewRunning = false;
    bool readyWhenOverviewEnds = false;
    NSRef<CPlaceholderView> placeholder;
    bool optionsEnabled = false;
    bool sizeChangeable = true;
    NSRef<CImageView> image;
};
