// The settings store: registry-style paths and named text values in two files under the user's
// configuration folder, shared by every process of the user.
//
// File form (UTF-8): "[path]" lines open a section, "name=value" lines hold values. Characters below
// U+0020, U+007F and "%" are written as "%XX" in paths, names and values, and "=" as well in names,
// so every text round-trips; values keep their blanks. Writers take an exclusive lock on
// "<file>.lock", read the file again, change it and replace it with a rename, so readers always see
// a whole file. Readers parse the file again only when its identity, size or time changed.
// A value keeps the registry type it was written with: a value other than a string (type 1) has
// "%%<type>:" before its text ("count=%%4:5"); an escaped text never holds "%%", and a line
// without the mark is a string.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "PObj/MemoryManagers.h"
#include "PObj/PortRegistry.h"
#include "PObj/Setup.h"

namespace PObj {

namespace {

// Keeps settings as sections of name and value pairs, parsed into a cache per file and served from
// memory. Reads go through Current, which parses again when the file's stamp differs; writes and
// deletions go through Change, which parses the file afresh under both locks, lets a callback edit
// the sections and saves them if it reports a change. The cache and the two registry roots are
// shared by all threads and used under StoreLock, with the default memory manager switched in. The
// key functions derive a tree from the flat section paths, and CSetupBase maps a setting to a
// store path with a default behind it.
struct CValue {
    CUnicodeString name;
    CUnicodeString text;
    DWORD type = REG_SZ;
};
// Sections and values stay in file order. Lookups take the first match, so a duplicate further
// down is hidden by the earlier one.
struct CSection {
    CUnicodeString path;
    std::vector<CValue> values;
};
// One cached file. The sections count only while loaded is true, and the stamp tells which state
// of the file they came from.
struct CStoreFile {
    // Zero is also the stamp of a missing file, so it cannot mark an entry as unread; loaded does
    // that.
    uint64_t stamp = 0;
    bool loaded = false;
    std::vector<CSection> sections;
};

// Not recursive: code that holds this lock, such as a callback run by Change, must not call a
// public function that takes it again. The mutex is never destroyed, so it still works during
// process exit.
std::mutex& StoreLock()
{
    static std::mutex* lock = [] {
        CMemoryManagerSwitcher defaultManager(nullptr);
        return new std::mutex;
    }();
    return *lock;
}
// Callers hold StoreLock. A map keeps its entries in place when others are added, so a reference
// to one file survives the first use of the other.
std::map<std::string, CStoreFile>& StoreFiles()
{
    static auto* files = [] {
        CMemoryManagerSwitcher defaultManager(nullptr);
        return new std::map<std::string, CStoreFile>;
    }();
    return *files;
}
// Returns the live string, so callers hold StoreLock, and they switch to the default memory
// manager because the first call allocates. Both roots may be equal without mixing values, since
// the machine flag also selects a different file.
CUnicodeString& Section(bool machine)
{
    static CUnicodeString* user = new CUnicodeString(L"Software\\Zarvo\\Pelmark");
    static CUnicodeString* machineSection = new CUnicodeString(L"Software\\Zarvo\\Pelmark");
    return machine ? *machineSection : *user;
}

std::string Utf8(const CUnicodeString& text)
{
    CString bytes = WideToUtf8(text.Ptr(), text.Length());
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

// A relative XDG_CONFIG_HOME is ignored, and without HOME the folder goes under /tmp. HOME=/home/u
// gives "/home/u/.config/Pelmark/"; the closing slash is needed by MakeFolders and FilePath.
std::string FolderPath()
{
    const char* config = getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && config[0] == '/') {
        folder = config;
    } else {
        const char* home = getenv("HOME");
        folder = std::string(home && home[0] ? home : "/tmp") + "/.config";
    }
    if (folder.back() != '/')
        folder += '/';
    return folder + "Pelmark/";
}

std::string FilePath(bool machine)
{
    return FolderPath() + (machine ? "MachineSettings.ini" : "UserSettings.ini");
}

// Creates the chain from the top down. Only parts followed by a slash are made, so the argument
// must end in one: "/a/b/" makes "/a", then "/a/b". The search starts at 1 to skip the root.
void MakeFolders(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        // The innermost folder is closed to other users; parents that had to be made get the usual
        // wider mode.
        bool last = slash + 1 == folder.size();
        // An existing folder is the normal case, and also covers another process creating it at
        // the same moment.
        if (mkdir(part.c_str(), last ? 0700 : 0755) != 0 && errno != EEXIST)
            ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), CUnicodeString(part.c_str()));
    }
}

