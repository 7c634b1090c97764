// The pixel work of the image operations, on Leptonica images: each function reads its source and
// answers new pixels; the source is never changed. The operations' bookkeeping (fillers, undo,
// pages) lives with the processor; these functions know only pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Callbacks.h"
#include "Engine/EngineTypes.h"
#include "ImageFiles.h"
#include "PObj/Array.h"
#include "PObj/Geometry.h"

struct Pix;

namespace EngineImpl {

// The most pixels an image may have, decoded or made by an operation: A0 at 600 dpi fits.
constexpr int64_t kMaxImagePixels = 600000000;
// The longest side an image may have.
constexpr int kMaxImageSide = 100000;

// Raised for an image above the pixel limit, and when an image holds no text to tell its resolution.
extern const PObj::CError ERR_EN_IMAGE_TOO_LARGE;
extern const PObj::CError ERR_EN_RESOLUTION_NOT_FOUND;

// Whether an image of the size may be made.
PELM_EXPORT bool IsImageSizeAllowed(int64_t width, int64_t height);

// The memory a page of the size takes while it is read (its 32-bit working copies), in bytes.
PELM_EXPORT int64_t PageWorkingBytes(int64_t width, int64_t height);
// The most memory one page may take: a quarter of what the process may use (the smallest of the
// physical memory, the process's address-space and data limits and its control group's limit),
// since pages are read several at a time.
PELM_EXPORT int64_t PageMemoryLimit();
// Raises ERR_EN_PAGE_TOO_LARGE_FOR_MEMORY naming the file, what the page needs and the limit, when a
// page of the size would not fit; checked before anything is decoded.
PELM_EXPORT void CheckPageMemory(int64_t width, int64_t height, const PObj::CUnicodeString& name);

// The pixels of an image just decoded from a file (the reference is taken): colour maps resolved,
// transparency laid on white, 1, 8 or 32 bits, 300 dpi where the file gave no resolution, and
// unequal horizontal and vertical resolutions resampled to the larger one. Above the pixel limit
// raises ERR_EN_IMAGE_TOO_LARGE naming the file.
PELM_EXPORT CPixelsPtr PixelsOfDecoded(Pix* decoded, const PObj::CUnicodeString& name);

// What an operation asks the parameter filler for, per page.
enum TImageOperationFill : int {
    IOF_None = 0,
    IOF_SplitRects,         // 16
    IOF_CropRect,           // 15
    IOF_Resolution,         // 14
    IOF_PerspectivePoints,  // 13
    IOF_BrightnessContrast, // 17
    IOF_AdjustLevels,       // 18
    IOF_Rotate,             // 3
};
PELM_EXPORT TImageOperationFill FillOfOperation(Engine::TImageOperation operation);

// The parameters of one operation on one page: what the filler answered, or the batch's image
// preprocess options for IO_PreprocessImage.
struct CImageOperationParams {
    TOrientationCorrection Rotation = OC_None;  // IO_Rotate
    PObj::CRect CropRect;                       // IO_Crop, image pixels
    int Resolution = 0;                         // IO_CorrectResolution, dots per inch
    PObj::CPoint TopLeft, TopRight, BottomRight, BottomLeft;  // IO_CorrectPerspective, image pixels
    int Brightness = 0;                         // IO_CorrectBrightnessContrast, -100..100
    int Contrast = 0;                           // IO_CorrectBrightnessContrast, -100..100
    CAdjustLevelsParams Levels;                 // IO_AdjustLevels
    uint32_t PreprocessAttributes = 0;          // IO_PreprocessImage: TImagePreprocessAttributes
};

// Applies one of the operations 0-20 but IO_Split to the source and answers the new pixels
// (1, 8 or 32 bits, the source's resolution unless the operation changes it).
// Answers null when the parameters leave nothing to do to this page (a crop rectangle empty once
// clipped to the image, perspective points that make no convex quadrilateral, a resolution of 0 or
// less, a rotation of OC_None, levels whose input black point is not below the white point or whose
// middle point is not inside 0..1):
// the page stays as it is. A result above the pixel limit raises ERR_EN_IMAGE_TOO_LARGE; IO_Split
// and a value outside 0-20 raise the internal error; orientation detection (IO_PreprocessImage with
// IPA_DetectOrientation) raises CPageReadFailure* when the reader cannot be loaded.
PELM_EXPORT CPixelsPtr ApplyImageOperation(Engine::TImageOperation operation, const CImageOperationParams& params,
                                           Pix* source);

// The rectangle clipped to the image (empty when nothing is left).
PELM_EXPORT PObj::CRect ClipToImage(const PObj::CRect& rect, Pix* source);

// IO_Split: one image per rectangle, each clipped to the source; rectangles empty once clipped are
// left out, so the answer may be shorter than the list.
PELM_EXPORT std::vector<CPixelsPtr> SplitImage(Pix* source, const PObj::CArray<PObj::CRect>& rects);

// Facing pages: the two halves either side of a gutter (a band of columns with next to no dark
// pixels between 30% and 70% of the width, with content on both sides), in pixels; otherwise the one
// rectangle of the whole image. More than one rectangle means a split was found.
PELM_EXPORT void DetectSplitRects(Pix* source, PObj::CArray<PObj::CRect>& rects);

// The resolution the text of the image suggests (median height of its characters), rounded to 150,
// 200, 300, 400 or 600; an image without text raises ERR_EN_RESOLUTION_NOT_FOUND.
PELM_EXPORT int DetectResolution(Pix* source);

// Skews below this (degrees) are left: levelling them would only soften the image.
constexpr float MinSkewCorrection = 0.1f;
// Skews are sought up to this many degrees either way, and trusted from this confidence on.
constexpr float SkewSweepRange = 10.0f;
constexpr float MinSkewConfidence = 3.0f;

// An 8-bit image at half its size, each pixel the mean of four as Leptonica's pixScaleAreaMap2
// gives it, at a fraction of its work (other images through pixScaleAreaMap2). A new image.
PELM_EXPORT Pix* HalvedMean(Pix* grey);

// The 4 * count bytes of words of 8-bit pixels (a word's four pixels, the first in its top byte),
// in the pixels' order.
PELM_EXPORT void GreyBytesOfWords(const uint32_t* words, size_t count, unsigned char* bytes);

// The rows from `top` (`rows` of them) of an 8-bit image at half size, 1 where the mean of four
// (as HalvedMean makes it) is below the threshold: what Leptonica's thresholding of those rows
// halved gives, without the grey half or a copy of the rows. A new image.
PELM_EXPORT Pix* HalvedMeanBelow(Pix* grey, int top, int rows, int threshold);

// The dark pixels of the image (darker than 128; the 1s of a black and white one) at half its size,
// as Leptonica's search for skew halves them (pixReduceRankBinary2, level 1): a pixel of the half
// is dark where any of its four is. Made from the darkest of each four greys, at a fraction of the
// work of making every pixel black or white first. A new image.
PELM_EXPORT Pix* HalvedDark(Pix* source);
// The same of the band of columns `width` wide from `left` (from the multiple of four at or before
// it on an 8-bit image, which is read in place; others through a copy of the band).
PELM_EXPORT Pix* HalvedDark(Pix* source, int left, int width);

// How far the text lines of the image are turned clockwise, in degrees (negative:
// counterclockwise); false when the image has too few lines to tell.
PELM_EXPORT bool MeasureSkew(Pix* source, float& degrees);

// What preparing a page for reading did to it, in order: levelled (degrees clockwise, 0 for
// not), turned by quarter turns, levelled again once upright.
struct CPreparationSteps {
    float FirstLevelling = 0;
    TOrientationCorrection Turn = OC_None;
    float SecondLevelling = 0;
};

// The page made ready for layout analysis as the preprocessing bits ask: levelled with any bit of
// Engine::IPA_EnhanceImages and turned upright by quarter turns with Engine::IPA_DetectOrientation
// (the turn made in `turn`, every step in `steps` when given). Null when the page is upright and
// level already. Raises CPageReadFailure* when orientation is asked and the reader cannot be
// loaded.
PELM_EXPORT CPixelsPtr PreparedForReading(Pix* source, uint32_t attributes, TOrientationCorrection& turn,
                                          CPreparationSteps* steps = nullptr);

// The image taken through the same steps (another copy of the page of the same size); null when
// the steps change nothing.
PELM_EXPORT CPixelsPtr Prepared(Pix* source, const CPreparationSteps& steps);

// An 8-bit copy of a page photographed in uneven light (falling off toward a side, an edge in
// shadow) with the light taken out: its paper white all over, its ink dark all over. Null when
// the page is lit evenly (its paper nowhere darker than three quarters of its brightest) or is
// black and white. Rows of eight pixels go through the vector instructions where the processor has
// AVX2 (the same pixels: vectors false takes them one at a time).
PELM_EXPORT CPixelsPtr EvenlyLit(Pix* source, bool vectors = true);
// The brightest of Leptonica's 3 x 3 means (pixBlockconv) in each block of step x step pixels of an
// 8-bit image, as pixScaleGrayMinMax gives them, without making the image of the means: a new
// image of width / step x height / step pixels.
PELM_EXPORT Pix* BrightestOfBlocks(Pix* grey, int step);

// An 8-bit copy of a colour page whose every pixel is a shade of grey (red, green and blue alike):
// it holds all the page holds and is read, measured and turned at a fraction of the work. Null
// for any other page.
PELM_EXPORT CPixelsPtr GreyOfNeutralColour(Pix* source);
// The 8-bit image as a colour one, each pixel its grey in red, green and blue.
PELM_EXPORT CPixelsPtr ColourOfGrey(Pix* source);

// The turn that sets the text upright, told by the page-image reader (ReadingOrientation.cpp);
// OC_None when it cannot tell. `linesAcross`: the image's text lines are known to run across it
// (its skew was measured), so it is upright or upside down unless told otherwise. Raises
// CPageReadFailure* when the reader cannot be loaded.
PELM_EXPORT TOrientationCorrection DetectOrientation(Pix* source, bool linesAcross = false);

}  // namespace EngineImpl
