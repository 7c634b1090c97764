// The camera session.
#include "PelmCapture/CameraController.h"

#include <algorithm>

#include "Cocoa/NSLog.h"

// Keeps the list of pictures on a camera and downloads chosen files one at a time. The device's
// catalogue messages rebuild or patch the list, each between the will-change and did-change calls
// for "cameraImages", so that observers follow it. A download fills a queue; the completion of one
// file requests the next, and an empty queue ends the run with a message to the delegate. A cancel
// only empties the queue: the completion of the file in flight then brings that end message.
NS_IMPLEMENT_CLASS(CCameraControllerDelegate, CDeviceControllerDelegate)
NS_IMPLEMENT_CLASS(CCameraController, CDeviceController)

namespace {
NSString* const CameraImagesKey = NSStr("cameraImages").detach();
}

CCameraController::~CCameraController() = default;

void CCameraController::reloadCameraImages()
{
    willChangeValueForKey(CameraImagesKey);
    images.clear();
    // Without a camera the list stays empty, yet observers are still told, so old pictures leave
    // the display.
    if (ICCameraDevice* camera = this->camera())
        images = camera->filesOfType(kUTTypeImage);
    listed = true;
    didChangeValueForKey(CameraImagesKey);
}

void CCameraController::deviceDidBecomeReady(ICDevice*)
{
    // A camera is ready only once its whole catalogue is known.
}

void CCameraController::deviceDidBecomeReadyWithCompleteContentCatalog(ICCameraDevice* camera)
{
    // The list is filled before the base class handles readiness, so whatever reacts to it finds
    // the pictures in place.
    reloadCameraImages();
    CDeviceController::deviceDidBecomeReady(camera);
}

void CCameraController::cameraDeviceDidReceiveThumbnailForItem(ICCameraDevice*, ICCameraFile*)
{
    reloadCameraImages();
}

void CCameraController::cameraDeviceDidRenameItems(ICCameraDevice*, const std::vector<NSRef<ICCameraFile>>&)
{
    reloadCameraImages();
}

void CCameraController::cameraDeviceDidAddItems(ICCameraDevice*, const std::vector<NSRef<ICCameraFile>>& items)
{
    // Until the first reload there is no list: the catalogue brings those items.
    if (!listed)
        return;
    std::vector<NSRef<ICCameraFile>> kept;
    for (const NSRef<ICCameraFile>& item : items)
        if (item && ICUTIConformsToImage(item->UTI()))
            kept.push_back(item);
    // A batch without pictures returns before the change calls, so observers do not rebuild for an
    // unchanged list.
    if (kept.empty())
        return;
    willChangeValueForKey(CameraImagesKey);
    images.insert(images.end(), kept.begin(), kept.end());
    didChangeValueForKey(CameraImagesKey);
}

void CCameraController::cameraDeviceDidRemoveItems(ICCameraDevice*, const std::vector<NSRef<ICCameraFile>>& items)
{
    willChangeValueForKey(CameraImagesKey);
    images.erase(std::remove_if(images.begin(), images.end(),
                                [&](const NSRef<ICCameraFile>& image) {
                                    return std::find(items.begin(), items.end(), image) != items.end();
                                }),
                 images.end());
    didChangeValueForKey(CameraImagesKey);
}

void CCameraController::startDownloadImages(const std::vector<NSRef<ICCameraFile>>& files)
{
    // A cancelled run leaves the flag set; uncleared, it would mark this run as cancelled in its
    // end message.
    canceled = false;
    queue.insert(queue.end(), files.begin(), files.end());
    imagesCount = static_cast<long long>(files.size());
    if (delegateAnswers("cameraWillBeginDownloadImages:"))
        cameraDelegate()->cameraWillBeginDownloadImages(camera());
    downloadNextFile();
}

void CCameraController::downloadNextFile()
{
    if (queue.empty()) {
        if (delegateAnswers("cameraDidEndDownloadImages:canceled:"))
            cameraDelegate()->cameraDidEndDownloadImagesCanceled(camera(), canceled);
        return;
    }
    NSRef<ICCameraFile> file = queue.front();
    // Taken off before the request, so that the queue holds the waiting files only; the progress
    // sum adds the one in flight itself.
    queue.pop_front();
    ICDownloadOptions options;
    options.downloadsDirectoryURL = NSRef<NSURL>::retain(downloadsURL());
    options.saveAsFilename = NSRef<NSString>::retain(file->name());
    // A file of the same name in the downloads folder is kept; the picture gets a free name.
    options.overwrite = false;
    camera()->requestDownloadFile(file, options, this);
}

void CCameraController::stopDownloadImages()
{
    // Set first, so that didDownloadFile can tell the cancelled file's end from a real failure.
    canceled = true;
    if (ICCameraDevice* camera = this->camera())
        camera->cancelDownload();
    queue.clear();
}

void CCameraController::didDownloadFile(ICCameraFile* file, NSError* error, const NSString* savedName)
{
    if (error) {
        // The end of the file in flight after a cancel is no error of the user's interest.
        if (!(canceled && error->code() == ICReturnDownloadCanceled))
            CDeviceController::deviceDidEncounterError(camera(), error);
    } else if (delegateAnswers("camera:didDownloadImage:")) {
        // The saved name can differ from the camera's when that was already taken in the folder.
        NSRef<NSURL> saved = downloadsURL()->URLByAppendingPathComponent(savedName ? savedName : file->name());
        cameraDelegate()->cameraDidDownloadImage(camera(), file, saved);
    }
    // Also after an error: one failed file does not stop the rest.
    downloadNextFile();
}

void CCameraController::didReceiveDownloadProgressForFile(ICCameraFile*, long long downloadedBytes, long long maxBytes)
{
    if (!delegateAnswers("camera:didReportProgress:") || imagesCount <= 0)
        return;
    // A file of unknown size counts as not begun until it is complete.
    double part = maxBytes > 0 ? static_cast<double>(downloadedBytes) / static_cast<double>(maxBytes)
                               : (downloadedBytes > 0 ? 1.0 : 0.0);
    part = std::clamp(part, 0.0, 1.0);
    const double total = static_cast<double>(imagesCount);
    // Files done plus the part of the current one, over the total. With 4 files, 2 waiting and
    // half of the current one loaded: (4 - (2 + 1 - 0.5)) / 4 = 37.5 per cent.
    const double progress = (total - (static_cast<double>(queue.size()) + 1.0 - part)) / total * 100.0;
    cameraDelegate()->cameraDidReportProgress(camera(), std::clamp(progress, 0.0, 100.0));
}
