// The file manager over POSIX calls and std::filesystem.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "Cocoa/NSFileManager.h"
#include "Cocoa/NSNumber.h"

// Answers questions about files and file systems and creates, lists, copies, moves and removes
// items, with paths passed on as UTF-8. Queries of a single item use POSIX calls, while the
// directory and change operations use std::filesystem with error codes in place of exceptions.
// Both kinds of failure go through one helper that fills the caller's optional error with a POSIX
// code and the path. The object keeps no state of its own here, so one shared instance serves all
// callers.
NSString* const NSFileType = NSStr("NSFileType").detach();
NSString* const NSFileTypeDirectory = NSStr("NSFileTypeDirectory").detach();
NSString* const NSFileTypeRegular = NSStr("NSFileTypeRegular").detach();
NSString* const NSFileTypeSymbolicLink = NSStr("NSFileTypeSymbolicLink").detach();
NSString* const NSFileTypeUnknown = NSStr("NSFileTypeUnknown").detach();
NSString* const NSFileSize = NSStr("NSFileSize").detach();
NSString* const NSFilePosixPermissions = NSStr("NSFilePosixPermissions").detach();
NSString* const NSFileSystemSize = NSStr("NSFileSystemSize").detach();
NSString* const NSFileSystemFreeSize = NSStr("NSFileSystemFreeSize").detach();
NSString* const NSURLNameKey = NSStr("NSURLNameKey").detach();
NSString* const NSURLPathKey = NSStr("NSURLPathKey").detach();

NS_IMPLEMENT_CLASS(NSFileManager, NSObject)

namespace fs = std::filesystem;

namespace {

// Returns false in every case, so that a bool method can report and leave in one statement. A null
// error pointer means the caller wants no details, and nothing is built.
bool failWithErrno(NSRef<NSError>* error, int code, const NSString* path)
{
    if (error) {
        NSRef<NSMutableDictionary> info = NSMutableDictionary::dictionary();
        if (path)
            info->setObject(NSString::stringWithString(path), const_cast<NSString*>(NSFilePathErrorKey));
        *error = NSError::errorWithDomain(NSPOSIXErrorDomain, code, info);
    }
    return false;
}

// A null path becomes an empty one, which the file system calls below reject as a path that names
// nothing.
std::string fileSystemPath(const NSString* path)
{
    return path ? path->utf8() : std::string();
}

}  // namespace

NSFileManager* NSFileManager::defaultManager()
{
    // Detached from its reference, so nothing destroys the manager when the process ends.
    static NSFileManager* const manager = NSMake<NSFileManager>().detach();
    return manager;
}

bool NSFileManager::fileExistsAtPath(const NSString* path, bool* isDirectory) const
{
    struct stat info;
    // stat follows symbolic links, so a link whose target is gone counts as not existing.
    // isDirectory is left untouched when the answer is false.
    if (!path || ::stat(fileSystemPath(path).c_str(), &info) != 0)
        return false;
    if (isDirectory)
        *isDirectory = S_ISDIR(info.st_mode);
    return true;
}

NSRef<NSDictionary> NSFileManager::attributesOfItemAtPath(const NSString* path, NSRef<NSError>* error) const
{
    struct stat info;
    // lstat describes a link itself, which is what lets the symbolic link type below be reported
    // at all.
    if (!path || ::lstat(fileSystemPath(path).c_str(), &info) != 0) {
        // With a null path no system call ran and errno would be stale, hence EINVAL.
        failWithErrno(error, path ? errno : EINVAL, path);
        return nullptr;
    }
    NSString* type = S_ISDIR(info.st_mode)   ? NSFileTypeDirectory
                     : S_ISREG(info.st_mode) ? NSFileTypeRegular
                     : S_ISLNK(info.st_mode) ? NSFileTypeSymbolicLink
                                             : NSFileTypeUnknown;
    NSRef<NSMutableDictionary> attributes = NSMutableDictionary::dictionary();
    attributes->setObject(type, NSFileType);
    attributes->setObject(NSNumber::numberWithLongLong(info.st_size), NSFileSize);
    // The mask drops the file type and keeps the permission, set-id and sticky bits: mode 0100644
    // becomes 0644, stored as the number 420.
    attributes->setObject(NSNumber::numberWithInteger(info.st_mode & 07777), NSFilePosixPermissions);
    return attributes;
}

