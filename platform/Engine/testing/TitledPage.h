// A page with running titles and a column rule: a header line, two columns of prose with a black
// rule in the gutter, a ruled table, a picture with a caption line below it and a footer line.
#pragma once

#include "PageGenerator.h"

namespace PageGenerator {

struct CTitledPage {
    CPage Page;
    // The column rule (pixels), painted after the page's items.
    int RuleLeft = 0, RuleTop = 0, RuleWidth = 0, RuleHeight = 0;
    // The texts of the header and the footer.
    std::string Header, Footer;
};

CTitledPage TitledTwoColumnPage();
// The page with its rule as a 32-bit Leptonica image at 300 dpi (the caller destroys it).
Pix* RenderTitled(CTitledPage& page);

}  // namespace PageGenerator
