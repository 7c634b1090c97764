// Initialising and cleaning up the object library for a program, the application title, the
// process's platform word size, printf-style formatting and the mark of Unicode text files.
#pragma once

#include <cstdarg>

#include "PObj/Strings.h"

namespace PObj {

// Sets the registry sections of the settings store that relative settings are kept below (user
// and machine). A path may use '/' or '\' between its parts. False, and nothing changes, when a
// path is empty.
POBJ_API bool Initialize(const CUnicodeString& userRegistryPath, const CUnicodeString& machineRegistryPath);
// Undoes Initialize: the settings store returns to its default sections.
POBJ_API void Clean();

// The title the object library shows its messages under (empty at start).
POBJ_API void SetAppTitle(const CUnicodeString& title);
POBJ_API CUnicodeString GetAppTitle();

// Whether the process runs as a 64-bit program.
POBJ_API bool IsWindows64();

// The mark at the start of a Unicode text file, written as one UTF-16 little-endian code unit
// (the bytes FF FE); the swapped form marks big-endian text (FE FF).
constexpr wchar_t UnicodeFileTag = 0xFEFF;
constexpr wchar_t UnicodeFileTagSwapped = 0xFFFE;
// The mark at the start of a UTF-8 text file: the three bytes EF BB BF.
constexpr unsigned char Utf8FileTag[3] = {0xEF, 0xBB, 0xBF};

}  // namespace PObj
