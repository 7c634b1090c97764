// Frames on the wire: a 32-bit little-endian length and that many bytes. Values inside a frame:
// u8, u32 and i64 little-endian; a text as its UTF-8 byte count (u32) and the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PObj/Strings.h"

namespace PelmNetWire {

constexpr char HelloMagic[8] = {'P', 'E', 'L', 'M', 'N', 'E', 'T', '1'};
constexpr uint32_t MaxHelloSize = 256;
constexpr uint8_t FrameCall = 1;
constexpr uint8_t FrameAnswer = 0;
constexpr uint8_t FrameError = 1;
constexpr uint8_t HelloAccepted = 'K';

class CWriter {
public:
    void U8(uint8_t value) { bytes.push_back(static_cast<char>(value)); }
    void U32(uint32_t value)
    {
        for (int i = 0; i < 4; i++)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    void I64(long long value)
    {
        uint64_t bits = static_cast<uint64_t>(value);
        for (int i = 0; i < 8; i++)
            bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
    void Text(const PObj::CUnicodeString& text);
    void Raw(const void* data, size_t count) { bytes.append(static_cast<const char*>(data), count); }
    // The frame: length prefix and bytes.
    std::string Frame() const;

    std::string bytes;
};

// Reads from a frame's bytes; every read answers false when the bytes run out.
class CReader {
public:
    CReader(const unsigned char* data, size_t size) : data(data), size(size), position(0) {}
    bool U8(uint8_t& value);
    bool U32(uint32_t& value);
    bool I64(long long& value);
    bool Text(PObj::CUnicodeString& text);
    size_t Left() const { return size - position; }
    const unsigned char* Current() const { return data + position; }

private:
    const unsigned char* data;
    size_t size;
    size_t position;
};

// Blocking socket input and output; false when the connection ended or failed.
bool SendAll(int fd, const void* data, size_t count);
bool ReceiveAll(int fd, void* data, size_t count);
// A frame no longer than the limit; tooLarge tells a refused length from a broken connection.
bool ReceiveFrame(int fd, uint32_t limit, std::string& body, bool& tooLarge);

// Frames of one connection read through a buffer: one receive takes whatever has arrived, the
// length and the bytes of a frame together, often several frames. Only one reader per socket.
class CFrameReader {
public:
    explicit CFrameReader(int fd) : fd(fd) {}
    // As ReceiveFrame; endedBetweenFrames is set when the peer closed before a frame began.
    bool Next(uint32_t limit, std::string& body, bool& tooLarge, bool& endedBetweenFrames);

private:
    // Receives until at least count bytes wait in the buffer; false when the connection ends or
    // fails first.
    bool fill(size_t count);

    int fd;
    std::vector<char> storage;
    size_t start = 0;   // the first byte not yet taken
    size_t filled = 0;  // the end of the received bytes
    bool closed = false;  // the peer closed the connection in order
};

}  // namespace PelmNetWire
