// Cameras: detection without hardware, libgphoto2's folder camera ("Directory Browse" on a "disk:"
// port) as a real camera, and the saving of downloaded files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "Cocoa/NSRunLoop.h"
#include "DeviceThread.h"
#include "ImageCapture/ICCameraDevice.h"
#include "ImageCapture/ICDeviceBrowser.h"
#include "PObjTesting.h"
#include "RunLoopTesting.h"

namespace fs = std::filesystem;

namespace {

using SaneTesting::RunLoopUntil;

// Gives the whole content as raw bytes: the stream buffer iterators skip no blanks, and binary
// mode changes no line ends. A file that can't be opened gives an empty string, so a comparison
// with expected text fails instead of throwing.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& text)
{
    // An output stream creates the file but not its folders, so these are made first; folders that
    // are there already are no error.
    fs::create_directories(path.parent_path());
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file, so it is complete before the caller goes on. Existing content is truncated.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

// One object takes the session, catalogue and download callbacks. Session and item callbacks
// append to one list in the order they arrive, so a test can compare the whole sequence; download
// outcomes are kept apart and don't disturb it.
class CameraListener : public ICDeviceDelegate, public ICCameraDeviceDelegate, public ICCameraDeviceDownloadDelegate {
public:
    std::vector<std::string> events;
    std::vector<std::pair<std::string, NSInteger>> downloads;  // saved name or "", error code
    bool catalogue = false;
    NSRef<NSError> openError;
    void deviceDidOpenSessionWithError(ICDevice*, NSError* error) override
    {
        // The error is retained because it is looked at after the callback has returned. A
        // successful opening passes null, which leaves the reference empty; Open() tells the two
        // outcomes apart by that.
        openError = NSRef<NSError>::retain(error);
        events.push_back(error ? "open failed" : "opened");
    }
    void deviceDidBecomeReady(ICDevice*) override { events.push_back("ready"); }
    void deviceDidCloseSessionWithError(ICDevice*, NSError*) override { events.push_back("closed"); }
    void deviceDidBecomeReadyWithCompleteContentCatalog(ICCameraDevice*) override
    {
        events.push_back("catalogue");
        catalogue = true;
    }
    void cameraDeviceDidAddItems(ICCameraDevice*, const std::vector<NSRef<ICCameraFile>>& items) override
    {
        for (const NSRef<ICCameraFile>& item : items)
            events.push_back("added " + item->name()->utf8());
    }
    void cameraDeviceDidRemoveItems(ICCameraDevice*, const std::vector<NSRef<ICCameraFile>>& items) override
    {
        for (const NSRef<ICCameraFile>& item : items)
            events.push_back("removed " + item->name()->utf8());
    }
    void didDownloadFile(ICCameraFile*, NSError* error, const NSString* saved) override
    {
        // Both pointers may be null: a missing name is stored as "" and a missing error as 0. A
        // download saved under a second name thus reads {"IMG_0001 2.jpg", 0}.
        downloads.emplace_back(saved ? saved->utf8() : "", error ? error->code() : 0);
    }
};

// A camera of libgphoto2's folder driver over a card folder the test fills.
class FolderCameraTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's folder.
        // Tests of one process share the name, so the folder is emptied here as well as in
        // TearDown.
        root = fs::temp_directory_path() / ("CameraTests-" + std::to_string(getpid()));
        fs::remove_all(root);
        // The blank after \xe0 ends the hex escape; without it the "f" of "first" would be read as
        // one more hex digit.
        WriteFile(root / "card/DCIM/100TEST/IMG_0001.jpg", "\xff\xd8\xff\xe0 first picture");
        WriteFile(root / "card/DCIM/100TEST/IMG_0002.png", "\x89PNG\r\n\x1a\n second picture");
        // Gives the type filter something to leave out: the lists of images must not show this
        // file.
        WriteFile(root / "card/DCIM/100TEST/NOTES.txt", "not a picture");
        fs::create_directories(root / "downloads");
        // The port names the card folder and not the root, so the downloads lie outside what the
        // camera lists, and a file's folder reads "/DCIM/100TEST" from the card down.
        camera = ICCameraDevice::cameraWithModel("Directory Browse", "disk:" + (root / "card").string());
        listener = NSMake<CameraListener>();
        camera->setDelegate(listener);
    }
    void TearDown() override
    {
        // Closing finishes on the run loop, so the loop is run until the session is gone; only
        // then are the files under the camera removed.
        if (camera->hasOpenSession()) {
            camera->requestCloseSession();
            RunLoopUntil([&] { return !camera->hasOpenSession(); });
        }
        fs::remove_all(root);
    }
    void Open()
    {
        camera->requestOpenSession();
        // Waiting for either outcome lets a refused opening end at once instead of running into
        // the time limit. ASSERT macros return from the function they stand in, which is why this
        // helper returns void.
        ASSERT_TRUE(RunLoopUntil([&] { return listener->catalogue || listener->openError; }));
        ASSERT_FALSE(listener->openError) << listener->openError->localizedDescription()->utf8();
    }
    NSRef<ICCameraFile> Picture(const std::string& name)
    {
        // Searches the camera's list as it is at the moment of the call and gives null when the
        // name is missing, so it also serves to check that a picture has come or gone.
        for (const NSRef<ICCameraFile>& file : camera->filesOfType(kUTTypeImage))
            if (file->name()->utf8() == name)
                return file;
        return nullptr;
    }
    void Download(const std::string& name, bool overwrite)
    {
        ICDownloadOptions options;
        options.downloadsDirectoryURL = NSURL::fileURLWithPath(NSStr((root / "downloads").string()), true);
        options.overwrite = overwrite;
        // The count is taken before the request, so the wait looks for one more outcome, good or
        // bad, even when earlier downloads of the same test are in the list. The caller then finds
        // its result in back().
        const size_t before = listener->downloads.size();
        camera->requestDownloadFile(Picture(name), options, listener);
        ASSERT_TRUE(RunLoopUntil([&] { return listener->downloads.size() > before; }));
    }

