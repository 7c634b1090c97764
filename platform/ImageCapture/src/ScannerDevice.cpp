// Scanners over SANE. The object lives on the main thread; its SANE handle belongs to the device
// thread, where every SANE call of the device runs (sane_cancel excepted, which stops a read from the
// main thread). Results come back as blocks on the main run loop, in the order the device thread
// produced them.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSRunLoop.h"
#include "PObj/Base.h"
#include "DeviceThread.h"
#include "ImageCapture/ICScannerDevice.h"
#include "SaneOptions.h"
#include "TiffPageWriter.h"

NS_IMPLEMENT_CLASS(ICScannerFunctionalUnit, NSObject)
NS_IMPLEMENT_CLASS(ICScannerDeviceDelegate, ICDeviceDelegate)
NS_IMPLEMENT_CLASS(ICScannerDevice, ICDevice)

using namespace ImageCaptureImpl;

// Shared through a shared_ptr by the scanner and the jobs it posts, so that a job can still close
// the handle after the scanner object is gone. The handle tells the device thread whether the
// device is open; the scanner's openSession is the main thread's view and follows later.
struct ICScannerDevice::Sane {
    std::string name;
    SANE_Handle handle = nullptr;  // device thread only
    // Raised on the main thread by cancelScan and read by the scan job before each page and after
    // each read. It is lowered before the next scan job is queued.
    std::atomic<bool> cancelRequested{false};
    std::mutex readMutex;
    // Cleared before the scan job ends, so that a closing job queued after it does not free a
    // handle that cancelScan could still use.
    SANE_Handle reading = nullptr;  // guarded by readMutex: the handle a cancel may reach
    std::map<std::string, bool> buttons;  // device thread only: the last state of each button
    NSRef<NSTimer> buttonTimer;           // main thread only: polls the buttons while idle
};

