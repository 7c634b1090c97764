// System helpers of the document's Cocoa side: preparing the target of an export.
#pragma once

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
