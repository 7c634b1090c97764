// Animation groups and animator proxies: property changes made through an animator inside a group
// run on the main run loop, interpolated along the group's timing curve over its duration; the
// group's completion handler runs after the last step of its last animation.
#pragma once

#include <functional>
#include <vector>

#include "Cocoa/NSGeometry.h"
#include "Cocoa/NSObject.h"
#include "Cocoa/NSString.h"

class NSView;

extern COCOA_API NSString* const kCAMediaTimingFunctionLinear;
extern COCOA_API NSString* const kCAMediaTimingFunctionEaseIn;
extern COCOA_API NSString* const kCAMediaTimingFunctionEaseOut;
extern COCOA_API NSString* const kCAMediaTimingFunctionEaseInEaseOut;
extern COCOA_API NSString* const kCAMediaTimingFunctionDefault;

// A timing curve: a cubic Bézier from (0, 0) to (1, 1) through two control points.
class COCOA_API CAMediaTimingFunction : public NSObject {
    NS_DECLARE_CLASS(CAMediaTimingFunction)

    CAMediaTimingFunction() = default;
    CAMediaTimingFunction(double x1, double y1, double x2, double y2) : c{x1, y1, x2, y2} {}
    // One of the named curves; null for another name.
    static NSRef<CAMediaTimingFunction> functionWithName(const NSString* name);
    NSString* name() const { return curveName.get(); }
    // The progress at the time fraction t (both 0..1).
    double valueAt(double t) const;

private:
    double c[4] = {0, 0, 1, 1};
    NSRef<NSString> curveName;
};

class COCOA_API NSAnimationContext : public NSObject {
    NS_DECLARE_CLASS(NSAnimationContext)

    using Changes = std::function<void(NSAnimationContext*)>;
    using Completion = std::function<void()>;

    // Runs the changes in a new group; the completion handler (may be empty) runs once all the
    // group's animations have finished, on a later pass of the main run loop.
    static void runAnimationGroup(const Changes& changes, const Completion& completion = {});
    static void beginGrouping();
    static void endGrouping();
    // The innermost open group; outside any group, an implicit one of 0.25 s.
    static NSAnimationContext* currentContext();

    NSTimeInterval duration() const { return groupDuration; }
    void setDuration(NSTimeInterval value) { groupDuration = value; }
    // Null: the default curve.
    CAMediaTimingFunction* timingFunction() const { return timing.get(); }
    void setTimingFunction(CAMediaTimingFunction* value) { timing = NSRef<CAMediaTimingFunction>::retain(value); }
    void setCompletionHandler(const Completion& handler) { completion = handler; }

    // Animations running now (all groups).
    static NSUInteger runningAnimationCount();

    // --- for animators ---
    // Animates a property of the target from one value list to another in the current group
    // (or with its own duration and curve when given); 'apply' sets the values at each step. A new
    // animation of the same target and property replaces the running one. Without a duration the
    // values are applied at once.
    using Apply = std::function<void(NSObject* target, const std::vector<double>& values)>;
    static void animate(NSObject* target, const void* property, const std::vector<double>& from,
                        const std::vector<double>& to, const Apply& apply, NSTimeInterval ownDuration = -1,
                        CAMediaTimingFunction* ownTiming = nullptr);

    struct Group;

private:
    NSTimeInterval groupDuration = 0.25;
    NSRef<CAMediaTimingFunction> timing;
    Completion completion;
    Group* group = nullptr;
};

// The animator proxy of a view: its setters animate in the current group.
class COCOA_API NSViewAnimator {
public:
    explicit NSViewAnimator(NSView* view) : target(view) {}
    void setFrame(NSRect frame);
    void setFrameOrigin(NSPoint origin);
    void setFrameSize(NSSize size);
    void setAlphaValue(double alpha);
    // For a clip view, scrolls it (scrollToPoint).
    void setBoundsOrigin(NSPoint origin);

private:
    NSView* target;
};
inline NSViewAnimator NSAnimator(NSView* view)
{
    return NSViewAnimator(view);
}
