// The page list's thumbnails: made on the cache's worker thread, never on the main thread, kept,
// made again when the image file changes, a placeholder for files without a readable picture; the
// file of a page's image in a document folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Cocoa/NSRunLoop.h"
#include "CoreGraphics/CGContext.h"
#include "Engine/Batch.h"
#include "Engine/PageEditing.h"
#include "ExportFixture.h"
#include "PObj/Object.h"
#include "PageThumbnails.h"
#include "PelmarkTesting.h"
#include "VQUIKit/VQListView.h"

namespace {

using PelmarkHost::CImageFileStamp;
using PelmarkHost::CThumbnailCache;

// A page picture of the size: white, with a black band across its upper half.
bool WritePage(const std::string& path, size_t width, size_t height)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 0, space, kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, static_cast<CGFloat>(width), static_cast<CGFloat>(height)));
    CGContextSetRGBFillColor(context, 0, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(0, static_cast<CGFloat>(height) * 0.6, static_cast<CGFloat>(width), static_cast<CGFloat>(height) * 0.2));
    // Written beside the file and renamed, as the document replaces its page images.
    const bool written = CGBitmapContextWritePNG(context, (path + ".new").c_str());
    CGContextRelease(context);
    return written && std::rename((path + ".new").c_str(), path.c_str()) == 0;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs the main loop until the condition holds (false after the seconds).
template <class F>
bool RunUntil(F condition, double seconds = 20)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        NSRunLoop::mainRunLoop()->runOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class PageThumbnails : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(NSRunLoop::isMainThread()); }
    std::string File(const std::string& name) const { return folder.Path() + "/" + name; }

    PelmarkTesting::CTempFolder folder;
};

TEST_F(PageThumbnails, MadeInTheBackgroundKeptAndMadeAgainWhenTheImageChanges)
{
    const std::string page = File("page.png");
    ASSERT_TRUE(WritePage(page, 400, 560));
    CThumbnailCache cache(NSMakeSize(40, 56));
    std::vector<std::string> ready;
    cache.onReady = [&](const std::string& path) {
        EXPECT_TRUE(NSRunLoop::isMainThread());
        ready.push_back(path);
    };
    const size_t onMain = CThumbnailCache::MadeOnMainThread();

    // Not there yet: the row shows its placeholder, the thumbnail is made on the worker thread.
    EXPECT_EQ(nullptr, cache.thumbnail(page));
    ASSERT_TRUE(RunUntil([&] { return !ready.empty(); }));
    EXPECT_EQ(std::vector<std::string>{page}, ready);
    NSImage* made = cache.thumbnail(page);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(40u, CGImageGetWidth(made->CGImage()));
    EXPECT_EQ(56u, CGImageGetHeight(made->CGImage()));

    // Asked again: the same picture from the cache, nothing made.
    const size_t count = CThumbnailCache::MadeCount();
    for (int i = 0; i < 50; i++)
        EXPECT_EQ(made, cache.thumbnail(page));
    EXPECT_TRUE(cache.idle());
    EXPECT_EQ(count, CThumbnailCache::MadeCount());

    // The page turned (its file replaced): the old thumbnail stays until the new one is there.
    ASSERT_TRUE(WritePage(page, 560, 400));
    ready.clear();
    EXPECT_EQ(made, cache.thumbnail(page));
    ASSERT_TRUE(RunUntil([&] { return !ready.empty(); }));
    NSImage* turned = cache.thumbnail(page);
    ASSERT_NE(nullptr, turned);
    EXPECT_EQ(40u, CGImageGetWidth(turned->CGImage()));
    EXPECT_EQ(29u, CGImageGetHeight(turned->CGImage()));
    EXPECT_EQ(CImageFileStamp::Of(page), cache.cachedStamp(page));

    EXPECT_EQ(onMain, CThumbnailCache::MadeOnMainThread());
}

