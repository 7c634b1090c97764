// The page text, its sections, main texts, page streams and incuts.
#include <algorithm>

#include "CoreGraphics/CGContext.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorClip.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/EditorPageStructure.h"
#include "PelmUI/EditorViewSettings.h"

namespace {

// Lets an area known only by its rectangle be clipped and drawn like one with a region of its own.
PObj::CPtr<Image::IRegion> regionOf(const PObj::CRect& rect)
{
    PObj::CPtr<Image::IRegion> region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    region->SetRect(rect);
    return region;
}

// Appends a built item of the class over the node; a throw destroys it.
template <typename TItem, typename TNode>
void appendBuilt(CEditorItem* parent, TNode* node, bool first = false)
{
    // The item is complete before the parent links it, so the child list never holds a half-built
    // one.
    PObjExt::CPtrOwner<TItem> item(new TItem(parent->RenderSystem(), node));
    item->Create();
    if (first)
        parent->AddFirst(item.Detach());
    else
        parent->AddLast(item.Detach());
}

// The range of an inactive area is painted only inside it.
void cutRangeToRegion(CEditorRange* range, const Image::IRegion* region)
{
    // Without a region there is nothing to cut by, and the range stays whole.
    if (region && range->GetRangeRegion())
        range->GetRangeRegion()->Intersect(region);
}

// The border of an area (active form when active) and, when inactive, its corner markers; neither
// while printing.
void drawAreaBorder(CGContext* context, const CEditorItem* item, const Image::IRegion* region,
                    const TextRendering::IRenderedBorderMarkers* markers)
{
    if (item->RenderSystem()->IsPrinting())
        return;
    // Showing special signs gives inactive areas a border too.
    if (item->IsActive() || item->RenderSystem()->IsShowSpecials())
        DrawSupport::DrawActiveableItemBorder(context, item, region);
    if (!item->IsActive())
        CBorderMarkersPainter(item->ScaleSystem()).Draw(context, markers);
}

// Keeping the page structure, a point outside the area's editing region gets the default cursor.
HCURSOR areaCursor(const CEditorDefaultItem* item, const Image::IRegion* editing, const PObj::CPoint& point)
{
    // A missing region counts as outside.
    if (IsSavingPageStructure(item) && (!editing || !editing->ContainsPoint(point)))
        return item->ViewportSystem()->GetDefaultCursor();
    // The qualified name keeps the call out of the item's own GetCursor, which would come straight
    // back here.
    return item->CEditorDefaultItem::GetCursor(point);
}

// The extra clip width that leaves room for the border of an active area. Inactive or printed
// areas have no such border and get 0.
int activeInflate(const CEditorItem* item)
{
    return item->IsActive() && !item->RenderSystem()->IsPrinting() ? DrawSupport::ActiveBorderInflate().cx : 0;
}

}  // namespace

// --- page text ----------------------------------------------------------------------------------

CEditorPageStructureText::CEditorPageStructureText(CRenderSystemX* system, TextRendering::IRenderedPageStructureText* text)
    : CEditorDefaultItem(system)
{
    SetRenderedItem(text);
}

TextRendering::IRenderedPageStructureText* CEditorPageStructureText::PageStructureText() const
{
    return PObj::CheckCast<TextRendering::IRenderedPageStructureText>(RenderedNode());
}

// Builds sections first and footnotes after them, so child order follows that of the rendered
// node. The final count check catches a rendered child of another kind, which would have no item.
void CEditorPageStructureText::Create()
{
    CreateWith([&] {
        if (First() != nullptr)
            POBJ_INTERNAL_ERROR();
        TextRendering::IRenderedPageStructureText* text = PageStructureText();
        for (int i = 0; i < text->GetSectionsCount(); i++)
            appendBuilt<CEditorPageSection>(this, text->GetSection(i).Ptr());
        // Footnotes are built as plain page streams; the cast picks that node type for the item's
        // constructor.
        for (int i = 0; i < text->GetFootnotesCount(); i++)
            appendBuilt<CEditorPageStream>(this, static_cast<TextRendering::IRenderedPageStream*>(text->GetFootnote(i).Ptr()));
        if (ChildrenCount() != text->GetChildrenCount())
            POBJ_INTERNAL_ERROR();
    });
}

