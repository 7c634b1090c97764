// Descriptors: codes, lists counted from 1, keyword fields, and the conversions to and from Cocoa
// values.
#include <gtest/gtest.h>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSNumber.h"
#include "PObj/Object.h"
#include "PObjTesting.h"
#include "Scripting/NSScriptCommand.h"

using namespace ScriptingCodes;

// A code is four characters packed into 32 bits, the first in the highest byte: 'l' 6C, 'i' 69,
// 's' 73, 't' 74 give 0x6C697374. Shorter codes are filled with spaces, which count, so "at"
// without its two spaces would be refused.
TEST(ScriptingDescriptor, FourCharCodesPackFirstCharacterHighAndRefuseOtherLengths)
{
    EXPECT_EQ(ScriptingFourCharCode("list"), 0x6C697374u);
    EXPECT_EQ(ScriptingFourCharCode("at  "), keyASPrepositionAt);
    EXPECT_EQ(ScriptingFourCharText(ScriptingFourCharCode("f  0")), "f  0");
    PObjTesting::InternalErrorRecorder recorder;
    // The empty text, one character too few and one too many are internal errors; nothing is
    // padded or cut.
    for (const char* bad : {"", "abc", "abcde"})
        EXPECT_TRUE(PObjTesting::ThrowsInternalError([&] { ScriptingFourCharCode(bad); })) << bad;
}

TEST(ScriptingDescriptor, ListsCountFromOneAndInsertInPlace)
{
    auto list = NSAppleEventDescriptor::listDescriptor();
    // Inserting puts the item before the one now at that index. The list goes from 1 to 1, 3, then
    // 1, 2, 3, and the index 99, far past the end, appends the 4.
    list->insertDescriptor(NSAppleEventDescriptor::descriptorWithInt32(1).get(), 1);
    list->insertDescriptor(NSAppleEventDescriptor::descriptorWithInt32(3).get(), 2);
    list->insertDescriptor(NSAppleEventDescriptor::descriptorWithInt32(2).get(), 2);
    list->insertDescriptor(NSAppleEventDescriptor::descriptorWithInt32(4).get(), 99);
    ASSERT_EQ(list->numberOfItems(), 4);
    // The values were chosen so that each equals its own position.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(list->descriptorAtIndex(i)->int32Value(), i);
    // Index 0 and the one after the last item give null and raise no error, so a caller can test
    // the result.
    EXPECT_EQ(list->descriptorAtIndex(0), nullptr);
    EXPECT_EQ(list->descriptorAtIndex(5), nullptr);
}

TEST(ScriptingDescriptor, KeywordFieldsKeepInsertionOrderAndReplaceInPlace)
{
    // The last two arguments are the return id 7 and the transaction id 3, read back below.
    auto event = NSAppleEventDescriptor::appleEventWithEventClass(ScriptingFourCharCode("VQex"),
                                                                  ScriptingFourCharCode("xpdf"), nullptr, 7, 3);
    event->setParamDescriptor(NSAppleEventDescriptor::descriptorWithString("a").get(), keyDirectObject);
    event->setParamDescriptor(NSAppleEventDescriptor::descriptorWithBoolean(true).get(), ScriptingFourCharCode("pdfa"));
    // The second value for the direct object replaces "a" where it stands. Had it been removed and
    // appended, "pdfa" would now be at index 1.
    event->setParamDescriptor(NSAppleEventDescriptor::descriptorWithString("b").get(), keyDirectObject);
    EXPECT_EQ(event->eventClass(), ScriptingFourCharCode("VQex"));
    EXPECT_EQ(event->eventID(), ScriptingFourCharCode("xpdf"));
    EXPECT_EQ(event->returnID(), 7);
    EXPECT_EQ(event->transactionID(), 3);
    EXPECT_EQ(event->keywordForDescriptorAtIndex(1), keyDirectObject);
    EXPECT_EQ(event->paramDescriptorForKeyword(keyDirectObject)->utf8Value(), "b");
    EXPECT_TRUE(event->paramDescriptorForKeyword(ScriptingFourCharCode("pdfa"))->booleanValue());
    EXPECT_EQ(event->paramDescriptorForKeyword(ScriptingFourCharCode("nope")), nullptr);
}

