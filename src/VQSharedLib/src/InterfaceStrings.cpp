/*
 * Fills a set of global string pointers with the localized texts of the library's bundle. The
 * pointers are null until VQSharedLibLocalizedStrings::load() has run, so code that shows one of
 * them calls load() first; repeated calls cost little and change nothing.
 */
#include "VQSharedLib/InterfaceStrings.h"

#include <atomic>
#include <mutex>

#include "VQSharedLib/SdefXml.h"

NS_IMPLEMENT_CLASS(VQSharedLibLocalizedStrings, NSObject)

NSString* FMT_COMMON_TOO_MANU_LANGUAGES_WARNING = nullptr;
NSString* MSG_COMMON_TOO_FEW_LANGUAGES_WARNING = nullptr;
NSString* FMT_COMMON_LANGUAGES = nullptr;
NSString* MSG_COMMON_RECENT_LANGUAGES = nullptr;
NSString* MSG_COMMON_SHOW_RECENT_LANGUAGES = nullptr;
NSString* MSG_COMMON_HIDE_RECENT_LANGUAGES = nullptr;
NSString* MSG_PREFERENCES_LANGUAGES = nullptr;
NSString* MSG_EXPORT_PAPER_SIZE_AUTO = nullptr;
NSString* MSG_EXPORT_PAPER_SIZE_CUSTOM = nullptr;

// The comment argument is accepted but not used: it documents the text for translators and has no
// effect on the result.
NSRef<NSString> NSLocalizedStringFromTable(const NSString* key, const NSString* table, const NSString* /*comment*/)
{
    return VQSharedLibBundle()->localizedStringForKey(key, NSStr("").get(), table);
}

void VQSharedLibLocalizedStrings::load()
{
    static std::once_flag filled;
    // Callers on other threads wait here until the first one has filled the table, so after load()
    // returns every pointer listed below is set.
    std::call_once(filled, [] {
        struct Entry {
            // The address of the global, so that the loop can set it.
            NSString** variable;
            const char* key;
            const char* comment;
        };
        // A new text needs its global and a row here, or its pointer stays null. The FMT_ texts go
        // through a formatter that passes one long, so a translation must keep exactly one %ld.
        static const Entry strings[] = {
            {&FMT_COMMON_TOO_MANU_LANGUAGES_WARNING, "FMT_COMMON_TOO_MANU_LANGUAGES_WARNING",
             "Selecting more than %ld languages makes recognition slow."},
            {&MSG_COMMON_TOO_FEW_LANGUAGES_WARNING, "MSG_COMMON_TOO_FEW_LANGUAGES_WARNING", "At least one language must be selected."},
            {&FMT_COMMON_LANGUAGES, "FMT_COMMON_LANGUAGES", "%ld languages"},
            {&MSG_COMMON_RECENT_LANGUAGES, "MSG_COMMON_RECENT_LANGUAGES", "Recent langiages"},
            {&MSG_COMMON_SHOW_RECENT_LANGUAGES, "MSG_COMMON_SHOW_RECENT_LANGUAGES", "Show recent langiages"},
            {&MSG_COMMON_HIDE_RECENT_LANGUAGES, "MSG_COMMON_HIDE_RECENT_LANGUAGES", "Hide recent langiages"},
            {&MSG_PREFERENCES_LANGUAGES, "MSG_PREFERENCES_LANGUAGES", "Languages"},
            {&MSG_EXPORT_PAPER_SIZE_AUTO, "MSG_EXPORT_PAPER_SIZE_AUTO", "Automatic"},
            {&MSG_EXPORT_PAPER_SIZE_CUSTOM, "MSG_EXPORT_PAPER_SIZE_CUSTOM", "Custom size..."},
        };
        for (const Entry& entry : strings) {
            NSRef<NSString> text = NSLocalizedStringFromTable(NSStr(entry.key).get(), NSStr("").get(), NSStr(entry.comment).get());
            // Kept for the process: clients hold the pointer.
            *entry.variable = text.detach();
        }
    });
}
