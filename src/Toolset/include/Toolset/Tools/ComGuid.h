// The GUID value type: 16 bytes with comparison, hashing, archiving, text form and creation.
#pragma once

#include "PObj/Archive.h"
#include "PObj/Guid.h"

#include <cstring>

namespace COM {

class CGuid : public GUID {
public:
    CGuid() { SetNull(); }
    CGuid(const CGuid& other) = default;
    CGuid(const GUID& other) : GUID(other) {}
    CGuid& operator=(const CGuid& other) = default;
    CGuid& operator=(const GUID& other)
    {
        GUID::operator=(other);
        return *this;
    }

    void SetNull() { memset(static_cast<GUID*>(this), 0, sizeof(GUID)); }
    bool IsNull() const { return *this == CGuid(); }
    // One symmetric comparison (the compiler derives != and the reversed order from it).
    friend bool operator==(const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof(GUID)) == 0; }
    unsigned HashKey() const { return PObj::HashMemoryBlock(static_cast<const GUID*>(this), sizeof(GUID)); }

    // "{A9A4EAD1-B4D0-434A-92A3-639B95276A59}"
    PObj::CUnicodeString ToString() const { return PObj::UnicodeStr(*this); }
    // Reads the same form; false (value unchanged) for anything else.
    bool FromString(const PObj::CUnicodeString& text) { return PObj::Value(text, *this); }

    // A new random GUID. A failure raises: out of memory as the memory exception, others as a check
    // error with the code.
    static CGuid CreateNewUniqueGuid();
};

// The 16 bytes as they lie in memory.
inline PObj::CArchive& operator<<(PObj::CArchive& archive, const CGuid& guid)
{
    archive.Write(static_cast<const GUID*>(&guid), sizeof(GUID));
    return archive;
}
inline PObj::CArchive& operator>>(PObj::CArchive& archive, CGuid& guid)
{
    archive.Read(static_cast<GUID*>(&guid), sizeof(GUID));
    return archive;
}

}  // namespace COM
