// Cocoa values to descriptors and back, as the script commands and the handlers exchange them.
#include <gtest/gtest.h>

#include "Cocoa/NSData.h"
#include "PObj/Object.h"
#include "PObjTesting.h"
#include "VQSharedLib/TypesConverter.h"

using namespace ScriptingCodes;

namespace {
std::string Described(const NSAppleEventDescriptor* descriptor)
{
    // A null descriptor reads as "nothing", so the tables below can name a missing result as plain
    // text and no test calls description() on null.
    return descriptor ? descriptor->description()->utf8() : "nothing";
}

NSRef<NSDictionary> Formats()
{
    // The outer key is the four-character code as text, and each enumeration carries the same code
    // next to its number. A lookup by number has to search the entries: 40619 is found under
    // "DOCX".
    auto formats = NSMutableDictionary::dictionary();
    formats->setObject(CVQScriptEnumeration::scriptEnumerationWithName(NSStr("pdf").get(), NSNumber::numberWithInt(40612).get(),
                                                                       ToFourCharCode(NSStr("PDF ").get()), NSStr("").get())
                           .get(),
                       NSStr("PDF ").get());
    formats->setObject(CVQScriptEnumeration::scriptEnumerationWithName(NSStr("docx").get(), NSNumber::numberWithInt(40619).get(),
                                                                       ToFourCharCode(NSStr("DOCX").get()), NSStr("").get())
                           .get(),
                       NSStr("DOCX").get());
    return formats;
}
}  // namespace

