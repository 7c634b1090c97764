// Messages written to a file.
#include "PObj/FileMessageHandler.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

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
    const CString utf8 = WideToUtf8(text.Ptr(), text.Length());
    std::string bytes;
    for (int i = 0; i < utf8.Length(); i++) {
        if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r'))
            bytes += '\r';
        bytes += utf8[i];
    }
    bytes += "\r\n";
    const CString path = WideToUtf8(fileName.Ptr(), fileName.Length());
    std::lock_guard<std::mutex> guard(lock);
    // One write per message: messages of several threads never mix.
    const int fd = open(path.Ptr(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), fileName);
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
