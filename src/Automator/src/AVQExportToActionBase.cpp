/*
 * Drives one export through the Pelmark application by script calls and builds the settings block
 * that goes with it. runWithInput leads a run: beforeExport opens a document and hands over the
 * inputs, runExport sends the stored settings and waits for the answer, and afterExport moves the
 * finished files into the save folder. The panels edit the same store that the export reads.
 * cancelFlag is the shared stop signal: a notification, stop or the end of the application raises
 * it, and the waiting loops test it between their steps.
 */
#include "ActionKit/AVQExportToActionBase.h"
#include "PObj/ShellPortCalls.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "ActionKit/AVQAeteResourceController.h"
#include "ActionKit/AVQExportViews.h"
#include "ActionKit/AVQWorkflowScripts.h"
#include "Cocoa/Dispatch.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSDistributedNotificationCenter.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSPropertyList.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSUUID.h"
#include "Cocoa/NSUserDefaults.h"
#include "MacResKit/MacResKit.h"
#include "PObj/TempFile.h"
#include "VQSharedLib/SharedNames.h"
#include "VQSharedLib/TypesConverter.h"

NS_IMPLEMENT_CLASS(AVQExportToActionBase, AMBundleAction)

namespace {

NSRef<NSDictionary> ErrorWith(const NSString* message)
{
    return AMBundleAction::errorInfoWithMessage(message);
}

// A missing descriptor and a null descriptor both read as false. So no answer to
// IsMainApplicationActive makes beforeExport refuse the run, while no answer to
// IsMainApplicationBusy counts as not busy and ends the wait.
bool BooleanOf(const NSAppleEventDescriptor* descriptor)
{
    return descriptor && descriptor->descriptorType() != ScriptingCodes::typeNull && descriptor->booleanValue();
}

std::string ExpandTilde(const std::string& path)
{
    // With HOME set to /Users/me, "~/Out" becomes "/Users/me/Out" and "~" alone becomes
    // "/Users/me". "~bob/Out" is returned unchanged, because the character after the tilde is not
    // a slash.
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/'))
        return path;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + path.substr(1);
}

// Inputs may be strings, taken as paths just as they stand, or URLs. Another type, a null item or
// a URL without a path gives an empty string, which beforeExport skips.
std::string PathOf(const NSObject* item)
{
    if (const auto* text = dynamic_cast<const NSString*>(item))
        return text->utf8();
    if (const auto* url = dynamic_cast<const NSURL*>(item))
        return url->path() ? url->path()->utf8() : std::string();
    return {};
}

// The keys added to the parameters for the export call only.
std::vector<NSRef<NSString>> ExportCallKeys()
{
    // The order matters: runExport fills these keys by index, 0 to 4, and removes them again by
    // walking the same list. A key added or moved here needs the matching change there.
    return {AVQString(ExportFormat), AVQString(UseInternalFormatCocoaKey), AVQString(UseScriptFolderAsOutput),
            AVQString(PutErrorLogDictionaryInOutput), AVQString(CorrectFileNamesInScriptDirectory)};
}

bool IsPlainName(const std::string& name)
{
    // "." and ".." would name the folder itself and its parent, and a slash would lead out of the
    // folder once the name is joined to its path. Hidden names such as ".x" are accepted.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

std::string AVQPrivateTemporaryFolder()
{
    return NSString::stringWithUnicodeString(PObj::TempFile::GetTemporaryDir())->utf8();
}

std::string AVQApplicationDataFolder()
{
    return NSString::stringWithUnicodeString(PObj::FileSystem::GetAplictionSupportDir())->utf8();
}

namespace {
// A folder of this user that no one else may write into.
bool IsPrivateFolder(const std::string& path)
{
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link to a folder does not count as one. Mode
    // 0755 passes, while 0775 and 0777 fail because of their group or other write bits.
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
}  // namespace

// Tells whether files may be collected from the folder. It must lie below one of the two base
// folders, not be one of them, and both it and that base must pass IsPrivateFolder. The result is
// written to resolved on success alone, so a caller must not use it after false.
bool AVQIsCollectableFolder(const std::string& folder, std::string* resolved)
{
    char real[PATH_MAX];
    // realpath also fails for a folder that does not exist, so a path the application names but
    // has not made is refused here.
    if (folder.empty() || !realpath(folder.c_str(), real))
        return false;
    const std::string path = real;
    // The application keeps its temporary files in its data folder (private to the user) or in the
    // private temporary folder.
    for (const std::string& candidate : {AVQPrivateTemporaryFolder(), AVQApplicationDataFolder()}) {
        char base[PATH_MAX];
        // A base that is missing or open to other writers is passed over, and the next one still
        // gets its chance.
        if (candidate.empty() || !realpath(candidate.c_str(), base) || !IsPrivateFolder(base))
            continue;
        const std::string root = base;
        // Both paths are already resolved, so a plain prefix test is enough once the next
        // character is checked. With the root "/data/app", "/data/app/out" passes, but
        // "/data/app2" fails for want of the slash and "/data/app" fails on its length.
        if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0 || path[root.size()] != '/')
            continue;
        if (!IsPrivateFolder(path))
            return false;
        if (resolved)
            *resolved = path;
        return true;
    }
    return false;
}

// Moves source to destination, replacing a file that is already there. On failure it returns
// false, leaves the source in place and, if reason is given, fills it with text for the log.
bool AVQReplaceFile(const std::string& source, const std::string& destination, std::string* reason)
{
    if (rename(source.c_str(), destination.c_str()) == 0)
        return true;
    // EXDEV means that the two paths are on different file systems, which rename cannot bridge.
    // Other errors would hit a copy as well, so they are reported at once.
    if (errno != EXDEV) {
        if (reason)
            *reason = "cannot move " + source + " to " + destination + ": " + std::strerror(errno);
        return false;
    }
    // Another file system: a copy beside the destination, renamed into place.
    const std::string folder = destination.substr(0, destination.find_last_of('/') + 1);
    // The temporary file has to be in the destination's own folder, so that the final rename stays
    // within one file system. For a bare name such as "a.pdf" the folder part is empty and "./" is
    // used.
    std::string temporary = (folder.empty() ? std::string("./") : folder) + ".collect-XXXXXX";
    const int out = mkstemp(temporary.data());
    // O_NOFOLLOW makes the open fail when the source has become a symbolic link, so the link's
    // target is not copied.
    const int in = out >= 0 ? open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1;
    bool copied = out >= 0 && in >= 0;
    char buffer[65536];
    while (copied) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0)
            break;
        // A short write counts as a failure too: the loop does not try to write the rest, and the
        // partial copy is unlinked below.
        if (got < 0 || write(out, buffer, size_t(got)) != got)
            copied = false;
    }
    // Saved before the descriptors are closed, since those calls can change errno and the message
    // below has to name the read or write error.
    const int savedErrno = errno;
    if (in >= 0)
        close(in);
    if (out >= 0 && (fsync(out) != 0 || close(out) != 0))
        copied = false;
    // The source is removed after the rename has put the complete copy in place, so a failure
    // before this point loses nothing.
    if (copied && rename(temporary.c_str(), destination.c_str()) == 0) {
        unlink(source.c_str());
        return true;
    }
    if (out >= 0)
        unlink(temporary.c_str());
    // If the copy was complete, the last thing to fail was the rename or the unlink after it, so
    // the current errno is used. Otherwise the saved one tells why the copy stopped.
    if (reason)
        *reason = "cannot copy " + source + " to " + destination + ": " + std::strerror(copied ? errno : savedErrno);
    return false;
}

