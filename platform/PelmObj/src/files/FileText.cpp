// Whole-file operations of disk files: the status of a name, opening with the parameters of the
// Win32 call, and reading and writing a file's whole text, as wide text or as bytes.
//
// Wide text is written as UTF-16 little-endian behind the mark FF FE. A file written as UTF-8 text
// (code page 65001) begins with the mark EF BB BF. Reading wide text takes either mark; a file without
// one is read as bytes in the code page given. Line arrays are joined by CR LF, with nothing behind
// the last line; reading splits at LF and drops a CR before it.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "../filesystem/PathText.h"
#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/MemoryFile.h"
#include "PObj/PortFileFind.h"
#include "PObj/PortLayer.h"
#include "PObj/Strings.h"

namespace PObj {

namespace {

const unsigned char utf16Mark[] = {0xFF, 0xFE};
const unsigned char utf8Mark[] = {0xEF, 0xBB, 0xBF};

std::string pathOf(const CUnicodeString& fileName)
{
    const CString bytes = WideToUtf8(fileName.Ptr(), fileName.Length());
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

[[noreturn]] void failOn(const CUnicodeString& fileName, int error)
{
    ThrowFileException(static_cast<int>(ErrnoToWin32(error)), fileName);
}

std::string readBytes(const CUnicodeString& fileName)
{
    const int fd = open(pathOf(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        failOn(fileName, errno);
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            close(fd);
            failOn(fileName, error);
        }
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    return bytes;
}

// Replaces the file's content (a missing file is made as PathText::NewFileMode says).
void writeBytes(const CUnicodeString& fileName, const std::string& bytes)
{
    const std::string path = pathOf(fileName);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, PathText::NewFileMode(path.c_str()));
    if (fd < 0)
        failOn(fileName, errno);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            close(fd);
            failOn(fileName, error);
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0)
        failOn(fileName, errno);
}

bool exists(const CUnicodeString& fileName)
{
    struct stat info;
    return stat(pathOf(fileName).c_str(), &info) == 0;
}

bool beginsWith(const std::string& bytes, const unsigned char* mark, size_t size)
{
    return bytes.size() >= size && memcmp(bytes.data(), mark, size) == 0;
}

CUnicodeString decodeText(const std::string& bytes, unsigned codePage)
{
    if (beginsWith(bytes, utf16Mark, sizeof(utf16Mark)))
        return CUnicodeString(bytes.data() + 2, static_cast<int>(bytes.size() - 2), CP_UTF16LE);
    if (beginsWith(bytes, utf8Mark, sizeof(utf8Mark)))
        return CUnicodeString(bytes.data() + 3, static_cast<int>(bytes.size() - 3), CP_UTF8);
    return CUnicodeString(bytes.data(), static_cast<int>(bytes.size()), codePage);
}

std::string encodeWide(const CUnicodeString& text)
{
    std::string bytes(reinterpret_cast<const char*>(utf16Mark), sizeof(utf16Mark));
    const CString body = text.CreateString(CP_UTF16LE);
    bytes.append(body.Ptr(), static_cast<size_t>(body.Length()));
    return bytes;
}

// The lines of a text: split at LF, a CR before it dropped; a text ended by a line end has a last,
// empty line.
template <typename TString, typename TChar>
void splitLines(const TChar* text, int length, CArray<TString>& lines)
{
    lines.DeleteAll();
    int start = 0;
    for (int i = 0; i <= length; i++) {
        if (i < length && text[i] != '\n')
            continue;
        int end = i;
        if (i < length && end > start && text[end - 1] == '\r')
            end--;
        lines.Add(TString(text + start, end - start));
        start = i + 1;
    }
}

}  // namespace

bool CFile::Create(const CUnicodeString& fileName, DWORD desiredAccess, DWORD share, void* security, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE templateFile, int64_t reserved)
{
    (void)security;
    (void)flagsAndAttributes;
    (void)templateFile;
    (void)reserved;
    const bool reads = (desiredAccess & 0x80000000u) != 0;
    const bool writes = (desiredAccess & 0x40000000u) != 0;
    unsigned flags = writes ? (reads ? modeReadWrite : modeWrite) : modeRead;
    switch (disposition) {
    case 1:  // a new file: one that exists is an error
        if (exists(fileName)) {
            SetLastError(80);  // ERROR_FILE_EXISTS
            return false;
        }
        flags |= modeCreate;
        break;
    case 2:  // always a new, empty file
        flags |= modeCreate;
        break;
    case 3:  // an existing file
        break;
    case 4:  // an existing file, or a new one
        flags |= modeCreate | modeNoTruncate;
        break;
    case 5:  // an existing file, emptied
        if (!exists(fileName)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
        flags |= modeCreate;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    unsigned shareFlags = shareExclusive;
    if ((share & 3u) == 3u)
        shareFlags = shareDenyNone;
    else if ((share & 1u) != 0)
        shareFlags = shareDenyWrite;
    else if ((share & 2u) != 0)
        shareFlags = shareDenyRead;
    return Open(fileName, flags, shareFlags);
}

bool CFile::GetStatus(const CUnicodeString& fileName, CFileStatus& status)
{
    struct stat info;
    if (stat(pathOf(fileName).c_str(), &info) != 0) {
        SetLastError(ErrnoToWin32(errno));
        return false;
    }
    auto ticks = [](const struct timespec& time) {
        return static_cast<int64_t>(time.tv_sec) * 10000000 + time.tv_nsec / 100 + INT64_C(116444736000000000);
    };
    status.m_ctime = ticks(info.st_ctim);
    status.m_mtime = ticks(info.st_mtim);
    status.m_atime = ticks(info.st_atim);
    status.m_size = S_ISDIR(info.st_mode) ? 0 : static_cast<int64_t>(info.st_size);
    const DWORD attributes = ::GetFileAttributesW(fileName.Ptr());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    status.m_attribute = attributes;
    // The full name without a trailing separator (the root keeps its one); the name is its last part.
    CUnicodeString full = fileName;
    while (full.Length() > 1 && full[full.Length() - 1] == L'/')
        full = full.Left(full.Length() - 1);
    status.m_szFullName = full;
    const int slash = full.ReverseFind(L'/');
    status.m_szFileName = slash < 0 ? full : full.Mid(slash + 1);
    return true;
}

void CFile::ReadText(const CUnicodeString& fileName, CUnicodeString& text, unsigned codePage)
{
    text = decodeText(readBytes(fileName), codePage);
}

void CFile::ReadText(const CUnicodeString& fileName, CArray<CUnicodeString>& lines, unsigned codePage)
{
    const CUnicodeString text = decodeText(readBytes(fileName), codePage);
    splitLines(text.Ptr(), text.Length(), lines);
}

void CFile::WriteText(const CUnicodeString& fileName, const CUnicodeString& text)
{
    writeBytes(fileName, encodeWide(text));
}

void CFile::WriteText(const CUnicodeString& fileName, const CArray<CUnicodeString>& lines)
{
    CUnicodeString text;
    for (int i = 0; i < lines.Size(); i++) {
        if (i > 0)
            text += L"\r\n";
        text += lines[i];
    }
    WriteText(fileName, text);
}

void CFile::ReadANSIText(const CUnicodeString& fileName, CString& text)
{
    const std::string bytes = readBytes(fileName);
    text = CString(bytes.data(), static_cast<int>(bytes.size()));
}

void CFile::ReadANSIText(const CUnicodeString& fileName, CArray<CString>& lines)
{
    const std::string bytes = readBytes(fileName);
    splitLines(bytes.data(), static_cast<int>(bytes.size()), lines);
}

void CFile::WriteANSIText(const CUnicodeString& fileName, const CString& text)
{
    writeBytes(fileName, std::string(text.Ptr(), static_cast<size_t>(text.Length())));
}

void CFile::WriteANSIText(const CUnicodeString& fileName, const CArray<CString>& lines)
{
    std::string bytes;
    for (int i = 0; i < lines.Size(); i++) {
        if (i > 0)
            bytes += "\r\n";
        bytes.append(lines[i].Ptr(), static_cast<size_t>(lines[i].Length()));
    }
    writeBytes(fileName, bytes);
}

void CFile::WriteANSIText(const CUnicodeString& fileName, const CUnicodeString& text, unsigned codePage)
{
    std::string bytes;
    if (codePage == CP_UTF8)
        bytes.assign(reinterpret_cast<const char*>(utf8Mark), sizeof(utf8Mark));
    const CString body = text.CreateString(codePage);
    bytes.append(body.Ptr(), static_cast<size_t>(body.Length()));
    writeBytes(fileName, bytes);
}

bool CFile::IsUnicode(const CUnicodeString& fileName)
{
    const std::string bytes = readBytes(fileName);
    return beginsWith(bytes, utf16Mark, sizeof(utf16Mark)) || beginsWith(bytes, utf8Mark, sizeof(utf8Mark));
}

}  // namespace PObj
