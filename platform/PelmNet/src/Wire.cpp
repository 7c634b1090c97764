/*
 * Turns values into bytes and back and moves length-prefixed frames over stream sockets. A frame
 * is a four-byte little-endian length followed by that many bytes of body. CWriter collects a body
 * and wraps it for SendAll, and CReader takes a received body apart with a bounds check before
 * each read. ReceiveFrame reads exactly one frame, while CFrameReader buffers ahead and so must
 * stay the sole reader of its socket.
 */
#include "Wire.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/types.h>

#include "PObj/CodePages.h"

namespace PelmNetWire {

void CWriter::Text(const PObj::CUnicodeString& text)
{
    PObj::CString utf8 = text.CreateString(PObj::CP_UTF8);
    // The count is in UTF-8 bytes, not characters: "é" is sent with a count of 2.
    U32(static_cast<uint32_t>(utf8.Length()));
    Raw(utf8.Ptr(), static_cast<size_t>(utf8.Length()));
}

std::string CWriter::Frame() const
{
    CWriter frame;
    // The length covers the body alone, so a body of 1 byte makes a frame of 5.
    frame.U32(static_cast<uint32_t>(bytes.size()));
    frame.bytes += bytes;
    return frame.bytes;
}

bool CReader::U8(uint8_t& value)
{
    if (Left() < 1)
        return false;
    value = data[position++];
    return true;
}

bool CReader::U32(uint32_t& value)
{
    if (Left() < 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; i++)
        value |= static_cast<uint32_t>(data[position + i]) << (8 * i);
    position += 4;
    return true;
}

bool CReader::I64(long long& value)
{
    if (Left() < 8)
        return false;
    // Gathered unsigned, because the top byte reaches the sign bit. Eight bytes of 0xFF come out
    // as -1.
    uint64_t bits = 0;
    for (int i = 0; i < 8; i++)
        bits |= static_cast<uint64_t>(data[position + i]) << (8 * i);
    position += 8;
    value = static_cast<long long>(bits);
    return true;
}

bool CReader::Text(PObj::CUnicodeString& text)
{
    uint32_t count = 0;
    // The count comes from the peer, so it is held against the bytes left before it is used. On
    // this failure the position already stands behind the count, so the reader should be given up.
    if (!U32(count) || count > Left())
        return false;
    text = PObj::CUnicodeString(reinterpret_cast<const char*>(data + position), static_cast<int>(count),
                                PObj::CP_UTF8);
    position += count;
    return true;
}

bool SendAll(int fd, const void* data, size_t count)
{
    const char* bytes = static_cast<const char*>(data);
    while (count > 0) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that could
        // end the process. One send may take only part of the data, hence the loop.
        ssize_t sent = send(fd, bytes, count, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        count -= static_cast<size_t>(sent);
    }
    return true;
}

bool ReceiveAll(int fd, void* data, size_t count)
{
    char* bytes = static_cast<char*>(data);
    while (count > 0) {
        ssize_t got = recv(fd, bytes, count, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // A close by the peer before count bytes have arrived is a failure too, and data may then
        // be partly filled.
        if (got <= 0)
            return false;
        bytes += got;
        count -= static_cast<size_t>(got);
    }
    return true;
}

bool ReceiveFrame(int fd, uint32_t limit, std::string& body, bool& tooLarge)
{
    tooLarge = false;
    unsigned char header[4];
    if (!ReceiveAll(fd, header, 4))
        return false;
    uint32_t length = static_cast<uint32_t>(header[0]) | (static_cast<uint32_t>(header[1]) << 8) |
                      (static_cast<uint32_t>(header[2]) << 16) | (static_cast<uint32_t>(header[3]) << 24);
    if (length > limit) {
        tooLarge = true;
        return false;
    }
    body.assign(length, '\0');
    return length == 0 || ReceiveAll(fd, body.data(), length);
}

// Makes at least count unread bytes available from start on; the unread ones lie between start and
// filled. With start 100 and filled 130, the 30 bytes left move to the front before more are read.
bool CFrameReader::fill(size_t count)
{
    if (filled - start >= count)
        return true;
    if (start > 0) {
        std::memmove(storage.data(), storage.data() + start, filled - start);
        filled -= start;
        start = 0;
    }
    // Room for the whole frame and for what may follow it; the storage only grows.
    if (storage.size() < std::max<size_t>(count, 16384))
        storage.resize(std::max<size_t>(count, 16384));
    while (filled < count) {
        ssize_t got;
        do {
            // Asks for all the free room, so one call may bring several small frames, which later
            // calls to Next take without touching the socket.
            got = recv(fd, storage.data() + filled, storage.size() - filled, 0);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            closed = got == 0;
            return false;
        }
        filled += static_cast<size_t>(got);
    }
    return true;
}

bool CFrameReader::Next(uint32_t limit, std::string& body, bool& tooLarge, bool& endedBetweenFrames)
{
    tooLarge = false;
    endedBetweenFrames = false;
    if (!fill(4)) {
        // A clean end needs an orderly close with nothing unread. If 2 of the 4 header bytes had
        // arrived, the peer broke off inside a frame.
        endedBetweenFrames = closed && filled == start;
        return false;
    }
    const unsigned char* header = reinterpret_cast<const unsigned char*>(storage.data() + start);
    uint32_t length = static_cast<uint32_t>(header[0]) | (static_cast<uint32_t>(header[1]) << 8) |
                      (static_cast<uint32_t>(header[2]) << 16) | (static_cast<uint32_t>(header[3]) << 24);
    if (length > limit) {
        tooLarge = true;
        return false;
    }
    // This may move or reallocate the storage, after which the header pointer is no longer valid;
    // the length was copied out before.
    if (!fill(4 + static_cast<size_t>(length)))
        return false;
    body.assign(storage.data() + start + 4, length);
    start += 4 + static_cast<size_t>(length);
    // Only an empty buffer may be reset or given up, otherwise the start of the next frame would
    // be lost.
    if (start == filled) {
        start = filled = 0;
        // The room a large frame took is given back once it has been read.
        if (storage.size() > (1u << 20))
            std::vector<char>().swap(storage);
    }
    return true;
}

}  // namespace PelmNetWire
