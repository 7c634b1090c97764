// MacResKit: exported Cocoa strings filled at load from the string tables of the framework's bundle.
//
// The bundle lies next to the library: <folder>/<bundle name>.framework/Resources/<localisation>.lproj.
// The headless Foundation has no NSBundle, so the framework finds its own bundle from its module
// path rather than by its identifier.
#include "MacResKit/MacResKit.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Cocoa/NSLog.h"
#include "Cocoa/NSString.h"
#include "PObj/Core.h"
#include "PObj/PortLayer.h"
#include "ResKitBundle.h"

#ifndef MACRESKIT_BUNDLE_NAME
// Must be a quoted literal, because OwnBundle joins it to ".framework/Resources" by literal
// concatenation. A build can define its own name to use another bundle.
#define MACRESKIT_BUNDLE_NAME "MacResKit"
#endif

namespace {

// Ties an exported variable to its lookup key. It holds the variable's address, so the tables can
// be const while Fill still writes through them. The key need not equal the variable's name.
struct CStringEntry {
    NSString** variable;
    const char* key;
};

}  // namespace

extern "C" {
// The exported variables start as null and get their strings from the load object at the end of
// the file. C linkage keeps the names unmangled, so a client can look them up by name; the lookup
// gives the address of the pointer, not the string. A new string needs a variable here and a row
// in one of the two tables, or it stays null.
NSString* MSG_COMMON_OK = nullptr;
NSString* MSG_COMMON_WARNING = nullptr;
NSString* MSG_COMMON_ERROR = nullptr;
NSString* MSG_COMMON_CANCEL = nullptr;
NSString* MSG_COMMON_RETRY = nullptr;
NSString* MSG_COMMON_YES = nullptr;
NSString* MSG_COMMON_NO = nullptr;
NSString* MSG_COMMON_ABORT = nullptr;
NSString* MSG_COMMON_IGNORE = nullptr;
NSString* MSG_COMMON_REPLACE = nullptr;
NSString* MSG_COMMON_STOP = nullptr;
NSString* MSG_RECOVER_DOCUMENT_TEXT1 = nullptr;
NSString* MSG_RECOVER_DOCUMENT_TEXT = nullptr;
NSString* MSG_RECOVER_DOCUMENT_BUTTON = nullptr;
NSString* MSG_RECOVER_DOCUMENT_CAPTION = nullptr;
NSString* MSG_DONT_SAVE_DOCUMENT_BUTTON = nullptr;
NSString* MSG_SAVE_DOCUMENT_BUTTON = nullptr;
NSString* MSG_DELETE_SELECTED_PAGES = nullptr;
NSString* MSG_DELETE_SELECTED_PAGES_WARNING = nullptr;
NSString* MSG_DELETE_SELECTED_PAGES_BUTTON = nullptr;
NSString* ERR_BAD_FILE_OPENING = nullptr;
NSString* MSG_NEED_MORE_FREE_SPACE_TITLE = nullptr;
NSString* MSG_NEED_MORE_FREE_SPACE_BODY = nullptr;
NSString* MSG_FILES_EXIST_TITLE = nullptr;
NSString* MSG_FILES_EXIST_BODY = nullptr;
NSString* MSG_SAVE_DOCUMENT_CHANGES_TEXT1 = nullptr;
NSString* MSG_SAVE_DOCUMENT_CHANGES_TEXT2 = nullptr;
NSString* MSG_AUTOMATIC_MODE_STOPING_ALERT_TITLE = nullptr;
NSString* MSG_AUTOMATIC_MODE_STOPING_ALERT_BODY = nullptr;
NSString* MSG_RESULTFILE_IS_EXIST = nullptr;
NSString* MSG_DOCUMENT_BUSY_ERROR = nullptr;
NSString* MSG_PELMARK_NOT_READY_ERROR_TITLE = nullptr;
NSString* MSG_PELMARK_CANT_EXECUTE_BLOCK_ERROR = nullptr;
NSString* MSG_PELMARK_NOT_READY_ERROR_BODY = nullptr;
NSString* MSG_PREFERENCES_LANGUAGE_GROUP_CORE = nullptr;
NSString* MSG_PREFERENCES_LANGUAGE_GROUP_ADITIONAL = nullptr;
NSString* MSG_PREFERENCES_LANGUAGE_GROUP_CONSTRACTED = nullptr;
NSString* MSG_PREFERENCES_LANGUAGE_GROUP_FORMAL = nullptr;
NSString* MSG_PREFERENCES_LANGUAGE_GROUP_USER = nullptr;
NSString* MSG_PREFERENCES_LANGUAGE_GROUP_DATATYPE = nullptr;
// Looked up as MSG_SH_UNTITLED_BATCH_NAME, so a string table has to use that key and not the
// variable's name.
NSString* MSG_UNTITLED_BATCH_NAME = nullptr;
// From here on the variables are filled by InitSdefMessages, which replaces the strings on each
// call. A client that copied such a pointer keeps the earlier string, while one that reads the
// variable again gets the new one.
NSString* MSG_VQ_TERMINILOGY = nullptr;
NSString* MSG_VQ_SUITE = nullptr;
NSString* MSG_VQ_APPLICATION = nullptr;
NSString* MSG_VQ_COMMAND_CREATE_NEW_DOCUMENT = nullptr;
NSString* MSG_VQ_COMMAND_IMPORT_FILE = nullptr;
NSString* MSG_VQ_COMMAND_RECOGNIZE = nullptr;
NSString* MSG_VQ_COMMAND_EXPORT = nullptr;
NSString* MSG_LANGUAGES_ENUMERATIONS = nullptr;
}  // extern "C"

