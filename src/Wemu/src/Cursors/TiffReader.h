// The reader of the TIFF files the icons come in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace WemuInternal {

// The first picture of a TIFF file, in any form libtiff reads (LZW, Deflate, JPEG, CCITT, PackBits or
// none; 1 to 16 bits; grey, palette, RGB, with or without alpha). Pixels are RGBA, not premultiplied,
// rows from the top.
struct CTiffPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};
// False for files that are not such TIFF files; the picture is then empty.
bool ReadTiff(const std::string& path, CTiffPicture& picture);

}  // namespace WemuInternal