PObj::CRect CEditorPageStructureText::TextRect() const
{
    // A page text laid out on the image may come without an area of its own: then it covers its
    // sections and footnotes.
    PObj::CRect r = PageStructureText()->GetTextRect();
    // The union starts from an empty rectangle, which UnionRect ignores, so the result is exactly
    // the children's extent.
    if (r.IsRectEmpty())
        for (const CEditorItem* child = First(); child; child = child->Next())
            r.UnionRect(r, child->GetRenderedRect());
    return r;
}

PObj::CRect CEditorPageStructureText::GetRenderedRect() const { return TextRect(); }

// The editing region is used only when asked for and not empty; otherwise the text rectangle
// stands in, so callers always get a region to clip by.
PObj::CPtr<Image::IRegion> CEditorPageStructureText::GetTextRegion(bool active) const
{
    PObj::CPtr<Image::IRegion> editing = active ? PageStructureText()->GetEditingRegion() : nullptr;
    return editing && !editing->IsEmpty() ? editing : regionOf(TextRect());
}

PObj::CRect CEditorPageStructureText::GetChildrenPrintBoundRect() const { return TextRect(); }

// The flowing mode draws the children alone. Keeping the page structure, the background comes
// first, then the clipped children, then the border over both.
void CEditorPageStructureText::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (!IsSavingPageStructure(this)) {
        DrawChildrenLayered(context, layers, clip);
        return;
    }
    const bool printing = RenderSystem()->IsPrinting();
    // Printing uses the inactive form, whatever is being edited.
    PObj::CPtr<Image::IRegion> region = GetTextRegion(IsActive() && !printing);
    if (layers & EDL_Background)
        DrawSupport::DrawActiveableItemBackground(context, this, region, EditorNoColor, false);
    {
        const int inflate = activeInflate(this);
        CRegionClipSwitcher clipTo(context, region, RenderSystem(), inflate, inflate);
        DrawChildrenLayered(context, layers, clip);
    }
    // Outside the clip's block, so the border is not cut at the region's edge.
    if (layers & EDL_Foreground) {
        PObj::CPtr<TextRendering::IRenderedBorderMarkers> markers = PageStructureText()->GetBorderMarkers();
        drawAreaBorder(context, this, region, markers.Ptr());
    }
}

// Asks for the editing region even when the text is inactive, so the cursor already shows where a
// click would edit.
HCURSOR CEditorPageStructureText::GetCursor(PObj::CPoint point) const { return areaCursor(this, GetTextRegion(true), point); }

bool CEditorPageStructureText::GetRange(CEditorRange* range)
{
    const bool result = CEditorDefaultItem::GetRange(range);
    if (IsSavingPageStructure(this) && !IsActive())
        cutRangeToRegion(range, GetTextRegion(false));
    return result;
}

CEditorItem* CEditorPageStructureText::FindItemByPoint(const PObj::CPoint& point)
{
    if (IsSavingPageStructure(this))
        for (CEditorItem* child = First(); child; child = child->Next())
            if (auto* section = dynamic_cast<CEditorPageSection*>(child); section && section->IsPointInSection(point))
                return child;
    return CEditorItem::FindItemByPoint(point);
}

// --- section ------------------------------------------------------------------------------------

CEditorPageSection::CEditorPageSection(CRenderSystemX* system, TextRendering::IRenderedPageSection* section) : CEditorDefaultItem(system)
{
    SetRenderedItem(section);
    // From here the rendered section reports structure changes to this item. The destructor ends
    // this through RenderedNode, so the node must stay the same for the item's life.
    PObj::CheckCast<INotifySource<TextRendering::IRenderedPageSectionNotification>>(section)->Advise(this, 0);
}

