// Scripting terms read from the program's term table and "Script" strings table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Cocoa/NSBundle.h"
#include "Cocoa/NSLog.h"
#include "VQSharedLib/SdefXml.h"

TEST(ScriptingTerms, TermsComeFromTheTablesAndAreBuiltOnce)
{
    namespace fs = std::filesystem;
    const fs::path bundle = fs::temp_directory_path() / ("script-terms-" + std::to_string(getpid()));
    fs::create_directories(bundle / "Resources" / "en.lproj");
    std::ofstream(bundle / "Resources" / "ScriptLocalizedStrings.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
           "<key>exportToPdfCommandValue</key><dict><key>code</key><string>xpdf</string>"
           "<key>title</key><string>Export To PDF</string><key>description</key><string>unused</string></dict>\n"
           "<key>errorEnum</key><dict><key>code</key><string>err </string><key>title</key><string>error</string></dict>\n"
           "</dict></plist>\n";
    std::ofstream(bundle / "Resources" / "en.lproj" / "Script.strings") << "\"exportToPdfCommandValue\" = \"Exports the document as PDF\";\n";
    const std::string previous = NSBundle::mainBundle()->bundlePath()->utf8();
    NSBundle::setMainBundlePath(NSStr(bundle.string()).get());
    NSLogSetEcho(false);

    SOLocalizedValue* term = SOLocalizedValue::valueWithKey(NSStr("exportToPdfCommandValue").get());
    ASSERT_TRUE(term);
    EXPECT_EQ(SOLocalizedValue::valueWithKey(NSStr("exportToPdfCommandValue").get()), term);
    EXPECT_NE(SOLocalizedValue::valueWithKey(NSStr("errorEnum").get()), term);
    EXPECT_EQ(term->title()->utf8(), "Export To PDF");
    EXPECT_EQ(term->code()->utf8(), "xpdf");
    EXPECT_EQ(term->keyDescription()->utf8(), "Exports the document as PDF");
    // Without a description the key stands for it.
    EXPECT_EQ(SOLocalizedValue::valueWithKey(NSStr("errorEnum").get())->keyDescription()->utf8(), "errorEnum");
    // A key the table lacks has no title and no code.
    SOLocalizedValue* missing = SOLocalizedValue::valueWithKey(NSStr("noSuchTerm").get());
    EXPECT_FALSE(missing->title());
    EXPECT_FALSE(missing->code());
    EXPECT_EQ(SOLocalizedValue::newCode()->utf8(), "   3");

    NSLogSetEcho(true);
    NSBundle::setMainBundlePath(NSStr(previous).get());
    fs::remove_all(bundle);
}
