// Fixed-point numbers with 10 fractional bits, with base-2 logarithm and power.
#pragma once

#include <cstdint>

#include "PObj/Strings.h"
#include "PObj/TextStream.h"

class CFixedNumber {
public:
    static const int32_t One = 1024;
    static const int32_t PlusInfinity = 0x7FFFFFFF;
    static const int32_t MinusInfinity = static_cast<int32_t>(0x80000000u);

    CFixedNumber() : value(0) {}
    explicit CFixedNumber(int32_t raw) : value(raw) {}
    int32_t GetValue() const { return value; }
    bool operator==(const CFixedNumber& other) const { return value == other.value; }

    // log2 of the number; a negative number is an internal error. Log of 0 is -10.0.
    CFixedNumber Log() const;
    // 2 raised to the number. Above about 20.0 the power leaves 32 bits and the result is undefined.
    CFixedNumber Exp() const;

    // Entry i (0 to 1024) of the logarithm table: 1024 * log2(i / 1024) rounded; entry 0 is entry 1.
    static int16_t LogTableEntry(int index);

private:
    int32_t value;
};

// "+inf", "-inf" or a floating-point number (times 1024, truncated toward zero). False, with the
// number unchanged, for any other text.
bool Value(const PObj::CUnicodeString& text, CFixedNumber& number);
// "+inf", "-inf" or the number with three decimals ("1.500").
PObj::CUnicodeString UnicodeStr(const CFixedNumber& number);
PObj::CTextStream& operator<<(PObj::CTextStream& stream, const CFixedNumber& number);
