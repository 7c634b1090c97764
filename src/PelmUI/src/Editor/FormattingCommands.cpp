// Character and paragraph parameters applied to the selected paragraphs.
#include "Engine/Text.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorParagraph.h"

namespace {

constexpr uint32_t StyleMask = 0x10000;
constexpr uint32_t AlignmentBit = 0x1, DirectionBit = 0x2;

}  // namespace

CSetCharParamsCommand::CSetCharParamsCommand(const ICharParams* params, uint32_t mask, uint32_t fontMask, const CEditorRange* range)
    : CDefaultEditorCommand(DM_LocalSelection, range), params(params), mask(mask), fontMask(fontMask)
{
    if (params == nullptr || (mask == 0 && fontMask == 0))
        POBJ_INTERNAL_ERROR();
}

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
        system->CreateSelectionUndoEvent();
        rendered->ApplyParams(start, length, params, mask, fontMask, true);
        return true;
    }
    bool changed = false;
    if (!(mask == StyleMask && fontMask == 0)) {
        int wordStart = 0, wordLength = 0;
        if (paragraph->GetWordBounds(start, wordStart, wordLength) && start != wordStart && wordLength > 0) {
            system->CreateSelectionUndoEvent();
            rendered->ApplyParams(wordStart, wordLength, params, mask & ~StyleMask, fontMask, true);
            changed = true;
        }
    }
    if ((mask & StyleMask) && rendered->GetLength() > 0) {
        if (!changed)
            system->CreateSelectionUndoEvent();
        rendered->ApplyParams(0, rendered->GetLength(), params, StyleMask, 0, true);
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
    alignmentMirrored = false;
    return CDefaultEditorCommand::BeforeExecute(start);
}

bool CSetParagraphParamsCommand::ExecuteOnItem(CEditorItem* item)
{
    auto* paragraph = dynamic_cast<CEditorParagraph*>(item);
    if (paragraph == nullptr)
        return CDefaultEditorCommand::ExecuteOnItem(item);
    PObj::CPtr<IParagraphParams> applied = PObj::CreateObject<IParagraphParams>(L"Text::ParagraphParams");
    applied->CopyFrom(params, mask);
    uint32_t appliedMask = mask;
    if ((mask & DirectionBit) && (params->GetAlignment() == 0 || params->GetAlignment() == 2)) {
        applied->SetAlignment(params->GetAlignment() == 0 ? 2 : 0);
        appliedMask |= AlignmentBit;
        alignmentMirrored = true;
    }
    paragraph->RenderSystem()->CreateSelectionUndoEvent();
    paragraph->Paragraph()->SetParagraphParams(applied, appliedMask);
    return true;
}
