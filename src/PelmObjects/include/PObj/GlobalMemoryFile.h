// A memory file whose bytes live in a block of the port layer's global memory.
#pragma once

#include "PObj/MemoryFile.h"
#include "PObj/PortGdi.h"

namespace PObj {

// Grows by allocating a larger block with the file's flags and copying the bytes over. A block of
// the caller is taken with SetHandle and given back with DetachHandle; a block the file holds when
// it is destroyed is freed.
class POBJ_API CGlobalMemoryFile : public CMemoryFileEx<CurrentMemoryManager> {
public:
    explicit CGlobalMemoryFile(UINT flags = GMEM_MOVEABLE, int growthStep = 1024);
    ~CGlobalMemoryFile() override;

    // Works in the block from position 0; the file's length is the block's size. With allowGrow false
    // a write beyond the block is an internal error (as a memory file without a growth step). A block
    // the file held is freed first.
    void SetHandle(HGLOBAL block, bool allowGrow);
    // The block holding the file's bytes (null when the file never had one); the file is left
    // without a block, with length and position 0, and no longer frees it.
    HGLOBAL DetachHandle();

protected:
    void FreeBuffer(unsigned char* oldBuffer) override;
    unsigned char* GrowBuffer(unsigned char* oldBuffer, int oldSize, int newSize) override;

private:
    HGLOBAL handle;
    UINT flags;
    int growthStepToUse;
};

// Copies the source block's bytes (as many as the destination holds) into the destination and
// answers the destination; null for a handle that is no live block.
POBJ_API HGLOBAL CopyGlobalMemory(HGLOBAL destination, HGLOBAL source);

}  // namespace PObj
