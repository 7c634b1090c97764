// The recognition-language commands of scripting (count, key by index, localized name, dictionary
// support, key by localized name, group) and the language list value: inside the core the keys
// joined by ",", in a script a list of language enumerators.
#pragma once

#include <string>
#include <vector>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSXMLDocument.h"
#include "Scripting/NSScriptCommand.h"
#include "VQAppCore/ScriptCommandClass.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API SOLanguage : public NSObject {
    NS_DECLARE_CLASS(SOLanguage)
    // The six commands, appended to the suite.
    static void addLanguagesCommandForSuite(NSXMLElement* suite);
};

// The recognition languages named (internal names, in any case): the first one that cannot be used,
// with the reason ("unknown recognition language ..." or "... is not installed: install ..."); empty
// when every one can. The internal names found are given back in the names' order.
VQAPPCORE_API std::string RecognitionLanguageError(const std::vector<PObj::CUnicodeString>& names,
                                                   std::vector<PObj::CUnicodeString>* internalNames = nullptr);

// Whether the word equals one of the words of the array, which ends with a null pointer.
VQAPPCORE_API bool wordInArray(const PObj::CUnicodeString& word, const wchar_t* const* words);

class VQAPPCORE_API SOLanguageList : public NSObject {
    NS_DECLARE_CLASS(SOLanguageList)

    SOLanguageList() = default;
    // The language table (code → enumerator) the conversions use.
    static void parsingDictionary(NSDictionary* table);
    // Codes (enumerated data or numbers) → language keys; codes no language carries are dropped.
    static NSRef<NSMutableArray> decodeArray(const NSArray* codes);
    // Language keys → four-byte codes; keys without a language are dropped.
    static NSRef<NSMutableArray> codeArray(const NSArray* keys);
    static NSRef<SOLanguageList> scriptingLanguageListTypeWithDescriptor(const NSAppleEventDescriptor* list);
    NSRef<NSAppleEventDescriptor> scriptingLanguageListTypeDescriptor() const;

    void initWithLanguageString(const NSString* keys);
    NSString* recognitionLanguages() const { return languages.get(); }

private:
    NSRef<NSString> languages;
};

VQ_SCRIPT_COMMAND_CLASS(VQSGetOCRLanguageCount)
VQ_SCRIPT_COMMAND_CLASS(VQSGetOCRLanguageKeyWithIndex)
VQ_SCRIPT_COMMAND_CLASS(VQSGetLocalizedOCRLanguageWithKey)
VQ_SCRIPT_COMMAND_CLASS(VQSHasDictionarySupportForLanguageWithKey)
VQ_SCRIPT_COMMAND_CLASS(VQSGetOCRLanguageKeyWithLocalizedValue)
VQ_SCRIPT_COMMAND_CLASS(VQSGetOCRLanguageGroupWithKey)
