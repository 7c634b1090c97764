// Size and rectangle strings, and the cast check's report.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Cocoa/CastObjCType.h"
#include "Cocoa/NSGeometryStrings.h"

namespace {

// Writes sizes and rectangles as text in braces, reads them back, and reports failed casts.
// Writing uses at most six significant digits per number, so 1234.5678 comes out as 1234.57.
// Reading ignores the braces and commas and just collects numbers in order, so damaged text gives
// zeros and not an error.
std::string Number(CGFloat value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// The first numbers of the text in order, as many as wanted; the missing ones are 0.
std::vector<double> Numbers(const NSString* text, size_t wanted)
{
    std::vector<double> numbers;
    const std::string narrow = text ? text->utf8() : std::string();
    const char* p = narrow.c_str();
    while (*p && numbers.size() < wanted) {
        // A sign or point at the very end cannot start a number and is skipped.
        if ((*p >= '0' && *p <= '9') || ((*p == '-' || *p == '+' || *p == '.') && p[1] != '\0')) {
            char* end = nullptr;
            const double number = std::strtod(p, &end);
            // strtod also reads "inf" and "nan" after a sign; neither is a size.
            if (end != p) {
                numbers.push_back(std::isfinite(number) ? number : 0.0);
                p = end;
                continue;
            }
        }
        // Reached for separators, and also when strtod read nothing, as at the minus in "-x".
        // Stepping on by one character keeps the loop from standing still.
        p++;
    }
    // Callers index the result without checking, so it must have the wanted length: "{100}" read
    // as a size gives width 100 and height 0.
    numbers.resize(wanted, 0.0);
    return numbers;
}

}  // namespace

NSRef<NSString> NSStringFromSize(NSSize size)
{
    return NSString::stringWithUTF8String(("{" + Number(size.width) + ", " + Number(size.height) + "}").c_str());
}

NSSize NSSizeFromString(const NSString* text)
{
    const std::vector<double> n = Numbers(text, 2);
    return NSMakeSize(n[0], n[1]);
}

NSRef<NSString> NSStringFromRect(NSRect rect)
{
    return NSString::stringWithUTF8String(("{{" + Number(rect.origin.x) + ", " + Number(rect.origin.y) + "}, {" +
                                           Number(rect.size.width) + ", " + Number(rect.size.height) + "}}")
                                              .c_str());
}

NSRect NSRectFromString(const NSString* text)
{
    const std::vector<double> n = Numbers(text, 4);
    return NSMakeRect(n[0], n[1], n[2], n[3]);
}

// Does not return, since the raise at the end throws. The object must not be null, while the
// wanted class may be.
void NSRaiseWrongCast(const NSObject* object, const NSClass* wanted)
{
    NSLog("Error obj-c type cast from %s to %s", object->className(), wanted ? wanted->name() : "(null)");
    NSRef<NSString> description = object->description();
    NSLog("Error argument description %s", description ? description->utf8().c_str() : "(null)");
    NSException::raise(NSStr("Cast exception"), NSStr("wrong cast"));
}
