/*
 * Turns page image files into small pictures on one background thread and keeps the recent ones
 * for the main thread. A call to thumbnail() stamps the file, looks for it among the entries and,
 * on a miss or a changed stamp, queues a request; the worker takes the request, runs Make without
 * holding the mutex and leaves the result in a list that a block on the main queue empties through
 * deliver(). The mutex guards what passes between the two threads, while the entries and their
 * order of use have no lock and belong to the main thread. The destructor stops and joins the
 * worker before the shared state goes.
 */
#include "PageThumbnails.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <list>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Cocoa/Dispatch.h"
#include "Cocoa/NSRunLoop.h"
#include "CoreGraphics/CGContext.h"
#include "VQUIKit/VQListView.h"

namespace PelmarkHost {

namespace {

// Counted across every cache in the process, and atomic because Make runs on the worker threads
// and can also be called from elsewhere.
std::atomic<size_t> madeCount{0};
std::atomic<size_t> madeOnMain{0};

// The picture's size from a PNG file's header; false for anything that is not a PNG file.
bool PngSize(const std::string& path, uint32_t& width, uint32_t& height)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    unsigned char head[24] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    // 24 bytes reach exactly to the end of the height: 8 of signature, 4 of chunk length, 4 of
    // chunk type, then width and height at 4 bytes each.
    const size_t read = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    if (read != sizeof head || !std::equal(signature, signature + 8, head) || !std::equal(head + 12, head + 16, "IHDR"))
        return false;
    // PNG stores numbers with the high byte first: 00 00 04 00 gives 4 * 256 = 1024.
    auto number = [](const unsigned char* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    };
    width = number(head + 16);
    height = number(head + 20);
    return true;
}

// The bytes of a JPEG file (at most 256 MB); false for anything that is not one.
bool ReadJpegFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    unsigned char head[3] = {};
    // The seek to the end runs only when the first three bytes match, and the position there gives
    // the size. A failed step leaves read false, and the later steps are then skipped.
    bool read = std::fread(head, 1, sizeof head, file) == sizeof head && head[0] == 0xFF && head[1] == 0xD8 &&
                head[2] == 0xFF && std::fseek(file, 0, SEEK_END) == 0;
    const long size = read ? std::ftell(file) : -1;
    read = read && size > 0 && size <= (long(1) << 28) && std::fseek(file, 0, SEEK_SET) == 0;
    if (read) {
        bytes.resize(static_cast<size_t>(size));
        read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return read;
}

}  // namespace

// --- stamps --------------------------------------------------------------------------------------

CImageFileStamp CImageFileStamp::Of(const std::string& path)
{
    CImageFileStamp stamp;
    stamp.Path = path;
    struct stat status = {};
    // A missing file, a folder or a device gives a stamp with the path alone, which thumbnail()
    // turns away through Exists().
    if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return stamp;
    stamp.Device = static_cast<uint64_t>(status.st_dev);
    stamp.Inode = static_cast<uint64_t>(status.st_ino);
    stamp.Size = static_cast<int64_t>(status.st_size);
    stamp.ModifiedNs = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return stamp;
}

// Two versions of a file at one path have different keys, so a rewritten file can be queued while
// its earlier version is still pending.
std::string CImageFileStamp::Key() const
{
    return Path + "|" + std::to_string(Device) + ":" + std::to_string(Inode) + ":" + std::to_string(Size) + ":" +
           std::to_string(ModifiedNs);
}

// --- making a thumbnail ----------------------------------------------------------------------------

