// Pages of real prose for the reading-accuracy tests and benchmark: the kinds of page users scan
// (one column, two columns whose paragraph gaps line up, numbered clauses with hanging indents,
// nested lists, headings between paragraphs) and the ways scans spoil them (a grey, uneven
// background, noise, blur, JPEG at quality 40, 200 dpi). Each page knows its paragraphs in reading
// order, so what a reader gives can be scored word by word.
#pragma once

#include <string>
#include <vector>

#include "PageGenerator.h"

struct Pix;

namespace PageGenerator {

enum TProseKind {
    PK_Plain,
    PK_TwoColumns,
    PK_Clauses,
    PK_NestedLists,
    PK_Headings,
    PK_Grey,
    PK_Noise,
    PK_Blur,
    PK_Jpeg40,
    PK_Dpi200,
    PK_Figures,  // prose with two-digit numbers, prices and dates, on a grey background
};

// Every kind of the accuracy table (the figures page is for the barcode tests).
const std::vector<TProseKind>& ProseKinds();
const char* ProseKindName(TProseKind kind);

struct CProsePage {
    TProseKind Kind = PK_Plain;
    std::string Name;  // the kind's name and the page's number in it
    CPage Layout;      // drawn at 300 dpi; the kind's spoiling comes after
    // The page's paragraphs in reading order, as set (list numbers and headings included).
    std::vector<std::string> Paragraphs;
    int Resolution = Dpi;  // of the finished image
};

// A table of pages: pagesPerKind of each kind asked, in that order; no passage is set twice in
// one table (throws std::length_error when the passages run out). Degraded kinds alternate one
// column and two columns.
std::vector<CProsePage> ProsePageTable(const std::vector<TProseKind>& kinds, int pagesPerKind);

// The finished image of the page (the caller destroys it), at the page's resolution: 32-bit for
// clean kinds, 8-bit grey for spoiled ones. Null when drawing fails.
Pix* RenderProsePage(CProsePage& page);

// A 32-bit page image at 300 dpi spoiled as the kind spoils its pages (an 8-bit grey image at
// the kind's resolution, the caller destroys it; a clean kind gives the grey copy).
Pix* Spoiled(Pix* drawn, TProseKind kind, unsigned seed);

// Every word of the page in reading order.
std::vector<std::string> ProseWords(const CProsePage& page);

// An A4 page at 300 dpi set as a magazine sets it: a 16-point bold heading centred over two columns
// of 11-point justified paragraphs (passages 5 and 6 on the left, 7 and 8 on the right), and a
// 9-point paragraph flush left across the page under them (passage 12). Texts in that order.
// When a picture is asked, the 9-point paragraph makes room for a picture of 1000 by 600 pixels
// centred under the columns, or standing on the bottom margin.
enum THeadedPicture { HP_None, HP_UnderText, HP_OnBottomMargin };
CPage HeadedColumnsPage(THeadedPicture picture = HP_None);

// How a page is photographed: lit from one side, the light falling off by the share across the
// page in a warm tint; the edge away from the light in the shadow of the book or hand when asked;
// tilted by the degrees; softly blurred, grainy and saved as JPEG of the quality.
struct CPhotoLook {
    double LightFalloff = 0.5;  // 0.4 to 0.6: how much darker the far side is
    bool ShadowedEdge = false;
    double Tilt = 0.6;  // degrees clockwise
    int JpegQuality = 55;
};

// A 32-bit page image at 300 dpi photographed as the look says: a 32-bit colour image of the same
// size and resolution (the caller destroys it); null when it cannot be made.
Pix* Photographed(Pix* drawn, const CPhotoLook& look, unsigned seed);

// Darkens the box of a 32-bit image in a fine halftone of two greys (a shaded box of a leaflet):
// the ink stays on it.
void ShadeInHalftone(Pix* pix, int left, int top, int right, int bottom);

// Draws a Code 128 symbol of the data onto a 32-bit image at the place, the given pixels a
// module; false when zint cannot make it.
bool DrawCode128(Pix* pix, const std::string& data, int left, int top, int scale);

}  // namespace PageGenerator
