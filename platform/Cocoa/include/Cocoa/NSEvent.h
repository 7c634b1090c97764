// Events of the headless application: synthesised by tests and by the layer itself.
#pragma once

#include <functional>

#include "Cocoa/NSGeometry.h"
#include "Cocoa/NSString.h"

class NSWindow;
class NSGraphicsContext;

typedef NSUInteger NSEventType;
enum : NSEventType {
    NSLeftMouseDown = 1,
    NSLeftMouseUp = 2,
    NSRightMouseDown = 3,
    NSRightMouseUp = 4,
    NSMouseMoved = 5,
    NSLeftMouseDragged = 6,
    NSRightMouseDragged = 7,
    NSMouseEntered = 8,
    NSMouseExited = 9,
    NSKeyDown = 10,
    NSKeyUp = 11,
    NSFlagsChanged = 12,
    NSAppKitDefined = 13,
    NSPeriodic = 16,
    NSScrollWheel = 22,
    NSEventTypeMagnify = 30,
};

typedef unsigned long long NSEventMask;
inline constexpr NSEventMask NSEventMaskFromType(NSEventType type)
{
    return 1ull << type;
}
constexpr NSEventMask NSLeftMouseDownMask = 1ull << NSLeftMouseDown;
constexpr NSEventMask NSLeftMouseUpMask = 1ull << NSLeftMouseUp;
constexpr NSEventMask NSRightMouseDownMask = 1ull << NSRightMouseDown;
constexpr NSEventMask NSRightMouseUpMask = 1ull << NSRightMouseUp;
constexpr NSEventMask NSMouseMovedMask = 1ull << NSMouseMoved;
constexpr NSEventMask NSLeftMouseDraggedMask = 1ull << NSLeftMouseDragged;
constexpr NSEventMask NSMouseEnteredMask = 1ull << NSMouseEntered;
constexpr NSEventMask NSMouseExitedMask = 1ull << NSMouseExited;
constexpr NSEventMask NSKeyDownMask = 1ull << NSKeyDown;
constexpr NSEventMask NSKeyUpMask = 1ull << NSKeyUp;
constexpr NSEventMask NSFlagsChangedMask = 1ull << NSFlagsChanged;
constexpr NSEventMask NSScrollWheelMask = 1ull << NSScrollWheel;
constexpr NSEventMask NSEventMaskMagnify = 1ull << NSEventTypeMagnify;
constexpr NSEventMask NSAppKitDefinedMask = 1ull << NSAppKitDefined;
constexpr NSEventMask NSPeriodicMask = 1ull << NSPeriodic;
constexpr NSEventMask NSAnyEventMask = ~0ull;

// Modifier flags.
enum : NSUInteger {
    NSShiftKeyMask = 1u << 17,
    NSControlKeyMask = 1u << 18,
    NSAlternateKeyMask = 1u << 19,
    NSCommandKeyMask = 1u << 20,
    NSDeviceIndependentModifierFlagsMask = 0xFF0000u,
};

class COCOA_API NSEvent : public NSObject {
    NS_DECLARE_CLASS(NSEvent)

    NSEvent() : NSEvent(NSAppKitDefined, nullptr, 0, 0, 0, 0) {}
    // An event of the type for the window (may be null), made now on the process clock.
    NSEvent(NSEventType type, NSWindow* window, NSUInteger modifierFlags, short subtype, NSInteger data1,
            NSInteger data2);
    // Everything an input event carries; the window is found by its number.
    struct Fields {
        NSEventType type = NSMouseMoved;
        NSPoint location{0, 0};  // in the window's base coordinates, or the screen's without a window
        NSUInteger modifierFlags = 0;
        NSTimeInterval timestamp = -1;  // negative: now
        NSInteger windowNumber = 0;
        NSInteger eventNumber = 0;
        NSInteger clickCount = 0;
        float pressure = 0;
        NSInteger trackingNumber = 0;
        void* userData = nullptr;
        NSRef<NSString> characters;
        NSRef<NSString> charactersIgnoringModifiers;
        bool isARepeat = false;
        unsigned short keyCode = 0;
        CGFloat deltaX = 0;
        CGFloat deltaY = 0;
        CGFloat magnification = 0;
    };
    explicit NSEvent(const Fields& fields);
    ~NSEvent() override;