namespace {

// The Common strings in the order they are filled, with the key each is looked up under.
const CStringEntry commonStrings[] = {
    {&MSG_COMMON_OK, "MSG_COMMON_OK"},
    {&MSG_COMMON_WARNING, "MSG_COMMON_WARNING"},
    {&MSG_COMMON_ERROR, "MSG_COMMON_ERROR"},
    {&MSG_COMMON_CANCEL, "MSG_COMMON_CANCEL"},
    {&MSG_COMMON_RETRY, "MSG_COMMON_RETRY"},
    {&MSG_COMMON_YES, "MSG_COMMON_YES"},
    {&MSG_COMMON_NO, "MSG_COMMON_NO"},
    {&MSG_COMMON_ABORT, "MSG_COMMON_ABORT"},
    {&MSG_COMMON_IGNORE, "MSG_COMMON_IGNORE"},
    {&MSG_COMMON_REPLACE, "MSG_COMMON_REPLACE"},
    {&MSG_COMMON_STOP, "MSG_COMMON_STOP"},
    {&MSG_RECOVER_DOCUMENT_TEXT1, "MSG_RECOVER_DOCUMENT_TEXT1"},
    {&MSG_RECOVER_DOCUMENT_TEXT, "MSG_RECOVER_DOCUMENT_TEXT"},
    {&MSG_RECOVER_DOCUMENT_BUTTON, "MSG_RECOVER_DOCUMENT_BUTTON"},
    {&MSG_RECOVER_DOCUMENT_CAPTION, "MSG_RECOVER_DOCUMENT_CAPTION"},
    {&MSG_DONT_SAVE_DOCUMENT_BUTTON, "MSG_DONT_SAVE_DOCUMENT_BUTTON"},
    {&MSG_SAVE_DOCUMENT_BUTTON, "MSG_SAVE_DOCUMENT_BUTTON"},
    {&MSG_DELETE_SELECTED_PAGES, "MSG_DELETE_SELECTED_PAGES"},
    {&MSG_DELETE_SELECTED_PAGES_WARNING, "MSG_DELETE_SELECTED_PAGES_WARNING"},
    {&MSG_DELETE_SELECTED_PAGES_BUTTON, "MSG_DELETE_SELECTED_PAGES_BUTTON"},
    {&ERR_BAD_FILE_OPENING, "ERR_BAD_FILE_OPENING"},
    {&MSG_NEED_MORE_FREE_SPACE_TITLE, "MSG_NEED_MORE_FREE_SPACE_TITLE"},
    {&MSG_NEED_MORE_FREE_SPACE_BODY, "MSG_NEED_MORE_FREE_SPACE_BODY"},
    {&MSG_FILES_EXIST_TITLE, "MSG_FILES_EXIST_TITLE"},
    {&MSG_FILES_EXIST_BODY, "MSG_FILES_EXIST_BODY"},
    {&MSG_SAVE_DOCUMENT_CHANGES_TEXT1, "MSG_SAVE_DOCUMENT_CHANGES_TEXT1"},
    {&MSG_SAVE_DOCUMENT_CHANGES_TEXT2, "MSG_SAVE_DOCUMENT_CHANGES_TEXT2"},
    {&MSG_AUTOMATIC_MODE_STOPING_ALERT_TITLE, "MSG_AUTOMATIC_MODE_STOPING_ALERT_TITLE"},
    {&MSG_AUTOMATIC_MODE_STOPING_ALERT_BODY, "MSG_AUTOMATIC_MODE_STOPING_ALERT_TITLE"},
    {&MSG_RESULTFILE_IS_EXIST, "MSG_RESULTFILE_IS_EXIST"},
    {&MSG_DOCUMENT_BUSY_ERROR, "MSG_DOCUMENT_BUSY_ERROR"},
    {&MSG_PELMARK_NOT_READY_ERROR_TITLE, "MSG_PELMARK_NOT_READY_ERROR_TITLE"},
    {&MSG_PELMARK_CANT_EXECUTE_BLOCK_ERROR, "MSG_PELMARK_CANT_EXECUTE_BLOCK_ERROR"},
    {&MSG_PELMARK_NOT_READY_ERROR_BODY, "MSG_PELMARK_NOT_READY_ERROR_BODY"},
    {&MSG_PREFERENCES_LANGUAGE_GROUP_CORE, "MSG_PREFERENCES_LANGUAGE_GROUP_CORE"},
    {&MSG_PREFERENCES_LANGUAGE_GROUP_ADITIONAL, "MSG_PREFERENCES_LANGUAGE_GROUP_ADITIONAL"},
    {&MSG_PREFERENCES_LANGUAGE_GROUP_CONSTRACTED, "MSG_PREFERENCES_LANGUAGE_GROUP_CONSTRACTED"},
    {&MSG_PREFERENCES_LANGUAGE_GROUP_FORMAL, "MSG_PREFERENCES_LANGUAGE_GROUP_FORMAL"},
    {&MSG_PREFERENCES_LANGUAGE_GROUP_USER, "MSG_PREFERENCES_LANGUAGE_GROUP_USER"},
    {&MSG_PREFERENCES_LANGUAGE_GROUP_DATATYPE, "MSG_PREFERENCES_LANGUAGE_GROUP_DATATYPE"},
    {&MSG_UNTITLED_BATCH_NAME, "MSG_SH_UNTITLED_BATCH_NAME"},
};

// These keys are looked up in the "SDEF" table, apart from the Common ones, and have no flag that
// limits them to one fill.
const CStringEntry sdefStrings[] = {
    {&MSG_VQ_TERMINILOGY, "MSG_VQ_TERMINILOGY"},
    {&MSG_VQ_SUITE, "MSG_VQ_SUITE"},
    {&MSG_VQ_APPLICATION, "MSG_VQ_APPLICATION"},
    {&MSG_VQ_COMMAND_CREATE_NEW_DOCUMENT, "MSG_VQ_COMMAND_CREATE_NEW_DOCUMENT"},
    {&MSG_VQ_COMMAND_IMPORT_FILE, "MSG_VQ_COMMAND_IMPORT_FILE"},
    {&MSG_VQ_COMMAND_RECOGNIZE, "MSG_VQ_COMMAND_RECOGNIZE"},
    {&MSG_VQ_COMMAND_EXPORT, "MSG_VQ_COMMAND_EXPORT"},
    {&MSG_LANGUAGES_ENUMERATIONS, "MSG_LANGUAGES_ENUMERATIONS"},
};

// Set once the Common strings are filled and never reset, so they are not replaced after that.
// Being constant-initialised, it is already false when the load object's constructor runs.
bool commonMessagesInitialized = false;

// The system log.
void ResKitLog(const char* message)
{
    // The message goes in as an argument and not as the format, so a percent sign in it would be
    // printed as it is.
    NSLog("%s", message);
}

// Creates the bundle on first use, which happens during the fill at load, so it depends on no
// initialisation order between globals. The bundle picks its localisation when constructed, so
// later changes to the language environment variables have no effect on this library.
MacResKit::CResKitBundle& OwnBundle()
{
    static std::unique_ptr<MacResKit::CResKitBundle> bundle;
    if (!bundle) {
        // The bundle name is appended without a separator, so the folder has to end with one:
        // "/opt/app/" gives "/opt/app/MacResKit.framework/Resources".
        PObj::CString folder = PObj::FileSystem::GetCurrentModuleDir().CreateString(PObj::CP_UTF8);
        bundle = std::make_unique<MacResKit::CResKitBundle>(std::string(folder.Ptr()) + MACRESKIT_BUNDLE_NAME
                                                            ".framework/Resources");
    }
    return *bundle;
}

// Strings that a later fill replaced: clients may still hold them, so they are kept for the process.
std::vector<NSString*>& RetiredStrings()
{
    // Allocated and never deleted, so no destructor of the list runs at exit or unload.
    static std::vector<NSString*>* retired = new std::vector<NSString*>;
    return *retired;
}

// Looks the key up in the table and keeps the text in the variable for the process. A string the
// variable held before stays alive: clients may still hold it.
void Fill(const CStringEntry& entry, const char* table)
{
    // A key the table lacks comes back as its own text, so a missing translation shows up as the
    // key's name.
    std::string text = OwnBundle().localizedString(entry.key, table);
    // On the first fill the variable is null and nothing is retired. Each further InitSdefMessages
    // call moves eight strings to the retired list.
    if (*entry.variable)
        RetiredStrings().push_back(*entry.variable);
    *entry.variable = NSStr(text).detach();
}

}  // namespace

