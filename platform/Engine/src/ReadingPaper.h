// What the paper does to a page before it is read: a book page photographed from above has its
// lines bent into the spine, a notebook page has coloured rules through its letters. Both are
// found cheaply first; only pages that have them pay for their mending.
#pragma once

#include "ImageFiles.h"

struct Pix;

namespace EngineImpl {

// Whether the text lines of the page bend across it (a book page bent into its spine): the lines
// near one side run at another slant than those near the other. A page without enough lines to
// tell, a flat page levelled or askew, and a black-and-white page of no lines say no.
PELM_EXPORT bool LinesBend(Pix* source);

// The page with its bent text lines straightened: the bend is measured on `read` (the copy the
// reader reads, 8 or 32 bits) and taken out of it and of `own` (the page's own image of the same
// size; may be `read` itself). False, with both left null, when no model of the lines can be
// built; `flatOwn` is `flatRead` when `own` is `read`.
PELM_EXPORT bool Flattened(Pix* read, Pix* own, CPixelsPtr& flatRead, CPixelsPtr& flatOwn);

// An 8-bit copy of a colour page with its long thin coloured rules (a notebook's blue lines, its
// red margin) taken out and the ink kept, also where it crosses them; null for a page without
// such rules, for a page whose text is of the rules' colour, and for an image not in colour.
PELM_EXPORT CPixelsPtr WithoutColouredRules(Pix* source);

}  // namespace EngineImpl
