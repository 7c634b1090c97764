// A camera scripted by the test: its files are set by hand, its session opens at once, and each
// download waits until the test completes or fails it.
#pragma once

#include <string>
#include <vector>

#include "ImageCapture/ICCameraDevice.h"

// Plays the camera's side of a session and its downloads without hardware. Opening and closing
// answer the delegate within the call itself, while a download is just recorded until finish ends
// the latest one, with a saved file or an error. Tests set the file list with add and remove,
// which send the delegate no message, so files meant for the opening catalog must be added before
// the session opens.
class FakeCamera : public ICCameraDevice {
public:
    struct Request {
        // The file is retained, so it may be removed from the camera while its download waits. The
        // delegate is a plain pointer and must live until finish is called.
        NSRef<ICCameraFile> file;
        ICDownloadOptions options;
        ICCameraDeviceDownloadDelegate* delegate;
    };
    std::vector<Request> requests;
    int cancels = 0;

    static NSRef<FakeCamera> make(const std::string& name)
    {
        NSRef<FakeCamera> camera = NSMake<FakeCamera>();
        camera->initDevice(ICDeviceTypeCamera, NSStr(name), nullptr, NSStr(name));
        return camera;
    }
    NSRef<ICCameraFile> add(const std::string& name, const std::string& mime = "image/jpeg")
    {
        NSRef<ICCameraFile> file = ICCameraFile::fileWithName(this, NSStr("/DCIM"), NSStr(name), mime, 100);
        contents.push_back(file);
        return file;
    }
    void remove(ICCameraFile* file)
    {
        for (auto it = contents.begin(); it != contents.end(); ++it)
            if (it->get() == file) {
                contents.erase(it);
                // Leaves at once because erase has invalidated the iterator. A file that isn't in
                // the list is ignored.
                return;
            }
    }
    void requestOpenSession() override
    {
        openSession = true;
        if (ICDeviceDelegate* d = delegate())
            d->deviceDidOpenSessionWithError(this, nullptr);
        // The delegate is fetched again before each message, since the one before may have made
        // the receiver detach itself.
        if (ICDeviceDelegate* d = delegate())
            d->deviceDidBecomeReady(this);
        // Sent last, and just to delegates that also take camera messages; a plain device delegate
        // hears the first two.
        if (auto* camera = dynamic_cast<ICCameraDeviceDelegate*>(delegate()))
            camera->deviceDidBecomeReadyWithCompleteContentCatalog(this);
    }
    void requestCloseSession() override
    {
        openSession = false;
        if (ICDeviceDelegate* d = delegate())
            d->deviceDidCloseSessionWithError(this, nullptr);
    }
    void requestDownloadFile(ICCameraFile* file, const ICDownloadOptions& options, ICCameraDeviceDownloadDelegate* delegate) override
    {
        requests.push_back({NSRef<ICCameraFile>::retain(file), options, delegate});
    }
    void cancelDownload() override { cancels++; }

    // Ends the last request: saved under its own name (written into the folder), or with an error code.
    void finish(NSInteger errorCode = 0)
    {
        // Needs at least one request. It is copied because the delegate may ask for the next
        // download while it is being told, and the growing list could move its elements.
        Request request = requests.back();
        if (errorCode != 0) {
            request.delegate->didDownloadFile(request.file, NSError::errorWithDomain(ICErrorDomain, errorCode, nullptr), nullptr);
            return;
        }
        std::string saved;
        // The content is the 7 bytes of "picture"; the delegate is told the name that the helper
        // puts into saved.
        ICSaveDownloadedFile(request.options.downloadsDirectoryURL->path()->utf8(), request.file->name()->utf8(), "picture", 7,
                             request.options.overwrite, &saved);
        request.delegate->didReceiveDownloadProgressForFile(request.file, 100, 100);
        request.delegate->didDownloadFile(request.file, nullptr, NSStr(saved));
    }
};
