// The bytes of a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "Cocoa/NSData.h"
#include "Cocoa/NSString.h"

NSRef<NSData> NSData::dataWithContentsOfFile(const NSString* path)
{
    if (!path)
        return nullptr;
    const int fd = ::open(path->utf8().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    std::vector<uint8_t> bytes;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok)
        bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return ok ? NSMake<NSData>(std::move(bytes)) : nullptr;
}
