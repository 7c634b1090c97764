// The recognition-language descriptions of the Cocoa side.
#include "VQAppCore/LanguageDescriptions.h"

#include "Cocoa/NSNumber.h"
#include "Engine/Languages.h"
#include "Engine/Options.h"
#include "PObj/Base.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/PacketOptions.h"

// Turns the engine's recognition languages into description objects, held in one dictionary under
// their internal names. GetLanguageDictionary builds it from the packet options' language database
// on first use and then hands out the same one. A description has two names, a flag for full
// dictionary support and a category number. encodedValues and descriptionWithEncodedValues take it
// to an array of four values and back, so both must keep the same order.
NS_IMPLEMENT_CLASS(CLanguageDescription, NSObject)

namespace {

// The engine's dictionary kind of a full dictionary.
constexpr int FullDictionary = 1;

NSRef<NSDictionary>& heldDictionary()
{
    static NSRef<NSDictionary> dictionary;
    return dictionary;
}

// Expects a simple language. Groups must be resolved to their members first, as
// isDictionarySupported does, or they count as an internal error.
bool simpleHasFullDictionary(const IStdLanguage* language)
{
    const IStdSimpleLanguage* simple = dynamic_cast<const IStdSimpleLanguage*>(language);
    if (!simple) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    return simple->GetMorphologyKind() == FullDictionary;
}

}  // namespace

void CLanguageDescription::setInternalName(const NSString* value)
{
    internal = NSRef<NSString>::retain(const_cast<NSString*>(value));
}

void CLanguageDescription::setLocalizedName(const NSString* value)
{
    localized = NSRef<NSString>::retain(const_cast<NSString*>(value));
}

NSRef<NSArray> CLanguageDescription::encodedValues() const
{
    // An array cannot hold null, so an unset name is stored as an empty string and comes back as
    // one after decoding.
    const NSRef<NSString> empty = NSString::string();
    return NSArray::arrayWithObjects({internal ? internal.get() : empty.get(), localized ? localized.get() : empty.get(),
                                      NSNumber::numberWithBool(dictionary).get(), NSNumber::numberWithInt(group).get()});
}

NSRef<CLanguageDescription> CLanguageDescription::descriptionWithEncodedValues(const NSArray* values)
{
    // The count and the four types are checked before an object is made, so bad input gives null
    // and never a half-filled description.
    if (!values || values->count() != 4)
        return nullptr;
    NSString* name = dynamic_cast<NSString*>(values->objectAtIndex(0));
    NSString* shown = dynamic_cast<NSString*>(values->objectAtIndex(1));
    NSNumber* supported = dynamic_cast<NSNumber*>(values->objectAtIndex(2));
    NSNumber* type = dynamic_cast<NSNumber*>(values->objectAtIndex(3));
    if (!name || !shown || !supported || !type)
        return nullptr;
    NSRef<CLanguageDescription> description = NSMake<CLanguageDescription>();
    description->setInternalName(name);
    description->setLocalizedName(shown);
    description->setIsDictionarySupport(supported->boolValue());
    description->setType(type->intValue());
    return description;
}

NSRef<CLanguageDescription> CLanguageDescription::copy() const
{
    NSRef<CLanguageDescription> description = NSMake<CLanguageDescription>();
    description->setInternalName(internal.get());
    description->setLocalizedName(localized.get());
    description->setIsDictionarySupport(dictionary);
    description->setType(group);
    return description;
}

NSDictionary* CLanguageDatabaseProviderInit::GetLanguageDictionary()
{
    // Taken by reference, so the assignment below fills the held dictionary itself. When there is
    // no database nothing is stored, and the next call tries again.
    NSRef<NSDictionary>& dictionary = heldDictionary();
    if (!dictionary) {
        CPacketOptions* options = VQDocumentSettings::instance()->packetOptions();
        IBatchOptions* batchOptions = options ? options->BatchOptions() : nullptr;
        ILanguageDatabase* database = batchOptions ? batchOptions->GetLanguageDatabase() : nullptr;
        if (!database) {
            POBJ_INTERNAL_ERROR();
            return nullptr;
        }
        dictionary = describeLanguages(database);
    }
    // The static reference keeps ownership; the caller only borrows the pointer.
    return dictionary.get();
}

NSRef<NSDictionary> CLanguageDatabaseProviderInit::describeLanguages(ILanguageDatabase* database)
{
    NSRef<NSMutableDictionary> described = NSMutableDictionary::dictionary();
    ILanguages* languages = database->Languages();
    for (int i = 0; i < languages->Count(); i++) {
        PObj::CPtr<IStdLanguage> language = languages->Item(i);
        NSRef<CLanguageDescription> description = NSMake<CLanguageDescription>();
        const NSRef<NSString> name = NSString::stringWithUnicodeString(language->GetInternalName());
        description->setInternalName(name.get());
        description->setLocalizedName(NSString::stringWithUnicodeString(language->GetExternalName()).get());
        description->setIsDictionarySupport(isDictionarySupported(language.Ptr()));
        description->setType(getLangCategory(language.Ptr()));
        // The internal name is the key, so a later language with the same name would replace the
        // earlier one.
        described->setObject(description.get(), name.get());
    }
    return NSRef<NSDictionary>::retain(described.get());
}

bool CLanguageDatabaseProviderInit::isDictionarySupported(const IStdLanguage* language)
{
    // A language that is not predefined counts as having no dictionary support, whatever its kind.
    if (!language->IsPredefined())
        return false;
    if (dynamic_cast<const IStdSimpleLanguage*>(language))
        return simpleHasFullDictionary(language);
    const IStdGroupLanguage* group = dynamic_cast<const IStdGroupLanguage*>(language);
    if (!group) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    ILanguages* all = language->LanguageDatabase()->Languages();
    // A group is supported only if its members all have a full dictionary. With three members of
    // which the second lacks one, the loop ends there with false; a group without members gives
    // true.
    for (int i = 0; i < group->GetMembersCount(); i++) {
        // The group gives its members by name only, so they are looked up in the whole database. A
        // name that is not found is an internal error and leaves the group unsupported.
        const int found = all->Find(group->GetMemberName(i));
        PObj::CPtr<IStdLanguage> member = found >= 0 ? all->Item(found) : PObj::CPtr<IStdLanguage>();
        if (!member) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        if (!simpleHasFullDictionary(member.Ptr()))
            return false;
    }
    return true;
}

int CLanguageDatabaseProviderInit::getLangCategory(const IStdLanguage* language)
{
    // Indexed by the engine's category: 0 becomes 4, 1 to 4 become 0 to 3, and 5 stays 5. An
    // unknown category gets 4, the same as category 0.
    static const int types[] = {4, 0, 1, 2, 3, 5};
    const int category = language->GetCategory();
    if (category < 0 || category > 5) {
        POBJ_INTERNAL_ERROR();
        return 4;
    }
    return types[category];
}
