// PelmPageViewer [width height]: shows a generated page of the size (pixels at 72 dpi; 2480 × 3508
// by default) in the image view on the display. The wheel scrolls, Ctrl and the wheel zoom.
#include <cwchar>

#include "Cocoa/NSDisplay.h"
#include "PageViewer.h"
#include "PelmUITestImages.h"

int PelmMain(int argc, wchar_t** argv)
{
    if (!NSConnectDisplay())
        return 1;
    const int width = argc > 2 ? static_cast<int>(std::wcstol(argv[1], nullptr, 10)) : 2480;
    const int height = argc > 2 ? static_cast<int>(std::wcstol(argv[2], nullptr, 10)) : 3508;
    NSAutoreleasePool pool;
    PelmUITesting::PageViewer viewer(NSMakeRect(80, 80, 800, 600), PelmUITesting::MarkedImage(width, height, 72));
    NSApp->run();
    return 0;
}