TEST(ScriptingTypesConverter, CocoaValuesOut)
{
    // Each pair holds a Cocoa value and the descriptor text it must become. Integers are cut to
    // their low 32 bits, so 4294967305 (2^32 + 9) comes out as 9. A double has no numeric form
    // here and goes out as the text "2.5", and a file URL goes out as its bare path. An empty
    // dictionary or data gives no descriptor, and inside an array such an element is dropped, so
    // three elements become a list of two.
    const std::pair<NSRef<NSObject>, const char*> cases[] = {
        {NSStr("English"), "'utxt'(\"English\")"},
        {NSNumber::numberWithBool(true), "'bool'(1)"},
        {NSNumber::numberWithInt(-7), "'long'(-7)"},
        {NSNumber::numberWithLongLong((1LL << 32) + 9), "'long'(9)"},
        {NSNumber::numberWithDouble(2.5), "'utxt'(\"2.5\")"},
        {NSURL::fileURLWithPath(NSStr("/tmp/out file.pdf").get()), "'utxt'(\"/tmp/out file.pdf\")"},
        {NSArray::arrayWithObjects({NSStr("a").get(), NSDictionary::dictionary().get(), NSNumber::numberWithInt(2).get()}),
         "'list'{'utxt'(\"a\"), 'long'(2)}"},
        {NSDictionary::dictionary(), "nothing"},
        {NSData::data(), "nothing"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(Described(TypesConverter::appleEventWithObj(value.get()).get()), expected) << value->description()->utf8();
}

TEST(ScriptingTypesConverter, RecordsWithEnumeratedFields)
{
    // Four entries go in, but the expected record holds three. The empty dictionary under "nested"
    // has no descriptor, so its key must vanish with it, or the alternating key and value list
    // would slip by one. The expected text also fixes the order of the pairs, here the order of
    // insertion.
    auto values = NSMutableDictionary::dictionary();
    values->setObject(NSStr("x").get(), NSStr("name").get());
    values->setObject(NSNumber::numberWithInt(3).get(), NSStr("count").get());
    values->setObject(NSDictionary::dictionary().get(), NSStr("nested").get());
    values->setObject(NSNumber::numberWithInt(40619).get(), NSStr("ExportFormat").get());
    // The transformations are keyed by field name, so just "ExportFormat" is looked up as an
    // enumeration: its 40619 becomes 'enum'('DOCX'), while "count", without a transformation,
    // stays 'long'(3).
    auto transformations = NSDictionary::dictionaryWithObject(Formats().get(), NSStr("ExportFormat").get());
    auto record = TypesConverter::appleEventWithDictionary(values.get(), transformations.get());
    EXPECT_EQ(Described(record.get()),
              "'reco'{'usrf':'list'{'utxt'(\"name\"), 'utxt'(\"x\"), 'utxt'(\"count\"), 'long'(3), "
              "'utxt'(\"ExportFormat\"), 'enum'('DOCX')}}");
    EXPECT_EQ(Described(TypesConverter::appleEventWithEnum(40612, Formats().get()).get()), "'enum'('PDF ')");

    // Neither 1 nor 5 is a number in Formats(), so the direct call and the one through a record's
    // field must both report an internal error.
    PObjTesting::InternalErrorRecorder recorder;
    EXPECT_INTERNAL_ERROR(TypesConverter::appleEventWithEnum(1, Formats().get()));
    values->setObject(NSNumber::numberWithInt(5).get(), NSStr("ExportFormat").get());
    EXPECT_INTERNAL_ERROR(TypesConverter::appleEventWithDictionary(values.get(), transformations.get()));
}

TEST(ScriptingTypesConverter, DescriptorsIn)
{
    const uint8_t raw[] = {1, 2, 3};
    struct Case {
        NSRef<NSAppleEventDescriptor> descriptor;
        const char* kind;  // the Cocoa value's class, "c" for a boolean number, "i" for an integer
        std::string shown;
    };
    // Booleans arrive in two forms, as a boolean descriptor with a value and as the bare types
    // typeTrue and typeFalse without data, and both must give a boolean number. An enumeration
    // code comes back as NSData, so this direction does not undo appleEventWithEnum.
    const Case cases[] = {
        {NSAppleEventDescriptor::descriptorWithInt32(12), "i", "12"},
        {NSAppleEventDescriptor::descriptorWithBoolean(true), "c", "1"},
        {NSAppleEventDescriptor::descriptorWithBoolean(false), "c", "0"},
        {NSAppleEventDescriptor::descriptorWithDescriptorType(typeTrue, nullptr, 0), "c", "1"},
        {NSAppleEventDescriptor::descriptorWithDescriptorType(typeFalse, nullptr, 0), "c", "0"},
        {NSAppleEventDescriptor::descriptorWithString("text"), "NSString", "text"},
        {NSAppleEventDescriptor::descriptorWithDescriptorType(ScriptingFourCharCode("tdta"), raw, 3), "NSData", ""},
        {NSAppleEventDescriptor::descriptorWithEnumCode(ScriptingFourCharCode("PDF ")), "NSData", ""},
    };
    for (const Case& c : cases) {
        auto value = TypesConverter::objectValue(c.descriptor.get());
        // This must be an ASSERT, as the lines below use the value without another check.
        ASSERT_TRUE(value) << Described(c.descriptor.get());
        if (auto* number = dynamic_cast<NSNumber*>(value.get())) {
            EXPECT_STREQ(number->objCType(), c.kind) << Described(c.descriptor.get());
            EXPECT_EQ(number->description()->utf8(), c.shown);
        } else {
            EXPECT_EQ(std::string(value->className()), c.kind) << Described(c.descriptor.get());
            // An empty text in the table means that just the class is compared, as for the two
            // NSData cases.
            if (!c.shown.empty()) {
                EXPECT_EQ(value->description()->utf8(), c.shown);
            }
        }
    }
}

TEST(ScriptingTypesConverter, ARecordRoundTripKeepsItsBooleans)
{
    auto values = NSMutableDictionary::dictionary();
    values->setObject(NSNumber::numberWithBool(true).get(), NSStr("PDFACompatible").get());
    values->setObject(NSNumber::numberWithBool(false).get(), NSStr("KeepLayout").get());
    values->setObject(NSStr("English").get(), NSStr("Language").get());
    auto back = TypesConverter::dictionary(TypesConverter::appleEventWithDictionary(values.get()).get());
    // The count comes first, so a lost or added key ends the test before the lookups.
    ASSERT_EQ(back->count(), 3u);
    for (const char* key : {"PDFACompatible", "KeepLayout"}) {
        auto* flag = dynamic_cast<NSNumber*>(back->objectForKey(NSStr(key).get()));
        ASSERT_TRUE(flag) << key;
        // The type code "c" is what tells a boolean from an integer. A flag sent out as 'long'
        // would come back as "i" with the same value, so comparing values alone would miss the
        // change.
        EXPECT_STREQ(flag->objCType(), "c");
    }
    EXPECT_TRUE(dynamic_cast<NSNumber*>(back->objectForKey(NSStr("PDFACompatible").get()))->boolValue());
    // A descriptor that is no record gives an empty dictionary, not null, so callers can ask for
    // its count directly.
    EXPECT_EQ(TypesConverter::dictionary(NSAppleEventDescriptor::descriptorWithInt32(1).get())->count(), 0u);

    auto url = NSAppleEventDescriptor::descriptorWithFileURL(NSURL::fileURLWithPath(NSStr("/tmp/a.pdf").get()).get());
    ASSERT_TRUE(TypesConverter::url(url.get()));
    EXPECT_EQ(TypesConverter::url(url.get())->path()->utf8(), "/tmp/a.pdf");
    // Text that merely looks like a path is not taken for a file URL; url() gives null for it.
    EXPECT_FALSE(TypesConverter::url(NSAppleEventDescriptor::descriptorWithString("/tmp/a.pdf").get()));
}
