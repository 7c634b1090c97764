// Image handles of Cocoa images.
#include "Cocoa/NSImage.h"
#include "Wemu/Gdi.h"

NSBITMAP* CreateBitmap(NSImage* image)
{
    CGImageRef picture = image ? image->CGImage() : nullptr;
    if (!picture) {
        POBJ_INTERNAL_ERROR();  // no picture to hold
        return nullptr;
    }
    return new NSBITMAP(picture);
}
