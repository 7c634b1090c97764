// The engine's set of attribute bits: one unsigned 32-bit word behind two virtual operations, with
// the inline helpers every caller uses. Option objects, blocks, layouts and character parameters of
// the engine are attribute sets; objects are reference counted (PObj::CPtr).
#pragma once

#include <cstdint>

#include "PObj/Base.h"
#include "PObj/Object.h"

// A word of attribute bits.
class PELM_EXPORT IBinaryAttributes : public virtual PObj::IObject {
public:
    virtual uint32_t GetAllAttributes() const = 0;
    // Clears the bits of the first word, then sets those of the second.
    virtual void ChangeAttributes(uint32_t clear, uint32_t set) = 0;

    // Whether every bit of the mask is set.
    bool HasAttribute(uint32_t mask) const { return (GetAllAttributes() & mask) == mask; }
    bool HasAnyAttribute(uint32_t mask) const { return (GetAllAttributes() & mask) != 0; }
    // On: ChangeAttributes(0, mask); off: ChangeAttributes(mask, 0).
    void SetAttribute(uint32_t mask, bool value)
    {
        if (value)
            ChangeAttributes(0, mask);
        else
            ChangeAttributes(mask, 0);
    }
};
