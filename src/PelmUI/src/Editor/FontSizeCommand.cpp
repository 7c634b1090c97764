// One step larger or smaller along the font-size table, run by run of equal size.
#include <algorithm>

#include "Engine/Text.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/Editor/Tools/AdjustFontSizeTable.h"

namespace {

// The same bit finds the ends of the runs and limits what is applied, so characters of one run may
// differ in other attributes and keep them.
constexpr uint32_t FontSizeMask = 0x10000;
// Reading and writing the size must use the same unit, as the value goes through the table in
// between.
constexpr int UnitTwips = 3;

}  // namespace

bool CAdjustFontSizeCommand::ExecuteOnItem(CEditorItem* item)
{
    auto* paragraph = dynamic_cast<CEditorParagraph*>(item);
    if (paragraph == nullptr)
        return CDefaultEditorCommand::ExecuteOnItem(item);
    TextRendering::IRenderedParagraph* rendered = paragraph->Paragraph();
    if (rendered->IsReadOnly())
        return false;
    int start = 0, length = 0;
    paragraph->GetRangeBounds(GetLocalRange(), start, length);
    // A caret stands for the word around it; without a word there is nothing to resize.
    if (length == 0 && !paragraph->GetWordBounds(start, start, length))
        return false;
    const int end = start + length;
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    for (int run = start; run < end;) {
        rendered->GetCharParams(run, params);
        IFontFormatting* font = params->GetFontFormatting();
        const int size = font->GetSize(UnitTwips);
        font->SetSize(increase ? CAdjustFontSizeTable::GetNextSize(size) : CAdjustFontSizeTable::GetPrevSize(size), UnitTwips);
        // The next run starts at least one character on, so the loop always ends, and no later
        // than the range does. With run 5, a reported change at 5 and end 12, next is 6.
        const int next = std::min(end, std::max(run + 1, rendered->GetNextChange(run, 0, FontSizeMask)));
        rendered->ApplyParams(run, next - run, params, 0, FontSizeMask, true);
        run = next;
    }
    return true;
}