    fs::path root;
    NSRef<ICCameraDevice> camera;
    NSRef<CameraListener> listener;
};

TEST(CameraDetection, NoCameraAttachedGivesAnEmptyListAndTheBrowserStillEnumerates)
{
    EXPECT_TRUE(ICDetectCameras().empty());
    // ADD_FAILURE doesn't end the test, so the loop goes on and names each camera it finds.
    for (const NSRef<ICDevice>& device : ICDeviceBrowser::currentDevices(ICDeviceTypeMaskCamera))
        ADD_FAILURE() << "unexpected camera " << device->name()->utf8();
}

TEST(CameraDetection, ACameraMadeByNameOnlyServesNoSession)
{
    NSRef<ICCameraDevice> camera = ICCameraDevice::cameraWithName(NSStr("Camera"));
    EXPECT_EQ(ICDeviceTypeCamera, camera->type());
    // The request has to raise during the call itself: no delegate is set here that could be told
    // of an error later.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { camera->requestOpenSession(); }));
}

TEST_F(FolderCameraTest, OpeningListsThePicturesWithTheirTypes)
{
    Open();
    // The pictures found while opening are covered by the one catalogue event; an "added" event
    // for any of them would make this comparison fail.
    EXPECT_EQ((std::vector<std::string>{"opened", "ready", "catalogue"}), listener->events);
    // A set, so the order in which the camera lists its files doesn't matter.
    std::set<std::string> seen;
    for (const NSRef<ICCameraFile>& file : camera->filesOfType(kUTTypeImage)) {
        seen.insert(file->name()->utf8() + " " + file->UTI()->utf8());
        EXPECT_EQ("/DCIM/100TEST", file->folder()->utf8());
        EXPECT_EQ(camera.get(), file->device());
    }
    EXPECT_EQ((std::set<std::string>{"IMG_0001.jpg public.jpeg", "IMG_0002.png public.png"}), seen);
    // A concrete type narrows the list: the image type matches both pictures, this one only
    // IMG_0002.png.
    EXPECT_EQ(1u, camera->filesOfType(NSStr("public.png")).size());
}

