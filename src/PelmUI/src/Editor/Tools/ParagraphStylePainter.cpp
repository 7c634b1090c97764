// The paragraph style highlight of one item.
#include "PelmUI/Editor/Tools/ParagraphStylePainter.h"

#include "CoreGraphics/CGContext.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/EditorItem.h"
#include "PelmUI/EditorViewSettings.h"

namespace {

// A copy of the command's region; null when it is empty. The command must succeed.
PObj::CPtr<Image::IRegion> styleRegion(CGetParagraphStyleRegionCommand& command, CEditorItem* start)
{
    if (!command.Execute(start))
        POBJ_INTERNAL_ERROR();
    if (command.GetRegion()->IsEmpty())
        return {};
    // The caller gets an object of its own, which Draw can then intersect and scale without
    // touching the command's region.
    PObj::CPtr<Image::IRegion> copy = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    copy->CopyFrom(command.GetRegion());
    return copy;
}

// Moves one end of a range to a stored position, searching from the root of the tree. False if the
// command fails or leaves the cursor undefined.
bool placeEnd(CRenderSystemX* system, const CEditorPosition& position, CEditorCursor& end)
{
    CSetCursorPositionCommand command(position, &end, system->TextStorage());
    return command.Execute(system->Tree()) && end.IsDefined();
}

void fill(CGContext* context, const Image::IRegion* region, const PObj::CRect& screen, uint32_t color)
{
    PObj::CArray<PObj::CRect> rects;
    if (!DrawSupport::CreateRgnByImageRegion(region, &screen, rects))
        return;
    DrawSupport::CBackgroundColor brush(context, color);
    DrawSupport::FillRects(context, rects);
}

}  // namespace

CParagraphStylePainter::CParagraphStylePainter(CEditorItem* item, CRenderSystemX* system) : item(item), system(system)
{
    if (item == nullptr || system == nullptr)
        POBJ_INTERNAL_ERROR();
}

// Fills the item's text of the chosen style, then the hot part over it. Both regions stay in
// render units until they are complete.
void CParagraphStylePainter::Draw(CGContext* context) const
{
    const CStyleHighlightParams& params = system->StyleHighlightParams();
    // An empty style id means that no style is highlighted.
    if (params.StyleId.IsEmpty())
        return;
    CGetParagraphStyleRegionCommand all(params.StyleId);
    PObj::CPtr<Image::IRegion> style = styleRegion(all, item);
    if (style == nullptr)
        return;

    // The hot part: the text of the style between the two positions, anywhere in the tree, where it
    // overlaps this item's highlight.
    PObj::CPtr<Image::IRegion> hot;
    if (params.Start.IsSet && params.End.IsSet && system->Tree() != nullptr) {
        CEditorRange range(system->ScaleSystem());
        // If either end cannot be placed, only the hot part is dropped; the plain highlight is
        // still drawn.
        if (placeEnd(system, params.Start, range.Cursor()) && placeEnd(system, params.End, range.Anchor())) {
            CGetParagraphStyleRegionCommand selected(params.StyleId, &range);
            hot = styleRegion(selected, system->Tree());
            if (hot != nullptr) {
                // The command ran from the root, so its region can reach into other items; the
                // intersection leaves only this item's share.
                hot->Intersect(style);
                if (hot->IsEmpty())
                    hot = nullptr;
            }
        }
    }

    // Scaled only after the intersection, which needs both regions in the same units.
    system->ScaleSystem()->RenderToVisible(style);
    if (hot != nullptr)
        system->ScaleSystem()->RenderToVisible(hot);
    uint32_t highlight = 0, hotColor = 0;
    system->EditorSettings()->GetParagraphStyleHighlightColors(highlight, hotColor);
    const PObj::CRect screen = system->ViewportSystem()->GetViewScreenRect();
    // The order matters: the hot colour has to cover the plain highlight.
    fill(context, style, screen, highlight);
    if (hot != nullptr)
        fill(context, hot, screen, hotColor);
}
