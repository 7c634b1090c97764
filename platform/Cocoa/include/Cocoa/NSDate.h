// Points in time on the process clock.
#pragma once

#include "Cocoa/NSClock.h"
#include "Cocoa/NSObject.h"

// Holds one reading of the process clock in seconds and offers no setter for it, so moving a date
// means making a new one.
class COCOA_API NSDate : public NSObject {
    NS_DECLARE_CLASS(NSDate)

    NSDate();  // now
    explicit NSDate(NSTimeInterval clockTime) : time(clockTime) {}

    static NSRef<NSDate> date() { return NSMake<NSDate>(); }
    static NSRef<NSDate> dateWithTimeIntervalSinceNow(NSTimeInterval seconds);
    static NSRef<NSDate> distantPast();
    static NSRef<NSDate> distantFuture();

    // Seconds on the process clock.
    NSTimeInterval clockTime() const { return time; }
    NSTimeInterval timeIntervalSinceNow() const;
    // Positive when this date is the later one: 12.5 against 10 gives 2.5. The other date must not
    // be null.
    NSTimeInterval timeIntervalSinceDate(const NSDate* other) const { return time - other->time; }
    NSRef<NSDate> dateByAddingTimeInterval(NSTimeInterval seconds) const;
    bool isDistantFuture() const;

    bool isEqual(const NSObject* other) const override;
    NSUInteger hash() const override;

private:
    // No default value here, so each constructor has to set it.
    NSTimeInterval time;
};
