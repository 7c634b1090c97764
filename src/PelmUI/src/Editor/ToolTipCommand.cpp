// The tool tip under the mouse: a running title says which one it is, a hyperlink shows its address
// and how to follow it.
#include <algorithm>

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
        return CDefaultEditorCommand::ExecuteOnItem(item);
    }
    if (auto* text = dynamic_cast<CEditorText*>(item)) {
        // A running title found above keeps its own tip.
        if (text->RenderedText()->IsRunningTitle() && tipRect.IsRectEmpty()) {
            tipText = MSG_PU_RUNNINGTITLE_TOOLTIP.Text();
            tipRect = text->GetRenderedRect();
            tipLink = PObj::CUnicodeString();
        }
        return CDefaultEditorCommand::ExecuteOnItem(item);
    }
    if (auto* paragraph = dynamic_cast<CEditorParagraph*>(item)) {
        hyperlinkTip(paragraph);
        return true;
    }
    return CDefaultEditorCommand::ExecuteOnItem(item);
}

void CGetToolTipParamsCommand::hyperlinkTip(CEditorParagraph* paragraph)
{
    if (paragraph->GetLinesCount() == 0)
        return;
    PObj::CPtr<TextRendering::IRenderedParagraphLine> line = paragraph->GetLine(paragraph->FindLineIndexByPoint(GetPoint()));
    const int character = line->GetFirst() + line->HitTest(GetPoint());
    PObj::CPtr<IHyperlink> link = paragraph->Paragraph()->GetHyperlink(character);
    int start = 0, end = 0;
    if (!link || !paragraph->Paragraph()->GetHyperlinkRange(character, start, end))
        return;
    // The link's part on this line.
    const int first = std::max(start, line->GetFirst());
    const int last = std::min(end, line->GetFirst() + line->GetCount());
    if (last <= first)
        return;
    const PObj::CUnicodeString address = link->GetAddress();
    if (address.IsEmpty()) {
        POBJ_INTERNAL_ERROR();  // a link always has an address
        return;
    }
    // The part of the link on this line, the line's full height.
    tipRect = line->GetRegion(first - line->GetFirst(), last - first, TextRendering::IRenderedParagraphLine::RK_Highlight)->GetBoundingRect();
    if (link->GetKind() == 1) {
        tipText = MSG_PU_HYPERLINK_TOOLTIP_INTERNAL_LINK.Text();
        tipLink = PObj::CUnicodeString();
    } else {
        tipText = address + L"\r\n" + MSG_PU_HYPERLINK_TOOLTIP_HINT.Text();
        tipLink = address;
    }
}
