// Cameras over libgphoto2. Every libgphoto2 call runs on the device thread (the library is not
// thread-safe and its calls block); results reach the delegates on the main run loop.
#include <fcntl.h>
#include <gphoto2/gphoto2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "DeviceThread.h"
#include "ImageCapture/ICCameraDevice.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSRunLoop.h"
#include "PObj/Base.h"

// Opens a camera, keeps a catalogue of its files and brings previews and downloads to the
// delegates. Requests start on the main thread, copy what they need into a job for the device
// thread, and hand the outcome back to the main run loop, where the device's own fields are
// changed. A shared Connection holds the open camera, and queued jobs keep it alive after the
// device has let go of it. Opening fills the catalogue, then starts a timer that looks for files
// added or gone. Closing marks the connection closed, so jobs still waiting can skip their work.
NS_IMPLEMENT_CLASS(ICCameraFile, NSObject)
NS_IMPLEMENT_CLASS(ICCameraDevice, ICDevice)

NSString* const kUTTypeImage = NSStr("public.image").detach();

using namespace ImageCaptureImpl;

// Tries the exact table first, then the "image/" prefix, then falls back to plain data. So
// "image/jpeg" gives public.jpeg, "image/x-other" gives public.image, and "video/mp4" or an empty
// type gives public.data.
NSRef<NSString> ICUTIOfMIMEType(const std::string& mime)
{
    static const std::map<std::string, const char*> known = {
        {"image/jpeg", "public.jpeg"}, {"image/png", "public.png"},   {"image/tiff", "public.tiff"},
        {"image/gif", "com.compuserve.gif"}, {"image/bmp", "com.microsoft.bmp"}, {"image/x-canon-cr2", "com.canon.cr2-raw-image"},
        {"image/x-nikon-nef", "com.nikon.raw-image"}, {"image/x-adobe-dng", "com.adobe.raw-image"}};
    const auto it = known.find(mime);
    if (it != known.end())
        return NSStr(it->second);
    if (mime.rfind("image/", 0) == 0)
        return NSStr("public.image");
    return NSStr("public.data");
}

// Compares against a fixed list, not a type hierarchy. An image type added to the table in
// ICUTIOfMIMEType has to be added here too, or its files get no thumbnails and are left out of
// filesOfType for public.image.
bool ICUTIConformsToImage(const NSString* uti)
{
    if (!uti)
        return false;
    static const char* const images[] = {"public.image", "public.jpeg", "public.png", "public.tiff", "com.compuserve.gif",
                                         "com.microsoft.bmp", "com.canon.cr2-raw-image", "com.nikon.raw-image",
                                         "com.adobe.raw-image"};
    const std::string text = uti->utf8();
    return std::any_of(std::begin(images), std::end(images), [&](const char* image) { return text == image; });
}

NSRef<ICCameraFile> ICCameraFile::fileWithName(ICCameraDevice* device, const NSString* folder, const NSString* name,
                                               const std::string& mime, long long size)
{
    NSRef<ICCameraFile> file = NSMake<ICCameraFile>();
    file->owner = device;
    // A null folder becomes the root and a null name an empty string, so later calls can read both
    // without a null check.
    file->folderPath = folder ? NSString::stringWithString(folder) : NSStr("/");
    file->fileName = name ? NSString::stringWithString(name) : NSString::string();
    file->uti = ICUTIOfMIMEType(mime);
    file->size = size;
    return file;
}

