// The paper formats.
#include "VQSharedLib/PaperFormats.h"

#include <mutex>

#include "Cocoa/NSGeometryStrings.h"

NS_IMPLEMENT_CLASS(CPaperFormat, NSObject)
NS_IMPLEMENT_CLASS(CPaperFormatHolder, NSObject)

namespace {

// Both sides are in inches: US Letter is 8.5 by 11 and A4 is 8.27 by 11.69. The width need not be
// the shorter side, as the Business Card row with 3.5 by 2 shows.
struct CPaperRow {
    const char* name;
    double width, height;
};

// As stored: the decimals are compared exactly, they are not recomputed from millimetres.
const CPaperRow PaperRows[] = {
    {"A0", 33.1, 46.8},          {"A1", 23.39, 33.11},        {"A2", 16.54, 23.39},       {"A3", 11.69, 16.54},
    {"A4", 8.27, 11.69},         {"A5", 5.83, 8.27},          {"A6", 4.13, 5.83},         {"A7", 2.91, 4.13},
    {"A8", 2.05, 2.91},          {"A9", 1.46, 2.05},          {"A10", 1.02, 1.46},        {"4A0", 66.22, 93.62},
    {"2A0", 46.81, 66.22},       {"ISO B0", 39.37, 55.67},    {"ISO B1", 27.83, 39.37},   {"ISO B2", 19.69, 27.83},
    {"ISO B3", 13.9, 19.69},     {"ISO B4", 9.84, 13.9},      {"ISO B5", 6.93, 9.84},     {"ISO B6", 4.92, 6.93},
    {"ISO B7", 3.46, 4.92},      {"ISO B8", 2.44, 3.46},      {"ISO B9", 1.73, 2.44},     {"ISO B10", 1.22, 1.73},
    {"JIS B0", 40.55, 57.32},    {"JIS B1", 28.66, 40.55},    {"JIS B2", 20.28, 28.66},   {"JIS B3", 14.33, 20.28},
    {"JIS B4", 10.12, 14.33},    {"JIS B5", 7.17, 10.12},     {"JIS B6", 5.04, 7.17},     {"JIS B7", 3.58, 5.04},
    {"JIS B8", 2.52, 3.58},      {"JIS B9", 1.77, 2.52},      {"JIS B10", 1.26, 1.77},    {"C0", 36.1, 51.06},
    {"C1", 25.51, 36.1},         {"C2", 18.03, 25.51},        {"C3", 12.76, 18.03},       {"C4", 9.02, 12.76},
    {"C5", 6.38, 9.02},          {"C6", 4.49, 6.38},          {"C7", 3.19, 4.49},         {"C8", 2.24, 3.19},
    {"C9", 1.57, 2.24},          {"C10", 1.1, 1.57},          {"US Letter", 8.5, 11},     {"US Legal", 8.5, 14},
    {"US Ledger", 11, 17},       {"US Executive", 7.25, 10.5}, {"US Statement", 5.5, 8.5}, {"Business Card", 3.5, 2},
    {"Japanese E", 3.25, 4.75},  {"3R", 3.5, 5},              {"4R", 4, 6},               {"5R", 5, 7},
    {"6R", 6, 8},                {"8R", 8, 10},               {"10R", 10, 12},            {"11R", 11, 14},
    {"12R", 12, 15},             {"S8R", 8, 12},              {"S10R", 10, 15},           {"S12R", 12, 18},
};

}  // namespace

NSRef<CPaperFormat> CPaperFormat::initWithName(NSString* name, NSSize size)
{
    // A new object is made on each call. The name is retained, not copied, so the format shares
    // the string with its caller.
    NSRef<CPaperFormat> format = NSMake<CPaperFormat>();
    format->formatName = NSRef<NSString>::retain(name);
    format->formatSize = size;
    return format;
}

// Compares the format with a size text, not with another format: null or an object that is no
// NSString gives false. A4 equals "{8.27, 11.69}" but not "{11.69, 8.27}", because the sides are
// not swapped.
bool CPaperFormat::isEqual(const NSObject* other) const
{
    const NSString* text = dynamic_cast<const NSString*>(other);
    if (!text)
        return false;
    // Every format has two sides above zero, so a text with fewer numbers is no format.
    const NSSize read = NSSizeFromString(text);
    // There is no tolerance: a width of 8.2677, which is 210 mm in inches, does not match the 8.27
    // of A4.
    return read.width == formatSize.width && read.height == formatSize.height;
}

NSArray* CPaperFormatHolder::supportedPaperFormats()
{
    // The list is built once, on the first call, even if several threads arrive together. The
    // static reference keeps ownership, so callers get a borrowed pointer to one shared array, in
    // the order of PaperRows.
    static NSRef<NSMutableArray> formats;
    static std::once_flag once;
    std::call_once(once, [] {
        formats = NSMutableArray::array();
        for (const CPaperRow& row : PaperRows)
            formats->addObject(
                CPaperFormat::initWithName(NSString::stringWithUTF8String(row.name).get(), NSMakeSize(row.width, row.height)).get());
    });
    return formats.get();
}
