// Scripting terms read from the library's term table and "Script" strings table, the fill mode that
// adds missing keys to the table, and the authored resources of the library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

#include "Cocoa/NSBundle.h"
#include "Cocoa/NSLog.h"
#include "PObj/Core.h"
#include "VQSharedLib/InterfaceStrings.h"
#include "VQSharedLib/SdefXml.h"

namespace {
namespace fs = std::filesystem;

// A bundle folder of its own for the library while the test runs; the library's own bundle again
// afterwards.
class ScriptTermsBundle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder per test: bundles keep the string tables they read.
        static int made = 0;
        bundle = fs::temp_directory_path() / ("script-terms-" + std::to_string(getpid()) + "-" + std::to_string(++made));
        fs::create_directories(bundle / "Resources" / "en.lproj");
        NSLogSetEcho(false);
    }
    void TearDown() override
    {
        SOLocalizedValue::setFillPath({});
        VQSharedLibSetBundlePath(nullptr);
        NSLogSetEcho(true);
        fs::remove_all(bundle);
    }
    void Use(const std::string& entries)
    {
        std::ofstream(bundle / "Resources" / "ScriptLocalizedStrings.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n" << entries << "</dict></plist>\n";
        VQSharedLibSetBundlePath(NSStr(bundle.string()).get());
    }
    static std::string Entry(const std::string& key, const std::string& code, const std::string& title)
    {
        return "<key>" + key + "</key><dict><key>code</key><string>" + code + "</string><key>title</key><string>" + title +
               "</string><key>description</key><string>unused</string></dict>\n";
    }
    fs::path bundle;
};

TEST_F(ScriptTermsBundle, TermsComeFromTheTablesAndAreBuiltOnce)
{
    Use(Entry("exportToPdfCommandValue", "xpdf", "Export To PDF") + Entry("errorEnum", "err ", "error"));
    std::ofstream(bundle / "Resources" / "en.lproj" / "Script.strings") << "\"exportToPdfCommandValue\" = \"Exports the document as PDF\";\n";

    SOLocalizedValue* term = SOLocalizedValue::valueWithKey(NSStr("exportToPdfCommandValue").get());
    ASSERT_TRUE(term);
    EXPECT_EQ(SOLocalizedValue::valueWithKey(NSStr("exportToPdfCommandValue").get()), term);
    EXPECT_NE(SOLocalizedValue::valueWithKey(NSStr("errorEnum").get()), term);
    // No lower-casing outside the fill mode.
    EXPECT_EQ(term->title()->utf8(), "Export To PDF");
    EXPECT_EQ(term->code()->utf8(), "xpdf");
    EXPECT_EQ(term->keyDescription()->utf8(), "Exports the document as PDF");
    // Without a description the key stands for it.
    EXPECT_EQ(SOLocalizedValue::valueWithKey(NSStr("errorEnum").get())->keyDescription()->utf8(), "errorEnum");
    // A key the table lacks has no title and no code; the table is not written.
    SOLocalizedValue* missing = SOLocalizedValue::valueWithKey(NSStr("noSuchTerm").get());
    EXPECT_FALSE(missing->title());
    EXPECT_FALSE(missing->code());
    EXPECT_EQ(SOLocalizedValue::newCode()->utf8(), "   3");
}

TEST_F(ScriptTermsBundle, FillModeAddsMissingKeysAndRewritesEveryTermBuilt)
{
    std::string entries;
    for (int i = 1; i <= 57; ++i)
        entries += Entry("key" + std::to_string(i), "k" + std::to_string(100 + i), "Title " + std::to_string(i));
    Use(entries);
    std::ofstream(bundle / "Resources" / "en.lproj" / "Script.strings") << "\"key3\" = \"The third\";\n";
    const fs::path table = bundle / "filled.plist";
    SOLocalizedValue::setFillPath(table.string());

    SOLocalizedValue* added = SOLocalizedValue::valueWithKey(NSStr("brandNewKey").get());
    EXPECT_EQ(added->code()->utf8(), "  58");
    EXPECT_EQ(added->title()->utf8(), "MSG_TITLE_brandNewKey");
    auto written = NSDictionary::dictionaryWithContentsOfFile(NSStr(table.string()).get());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->count(), 58u);
    auto* entry = dynamic_cast<NSDictionary*>(written->objectForKey(NSStr("brandNewKey").get()));
    ASSERT_TRUE(entry);
    EXPECT_EQ(dynamic_cast<NSString*>(entry->objectForKey(NSStr("title").get()))->utf8(), "msg_title_brandnewkey");
    EXPECT_EQ(dynamic_cast<NSString*>(entry->objectForKey(NSStr("code").get()))->utf8(), "  58");
    EXPECT_EQ(dynamic_cast<NSString*>(entry->objectForKey(NSStr("description").get()))->utf8(), "brandNewKey");

    // A key found in the table is written back too, its title lower-cased, its description the
    // localized one; the term itself keeps the table's title.
    SOLocalizedValue* found = SOLocalizedValue::valueWithKey(NSStr("key3").get());
    EXPECT_EQ(found->title()->utf8(), "Title 3");
    written = NSDictionary::dictionaryWithContentsOfFile(NSStr(table.string()).get());
    entry = dynamic_cast<NSDictionary*>(written->objectForKey(NSStr("key3").get()));
    ASSERT_TRUE(entry);
    EXPECT_EQ(dynamic_cast<NSString*>(entry->objectForKey(NSStr("title").get()))->utf8(), "title 3");
    EXPECT_EQ(dynamic_cast<NSString*>(entry->objectForKey(NSStr("description").get()))->utf8(), "The third");
}