AVQExportToActionBase::~AVQExportToActionBase()
{
    // firstInit turns false in the same pass that registers the observers, so it also tells
    // whether there is something to remove. The observers hold a bare pointer to this action and
    // must not outlive it.
    if (!firstInit) {
        NSLog("remove observer from class %s", className());
        NSDistributedNotificationCenter::defaultCenter()->removeObserver(this);
    }
    // The panels hold references to the store as well, so it can live longer than this action and
    // must not keep it as its delegate.
    if (store)
        store->setParametersDelegate(nullptr);
    removeViews();
}

bool AVQExportToActionBase::initWithDefinition(const NSDictionary* definition, bool fromArchive)
{
    if (!AMBundleAction::initWithDefinition(definition, fromArchive))
        return false;
    AVQWorkflowScriptExecutor();
    AVQExternLocalizableStrings::initialize();
    AVQLocalizableStrings::initialize();
    store = AVQActionBlockParameters::initWithParametersDelegate(this);
    firstInit = true;
    cancelFlag = false;
    return true;
}

void AVQExportToActionBase::awakeFromBundle()
{
    AMBundleAction::awakeFromBundle();
    reInitApplicationParameter();
}

void AVQExportToActionBase::awakeFromNib()
{
    AMBundleAction::awakeFromNib();
    reInitApplicationParameter();
}

