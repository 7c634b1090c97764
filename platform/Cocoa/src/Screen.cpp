// Screens, device descriptions and boxed geometry values.
#include "Cocoa/NSScreen.h"

#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSWindow.h"

NSString* const NSDeviceResolution = NSStr("NSDeviceResolution").detach();

NS_IMPLEMENT_CLASS(NSValue, NSObject)
NS_IMPLEMENT_CLASS(NSScreen, NSObject)

NSRef<NSValue> NSValue::valueWithSize(NSSize size)
{
    NSRef<NSValue> value = NSMake<NSValue>();
    value->rect.size = size;
    return value;
}

NSRef<NSValue> NSValue::valueWithPoint(NSPoint point)
{
    NSRef<NSValue> value = NSMake<NSValue>();
    value->rect.origin = point;
    return value;
}

NSRef<NSValue> NSValue::valueWithRect(NSRect rect)
{
    NSRef<NSValue> value = NSMake<NSValue>();
    value->rect = rect;
    return value;
}

bool NSValue::isEqual(const NSObject* other) const
{
    const NSValue* value = dynamic_cast<const NSValue*>(other);
    return value && NSEqualRects(rect, value->rect);
}

NSScreen* NSScreen::mainScreen()
{
    static NSScreen* screen = NSMake<NSScreen>().detach();
    return screen;
}

NSRect NSScreen::frame() const
{
    if (NSDisplayBackend* display = NSCurrentDisplay())
        return display->screenFrame();
    return NSMakeRect(0, 0, 1440, 900);
}

NSRect NSScreen::visibleFrame() const
{
    if (NSDisplayBackend* display = NSCurrentDisplay())
        return display->screenVisibleFrame();
    return frame();
}

CGFloat NSScreen::backingScaleFactor() const
{
    if (NSDisplayBackend* display = NSCurrentDisplay())
        return display->screenScale();
    return scaleFactor;
}

NSRef<NSDictionary> NSScreen::deviceDescription() const
{
    NSRef<NSValue> resolution = NSValue::valueWithSize(NSMakeSize(72, 72));
    return NSDictionary::dictionaryWithObject(resolution.get(), NSDeviceResolution);
}

NSRef<NSDictionary> NSWindow::deviceDescription() const
{
    if (description)
        return NSDictionary::dictionaryWithDictionary(description.get());
    return NSScreen::mainScreen()->deviceDescription();
}

void NSWindow::setDeviceDescription(NSDictionary* value)
{
    description = NSRef<NSDictionary>::retain(value);
}