// Folds inode, size and modification time into one number that is compared for equality only. The
// inode matters because Save replaces the file, so a rewrite of equal size can still be noticed.
uint64_t Stamp(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return 0;
    uint64_t h = 1469598103934665603ull;
    for (uint64_t part : {static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
                          static_cast<uint64_t>(st.st_mtim.tv_sec), static_cast<uint64_t>(st.st_mtim.tv_nsec)})
        h = (h ^ part) * 1099511628211ull;
    // Zero is reserved for a file that cannot be examined, so a real file never returns it.
    return h == 0 ? 1 : h;
}

// --- escaping ---------------------------------------------------------------------------------

std::string Escape(const CUnicodeString& text, bool isName)
{
    std::string raw = Utf8(text);
    std::string out;
    for (unsigned char c : raw) {
        // In a name, "=" would end the name early, and a leading "[" or ";" would make the line
        // read as a section or a comment. The name "a=b" becomes "a%3Db". UTF-8 bytes from 0x80 up
        // pass unchanged.
        if (c < 0x20 || c == 0x7F || c == '%' || (isName && (c == '=' || c == '[' || c == ';'))) {
            char hex[4];
            snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Works on bytes and converts from UTF-8 at the end, because one character may be spread over
// several escapes. A "%" without two hex digits after it stays as it is, so a hand-written "50%"
// reads as "50%".
CUnicodeString Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return Utf8ToWide(out.data(), static_cast<int>(out.size()));
}

// --- the file ---------------------------------------------------------------------------------

std::vector<CSection> Parse(const std::string& path)
{
    std::vector<CSection> sections;
    // A missing file gives an empty list, so the store needs no setup before its first use.
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return sections;
    std::string content;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        content.append(chunk, n);
    fclose(f);
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        // Only the outer brackets are cut, so "[a]b]" is the path "a]b". A value line cannot
        // match, because Escape encodes "[" in names.
        if (line[0] == '[' && line.back() == ']') {
            sections.push_back(CSection{Unescape(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        size_t equals = line.find('=');
        // Such lines, like comments, have no place in the parsed form, so the next Save does not
        // write them back.
        if (equals == std::string::npos || sections.empty())
            continue;
        std::string text = line.substr(equals + 1);
        DWORD type = REG_SZ;
        // For "count=%%4:5" the text is "%%4:5": the colon is at 3, the number read from index 2
        // is 4 and ends at the colon, so the type is 4 and "5" remains.
        if (text.compare(0, 2, "%%") == 0) {
            size_t colon = text.find(':', 2);
            char* end = nullptr;
            unsigned long parsed = colon == std::string::npos ? 0 : strtoul(text.c_str() + 2, &end, 10);
            // The mark counts only if at least one character stands before the colon and the
            // number ends exactly there. Otherwise the text is kept whole as a string, as with
            // "%%:5".
            if (colon != std::string::npos && colon > 2 && end == text.c_str() + colon) {
                type = static_cast<DWORD>(parsed);
                text.erase(0, colon + 1);
            }
        }
        // Unescaping comes after the split, so an encoded "=" is not taken for the separator and
        // an encoded "%" not for a type mark.
        sections.back().values.push_back(CValue{Unescape(line.substr(0, equals)), Unescape(text), type});
    }
    return sections;
}

// Must run under the file lock. The temporary file lies beside the target so that the rename stays
// within one file system; if a step fails, it is removed, the target keeps its old content and an
// exception is thrown.
void Save(const std::string& path, const std::vector<CSection>& sections)
{
    std::string content = "; Pelmark settings\n";
    for (const CSection& section : sections) {
        // A section without values is a key of its own (created through the registry calls).
        content.append("[").append(Escape(section.path, false)).append("]\n");
        for (const CValue& value : section.values)
            content += Escape(value.name, true) + "=" +
                       (value.type == REG_SZ ? std::string() : "%%" + std::to_string(value.type) + ":") +
                       Escape(value.text, false) + "\n";
    }
    std::string temporary = path + ".new" + std::to_string(getpid());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    size_t written = 0;
    // A write may take only part of the data or be interrupted by a signal; both continue from the
    // count reached so far.
    while (ok && written < content.size()) {
        ssize_t n = write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += static_cast<size_t>(n);
    }
    // Saved at once, because close and unlink below may overwrite errno.
    int err = errno;
    // Closing can report a delayed write error. It counts only when nothing failed before, so the
    // first error is the one thrown.
    if (fd >= 0 && close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        ThrowFileException(static_cast<int>(ErrnoToWin32(err)), CUnicodeString(path.c_str()));
    }
}

// The parsed file, read again when another writer changed it. Called under the store lock.
CStoreFile& Current(const std::string& path)
{
    CStoreFile& file = StoreFiles()[path];
    // Taken before parsing: if the file is replaced in between, the older stamp is kept and the
    // next call parses again. The other order could tie old content to the new stamp.
    uint64_t stamp = Stamp(path);
    if (!file.loaded || stamp != file.stamp) {
        file.sections = Parse(path);
        file.stamp = stamp;
        file.loaded = true;
    }
    return file;
}

// Ignores case. The pointer leads into the vector and is good only until sections are added or
// removed.
CSection* FindSection(std::vector<CSection>& sections, const CUnicodeString& path)
{
    for (CSection& section : sections)
        if (section.path.CompareNoCase(path.Ptr()) == 0)
            return &section;
    return nullptr;
}

// Accepts a null section, so the result of FindSection can be passed straight in.
CValue* FindValue(CSection* section, const CUnicodeString& name)
{
    if (!section)
        return nullptr;
    for (CValue& value : section->values)
        if (value.name.CompareNoCase(name.Ptr()) == 0)
            return &value;
    return nullptr;
}

// Runs a change of the file under the cross-process lock, on the file as it is on disk.
template <typename F>
bool Change(bool machine, F&& change)
{
    // The callback returns whether it altered the sections. It must leave them alone when it
    // returns false, since nothing is saved then and they stay in the cache as the current
    // content.
    std::lock_guard<std::mutex> guard(StoreLock());
    // The parsed files outlive any caller's memory manager.
    CMemoryManagerSwitcher defaultManager(nullptr);
    std::string folder = FolderPath();
    // The lock file lies in this folder, so the folder must exist first.
    MakeFolders(folder);
    std::string path = FilePath(machine);
    // A separate file is locked because the rename in Save swaps the settings file, and a lock on
    // the old one would not stop a process that opens the new one.
    std::string lockPath = path + ".lock";
    int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), CUnicodeString(lockPath.c_str()));
    while (flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
    }
    bool changed = false;
    try {
        CStoreFile& file = StoreFiles()[path];
        // Parsed without looking at the stamp, and inside the lock, so changes by other processes
        // are carried over.
        file.sections = Parse(path);
        file.loaded = true;
        changed = change(file.sections);
        if (changed)
            Save(path, file.sections);
        // Read after saving and still under the lock, so it belongs to the content just written
        // and the next read need not parse it.
        file.stamp = Stamp(path);
    } catch (...) {
        // The callback may have edited the cached sections without their reaching the disk, so the
        // next read has to load the file again.
        StoreFiles()[path].loaded = false;
        close(lockFd);
        throw;
    }
    close(lockFd);  // releases the lock
    return changed;
}

// An empty side adds no backslash: a trailing one would name a different section.
CUnicodeString JoinPath(const CUnicodeString& root, const CUnicodeString& section)
{
    if (section.IsEmpty())
        return root;
    if (root.IsEmpty())
        return section;
    return root + L"\\" + section;
}

}  // namespace

CUnicodeString GetSetupStoreFolder()
{
    return CUnicodeString(FolderPath().c_str());
}

// Takes effect for existing settings too, because CSetupBase asks for the root on each access.
void SetSetupRegistrySections(const CUnicodeString& userSection, const CUnicodeString& machineSection)
{
    std::lock_guard<std::mutex> guard(StoreLock());
    // The parsed files outlive any caller's memory manager.
    CMemoryManagerSwitcher defaultManager(nullptr);
    Section(false) = userSection;
    Section(true) = machineSection;
}

// Returned by value, since the string behind Section may be touched only under the lock.
CUnicodeString GetUserRegistrySection()
{
    std::lock_guard<std::mutex> guard(StoreLock());
    // The parsed files outlive any caller's memory manager.
    CMemoryManagerSwitcher defaultManager(nullptr);
    return Section(false);
}

CUnicodeString GetMachineRegistrySection()
{
    std::lock_guard<std::mutex> guard(StoreLock());
    // The parsed files outlive any caller's memory manager.
    CMemoryManagerSwitcher defaultManager(nullptr);
    return Section(true);
}

// Finds values of any type; a number stored with its type comes back as its text.
bool ReadSetupValue(bool machine, const CUnicodeString& path, const CUnicodeString& name, CUnicodeString& value)
{
    DWORD type;
    return ReadTypedSetupValue(machine, path, name, value, type);
}

// When nothing is found, value and type are left as the caller set them.
bool ReadTypedSetupValue(bool machine, const CUnicodeString& path, const CUnicodeString& name, CUnicodeString& value,
                         DWORD& type)
{
    std::lock_guard<std::mutex> guard(StoreLock());
    // The parsed files outlive any caller's memory manager.
    CMemoryManagerSwitcher defaultManager(nullptr);
    CStoreFile& file = Current(FilePath(machine));
    CValue* found = FindValue(FindSection(file.sections, path), name);
    if (!found)
        return false;
    value = found->text;
    type = found->type;
    return true;
}

// Writing over a typed value this way turns it into a string.
void WriteSetupValue(bool machine, const CUnicodeString& path, const CUnicodeString& name,
                     const CUnicodeString& value)
{
    WriteTypedSetupValue(machine, path, name, value, REG_SZ);
}

void WriteTypedSetupValue(bool machine, const CUnicodeString& path, const CUnicodeString& name,
                          const CUnicodeString& value, DWORD type)
{
    Change(machine, [&](std::vector<CSection>& sections) {
        CSection* section = FindSection(sections, path);
        if (!section) {
            sections.push_back(CSection{path, {}});
            // Fetched after push_back, which may move all sections.
            section = &sections.back();
        }
        CValue* found = FindValue(section, name);
        if (found) {
            // The name keeps the spelling it was first written with; only text and type are
            // replaced.
            found->text = value;
            found->type = type;
        } else {
            section->values.push_back(CValue{name, value, type});
        }
        return true;
    });
}

bool DeleteSetupValue(bool machine, const CUnicodeString& path, const CUnicodeString& name)
{
    return Change(machine, [&](std::vector<CSection>& sections) {
        CSection* section = FindSection(sections, path);
        CValue* found = FindValue(section, name);
        if (!found)
            return false;
        // The pointer is turned into an index for erase. The section stays even when this was its
        // last value, so the key goes on existing.
        section->values.erase(section->values.begin() + (found - section->values.data()));
        return true;
    });
}

// Lets a caller notice changes by comparing stamps. It reads no shared state and so takes no lock;
// 0 means there is no file.
uint64_t GetSetupStoreStamp(bool machine)
{
    return Stamp(FilePath(machine));
}

// --- keys -------------------------------------------------------------------------------------
// A key exists when a section has its path or lies below it; the root (empty path) always exists.

namespace {

// The name of the key directly below parent on the way to path, or empty when path is not below it.
CUnicodeString ChildBelow(const CUnicodeString& parent, const CUnicodeString& path)
{
    if (parent.IsEmpty()) {
        if (path.IsEmpty())
            return CUnicodeString();
        int slash = path.Find(L'\\');
        return slash < 0 ? path : path.Left(slash);
    }
    int n = parent.Length();
    // The length test comes first and keeps path[n] in range. The backslash must stand right after
    // the parent, so "AB\C" is not below "A".
    if (path.Length() <= n + 1 || path[n] != L'\\' || WcCompareNoCase(path.Ptr(), parent.Ptr(), n) != 0)
        return CUnicodeString();
    int slash = path.Find(L'\\', n + 1);
    // With parent "A\B" and path "A\B\C\D", n is 3 and the next backslash is at 5, so one
    // character from index 4 is taken: "C".
    return slash < 0 ? path.Mid(n + 1) : path.Mid(n + 1, slash - n - 1);
}

// A lone section "A\B\C" is enough for "A" and "A\B" to exist.
bool KeyExists(std::vector<CSection>& sections, const CUnicodeString& path)
{
    if (path.IsEmpty() || FindSection(sections, path))
        return true;
    for (const CSection& section : sections)
        if (!ChildBelow(path, section.path).IsEmpty())
            return true;
    return false;
}

}  // namespace

bool SetupKeyExists(bool machine, const CUnicodeString& path)
{
    std::lock_guard<std::mutex> guard(StoreLock());
    // The parsed files outlive any caller's memory manager.
    CMemoryManagerSwitcher defaultManager(nullptr);
    return KeyExists(Current(FilePath(machine)).sections, path);
}

// Returns false when the key is already there, even if only implied by a section below it, and for
// the root.
bool CreateSetupKey(bool machine, const CUnicodeString& path)
{
    return Change(machine, [&](std::vector<CSection>& sections) {
        if (KeyExists(sections, path))
            return false;
        sections.push_back(CSection{path, {}});
        return true;
    });
}

DWORD DeleteSetupKey(bool machine, const CUnicodeString& path)
{
    if (path.IsEmpty())
        return ERROR_ACCESS_DENIED;
    DWORD result = ERROR_SUCCESS;
    // The outcome travels through the captured result, because the callback's bool only tells
    // whether to save.
    Change(machine, [&](std::vector<CSection>& sections) {
        if (!KeyExists(sections, path)) {
            result = ERROR_FILE_NOT_FOUND;
            return false;
        }
        // A key with keys below it is refused, so a tree has to be deleted from its leaves up.
        for (const CSection& section : sections)
            if (!ChildBelow(path, section.path).IsEmpty()) {
                result = ERROR_ACCESS_DENIED;
                return false;
            }
        CSection* own = FindSection(sections, path);
        if (own)
            sections.erase(sections.begin() + (own - sections.data()));
        // The parent stays a key even when this was all it held.
        int slash = path.ReverseFind(L'\\');
        // If "A\B" was the only section, "A" existed only through it; erasing it would lose "A"
        // too, so a section "A" without values is added.
        if (slash > 0 && !KeyExists(sections, path.Left(slash)))
            sections.push_back(CSection{path.Left(slash), {}});
        return true;
    });
    return result;
}

// Either output may be null. Both are cleared and filled only if the key exists; on false they
// keep their old content.
bool ListSetupKey(bool machine, const CUnicodeString& path, std::vector<CUnicodeString>* subKeys,
                  std::vector<std::pair<CUnicodeString, CUnicodeString>>* values)
{
    std::lock_guard<std::mutex> guard(StoreLock());
    // The parsed files outlive any caller's memory manager.
    CMemoryManagerSwitcher defaultManager(nullptr);
    std::vector<CSection>& sections = Current(FilePath(machine)).sections;
    if (!KeyExists(sections, path))
        return false;
    if (subKeys) {
        subKeys->clear();
        for (const CSection& section : sections) {
            CUnicodeString child = ChildBelow(path, section.path);
            if (child.IsEmpty())
                continue;
            // Kept in order as they are found; a name met again is skipped.
            size_t at = 0;
            int order = 1;
            // Stops at the first name not smaller than the child. "b", "a", "B" give "a", "b": the
            // repeat compares equal and the first spelling stays.
            while (at < subKeys->size() && (order = (*subKeys)[at].CompareNoCase(child.Ptr())) < 0)
                at++;
            if (at == subKeys->size() || order != 0)
                subKeys->insert(subKeys->begin() + static_cast<std::ptrdiff_t>(at), child);
        }
    }
    if (values) {
        values->clear();
        // A key that exists only through keys below it has no section of its own and lists no
        // values.
        if (CSection* own = FindSection(sections, path))
            for (const CValue& value : own->values)
                values->emplace_back(value.name, value.text);
    }
    return true;
}

// Recursive, so a thread that already holds it may enter again. It is separate from StoreLock.
std::recursive_mutex& getCacheSetupSection()
{
    // Made by whichever thread asks first: never from that thread's own memory manager, which may
    // go before the process does.
    static std::recursive_mutex* section = [] {
        CMemoryManagerSwitcher defaultManager(nullptr);
        return new std::recursive_mutex;
    }();
    return *section;
}

// --- CSetupBase -------------------------------------------------------------------------------

CSetupBase::CSetupBase(const CUnicodeString& section, const CUnicodeString& valueName, TSetupType type,
                       TSetupRegistryView view)
    : section(section), valueName(valueName), type(type), view(view)
{
    if (type < ST_Machine || (type > ST_UserAbsolute && type != ST_ClassesRoot) || view < SRV_Default || view > SRV_64Bit)
        POBJ_INTERNAL_ERROR();
}

CSetupBase::~CSetupBase() {}

CUnicodeString CSetupBase::GetStorePath() const
{
    switch (type) {
    case ST_Machine:
        return JoinPath(GetMachineRegistrySection(), section);
    case ST_User:
        return JoinPath(GetUserRegistrySection(), section);
    case ST_ClassesRoot:
        return JoinPath(L"Software\\Classes", section);
    // The remaining types carry their full path in section and get no root.
    default:
        return section;
    }
}

// The default stands in only for a missing value; a stored empty text is returned as empty.
CUnicodeString CSetupBase::GetString() const
{
    CUnicodeString value;
    if (ReadSetupValue(IsMachine(), GetStorePath(), valueName, value))
        return value;
    return GetDefaultString();
}

void CSetupBase::SetString(const CUnicodeString& value) const
{
    WriteSetupValue(IsMachine(), GetStorePath(), valueName, value);
}

// True as well when the stored text equals the default.
bool CSetupBase::IsStored() const
{
    CUnicodeString value;
    return ReadSetupValue(IsMachine(), GetStorePath(), valueName, value);
}

// Deleting a value that is not there is no error; afterwards GetString gives the default.
void CSetupBase::DeleteValue() const
{
    DeleteSetupValue(IsMachine(), GetStorePath(), valueName);
}

}  // namespace PObj
