// Cameras over libgphoto2: the files a camera holds (name, type, size, preview) and their download,
// one file at a time, into a folder on this computer. Every message reaches its delegate on the main
// run loop, in the order the camera produced it.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "Cocoa/NSData.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSURL.h"
#include "ImageCapture/ICDevice.h"

// Uniform types of camera files.
extern IMAGECAPTURE_API NSString* const kUTTypeImage;  // "public.image"
// The uniform type of a MIME type ("image/jpeg" → "public.jpeg"; other images "public.image";
// anything else "public.data").
IMAGECAPTURE_API NSRef<NSString> ICUTIOfMIMEType(const std::string& mime);
// Whether a uniform type is an image type (the abstract one included).
IMAGECAPTURE_API bool ICUTIConformsToImage(const NSString* uti);

class ICCameraDevice;

// One file on a camera.
class IMAGECAPTURE_API ICCameraFile : public NSObject {
    NS_DECLARE_CLASS(ICCameraFile)

    ICCameraFile() = default;
    static NSRef<ICCameraFile> fileWithName(ICCameraDevice* device, const NSString* folder, const NSString* name,
                                            const std::string& mime, long long size);

    // Its name on the camera.
    NSString* name() const { return fileName.get(); }
    // The camera folder that holds it ("/DCIM/100CANON").
    NSString* folder() const { return folderPath.get(); }
    NSString* UTI() const { return uti.get(); }
    long long fileSize() const { return size; }
    // The camera's preview of the file (encoded picture bytes), null when the camera has none.
    NSData* thumbnailIfAvailable() const { return thumbnail.get(); }
    void setThumbnail(NSData* value) { thumbnail = NSRef<NSData>::retain(value); }
    // Not retained.
    ICCameraDevice* device() const { return owner; }

private:
    NSRef<NSString> fileName;
    NSRef<NSString> folderPath;
    NSRef<NSString> uti;
    long long size = 0;
    NSRef<NSData> thumbnail;
    ICCameraDevice* owner = nullptr;
};

// The camera's own messages, heard by a device delegate that also takes this interface.
class IMAGECAPTURE_API ICCameraDeviceDelegate {
public:
    virtual ~ICCameraDeviceDelegate() = default;
    // "deviceDidBecomeReadyWithCompleteContentCatalog:": every file of the camera is listed.
    virtual void deviceDidBecomeReadyWithCompleteContentCatalog(ICCameraDevice*) {}
    // "cameraDevice:didAddItems:", "cameraDevice:didRemoveItems:", "cameraDevice:didRenameItems:"
    virtual void cameraDeviceDidAddItems(ICCameraDevice*, const std::vector<NSRef<ICCameraFile>>&) {}
    virtual void cameraDeviceDidRemoveItems(ICCameraDevice*, const std::vector<NSRef<ICCameraFile>>&) {}
    virtual void cameraDeviceDidRenameItems(ICCameraDevice*, const std::vector<NSRef<ICCameraFile>>&) {}
    // "cameraDevice:didReceiveThumbnailForItem:"
    virtual void cameraDeviceDidReceiveThumbnailForItem(ICCameraDevice*, ICCameraFile*) {}
};

// Where and how a file is saved.
struct ICDownloadOptions {
    // The folder (ICDownloadsDirectoryURL).
    NSRef<NSURL> downloadsDirectoryURL;
    // The name to save under (ICSaveAsFilename); the file's own name when empty.
    NSRef<NSString> saveAsFilename;
    // ICOverwrite: a regular file of that name is replaced. Without it a free name is chosen
    // ("IMG_1.JPG" → "IMG_1 2.JPG").
    bool overwrite = false;
};

// The messages of a download.
class IMAGECAPTURE_API ICCameraDeviceDownloadDelegate {
public:
    virtual ~ICCameraDeviceDownloadDelegate() = default;
    // "didDownloadFile:error:options:contextInfo:"; savedName is the name the file got in the
    // folder (ICSavedFilename), empty on an error.
    virtual void didDownloadFile(ICCameraFile* file, NSError* error, const NSString* savedName) = 0;
    // "didReceiveDownloadProgressForFile:downloadedBytes:maxBytes:"
    virtual void didReceiveDownloadProgressForFile(ICCameraFile*, long long downloadedBytes, long long maxBytes) {}
};

// Error codes of the camera side (domain ICErrorDomain).
enum : NSInteger {
    // The download was cancelled.
    ICReturnDownloadCanceled = -9937,
};

// A camera. Cameras come from libgphoto2's detection; a test double overrides the requests.
class IMAGECAPTURE_API ICCameraDevice : public ICDevice {
    NS_DECLARE_CLASS(ICCameraDevice)

    ICCameraDevice() = default;
    ~ICCameraDevice() override;
    // A camera object of the model's name that serves no session (for owners that tell the kinds apart).
    static NSRef<ICCameraDevice> cameraWithName(const NSString* name);
    // A libgphoto2 camera of that model on that port ("Directory Browse", "disk:/path").
    static NSRef<ICCameraDevice> cameraWithModel(const std::string& model, const std::string& port);

    // Opens the camera and lists its files: the delegate hears the session opened, ready and, once
    // every file is known, the complete catalogue.
    void requestOpenSession() override;
    void requestCloseSession() override;
    // The camera's files whose type conforms to the given one (kUTTypeImage: every picture).
    virtual std::vector<NSRef<ICCameraFile>> filesOfType(const NSString* uti) const;
    // Downloads one file; the download delegate (not retained) hears the progress and the end.
    virtual void requestDownloadFile(ICCameraFile* file, const ICDownloadOptions& options,
                                     ICCameraDeviceDownloadDelegate* delegate);
    // Ends the downloads asked for: each ends with ICReturnDownloadCanceled.
    virtual void cancelDownload();

    const std::string& portPath() const { return port; }

    // While a session is open the camera is looked at every interval (seconds; 2 by default) for
    // files added and removed, which the delegate hears as cameraDevice:didAddItems: and
    // cameraDevice:didRemoveItems:.
    static void setContentsWatchInterval(double seconds) { contentsWatchInterval = seconds; }

protected:
    std::vector<NSRef<ICCameraFile>> contents;

private:
    // Fetches the camera's preview of the file on the device thread; the delegate hears it arrive.
    void requestThumbnail(ICCameraFile* file);
    void startWatchingContents();
    void stopWatchingContents();
    // The files a look found new, and the (folder, name) of those gone.
    void applyChanges(const std::vector<NSRef<ICCameraFile>>& fresh, const std::vector<std::pair<std::string, std::string>>& gone);

    struct Connection;
    std::string port;
    std::shared_ptr<Connection> connection;
    std::shared_ptr<std::atomic<unsigned>> cancelGeneration = std::make_shared<std::atomic<unsigned>>(0);
    NSRef<NSTimer> watchTimer;
    static inline double contentsWatchInterval = 2.0;
};

// Saves bytes under a plain form of the name (no "/", "..", NUL or control characters) in the folder,
// never following a link; with overwrite only a regular file is replaced, otherwise a free name is
// chosen. Answers the name used, or an error (ICReturnWriteFailed).
IMAGECAPTURE_API NSRef<NSError> ICSaveDownloadedFile(const std::string& folder, const std::string& name,
                                                     const void* bytes, size_t length, bool overwrite,
                                                     std::string* savedName);

// The cameras libgphoto2 detects (model, port); none without an error when nothing is attached.
IMAGECAPTURE_API std::vector<std::pair<std::string, std::string>> ICDetectCameras();
