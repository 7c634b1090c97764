// The general pasteboard of the process.
#include "Cocoa/NSPasteboard.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSURL.h"

// Holds the process's clipboard items by type and keeps them in step with the display's clipboard.
// Writers change the dictionary under the mutex and then offer the items to the display; most
// readers first pull in what the display holds. That exchange is limited to the general pasteboard
// on the main thread. Without a display, keepOnDesktop hands the items to a separate helper
// program that can outlive the process.
NS_IMPLEMENT_CLASS(NSPasteboard, NSObject)

// The folder the Cocoa layer lies in, with the programs it starts.
std::string CocoaModuleFolder();

// detach gives up the owning reference, so these constants are not released at exit. The older
// names further down are the same objects and must be defined after the ones they copy.
NSString* const NSPasteboardTypeString = NSStr("public.utf8-plain-text").detach();
NSString* const NSPasteboardTypeRTF = NSStr("public.rtf").detach();
NSString* const NSPasteboardTypeTIFF = NSStr("public.tiff").detach();
NSString* const NSPasteboardTypePNG = NSStr("public.png").detach();
NSString* const NSPasteboardTypeFileURL = NSStr("public.file-url").detach();
NSString* const NSFilenamesPboardType = NSStr("NSFilenamesPboardType").detach();
NSString* const NSStringPboardType = NSPasteboardTypeString;
NSString* const NSRTFPboardType = NSPasteboardTypeRTF;
NSString* const NSTIFFPboardType = NSPasteboardTypeTIFF;

NSPasteboard::NSPasteboard() : items(NSMutableDictionary::dictionary()) {}

NSPasteboard* NSPasteboard::generalPasteboard()
{
    static NSPasteboard* pasteboard = new NSPasteboard;  // lives as long as the process
    return pasteboard;
}

NSInteger NSPasteboard::clearContents()
{
    NSInteger count;
    {
        std::lock_guard<std::mutex> lock(mutex);
        items->removeAllObjects();
        // Clearing and taking in the display's items move this count; setString, setData and
        // writeObjects do not.
        count = ++changes;
    }
    // Called after the lock has ended: heldItems takes the same mutex, and a std::mutex locked
    // twice by one thread would deadlock.
    offerToDisplay();
    return count;
}

