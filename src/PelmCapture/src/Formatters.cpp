// The capture panes' small controls.
#include "PelmCapture/Formatters.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Cocoa/NSKitSupport.h"

// Turns numbers into field text and back, checks text while it is being typed, and dims static
// text when it is disabled. The formatters share the helpers below, which treat a missing or
// non-numeric value as no number and a null string as empty text. A rejected edit beeps; the
// integer formatter can also offer a corrected text in its place.
NS_IMPLEMENT_CLASS(CExtendedStaticText, NSTextField)
NS_IMPLEMENT_CLASS(CFloatValueFormatter, NSFormatter)
NS_IMPLEMENT_CLASS(CIntegerValueFormatter, NSNumberFormatter)
NS_IMPLEMENT_CLASS(CFileSizeFormatter, NSFormatter)

namespace {

NSRef<NSString> Format(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return NSStr(buffer);
}

NSRef<NSString> FormatInteger(long value)
{
    return NSStr(std::to_string(value).c_str());
}

const NSNumber* NumberOf(const NSObject* value)
{
    // The cast gives null both for null and for an object of another class; the callers then
    // format 0.
    return dynamic_cast<const NSNumber*>(value);
}

std::string TextOf(const NSString* text)
{
    return text ? text->utf8() : std::string();
}

}  // namespace

// --- CExtendedStaticText ---

NSRef<NSColor> CExtendedStaticText::controlTextColor()
{
    return NSColorWithCalibratedWhite(0, 1);
}

NSRef<NSColor> CExtendedStaticText::disabledControlTextColor()
{
    return NSColorWithCalibratedWhite(0, 0.25);
}

void CExtendedStaticText::setEnabled(bool flag)
{
    NSTextField::setEnabled(flag);
    colour = flag ? controlTextColor() : disabledControlTextColor();
    setNeedsDisplay(true);
}

// --- CFloatValueFormatter ---

NSRef<NSString> CFloatValueFormatter::stringForObjectValue(const NSObject* value) const
{
    const NSNumber* number = NumberOf(value);
    return Format("%0.2f", number ? number->floatValue() : 0.0f);
}

bool CFloatValueFormatter::getObjectValue(NSRef<NSObject>* value, const NSString* text, NSRef<NSString>*) const
{
    // strtof reads the leading number and gives 0 when there is none, so this conversion succeeds
    // for whatever text arrives.
    if (value)
        *value = NSNumber::numberWithFloat(std::strtof(TextOf(text).c_str(), nullptr));
    return true;
}

bool CFloatValueFormatter::isPartialStringValid(const NSString* partial, NSRef<NSString>*, NSRef<NSString>*) const
{
    const std::string text = TextOf(partial);
    // Empty text has to pass, or the user could not clear the field before typing a new number.
    if (text.empty())
        return true;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    // The number must reach the end of the text: "1.5" passes, while "1.5x" stops at the x and a
    // lone "-" yields no number.
    if (end != text.c_str() && *end == '\0')
        return true;
    NSBeep();
    return false;
}

// --- CIntegerValueFormatter ---

NSRef<NSString> CIntegerValueFormatter::stringForObjectValue(const NSObject* value) const
{
    const NSNumber* number = NumberOf(value);
    return FormatInteger(number ? long(number->integerValue()) : 0);
}

bool CIntegerValueFormatter::getObjectValue(NSRef<NSObject>* value, const NSString* text, NSRef<NSString>*) const
{
    if (value)
        *value = NSNumber::numberWithFloat(float(std::atoi(TextOf(text).c_str())));
    return true;
}

bool CIntegerValueFormatter::isPartialStringValid(const NSString* partial, NSRef<NSString>* replacement,
                                                  NSRef<NSString>*) const
{
    const std::string text = TextOf(partial);
    if (text.empty())
        return true;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const long read = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE) {
        NSBeep();
        return false;
    }
    if (*end != '\0') {
        // Characters after the number: the edit goes, the text before it stays.
        NSBeep();
        return false;
    }
    long bounded = read;
    bool changed = false;
    // With a maximum of 100, typing 250 gives bounded 100; the method then returns false with
    // "100" as the replacement, which the field takes instead of the typed text.
    if (maximum() && bounded > maximum()->integerValue()) {
        NSBeep();
        bounded = long(maximum()->integerValue());
        changed = true;
    }
    if (minimum() && bounded < minimum()->integerValue()) {
        NSBeep();
        bounded = long(minimum()->integerValue());
        changed = true;
    }
    if (!changed)
        return true;
    if (replacement)
        *replacement = FormatInteger(bounded);
    return false;
}

// --- CFileSizeFormatter ---

NSRef<NSString> CFileSizeFormatter::stringForObjectValue(const NSObject* value) const
{
    const NSNumber* number = NumberOf(value);
    const long long bytes = number ? number->longLongValue() : 0;
    // Each unit ends just short of 1024, so 1022 stays "1022 bytes" while 1023 becomes "1.0 KB".
    // Likewise 1536 gives "1.5 KB", and a size of 1023 KB is already divided again and shown as
    // "1.0 MB".
    if (bytes <= 1022)
        return NSStr((std::to_string(bytes) + " bytes").c_str());
    float size = float(bytes) / 1024;
    if (size < 1023)
        return Format("%1.1f KB", size);
    size /= 1024;
    if (size < 1023)
        return Format("%1.1f MB", size);
    return Format("%1.1f GB", size / 1024);
}
