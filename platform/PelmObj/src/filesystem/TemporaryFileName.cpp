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
#include "PathText.h"
#include "PObj/TempFile.h"

namespace PObj {

namespace {

using PathText::FailOn;
using PathText::Utf8;
using PathText::Wide;

// Creates a new empty file exclusively (never through an existing name or link) and answers its path.
std::string createUnique(const CUnicodeString& folder, const CUnicodeString& prefix, const CUnicodeString& extension)
{
    std::string parent = Utf8(folder);
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    std::string suffix;
    if (!extension.IsEmpty())
        suffix.append(".").append(Utf8(extension));
    std::random_device device;
    std::mt19937_64 generator((static_cast<uint64_t>(device()) << 32) ^ device() ^ static_cast<uint64_t>(getpid()));
    for (int attempt = 0; attempt < 1000; attempt++) {
        char unique[24];
        snprintf(unique, sizeof(unique), "%08llx", static_cast<unsigned long long>(generator() & 0xFFFFFFFFull));
        const std::string path = parent + "/" + Utf8(prefix) + unique + suffix;
        const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        if (errno != EEXIST)
            FailOn(path, errno);
    }
    FailOn(parent + "/" + Utf8(prefix), EEXIST);
}

}  // namespace

CTemporaryFileName::CTemporaryFileName(const CUnicodeString& prefix)
    : name(Wide(createUnique(TempFile::GetTemporaryDir(), prefix, CUnicodeString())))
{
}

CTemporaryFileName::CTemporaryFileName(const CUnicodeString& folder, const CUnicodeString& prefix,
                                       const CUnicodeString& extension)
    : name(Wide(createUnique(folder, prefix, extension)))
{
}

CTemporaryFileName::~CTemporaryFileName()
{
    Delete();
}

void CTemporaryFileName::Delete()
{
    if (!name.IsEmpty())
        unlink(Utf8(name).c_str());
}

}  // namespace PObj
