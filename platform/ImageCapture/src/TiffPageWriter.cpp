#include "TiffPageWriter.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace ImageCaptureImpl {

namespace {

// The largest page taken: 2^31 bytes of rows and 2^20 pixels a side.
constexpr int64_t maxPageBytes = int64_t(1) << 31;
constexpr int maxSide = 1 << 20;
// Blocks of rows handed to the writing thread: about this many bytes each (a strip), this many
// at most in memory (being filled, waiting or being written).
constexpr int64_t blockBytes = int64_t(1) << 20;
constexpr int blockCount = 3;

int64_t rowBytes(const PageFormat& format)
{
    return (int64_t(format.pixelsPerLine) * (format.rgb ? 3 : 1) * format.depth + 7) / 8;
}

}  // namespace

// The page's writing thread: takes filled blocks in order, appends each to its strip of the file
// and gives the block back. After a failed write the blocks still sent are dropped.
class TiffPageWriter::BlockWriter {
public:
    // A page of unknown height gives the rows of its strips (0 otherwise).
    BlockWriter(tiff* file, size_t size, int count, uint32_t growingRowsPerStrip)
        : file(file), growingRowsPerStrip(growingRowsPerStrip), memory(std::make_unique_for_overwrite<uint8_t[]>(size * size_t(count)))
    {
        for (int i = 0; i < count; i++)
            unused.push_back(memory.get() + size * size_t(i));
        // The thread takes none of the process's signals (past a file size limit its write fails
        // instead of the signal ending the process).
        sigset_t all, previous;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &previous);
        thread = std::thread([this] { run(); });
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    // Drops the blocks not yet written and ends the thread.
    ~BlockWriter()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (const Job& job : jobs)
                unused.push_back(job.bytes);
            jobs.clear();
            stopping = true;
        }
        work.notify_one();
        if (thread.joinable())
            thread.join();
    }
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // A block to fill, once one is free; null after a failed write.
    uint8_t* take()
    {
        std::unique_lock<std::mutex> lock(mutex);
        room.wait(lock, [this] { return failure != 0 || !unused.empty(); });
        if (failure != 0)
            return nullptr;
        uint8_t* block = unused.back();
        unused.pop_back();
        return block;
    }
    // The first bytes of a block taken, to be appended to the strip.
    void send(uint8_t* bytes, uint32_t strip, size_t length)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            jobs.push_back(Job{bytes, strip, length});
        }
        work.notify_one();
    }
    // Waits until every block sent is in the file and ends the thread; false after a failed write.
    bool finish()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        work.notify_one();
        if (thread.joinable())
            thread.join();
        return failure == 0;
    }
    // The errno of the failed write (0 while none failed).
    int error()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return failure;
    }

private:
    struct Job {
        uint8_t* bytes;
        uint32_t strip;
        size_t length;
    };

    void run()
    {
        for (;;) {
            Job job;
            bool dropped = false;
            {
                std::unique_lock<std::mutex> lock(mutex);
                work.wait(lock, [this] { return stopping || !jobs.empty(); });
                if (jobs.empty())
                    return;
                job = jobs.front();
                jobs.pop_front();
                dropped = failure != 0;
            }
            int code = 0;
            if (!dropped) {
                // libtiff keeps room for as many strips as there are samples in a page of unknown
                // height, and takes more only for a page whose height covers them.
                uint16_t samples = 1;
                TIFFGetFieldDefaulted(file, TIFFTAG_SAMPLESPERPIXEL, &samples);
                if (growingRowsPerStrip != 0 && job.strip >= samples)
                    TIFFSetField(file, TIFFTAG_IMAGELENGTH, (job.strip + 1) * growingRowsPerStrip);
                errno = 0;
                if (TIFFWriteRawStrip(file, job.strip, job.bytes, tmsize_t(job.length)) != tmsize_t(job.length))
                    code = errno != 0 ? errno : EIO;
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                unused.push_back(job.bytes);
                if (code != 0 && failure == 0)
                    failure = code;
            }
            room.notify_one();
        }
    }

    tiff* const file;
    const uint32_t growingRowsPerStrip;
    std::unique_ptr<uint8_t[]> memory;
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable room;
    std::deque<Job> jobs;
    std::vector<uint8_t*> unused;
    bool stopping = false;
    int failure = 0;
    std::thread thread;
};

