// The scanner session.
#include "PelmCapture/ScannerController.h"

#include <algorithm>
#include <cmath>

#include "Cocoa/NSException.h"
#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSScreen.h"

// Runs a scanner session and keeps its settings in options that belong to the device. When the
// device becomes ready, setupScanner asks for the stored functional unit, and the selection
// callback applies the stored settings to that unit. A scan then passes from the start call
// through progress and page callbacks to completion, with the delegate told at each stage; a
// flatbed set for multiple pages starts a countdown to the next scan instead of ending. The flags
// scanCanceled and wasErrors are cleared when a scan starts and decide what the callbacks report.
// Setters write to the options even if no unit is selected, except for the resolution, which needs
// a unit.
NSString* const FunctionalUnitKey = NSStr("ScanMode").detach();
// The text is the name under which the value is stored, so a change to its spelling would leave
// settings saved earlier unread.
NSString* const ShouldScanMultiplePagesKey = NSStr("ShouldScanMutiplePages").detach();
NSString* const ScanningIntervalKey = NSStr("ScanningInterval").detach();
NSString* const UseDuplexScanningKey = NSStr("UseDuplexScanning").detach();
NSString* const ShouldAddBlankPagesKey = NSStr("ShouldAddBlankPages").detach();
NSString* const ColorModeKey = NSStr("ColorMode").detach();
NSString* const ScanResolutionKey = NSStr("ScanResolution").detach();
NSString* const ScanAreaSizeTypeKey = NSStr("ScanAreaSizeType").detach();
NSString* const MeasurmentUnitKey = NSStr("MeasurmentUnit").detach();
NSString* const ScanAreaKey = NSStr("ScanArea").detach();

NS_IMPLEMENT_CLASS(CScannerOptions, CDeviceOptions)
NS_IMPLEMENT_CLASS(CScannerControllerDelegate, CDeviceControllerDelegate)
NS_IMPLEMENT_CLASS(CScannerController, CDeviceController)

namespace {

// One shared string serves to add the observer, to remove it and to recognise its notifications.
const NSString* progressKeyPath()
{
    static NSString* const key = NSStr("scanProgressPercentDone").detach();
    return key;
}

}  // namespace

// --- the options ---

NSRef<NSDictionary> CScannerOptions::defaultOptions() const
{
    // numberOption falls back on this table. The scan area has no entry, so it reads as a zero
    // rectangle until one is stored.
    NSRef<NSMutableDictionary> defaults = NSMutableDictionary::dictionary();
    defaults->setObject(NSNumber::numberWithInteger(0), FunctionalUnitKey);
    defaults->setObject(NSNumber::numberWithBool(false), ShouldScanMultiplePagesKey);
    defaults->setObject(NSNumber::numberWithInteger(5), ScanningIntervalKey);
    defaults->setObject(NSNumber::numberWithBool(false), UseDuplexScanningKey);
    defaults->setObject(NSNumber::numberWithBool(true), ShouldAddBlankPagesKey);
    defaults->setObject(NSNumber::numberWithInteger(0), ColorModeKey);
    defaults->setObject(NSNumber::numberWithInteger(300), ScanResolutionKey);
    defaults->setObject(NSNumber::numberWithInteger(1), ScanAreaSizeTypeKey);
    defaults->setObject(NSNumber::numberWithInteger(1), MeasurmentUnitKey);
    return defaults;
}

bool CScannerOptions::keepsDefaultMark(const NSString* key) const
{
    return CDeviceOptions::keepsDefaultMark(key) || key->isEqualToString(ScanAreaKey);
}

NSRect CScannerOptions::rectForKey(const NSString* key) const
{
    // A missing rectangle is normal and gives zero quietly. Data of another type, or data that
    // does not unarchive to an NSValue, is logged and gives zero as well.
    NSObject* stored = objectForKey(key);
    if (!stored)
        return NSZeroRect;
    const NSData* data = dynamic_cast<const NSData*>(stored);
    NSRef<NSError> error;
    NSRef<NSObject> value = data ? NSKeyedUnarchiver::unarchivedObjectOfClasses({NSValue::staticClass()}, data, &error) : nullptr;
    const NSValue* rect = dynamic_cast<const NSValue*>(value.get());
    if (!rect) {
        NSLog("Error getting rect from options: %s", error ? error->localizedDescription()->UTF8String() : "not an archived rectangle");
        return NSZeroRect;
    }
    return rect->rectValue();
}