CEditorPageSection::~CEditorPageSection()
{
    // Without this the source would go on calling a destroyed item.
    PObj::CheckCast<INotifySource<TextRendering::IRenderedPageSectionNotification>>(RenderedNode())->Unadvise(this);
}

TextRendering::IRenderedPageSection* CEditorPageSection::PageSection() const
{
    return PObj::CheckCast<TextRendering::IRenderedPageSection>(RenderedNode());
}

void CEditorPageSection::Create()
{
    CreateWith([&] { create(); });
}

// Expects an empty item. The main text, when there is one, becomes the first child, followed by
// the streams in their rendered order.
void CEditorPageSection::create()
{
    if (First() != nullptr)
        POBJ_INTERNAL_ERROR();
    // The area belonged to a child of the earlier tree, which a rebuild has removed.
    activeArea = PObj::CRect();
    TextRendering::IRenderedPageSection* section = PageSection();
    if (PObj::CPtr<TextRendering::IRenderedMainText> main = section->GetMainText())
        appendBuilt<CEditorMainText>(this, main.Ptr(), true);
    for (int i = 0; i < section->GetStreamsCount(); i++) {
        PObj::CPtr<TextRendering::IRenderedPageStream> stream = section->GetStream(i);
        // An incut is a page stream too, so the narrower type is tested first.
        if (auto* incut = dynamic_cast<TextRendering::IRenderedIncut*>(stream.Ptr()))
            appendBuilt<CEditorIncut>(this, incut);
        else
            appendBuilt<CEditorPageStream>(this, stream.Ptr());
    }
}

bool CEditorPageSection::HasMainText() const { return PageSection()->GetMainText() != nullptr; }

bool CEditorPageSection::IsPointInSection(const PObj::CPoint& point) const { return findItemByPoint(point, false) != nullptr; }

void CEditorPageSection::NotifyBeforePageSectionStructureChange(TextRendering::IRenderedPageSection*) {}

void CEditorPageSection::NotifyAfterPageSectionStructureChange(TextRendering::IRenderedPageSection*)
{
    // The old children go first, because create raises an error if any remain. Pointers to them
    // must not be kept across this call.
    Delete();
    Create();
}

// The active child may also be the main text or a plain stream; the result is then null.
CEditorItem* CEditorPageSection::findActiveIncut() const
{
    CEditorItem* active = ActiveArea::FirstActiveChild(this);
    return dynamic_cast<CEditorIncut*>(active) ? active : nullptr;
}

// Tries the active incut, then the smallest incut under the point, then the flow items by height.
// takeLast decides whether a point below the whole flow gets the last flow item or null.
CEditorItem* CEditorPageSection::findItemByPoint(const PObj::CPoint& point, bool takeLast) const
{
    // The active incut answers by its editing region and wins over smaller ones. The cast holds
    // because findActiveIncut returns an incut or null.
    if (auto* active = static_cast<CEditorIncut*>(findActiveIncut()))
        if (PObj::CPtr<Image::IRegion> region = active->GetIncutRegion(true); region && region->ContainsPoint(point))
            return active;
    // The smallest incut under the point, the earlier one of equal areas.
    CEditorItem* best = nullptr;
    int64_t bestArea = 0;
    CEditorItem* lastFlow = nullptr;
    CEditorItem* below = nullptr;
    for (CEditorItem* child = const_cast<CEditorPageSection*>(this)->First(); child; child = child->Next()) {
        if (auto* incut = dynamic_cast<CEditorIncut*>(child)) {
            PObj::CPtr<Image::IRegion> region = incut->GetIncutRegion(false);
            if (region && region->ContainsPoint(point) && (best == nullptr || region->GetArea() < bestArea)) {
                best = child;
                bestArea = region->GetArea();
            }
            // Incuts lie over the flow and take no part in the search by height.
            continue;
        }
        lastFlow = child;
        // Compares the height alone, so a point in a side margin still finds its item. With
        // bottoms at 100 and 300, y 150 takes the second item and y 350 none.
        if (below == nullptr && point.y < child->GetRenderedRect().bottom)
            below = child;
    }
    if (best)
        return best;
    if (below)
        return below;
    return takeLast ? lastFlow : nullptr;
}

