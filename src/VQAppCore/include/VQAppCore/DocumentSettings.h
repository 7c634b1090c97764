// The document settings: every export setting of the application and the recognition languages,
// one key-value object over the user defaults' "packetOptions" dictionary. Every export key has a
// default; reading a key that has no stored value answers its default, which the next write
// stores.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSString.h"
#include "PObj/Array.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

class CPacketOptions;

// Adds the name to the list unless it is there; an English name gives way to a combined language
// with English, and a combined one replaces plain English.
VQAPPCORE_API void addLanguageToArray(const std::wstring& name, std::vector<std::wstring>& names);

class VQAPPCORE_API VQDocumentSettings {
public:
    // The one shared object of the process.
    static VQDocumentSettings* instance();

    // The stored value of the key; else its default, which the next write then stores; else null
    // (logged).
    NSRef<NSObject> valueForKey(const PObj::CUnicodeString& key);
    // Stores the value and writes the settings; a key without a default is an internal error. A
    // PDF security setting is pushed into the engine at once.
    void setValueForKey(NSObject* value, const PObj::CUnicodeString& key);
    // Stores the value (the key needs no default; null removes it) and writes the settings.
    void addValueForKey(NSObject* value, const PObj::CUnicodeString& key);
    // The value as a number: nothing reads as 0 or false, a value that is not a number is an
    // internal error.
    int intValueForKey(const PObj::CUnicodeString& key);
    bool boolValueForKey(const PObj::CUnicodeString& key);
    // The default of the key, or null.
    NSRef<NSObject> defaultValueForKey(const PObj::CUnicodeString& key) const;
    // Every key with its default.
    static NSRef<NSDictionary> getDefaults();
    // The groups of settings, in the order of the defaults.
    enum TOptionsGroup { OG_Additional, OG_Pdf, OG_DocX, OG_XlsX, OG_PptX, OG_Epub, OG_Fb2, OG_Image, OG_Rtf, OG_Odt,
                         OG_Txt, OG_Html, OG_Csv };
    // Writes the defaults of the group's keys into the settings, with one write at the end.
    void resetOptions(TOptionsGroup group);
    // Every group but the general one, with one write at the end.
    void resetAllOptions();
    // The keys of the defaults followed by "preferencesRecognitionLanguages".
    NSRef<NSArray> allKeys() const;
    // Whether the key is one of the two PDF passwords, which never leave the process in the clear.
    static bool isPasswordKey(const PObj::CUnicodeString& key);

    // The file export mode: "exportSaveOption" (0 one file for all pages).
    int exportMode();
    // Whether images are saved as one multi-page file: DCX or TIFF with "exportSaveMultyPageImage".
    bool isMultyPageImage();
    // The core's options the settings are pushed into: the open document's, else the settings' own
    // untitled options (loaded on first use).
    CPacketOptions* packetOptions();
    // The recognition languages ("preferencesRecognitionLanguages", the engine's names joined by
    // ","): without a stored list the default one, stored as "DefaultLanguagesList"; the first
    // answer in the process is pushed into the engine.
    PObj::CUnicodeString recognitionLanguges();
    // Stores the list, pushes it into the engine's options and writes the settings.
    void setRecognitionLanguges(const PObj::CUnicodeString& list);
    // The languages proposed from the user's system languages, as far as the engine has them, and
    // English.
    PObj::CUnicodeString defaultLanguages();
    // At most three of the names in the filter: the first system language the engine has, and
    // English.
    static std::vector<std::wstring> defaultSupportedLanguagesWithFilter(const std::vector<std::wstring>& filter);
    // System language codes (lower case) and the engine's language names.
    static const std::map<std::wstring, std::wstring>& languageCodes();
    // Whether the names are the stored default language list, in any order.
    bool isDefaultLanguageList(const PObj::CArray<PObj::CUnicodeString>& names);

    // Drops the settings in memory: the next read takes them from the user defaults again.
    void reload();
    // Writes the settings, without the passwords, to "packetOptions.plist" in the folder; the
    // passwords go to the credential store under that folder.
    bool save(const PObj::CUnicodeString& folder);
    // Stores the settings, without the passwords, in the user defaults; nothing while suspended.
    void synchronize();
    // Nested suspension of writes; the last resume writes.
    void setStopSynchronization(bool stop);
    bool stopSynchronization() const;
    bool qtRunning() const { return quickTaskRunning; }
    void setQtRunning(bool running) { quickTaskRunning = running; }
    // Set while a scenario's new document loads its options: the settings then do not write back
    // into the global settings. Not stored.
    bool dontSyncToGlobal() const { return noSyncToGlobal; }
    void setDontSyncToGlobal(bool stop) { noSyncToGlobal = stop; }

    // The fixed names of the stored settings.
    static const char* const PropertyFileName;        // "packetOptions.plist"
    static const char* const PropertyDictionaryName;  // "packetOptions"

private:
    VQDocumentSettings();
    NSMutableDictionary* options();
    void dropValuesOfTheWrongKind();
    NSRef<NSDictionary> optionsWithoutPasswords();
    // The passwords' scope in the credential store: the document's folder, or "global" for none.
    static std::string passwordScope(const PObj::CUnicodeString& folder);
    void readPasswords(const PObj::CUnicodeString& folder);
    void storePasswords(const PObj::CUnicodeString& folder);
    void synchronizeLocked();

    mutable std::recursive_mutex mutex;
    NSRef<NSMutableDictionary> loaded;
    NSRef<NSDictionary> defaults;
    CPacketOptions* untitledOptions = nullptr;
    // A document's settings file that could not be read, kept aside at the next write.
    PObj::CUnicodeString damagedFile;
    int stopCount = 0;
    bool languagesPushed = false;
    bool quickTaskRunning = false;
    bool noSyncToGlobal = false;
};
