// The titled two-column page generated, read by the engine with Tesseract and given its page
// structure: the top text line is the header, the bottom one the footer, one section of two
// columns parted at the rule between them; the column rule the reader found as a separator is
// given to the renderer as the thin picture it reads rules from.
#pragma once

#include <memory>

#include "Engine/Batch.h"
#include "PObj/Geometry.h"
#include "PObj/Ptr.h"

namespace EditorPageTesting {

class CTitledRead {
public:
    virtual ~CTitledRead() {}
    virtual IBatch* Batch() const = 0;
    virtual IBatchPage* Page() const = 0;
    // Image pixels.
    virtual PObj::CRect Rule() const = 0;
    virtual PObj::CRect Header() const = 0;
    virtual PObj::CRect Footer() const = 0;
};

// Null (after a test failure) when the page cannot be read. The page is locked while the object
// lives.
std::unique_ptr<CTitledRead> ReadTitledPage();

}  // namespace EditorPageTesting
