// The Cocoa side's system helpers that the core calls: preparing an export target and counting the
// pages of an image file for the open panel.
#pragma once

#include "Cocoa/NSString.h"
#include "Cocoa/NSURL.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API VQSystemHelpers {
public:
    // prepareDirectory:isSinglePage: removes the entry the URL names (a link is removed, never
    // followed); for a single page answers the URL; otherwise makes a folder at the URL and answers
    // the URL of an entry of the folder's name inside it. A failure is shown in an alert and answers
    // nil; a nil URL is an internal error (nil).
    static NSRef<NSURL> prepareDirectory(const NSURL* url, bool isSinglePage);
    // getImageFilePagesCount: the pages of the image file (COpenImageDialogHelper), -1 when unknown.
    static int getImageFilePagesCount(const NSString* path);
};