// Builds the settings block, or builds it again when the notification asks for it. The first call
// works at once and registers the observers; later calls queue the same block on the main queue,
// where views have to be changed.
void AVQExportToActionBase::reInitApplicationParameter()
{
    // The block may run after the caller has let go of the action, so it holds a reference of its
    // own until then.
    NSRef<AVQExportToActionBase> self = NSRef<AVQExportToActionBase>::retain(this);
    auto block = [self]() {
        self->removeViews();
        const bool ready = AVQAeteResourceController::instance()->updateAeteResource();
        // Once the panels have been made, the mark in the store lets them be made again even if
        // the resource is not ready this time. Without either, no panels exist and addSubviews
        // shows the error text.
        const bool created = self->store->hasValueForKey(NSStr(AVQBlockIsCreated).get());
        if (ready || created) {
            self->prepareViews();
            self->store->setValue(NSNumber::numberWithBool(true).get(), AVQBlockIsCreated);
        }
        self->addSubviews();
    };
    if (!firstInit) {
        dispatch_async(dispatch_get_main_queue(), block);
        return;
    }
    block();
    firstInit = false;
    NSLog("add VQApplication observer for class %s", className());
    // The handlers capture a bare pointer, so being registered does not keep the action alive. The
    // destructor takes them out.
    AVQExportToActionBase* action = this;
    auto* center = NSDistributedNotificationCenter::defaultCenter();
    center->addObserver(this, [action](NSNotification*) { action->reInitApplicationParameter(); },
                        AVQString(ReInitApplicationParameter).get(), nullptr);
    center->addObserver(this, [action](NSNotification*) { action->cancelApplicationParameter(); },
                        AVQString(PelmarkCancelProcess).get(), nullptr);
}

void AVQExportToActionBase::updateParametersAndViews()
{
    store->updateAllParameters();
    if (exportViewController)
        exportViewController->update();
}

// Raising the flag stops nothing by itself. The run ends when its loops next test it, and
// runWithInput then reports the cancel.
void AVQExportToActionBase::cancelApplicationParameter()
{
    cancelFlag = true;
}

void AVQExportToActionBase::applicationTerminate(const NSString* applicationPath)
{
    if (applicationPath && applicationPath->utf8() == AVQAeteResourceController::instance()->pelmarkApplicationPath())
        cancelApplicationParameter();
}

void AVQExportToActionBase::checkApplicationPresence()
{
    // Acts on the change from running to gone during a run. An application that was not running at
    // the start, or whose end was already reported, is left alone.
    if (!observing || !applicationWasRunning || AVQWorkspace::applicationIsRunning())
        return;
    // The application left the bus: the workspace's "application terminated".
    applicationWasRunning = false;
    applicationTerminate(NSStr(AVQAeteResourceController::instance()->pelmarkApplicationPath()).get());
}

void AVQExportToActionBase::stop()
{
    // The document is closed before the flag is raised, so the application is asked to drop its
    // work as well as this side ceasing to wait.
    AVQWorkflowScriptExecutor()->executeScriptFunctionWithArgumentsArray(NSStr("CloseDocument").get(), nullptr, nullptr);
    cancelFlag = true;
}

// The number of seconds beforeExport keeps trying to hand over one file. A stored value counts if
// it is a number above zero; a missing, zero or negative one gives 60.
double AVQExportToActionBase::openRetryLimit()
{
    NSRef<NSObject> value = NSUserDefaults::standardUserDefaults()->objectForKey(NSStr("AutomatorOpenFileTimeout").get());
    if (auto* number = dynamic_cast<NSNumber*>(value.get()))
        if (number->doubleValue() > 0)
            return number->doubleValue();
    return 60.0;
}

// Waits on the replaceable clock of NSCurrentClock, not on a plain sleep. The mutex and the
// condition are local, so nothing else can wake the wait and a cancel is noticed after the pause.
void AVQExportToActionBase::pause(double seconds)
{
    std::mutex mutex;
    std::condition_variable wake;
    std::unique_lock<std::mutex> lock(mutex);
    NSClock& clock = NSCurrentClock();
    const NSTimeInterval deadline = clock.now() + seconds;
    // A condition wait may end early, so the deadline is tested again after each wake.
    while (clock.now() < deadline)
        clock.waitUntil(deadline, lock, wake);
}

std::string AVQExportToActionBase::pathForTemporaryPlistFile()
{
    NSRef<NSUUID> identifier = NSUUID::UUID();
    NSRef<NSString> text = identifier ? identifier->UUIDString() : nullptr;
    NSAssertText(identifier && text, "a new identifier for the input-file list");
    return AVQPrivateTemporaryFolder() + "/" + text->utf8() + ".plist";
}

