// The message system: the interface languages (those of the message libraries present), the
// process's and each thread's language, the component prefixes and resource modules, the cache of
// loaded languages, the lookup of a message's text and the lists of known messages.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CoreMessages.h"
#include "PObj/Base.h"
#include "PObj/FileSystem.h"
#include "PObj/LanguageIds.h"
#include "PObj/MemoryManagers.h"
#include "PObj/Messages.h"
#include "PObj/PortLayer.h"

namespace PObj {

namespace {

// The suite's interface languages, offered while no prefix is registered.
const int builtInLanguageCodes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  14, 15, 16,
                                    17, 20, 22, 23, 24, 26, 27, 62, 63, 64, 65, 69};
constexpr int englishCode = 0;
constexpr int followProcess = -1;

std::atomic<int> currentLanguage{englishCode};
thread_local int threadLanguage = followProcess;
std::atomic<int> maxLanguagesCacheSize{0};

// A loaded message resource library.
struct Library {
    HMODULE module = nullptr;
    TGetResourceID getResourceID = nullptr;
    TNumberOfMessages numberOfMessages = nullptr;
    TGetMessageName getMessageName = nullptr;
    int language = -1;  // -1 for a resource module
    std::wstring prefix;
};

struct Prefix {
    std::wstring folder;  // with a trailing separator
    std::wstring prefix;
};

struct MessageSources {
    std::recursive_mutex lock;
    std::vector<Prefix> prefixes;
    std::vector<Library> modules;
    // Component libraries by file path; an entry without a module stands for a library that is not
    // there.
    std::map<std::wstring, Library> byPath;
    // The languages whose libraries are in byPath, with the time of their last use.
    std::map<int, uint64_t> languageUse;
    uint64_t useClock = 0;
    // The languages offered, found again after a prefix was added or removed.
    std::vector<int> languages;
    bool languagesFound = false;
};
MessageSources& Sources()
{
    // Libraries stay loaded for the process; the sources never come from a caller's memory manager.
    static MessageSources* sources = [] {
        CMemoryManagerSwitcher defaultManager(nullptr);
        return new MessageSources;
    }();
    return *sources;
}

std::string Utf8(const std::wstring& text)
{
    CString bytes = WideToUtf8(text.c_str(), static_cast<int>(text.size()));
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

// Loads a library and checks that it is a message resource library of this message system.
Library LoadMessageLibrary(const CUnicodeString& path)
{
    Library library;
    HMODULE module = LoadLibraryW(path.Ptr());
    if (!module)
        return library;
    auto getId = reinterpret_cast<TGetResourceID>(GetProcAddress(module, "GetResourceID"));
    auto version = reinterpret_cast<TGetMessageSystemVersion>(GetProcAddress(module, "GetMessageSystemVersion"));
    auto count = reinterpret_cast<TNumberOfMessages>(GetProcAddress(module, "NumberOfMessages"));
    auto name = reinterpret_cast<TGetMessageName>(GetProcAddress(module, "GetMessageName"));
    if (!getId || !version || !count || !name || version() != MessageSystemVersion) {
        FreeLibrary(module);
        return library;
    }
    library.module = module;
    library.getResourceID = getId;
    library.numberOfMessages = count;
    library.getMessageName = name;
    return library;
}

std::wstring LibraryPath(const Prefix& prefix, int language)
{
    return prefix.folder + L"lib" + prefix.prefix + std::to_wstring(language) + L".so";
}

// The library of a component in a language, loaded on first use. The caller holds the lock.
const Library& ComponentLibrary(MessageSources& sources, const Prefix& prefix, int language)
{
    std::wstring path = LibraryPath(prefix, language);
    auto found = sources.byPath.find(path);
    if (found != sources.byPath.end())
        return found->second;
    CUnicodeString widePath(path.c_str(), static_cast<int>(path.size()));
    Library library;
    if (FileSystem::AccessFile(widePath, 0))
        library = LoadMessageLibrary(widePath);
    library.language = language;
    library.prefix = prefix.prefix;
    return sources.byPath.emplace(path, library).first->second;
}

// Unloads the component libraries that match. The caller holds the lock.
template <typename Match>
void UnloadLibraries(MessageSources& sources, Match&& match)
{
    for (auto it = sources.byPath.begin(); it != sources.byPath.end();) {
        if (match(it->second)) {
            if (it->second.module)
                FreeLibrary(it->second.module);
            it = sources.byPath.erase(it);
        } else {
            ++it;
        }
    }
}

// Marks a language as used now and unloads the languages used longest ago beyond the cache size.
// The caller holds the lock.
void UseLanguage(MessageSources& sources, int language)
{
    sources.languageUse[language] = ++sources.useClock;
    const size_t limit = static_cast<size_t>(std::max(0, maxLanguagesCacheSize.load()));
    while (limit > 0 && sources.languageUse.size() > limit) {
        auto oldest = sources.languageUse.end();
        for (auto it = sources.languageUse.begin(); it != sources.languageUse.end(); ++it)
            if (it->first != language && (oldest == sources.languageUse.end() || it->second < oldest->second))
                oldest = it;
        if (oldest == sources.languageUse.end())
            break;
        const int evicted = oldest->first;
        sources.languageUse.erase(oldest);
        UnloadLibraries(sources, [evicted](const Library& library) { return library.language == evicted; });
    }
}

bool FindIn(const Library& library, const CUnicodeString& id, CUnicodeString* text)
{
    if (!library.module)
        return false;
    const uint32_t resourceId = library.getResourceID(id.Ptr());
    return resourceId != 0 && PortLayer::FindStringW(library.module, resourceId, text);
}

// The text in the libraries of the language and the resource modules, without the English
// fallback. The caller holds the lock.
bool FindInLanguage(MessageSources& sources, const CUnicodeString& id, int language, CUnicodeString* text)
{
    UseLanguage(sources, language);
    for (const Prefix& prefix : sources.prefixes)
        if (FindIn(ComponentLibrary(sources, prefix, language), id, text))
            return true;
    for (const Library& module : sources.modules)
        if (FindIn(module, id, text))
            return true;
    return false;
}

// The numbers n of the files "lib" + prefix + n + ".so" in the prefix's folder.
void LanguagesOfPrefix(const Prefix& prefix, std::set<int>& languages)
{
    DIR* folder = opendir(Utf8(prefix.folder).c_str());
    if (!folder)
        return;
    const std::string head = "lib" + Utf8(prefix.prefix);
    while (dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() <= head.size() + 3 || name.compare(0, head.size(), head) != 0 ||
            name.compare(name.size() - 3, 3, ".so") != 0)
            continue;
        const std::string digits = name.substr(head.size(), name.size() - head.size() - 3);
        if (digits.empty() || digits.size() > 4 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        languages.insert(std::stoi(digits));
    }
    closedir(folder);
}

// The languages offered. The caller holds the lock.
const std::vector<int>& Languages(MessageSources& sources)
{
    if (!sources.languagesFound) {
        sources.languages.clear();
        std::set<int> found;
        for (const Prefix& prefix : sources.prefixes)
            LanguagesOfPrefix(prefix, found);
        if (found.empty()) {
            sources.languages.assign(std::begin(builtInLanguageCodes), std::end(builtInLanguageCodes));
        } else {
            found.insert(englishCode);  // the core carries English texts of its own
            sources.languages.assign(found.begin(), found.end());
        }
        sources.languagesFound = true;
    }
    return sources.languages;
}

// Every message id the process knows of, with its English text where the core has one.
std::map<std::wstring, std::wstring> KnownMessageIds(int language)
{
    std::map<std::wstring, std::wstring> ids;
    CollectCoreMessageIds(ids);
    MessageSources& sources = Sources();
    std::lock_guard<std::recursive_mutex> guard(sources.lock);
    CMemoryManagerSwitcher defaultManager(nullptr);  // the sources outlive any caller's manager
    auto collect = [&ids](const Library& library) {
        if (!library.module)
            return;
        const int count = library.numberOfMessages();
        for (int i = 0; i < count; i++)
            if (const wchar_t* name = library.getMessageName(i))
                ids.emplace(name, std::wstring());
    };
    for (int each : {language, englishCode}) {
        UseLanguage(sources, each);
        for (const Prefix& prefix : sources.prefixes)
            collect(ComponentLibrary(sources, prefix, each));
    }
    for (const Library& module : sources.modules)
        collect(module);
    return ids;
}

// A message table line: the id, a blank and the text in double quotes with its escapes.
std::string TableLine(const std::wstring& id, const CUnicodeString& text)
{
    std::string line = Utf8(id) + " \"";
    for (char c : Utf8(std::wstring(text.Ptr(), static_cast<size_t>(text.Length())))) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\t')
            line += "\\t";
        else if (c == '"')
            line += "\\\"";
        else if (c == '\\')
            line += "\\\\";
        else if (c != '\r')
            line += c;
    }
    return line + "\"\n";
}

void WriteWholeFile(const CUnicodeString& path, const std::string& content)
{
    const std::string file = Utf8(std::wstring(path.Ptr(), static_cast<size_t>(path.Length())));
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), path);
    size_t written = 0;
    while (written < content.size()) {
        ssize_t n = write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            close(fd);
            ThrowFileException(static_cast<int>(ErrnoToWin32(error)), path);
        }
        written += static_cast<size_t>(n);
    }
    if (close(fd) != 0)
        ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), path);
}

}  // namespace

