// Text support over the engine's text model.
#include "ShellTools/TextSupport.h"

#include "PObj/Core.h"

namespace TextSupport {

const wchar_t* const AbstractTextClass = L"Text::AbstractText";
const wchar_t* const CharParamsClass = L"Text::CharParams";
const wchar_t* const UndefinedListTemplateId = L"";
const wchar_t* const UndefinedListInstanceId = L"";

namespace {

const uint32_t RecognitionFlags = 0x30;
const wchar_t LineSeparator = 0x2028;
const wchar_t NotSign = 0x00AC;

PObj::CPtr<ICharParams> newCharParams()
{
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(CharParamsClass);
    if (params == nullptr)
        POBJ_INTERNAL_ERROR();
    return params;
}

}  // namespace

PObj::CPtr<IAbstractText> CreateText(const PObj::CUnicodeString& text, const ICharParams* params)
{
    PObj::CPtr<IAbstractText> created = PObj::CreateObject<IAbstractText>(AbstractTextClass);
    if (created == nullptr)
        POBJ_INTERNAL_ERROR();
    created->InsertParagraph(created->GetParagraphsCount());
    IAbstractTextParagraph* paragraph = created->GetParagraph(0);
    for (int i = 0; i < text.Length(); i++)
        paragraph->InsertChar(i, text[i], params);
    return created;
}

void ParagraphRangeReplace(IAbstractTextParagraph* paragraph, int position, int length,
                           const PObj::CUnicodeString& text)
{
    PObj::CPtr<ICharParams> params = newCharParams();
    paragraph->GetParams(position, params.Ptr());
    for (int i = 0; i < text.Length(); i++) {
        if (text[i] == L'\t')
            paragraph->InsertTab(position + i, 0);
        else
            paragraph->InsertChar(position + i, text[i], params.Ptr());
    }
    paragraph->DeleteRange(position + text.Length(), length);
}

void MarkReadOnlyTextAsModifiedByUser(IText* text)
{
    if (text->IsReadOnly() && !text->IsModifiedByUser())
        text->SetModifiedByUser(true);
}

void ResetRecAttributes(ICharParams* params)
{
    params->ChangeFlags(RecognitionFlags, 0);
}

void ResetRecAttributes(IAbstractTextParagraph* paragraph)
{
    PObj::CPtr<ICharParams> params = newCharParams();
    ResetRecAttributes(params.Ptr());
    paragraph->ApplyParams(0, paragraph->GetLength(), params.Ptr(), RecognitionFlags, 0, 1);
}

void ResetRecAttributes(IAbstractText* text)
{
    for (int i = 0; i < text->GetParagraphsCount(); i++)
        ResetRecAttributes(text->GetParagraph(i));
}

void CopyCharParams(ICharParams* destination, const ICharParams* source, uint32_t mask, uint32_t formattingMask)
{
    if ((mask & ~0x707FFu) != 0)
        POBJ_INTERNAL_ERROR();
    const uint32_t low = mask & 0x7FF;
    destination->ChangeFlags(low, source->GetFlags() & low);
    if (mask & 0x10000)
        destination->SetStyleId(source->GetStyleId());
    if (mask & 0x20000)
        destination->SetLanguageId(source->GetLanguageId());
    if (mask & 0x40000)
        destination->SetLanguageName(source->GetLanguageName());
    destination->GetFontFormatting()->CopyFrom(source->GetFontFormatting(), formattingMask);
}

bool PtInRegion(const PObj::CPoint& point, const PObj::CArray<PObj::CRect>& rects, int& index)
{
    for (int i = 0; i < rects.Size(); i++) {
        const PObj::CRect& r = rects[i];
        if (r.left <= point.x && point.x < r.right && r.top <= point.y && point.y < r.bottom) {
            index = i;
            return true;
        }
    }
    index = rects.Size();
    return false;
}

PObj::CRect GetBlockBox(const IBlock* block)
{
    CRegionRects rects;
    block->GetRegion(rects);
    PObj::CRect box(0, 0, 0, 0);
    for (int i = 0; i < rects.Size(); i++)
        box.UnionRect(box, rects[i]);
    return box;
}

PObj::CRect GetAllBlocksBox(const ILayout* layout)
{
    CBlocksArray blocks;
    layout->GetBlock()->CollectBlocks(223, blocks);
    PObj::CRect box(0, 0, 0, 0);
    for (int i = 0; i < blocks.Size(); i++)
        box.UnionRect(box, GetBlockBox(blocks[i]));
    return box;
}

bool IsRecognized(const IBlock* block)
{
    return (block->GetFlags() & 0x2) != 0;
}

bool IsBreakSymbol(wchar_t c)
{
    return c == NotSign || c == LineSeparator;
}

void RemoveBreakSymbols(PObj::CUnicodeString& text)
{
    for (int i = text.Length() - 1; i >= 0; i--)
        if (IsBreakSymbol(text[i]))
            text.Delete(i, 1);
}

void RemoveLineBreaks(PObj::CUnicodeString& text)
{
    for (int i = text.Length() - 1; i >= 0; i--)
        if (text[i] == LineSeparator)
            text.Delete(i, 1);
}

int CompareTextPos(const CTextPos& a, const CTextPos& b)
{
    if (a.Paragraph != b.Paragraph)
        return a.Paragraph - b.Paragraph;
    return a.Position - b.Position;
}

int GetDraftFontFamily(void* context, const PObj::CUnicodeString& fontName)
{
    // No draft-view font families on this platform.
    POBJ_INTERNAL_ERROR();
    return 3;
}

}  // namespace TextSupport
