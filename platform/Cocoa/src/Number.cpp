// NSNumber.
#include <charconv>
#include <cmath>
#include <cstring>

#include "Cocoa/NSNumber.h"
#include "Cocoa/NSString.h"

// Boxes one number together with the kind it was made from. The factories set the kind and widen
// the value into the signed, unsigned or floating slot that goes with it, and the readers choose
// their slot by that kind. Equality and hashing must change together, so that equal numbers keep
// hashing alike.
NS_IMPLEMENT_CLASS(NSNumber, NSObject)

NSNumber::NSNumber()
{
    value.i = 0;
}

NSRef<NSNumber> NSNumber::numberWithBool(bool v)
{
    NSRef<NSNumber> n = NSMake<NSNumber>();
    // A bool is kept as Char, so objCType gives "c" and the description is "1" or "0", just as for
    // a char holding 1 or 0.
    n->kind = Char;
    n->value.i = v ? 1 : 0;
    return n;
}

NSRef<NSNumber> NSNumber::numberWithChar(char v)
{
    NSRef<NSNumber> n = NSMake<NSNumber>();
    n->kind = Char;
    n->value.i = v;
    return n;
}

NSRef<NSNumber> NSNumber::numberWithInt(int v)
{
    NSRef<NSNumber> n = NSMake<NSNumber>();
    n->kind = Int;
    n->value.i = v;
    return n;
}

NSRef<NSNumber> NSNumber::numberWithInteger(NSInteger v)
{
    return numberWithLongLong(v);
}

NSRef<NSNumber> NSNumber::numberWithLongLong(long long v)
{
    NSRef<NSNumber> n = NSMake<NSNumber>();
    n->kind = LongLong;
    n->value.i = v;
    return n;
}

NSRef<NSNumber> NSNumber::numberWithUnsignedInteger(NSUInteger v)
{
    NSRef<NSNumber> n = NSMake<NSNumber>();
    n->kind = ULongLong;
    n->value.u = v;
    return n;
}

NSRef<NSNumber> NSNumber::numberWithFloat(float v)
{
    NSRef<NSNumber> n = NSMake<NSNumber>();
    n->kind = Float;
    n->value.d = v;
    return n;
}

NSRef<NSNumber> NSNumber::numberWithDouble(double v)
{
    NSRef<NSNumber> n = NSMake<NSNumber>();
    n->kind = Double;
    n->value.d = v;
    return n;
}

const char* NSNumber::objCType() const
{
    switch (kind) {
    case Char: return "c";
    case Int: return "i";
    case LongLong: return "q";
    case ULongLong: return "Q";
    case Float: return "f";
    case Double: return "d";
    }
    return "i";
}

bool NSNumber::boolValue() const
{
    if (isFloating())
        return value.d != 0.0;
    return value.i != 0;
}

long long NSNumber::longLongValue() const
{
    if (isFloating())
        return static_cast<long long>(value.d);
    return value.i;
}

NSUInteger NSNumber::unsignedIntegerValue() const
{
    if (isFloating())
        return static_cast<NSUInteger>(value.d);
    return value.u;
}

double NSNumber::doubleValue() const
{
    if (isFloating())
        return value.d;
    if (kind == ULongLong)
        return static_cast<double>(value.u);
    return static_cast<double>(value.i);
}

bool NSNumber::isEqualToNumber(const NSNumber* other) const
{
    if (!other)
        return false;
    // With a floating number on either side both are compared as doubles: int 2 equals double 2.0,
    // and NaN equals nothing, itself included.
    if (isFloating() || other->isFloating())
        return doubleValue() == other->doubleValue();
    // A plain cast would make signed -1 equal to unsigned 18446744073709551615, so the signed side
    // must be zero or more before it is converted.
    if ((kind == ULongLong) != (other->kind == ULongLong)) {
        const NSNumber* u = kind == ULongLong ? this : other;
        const NSNumber* s = kind == ULongLong ? other : this;
        return s->value.i >= 0 && static_cast<unsigned long long>(s->value.i) == u->value.u;
    }
    return value.i == other->value.i;
}

bool NSNumber::isEqual(const NSObject* other) const
{
    return isEqualToNumber(dynamic_cast<const NSNumber*>(other));
}

NSUInteger NSNumber::hash() const
{
    double d = doubleValue();
    // Whole values hash as integers, so int 3 and double 3.0 both give 3, and -0.0 gives 0 like
    // 0.0. The limit stays below 2^63 (about 9.22e18), where the cast would no longer be defined;
    // 2.5 or a larger value hashes by its bit pattern.
    if (d == std::floor(d) && std::fabs(d) < 9.0e18)
        return static_cast<NSUInteger>(static_cast<long long>(d));
    NSUInteger bits;
    memcpy(&bits, &d, sizeof bits);
    return bits;
}

NSRef<NSString> NSNumber::description() const
{
    char text[64];
    std::to_chars_result r;
    // Narrowing back to float gives the shortest float text: 0.1f prints as 0.1, while its widened
    // double would print as 0.10000000149011612.
    if (kind == Float)
        r = std::to_chars(text, text + sizeof text, static_cast<float>(value.d));
    else if (kind == Double)
        r = std::to_chars(text, text + sizeof text, value.d);
    else if (kind == ULongLong)
        r = std::to_chars(text, text + sizeof text, value.u);
    else
        r = std::to_chars(text, text + sizeof text, value.i);
    // to_chars writes no terminating zero, so the length comes from r.ptr.
    return NSStr(std::string_view(text, static_cast<size_t>(r.ptr - text)));
}