CEditorItem* CEditorPageSection::FindItemByPoint(const PObj::CPoint& point)
{
    if (!IsSavingPageStructure(this))
        return CEditorItem::FindItemByPoint(point);
    return findItemByPoint(point, true);
}

HCURSOR CEditorPageSection::GetCursor(PObj::CPoint point) const
{
    // An active incut decides for the whole section: outside its editing region it gives the
    // default cursor.
    if (IsSavingPageStructure(this))
        if (const CEditorItem* active = findActiveIncut())
            return active->GetCursor(point);
    return CEditorDefaultItem::GetCursor(point);
}

bool CEditorPageSection::OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside)
{
    if (!down || outside)
        return CEditorDefaultItem::OnLButton(point, flags, down, outside);
    // The children get the press first. One that nobody handles clears the selection, except in
    // redaction mode, and is still reported as unhandled.
    if (CEditorDefaultItem::OnLButton(point, flags, down, outside))
        return true;
    if (!EditorSettings()->IsInRedactionMode())
        SelectionSystem()->Range().Reset();
    return false;
}

void CEditorPageSection::UpdateActiveArea()
{
    ActiveArea::Refresh(this, activeArea, findActiveIncut(), IsSavingPageStructure(this));
}

void CEditorPageSection::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    if (!IsSavingPageStructure(this)) {
        DrawChildrenLayered(context, layers, clip);
        return;
    }
    // Each layer is finished for the flow items before the next begins, so one item's background
    // cannot cover another's text. The shift relies on the layer constants being successive single
    // bits.
    for (unsigned layer = EDL_Background; layer <= EDL_Foreground; layer <<= 1) {
        if (!(layers & layer))
            continue;
        for (const CEditorItem* child = First(); child; child = child->Next())
            if (!dynamic_cast<const CEditorIncut*>(child))
                DrawChild(context, layer, clip, child);
    }
    // Incuts are painted complete in the foreground pass, on top of the finished flow. A caller
    // that runs the layers one by one thus gets them once.
    if (!(layers & EDL_Foreground))
        return;
    const CEditorItem* active = findActiveIncut();
    // Incuts receive all layers together, as their Draw demands when the page structure is kept.
    for (const CEditorItem* child = First(); child; child = child->Next())
        if (dynamic_cast<const CEditorIncut*>(child) && child != active)
            DrawChild(context, EDL_All, clip, child);
    PObj::CRect part;
    // The active incut comes last, above the others. activeArea is in visible coordinates, so the
    // clip is converted for the test.
    if (active && part.IntersectRect(ScaleSystem()->RenderToVisible(clip), activeArea))
        active->Draw(context, EDL_All, clip);
}

// --- main text ----------------------------------------------------------------------------------

CEditorMainText::CEditorMainText(CRenderSystemX* system, TextRendering::IRenderedMainText* text) : CEditorDefaultItem(system)
{
    SetRenderedItem(text);
}

TextRendering::IRenderedMainText* CEditorMainText::MainText() const { return PObj::CheckCast<TextRendering::IRenderedMainText>(RenderedNode()); }

void CEditorMainText::Create()
{
    CreateWith([&] {
        TextRendering::IRenderedMainText* main = MainText();
        // One child for each column in the same order; Draw and FindItemByPoint rely on equal
        // indexes.
        for (int i = 0; i < main->GetColumnsCount(); i++)
            appendBuilt<CEditorPageStream>(this, main->GetColumn(i).Ptr());
    });
}

