// Notifications between the processes of one user over datagram sockets in a private folder.
#include "Cocoa/NSDistributedNotificationCenter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "PObj/Base.h"
#include "Runtime.h"

// Each observing process binds one datagram socket, named after its process id, in a folder shared
// by the processes of the user, and a post sends one datagram to the sockets there, the poster's
// own included. The socket and its thread are made by the first addObserver, so a process that
// only posts has neither. The thread in receive() checks sender and format and hands name and
// object to dispatch(), which queues a block on the run loop of the thread that registered. The
// mutex guards the registrations and the making of the socket; handlers run without it.
NS_IMPLEMENT_CLASS(NSDistributedNotificationCenter, NSObject)

namespace {

const char dncMagic[] = "PELMDNC1";
constexpr size_t dncMaximalDatagram = 65536;

void dncLogFailure(const std::string& what)
{
    std::fprintf(stderr, "NSDistributedNotificationCenter: %s\n", what.c_str());
}

// Makes the folder (0700) when missing; true when it is a real folder of the user, private to him.
bool dncPrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        dncLogFailure("cannot make " + path + ": " + std::strerror(errno));
        return false;
    }
    struct stat st;
    // lstat does not follow links, so a symbolic link at this path is refused even when it points
    // to a folder of the user.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        dncLogFailure(path + " is not a folder of this user");
        return false;
    }
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        dncLogFailure("cannot make " + path + " private");
        return false;
    }
    return true;
}

bool dncFillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must leave room for the closing zero that the memset put there: with a sun_path of
    // 108 bytes, 107 characters fit and 108 do not.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

std::string dncUtf8Of(const NSString* text)
{
    return text ? std::string(text->UTF8String()) : std::string();
}

}  // namespace

std::string NSDistributedNotificationCenter::SocketFolder()
{
    std::string base;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute path is taken; an unset, empty or relative value leads to the folder in
    // /tmp, for user 1000 /tmp/pelmark-1000/notifications. Processes reach each other only when
    // they arrive at the same folder.
    if (runtime && runtime[0] == '/') {
        base = std::string(runtime) + "/Pelmark";
    } else {
        base = "/tmp/pelmark-" + std::to_string(::geteuid());
    }
    if (!dncPrivateFolder(base))
        return std::string();
    const std::string folder = base + "/notifications";
    if (!dncPrivateFolder(folder))
        return std::string();
    return folder;
}

NSDistributedNotificationCenter* NSDistributedNotificationCenter::defaultCenter()
{
    static NSDistributedNotificationCenter* center = new NSDistributedNotificationCenter;  // kept for the process
    return center;
}