void CScannerOptions::setRect(NSRect rect, const NSString* key)
{
    // Archived as data, the form that rectForKey unpacks; the two have to change together.
    setObject(NSKeyedArchiver::archivedDataWithRootObject(NSValue::valueWithRect(rect)), key);
}

NSInteger CScannerOptions::numberOption(const NSString* key) const
{
    NSObject* stored = objectForKey(key);
    // A stored number wins. A missing value takes the default silently, a value of another type
    // takes it with a log line, and a key without a default gives 0.
    if (const NSNumber* number = dynamic_cast<const NSNumber*>(stored))
        return number->integerValue();
    NSRef<NSDictionary> defaults = defaultOptions();
    const NSNumber* fallback = dynamic_cast<const NSNumber*>(defaults->objectForKey(key));
    if (stored)
        NSLog("Damaged option %s of device ID = %s: its default is taken", key->UTF8String(),
              deviceID() ? deviceID()->UTF8String() : "");
    return fallback ? fallback->integerValue() : 0;
}

// --- the session ---

CScannerController::~CScannerController()
{
    // The timer's block and the progress observation both refer to this object, so both have to
    // end before it goes.
    stopDelayedScanning();
    stopObservingProgress();
}

CScannerControllerDelegate* CScannerController::scannerDelegate() const
{
    // Null when the delegate is of another class. Callers first ask delegateAnswers for a scanner
    // message and then use the result without a further test.
    return dynamic_cast<CScannerControllerDelegate*>(delegate());
}

ICScannerFunctionalUnit* CScannerController::unit() const
{
    ICScannerDevice* device = scanner();
    return device ? device->selectedFunctionalUnit() : nullptr;
}

// Reads the stored choice, which can differ from the unit selected on the device while a request
// is pending. A negative stored number counts as 0.
NSUInteger CScannerController::scannerFunctionalUnitType() const
{
    return scannerOptions ? NSUInteger(std::max<NSInteger>(0, scannerOptions->numberOption(FunctionalUnitKey))) : 0;
}

void CScannerController::setScannerFunctionalUnitType(NSUInteger type)
{
    ICScannerDevice* device = scanner();
    if (!device)
        return;
    ICScannerFunctionalUnit* selected = unit();
    // The unit is already selected, so no request is made and the settings are applied here. Until
    // the first selection callback has set deviceInitialized, this branch does nothing and leaves
    // the work to that callback.
    if (selected && selected->type() == type) {
        if (deviceInitialized) {
            setupFunctionalUnit();
            if (delegateAnswers("scanner:didSelectFunctionalUnit:"))
                scannerDelegate()->scannerDidSelectFunctionalUnit(device, selected);
        }
        return;
    }
    const auto& types = device->availableFunctionalUnitTypes();
    // A type the device lacks is replaced by its first available one, and the replacement is
    // stored: asking for 3 when only 0 is offered selects and stores 0. With an empty list the
    // requested type goes through unchanged.
    NSUInteger chosen = type;
    if (std::find(types.begin(), types.end(), type) == types.end() && !types.empty())
        chosen = types.front();
    device->requestSelectFunctionalUnit(chosen);
    if (scannerOptions)
        scannerOptions->setInteger(NSInteger(chosen), FunctionalUnitKey);
}

int CScannerController::scannerColorMode() const
{
    return scannerOptions ? int(scannerOptions->numberOption(ColorModeKey)) : 0;
}

void CScannerController::setScannerColorMode(int mode)
{
    // The mode indexes the table below, so the range has to hold before it is used. Mode 0 is
    // 8-bit RGB, 1 is 8-bit gray and 2 is 1-bit black and white.
    NSAssertText(mode >= 0 && mode <= 2, "Unsupported color mode");
    if (ICScannerFunctionalUnit* selected = unit()) {
        static const struct {
            NSUInteger depth;
            ICScannerPixelDataType type;
        } modes[] = {{8, ICScannerPixelDataTypeRGB}, {8, ICScannerPixelDataTypeGray}, {1, ICScannerPixelDataTypeBW}};
        selected->setBitDepth(modes[mode].depth);
        selected->setPixelDataType(modes[mode].type);
    }
    // Stored even without a unit; setupFunctionalUnit applies it once one is selected.
    if (scannerOptions)
        scannerOptions->setInteger(mode, ColorModeKey);
}

NSUInteger CScannerController::scannerScanResolution() const
{
    // Taken from the unit and not from the options, so it is 0 while no unit is selected.
    ICScannerFunctionalUnit* selected = unit();
    return selected ? selected->resolution() : 0;
}

