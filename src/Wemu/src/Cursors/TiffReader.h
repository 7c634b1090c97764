// A small reader of the TIFF files the icons come in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace WemuInternal {

// The first picture of a TIFF file: 8-bit grey, grey with alpha, RGB or RGBA samples, interleaved,
// uncompressed or PackBits-compressed strips. Pixels are RGBA, not premultiplied, rows from the top.
struct CTiffPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};
// False for files that are not such TIFF files; the picture is then empty.
bool ReadTiff(const std::string& path, CTiffPicture& picture);

}  // namespace WemuInternal
