// The camera session on a scripted camera: the picture list and the download run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FakeCamera.h"
#include "PelmCapture/CameraController.h"

namespace fs = std::filesystem;

class RunRecorder : public CCameraControllerDelegate {
public:
    std::vector<std::string> events;
    std::vector<double> progress;
    void deviceDidBecomeReady(ICDevice*) override { events.push_back("ready"); }
    void deviceDidEncounterError(ICDevice*, NSError* error) override { events.push_back("error " + std::to_string(error->code())); }
    void cameraWillBeginDownloadImages(ICCameraDevice*) override { events.push_back("begin"); }
    void cameraDidReportProgress(ICCameraDevice*, double value) override { progress.push_back(value); }
    void cameraDidDownloadImage(ICCameraDevice*, ICCameraFile*, NSURL* url) override
    {
        events.push_back("file " + fs::path(url->path()->utf8()).filename().string());
    }
    void cameraDidEndDownloadImagesCanceled(ICCameraDevice*, bool canceled) override
    {
        events.push_back(canceled ? "end canceled" : "end");
    }
    bool answersSelector(SEL selector) const override
    {
        for (SEL known : {"deviceDidBecomeReady:", "device:didEncounterError:", "cameraWillBeginDownloadImages:",
                          "camera:didReportProgress:", "camera:didDownloadImage:", "cameraDidEndDownloadImages:canceled:"})
            if (sel_isEqual(selector, known))
                return true;
        return CCameraControllerDelegate::answersSelector(selector);
    }
};

namespace {

std::vector<std::string> Names(const std::vector<NSRef<ICCameraFile>>& files)
{
    std::vector<std::string> out;
    for (const NSRef<ICCameraFile>& file : files)
        out.push_back(file->name()->utf8());
    return out;
}

}  // namespace

class CameraControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("CameraSession-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        camera = FakeCamera::make("Camera A");
        for (const char* name : {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"})
            files.push_back(camera->add(name));
        camera->add("CLIP.MOV", "video/quicktime");
        session = NSMake<CCameraController>();
        session->initWithDevice(camera);
        session->setDownloadsURL(NSURL::fileURLWithPath(NSStr(folder.string()), true));
        recorder = NSMake<RunRecorder>();
        session->setDelegate(recorder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    NSRef<FakeCamera> camera;
    std::vector<NSRef<ICCameraFile>> files;
    NSRef<CCameraController> session;
    NSRef<RunRecorder> recorder;
};

TEST_F(CameraControllerTest, TheListFollowsTheCameraFromTheCompleteCatalogueOn)
{
    // Before the first reload there is no list: additions are not kept.
    session->cameraDeviceDidAddItems(camera, {files[0]});
    EXPECT_FALSE(session->hasImageList());
    EXPECT_TRUE(session->cameraImages().empty());

    session->openSession();
    EXPECT_EQ((std::vector<std::string>{"ready"}), recorder->events);  // ready once, at the catalogue
    EXPECT_EQ((std::vector<std::string>{"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"}), Names(session->cameraImages()));

    // Additions: only pictures enter (a concrete picture type conforms to the image type).
    NSRef<ICCameraFile> png = camera->add("NEW.PNG", "image/png");
    NSRef<ICCameraFile> movie = camera->add("NEW.MOV", "video/quicktime");
    session->cameraDeviceDidAddItems(camera, {movie, png});
    EXPECT_EQ((std::vector<std::string>{"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG", "NEW.PNG"}), Names(session->cameraImages()));
    // Removals leave the list whatever their type.
    session->cameraDeviceDidRemoveItems(camera, {files[1], movie});
    EXPECT_EQ((std::vector<std::string>{"IMG_1.JPG", "IMG_3.JPG", "NEW.PNG"}), Names(session->cameraImages()));
    // A rename or a thumbnail rebuilds the whole list from the camera.
    camera->remove(png);
    session->cameraDeviceDidRenameItems(camera, {files[0]});
    EXPECT_EQ((std::vector<std::string>{"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"}), Names(session->cameraImages()));
}

TEST_F(CameraControllerTest, ARunFetchesOneFileAtATimeAndGoesOnAfterAFailure)
{
    session->openSession();
    recorder->events.clear();
    fs::create_directories(folder);
    std::ofstream(folder / "IMG_3.JPG") << "the user's own file";
    session->startDownloadImages(files);
    ASSERT_EQ(1u, camera->requests.size());  // one request outstanding at a time
    EXPECT_FALSE(camera->requests[0].options.overwrite);
    EXPECT_EQ("IMG_1.JPG", camera->requests[0].options.saveAsFilename->utf8());
    camera->finish();
    ASSERT_EQ(2u, camera->requests.size());
    camera->finish(-9930);
    ASSERT_EQ(3u, camera->requests.size());
    camera->finish();
    EXPECT_EQ((std::vector<std::string>{"begin", "file IMG_1.JPG", "error -9930", "file IMG_3 2.JPG", "end"}), recorder->events);
    ASSERT_EQ(2u, recorder->progress.size());  // the failed file reports none
    EXPECT_NEAR(100.0 / 3, recorder->progress.front(), 1e-9);
    EXPECT_NEAR(100.0, recorder->progress.back(), 1e-9);
    EXPECT_TRUE(fs::exists(folder / "IMG_3 2.JPG"));
}

TEST_F(CameraControllerTest, EdgesOfARun)
{
    session->openSession();
    // An empty run begins and ends at once, not cancelled, without progress.
    recorder->events.clear();
    session->startDownloadImages({});
    EXPECT_EQ((std::vector<std::string>{"begin", "end"}), recorder->events);
    EXPECT_TRUE(recorder->progress.empty());

    // A cancel while the second of three is in flight: the third is never asked for, the cancel
    // of the second is no error.
    recorder->events.clear();
    session->startDownloadImages(files);
    camera->finish();
    session->stopDownloadImages();
    EXPECT_EQ(1, camera->cancels);
    camera->finish(ICReturnDownloadCanceled);
    EXPECT_EQ(2u, camera->requests.size());
    EXPECT_EQ((std::vector<std::string>{"begin", "file IMG_1.JPG", "end canceled"}), recorder->events);

    // Progress: three files, the first half done gives 16.7; a file of unknown size (0 bytes
    // announced) gives no NaN; values stay within 0 to 100.
    recorder->progress.clear();
    session->startDownloadImages(files);
    session->didReceiveDownloadProgressForFile(files[0], 50, 100);
    session->didReceiveDownloadProgressForFile(files[0], 0, 0);
    session->didReceiveDownloadProgressForFile(files[0], 500, 100);
    ASSERT_EQ(3u, recorder->progress.size());
    EXPECT_NEAR(16.6667, recorder->progress[0], 1e-3);
    EXPECT_EQ(0.0, recorder->progress[1]);
    EXPECT_NEAR(33.3333, recorder->progress[2], 1e-3);
}