void CScannerController::setScannerScanResolution(NSUInteger resolution)
{
    ICScannerFunctionalUnit* selected = unit();
    // Needs a selected unit that supports the value. Callers filter first: the menu lists
    // supported resolutions, and setupFunctionalUnit tests before it calls.
    NSAssertText(selected && selected->supportedResolutions()->containsIndex(resolution), "Trying to set unsupported resolution");
    selected->setResolution(resolution);
    if (scannerOptions)
        scannerOptions->setInteger(NSInteger(resolution), ScanResolutionKey);
}

NSRect CScannerController::scanArea() const
{
    return scannerOptions ? scannerOptions->rectForKey(ScanAreaKey) : NSZeroRect;
}

// The rectangle is in pixels at the unit's overview resolution; startScan converts it for the
// device.
void CScannerController::setScanArea(NSRect area)
{
    if (scannerOptions)
        scannerOptions->setRect(area, ScanAreaKey);
}

// Defines a getter and a setter that touch the options alone and send nothing to the device.
// Without options the getter gives 0 and the setter does nothing.
#define SCANNER_NUMBER_OPTION(Getter, Setter, Type, Key)          \
    Type CScannerController::Getter() const                       \
    {                                                             \
        return scannerOptions ? Type(scannerOptions->numberOption(Key)) : Type(); \
    }                                                             \
    void CScannerController::Setter(Type value)                   \
    {                                                             \
        if (scannerOptions)                                       \
            scannerOptions->setInteger(NSInteger(value), Key);    \
    }
SCANNER_NUMBER_OPTION(scanAreaSizeType, setScanAreaSizeType, NSInteger, ScanAreaSizeTypeKey)
SCANNER_NUMBER_OPTION(measurmentUnits, setMeasurmentUnits, NSInteger, MeasurmentUnitKey)
SCANNER_NUMBER_OPTION(scanningInterval, setScanningInterval, NSInteger, ScanningIntervalKey)
#undef SCANNER_NUMBER_OPTION

bool CScannerController::shouldScanMultiplePages() const
{
    return scannerOptions && scannerOptions->numberOption(ShouldScanMultiplePagesKey) != 0;
}

void CScannerController::setShouldScanMultiplePages(bool value)
{
    if (scannerOptions)
        scannerOptions->setBool(value, ShouldScanMultiplePagesKey);
}

bool CScannerController::useDuplexScanning() const
{
    return scannerOptions && scannerOptions->numberOption(UseDuplexScanningKey) != 0;
}

void CScannerController::setUseDuplexScanning(bool value)
{
    ICScannerFunctionalUnit* selected = unit();
    // A feeder that cannot scan both sides turns the value to false before it is stored. With
    // another unit, or none, the wish is stored as given and is applied when a feeder is selected.
    if (selected && selected->type() == ICScannerFunctionalUnitTypeDocumentFeeder) {
        if (selected->supportsDuplexScanning())
            selected->setDuplexScanningEnabled(value);
        else
            value = false;
    }
    if (scannerOptions)
        scannerOptions->setBool(value, UseDuplexScanningKey);
}

void CScannerController::resetSettings()
{
    if (scannerOptions)
        scannerOptions->resetToDefaults();
    // Sends the restored defaults to the device by selecting the stored unit again, which leads to
    // setupFunctionalUnit.
    setupScanner();
}

NSRef<NSObject> CScannerController::valueForKey(const NSString* key) const
{
    if (key->isEqualToString(NSStr("options")))
        return NSRef<NSObject>::retain(scannerOptions.get());
    if (key->isEqualToString(NSStr("shouldScanMultiplePages")))
        return NSNumber::numberWithBool(shouldScanMultiplePages());
    if (key->isEqualToString(NSStr("scanningInterval")))
        return NSNumber::numberWithInteger(scanningInterval());
    if (key->isEqualToString(NSStr("scannerFunctionalUnitType")))
        return NSNumber::numberWithInteger(NSInteger(scannerFunctionalUnitType()));
    if (key->isEqualToString(NSStr("scannerScanResolution")))
        return NSNumber::numberWithInteger(NSInteger(scannerScanResolution()));
    return CDeviceController::valueForKey(key);
}

