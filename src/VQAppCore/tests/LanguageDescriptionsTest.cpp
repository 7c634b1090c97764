// The language descriptions over the engine's own language database.
#include <gtest/gtest.h>

#include "Cocoa/NSNumber.h"
#include "Engine/Languages.h"
#include "EngineTesting.h"
#include "PObjTesting.h"
#include "TATesting.h"
#include "VQAppCore/LanguageDescriptions.h"

namespace {

// Checks that describing the engine's languages gives one dictionary entry per language, keyed by
// internal name. The first test builds a database with one added language, walks it by index and
// works out each expected value from the engine's own interfaces, then sends one description
// through its encoded form and a copy. The second asks twice for the shared dictionary.
class LanguageDescriptionsTest : public TATesting::CTATest {};

TEST_F(LanguageDescriptionsTest, TheEnginesLanguagesDescribed)
{
    PObj::CPtr<ILanguageDatabase> database = EngineTesting::CreateLanguageDatabase({{L"Mine", L"My language", {L"English"}}});
    NSRef<NSDictionary> described = CLanguageDatabaseProviderInit::describeLanguages(database.Ptr());
    ILanguages* languages = database->Languages();
    ASSERT_GT(languages->Count(), 1);
    // Equal counts also show that no two languages share a key, since the later one would replace
    // the earlier.
    EXPECT_EQ(static_cast<NSUInteger>(languages->Count()), described->count());
    int groups = 0;
    for (int i = 0; i < languages->Count(); i++) {
        PObj::CPtr<IStdLanguage> language = languages->Item(i);
        const NSRef<NSString> name = NSString::stringWithUnicodeString(language->GetInternalName());
        CLanguageDescription* description = dynamic_cast<CLanguageDescription*>(described->objectForKey(name.get()));
        ASSERT_NE(nullptr, description) << name->utf8();
        EXPECT_EQ(SettingsTesting::Narrow(language->GetExternalName()), description->localizedName()->utf8());
        // Indexed by the engine's category, giving the expected type: category 0 becomes 4,
        // category 1 becomes 0, category 5 stays 5. A new category needs a new entry here.
        static const int types[] = {4, 0, 1, 2, 3, 5};
        EXPECT_EQ(types[language->GetCategory()], description->type()) << name->utf8();
        if (!language->IsPredefined()) {
            EXPECT_FALSE(description->isDictionarySupport()) << name->utf8();
        }
        if (const IStdGroupLanguage* group = dynamic_cast<const IStdGroupLanguage*>(language.Ptr())) {
            groups++;
            // A group is expected to support a dictionary only if every member has morphology kind
            // 1; one other member turns this false for good.
            bool all = true;
            for (int m = 0; m < group->GetMembersCount(); m++) {
                // Members are known by name only, so each is looked up again in the full list.
                PObj::CPtr<IStdLanguage> member = languages->Item(languages->Find(group->GetMemberName(m)));
                all = all && dynamic_cast<const IStdSimpleLanguage*>(member.Ptr())->GetMorphologyKind() == 1;
            }
            EXPECT_EQ(all, description->isDictionarySupport()) << name->utf8();
        }
    }
    CLanguageDescription* mine = dynamic_cast<CLanguageDescription*>(described->objectForKey(NSStr("Mine").get()));
    ASSERT_NE(nullptr, mine);
    EXPECT_FALSE(mine->isDictionarySupport());

    // The values round trip; values of other kinds are no description.
    NSRef<CLanguageDescription> back = CLanguageDescription::descriptionWithEncodedValues(mine->encodedValues().get());
    ASSERT_TRUE(back);
    EXPECT_EQ("Mine", back->internalName()->utf8());
    EXPECT_EQ(mine->type(), back->type());
    EXPECT_EQ(mine->isDictionarySupport(), back->isDictionarySupport());
    EXPECT_FALSE(CLanguageDescription::descriptionWithEncodedValues(
        NSArray::arrayWithObjects({NSStr("a").get(), NSNumber::numberWithInt(1).get(), NSStr("b").get(), NSStr("c").get()}).get()));
    EXPECT_EQ("My language", mine->copy()->localizedName()->utf8());
}

TEST_F(LanguageDescriptionsTest, OneDictionaryPerProcess)
{
    NSDictionary* first = CLanguageDatabaseProviderInit::GetLanguageDictionary();
    ASSERT_NE(nullptr, first);
    EXPECT_GT(first->count(), 0u);
    // Compares pointers, not contents: an equal but rebuilt dictionary would fail.
    EXPECT_EQ(first, CLanguageDatabaseProviderInit::GetLanguageDictionary());
}

}  // namespace
