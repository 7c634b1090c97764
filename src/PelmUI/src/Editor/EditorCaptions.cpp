// Captioned page elements and their captions.
#include "PelmUI/Editor/EditorCaptions.h"

#include "PelmUI/Editor/EditorClip.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/EditorPicture.h"
#include "PelmUI/EditorViewSettings.h"

namespace {

bool placedBefore(int placement)
{
    return placement == TextRendering::IRenderedCaption::CP_Above || placement == TextRendering::IRenderedCaption::CP_Before;
}

}  // namespace

// --- the captioned item ---------------------------------------------------------------------------

CEditorCaptionedItem::CEditorCaptionedItem(CRenderSystemX* system, TextRendering::IRenderedCaptionedPageElement* element)
    : CEditorWholeSelectableOrDefaultItem(system), element(element)
{
    SetRenderedItem(element);
}

void CEditorCaptionedItem::Create()
{
    CreateWith([&] {
        if (First() != nullptr)
            POBJ_INTERNAL_ERROR();  // built twice
        createChildren();
    });
}

void CEditorCaptionedItem::createChildren()
{
    mainIndex = -1;
    if (!isHiddenCaptionedPicture()) {
        for (int i = 0; i < element->GetCaptionsCount(); i++) {
            PObj::CPtr<TextRendering::IRenderedCaption> caption = element->GetCaption(i);
            if (!caption)
                continue;
            if (!placedBefore(caption->GetPlacement()) && mainIndex < 0)
                createMainElement();
            createCaption(caption);
        }
    }
    if (mainIndex < 0)
        createMainElement();
    if (mainIndex < 0)
        POBJ_INTERNAL_ERROR();  // no main element
}

void CEditorCaptionedItem::createMainElement()
{
    const int index = ChildrenCount();
    PObj::CPtr<TextRendering::IRenderedPageElement> main = element->GetRenderedPageElement();
    InsertChild(CEditorPageElementCreator::CreateEditorPageElement(RenderSystem(), main.Ptr()));
    mainIndex = index;
}

void CEditorCaptionedItem::createCaption(TextRendering::IRenderedCaption* caption)
{
    PObjExt::CPtrOwner<CEditorCaption> item(new CEditorCaption(RenderSystem(), caption));
    item->Create();
    InsertChild(item.Detach());
}

CEditorItem* CEditorCaptionedItem::GetMainElementChild() { return mainIndex < 0 ? nullptr : Child(mainIndex); }

const CEditorItem* CEditorCaptionedItem::GetMainElementChild() const { return mainIndex < 0 ? nullptr : Child(mainIndex); }

CEditorItem* CEditorCaptionedItem::GetCaptionElementChild(int index)
{
    if (isHiddenCaptionedPicture())
        return nullptr;
    return Child(index < mainIndex ? index : index + 1);
}

bool CEditorCaptionedItem::isCaptionedPicture() const
{
    PObj::CPtr<TextRendering::IRenderedPageElement> main = element->GetRenderedPageElement();
    return dynamic_cast<TextRendering::IRenderedPicture*>(main.Ptr()) != nullptr;
}

bool CEditorCaptionedItem::isHiddenCaptionedPicture() const
{
    return !(EditorSettings()->GetFlags() & EVF_KeepPictures) && isCaptionedPicture() && element->GetCaptionsCount() > 0;
}

bool CEditorCaptionedItem::GetCaret(CEditorRange* range)
{
    const bool placed = CEditorWholeSelectableOrDefaultItem::GetCaret(range);
    if (placed && isHiddenCaptionedPicture()) {
        if (auto* picture = dynamic_cast<CEditorPicture*>(GetMainElementChild()))
            RenderSystem()->SetCurrentBlock(picture->GetPictureBlockId());
        else
            POBJ_INTERNAL_ERROR();  // a hidden captioned picture holds its picture
    }
    return placed;
}

void CEditorCaptionedItem::HandleEditorSettingsChanged(unsigned changedFlags)
{
    if ((changedFlags & EVF_KeepPictures) && isCaptionedPicture()) {
        Delete();
        Create();
        return;
    }
    CEditorWholeSelectableOrDefaultItem::HandleEditorSettingsChanged(changedFlags);
}

CEditorItem* CEditorCaptionedItem::FindItemByPoint(const PObj::CPoint& point)
{
    if (!IsSavingPageStructure(this))
        return CEditorWholeSelectableOrDefaultItem::FindItemByPoint(point);
    CEditorItem* main = GetMainElementChild();
    for (CEditorItem* child = First(); child; child = child->Next())
        if (child != main && child->GetRenderedRect().PtInRect(point))
            return child;
    return main;
}

void CEditorCaptionedItem::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();  // the renderer dropped the element
    if (!(EditorSettings()->GetFlags() & EVF_KeepPictures) && isHiddenCaptionedPicture()) {
        if (RenderSystem()->IsPrinting() || !(layers & EDL_Background))
            return;
        CHiddenEditorItemDrawer(RenderSystem()).DrawPicture(context, GetRenderedRect());
        return;
    }
    if (!(layers & EDL_Foreground))
        return;
    const CEditorItem* main = GetMainElementChild();
    const auto inside = [&](const CEditorItem* child) {
        auto* caption = dynamic_cast<const CEditorCaption*>(child);
        return caption && caption->Caption()->GetPlacement() == TextRendering::IRenderedCaption::CP_Inside;
    };
    for (const CEditorItem* child = First(); child; child = child->Next())
        if (child != main && !inside(child))
            DrawChild(context, EDL_All, clip, child);
    if (main)
        DrawChild(context, EDL_All, clip, main);
    for (const CEditorItem* child = First(); child; child = child->Next())
        if (child != main && inside(child))
            DrawChild(context, EDL_All, clip, child);
}

// --- a caption ------------------------------------------------------------------------------------

CEditorCaption::CEditorCaption(CRenderSystemX* system, TextRendering::IRenderedCaption* caption)
    : CEditorDefaultItem(system), caption(caption)
{
    SetRenderedItem(caption);
    PObj::CheckCast<INotifySource<TextRendering::IRenderedCaptionNotification>>(caption)->Advise(this, 0);
}

CEditorCaption::~CEditorCaption()
{
    PObj::CheckCast<INotifySource<TextRendering::IRenderedCaptionNotification>>(caption)->Unadvise(this);
}

void CEditorCaption::Create()
{
    CreateWith([&] {
        if (PObj::CPtr<TextRendering::IRenderedPageElement> content = caption->GetPageElement())
            InsertChild(CEditorPageElementCreator::CreateEditorPageElement(RenderSystem(), content.Ptr()));
    });
}

void CEditorCaption::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    CPageElementsItemDrawer(this).Draw(context, layers, clip);
}

void CEditorCaption::NotifyAfterCaptionStructureChanged(TextRendering::IRenderedCaption*)
{
    Delete();
    Create();
}