void CScannerController::setValueForKey(NSObject* value, const NSString* key)
{
    auto* number = dynamic_cast<NSNumber*>(value);
    if (key->isEqualToString(NSStr("scannerFunctionalUnitType"))) {
        // Compared with the stored type, so that a binding which writes back the value it has just
        // read does not select the unit again.
        if (number && NSUInteger(number->integerValue()) != scannerFunctionalUnitType())
            setScannerFunctionalUnitType(NSUInteger(number->integerValue()));
        return;
    }
    if (key->isEqualToString(NSStr("scannerScanResolution"))) {
        // Zero and negative numbers are dropped here, before the setter's assertion could see
        // them.
        if (number && number->integerValue() > 0)
            setScannerScanResolution(NSUInteger(number->integerValue()));
        return;
    }
    CDeviceController::setValueForKey(value, key);
}

void CScannerController::setDevice(ICDevice* device)
{
    if (device == this->device())
        return;
    NSRef<NSString> key = NSStr("options");
    // The whole exchange lies between the two change calls, so observers of the options are told
    // once the new ones are in place.
    willChangeValueForKey(key);
    // Released here, the old device's options are written back before the new ones are read.
    if (scannerOptions) {
        scannerOptions->saveToDefaults();
        scannerOptions = nullptr;
    }
    CDeviceController::setDevice(device);
    if (device) {
        scannerOptions = NSMake<CScannerOptions>();
        // The options are tied to the device's identifier, so two scanners keep separate settings.
        // With a null device there are none, and the getters fall back to zero or false.
        scannerOptions->initWithDeviceID(device->UUIDString());
    }
    didChangeValueForKey(key);
}

void CScannerController::closeSession()
{
    // Written out before the session closes. The options object stays, and its values can still be
    // read afterwards.
    if (scannerOptions)
        scannerOptions->saveToDefaults();
    CDeviceController::closeSession();
}

void CScannerController::setupScanner()
{
    ICScannerDevice* device = scanner();
    if (!device)
        return;
    device->setTransferMode(0);
    device->setDocumentUTI(device->documentUTI());
    // Asks for the stored type. The rest of the setup follows in setupFunctionalUnit, either from
    // the selection callback or directly if that unit is already selected.
    setScannerFunctionalUnitType(scannerFunctionalUnitType());
}

void CScannerController::setupFunctionalUnit()
{
    ICScannerFunctionalUnit* selected = unit();
    if (!selected)
        return;
    selected->setMeasurementUnit(0);
    // Fixes the scale of the stored scan area: one inch is 150 of its pixels.
    selected->setOverviewResolution(150);
    const int mode = scannerColorMode();
    // A stored mode outside 0 to 2 becomes 0, since the setter would fail its assertion on it.
    setScannerColorMode(mode >= 0 && mode <= 2 ? mode : 0);
    // A stored resolution the unit lacks: the nearest it has, stored.
    const NSInteger stored = scannerOptions ? scannerOptions->numberOption(ScanResolutionKey) : 300;
    selected->setResolution(NSUInteger(std::max<NSInteger>(1, stored)));
    // Reads back what the unit made of the request and stores that, provided it is a supported
    // value, as the setter requires.
    if (selected->supportedResolutions()->containsIndex(selected->resolution()))
        setScannerScanResolution(selected->resolution());
    if (selected->type() == ICScannerFunctionalUnitTypeFlatbed) {
        // Nothing is changed here; the pair of calls makes bound controls read both values again.
        for (const char* key : {"shouldScanMultiplePages", "scanningInterval"}) {
            NSRef<NSString> name = NSStr(key);
            willChangeValueForKey(name);
            didChangeValueForKey(name);
        }
    } else if (selected->type() == ICScannerFunctionalUnitTypeDocumentFeeder) {
        // Sends the stored wish to the feeder now that it is selected, and corrects it if the
        // feeder has no duplex support.
        setUseDuplexScanning(useDuplexScanning());
    }
}

void CScannerController::startOverviewScan()
{
    NSParameterAssertText(device() != nullptr, "self.device");
    // The delegate hears of the overview before the request, so its display is ready when the
    // first callback arrives.
    if (delegateAnswers("scannerWillBeginOverviewScan:"))
        scannerDelegate()->scannerWillBeginOverviewScan(scanner());
    scanCanceled = false;
    wasErrors = false;
    scanner()->requestOverviewScan();
}

void CScannerController::stopOverviewScan()
{
    // Set before the cancel request, because the completion handler uses it to tell a requested
    // stop from an error.
    scanCanceled = true;
    ICScannerFunctionalUnit* selected = unit();
    // A running scan reports its end through the completion callback. If none is running, no
    // callback will follow, so the delegate is told here.
    if (selected && selected->overviewScanInProgress())
        scanner()->cancelScan();
    else if (delegateAnswers("scannerDidEndOverviewScan:canceled:"))
        scannerDelegate()->scannerDidEndOverviewScanCanceled(scanner(), true);
}