namespace {

constexpr double mmPerInch = 25.4;
// Offered only where the device gives a range: 75 to 1200 yields the entries from 75 up to 1200,
// and 50 and 72 are left out.
const NSUInteger standardResolutions[] = {50, 72, 75, 100, 150, 200, 240, 300, 400, 600, 800, 1200, 2400, 4800};

// What one unit can do, gathered on the device thread and carried to the main thread by value. It
// holds no pointer into SANE, whose descriptors can change with the next option set.
struct UnitInfo {
    ICScannerFunctionalUnitType type = ICScannerFunctionalUnitTypeFlatbed;
    std::string source;
    std::string duplexSource;
    std::vector<NSUInteger> resolutions;
    std::vector<NSUInteger> depths;
    bool colour = false;
    double widthInches = 0, heightInches = 0;
};

// The settings as they stood when the scan was asked for. The job reads them from here and not
// from the unit, so a change made during a scan affects only the next one.
struct ScanRequest {
    std::string source;
    bool feeder = false;
    NSUInteger dpi = 0;
    NSUInteger depth = 8;
    ICScannerPixelDataType pixelType = ICScannerPixelDataTypeRGB;
    NSRect areaInches{{0, 0}, {0, 0}};
    std::string folder;
    std::string base;
    bool overview = false;
};

std::string lower(std::string text)
{
    // The cast is needed for bytes above 0x7F, as in UTF-8 text: std::tolower is undefined for a
    // negative char other than EOF.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

ICScannerFunctionalUnitType unitTypeOfSource(const std::string& source)
{
    // The order decides names that fit several groups: "Negative Film" is a negative because that
    // test comes before "film", and a duplex source counts as a feeder whatever else it is called.
    // A name that fits none is a flatbed.
    const std::string s = lower(source);
    if (contains(s, "adf") || contains(s, "feeder") || contains(s, "duplex"))
        return ICScannerFunctionalUnitTypeDocumentFeeder;
    if (contains(s, "negative"))
        return ICScannerFunctionalUnitTypeNegativeTransparency;
    if (contains(s, "transparen") || contains(s, "positive") || contains(s, "film") || contains(s, "slide"))
        return ICScannerFunctionalUnitTypePositiveTransparency;
    return ICScannerFunctionalUnitTypeFlatbed;
}

// The colour modes of the device: which of colour, grey and line art its "mode" option offers.
struct Modes {
    std::string colour, grey, lineart;
};

Modes modesOf(SANE_Handle handle)
{
    Modes modes;
    // The first match of each kind is kept in the device's own spelling, because SetString accepts
    // only a listed string. Without a "mode" list all three stay empty, which the callers read as
    // "not offered".
    for (const std::string& m : OptionStrings(handle, FindOption(handle, "mode"))) {
        const std::string s = lower(m);
        if (modes.colour.empty() && (contains(s, "color") || contains(s, "colour")))
            modes.colour = m;
        else if (modes.grey.empty() && (contains(s, "gray") || contains(s, "grey")))
            modes.grey = m;
        else if (modes.lineart.empty() && (contains(s, "lineart") || contains(s, "binary") || contains(s, "black")))
            modes.lineart = m;
    }
    return modes;
}

bool offersDepth(SANE_Handle handle, double depth)
{
    // Only a word list counts. A device that gives its depth as a range, or has no such option,
    // answers false.
    const std::vector<double> words = OptionWords(handle, FindOption(handle, "depth"));
    return std::find(words.begin(), words.end(), depth) != words.end();
}

UnitInfo describeCurrentSource(SANE_Handle handle)
{
    // Reads what the handle offers at this moment. Resolutions, modes and sizes may differ from
    // source to source, so describeUnits sets the source before it calls this.
    UnitInfo info;
    const int resolution = FindOption(handle, "resolution");
    double min = 0, max = 0;
    if (OptionRange(handle, resolution, min, max)) {
        for (NSUInteger r : standardResolutions)
            if (r >= min && r <= max)
                info.resolutions.push_back(r);
    } else {
        // Values below 1 are dropped before the conversion to an unsigned number, and fractions
        // are cut. A missing resolution option gives an empty list here, and so an empty
        // resolution set.
        for (double w : OptionWords(handle, resolution))
            if (w >= 1)
                info.resolutions.push_back(NSUInteger(w));
        std::sort(info.resolutions.begin(), info.resolutions.end());
    }
    const Modes modes = modesOf(handle);
    info.colour = !modes.colour.empty();
    // 1 goes in before 8, because opened() starts a unit with the last entry. A device with
    // neither a mode list nor a listed depth of 1 ends up with {8}, so the list is not left empty.
    if (!modes.lineart.empty() || offersDepth(handle, 1))
        info.depths.push_back(1);
    if (info.colour || !modes.grey.empty() || modes.lineart.empty())
        info.depths.push_back(8);
    double wMin = 0, wMax = 0, hMin = 0, hMax = 0;
    if (OptionRange(handle, FindOption(handle, "br-x"), wMin, wMax) &&
        OptionRange(handle, FindOption(handle, "br-y"), hMin, hMax)) {
        // The upper ends of the two ranges are taken as millimetres: 215.9 gives 8.5 inches.
        // Unless both ranges can be read the size stays 0 by 0.
        info.widthInches = wMax / mmPerInch;
        info.heightInches = hMax / mmPerInch;
    }
    return info;
}

std::vector<UnitInfo> describeUnits(SANE_Handle handle)
{
    std::vector<UnitInfo> units;
    const std::vector<std::string> sources = OptionStrings(handle, FindOption(handle, "source"));
    // Without a source list there is one unit, a flatbed with an empty source name; applyRequest
    // skips setting the source for an empty name.
    if (sources.empty()) {
        units.push_back(describeCurrentSource(handle));
        return units;
    }
    for (const std::string& source : sources) {
        const ICScannerFunctionalUnitType type = unitTypeOfSource(source);
        const bool duplex = contains(lower(source), "duplex");
        // At most one unit is made for each type. requestSelectFunctionalUnit relies on this,
        // since it looks a unit up by its type alone.
        auto known = std::find_if(units.begin(), units.end(), [&](const UnitInfo& u) { return u.type == type; });
        if (known != units.end()) {
            // A second source of one kind: a feeder's duplex source makes the feeder a duplex one.
            if (duplex && known->duplexSource.empty())
                known->duplexSource = source;
            continue;
        }
        // A source that the device refuses gets no unit: the options read next would be those of
        // the source set before it.
        if (!SetString(handle, "source", source))
            continue;
        UnitInfo info = describeCurrentSource(handle);
        info.type = type;
        (duplex ? info.duplexSource : info.source) = source;
        // The plain source is filled in as well, so that the scan has a name to set even when the
        // duplex source is the first of its kind.
        if (duplex)
            info.source = source;
        units.push_back(info);
    }
    // Trying the sources has changed the device's setting, so the first listed one is put back.
    SetString(handle, "source", sources.front());
    return units;
}

NSRef<NSIndexSet> indexSetOf(const std::vector<NSUInteger>& values)
{
    NSRef<NSMutableIndexSet> set = NSMake<NSMutableIndexSet>();
    for (NSUInteger v : values)
        set->addIndex(v);
    return set;
}

NSUInteger nearestIn(const NSIndexSet* set, NSUInteger value)
{
    // With nothing to choose from, the value passes unchanged.
    if (!set || set->count() == 0)
        return value;
    const NSUInteger above = set->indexGreaterThanOrEqualToIndex(value);
    // Nothing lies below 0, so the lookup is skipped for it. The two NSNotFound tests that follow
    // keep the subtraction at the end to real neighbours.
    const NSUInteger below = value == 0 ? NSNotFound : set->indexLessThanIndex(value);
    if (above == NSNotFound)
        return below;
    if (below == NSNotFound)
        return above;
    // A tie goes to the lower value: 250 in {200, 300} gives 200, while 260 gives 300.
    return value - below <= above - value ? below : above;
}

// Sets what the scan needs; the source must be taken, the rest is taken as near as the device allows.
bool applyRequest(SANE_Handle handle, const ScanRequest& r)
{
    // The source comes first and the mode second, because the limits of the later options, and
    // whether they are active at all, can depend on both.
    if (!r.source.empty() && !SetString(handle, "source", r.source))
        return false;
    const Modes modes = modesOf(handle);
    // Colour asked of a device without a colour mode falls through to the branches below: line art
    // when the depth is 1, otherwise grey.
    if (r.pixelType == ICScannerPixelDataTypeRGB && !modes.colour.empty()) {
        SetString(handle, "mode", modes.colour);
        SetNumber(handle, "depth", 8);
    } else if (r.pixelType == ICScannerPixelDataTypeBW || r.depth == 1) {
        if (!modes.lineart.empty()) {
            SetString(handle, "mode", modes.lineart);
        } else {
            // Without a line art mode, grey at one bit stands in for it.
            SetString(handle, "mode", modes.grey);
            SetNumber(handle, "depth", 1);
        }
    } else {
        SetString(handle, "mode", modes.grey);
        SetNumber(handle, "depth", 8);
    }
    SetNumber(handle, "resolution", double(r.dpi));
    // The area is in inches and is passed on in millimetres: an origin of 1 and a width of 4 set
    // br-x to 127. An empty area leaves the device's own setting as it is.
    if (r.areaInches.size.width > 0 && r.areaInches.size.height > 0) {
        // Bottom-right first, so that the top-left never has to pass it.
        SetNumber(handle, "br-x", (r.areaInches.origin.x + r.areaInches.size.width) * mmPerInch);
        SetNumber(handle, "br-y", (r.areaInches.origin.y + r.areaInches.size.height) * mmPerInch);
        SetNumber(handle, "tl-x", r.areaInches.origin.x * mmPerInch);
        SetNumber(handle, "tl-y", r.areaInches.origin.y * mmPerInch);
    }
    return true;
}

const NSString* progressKey()
{
    static NSString* const key = NSStr("scanProgressPercentDone").detach();
    return key;
}

}  // namespace

// The device thread's side of one device.
// The device's buttons are its read-only switches (detected by software, never set by it). Answers
// the ones pressed since the last look; the first look only learns their state.
std::vector<std::string> PressedButtons(SANE_Handle handle, std::map<std::string, bool>& last)
{
    std::vector<std::string> pressed;
    SANE_Int count = 0;
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return pressed;
    for (SANE_Int i = 1; i < count; i++) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        if (!d || !d->name || d->type != SANE_TYPE_BOOL || !(d->cap & SANE_CAP_SOFT_DETECT) ||
            (d->cap & (SANE_CAP_SOFT_SELECT | SANE_CAP_INACTIVE)))
            continue;
        SANE_Bool value = SANE_FALSE;
        if (sane_control_option(handle, i, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD)
            continue;
        const auto known = last.find(d->name);
        // Only the change from up to down counts. A button held through three looks is reported
        // once, and one that was already down at the first look is reported only after it has been
        // seen up again.
        if (known != last.end() && !known->second && value)
            pressed.push_back(d->name);
        last[d->name] = value != SANE_FALSE;
    }
    return pressed;
}

struct ICScannerAccess {
    // Every second while the session is open and no scan runs, the buttons are looked at on the
    // device thread; a press reaches the delegate as "device:didReceiveButtonPress:".
    static void startButtonPolling(ICScannerDevice* scanner)
    {
        std::shared_ptr<ICScannerDevice::Sane> device = scanner->sane;
        if (device->buttonTimer)
            return;
        // The block keeps the scanner as a bare pointer, so the timer does not hold it alive; the
        // destructor must therefore stop the timer. Each tick takes a reference of its own, which
        // lasts until its job and its delivery are done.
        device->buttonTimer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [scanner, device](NSTimer*) {
            if (!scanner->hasOpenSession() || scanner->isScanning())
                return;
            NSRef<ICScannerDevice> self = NSRef<ICScannerDevice>::retain(scanner);
            PostDeviceJob([self, device] {
                // The session may have been closed by a job queued between the tick and this one.
                if (!device->handle)
                    return;
                const std::vector<std::string> pressed = PressedButtons(device->handle, device->buttons);
                if (pressed.empty())
                    return;
                // The delegate is asked for again at every name, because the handler of one press
                // may replace or remove it.
                DeliverToMain([self, pressed] {
                    for (const std::string& name : pressed)
                        if (ICDeviceDelegate* d = self->delegate())
                            d->deviceDidReceiveButtonPress(self, NSStr(name.c_str()));
                });
            });
        });
    }
    static void stopButtonPolling(ICScannerDevice::Sane& device)
    {
        // The timer's block holds the Sane object, which in turn holds the timer. Invalidating and
        // clearing it here breaks that ring.
        if (device.buttonTimer)
            device.buttonTimer->invalidate();
        device.buttonTimer = nullptr;
    }