namespace {

// A plain file name: the last path component, without NUL or control characters, never "." or "..".
std::string PlainName(const std::string& name)
{
    // With no slash the whole name is kept. A name ending in a slash leaves nothing here and ends
    // up as "picture".
    std::string last = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    std::string out;
    for (unsigned char c : last)
        if (c >= 0x20 && c != 0x7f)
            out += static_cast<char>(c);
    // Control characters are dropped before this, so they cannot shield leading dots. "..IMG.JPG"
    // becomes "IMG.JPG", while ".." becomes empty and then "picture".
    while (!out.empty() && out.front() == '.')
        out.erase(out.begin());
    if (out.empty())
        out = "picture";
    // The cut at 200 bytes leaves room for the number or the ".part" suffix that
    // ICSaveDownloadedFile adds, within the usual 255-byte limit for a file name.
    return out.substr(0, 200);
}

// "name 2.ext", "name 3.ext", ...
std::string NumberedName(const std::string& name, int n)
{
    // The number goes before the last dot: "IMG.JPG" with 2 gives "IMG 2.JPG", and "a.tar.gz"
    // gives "a.tar 2.gz". With no dot, or only a leading one, it goes at the end.
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return name + " " + std::to_string(n);
    return name.substr(0, dot) + " " + std::to_string(n) + name.substr(dot);
}

// write may take only part of the bytes, so the loop goes on from where it stopped and repeats a
// call broken off by a signal. A length of zero succeeds without writing, and a write that returns
// zero counts as failure, which rules out an endless loop.
bool WriteAll(int fd, const void* bytes, size_t length)
{
    const char* at = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t n = ::write(fd, at, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Reads errno, so it must be called straight after the failing call, before a close or unlink can
// overwrite the value.
NSRef<NSError> WriteError(const std::string& what)
{
    return ErrorWithCode(ICReturnWriteFailed, what + ": " + std::strerror(errno));
}

}  // namespace

// Returns null on success. The folder is opened once and later steps work relative to that
// descriptor, so they all act in the same directory even if its path is renamed meanwhile.
NSRef<NSError> ICSaveDownloadedFile(const std::string& folder, const std::string& name, const void* bytes, size_t length,
                                    bool overwrite, std::string* savedName)
{
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return WriteError(folder);
    const std::string plain = PlainName(name);
    std::string chosen;
    int fd = -1;
    if (overwrite) {
        struct stat st;
        // Only a regular file may be replaced. A directory or a symbolic link under that name is
        // refused, and the link is not followed.
        if (::fstatat(dir, plain.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
            ::close(dir);
            // Set by hand because fstatat succeeded and left no error for WriteError to read.
            errno = EEXIST;
            return WriteError(plain);
        }
        // Written beside it under a private name, then renamed over it: the old file stays whole
        // until the new one is complete.
        for (int n = 0; n < 1000 && fd < 0; n++) {
            chosen = "." + plain + ".part" + std::to_string(::getpid()) + "-" + std::to_string(n);
            // O_EXCL makes the test for a free name and the creation one step, so two writers
            // cannot get the same file. EEXIST moves on to the next number; any other error would
            // come back for each name, so it ends the loop.
            fd = ::openat(dir, chosen.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0 && errno != EEXIST)
                break;
        }
    } else {
        for (int n = 1; n < 10000 && fd < 0; n++) {
            // The first try is the plain name, then "IMG 2.JPG", "IMG 3.JPG" and so on up to 9999.
            // If all are taken, fd stays negative and errno is still EEXIST for the error below.
            chosen = n == 1 ? plain : NumberedName(plain, n);
            fd = ::openat(dir, chosen.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0 && errno != EEXIST)
                break;
        }
    }
    if (fd < 0) {
        // The error is built before close, which could change errno.
        NSRef<NSError> error = WriteError(plain);
        ::close(dir);
        return error;
    }
    // The data is flushed to disk before the rename below, so the final name is not given to a
    // file whose contents are still only in memory.
    const bool written = WriteAll(fd, bytes, length) && ::fsync(fd) == 0;
    NSRef<NSError> error = written ? nullptr : WriteError(plain);
    ::close(fd);
    if (written && overwrite && ::renameat(dir, chosen.c_str(), dir, plain.c_str()) != 0)
        error = WriteError(plain);
    // Removes the partial file after a failed write, or the temporary one after a failed rename.
    // After a successful rename there is no error, so this is skipped.
    if (error)
        ::unlinkat(dir, chosen.c_str(), 0);
    ::close(dir);
    // When overwriting, chosen is the temporary name, so the caller is given the plain one.
    // Otherwise chosen may carry a number the caller did not ask for.
    if (!error && savedName)
        *savedName = overwrite ? plain : chosen;
    return error;
}

// Returns pairs of model and port, the two values cameraWithModel needs. Any failure along the way
// gives an empty list, not an error.
std::vector<std::pair<std::string, std::string>> ICDetectCameras()
{
    // The camera drivers' abilities are loaded once (most of a look's time went into loading them
    // again); the ports are listed afresh at every look, since cameras come and go. Callers are on
    // the device thread, or the first one made the list before any other.
    static CameraAbilitiesList* abilities = [] {
        CameraAbilitiesList* loaded = nullptr;
        GPContext* context = gp_context_new();
        // A list that was created but could not be loaded is freed and replaced by null, which the
        // check below turns into an empty result.
        if (gp_abilities_list_new(&loaded) >= 0 && gp_abilities_list_load(loaded, context) < 0) {
            gp_abilities_list_free(loaded);
            loaded = nullptr;
        }
        gp_context_unref(context);
        return loaded;
    }();
    std::vector<std::pair<std::string, std::string>> found;
    if (!abilities)
        return found;
    GPContext* context = gp_context_new();
    GPPortInfoList* ports = nullptr;
    CameraList* list = nullptr;
    // Each step needs the one before it, so the chain stops at the first failure. The pointers
    // start as null, which lets the cleanup free just what was created.
    if (gp_port_info_list_new(&ports) >= 0 && gp_port_info_list_load(ports) >= 0 && gp_list_new(&list) >= 0 &&
        gp_abilities_list_detect(abilities, ports, list, context) >= 0) {
        for (int i = 0; i < gp_list_count(list); i++) {
            const char* model = nullptr;
            const char* port = nullptr;
            // A bare "usb:" is the generic entry of a camera also listed with its bus address.
            if (gp_list_get_name(list, i, &model) >= 0 && gp_list_get_value(list, i, &port) >= 0 && model && port &&
                std::strcmp(port, "usb:") != 0)
                found.emplace_back(model, port);
        }
    }
    if (list)
        gp_list_free(list);
    if (ports)
        gp_port_info_list_free(ports);
    gp_context_unref(context);
    return found;
}

// The open camera, used on the device thread only.
struct ICCameraDevice::Connection {
    Camera* camera = nullptr;
    GPContext* context = nullptr;
    // Set on the main thread when the session closes: the previews still queued are not fetched.
    std::atomic<bool> closed{false};
    // The files last listed (folder, name); device thread only.
    std::set<std::pair<std::string, std::string>> known;
    // A look for changes is queued or running.
    std::atomic<bool> looking{false};
    ~Connection()
    {
        // The order matters: the camera is shut down while its handle and context still exist,
        // then the handle is released, and the context goes last because gp_camera_exit uses it.
        if (camera) {
            gp_camera_exit(camera, context);
            gp_camera_unref(camera);
        }
        if (context)
            gp_context_unref(context);
    }
};

namespace {

NSRef<NSError> ErrorOfGPhoto(int status)
{
    return ErrorWithCode(ICReturnDeviceFailed, gp_result_as_string(status));
}

// Plain copies of what the camera reported, so a listing can travel to the main thread without
// libgphoto2 objects. An unreported type stays empty, which later maps to public.data, and an
// unreported size stays 0.
struct ListedFile {
    std::string folder, name, mime;
    long long size = 0;
};

// Every file under the folder, depth first.
void ListFolder(Camera* camera, GPContext* context, const std::string& folder, std::vector<ListedFile>& out, int depth)
{
    // The root is depth 0, so folders down to depth 16 are listed. The limit ends the recursion on
    // a folder tree that loops back on itself.
    if (depth > 16)
        return;
    CameraList* files = nullptr;
    gp_list_new(&files);
    if (gp_camera_folder_list_files(camera, folder.c_str(), files, context) >= 0)
        for (int i = 0; i < gp_list_count(files); i++) {
            const char* name = nullptr;
            gp_list_get_name(files, i, &name);
            if (!name)
                continue;
            // The name belongs to the list and dies with it, so it is copied here. A file whose
            // details cannot be read is still listed, with an empty type and size 0.
            ListedFile entry{folder, name, "", 0};
            CameraFileInfo info;
            if (gp_camera_file_get_info(camera, folder.c_str(), name, &info, context) >= 0) {
                if (info.file.fields & GP_FILE_INFO_TYPE)
                    entry.mime = info.file.type;
                if (info.file.fields & GP_FILE_INFO_SIZE)
                    entry.size = static_cast<long long>(info.file.size);
            }
            out.push_back(std::move(entry));
        }
    gp_list_free(files);
    CameraList* folders = nullptr;
    gp_list_new(&folders);
    if (gp_camera_folder_list_folders(camera, folder.c_str(), folders, context) >= 0)
        for (int i = 0; i < gp_list_count(folders); i++) {
            const char* name = nullptr;
            gp_list_get_name(folders, i, &name);
            // The root already ends in a slash, so it gets no second one: "/" and "DCIM" give
            // "/DCIM", then "100" gives "/DCIM/100". Names are later compared as text, so the form
            // must stay the same from one listing to the next.
            if (name)
                ListFolder(camera, context, (folder == "/" ? "/" : folder + "/") + name, out, depth + 1);
        }
    gp_list_free(folders);
}

// What changed on the camera since the last look: files added and files gone. A camera that reports
// its events (libgphoto2's event queue) is listed again only after it reported a file or a folder;
// one that cannot (a card folder, the folder driver) is listed afresh every time, its cached
// listing dropped first. Device thread.
void LookForChanges(Camera* camera, GPContext* context, std::set<std::pair<std::string, std::string>>& known,
                    std::vector<ListedFile>& added, std::vector<std::pair<std::string, std::string>>& gone)
{
    bool relist = false;
    // Takes at most 64 events per look, so a camera that keeps reporting cannot hold up the other
    // jobs on the device thread.
    for (int i = 0; i < 64; i++) {
        CameraEventType type = GP_EVENT_UNKNOWN;
        void* data = nullptr;
        // The timeout of 0 only collects events already waiting. A timeout event therefore means
        // the queue is empty and ends the loop below.
        const int status = gp_camera_wait_for_event(camera, 0, &type, &data, context);
        if (status < 0) {
            if (status == GP_ERROR_NOT_SUPPORTED) {
                gp_filesystem_reset(camera->fs);
                relist = true;
            }
            break;
        }
        // The event's data is allocated by the library and handed to the caller. It may be null,
        // which free accepts.
        free(data);
        if (type == GP_EVENT_FILE_ADDED || type == GP_EVENT_FOLDER_ADDED || type == GP_EVENT_FILE_CHANGED)
            relist = true;
        if (type == GP_EVENT_TIMEOUT)
            break;
    }
    if (!relist)
        return;
    std::vector<ListedFile> listed;
    ListFolder(camera, context, "/", listed, 0);
    std::set<std::pair<std::string, std::string>> now;
    for (ListedFile& entry : listed) {
        // The key is copied before the entry is moved into added; taken afterwards, its strings
        // could be empty.
        auto key = std::make_pair(entry.folder, entry.name);
        now.insert(key);
        if (!known.count(key))
            added.push_back(std::move(entry));
    }
    // If known held A and B and the camera now lists B and C, then C is in added and A is in gone.
    // Afterwards known holds B and C, so the next look reports only newer changes.
    for (const auto& key : known)
        if (!now.count(key))
            gone.push_back(key);
    known = std::move(now);
}

// The camera's preview of a file (encoded picture bytes); empty when it has none.
std::string PreviewOf(Camera* camera, GPContext* context, const std::string& folder, const std::string& name)
{
    std::string out;
    CameraFile* preview = nullptr;
    if (gp_file_new(&preview) < 0)
        return out;
    const char* data = nullptr;
    unsigned long size = 0;
    if (gp_camera_file_get(camera, folder.c_str(), name.c_str(), GP_FILE_TYPE_PREVIEW, preview, context) >= 0 &&
        gp_file_get_data_and_size(preview, &data, &size) >= 0 && data && size > 0)
        out.assign(data, size);
    gp_file_unref(preview);
    return out;
}

}  // namespace

ICCameraDevice::~ICCameraDevice()
{
    // The timer must go first, because its callback holds a plain pointer to this object.
    stopWatchingContents();
    if (connection) {
        std::shared_ptr<Connection> closing = std::move(connection);
        closing->closed = true;
        // The object is being destroyed and cannot be retained, so the job takes only the
        // connection. Its reference is dropped on the device thread, where the camera has to be
        // shut down.
        PostDeviceJob([closing]() mutable { closing.reset(); });
    }
}

// Leaves the port empty, which marks a camera that cannot open or close a session. cameraWithModel
// fills it in.
NSRef<ICCameraDevice> ICCameraDevice::cameraWithName(const NSString* name)
{
    NSRef<ICCameraDevice> camera = NSMake<ICCameraDevice>();
    camera->initDevice(ICDeviceTypeCamera, name, nullptr, name);
    return camera;
}

NSRef<ICCameraDevice> ICCameraDevice::cameraWithModel(const std::string& model, const std::string& port)
{
    NSRef<ICCameraDevice> camera = cameraWithName(NSStr(model));
    camera->port = port;
    return camera;
}

// Sets up and lists the camera on the device thread, then publishes the session on the main
// thread. Until then openSession and connection stay unset. If a session is already open, the call
// returns without telling the delegate.
void ICCameraDevice::requestOpenSession()
{
    if (port.empty())
        POBJ_INTERNAL_ERROR();  // a camera object made by name only serves no session
    if (openSession || connection)
        return;
    // The reference keeps the device alive until the answer arrives. Model and port are copied, so
    // the device thread need not read the object's fields.
    NSRef<ICCameraDevice> self = NSRef<ICCameraDevice>::retain(this);
    const std::string model = name()->utf8();
    const std::string where = port;
    PostDeviceJob([self, model, where] {
        auto opened = std::make_shared<Connection>();
        opened->context = gp_context_new();
        int status = gp_camera_new(&opened->camera);
        CameraAbilitiesList* abilities = nullptr;
        GPPortInfoList* ports = nullptr;
        // status holds the first failure, and each later stage runs only while it is not negative.
        // A failed lookup gives a negative index, which is itself the error code and is passed on
        // as such.
        if (status >= 0 && (status = gp_abilities_list_new(&abilities)) >= 0 &&
            (status = gp_abilities_list_load(abilities, opened->context)) >= 0) {
            const int index = gp_abilities_list_lookup_model(abilities, model.c_str());
            CameraAbilities ability;
            status = index < 0 ? index : gp_abilities_list_get_abilities(abilities, index, &ability);
            if (status >= 0)
                status = gp_camera_set_abilities(opened->camera, ability);
        }
        if (status >= 0 && (status = gp_port_info_list_new(&ports)) >= 0 && (status = gp_port_info_list_load(ports)) >= 0) {
            const int index = gp_port_info_list_lookup_path(ports, where.c_str());
            GPPortInfo info;
            status = index < 0 ? index : gp_port_info_list_get_info(ports, index, &info);
            if (status >= 0)
                status = gp_camera_set_port_info(opened->camera, info);
        }
        if (abilities)
            gp_abilities_list_free(abilities);
        if (ports)
            gp_port_info_list_free(ports);
        // Model and port must be set before this call; without them libgphoto2 would detect a
        // camera by itself and might open another one.
        if (status >= 0)
            status = gp_camera_init(opened->camera, opened->context);
        std::vector<ListedFile> listed;
        if (status >= 0) {
            ListFolder(opened->camera, opened->context, "/", listed, 0);
            // The first listing becomes the baseline for LookForChanges, so the first look does
            // not report the whole catalogue as new.
            for (const ListedFile& entry : listed)
                opened->known.emplace(entry.folder, entry.name);
        } else {
            // Shuts the half-opened camera down here, on the device thread. The null pointer then
            // tells the main thread that opening failed, and status says why.
            opened.reset();
        }
        DeliverToMain([self, opened, status, listed] {
            if (!opened) {
                if (ICDeviceDelegate* d = self->delegate())
                    d->deviceDidOpenSessionWithError(self, ErrorOfGPhoto(status));
                return;
            }
            // The session and its contents are complete before any delegate is called, so a
            // delegate can use them from within its callback.
            self->connection = opened;
            self->openSession = true;
            self->contents.clear();
            for (const ListedFile& entry : listed) {
                self->contents.push_back(
                    ICCameraFile::fileWithName(self, NSStr(entry.folder), NSStr(entry.name), entry.mime, entry.size));
            }
            ICDeviceDelegate* d = self->delegate();
            if (d)
                d->deviceDidOpenSessionWithError(self, nullptr);
            // The delegate is fetched again before each call, since the previous callback may have
            // replaced or cleared it.
            if ((d = self->delegate()))
                d->deviceDidBecomeReady(self);
            if (auto* camera = dynamic_cast<ICCameraDeviceDelegate*>(self->delegate()))
                camera->deviceDidBecomeReadyWithCompleteContentCatalog(self);
            // The previews follow one by one, after the catalogue: the camera is usable at once.
            for (const NSRef<ICCameraFile>& file : self->contents)
                self->requestThumbnail(file);
            self->startWatchingContents();
        });
    });
}

void ICCameraDevice::startWatchingContents()
{
    if (watchTimer)
        return;
    // A plain pointer, because a retained one would make device and timer keep each other alive.
    // stopWatchingContents, also called by the destructor, ends its use.
    ICCameraDevice* camera = this;
    watchTimer = NSTimer::scheduledTimerWithTimeInterval(contentsWatchInterval, true, [camera](NSTimer*) {
        std::shared_ptr<Connection> open = camera->connection;
        // One look at a time; none during a closed session.
        if (!open || open->closed || open->looking.exchange(true))
            return;
        NSRef<ICCameraDevice> self = NSRef<ICCameraDevice>::retain(camera);
        PostDeviceJob([self, open] {
            std::vector<ListedFile> added;
            std::vector<std::pair<std::string, std::string>> gone;
            if (!open->closed)
                LookForChanges(open->camera, open->context, open->known, added, gone);
            DeliverToMain([self, open, added, gone] {
                // Cleared before the session check and also when the look was skipped, or no later
                // tick could start another one.
                open->looking = false;
                // The session may have been closed, or closed and opened again, while the look
                // ran. Its result then belongs to another connection and is dropped.
                if (open != self->connection)
                    return;
                std::vector<NSRef<ICCameraFile>> fresh;
                for (const ListedFile& entry : added)
                    fresh.push_back(ICCameraFile::fileWithName(self, NSStr(entry.folder), NSStr(entry.name), entry.mime, entry.size));
                self->applyChanges(fresh, gone);
            });
        });
    });
}

void ICCameraDevice::stopWatchingContents()
{
    if (watchTimer)
        watchTimer->invalidate();
    // Null lets startWatchingContents make a new timer for the next session.
    watchTimer = nullptr;
}

// Files are matched by folder and name together, so "IMG_1.JPG" in "/DCIM/100" and in "/DCIM/101"
// stay apart. The contents are brought up to date before the delegate hears of removals, then
// additions.
void ICCameraDevice::applyChanges(const std::vector<NSRef<ICCameraFile>>& fresh,
                                  const std::vector<std::pair<std::string, std::string>>& gone)
{
    std::vector<NSRef<ICCameraFile>> removed;
    for (const auto& place : gone) {
        auto it = std::find_if(contents.begin(), contents.end(), [&](const NSRef<ICCameraFile>& f) {
            return f->folder()->utf8() == place.first && f->name()->utf8() == place.second;
        });
        if (it != contents.end()) {
            removed.push_back(*it);
            contents.erase(it);
        }
    }
    contents.insert(contents.end(), fresh.begin(), fresh.end());
    // A callback may drop the last outside reference to the device, which is still used below.
    NSRef<ICCameraDevice> keep = NSRef<ICCameraDevice>::retain(this);
    if (!removed.empty())
        if (auto* camera = dynamic_cast<ICCameraDeviceDelegate*>(delegate()))
            camera->cameraDeviceDidRemoveItems(this, removed);
    if (!fresh.empty()) {
        if (auto* camera = dynamic_cast<ICCameraDeviceDelegate*>(delegate()))
            camera->cameraDeviceDidAddItems(this, fresh);
        for (const NSRef<ICCameraFile>& file : fresh)
            requestThumbnail(file);
    }
}

// The watch and pending downloads are stopped first, then the connection is taken away at once, so
// new thumbnail and download requests find no session. openSession stays true until the device
// thread has run the job, which keeps requestOpenSession from starting in between. The delegate
// gets its answer even if nothing was open.
void ICCameraDevice::requestCloseSession()
{
    if (port.empty())
        POBJ_INTERNAL_ERROR();
    stopWatchingContents();
    cancelDownload();
    std::shared_ptr<Connection> closing = std::move(connection);
    connection.reset();
    if (closing)
        closing->closed = true;
    NSRef<ICCameraDevice> self = NSRef<ICCameraDevice>::retain(this);
    PostDeviceJob([self, closing]() mutable {
        closing.reset();
        DeliverToMain([self] {
            self->openSession = false;
            if (ICDeviceDelegate* d = self->delegate())
                d->deviceDidCloseSessionWithError(self, nullptr);
        });
    });
}

// Works quietly: with no session, a file that is not an image, or no preview on the camera,
// nothing is delivered and no error is reported.
void ICCameraDevice::requestThumbnail(ICCameraFile* file)
{
    std::shared_ptr<Connection> open = connection;
    if (!open || !ICUTIConformsToImage(file->UTI()))
        return;
    NSRef<ICCameraDevice> self = NSRef<ICCameraDevice>::retain(this);
    NSRef<ICCameraFile> item = NSRef<ICCameraFile>::retain(file);
    const std::string folder = file->folder()->utf8(), name = file->name()->utf8();
    PostDeviceJob([self, item, open, folder, name] {
        // A closed session fetches no more previews.
        if (open->closed)
            return;
        const std::string preview = PreviewOf(open->camera, open->context, folder, name);
        if (preview.empty())
            return;
        DeliverToMain([self, item, preview] {
            item->setThumbnail(NSData::dataWithBytes(preview.data(), preview.size()));
            if (auto* camera = dynamic_cast<ICCameraDeviceDelegate*>(self->delegate()))
                camera->cameraDeviceDidReceiveThumbnailForItem(self, item);
        });
    });
}

// public.image is treated as a group and matches every type ICUTIConformsToImage knows; any other
// type must match exactly. Asking for public.jpeg leaves out PNG files, and a null type gives an
// empty list.
std::vector<NSRef<ICCameraFile>> ICCameraDevice::filesOfType(const NSString* uti) const
{
    std::vector<NSRef<ICCameraFile>> out;
    const bool images = uti && uti->isEqualToString(kUTTypeImage);
    for (const NSRef<ICCameraFile>& file : contents)
        if (images ? ICUTIConformsToImage(file->UTI()) : (uti && file->UTI()->isEqualToString(uti)))
            out.push_back(file);
    return out;
}

void ICCameraDevice::requestDownloadFile(ICCameraFile* file, const ICDownloadOptions& options,
                                         ICCameraDeviceDownloadDelegate* delegate)
{
    NSParameterAssertText(file != nullptr, "file");
    NSRef<ICCameraFile> item = NSRef<ICCameraFile>::retain(file);
    NSRef<ICCameraDevice> self = NSRef<ICCameraDevice>::retain(this);
    // Every outcome, including a refusal before any job is queued, goes through here to the main
    // run loop. Progress is reported once, as complete, and only on success.
    auto deliver = [self, item, delegate](NSRef<NSError> error, std::string saved, long long bytes) {
        DeliverToMain([self, item, delegate, error, saved, bytes] {
            if (!delegate)
                return;
            if (!error)
                delegate->didReceiveDownloadProgressForFile(item, bytes, bytes);
            delegate->didDownloadFile(item, error, error ? nullptr : NSStr(saved).get());
        });
    };
    if (!connection || !options.downloadsDirectoryURL) {
        deliver(ErrorWithCode(ICReturnInvalidState, !connection ? "The camera has no open session" : "No downloads folder"), "", 0);
        return;
    }
    std::shared_ptr<Connection> open = connection;
    std::shared_ptr<std::atomic<unsigned>> generation = cancelGeneration;
    // Remembers the cancel count at the time of asking. If it is 3 and cancelDownload makes it 4,
    // this download sees the difference and stops, while one asked for afterwards starts from 4
    // and goes ahead.
    const unsigned asked = generation->load();
    const std::string folder = file->folder()->utf8(), name = file->name()->utf8();
    const std::string target = options.downloadsDirectoryURL->path()->utf8();
    // Without a chosen name the camera's own is used. Either one goes through PlainName when the
    // file is saved, so it cannot lead to another folder.
    const std::string saveAs = options.saveAsFilename && options.saveAsFilename->length() > 0 ? options.saveAsFilename->utf8() : name;
    const bool overwrite = options.overwrite;
    PostDeviceJob([open, generation, asked, folder, name, target, saveAs, overwrite, deliver] {
        const NSRef<NSError> cancelled = ErrorWithCode(ICReturnDownloadCanceled, "The download was cancelled");
        if (generation->load() != asked)
            return deliver(cancelled, "", 0);
        CameraFile* data = nullptr;
        int status = gp_file_new(&data);
        if (status >= 0)
            status = gp_camera_file_get(open->camera, folder.c_str(), name.c_str(), GP_FILE_TYPE_NORMAL, data, open->context);
        const char* bytes = nullptr;
        unsigned long size = 0;
        if (status >= 0)
            status = gp_file_get_data_and_size(data, &bytes, &size);
        NSRef<NSError> error;
        std::string saved;
        if (status < 0)
            error = ErrorOfGPhoto(status);
        else if (generation->load() != asked)
            error = cancelled;
        else
            error = ICSaveDownloadedFile(target, saveAs, bytes, size, overwrite, &saved);
        // Must come after saving, since bytes points into this object.
        if (data)
            gp_file_unref(data);
        deliver(error, saved, static_cast<long long>(size));
    });
}

// Cancels all downloads asked for so far, queued or being fetched. One that has passed its second
// check is still saved.
void ICCameraDevice::cancelDownload()
{
    cancelGeneration->fetch_add(1);
}
