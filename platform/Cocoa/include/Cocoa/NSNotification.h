// Notifications inside the process, delivered synchronously on the posting thread.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSString.h"

class COCOA_API NSNotification : public NSObject {
    NS_DECLARE_CLASS(NSNotification)

    NSNotification() = default;
    NSNotification(const NSString* name, NSObject* object, const NSDictionary* userInfo);

    NSString* name() const { return notificationName.get(); }
    NSObject* object() const { return sender.get(); }
    NSDictionary* userInfo() const { return info.get(); }

private:
    NSRef<NSString> notificationName;
    NSRef<NSObject> sender;
    NSRef<NSDictionary> info;
};

class COCOA_API NSNotificationCenter : public NSObject {
    NS_DECLARE_CLASS(NSNotificationCenter)

    using Handler = std::function<void(NSNotification*)>;

    NSNotificationCenter() = default;
    static NSNotificationCenter* defaultCenter();

    // The C++ form of addObserver:selector:name:object:. A null name observes every notification, a
    // null object every sender. The observer is not retained: it is removed when it goes away.
    void addObserver(NSObject* observer, Handler handler, const NSString* name, const NSObject* object);
    // The block form: answers the token that removeObserver takes; the centre keeps it until then.
    NSObject* addObserverForName(const NSString* name, const NSObject* object, Handler handler);
    // Every registration of the observer; or those of a name and/or sender (null matches all).
    void removeObserver(NSObject* observer);
    void removeObserver(NSObject* observer, const NSString* name, const NSObject* object);

    void postNotification(NSNotification* notification);
    void postNotificationName(const NSString* name, NSObject* object, const NSDictionary* userInfo = nullptr);

private:
    friend void NotificationsForget(const NSObject* object);
    struct Registration {
        uint64_t id;
        NSObject* observer;
        NSRef<NSObject> token;  // the block form's token, kept until removed
        NSRef<NSString> name;
        const NSObject* object;
        Handler handler;
    };
    void forget(const NSObject* object);
    std::mutex mutex;
    std::vector<Registration> registrations;
    uint64_t nextId = 1;
};
