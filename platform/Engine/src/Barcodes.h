// Barcode decoding on page images (zbar): every symbol found with its text, kind and place.
#pragma once

#include <vector>

#include "Engine/EngineTypes.h"
#include "PObj/Geometry.h"
#include "PObj/Strings.h"

struct Pix;

namespace EngineImpl {

// One decoded symbol.
struct CFoundBarcode {
    PObj::CUnicodeString Text;  // the symbol's data (UTF-8 data decoded; other bytes as Latin-1)
    Engine::TStdBarcodeType Type = Engine::SBT_Unknown;
    PObj::CRect Rect;  // in image pixels: the bounding box of the symbol's located points
};

// Decodes the barcodes of an image of any depth, within the area when one is given (clipped to the
// image; an empty area finds nothing), else in the whole image. Symbols are listed top to bottom,
// then left to right. Blank, tiny or unreadable images give an empty list; never raises for the
// pixels' sake.
PELM_EXPORT std::vector<CFoundBarcode> DecodeBarcodes(Pix* image, const PObj::CRect* area = nullptr);

}  // namespace EngineImpl
