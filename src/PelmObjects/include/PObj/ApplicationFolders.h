// Per-user folders of the application: the special folders of the user's session and the
// application data path below one of them.
#pragma once

#include "PObj/Core.h"

namespace PObj {
namespace FileSystem {

// The special folders, with a trailing separator.
enum TSpecialFolder {
    SF_Home = 0,         // $HOME
    SF_UserConfig = 1,   // $XDG_CONFIG_HOME, by default ~/.config
    SF_UserData = 2,     // $XDG_DATA_HOME, by default ~/.local/share
    SF_UserCache = 3,    // $XDG_CACHE_HOME, by default ~/.cache
    SF_Pictures = 26,    // the user's pictures folder (XDG_PICTURES_DIR), else $HOME
    SF_Documents = 29,   // the user's documents folder (XDG_DOCUMENTS_DIR), else $HOME
};
// The folder; with create it is made (mode 0700, with its missing parents) when absent. Another
// number is an internal error and gives an empty path. The pictures and documents folders are
// read from the environment or from "user-dirs.dirs" in the user configuration folder; one that is
// not set, or (without create) does not exist, gives the home folder.
POBJ_API CUnicodeString GetSpecialFolder(int folder, bool create);

// The application data path relative to the user data folder ("Pelmark" until set).
POBJ_API CUnicodeString GetRelativeApplicationDataPath();
// A relative path is taken below the user data folder; an absolute one stands as it is. A path
// with a ".." component is an internal error and changes nothing.
POBJ_API void SetRelativeApplicationDataPath(const CUnicodeString& path);
// The application's folder, with a trailing separator, made (mode 0700, with its missing parents)
// when absent: type 0 below the user data folder (data), type 1 below the user configuration
// folder (settings). Another type is an internal error and gives an empty path.
POBJ_API CUnicodeString GetApplicationDataPath(int type);

// The path relative to the folder, doubled separators counting as one: inside it the rest of the
// path ("/a/b/" and "/a/b/c/d" -> "c/d"), the folder itself ".", a folder above it ".." for each
// level ("/a/b/c" and "/a" -> "../.."); any other path unchanged.
POBJ_API CUnicodeString RelativePath(const CUnicodeString& folder, const CUnicodeString& path);

}  // namespace FileSystem
}  // namespace PObj
