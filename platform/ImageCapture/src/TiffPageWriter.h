// Writes one scanned page as a TIFF file, row by row as the rows arrive: 8-bit RGB and grey (and
// 16-bit as the device sends them), 1-bit black-and-white compressed with CCITT G4, the resolution
// in the tags. The file is created exclusively (0600) under a new name in the folder and removed
// again when the page is not finished.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tiff;

namespace ImageCaptureImpl {

struct PageFormat {
    bool rgb = false;
    int depth = 8;             // 1, 8 or 16 bits per sample
    int pixelsPerLine = 0;
    int bytesPerLine = 0;      // as the device sends a row (at least the row's own bytes)
    int lines = -1;            // -1: not known before the end
    int dpi = 0;
};

class TiffPageWriter {
public:
    TiffPageWriter() = default;
    ~TiffPageWriter();
    TiffPageWriter(const TiffPageWriter&) = delete;
    TiffPageWriter& operator=(const TiffPageWriter&) = delete;

    // Whether the format can be written (known depths, sizes that fit).
    static bool IsWritable(const PageFormat& format);
    // Creates "<base>-<n>.tif" with the first free n in the folder (never replacing a file) and
    // starts the page; false with errno set when no file could be made.
    bool Create(const std::string& folder, const std::string& base, const PageFormat& format);
    const std::string& Path() const { return path; }
    // Takes the device's bytes as they come; rows are written once complete. False on a write error.
    bool Append(const uint8_t* bytes, size_t length);
    // For uncompressed rows without padding the device can read straight into the strip being
    // filled: the room left in it (null when the format is written row by row), and the bytes put
    // there, after which a full strip is written as it stands. False on a write error.
    uint8_t* Space(size_t& available);
    bool Commit(size_t length);
    // Ends the page; false when the file could not be completed (it is removed then).
    bool Finish();
    // Drops the page and removes its file.
    void Discard();
    int64_t RowsWritten() const { return row; }

private:
    bool writeRow(const uint8_t* bytes);
    // Writes the whole rows of the strip buffer as the next strip.
    bool flushStrip();

    tiff* file = nullptr;
    std::string path;
    PageFormat format;
    std::vector<uint8_t> pending;
    int64_t row = 0;
    bool failed = false;
    // Strip mode: whole strips collected here and written without another copy.
    std::vector<uint8_t> strip;
    size_t filled = 0;
    uint32_t stripIndex = 0;
};

}  // namespace ImageCaptureImpl