    static void setProgress(ICScannerFunctionalUnit* unit, double percent)
    {
        // An unchanged value returns before the notifications, so observers hear only of real
        // changes. The write has to stay between the "will" and the "did" call for observers to
        // see both values.
        if (unit->progress == percent)
            return;
        unit->willChangeValueForKey(progressKey());
        unit->progress = percent;
        unit->didChangeValueForKey(progressKey());
    }

    static void opened(ICScannerDevice* device, const std::vector<UnitInfo>& infos)
    {
        // Opening again builds new unit objects, so settings made on the earlier ones are not
        // carried over.
        device->units.clear();
        device->unitTypes.clear();
        for (const UnitInfo& info : infos) {
            NSRef<ICScannerFunctionalUnit> unit = NSMake<ICScannerFunctionalUnit>();
            unit->unitType = info.type;
            unit->source = NSStr(info.source);
            unit->duplex = !info.duplexSource.empty();
            unit->resolutions = indexSetOf(info.resolutions);
            unit->bitDepths = indexSetOf(info.depths);
            // Starts at 300 or the nearest offered value; from {200, 400} the tie gives 200.
            unit->scanResolution = nearestIn(unit->resolutions, 300);
            // The last depth is the deepest: {1, 8} starts at 8. The pixel type below follows from
            // it, so a unit without colour starts in black and white only when 1 is all it has.
            unit->depth = info.depths.empty() ? 8 : info.depths.back();
            unit->pixelType = info.colour ? ICScannerPixelDataTypeRGB
                                          : unit->depth == 1 ? ICScannerPixelDataTypeBW : ICScannerPixelDataTypeGray;
            unit->physical = NSMakeSize(info.widthInches, info.heightInches);
            unit->area = NSMakeRect(0, 0, info.widthInches, info.heightInches);
            device->units.push_back(unit);
            device->unitTypes.push_back(info.type);
        }
        // The destructor reads this to decide whether a closing job is needed.
        device->openSession = true;
    }

