// User defaults persisted as an XML property list, and their shared controller.
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <filesystem>
#include <thread>
#include <vector>

#include "Cocoa/NSData.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSPropertyList.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSUserDefaults.h"
#include "PObj/Base.h"
#include "Runtime.h"

// Keeps two dictionaries, the stored values and the registered fallbacks, and writes only the
// stored ones to the file. A lookup tries values first and registered second; setObject changes
// values, then writes at once or leaves it to endDeferringWrites. The mutex guards both
// dictionaries and the file, and observers are told outside it, because they may read the defaults
// again. A watcher thread sees writes of other processes and has the main run loop call
// readChangesOfOthers, which announces just the keys that differ. The shared controller repeats
// these announcements under "values." keys and adds initial values.
NS_IMPLEMENT_CLASS(NSUserDefaults, NSObject)
NS_IMPLEMENT_CLASS(NSUserDefaultsController, NSObject)

namespace {

// Null until somebody asks for the shared controller, so a change of the defaults can test for one
// without making it.
std::atomic<NSUserDefaultsController*> sharedController{nullptr};

// $XDG_CONFIG_HOME/Pelmark (~/.config/Pelmark), made private to the user when it is made.
std::string DefaultsFolder()
{
    std::string base;
    const char* config = getenv("XDG_CONFIG_HOME");
    // A relative path is ignored; it would name a different folder whenever the current one
    // changed.
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.config";
    }
    return base + "/Pelmark";
}

void MakePrivateFolder(const std::string& folder)
{
    std::error_code error;
    const std::filesystem::path path(folder);
    // The parents are made with the usual permissions; mkdir then limits only the last folder to
    // its owner.
    std::filesystem::create_directories(path.parent_path(), error);
    if (mkdir(folder.c_str(), 0700) == 0)
        return;
    // An existing folder is left as its owner made it.
}

// Numbers pass through, exactly "YES" and "NO" become booleans, and other text is read as a
// double. Any other type, and null, gives null.
NSRef<NSNumber> AsNumber(const NSObject* value)
{
    if (const auto* number = dynamic_cast<const NSNumber*>(value))
        return NSRef<NSNumber>::retain(const_cast<NSNumber*>(number));
    if (const auto* text = dynamic_cast<const NSString*>(value)) {
        if (text->isEqualToString(NSStr("YES")))
            return NSNumber::numberWithBool(true);
        if (text->isEqualToString(NSStr("NO")))
            return NSNumber::numberWithBool(false);
        return NSNumber::numberWithDouble(text->doubleValue());
    }
    return nullptr;
}

// True when a stored value would be written to the file exactly as the one it replaces: both
// absent, or equal numbers of the same type, equal strings, data or dates. Collections always count
// as changed.
bool SameStoredValue(const NSObject* stored, const NSObject* given)
{
    if (!stored || !given)
        return stored == given;
    // A wrong "changed" costs one needless write, while a wrong "same" would lose a value, so any
    // difference of class counts as a change.
    if (typeid(*stored) != typeid(*given))
        return false;
    if (const auto* number = dynamic_cast<const NSNumber*>(stored))
        return std::strcmp(number->objCType(), static_cast<const NSNumber*>(given)->objCType()) == 0 &&
               number->isEqual(given);
    if (dynamic_cast<const NSString*>(stored) || dynamic_cast<const NSData*>(stored) ||
        dynamic_cast<const NSDate*>(stored))
        return stored->isEqual(given);
    return false;
}

// The keys of the controller's values: the user defaults, then the initial values.
class DefaultsValuesProxy : public NSObject {
public:
    // The controller owns this proxy, so it is held by a plain pointer; a counted one would keep
    // both alive for good.
    explicit DefaultsValuesProxy(const NSUserDefaultsController* controller) : controller(controller) {}
    NSRef<NSObject> valueForKey(const NSString* key) const override
    {
        if (NSRef<NSObject> value = controller->defaults()->objectForKey(key))
            return value;
        NSRef<NSDictionary> initial = NSRef<NSDictionary>::retain(controller->initialValues());
        return initial ? NSRef<NSObject>::retain(initial->objectForKey(key)) : nullptr;
    }
    void setValueForKey(NSObject* value, const NSString* key) override
    {
        controller->defaults()->setObject(value, key);
    }

private:
    const NSUserDefaultsController* controller;
};

