// Redaction of a rendered paragraph: the chosen characters become runs of full stops drawn in the
// redaction colour, as wide as what they replace, and the page-image region they came from is
// handed back to be painted over.
#pragma once

#include <cstdint>

#include "Image/ImageLibrary.h"
#include "PObj/Array.h"
#include "PObj/Ptr.h"
#include "TextRendering/Renderer.h"
#include "Toolset/Web/Interval.h"

struct CGContext;

class PELM_EXPORT CParagraphRedactionMaker {
public:
    // One run of replaced characters: their paragraph positions, whether a line may break before
    // the replacement, how many symbols replace them and the width left over, spread over the
    // symbols as spacing.
    struct CSingleRedaction {
        CInterval Interval;
        bool BreakBefore = false;
        int SymbolCount = 0;
        int SpareWidth = 0;
    };

    // A null paragraph is an internal error.
    CParagraphRedactionMaker(TextRendering::IRenderedParagraph* paragraph, uint32_t color);

    // Replaces the characters of the intervals (paragraph positions, ordered by first position)
    // and answers the image region of the recognised characters among them.
    PObj::CPtr<Image::IRegion> DoRedaction(CGContext* context, const PObj::CArray<CInterval>& intervals);

    // The runs the intervals give on the paragraph as it is.
    void BuildRedactions(const PObj::CArray<CInterval>& intervals, PObj::CArray<CSingleRedaction>& redactions) const;
    // The image region of the recognised characters of the intervals.
    PObj::CPtr<Image::IRegion> BuildImageRegion(const PObj::CArray<CInterval>& intervals) const;

private:
    void buildGroupRedactions(const TextRendering::IRenderedParagraphLine* line, const TextRendering::CGlyphGroup& group,
                              const CInterval& part, bool joins, PObj::CArray<CSingleRedaction>& redactions) const;
    void perform(const PObj::CArray<CSingleRedaction>& redactions);
    bool directionChanges(int start, int count) const;

    TextRendering::IRenderedParagraph* paragraph;
    uint32_t color;
};
