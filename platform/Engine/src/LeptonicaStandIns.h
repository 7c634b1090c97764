// Functions of Leptonica that this module stands in for in the whole process, under their own
// names, where the reader (Tesseract) spends much in them: the brick morphology
// (BrickMorphology.h) and the PNG files the reader writes in memory.
#pragma once

#include <cstddef>

#include <leptonica/allheaders.h>

#include "PObj/Base.h"

namespace EngineImpl {

// Leptonica's own function of the name, looked up in its library itself (what stands before it in
// the process is not taken); null when it cannot be found.
PELM_EXPORT void* LeptonicaOwnFunction(const char* name);

// The pixels as the PNG file the reader keeps in memory, written quickly (EncodePngQuickly) into a
// block of malloc's, as pixWriteMem gives it; false for pixels it does not write (other depths, a
// colour map, a text), which Leptonica writes.
PELM_EXPORT bool QuickPngInMemory(Pix* pix, l_uint8** data, size_t* size);

}  // namespace EngineImpl
