// Translates one flag set into another through a table of (from, to) bit pairs.
#pragma once

#include <cstdint>

// A pair of the flag translation: any of the from-flags gives the to-flags.
struct CFlagsConversionPair {
    uint32_t From;
    uint32_t To;
};

class CFlagsConvertor {
public:
    using CPair = CFlagsConversionPair;
    // The table is not copied: it must outlive the converter.
    CFlagsConvertor(const CPair* pairs, int count, uint64_t inversionMask = 0)
        : pairs(pairs), count(count), inversionMask(inversionMask)
    {
    }
    // The to-flags of every pair whose from-flags meet the given flags XOR the inversion mask.
    uint64_t Convert64(uint64_t flags) const
    {
        const uint64_t source = flags ^ inversionMask;
        uint64_t result = 0;
        for (int i = 0; i < count; i++)
            if ((pairs[i].From & source) != 0)
                result |= pairs[i].To;
        return result;
    }
    uint32_t Convert(uint64_t flags) const { return static_cast<uint32_t>(Convert64(flags)); }

private:
    const CPair* pairs;
    int count;
    uint64_t inversionMask;
};