NSRef<NSDictionary> NSFileManager::attributesOfFileSystemForPath(const NSString* path, NSRef<NSError>* error) const
{
    struct statvfs info;
    if (!path || ::statvfs(fileSystemPath(path).c_str(), &info) != 0) {
        failWithErrno(error, path ? errno : EINVAL, path);
        return nullptr;
    }
    NSRef<NSMutableDictionary> attributes = NSMutableDictionary::dictionary();
    // The block count is widened before the multiplication, so that a large volume does not
    // overflow where the counts are 32 bits wide.
    attributes->setObject(NSNumber::numberWithLongLong(static_cast<long long>(info.f_blocks) * info.f_frsize), NSFileSystemSize);
    // f_bavail counts the blocks an ordinary user may still take, which can be fewer than all free
    // blocks.
    attributes->setObject(NSNumber::numberWithLongLong(static_cast<long long>(info.f_bavail) * info.f_frsize), NSFileSystemFreeSize);
    return attributes;
}

NSRef<NSArray> NSFileManager::contentsOfDirectoryAtPath(const NSString* path, NSRef<NSError>* error) const
{
    std::error_code code;
    std::vector<std::string> names;
    // A failed open or step sets the code and ends the loop. The names read so far are then
    // dropped, so the caller gets a full list or null.
    for (fs::directory_iterator it(fileSystemPath(path), code), end; !code && it != end; it.increment(code))
        names.push_back(it->path().filename().string());
    if (code) {
        failWithErrno(error, code.value(), path);
        return nullptr;
    }
    // The system gives entries in no fixed order. Sorting compares bytes, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    NSRef<NSMutableArray> list = NSMutableArray::array();
    for (const std::string& name : names)
        list->addObject(NSStr(name));
    return list;
}

NSRef<NSArray> NSFileManager::contentsOfDirectoryAtURL(const NSURL* url, const NSArray*, NSDirectoryEnumerationOptions options,
                                                       NSRef<NSError>* error) const
{
    NSRef<NSString> folder = url ? url->path() : nullptr;
    NSRef<NSArray> names = contentsOfDirectoryAtPath(folder, error);
    // A null URL gives a null folder, whose listing fails, so folder is not null in the loop
    // below.
    if (!names)
        return nullptr;
    NSRef<NSMutableArray> urls = NSMutableArray::array();
    for (NSUInteger i = 0; i < names->count(); i++) {
        const NSString* name = static_cast<const NSString*>(names->objectAtIndex(i));
        if ((options & NSDirectoryEnumerationSkipsHiddenFiles) && name->hasPrefix(NSStr(".")))
            continue;
        urls->addObject(NSURL::fileURLWithPath(folder->stringByAppendingPathComponent(name)));
    }
    return urls;
}

bool NSFileManager::createDirectoryAtPath(const NSString* path, bool intermediate, NSRef<NSError>* error) const
{
    std::error_code code;
    const std::string target = fileSystemPath(path);
    if (intermediate) {
        fs::create_directories(target, code);
        // create_directories does not count an existing directory as an error, so repeating the
        // call succeeds. The check makes sure that what stands at the path really is a directory.
        if (!code && !fs::is_directory(target, code))
            code = std::make_error_code(std::errc::file_exists);
    } else if (!fs::create_directory(target, code) && !code) {
        // create_directory reports a directory that is already there by returning false without a
        // code. Here that is a failure, unlike in the intermediate case.
        code = std::make_error_code(std::errc::file_exists);
    }
    return code ? failWithErrno(error, code.value(), path) : true;
}

bool NSFileManager::removeItemAtPath(const NSString* path, NSRef<NSError>* error) const
{
    std::error_code code;
    const std::string target = fileSystemPath(path);
    // symlink_status looks at the link itself, so a link with a missing target can still be
    // removed. The check is needed because remove_all treats a missing path as success.
    if (!fs::exists(fs::symlink_status(target, code)))
        return failWithErrno(error, ENOENT, path);
    fs::remove_all(target, code);
    return code ? failWithErrno(error, code.value(), path) : true;
}

bool NSFileManager::copyItemAtPath(const NSString* source, const NSString* destination, NSRef<NSError>* error) const
{
    std::error_code code;
    // Without this check a recursive copy onto an existing directory would merge into it. A
    // dangling link at the destination also counts as taken.
    if (fs::exists(fs::symlink_status(fileSystemPath(destination), code)))
        return failWithErrno(error, EEXIST, destination);
    // Links are copied as links, not as the files they point to.
    fs::copy(fileSystemPath(source), fileSystemPath(destination), fs::copy_options::recursive | fs::copy_options::copy_symlinks, code);
    return code ? failWithErrno(error, code.value(), source) : true;
}

bool NSFileManager::moveItemAtPath(const NSString* source, const NSString* destination, NSRef<NSError>* error) const
{
    std::error_code code;
    // rename replaces an existing file without asking, so the destination has to be tested first.
    if (fs::exists(fs::symlink_status(fileSystemPath(destination), code)))
        return failWithErrno(error, EEXIST, destination);
    // rename works within one file system only. A move to another one fails, and its error goes to
    // the caller.
    fs::rename(fileSystemPath(source), fileSystemPath(destination), code);
    return code ? failWithErrno(error, code.value(), source) : true;
}
