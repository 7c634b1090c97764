// Reads baseline TIFF pictures: the first image, 8 bits per sample, chunky, uncompressed or PackBits.
#include "TiffReader.h"

#include <fstream>
#include <iterator>

namespace WemuInternal {

namespace {

class CTiffFile {
public:
    explicit CTiffFile(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}

    bool Header(uint32_t& firstDirectory)
    {
        if (bytes.size() < 8)
            return false;
        if (bytes[0] == 'I' && bytes[1] == 'I')
            little = true;
        else if (bytes[0] == 'M' && bytes[1] == 'M')
            little = false;
        else
            return false;
        return U16(2) == 42 && (firstDirectory = U32(4), true);
    }
    bool Has(uint64_t offset, uint64_t size) const { return offset <= bytes.size() && size <= bytes.size() - offset; }
    uint16_t U16(uint64_t at) const
    {
        if (!Has(at, 2))
            return 0;
        return little ? static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8)
                      : static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
    }
    uint32_t U32(uint64_t at) const
    {
        if (!Has(at, 4))
            return 0;
        const uint32_t a = U16(at), b = U16(at + 2);
        return little ? (a | b << 16) : (a << 16 | b);
    }
    // The values of a directory entry (SHORT or LONG), wherever they are kept.
    std::vector<uint32_t> Values(uint64_t entry) const
    {
        const uint16_t type = U16(entry + 2);
        const uint32_t count = U32(entry + 4);
        const uint32_t size = type == 3 ? 2 : type == 4 ? 4 : 0;
        std::vector<uint32_t> values;
        if (size == 0 || count > bytes.size())
            return values;
        const uint64_t at = uint64_t(size) * count <= 4 ? entry + 8 : U32(entry + 8);
        if (!Has(at, uint64_t(size) * count))
            return values;
        for (uint32_t i = 0; i < count; i++)
            values.push_back(size == 2 ? U16(at + 2 * i) : U32(at + 4 * i));
        return values;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes; }

private:
    std::vector<uint8_t> bytes;
    bool little = true;
};

// Unpacks PackBits data into out until it holds the expected size.
bool UnpackBits(const uint8_t* in, size_t size, size_t expected, std::vector<uint8_t>& out)
{
    size_t i = 0;
    const size_t end = out.size() + expected;
    while (i < size && out.size() < end) {
        const int8_t n = static_cast<int8_t>(in[i++]);
        if (n >= 0) {
            if (i + n + 1 > size)
                return false;
            out.insert(out.end(), in + i, in + i + n + 1);
            i += n + 1;
        } else if (n != -128) {
            if (i >= size)
                return false;
            out.insert(out.end(), size_t(1 - n), in[i++]);
        }
    }
    return out.size() >= end;
}

}  // namespace

bool ReadTiff(const std::string& path, CTiffPicture& picture)
{
    picture = CTiffPicture();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    CTiffFile file(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    uint32_t directory = 0;
    if (!file.Header(directory) || !file.Has(directory, 2))
        return false;

    uint32_t width = 0, height = 0, compression = 1, photometric = 2, samples = 1, planar = 1;
    uint32_t rowsPerStrip = UINT32_MAX;
    std::vector<uint32_t> bits{8}, offsets, counts;
    const uint16_t entries = file.U16(directory);
    for (uint16_t i = 0; i < entries; i++) {
        const uint64_t entry = directory + 2 + 12ull * i;
        const std::vector<uint32_t> v = file.Values(entry);
        if (v.empty())
            continue;
        switch (file.U16(entry)) {
        case 256: width = v[0]; break;
        case 257: height = v[0]; break;
        case 258: bits = v; break;
        case 259: compression = v[0]; break;
        case 262: photometric = v[0]; break;
        case 273: offsets = v; break;
        case 277: samples = v[0]; break;
        case 278: rowsPerStrip = v[0]; break;
        case 279: counts = v; break;
        case 284: planar = v[0]; break;
        default: break;
        }
    }
    const bool grey = photometric == 0 || photometric == 1;
    const bool layoutKnown = (grey && (samples == 1 || samples == 2)) || (photometric == 2 && (samples == 3 || samples == 4));
    if (!layoutKnown || planar != 1 || (compression != 1 && compression != 32773) || width == 0 || height == 0 ||
        width > 32767 || height > 32767 || offsets.empty() || offsets.size() != counts.size())
        return false;
    for (uint32_t b : bits)
        if (b != 8)
            return false;

    const size_t rowBytes = size_t(width) * samples;
    const size_t total = rowBytes * height;
    std::vector<uint8_t> data;
    data.reserve(total);
    for (size_t s = 0; s < offsets.size() && data.size() < total; s++) {
        if (!file.Has(offsets[s], counts[s]))
            return false;
        const uint8_t* strip = file.Bytes().data() + offsets[s];
        const size_t rows = rowsPerStrip == UINT32_MAX ? height : rowsPerStrip;
        const size_t expected = std::min(total - data.size(), rowBytes * rows);
        if (compression == 1) {
            data.insert(data.end(), strip, strip + std::min<size_t>(counts[s], expected));
        } else if (!UnpackBits(strip, counts[s], expected, data)) {
            return false;
        }
    }
    if (data.size() < total)
        return false;

    picture.width = width;
    picture.height = height;
    picture.rgba.resize(size_t(width) * height * 4);
    for (size_t p = 0; p < size_t(width) * height; p++) {
        const uint8_t* in = &data[p * samples];
        uint8_t* out = &picture.rgba[p * 4];
        if (grey) {
            const uint8_t g = photometric == 0 ? uint8_t(255 - in[0]) : in[0];
            out[0] = out[1] = out[2] = g;
            out[3] = samples == 2 ? in[1] : 255;
        } else {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = samples == 4 ? in[3] : 255;
        }
    }
    return true;
}

}  // namespace WemuInternal