TiffPageWriter::TiffPageWriter() = default;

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
        format.bytesPerLine < rowBytes(format))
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
        // Rows as the file keeps them: the device's bytes go to the file unchanged, block by block.
        if (int64_t(format.bytesPerLine) == rowBytes(format)) {
            rowsPerStrip = perStrip;
            blockRows = std::clamp<int64_t>(blockBytes / format.bytesPerLine, 1, perStrip);
            blocks = std::make_unique<BlockWriter>(file, size_t(blockRows * format.bytesPerLine), blockCount,
                                                   format.lines > 0 ? 0 : uint32_t(perStrip));
            block = blocks->take();
        }
    }
    filled = 0;
    rowInStrip = 0;
    stripIndex = 0;
    blockSize = blocks ? nextBlockSize() : 0;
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
    if (!file || failed || !blocks)
        return nullptr;
    available = blockSize - filled;
    return block + filled;
}

bool TiffPageWriter::Commit(size_t length)
{
    if (failed)
        return false;  // errno tells why since the write failed
    if (!file || !blocks || length > blockSize - filled) {
        errno = EINVAL;
        return !(failed = true);
    }
    filled += length;
    return filled < blockSize || sendBlock();
}

size_t TiffPageWriter::nextBlockSize() const
{
    return size_t(std::min(blockRows, rowsPerStrip - rowInStrip) * format.bytesPerLine);
}

bool TiffPageWriter::writeFailure()
{
    failed = true;
    errno = blocks ? blocks->error() : EIO;
    return false;
}

bool TiffPageWriter::sendBlock()
{
    const size_t line = size_t(format.bytesPerLine);
    int64_t rows = int64_t(filled / line);
    if (format.lines > 0)
        rows = std::min<int64_t>(rows, format.lines - row);  // rows beyond the announced ones are dropped
    // A block is sent full, or last with the page's whole rows: a part of a row is dropped.
    filled = 0;
    if (rows > 0) {
        blocks->send(block, stripIndex, size_t(rows) * line);
        row += rows;
        rowInStrip += rows;
        if (rowInStrip == rowsPerStrip) {
            stripIndex++;
            rowInStrip = 0;
        }
        block = blocks->take();
        if (!block)
            return writeFailure();
    }
    blockSize = nextBlockSize();
    return true;
}

bool TiffPageWriter::Append(const uint8_t* bytes, size_t length)
{
    if (!file || failed)
        return false;
    if (blocks) {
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
    if (blocks) {
        if (!failed && filled > 0)
            sendBlock();
        if (!blocks->finish() && !failed)
            writeFailure();
        blocks.reset();
        block = nullptr;
    }
    if (failed || row == 0 || (format.lines > 0 && row < format.lines)) {
        const int code = errno;
        Discard();
        errno = code;
        return false;
    }
    if (format.lines <= 0)
        TIFFSetField(file, TIFFTAG_IMAGELENGTH, uint32_t(row));
    errno = 0;
    const bool written = TIFFFlush(file) == 1;
    const int code = errno != 0 ? errno : EIO;
    TIFFClose(file);
    file = nullptr;
    if (!written) {
        failed = true;
        ::unlink(path.c_str());
        errno = code;
        return false;
    }
    return true;
}

void TiffPageWriter::Discard()
{
    // Blocks not yet written are dropped before the file is closed.
    blocks.reset();
    block = nullptr;
    if (file) {
        TIFFClose(file);
        file = nullptr;
    }
    if (!path.empty())
        ::unlink(path.c_str());
    path.clear();
}

}  // namespace ImageCaptureImpl
