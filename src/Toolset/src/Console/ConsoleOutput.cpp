// Formatted output to standard output: terminal, Unicode file or 8-bit text.
#include "Toolset/Console/ConsoleOutput.h"

#include <cstdarg>
#include <mutex>

#include "PObj/LibraryInit.h"
#include "PObj/Object.h"
#include "PObj/PortConsole.h"

namespace Console {

namespace {

constexpr int writePiece = 4096;

// Writes the bytes in pieces; a failure raises the last error, a short write is an internal error.
void writeFile(HANDLE handle, const void* data, int length)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || data == nullptr || length < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const DWORD piece = static_cast<DWORD>(length < writePiece ? length : writePiece);
        DWORD written = 0;
        if (!WriteFile(handle, bytes, piece, &written, nullptr))
            PObj::GenerateCheckLastError();
        if (written != piece) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        bytes += piece;
        length -= static_cast<int>(piece);
    }
}

// Every line feed not already preceded by a carriage return becomes carriage return + line feed.
PObj::CUnicodeString WithCarriageReturns(const PObj::CUnicodeString& text)
{
    PObj::CUnicodeString result;
    const wchar_t* p = text.Ptr();
    int start = 0;
    for (int i = 0; i < text.Length(); i++) {
        if (p[i] == L'\n' && (i == 0 || p[i - 1] != L'\r')) {
            result.concatStr(p + start, i - start);
            result.concatStr(L"\r\n", 2);
            start = i + 1;
        }
    }
    result.concatStr(p + start, text.Length() - start);
    return result;
}

void WriteUtf16(HANDLE handle, const PObj::CUnicodeString& text)
{
    // Each element is one UTF-16 code unit.
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.Length()) * 2);
    for (int i = 0; i < text.Length(); i++) {
        const unsigned unit = static_cast<unsigned>(text[i]) & 0xFFFF;
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    writeFile(handle, bytes.data(), static_cast<int>(bytes.size()));
}

void Write8Bit(HANDLE handle, const PObj::CUnicodeString& text)
{
    PObj::CString bytes = text.CreateString(GetConsoleOutputCP());
    writeFile(handle, bytes.Ptr(), bytes.Length());
}

struct OutputState {
    std::mutex lock;
    HANDLE lastHandle = INVALID_HANDLE_VALUE;
    DWORD fileType = FILE_TYPE_UNKNOWN;
    bool eightBit = false;
};

}  // namespace

void SmartPrintf(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    PObj::CUnicodeString text = PObj::Vsprintf(format, args);
    va_end(args);
    text = WithCarriageReturns(text);

    static OutputState* state = new OutputState;  // kept for the whole process
    std::lock_guard<std::mutex> guard(state->lock);
    HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    // No standard output (closed): raised on every call, not only the first.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        state->lastHandle = INVALID_HANDLE_VALUE;
        PObj::GenerateCheckLastError();
    }
    if (handle != state->lastHandle) {
        state->eightBit = false;
        state->lastHandle = handle;
        state->fileType = GetFileType(handle) & ~static_cast<DWORD>(FILE_TYPE_REMOTE);
        if (state->fileType == FILE_TYPE_DISK) {
            LARGE_INTEGER distance;
            distance.QuadPart = 0;
            LARGE_INTEGER position;
            position.QuadPart = 0;
            if (!SetFilePointerEx(handle, distance, &position, FILE_CURRENT))
                PObj::GenerateCheckLastError();
            if (position.QuadPart == 0) {
                const unsigned char tag[2] = {PObj::UnicodeFileTag & 0xFF, PObj::UnicodeFileTag >> 8};
                writeFile(handle, tag, 2);
            } else {
                state->eightBit = true;
            }
        } else if (state->fileType != FILE_TYPE_CHAR) {
            state->eightBit = true;
        }
    }

    if (state->eightBit) {
        Write8Bit(handle, text);
    } else if (state->fileType == FILE_TYPE_CHAR) {
        DWORD written = 0;
        const DWORD length = static_cast<DWORD>(text.Length());
        if (!WriteConsoleW(handle, text.Ptr(), length, &written, nullptr) || written < length) {
            // Not a terminal after all (or it took only part): 8-bit text from here on.
            state->eightBit = true;
            Write8Bit(handle, written < length ? text.Mid(static_cast<int>(written)) : text);
        }
    } else {
        WriteUtf16(handle, text);
    }
}

}  // namespace Console
