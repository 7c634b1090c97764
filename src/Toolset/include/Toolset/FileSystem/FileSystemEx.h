// File-system helpers beyond the object library's: copying folder trees with progress, listing files
// by extension, logical name comparison, folder creation and slash conversion.
#pragma once

#include "PObj/Array.h"
#include "PObj/PagedBitSet.h"
#include "PObj/Strings.h"

namespace FileSystemEx {

// The characters that may not stand in a file name: "*", "?", "<", ">", ":", the double quote,
// "|", backslash, "/" and the control characters U+0001 to U+001F. Built when the module starts.
extern const PObj::CUnicodeSet& InvalidFileNameSymbols;

// Progress of CopyTreeEx; false from either call stops the copy.
class ICopyTreeExCallback {
public:
    virtual ~ICopyTreeExCallback() {}
    // After a file has been copied.
    virtual bool OnFileCopied(const PObj::CUnicodeString& sourcePath, const PObj::CUnicodeString& targetPath) = 0;
    // After the whole content of a folder has been copied.
    virtual bool OnFolderCopied(const PObj::CUnicodeString& sourceFolder, const PObj::CUnicodeString& targetFolder) = 0;
};

// Progress of GetFilesInDir; false stops the listing.
class IGetFilesInDirCallback {
public:
    virtual ~IGetFilesInDirCallback() {}
    // folderStart: the path is a folder about to be listed; else a file, with whether it was taken.
    virtual bool OnFileFound(const PObj::CUnicodeString& path, bool folderStart, bool fileTaken) = 0;
};

// Copies the content of the source folder into the target folder (made when missing), files
// overwritten, sub-folders recursively. Only real folders are descended into and only regular files
// (or links to them) are copied; the target folder itself is never copied into itself. False when
// the callback stopped the copy.
bool CopyTreeEx(const PObj::CUnicodeString& sourceFolder, const PObj::CUnicodeString& targetFolder,
                ICopyTreeExCallback* callback);

// Fills 'paths' with the full paths of the files of the folder whose extension (without the point,
// compared without regard to case) is in 'extensions'. Names beginning with a point are hidden.
// The callback is asked at the start of every folder and, unless step is -1, for every step-th entry
// that is a file. Unreadable sub-folders are shown as warnings and skipped. False when the callback
// stopped the listing.
bool GetFilesInDir(const PObj::CUnicodeString& folder, int step, bool includeHidden, bool recursive,
                   const PObj::CArray<PObj::CUnicodeString>& extensions, PObj::CArray<PObj::CUnicodeString>& paths,
                   IGetFilesInDirCallback* callback);

// Compares two names for sorting in logical order: <0, 0 or >0.
int CmpNamesLogical(const PObj::CUnicodeString* a, const PObj::CUnicodeString* b);

// Creates the folder (and missing parents) when it does not exist.
void MakeDirIfNeeded(const PObj::CUnicodeString& folder);

// Every backslash that is not the last character and is not followed by a blank becomes a slash.
void WinSlash2Unix(PObj::CUnicodeString& text);
void WinSlash2Unix(PObj::CArray<PObj::CUnicodeString>& texts);

// Nothing to reset on this platform.
void ResetFileSystemCache();

// Not provided on this platform: reports an internal error and does nothing.
void ShowFileInExplorer(const PObj::CUnicodeString& path);

}  // namespace FileSystemEx
