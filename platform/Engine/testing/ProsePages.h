// Pages of real prose for the tests and benchmarks of what readers make of a page's text: passages
// of Prose.h set across the page in one column, or in two columns side by side, paragraphs apart
// by a blank line.
#pragma once

#include <cstddef>
#include <string>

#include "PageGenerator.h"

namespace PageGenerator {

struct CProseLayout {
    int Columns = 1;            // 1 or 2
    int PassagesPerColumn = 2;  // consecutive passages, the first column's first
    double Points = 12;
    std::string Font = "DejaVu Serif";
};

// An A4 page at 300 dpi of the passages from the first one on (as ProsePassage counts them). The
// page's texts are its columns in reading order.
CPage ProsePage(size_t firstPassage, const CProseLayout& layout);

}  // namespace PageGenerator
