// Messages written to a file.
#include "PObj/FileMessageHandler.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "PObj/Archive.h"
#include "PObj/PortLayer.h"

namespace PObj {

CFileMessageHandler::CFileMessageHandler(const CUnicodeString& fileName) : fileName(fileName) {}

CFileMessageHandler::~CFileMessageHandler() {}

int CFileMessageHandler::ShowMessage(HWND, const CUnicodeString& text, const CUnicodeString&, UINT style)
{
    append(text);
    return GetDefaultReturnValue(style);
}

void CFileMessageHandler::ShowWarning(CException* exception)
{
    if (exception != nullptr)
        append(exception->MessageText());
}

void CFileMessageHandler::append(const CUnicodeString& text)
{
    // Every line feed becomes CR LF, and CR LF ends the message.
    std::u32string units;
    for (int i = 0; i < text.Length(); i++) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r'))
            units += U'\r';
        units += static_cast<char32_t>(text[i]);
    }
    units += U"\r\n";
    const CString path = WideToUtf8(fileName.Ptr(), fileName.Length());
    std::lock_guard<std::mutex> guard(lock);
    // One write per message: messages of several threads never mix.
    const int fd = open(path.Ptr(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), fileName);
    // A new (empty) file, or one that begins with the mark, holds UTF-16 little-endian text behind
    // the mark FF FE; text goes on in UTF-8 in a file that already holds text without it.
    unsigned char head[2] = {0, 0};
    const ssize_t headLength = pread(fd, head, 2, 0);
    const bool wide = headLength == 0 || (headLength == 2 && head[0] == Utf16LEFileTag[0] && head[1] == Utf16LEFileTag[1]);
    std::string bytes;
    if (headLength == 0)
        bytes.append(reinterpret_cast<const char*>(Utf16LEFileTag), 2);
    if (wide) {
        for (char32_t unit : units) {
            auto put = [&bytes](unsigned value) {
                bytes += static_cast<char>(value & 0xFF);
                bytes += static_cast<char>(value >> 8);
            };
            put(static_cast<unsigned>(unit) & 0xFFFF);  // the text holds UTF-16 code units
        }
    } else {
        std::wstring wideText(units.begin(), units.end());
        const CString utf8 = WideToUtf8(wideText.data(), static_cast<int>(wideText.size()));
        bytes.append(utf8.Ptr(), static_cast<size_t>(utf8.Length()));
    }
    ssize_t written = 0;
    do {
        written = write(fd, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    const int error = errno;
    close(fd);
    if (written != static_cast<ssize_t>(bytes.size()))
        ThrowFileException(static_cast<int>(ErrnoToWin32(written < 0 ? error : ENOSPC)), fileName);
}

}  // namespace PObj