PObj::CRect CEditorMainText::GetColumnRect(int index) const
{
    // A column's edges are its rendered rectangle's left and right. Only a neighbour that stands
    // beside the column narrows it: the flowing text lays a section's columns one under the other
    // at the whole width, where the edges of the neighbours would leave the column no width at all.
    TextRendering::IRenderedMainText* main = MainText();
    const int count = main->GetColumnsCount();
    auto left = [&](int i) { return static_cast<int>(main->GetColumn(i)->GetRect().left); };
    auto right = [&](int i) { return static_cast<int>(main->GetColumn(i)->GetRect().right); };
    PObj::CRect r = main->GetRect();
    // With columns 0 to 300 and 320 to 600 in a text 0 to 600, the first gets 0 to 320 and the
    // second 300 to 600: the gap belongs to both, and the outer edges come from the main text.
    if (!main->IsRightToLeft()) {
        if (index > 0 && right(index - 1) <= left(index))
            r.left = right(index - 1);
        if (index + 1 < count && left(index + 1) >= right(index))
            r.right = left(index + 1);
    } else {
        // Right to left, the previous column stands on the right, so the sides change places.
        if (index > 0 && left(index - 1) >= right(index))
            r.right = left(index - 1);
        if (index + 1 < count && right(index + 1) <= left(index))
            r.left = right(index + 1);
    }
    return r;
}

void CEditorMainText::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    TextRendering::IRenderedMainText* main = MainText();
    // Children and columns are matched by index, so with differing counts nothing is drawn.
    if (ChildrenCount() != main->GetColumnsCount()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    int i = 0;
    for (const CEditorItem* child = First(); child; child = child->Next(), i++) {
        const PObj::CRect column = GetColumnRect(i);
        if (column.IsRectEmpty())
            continue;
        // One unit of slack on each axis around the column.
        CRegionClipSwitcher clipTo(context, column, RenderSystem(), 1, 1);
        DrawChild(context, layers, clip, child);
    }
}

// Chooses the column by x alone; the height does not matter.
CEditorItem* CEditorMainText::FindItemByPoint(const PObj::CPoint& point)
{
    if (!IsSavingPageStructure(this))
        return CEditorItem::FindItemByPoint(point);
    TextRendering::IRenderedMainText* main = MainText();
    const int count = main->GetColumnsCount();
    if (ChildrenCount() != count) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    const bool rtl = main->IsRightToLeft();
    const int x = point.x;
    for (int i = 0; i < count; i++) {
        const PObj::CRect column = main->GetColumn(i)->GetRect();
        if (column.left <= x && x <= column.right)
            return Child(i);
        // Earlier columns have been ruled out, so the point lies in the gap before this one and
        // goes to the previous column: with 0 to 300 and 320 to 600, x 310 finds the first. Before
        // the first column, the max keeps the index at 0.
        if ((!rtl && x < column.left) || (rtl && x > column.right))
            return Child(std::max(0, i - 1));
        if (i == count - 1 && ((!rtl && x > column.right) || (rtl && x < column.left)))
            return Last();
    }
    // Reached when there are no columns.
    return nullptr;
}

// --- page stream and incut ------------------------------------------------------------------------

CEditorPageStream::CEditorPageStream(CRenderSystemX* system, TextRendering::IRenderedPageStream* stream) : CEditorDefaultItem(system)
{
    SetRenderedItem(stream);
    // Changes in the stream's structure now rebuild this item, until the destructor withdraws it.
    PObj::CheckCast<INotifySource<TextRendering::IRenderedPageStreamNotification>>(stream)->Advise(this, 0);
}

CEditorPageStream::~CEditorPageStream()
{
    PObj::CheckCast<INotifySource<TextRendering::IRenderedPageStreamNotification>>(RenderedNode())->Unadvise(this);
}

TextRendering::IRenderedPageStream* CEditorPageStream::PageStream() const
{
    return PObj::CheckCast<TextRendering::IRenderedPageStream>(RenderedNode());
}