    // Runs a whole scan on the device thread, one page after another. Failures are collected in
    // "error" instead of returning early, so every way out passes through the same ending: the
    // handle is withdrawn from cancelScan, SANE's scan is ended and one completion block is
    // posted.
    static void scanJob(NSRef<ICScannerDevice> device, std::shared_ptr<ICScannerDevice::Sane> sane,
                        NSRef<ICScannerFunctionalUnit> unit, ScanRequest request)
    {
        SANE_Handle handle = sane->handle;
        NSRef<NSError> error;
        if (!handle)
            error = ErrorWithCode(ICReturnInvalidState, "The device is not open.");
        else if (!applyRequest(handle, request))
            error = ErrorWithCode(ICReturnDeviceFailed, "The device does not offer the chosen source.");
        {
            // cancelScan raises its flag before it takes this lock. A cancel that comes before
            // this point is caught by the test at the top of the loop; one that comes after it
            // finds the handle.
            std::lock_guard<std::mutex> lock(sane->readMutex);
            sane->reading = error ? nullptr : handle;
        }
        StopSignalHandlers signalHandlers;
        // A flatbed leaves after one page. A feeder goes on until sane_start reports that no
        // documents are left, which is an error only when it happens before the first page.
        for (int pages = 0; !error;) {
            if (sane->cancelRequested) {
                error = ErrorOfSaneStatus(SANE_STATUS_CANCELLED);
                break;
            }
            const SANE_Status started = sane_start(handle);
            signalHandlers.restore();
            if (started == SANE_STATUS_NO_DOCS && request.feeder && pages > 0)
                break;  // the feeder is empty: every page was scanned
            if (started != SANE_STATUS_GOOD) {
                // A start broken off by a cancel may return some other status, so the flag decides
                // which error is reported.
                error = ErrorOfSaneStatus(sane->cancelRequested ? SANE_STATUS_CANCELLED : started);
                break;
            }
            error = scanPage(device, sane, unit, request, signalHandlers);
            if (error)
                break;
            pages++;
            if (!request.feeder)
                break;
        }
        {
            // SANE wants sane_cancel after a complete scan too, before the handle is used for the
            // next one. The lock keeps this call from running at the same time as the one in
            // cancelScan.
            std::lock_guard<std::mutex> lock(sane->readMutex);
            sane->reading = nullptr;
            if (handle)
                sane_cancel(handle);
        }
        const bool overview = request.overview;
        // Posted after the blocks of all pages, so the delegate hears of each page before the
        // completion. The flags fall before the delegate is called, which lets it start the next
        // scan from inside its handler. ScanEnded pairs with the ScanStarted in startScanJob.
        DeliverToMain([device, unit, error, overview] {
            unit->scanning = false;
            unit->overviewScanning = false;
            device->scanRunning = false;
            ScanEnded();
            ICScannerDeviceDelegate* d = dynamic_cast<ICScannerDeviceDelegate*>(device->delegate());
            if (d && overview)
                d->scannerDeviceDidCompleteOverviewScanWithError(device, error);
            else if (d)
                d->scannerDeviceDidCompleteScanWithError(device, error);
        });
    }