// Makes the socket and its thread once. A failure leaves socketHandle as it was, so the next
// addObserver tries again.
bool NSDistributedNotificationCenter::ensureReceiver()
{
    // Called with the mutex held.
    if (socketHandle >= 0)
        return true;
    const std::string folder = SocketFolder();
    if (folder.empty())
        return false;
    const std::string path = folder + "/" + std::to_string(::getpid()) + ".sock";
    sockaddr_un address;
    if (!dncFillAddress(path, address)) {
        dncLogFailure("socket path too long: " + path);
        return false;
    }
    const int handle = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return false;
    // A socket of this process id is left by an ended process.
    ::unlink(path.c_str());
    if (::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        dncLogFailure("cannot bind " + path + ": " + std::strerror(errno));
        ::close(handle);
        return false;
    }
    ::chmod(path.c_str(), 0600);
    const int on = 1;
    ::setsockopt(handle, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    // Set before the thread starts, because receive() reads it without taking the mutex.
    socketHandle = handle;
    socketPath = path;
    std::thread([this] {
        CocoaBlockSignalsOfThisThread();
        receive();
    }).detach();
    return true;
}

bool NSDistributedNotificationCenter::addObserver(NSObject* observer, Handler handler, const NSString* name,
                                                  const NSString* object)
{
    if (!observer || !handler) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (!ensureReceiver())
        return false;
    // Null and empty differ here: null matches whatever is posted, an empty text only an empty
    // one. The current run loop is kept so that the handler later runs on the registering thread.
    registrations.push_back(Registration{nextId++, observer, dncUtf8Of(name), name == nullptr, dncUtf8Of(object),
                                         object == nullptr, NSRunLoop::currentRunLoop(), std::move(handler)});
    return true;
}

void NSDistributedNotificationCenter::removeObserver(NSObject* observer)
{
    std::lock_guard<std::mutex> lock(mutex);
    registrations.erase(std::remove_if(registrations.begin(), registrations.end(),
                                       [observer](const Registration& r) { return r.observer == observer; }),
                        registrations.end());
}

// The dictionary and the flag are not sent; only name and object travel. Nothing is called from
// here: even observers in this process are reached through their socket.
void NSDistributedNotificationCenter::postNotificationName(const NSString* name, const NSString* object,
                                                           const NSDictionary*, bool)
{
    const std::string folder = SocketFolder();
    if (folder.empty())
        return;
    // The name ends at its first zero, so the separator is unambiguous: name "Saved" with object
    // "a" gives 8 + 5 + 1 + 1 = 15 bytes.
    std::string datagram(dncMagic, sizeof dncMagic - 1);
    datagram += dncUtf8Of(name);
    datagram.push_back('\0');
    datagram += dncUtf8Of(object);
    if (datagram.size() > dncMaximalDatagram) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const int handle = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return;
    DIR* dir = ::opendir(folder.c_str());
    if (dir) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string entryName = entry->d_name;
            if (entryName.size() < 6 || entryName.compare(entryName.size() - 5, 5, ".sock") != 0)
                continue;
            const std::string path = folder + "/" + entryName;
            struct stat st;
            if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
                continue;
            sockaddr_un address;
            if (!dncFillAddress(path, address))
                continue;
            // A receiver whose queue is full misses the notification, since the call does not wait
            // for room. Only a refused connection shows that nobody is bound to the file; other
            // errors leave it in place.
            if (::sendto(handle, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                         reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 &&
                errno == ECONNREFUSED)
                ::unlink(path.c_str());  // left by a process that ended
        }
        ::closedir(dir);
    }
    ::close(handle);
}

void NSDistributedNotificationCenter::receive()
{
    std::vector<char> buffer(dncMaximalDatagram + 1);
    for (;;) {
        iovec part{buffer.data(), dncMaximalDatagram};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(socketHandle, &message, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Only processes of this user are heard.
        bool sameUser = false;
        // The kernel adds these credentials because SO_PASSCRED is set on the socket. Without them
        // sameUser stays false and the datagram is dropped.
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                ucred credentials;
                std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
                sameUser = credentials.uid == ::geteuid();
            }
        }
        const size_t magic = sizeof dncMagic - 1;
        if (!sameUser || static_cast<size_t>(n) < magic || std::memcmp(buffer.data(), dncMagic, magic) != 0)
            continue;
        const std::string body(buffer.data() + magic, static_cast<size_t>(n) - magic);
        const size_t zero = body.find('\0');
        if (zero == std::string::npos)
            continue;
        dispatch(body.substr(0, zero), body.substr(zero + 1));
    }
}

void NSDistributedNotificationCenter::dispatch(const std::string& name, const std::string& object)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (const Registration& r : registrations) {
        if ((!r.anyName && r.name != name) || (!r.anyObject && r.object != object))
            continue;
        // The block gets the id and not a reference to the registration, because the list may
        // change before it runs.
        const uint64_t id = r.id;
        r.runLoop->performBlock([this, id, name, object] {
            Handler handler;
            {
                // The handler is copied under the mutex and called after it is free, so it may
                // itself add or remove observers; the mutex would block its own thread otherwise.
                std::lock_guard<std::mutex> guard(mutex);
                for (const Registration& current : registrations)
                    if (current.id == id)
                        handler = current.handler;
            }
            if (!handler)
                return;  // removed meanwhile
            NSRef<NSString> nameText = NSString::stringWithUTF8String(name.c_str());
            NSRef<NSString> objectText = NSString::stringWithUTF8String(object.c_str());
            NSRef<NSNotification> notification = NSMake<NSNotification>(nameText.get(), objectText.get(), nullptr);
            handler(notification.get());
        });
    }
}
