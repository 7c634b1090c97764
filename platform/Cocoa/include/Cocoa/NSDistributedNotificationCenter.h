// Notifications between the processes of one user. Every process that observes binds a datagram
// socket in the user's private socket folder ($XDG_RUNTIME_DIR/Pelmark/notifications, else
// /tmp/pelmark-<uid>/notifications; folders 0700, owner and mode checked, links refused); a post is
// sent to every socket there, the poster's own included. Only datagrams from processes of the same
// user are taken. A notification reaches each matching observer through the run loop of the thread
// that registered it, so the handler runs when that loop runs. The name and the object (a string)
// travel; user info does not.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Cocoa/NSNotification.h"
#include "Cocoa/NSRunLoop.h"

class COCOA_API NSDistributedNotificationCenter : public NSObject {
    NS_DECLARE_CLASS(NSDistributedNotificationCenter)

    using Handler = std::function<void(NSNotification*)>;

    NSDistributedNotificationCenter() = default;
    // The process's centre (made on first use, kept for the process).
    static NSDistributedNotificationCenter* defaultCenter();

    // Observes notifications of the name (null: all) and object (null: any). The observer is not
    // retained: remove it before it ends. False when the socket folder cannot be used.
    bool addObserver(NSObject* observer, Handler handler, const NSString* name, const NSString* object);
    void removeObserver(NSObject* observer);

    // Sends the notification to every observing process of the user; the delivery is always
    // immediate. User info is not carried.
    void postNotificationName(const NSString* name, const NSString* object, const NSDictionary* userInfo,
                              bool deliverImmediately);

    // The socket folder of the user, made when missing; empty (after logging why) when it is not the
    // user's private folder.
    static std::string SocketFolder();

private:
    struct Registration {
        uint64_t id;
        NSObject* observer;
        std::string name;  // empty: all
        bool anyName;
        std::string object;
        bool anyObject;
        NSRunLoop* runLoop;
        Handler handler;
    };
    bool ensureReceiver();
    void receive();
    void dispatch(const std::string& name, const std::string& object);

    std::mutex mutex;
    std::vector<Registration> registrations;
    uint64_t nextId = 1;
    int socketHandle = -1;
    std::string socketPath;
};
