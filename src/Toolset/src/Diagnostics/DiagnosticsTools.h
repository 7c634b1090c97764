// Small services the diagnostics units share: the current time and its text forms, the program's
// file name, the per-user data folder and private folders and files.
#pragma once

#include "PObj/Strings.h"
#include "PObj/Time.h"

namespace DebugTools {
namespace Internal {

PObj::CTime CurrentTime();
// The local time in a pattern of %d, %m, %Y, %H, %M and %S (two digits each, four for the year).
PObj::CUnicodeString FormatLocalTime(const PObj::CTime& time, const wchar_t* pattern);
// The running program's file name with its extension.
PObj::CUnicodeString GetEXEFileName();
// $XDG_DATA_HOME, by default ~/.local/share.
PObj::CUnicodeString GetUserDataFolder();
// Creates the folder and its missing parents, those made here readable by the user alone.
void MakePrivateDirs(const PObj::CUnicodeString& folder);
// Makes the file readable and writable by the user alone.
void MakeFilePrivate(const PObj::CUnicodeString& path);

}  // namespace Internal
}  // namespace DebugTools
