// Numbers that keep the C type they were made from.
#pragma once

#include "Cocoa/NSObject.h"

class COCOA_API NSNumber : public NSObject {
    NS_DECLARE_CLASS(NSNumber)

    static NSRef<NSNumber> numberWithBool(bool value);
    static NSRef<NSNumber> numberWithChar(char value);
    static NSRef<NSNumber> numberWithInt(int value);
    static NSRef<NSNumber> numberWithInteger(NSInteger value);
    static NSRef<NSNumber> numberWithLongLong(long long value);
    static NSRef<NSNumber> numberWithUnsignedInteger(NSUInteger value);
    static NSRef<NSNumber> numberWithFloat(float value);
    static NSRef<NSNumber> numberWithDouble(double value);

    // The type code of the stored value: "c" bool and char, "i" int, "q" NSInteger and long long,
    // "Q" NSUInteger, "f" float, "d" double.
    const char* objCType() const;

    bool boolValue() const;
    char charValue() const { return static_cast<char>(longLongValue()); }
    int intValue() const { return static_cast<int>(longLongValue()); }
    NSInteger integerValue() const { return static_cast<NSInteger>(longLongValue()); }
    long long longLongValue() const;
    NSUInteger unsignedIntegerValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    double doubleValue() const;
    NSRef<NSString> stringValue() const { return description(); }

    bool isEqualToNumber(const NSNumber* other) const;
    bool isEqual(const NSObject* other) const override;
    NSUInteger hash() const override;
    // Integers in decimal, floating values in the shortest form that reads back ("2.5").
    NSRef<NSString> description() const override;

    NSNumber();

private:
    enum Kind : char { Char = 'c', Int = 'i', LongLong = 'q', ULongLong = 'Q', Float = 'f', Double = 'd' };
    bool isFloating() const { return kind == Float || kind == Double; }
    Kind kind = Int;
    union {
        long long i;
        unsigned long long u;
        double d;
    } value;
};
