// The page shown by its structure: the page structure with its running titles and the page
// without them.
#include "CoreGraphics/CGContext.h"
#include "PelmUI/Editor/EditorPicture.h"
#include "PelmUI/Editor/EditorClip.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/EditorLayout.h"
#include "PelmUI/Editor/EditorPageStructure.h"
#include "PelmUI/EditorViewSettings.h"

namespace {

// Shows a page as up to three children in the order header title, body, footer title, where the
// body in turn holds background pictures, the main text and incuts in that order. Lookups go by
// these positions, so creation and deletion must keep them. The settings flags hide the titles and
// choose between a flow, drawn layer by layer, and a structure view, in which the active child is
// painted last. The outer item listens to the rendered structure and rebuilds its children when it
// changes; the body shares the same rendered node without listening.
constexpr uint32_t EVF_HideRunningTitlesFlag = 0x80;

bool titlesHidden(const CEditorItem* item) { return (item->EditorSettings()->GetFlags() & EVF_HideRunningTitlesFlag) != 0; }

}  // namespace

// --- page structure -------------------------------------------------------------------------------

CEditorPageStructure::CEditorPageStructure(CRenderSystemX* system, TextRendering::IRenderedPageStructure* structure)
    : CEditorDefaultItem(system)
{
    SetRenderedItem(structure);
    // The subscription starts once the rendered item is set. The destructor finds its source
    // through RenderedNode(), so the node must still be in place then.
    PObj::CheckCast<INotifySource<TextRendering::IRenderedPageStructureNotification>>(structure)->Advise(this, 0);
}

CEditorPageStructure::~CEditorPageStructure()
{
    PObj::CheckCast<INotifySource<TextRendering::IRenderedPageStructureNotification>>(RenderedNode())->Unadvise(this);
}

TextRendering::IRenderedPageStructure* CEditorPageStructure::PageStructure() const
{
    return PObj::CheckCast<TextRendering::IRenderedPageStructure>(RenderedNode());
}

void CEditorPageStructure::Create()
{
    CreateWith([&] {
        if (First() != nullptr)
            POBJ_INTERNAL_ERROR();
        // The body goes in first: the titles are then placed around it, the header by AddFirst and
        // the footer by AddLast. The same call puts them back around an existing body when the
        // setting changes.
        createText();
        createRunningTitles();
    });
}

void CEditorPageStructure::createText()
{
    PObjExt::CPtrOwner<CEditorPageStructureWithoutRunningTitles> item(new CEditorPageStructureWithoutRunningTitles(RenderSystem(), PageStructure()));
    item->Create();
    AddLast(item.Detach());
}

void CEditorPageStructure::createRunningTitles()
{
    if (HasHeaderRunningTitle())
        createRunningTitle(PageStructure()->GetHeaderRunningTitle().Ptr(), true);
    if (HasFooterRunningTitle())
        createRunningTitle(PageStructure()->GetFooterRunningTitle().Ptr(), false);
}

