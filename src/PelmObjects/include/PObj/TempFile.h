// Temporary folders of the core and the virtual root folder of memory objects.
//
// Every folder made here is private to the user (mode 0700). Deleting removes symbolic links
// themselves and never follows them.
#pragma once

#include "PObj/Core.h"

namespace PObj {
namespace TempFile {

// The process's temporary folder: a private per-user folder under $TMPDIR (or /tmp), made on first
// use. The path has no trailing separator.
POBJ_API CUnicodeString GetTemporaryDir();
// Makes the folder the process's temporary folder (a worker takes the one its application gives
// it). A trailing separator is dropped; an empty path is an internal error and changes nothing.
POBJ_API void SetTemporaryDir(const CUnicodeString& folder);
// Makes a new private folder in the given folder, named by the prefix followed by a unique part,
// and returns its full path. A folder that does not exist (or cannot take the new one) is a check
// error.
POBJ_API CUnicodeString NewDirInDir(const CUnicodeString& folder, const CUnicodeString& prefix);
// Deletes a folder with everything in it; a folder that no longer exists is no error.
POBJ_API void DeleteDir(const CUnicodeString& folder);

}  // namespace TempFile

namespace FileSystem {

// The root of the folders of memory objects: a private folder of this process under
// $XDG_RUNTIME_DIR (or under the temporary folder where that is missing), made on first use and
// removed with everything in it when the process ends.
POBJ_API CUnicodeString GetVirtualRootDir();
// Whether the path is the virtual root or lies below it (existing or not).
POBJ_API bool IsVirtualObject(const CUnicodeString& path);

}  // namespace FileSystem
}  // namespace PObj
