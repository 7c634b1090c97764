// Pages as users scan them: set from prose, then turned by quarter turns or skewed by a few
// degrees; and ruled tables whose cells hold a single digit, letter or word.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "PageGenerator.h"

namespace PageGenerator {

// A page of one prose passage (ProsePassage(passage)), its paragraphs one under another in one
// column of the page's width less margins, at the size given.
CPage ProsePage(size_t passage, int width = 1240, int height = 1754, double points = 11);

// The image turned clockwise by quarter turns (0-3), then by the angle in degrees (positive:
// clockwise) on a canvas grown to hold all of it, the corners brought in white; a new image of the
// same resolution.
Pix* Turned(Pix* upright, int quarterTurns, double degrees);

// A ruled table, rows of the cells given, with a caption line of prose above it.
CPage ShortCellsTable(const std::vector<std::vector<std::string>>& cells, size_t captionPassage);

}  // namespace PageGenerator