void CEditorPageStream::Create()
{
    CreateWith([&] {
        TextRendering::IRenderedPageStream* stream = PageStream();
        for (int i = 0; i < stream->GetElementsCount(); i++) {
            PObj::CPtr<TextRendering::IRenderedPageElement> element = stream->GetElement(i);
            // The creator may return null for an element; it is skipped, so child indexes need not
            // match element indexes.
            if (CEditorItem* item = CEditorPageElementCreator::CreateEditorPageElement(RenderSystem(), element.Ptr()))
                AddLast(item);
        }
    });
}

void CEditorPageStream::NotifyBeforePageStreamStructureChange(TextRendering::IRenderedPageStream*) {}

void CEditorPageStream::NotifyAfterPageStreamStructureChange(TextRendering::IRenderedPageStream*)
{
    // Emptied before the rebuild, since Create appends and would otherwise double the elements.
    Delete();
    Create();
}

void CEditorPageStream::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    CPageElementsItemDrawer(this).Draw(context, layers, clip);
}

// The base constructor subscribes to the stream, so an incut also rebuilds itself on structure
// changes.
CEditorIncut::CEditorIncut(CRenderSystemX* system, TextRendering::IRenderedIncut* incut) : CEditorPageStream(system, incut) {}

TextRendering::IRenderedIncut* CEditorIncut::Incut() const { return PObj::CheckCast<TextRendering::IRenderedIncut>(RenderedNode()); }

// The editing region serves the active form, the plain region the inactive one. Either may be
// missing, which callers must check.
PObj::CPtr<Image::IRegion> CEditorIncut::GetIncutRegion(bool active) const
{
    return active ? Incut()->GetEditingRegion() : Incut()->GetRegion();
}

PObj::CRect CEditorIncut::GetChildrenPrintBoundRect() const
{
    PObj::CPtr<Image::IRegion> region = GetIncutRegion(false);
    return region ? region->GetBoundingRect() : PObj::CRect();
}

uint32_t CEditorIncut::GetBackgroundColor() const { return Incut()->GetBackgroundColor(); }

void CEditorIncut::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    if (!IsSavingPageStructure(this)) {
        // Flowing: the page elements layer by layer, without background, border or clip.
        CEditorPageStream::Draw(context, layers, clip);
        return;
    }
    // The incut paints its own background, text and border as one piece, so a single layer is not
    // a valid request here.
    if (layers != EDL_All)
        POBJ_INTERNAL_ERROR();
    const bool printing = RenderSystem()->IsPrinting();
    PObj::CPtr<Image::IRegion> region = GetIncutRegion(IsActive() && !printing);
    // Without a region there is no area to clip to, and nothing is painted.
    if (!region)
        return;
    DrawSupport::DrawActiveableItemBackground(context, this, region, GetBackgroundColor(), false);
    {
        const int inflate = activeInflate(this);
        // Keeps the text inside the incut's shape, widened for the border when active, and ends
        // before the border is drawn.
        CRegionClipSwitcher clipTo(context, region, RenderSystem(), inflate, inflate);
        CEditorPageStream::Draw(context, EDL_All, clip);
    }
    PObj::CPtr<TextRendering::IRenderedBorderMarkers> markers = Incut()->GetBorderMarkers();
    drawAreaBorder(context, this, region, markers.Ptr());
}

HCURSOR CEditorIncut::GetCursor(PObj::CPoint point) const { return areaCursor(this, GetIncutRegion(true), point); }

bool CEditorIncut::GetRange(CEditorRange* range)
{
    // The range is filled first and then cut, so the selection of an inactive incut does not show
    // outside its shape.
    const bool result = CEditorDefaultItem::GetRange(range);
    if (IsSavingPageStructure(this) && !IsActive())
        cutRangeToRegion(range, GetIncutRegion(false));
    return result;
}