void NSPasteboard::offerToDisplay() const
{
    NSDisplayBackend* display = NSCurrentDisplay();
    if (!display || this != generalPasteboard() || !NSRunLoop::isMainThread())
        return;
    display->pasteboardWritten(heldItems());
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> NSPasteboard::heldItems() const
{
    NSDisplayBackend::PasteboardItems held;
    std::lock_guard<std::mutex> lock(mutex);
    NSRef<NSArray> keys = items->allKeys();
    for (NSUInteger i = 0; i < keys->count(); ++i) {
        auto* type = dynamic_cast<NSString*>(keys->objectAtIndex(i));
        NSObject* value = type ? items->objectForKey(type) : nullptr;
        // The bytes are copied, so the result can be used after the lock is gone. Strings go out
        // as UTF-8; values of other classes, such as the array of file names, are left out.
        if (auto* data = dynamic_cast<NSData*>(value))
            held.emplace_back(type->utf8(), data->byteVector());
        else if (auto* string = dynamic_cast<NSString*>(value)) {
            const std::string utf8 = string->utf8();
            held.emplace_back(type->utf8(), std::vector<uint8_t>(utf8.begin(), utf8.end()));
        }
    }
    return held;
}

namespace {

// Writes all the bytes; a reader that went away is a failure, not a signal.
bool WriteAll(int descriptor, const std::string& bytes)
{
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // Writing to a pipe without a reader raises SIGPIPE, which would end the process by default.
    // Blocking it for this thread lets write report the failure through errno.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    bool written = true;
    // A pipe may take part of the bytes at a time, so each turn goes on from done. An interrupted
    // write is tried again.
    for (size_t done = 0; done < bytes.size() && written;) {
        const ssize_t count = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (count > 0)
            done += size_t(count);
        else if (count < 0 && errno != EINTR)
            written = false;
    }
    if (!written) {
        // The failed write may have left a SIGPIPE pending; it is taken here without waiting, or
        // restoring the mask would deliver it.
        const timespec none{0, 0};
        sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

}  // namespace

bool NSPasteboard::keepOnDesktop(std::string* failure) const
{
    // With a display of its own, the process offers its items as they are written, and no helper
    // is started. When this method returns false, a reason is in failure, which must not be null.
    if (NSCurrentDisplay())
        return true;
    const char* x11 = std::getenv("DISPLAY");
    if (!x11 || !*x11) {
        *failure = "no X display to keep the clipboard on (DISPLAY is not set)";
        return false;
    }
    const NSDisplayBackend::PasteboardItems held = heldItems();
    if (held.empty()) {
        *failure = "nothing was put on the clipboard";
        return false;
    }
    // A record is the type, a newline, the byte count, a newline and the raw bytes: "hello" as
    // plain text gives "public.utf8-plain-text", "5" and "hello". The count lets the bytes contain
    // newlines and needs no separator before the next record.
    std::string records;
    for (const auto& [type, bytes] : held)
        records += type + "\n" + std::to_string(bytes.size()) + "\n" + std::string(bytes.begin(), bytes.end());
    const std::string keeper = CocoaModuleFolder() + "/PelmClipboardKeeper";
    // input carries the records to the keeper and answer brings its reply. Both close on exec, but
    // the copies that dup2 puts on the standard descriptors stay open.
    int input[2], answer[2];
    if (::pipe2(input, O_CLOEXEC) != 0)
        return *failure = std::string("no pipe: ") + std::strerror(errno), false;
    if (::pipe2(answer, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return *failure = std::string("no pipe: ") + std::strerror(errno), false;
    }
    // The keeper outlives the process: it runs in a session of its own, as an orphan (no zombie is
    // left), with nothing of the process open but its two pipes.
    const pid_t child = ::fork();
    if (child == 0) {
        // The first child leaves at once, so the keeper is adopted by another process. _exit skips
        // the exit handlers and stdio buffers copied from the parent, which must not run or be
        // flushed twice.
        if (::fork() != 0)
            ::_exit(0);
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(answer[1], STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::close_range(3, ~0U, 0);
        ::setenv("GDK_BACKEND", "x11", 1);
        ::setenv("GTK_A11Y", "none", 1);
        char* const argv[] = {const_cast<char*>(keeper.c_str()), nullptr};
        ::execv(keeper.c_str(), argv);
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(answer[1]);
    if (child < 0) {
        ::close(input[1]);
        ::close(answer[0]);
        return *failure = std::string("the clipboard keeper cannot start: ") + std::strerror(errno), false;
    }
    // Collects the short-lived first child, not the keeper, so this wait is brief. A keeper that
    // cannot be executed shows later, as an answer pipe that ends without a line.
    int status = 0;
    ::waitpid(child, &status, 0);
    // The pipe is closed after this, which gives the keeper its end of input.
    const bool sent = WriteAll(input[1], records);
    ::close(input[1]);
    // The keeper answers once it holds the clipboard; only a hung display makes it wait long.
    std::string line;
    // poll wakes at least once a second, so the 60-second limit is checked even when nothing
    // arrives. A timeout or an interrupted poll just goes round again.
    pollfd wait{answer[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        if (::poll(&wait, 1, 1000) <= 0)
            continue;
        char buffer[256];
        const ssize_t count = ::read(answer[0], buffer, sizeof buffer);
        // End of file means the keeper is gone; what has been read so far is then judged as it
        // stands.
        if (count <= 0)
            break;
        line.append(buffer, size_t(count));
    }
    ::close(answer[0]);
    line = line.substr(0, line.find('\n'));
    // Both are needed: a keeper that reports ready without having been sent all the records does
    // not count as success.
    if (sent && line == "ready")
        return true;
    // "failed: no display" is passed on as "no display"; another reply, or none, gives the general
    // message with the program's path.
    const std::string prefix = "failed: ";
    *failure = line.rfind(prefix, 0) == 0 ? line.substr(prefix.size())
                                          : "the clipboard keeper did not answer (" + keeper + ")";
    return false;
}

void NSPasteboard::readDisplay() const
{
    NSDisplayBackend* display = NSCurrentDisplay();
    if (!display || this != generalPasteboard() || !NSRunLoop::isMainThread())
        return;
    NSDisplayBackend::PasteboardItems read;
    // When the display gives nothing to take over, the held items and the change count stay as
    // they are.
    if (!display->pasteboardRead(&read))
        return;
    // Locked only after the display has been asked, so the mutex is not held during that call. The
    // new items replace the old set as a whole.
    std::lock_guard<std::mutex> lock(mutex);
    items->removeAllObjects();
    for (const auto& [type, bytes] : read)
        items->setObject(NSMake<NSData>(bytes), NSStr(type));
    ++changes;
}

NSInteger NSPasteboard::changeCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return changes;
}

bool NSPasteboard::setString(const NSString* string, const NSString* type)
{
    if (!string || !type)
        return false;
    NSRef<NSString> copy = NSString::stringWithString(string);
    {
        std::lock_guard<std::mutex> lock(mutex);
        items->setObject(copy, const_cast<NSString*>(type));
    }
    offerToDisplay();
    return true;
}

bool NSPasteboard::setData(const NSData* data, const NSString* type)
{
    if (!data || !type)
        return false;
    // A new object holds a copy of the bytes, so later changes to the caller's data do not reach
    // the pasteboard.
    NSRef<NSData> copy = NSMake<NSData>(data->byteVector());
    {
        std::lock_guard<std::mutex> lock(mutex);
        items->setObject(copy, const_cast<NSString*>(type));
    }
    offerToDisplay();
    return true;
}

NSRef<NSString> NSPasteboard::stringForType(const NSString* type) const
{
    readDisplay();
    NSRef<NSObject> value;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Retained while the lock is held, because another thread may clear the dictionary as soon
        // as it ends and drop the last other reference.
        value = NSRef<NSObject>::retain(type ? items->objectForKey(type) : nullptr);
    }
    // Items read from the display are stored as data even when they are text, so data is turned
    // into a string here.
    if (auto* data = dynamic_cast<NSData*>(value.get()))
        return NSStr(std::string_view(static_cast<const char*>(data->bytes()), data->length()));
    return NSDynamicCast<NSString>(value);
}

NSRef<NSData> NSPasteboard::dataForType(const NSString* type) const
{
    readDisplay();
    NSRef<NSObject> value;
    {
        std::lock_guard<std::mutex> lock(mutex);
        value = NSRef<NSObject>::retain(type ? items->objectForKey(type) : nullptr);
    }
    // The reverse of stringForType: an item held as a string is given out as its UTF-8 bytes.
    if (auto* string = dynamic_cast<NSString*>(value.get())) {
        const std::string utf8 = string->utf8();
        return NSData::dataWithBytes(utf8.data(), utf8.size());
    }
    return NSDynamicCast<NSData>(value);
}

NSRef<NSArray> NSPasteboard::types() const
{
    readDisplay();
    std::lock_guard<std::mutex> lock(mutex);
    return items->allKeys();
}

bool NSPasteboard::writeObjects(const NSArray* objects)
{
    NSRef<NSMutableArray> paths = NSMutableArray::array();
    NSRef<NSString> first;
    for (NSUInteger i = 0; objects && i < objects->count(); ++i) {
        auto* url = dynamic_cast<NSURL*>(objects->objectAtIndex(i));
        // Objects that are not file URLs are skipped. If none is left, the method returns false
        // and the pasteboard is unchanged.
        if (!url || !url->isFileURL())
            continue;
        if (!first)
            first = NSString::stringWithString(url->absoluteString());
        paths->addObject(url->path());
    }
    if (!first)
        return false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The first URL goes under the single-file type and the paths of all the file URLs under
        // the list type. Items of other types stay, so a caller who wants a fresh pasteboard
        // clears it first.
        items->setObject(first, NSPasteboardTypeFileURL);
        items->setObject(paths, NSFilenamesPboardType);
    }
    offerToDisplay();
    return true;
}

NSRef<NSObject> NSPasteboard::propertyListForType(const NSString* type) const
{
    std::lock_guard<std::mutex> lock(mutex);
    NSObject* value = type ? items->objectForKey(type) : nullptr;
    // Strings and data give null here, as does a missing type; stringForType and dataForType serve
    // those.
    return NSRef<NSObject>::retain(dynamic_cast<NSArray*>(value) || dynamic_cast<NSDictionary*>(value) ? value : nullptr);
}

NSRef<NSArray> NSPasteboard::readObjectsForClasses(std::initializer_list<const NSClass*> classes) const
{
    // The order of the classes is the order of preference: the first one that yields something
    // wins. URLs come from the list of file names, text as an array of one string. Classes other
    // than these two are passed over, and null means nothing matched.
    for (const NSClass* cls : classes) {
        if (cls == NSURL::staticClass()) {
            auto paths = NSDynamicCast<NSArray>(propertyListForType(NSFilenamesPboardType));
            if (!paths || paths->count() == 0)
                continue;
            NSRef<NSMutableArray> urls = NSMutableArray::array();
            for (NSUInteger i = 0; i < paths->count(); ++i)
                if (auto* path = dynamic_cast<NSString*>(paths->objectAtIndex(i)))
                    urls->addObject(NSURL::fileURLWithPath(path));
            return urls;
        }
        if (cls == NSString::staticClass())
            if (NSRef<NSString> text = stringForType(NSPasteboardTypeString))
                return NSArray::arrayWithObjects({text.get()});
    }
    return nullptr;
}