    // One page between sane_start and the end of its frame; null when the page was delivered.
    static NSRef<NSError> scanPage(const NSRef<ICScannerDevice>& device, const std::shared_ptr<ICScannerDevice::Sane>& sane,
                                   const NSRef<ICScannerFunctionalUnit>& unit, const ScanRequest& request,
                                   StopSignalHandlers& signalHandlers)
    {
        SANE_Handle handle = sane->handle;
        SANE_Parameters p{};
        // Asked after sane_start, because only then are the parameters exact; before it they are
        // an estimate.
        const SANE_Status got = sane_get_parameters(handle, &p);
        if (got != SANE_STATUS_GOOD)
            return ErrorOfSaneStatus(got);
        PageFormat format;
        format.rgb = p.format == SANE_FRAME_RGB;
        format.depth = p.depth;
        format.pixelsPerLine = p.pixels_per_line;
        format.bytesPerLine = p.bytes_per_line;
        format.lines = p.lines;
        // The requested value stands only if the device's own cannot be read. The device may have
        // taken another resolution, and the file should carry the real one: 299.7 is stored as
        // 300.
        double dpi = double(request.dpi);
        GetNumber(handle, FindOption(handle, "resolution"), dpi);
        format.dpi = int(dpi + 0.5);
        // Devices that send red, green and blue as separate frames are refused here: a page has to
        // come as one grey or RGB frame.
        if ((p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) || !p.last_frame ||
            !TiffPageWriter::IsWritable(format))
            return ErrorWithCode(ICReturnDeviceFailed, "The device sends a picture of a form or size that cannot be taken.");
        // Reads errno, so it has to be called straight after the writer's failing call. The error
        // is built before Discard runs, which could change errno.
        const auto writeError = [] {
            return ErrorWithCode(ICReturnWriteFailed, std::string("The scanned page cannot be written: ") + std::strerror(errno));
        };
        TiffPageWriter writer;
        if (!writer.Create(request.folder, request.base, format))
            return writeError();
        // SANE gives -1 lines when the length is not known beforehand, as with a hand scanner. The
        // total is then 0 and the progress stays at 0 until the page is done.
        const double total = p.lines > 0 ? double(p.lines) * p.bytes_per_line : 0;
        std::vector<SANE_Byte> buffer(size_t(1) << 16);
        double received = 0;
        int shown = -1;
        NSRef<NSError> error;
        bool started = false;
        for (;;) {
            SANE_Int length = 0;
            // Straight into the block of rows bound for the file where rows are kept as they come;
            // else through the buffer.
            size_t room = 0;
            uint8_t* direct = writer.Space(room);
            SANE_Byte* into = direct ? direct : buffer.data();
            // One read asks for at most 1 MiB in the writer's own space or 64 KiB through the
            // buffer. The cancel flag is looked at after each read.
            const size_t want = direct ? std::min<size_t>(room, size_t(1) << 20) : buffer.size();
            const SANE_Status status = sane_read(handle, into, SANE_Int(want), &length);
            // A backend's reader resets the stop signals' handlers as it starts, before its first
            // bytes: once they came the handlers stay (a look costs two system calls a read).
            if (!started) {
                signalHandlers.restore();
                started = length > 0;
            }
            // Tested before the status: a cancelled read may end like a finished page, and the
            // part that came would then pass for a whole one.
            if (sane->cancelRequested) {
                ScanEndedMidPage() = true;
                error = ErrorOfSaneStatus(SANE_STATUS_CANCELLED);
                break;
            }
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD) {
                ScanEndedMidPage() = true;
                error = ErrorOfSaneStatus(status);
                // Backends that read through a thread of their own stop it on sane_cancel; one that
                // is stopped while it is still starting can leave the process's allocator locked. A
                // failed page is not hurried: its reader gets a moment to settle first.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                break;
            }
            // A read may bring fewer bytes than asked for, so only "length" bytes are passed on,
            // either by committing them in place or by copying them from the buffer.
            if (!(direct ? writer.Commit(size_t(length)) : writer.Append(buffer.data(), size_t(length)))) {
                error = writeError();
                break;
            }
            received += length;
            // Of 8,415,000 bytes, 131,072 received give 1 percent. The cap holds when the device
            // sends more than it announced, and the test below posts a block only when the whole
            // number changes, not for every read.
            const int percent = total > 0 ? int(std::min(100.0, received * 100 / total)) : 0;
            if (percent != shown) {
                shown = percent;
                DeliverToMain([unit, percent] { setProgress(unit, percent); });
            }
        }
        if (error) {
            writer.Discard();
            return error;
        }
        // Two causes are told apart: the file could not be written, or the device sent fewer rows
        // than it announced. Only the first has a meaningful errno.
        if (!writer.Finish())
            return writer.WriteFailed() ? writeError()
                                        : ErrorWithCode(ICReturnDeviceFailed, "The device ended the page before all its rows were sent.");
        if (request.overview) {
            // The preview stays with the unit; its file goes.
            NSRef<NSData> data = NSData::dataWithContentsOfFile(NSStr(writer.Path()));
            ::unlink(writer.Path().c_str());
            // The picture is set before the progress, so an observer that reacts to 100 already
            // finds it.
            DeliverToMain([unit, data] {
                unit->overviewData = data;
                setProgress(unit, 100);
            });
            return nullptr;
        }
        NSRef<NSURL> url = NSURL::fileURLWithPath(NSStr(writer.Path()));
        // The 100 is posted here as well because a page of unknown length has stayed at 0 until
        // now.
        DeliverToMain([device, unit, url] {
            setProgress(unit, 100);
            if (ICScannerDeviceDelegate* d = dynamic_cast<ICScannerDeviceDelegate*>(device->delegate()))
                d->scannerDeviceDidScanToURL(device, url);
        });
        return nullptr;
    }
};

