// Thumbnails of page images for the rows of the page list: made from the image files on a worker
// thread of their own (never on the main thread) and kept in a memory cache of bounded size. A row
// asks on the main thread; a thumbnail not made yet is queued, the row shows its placeholder, and
// the cache tells its owner on the main thread once the thumbnail is there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Cocoa/NSImage.h"

class CVQTitledListViewItem;

namespace PelmarkHost {

// One state of an image file: its path and, while it exists, its device, inode, size and
// modification time. A file that was changed or replaced has another stamp.
struct CImageFileStamp {
    std::string Path;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = -1;  // -1: the file cannot be reached
    int64_t ModifiedNs = 0;

    bool Exists() const { return Size >= 0; }
    bool operator==(const CImageFileStamp& other) const = default;
    // Of the file as it is now.
    static CImageFileStamp Of(const std::string& path);
    // The stamp as one text (the cache's key).
    std::string Key() const;
};

class CThumbnailCache {
public:
    // Thumbnails fit the box (points, one pixel a point); the cache keeps those of at most capacity
    // files, the ones used longest ago leaving first.
    explicit CThumbnailCache(NSSize box, size_t capacity = 512);
    ~CThumbnailCache();
    CThumbnailCache(const CThumbnailCache&) = delete;
    CThumbnailCache& operator=(const CThumbnailCache&) = delete;

    // Main thread. The thumbnail of the file as it is now; null while none was made (it is queued
    // then), for a file that cannot be reached and for one that holds no readable picture. While
    // the thumbnail of a changed file is made, the one of its last state is answered.
    NSImage* thumbnail(const std::string& path);
    // The row's picture: the file's thumbnail, or the row's placeholder (an empty path: none).
    void showIn(CVQTitledListViewItem* item, const std::string& path);
    // The stamp of the file as the cache last saw it made (an empty stamp when it has none).
    CImageFileStamp cachedStamp(const std::string& path) const;

    // Runs on the main thread for each file whose thumbnail was made (or found unreadable).
    std::function<void(const std::string& path)> onReady;

    NSSize boxSize() const;
    size_t count() const;
    size_t capacity() const;
    // True when nothing is queued, being made or waiting for the main thread.
    bool idle() const;

    // The thumbnail of the image file fitted into the box (the caller releases it); null when the
    // file holds no readable picture (not PNG, damaged, or of more than 2^26 pixels). Counts the
    // pictures it made, and those made on the main thread.
    static CGImageRef Make(const std::string& path, NSSize box);
    static size_t MadeCount();
    static size_t MadeOnMainThread();

private:
    struct CShared;
    std::shared_ptr<CShared> shared;
};

}  // namespace PelmarkHost
