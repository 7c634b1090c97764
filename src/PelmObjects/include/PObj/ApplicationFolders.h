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
};
// The folder; with create it is made (mode 0700, with its missing parents) when absent. Another
// number is an internal error and gives an empty path.
POBJ_API CUnicodeString GetSpecialFolder(int folder, bool create);

// The application data path relative to the user data folder ("Pelmark" until set).
POBJ_API CUnicodeString GetRelativeApplicationDataPath();
// A relative path is taken below the user data folder; an absolute one stands as it is. A path
// with a ".." component is an internal error and changes nothing.
POBJ_API void SetRelativeApplicationDataPath(const CUnicodeString& path);
// Type 0: the application's data folder below the user data folder, with a trailing separator;
// another type is an internal error and gives an empty path.
POBJ_API CUnicodeString GetApplicationDataPath(int type);

// The path relative to the folder when it lies inside it ("/a/b/" and "/a/b/c/d" -> "c/d"; the
// folder itself -> ""); otherwise the path unchanged.
POBJ_API CUnicodeString RelativePath(const CUnicodeString& folder, const CUnicodeString& path);

}  // namespace FileSystem
}  // namespace PObj
