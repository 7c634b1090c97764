// Formatters.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Cocoa/NSFormatter.h"

// Turns numbers into text and typed text into numbers, within optional limits and with or without
// fractions. The base class supplies neutral answers: no text, no value, and every partial string
// accepted. In the number formatter all parsing passes through getObjectValue, which reads the
// text strictly, then checks the limits, then builds the number.
NS_IMPLEMENT_CLASS(NSFormatter, NSObject)
NS_IMPLEMENT_CLASS(NSNumberFormatter, NSFormatter)

namespace {

void SetError(NSRef<NSString>* error, const char* message)
{
    if (error)
        *error = NSString::stringWithUTF8String(message);
}

// A plain decimal number, blanks around it allowed: an optional sign, digits, and (when allowed) a
// point with more digits. No exponents, hexadecimal, infinities or NaN.
bool ReadDecimal(const std::string& text, bool floats, double* number)
{
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    if (begin == std::string::npos)
        return false;
    // Blanks are cut from the ends only, so " +12 " is read as "+12" while "1 2" fails in the
    // loop.
    const std::string body = text.substr(begin, end - begin + 1);
    size_t at = body[0] == '-' || body[0] == '+' ? 1 : 0;
    size_t digits = 0;
    bool point = false;
    for (; at < body.size(); ++at) {
        const char c = body[at];
        if (std::isdigit(static_cast<unsigned char>(c)))
            ++digits;
        else if (c == '.' && floats && !point)
            point = true;
        else
            return false;
    }
    // A lone sign or point passes the loop but holds no digit.
    if (digits == 0)
        return false;
    *number = std::strtod(body.c_str(), nullptr);
    // Hundreds of digits can exceed the range of a double, and strtod then returns infinity.
    return std::isfinite(*number);
}

}  // namespace

// --- NSFormatter ---------------------------------------------------------------------------------

NSRef<NSString> NSFormatter::stringForObjectValue(const NSObject*) const
{
    return {};
}

bool NSFormatter::getObjectValue(NSRef<NSObject>* value, const NSString*, NSRef<NSString>* error) const
{
    if (value)
        *value = {};
    // The base class converts nothing, so it fails for every text.
    SetError(error, "The value is not valid.");
    return false;
}

bool NSFormatter::isPartialStringValid(const NSString*, NSRef<NSString>* replacement, NSRef<NSString>*) const
{
    if (replacement)
        *replacement = {};
    return true;
}

// --- NSNumberFormatter ---------------------------------------------------------------------------

NSRef<NSString> NSNumberFormatter::stringForObjectValue(const NSObject* value) const
{
    const auto* number = dynamic_cast<const NSNumber*>(value);
    if (!number)
        return {};
    // Halves round away from zero: 2.5 is shown as 3 and -2.5 as -3.
    if (!floats)
        return NSNumber::numberWithLongLong(std::llround(number->doubleValue()))->description();
    return number->description();
}

NSRef<NSNumber> NSNumberFormatter::numberFromString(const NSString* text) const
{
    NSRef<NSObject> value;
    if (!getObjectValue(&value, text, nullptr))
        return {};
    // Takes its own reference, because the local one is released on return.
    return NSRef<NSNumber>::retain(dynamic_cast<NSNumber*>(value.get()));
}

bool NSNumberFormatter::getObjectValue(NSRef<NSObject>* value, const NSString* text, NSRef<NSString>* error) const
{
    // Cleared first, so that each failure below leaves null and not an old value.
    if (value)
        *value = {};
    double number = 0;
    if (!text || !ReadDecimal(text->UTF8String(), floats, &number)) {
        SetError(error, "Invalid number");
        return false;
    }
    // Both limits are inclusive, and a limit that is not set does not apply.
    if (lowest && number < lowest->doubleValue()) {
        SetError(error, "Value out of range");
        return false;
    }
    if (highest && number > highest->doubleValue()) {
        SetError(error, "Value out of range");
        return false;
    }
    // A caller that only wants the text checked may pass a null value.
    if (value) {
        // Without floats ReadDecimal has already refused a point, so the cast cuts off no
        // fraction.
        if (floats)
            *value = NSNumber::numberWithDouble(number);
        else
            *value = NSNumber::numberWithLongLong(static_cast<long long>(number));
    }
    return true;
}
