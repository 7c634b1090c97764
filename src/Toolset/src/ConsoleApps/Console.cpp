// Console output: the standard output stream, its encoding and line breaks.
#include "Toolset/ConsoleApps/Console.h"

#include <cstdarg>
#include <string>

#include "PObj/LibraryInit.h"
#include "PObj/Object.h"
#include "Toolset/Text/TextTools.h"

using PObj::CUnicodeString;

CConsole TheConsole;

namespace {

constexpr int writePiece = 4096;
constexpr unsigned utf16LittleEndian = 1200;
constexpr unsigned utf16BigEndian = 1201;

// The last port-layer error as the object library raises it (code 8 as the memory exception).
[[noreturn]] void raiseLastError()
{
    PObj::GenerateCheckLastError();
}

std::string Utf16LittleEndianBytes(const CUnicodeString& text)
{
    // Each element holds one UTF-16 code unit.
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.Length()) * 2);
    for (int i = 0; i < text.Length(); i++) {
        const unsigned unit = static_cast<unsigned>(text[i]) & 0xFFFF;
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

}  // namespace

// --- the stream ---------------------------------------------------------------------------------

CConsole::CWriteStream::CWriteStream() : handle(INVALID_HANDLE_VALUE), fileType(FILE_TYPE_UNKNOWN), codePage(0)
{
    handle = GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        raiseLastError();
    fileType = GetFileType(handle) & ~static_cast<DWORD>(FILE_TYPE_REMOTE);
    codePage = GetConsoleOutputCP();
    if (fileType == FILE_TYPE_DISK) {
        LARGE_INTEGER distance;
        distance.QuadPart = 0;
        LARGE_INTEGER position;
        position.QuadPart = 0;
        if (!SetFilePointerEx(handle, distance, &position, FILE_CURRENT))
            raiseLastError();
        if (position.QuadPart == 0) {
            codePage = utf16LittleEndian;
            const unsigned char mark[2] = {0xFF, 0xFE};
            writeBytes(mark, 2);
        }
    }
}

void CConsole::CWriteStream::Write(const CUnicodeString& text)
{
    CUnicodeString rest = text;
    if (fileType == FILE_TYPE_CHAR) {
        const CUnicodeString shown = preprocessNewlines(text, true);
        DWORD written = 0;
        const DWORD length = static_cast<DWORD>(shown.Length());
        if (WriteConsoleW(handle, shown.Ptr(), length, &written, nullptr) && written >= length)
            return;
        // Not a terminal after all, or it took only a part: the rest goes out as to a file.
        rest = written < length ? shown.Mid(static_cast<int>(written)) : shown;
    }
    const CUnicodeString normalised = preprocessNewlines(rest, false);
    if (codePage == utf16LittleEndian) {
        const std::string bytes = Utf16LittleEndianBytes(normalised);
        writeBytes(bytes.data(), static_cast<int>(bytes.size()));
    } else if (codePage == utf16BigEndian) {
        POBJ_INTERNAL_ERROR();
    } else {
        const PObj::CString bytes = normalised.CreateString(codePage);
        writeBytes(bytes.Ptr(), bytes.Length());
    }
}

void CConsole::CWriteStream::writeBytes(const void* data, int length)
{
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const DWORD piece = static_cast<DWORD>(length < writePiece ? length : writePiece);
        DWORD written = 0;
        if (!WriteFile(handle, bytes, piece, &written, nullptr))
            raiseLastError();
        if (written != piece)
            POBJ_INTERNAL_ERROR();
        bytes += piece;
        length -= static_cast<int>(piece);
    }
}

// --- the console ----------------------------------------------------------------------------------

CConsole::~CConsole()
{
    delete stream;
    stream = nullptr;
}

void CConsole::Write(const CUnicodeString& text)
{
    if (text.IsEmpty())
        return;
    PObj::CCriticalSectionLock lock(section);
    if (!stream)
        stream = new CWriteStream;
    stream->Write(text);
}

void CConsole::WriteLine(const CUnicodeString& text)
{
    PObj::CCriticalSectionLock lock(section);
    Write(text);
    Write(L"\r\n");
}

void CConsole::Printf(const wchar_t* format, ...)
{
    if (!format) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    va_list args;
    va_start(args, format);
    const CUnicodeString text = PObj::Vsprintf(format, args);
    va_end(args);
    Write(text);
}

void CConsole::PrintfLine(const wchar_t* format, ...)
{
    if (!format) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    va_list args;
    va_start(args, format);
    const CUnicodeString text = PObj::Vsprintf(format, args);
    va_end(args);
    WriteLine(text);
}

CUnicodeString CConsole::preprocessNewlines(const CUnicodeString& text, bool consoleMode)
{
    CUnicodeString result;
    const wchar_t* p = text.Ptr();
    int copied = 0;
    int position = 0;
    int breakStart = 0;
    while ((position = TextTools::FindNextLine(p, position, breakStart)) >= 0) {
        const int breakLength = position - breakStart;
        const bool crLf = breakLength == 2;
        const bool loneCr = breakLength == 1 && p[breakStart] == L'\r';
        if (crLf || (consoleMode && loneCr))
            continue;
        result.concatStr(p + copied, breakStart - copied);
        result.concatStr(L"\r\n", 2);
        copied = position;
    }
    if (copied == 0)
        return text;
    result.concatStr(p + copied, text.Length() - copied);
    return result;
}