CGImageRef CThumbnailCache::Make(const std::string& path, NSSize box)
{
    // Counts calls rather than pictures: a call that ends in null is counted too. The image
    // returned belongs to the caller, who must release it.
    madeCount++;
    if (NSRunLoop::isMainThread())
        madeOnMain++;
    if (box.width < 1 || box.height < 1)
        return nullptr;
    uint32_t width = 0, height = 0;
    CGImageRef picture = nullptr;
    if (PngSize(path, width, height)) {
        // The size is checked from the header, before any pixels are decoded. 8192 by 8192 is
        // exactly 2^26 and passes, one more column does not. The product is taken in 64 bits
        // because 65536 by 65536 would wrap to 0 in 32.
        if (width == 0 || height == 0 || uint64_t(width) * height > (uint64_t(1) << 26))
            return nullptr;
        picture = CGImageCreateWithPNGFile(path.c_str());
    } else {
        // A page whose image is still the JPEG it came as: decoded shrunk, to no less than twice
        // the box.
        std::vector<unsigned char> bytes;
        if (ReadJpegFile(path, bytes))
            picture = CGImageCreateWithJPEGData(bytes.data(), bytes.size(),
                                                static_cast<size_t>(2 * std::max(box.width, box.height)));
    }
    if (!picture)
        return nullptr;
    const double w = static_cast<double>(CGImageGetWidth(picture)), h = static_cast<double>(CGImageGetHeight(picture));
    // The smaller ratio keeps the whole picture inside the box: 1700 by 2200 in a box of 64 by 64
    // scales by 0.0291 and gives 49 by 64. The scale has no upper limit, so a picture smaller than
    // the box is enlarged.
    const double scale = std::min(box.width / w, box.height / h);
    // At least one pixel each way: a strip of 10000 by 10 in a box of 64 by 64 would otherwise
    // round to a height of 0.
    const size_t thumbWidth = static_cast<size_t>(std::max(1.0, std::round(w * scale)));
    const size_t thumbHeight = static_cast<size_t>(std::max(1.0, std::round(h * scale)));
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, thumbWidth, thumbHeight, 8, 0, space,
                                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    CGImageRef thumbnail = nullptr;
    if (context) {
        // A page without alpha stays as it is; transparent parts show as paper.
        CGContextSetRGBFillColor(context, 1, 1, 1, 1);
        CGContextFillRect(context, CGRectMake(0, 0, static_cast<CGFloat>(thumbWidth), static_cast<CGFloat>(thumbHeight)));
        CGContextDrawImage(context, CGRectMake(0, 0, static_cast<CGFloat>(thumbWidth), static_cast<CGFloat>(thumbHeight)),
                           picture);
        thumbnail = CGBitmapContextCreateImage(context);
        CGContextRelease(context);
    }
    CGImageRelease(picture);
    return thumbnail;
}

size_t CThumbnailCache::MadeCount()
{
    return madeCount.load();
}

size_t CThumbnailCache::MadeOnMainThread()
{
    return madeOnMain.load();
}

// --- the cache -------------------------------------------------------------------------------------

struct CThumbnailCache::CShared {
    // Both are set before the worker starts and only read afterwards, so they need no lock.
    NSSize box;
    size_t capacity;

    // Between the threads, under the mutex.
    struct CMade {
        CImageFileStamp Stamp;
        CGImageRef Image = nullptr;
    };
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<CImageFileStamp> queue;  // the newest request is made first
    std::set<std::string> pending;      // keys queued or being made
    std::vector<CMade> made;            // waiting for the main thread
    bool stop = false;
    std::thread worker;

    // The main thread's own.
    struct CEntry {
        // The version of the file the image was made from; a default stamp while the first
        // thumbnail is awaited.
        CImageFileStamp Stamp;
        NSRef<NSImage> Image;
        // The entry's own node in uses. Each entry has exactly one node there, and the two must be
        // added and removed together.
        std::list<std::string>::iterator Use;
    };
    std::unordered_map<std::string, CEntry> entries;
    std::list<std::string> uses;  // paths, the last used first
    std::function<void(const std::string&)>* onReady = nullptr;

    ~CShared()
    {
        // Results that no delivery collected are still owned here.
        for (CMade& m : made)
            if (m.Image)
                CGImageRelease(m.Image);
    }

    void work()
    {
        // The process's signals are the main thread's.
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        // Thumbnails are made at a lower priority than the rest of the process: while an import
        // renders its pages on every core, the pages (and the window) go first.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // Stop is looked at before the queue, so requests still waiting at the end are
            // dropped.
            wake.wait(lock, [this] { return stop || !queue.empty(); });
            if (stop)
                return;
            CImageFileStamp stamp = std::move(queue.back());
            queue.pop_back();
            // Decoding runs unlocked, so that request() on the main thread does not wait for a
            // whole picture.
            lock.unlock();
            CGImageRef image = nullptr;
            // An exception leaving the thread's function would end the process.
            try {
                image = Make(stamp.Path, box);
            } catch (...) {
                // A picture the image layer cannot take is a picture without a thumbnail.
                image = nullptr;
            }
            lock.lock();
            // The key is taken before the stamp is moved away below. Both changes happen under one
            // lock, so idle() cannot see the picture as neither pending nor made.
            pending.erase(stamp.Key());
            const bool first = made.empty();
            made.push_back(CMade{std::move(stamp), image});
            // Only the first result in an empty list posts a delivery; three pictures finished
            // before the main thread gets to it arrive in one block. The block holds a weak
            // reference and does nothing once the cache is gone.
            if (first)
                dispatch_async(dispatch_get_main_queue(), [self = weakSelf] {
                    if (std::shared_ptr<CShared> shared = self.lock())
                        shared->deliver();
                });
        }
    }

    void request(const CImageFileStamp& stamp)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The same version of a file is queued once, however often its row asks.
            if (!pending.insert(stamp.Key()).second)
                return;
            queue.push_back(stamp);
        }
        wake.notify_one();
    }

    void touch(CEntry& entry)
    {
        // Splicing moves the node without copying it, so entry.Use stays valid.
        uses.splice(uses.begin(), uses, entry.Use);
    }

    // The files asked for longest ago leave beyond the capacity.
    void trim()
    {
        // With a capacity of 3 and uses D A B C, C leaves. An entry still waiting for its picture
        // can leave as well.
        while (entries.size() > capacity && !uses.empty()) {
            entries.erase(uses.back());
            uses.pop_back();
        }
    }

    // Main thread: the thumbnails made take the places of their files (a file that left meanwhile
    // comes back as the one asked for longest ago).
    void deliver()
    {
        std::vector<CMade> arrived;
        {
            std::lock_guard<std::mutex> lock(mutex);
            arrived.swap(made);
        }
        std::vector<std::string> ready;
        for (CMade& m : arrived) {
            // A failed picture is stored as a null image under its real stamp, so thumbnail() does
            // not ask again until the file changes.
            NSRef<NSImage> image;
            if (m.Image) {
                image = NSMake<NSImage>();
                image->initWithCGImage(m.Image, NSZeroSize);
                CGImageRelease(m.Image);
            }
            const std::string path = m.Stamp.Path;
            auto found = entries.find(path);
            if (found == entries.end()) {
                uses.push_back(path);
                entries.emplace(path, CEntry{std::move(m.Stamp), image, std::prev(uses.end())});
            } else {
                found->second.Stamp = std::move(m.Stamp);
                found->second.Image = image;
            }
            ready.push_back(path);
        }
        trim();
        // The callbacks come last, with the mutex free and over a list of copied paths, so a
        // callback can call thumbnail() and change the entries.
        for (const std::string& path : ready)
            if (onReady && *onReady)
                (*onReady)(path);
    }

    std::weak_ptr<CShared> weakSelf;
};