// Fills the Common strings once per process. It runs at load, so a client's later call changes
// nothing and just writes log lines.
void InitCommonMessages()
{
    // Logged before the check, so a repeated call writes this line and then the "already been
    // initialized" one. The tests compare this order.
    ResKitLog("Start initialize Common messages");
    if (commonMessagesInitialized) {
        ResKitLog("Common messages have already been initialized.");
        return;
    }
    for (const CStringEntry& entry : commonStrings)
        Fill(entry, "Common");
    ResKitLog("Common messages have initialized.");
    // Set after the loop, so if a fill throws, the flag stays false. A later call then starts
    // again, and Fill retires the strings that were already set.
    commonMessagesInitialized = true;
}

// Has no guard and no closing log line. Each call looks all the texts up again and creates new
// string objects, even when the texts have not changed.
void InitSdefMessages()
{
    ResKitLog("Start initialize Sdef messages");
    for (const CStringEntry& entry : sdefStrings)
        Fill(entry, "SDEF");
}

namespace {

// The Common strings come first, and the log shows that order. The first fill also creates the
// bundle, so the localisation is settled here for both tables.
void MacResKitInitializer()
{
    InitCommonMessages();
    InitSdefMessages();
}

void MacResKitFinalizer()
{
    // The strings stay for the life of the process.
}

// Runs the initialiser and finaliser through the lifetime of one global object, so loading the
// library is enough to fill the strings.
struct CMacResKitLoad {
    CMacResKitLoad() { MacResKitInitializer(); }
    ~CMacResKitLoad() { MacResKitFinalizer(); }
};
// The variables, tables and flag used by this constructor have constant initialisers, so they are
// ready before it runs. A table that needed run-time initialisation would have to be defined above
// this object.
CMacResKitLoad macResKitLoad;

}  // namespace
