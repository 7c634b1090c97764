// Maps flag words of one vocabulary to values of another by a table of pairs.
#pragma once

#include <cstdint>

namespace PObjExt {

struct CFlagsConversionPair {
    uint32_t fromFlags;
    uint32_t toFlags;
};

class CFlagsConvertor {
public:
    // The table is not copied: it must outlive the convertor. Source flags are taken XOR the
    // inversion mask.
    CFlagsConvertor(const CFlagsConversionPair* pairs, int count, uint32_t inversionMask = 0)
        : pairs(pairs), count(count), inversionMask(inversionMask)
    {
    }

    // The to-flags of the first pair whose from-flags share a bit with flags ^ mask; 0 when none.
    uint32_t Convert(uint32_t flags) const;
    // The from-flags of the first pair whose to-flags share a bit with the value, XOR the mask; the
    // mask when none.
    uint32_t ReverseConvert(uint32_t value) const;
    uint32_t GetAllFromFlags() const;
    uint32_t GetAllToFlags() const;
    // The from-flags are pairwise disjoint, so are the to-flags, and the mask lies within the
    // from-flags.
    bool areFlagsCorrect() const;

private:
    const CFlagsConversionPair* pairs;
    int count;
    uint32_t inversionMask;
};

}  // namespace PObjExt