void CScannerController::startScan()
{
    NSParameterAssertText(device() != nullptr, "self.device");
    ICScannerDevice* device = scanner();
    if (delegateAnswers("scannerWillBeginScan:"))
        scannerDelegate()->scannerWillBeginScan(device);
    scanCanceled = false;
    wasErrors = false;
    currentPageNumber = 0;
    ICScannerFunctionalUnit* selected = unit();
    if (selected && selected->type() == ICScannerFunctionalUnitTypeFlatbed) {
        const NSRect area = scanArea();
        const double dpi = double(selected->overviewResolution());
        // Turns overview pixels into inches: a width of 1275 at 150 dpi becomes 8.5.
        selected->setScanArea(NSMakeRect(area.origin.x / dpi, area.origin.y / dpi, area.size.width / dpi, area.size.height / dpi));
    } else if (selected && selected->type() == ICScannerFunctionalUnitTypeDocumentFeeder) {
        selected->setDocumentType(paperDocumentType);
    }
    // Drops an observation left from an earlier scan, so that one unit at most is observed.
    stopObservingProgress();
    if (selected) {
        // The unit is retained, so the observer is later removed from the same unit even if
        // another one has been selected meanwhile.
        observedUnit = NSRef<ICScannerFunctionalUnit>::retain(selected);
        selected->addObserver(this, progressKeyPath(), NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial, nullptr);
    }
    NSLog("set device url to %s", downloadsURL() ? downloadsURL()->path()->UTF8String() : "(null)");
    // Has to be set before the request, since the page files go there.
    device->setDownloadsDirectory(downloadsURL());
    device->requestScan();
}

void CScannerController::stopObservingProgress()
{
    if (!observedUnit)
        return;
    try {
        // Removing an observer that is no longer registered raises an exception; it is ignored,
        // and the unit is let go in either case.
        observedUnit->removeObserver(this, progressKeyPath());
    } catch (const NSException&) {
    }
    observedUnit = nullptr;
}

void CScannerController::observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary*, void*)
{
    ICScannerFunctionalUnit* selected = dynamic_cast<ICScannerFunctionalUnit*>(object);
    if (!selected || !keyPath->isEqualToString(progressKeyPath()))
        return;
    if (delegateAnswers("scanner:didReportProgress:"))
        scannerDelegate()->scannerDidReportProgress(scanner(), float(selected->scanProgressPercentDone()));
}

void CScannerController::stopScan()
{
    // Marks the end as wanted, as in stopOverviewScan. Between two pages no scan is in progress,
    // so the delegate is told here and the countdown is stopped below.
    scanCanceled = true;
    ICScannerFunctionalUnit* selected = unit();
    if (selected && selected->scanInProgress())
        scanner()->cancelScan();
    else if (delegateAnswers("scannerDidEndScan:canceled:"))
        scannerDelegate()->scannerDidEndScanCanceled(scanner(), true);
    stopDelayedScanning();
}

void CScannerController::sheduleScanning()
{
    // One countdown at a time: a second call while the timer exists changes nothing.
    if (delayedScanningTimer)
        return;
    secondsPassed = 0;
    // An interval below 1 s would never reach the next page.
    countdownInterval = std::max<NSInteger>(1, scanningInterval());
    delayedScanningTimer = NSTimer::timerWithTimeInterval(1.0, true, [this](NSTimer*) { handleScanningTimer(); });
    // The first tick is due at once and not after a second; handleScanningTimer counts
    // accordingly.
    delayedScanningTimer->setFireDate(NSDate::date());
    // In the common modes the countdown goes on while a menu is open or a control is tracked.
    NSRunLoop::currentRunLoop()->addTimer(delayedScanningTimer, NSRunLoopCommonModes);
    if (delegateAnswers("scannerWillContinueScan:afterDelay:"))
        scannerDelegate()->scannerWillContinueScanAfterDelay(scanner(), NSUInteger(countdownInterval));
}