// Reads each descriptor both as an integer and as a boolean. The readers convert between types,
// and a value that cannot be read gives 0 or false instead of an error.
TEST(ScriptingDescriptor, ScalarReadersByType)
{
    struct Case {
        NSRef<NSAppleEventDescriptor> descriptor;
        int32_t integer;
        bool boolean;
    };
    // The shift binds tighter than the or, so this is 2^33 + 5 = 8589934597. Its low 32 bits are
    // 5, which is what int32Value returns for it.
    const int64_t big = int64_t(1) << 33 | 5;
    // All 16 bits are set: 65535 as an unsigned number, but -1 if it were read as signed.
    const uint16_t shortValue = 65535;
    // typeTrue and typeFalse carry no data; the type alone is the value. Text is read as an
    // integer only when the whole of it is a number, so "17" gives 17 and "1 7" gives 0, and
    // neither text counts as true.
    const Case cases[] = {
        {NSAppleEventDescriptor::descriptorWithInt32(-42), -42, true},
        {NSAppleEventDescriptor::descriptorWithDescriptorType(typeSInt64, &big, sizeof big), 5, true},
        {NSAppleEventDescriptor::descriptorWithDescriptorType(typeUInt16, &shortValue, sizeof shortValue), 65535, true},
        {NSAppleEventDescriptor::descriptorWithBoolean(false), 0, false},
        {NSAppleEventDescriptor::descriptorWithDescriptorType(typeTrue, nullptr, 0), 1, true},
        {NSAppleEventDescriptor::descriptorWithDescriptorType(typeFalse, nullptr, 0), 0, false},
        {NSAppleEventDescriptor::descriptorWithString("17"), 17, false},
        {NSAppleEventDescriptor::descriptorWithString("1 7"), 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.descriptor->int32Value(), c.integer) << c.descriptor->description()->utf8();
        EXPECT_EQ(c.descriptor->booleanValue(), c.boolean) << c.descriptor->description()->utf8();
    }
    EXPECT_EQ(NSAppleEventDescriptor::descriptorWithEnumCode(ScriptingFourCharCode("pA5 "))->enumCodeValue(),
              ScriptingFourCharCode("pA5 "));
    // A number is not turned into text: stringValue returns null for it.
    EXPECT_FALSE(NSAppleEventDescriptor::descriptorWithInt32(3)->stringValue());
}

TEST(ScriptingDescriptor, CocoaValuesBecomeDescriptors)
{
    // One value of each kind that the conversion tells apart: text, integer, boolean, fraction,
    // dictionary, and an array that mixes a file with text.
    auto values = NSMutableDictionary::dictionary();
    values->setObject(NSStr("English").get(), NSStr("language").get());
    values->setObject(NSNumber::numberWithInt(3).get(), NSStr("count").get());
    values->setObject(NSNumber::numberWithBool(true).get(), NSStr("keep").get());
    values->setObject(NSNumber::numberWithDouble(2.5).get(), NSStr("scale").get());
    values->setObject(NSDictionary::dictionary().get(), NSStr("nested").get());
    values->setObject(NSArray::arrayWithObjects({NSURL::fileURLWithPath(NSStr("/tmp/a b.pdf").get()).get(), NSStr("x").get()}).get(),
                      NSStr("files").get());
    auto record = ScriptingDescriptorFromObject(values.get());
    ASSERT_EQ(record->descriptorType(), typeAERecord);
    const NSAppleEventDescriptor* fields = record->descriptorForKeyword(keyASUserRecordFields);
    ASSERT_TRUE(fields);
    // Key, value, key, value… in the dictionary's order; a nested dictionary becomes a record too.
    ASSERT_EQ(fields->numberOfItems(), 12);
    EXPECT_EQ(fields->descriptorAtIndex(1)->utf8Value(), "language");
    EXPECT_EQ(fields->descriptorAtIndex(2)->utf8Value(), "English");
    EXPECT_EQ(fields->descriptorAtIndex(4)->descriptorType(), typeSInt32);
    // The boolean keeps its own type, although in Cocoa it is an NSNumber like the count.
    EXPECT_EQ(fields->descriptorAtIndex(6)->descriptorType(), typeBoolean);
    // A fraction travels as its text.
    EXPECT_EQ(fields->descriptorAtIndex(8)->utf8Value(), "2.5");
    EXPECT_EQ(fields->descriptorAtIndex(10)->descriptorType(), typeAERecord);
    // Item 12 is the "files" list, and its own items again count from 1.
    EXPECT_EQ(fields->descriptorAtIndex(12)->descriptorAtIndex(1)->descriptorType(), typeFileURL);

    // And back: booleans stay booleans (the "bool" type included), files are URLs again.
    auto back = NSDynamicCast<NSDictionary>(ScriptingObjectFromDescriptor(record.get()));
    ASSERT_TRUE(back);
    // objectForKey returns a plain pointer, while NSDynamicCast works on an NSRef, so the object
    // is retained first.
    auto keep = NSDynamicCast<NSNumber>(NSRef<NSObject>::retain(back->objectForKey(NSStr("keep").get())));
    ASSERT_TRUE(keep);
    EXPECT_STREQ(keep->objCType(), "c");
    EXPECT_TRUE(keep->boolValue());
    auto files = NSDynamicCast<NSArray>(NSRef<NSObject>::retain(back->objectForKey(NSStr("files").get())));
    // The null test comes first, so count() is not called on a failed cast.
    ASSERT_TRUE(files && files->count() == 2);
    auto url = NSDynamicCast<NSURL>(NSRef<NSObject>::retain(files->objectAtIndex(0)));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->path()->utf8(), "/tmp/a b.pdf");
    EXPECT_EQ(back->objectForKey(NSStr("language").get())->description()->utf8(), "English");
}