// Watches the folder of the defaults file, so that a write of another process (which replaces the
// file by a rename, or rewrites it) is seen at once. One thread per process waits on inotify and
// hands each change to the main run loop, where the defaults read the file again.
class DefaultsWatcher {
public:
    static DefaultsWatcher& Get()
    {
        static DefaultsWatcher* watcher = new DefaultsWatcher;  // lives as long as the process
        return *watcher;
    }

    // Watches the folder of the file from now on (a new folder replaces the old one).
    void Watch(const std::string& file)
    {
        if (notify < 0)
            return;
        const std::filesystem::path path(file);
        std::lock_guard<std::mutex> lock(mutex);
        if (watch >= 0)
            inotify_rm_watch(notify, watch);
        watch = inotify_add_watch(notify, path.parent_path().c_str(),
                                  IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR);
        fileName = path.filename().string();
    }

private:
    DefaultsWatcher() : notify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Without inotify no thread is started and Watch does nothing; the defaults then still
        // work but do not see other processes' writes.
        if (notify >= 0)
            std::thread([this] {
                CocoaBlockSignalsOfThisThread();
                Run();
            }).detach();
    }

    void Run()
    {
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            pollfd ready{notify, POLLIN, 0};
            if (poll(&ready, 1, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            const ssize_t length = read(notify, buffer, sizeof buffer);
            // The descriptor does not block, so a wakeup without data returns an error here and
            // the loop waits again.
            if (length <= 0)
                continue;
            bool changed = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                for (ssize_t at = 0; at < length;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    // An overflow event carries wd -1 and no name; the length test keeps it from
                    // matching a failed watch. The kernel pads the name with nulls, so it is
                    // compared as a C string.
                    if (event->wd == watch && event->len > 0 && fileName == event->name)
                        changed = true;
                    // Each event is followed by len bytes of name, so the step is the header plus
                    // len.
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
            // One reading queued at a time; it reads whatever the file holds by then.
            if (changed && !pending.exchange(true))
                NSRunLoop::mainRunLoop()->performBlock([this] {
                    // Cleared before reading: a change that arrives during the read can then queue
                    // another one and is not missed.
                    pending = false;
                    NSUserDefaults::standardUserDefaults()->readChangesOfOthers();
                });
        }
    }

    const int notify;
    std::mutex mutex;
    int watch = -1;
    std::string fileName;
    std::atomic<bool> pending{false};
};

}  // namespace

// --- NSUserDefaults ------------------------------------------------------------------------------

NSUserDefaults::NSUserDefaults()
    : values(NSMutableDictionary::dictionary()), registered(NSMutableDictionary::dictionary())
{
    load();
}

NSUserDefaults* NSUserDefaults::standardUserDefaults()
{
    static NSUserDefaults* defaults = new NSUserDefaults;  // lives as long as the process
    return defaults;
}

void NSUserDefaults::resetStandardUserDefaults()
{
    NSUserDefaults* defaults = standardUserDefaults();
    std::lock_guard<std::mutex> lock(defaults->mutex);
    defaults->load();
}

// Called with the mutex held, except from the constructor. It starts over: registered is emptied
// too, so registerDefaults has to be called again after a reset, and observers are told nothing.
void NSUserDefaults::load()
{
    const std::string folder = DefaultsFolder();
    path = NSStr(folder + "/" COCOA_APP_DOMAIN_PREFIX ".Pelmark.plist");
    registered = NSMutableDictionary::dictionary();
    NSRef<NSDictionary> stored = NSDictionary::dictionaryWithContentsOfFile(path);
    values = stored ? stored->mutableCopy() : NSMutableDictionary::dictionary();
    // Reading makes no folder: a folder that is not there yet is watched from the first write on.
    struct stat info;
    if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        DefaultsWatcher::Get().Watch(path->utf8());
}

// Expects the mutex to be held: it reads values and path, and readChangesOfOthers relies on no
// write of this process running beside it.
bool NSUserDefaults::write()
{
    const std::string file = path->utf8();
    const std::string folder = std::filesystem::path(file).parent_path().string();
    struct stat info;
    // Tested before the folder is made: load could not watch a folder that was not there, so the
    // watch begins here, before the first file is written into it.
    const bool watched = ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    MakePrivateFolder(folder);
    if (!watched)
        DefaultsWatcher::Get().Watch(file);
    return NSPropertyListWriteFile(values, path, 0600);
}

void NSUserDefaults::beginDeferringWrites()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Calls nest. After two begins, the first end lowers the count to 1 and writes nothing; the
    // second reaches 0 and writes once, however many values were set.
    deferringWrites++;
}

