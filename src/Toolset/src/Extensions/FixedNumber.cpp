// Fixed-point logarithm and power over one table of base-2 logarithms.
#include "Toolset/Extensions/FixedNumber.h"

#include <cmath>

namespace {

struct CLogTable {
    int16_t entries[1025];
    CLogTable()
    {
        for (int i = 1; i <= 1024; i++)
            entries[i] = static_cast<int16_t>(std::lround(1024.0 * std::log2(i / 1024.0)));
        entries[0] = entries[1];
    }
};

const CLogTable& Table()
{
    static const CLogTable table;
    return table;
}

}  // namespace

int16_t CFixedNumber::LogTableEntry(int index)
{
    if (index < 0 || index > 1024) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    return Table().entries[index];
}

CFixedNumber CFixedNumber::Log() const
{
    if (value < 0) {
        POBJ_INTERNAL_ERROR();
        return CFixedNumber(MinusInfinity);
    }
    int32_t v = value;
    int32_t result = 0;
    while (v > One) {
        v /= 2;
        result += One;
    }
    return CFixedNumber(result + Table().entries[v]);
}

CFixedNumber CFixedNumber::Exp() const
{
    int32_t a = value;
    if ((a >> 10) <= -11)
        return CFixedNumber(0);
    int32_t s = (a + 1023) >> 10;
    if (s < 0)
        s = 0;
    if (a == s * One)
        return CFixedNumber(One << s);
    a -= s * One;
    if (a == -10240)
        return CFixedNumber(1 << s);
    const int16_t* entries = Table().entries;
    // The first index whose entry is above a.
    int low = 0, high = 1025;
    while (low < high) {
        int middle = (low + high) / 2;
        if (entries[middle] > a)
            high = middle;
        else
            low = middle + 1;
    }
    int k = low;
    if (k < 2 || k > 1024) {
        POBJ_INTERNAL_ERROR();
        return CFixedNumber(0);
    }
    int64_t e = entries[k - 1];
    int64_t d = entries[k];
    int64_t result = ((a - e) * (static_cast<int64_t>(k) << s) + (d - a) * (static_cast<int64_t>(k - 1) << s)) / (d - e);
    return CFixedNumber(static_cast<int32_t>(result));
}

bool Value(const PObj::CUnicodeString& text, CFixedNumber& number)
{
    if (text == L"+inf") {
        number = CFixedNumber(CFixedNumber::PlusInfinity);
        return true;
    }
    if (text == L"-inf") {
        number = CFixedNumber(CFixedNumber::MinusInfinity);
        return true;
    }
    double real = 0;
    if (!text.Value(real))
        return false;
    // Texts the C library reads as infinite or not a number, and numbers beyond the range, are no
    // fixed-point numbers.
    double scaled = std::trunc(real * CFixedNumber::One);
    if (!std::isfinite(scaled) || scaled <= CFixedNumber::MinusInfinity || scaled >= CFixedNumber::PlusInfinity)
        return false;
    number = CFixedNumber(static_cast<int32_t>(scaled));
    return true;
}

PObj::CUnicodeString UnicodeStr(const CFixedNumber& number)
{
    if (number.GetValue() == CFixedNumber::MinusInfinity)
        return L"-inf";
    if (number.GetValue() == CFixedNumber::PlusInfinity)
        return L"+inf";
    return PObj::CUnicodeString::Formatted(L"%.3f", number.GetValue() / static_cast<double>(CFixedNumber::One));
}

PObj::CTextStream& operator<<(PObj::CTextStream& stream, const CFixedNumber& number)
{
    PObj::CUnicodeString text = UnicodeStr(number);
    stream.writeString(text.Ptr(), text.Length());
    return stream;
}
