// The quick decoder of the plain PNG files the batch writes: 8-bit grey, 1-bit grey and 8-bit RGB,
// not interlaced, without palette or transparency. It inflates the image data in one call and
// fills the pixels as Leptonica's decoder and DecodeImage's own steps leave them; any other file,
// and any file it has the least doubt about, is left to Leptonica.
#pragma once

#include <cstdint>

#include "ImageFiles.h"

namespace EngineImpl {

// The pixels of a plain PNG file, exactly as DecodeImageByLeptonica gives them (depth, samples,
// words, resolution, input format, text); null when the file is not one this decoder takes
// whole: another kind, another depth, a chunk it does not know, a wrong checksum or length,
// compressed data that is not exactly the image's rows. Raises only what squaring unequal
// resolutions raises. With greyOfNeutral, a colour file whose every pixel is a grey gives the
// 8-bit grey pixels GreyOfNeutralColour makes of its colour ones (with the file's resolution,
// text and kind), without the colour ones being made.
PELM_EXPORT CPixelsPtr DecodePlainPng(const CBytes& bytes, bool greyOfNeutral = false);

// Whether the bytes are a plain file this decoder takes whole (its chunks and compressed rows
// checked, no pixels made), with the facts ReadPlainPng gives for it; false leaves the file to
// ReadPlainPng's own reading, which may still take it.
PELM_EXPORT bool IsQuickPlainPng(const CBytes& bytes, CPlainPng& facts);

// The pixels as a PNG file written quickly, for a page's own file: 8-bit grey rows unfiltered,
// colour (three samples) rows under PNG's Up filter, both deflated as runs (DeflateRuns); with
// their resolution. Other pixels (other depths, a colour map, a text) go through EncodePng.
PELM_EXPORT CBytes EncodePngQuickly(const CPixels& pixels);

// The bytes as one zlib stream of literals and runs of the byte before, under Huffman codes made
// for each block of the bytes: a grey page's rows (paper and ink in long runs) in a twelfth of
// the time libdeflate's fastest level takes, about twice as large as it makes them; a colour
// page's filtered rows in two thirds of the work libdeflate's fastest level does on its rows as
// they stand, and a fifth smaller.
PELM_EXPORT CBytes DeflateRuns(const unsigned char* raw, size_t size);

// The image data of a plain 8-bit grey file as one zlib stream (its chunks joined): rows with their
// PNG filter bytes, as a PDF image with the PNG predictors takes them, and its size; false for any
// other file, for one whose stream is not exactly its rows (as IsQuickPlainPng checks it), and for
// one of two resolutions, whose decoded pixels are resampled.
// Bytes DecodePlainPng took whole (taken) are not inflated again.
PELM_EXPORT bool GreyPngRows(const CBytes& bytes, int& width, int& height, CBytes& rows, bool taken = false);

// Pixels per metre as libpng and Leptonica give them in dots per inch.
int PngDotsPerInch(uint32_t perMetre);

}  // namespace EngineImpl
