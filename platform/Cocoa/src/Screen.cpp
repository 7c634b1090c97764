// Screens, device descriptions and boxed geometry values.
#include "Cocoa/NSScreen.h"

#include <cmath>

#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSWindow.h"

// Boxes geometry in a value object and answers questions about the screen. One NSRect holds a
// size, a point or a whole rect, and the coder pair stores it as four doubles under fixed keys.
// The screen methods ask the current display each time and fall back to their own values when
// there is none. A window's device description falls back in turn to that of the main screen.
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

// Compares all four numbers of the rect, whichever factory made the value; null or an object of
// another class is unequal.
bool NSValue::isEqual(const NSObject* other) const
{
    const NSValue* value = dynamic_cast<const NSValue*>(other);
    return value && NSEqualRects(rect, value->rect);
}

void NSValue::encodeWithCoder(NSKeyedArchiver* coder) const
{
    coder->encodeDouble(rect.origin.x, NSStr("NS.rect.x"));
    coder->encodeDouble(rect.origin.y, NSStr("NS.rect.y"));
    coder->encodeDouble(rect.size.width, NSStr("NS.rect.width"));
    coder->encodeDouble(rect.size.height, NSStr("NS.rect.height"));
}

bool NSValue::initWithCoder(NSKeyedUnarchiver* coder)
{
    double parts[4];
    // The keys and their order must match encodeWithCoder and the arguments of NSMakeRect below.
    const char* const keys[4] = {"NS.rect.x", "NS.rect.y", "NS.rect.width", "NS.rect.height"};
    for (int i = 0; i < 4; i++) {
        NSRef<NSString> key = NSStr(keys[i]);
        if (!coder->containsValueForKey(key))
            return false;
        parts[i] = coder->decodeDoubleForKey(key);
        // NaN and infinities are refused, as is a missing key. The rect is assigned only after all
        // four parts pass, so a failed decode leaves it untouched.
        if (!std::isfinite(parts[i]))
            return false;
    }
    rect = NSMakeRect(parts[0], parts[1], parts[2], parts[3]);
    return true;
}

NSScreen* NSScreen::mainScreen()
{
    // Made on the first call and detached from its reference, so the pointer stays valid until the
    // process ends.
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
