// Recognition languages and their groups, and a language read from an AppleScript record.
#include <gtest/gtest.h>

#include "Cocoa/NSNumber.h"
#include "VQSharedLib/RecognitionLanguage.h"
#include "VQSharedLib/TypesConverter.h"

namespace {
NSRef<NSAppleEventDescriptor> Record(const std::vector<std::pair<const char*, NSRef<NSObject>>>& pairs)
{
    auto record = NSAppleEventDescriptor::recordDescriptor();
    auto fields = NSAppleEventDescriptor::listDescriptor();
    for (const auto& [key, value] : pairs) {
        fields->insertDescriptor(NSAppleEventDescriptor::descriptorWithString(key).get(), fields->numberOfItems() + 1);
        fields->insertDescriptor(TypesConverter::appleEventWithObj(value.get()).get(), fields->numberOfItems() + 1);
    }
    record->setDescriptor(fields.get(), ScriptingFourCharCode("usrf"));
    return record;
}

TEST(RecognitionLanguages, ReadFromARecord)
{
    struct Case {
        std::vector<std::pair<const char*, NSRef<NSObject>>> pairs;
        bool made;
        bool dictionary;
    };
    const Case cases[] = {
        {{{"hasDictionary", NSNumber::numberWithInt(1)}, {"colour", NSStr("red")}, {"localizedName", NSStr("Deutsch")},
          {"identifier", NSStr("German")}},
         true, true},
        {{{"identifier", NSStr("German")}, {"localizedName", NSStr("Deutsch")}, {"hasDictionary", NSNumber::numberWithInt(0)}}, true, false},
        {{{"identifier", NSStr("German")}, {"localizedName", NSStr("Deutsch")}}, false, false},
    };
    for (const Case& c : cases) {
        NSRef<CRecognitionLanguage> language = CRecognitionLanguage::initWithNSAppleEventDescriptor(Record(c.pairs).get());
        ASSERT_EQ(bool(language), c.made);
        if (!language)
            continue;
        EXPECT_EQ(language->identifier()->utf8(), "German");
        EXPECT_EQ(language->localizedName()->utf8(), "Deutsch");
        EXPECT_EQ(language->hasDictionary(), c.dictionary);
        EXPECT_EQ(language->description()->utf8(), "German: Deutsch");
    }
}

TEST(RecognitionLanguages, GroupsListTheirLanguages)
{
    NSRef<CRecognitionLanguageGroup> group = CRecognitionLanguageGroup::initWithIdentifier(NSStr("core").get(), NSStr("Main Languages").get());
    ASSERT_TRUE(group->languages());
    EXPECT_EQ(group->languages()->count(), 0u);
    EXPECT_EQ(group->description()->utf8(), "Main Languages language group\nLanguages:\n");
    group->languages()->addObject(CRecognitionLanguage::initWithIdentifier(NSStr("English").get(), NSStr("English").get(), true).get());
    group->languages()->addObject(CRecognitionLanguage::initWithIdentifier(NSStr("German").get(), NSStr("Deutsch").get(), false).get());
    EXPECT_EQ(group->description()->utf8(), "Main Languages language group\nLanguages:\n\tEnglish: English\n\tGerman: Deutsch\n");
}
}  // namespace