// Appends the format's extension unless the path already has it. For "pdf", "a.PDF" stays as it is
// and "report.v2" becomes "report.v2.pdf". A null path or a format without an extension passes
// through unchanged.
NSRef<NSString> AVQExportToActionBase::correctExtention(const NSString* path) const
{
    NSRef<NSString> extension = extention();
    if (!path || !extension)
        return NSRef<NSString>::retain(const_cast<NSString*>(path));
    std::string own = path->pathExtension()->utf8();
    // Just the path's extension is lowered, so extention() has to give lower case for the two to
    // match.
    for (char& c : own)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (own == extension->utf8())
        return NSRef<NSString>::retain(const_cast<NSString*>(path));
    return NSStr(path->utf8() + "." + extension->utf8());
}

// Works out the path that ExportTo receives. A file name from the settings wins; without one, a
// merged export is named after its first input, and an unmerged one gets the folder alone. With
// "~/Out", merging on and "/in/scan.tif" first, the result is "Out/scan.pdf" in the home folder
// for the extension "pdf".
NSRef<NSString> AVQExportToActionBase::outputFile(NSObject* input) const
{
    NSRef<NSString> folder = NSStr(ExpandTilde(store->stringValue(AVQKeySavePath) ? store->stringValue(AVQKeySavePath)->utf8() : ""));
    NSRef<NSString> name = store->stringValue(AVQKeySaveFileName);
    if (name && name->length() > 0)
        return correctExtention(folder->stringByAppendingPathComponent(name.get()).get());
    if (!store->boolValue(AVQMergeFiles))
        return folder;
    NSRef<NSString> source;
    // An empty list has no first input to take a name from, so the untitled batch name stands in.
    if (auto* array = dynamic_cast<NSArray*>(input)) {
        if (array->count() == 0)
            source = NSRef<NSString>::retain(MSG_UNTITLED_BATCH_NAME);
        else
            source = NSStr(PathOf(array->objectAtIndex(0)));
    } else {
        source = NSStr(PathOf(input));
    }
    NSRef<NSString> base = source->lastPathComponent()->stringByDeletingPathExtension();
    return correctExtention(folder->stringByAppendingPathComponent(base.get()).get());
}

// Gives a path that is free to write to. With replacing on, the old file is deleted here, before
// anything new exists; otherwise a number is added.
NSRef<NSString> AVQExportToActionBase::modifiedPath(const NSString* path) const
{
    if (store->boolValue(AVQReplaceExistingFile)) {
        std::remove(path->UTF8String());
        return NSRef<NSString>::retain(const_cast<NSString*>(path));
    }
    NSRef<NSString> candidate = NSRef<NSString>::retain(const_cast<NSString*>(path));
    const std::string folder = path->stringByDeletingLastPathComponent()->utf8();
    const std::string name = path->lastPathComponent()->stringByDeletingPathExtension()->utf8();
    const std::string extension = path->pathExtension()->utf8();
    struct stat info {};
    // If "/out/a.pdf" and "/out/a_1.pdf" exist, the loop ends with "/out/a_2.pdf". lstat also
    // counts a dangling link as a taken name.
    for (int counter = 1; lstat(candidate->UTF8String(), &info) == 0; ++counter)
        candidate = NSStr(folder + "/" + name + "_" + std::to_string(counter) + "." + extension);
    return candidate;
}

bool AVQExportToActionBase::openWithApplication(const std::string& path)
{
    return AVQWorkspace::openFile(path);
}

