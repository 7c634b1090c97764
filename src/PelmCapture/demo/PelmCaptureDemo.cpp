// A test program of the capture library (not the product).
//   --list            prints every device the device browser finds, one a line, as its kind
//                     ("scanner" or "camera"), a tab and its name.
//   --downloads DIR   shows the capture window with DIR as its downloads folder, prints "file PATH"
//                     for each file its delegate receives, and ends when the window closes. It also
//                     prints where its controls are ("at NAME X Y", points from the window's top left)
//                     and what it shows ("ready", "overview", "import enabled"), for the display tests.
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSRunLoop.h"
#include "ImageCapture/ICDeviceBrowser.h"
#include "PObj/ModuleStartup.h"
#include "PelmCapture/ScannerViewController.h"
#include "PelmCapture/SourceWindowController.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: PelmCaptureDemo --list | --downloads DIR\n");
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

int ShowWindow(const std::string& downloads)
{
    std::string reason;
    if (!NSConnectDisplay(&reason)) {
        std::fprintf(stderr, "PelmCaptureDemo: no display: %s\n", reason.c_str());
        return 1;
    }
    NSRef<CSourceWindowController> controller = NSMake<CSourceWindowController>();
    NSRef<CPrintingDelegate> printer = NSMake<CPrintingDelegate>();
    controller->setDelegate(printer);
    controller->setDownloadsURL(NSURL::fileURLWithPath(NSStr(downloads.c_str()), true));
    controller->window()->setTitle(NSStr("PelmCaptureDemo"));
    controller->showWindow(nullptr);
    NSButton* import = controller->importButton;
    NSPopUpButton* devices = controller->availableDevicesButton;
    SayWhere("devices", devices, NSMakePoint(devices->bounds().size.width / 2, devices->bounds().size.height / 2));
    SayWhere("import", import, NSMakePoint(import->bounds().size.width / 2, import->bounds().size.height / 2));
    SayWhere("close", controller->closeButton,
             NSMakePoint(controller->closeButton->bounds().size.width / 2, controller->closeButton->bounds().size.height / 2));
    // What the window shows, as it changes.
    std::string shown;
    bool overviewTold = false;
    std::string lastState;
    NSRef<NSTimer> watch = NSTimer::scheduledTimerWithTimeInterval(0.1, true, [&](NSTimer*) {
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
        }
        overviewTold = overview;
        if (!controller->window()->isVisible())
            NSApp->stop(nullptr);
    });
    Say("ready");
    NSApp->run();
    watch->invalidate();
    Say("closed");
    return 0;
}

}  // namespace

int PelmMain(int argc, wchar_t** argv)
{
    if (argc == 2 && std::wcscmp(argv[1], L"--list") == 0)
        return List();
    if (argc == 3 && std::wcscmp(argv[1], L"--downloads") == 0)
        return ShowWindow(Narrow(argv[2]));
    return Usage();
}