void CEditorPageStructure::createRunningTitle(TextRendering::IRenderedItem* node, bool header)
{
    auto* title = dynamic_cast<TextRendering::IRenderedRunningTitle*>(node);
    if (title == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObjExt::CPtrOwner<CEditorRunningTitle> item(new CEditorRunningTitle(RenderSystem(), title));
    item->Create();
    if (header)
        AddFirst(item.Detach());
    else
        AddLast(item.Detach());
}

void CEditorPageStructure::deleteRunningTitles()
{
    for (CEditorItem* child = First(); child;) {
        // The next child is read first, since a title is detached and deleted inside the loop.
        CEditorItem* next = child->Next();
        if (dynamic_cast<CEditorRunningTitle*>(child)) {
            child->DiscardAll();
            child->Detach();
            delete child;
        }
        child = next;
    }
}

// Tells whether a title is shown, not only whether the page has one. The drawing of hidden titles
// therefore asks the rendered structure itself.
bool CEditorPageStructure::HasHeaderRunningTitle() const { return !titlesHidden(this) && PageStructure()->HasHeaderRunningTitle(); }

bool CEditorPageStructure::HasFooterRunningTitle() const { return !titlesHidden(this) && PageStructure()->HasFooterRunningTitle(); }

CEditorRunningTitle* CEditorPageStructure::GetHeaderRunningTitle() const
{
    return HasHeaderRunningTitle() ? dynamic_cast<CEditorRunningTitle*>(const_cast<CEditorPageStructure*>(this)->First()) : nullptr;
}

CEditorRunningTitle* CEditorPageStructure::GetFooterRunningTitle() const
{
    return HasFooterRunningTitle() ? dynamic_cast<CEditorRunningTitle*>(const_cast<CEditorPageStructure*>(this)->Last()) : nullptr;
}

CEditorPageStructureWithoutRunningTitles* CEditorPageStructure::GetTextWithoutRunningTitles() const
{
    // The body is the second child when a header item exists and the first otherwise; the cast
    // gives null if something else stands there.
    return dynamic_cast<CEditorPageStructureWithoutRunningTitles*>(const_cast<CEditorPageStructure*>(this)->Child(GetHeaderRunningTitle() ? 1 : 0));
}

void CEditorPageStructure::HandleEditorSettingsChanged(unsigned changedFlags)
{
    // Titles are removed whichever way the flag changed; createRunningTitles then adds none while
    // they are hidden, and the body is left as it is.
    if (changedFlags & EVF_HideRunningTitlesFlag) {
        deleteRunningTitles();
        createRunningTitles();
    }
    CEditorDefaultItem::HandleEditorSettingsChanged(changedFlags);
}

void CEditorPageStructure::NotifyBeforeRenderedPageStructureChanged(TextRendering::IRenderedPageStructure* structure)
{
    if (structure != PageStructure())
        POBJ_INTERNAL_ERROR();
}

void CEditorPageStructure::NotifyAfterRenderedPageStructureChanged(TextRendering::IRenderedPageStructure* structure)
{
    if (structure != PageStructure()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The children are rebuilt from scratch, and Create reports an error if any is left. Pointers
    // to the old child items must not be used after this.
    Delete();
    Create();
}

// Keys: with Shift the selection stays in the part that holds its cursor.
bool CEditorPageStructure::OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range)
{
    if (!shift)
        return CEditorDefaultItem::OnKeyDown(key, shift, control, range);
    if (!range->IsSet())
        return false;
    CEditorItem* branch = GetItemBranch(range->Cursor().GetItem());
    return branch != nullptr && branch->OnKeyDown(key, shift, control, range);
}

// The titles are tested before the body, which takes every other point, even one outside all the
// rectangles.
CEditorItem* CEditorPageStructure::findItemByPoint(const PObj::CPoint& point) const
{
    if (CEditorRunningTitle* header = GetHeaderRunningTitle())
        if (header->RunningTitle()->GetRect().PtInRect(point))
            return header;
    if (CEditorRunningTitle* footer = GetFooterRunningTitle())
        if (footer->RunningTitle()->GetRect().PtInRect(point))
            return footer;
    return GetTextWithoutRunningTitles();
}

// The body answers by its own active area, which in the flow view is a band over the full width; a
// title answers by its rendered rectangle.
bool CEditorPageStructure::isPointInActiveItem(const CEditorItem* item, const PObj::CPoint& point) const
{
    if (auto* text = dynamic_cast<const CEditorPageStructureWithoutRunningTitles*>(item))
        return text->IsPointInsideActiveArea(point);
    return item->GetRenderedRect().PtInRect(point);
}

CEditorItem* CEditorPageStructure::FindItemByPoint(const PObj::CPoint& point)
{
    CEditorItem* active = ActiveArea::FirstActiveChild(this);
    if (active && isPointInActiveItem(active, point))
        return active;
    return findItemByPoint(point);
}

// The active child is tried first if the point is in it. A press it does not take clears the
// selection, except in redaction mode, before the click goes to the child at the point, which may
// be the same child asked a second time.
bool CEditorPageStructure::OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside)
{
    CEditorItem* active = ActiveArea::FirstActiveChild(this);
    if (active && isPointInActiveItem(active, point) && active->OnLButton(point, flags, down, outside))
        return true;
    if (active && down && !EditorSettings()->IsInRedactionMode())
        SelectionSystem()->Range().Reset();
    CEditorItem* item = findItemByPoint(point);
    return item != nullptr && item->OnLButton(point, flags, down, false);
}