// Returns the list of collected paths, or null after a cancel. The steps get a local error, so
// they may write to their errorInfo without a null test although the caller's pointer can be null.
// A non-null list can come with an error, for instance when the application left an error log.
NSRef<NSObject> AVQExportToActionBase::runWithInput(NSObject* input, AMBundleAction*, NSRef<NSDictionary>* errorInfo)
{
    NSRef<NSDictionary> error;
    eventFilePath = pathForTemporaryPlistFile();
    auto list = NSMutableDictionary::dictionary();
    // A missing input is written as an empty array, so the list file has its key in either case.
    list->setObject(input ? input : NSArray::array().get(), AVQString(PelmarkNotProcessInFiles).get());
    if (!NSPropertyListWriteFile(list.get(), NSStr(eventFilePath).get(), 0600))
        NSLog("the input-file list %s cannot be written", eventFilePath.c_str());
    observing = true;
    applicationWasRunning = AVQWorkspace::applicationIsRunning();
    // Cleared for each run, since a cancel of the run before would otherwise stop this one at its
    // first test.
    cancelFlag = false;
    updateParametersAndViews();
    auto output = NSMutableArray::array();
    CVQScriptExecutor* executor = AVQWorkflowScriptExecutor();
    // The script call hands back the former setting, which is kept so that it can be restored
    // after the run.
    const bool previous = BooleanOf(
        executor->executeScriptFunctionWithArgumentsArray(NSStr("SetAutoRecognize").get(), NSArray::arrayWithObjects({NSNumber::numberWithBool(false).get()}).get())
            .get());
    bool ok = beforeExport(input, &error);
    if (ok && !cancelFlag)
        ok = runExport(input, &error);
    // A cancel during beforeExport skips runExport but leaves ok true, so afterExport still runs.
    // It then deletes the application's output instead of moving it, and closes the document.
    if (ok)
        ok = afterExport(output.get(), &error);
    // Reached after a failed step as well, so the application gets its setting back and the list
    // file does not stay in the temporary folder.
    executor->executeScriptFunctionWithArgumentsArray(NSStr("SetAutoRecognize").get(), NSArray::arrayWithObjects({NSNumber::numberWithBool(previous).get()}).get());
    std::remove(eventFilePath.c_str());
    observing = false;
    if (cancelFlag) {
        // A cancel takes precedence over an error from the steps, and paths gathered so far are
        // not returned.
        if (errorInfo)
            *errorInfo = ErrorWith(MSG_COMMON_CANCEL);
        return nullptr;
    }
    if (errorInfo && error)
        *errorInfo = error;
    return output;
}

bool AVQExportToActionBase::beforeExport(NSObject* input, NSRef<NSDictionary>* errorInfo)
{
    CVQScriptExecutor* executor = AVQWorkflowScriptExecutor();
    const bool active = BooleanOf(executor->executeScriptFunctionWithArgumentsArray(NSStr("IsMainApplicationActive").get(), nullptr).get());
    const bool busy = BooleanOf(executor->executeScriptFunctionWithArgumentsArray(NSStr("IsMainApplicationBusy").get(), nullptr).get());
    // A busy application is refused, not waited for: the NewDocument below would otherwise meet
    // work that is already going on.
    if (!active || busy) {
        *errorInfo = ErrorWith(MSG_PELMARK_CANT_EXECUTE_BLOCK_ERROR);
        return false;
    }
    executor->executeScriptFunctionWithArgumentsArray(NSStr("NewDocument").get(), nullptr);
    // The list file goes in before the inputs themselves, after NewDocument has been sent.
    openWithApplication(eventFilePath);
    std::vector<std::string> paths;
    if (auto* array = dynamic_cast<NSArray*>(input)) {
        for (NSUInteger i = 0; i < array->count(); ++i)
            paths.push_back(PathOf(array->objectAtIndex(i)));
    } else {
        paths.push_back(PathOf(input));
    }
    NSClock& clock = NSCurrentClock();
    for (const std::string& path : paths) {
        if (cancelFlag)
            break;
        if (path.empty())
            continue;
        // The time limit starts anew for each file. With the limit of 60 seconds, ten files may
        // take up to about ten minutes before the last one is given up.
        const NSTimeInterval giveUp = clock.now() + openRetryLimit();
        while (!openWithApplication(path) && !cancelFlag) {
            if (clock.now() >= giveUp) {
                NSLog("Pelmark did not take the file %s", path.c_str());
                executor->executeScriptFunctionWithArgumentsArray(NSStr("CloseDocument").get(), nullptr);
                *errorInfo = ErrorWith(MSG_PELMARK_CANT_EXECUTE_BLOCK_ERROR);
                return false;
            }
            // Between two tries the run loop gets a second so that waiting events can be handled.
            // The main thread gives its loop a second turn, while other threads simply pause.
            NSRunLoop::currentRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(1.0).get());
            if (NSRunLoop::isMainThread())
                NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(1.0).get());
            else
                pause(1.0);
            // If the application has gone, this raises cancelFlag, and the loop ends without
            // waiting for the time limit.
            checkApplicationPresence();
        }
    }
    return true;
}

namespace {
// The stored parameters as the record ExportTo sends.
NSRef<NSDictionary> StoredParameters(const AVQActionBlockParameters* parameters)
{
    auto record = NSMutableDictionary::dictionary();
    NSRef<NSArray> keys = parameters->allKeys();
    // Keys without a value are left out, so the record holds no nulls.
    for (NSUInteger i = 0; keys && i < keys->count(); ++i)
        if (auto* key = dynamic_cast<NSString*>(keys->objectAtIndex(i)))
            if (NSRef<NSObject> value = parameters->valueForKey(key))
                record->setObject(value.get(), key);
    return record;
}
}  // namespace

