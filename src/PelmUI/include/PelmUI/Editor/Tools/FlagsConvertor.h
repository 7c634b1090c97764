// Translates one flag set into another through a table of (from, to) bit pairs.
#pragma once

#include <cstdint>

class CFlagsConvertor {
public:
    struct CPair {
        uint32_t From;
        uint32_t To;
    };
    // The table is not copied: it must outlive the converter.
    CFlagsConvertor(const CPair* table, int count, uint32_t inversionMask = 0)
        : table(table), count(count), inversionMask(inversionMask)
    {
    }
    // The OR of the `to` bits of every pair whose `from` bits meet the flags XOR the inversion mask.
    uint32_t Convert(uint64_t flags) const
    {
        const uint64_t source = flags ^ inversionMask;
        uint32_t result = 0;
        for (int i = 0; i < count; i++)
            if ((source & table[i].From) != 0)
                result |= table[i].To;
        return result;
    }

private:
    const CPair* table;
    int count;
    uint32_t inversionMask;
};
