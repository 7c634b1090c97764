// Events of the headless application: synthesised by tests and by the layer itself.
#pragma once

#include "Cocoa/NSObject.h"

class NSWindow;

typedef NSUInteger NSEventType;
enum : NSEventType {
    NSLeftMouseDown = 1,
    NSLeftMouseUp = 2,
    NSRightMouseDown = 3,
    NSRightMouseUp = 4,
    NSMouseMoved = 5,
    NSLeftMouseDragged = 6,
    NSMouseEntered = 8,
    NSMouseExited = 9,
    NSKeyDown = 10,
    NSKeyUp = 11,
    NSFlagsChanged = 12,
    NSAppKitDefined = 13,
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
constexpr NSEventMask NSAppKitDefinedMask = 1ull << NSAppKitDefined;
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
    ~NSEvent() override;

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

private:
    NSEventType eventType;
    NSWindow* eventWindow;  // retained
    NSUInteger flags;
    short eventSubtype;
    NSInteger eventData1;
    NSInteger eventData2;
    NSTimeInterval time;
    uint64_t sequence;
};
