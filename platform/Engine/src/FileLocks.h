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
    // Takes the exclusive lock of a folder (no file is made), waiting as long as another holder
    // has it.
    void HoldFolder(const PObj::CUnicodeString& path);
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

// The engine.xml files of batch folders this process has written so far.
PELM_EXPORT size_t BatchFileWritesCount();

}  // namespace EngineImpl
