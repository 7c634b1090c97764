// The paper formats: the table, the rows a stored size string finds, and the numbers of size and
// rectangle strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cocoa/NSGeometryStrings.h"
#include "VQSharedLib/PaperFormats.h"

namespace {

NSRef<NSString> text(const char* value)
{
    return NSString::stringWithUTF8String(value);
}

// The index of the first format equal to the size string, or -1.
long indexOf(const char* size)
{
    NSArray* formats = CPaperFormatHolder::supportedPaperFormats();
    NSRef<NSString> value = text(size);
    for (NSUInteger i = 0; i < formats->count(); i++)
        if (formats->objectAtIndex(i)->isEqual(value.get()))
            return static_cast<long>(i);
    return -1;
}

TEST(PaperFormats, TheTableHasItsSixtyFourRowsOnce)
{
    NSArray* formats = CPaperFormatHolder::supportedPaperFormats();
    EXPECT_EQ(formats, CPaperFormatHolder::supportedPaperFormats());
    ASSERT_EQ(64u, formats->count());
    struct Row {
        NSUInteger index;
        const char* name;
        double width, height;
    } rows[] = {{0, "A0", 33.1, 46.8},       {4, "A4", 8.27, 11.69},          {11, "4A0", 66.22, 93.62},
                {33, "JIS B9", 1.77, 2.52},  {46, "US Letter", 8.5, 11},      {51, "Business Card", 3.5, 2},
                {63, "S12R", 12, 18}};
    for (const Row& row : rows) {
        CPaperFormat* format = dynamic_cast<CPaperFormat*>(formats->objectAtIndex(row.index));
        ASSERT_NE(nullptr, format);
        EXPECT_STREQ(row.name, format->name()->UTF8String());
        EXPECT_EQ(row.width, format->size().width) << row.name;
        EXPECT_EQ(row.height, format->size().height) << row.name;
    }
    // Only one row is landscape.
    int landscape = 0;
    for (NSUInteger i = 0; i < formats->count(); i++) {
        const NSSize size = dynamic_cast<CPaperFormat*>(formats->objectAtIndex(i))->size();
        landscape += size.width > size.height ? 1 : 0;
    }
    EXPECT_EQ(1, landscape);
}

TEST(PaperFormats, AStoredSizeStringFindsItsRow)
{
    struct Case {
        const char* size;
        long index;
    } cases[] = {{"{8.27, 11.69}", 4}, {"{8.27, 11.7}", -1}, {"{1.77, 2.52}", 33}, {"{8.5, 11}", 46},
                 {"{11.69, 8.27}", -1}, {"{0, 0}", -1}, {"A4", -1}, {"{8.27}", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.index, indexOf(c.size)) << c.size;
    // A format is never equal to another format, even of its size.
    NSArray* formats = CPaperFormatHolder::supportedPaperFormats();
    NSRef<CPaperFormat> a4 = CPaperFormat::initWithName(text("A4").get(), NSMakeSize(8.27, 11.69));
    EXPECT_FALSE(formats->objectAtIndex(4)->isEqual(a4.get()));
}

TEST(PaperFormats, NumbersOfSizeAndRectangleStrings)
{
    // The settings read their size and margins strings by the first numbers in order.
    struct Case {
        const char* text;
        std::vector<double> numbers;  // two for a size, four for a rectangle
    } cases[] = {{"{8.5, 11}", {8.5, 11}},
                 {"0,0", {0, 0}},
                 {"{{1, -0.5}, {1.25, 2}}", {1, -0.5, 1.25, 2}},
                 {"1.180555, 0.7881944, 0.59027777, 0.7881944", {1.180555, 0.7881944, 0.59027777, 0.7881944}},
                 {"{1e400, 2}", {0, 2}},
                 {"wide", {0, 0, 0, 0}},
                 {"{8.5, 11, 12}", {8.5, 11}}};
    for (const Case& c : cases) {
        NSRef<NSString> text = NSString::stringWithUTF8String(c.text);
        std::vector<double> read;
        if (c.numbers.size() == 2) {
            const NSSize size = NSSizeFromString(text.get());
            read = {size.width, size.height};
        } else {
            const NSRect rect = NSRectFromString(text.get());
            read = {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
        }
        EXPECT_EQ(c.numbers, read) << c.text;
    }
}

}  // namespace