void NSUserDefaults::endDeferringWrites()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (deferringWrites <= 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (--deferringWrites == 0 && deferredWrite) {
        deferredWrite = false;
        write();
    }
}

// Returns the keys whose stored value was changed, added or removed by others. With values {A=1,
// B=2} and a file {B=3, C=4} it returns A, B and C; after a write of this process it finds no
// difference and tells nobody.
std::vector<NSRef<NSString>> NSUserDefaults::readChangesOfOthers()
{
    std::vector<NSRef<NSString>> changed;
    NSRef<NSMutableDictionary> now;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (deferredWrite)
            return changed;  // this process's own changes are not on file yet; read after they are
        // Every write of this process holds the lock and replaces the file whole, so the file holds
        // either this process's last write (nothing changes) or what another process wrote since.
        NSRef<NSDictionary> stored = NSDictionary::dictionaryWithContentsOfFile(path);
        if (!stored) {
            // A file that is there but cannot be read changes nothing; a removed one clears.
            struct stat status {};
            if (stat(path->utf8().c_str(), &status) == 0)
                return changed;
            stored = NSDictionary::dictionary();
        }
        // The first pass finds removed and altered keys, the second the added ones, so no key is
        // listed twice.
        NSRef<NSArray> oldKeys = values->allKeys();
        for (NSUInteger i = 0; i < oldKeys->count(); i++) {
            auto* key = static_cast<NSString*>(oldKeys->objectAtIndex(i));
            NSObject* was = values->objectForKey(key);
            NSObject* is = stored->objectForKey(key);
            if (!is || !is->isEqual(was))
                changed.push_back(NSRef<NSString>::retain(key));
        }
        NSRef<NSArray> newKeys = stored->allKeys();
        for (NSUInteger i = 0; i < newKeys->count(); i++) {
            auto* key = static_cast<NSString*>(newKeys->objectAtIndex(i));
            if (!values->objectForKey(key))
                changed.push_back(NSRef<NSString>::retain(key));
        }
        now = stored->mutableCopy();
    }
    if (changed.empty())
        return changed;
    NSRef<NSObject> hold = NSRef<NSObject>::retain(this);
    // Observers run from here on with the mutex free; objectForKey locks it, and a std::mutex
    // cannot be locked twice by one thread.
    for (const NSRef<NSString>& key : changed) {
        willChangeValueForKey(key);
        NSUserDefaultsController::willChangeDefault(key);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        values = now;
    }
    // In reverse, so that the will and did calls of the keys nest like brackets.
    for (auto key = changed.rbegin(); key != changed.rend(); ++key) {
        NSUserDefaultsController::didChangeDefault(*key);
        didChangeValueForKey(*key);
    }
    return changed;
}

NSRef<NSString> NSUserDefaults::persistentPath() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return path;
}

NSRef<NSObject> NSUserDefaults::objectForKey(const NSString* key) const
{
    if (!key)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    // The reference is taken under the lock; another thread could otherwise replace the value and
    // release it before the caller holds it.
    if (NSObject* value = values->objectForKey(key))
        return NSRef<NSObject>::retain(value);
    return NSRef<NSObject>::retain(registered->objectForKey(key));
}

// A null object removes the stored value, and the registered one shows again. A null key, or an
// object a property list cannot hold, is reported and changes nothing.
void NSUserDefaults::setObject(NSObject* object, const NSString* key)
{
    if (!key || (object && !NSPropertyListSerialization::propertyListIsValid(object))) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Keeps the object alive if the caller's pointer came from values itself and an observer drops
    // that entry.
    NSRef<NSObject> hold = NSRef<NSObject>::retain(object);
    willChangeValueForKey(key);
    NSUserDefaultsController::willChangeDefault(key);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Compared before values changes; afterwards the object would be compared with itself.
        // Observers are told even when nothing differs.
        const bool unchanged = SameStoredValue(values->objectForKey(key), object);
        if (object)
            values->setObject(object, const_cast<NSString*>(key));
        else
            values->removeObjectForKey(key);
        if (unchanged)
            ;  // the file holds it already
        else if (deferringWrites > 0)
            deferredWrite = true;
        else
            write();
    }
    NSUserDefaultsController::didChangeDefault(key);
    didChangeValueForKey(key);
}

// A number is given as its description; other types count as absent.
NSRef<NSString> NSUserDefaults::stringForKey(const NSString* key) const
{
    NSRef<NSObject> value = objectForKey(key);
    if (NSRef<NSString> text = NSDynamicCast<NSString>(value))
        return text;
    if (NSRef<NSNumber> number = NSDynamicCast<NSNumber>(value))
        return number->description();
    return nullptr;
}

