// Pictures of the devices made displayable: a Core Graphics image as an NSImage, as it is, in shades
// of grey, or in black and white. Registered as "CGImageToNSImage" (as it is); the scanner pane keeps
// one for its overview.
#pragma once

#include "Cocoa/NSImage.h"
#include "Cocoa/NSKitSupport.h"
#include "PelmCapture/LocalizedMessages.h"

class PELMCAPTURE_API CCGImageToNSImageTransformer : public NSValueTransformer {
    NS_DECLARE_CLASS(CCGImageToNSImageTransformer)

    // 0 as it is, 1 grey, 2 black and white; any other value gives no image.
    int colorFilter() const { return filter; }
    void setColorFilter(int value) { filter = value; }

    const NSClass* transformedValueClass() const override;
    // The value is an NSImage that holds the Core Graphics image (this layer's object for one);
    // null gives null.
    NSRef<NSObject> transformedValue(NSObject* value) const override;
    NSRef<NSImage> imageFromCGImage(CGImageRef image) const;

    // Drawn into a device-grey context of the image's size (8 bits, rows of the width, no alpha),
    // high interpolation, no antialiasing.
    static NSRef<NSImage> grayscaleNSImageFromCGImage(CGImageRef image);
    // Posterized to two levels, then saturation 0, brightness 0, contrast 4.
    static NSRef<NSImage> blackAndWhiteNSImageFromCGImage(CGImageRef image);

private:
    int filter = 0;
};
