// Process-level services of start-up: the temporary folder shared by running copies, the command
// line, the open-file limit and the scripting definition.
#include "VQAppCore/SystemHelpers.h"

#include <cerrno>
#include <filesystem>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSURL.h"
#include "Cocoa/NSXMLDocument.h"
#include "PObj/PortLayer.h"
#include "PObj/ShellPortCalls.h"
#include "PObj/TempFile.h"

namespace {

// Provides separate services for a starting process, of which the handling of the temporary folder
// is the most involved. There a plist of process ids is the state shared between running copies:
// tryClearTmpPath reads it, uses isSomeApplicationRunning to decide whether the folder may be
// emptied, and writes it back with its own id added. The command line, the open-file limit and the
// merged scripting definition do not depend on that registry or on each other.
const char ApplicationListKey[] = "applicationListKey";

std::string Utf8(const PObj::CUnicodeString& text)
{
    return std::string(PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr());
}

// A registered process id whose process is still there.
bool IsRunningProcess(NSObject* entry)
{
    auto* number = dynamic_cast<NSNumber*>(entry);
    // An entry that is not a number becomes 0. Zero and negative ids are refused, because kill
    // would take them for process groups.
    const long long pid = number ? number->longLongValue() : 0;
    // Signal 0 delivers nothing and just tests for the process. EPERM means that it exists but
    // belongs to another user, so it counts as running.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace

bool VQSystemHelpers::isSomeApplicationRunning(const NSArray* processIds) const
{
    for (NSUInteger i = 0; processIds != nullptr && i < processIds->count(); i++)
        if (IsRunningProcess(processIds->objectAtIndex(i)))
            return true;
    return false;
}

void VQSystemHelpers::tryClearTmpPath()
{
    const std::string folder = Utf8(PObj::TempFile::GetTemporaryDir());
    struct stat info;
    // Only a real folder of ours is emptied: never through a link.
    if (folder.empty() || ::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return;
    const std::string registry = folder + "/RunningApplications.plist";
    NSRef<NSDictionary> stored;
    // Without a registry nothing is deleted: there is no list to tell whose files these are, and
    // the function just records this process.
    if (::access(registry.c_str(), F_OK) == 0) {
        stored = NSDictionary::dictionaryWithContentsOfFile(NSStr(registry).get());
        // A registry that cannot be read or holds no array gives a null list. That counts as
        // nobody running, so a folder that is not shared is emptied.
        NSArray* list = stored ? dynamic_cast<NSArray*>(stored->objectForKey(NSStr(ApplicationListKey).get())) : nullptr;
        // The per-user folder every program of the suite shares (the application takes a folder of
        // its own inside it) is not one application's to empty: other programs' files live there.
        const bool shared = std::filesystem::path(folder).filename() == "pelmark-" + std::to_string(::getuid());
        if (!shared && !isSomeApplicationRunning(list)) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(folder, error))
                std::filesystem::remove_all(entry.path(), error);
            // The registry file went with the rest of the folder, so the list read from it is
            // dropped and the new one starts with this process alone.
            stored = nullptr;
        }
    }
    NSRef<NSMutableArray> list = NSMutableArray::array();
    if (stored) {
        if (auto* old = dynamic_cast<NSArray*>(stored->objectForKey(NSStr(ApplicationListKey).get())))
            for (NSUInteger i = 0; i < old->count(); i++)
                if (IsRunningProcess(old->objectAtIndex(i)))  // ended processes leave the list
                    list->addObject(old->objectAtIndex(i));
    }
    list->addObject(NSNumber::numberWithLongLong(static_cast<long long>(::getpid())).get());
    NSRef<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
    dictionary->setObject(list.get(), NSStr(ApplicationListKey).get());
    // The second argument asks for an atomic write, so that another copy does not read a
    // half-written list.
    dictionary->writeToFile(NSStr(registry).get(), true);
    ::chmod(registry.c_str(), 0600);  // the user's own, as everything the program keeps
}

bool VQSystemHelpers::setCommandLine(const std::vector<PObj::CUnicodeString>& arguments, NSError**)
{
    PObj::CUnicodeString line;
    for (size_t i = 0; i < arguments.size(); i++) {
        if (i > 0)
            line += L' ';
        // Each argument is quoted by itself before joining, so one that contains a space stays one
        // argument when the line is split again.
        line += PObj::QuoteCommandLineArgument(arguments[i]);
    }
    SetCommandLineW(line.Ptr());
    return true;
}

bool VQSystemHelpers::tryUpDescriptorsLimitTo(unsigned long limit)
{
    struct rlimit current;
    // A limit that cannot be read is left as it is and not reported as a failure.
    if (::getrlimit(RLIMIT_NOFILE, &current) != 0)
        return true;
    rlim_t wanted = static_cast<rlim_t>(limit);
    // The soft limit may not exceed the hard one. A request for 10000 under a hard limit of 4096
    // sets 4096, and the result is still true if that succeeds.
    if (current.rlim_max != RLIM_INFINITY && current.rlim_max < wanted)
        wanted = current.rlim_max;
    current.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &current) == 0;
}

NSRef<NSData> VQSystemHelpers::combinedSdefDataWith(NSXMLDocument* definition, const NSArray* sdefPaths) const
{
    if (!definition)
        return {};
    NSXMLElement* root = definition->rootElement();
    for (NSUInteger i = 0; sdefPaths && root && i < sdefPaths->count(); ++i) {
        auto* path = dynamic_cast<NSString*>(sdefPaths->objectAtIndex(i));
        if (!path)
            continue;
        // The parser reads no outside DTD or entity.
        NSRef<NSError> error;
        // A definition that fails to load is logged and skipped; the remaining ones are still
        // merged.
        NSRef<NSXMLDocument> secondary = NSXMLDocument::documentWithContentsOfURL(NSURL::fileURLWithPath(path).get(), 0, &error);
        NSXMLElement* secondaryRoot = secondary ? secondary->rootElement() : nullptr;
        if (!secondaryRoot) {
            NSLog("Error loading secondary .sdef file '%s': %s", path->UTF8String(),
                  error ? error->localizedDescription()->UTF8String() : "no root element");
            continue;
        }
        // Detaching shortens the child list, so index 0 is the next child each time and the order
        // is kept.
        while (secondaryRoot->childCount() > 0) {
            // This reference keeps the child alive between leaving the old tree and joining the
            // new one.
            NSRef<NSXMLNode> child = NSRef<NSXMLNode>::retain(secondaryRoot->childAtIndex(0));
            child->detach();
            root->addChild(child.get());
        }
    }
    definition->setCharacterEncoding(NSStr("UTF-8").get());
    return definition->XMLDataWithOptions(NSXMLNodeCompactEmptyElement);
}
