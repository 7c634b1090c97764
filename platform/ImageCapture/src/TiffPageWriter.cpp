#include "TiffPageWriter.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ImageCaptureImpl {

namespace {

// The largest page taken: 2^31 bytes of rows and 2^20 pixels a side.
constexpr int64_t maxPageBytes = int64_t(1) << 31;
constexpr int maxSide = 1 << 20;

int64_t rowBytes(const PageFormat& format)
{
    return (int64_t(format.pixelsPerLine) * (format.rgb ? 3 : 1) * format.depth + 7) / 8;
}

}  // namespace

TiffPageWriter::~TiffPageWriter()
{
    if (file)
        Discard();
}

bool TiffPageWriter::IsWritable(const PageFormat& format)
{
    if (format.depth != 1 && format.depth != 8 && format.depth != 16)
        return false;
    if (format.rgb && format.depth == 1)
        return false;
    if (format.pixelsPerLine <= 0 || format.pixelsPerLine > maxSide || format.bytesPerLine <= 0 ||
        format.bytesPerLine < rowBytes(format) || format.bytesPerLine > maxPageBytes)
        return false;
    if (format.lines == 0 || format.lines < -1 || format.lines > maxSide)
        return false;
    if (format.lines > 0 && int64_t(format.lines) * format.bytesPerLine > maxPageBytes)
        return false;
    return format.dpi > 0;
}

bool TiffPageWriter::Create(const std::string& folder, const std::string& base, const PageFormat& given)
{
    if (file || !IsWritable(given)) {
        errno = EINVAL;
        return false;
    }
    format = given;
    int fd = -1;
    for (int n = 1; n < 100000 && fd < 0; n++) {
        path = folder + "/" + base + "-" + std::to_string(n) + ".tif";
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    file = TIFFFdOpen(fd, path.c_str(), "w");
    if (!file) {
        ::close(fd);
        ::unlink(path.c_str());
        errno = EIO;
        return false;
    }
    // TIFFClose closes the descriptor.
    TIFFSetField(file, TIFFTAG_IMAGEWIDTH, uint32_t(format.pixelsPerLine));
    if (format.lines > 0)
        TIFFSetField(file, TIFFTAG_IMAGELENGTH, uint32_t(format.lines));
    TIFFSetField(file, TIFFTAG_SAMPLESPERPIXEL, uint16_t(format.rgb ? 3 : 1));
    TIFFSetField(file, TIFFTAG_BITSPERSAMPLE, uint16_t(format.depth));
    TIFFSetField(file, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(file, TIFFTAG_XRESOLUTION, float(format.dpi));
    TIFFSetField(file, TIFFTAG_YRESOLUTION, float(format.dpi));
    TIFFSetField(file, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (format.depth == 1) {
        // A set bit is black, as the device sends it.
        TIFFSetField(file, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(file, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        // Rows of unknown count go into one strip that grows with them.
        TIFFSetField(file, TIFFTAG_ROWSPERSTRIP, format.lines > 0 ? uint32_t(format.lines) : uint32_t(0xFFFFFFFF));
    } else {
        TIFFSetField(file, TIFFTAG_PHOTOMETRIC, format.rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(file, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        // Strips of about 1 MiB: few writes for large pages.
        const int64_t rows = std::max<int64_t>(1, (int64_t(1) << 20) / rowBytes(format));
        const int64_t perStrip = std::min<int64_t>(rows, format.lines > 0 ? format.lines : rows);
        TIFFSetField(file, TIFFTAG_ROWSPERSTRIP, uint32_t(perStrip));
        // Rows as the file keeps them: the device's bytes go into the strip unchanged.
        if (int64_t(format.bytesPerLine) == rowBytes(format))
            strip.assign(size_t(perStrip * format.bytesPerLine), 0);
    }
    if (format.depth == 1)
        strip.clear();
    filled = 0;
    stripIndex = 0;
    pending.clear();
    pending.reserve(size_t(format.bytesPerLine));
    row = 0;
    failed = false;
    return true;
}

bool TiffPageWriter::writeRow(const uint8_t* bytes)
{
    if (format.lines > 0 && row >= format.lines)
        return true;  // the device sent more rows than it announced: the page keeps its size
    if (TIFFWriteScanline(file, const_cast<uint8_t*>(bytes), uint32_t(row), 0) < 0)
        return false;
    row++;
    return true;
}

uint8_t* TiffPageWriter::Space(size_t& available)
{
    available = 0;
    if (!file || failed || strip.empty())
        return nullptr;
    available = strip.size() - filled;
    return strip.data() + filled;
}

bool TiffPageWriter::Commit(size_t length)
{
    if (!file || failed || strip.empty() || length > strip.size() - filled)
        return !(failed = true);
    filled += length;
    if (filled == strip.size() && !flushStrip())
        return !(failed = true);
    return true;
}

bool TiffPageWriter::flushStrip()
{
    const size_t line = size_t(format.bytesPerLine);
    int64_t rows = int64_t(filled / line);
    if (format.lines > 0)
        rows = std::min<int64_t>(rows, format.lines - row);  // rows beyond the announced ones are dropped
    if (rows > 0) {
        const tmsize_t size = tmsize_t(rows) * tmsize_t(line);
        if (TIFFWriteRawStrip(file, stripIndex, strip.data(), size) != size)
            return false;
        stripIndex++;
        row += rows;
    }
    // A part of a row stays for the next strip.
    const size_t whole = size_t(filled / line) * line;
    std::memmove(strip.data(), strip.data() + whole, filled - whole);
    filled -= whole;
    return true;
}

bool TiffPageWriter::Append(const uint8_t* bytes, size_t length)
{
    if (!file || failed)
        return false;
    if (!strip.empty()) {
        while (length > 0) {
            size_t room = 0;
            uint8_t* into = Space(room);
            const size_t take = std::min(room, length);
            std::memcpy(into, bytes, take);
            if (!Commit(take))
                return false;
            bytes += take;
            length -= take;
        }
        return true;
    }
    const size_t line = size_t(format.bytesPerLine);
    while (length > 0) {
        if (pending.empty() && length >= line) {
            if (!writeRow(bytes))
                return !(failed = true);
            bytes += line;
            length -= line;
            continue;
        }
        const size_t take = std::min(length, line - pending.size());
        pending.insert(pending.end(), bytes, bytes + take);
        bytes += take;
        length -= take;
        if (pending.size() == line) {
            if (!writeRow(pending.data()))
                return !(failed = true);
            pending.clear();
        }
    }
    return true;
}

bool TiffPageWriter::Finish()
{
    if (!file)
        return false;
    if (!failed && !strip.empty() && filled > 0 && !flushStrip())
        failed = true;
    if (failed || row == 0 || (format.lines > 0 && row < format.lines)) {
        Discard();
        return false;
    }
    if (format.lines <= 0)
        TIFFSetField(file, TIFFTAG_IMAGELENGTH, uint32_t(row));
    const bool written = TIFFFlush(file) == 1;
    TIFFClose(file);
    file = nullptr;
    if (!written) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

void TiffPageWriter::Discard()
{
    if (file) {
        TIFFClose(file);
        file = nullptr;
    }
    if (!path.empty())
        ::unlink(path.c_str());
    path.clear();
}

}  // namespace ImageCaptureImpl
