// The camera session: the camera's pictures, kept current as the camera reports changes, and a
// download run that fetches the chosen pictures one at a time into the downloads folder.
#pragma once

#include <deque>
#include <vector>

#include "ImageCapture/ICCameraDevice.h"
#include "PelmCapture/DeviceController.h"

// What a camera session tells its owner; each message only when the delegate answers it.
class PELMCAPTURE_API CCameraControllerDelegate : public CDeviceControllerDelegate {
    NS_DECLARE_CLASS(CCameraControllerDelegate)

    // "cameraWillBeginDownloadImages:"
    virtual void cameraWillBeginDownloadImages(ICCameraDevice*) {}
    // "camera:didReportProgress:": percent of the run done, 0 to 100.
    virtual void cameraDidReportProgress(ICCameraDevice*, double) {}
    // "camera:didDownloadImage:"; the file as it was saved in the downloads folder.
    virtual void cameraDidDownloadImage(ICCameraDevice*, ICCameraFile*, NSURL*) {}
    // "cameraDidEndDownloadImages:canceled:"
    virtual void cameraDidEndDownloadImagesCanceled(ICCameraDevice*, bool) {}
};

class PELMCAPTURE_API CCameraController : public CDeviceController,
                                          public ICCameraDeviceDelegate,
                                          public ICCameraDeviceDownloadDelegate {
    NS_DECLARE_CLASS(CCameraController)

    CCameraController() = default;
    ~CCameraController() override;

    ICCameraDevice* camera() const { return dynamic_cast<ICCameraDevice*>(device()); }
    // The camera's pictures; empty until the first reload (observable under "cameraImages").
    const std::vector<NSRef<ICCameraFile>>& cameraImages() const { return images; }
    bool hasImageList() const { return listed; }
    void reloadCameraImages();

    // Starts a download run of the files; the delegate hears its start at once.
    void startDownloadImages(const std::vector<NSRef<ICCameraFile>>& files);
    // Cancels the run: the file in flight ends it, and no other is asked for.
    void stopDownloadImages();
    // Asks for the next queued file, or ends the run.
    void downloadNextFile();
    long long downloadImagesCount() const { return imagesCount; }
    bool downloadCanceled() const { return canceled; }

    // The device's messages.
    void deviceDidBecomeReady(ICDevice* device) override;
    void deviceDidBecomeReadyWithCompleteContentCatalog(ICCameraDevice* camera) override;
    void cameraDeviceDidReceiveThumbnailForItem(ICCameraDevice* camera, ICCameraFile* file) override;
    void cameraDeviceDidAddItems(ICCameraDevice* camera, const std::vector<NSRef<ICCameraFile>>& items) override;
    void cameraDeviceDidRenameItems(ICCameraDevice* camera, const std::vector<NSRef<ICCameraFile>>& items) override;
    void cameraDeviceDidRemoveItems(ICCameraDevice* camera, const std::vector<NSRef<ICCameraFile>>& items) override;
    // The download's messages.
    void didDownloadFile(ICCameraFile* file, NSError* error, const NSString* savedName) override;
    void didReceiveDownloadProgressForFile(ICCameraFile* file, long long downloadedBytes, long long maxBytes) override;

private:
    CCameraControllerDelegate* cameraDelegate() const { return dynamic_cast<CCameraControllerDelegate*>(delegate()); }

    std::vector<NSRef<ICCameraFile>> images;
    bool listed = false;
    std::deque<NSRef<ICCameraFile>> queue;
    long long imagesCount = 0;
    bool canceled = false;
};
