// Recognition languages as the choosers and the workflow actions hold them: one object per
// language, grouped into named groups. Plain data: nothing here asks the engine.
#pragma once

#include "Cocoa/NSArray.h"
#include "Cocoa/NSString.h"
#include "Scripting/NSAppleEventDescriptor.h"

#define VQSHARED_LANGUAGE_API __attribute__((visibility("default")))

class VQSHARED_LANGUAGE_API CRecognitionLanguage : public NSObject {
    NS_DECLARE_CLASS(CRecognitionLanguage)

    CRecognitionLanguage() = default;
    static NSRef<CRecognitionLanguage> initWithIdentifier(NSString* identifier, NSString* localizedName, bool hasDictionary);
    // From an AppleScript record with "identifier", "localizedName" and "hasDictionary" among its
    // user fields; null when it holds fewer than three pairs.
    static NSRef<CRecognitionLanguage> initWithNSAppleEventDescriptor(const NSAppleEventDescriptor* record);

    NSString* identifier() const { return identifierText.get(); }
    NSString* localizedName() const { return nameText.get(); }
    bool hasDictionary() const { return dictionary; }
    // "<identifier>: <localized name>"
    NSRef<NSString> description() const override;

private:
    NSRef<NSString> identifierText, nameText;
    bool dictionary = false;
};

class VQSHARED_LANGUAGE_API CRecognitionLanguageGroup : public NSObject {
    NS_DECLARE_CLASS(CRecognitionLanguageGroup)

    CRecognitionLanguageGroup() = default;
    // A group with an empty, mutable list of languages.
    static NSRef<CRecognitionLanguageGroup> initWithIdentifier(NSString* identifier, NSString* localizedName);

    NSString* identifier() const { return identifierText.get(); }
    NSString* localizedName() const { return nameText.get(); }
    NSMutableArray* languages() const { return list.get(); }
    void setLanguages(NSMutableArray* languages) { list = NSRef<NSMutableArray>::retain(languages); }
    // The heading "<name> language group", "Languages:", then a tab and each language's description
    // on a line of its own.
    NSRef<NSString> description() const override;

private:
    NSRef<NSString> identifierText, nameText;
    NSRef<NSMutableArray> list;
};