// Returns false without an error text when cancelled before the call. Otherwise the result depends
// on the error of ExportTo alone.
bool AVQExportToActionBase::runExport(NSObject* input, NSRef<NSDictionary>* errorInfo)
{
    NSRef<NSString> path = outputFile(input);
    const bool replace = store->boolValue(AVQReplaceExistingFile);
    // The call keys go into the store after this wait, so an early return on cancel leaves none of
    // them behind.
    waitPelmark();
    if (cancelFlag)
        return false;
    const std::vector<NSRef<NSString>> keys = ExportCallKeys();
    store->setValueForKey(NSNumber::numberWithInt(exportFormat()).get(), keys[0].get());
    store->setValueForKey(NSNumber::numberWithBool(true).get(), keys[1].get());
    store->setValueForKey(NSNumber::numberWithBool(true).get(), keys[2].get());
    store->setValueForKey(NSNumber::numberWithBool(true).get(), keys[3].get());
    // The last key is the reverse of the replace setting: 0 when existing files are to be
    // replaced, 1 when they are to be kept.
    store->setValueForKey(NSNumber::numberWithInt(replace ? 0 : 1).get(), keys[4].get());
    NSRef<NSError> error;
    CVQScriptExecutor* executor = AVQWorkflowScriptExecutor();
    // The record is taken after the five keys are set, so they travel with the user's settings.
    NSRef<NSArray> arguments = NSArray::arrayWithObjects({path.get(), StoredParameters(store.get()).get()});
    // ExportTo answers when the export has ended, however long it takes; its progress is asked
    // for and told meanwhile.
    std::mutex mutex;
    std::condition_variable wake;
    bool exported = false;
    // The call blocks, so it has a thread of its own, with its own autorelease pool. It captures
    // locals by reference, which holds because join comes before this method returns.
    std::thread call([&] {
        NSAutoreleasePool pool;
        executor->executeScriptFunctionWithArgumentsArray(NSStr("ExportTo").get(), arguments.get(), &error);
        std::lock_guard<std::mutex> lock(mutex);
        exported = true;
        wake.notify_all();
    });
    // The wait is the wall clock's: it only spaces the progress calls of an export that goes on.
    std::unique_lock<std::mutex> lock(mutex);
    for (auto pace = std::chrono::seconds(2); !wake.wait_for(lock, pace, [&] { return exported; }); pace = std::chrono::seconds(1)) {
        // Unlocked during the progress call, so the export thread can set exported while that call
        // is under way.
        lock.unlock();
        NSRef<NSAppleEventDescriptor> progress = executor->executeScriptFunctionWithArgumentsArray(NSStr("GetProgress").get(), nullptr);
        if (progress && progress->descriptorType() != ScriptingCodes::typeNull)
            setProgressValue(double(progress->int32Value()));
        lock.lock();
    }
    lock.unlock();
    // The join also makes error fit to read here, since the thread writes it.
    call.join();
    if (error)
        *errorInfo = ErrorWith(error->localizedDescription().get());
    // Taken out after success and failure alike, or they would remain among the user's settings.
    for (const NSRef<NSString>& key : keys)
        store->removeValueWithKey(key.get());
    if (view() && view()->window())
        view()->window()->display();
    waitPelmark();
    return !error;
}

// Returns when the application is no longer busy, when the run is cancelled, or when a call fails
// with something other than a timeout. A return therefore does not prove that the application is
// idle, and callers test cancelFlag where it matters.
void AVQExportToActionBase::waitPelmark()
{
    CVQScriptExecutor* executor = AVQWorkflowScriptExecutor();
    bool busy = true;
    while (busy && !cancelFlag) {
        NSRef<NSError> error;
        NSRef<NSAppleEventDescriptor> answer = executor->executeScriptFunctionWithArgumentsArray(NSStr("IsMainApplicationBusy").get(), nullptr, &error);
        if (error) {
            // A timeout is what a busy application may give, so the question is simply put again.
            if (error->code() == AVQScriptTimeoutError)
                continue;
            // Another error may mean that the application has gone. If it has, this raises
            // cancelFlag before the loop is left.
            checkApplicationPresence();
            break;
        }
        busy = BooleanOf(answer.get());
        if (!busy)
            break;
        NSRef<NSAppleEventDescriptor> progress = executor->executeScriptFunctionWithArgumentsArray(NSStr("GetProgress").get(), nullptr);
        setProgressValue(progress && progress->descriptorType() != ScriptingCodes::typeNull ? double(progress->int32Value()) : 0.0);
        // A limit in the past handles what is ready and returns at once; the pause below does the
        // waiting.
        NSRunLoop::currentRunLoop()->runMode(NSDefaultRunLoopMode, NSDate::distantPast().get());
        pause(1.0);
        checkApplicationPresence();
    }
}

