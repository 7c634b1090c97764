// One reserved range of addresses, committed as it is used: the base never moves, so what is
// written stays where it is while the size grows and shrinks.
#pragma once

#include "PObj/Base.h"

namespace PObj {

class POBJ_API COneBlockAllocator {
public:
    // Reserves the bytes (rounded up to whole pages); failing is the memory exception.
    explicit COneBlockAllocator(int reserve);
    ~COneBlockAllocator();
    COneBlockAllocator(const COneBlockAllocator&) = delete;
    COneBlockAllocator& operator=(const COneBlockAllocator&) = delete;

    // Makes the first bytes usable (whole pages); beyond the reserved range it is an internal error.
    void commit(int bytes);

    unsigned char* base;  // start of the range
    int32_t size;         // bytes in use (set by the owner)
    int32_t committed;    // bytes usable so far
    int32_t reserved;     // bytes of the range
};

}  // namespace PObj
