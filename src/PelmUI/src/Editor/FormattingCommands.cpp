// Character and paragraph parameters applied to the selected paragraphs.
#include "Engine/Text.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorParagraph.h"

namespace {

constexpr uint32_t StyleMask = 0x10000;
constexpr uint32_t AlignmentBit = 0x1, DirectionBit = 0x2;
// What a paragraph takes of its style's parameters when a caret restyles it.
constexpr uint32_t StyleParagraphParamsMask = 0x402;

// The paragraph style whose font styles hold the character style; null when none does.
const IParagraphStyle* paragraphStyleOf(const IBatchDocumentData* data, int fontStyleId)
{
    // Id 0 means no character style, so it is never searched for.
    IGlobalStyleStorage* styles = data != nullptr && fontStyleId != 0 ? data->GetGlobalStyleStorage() : nullptr;
    if (styles == nullptr)
        return nullptr;
    // A linear search over the paragraph styles and the font styles of each; the first paragraph
    // style that holds the id wins.
    for (int i = 0; i < styles->GetStylesCount(); i++) {
        const IParagraphStyle* style = styles->GetStyle(i);
        PObj::CArray<const IFontStyle*> fonts;
        styles->GetFontStyles(style, fonts);
        for (int f = 0; f < fonts.Size(); f++)
            if (fonts[f]->GetId() == fontStyleId)
                return style;
    }
    return nullptr;
}

// Body and caption styles (kinds 0 and 2) go together, as do headings and titles (1 and 3).
bool compatibleKinds(int a, int b)
{
    // A kind outside 0 to 3 gets group -1 and matches nothing, not even itself: 0 with 2 gives
    // true, 0 with 1 gives false, and 5 with 5 gives false.
    auto group = [](int kind) { return kind == 0 || kind == 2 ? 0 : kind == 1 || kind == 3 ? 1 : -1; };
    return group(a) >= 0 && group(a) == group(b);
}

// The paragraph's style: the renderer's answer, else the one its first character's style names.
PObj::CPtr<const IParagraphStyle> currentStyleOf(TextRendering::IRenderedParagraph* paragraph, const IBatchDocumentData* data)
{
    if (PObj::CPtr<IParagraphStyle> style = paragraph->GetParagraphStyle())
        return PObj::CPtr<const IParagraphStyle>(style.Ptr());
    // Character 0 stands for the whole paragraph here. The result is null when its style id
    // belongs to no paragraph style.
    PObj::CPtr<ICharParams> first = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    paragraph->GetCharParams(0, first);
    return PObj::CPtr<const IParagraphStyle>(paragraphStyleOf(data, first->GetStyleId()));
}

}  // namespace

// At least one mask must have a bit set, since with both empty the command could change nothing.
CSetCharParamsCommand::CSetCharParamsCommand(const ICharParams* params, uint32_t mask, uint32_t fontMask, const CEditorRange* range)
    : CDefaultEditorCommand(DM_LocalSelection, range), params(params), mask(mask), fontMask(fontMask)
{
    if (params == nullptr || (mask == 0 && fontMask == 0))
        POBJ_INTERNAL_ERROR();
}

