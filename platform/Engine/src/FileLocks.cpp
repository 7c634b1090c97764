// Lock and user files held with flock.
#include "FileLocks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace EngineImpl {

// Any file held before is given up first, even if the new one then cannot be had. The lock belongs
// to this opening of the file, so another CHeldFile in the same process is refused like a
// stranger.
bool CHeldFile::TryHold(const PObj::CUnicodeString& file, const std::string& content)
{
    Release();
    const std::string name = Utf8(file);
    int handle = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (handle < 0)
        PObj::ThrowFileException(errno == EACCES || errno == EROFS ? 5 : 2, file);
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        ::close(handle);
        return false;
    }
    // Emptied only once the lock is held; truncating on opening would wipe the text of the current
    // holder.
    if (::ftruncate(handle, 0) == 0 && !content.empty()) {
        ssize_t written = ::pwrite(handle, content.data(), content.size(), 0);
        (void)written;  // the content only names the holder
    }
    fd = handle;
    path = file;
    return true;
}

void CHeldFile::HoldFolder(const PObj::CUnicodeString& file)
{
    Release();
    const std::string name = Utf8(file);
    int handle = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (handle < 0)
        PObj::ThrowFileException(errno == EACCES || errno == EROFS ? 5 : 2, file);
    int result;
    // A signal can interrupt the wait; that is no failure, so the wait starts again.
    do {
        result = ::flock(handle, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Kept aside because close may change errno.
        const int error = errno;
        ::close(handle);
        PObj::ThrowFileException(error == ENOLCK ? 33 : 5, file);
    }
    fd = handle;
    path = file;
}

// Does nothing when no lock is held, even with remove, so the destructor may follow an explicit
// call.
void CHeldFile::Release(bool remove)
{
    if (fd < 0)
        return;
    if (remove)
        ::unlink(Utf8(path).c_str());
    ::flock(fd, LOCK_UN);
    ::close(fd);
    fd = -1;
}

bool CHeldFile::IsHeldByAnyone(const PObj::CUnicodeString& file)
{
    int handle = ::open(Utf8(file).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (handle < 0)
        return false;
    // A shared lock is refused only while someone holds the exclusive one; other errors count as
    // not held.
    const bool held = ::flock(handle, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(handle);  // closing drops a shared lock taken here
    return held;
}

std::string CHeldFile::ReadContent(const PObj::CUnicodeString& file)
{
    int handle = ::open(Utf8(file).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (handle < 0)
        return std::string();
    std::string content;
    char buffer[512];
    ssize_t count;
    // Takes no lock, so a held file can be read too. The size is checked before each append: with
    // full reads the text stops at 4096 bytes.
    while ((count = ::read(handle, buffer, sizeof(buffer))) > 0 && content.size() < 4096)
        content.append(buffer, static_cast<size_t>(count));
    ::close(handle);
    return content;
}

}  // namespace EngineImpl