// --- functional units ---

void ICScannerFunctionalUnit::setResolution(NSUInteger value)
{
    scanResolution = nearestIn(resolutions, value);
}

void ICScannerFunctionalUnit::setBitDepth(NSUInteger value)
{
    depth = nearestIn(bitDepths, value);
}

void ICScannerFunctionalUnit::setScanArea(NSRect value)
{
    // The origin is limited first and the size then gets what is left, so the area stays on the
    // bed: on a width of 8.5, x = 8 and a width of 2 give a width of 0.5. An area that shrinks to
    // nothing makes startScanJob take the whole bed.
    const double x = std::clamp(double(value.origin.x), 0.0, double(physical.width));
    const double y = std::clamp(double(value.origin.y), 0.0, double(physical.height));
    const double w = std::clamp(double(value.size.width), 0.0, double(physical.width) - x);
    const double h = std::clamp(double(value.size.height), 0.0, double(physical.height) - y);
    area = NSMakeRect(x, y, w, h);
}

// --- the scanner ---

NSRef<ICScannerDevice> ICScannerDevice::scannerWithSaneDevice(const NSString* name, const NSString* vendor,
                                                              const NSString* model)
{
    NSRef<ICScannerDevice> scanner = NSMake<ICScannerDevice>();
    scanner->initDevice(ICDeviceTypeScanner, name, vendor, model);
    scanner->sane = std::make_shared<Sane>();
    scanner->sane->name = name ? name->utf8() : "";
    scanner->document = NSStr("Scan");
    // Without HOME the folder is /tmp/Downloads.
    const char* home = std::getenv("HOME");
    scanner->downloads = NSURL::fileURLWithPath(NSStr(std::string(home ? home : "/tmp") + "/Downloads"), true);
    return scanner;
}

ICScannerDevice::~ICScannerDevice()
{
    // The timer's block holds a bare pointer to this object, so it must be stopped before the
    // object goes.
    if (sane)
        ICScannerAccess::stopButtonPolling(*sane);
    if (sane && openSession) {
        // The job holds only the Sane object; a reference to the scanner itself cannot be taken
        // any more while it is being destroyed. The close waits its turn behind the jobs already
        // queued.
        std::shared_ptr<Sane> device = sane;
        PostDeviceJob([device] {
            if (device->handle)
                sane_close(device->handle);
            device->handle = nullptr;
        });
    }
}

