// Icons are TIFF files: read whole and decoded by the Cocoa layer's TIFF reader.
#include "TiffReader.h"

#include <fstream>
#include <iterator>

#include "Cocoa/NSImage.h"

namespace WemuInternal {

bool ReadTiff(const std::string& path, CTiffPicture& picture)
{
    picture = CTiffPicture();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    NSBitmapPixels pixels;
    if (!NSReadTIFFPixels(bytes.data(), bytes.size(), pixels))
        return false;
    picture.width = pixels.width;
    picture.height = pixels.height;
    picture.rgba = std::move(pixels.rgba);
    return true;
}

}  // namespace WemuInternal
