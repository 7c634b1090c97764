// The message system: the interface language, the component prefixes and resource modules, and the
// lookup of a message's text in the message resource libraries.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "PObj/FileSystem.h"
#include "PObj/Messages.h"
#include "PObj/Base.h"
#include "PObj/PortLayer.h"

namespace PObj {

namespace {

// The interface languages the suite offers texts for, by their numbers.
const int languageCodes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  14, 15, 16,
                             17, 20, 22, 23, 24, 26, 27, 62, 63, 64, 65, 69};
constexpr int englishCode = 0;

std::atomic<int> currentLanguage{englishCode};

// A loaded message resource library.
struct Library {
    HMODULE module = nullptr;
    TGetResourceID getResourceID = nullptr;
};

struct Prefix {
    std::wstring folder;  // with a trailing separator
    std::wstring prefix;
};

struct MessageSources {
    std::recursive_mutex lock;
    std::vector<Prefix> prefixes;
    std::vector<Library> modules;
    // Libraries by file path; an entry without a module stands for a library that is not there.
    std::map<std::wstring, Library> byPath;
};
MessageSources& Sources()
{
    static MessageSources* sources = new MessageSources;  // libraries stay loaded for the process
    return *sources;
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
    if (!getId || !version || version() != MessageSystemVersion) {
        FreeLibrary(module);
        return library;
    }
    library.module = module;
    library.getResourceID = getId;
    return library;
}

// The library of a component in a language, loaded on first use. The caller holds the lock.
const Library& ComponentLibrary(MessageSources& sources, const Prefix& prefix, int language)
{
    std::wstring path = prefix.folder + L"lib" + prefix.prefix + std::to_wstring(language) + L".so";
    auto found = sources.byPath.find(path);
    if (found != sources.byPath.end())
        return found->second;
    CUnicodeString widePath(path.c_str(), static_cast<int>(path.size()));
    Library library;
    if (FileSystem::AccessFile(widePath, 0))
        library = LoadMessageLibrary(widePath);
    return sources.byPath.emplace(path, library).first->second;
}

bool FindIn(const Library& library, const CUnicodeString& id, CUnicodeString* text)
{
    if (!library.module)
        return false;
    const uint32_t resourceId = library.getResourceID(id.Ptr());
    return resourceId != 0 && PortLayer::FindStringW(library.module, resourceId, text);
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

int FindLanguageIndex(int code)
{
    for (int i = 0; i < static_cast<int>(sizeof languageCodes / sizeof languageCodes[0]); i++)
        if (languageCodes[i] == code)
            return i;
    return -1;
}

bool IsLanguageSupported(int code)
{
    return FindLanguageIndex(code) >= 0;
}

int NumberOfLanguages()
{
    return static_cast<int>(sizeof languageCodes / sizeof languageCodes[0]);
}

int GetLanguageCode(int index)
{
    if (index < 0 || index >= NumberOfLanguages()) {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    return languageCodes[index];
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
    for (const Prefix& p : sources.prefixes)
        if (p.folder == entry.folder && p.prefix == entry.prefix)
            return;
    sources.prefixes.push_back(entry);
}

bool AddResourceModule(const CUnicodeString& path)
{
    MessageSources& sources = Sources();
    std::lock_guard<std::recursive_mutex> guard(sources.lock);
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

bool FindResourceMessageText(const CUnicodeString& id, CUnicodeString* text)
{
    if (id.IsEmpty())
        return false;
    const int language = GetCurrentLanguageCode();
    MessageSources& sources = Sources();
    std::lock_guard<std::recursive_mutex> guard(sources.lock);
    for (const Prefix& prefix : sources.prefixes)
        if (FindIn(ComponentLibrary(sources, prefix, language), id, text))
            return true;
    for (const Library& module : sources.modules)
        if (FindIn(module, id, text))
            return true;
    if (language != englishCode)
        for (const Prefix& prefix : sources.prefixes)
            if (FindIn(ComponentLibrary(sources, prefix, englishCode), id, text))
                return true;
    return false;
}

}  // namespace PObj
