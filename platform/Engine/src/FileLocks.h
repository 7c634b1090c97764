// Lock and user files of batch folders: files held with flock, so that only a living holder
// counts; files left by a crash or copied with a folder count for nothing.
#pragma once

#include <string>

#include "EngineInternal.h"

namespace EngineImpl {

class CHeldFile {
public:
    CHeldFile() = default;
    ~CHeldFile() { Release(); }
    CHeldFile(const CHeldFile&) = delete;
    CHeldFile& operator=(const CHeldFile&) = delete;

    // Opens or makes the file (mode 0600) and takes its exclusive lock without waiting; on success
    // the file's content becomes the text. False when another holder has it.
    bool TryHold(const PObj::CUnicodeString& path, const std::string& content);
    // Unlocks; with remove the file goes first (while still held, so no other holder loses it).
    void Release(bool remove = false);
    bool IsHeld() const { return fd >= 0; }

    // Whether a living holder has the file (this process's holders included); a missing file is
    // held by nobody.
    static bool IsHeldByAnyone(const PObj::CUnicodeString& path);
    // The file's content, or "" when it cannot be read.
    static std::string ReadContent(const PObj::CUnicodeString& path);

private:
    int fd = -1;
    PObj::CUnicodeString path;
};

}  // namespace EngineImpl
