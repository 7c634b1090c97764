// Conversions between the core's strings and the UTF-8 paths of the system calls, for the sources
// of this folder.
#pragma once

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

}  // namespace PathText
}  // namespace PObj
