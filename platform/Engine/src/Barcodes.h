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

// The part of a black-and-white buffer (w by h values, 0 black, 255 white, a white margin framing
// the area searched) the decoder reads: the ink's box with the white margin around it (within the
// buffer), empty when there is no ink. Ink is what lies in the square cells that hold enough dark
// pixels, or in the cells beside them: grain specks apart from the ink do not widen the box. The
// decoder reads every second row and column of the part from an offset that its height and width
// give, turning back at the end of each; the part keeps the whole buffer's rows, columns and turns
// (its left and top on multiples of four, its width and height as even or odd as the buffer's), so
// that it reads the ink as it would in the whole. A QR code is still told from the whole buffer.
PELM_EXPORT PObj::CRect InkWithMargin(const unsigned char* bytes, int w, int h);

}  // namespace EngineImpl