TEST_F(PageThumbnails, FilesWithoutAReadablePictureKeepThePlaceholder)
{
    std::string truncated;
    ASSERT_TRUE(WritePage(File("whole.png"), 300, 400));
    {
        std::ifstream in(File("whole.png"), std::ios::binary);
        truncated.assign(std::istreambuf_iterator<char>(in), {});
    }
    truncated.resize(truncated.size() / 2);
    // A header that claims a picture of 100,000 by 100,000 pixels.
    std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x02\0\0\0", 29);
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated.png", truncated},
        {"text.png", "not a picture at all"},
        {"empty.png", ""},
        {"huge.png", huge},
    };
    CThumbnailCache cache(NSMakeSize(40, 56));
    size_t readyCount = 0;
    cache.onReady = [&](const std::string&) { readyCount++; };
    for (const auto& c : cases) {
        WriteBytes(File(c.name), c.bytes);
        EXPECT_EQ(nullptr, cache.thumbnail(File(c.name))) << c.name;
    }
    ASSERT_TRUE(RunUntil([&] { return readyCount == std::size(cases) && cache.idle(); }));
    // Known to have no picture: asked again, nothing is made again.
    const size_t made = CThumbnailCache::MadeCount();
    for (const auto& c : cases)
        EXPECT_EQ(nullptr, cache.thumbnail(File(c.name))) << c.name;
    EXPECT_TRUE(cache.idle());
    EXPECT_EQ(made, CThumbnailCache::MadeCount());

    // A missing file and a folder are not even queued.
    std::filesystem::create_directory(File("folder.png"));
    for (const std::string& path : {File("missing.png"), File("folder.png"), std::string()})
        EXPECT_EQ(nullptr, cache.thumbnail(path)) << path;
    EXPECT_TRUE(cache.idle());
    EXPECT_EQ(made, CThumbnailCache::MadeCount());
}

TEST_F(PageThumbnails, TheCacheKeepsTheThumbnailsUsedLast)
{
    CThumbnailCache cache(NSMakeSize(20, 28), 3);
    size_t readyCount = 0;
    cache.onReady = [&](const std::string&) { readyCount++; };
    for (int i = 0; i < 6; i++) {
        ASSERT_TRUE(WritePage(File("page" + std::to_string(i) + ".png"), 100, 140));
        cache.thumbnail(File("page" + std::to_string(i) + ".png"));
    }
    ASSERT_TRUE(RunUntil([&] { return readyCount == 6 && cache.idle(); }));
    EXPECT_EQ(3u, cache.count());
    // The last ones asked are there; an older one is made again when asked.
    EXPECT_EQ(CImageFileStamp::Of(File("page5.png")), cache.cachedStamp(File("page5.png")));
    EXPECT_FALSE(cache.cachedStamp(File("page0.png")).Exists());
    EXPECT_EQ(nullptr, cache.thumbnail(File("page0.png")));
    EXPECT_FALSE(cache.idle());
    ASSERT_TRUE(RunUntil([&] { return readyCount == 7; }));
    EXPECT_NE(nullptr, cache.thumbnail(File("page0.png")));
}

TEST_F(PageThumbnails, ARowShowsThePlaceholderThenTheThumbnail)
{
    ASSERT_TRUE(WritePage(File("page.png"), 400, 560));
    CThumbnailCache cache(NSMakeSize(40, 56));
    NSRef<CVQTitledListViewItem> row = NSMake<CVQTitledListViewItem>(NSMakeRect(0, 0, 200, 64));
    cache.onReady = [&](const std::string& path) { cache.showIn(row.get(), path); };
    cache.showIn(row.get(), File("page.png"));
    EXPECT_EQ(nullptr, row->image());
    EXPECT_EQ(40, row->imageBoxRect().size.width);
    ASSERT_TRUE(RunUntil([&] { return row->image() != nullptr; }));
    EXPECT_TRUE(CGRectEqualToRect(row->imageBoxRect(), row->imageRect()));
    // A page without an image file: the placeholder again.
    cache.showIn(row.get(), std::string());
    EXPECT_EQ(nullptr, row->image());
}

