// The engine's set of attribute bits: one unsigned 32-bit word behind two virtual operations, with
// the inline helpers every caller uses. Option objects, blocks, layouts and character parameters of
// the engine are attribute sets; objects are reference counted (PObj::CPtr).
#pragma once

#include <cstdint>

#include "PObj/Object.h"

class IBinaryAttributes : public virtual PObj::IObject {
public:
    explicit IBinaryAttributes(uint32_t initialAttributes = 0) : attributes(initialAttributes) {}
    ~IBinaryAttributes() override {}

    // The whole word.
    virtual uint32_t GetAllAttributes() const { return attributes; }
    // Clears the bits of the mask, then sets the given values: word = (word & ~mask) | values.
    virtual void ChangeAttributes(uint32_t mask, uint32_t values) { attributes = (attributes & ~mask) | values; }

    // True when every bit of the mask is set.
    bool HasAttribute(uint32_t mask) const { return (GetAllAttributes() & mask) == mask; }
    // True when any bit of the mask is set.
    bool HasAnyAttribute(uint32_t mask) const { return (GetAllAttributes() & mask) != 0; }
    // Sets or clears the bits.
    void SetAttribute(uint32_t bits, bool on)
    {
        if (on)
            ChangeAttributes(0, bits);
        else
            ChangeAttributes(bits, 0);
    }

private:
    uint32_t attributes;
};