NSRef<NSArray> NSUserDefaults::arrayForKey(const NSString* key) const
{
    return NSDynamicCast<NSArray>(objectForKey(key));
}

NSRef<NSDictionary> NSUserDefaults::dictionaryForKey(const NSString* key) const
{
    return NSDynamicCast<NSDictionary>(objectForKey(key));
}

NSInteger NSUserDefaults::integerForKey(const NSString* key) const
{
    NSRef<NSObject> value = objectForKey(key);
    // Text is handled here and not in AsNumber, because a double cannot hold every integer beyond
    // 2^53.
    if (NSRef<NSString> text = NSDynamicCast<NSString>(value))
        return text->isEqualToString(NSStr("YES")) ? 1 : text->integerValue();
    NSRef<NSNumber> number = AsNumber(value);
    return number ? number->integerValue() : 0;
}

bool NSUserDefaults::boolForKey(const NSString* key) const
{
    NSRef<NSObject> value = objectForKey(key);
    if (NSRef<NSString> text = NSDynamicCast<NSString>(value))
        return text->boolValue();
    NSRef<NSNumber> number = AsNumber(value);
    return number && number->boolValue();
}

double NSUserDefaults::doubleForKey(const NSString* key) const
{
    NSRef<NSNumber> number = AsNumber(objectForKey(key));
    return number ? number->doubleValue() : 0.0;
}

void NSUserDefaults::setInteger(NSInteger value, const NSString* key)
{
    setObject(NSNumber::numberWithInteger(value), key);
}

void NSUserDefaults::setBool(bool value, const NSString* key)
{
    setObject(NSNumber::numberWithBool(value), key);
}

void NSUserDefaults::setDouble(double value, const NSString* key)
{
    setObject(NSNumber::numberWithDouble(value), key);
}

void NSUserDefaults::registerDefaults(const NSDictionary* defaults)
{
    if (!defaults)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    // Later entries replace earlier ones of the same key. Nothing here reaches the file, and
    // observers are not told.
    registered->addEntriesFromDictionary(defaults);
}

NSRef<NSDictionary> NSUserDefaults::dictionaryRepresentation() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // The stored values go in last, so they win over registered ones, as in objectForKey.
    NSRef<NSMutableDictionary> all = registered->mutableCopy();
    all->addEntriesFromDictionary(values);
    return all;
}

bool NSUserDefaults::synchronize()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Writes at once, even while writes are deferred.
    return write();
}

NSRef<NSObject> NSUserDefaults::valueForKey(const NSString* key) const
{
    return objectForKey(key);
}

void NSUserDefaults::setValueForKey(NSObject* value, const NSString* key)
{
    setObject(value, key);
}

// --- NSUserDefaultsController --------------------------------------------------------------------

NSUserDefaultsController::NSUserDefaultsController() : valuesProxy(NSMake<DefaultsValuesProxy>(this)) {}

NSUserDefaultsController* NSUserDefaultsController::sharedUserDefaultsController()
{
    static NSUserDefaultsController* controller = [] {
        auto* made = new NSUserDefaultsController;  // lives as long as the process
        sharedController = made;
        return made;
    }();
    return controller;
}

NSDictionary* NSUserDefaultsController::initialValues() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return initial.get();
}

void NSUserDefaultsController::setInitialValues(const NSDictionary* initialValues)
{
    NSRef<NSDictionary> copy = initialValues ? NSDictionary::dictionaryWithDictionary(initialValues) : nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    initial = copy;
}

NSRef<NSObject> NSUserDefaultsController::valueForKey(const NSString* key) const
{
    // The path "values.FontSize" starts here: "values" gives the proxy, which then looks up
    // "FontSize".
    if (key && key->isEqualToString(NSStr("values")))
        return valuesProxy;
    return NSObject::valueForKey(key);
}

void NSUserDefaultsController::willChangeDefault(const NSString* key)
{
    // A key "FontSize" is announced as "values.FontSize", the path under which observers of the
    // controller know it. Without a shared controller there is nobody to tell.
    if (NSUserDefaultsController* controller = sharedController.load())
        controller->willChangeValueForKey(NSStr("values.")->stringByAppendingString(key));
}

void NSUserDefaultsController::didChangeDefault(const NSString* key)
{
    if (NSUserDefaultsController* controller = sharedController.load())
        controller->didChangeValueForKey(NSStr("values.")->stringByAppendingString(key));
}
