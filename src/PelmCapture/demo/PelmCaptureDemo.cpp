// A test program of the capture library (not the product): "--list" prints every device the device
// browser finds, one a line, as its kind ("scanner" or "camera"), a tab and its name.
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "ImageCapture/ICDeviceBrowser.h"
#include "PObj/ModuleStartup.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: PelmCaptureDemo --list\n");
    return 2;
}

}  // namespace

int PelmMain(int argc, wchar_t** argv)
{
    if (argc != 2 || std::wcscmp(argv[1], L"--list") != 0)
        return Usage();
    for (const NSRef<ICDevice>& device : ICDeviceBrowser::currentDevices(ICDeviceTypeMaskScanner | ICDeviceTypeMaskCamera)) {
        const char* kind = device->type() == ICDeviceTypeCamera ? "camera" : "scanner";
        std::printf("%s\t%s\n", kind, device->name() ? device->name()->UTF8String() : "");
    }
    std::fflush(stdout);
    return 0;
}