    // The makers of Cocoa; the graphics context is not used.
    static NSRef<NSEvent> mouseEventWithType(NSEventType type, NSPoint location, NSUInteger modifierFlags,
                                             NSTimeInterval timestamp, NSInteger windowNumber,
                                             NSGraphicsContext* context, NSInteger eventNumber, NSInteger clickCount,
                                             float pressure);
    static NSRef<NSEvent> enterExitEventWithType(NSEventType type, NSPoint location, NSUInteger modifierFlags,
                                                 NSTimeInterval timestamp, NSInteger windowNumber,
                                                 NSGraphicsContext* context, NSInteger eventNumber,
                                                 NSInteger trackingNumber, void* userData);
    static NSRef<NSEvent> keyEventWithType(NSEventType type, NSPoint location, NSUInteger modifierFlags,
                                           NSTimeInterval timestamp, NSInteger windowNumber, NSGraphicsContext* context,
                                           const NSString* characters, const NSString* charactersIgnoringModifiers,
                                           bool isARepeat, unsigned short keyCode);
    // Wheel and magnify events, which Cocoa programs cannot make; for tests and the layer itself.
    static NSRef<NSEvent> scrollWheelEvent(NSPoint location, NSUInteger modifierFlags, NSInteger windowNumber,
                                           CGFloat deltaX, CGFloat deltaY);
    static NSRef<NSEvent> magnifyEvent(NSPoint location, NSUInteger modifierFlags, NSInteger windowNumber,
                                       CGFloat magnification);

    // The mouse in screen coordinates (origin bottom left of the main screen, y up) and the modifier
    // keys held: as of the last event the application dispatched, or as a test set them.
    static NSPoint mouseLocation();
    static void setMouseLocation(NSPoint screenPoint);
    static NSUInteger currentModifierFlags();  // Cocoa's class property modifierFlags
    static void setCurrentModifierFlags(NSUInteger flags);

    // Periodic events: after the delay, one NSPeriodic event on the main thread's queue every period
    // (never more than one waits there), until stopPeriodicEvents; a tracking loop takes them to
    // act while the mouse stands still. Starting them twice raises NSInternalInconsistencyException,
    // stopping them when none run does nothing.
    static void startPeriodicEventsAfterDelay(NSTimeInterval delay, NSTimeInterval period);
    static void stopPeriodicEvents();

    // Local monitors see the events the application dispatches (sendEvent) whose type is in the
    // mask, in the order they were added; a handler answers the event to dispatch (the same one,
    // another, or null to drop it). The answer is the monitor, kept until removeMonitor.
    using MonitorHandler = std::function<NSEvent*(NSEvent*)>;
    static NSObject* addLocalMonitorForEventsMatchingMask(NSEventMask mask, MonitorHandler handler);
    static void removeMonitor(NSObject* monitor);
    // Runs the monitors for the event; answers what is left to dispatch. Used by NSApplication.
    static NSRef<NSEvent> runLocalMonitors(NSEvent* event);

    static NSRef<NSEvent> eventWithType(NSEventType type, NSWindow* window = nullptr, NSUInteger modifierFlags = 0)
    {
        return NSMake<NSEvent>(type, window, modifierFlags, 0, 0, 0);
    }
    // An application-defined or app-kit-defined event with its subtype and data.
    static NSRef<NSEvent> otherEventWithType(NSEventType type, NSWindow* window, short subtype, NSInteger data1,
                                             NSInteger data2)
    {
        return NSMake<NSEvent>(type, window, 0, subtype, data1, data2);
    }

    NSEventType type() const { return eventType; }
    NSWindow* window() const { return eventWindow; }
    NSUInteger modifierFlags() const { return flags; }
    short subtype() const { return eventSubtype; }
    NSInteger data1() const { return eventData1; }
    NSInteger data2() const { return eventData2; }
    // Seconds on the process clock when the event was made.
    NSTimeInterval timestamp() const { return time; }
    // Order of making: an event made earlier has a smaller number.
    uint64_t sequenceNumber() const { return sequence; }

    NSPoint locationInWindow() const { return location; }
    NSInteger windowNumber() const { return number; }
    NSInteger eventNumber() const { return fields.eventNumber; }
    NSInteger clickCount() const { return fields.clickCount; }
    float pressure() const { return fields.pressure; }
    NSInteger trackingNumber() const { return fields.trackingNumber; }
    void* userData() const { return fields.userData; }
    CGFloat deltaX() const { return fields.deltaX; }
    CGFloat deltaY() const { return fields.deltaY; }
    CGFloat magnification() const { return fields.magnification; }
    // Key events only (key down, key up, flags changed for keyCode): others raise
    // NSInternalInconsistencyException, as in Cocoa.
    unsigned short keyCode() const;
    NSString* characters() const;
    NSString* charactersIgnoringModifiers() const;
    bool isARepeat() const;

private:
    void requireKeyEvent(bool flagsChangedToo) const;
    NSEventType eventType;
    NSWindow* eventWindow;  // retained
    NSUInteger flags;
    short eventSubtype;
    NSInteger eventData1;
    NSInteger eventData2;
    NSTimeInterval time;
    uint64_t sequence;
    Fields fields;
    NSPoint location{0, 0};
    NSInteger number = 0;
};
