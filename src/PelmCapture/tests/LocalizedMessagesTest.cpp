// The capture texts: 28 variables filled from the library's own string table when it loads.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "Cocoa/NSBundle.h"
#include "PelmCapture/LocalizedMessages.h"

namespace {

// Compares the loaded variables with the strings file read directly, so a mistake in the lookup
// itself can't hide.
TEST(CaptureMessages, EveryVariableHoldsTheTextOfItsKey)
{
    NSBundle* bundle = CLocalizedMessages::FrameworkBundle();
    ASSERT_NE(nullptr, bundle);
    const std::map<std::u16string, std::u16string> table =
        NSReadStringsFile(bundle->resourcePath()->utf8() + "/en.lproj/Localizable.strings");
    size_t count = 0;
    const CLocalizedMessages::Entry* entries = CLocalizedMessages::Entries(count);
    // Adding or removing a message means changing this number too.
    ASSERT_EQ(28u, count);
    std::set<std::string> differing;
    for (size_t i = 0; i < count; i++) {
        const CLocalizedMessages::Entry& e = entries[i];
        SCOPED_TRACE(e.name);
        // Stops before the pointer is used below; a null here means the variable was never filled.
        ASSERT_NE(nullptr, *e.variable);
        const auto text = table.find(NSStr(e.key)->characters());
        ASSERT_NE(table.end(), text) << "the table has the key";
        EXPECT_EQ(text->second, (*e.variable)->characters());
        // A failed lookup commonly returns the key itself, which would otherwise pass for a text.
        EXPECT_NE(std::string(e.key), (*e.variable)->utf8()) << "a text of its own, not the key";
        // Collects the entries whose variable name and table key differ. The exact set is checked
        // after the loop, so a new mismatch fails.
        if (std::string(e.name) != e.key)
            differing.insert(e.name);
    }
    EXPECT_EQ((std::set<std::string>{"MSG_SCAN_AREA_TYPE_CUSTOM", "MSG_SCAN_AREA_TYPE_ENTIRE_AREA"}), differing);
    EXPECT_EQ(table.end(), table.find(u"MSG_SCAN_AREA_TYPE_CUSTOM")) << "looked up under its other key";
    EXPECT_EQ("No available devices connected", MSG_NO_CAMERA_OR_SCANNER_CONNECTED->utf8());
    EXPECT_EQ("Scan", MSG_SCAN_START->utf8());
    // One unsigned integer, the seconds.
    const std::string format = FMT_SCAN_DELAYED_START->utf8();
    EXPECT_NE(std::string::npos, format.find("%u"));
    // The first and the last percent sign are the same one, so the format takes exactly one
    // argument.
    EXPECT_EQ(format.find('%'), format.rfind('%'));
}

}  // namespace
