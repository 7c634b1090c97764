#include "VQSharedLib/RecognitionLanguage.h"

#include "Cocoa/NSNumber.h"
#include "VQSharedLib/TypesConverter.h"

NS_IMPLEMENT_CLASS(CRecognitionLanguage, NSObject)
NS_IMPLEMENT_CLASS(CRecognitionLanguageGroup, NSObject)

NSRef<CRecognitionLanguage> CRecognitionLanguage::initWithIdentifier(NSString* identifier, NSString* localizedName, bool hasDictionary)
{
    auto language = NSMake<CRecognitionLanguage>();
    language->identifierText = NSRef<NSString>::retain(identifier);
    language->nameText = NSRef<NSString>::retain(localizedName);
    language->dictionary = hasDictionary;
    return language;
}

NSRef<CRecognitionLanguage> CRecognitionLanguage::initWithNSAppleEventDescriptor(const NSAppleEventDescriptor* record)
{
    NSAppleEventDescriptor* fields = record ? record->descriptorForKeyword(ScriptingFourCharCode("usrf")) : nullptr;
    NSRef<NSArray> items = TypesConverter::array(fields);
    if (!items || items->count() < 6)
        return {};
    auto language = NSMake<CRecognitionLanguage>();
    for (NSUInteger i = 0; i + 1 < items->count(); i += 2) {
        auto* key = dynamic_cast<NSString*>(items->objectAtIndex(i));
        NSObject* value = items->objectAtIndex(i + 1);
        if (!key)
            continue;
        if (key->utf8() == "localizedName") {
            if (auto* text = dynamic_cast<NSString*>(value))
                language->nameText = NSString::stringWithString(text);
        } else if (key->utf8() == "identifier") {
            if (auto* text = dynamic_cast<NSString*>(value))
                language->identifierText = NSString::stringWithString(text);
        } else if (key->utf8() == "hasDictionary") {
            auto* number = dynamic_cast<NSNumber*>(value);
            language->dictionary = number && number->boolValue();
        }
    }
    return language;
}

NSRef<NSString> CRecognitionLanguage::description() const
{
    return NSStr((identifierText ? identifierText->utf8() : "(null)") + ": " + (nameText ? nameText->utf8() : "(null)"));
}

NSRef<CRecognitionLanguageGroup> CRecognitionLanguageGroup::initWithIdentifier(NSString* identifier, NSString* localizedName)
{
    auto group = NSMake<CRecognitionLanguageGroup>();
    group->identifierText = NSRef<NSString>::retain(identifier);
    group->nameText = NSRef<NSString>::retain(localizedName);
    group->list = NSMutableArray::array();
    return group;
}

NSRef<NSString> CRecognitionLanguageGroup::description() const
{
    std::string text = (nameText ? nameText->utf8() : "(null)") + " language group\nLanguages:\n";
    for (NSUInteger i = 0; list && i < list->count(); ++i)
        text += "\t" + list->objectAtIndex(i)->description()->utf8() + "\n";
    return NSStr(text);
}