// A selected range takes the parameters as they are. A caret splits them: the word under it takes
// the character attributes, and the style bit goes to the whole paragraph. The result tells
// whether this paragraph was changed.
bool CSetCharParamsCommand::ExecuteOnItem(CEditorItem* item)
{
    auto* paragraph = dynamic_cast<CEditorParagraph*>(item);
    if (paragraph == nullptr)
        return CDefaultEditorCommand::ExecuteOnItem(item);
    TextRendering::IRenderedParagraph* rendered = paragraph->Paragraph();
    if (rendered->IsReadOnly())
        return false;
    CRenderSystemX* system = paragraph->RenderSystem();
    int start = 0, length = 0;
    paragraph->GetRangeBounds(GetLocalRange(), start, length);
    if (length > 0) {
        // The selection is recorded before the edit, here and in the caret branches, so that undo
        // can bring it back.
        system->CreateSelectionUndoEvent();
        rendered->ApplyParams(start, length, params, mask, fontMask, true);
        return true;
    }
    bool changed = false;
    // A pure style change has nothing for the word and goes straight to the paragraph step.
    if (!(mask == StyleMask && fontMask == 0)) {
        int wordStart = 0, wordLength = 0;
        // The caret must be past the first character of the word. In a word at 4 with length 5, a
        // caret at 6 formats the five characters and a caret at 4 formats none.
        if (paragraph->GetWordBounds(start, wordStart, wordLength) && start != wordStart && wordLength > 0) {
            system->CreateSelectionUndoEvent();
            // The style bit is taken out because the step below applies the style to the full
            // paragraph.
            rendered->ApplyParams(wordStart, wordLength, params, mask & ~StyleMask, fontMask, true);
            changed = true;
        }
    }
    if ((mask & StyleMask) && rendered->GetLength() > 0) {
        // The word step has already recorded the selection if it ran, so a paragraph gets one such
        // event and not two.
        if (!changed)
            system->CreateSelectionUndoEvent();
        const IBatchDocumentData* data = system->DocumentData();
        // Must be read before ApplyParams: the fallback in currentStyleOf looks at the first
        // character's style, which that call overwrites.
        PObj::CPtr<const IParagraphStyle> current = currentStyleOf(rendered, data);
        rendered->ApplyParams(0, rendered->GetLength(), params, StyleMask, 0, true);
        // A style of a compatible kind brings its paragraph parameters along.
        const IParagraphStyle* restyled = paragraphStyleOf(data, params->GetStyleId());
        // When the kinds do not match, the characters keep the new style and the paragraph
        // parameters stay as they were.
        if (restyled != nullptr && current && compatibleKinds(restyled->GetKind(), current->GetKind()) && restyled->Params() != nullptr)
            rendered->SetParagraphParams(restyled->Params(), StyleParagraphParamsMask);
        changed = true;
    }
    return changed;
}

CSetParagraphParamsCommand::CSetParagraphParamsCommand(const IParagraphParams* params, uint32_t mask, const CEditorRange* range)
    : CDefaultEditorCommand(DM_LocalSelection, range), params(params), mask(mask)
{
    if (params == nullptr)
        POBJ_INTERNAL_ERROR();
}

bool CSetParagraphParamsCommand::BeforeExecute(CEditorItem* start)
{
    // ExecuteOnItem only ever sets this flag, so it is cleared before each run. Afterwards it
    // tells whether at least one paragraph had its alignment swapped.
    alignmentMirrored = false;
    return CDefaultEditorCommand::BeforeExecute(start);
}

bool CSetParagraphParamsCommand::ExecuteOnItem(CEditorItem* item)
{
    auto* paragraph = dynamic_cast<CEditorParagraph*>(item);
    if (paragraph == nullptr)
        return CDefaultEditorCommand::ExecuteOnItem(item);
    // Works on a copy per paragraph, because params serves the whole run and the swap below must
    // not alter it.
    PObj::CPtr<IParagraphParams> applied = PObj::CreateObject<IParagraphParams>(L"Text::ParagraphParams");
    applied->CopyFrom(params, mask);
    uint32_t appliedMask = mask;
    // A change of direction swaps alignments 0 and 2 and leaves other values alone. With mask 0x2
    // and alignment 0, the paragraph gets alignment 2 and the mask becomes 0x3, so that the
    // swapped value is applied as well.
    if ((mask & DirectionBit) && (params->GetAlignment() == 0 || params->GetAlignment() == 2)) {
        applied->SetAlignment(params->GetAlignment() == 0 ? 2 : 0);
        appliedMask |= AlignmentBit;
        alignmentMirrored = true;
    }
    paragraph->RenderSystem()->CreateSelectionUndoEvent();
    paragraph->Paragraph()->SetParagraphParams(applied, appliedMask);
    return true;
}
