/*
 * Finds the Pelmark application, asks it through workflow scripts for its recognition languages
 * and preferences, and answers key lookups from the results. init locates the application and
 * loads the languages; updateAeteResource repeats that query and adds the preferences. Languages
 * end up in groups, sorted by name, while preferences become a dictionary that valueForKey
 * searches before its built-in names. Both queries write the ready flag, which therefore holds the
 * outcome of the latest one.
 */
#include "ActionKit/AVQAeteResourceController.h"

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

#include "ActionKit/AVQWorkflowScripts.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNumber.h"
#include "VQSharedLib/TypesConverter.h"

VQ_IMPLEMENT_SINGLETON_CLASS(AVQAeteResourceController, CVQSingleton)

namespace {

std::string ModuleFolder()
{
    Dl_info info{};
    // dladdr returns zero on failure. It maps an address to the file of the module that contains
    // it, so this function's own address leads to this module.
    if (dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || !info.dli_fname)
        return {};
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

std::string Text(const NSObject* value)
{
    // Casting a null value gives null too, so null ends as the empty string below; other objects
    // give their description.
    if (const auto* text = dynamic_cast<const NSString*>(value))
        return text->utf8();
    return value ? value->description()->utf8() : std::string();
}

}  // namespace

void AVQAeteResourceController::init()
{
    CVQSingleton::init();
    applicationPath = locateApplication(defaultLocation());
    if (!applicationPath.empty()) {
        NSLog("Automator find Pelmark app at path %s", applicationPath.c_str());
        registerApplication(applicationPath);
    }
    groups.clear();
    updateLanguagesList();
}

AVQAeteResourceController::Location AVQAeteResourceController::defaultLocation()
{
    Location location;
    location.environment = [](const char* name) { return static_cast<const char*>(std::getenv(name)); };
    location.frameworkPath = ModuleFolder();
    location.pathForIdentifier = []() { return std::string(); };
    return location;
}

// The first hit wins: environment variable, program beside the framework, enclosing bundle, then
// pathForIdentifier. The environment value is returned as it stands, without a check on disk, so a
// variable set to an empty string also ends the search.
std::string AVQAeteResourceController::locateApplication(const Location& location)
{
    if (location.environment)
        if (const char* given = location.environment("BaseApplicationPath"))
            return given;
    namespace fs = std::filesystem;
    if (!location.frameworkPath.empty()) {
        fs::path folder = fs::path(location.frameworkPath);
        // The install layout: the application's program lies beside the framework.
        std::error_code error;
        // The error_code overload reports a failed check as false instead of throwing. The result
        // is the folder, not the path of the program in it.
        if (fs::is_regular_file(folder / "Pelmark", error) && access((folder / "Pelmark").c_str(), X_OK) == 0)
            return folder.string();
        // An application bundle: <name>.app/Contents/<folder>/Automator/<framework>.
        fs::path up = folder;
        // For example, /A/P.app/Contents/Frameworks/Automator goes up two levels to
        // /A/P.app/Contents and one more to /A/P.app, which is returned. Without a Contents level
        // the first two steps already reach the .app folder.
        if (up.filename() == "Automator") {
            up = up.parent_path().parent_path();
            if (up.filename() == "Contents")
                up = up.parent_path();
            if (up.extension() == ".app")
                return up.string();
        }
    }
    return location.pathForIdentifier ? location.pathForIdentifier() : std::string();
}

bool AVQAeteResourceController::registerApplication(const std::string&)
{
    // The application is reached through its bus name: there is nothing to register.
    return true;
}

bool AVQAeteResourceController::updateAeteResource()
{
    updateLanguagesList();
    updateBaseApplicationDefaults();
    return ready;
}

void AVQAeteResourceController::updateLanguagesList()
{
    NSRef<NSError> error;
    NSRef<NSAppleEventDescriptor> answer = AVQWorkflowScriptExecutor()->executeScriptFunctionWithArgumentsArray(NSStr("GetLangList").get(), nullptr, &error);
    // Cleared before the answer is looked at, so a failed script leaves no old languages behind.
    groups.clear();
    if (answer)
        for (NSInteger i = 1; i <= answer->numberOfItems(); ++i)
            updateLangGroup(groups, answer->descriptorAtIndex(i));
    ready = !error;
}

void AVQAeteResourceController::updateLangGroup(std::vector<NSRef<CRecognitionLanguageGroup>>& groups,
                                                const NSAppleEventDescriptor* record)
{
    // Missing fields are left empty (the record model itself refuses a record without them).
    NSRef<NSDictionary> fields = record ? TypesConverter::dictionary(record) : NSRef<NSDictionary>();
    std::string identifier, localizedName, groupName;
    bool hasDictionary = false;
    if (fields) {
        localizedName = Text(fields->objectForKey(NSStr("localizedName").get()));
        identifier = Text(fields->objectForKey(NSStr("identifier").get()));
        if (const auto* flag = dynamic_cast<const NSNumber*>(fields->objectForKey(NSStr("hasDictionary").get())))
            hasDictionary = flag->boolValue();
        groupName = Text(fields->objectForKey(NSStr("groupName").get()));
    }
    NSRef<CRecognitionLanguage> language =
        CRecognitionLanguage::initWithIdentifier(NSStr(identifier).get(), NSStr(localizedName).get(), hasDictionary);
    // Sorted by localized name; equal names keep their order of arrival.
    NSMutableArray* languages = groupWithName(groupName, groups)->languages();
    // Searches from the end: French against Czech, German starts at 2, passes German and stops at
    // 1. The comparison goes by UTF-8 bytes, so a name starting with an accented letter sorts
    // after Z.
    NSUInteger index = languages->count();
    while (index > 0 && static_cast<CRecognitionLanguage*>(languages->objectAtIndex(index - 1))->localizedName()->utf8() > localizedName)
        --index;
    languages->insertObject(language.get(), index);
}

// Returns the existing group or appends a new one, so groups keep their order of first arrival.
// The pointer is borrowed from the reference in the vector: it survives growth of the vector, but
// clearing the vector drops that reference.
CRecognitionLanguageGroup* AVQAeteResourceController::groupWithName(const std::string& name,
                                                                    std::vector<NSRef<CRecognitionLanguageGroup>>& groups)
{
    for (const NSRef<CRecognitionLanguageGroup>& group : groups)
        if (group->localizedName()->utf8() == name)
            return group.get();
    groups.push_back(CRecognitionLanguageGroup::initWithIdentifier(NSStr(name).get(), NSStr(name).get()));
    return groups.back().get();
}

void AVQAeteResourceController::updateBaseApplicationDefaults()
{
    NSRef<NSError> error;
    NSRef<NSAppleEventDescriptor> answer =
        AVQWorkflowScriptExecutor()->executeScriptFunctionWithArgumentsArray(NSStr("GetPreferencies").get(), nullptr, &error);
    NSRef<NSDictionary> values = answer ? TypesConverter::dictionary(answer.get()) : NSRef<NSDictionary>();
    // A failed query replaces the old values as well, with an empty dictionary, so preferences is
    // not null after this call.
    preferences = values ? NSDictionary::dictionaryWithDictionary(values.get()) : NSDictionary::dictionary();
    ready = !error;
}

bool AVQAeteResourceController::hasValueForKey(const NSString* key) const
{
    return key && preferences->objectForKey(key) != nullptr;
}

NSRef<NSObject> AVQAeteResourceController::valueForKey(const NSString* key) const
{
    if (!key)
        return nullptr;
    // A fetched preference takes precedence over the built-in names below. The dictionary only
    // lends the object, so the result retains it.
    if (NSObject* value = preferences->objectForKey(key))
        return NSRef<NSObject>::retain(value);
    if (key->isEqualToString(NSStr("recognitionLanguages").get()))
        return languages;
    if (key->isEqualToString(NSStr("pelmarkApplicationPath").get()))
        return applicationPath.empty() ? NSRef<NSObject>() : NSRef<NSObject>(NSStr(applicationPath));
    if (key->isEqualToString(NSStr("isReady").get()))
        return NSNumber::numberWithBool(ready);
    return nullptr;
}