bool CEditorPageStructure::OnMouseMove(PObj::CPoint point, unsigned flags)
{
    // While a child is active, moves outside it are left unhandled and no other child sees them.
    if (CEditorItem* active = ActiveArea::FirstActiveChild(this))
        return isPointInActiveItem(active, point) && active->OnMouseMove(point, flags);
    CEditorItem* item = findItemByPoint(point);
    return item != nullptr && item->OnMouseMove(point, flags);
}

HCURSOR CEditorPageStructure::GetCursor(PObj::CPoint point) const
{
    // In the structure view the active child decides the cursor for the whole page, even for a
    // point outside it.
    if (IsSavingPageStructure(this))
        if (const CEditorItem* active = ActiveArea::FirstActiveChild(this))
            return active->GetCursor(point);
    return CEditorDefaultItem::GetCursor(point);
}

void CEditorPageStructure::UpdateActiveArea()
{
    // Only a title's area is kept here: the page without titles keeps its own.
    const CEditorItem* active = ActiveArea::FirstActiveChild(this);
    // An active body becomes null through the cast, so a title's stored area is emptied and its
    // old place repainted when the activity moves to the body.
    ActiveArea::Refresh(this, activeArea, dynamic_cast<const CEditorRunningTitle*>(active), IsSavingPageStructure(this));
}

void CEditorPageStructure::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (layers != EDL_All)
        POBJ_INTERNAL_ERROR();
    if (!RenderSystem()->HasBlocks())
        CEditorLayout::DrawNoBlocksMessage(context, RenderSystem());
    else if (IsSavingPageStructure(this))
        drawPageStruct(context, clip);
    else
        drawTextFlow(context, clip);
}

void CEditorPageStructure::drawTextFlow(CGContext* context, const PObj::CRect& clip) const
{
    if (titlesHidden(this) && !RenderSystem()->IsPrinting())
        drawHiddenRunningTitles(context, clip);
    DrawChildrenLayered(context, EDL_All, clip);
}

// The painting order is body background, placeholders of hidden titles, the rest of the body, the
// titles, and at last the active child above them all. In print no child counts as active here, so
// the body and the titles go through the ordinary passes.
void CEditorPageStructure::drawPageStruct(CGContext* context, const PObj::CRect& clip) const
{
    const bool printing = RenderSystem()->IsPrinting();
    const CEditorItem* active = printing ? nullptr : ActiveArea::FirstActiveChild(this);
    const CEditorPageStructureWithoutRunningTitles* text = GetTextWithoutRunningTitles();
    // The body's background is painted here even if the body is active. The final step leaves that
    // layer out for it, or the background pictures would cover the titles.
    if (text)
        DrawChild(context, EDL_Background, clip, text);
    if (titlesHidden(this) && !printing)
        drawHiddenRunningTitles(context, clip);
    if (text && text != active)
        DrawChild(context, EDL_All & ~EDL_Background, clip, text);
    for (const CEditorItem* title : {static_cast<const CEditorItem*>(GetHeaderRunningTitle()), static_cast<const CEditorItem*>(GetFooterRunningTitle())})
        if (title && title != active)
            DrawChild(context, EDL_All, clip, title);
    if (active == nullptr)
        return;
    PObj::CRect part;
    // ItemRect is in visible units, so the clip is converted for the test, while Draw gets it in
    // render units like the other children.
    if (part.IntersectRect(ActiveArea::ItemRect(active), ScaleSystem()->RenderToVisible(clip)))
        active->Draw(context, active == text ? EDL_All & ~EDL_Background : EDL_All, clip);
}

