// Writes one scanned page as a TIFF file, row by row as the rows arrive: 8-bit RGB and grey (and
// 16-bit as the device sends them), 1-bit black-and-white compressed with CCITT G4, the resolution
// in the tags. The file is created exclusively (0600) under a new name in the folder and removed
// again when the page is not finished. Uncompressed rows the device sends without padding are
// written by a thread of the page while the device goes on reading (a few blocks of rows at a time).
#pragma once

#include <cstdint>
#include <memory>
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
    TiffPageWriter();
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
    // For uncompressed rows without padding the device can read straight into the block of rows
    // being filled: the room left in it (null when the format is written row by row), and the bytes
    // put there, after which a full block goes to the file as it stands. False (errno set) once a
    // write failed.
    uint8_t* Space(size_t& available);
    bool Commit(size_t length);
    // Ends the page; false when the file could not be completed (it is removed then).
    bool Finish();
    // Whether the page failed because the file could not be written (not for missing rows).
    bool WriteFailed() const { return failed; }
    // Drops the page and removes its file.
    void Discard();
    int64_t RowsWritten() const { return row; }

private:
    class BlockWriter;

    bool writeRow(const uint8_t* bytes);
    // Hands the whole rows of the block being filled to the writing thread and starts the next block.
    bool sendBlock();
    // The room of the next block: whole rows up to the end of its strip.
    size_t nextBlockSize() const;
    // Marks the page failed with the writing thread's errno; answers false.
    bool writeFailure();

    tiff* file = nullptr;
    std::string path;
    PageFormat format;
    std::vector<uint8_t> pending;
    int64_t row = 0;
    bool failed = false;
    // Block mode: rows collected in blocks that never cross a strip and written by a thread of the
    // page in order; a strip is written in one or more blocks.
    std::unique_ptr<BlockWriter> blocks;
    uint8_t* block = nullptr;
    size_t blockSize = 0;
    size_t filled = 0;
    int64_t rowsPerStrip = 0;
    int64_t blockRows = 0;
    int64_t rowInStrip = 0;
    uint32_t stripIndex = 0;
};

}  // namespace ImageCaptureImpl