// A cache going away while thumbnails are made and delivered: nothing reaches the gone cache.
TEST_F(PageThumbnails, ACacheDestroyedWhileWorkingLeavesNothingBehind)
{
    for (int i = 0; i < 8; i++)
        ASSERT_TRUE(WritePage(File("page" + std::to_string(i) + ".png"), 800, 1120));
    bool called = false;
    {
        CThumbnailCache cache(NSMakeSize(40, 56));
        cache.onReady = [&](const std::string&) { called = true; };
        for (int i = 0; i < 8; i++)
            cache.thumbnail(File("page" + std::to_string(i) + ".png"));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    for (int i = 0; i < 20; i++)
        NSRunLoop::mainRunLoop()->runOnce();
    EXPECT_FALSE(called);
}

// A page of a document folder names the file of its image, whose thumbnail is made: a page of a
// JPEG file that keeps it as it came has no PNG written until its image changes, and its
// thumbnail is made from that JPEG, with the page's band where it is.
TEST_F(PageThumbnails, APageOfADocumentFolderNamesItsImageFile)
{
    ASSERT_TRUE(WritePage(File("scan.png"), 300, 420));
    // The same page as a JPEG file, as a camera saves it.
    ASSERT_EQ(0, EngineTesting::RunTool({"convert", File("scan.png"), "-type", "TrueColor", "-density", "300",
                                         "-quality", "90", File("photo.jpg")}));
    const struct {
        const char* name;
        const char* extension;  // of the page's image file
    } cases[] = {{"scan.png", ".png"}, {"photo.jpg", ".jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        const std::string documentFolder = File(std::string("document of ") + c.name);
        batch->Create(PObj::CUnicodeString(documentFolder.c_str(), static_cast<int>(documentFolder.size()), PObj::CP_UTF8));
        PObj::CArray<PObj::CUnicodeString> paths;
        const std::string source = File(c.name);
        paths.Add(PObj::CUnicodeString(source.c_str(), static_cast<int>(source.size()), PObj::CP_UTF8));
        CBatchPagesArray added;
        batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
        ASSERT_EQ(1, added.Size());
        const auto* file = dynamic_cast<const IBatchPageImageFile*>(added[0].Ptr());
        ASSERT_NE(nullptr, file);
        const PObj::CUnicodeString wide = file->GetImageFilePath();
        const std::string path(PObj::WideToUtf8(wide.Ptr(), wide.Length()).Ptr());
        EXPECT_EQ(0u, path.rfind(documentFolder + "/", 0)) << path;
        EXPECT_EQ(c.extension, path.substr(path.size() - 4)) << path;
        ASSERT_TRUE(CImageFileStamp::Of(path).Exists()) << path;
        CGImageRef thumbnail = CThumbnailCache::Make(path, NSMakeSize(30, 42));
        ASSERT_NE(nullptr, thumbnail);
        EXPECT_EQ(30u, CGImageGetWidth(thumbnail));
        EXPECT_EQ(42u, CGImageGetHeight(thumbnail));
        // The band across the upper half is dark, the paper below it light.
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        CGContextRef context = CGBitmapContextCreate(nullptr, 30, 42, 8, 0, space, kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(space);
        CGContextDrawImage(context, CGRectMake(0, 0, 30, 42), thumbnail);
        const auto* pixels = static_cast<const uint8_t*>(CGBitmapContextGetData(context));
        const size_t stride = CGBitmapContextGetBytesPerRow(context);
        auto green = [&](size_t x, size_t row) { return pixels[row * stride + x * 4 + 1]; };
        EXPECT_LT(green(15, 12), 60);   // in the band, 0.2 to 0.4 of the height from the top
        EXPECT_GT(green(15, 35), 200);  // paper
        CGContextRelease(context);
        CGImageRelease(thumbnail);
        batch->Close();
    }
}

}  // namespace
