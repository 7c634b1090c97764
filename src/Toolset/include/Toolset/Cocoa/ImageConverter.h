// Images of the image library as Cocoa images and image handles: the picture is written by the
// library's codec of format 1 and read back by NSImage. Main thread only.
#pragma once

class NSImage;
class NSBITMAP;
namespace Image {
class IImage;
}

// NSImage (VQImageConverter).
namespace VQImageConverter {
// initWithIImage: fills the image (an empty one, as NSImage's default constructor makes it) with the
// picture of the source; answers the image, or null after an internal error.
NSImage* initWithIImage(NSImage* image, const Image::IImage* source);
// imageWithVQImage: a new image of the picture, autoreleased; null after an internal error.
NSImage* imageWithVQImage(const Image::IImage* source);
}  // namespace VQImageConverter

// The image as a new autoreleased NSImage (imageWithVQImage).
NSImage* VQImageToNSImage(const Image::IImage* image);
// The image as a new image handle, which the caller frees with DeleteObject; null after an internal
// error.
NSBITMAP* VQImageToNSImage_void(const Image::IImage* image);
