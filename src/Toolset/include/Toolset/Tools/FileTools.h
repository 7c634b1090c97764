// File-name services: shortening a path for display and the shared files folder.
#pragma once

#include "PObj/FileSystem.h"

struct CGContext;

namespace File {

// The path shortened to at most maximum characters by replacing leading folders with "...":
// "C:\aaa\bbb\ccc\file.txt" with 20 gives "C:\...\ccc\file.txt". When even the name does not fit,
// the name (keepName) or an empty text.
PObj::CUnicodeString AbbreviateName(const PObj::CUnicodeString& path, int maximum, bool keepName);
// Measuring against a window or a graphics context is not provided here: both report an internal
// error. The window form answers an empty text; the context form the path for a width of 0 or more,
// else the name (empty without keepName).
PObj::CUnicodeString AbbreviateName(const PObj::CUnicodeString& path, HWND window, bool keepName);
PObj::CUnicodeString AbbreviateName(const PObj::CUnicodeString& path, int width, CGContext* context, bool keepName);

// File compression is not provided: internal error, false.
bool GetFileCompression(HANDLE file);
bool SetFileCompression(HANDLE file, bool compress);

// The folder named for the key in the section "Folders" of "SharedFiles.ini" in the resources folder
// (relative to the resources folder or absolute); the resources folder when there is none.
PObj::CUnicodeString GetSharedFilesFolder(const PObj::CUnicodeString& key);
bool HasSharedFilesFolder(const PObj::CUnicodeString& key);

}  // namespace File
