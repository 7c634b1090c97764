// System helpers of the document's Cocoa side: preparing the target of an export, and the guard
// of long operations against a full disk.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSArray.h"
#include "Cocoa/NSData.h"
#include "Cocoa/NSError.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSURL.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

class NSXMLDocument;

class VQAPPCORE_API VQSystemHelpers {
public:
    static VQSystemHelpers* instance();

    // Empties the object library's temporary folder when no process that registered in it runs any
    // more, then registers this process ("RunningApplications.plist", key "applicationListKey").
    void tryClearTmpPath();
    // Sets the process command line: the arguments, each holding a blank in double quotes, joined
    // by blanks. Always true.
    bool setCommandLine(const std::vector<PObj::CUnicodeString>& arguments, NSError** error);
    // The soft open-file limit becomes the smaller of the limit and the hard limit; true when set
    // (or when the limit cannot be read).
    bool tryUpDescriptorsLimitTo(unsigned long limit);
    // Whether a process of the list (process ids) still runs.
    bool isSomeApplicationRunning(const NSArray* processIds) const;
    // The definition with the children of each secondary sdef file's root added to its root, as
    // UTF-8 bytes; a file that cannot be read is logged and skipped. Null for no definition.
    NSRef<NSData> combinedSdefDataWith(NSXMLDocument* definition, const NSArray* sdefPaths) const;

    // Prepares an export target: an item at the URL is removed first (a link is removed, not what
    // it points to). With isSinglePage the answer is the URL; otherwise a folder is made at the URL
    // (without intermediate folders) and the answer is the URL of an item of the same name inside
    // it. A failure is shown in an alert and answers null; a null URL is an internal error.
    NSRef<NSURL> prepareDirectory(const NSURL* url, bool isSinglePage);
    // The pages of the image file at the path for the open panel (COpenImageDialogHelper); for a
    // folder or a file that cannot be read, NSIntegerMax (the count is not known: every page asked
    // for is tried, and the file's error is reported then).
    NSInteger getImageFilePagesCount(const NSString* path);

    // The system's version numbers: the kernel release ("6.1.0" gives 6, 1, 0).
    struct CVersion {
        int major = 0, minor = 0, patch = 0;
    };
    static CVersion systemVersion();
    // Releases from 10.7 on: a major version above 10, or 10 with a minor version of 7 or more.
    static bool isVersion107OrLater(const CVersion& version);
    bool isOsXVersion107OrLater() const { return isVersion107OrLater(systemVersion()); }
    // "major.minor.patch".
    NSRef<NSString> osVersion() const;
    // The hardware model and the machine architecture; null when the system does not tell.
    NSRef<NSString> machineModel() const;
    NSRef<NSString> cpuType() const;
    NSUInteger cpuCoreCount() const;

    // A modal session of the window layer for the window over its parent, and its end.
    NSModalSession beginModalSessionForWindow(NSWindow* window, NSWindow* parent);
    void endModalSession(NSModalSession session);
    // An application of this system never runs in a sandbox.
    bool isSandboxed() const { return false; }
    // The object library's temporary and application support folders.
    NSRef<NSString> getTempDir() const;
    NSRef<NSString> getAppSupportDir() const;
    // The first of the system's languages (a 16-bit language id); none is an internal error.
    NSInteger languageCode() const;
    // The first of the user's preferred languages ("en", "de-DE").
    NSRef<NSString> languageISO() const;
    bool isInternetReachable() const;

private:
    VQSystemHelpers() {}
};

// Whether files are processed as separate documents: active once the delegate agrees (or set).
class VQAPPCORE_API CVQDocumentsProcessingDelegate {
public:
    // Optional answers: a delegate that does not answer leaves the mode off.
    virtual bool answersShouldActivate() const { return false; }
    virtual bool shouldActivateDocumentsProcessing() { return false; }
    virtual void didActivateDocumentsProcessing() {}

protected:
    ~CVQDocumentsProcessingDelegate() = default;
};

class VQAPPCORE_API CVQDocumentsProcessing {
public:
    static CVQDocumentsProcessing& instance();
    bool tryActivateMode();
    bool canProcess();
    bool openURLs(const NSArray* urls, bool toSingleDocument) { (void)urls; (void)toSingleDocument; return canProcess(); }
    bool isActive() const { return active; }
    void setIsActive(bool value) { active = value; }
    const NSArray* documentsURLs() const { return nullptr; }
    CVQDocumentsProcessingDelegate* delegate() const { return processingDelegate; }
    void setDelegate(CVQDocumentsProcessingDelegate* value) { processingDelegate = value; }

private:
    bool active = false;
    CVQDocumentsProcessingDelegate* processingDelegate = nullptr;
};

// The free-space guard. A check needs more than 200 MiB free on the volume of the open batch's
// folder (of the application support folder without a batch); a failed check with warn shows the
// alert and cancels the document object's progress report. Begin starts a check every 15 s on the
// main loop (one timer for all callers, which shows its alert once per process); End stops it.
VQAPPCORE_API void BeginFreeSpaceValidate(void* unused);
VQAPPCORE_API bool ValidateFreeSpace(bool warn);
VQAPPCORE_API void EndFreeSpaceValidate();
// Whether the periodic check runs.
VQAPPCORE_API bool IsFreeSpaceValidateRunning();

namespace VQFreeSpace {
// Answers the free bytes of the volume of a URL in place of the system (tests); an empty function
// restores the system's answer.
using TProbe = std::function<uint64_t(const NSURL* url)>;
VQAPPCORE_API void SetProbe(TProbe probe);
// Lets the periodic check show its alert again (tests).
VQAPPCORE_API void ResetTimerAlert();
}  // namespace VQFreeSpace
