// The shared library's interface strings, filled from its own "Localizable" strings table when the
// library is loaded (a key the table lacks stands for its text).
#pragma once

#include "Cocoa/NSString.h"

#define VQSHARED_STRINGS_API __attribute__((visibility("default")))

extern VQSHARED_STRINGS_API NSString* FMT_COMMON_TOO_MANU_LANGUAGES_WARNING;
extern VQSHARED_STRINGS_API NSString* MSG_COMMON_TOO_FEW_LANGUAGES_WARNING;
extern VQSHARED_STRINGS_API NSString* FMT_COMMON_LANGUAGES;
extern VQSHARED_STRINGS_API NSString* MSG_COMMON_RECENT_LANGUAGES;
extern VQSHARED_STRINGS_API NSString* MSG_COMMON_SHOW_RECENT_LANGUAGES;
extern VQSHARED_STRINGS_API NSString* MSG_COMMON_HIDE_RECENT_LANGUAGES;
extern VQSHARED_STRINGS_API NSString* MSG_PREFERENCES_LANGUAGES;
extern VQSHARED_STRINGS_API NSString* MSG_EXPORT_PAPER_SIZE_AUTO;
extern VQSHARED_STRINGS_API NSString* MSG_EXPORT_PAPER_SIZE_CUSTOM;

// The class by which the library finds its bundle; load fills the strings above once per process.
class VQSHARED_STRINGS_API VQSharedLibLocalizedStrings : public NSObject {
    NS_DECLARE_CLASS(VQSharedLibLocalizedStrings)
    static void load();
};

// The key's text in the library's strings table of that name (null or empty: "Localizable"); the
// comment is for the translators only.
VQSHARED_STRINGS_API NSRef<NSString> NSLocalizedStringFromTable(const NSString* key, const NSString* table, const NSString* comment);