int GetCurrentLanguageCode()
{
    return currentLanguage.load();
}

bool SetCurrentLanguageCode(int code)
{
    if (FindLanguageIndex(code) < 0)
        return false;
    currentLanguage.store(code);
    return true;
}

int GetCurrentThreadLanguageCode()
{
    return threadLanguage != followProcess ? threadLanguage : currentLanguage.load();
}

bool SetCurrentThreadLanguageCode(int code)
{
    if (code != followProcess && FindLanguageIndex(code) < 0)
        return false;
    threadLanguage = code;
    return true;
}

int FindLanguageIndex(int code)
{
    MessageSources& sources = Sources();
    std::lock_guard<std::recursive_mutex> guard(sources.lock);
    CMemoryManagerSwitcher defaultManager(nullptr);  // the sources outlive any caller's manager
    const std::vector<int>& languages = Languages(sources);
    auto found = std::find(languages.begin(), languages.end(), code);
    return found == languages.end() ? -1 : static_cast<int>(found - languages.begin());
}

bool IsLanguageSupported(int code)
{
    return FindLanguageIndex(code) >= 0;
}

bool CanDisplayLanguage(int code)
{
    return IsLanguageSupported(code) && GetSystemLanguageIdFromInterfaceCode(code) != 0;
}

int NumberOfLanguages()
{
    MessageSources& sources = Sources();
    std::lock_guard<std::recursive_mutex> guard(sources.lock);
    CMemoryManagerSwitcher defaultManager(nullptr);  // the sources outlive any caller's manager
    return static_cast<int>(Languages(sources).size());
}

