// A test program of the capture library (not the product).
//   --list            prints every device the device browser finds, one a line, as its kind
//                     ("scanner" or "camera"), a tab and its name.
//   --downloads DIR   shows the capture window with DIR as its downloads folder, prints "file PATH"
//                     for each file its delegate receives, and ends when the window closes. It also
//                     prints where its controls are ("at NAME X Y", points from the window's top left)
//                     and what it shows ("ready", "overview", "import enabled"), for the display tests.
//   --camera CARD DIR shows the capture window on a camera whose pictures are the files of the folder
//                     CARD, with DIR as its downloads folder; it prints where the pane's zoom slider
//                     and view-mode pop-up are, "pictures N", and the view mode and zoom of the user
//                     defaults and the view shown ("mode M zoom Z shown list|table") as they change.
//   --render NAME PNG draws the sample view NAME in a window without a display and writes the window
//                     as a PNG file; --show NAME shows the same view on the display, its content at
//                     (100, 100) from the screen's top left, says "ready" and ends when it is closed
//                     or stopped. Samples: "placeholder" (the camera pane's), "progress-bar" (the
//                     overlay's bar at 50 %), "scan-area" (an overview in the scan-area view).
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSScreen.h"
#include "ImageCapture/ICDeviceBrowser.h"
#include "PObj/ModuleStartup.h"
#include "CoreGraphics/CGContext.h"
#include "PelmCapture/Overlay.h"
#include "Cocoa/NSUserDefaults.h"
#include "ImageCapture/ICCameraDevice.h"
#include "PelmCapture/CameraViewController.h"
#include "PelmCapture/DeviceOptions.h"
#include "PelmCapture/ScannerViewController.h"
#include "VQUIKit/VQAppearance.h"
#include "PelmCapture/SourceWindowController.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: PelmCaptureDemo --list | --downloads DIR | --camera CARD DIR | --render NAME PNG | --show NAME\n");
    return 2;
}

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; *text; text++)
        out += *text < 128 ? char(*text) : '?';
    return out;
}

int List()
{
    for (const NSRef<ICDevice>& device : ICDeviceBrowser::currentDevices(ICDeviceTypeMaskScanner | ICDeviceTypeMaskCamera)) {
        const char* kind = device->type() == ICDeviceTypeCamera ? "camera" : "scanner";
        std::printf("%s\t%s\n", kind, device->name() ? device->name()->UTF8String() : "");
    }
    std::fflush(stdout);
    return 0;
}

class CPrintingDelegate : public CSourceWindowControllerDelegate {
public:
    bool answersSelector(SEL s) const override { return sel_isEqual(s, "sourceWindowController:didReceiveFile:"); }
    void sourceWindowControllerDidReceiveFile(CSourceWindowController* window, NSURL* url) override
    {
        Say("file " + url->path()->utf8());
        // What was asked for: the area in overview pixels and the resolution.
        if (auto* pane = dynamic_cast<CScannerViewController*>(window->currentDeviceViewController())) {
            const NSRect a = pane->scanArea();
            Say("scanned " + std::to_string(a.size.width) + " " + std::to_string(a.size.height) + " at " +
                std::to_string(pane->deviceController()->scannerScanResolution()) + " overview " +
                std::to_string(pane->measurmentUnitsTransformer()->imageDPI()));
        }
    }
};

void SayWhere(const char* name, NSView* view, NSPoint inView)
{
    NSWindow* window = view->window();
    const NSPoint p = view->convertPointToView(inView, nullptr);
    const double height = window ? window->contentView()->frame().size.height : 0;
    Say(std::string("at ") + name + " " + std::to_string(int(p.x)) + " " + std::to_string(int(height - p.y)));
}

// The capture window on the display, with DIR as its downloads folder and a delegate that prints
// the files it receives; null without a display.
NSRef<CSourceWindowController> ShowCaptureWindow(const std::string& downloads, CPrintingDelegate* printer)
{
    std::string reason;
    if (!NSConnectDisplay(&reason)) {
        std::fprintf(stderr, "PelmCaptureDemo: no display: %s\n", reason.c_str());
        return nullptr;
    }
    NSRef<CSourceWindowController> controller = NSMake<CSourceWindowController>();
    controller->setDelegate(printer);
    controller->setDownloadsURL(NSURL::fileURLWithPath(NSStr(downloads.c_str()), true));
    controller->window()->setTitle(NSStr("PelmCaptureDemo"));
    controller->showWindow(nullptr);
    SayWhere("close", controller->closeButton,
             NSMakePoint(controller->closeButton->bounds().size.width / 2, controller->closeButton->bounds().size.height / 2));
    return controller;
}

// Says "ready", then runs the application, looking at the window every tenth of a second, until the
// window closes; says "closed".
int RunWatching(CSourceWindowController* controller, const std::function<void()>& look)
{
    NSRef<NSTimer> watch = NSTimer::scheduledTimerWithTimeInterval(0.1, true, [&](NSTimer*) {
        look();
        if (!controller->window()->isVisible())
            NSApp->stop(nullptr);
    });
    Say("ready");
    NSApp->run();
    watch->invalidate();
    Say("closed");
    return 0;
}

