// A 600-dpi colour scan of SANE's test device's whole bed (200 × 200 mm) written as a TIFF through the
// capture layer, against a bare sane_read loop that drops the bytes (run in a new process of this
// program, which owns its own SANE). Target: the layer takes at most 1.5 times the bare loop's time, and the heap
// grows by less than a quarter of the frame while it scans. Also one step of the scan-area view's
// marching ants against a full repaint of the view: at most a quarter of it.
#include <malloc.h>
#include <spawn.h>
#include <sane/sane.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <filesystem>
#include <functional>
#include <string>

#include "Cocoa/NSRunLoop.h"
#include "ImageCapture/ICDeviceBrowser.h"
#include "ImageCapture/ICScannerDevice.h"
#include "Cocoa/NSWindow.h"
#include "PelmCapture/ImageView.h"
#include "SaneTestConfig.h"

namespace {

namespace fs = std::filesystem;

constexpr int dpi = 600;
constexpr double bedMillimetres = 200;

fs::path Root()
{
    static const fs::path root = [] {
        fs::path folder = fs::temp_directory_path() / ("CaptureBenchmark-" + std::to_string(getpid()));
        SaneTesting::InstallPrivateConfig(folder / "sane");
        fs::create_directories(folder / "downloads");
        return folder;
    }();
    return root;
}

int FindOption(SANE_Handle handle, const char* name)
{
    SANE_Int count = 0;
    sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr);
    for (int i = 1; i < count; i++) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        if (d && d->name && std::strcmp(d->name, name) == 0)
            return i;
    }
    return -1;
}

