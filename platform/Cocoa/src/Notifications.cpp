// The default notification centre.
#include <algorithm>

#include "Cocoa/NSNotification.h"
#include "PObj/Base.h"
#include "Runtime.h"

// Keeps a list of registrations and delivers each posted notification to those whose name and
// sender match. The list is guarded by a mutex, but handlers run outside it, so they may post, add
// or remove observers themselves. Removal and forgetting move registrations out of the list first
// and release them after unlocking.
NS_IMPLEMENT_CLASS(NSNotification, NSObject)
NS_IMPLEMENT_CLASS(NSNotificationCenter, NSObject)

namespace {
// Lets NotificationsForget look for the centre without creating it; null until defaultCenter is
// first called.
std::atomic<NSNotificationCenter*> defaultCenterInstance{nullptr};
}

NSNotification::NSNotification(const NSString* name, NSObject* object, const NSDictionary* userInfo)
    : notificationName(NSRef<NSString>::retain(const_cast<NSString*>(name))),
      sender(NSRef<NSObject>::retain(object)),
      info(NSRef<NSDictionary>::retain(const_cast<NSDictionary*>(userInfo)))
{
}

NSNotificationCenter* NSNotificationCenter::defaultCenter()
{
    static NSNotificationCenter* center = [] {
        auto* made = new NSNotificationCenter;  // lives as long as the process
        defaultCenterInstance = made;
        return made;
    }();
    return center;
}

void NSNotificationCenter::addObserver(NSObject* observer, Handler handler, const NSString* name,
                                       const NSObject* object)
{
    if (!observer || !handler) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CocoaRuntimeTrack(observer);
    if (object)
        CocoaRuntimeTrack(object);
    std::lock_guard<std::mutex> lock(mutex);
    registrations.push_back(Registration{nextId++, observer, nullptr,
                                         NSRef<NSString>::retain(const_cast<NSString*>(name)), object,
                                         std::move(handler)});
}

NSObject* NSNotificationCenter::addObserverForName(const NSString* name, const NSObject* object, Handler handler)
{
    if (!handler) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    // The token serves as the observer, and the registration holds a reference to it. That keeps
    // the returned pointer valid until the registration is removed, which is done by passing the
    // token to removeObserver.
    NSRef<NSObject> token = NSMake<NSObject>();
    if (object)
        CocoaRuntimeTrack(object);
    std::lock_guard<std::mutex> lock(mutex);
    registrations.push_back(Registration{nextId++, token.get(), token,
                                         NSRef<NSString>::retain(const_cast<NSString*>(name)), object,
                                         std::move(handler)});
    return token.get();
}

void NSNotificationCenter::removeObserver(NSObject* observer)
{
    removeObserver(observer, nullptr, nullptr);
}

void NSNotificationCenter::removeObserver(NSObject* observer, const NSString* name, const NSObject* object)
{
    std::vector<Registration> removed;  // tokens are released outside the lock
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = registrations.begin(); it != registrations.end();) {
        // A null name or object matches everything. A registration made for any name is not
        // removed by a call that gives a particular one.
        const bool match = it->observer == observer && (!name || (it->name && it->name->isEqual(name))) &&
                           (!object || it->object == object);
        if (match) {
            removed.push_back(std::move(*it));
            it = registrations.erase(it);
        } else {
            ++it;
        }
    }
}

void NSNotificationCenter::postNotification(NSNotification* notification)
{
    if (!notification)
        return;
    // A handler may drop the caller's last reference; this one keeps the notification alive for
    // the remaining handlers.
    NSRef<NSNotification> hold = NSRef<NSNotification>::retain(notification);
    std::vector<std::pair<uint64_t, Handler>> targets;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const Registration& r : registrations) {
            // A registration without a name hears every name, and one without an object hears
            // every sender.
            if (r.name && !r.name->isEqual(notification->name()))
                continue;
            if (r.object && r.object != notification->object())
                continue;
            // Copies are taken, so the list may change during delivery. Observers added by a
            // handler are not in this round.
            targets.emplace_back(r.id, r.handler);
        }
    }
    for (auto& [id, handler] : targets) {
        {
            // An observer removed by an earlier handler of this post hears nothing more.
            std::lock_guard<std::mutex> lock(mutex);
            // Looked up by id, since one observer can have several registrations. If handler 1
            // removes the second of three, handler 3 is the next to run.
            if (std::none_of(registrations.begin(), registrations.end(),
                             [id = id](const Registration& r) { return r.id == id; }))
                continue;
        }
        handler(notification);
    }
}

void NSNotificationCenter::postNotificationName(const NSString* name, NSObject* object, const NSDictionary* userInfo)
{
    NSRef<NSNotification> notification = NSMake<NSNotification>(name, object, userInfo);
    postNotification(notification);
}

void NSNotificationCenter::forget(const NSObject* object)
{
    // Declared before the lock and therefore destroyed after it, so whatever the registrations
    // release is released with the mutex free.
    std::vector<Registration> removed;
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = registrations.begin(); it != registrations.end();) {
        // A sender that went away can post nothing more: its registrations go too.
        if (it->observer == object || it->object == object) {
            removed.push_back(std::move(*it));
            it = registrations.erase(it);
        } else {
            ++it;
        }
    }
}

void NotificationsForget(const NSObject* object)
{
    // With no centre yet there are no registrations in it to drop.
    if (NSNotificationCenter* center = defaultCenterInstance.load())
        center->forget(object);
}
