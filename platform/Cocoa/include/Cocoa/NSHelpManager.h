// The help books of the application: HTML pages in the main bundle's resources, one folder a book
// ("Resources/Help/<book>/"), shown in the desktop's browser.
#pragma once

#include "Cocoa/NSString.h"
#include "Cocoa/NSURL.h"

class COCOA_API NSHelpManager : public NSObject {
    NS_DECLARE_CLASS(NSHelpManager)

    NSHelpManager() = default;

    static NSHelpManager* sharedHelpManager();

    // The file URL of the book's page that carries the anchor (an element with that "id"), with the
    // anchor as its fragment; the book's first page ("index.html") without an anchor. Null for a book
    // or an anchor that is no plain name (letters, digits, '_', '-', '.', and no leading '.'), a book
    // that is not installed and an anchor that no page of it carries.
    NSRef<NSURL> URLForAnchor(const NSString* anchor, const NSString* book) const;
    // Opens that page at the anchor with the workspace (xdg-open on the URL). False when there is no
    // such page or the opener cannot be started.
    bool openHelpAnchor(const NSString* anchor, const NSString* book);
};