int ShowWindow(const std::string& downloads)
{
    NSRef<CPrintingDelegate> printer = NSMake<CPrintingDelegate>();
    NSRef<CSourceWindowController> controller = ShowCaptureWindow(downloads, printer);
    if (!controller)
        return 1;
    NSButton* import = controller->importButton;
    NSPopUpButton* devices = controller->availableDevicesButton;
    SayWhere("devices", devices, NSMakePoint(devices->bounds().size.width / 2, devices->bounds().size.height / 2));
    SayWhere("import", import, NSMakePoint(import->bounds().size.width / 2, import->bounds().size.height / 2));
    // What the window shows, as it changes.
    std::string shown;
    bool overviewTold = false;
    std::string lastState;
    NSUInteger lastResolution = 0;
    return RunWatching(controller, [&] {
        std::string now = "devices";
        for (NSInteger i = 0; i < devices->numberOfItems(); i++)
            now += " " + devices->itemAtIndex(i)->title()->utf8();
        if (now != shown) {
            shown = now;
            Say(now);
        }
        auto* pane = dynamic_cast<CScannerViewController*>(controller->currentDeviceViewController());
        const bool overview = pane && pane->imageView()->image() && import->isEnabled();
        if (overview && !overviewTold) {
            CImageView* view = pane->imageView();
            SayWhere("knob", view, NSMakePoint(CGRectGetMidX(view->selectionFrame()->rectForKnob(5)),
                                               CGRectGetMidY(view->selectionFrame()->rectForKnob(5))));
            NSPopUpButton* resolutions = pane->scanResolutionPopUpButton;
            SayWhere("resolution", resolutions,
                     NSMakePoint(resolutions->bounds().size.width / 2, resolutions->bounds().size.height / 2));
            const NSRect a = pane->scanArea();
            Say("overview " + std::to_string(int(a.size.width)) + " " + std::to_string(int(a.size.height)) + " ratio " +
                std::to_string(view->ratio()));
        }
        if (pane && overview) {
            const std::string state = "state size-type " + std::to_string(pane->scanAreaSizeType()) + " import " +
                                      import->title()->utf8() + (import->isEnabled() ? " enabled" : " disabled");
            if (state != lastState)
                Say(state);
            lastState = state;
            const NSUInteger resolution = pane->deviceController() ? pane->deviceController()->scannerScanResolution() : 0;
            if (resolution != lastResolution && resolution != 0)
                Say("resolution " + std::to_string(resolution));
            lastResolution = resolution;
        }
        overviewTold = overview;
    });
}

int ShowCamera(const std::string& card, const std::string& downloads)
{
    NSRef<CPrintingDelegate> printer = NSMake<CPrintingDelegate>();
    NSRef<CSourceWindowController> controller = ShowCaptureWindow(downloads, printer);
    if (!controller)
        return 1;
    ICCameraDevice::setContentsWatchInterval(0.5);
    NSRef<ICCameraDevice> camera = ICCameraDevice::cameraWithModel("Directory Browse", "disk:" + card);
    controller->setDevice(camera);
    size_t pictures = 0;
    bool placed = false;
    std::string lastState;
    return RunWatching(controller, [&] {
        auto* pane = dynamic_cast<CCameraViewController*>(controller->currentDeviceViewController());
        if (!pane)
            return;
        if (!placed && pane->zoomSlider() && pane->viewModePopUp()) {
            placed = true;
            NSSlider* zoom = pane->zoomSlider();
            SayWhere("zoom-left", zoom, NSMakePoint(4, zoom->bounds().size.height / 2));
            SayWhere("zoom-right", zoom, NSMakePoint(zoom->bounds().size.width - 4, zoom->bounds().size.height / 2));
            NSPopUpButton* mode = pane->viewModePopUp();
            SayWhere("mode", mode, NSMakePoint(mode->bounds().size.width / 2, mode->bounds().size.height / 2));
        }
        if (pane->images().size() != pictures) {
            pictures = pane->images().size();
            Say("pictures " + std::to_string(pictures));
        }
        NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
        char zoom[16];
        std::snprintf(zoom, sizeof zoom, "%.2f", defaults->floatForKey(ImportViewZoomKey));
        NSScrollView* table = pane->imagesTableView() ? pane->imagesTableView()->enclosingScrollView() : nullptr;
        const std::string state = "mode " + std::to_string(defaults->integerForKey(ImportViewModeKey)) + " zoom " + zoom +
                                  " shown " + (table && !table->isHidden() ? "table" : "list");
        if (state != lastState)
            Say(state);
        lastState = state;
    });
}

