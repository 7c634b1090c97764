// Page images in the engine's image save formats, through Leptonica.
#pragma once

#include "ImageFiles.h"

namespace EngineImpl {

// Whether the engine writes the save format (the formats "Engine.Image9Support" offers).
bool IsWrittenSaveFormat(Engine::TShellImageSaveFormat format);
// The bytes of a one-page file of the pixels in the format: converted to its colour kind (black and
// white, grey or colour) and compressed as it says.
CBytes EncodeSaveFormat(const CPixels& pixels, Engine::TShellImageSaveFormat format);
// Writes the pixels as the next page of a TIFF file of the format (the first page creates the
// file); false when the file cannot be written.
bool AppendTiffPage(const PObj::CUnicodeString& path, const CPixels& pixels, Engine::TShellImageSaveFormat format,
                    bool first);

}  // namespace EngineImpl
