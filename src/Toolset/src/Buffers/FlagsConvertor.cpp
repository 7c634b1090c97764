// Flag words converted by a table of pairs.
#include "Toolset/Buffers/FlagsConvertor.h"

namespace PObjExt {

uint32_t CFlagsConvertor::Convert(uint32_t flags) const
{
    const uint32_t x = flags ^ inversionMask;
    for (int i = 0; i < count; i++)
        if (pairs[i].fromFlags & x)
            return pairs[i].toFlags;
    return 0;
}

uint32_t CFlagsConvertor::ReverseConvert(uint32_t value) const
{
    for (int i = 0; i < count; i++)
        if (pairs[i].toFlags & value)
            return pairs[i].fromFlags ^ inversionMask;
    return inversionMask;
}

uint32_t CFlagsConvertor::GetAllFromFlags() const
{
    uint32_t all = 0;
    for (int i = 0; i < count; i++)
        all |= pairs[i].fromFlags;
    return all;
}

uint32_t CFlagsConvertor::GetAllToFlags() const
{
    uint32_t all = 0;
    for (int i = 0; i < count; i++)
        all |= pairs[i].toFlags;
    return all;
}

bool CFlagsConvertor::areFlagsCorrect() const
{
    uint32_t from = 0;
    uint32_t to = 0;
    for (int i = 0; i < count; i++) {
        if ((from & pairs[i].fromFlags) != 0 || (to & pairs[i].toFlags) != 0)
            return false;
        from |= pairs[i].fromFlags;
        to |= pairs[i].toFlags;
    }
    return (inversionMask & ~from) == 0;
}

}  // namespace PObjExt