// A black ground, as the overlay's is behind its bar.
class CBlackView : public NSView {
public:
    using NSView::NSView;
    void drawRect(NSRect) override
    {
        CGContextRef c = NSGraphicsContext::currentContext()->graphicsPort();
        CGContextSetGrayFillColor(c, 0, 1);
        CGContextFillRect(c, bounds());
    }
};

// An overview with something to see: grey bands and a dark block, 1275 × 1754 like a letter page.
NSRef<NSImage> SampleOverview()
{
    NSRef<NSImage> image = NSMake<NSImage>();
    image->initWithSize(NSMakeSize(1275, 1754));
    image->lockFocus();
    CGContextRef c = NSGraphicsContext::currentContext()->graphicsPort();
    for (int band = 0; band < 8; band++) {
        CGContextSetGrayFillColor(c, 0.3 + band * 0.08, 1);
        CGContextFillRect(c, CGRectMake(0, band * 220, 1275, 110));
    }
    CGContextSetRGBFillColor(c, 0.2, 0.3, 0.6, 1);
    CGContextFillRect(c, CGRectMake(300, 500, 600, 400));
    image->unlockFocus();
    return image;
}

// The sample views, each the whole content of its window; null for an unknown name.
NSRef<NSView> SampleView(const std::string& name)
{
    if (name == "placeholder") {
        NSRef<CPlaceholderView> view = NSMake<CPlaceholderView>(NSMakeRect(0, 0, 300, 200));
        NSRef<CVQAppearance> look = NSMake<CVQAppearance>();
        look->setBackgroundColor(NSColorWithCalibratedWhite(1, 1));
        view->setVqAppearance(look);
        view->setImage(NSImage_VQUIKit::imageNamed(NSStr("ImportNoPhotos"), CLocalizedMessages::FrameworkBundle()));
        view->setText(NSStr("No Photos"));
        return view;
    }
    if (name == "progress-bar") {
        NSRef<CBlackView> black = NSMake<CBlackView>(NSMakeRect(0, 0, 120, 40));
        NSRef<COverlayProgressIndicator> bar = NSMake<COverlayProgressIndicator>(NSMakeRect(10, 11, 100, 18));
        bar->setProgress(50);
        black->addSubview(bar);
        return black;
    }
    if (name == "scan-area") {
        NSRef<CImageView> view = NSMake<CImageView>(NSMakeRect(0, 0, 600, 800));
        view->setImage(SampleOverview());
        view->setSelectedArea(NSMakeRect(75, 75, 1125, 1600));
        // The ants stand still, so that the picture does not change between two looks.
        view->selectionFrame()->stopAnimation();
        return view;
    }
    return nullptr;
}

NSRef<NSWindow> SampleWindow(NSView* view, bool onScreen)
{
    const NSSize size = view->frame().size;
    const CGFloat screenHeight = onScreen ? NSScreen::mainScreen()->frame().size.height : size.height + 200;
    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(100, screenHeight - 100 - size.height, size.width, size.height),
                                              NSTitledWindowMask | NSClosableWindowMask, NSBackingStoreBuffered, false);
    window->setContentView(view);
    return window;
}

int RenderSample(const std::string& name, const std::string& png)
{
    NSRef<NSView> view = SampleView(name);
    if (!view)
        return Usage();
    NSRef<NSWindow> window = SampleWindow(view, false);
    window->makeKeyAndOrderFront();
    window->display();
    return CGBitmapContextWritePNG(window->backingContext(), png.c_str()) ? 0 : 1;
}

int ShowSample(const std::string& name)
{
    NSRef<NSView> view = SampleView(name);
    if (!view)
        return Usage();
    std::string reason;
    if (!NSConnectDisplay(&reason)) {
        std::fprintf(stderr, "PelmCaptureDemo: no display: %s\n", reason.c_str());
        return 1;
    }
    NSRef<NSWindow> window = SampleWindow(view, true);
    window->setTitle(NSStr("PelmCaptureDemo-" + name));
    window->makeKeyAndOrderFront();
    window->display();
    NSRef<NSTimer> watch = NSTimer::scheduledTimerWithTimeInterval(0.1, true, [&](NSTimer*) {
        if (!window->isVisible())
            NSApp->stop(nullptr);
    });
    Say("ready");
    NSApp->run();
    watch->invalidate();
    return 0;
}

}  // namespace

int PelmMain(int argc, wchar_t** argv)
{
    if (argc == 2 && std::wcscmp(argv[1], L"--list") == 0)
        return List();
    if (argc == 3 && std::wcscmp(argv[1], L"--downloads") == 0)
        return ShowWindow(Narrow(argv[2]));
    if (argc == 4 && std::wcscmp(argv[1], L"--camera") == 0)
        return ShowCamera(Narrow(argv[2]), Narrow(argv[3]));
    if (argc == 4 && std::wcscmp(argv[1], L"--render") == 0)
        return RenderSample(Narrow(argv[2]), Narrow(argv[3]));
    if (argc == 3 && std::wcscmp(argv[1], L"--show") == 0)
        return ShowSample(Narrow(argv[2]));
    return Usage();
}