// The bare loop (in a process of its own: "--bare"); answers the seconds, or a negative number on failure.
double BareLoopSeconds()
{
    // SANE's test backend now and then stops for good in a fresh process: such a run is dropped.
    alarm(30);
    double seconds = -1;
    SANE_Int version = 0;
    SANE_Handle handle = nullptr;
    if (sane_init(&version, nullptr) == SANE_STATUS_GOOD && sane_open("test:0", &handle) == SANE_STATUS_GOOD) {
        char mode[16] = "Color";
        sane_control_option(handle, FindOption(handle, "mode"), SANE_ACTION_SET_VALUE, mode, nullptr);
        SANE_Word word = SANE_FIX(dpi);
        sane_control_option(handle, FindOption(handle, "resolution"), SANE_ACTION_SET_VALUE, &word, nullptr);
        for (const char* corner : {"br-x", "br-y"}) {
            word = SANE_FIX(bedMillimetres);
            sane_control_option(handle, FindOption(handle, corner), SANE_ACTION_SET_VALUE, &word, nullptr);
        }
        const auto start = std::chrono::steady_clock::now();
        if (sane_start(handle) == SANE_STATUS_GOOD) {
            static SANE_Byte buffer[1 << 16];
            SANE_Int length = 0;
            long long total = 0;
            while (sane_read(handle, buffer, sizeof buffer, &length) == SANE_STATUS_GOOD)
                total += length;
            if (getenv("CAPTURE_BENCHMARK_BYTES"))
                fprintf(stderr, "bare bytes %lld\n", total);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        sane_cancel(handle);
        sane_close(handle);
    }
    sane_exit();
    return seconds;
}

// One bare run in a new process of this program (a clean SANE, not a fork of this threaded one).
double BareReadSeconds()
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char self[] = "/proc/self/exe";
    char bare[] = "--bare";
    char* argv[] = {self, bare, nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    double seconds = -1;
    if (spawned != 0 || read(pipeEnds[0], &seconds, sizeof seconds) != sizeof seconds)
        seconds = -1;
    close(pipeEnds[0]);
    if (spawned == 0)
        waitpid(child, nullptr, 0);
    return seconds;
}

class Waiter : public ICScannerDeviceDelegate {
public:
    bool ready = false, done = false;
    std::string file;
    void deviceDidBecomeReady(ICDevice*) override { ready = true; }
    void scannerDeviceDidScanToURL(ICScannerDevice*, NSURL* url) override { file = url->path()->utf8(); }
    void scannerDeviceDidCompleteScanWithError(ICScannerDevice*, NSError*) override { done = true; }
};

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct LayerRun {
    double seconds = -1;
    double growthOfFrame = 0;
};

// Scans through the layer: the scanner opened once, then one scan at a time; each file is removed.
class LayerSession {
public:
    bool open()
    {
        for (const NSRef<ICDevice>& device : ICDeviceBrowser::currentDevices(ICDeviceTypeMaskScanner))
            if (device->name()->utf8() == "test:0")
                scanner = NSRef<ICScannerDevice>::retain(dynamic_cast<ICScannerDevice*>(device.get()));
        if (!scanner)
            return false;
        scanner->setDelegate(waiter);
        scanner->setDownloadsDirectory(NSURL::fileURLWithPath(NSStr((Root() / "downloads").string()), true));
        scanner->requestOpenSession();
        while (!waiter->ready)
            loop->runMode(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(0.01));
        ICScannerFunctionalUnit* unit = scanner->selectedFunctionalUnit();
        unit->setResolution(dpi);
        unit->setPixelDataType(ICScannerPixelDataTypeRGB);
        unit->setScanArea(NSMakeRect(0, 0, unit->physicalSize().width, unit->physicalSize().height));
        return true;
    }
    LayerRun scan()
    {
        const double side = dpi * bedMillimetres / 25.4;
        const double frame = side * side * 3;
        waiter->done = false;
        const size_t base = HeapInUse();
        size_t peak = base;
        const auto start = std::chrono::steady_clock::now();
        scanner->requestScan();
        while (!waiter->done) {
            loop->runMode(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(0.005));
            peak = std::max(peak, HeapInUse());
        }
        LayerRun run;
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.growthOfFrame = double(peak - base) / frame;
        fs::remove(waiter->file);
        return run;
    }
    void close()
    {
        scanner->requestCloseSession();
        while (scanner->hasOpenSession())
            loop->runMode(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(0.01));
        scanner->setDelegate(nullptr);
    }

private:
    NSRef<ICScannerDevice> scanner;
    NSRef<Waiter> waiter = NSMake<Waiter>();
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
};

// One step of the marching ants against a full repaint of the scan-area view: a 1275 × 1754
// overview (a 150-dpi letter page) in a 600 × 800 view, the area a little inside the page. Answers
// the step's share of a repaint.
double AntsStepShare(double& repaintMs, double& stepMs)
{
    NSRef<CImageView> view = NSMake<CImageView>(NSMakeRect(0, 0, 600, 800));
    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(0, 0, 600, 800), NSTitledWindowMask, NSBackingStoreBuffered, false);
    window->setContentView(view);
    window->makeKeyAndOrderFront();
    NSRef<NSImage> overview = NSMake<NSImage>();
    overview->initWithSize(NSMakeSize(1275, 1754));
    view->setImage(overview);
    view->setSelectedArea(NSMakeRect(75, 75, 1125, 1600));
    window->display();
    constexpr int rounds = 40;
    auto time = [](const std::function<void()>& work) {
        std::vector<double> ms;
        for (int i = 0; i < rounds; i++) {
            const auto start = std::chrono::steady_clock::now();
            work();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        return *std::min_element(ms.begin(), ms.end());
    };
    repaintMs = time([&] { view->display(); });
    stepMs = time([&] { view->selectionFrame()->handleAnimationTimer(nullptr); });
    view->setImage(nullptr);
    return stepMs / repaintMs;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
        const double seconds = BareLoopSeconds();
        return write(STDOUT_FILENO, &seconds, sizeof seconds) == sizeof seconds ? 0 : 1;
    }
    Root();
    // Bare and layer runs take turns, so that both meet the same load of this shared machine; the
    // quickest run of each side (the one least disturbed) is compared, the medians shown beside.
    constexpr int runs = 9;
    std::vector<double> bare;
    std::vector<double> layer;
    double growth = 0;
    LayerSession session;
    if (!session.open()) {
        std::printf("the scanner did not open\n");
        return 1;
    }
    for (int i = 0; i < runs; i++) {
        if (const double seconds = BareReadSeconds(); seconds > 0)
            bare.push_back(seconds);
        const LayerRun run = session.scan();
        if (run.seconds > 0)
            layer.push_back(run.seconds);
        growth = std::max(growth, run.growthOfFrame);
    }
    session.close();
    ICEndDeviceWork();
    fs::remove_all(Root());
    const double bareSeconds = bare.empty() ? -1 : *std::min_element(bare.begin(), bare.end());
    const double layerSeconds = layer.empty() ? -1 : *std::min_element(layer.begin(), layer.end());
    if (bareSeconds <= 0 || layerSeconds <= 0) {
        std::printf("the scans failed\n");
        return 1;
    }
    std::printf("600-dpi colour scan of the whole bed, quickest of %d: bare sane_read %.0f ms, through the layer into a "
                "TIFF %.0f ms (medians %.0f and %.0f ms)\n",
                runs, bareSeconds * 1000, layerSeconds * 1000, Median(bare) * 1000, Median(layer) * 1000);
    std::printf("time against the bare loop: %.2f (target at most 1.5)\n", layerSeconds / bareSeconds);
    std::printf("heap growth during a scan: %.4f of the frame (target below 0.25)\n", growth);
    double repaintMs = 0, stepMs = 0;
    const double share = AntsStepShare(repaintMs, stepMs);
    std::printf("marching ants: one step %.2f ms, a full repaint %.2f ms: %.3f of it (target at most 0.25)\n", stepMs,
                repaintMs, share);
    return layerSeconds / bareSeconds <= 1.5 && growth < 0.25 && share <= 0.25 ? 0 : 1;
}
