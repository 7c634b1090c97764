// The page-range parser on any text: runs stay ascending, apart and within an int; a valid text
// prints back to a text that parses to the same runs; a bounded bit set stays under its bound.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzStartup.h"
#include "Toolset/Tools/RangeParser.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzzing::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    // The first byte chooses the base (-1, 0 or 1) and the bound; the rest is the text, a byte a
    // character (bytes past 127 as Latin-1, so other scripts' spaces and digits come in too).
    const int base = data[0] % 3 - 1;
    const int limit = 1 << (data[0] % 26);
    PObj::CUnicodeString text;
    for (size_t i = 1; i < size; i++)
        text += static_cast<wchar_t>(data[i] == 0xFF ? 0x0661 : data[i]);

    const CRangeParser parser(base);
    CRangeParser::CRanges ranges;
    int start = -1, end = -1;
    const bool valid = parser.Parse(text, ranges, start, end);
    Check(valid == parser.IsValid(text));
    Check(valid || (start >= 0 && start <= end && end < text.Length()));
    for (int i = 0; i < ranges.Count(); i++) {
        Check(ranges[i].First >= 0 && ranges[i].First <= ranges[i].Last);
        Check(i == 0 || static_cast<long long>(ranges[i - 1].Last) + 1 < ranges[i].First);
        Check(ranges.Has(ranges[i].First) && ranges.Has(ranges[i].Last));
    }
    if (valid) {
        CRangeParser::CRanges back;
        Check(parser.Parse(parser.GetString(ranges), back, start, end));
        Check(back == ranges);
    }
    CRangeParser::CBitSet set;
    parser.Parse(text, set, start, end, limit);
    Check(set.FindPrevElement(INT_MAX) < limit);
    parser.GetString(set, 40);
    return 0;
}
