// The recognition languages as the Cocoa side shows them: one description per language of the
// engine's language database, keyed by the engine's internal name, made once per process.
#pragma once

#include "Cocoa/NSArray.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSString.h"
#include "VQAppCore/VQAppCoreBase.h"

class ILanguageDatabase;
class IStdLanguage;

class VQAPPCORE_API CLanguageDescription : public NSObject {
    NS_DECLARE_CLASS(CLanguageDescription)

    NSString* internalName() const { return internal.get(); }
    void setInternalName(const NSString* value);
    NSString* localizedName() const { return localized.get(); }
    void setLocalizedName(const NSString* value);
    bool isDictionarySupport() const { return dictionary; }
    void setIsDictionarySupport(bool value) { dictionary = value; }
    // 0 and 1 core languages, 2 constructed, 3 formal, 4 the user's, 5 data types.
    int type() const { return group; }
    void setType(int value) { group = value; }

    // The four values in order as property-list values (name, localized name, supported, type).
    NSRef<NSArray> encodedValues() const;
    // From encodedValues; null when the values are not of those kinds.
    static NSRef<CLanguageDescription> descriptionWithEncodedValues(const NSArray* values);
    NSRef<CLanguageDescription> copy() const;

private:
    NSRef<NSString> internal;
    NSRef<NSString> localized;
    bool dictionary = false;
    int group = 0;
};

class VQAPPCORE_API CLanguageDatabaseProviderInit {
public:
    // Made on first use from the document settings' language database, then the same object.
    static NSDictionary* GetLanguageDictionary();
    // The descriptions of the database's languages (what the first use makes).
    static NSRef<NSDictionary> describeLanguages(ILanguageDatabase* database);
    // A built-in language whose dictionaries (of every member, for a group) are full ones.
    static bool isDictionarySupported(const IStdLanguage* language);
    // The group of the engine's category.
    static int getLangCategory(const IStdLanguage* language);
};
