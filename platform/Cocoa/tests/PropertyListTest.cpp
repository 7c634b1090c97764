// Reading property lists built to exhaust the reader: deep nesting, and values that hold elements.
#include <gtest/gtest.h>

#include <string>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSData.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSError.h"
#include "Cocoa/NSPropertyList.h"

namespace PropertyListTesting {

NSRef<NSObject> Read(const std::string& text, NSRef<NSError>* error)
{
    NSRef<NSData> data = NSData::dataWithBytes(text.data(), text.size());
    return NSPropertyListSerialization::propertyListWithData(data, error);
}

std::string Nested(const char* open, const char* close, int depth, const char* inner)
{
    std::string text = "<plist version=\"1.0\">";
    for (int i = 0; i < depth; i++)
        text += open;
    text += inner;
    for (int i = 0; i < depth; i++)
        text += close;
    return text + "</plist>";
}

// Nesting up to 512 containers is read; deeper lists, up to a hostile 100,000 levels, are refused
// with an error that says why.
TEST(PropertyListReading, NestingIsBoundedWithAClearError)
{
    const struct {
        std::string text;
        bool read;
    } cases[] = {
        {Nested("<array>", "</array>", 512, "<string>leaf</string>"), true},
        {Nested("<dict><key>k</key>", "</dict>", 512, "<integer>7</integer>"), true},
        {Nested("<array>", "</array>", 513, ""), false},
        {Nested("<dict><key>k</key>", "</dict>", 3000, "<true/>"), false},
        {Nested("<array>", "</array>", 100000, "<string>leaf</string>"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60) + "... (" + std::to_string(c.text.size()) + " bytes)");
        NSRef<NSError> error;
        NSRef<NSObject> value = Read(c.text, &error);
        if (c.read) {
            ASSERT_TRUE(value);
            EXPECT_FALSE(error);
            continue;
        }
        EXPECT_FALSE(value);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), 3840);
        EXPECT_NE(error->localizedDescription()->utf8().find("more than 512 levels"), std::string::npos)
            << error->localizedDescription()->utf8();
    }
    // The leaf of the deepest list that is read is there.
    NSRef<NSObject> deepest = Read(Nested("<array>", "</array>", 512, "<string>leaf</string>"), nullptr);
    const NSObject* node = deepest.get();
    for (int i = 0; i < 512; i++) {
        const auto* array = dynamic_cast<const NSArray*>(node);
        ASSERT_TRUE(array);
        ASSERT_EQ(array->count(), 1u);
        node = array->objectAtIndex(0);
    }
    EXPECT_EQ(node->description()->utf8(), "leaf");
}

// A value that holds text holds nothing else: elements inside it make the list invalid, and text
// between containers is not taken for a value.
TEST(PropertyListReading, ValuesHoldOnlyText)
{
    const struct {
        const char* text;
        const char* value;  // the description, "" when refused
    } cases[] = {
        {"<plist><string>a<![CDATA[<b>]]>c<!-- note --></string></plist>", "a<b>c"},
        {"<plist><string>a<i>b</i></string></plist>", ""},
        {"<plist><integer>1<i/>2</integer></plist>", ""},
        {"<plist><dict><key>k<i/></key><string>v</string></dict></plist>", ""},
        {"<plist><true><false/></true></plist>", ""},
        {"<plist><array>stray<string>x</string></array></plist>", "(\n    x\n)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        NSRef<NSError> error;
        NSRef<NSObject> value = Read(c.text, &error);
        if (!*c.value) {
            EXPECT_FALSE(value);
            EXPECT_TRUE(error);
            continue;
        }
        ASSERT_TRUE(value);
        EXPECT_EQ(value->description()->utf8(), c.value);
    }
}

}  // namespace PropertyListTesting
