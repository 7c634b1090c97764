// Animation groups stepped by a timer of the main run loop.
#include "Cocoa/NSAnimationContext.h"

#include <cmath>
#include <memory>

#include "Cocoa/NSClock.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSScrollView.h"
#include "Cocoa/NSView.h"

NS_IMPLEMENT_CLASS(CAMediaTimingFunction, NSObject)
NS_IMPLEMENT_CLASS(NSAnimationContext, NSObject)

NSString* const kCAMediaTimingFunctionLinear = NSStr("linear").detach();
NSString* const kCAMediaTimingFunctionEaseIn = NSStr("easeIn").detach();
NSString* const kCAMediaTimingFunctionEaseOut = NSStr("easeOut").detach();
NSString* const kCAMediaTimingFunctionEaseInEaseOut = NSStr("easeInEaseOut").detach();
NSString* const kCAMediaTimingFunctionDefault = NSStr("default").detach();

NSRef<CAMediaTimingFunction> CAMediaTimingFunction::functionWithName(const NSString* name)
{
    if (!name)
        return nullptr;
    NSRef<CAMediaTimingFunction> f;
    if (name->isEqualToString(kCAMediaTimingFunctionLinear))
        f = NSMake<CAMediaTimingFunction>(0.0, 0.0, 1.0, 1.0);
    else if (name->isEqualToString(kCAMediaTimingFunctionEaseIn))
        f = NSMake<CAMediaTimingFunction>(0.42, 0.0, 1.0, 1.0);
    else if (name->isEqualToString(kCAMediaTimingFunctionEaseOut))
        f = NSMake<CAMediaTimingFunction>(0.0, 0.0, 0.58, 1.0);
    else if (name->isEqualToString(kCAMediaTimingFunctionEaseInEaseOut))
        f = NSMake<CAMediaTimingFunction>(0.42, 0.0, 0.58, 1.0);
    else if (name->isEqualToString(kCAMediaTimingFunctionDefault))
        f = NSMake<CAMediaTimingFunction>(0.25, 0.1, 0.25, 1.0);
    else
        return nullptr;
    f->curveName = NSString::stringWithString(name);
    return f;
}

double CAMediaTimingFunction::valueAt(double t) const
{
    if (!(t > 0))
        return 0;
    if (t >= 1)
        return 1;
    auto bez = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    // Find s with x(s) = t by bisection, then answer y(s).
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 60; ++i) {
        s = (lo + hi) / 2;
        if (bez(c[0], c[2], s) < t)
            lo = s;
        else
            hi = s;
    }
    return bez(c[1], c[3], s);
}

// --- groups and the stepper -----------------------------------------------------------------------

struct NSAnimationContext::Group {
    Completion completion;
    int pending = 0;
    bool closed = false;
    bool done = false;
};

namespace {
struct Animation {
    NSRef<NSObject> target;
    const void* property;
    std::vector<double> from, to;
    NSAnimationContext::Apply apply;
    NSTimeInterval start, duration;
    NSRef<CAMediaTimingFunction> timing;
    // Every group open when it started: an outer group completes after its inner groups' work.
    std::vector<std::shared_ptr<NSAnimationContext::Group>> groups;
};

struct AnimationState {
    std::vector<NSRef<NSAnimationContext>> stack;
    std::vector<std::shared_ptr<NSAnimationContext::Group>> openGroups;
    std::vector<Animation> running;
    NSRef<NSTimer> timer;
    NSRef<NSAnimationContext> implicitContext;
};
AnimationState& State()
{
    static auto* state = new AnimationState;
    return *state;
}

NSTimeInterval Now()
{
    return NSCurrentClock().now();
}

void FinishGroupLater(const std::shared_ptr<NSAnimationContext::Group>& group)
{
    if (!group || group->done || !group->closed || group->pending > 0)
        return;
    group->done = true;
    if (!group->completion)
        return;
    // The handler runs on a later pass of the loop, after the step that ended the last animation.
    auto handler = group->completion;
    NSRef<NSTimer> t = NSTimer::timerWithTimeInterval(0, false, [handler](NSTimer*) { handler(); });
    NSRunLoop::mainRunLoop()->addTimer(t, NSRunLoopCommonModes);
}

void Step(NSTimer*);

void EnsureTimer()
{
    AnimationState& s = State();
    if (s.timer && s.timer->isValid())
        return;
    s.timer = NSTimer::timerWithTimeInterval(1.0 / 60.0, true, &Step);
    NSRunLoop::mainRunLoop()->addTimer(s.timer, NSRunLoopCommonModes);
}

void Step(NSTimer*)
{
    AnimationState& s = State();
    const NSTimeInterval now = Now();
    std::vector<Animation> ended;
    std::vector<Animation> current;
    current.swap(s.running);
    for (Animation& a : current) {
        const double t = a.duration > 0 ? std::fmin(1.0, (now - a.start) / a.duration) : 1.0;
        const double p = a.timing ? a.timing->valueAt(t) : t;
        std::vector<double> v(a.to.size());
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = t >= 1.0 ? a.to[i] : a.from[i] + (a.to[i] - a.from[i]) * p;
        a.apply(a.target, v);
        if (t >= 1.0)
            ended.push_back(std::move(a));
        else
            s.running.push_back(std::move(a));
    }
    // Animations added by the steps themselves were appended to the (then empty) list meanwhile.
    for (Animation& a : ended) {
        for (auto& g : a.groups) {
            g->pending--;
            FinishGroupLater(g);
        }
    }
    if (s.running.empty() && s.timer) {
        s.timer->invalidate();
        s.timer.reset();
    }
}
}  // namespace