TEST_F(FolderCameraTest, DownloadsKeepExistingFilesUnlessAskedToReplaceARegularOne)
{
    Open();
    const fs::path downloads = root / "downloads";
    WriteFile(downloads / "IMG_0001.jpg", "older file");
    Download("IMG_0001.jpg", false);
    // The name is taken and replacing isn't asked for, so the number goes in front of the
    // extension: "IMG_0001.jpg" is saved as "IMG_0001 2.jpg", and the delegate hears the name
    // really used.
    EXPECT_EQ((std::pair<std::string, NSInteger>{"IMG_0001 2.jpg", 0}), listener->downloads.back());
    EXPECT_EQ("older file", ReadAll(downloads / "IMG_0001.jpg"));
    EXPECT_EQ("\xff\xd8\xff\xe0 first picture", ReadAll(downloads / "IMG_0001 2.jpg"));

    // The same picture again, now replacing: the plain name comes back and the "older file" text
    // gives way to the picture. The numbered copy of the first download stays, as the listing at
    // the end shows.
    Download("IMG_0001.jpg", true);
    EXPECT_EQ((std::pair<std::string, NSInteger>{"IMG_0001.jpg", 0}), listener->downloads.back());
    EXPECT_EQ("\xff\xd8\xff\xe0 first picture", ReadAll(downloads / "IMG_0001.jpg"));

    // A link of that name is never followed nor replaced.
    WriteFile(root / "elsewhere", "keep");
    // The link points outside the downloads folder. Writing through it would change "keep", and
    // replacing it would leave a regular file under the name, so both are checked below, along
    // with the error code.
    fs::create_symlink(root / "elsewhere", downloads / "IMG_0002.png");
    Download("IMG_0002.png", true);
    EXPECT_EQ(ICReturnWriteFailed, listener->downloads.back().second);
    EXPECT_EQ("keep", ReadAll(root / "elsewhere"));
    EXPECT_TRUE(fs::is_symlink(downloads / "IMG_0002.png"));
    // The complete listing also shows that neither the refused download nor the replacing one left
    // a temporary or partial file behind.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(downloads))
        left.insert(entry.path().filename().string());
    EXPECT_EQ((std::set<std::string>{"IMG_0001.jpg", "IMG_0001 2.jpg", "IMG_0002.png"}), left);
}

TEST_F(FolderCameraTest, ACancelledDownloadEndsWithItsCodeAndWritesNothing)
{
    Open();
    ICDownloadOptions options;
    options.downloadsDirectoryURL = NSURL::fileURLWithPath(NSStr((root / "downloads").string()), true);
    // The device thread is held, so both requests wait behind the cancel as a busy camera's would.
    std::promise<void> release;
    // A shared future can be copied, so the lambda that captures it can be copied too, as a job
    // kept in a std::function needs.
    std::shared_future<void> held = release.get_future().share();
    ImageCaptureImpl::PostDeviceJob([held] { held.wait(); });
    // The order matters: the blocking job is posted first, then both requests, then the cancel,
    // and only then is the job released. Without the block the first download could be finished
    // before the cancel came.
    camera->requestDownloadFile(Picture("IMG_0001.jpg"), options, listener);
    camera->requestDownloadFile(Picture("IMG_0002.png"), options, listener);
    camera->cancelDownload();
    release.set_value();
    // Each request gets its own callback, so two outcomes are awaited, not one for the cancel as a
    // whole.
    ASSERT_TRUE(RunLoopUntil([&] { return listener->downloads.size() == 2; }));
    EXPECT_EQ(ICReturnDownloadCanceled, listener->downloads[0].second);
    EXPECT_EQ(ICReturnDownloadCanceled, listener->downloads[1].second);
    EXPECT_TRUE(fs::is_empty(root / "downloads"));
}