// The list a, 1, "dangling" holds one full pair, which becomes the entry a = 1; the last key has
// no value and is dropped. The "pnam" field lies outside the user fields and is passed over, so
// one entry is left.
TEST(ScriptingDescriptor, RecordReadingIgnoresKeywordFieldsAndAnOddLastItem)
{
    auto fields = NSAppleEventDescriptor::listDescriptor();
    fields->insertDescriptor(NSAppleEventDescriptor::descriptorWithString("a").get(), 1);
    fields->insertDescriptor(NSAppleEventDescriptor::descriptorWithInt32(1).get(), 2);
    fields->insertDescriptor(NSAppleEventDescriptor::descriptorWithString("dangling").get(), 3);
    auto record = NSAppleEventDescriptor::recordDescriptor();
    record->setDescriptor(NSAppleEventDescriptor::descriptorWithInt32(9).get(), ScriptingFourCharCode("pnam"));
    record->setDescriptor(fields.get(), keyASUserRecordFields);
    auto back = NSDynamicCast<NSDictionary>(ScriptingObjectFromDescriptor(record.get()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count(), 1u);
    EXPECT_TRUE(back->objectForKey(NSStr("a").get()));
}

// With a parameter type given, reading is strict, unlike the scalar readers above: text is not
// taken for an integer, nor a number for a boolean. A file may be given as text, but just as an
// absolute path.
TEST(ScriptingDescriptor, TypedReadingRefusesWhatDoesNotFit)
{
    auto text = NSAppleEventDescriptor::descriptorWithString("/tmp/x.pdf");
    auto relative = NSAppleEventDescriptor::descriptorWithString("x.pdf");
    auto number = NSAppleEventDescriptor::descriptorWithInt32(4);
    auto code = NSAppleEventDescriptor::descriptorWithEnumCode(ScriptingFourCharCode("pA5 "));
    EXPECT_TRUE(ScriptingObjectFromDescriptor(text.get(), ScriptValueType::File));
    EXPECT_FALSE(ScriptingObjectFromDescriptor(relative.get(), ScriptValueType::File));
    EXPECT_FALSE(ScriptingObjectFromDescriptor(number.get(), ScriptValueType::Text));
    EXPECT_FALSE(ScriptingObjectFromDescriptor(text.get(), ScriptValueType::Integer));
    EXPECT_FALSE(ScriptingObjectFromDescriptor(number.get(), ScriptValueType::Boolean));
    // An enumerated value reaches the command as the descriptor of its code.
    auto value = ScriptingObjectFromDescriptor(code.get(), ScriptValueType::Enumeration);
    // The pointers are compared: the same descriptor is handed on, not a copy with an equal code.
    EXPECT_EQ(value.get(), code.get());
}
