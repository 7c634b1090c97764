// System helpers of the document's Cocoa side: preparing the target of an export, and the guard
// of long operations against a full disk.
#pragma once

#include <cstdint>
#include <functional>

#include "Cocoa/NSString.h"
#include "Cocoa/NSURL.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API VQSystemHelpers {
public:
    static VQSystemHelpers* instance();

    // Prepares an export target: an item at the URL is removed first (a link is removed, not what
    // it points to). With isSinglePage the answer is the URL; otherwise a folder is made at the URL
    // (without intermediate folders) and the answer is the URL of an item of the same name inside
    // it. A failure is shown in an alert and answers null; a null URL is an internal error.
    NSRef<NSURL> prepareDirectory(const NSURL* url, bool isSinglePage);
    // The pages of the image file at the path for the open panel (COpenImageDialogHelper); -1 when
    // unknown.
    int getImageFilePagesCount(const NSString* path);

private:
    VQSystemHelpers() {}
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