TEST(CameraFileSaving, NamesFromTheDeviceBecomeOnePlainNameInTheFolder)
{
    const fs::path folder = fs::temp_directory_path() / ("CameraSaving-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "in");
    // Only the last part of a path counts, control characters and a leading dot are dropped, and a
    // name with nothing usable becomes "picture". The last case needs its length of 7 (a, zero
    // byte, b, ".jpg"): built from the bare literal, the string would end at the zero byte.
    struct Case {
        std::string given, saved;
    } cases[] = {
        {"../../escape.jpg", "escape.jpg"},
        {"/etc/passwd", "passwd"},
        {std::string("bad\x01\nname.jpg"), "badname.jpg"},
        {"..", "picture"},
        {".hidden.jpg", "hidden.jpg"},
        {std::string("a\0b.jpg", 7), "ab.jpg"},
    };
    for (const Case& c : cases) {
        std::string saved;
        NSRef<NSError> error = ICSaveDownloadedFile((folder / "in").string(), c.given, "x", 1, false, &saved);
        EXPECT_FALSE(error) << c.given;
        EXPECT_EQ(c.saved, saved) << c.given;
        EXPECT_TRUE(fs::is_regular_file(folder / "in" / c.saved)) << c.given;
    }
    EXPECT_FALSE(fs::exists(folder / "escape.jpg"));
    std::string saved;
    // A folder that doesn't exist is not made on the way: the save answers with the write error.
    EXPECT_EQ(ICReturnWriteFailed, ICSaveDownloadedFile((folder / "missing").string(), "a.jpg", "x", 1, false, &saved)->code());
    fs::remove_all(folder);
}

// Pictures put on the card or taken off it while the session is open reach the delegate as added
// and removed items, and the camera's list follows.
TEST_F(FolderCameraTest, PicturesAddedAndRemovedWhileOpenAreReported)
{
    // The interval is set on the class and not on this camera, so it reaches beyond this test; it
    // is shortened before the session opens and set to 2.0 at the end for the tests that follow.
    ICCameraDevice::setContentsWatchInterval(0.1);
    Open();
    // The events of the opening have to go, or the wait below would end at once on them.
    listener->events.clear();
    WriteFile(root / "card/DCIM/100TEST/IMG_0003.jpg", "\xff\xd8\xff\xe0 third picture");
    ASSERT_TRUE(RunLoopUntil([&] { return !listener->events.empty(); }, 10));
    EXPECT_EQ((std::vector<std::string>{"added IMG_0003.jpg"}), listener->events);
    EXPECT_TRUE(Picture("IMG_0003.jpg"));
    listener->events.clear();
    fs::remove(root / "card/DCIM/100TEST/IMG_0001.jpg");
    ASSERT_TRUE(RunLoopUntil([&] { return !listener->events.empty(); }, 10));
    EXPECT_EQ((std::vector<std::string>{"removed IMG_0001.jpg"}), listener->events);
    EXPECT_FALSE(Picture("IMG_0001.jpg"));
    // Two pictures from SetUp, one added and one removed: IMG_0002.png and IMG_0003.jpg are left.
    EXPECT_EQ(2u, camera->filesOfType(kUTTypeImage).size());
    // Nothing changes: nothing is heard.
    listener->events.clear();
    // The condition is never true, so this simply runs the loop for the given time, four times the
    // watch interval of 0.1, in which the camera can look again and must find nothing to tell.
    RunLoopUntil([] { return false; }, 0.4);
    EXPECT_TRUE(listener->events.empty());
    ICCameraDevice::setContentsWatchInterval(2.0);
}
