// File-system helpers: tree copy with progress, listing by extension, folder creation, slashes.
#include "Toolset/FileSystem/FileSystemEx.h"

#include <cwctype>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "PObj/Core.h"
#include "PObj/Object.h"

namespace FileSystemEx {

namespace {
const PObj::CUnicodeSet& BuildInvalidFileNameSymbols()
{
    static PObj::CUnicodeSet* symbols = [] {
        PObj::CUnicodeSet* set = new PObj::CUnicodeSet;  // kept for the life of the process
        for (wchar_t c : std::wstring(L"*?<>:\"|\\/"))
            set->Set(static_cast<int>(c));
        for (int c = 1; c <= 0x1F; c++)
            set->Set(c);
        return set;
    }();
    return *symbols;
}
}  // namespace

const PObj::CUnicodeSet& InvalidFileNameSymbols = BuildInvalidFileNameSymbols();

namespace {

std::string ToUtf8(const PObj::CUnicodeString& text)
{
    PObj::CString utf8 = PObj::WideToUtf8(text.Ptr(), text.Length());
    return std::string(utf8.Ptr(), static_cast<size_t>(utf8.Length()));
}

PObj::CUnicodeString FromUtf8(const std::string& text)
{
    return PObj::Utf8ToWide(text.data(), static_cast<int>(text.size()));
}

PObj::CUnicodeString MergePath(const PObj::CUnicodeString& folder, const PObj::CUnicodeString& name)
{
    if (folder.IsEmpty() || folder.Last() == L'/')
        return folder + name;
    return folder + L"/" + name;
}

[[noreturn]] void ThrowErrno(int err, const PObj::CUnicodeString& name)
{
    PObj::ThrowFileException(static_cast<int>(ErrnoToWin32(err)), name);
}

constexpr int ErrorNoMoreFiles = 18;

// One entry of a folder listing, as the system's find functions give it.
struct Entry {
    std::string name;
    bool folder = false;     // a real folder, not a link to one
    bool regular = false;    // a regular file, or a link to one
    bool hidden = false;
};

// The entries of the folder, "." and ".." first, then by name. A folder that cannot be opened raises
// a file exception with the system error; a missing folder is "path not found".
std::vector<Entry> ListFolder(const PObj::CUnicodeString& folder)
{
    const std::string path = ToUtf8(folder);
    DIR* dir = opendir(path.c_str());
    if (!dir) {
        const int err = errno;
        PObj::ThrowFileException(err == ENOENT ? static_cast<int>(ERROR_PATH_NOT_FOUND)
                                               : static_cast<int>(ErrnoToWin32(err)),
                                 folder);
    }
    std::vector<Entry> entries;
    errno = 0;
    while (dirent* d = readdir(dir)) {
        Entry e;
        e.name = d->d_name;
        if (e.name != "." && e.name != "..") {
            struct stat own;
            struct stat target;
            const int fd = dirfd(dir);
            if (fstatat(fd, d->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0) {
                e.folder = S_ISDIR(own.st_mode);
                e.regular = S_ISREG(own.st_mode) ||
                            (S_ISLNK(own.st_mode) && fstatat(fd, d->d_name, &target, 0) == 0 && S_ISREG(target.st_mode));
            }
            e.hidden = e.name[0] == '.';
        } else {
            e.folder = true;
        }
        entries.push_back(std::move(e));
        errno = 0;
    }
    const int readError = errno;
    closedir(dir);
    if (readError != 0)
        ThrowErrno(readError, folder);
    auto rank = [](const Entry& e) { return e.name == "." ? 0 : e.name == ".." ? 1 : 2; };
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        return a.name < b.name;
    });
    return entries;
}

bool FolderExists(const PObj::CUnicodeString& folder)
{
    struct stat st;
    return stat(ToUtf8(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa;
    struct stat sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void CopyFile(const PObj::CUnicodeString& source, const PObj::CUnicodeString& target)
{
    std::error_code error;
    std::filesystem::copy_file(ToUtf8(source), ToUtf8(target), std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error)
        ThrowErrno(error.value(), source);
}

struct Listing {
    int step;
    bool includeHidden;
    bool recursive;
    std::set<std::wstring> extensions;  // lower case
    PObj::CArray<PObj::CUnicodeString>* paths;
    IGetFilesInDirCallback* callback;
};

std::wstring LowerKey(const PObj::CUnicodeString& text)
{
    PObj::CUnicodeString lower = text;
    lower.MakeLower();
    return std::wstring(lower.Ptr(), static_cast<size_t>(lower.Length()));
}

bool ListOneFolder(Listing& listing, const PObj::CUnicodeString& folder);

bool ListOneFolderSafe(Listing& listing, const PObj::CUnicodeString& folder)
{
    try {
        return ListOneFolder(listing, folder);
    } catch (PObj::CFileException* e) {
        if (e->ErrorType() != static_cast<int>(ERROR_ACCESS_DENIED))
            throw;
        // An unreadable folder is shown and skipped; the walk goes on.
        PObj::Warning(e);
        e->Delete();
        return true;
    }
}

bool ListOneFolder(Listing& listing, const PObj::CUnicodeString& folder)
{
    if (listing.callback && !listing.callback->OnFileFound(folder, true, false))
        return false;
    std::vector<Entry> entries;
    try {
        entries = ListFolder(folder);
    } catch (PObj::CFileException* e) {
        // Nothing to find counts as an empty folder.
        if (e->ErrorType() == static_cast<int>(ERROR_FILE_NOT_FOUND) || e->ErrorType() == ErrorNoMoreFiles) {
            e->Delete();
            return true;
        }
        throw;
    }
    int number = 0;
    for (const Entry& entry : entries) {
        number++;
        if (entry.name == "." || entry.name == "..")
            continue;
        const bool eligible = !entry.hidden || listing.includeHidden;
        const PObj::CUnicodeString name = FromUtf8(entry.name);
        const PObj::CUnicodeString path = MergePath(folder, name);
        if (entry.folder) {
            if (eligible && listing.recursive && !ListOneFolderSafe(listing, path))
                return false;
            continue;
        }
        bool taken = false;
        if (eligible) {
            const int dot = name.ReverseFind(L'.');
            if (dot >= 0 && dot + 1 < name.Length() &&
                listing.extensions.count(LowerKey(name.Mid(dot + 1))) > 0) {
                listing.paths->Add(path);
                taken = true;
            }
        }
        if (listing.callback && listing.step != -1 && number % listing.step == 0 &&
            !listing.callback->OnFileFound(path, false, taken))
            return false;
    }
    return true;
}

}  // namespace

namespace {

// Copies one folder; 'rootTarget' is the folder the whole copy goes to, never copied into itself.
bool CopyTreeInto(const PObj::CUnicodeString& sourceFolder, const PObj::CUnicodeString& targetFolder,
                  ICopyTreeExCallback* callback, const std::string& rootTarget)
{
    if (!FolderExists(targetFolder))
        MakeDirIfNeeded(targetFolder);
    for (const Entry& entry : ListFolder(sourceFolder)) {
        if (entry.name == "." || entry.name == "..")
            continue;
        const PObj::CUnicodeString name = FromUtf8(entry.name);
        const PObj::CUnicodeString sourcePath = MergePath(sourceFolder, name);
        const PObj::CUnicodeString targetPath = MergePath(targetFolder, name);
        if (entry.folder) {
            // A target inside the source would otherwise be copied into itself without end.
            if (SameFile(ToUtf8(sourcePath), rootTarget))
                continue;
            if (!CopyTreeInto(sourcePath, targetPath, callback, rootTarget))
                return false;
        } else if (entry.regular) {
            CopyFile(sourcePath, targetPath);
            if (callback && !callback->OnFileCopied(sourcePath, targetPath))
                return false;
        }
    }
    return callback ? callback->OnFolderCopied(sourceFolder, targetFolder) : true;
}

}  // namespace

bool CopyTreeEx(const PObj::CUnicodeString& sourceFolder, const PObj::CUnicodeString& targetFolder,
                ICopyTreeExCallback* callback)
{
    MakeDirIfNeeded(targetFolder);
    return CopyTreeInto(sourceFolder, targetFolder, callback, ToUtf8(targetFolder));
}

bool GetFilesInDir(const PObj::CUnicodeString& folder, int step, bool includeHidden, bool recursive,
                   const PObj::CArray<PObj::CUnicodeString>& extensions, PObj::CArray<PObj::CUnicodeString>& paths,
                   IGetFilesInDirCallback* callback)
{
    if (step <= 0 && step != -1) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    Listing listing{step, includeHidden, recursive, {}, &paths, callback};
    for (int i = 0; i < extensions.Size(); i++)
        listing.extensions.insert(LowerKey(extensions[i]));
    paths.DeleteAll();
    return ListOneFolderSafe(listing, folder);
}

int CmpNamesLogical(const PObj::CUnicodeString* a, const PObj::CUnicodeString* b)
{
    // The logical order of the desktop's file lists: letters without regard to case, runs of
    // digits by their value ("page2" before "page10"); names equal that way in the exact order.
    const wchar_t* x = a->Ptr();
    const wchar_t* y = b->Ptr();
    while (*x && *y) {
        if (iswdigit(*x) && iswdigit(*y)) {
            while (*x == L'0' && iswdigit(x[1]))
                x++;
            while (*y == L'0' && iswdigit(y[1]))
                y++;
            const wchar_t* xEnd = x;
            const wchar_t* yEnd = y;
            while (iswdigit(*xEnd))
                xEnd++;
            while (iswdigit(*yEnd))
                yEnd++;
            if (xEnd - x != yEnd - y)
                return xEnd - x < yEnd - y ? -1 : 1;
            for (; x < xEnd; x++, y++) {
                if (*x != *y)
                    return *x < *y ? -1 : 1;
            }
            continue;
        }
        const wint_t cx = towlower(static_cast<wint_t>(*x));
        const wint_t cy = towlower(static_cast<wint_t>(*y));
        if (cx != cy)
            return cx < cy ? -1 : 1;
        x++;
        y++;
    }
    if (*x || *y)
        return *x ? 1 : -1;
    return PObj::FileSystem::CmpNames(*a, *b);
}

void MakeDirIfNeeded(const PObj::CUnicodeString& folder)
{
    if (FolderExists(folder))
        return;
    std::error_code error;
    std::filesystem::create_directories(ToUtf8(folder), error);
    if (error && !FolderExists(folder))
        ThrowErrno(error.value(), folder);
}

void WinSlash2Unix(PObj::CUnicodeString& text)
{
    const int length = text.Length();
    wchar_t* chars = nullptr;
    for (int i = 0; i + 1 < length; i++) {
        if (text[i] == L'\\' && text[i + 1] != L' ') {
            if (!chars)
                chars = text.GetBuffer(length);
            chars[i] = L'/';
        }
    }
    if (chars)
        text.ReleaseBuffer(length);
}

void WinSlash2Unix(PObj::CArray<PObj::CUnicodeString>& texts)
{
    for (int i = 0; i < texts.Size(); i++)
        WinSlash2Unix(texts[i]);
}

void ResetFileSystemCache() {}

void ShowFileInExplorer(const PObj::CUnicodeString&)
{
    // Callers know this report by its line.
    constexpr int reportLine = 252;
    PObj::GenerateInternalError(0, __FILE__, reportLine);
}

}  // namespace FileSystemEx