// Moves the regular files from the application's output folder to the save folder and adds each
// new path to output. One failed file makes the result false, but the rest are still tried. An
// error log sets errorInfo and leaves the result true, since files may have been made all the
// same.
bool AVQExportToActionBase::afterExport(NSMutableArray* output, NSRef<NSDictionary>* errorInfo)
{
    bool result = true;
    CVQScriptExecutor* executor = AVQWorkflowScriptExecutor();
    NSRef<NSAppleEventDescriptor> answer = executor->executeScriptFunctionWithArgumentsArray(NSStr("OutputDir").get(), nullptr);
    NSRef<NSURL> url = answer ? TypesConverter::url(answer.get()) : NSRef<NSURL>();
    std::string folder = url && url->path() ? url->path()->utf8() : std::string();
    NSRef<NSString> savePath = store->stringValue(AVQKeySavePath);
    const std::string target = ExpandTilde(savePath ? savePath->utf8() : std::string());
    std::string resolved;
    // From here on the resolved path is used, not the one the application gave, so the work is
    // done in the folder that was checked.
    if (!AVQIsCollectableFolder(folder, &resolved)) {
        NSLog("the application's output folder \"%s\" is not a private folder of this user: nothing is collected",
              folder.c_str());
        *errorInfo = ErrorWith(MSG_ERROR_WHILE_PROCESS_FILES);
        result = false;
    } else {
        const std::string log = resolved + "/" + AVQString(OutputErrorLogFileName)->utf8();
        struct stat info {};
        if (lstat(log.c_str(), &info) == 0) {
            *errorInfo = ErrorWith(MSG_ERROR_WHILE_PROCESS_FILES);
            NSRef<NSObject> entries = NSPropertyListReadFile(NSStr(log).get());
            if (auto* array = dynamic_cast<NSArray*>(entries.get())) {
                for (NSUInteger i = 0; i < array->count(); ++i)
                    NSLog("<<Pelmark>>: %s", array->objectAtIndex(i)->description()->UTF8String());
            } else {
                NSLog("<<Pelmark>>: the error log %s cannot be read", log.c_str());
            }
            // Deleted before the folder is listed, so the log is not delivered as one of the
            // exported files.
            std::remove(log.c_str());
        }
        std::vector<std::string> names;
        // The names are gathered first and the files moved afterwards, so the folder does not
        // change while it is being read.
        if (DIR* listing = opendir(resolved.c_str())) {
            while (const dirent* entry = readdir(listing))
                if (IsPlainName(entry->d_name))
                    names.push_back(entry->d_name);
            closedir(listing);
        }
        // readdir gives no set order; sorting makes the order of the returned paths repeatable.
        std::sort(names.begin(), names.end());
        // The save folder is made when it is not there yet (with the folders above it).
        std::error_code made;
        if (!names.empty() && !cancelFlag && !std::filesystem::is_directory(target, made)) {
            std::filesystem::create_directories(target, made);
            if (made)
                NSLog("the output folder \"%s\" cannot be made: %s", target.c_str(), made.message().c_str());
        }
        for (const std::string& name : names) {
            const std::string source = resolved + "/" + name;
            // Tested right before the move. Folders and symbolic links stay behind and do not make
            // the result false.
            if (lstat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
                NSLog("%s is not a regular file: left where it is", source.c_str());
                continue;
            }
            if (cancelFlag) {
                // After a cancel the exported file is deleted instead of moved, so nothing arrives
                // in the save folder and nothing is left over.
                std::remove(source.c_str());
                continue;
            }
            const std::string destination = target + "/" + name;
            std::string reason;
            if (!AVQReplaceFile(source, destination, &reason)) {
                // The user is told: a file that did not arrive is no success.
                NSLog("%s", reason.c_str());
                *errorInfo = ErrorWith(MSG_ERROR_WHILE_PROCESS_FILES);
                result = false;
            } else {
                output->addObject(NSStr(destination).get());
            }
        }
    }
    // The document is closed after the application has finished with it. On a cancel the wait
    // returns at once and the close is still sent.
    waitPelmark();
    executor->executeScriptFunctionWithArgumentsArray(NSStr("CloseDocument").get(), nullptr);
    return result;
}