int GetLanguageCode(int index)
{
    MessageSources& sources = Sources();
    std::lock_guard<std::recursive_mutex> guard(sources.lock);
    CMemoryManagerSwitcher defaultManager(nullptr);  // the sources outlive any caller's manager
    const std::vector<int>& languages = Languages(sources);
    if (index < 0 || index >= static_cast<int>(languages.size())) {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    return languages[static_cast<size_t>(index)];
}

void AddResourcePrefix(const CUnicodeString& folder, const CUnicodeString& prefix)
{
    Prefix entry;
    entry.folder = folder.Ptr();
    if (!entry.folder.empty() && entry.folder.back() != L'/')
        entry.folder += L'/';
    entry.prefix = prefix.Ptr();
    MessageSources& sources = Sources();
    std::lock_guard<std::recursive_mutex> guard(sources.lock);
    CMemoryManagerSwitcher defaultManager(nullptr);  // the sources outlive any caller's manager
    for (const Prefix& p : sources.prefixes)
        if (p.folder == entry.folder && p.prefix == entry.prefix)
            return;
    sources.prefixes.push_back(entry);
    sources.languagesFound = false;
}

void RemoveResourcePrefix(const CUnicodeString& prefix)
{
    const std::wstring name(prefix.Ptr(), static_cast<size_t>(prefix.Length()));
    MessageSources& sources = Sources();
    std::lock_guard<std::recursive_mutex> guard(sources.lock);
    CMemoryManagerSwitcher defaultManager(nullptr);  // the sources outlive any caller's manager
    auto removed = std::remove_if(sources.prefixes.begin(), sources.prefixes.end(),
                                  [&name](const Prefix& p) { return p.prefix == name; });
    if (removed == sources.prefixes.end())
        return;
    sources.prefixes.erase(removed, sources.prefixes.end());
    UnloadLibraries(sources, [&name](const Library& library) { return library.prefix == name; });
    sources.languagesFound = false;
}

bool AddResourceModule(const CUnicodeString& path)
{
    MessageSources& sources = Sources();
    std::lock_guard<std::recursive_mutex> guard(sources.lock);
    CMemoryManagerSwitcher defaultManager(nullptr);  // the sources outlive any caller's manager
    Library library = LoadMessageLibrary(path);
    if (!library.module)
        return false;
    for (const Library& added : sources.modules)
        if (added.module == library.module) {
            FreeLibrary(library.module);  // already added: keep one reference
            return true;
        }
    sources.modules.push_back(library);
    return true;
}

int GetMaxLanguagesCacheSize()
{
    return maxLanguagesCacheSize.load();
}

void SetMaxLanguagesCacheSize(int size)
{
    maxLanguagesCacheSize.store(std::max(0, size));
}

bool FindResourceMessageText(const CUnicodeString& id, CUnicodeString* text)
{
    return FindResourceMessageText(id, GetCurrentThreadLanguageCode(), text);
}

bool FindResourceMessageText(const CUnicodeString& id, int language, CUnicodeString* text)
{
    if (id.IsEmpty())
        return false;
    MessageSources& sources = Sources();
    std::lock_guard<std::recursive_mutex> guard(sources.lock);
    CMemoryManagerSwitcher defaultManager(nullptr);  // the sources outlive any caller's manager
    if (FindInLanguage(sources, id, language, text))
        return true;
    if (language != englishCode) {
        UseLanguage(sources, englishCode);
        for (const Prefix& prefix : sources.prefixes)
            if (FindIn(ComponentLibrary(sources, prefix, englishCode), id, text))
                return true;
    }
    return false;
}

void SaveAllMessages(const CUnicodeString& path)
{
    const int language = GetCurrentThreadLanguageCode();
    std::string content;
    for (const auto& entry : KnownMessageIds(language)) {
        const CUnicodeString id(entry.first.c_str(), static_cast<int>(entry.first.size()));
        content += TableLine(entry.first, GetMessageText(CMessage(id.Ptr()), language));
    }
    WriteWholeFile(path, content);
}

void SaveUndefinedMessages(const CUnicodeString& path)
{
    const int language = GetCurrentThreadLanguageCode();
    std::string content;
    MessageSources& sources = Sources();
    for (const auto& entry : KnownMessageIds(language)) {
        const CUnicodeString id(entry.first.c_str(), static_cast<int>(entry.first.size()));
        CUnicodeString text;
        std::lock_guard<std::recursive_mutex> guard(sources.lock);
    CMemoryManagerSwitcher defaultManager(nullptr);  // the sources outlive any caller's manager
        if (FindInLanguage(sources, id, language, &text))
            continue;
        // The English text to translate: the English libraries', else the core's own.
        if (!FindResourceMessageText(id, englishCode, &text))
            text = CUnicodeString(entry.second.c_str(), static_cast<int>(entry.second.size()));
        content += TableLine(entry.first, text);
    }
    WriteWholeFile(path, content);
}

}  // namespace PObj