void ICScannerDevice::setDocumentName(const NSString* value)
{
    // A plain name: the files stay in the downloads folder.
    std::string name = value ? value->utf8() : "";
    // "a/b" becomes "a_b". The cast keeps UTF-8 text whole: as signed chars its bytes above 0x7F
    // would be negative and so count as control characters.
    for (char& c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    // "." and ".." name folders, so they are replaced like an empty name.
    document = NSStr(name.empty() || name == "." || name == ".." ? std::string("Scan") : name);
}

void ICScannerDevice::requestOpenSession()
{
    // The retry timer must not go on probing a device that is being opened, so the wait ends
    // first; a busy answer starts it again below.
    stopWaitingForAvailability();
    NSRef<ICScannerDevice> self = NSRef<ICScannerDevice>::retain(this);
    std::shared_ptr<Sane> device = sane;
    PostDeviceJob([self, device] {
        NSRef<NSError> error;
        std::vector<UnitInfo> infos;
        // With a handle already open nothing is opened twice, but the units are still read and
        // delivered afresh.
        if (!device->handle) {
            SANE_Status status = SaneStarted() ? sane_open(device->name.c_str(), &device->handle) : SANE_STATUS_IO_ERROR;
            if (status != SANE_STATUS_GOOD) {
                device->handle = nullptr;
                error = ErrorOfSaneStatus(status);
            }
        }
        if (device->handle)
            infos = describeUnits(device->handle);
        // The state is set before the delegate is called, so its handler already sees the units
        // and the open session. On success the calls come in a fixed order: session opened, unit
        // selected, device ready.
        DeliverToMain([self, error, infos] {
            if (!error) {
                ICScannerAccess::opened(self, infos);
                ICScannerAccess::startButtonPolling(self);
            }
            ICDeviceDelegate* delegate = self->delegate();
            if (delegate)
                delegate->deviceDidOpenSessionWithError(self, error);
            // Only a busy device is worth asking again; other errors end the attempt here.
            if (error && error->code() == ICReturnDeviceIsBusy)
                self->waitForAvailability();
            if (error)
                return;
            // The first unit of the device's list becomes the selected one, and the delegate is
            // told as if it had been asked for.
            self->selected = self->units.empty() ? nullptr : self->units.front();
            if (ICScannerDeviceDelegate* d = dynamic_cast<ICScannerDeviceDelegate*>(self->delegate()))
                d->scannerDeviceDidSelectFunctionalUnitError(self, self->selected, nullptr);
            if (ICDeviceDelegate* d = self->delegate())
                d->deviceDidBecomeReady(self);
        });
    });
}

void ICScannerDevice::waitForAvailability()
{
    if (availabilityTimer)
        return;
    // The timer's block holds the scanner, which therefore lives on until
    // stopWaitingForAvailability is called.
    NSRef<ICScannerDevice> self = NSRef<ICScannerDevice>::retain(this);
    availabilityTimer = NSTimer::scheduledTimerWithTimeInterval(busyRetryInterval, true, [self](NSTimer*) {
        // sane_open can take longer than the retry interval. The flag keeps a single probe under
        // way, so that probes do not pile up in the device thread's queue.
        if (self->probing)
            return;
        self->probing = true;
        std::shared_ptr<Sane> device = self->sane;
        PostDeviceJob([self, device] {
            // Opened and closed again at once: the owner opens its session itself.
            SANE_Handle probe = nullptr;
            const bool free = device->handle == nullptr && sane_open(device->name.c_str(), &probe) == SANE_STATUS_GOOD;
            if (probe)
                sane_close(probe);
            DeliverToMain([self, free] {
                self->probing = false;
                // The wait may have been stopped while the probe ran; its answer is then dropped,
                // so the delegate is not told of a device it no longer waits for.
                if (!free || !self->availabilityTimer)
                    return;
                self->stopWaitingForAvailability();
                if (ICScannerDeviceDelegate* d = dynamic_cast<ICScannerDeviceDelegate*>(self->delegate()))
                    d->scannerDeviceDidBecomeAvailable(self);
            });
        });
    });
}

void ICScannerDevice::stopWaitingForAvailability()
{
    if (availabilityTimer)
        availabilityTimer->invalidate();
    availabilityTimer = nullptr;
}

void ICScannerDevice::requestCloseSession()
{
    stopWaitingForAvailability();
    // The closing job waits behind the scan job, so the scan is cancelled to let the device thread
    // leave its read soon.
    if (scanRunning)
        cancelScan();
    ICScannerAccess::stopButtonPolling(*sane);
    NSRef<ICScannerDevice> self = NSRef<ICScannerDevice>::retain(this);
    std::shared_ptr<Sane> device = sane;
    PostDeviceJob([self, device] {
        if (device->handle)
            sane_close(device->handle);
        device->handle = nullptr;
        // The next session learns the buttons' state anew; otherwise a button pressed in between
        // would be reported as a fresh press.
        device->buttons.clear();
        // openSession stays true until this block runs, so the main thread sees the session as
        // closed only after the handle is gone.
        DeliverToMain([self] {
            self->openSession = false;
            self->selected = nullptr;
            if (ICDeviceDelegate* d = self->delegate())
                d->deviceDidCloseSessionWithError(self, nullptr);
        });
    });
}

void ICScannerDevice::requestSelectFunctionalUnit(ICScannerFunctionalUnitType type)
{
    NSRef<ICScannerDevice> self = NSRef<ICScannerDevice>::retain(this);
    NSRef<ICScannerFunctionalUnit> unit;
    for (const auto& u : units)
        if (u->type() == type)
            unit = u;
    // Through the device thread, so that the answer comes after what the device still reports.
    PostDeviceJob([self, unit] {
        DeliverToMain([self, unit] {
            NSRef<NSError> error;
            // Whether a scan runs is tested here and not at the request, because it can start or
            // end in between. On an error the earlier selection stays and is reported along with
            // the error.
            if (unit && !self->scanRunning)
                self->selected = unit;
            else
                error = ErrorWithCode(ICReturnInvalidState, unit ? "A scan is running." : "The device has no such unit.");
            if (ICScannerDeviceDelegate* d = dynamic_cast<ICScannerDeviceDelegate*>(self->delegate()))
                d->scannerDeviceDidSelectFunctionalUnitError(self, self->selected, error);
        });
    });
}

void ICScannerDevice::requestScan()
{
    startScanJob(false);
}

void ICScannerDevice::requestOverviewScan()
{
    startScanJob(true);
}

void ICScannerDevice::setTransferMode(NSUInteger mode)
{
    if (mode != 0)
        POBJ_INTERNAL_ERROR();  // pages are always written as files
}

NSString* ICScannerDevice::documentUTI() const
{
    static NSString* const tiff = NSStr("public.tiff").detach();
    return tiff;
}

void ICScannerDevice::setDocumentUTI(const NSString* uti)
{
    if (!uti || !uti->isEqualToString(documentUTI()))
        POBJ_INTERNAL_ERROR();  // pages are always TIFF files
}

void ICScannerDevice::startScanJob(bool overview)
{
    NSRef<ICScannerDevice> self = NSRef<ICScannerDevice>::retain(this);
    // A refusal is also delivered through the run loop, so the delegate is not called from inside
    // the caller's own request.
    if (!openSession || scanRunning || !selected) {
        NSRef<NSError> error = ErrorWithCode(ICReturnInvalidState, scanRunning ? "A scan is running." : "The device is not open.");
        DeliverToMain([self, error] {
            if (ICScannerDeviceDelegate* d = dynamic_cast<ICScannerDeviceDelegate*>(self->delegate()))
                d->scannerDeviceDidCompleteScanWithError(self, error);
        });
        return;
    }
    ScanRequest request;
    request.source = selected->sourceName()->utf8();
    request.feeder = selected->type() == ICScannerFunctionalUnitTypeDocumentFeeder;
    request.dpi = selected->resolution();
    request.depth = selected->bitDepth();
    request.pixelType = selected->pixelDataType();
    request.areaInches = selected->scanArea();
    // No area chosen: the whole bed.
    if (request.areaInches.size.width <= 0 || request.areaInches.size.height <= 0)
        request.areaInches = NSMakeRect(0, 0, selected->physicalSize().width, selected->physicalSize().height);
    NSRef<NSString> folder = downloads ? downloads->path() : NSStr(".");
    request.folder = folder->utf8();
    request.base = document->utf8();
    request.overview = overview;
    // An overview takes one page even from a feeder. The process id in the name keeps two programs
    // that share the temporary folder apart.
    if (overview) {
        // The whole area at the overview resolution, written privately and read back.
        request.feeder = false;
        request.dpi = selected->overviewResolution();
        request.areaInches = NSMakeRect(0, 0, selected->physicalSize().width, selected->physicalSize().height);
        request.folder = std::filesystem::temp_directory_path().string();
        request.base = "Overview-" + std::to_string(::getpid());
    }
    // Set before the job is queued, so a second request made in the meantime is refused. It falls
    // again only in the completion block of scanJob.
    scanRunning = true;
    (overview ? selected->overviewScanning : selected->scanning) = true;
    ICScannerAccess::setProgress(selected, 0);
    // Must be lowered before the job is queued: a flag left over from an earlier cancel would end
    // the new scan before its first page.
    sane->cancelRequested = false;
    ScanStarted();
    NSRef<ICScannerFunctionalUnit> unit = selected;
    std::shared_ptr<Sane> device = sane;
    PostDeviceJob([self, device, unit, request] { ICScannerAccess::scanJob(self, device, unit, request); });
}

void ICScannerDevice::cancelScan()
{
    if (!scanRunning)
        return;
    // The flag goes up before the lock is taken, so a job that has not published its handle yet
    // finds it at its first test. scanRunning stays true until the completion block has run, so a
    // new scan has to wait for that.
    sane->cancelRequested = true;
    std::lock_guard<std::mutex> lock(sane->readMutex);
    // Called from the main thread while the device thread may be blocked in sane_read; SANE allows
    // sane_cancel to come in like this, and it is what ends the read.
    if (sane->reading) {
        ScanEndedMidPage() = true;
        sane_cancel(sane->reading);
    }
}

bool ICScannerDevice::setBackendOption(const NSString* name, const NSString* value)
{
    bool taken = false;
    const std::string option = name ? name->utf8() : "";
    const std::string text = value ? value->utf8() : "";
    std::shared_ptr<Sane> device = sane;
    // The job may use the locals by reference because RunDeviceJob returns only when it is done.
    // It waits behind the queued jobs, so during a scan the caller blocks until that scan ends.
    // Without an open handle, or when the job is dropped, the answer is false.
    RunDeviceJob([&] { taken = device->handle && SetFromText(device->handle, option.c_str(), text); });
    return taken;
}