CThumbnailCache::CThumbnailCache(NSSize box, size_t capacity) : shared(std::make_shared<CShared>())
{
    shared->box = box;
    // A capacity of 0 would make trim() remove the entry thumbnail() has just added.
    shared->capacity = std::max<size_t>(capacity, 1);
    // The weak reference has to be set before the thread starts, since the worker copies it. The
    // thread itself holds a plain pointer, which the join in the destructor keeps valid.
    shared->weakSelf = shared;
    shared->onReady = &onReady;
    CShared* state = shared.get();
    shared->worker = std::thread([state] { state->work(); });
}

CThumbnailCache::~CThumbnailCache()
{
    {
        // Set under the mutex, so that the worker cannot check for stop, miss it and then sleep
        // through the wake-up.
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->stop = true;
    }
    shared->wake.notify_all();
    // Waits for the picture being decoded, if there is one.
    if (shared->worker.joinable())
        shared->worker.join();
    shared->onReady = nullptr;
}

NSImage* CThumbnailCache::thumbnail(const std::string& path)
{
    // The stamp is taken before the file is decoded. If the file changes in between, the stored
    // stamp no longer matches and the next call asks again.
    const CImageFileStamp stamp = CImageFileStamp::Of(path);
    if (!stamp.Exists())
        return nullptr;
    auto found = shared->entries.find(path);
    if (found != shared->entries.end()) {
        shared->touch(found->second);
        if (found->second.Stamp == stamp)
            return found->second.Image.get();
        // The file has changed: the old picture goes on showing until the new one replaces it. The
        // pointer returned is owned by the entry and can end when the entry is replaced or
        // trimmed.
        shared->request(stamp);
        return found->second.Image.get();
    }
    // Asked for now: its place in the cache is kept for the thumbnail to come.
    shared->uses.push_front(path);
    shared->entries.emplace(path, CShared::CEntry{CImageFileStamp(), nullptr, shared->uses.begin()});
    shared->trim();
    shared->request(stamp);
    return nullptr;
}

void CThumbnailCache::showIn(CVQTitledListViewItem* item, const std::string& path)
{
    if (!item)
        return;
    item->setImageBoxSize(shared->box);
    // A picture still to be made leaves the item without an image; onReady names the path once the
    // result is in.
    item->setImage(path.empty() ? nullptr : thumbnail(path));
}

CImageFileStamp CThumbnailCache::cachedStamp(const std::string& path) const
{
    // Looking here does not count as a use. An unknown path and one still waiting for its first
    // picture both give a default stamp.
    auto found = shared->entries.find(path);
    return found != shared->entries.end() ? found->second.Stamp : CImageFileStamp();
}

NSSize CThumbnailCache::boxSize() const
{
    return shared->box;
}

size_t CThumbnailCache::count() const
{
    // Includes entries that wait for a picture and those whose picture failed.
    return shared->entries.size();
}

size_t CThumbnailCache::capacity() const
{
    return shared->capacity;
}

bool CThumbnailCache::idle() const
{
    std::lock_guard<std::mutex> lock(shared->mutex);
    // Results must have been collected as well as made. During the callbacks of deliver() this can
    // already be true.
    return shared->pending.empty() && shared->made.empty();
}

}  // namespace PelmarkHost
