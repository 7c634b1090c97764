// Pages as they come off a book or a notebook: a book page photographed from above, its lines
// bending toward the spine, and a page written on ruled notebook paper.
#pragma once

struct Pix;

namespace PageGenerator {

// The 32-bit page bent as a book's page bends into its spine at the right edge: each line drops
// by `bend` pixels from the left edge to the right one, the drop growing with the square of the
// distance across the page (flat at the far edge, steepest at the spine). A new 32-bit image of
// the same size and resolution; null when it cannot be made.
Pix* CylinderWarped(Pix* drawn, int bend);

// How a notebook's paper is ruled: light blue rules across the page every `Pitch` pixels from
// `FirstRule` down, `Thickness` pixels thick, and a red margin line down the page at `MarginAt`.
struct CRuling {
    int Pitch = 71;  // 6 mm at 300 dpi
    int FirstRule = 60;
    int Thickness = 3;
    int MarginAt = 80;
    unsigned Blue = 0x8CB4E600;  // 0xRRGGBB00
    unsigned Red = 0xDC505000;
};

// The 32-bit page written on ruled paper: the ink lies over the rules (black stays black, the
// paper between letters shows its rules). A new 32-bit image of the same size and resolution;
// null when it cannot be made.
Pix* OnRuledPaper(Pix* drawn, const CRuling& ruling);

}  // namespace PageGenerator
