// The tool tip under the mouse: a header or footer, a running-title text, or a hyperlink with its
// address (an internal link says so and has no address to follow).
#include <algorithm>

#include "Engine/Text.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorPageStructure.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "../RegisteredMessage.h"

namespace {

const PObj::CMessage MSG_PU_RUNNINGTITLE_HEADER_TOOLTIP = PelmUIMessages::Registered(L"MSG_PU_RUNNINGTITLE_HEADER_TOOLTIP", L"Header");
const PObj::CMessage MSG_PU_RUNNINGTITLE_FOOTER_TOOLTIP = PelmUIMessages::Registered(L"MSG_PU_RUNNINGTITLE_FOOTER_TOOLTIP", L"Footer");
const PObj::CMessage MSG_PU_RUNNINGTITLE_TOOLTIP = PelmUIMessages::Registered(L"MSG_PU_RUNNINGTITLE_TOOLTIP", L"Header or footer");
const PObj::CMessage MSG_PU_HYPERLINK_TOOLTIP_INTERNAL_LINK =
    PelmUIMessages::Registered(L"MSG_PU_HYPERLINK_TOOLTIP_INTERNAL_LINK", L"Internal link");
const PObj::CMessage MSG_PU_HYPERLINK_TOOLTIP_HINT = PelmUIMessages::Registered(L"MSG_PU_HYPERLINK_TOOLTIP_HINT", L"(Ctrl + click to follow link)");

constexpr int InternalLink = 1;

}  // namespace

bool CGetToolTipParamsCommand::BeforeExecute(CEditorItem*)
{
    tipRect = PObj::CRect();
    tipText = PObj::CUnicodeString();
    tipLink = PObj::CUnicodeString();
    return true;
}

bool CGetToolTipParamsCommand::ExecuteOnItem(CEditorItem* item)
{
    if (auto* title = dynamic_cast<CEditorRunningTitle*>(item)) {
        tipText = (title->RunningTitle()->IsHeader() ? MSG_PU_RUNNINGTITLE_HEADER_TOOLTIP : MSG_PU_RUNNINGTITLE_FOOTER_TOOLTIP).Text();
        tipRect = title->GetRunningTitleRect(title->IsActive());
        tipLink = PObj::CUnicodeString();
    } else if (auto* text = dynamic_cast<CEditorText*>(item)) {
        if (text->RenderedText()->IsRunningTitle() && tipRect.IsRectEmpty()) {
            tipText = MSG_PU_RUNNINGTITLE_TOOLTIP.Text();
            tipRect = text->GetRenderedRect();
            tipLink = PObj::CUnicodeString();
        }
    } else if (auto* paragraph = dynamic_cast<CEditorParagraph*>(item)) {
        hyperlinkTip(paragraph);
        return true;
    }
    return CDefaultEditorCommand::ExecuteOnItem(item);
}

void CGetToolTipParamsCommand::hyperlinkTip(CEditorParagraph* paragraph)
{
    TextRendering::IRenderedParagraph* rendered = paragraph->Paragraph();
    if (rendered->GetLinesCount() == 0)
        return;
    const int lineIndex = paragraph->FindLineIndexByPoint(GetPoint());
    if (lineIndex < 0)
        return;
    PObj::CPtr<TextRendering::IRenderedParagraphLine> line = paragraph->GetLine(lineIndex);
    const int position = line->GetFirst() + line->HitTest(GetPoint());
    PObj::CPtr<IHyperlink> link = rendered->GetHyperlink(position);
    int start = 0, end = 0;
    if (!link || !rendered->GetHyperlinkRange(position, start, end))
        return;
    const int from = std::max(start, line->GetFirst()), to = std::min(end, line->GetFirst() + line->GetCount());
    if (from >= to)
        return;
    PObj::CPtr<Image::IRegion> part = line->GetRegion(from - line->GetFirst(), to - from, TextRendering::IRenderedParagraphLine::RK_Highlight);
    tipRect = part ? part->GetBoundingRect() : PObj::CRect();
    const PObj::CUnicodeString address = link->GetAddress();
    if (address.IsEmpty())
        POBJ_INTERNAL_ERROR();
    if (link->GetKind() == InternalLink) {
        tipText = MSG_PU_HYPERLINK_TOOLTIP_INTERNAL_LINK.Text();
        tipLink = PObj::CUnicodeString();
    } else {
        tipText = address + L"\r\n" + MSG_PU_HYPERLINK_TOOLTIP_HINT.Text();
        tipLink = address;
    }
}