#ifndef VQSHARED_TERMS_FILL_ROOT
// Outside developer builds the environment cannot switch the fill mode on: a file named there is
// never written.
TEST_F(ScriptTermsBundle, FillModeFromTheEnvironmentIsOffInOrdinaryBuilds)
{
    const fs::path target = bundle / "elsewhere.plist";
    ASSERT_EQ(setenv("fillEmptyScriptVariableToDict", target.c_str(), 1), 0);
    VQSharedLibSetBundlePath(NSStr(bundle.string()).get());
    SOLocalizedValue::setFillPath({});
    // setFillPath marks the path as read; the library reads the environment only once, so the
    // check is the function the library asks.
    EXPECT_EQ(SOLocalizedValue::fillPath(), "");
    SOLocalizedValue::valueWithKey(NSStr("someMissingKey").get());
    EXPECT_FALSE(fs::exists(target));
    unsetenv("fillEmptyScriptVariableToDict");
}
#endif

// The library's own resources: every term the program looks up has an entry with a title and a
// four-character code, no two codes alike, and a description; the interface strings are filled.
TEST(ScriptingTermResources, EveryTermHasATitleAndAUniqueCode)
{
    NSBundle* own = VQSharedLibBundle();
    ASSERT_TRUE(own);
    NSRef<NSString> path = own->pathForResource(NSStr("ScriptLocalizedStrings").get(), NSStr("plist").get());
    ASSERT_TRUE(path) << "the library's bundle holds no term table";
    auto table = NSDictionary::dictionaryWithContentsOfFile(path.get());
    ASSERT_TRUE(table);
    std::set<std::string> codes;
    for (const auto& item : *table) {
        const std::string key = dynamic_cast<const NSString*>(item.key.get())->utf8();
        SOLocalizedValue* term = SOLocalizedValue::valueWithKey(dynamic_cast<const NSString*>(item.key.get()));
        ASSERT_TRUE(term->title() && term->code()) << key;
        EXPECT_FALSE(term->title()->utf8().empty()) << key;
        EXPECT_EQ(term->code()->length(), 4u) << key;
        EXPECT_TRUE(codes.insert(term->code()->utf8()).second) << "code of " << key << " used twice";
        EXPECT_NE(term->keyDescription()->utf8(), key) << key << " has no description";
    }
    for (const char* key : {"errorEnum", "PelmarkSuite", "PelmarkClass", "isDocumentBusyCommandValue", "exportToPdfCommand",
                            "getPreferenciesCommand", "preferenciesValueType", "languageListType", "formatEnum"})
        EXPECT_TRUE(table->objectForKey(NSStr(key).get())) << key;
    // Read at load, and the error enumerator term is the table's.
    ASSERT_TRUE(SdefErrorEnumeratorTerm());
    EXPECT_EQ(SdefErrorEnumeratorTerm()->code()->length(), 4u);

    // The nine interface strings, filled once.
    ASSERT_TRUE(MSG_EXPORT_PAPER_SIZE_AUTO && MSG_EXPORT_PAPER_SIZE_CUSTOM && FMT_COMMON_LANGUAGES);
    EXPECT_EQ(MSG_EXPORT_PAPER_SIZE_AUTO->utf8(), "Automatic");
    EXPECT_EQ(MSG_EXPORT_PAPER_SIZE_CUSTOM->utf8(), "Custom size...");
    EXPECT_EQ(FMT_COMMON_TOO_MANU_LANGUAGES_WARNING->utf8(), "Selecting more than %ld languages makes recognition slow.");
    NSString* before = MSG_PREFERENCES_LANGUAGES;
    VQSharedLibLocalizedStrings::load();
    EXPECT_EQ(MSG_PREFERENCES_LANGUAGES, before);
}
}  // namespace
