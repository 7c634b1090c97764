// The editor page's window: screen area, coordinates, invalidation, activity and the caret binding
// point that follows scrolling.
#include <algorithm>

#include "PObj/ShellPortCalls.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/RenderSystem.h"
#include "PelmUI/EditorViewSettings.h"
#include "Wemu/Cursors.h"
#include "Wemu/Window.h"

void CViewportSystem::Create(CRenderSystemX* owner, WEMU::CWindow* value, int activeSatellites)
{
    if (window != nullptr || value == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    link.AttachRenderSystemLink(owner);
    owner->ScrollSystem()->Advise(this, 0);
    window = value;
    Update();
    updateActivity(activeSatellites, false);
}

void CViewportSystem::Delete()
{
    if (!link.HasRenderSystem())
        return;
    link.ScrollSystem()->Unadvise(this);
    window = nullptr;
    link.DetachRenderSystemLink();
}

void CViewportSystem::Update()
{
    if (window == nullptr)
        return;
    const PObj::CRect client = window->GetClientRect();
    PObj::CSize indent(0, 0);
    if (!system->EditorSettings()->IsKeepingToPageLayout())
        indent = system->EditorStaticConfig()->GetUpLeftIndent();
    screenOffset = PObj::CPoint(std::min(client.Width(), static_cast<int>(indent.cx)), std::min(client.Height(), static_cast<int>(indent.cy)));
    screenSize = PObj::CSize(client.Width() - screenOffset.x, client.Height() - screenOffset.y);
}

void CViewportSystem::SetViewScreenRect(const PObj::CRect& rect)
{
    screenOffset = rect.TopLeft();
    screenSize = rect.Size();
}

void CViewportSystem::SetScreenOffsetAndSize(const PObj::CPoint& offset, const PObj::CSize& size)
{
    if (!system->IsPrinting()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    screenOffset = offset;
    screenSize = size;
}

PObj::CRect CViewportSystem::GetViewScreenRect() const
{
    return PObj::CRect(system->ScrollSystem()->ScreenPosition(), screenSize);
}

PObj::CPoint CViewportSystem::WindowToView(const PObj::CPoint& point) const
{
    const PObj::CPoint at = system->ScrollSystem()->ScreenPosition();
    return PObj::CPoint(point.x - screenOffset.x + at.x, point.y - screenOffset.y + at.y);
}

PObj::CRect CViewportSystem::WindowToView(const PObj::CRect& rect) const
{
    return PObj::CRect(WindowToView(rect.TopLeft()), WindowToView(rect.BottomRight()));
}

PObj::CPoint CViewportSystem::ViewToWindow(const PObj::CPoint& point) const
{
    const PObj::CPoint at = system->ScrollSystem()->ScreenPosition();
    return PObj::CPoint(point.x - at.x + screenOffset.x, point.y - at.y + screenOffset.y);
}

PObj::CRect CViewportSystem::ViewToWindow(const PObj::CRect& rect) const
{
    return PObj::CRect(ViewToWindow(rect.TopLeft()), ViewToWindow(rect.BottomRight()));
}

// --- activity -----------------------------------------------------------------------------------------

void CViewportSystem::updateActivity(int activeSatellites, bool focused)
{
    activity = focused ? EAM_Active : activeSatellites > 0 ? EAM_Unfocused : EAM_Inactive;
}

void CViewportSystem::OnSetFocus(int activeSatellites)
{
    const int old = activity;
    updateActivity(activeSatellites, true);
    activateSelection(old);
}

void CViewportSystem::OnKillFocus(int activeSatellites)
{
    const int old = activity;
    activity = activeSatellites > 0 ? EAM_Unfocused : EAM_Inactive;
    activateSelection(old);
}

void CViewportSystem::OnSatelliteActivated(bool activated, const WEMU::CWindow* satellite, int activeSatellites)
{
    const int old = activity;
    if (activated || satellite != nullptr)
        updateActivity(activeSatellites, false);
    else
        activity = EAM_Inactive;
    activateSelection(old);
}

void CViewportSystem::activateSelection(int oldMode)
{
    if (oldMode == activity || (oldMode != EAM_Inactive && activity != EAM_Inactive))
        return;
    UpdateSelection(nullptr, GetViewScreenRect(), true);
}

// --- drawing support ------------------------------------------------------------------------------------

void CViewportSystem::invalidateWindowRect(const PObj::CRect& rect)
{
    if (rect.IsRectEmpty())
        return;
    if (invalidated.IsRectEmpty())
        invalidated = rect;
    else
        invalidated.UnionRect(invalidated, rect);
    if (window != nullptr)
        window->InvalidateRect(rect, false);
    if (OnInvalidate)
        OnInvalidate(rect);
}

void CViewportSystem::InvalidateRect(const PObj::CRect& view)
{
    if (view.right < view.left || view.bottom < view.top) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const PObj::CPoint at = system->ScrollSystem()->ScreenPosition();
    PObj::CRect screen = view;
    screen.OffsetRect(-at.x, -at.y);
    PObj::CRect cut;
    if (!cut.IntersectRect(screen, PObj::CRect(PObj::CPoint(0, 0), screenSize)))
        return;
    cut.OffsetRect(screenOffset.x, screenOffset.y);
    invalidateWindowRect(cut);
}

void CViewportSystem::Invalidate()
{
    invalidateWindowRect(window != nullptr ? window->GetClientRect() : GetWindowScreenRect());
}

void CViewportSystem::UpdateSelection(const Image::IRegion* previous, const PObj::CRect& view, bool force)
{
    if (IsInactive() && !force)
        return;
    PObj::CPtr<Image::IRegion> area = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    area->CopyFrom(system->SelectionSystem()->Range().GetRangeRegion());
    if (previous != nullptr)
        area->AddRegion(previous);
    system->ScaleSystem()->RenderToVisible(area.Ptr());
    area->IntersectRect(view);
    // The highlight is drawn by the paint: what changed is repainted.
    PObj::CArray<PObj::CRect> rects;
    area->GetRects(rects);
    for (int i = 0; i < rects.Size(); i++)
        InvalidateRect(rects[i]);
}

void CViewportSystem::SetScrollData(int bar, int range, int page, int position)
{
    scrollData[bar == 0 ? 0 : 1] = CScrollData{range, page, position};
}

PObj::CRect CViewportSystem::TakeInvalidated()
{
    PObj::CRect result = invalidated;
    invalidated = PObj::CRect();
    return result;
}

HCURSOR CViewportSystem::GetDefaultCursor() const
{
    IEditorViewSettings* settings = system ? system->EditorSettings() : nullptr;
    if (settings && settings->IsInRedactionMode())
        return PelmUIGDIStorage().Cursor(CPelmUIGDIStorage::C_Redaction);
    static HCURSOR arrow = LoadStandardCursor(IDC_ARROW);
    return arrow;
}

void CViewportSystem::NotifyVisibleScroll(const PObj::CPoint& shift)
{
    if (system->IsPrinting() || !system->ScrollSystem()->EnableScrollBinding())
        return;
    CEditorRange& range = system->SelectionSystem()->Range();
    const uint32_t mask = range.GetCaretBindingMask();
    const PObj::CPoint point = range.GetCaretBindingPoint();
    range.SetCaretBindingMask(3);
    range.SetCaretBindingPoint(PObj::CPoint(point.x + shift.x, point.y + shift.y));
    range.SetCaretBindingMask(mask);
}
