// The recognition variants of selected characters: read again from the page image, and applied.
#include "Engine/Text.h"
#include "PelmUI/Editor/CharRecognizer.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/Editor/RendererSupport/FontStorage.h"
#include "PelmUI/SpellAndFind/WordsExtractor.h"
#include "ShellTools/TextSupport.h"

namespace {

// Two commands work on the selected characters of a paragraph: one reads them again from the page
// image and lists the variants, the other puts a chosen symbol in their place. Items that are not
// paragraphs go to the default command. An empty selection counts as the one character at its
// start.
constexpr uint32_t CP_LanguageId = 0x20000;
constexpr uint32_t CA_Uncertain = 0x4;
constexpr int MaxVariantCharacters = 3;

PObj::CPtr<ICharParams> newCharParams() { return PObj::CreateObject<ICharParams>(TextSupport::CharParamsClass); }

}  // namespace

bool CGetSymbolRecognitionInfoCommand::ExecuteOnItem(CEditorItem* item)
{
    auto* paragraph = dynamic_cast<CEditorParagraph*>(item);
    if (paragraph == nullptr)
        return CDefaultEditorCommand::ExecuteOnItem(item);
    int start = 0, count = 0;
    paragraph->GetRangeBounds(GetLocalRange(), start, count);
    TextRendering::IRenderedParagraph* rendered = paragraph->Paragraph();
    // At the paragraph's end there is no character to read.
    if (start >= rendered->GetLength())
        return false;
    PObj::CPtr<TextRendering::IRenderedParagraphLine> line = paragraph->GetLine(paragraph->FindLineIndexBySymbol(start, false));
    // The selection must lie within one line.
    if (start + count > line->GetFirst() + line->GetCount())
        return false;
    count = std::max(count, 1);
    if (count > MaxVariantCharacters)
        return false;
    PObj::CPtr<ICharParams> params = newCharParams();
    // Goes from one language change to the next instead of character by character. The lower limit
    // of position + 1 keeps the loop moving even if no later change is reported.
    for (int position = start; position < start + count;) {
        rendered->GetCharParams(position, params);
        if (!CWordsExtractor::IsCheckedWithLetterRecognitionVariants(params->GetLanguageId()))
            return false;
        position = std::max(position + 1, rendered->GetNextChange(position, CP_LanguageId, 0));
    }
    CCharRecognizer recognizer(paragraph, paragraph->RenderSystem()->CharRecognizer());
    PObj::CArray<PObj::CUnicodeString> found;
    recognizer.RecognizeChar(CInterval(start, count), found);
    // The old variants are replaced only once all checks have passed; a refused call leaves them
    // as they were.
    variants.DeleteAll();
    for (int i = 0; i < found.Size(); i++)
        variants.Add(found[i]);
    // The image information is fetched only when the caller gave a place for it.
    if (info)
        recognizer.GetRecognizeImageInfo(CInterval(start, count), *info);
    return true;
}

// The index 0xFFFF marks a symbol the font has no glyph for; a font that cannot be obtained counts
// as unable to show it.
bool CApplySymbolRecognitionVariantCommand::canDisplaySymbol(wchar_t symbol, const IFontFormatting* formatting)
{
    PObj::CPtr<TextRendering::IFont> font = GetFontStorage()->GetFont(formatting, 3, false, 0, PObj::rational(1));
    return font && font->GetGlyphIndex(symbol) != 0xFFFF;
}

bool CApplySymbolRecognitionVariantCommand::ExecuteOnItem(CEditorItem* item)
{
    auto* paragraph = dynamic_cast<CEditorParagraph*>(item);
    if (paragraph == nullptr)
        return CDefaultEditorCommand::ExecuteOnItem(item);
    TextRendering::IRenderedParagraph* rendered = paragraph->Paragraph();
    if (rendered->IsReadOnly())
        return false;
    int start = 0, count = 0;
    paragraph->GetRangeBounds(GetLocalRange(), start, count);
    if (start >= rendered->GetLength())
        POBJ_INTERNAL_ERROR();
    count = std::max(count, 1);
    const PObj::CUnicodeString text = rendered->GetText();
    const wchar_t last = text[start + count - 1];
    // A closing paragraph or line break is not replaced: of three selected characters ending in a
    // newline, the first two are. A selection of the break alone is an error.
    if (last == L'\n' || last == 0x2028) {
        count--;
        if (count < 1)
            POBJ_INTERNAL_ERROR();
    }
    replaceTextIntervalWithSymbol(paragraph, start, count);
    return true;
}

void CApplySymbolRecognitionVariantCommand::replaceTextIntervalWithSymbol(CEditorParagraph* paragraph, int start, int count)
{
    CRenderSystemX* system = paragraph->RenderSystem();
    // The undo event is created before the first change to the text.
    system->CreateSelectionUndoEvent();
    TextRendering::IRenderedParagraph* rendered = paragraph->Paragraph();
    PObj::CPtr<ICharParams> params = newCharParams();
    // The new symbol takes the formatting of the first replaced character.
    rendered->GetCharParams(start, params);
    IFontFormatting* formatting = params->GetFontFormatting();
    // The face changes only if a font was given and the present one cannot show the symbol.
    if (!font.IsEmpty() && !canDisplaySymbol(symbol, formatting))
        formatting->SetFace(font, TextSupport::GetDraftFontFamily(nullptr, font), 3);
    TextSupport::ResetRecAttributes(params);
    params->ChangeFlags(CA_Uncertain, 0);
    // Inserted behind the old characters before they are deleted, so the paragraph is not emptied
    // in between. With start 4 and count 2, the symbol goes in at 6, 4 and 5 are deleted, and it
    // ends up at 4.
    rendered->InsertChars(start + count, PObj::CUnicodeString(&symbol, 1), params);
    rendered->DeleteChars(start, count);
    // The range is placed just behind the new symbol.
    system->SelectionSystem()->Range().SetLocation(paragraph, start + 1, true, 1);
}