// --- the settings block ---------------------------------------------------------------------------

void AVQExportToActionBase::prepareViews()
{
    languageViewController = AVQLanguageSelectorViewController::initWithBundle(nullptr, store.get());
    if (languageViewController)
        languageViewController->view();
    // The output panel is given the format's extension along with the store.
    openSaveViewController = NSMake<AVQOpenSaveViewController>();
    openSaveViewController->initWithBundle(nullptr, extention().get(), store.get());
    openSaveViewController->view();
    exportViewController = exportActionView();
    if (exportViewController) {
        // The store and the delegate have to be set before view() loads the panel. Loading runs
        // vqviewDidLoad, which binds the controls to the store and reports the first size to the
        // delegate.
        exportViewController->setParameters(store.get());
        exportViewController->setDelegate(this);
        exportViewController->view();
    }
}

void AVQExportToActionBase::removeViews()
{
    if (errorView)
        errorView->removeFromSuperview();
    // viewIfLoaded is used because view() would load a panel just to remove it.
    if (languageViewController && languageViewController->viewIfLoaded())
        languageViewController->viewIfLoaded()->removeFromSuperview();
    if (openSaveViewController && openSaveViewController->viewIfLoaded())
        openSaveViewController->viewIfLoaded()->removeFromSuperview();
    if (exportViewController && exportViewController->viewIfLoaded())
        exportViewController->viewIfLoaded()->removeFromSuperview();
    errorView = nullptr;
    languageViewController = nullptr;
    openSaveViewController = nullptr;
    exportViewController = nullptr;
}

// Shows either the three panels or the error text, so one missing controller hides the other two.
// The language panel's is null when its set-up threw an exception.
void AVQExportToActionBase::addSubviews()
{
    // The width of 500 is a starting value, and so is the height of 10: the main view works out
    // its height from its subviews.
    if (!view())
        setView(NSMake<AVQMainActionView>(NSRect{{0, 0}, {500, 10}}).get());
    NSView* block = view();
    if (languageViewController && openSaveViewController && exportViewController) {
        // The panels are stacked from the block's top and keep their place there when the block
        // takes its height.
        for (NSViewController* panel : std::initializer_list<NSViewController*>{
                 languageViewController.get(), openSaveViewController.get(), exportViewController.get()}) {
            panel->view()->setAutoresizingMask(panel->view()->autoresizingMask() | NSViewMinYMargin);
            block->addSubview(panel->view());
        }
        recalcViewMaxSize();
    } else {
        errorView = errorViewWithTitle(MSG_PELMARK_NOT_READY_ERROR_TITLE, MSG_PELMARK_NOT_READY_ERROR_BODY);
        block->addSubview(errorView.get());
    }
    if (block->window())
        block->window()->display();
}

NSRef<NSTextView> AVQExportToActionBase::errorViewWithTitle(const NSString* title, const NSString* body)
{
    const std::string text = (title ? title->utf8() : std::string()) + "\n \n" + (body ? body->utf8() : std::string()) + "\n \n";
    // The bold 14-point title and the 10-point body, measured by their lines.
    const double width = std::max(title ? title->length() * 8.0 : 0.0, body ? body->length() * 6.0 : 0.0);
    // The width allows 8 points for a title character and 6 for one of the body. A title of 20 and
    // a body of 50 characters give the larger of 160 and 300, so 300; the height adds up to 52.
    auto textView = NSMake<NSTextView>(NSRect{{0, 0}, {width, 14 + 10 + 10 + 10 + 8.0}});
    textView->setDrawsBackground(false);
    textView->setAutoresizingMask(63);
    textView->setString(NSStr(text).get());
    return textView;
}

void AVQExportToActionBase::recalcViewMaxSize()
{
    auto* block = dynamic_cast<AVQMainActionView*>(view());
    if (!block)
        return;
    // Records the block's size with the view mode set to 1, the advanced one, and then puts the
    // user's mode back. The format panel observes this key, so both writes can change its height
    // on the way.
    NSRef<NSObject> remembered = store->value(AVQKeyViewMode);
    store->setValue(NSNumber::numberWithUnsignedInteger(1).get(), AVQKeyViewMode);
    block->setMinSize(block->frame().size);
    store->setValue(remembered.get(), AVQKeyViewMode);
}

// The format panel calls this after it has changed its height, so that the panels are stacked
// anew.
void AVQExportToActionBase::didUpdateViewSize()
{
    if (auto* block = dynamic_cast<AVQMainActionView*>(view()))
        block->recalcSubviews();
}