void CScannerController::handleScanningTimer()
{
    // With an interval of 5 the delegate has already heard 5. The ticks at 0, 1, 2 and 3 seconds
    // report 4, 3, 2 and 1, and the tick at 4 seconds starts the scan. With an interval of 1 the
    // first tick starts it.
    if (secondsPassed >= double(countdownInterval - 1)) {
        // The timer has to be gone before the scan starts, or sheduleScanning would refuse the
        // countdown after that page.
        stopDelayedScanning();
        startScan();
        return;
    }
    secondsPassed += 1.0;
    if (delegateAnswers("scannerWillContinueScan:afterDelay:"))
        scannerDelegate()->scannerWillContinueScanAfterDelay(scanner(), NSUInteger(double(countdownInterval) - secondsPassed));
}

void CScannerController::stopDelayedScanning()
{
    // The run loop holds the timer too, so letting go of it here would not stop it without
    // invalidate.
    if (delayedScanningTimer)
        delayedScanningTimer->invalidate();
    delayedScanningTimer = nullptr;
}

void CScannerController::deviceDidBecomeReady(ICDevice* device)
{
    // The unit is requested before the base class handles the event, so the selection may be
    // reported before or after readiness.
    setupScanner();
    CDeviceController::deviceDidBecomeReady(device);
}

void CScannerController::deviceDidReceiveButtonPress(ICDevice*, NSString*)
{
    startScan();
}

void CScannerController::deviceDidEncounterError(ICDevice* device, NSError* error)
{
    // Pages that arrive after this are not passed on, until the next start clears the flag.
    wasErrors = true;
    CDeviceController::deviceDidEncounterError(device, error);
}

void CScannerController::reportError(NSError* error)
{
    if (delegateAnswers("device:didEncounterError:"))
        delegate()->deviceDidEncounterError(scanner(), error);
}

void CScannerController::scannerDeviceDidBecomeAvailable(ICScannerDevice*)
{
    openSession();
}

void CScannerController::scannerDeviceDidSelectFunctionalUnitError(ICScannerDevice* device, ICScannerFunctionalUnit* selected,
                                                                   NSError* error)
{
    if (!selected)
        return;
    // Set even when the selection failed. From now on, choosing the unit that is already selected
    // applies its settings directly.
    deviceInitialized = true;
    if (error) {
        reportError(error);
        return;
    }
    setupFunctionalUnit();
    if (delegateAnswers("scanner:didSelectFunctionalUnit:"))
        scannerDelegate()->scannerDidSelectFunctionalUnit(device, selected);
}

void CScannerController::scannerDeviceDidCompleteOverviewScanWithError(ICScannerDevice* device, NSError* error)
{
    // A cancel code counts as an error unless the stop was asked for here.
    if (error && !(error->code() == ICReturnCancelled && scanCanceled))
        reportError(error);
    if (delegateAnswers("scannerDidEndOverviewScan:canceled:"))
        scannerDelegate()->scannerDidEndOverviewScanCanceled(device, scanCanceled);
}

void CScannerController::scannerDeviceDidScanToURL(ICScannerDevice* device, NSURL* url)
{
    NSLog("ICScannerDeviceDelegate scannerDevice:%s didScanToURL:%s", device->name()->UTF8String(), url->path()->UTF8String());
    // After an error the file is logged but neither counted nor handed to the delegate.
    if (wasErrors)
        return;
    currentPageNumber++;
    if (delegateAnswers("scanner:didScanPageNumber:toURL:"))
        scannerDelegate()->scannerDidScanPageNumberToURL(device, NSUInteger(currentPageNumber), url);
}

void CScannerController::scannerDeviceDidCompleteScanWithError(ICScannerDevice* device, NSError* error)
{
    NSLog("ICScannerDeviceDelegate scannerDevice:%s didCompleteScanWithError:%s", device->name()->UTF8String(),
          error ? error->localizedDescription()->UTF8String() : "(null)");
    stopObservingProgress();
    const bool failed = error && !(error->code() == ICReturnCancelled && scanCanceled);
    if (failed) {
        wasErrors = true;
        reportError(error);
    }
    // A device error ends a run of pages as well.
    ICScannerFunctionalUnit* selected = unit();
    // The run goes on only on a flatbed, with multiple pages wanted and neither a stop nor an
    // error. The delegate then gets the countdown in place of the end message, which comes when
    // the run finishes or is stopped.
    if (!scanCanceled && !failed && shouldScanMultiplePages() && selected &&
        selected->type() == ICScannerFunctionalUnitTypeFlatbed) {
        sheduleScanning();
        return;
    }
    if (delegateAnswers("scannerDidEndScan:canceled:"))
        scannerDelegate()->scannerDidEndScanCanceled(device, scanCanceled);
}
