// Application name, alert sheets and colours.
#include "Toolset/Cocoa/CocoaExtensions.h"

#include <memory>

#include "Cocoa/NSRunningApplication.h"
#include "Toolset/Cocoa/StringConverters.h"

// Wraps a few Cocoa calls for the toolset: the application's display name, an alert sheet that is
// waited for like a modal dialog, and colours from packed values. A missing name gives an empty
// string.
PObj::CUnicodeString GetApplicationName()
{
    NSString* name = NSRunningApplication::currentApplication()->localizedName();
    return name ? CUnicodeStringConverter::CUnicodeString(name) : PObj::CUnicodeString();
}

namespace VQCustomization {

void alertDidEnd(NSAlert*, NSInteger returnCode, void* contextInfo)
{
    if (contextInfo)
        *static_cast<NSInteger*>(contextInfo) = returnCode;
}

NSInteger runModalAsSheetForWindow(NSAlert* alert, NSWindow* window)
{
    // Marks the sheet as still open; it is also the result when the event loop gives up.
    constexpr NSInteger notEnded = NSIntegerMax;
    // The answer lives as long as the sheet's handler, even if the sheet ends after we gave up.
    auto result = std::make_shared<NSInteger>(notEnded);
    if (!window)
        window = NSApp->mainWindow();
    alert->beginSheetModalForWindow(
        window, [result](NSAlert* sheet, NSInteger code, void* context) { alertDidEnd(sheet, code, context); },
        result.get());
    NSApplication* app = NSApp;
    // Starting the sheet does not wait for its answer, so events are handled here until the
    // handler overwrites the mark.
    while (*result == notEnded) {
        NSRef<NSEvent> event =
            app->nextEventMatchingMask(NSAnyEventMask, NSDate::distantFuture(), NSDefaultRunLoopMode, true);
        if (!event)
            break;
        app->sendEvent(event);
    }
    return *result;
}

}  // namespace VQCustomization

namespace NSColorExtentions {

NSColor* colorWithColorRef(uint32_t colorRef, CGFloat alpha)
{
    // Red sits in the lowest byte and the top byte is ignored: 0x0000FF80 gives red 128/255, green
    // 1 and blue 0.
    const CGFloat red = static_cast<CGFloat>(colorRef & 0xFF) / 255.0;
    const CGFloat green = static_cast<CGFloat>((colorRef >> 8) & 0xFF) / 255.0;
    const CGFloat blue = static_cast<CGFloat>((colorRef >> 16) & 0xFF) / 255.0;
    // The colour is autoreleased, so the caller must retain it to keep it.
    return NSAutorelease(NSColor::colorWithSRGBRed(red, green, blue, alpha));
}

NSColor* colorWithColorRef(uint32_t colorRef)
{
    return colorWithColorRef(colorRef, 1.0);
}

}  // namespace NSColorExtentions
