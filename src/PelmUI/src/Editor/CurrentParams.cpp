// The current-parameter records of the selection.
#include "PelmUI/Editor/CurrentParams.h"

#include "Engine/Text.h"
#include "PObj/Object.h"

namespace {

// The mask bits whose properties are the same in both, each compared on its own.
template <typename Same>
uint32_t SameBits(uint32_t mask, uint32_t candidates, Same same)
{
    // A bit already cleared in the mask is not compared again, so a difference found once stays
    // for the rest of the selection. With candidates 5, bits 1 and 4 are tested and bit 2 passes
    // through unchanged. The test for zero ends the loop when candidates holds the top bit:
    // shifting 1 << 31 gives 0, which would stay below candidates for ever.
    for (uint32_t bit = 1; bit != 0 && bit <= candidates; bit <<= 1)
        if ((candidates & bit) && (mask & bit) && !same(bit))
            mask &= ~bit;
    return mask;
}

}  // namespace

// --- characters ---------------------------------------------------------------------------------

ICharParams* CEditorCharCurrentParams::Params() const
{
    if (!params)
        params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    return params.Ptr();
}

void CEditorCharCurrentParams::Reset()
{
    *this = CEditorCharCurrentParams();
    params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
}

void CEditorCharCurrentParams::Take(const ICharParams* character, const PObj::CRect& letter, bool separator)
{
    if (character == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (separator && Filled && !onlySeparators)
        return;  // separators count only until another character comes
    // The first character is the sample for the later ones. A sample made from separators is
    // thrown away when another kind of character comes, and both masks start again at all ones, so
    // differences among separators leave no trace.
    if (!Filled || (onlySeparators && !separator)) {
        Params()->CopyFrom(character, ICharParams::CP_All, IFontFormatting::F_All);
        Filled = true;
        onlySeparators = separator;
        Mask = ~0u;
        StyleMask = ~0u;
        LetterRect = letter;
        return;
    }
    const ICharParams* first = Params();
    Mask = SameBits(Mask, ICharParams::CP_All, [&](uint32_t bit) { return first->IsEqual(character, bit, 0); });
    StyleMask = SameBits(StyleMask, IFontFormatting::F_All, [&](uint32_t bit) { return first->IsEqual(character, 0, bit); });
}

// --- paragraphs ---------------------------------------------------------------------------------

IParagraphParams* CEditorParagraphCurrentParams::Params() const
{
    if (!params)
        params = PObj::CreateObject<IParagraphParams>(L"Text::ParagraphParams");
    return params.Ptr();
}

void CEditorParagraphCurrentParams::Reset()
{
    *this = CEditorParagraphCurrentParams();
    params = PObj::CreateObject<IParagraphParams>(L"Text::ParagraphParams");
}

void CEditorParagraphCurrentParams::Take(const IParagraphParams* paragraph, int background)
{
    if (paragraph == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    IParagraphParams* first = Params();
    // The background comes as an argument and replaces the one copied from the paragraph, so later
    // calls compare their argument with it.
    if (!Filled) {
        first->CopyFrom(paragraph, ~0u);
        first->SetBackground(background);
        Filled = true;
        Mask = ~0u;
        return;
    }
    Mask = SameBits(Mask, ComparedMask, [&](uint32_t bit) {
        switch (bit) {
        case IParagraphParams::PP_Alignment:
            return first->GetAlignment() == paragraph->GetAlignment();
        case IParagraphParams::PP_Background:
            return first->GetBackground() == background;
        default:
            return (first->GetBits() & bit) == (paragraph->GetBits() & bit);
        }
    });
}

// --- tables -------------------------------------------------------------------------------------

void CEditorTableCurrentParams::Take(uint32_t operations)
{
    if (Filled == 0) {
        Filled = 1;
        Operations = operations;
        SameMask = ~0u;
        return;
    }
    // XOR leaves the operations that just one of the two has: 6 against 3 gives 5, so bits 1 and 4
    // leave SameMask while bit 2 stays. Operations keeps the value of the first call.
    SameMask &= ~(Operations ^ operations);
}
