// Path functions and folder services of the core.
//
// Paths are POSIX paths. Paths in the Windows form (a drive root such as "C:\" or a network root
// "\\server\share\") are also taken apart, with '\' and '/' both separating their components, so
// that names written on other systems can still be shown and shortened.
#pragma once

#include "PObj/Core.h"

namespace PObj {
namespace FileSystem {

// The folder and the name joined by one separator ("/a/b" + "c" -> "/a/b/c").
POBJ_API CUnicodeString Merge(const CUnicodeString& folder, const CUnicodeString& name);
// An absolute path as it is; a relative one merged onto the folder.
POBJ_API CUnicodeString MergePath(const CUnicodeString& folder, const CUnicodeString& path);
// The relative path combined onto the folder with its "." and ".." parts resolved lexically
// ("/a/b" + "../c" -> "/a/c"; "/a/b" + ".." -> "/a"); an absolute path is only normalised. No
// trailing separator is kept except for the root. An empty folder gives the normalised path.
POBJ_API CUnicodeString CombinePath(const CUnicodeString& folder, const CUnicodeString& path);
// The name with its extension ("/a/b/c.txt" -> "c.txt").
POBJ_API CUnicodeString GetNameExt(const CUnicodeString& path);
// The folder part, ending with its separator ("/a/b/c.txt" -> "/a/b/"); empty for a bare name.
POBJ_API CUnicodeString GetPath(const CUnicodeString& path);
// The root: "/" for an absolute POSIX path, "C:\" for a drive path, "\\server\share\" for a
// network path, empty for a relative path.
POBJ_API CUnicodeString GetRoot(const CUnicodeString& path);
// The absolute form of the path (a relative one is taken from the current folder) with repeated
// separators and "." and ".." parts removed and the symbolic links of its existing part resolved; the
// part that does not exist is kept as written. The empty path and Windows-form paths stay as they are.
POBJ_API CUnicodeString CanonicalizePath(const CUnicodeString& path);
// Whether the path begins with a network root (two separators).
POBJ_API bool IsUNCRootPath(const CUnicodeString& path);

// The application's resources folder, with a trailing separator. Until it is set it is the folder
// of the running program.
POBJ_API CUnicodeString GetResourcesDir();
POBJ_API void SetResourcesDir(const CUnicodeString& folder);

// Whether an entry exists under the path: with the existence mask AccessExists (0xFF00FF00) any
// entry, a folder too; with any other mode (taken as "exists") an entry that is not a folder.
constexpr unsigned AccessExists = 0xFF00FF00u;
POBJ_API bool AccessFile(const CUnicodeString& path, unsigned mode);
// Whether a folder exists under the path.
POBJ_API bool AccessDir(const CUnicodeString& path);
// Creates the folder with the given permission bits (less the process's umask), and first every
// missing folder above it with the same bits. Fails, with the file exception of the system's code,
// when anything of the folder's own name exists already.
POBJ_API void MakeDir(const CUnicodeString& path, unsigned permissions = 0777);
// Deletes the folder with everything in it (only its contents when keepFolder is true). Symbolic
// links are removed, never followed. A failure raises the file exception; whatever could be
// deleted before it is gone.
POBJ_API void DelTree(const CUnicodeString& path, bool keepFolder);

// Removes from the folder what a killed save or export of another process left there, once that
// process no longer runs: an export's temporary siblings "<name>.part-<pid>-<n>" (a PDF's also
// with ".draft" and ".images") and a save's copy ".<name>.part-<pid>", when they are the user's
// own files and folders. The document a save set aside (".<name>.part-<pid>.old") goes back to its
// name when nothing took it, and is removed when the copy did. Nothing else is touched.
POBJ_API void RemoveLeftTemporaries(const CUnicodeString& folder);

}  // namespace FileSystem
}  // namespace PObj
