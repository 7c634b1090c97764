// Conversions between the core's strings and the UTF-8 paths of the system calls, for the sources
// of this folder.
#pragma once

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "PObj/Object.h"
#include "PObj/Strings.h"

namespace PObj {
namespace PathText {

inline std::string Utf8(const CUnicodeString& text)
{
    CString bytes = text.CreateString(CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

inline CUnicodeString Wide(const std::string& text)
{
    return CUnicodeString(text.data(), static_cast<int>(text.size()), CP_UTF8);
}

// The file-system check error for the path and the system's error number.
[[noreturn]] inline void FailOn(const std::string& path, int err)
{
    GenerateCheck(ERR_FILE_SYSTEM, Wide(path), Wide(std::strerror(err)));
}

// The mode a new file of the path is made with (less the umask): private (0600) in a folder that is
// the user's alone (no permission for the group or others), as everything the program keeps there;
// 0666 elsewhere, for the umask to decide.
inline unsigned NewFileMode(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const std::string folder = slash == nullptr ? std::string(".") : slash == path ? std::string("/") : std::string(path, slash);
    struct stat info;
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & 077) == 0 ? 0600 : 0666;
}

}  // namespace PathText
}  // namespace PObj
