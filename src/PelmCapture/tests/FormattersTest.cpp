// The capture panes' formatters as tables of input and outcome, and the static text's colour.
#include <gtest/gtest.h>

#include "Cocoa/NSKitSupport.h"
#include "PelmCapture/Formatters.h"

// Checks each typed text in three ways: whether it is accepted, what replaces it, and how often it
// beeps. The limits 150 and 1275 apply while typing, so 12 is refused and becomes 150 before a
// third digit can follow.
TEST(CaptureFormatters, IntegerFieldRows)
{
    NSRef<CIntegerValueFormatter> f = NSMake<CIntegerValueFormatter>();
    f->setMinimum(NSNumber::numberWithInteger(150));
    f->setMaximum(NSNumber::numberWithInteger(1275));
    struct Row {
        const char* typed;
        bool valid;
        const char* replacement;  // null: the text before the edit stays
        NSUInteger beeps;
    };
    // An empty field is accepted so that the user can clear it. Text that is no number is refused
    // without a replacement, while a number out of range is replaced by the nearer limit: 2000
    // gives 1275 and -5 gives 150.
    const Row rows[] = {
        {"", true, nullptr, 0},        {"300", true, nullptr, 0},  {"abc", false, nullptr, 1},
        {"30x", false, nullptr, 1},    {"2000", false, "1275", 1}, {"12", false, "150", 1},
        {"-5", false, "150", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        // The beep count keeps running across rows, so only the difference belongs to this row.
        const NSUInteger before = NSBeepCount();
        NSRef<NSString> replacement;
        EXPECT_EQ(r.valid, f->isPartialStringValid(NSStr(r.typed), &replacement, nullptr));
        // A null replacement becomes "(none)" on both sides, so "left alone" and "replaced"
        // compare as plain strings.
        EXPECT_EQ(r.replacement ? std::string(r.replacement) : std::string("(none)"),
                  replacement ? replacement->utf8() : std::string("(none)"));
        EXPECT_EQ(r.beeps, NSBeepCount() - before);
    }
    NSRef<NSObject> value;
    // Reading a finished value does not apply the limits: 42 comes back although the minimum is
    // 150.
    EXPECT_TRUE(f->getObjectValue(&value, NSStr("42"), nullptr));
    EXPECT_EQ(42, static_cast<NSNumber*>(value.get())->intValue());
    // The fraction is cut off, not rounded: 7.6 shows as 7.
    EXPECT_EQ("7", f->stringForObjectValue(NSNumber::numberWithDouble(7.6))->utf8());
}

TEST(CaptureFormatters, FloatAndFileSizeRows)
{
    NSRef<CFloatValueFormatter> f = NSMake<CFloatValueFormatter>();
    struct Partial {
        const char* typed;
        bool valid;
    };
    // The whole text must be a number. An exponent passes, but a unit after the digits does not.
    for (const Partial& p : {Partial{"", true}, Partial{"2.5", true}, Partial{"-1e2", true}, Partial{"2.5cm", false},
                             Partial{"x", false}}) {
        EXPECT_EQ(p.valid, f->isPartialStringValid(NSStr(p.typed), nullptr, nullptr)) << p.typed;
    }
    EXPECT_EQ("5.08", f->stringForObjectValue(NSNumber::numberWithFloat(5.08f))->utf8());
    NSRef<NSObject> value;
    // Unreadable text still succeeds and yields 0, so a caller can't tell it from a typed zero.
    EXPECT_TRUE(f->getObjectValue(&value, NSStr("junk"), nullptr));
    EXPECT_FLOAT_EQ(0, static_cast<NSNumber*>(value.get())->floatValue());

    NSRef<CFileSizeFormatter> sizes = NSMake<CFileSizeFormatter>();
    struct Size {
        long long bytes;
        const char* shown;
    };
    // The unit changes at 1023, not 1024: 1023 / 1024 is 0.999, shown as 1.0 KB. In the same way
    // 1023 MB already reads 1.0 GB.
    for (const Size& s : {Size{0, "0 bytes"}, Size{1022, "1022 bytes"}, Size{1023, "1.0 KB"}, Size{1536, "1.5 KB"},
                          Size{1024LL * 1024, "1.0 MB"}, Size{1023LL * 1024 * 1024, "1.0 GB"}}) {
        EXPECT_EQ(s.shown, sizes->stringForObjectValue(NSNumber::numberWithLongLong(s.bytes))->utf8()) << s.bytes;
    }
}

TEST(CaptureFormatters, StaticTextColourFollowsItsState)
{
    NSRef<CExtendedStaticText> text = NSMake<CExtendedStaticText>(NSMakeRect(0, 0, 100, 20));
    // Disabled first, so the check after enabling proves that the colour changes back.
    text->setEnabled(false);
    EXPECT_FALSE(text->isEnabled());
    EXPECT_TRUE(text->textColor()->isEqual(CExtendedStaticText::disabledControlTextColor()));
    text->setEnabled(true);
    EXPECT_TRUE(text->textColor()->isEqual(CExtendedStaticText::controlTextColor()));
}
