// Temporary files and folders of the core, the virtual root folder of memory objects and the
// current folder.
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
// Deletes a folder with everything in it (and drops it and what the record holds below it from the
// record); a folder that no longer exists is no error.
POBJ_API void DeleteDir(const CUnicodeString& folder);
// A new private folder in the temporary folder.
POBJ_API CUnicodeString NewDir(const CUnicodeString& prefix);

// The temporary files and folders made here are recorded until they are deleted or made permanent;
// the record lives in the process allocator, whatever memory manager is current.
// A new empty file "<prefix><unique part>.<extension>" (no point when the extension is empty) in the
// temporary folder or in the given one; a folder that does not exist is the check error
// ERR_FILE_SYSTEM.
POBJ_API CUnicodeString New(const CUnicodeString& prefix, const CUnicodeString& extension);
POBJ_API CUnicodeString NewInDir(const CUnicodeString& folder, const CUnicodeString& prefix,
                                 const CUnicodeString& extension);
// Removes a temporary file and its record; a file already gone is no error.
POBJ_API void Delete(const CUnicodeString& path);
// Whether the path is a recorded temporary file or folder.
POBJ_API bool IsTempFile(const CUnicodeString& path);
POBJ_API bool IsTempDir(const CUnicodeString& path);
// Moves the temporary file to the permanent name (its own name keeps it where it is) and drops it
// from the record; a failed move is the check error ERR_FILE_SYSTEM.
POBJ_API void MakePermanent(const CUnicodeString& path, const CUnicodeString& permanentPath);

}  // namespace TempFile

namespace FileSystem {

// The root of the folders of memory objects: a private folder of this process under
// $XDG_RUNTIME_DIR (or under the temporary folder where that is missing), made on first use and
// removed with everything in it when the process ends.
POBJ_API CUnicodeString GetVirtualRootDir();
// Whether the path is the virtual root or lies below it (existing or not).
POBJ_API bool IsVirtualObject(const CUnicodeString& path);

// The process's current folder, with a trailing separator (as GetDrivePath gives folders).
POBJ_API CUnicodeString GetCurrentDir();
// Makes the folder the current one; failing is the file exception of the system's code.
POBJ_API void ChangeDir(const CUnicodeString& folder);
// The name part of a path without its extension ("/a/b.c.txt" -> "b.c").
POBJ_API CUnicodeString GetName(const CUnicodeString& path);

}  // namespace FileSystem
}  // namespace PObj