void NSAnimationContext::beginGrouping()
{
    AnimationState& s = State();
    NSRef<NSAnimationContext> ctx = NSMake<NSAnimationContext>();
    auto group = std::make_shared<Group>();
    ctx->group = group.get();
    s.openGroups.push_back(group);
    s.stack.push_back(ctx);
}

void NSAnimationContext::endGrouping()
{
    AnimationState& s = State();
    if (s.stack.empty())
        return;
    NSRef<NSAnimationContext> ctx = s.stack.back();
    s.stack.pop_back();
    std::shared_ptr<Group> group = s.openGroups.back();
    s.openGroups.pop_back();
    group->completion = ctx->completion;
    group->closed = true;
    FinishGroupLater(group);
}

void NSAnimationContext::runAnimationGroup(const Changes& changes, const Completion& completion)
{
    beginGrouping();
    NSAnimationContext* ctx = currentContext();
    ctx->completion = completion;
    try {
        if (changes)
            changes(ctx);
    } catch (...) {
        endGrouping();
        throw;
    }
    endGrouping();
}

NSAnimationContext* NSAnimationContext::currentContext()
{
    AnimationState& s = State();
    if (!s.stack.empty())
        return s.stack.back().get();
    if (!s.implicitContext)
        s.implicitContext = NSMake<NSAnimationContext>();
    return s.implicitContext.get();
}

NSUInteger NSAnimationContext::runningAnimationCount()
{
    return State().running.size();
}

void NSAnimationContext::animate(NSObject* target, const void* property, const std::vector<double>& from,
                                 const std::vector<double>& to, const Apply& apply, NSTimeInterval ownDuration,
                                 CAMediaTimingFunction* ownTiming)
{
    if (!target || !apply)
        return;
    AnimationState& s = State();
    // A running animation of the same property gives way.
    for (size_t i = 0; i < s.running.size(); ++i) {
        if (s.running[i].target.get() == target && s.running[i].property == property) {
            std::vector<std::shared_ptr<Group>> groups = s.running[i].groups;
            s.running.erase(s.running.begin() + static_cast<std::ptrdiff_t>(i));
            for (auto& g : groups) {
                g->pending--;
                FinishGroupLater(g);
            }
            break;
        }
    }
    NSAnimationContext* ctx = currentContext();
    const NSTimeInterval duration = ownDuration >= 0 ? ownDuration : ctx->duration();
    if (!(duration > 0) || !std::isfinite(duration)) {
        apply(target, to);
        return;
    }
    Animation a;
    a.target = NSRef<NSObject>::retain(target);
    a.property = property;
    a.from = from;
    a.to = to;
    a.apply = apply;
    a.start = Now();
    a.duration = duration;
    a.timing = NSRef<CAMediaTimingFunction>::retain(ownTiming ? ownTiming : ctx->timingFunction());
    if (!a.timing)
        a.timing = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionDefault);
    a.groups = s.openGroups;
    for (auto& g : a.groups)
        g->pending++;
    s.running.push_back(std::move(a));
    EnsureTimer();
}

// --- the view animator ----------------------------------------------------------------------------

namespace {
const char animFrameKey = 0, animAlphaKey = 0, animBoundsKey = 0;
bool Finite(const std::vector<double>& v)
{
    for (double x : v)
        if (!std::isfinite(x))
            return false;
    return true;
}
}  // namespace

void NSViewAnimator::setFrame(NSRect frame)
{
    if (!target)
        return;
    const NSRect f = target->frame();
    const std::vector<double> to{frame.origin.x, frame.origin.y, frame.size.width, frame.size.height};
    NSParameterAssertText(Finite(to) && frame.size.width >= 0 && frame.size.height >= 0, "frame is finite");
    NSAnimationContext::animate(target, &animFrameKey, {f.origin.x, f.origin.y, f.size.width, f.size.height}, to,
                                [](NSObject* o, const std::vector<double>& v) {
                                    static_cast<NSView*>(o)->setFrame(NSMakeRect(v[0], v[1], v[2], v[3]));
                                });
}

void NSViewAnimator::setFrameOrigin(NSPoint origin)
{
    if (target)
        setFrame(NSRect{origin, target->frame().size});
}

void NSViewAnimator::setFrameSize(NSSize size)
{
    if (target)
        setFrame(NSRect{target->frame().origin, size});
}

void NSViewAnimator::setAlphaValue(double alpha)
{
    if (!target)
        return;
    NSParameterAssertText(std::isfinite(alpha), "alpha is finite");
    NSAnimationContext::animate(target, &animAlphaKey, {NSViewAlphaValue(target)}, {alpha},
                                [](NSObject* o, const std::vector<double>& v) {
                                    NSViewSetAlphaValue(static_cast<NSView*>(o), v[0]);
                                });
}

void NSViewAnimator::setBoundsOrigin(NSPoint origin)
{
    if (!target)
        return;
    NSParameterAssertText(std::isfinite(origin.x) && std::isfinite(origin.y), "origin is finite");
    const NSPoint o = target->bounds().origin;
    NSAnimationContext::animate(target, &animBoundsKey, {o.x, o.y}, {origin.x, origin.y},
                                [](NSObject* obj, const std::vector<double>& v) {
                                    if (auto* clip = dynamic_cast<NSClipView*>(obj))
                                        clip->scrollToPoint(NSMakePoint(v[0], v[1]));
                                    else
                                        static_cast<NSView*>(obj)->setBoundsOrigin(NSMakePoint(v[0], v[1]));
                                });
}