void CEditorPageStructure::drawHiddenRunningTitles(CGContext* context, const PObj::CRect& clip) const
{
    TextRendering::IRenderedPageStructure* structure = PageStructure();
    if (structure->HasHeaderRunningTitle())
        drawHiddenRunningTitle(context, clip, structure->GetHeaderRunningTitle().Ptr());
    if (structure->HasFooterRunningTitle())
        drawHiddenRunningTitle(context, clip, structure->GetFooterRunningTitle().Ptr());
}

void CEditorPageStructure::drawHiddenRunningTitle(CGContext* context, const PObj::CRect& clip, TextRendering::IRenderedRunningTitle* title) const
{
    if (title == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CRect part;
    if (part.IntersectRect(title->GetTitleRect(), clip))
        CHiddenEditorItemDrawer(RenderSystem()).DrawRunningTitle(context, title->GetTitleRect());
}

// --- page without running titles ------------------------------------------------------------------

CEditorPageStructureWithoutRunningTitles::CEditorPageStructureWithoutRunningTitles(CRenderSystemX* system,
                                                                                   TextRendering::IRenderedPageStructure* structure)
    : CEditorDefaultItem(system)
{
    SetRenderedItem(structure);
}

TextRendering::IRenderedPageStructure* CEditorPageStructureWithoutRunningTitles::PageStructure() const
{
    return PObj::CheckCast<TextRendering::IRenderedPageStructure>(RenderedNode());
}

void CEditorPageStructureWithoutRunningTitles::Create()
{
    CreateWith([&] {
        if (First() != nullptr)
            POBJ_INTERNAL_ERROR();
        TextRendering::IRenderedPageStructure* structure = PageStructure();
        // With 2 background pictures and 3 incuts the children are pictures 0 and 1, the text at 2
        // and incuts 3 to 5, six in all. backgroundCount is thus also the index of the main text,
        // on which GetMainText depends.
        for (int i = 0; i < structure->GetBackgroundItemsCount(); i++) {
            PObjExt::CPtrOwner<CEditorPicture> picture(new CEditorPicture(RenderSystem(), structure->GetBackgroundItem(i).Ptr()));
            picture->Create();
            AddLast(picture.Detach());
        }
        backgroundCount = structure->GetBackgroundItemsCount();
        PObjExt::CPtrOwner<CEditorPageStructureText> text(new CEditorPageStructureText(RenderSystem(), structure->GetPageText().Ptr()));
        text->Create();
        AddLast(text.Detach());
        for (int i = 0; i < structure->GetIncutsCount(); i++) {
            PObjExt::CPtrOwner<CEditorIncut> incut(new CEditorIncut(RenderSystem(), structure->GetIncut(i).Ptr()));
            incut->Create();
            AddLast(incut.Detach());
        }
        artefactCount = structure->GetIncutsCount();
        if (ChildrenCount() != backgroundCount + artefactCount + 1)
            POBJ_INTERNAL_ERROR();
    });
}

void CEditorPageStructureWithoutRunningTitles::Delete()
{
    backgroundCount = 0;
    artefactCount = 0;
    CEditorDefaultItem::Delete();
}

CEditorPageStructureText* CEditorPageStructureWithoutRunningTitles::GetMainText() const
{
    return PObj::CheckCast<CEditorPageStructureText>(const_cast<CEditorPageStructureWithoutRunningTitles*>(this)->Child(backgroundCount));
}

bool CEditorPageStructureWithoutRunningTitles::IsPointInsideActiveArea(const PObj::CPoint& point) const
{
    if (IsSavingPageStructure(this))
        return FindItemByPoint(point) != nullptr;
    // The flow view checks only the height. Text from 100 to 500 and an incut from 450 to 620
    // accept y from 100 to 619 at any x. Background pictures come before the main text and do not
    // count.
    PObj::CRect all;
    for (const CEditorItem* child = GetMainText(); child; child = child->Next())
        all.UnionRect(all, child->GetRenderedRect());
    return point.y >= all.top && point.y < all.bottom;
}

// The text rectangle wins where an incut overlaps it. An incut is hit by its region rather than
// its rectangle, background pictures are never returned, and a point outside gives null.
CEditorItem* CEditorPageStructureWithoutRunningTitles::findItemByPoint(const PObj::CPoint& point) const
{
    CEditorPageStructureText* text = GetMainText();
    if (text && text->TextRect().PtInRect(point))
        return text;
    for (CEditorItem* child = text ? text->Next() : nullptr; child; child = child->Next()) {
        auto* incut = dynamic_cast<CEditorIncut*>(child);
        PObj::CPtr<Image::IRegion> region = incut ? incut->GetIncutRegion(false) : nullptr;
        if (region && region->ContainsPoint(point))
            return child;
    }
    return nullptr;
}

CEditorItem* CEditorPageStructureWithoutRunningTitles::FindItemByPoint(const PObj::CPoint& point)
{
    if (!IsSavingPageStructure(this))
        return CEditorItem::FindItemByPoint(point);
    CEditorItem* active = ActiveArea::FirstActiveChild(this);
    if (active && active->GetRenderedRect().PtInRect(point))
        return active;
    return findItemByPoint(point);
}

HCURSOR CEditorPageStructureWithoutRunningTitles::GetCursor(PObj::CPoint point) const
{
    if (IsSavingPageStructure(this))
        if (const CEditorItem* active = ActiveArea::FirstActiveChild(this))
            return active->GetCursor(point);
    return CEditorDefaultItem::GetCursor(point);
}

void CEditorPageStructureWithoutRunningTitles::UpdateActiveArea()
{
    // Unlike in the outer item, any active child keeps an area here, be it the text, an incut or a
    // picture.
    ActiveArea::Refresh(this, activeArea, ActiveArea::FirstActiveChild(this), IsSavingPageStructure(this));
}

void CEditorPageStructureWithoutRunningTitles::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (!IsSavingPageStructure(this)) {
        DrawChildrenLayered(context, layers, clip);
        return;
    }
    // In the structure view the outer item calls this once for the background layer and once for
    // the rest. Inactive pictures belong to the first call, and the text and incuts are painted
    // whole in the call that includes EDL_Foreground.
    const bool printing = RenderSystem()->IsPrinting();
    const CEditorItem* active = ActiveArea::FirstActiveChild(this);
    if (layers & EDL_Background) {
        if (ChildrenCount() < backgroundCount)
            POBJ_INTERNAL_ERROR();
        int i = 0;
        for (const CEditorItem* child = First(); child && i < backgroundCount; child = child->Next(), i++)
            if (!child->IsActive())
                DrawChild(context, EDL_All, clip, child);
    }
    if (!(layers & EDL_Foreground))
        return;
    const CEditorPageStructureText* text = GetMainText();
    for (const CEditorItem* child = text ? text->Next() : nullptr; child; child = child->Next())
        if (!child->IsActive())
            DrawChild(context, EDL_All, clip, child);
    // The text comes after the incuts and so lies above them. An active text waits for the last
    // step, but print does not reach that step and draws it here.
    if (text && (!text->IsActive() || printing))
        DrawChild(context, EDL_All, clip, text);
    if (printing || active == nullptr)
        return;
    PObj::CRect part;
    // The stored area is already in visible units. It is filled by UpdateActiveArea, which must
    // have run since the child became active, or the child is not painted.
    if (part.IntersectRect(ScaleSystem()->RenderToVisible(clip), activeArea))
        active->Draw(context, EDL_All, clip);
}
