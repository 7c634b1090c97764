// What a killed save or export left beside its target: found by its own names, removed once the
// process that made it no longer runs.
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "PObj/FileSystem.h"

namespace PObj {
namespace FileSystem {

namespace {

bool AllDigits(const std::string& text)
{
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether the process of the id has ended (another process's; this one's files are its own).
bool Ended(const std::string& digits)
{
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Whether the entry is the user's own, of the kind (a plain file or a folder, never a link).
bool Own(const std::string& path, bool folder)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && info.st_uid == ::geteuid() &&
           (folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode));
}

}  // namespace

void RemoveLeftTemporaries(const CUnicodeString& folder)
{
    const CString bytes = folder.CreateString(CP_UTF8);
    const std::string place = bytes.Length() ? std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length())) : ".";
    std::error_code error;
    std::vector<std::string> files, copies, asides;
    for (const auto& entry : std::filesystem::directory_iterator(place, error)) {
        const std::string name = entry.path().filename().string();
        const size_t part = name.rfind(".part-");
        if (part == std::string::npos || part == 0)
            continue;
        std::string rest = name.substr(part + 6);
        // An export's sibling "<name>.part-<pid>-<n>", a PDF's with ".draft" or ".images".
        for (const char* suffix : {".draft", ".images"})
            if (EndsWith(rest, suffix))
                rest.erase(rest.size() - std::string(suffix).size());
        const size_t dash = rest.find('-');
        if (dash != std::string::npos) {
            if (AllDigits(rest.substr(0, dash)) && AllDigits(rest.substr(dash + 1)) && Ended(rest.substr(0, dash)) &&
                Own(entry.path().string(), false))
                files.push_back(entry.path().string());
            continue;
        }
        // A save's copy ".<name>.part-<pid>", and the document it set aside, ".<name>.part-<pid>.old".
        const bool aside = EndsWith(rest, ".old");
        if (aside)
            rest.erase(rest.size() - 4);
        if (name[0] != '.' || part < 2 || !AllDigits(rest) || !Ended(rest) || !Own(entry.path().string(), true))
            continue;
        (aside ? asides : copies).push_back(entry.path().string());
    }
    // A document set aside whose copy never took its name goes back to it: the save did not end.
    for (const std::string& path : asides) {
        const std::string name = std::filesystem::path(path).filename().string();
        const std::string target = place + "/" + name.substr(1, name.rfind(".part-") - 1);
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0 && errno == ENOENT)
            ::rename(path.c_str(), target.c_str());
        else
            std::filesystem::remove_all(path, error);
    }
    for (const std::string& path : copies)
        std::filesystem::remove_all(path, error);
    for (const std::string& path : files)
        ::unlink(path.c_str());
}

}  // namespace FileSystem
}  // namespace PObj
