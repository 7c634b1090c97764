// Temporary files that live as long as their name object.
#include "PObj/TemporaryFileName.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "PObj/Object.h"
#include "PObj/TempFile.h"

namespace PObj {

namespace {

std::string utf8(const CUnicodeString& text)
{
    CString bytes = text.CreateString(CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

CUnicodeString wide(const std::string& text)
{
    return CUnicodeString(text.data(), static_cast<int>(text.size()), CP_UTF8);
}

[[noreturn]] void failOn(const std::string& path, int err)
{
    GenerateCheck(ERR_FILE_SYSTEM, wide(path), wide(std::strerror(err)));
}

// Creates a new empty file exclusively (never through an existing name or link) and answers its path.
std::string createUnique(const CUnicodeString& folder, const CUnicodeString& prefix, const CUnicodeString& extension)
{
    std::string parent = utf8(folder);
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    const std::string suffix = extension.IsEmpty() ? std::string() : "." + utf8(extension);
    std::random_device device;
    std::mt19937_64 generator((static_cast<uint64_t>(device()) << 32) ^ device() ^ static_cast<uint64_t>(getpid()));
    for (int attempt = 0; attempt < 1000; attempt++) {
        char unique[24];
        snprintf(unique, sizeof(unique), "%08llx", static_cast<unsigned long long>(generator() & 0xFFFFFFFFull));
        const std::string path = parent + "/" + utf8(prefix) + unique + suffix;
        const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        if (errno != EEXIST)
            failOn(path, errno);
    }
    failOn(parent + "/" + utf8(prefix), EEXIST);
}

}  // namespace

CTemporaryFileName::CTemporaryFileName(const CUnicodeString& prefix)
    : name(wide(createUnique(TempFile::GetTemporaryDir(), prefix, CUnicodeString())))
{
}

CTemporaryFileName::CTemporaryFileName(const CUnicodeString& folder, const CUnicodeString& prefix,
                                       const CUnicodeString& extension)
    : name(wide(createUnique(folder, prefix, extension)))
{
}

CTemporaryFileName::~CTemporaryFileName()
{
    Delete();
}

void CTemporaryFileName::Delete()
{
    if (!name.IsEmpty())
        unlink(utf8(name).c_str());
}

}  // namespace PObj
