// The editor page's window: screen area, coordinates, invalidation, activity and the caret binding
// point that follows scrolling.
#include <algorithm>

#include "PObj/ShellPortCalls.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/RenderSystem.h"
#include "PelmUI/EditorViewSettings.h"
#include "Wemu/Cursors.h"
#include "Wemu/Events.h"
#include "Wemu/Window.h"
#include "CoreGraphics/CGContext.h"
#include "MessageFontScope.h"
#include "PelmUI/Editor/EditorItem.h"
#include "Toolset/Drawing/GDISupport.h"
#include "Wemu/Gdi.h"

namespace {
// Ties the editor page to its window: it converts between window and view coordinates, gathers
// what needs repainting, picks the cursor and paints. Create has to come first; Update then
// derives the screen offset and size from the client area, and the conversions combine these with
// the scroll position. Focus and satellite changes set the activity, which decides whether
// selection and caret are shown. OnPaint brings items and selection up to date before DrawPage
// draws them.
HCURSOR standardArrow()
{
    static HCURSOR arrow = LoadStandardCursor(IDC_ARROW);
    return arrow;
}

// The handle is loaded on the first call and reused.
HCURSOR standardHand()
{
    static HCURSOR hand = LoadStandardCursor(IDC_HAND);
    return hand;
}
}  // namespace

// Allowed once until Delete clears the window again, and only with a window.
void CViewportSystem::Create(CRenderSystemX* owner, WEMU::CWindow* value, int activeSatellites)
{
    if (window != nullptr || value == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    link.AttachRenderSystemLink(owner);
    owner->ScrollSystem()->Advise(this, 0);
    window = value;
    // Needs the window set just above, as Update does nothing without one.
    Update();
    updateActivity(activeSatellites, false);
}

// Does nothing when no render system is attached, so a second call is harmless.
void CViewportSystem::Delete()
{
    if (!link.HasRenderSystem())
        return;
    // Must come before the detach, because the scroll system is reached through the link.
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
    // The indent applies only when the view does not keep to the page layout; otherwise the page
    // area starts at the window's corner.
    if (!system->EditorSettings()->IsKeepingToPageLayout())
        indent = system->EditorStaticConfig()->GetUpLeftIndent();
    // The offset is held to the client area so that the size cannot go below zero: with a client
    // width of 10 and an indent of 15, the offset is 10 and the width 0.
    screenOffset = PObj::CPoint(std::min(client.Width(), static_cast<int>(indent.cx)), std::min(client.Height(), static_cast<int>(indent.cy)));
    screenSize = PObj::CSize(client.Width() - screenOffset.x, client.Height() - screenOffset.y);
}

void CViewportSystem::SetViewScreenRect(const PObj::CRect& rect)
{
    screenOffset = rect.TopLeft();
    screenSize = rect.Size();
}

// For printing only, where the area does not come from the window; at other times it is an error
// and changes nothing.
void CViewportSystem::SetScreenOffsetAndSize(const PObj::CPoint& offset, const PObj::CSize& size)
{
    if (!system->IsPrinting()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    screenOffset = offset;
    screenSize = size;
}

// The visible part in view coordinates: its corner is the scroll position, not the offset in the
// window.
PObj::CRect CViewportSystem::GetViewScreenRect() const
{
    return PObj::CRect(system->ScrollSystem()->ScreenPosition(), screenSize);
}

// Takes off the margin and adds the scroll position: with an offset of 20 and a scroll position of
// 300, window x 50 becomes view x 330.
PObj::CPoint CViewportSystem::WindowToView(const PObj::CPoint& point) const
{
    const PObj::CPoint at = system->ScrollSystem()->ScreenPosition();
    return PObj::CPoint(point.x - screenOffset.x + at.x, point.y - screenOffset.y + at.y);
}

PObj::CRect CViewportSystem::WindowToView(const PObj::CRect& rect) const
{
    return PObj::CRect(WindowToView(rect.TopLeft()), WindowToView(rect.BottomRight()));
}

// The inverse of WindowToView: with the same numbers, view x 330 goes back to 50.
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
    // The focus outweighs the satellites; without it, one active satellite is enough to keep the
    // view from being inactive.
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
    // A deactivation that names no satellite makes the view inactive whatever the count says.
    if (activated || satellite != nullptr)
        updateActivity(activeSatellites, false);
    else
        activity = EAM_Inactive;
    activateSelection(old);
}

void CViewportSystem::activateSelection(int oldMode)
{
    // The selection is repainted only on a change between inactive and one of the other two modes,
    // as that is when its highlight appears or goes.
    if (oldMode == activity || (oldMode != EAM_Inactive && activity != EAM_Inactive))
        return;
    // Forced, because the view may just have become inactive and UpdateSelection would otherwise
    // return at once.
    UpdateSelection(nullptr, GetViewScreenRect(), true);
}

// --- drawing support ------------------------------------------------------------------------------------

void CViewportSystem::invalidateWindowRect(const PObj::CRect& rect)
{
    if (rect.IsRectEmpty())
        return;
    // Grows into one rectangle round everything reported until TakeInvalidated collects it.
    if (invalidated.IsRectEmpty())
        invalidated = rect;
    else
        invalidated.UnionRect(invalidated, rect);
    if (window != nullptr)
        window->InvalidateRect(rect, false);
    if (OnInvalidate)
        OnInvalidate(rect);
}

// Takes view coordinates, moves them by the scroll position, cuts them to the screen area and adds
// the margin. With a scroll position of 300 and an offset of 20, the rows 310 to 330 become 10 to
// 30 and then 30 to 50 in the window.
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
    // Nothing of the rectangle is on screen, so no repaint is asked for.
    if (!cut.IntersectRect(screen, PObj::CRect(PObj::CPoint(0, 0), screenSize)))
        return;
    cut.OffsetRect(screenOffset.x, screenOffset.y);
    invalidateWindowRect(cut);
}

void CViewportSystem::Invalidate()
{
    // The whole client area, margins included; without a window, only the screen area.
    invalidateWindowRect(window != nullptr ? window->GetClientRect() : GetWindowScreenRect());
}

void CViewportSystem::UpdateSelection(const Image::IRegion* previous, const PObj::CRect& view, bool force)
{
    if (IsInactive() && !force)
        return;
    PObj::CPtr<Image::IRegion> area = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    area->CopyFrom(system->SelectionSystem()->Range().GetRangeRegion());
    // The previous region is added so that a highlight no longer selected is painted over.
    if (previous != nullptr)
        area->AddRegion(previous);
    // Scaled before the cut, since view is in visible units.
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
    // Bar 0 is the horizontal one, any other value the vertical. The values are kept even without
    // a window.
    scrollData[bar == 0 ? 0 : 1] = CScrollData{range, page, position};
    // The window's scroll bars show them (where its pane has scroll bars).
    if (window != nullptr)
        window->SetScrollBar(bar == 0 ? WEMU::ScrollHorizontal : WEMU::ScrollVertical, range, page, position);
}

// Hands over the gathered rectangle and starts again with an empty one.
PObj::CRect CViewportSystem::TakeInvalidated()
{
    PObj::CRect result = invalidated;
    invalidated = PObj::CRect();
    return result;
}

HCURSOR CViewportSystem::GetDefaultCursor() const
{
    // Works without a render system too; the arrow is used then.
    IEditorViewSettings* settings = system ? system->EditorSettings() : nullptr;
    if (settings && settings->IsInRedactionMode())
        return PelmUIGDIStorage().Cursor(CPelmUIGDIStorage::C_Redaction);
    return standardArrow();
}

// The high bit of the key state means that the key is down. The right Windows key counts as
// Control.
bool CViewportSystem::IsControlDown() { return (GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_RWIN) & 0x8000); }

// On the page, a link to follow comes first, then the selection, then the item under the point.
// Outside it, only the left margin has a cursor of its own.
HCURSOR CViewportSystem::ChooseCursor(const PObj::CPoint& point)
{
    const HCURSOR arrow = standardArrow();
    IEditorViewSettings* settings = system->EditorSettings();
    if (IsWindowInScreen(point)) {
        const PObj::CPoint view = WindowToView(point);
        system->UpdateControllers(false);
        // Ctrl + click follows the tip's link.
        if (IsControlDown() && system->ToolTipManager()->CanGoToTipLink())
            return standardHand();
        CEditorItem* root = system->Tree();
        if (root == nullptr)
            return arrow;
        if (system->SelectionSystem()->IsPointInsideSelection(view))
            return GetDefaultCursor();
        // Items work in render units, so the view point is scaled back first.
        return root->GetCursor(system->ScaleSystem()->VisibleToRender(view));
    }
    // The margin's line selection cursor is not offered in redaction mode.
    if (point.x < screenOffset.x && !settings->IsInRedactionMode())
        return PelmUIGDIStorage().Cursor(CPelmUIGDIStorage::C_SelectLine);
    return arrow;
}

PObj::CPoint CViewportSystem::GetWindowCursorPosition() const
{
    if (window == nullptr) {
        POBJ_INTERNAL_ERROR();
        return PObj::CPoint();
    }
    PObj::CPoint point = GetCursorPos();
    window->ScreenToClient(point);
    return point;
}

void CViewportSystem::OnSetCursor()
{
    // A null cursor leaves the current one in place.
    if (HCURSOR cursor = ChooseCursor(GetWindowCursorPosition()))
        SetCursor(cursor);
}

void CViewportSystem::UpdateCursor()
{
    // While a window has captured the mouse, the cursor is left alone.
    if (window == nullptr || ::GetCapture() != nullptr)
        return;
    if (window->GetClientRect().PtInRect(GetWindowCursorPosition()))
        OnSetCursor();
}

void CViewportSystem::NotifyVisibleScroll(const PObj::CPoint& shift)
{
    // The window's picture moved: it is painted again (this platform moves no pixels itself).
    if (window != nullptr && !system->IsPrinting() && (shift.x != 0 || shift.y != 0))
        Invalidate();
    if (system->IsPrinting() || !system->ScrollSystem()->EnableScrollBinding())
        return;
    CEditorRange& range = system->SelectionSystem()->Range();
    const uint32_t mask = range.GetCaretBindingMask();
    const PObj::CPoint point = range.GetCaretBindingPoint();
    // The mask is set to 3 only while the point is shifted and is then put back, so the range
    // keeps the binding it had.
    range.SetCaretBindingMask(3);
    range.SetCaretBindingPoint(PObj::CPoint(point.x + shift.x, point.y + shift.y));
    range.SetCaretBindingMask(mask);
}

// --- paint ----------------------------------------------------------------------------------------------

namespace {

// Red is in the lowest byte, as in a COLORREF: 0x0000FF gives full red.
void setFill(CGContext* context, uint32_t color, double alpha = 1)
{
    CGContextSetRGBFillColor(context, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0, alpha);
}

void fill(CGContext* context, const PObj::CRect& rect, uint32_t color, double alpha = 1)
{
    if (rect.IsRectEmpty())
        return;
    setFill(context, color, alpha);
    CGContextFillRect(context, CGRectMake(rect.left, rect.top, rect.Width(), rect.Height()));
}

}  // namespace

void CViewportSystem::PrepareViewportDC(CGContext* context, const PObj::CRect* printed) const
{
    SetMapMode(context, 1);
    if (printed == nullptr)
        return;
    // The clip is set before the shift, as the printed rectangle is in the context's own
    // coordinates.
    CGContextClipToRect(context, CGRectMake(printed->left, printed->top, printed->Width(), printed->Height()));
    const PObj::CPoint position = system->ScrollSystem()->ScreenPosition();
    // Brings the scroll position to the rectangle's corner: with left at 100 and a position of 300
    // the shift is -200, so view x 300 lands at 100.
    CGContextTranslateCTM(context, printed->left - position.x, printed->top - position.y);
}

void CViewportSystem::OnPaint(CGContext* context)
{
    // Holds the painting flag for the whole method; the destructor clears it even if an exception
    // leaves early.
    struct CPaintingScope {
        explicit CPaintingScope(bool& flag) : flag(flag) { flag = true; }
        ~CPaintingScope() { flag = false; }
        bool& flag;
    } scope(painting);
    // The items come first, so that the range is rebuilt from their new layout and not from the
    // old one.
    system->RenderItemsNeedToRender();
    system->SelectionSystem()->Range().Invalidate();
    system->SelectionSystem()->updateRange();
    DrawPage(context);
}

// The page starts at the origin in render units; it is scaled first and then moved by scroll
// position and margin.
PObj::CRect CViewportSystem::GetWindowPageRect() const
{
    const PObj::CRect page = system->ScaleSystem()->RenderToVisible(PObj::CRect(PObj::CPoint(0, 0), system->GetPageSize()));
    return ViewToWindow(page);
}

void CViewportSystem::DrawPage(CGContext* context) const
{
    IEditorViewSettings* settings = system->EditorSettings();
    const uint32_t background = settings->GetBackgroundColor();
    const PObj::CRect client = window != nullptr ? window->GetClientRect() : GetWindowScreenRect();
    const PObj::CRect screen = GetWindowScreenRect();
    const bool message = system->IsFullScreenMessage();
    // The margin fields and, without a page border, everything round the page: the background.
    fill(context, client, background);
    CGContextSaveGState(context);
    // The clip is in window coordinates and has to come before the shift; everything drawn after
    // the shift uses view coordinates.
    CGContextClipToRect(context, CGRectMake(screen.left, screen.top, screen.Width(), screen.Height()));
    const PObj::CPoint at = system->ScrollSystem()->ScreenPosition();
    CGContextTranslateCTM(context, screenOffset.x - at.x, screenOffset.y - at.y);
    const PObj::CRect view = GetViewScreenRect();
    // The items clip in render units.
    const PObj::CRect clip = system->ScaleSystem()->VisibleToRender(view);
    if (message) {
        fill(context, view, background);
        if (system->Tree() != nullptr) {
            system->Tree()->Draw(context, EDL_All, clip);  // the item that shows why
        } else {
            CMessageFontScope font(context, system, settings->GetDefaultTextFontSize());
            GDISupport::DrawGrayedText(context, settings->GetEditorMessage(), view, 0x1 | 0x4);
        }
    } else if (CEditorItem* root = system->Tree()) {
        root->Draw(context, EDL_All, clip);
        // The selection in the highlight colour, partly transparent; an inactive view shows none
        // (as the selection display leaves it while inactive, so that a partial paint matches).
        CEditorRange& range = system->SelectionSystem()->Range();
        if (!IsInactive() && !range.IsEmpty() && range.GetRangeRegion() != nullptr) {
            PObj::CPtr<Image::IRegion> area = PObj::CreateObject<Image::IRegion>(L"Image.Region");
            area->CopyFrom(range.GetRangeRegion());
            system->ScaleSystem()->RenderToVisible(area.Ptr());
            PObj::CArray<PObj::CRect> rects;
            area->GetRects(rects);
            for (int i = 0; i < rects.Size(); i++)
                fill(context, rects[i], GetSysColor(13), 0.35);
        }
        // The caret: a bar, black while focused, grey while a satellite window has the focus.
        if (!IsInactive() && range.IsSet() && range.IsEmpty()) {
            PObj::CRect caret = system->ScaleSystem()->RenderToVisible(range.GetCaretRect());
            // A caret scaled down to no width would not be drawn, so it gets at least one pixel.
            if (caret.Width() < 1)
                caret.right = caret.left + 1;
            fill(context, caret, IsUnfocused() ? 0x808080 : 0x000000);
        }
    }
    // Removes clip and shift, since drawPageSurround works in window coordinates.
    CGContextRestoreGState(context);
    if (!message && settings->HasPageBorder())
        drawPageSurround(context, screen);
}

// Round the page, over whatever the items drew there: the surround, a frame of one pixel and the
// shadow one pixel right and down of it.
void CViewportSystem::drawPageSurround(CGContext* context, const PObj::CRect& screen) const
{
    int32_t surround = 0, frame = 0, shadow = 0, spare = 0;
    // The colours come as system colour indexes and go through GetSysColor before use.
    system->EditorSettings()->GetFrameColors(surround, frame, shadow, spare);
    const PObj::CRect page = GetWindowPageRect();
    PObj::CRect border = page;
    // For a page from 10 to 110, the frame takes the border from 9 to 111, and the shadow extends
    // the outer right edge to 112.
    border.InflateRect(1, 1);
    PObj::CRect outer = border;
    outer.right++;
    outer.bottom++;
    CGContextSaveGState(context);
    CGContextClipToRect(context, CGRectMake(screen.left, screen.top, screen.Width(), screen.Height()));
    const uint32_t around = GetSysColor(surround);
    // Four bands round the outer rectangle: top and bottom over the full width, left and right
    // only between them. Where the page reaches past the screen, a band has no positive height or
    // width and fill skips it.
    fill(context, PObj::CRect(screen.left, screen.top, screen.right, outer.top), around);
    fill(context, PObj::CRect(screen.left, outer.bottom, screen.right, screen.bottom), around);
    fill(context, PObj::CRect(screen.left, outer.top, outer.left, outer.bottom), around);
    fill(context, PObj::CRect(outer.right, outer.top, screen.right, outer.bottom), around);
    // The two corners the shadow leaves free.
    fill(context, PObj::CRect(border.right, border.top, outer.right, border.top + 1), around);
    fill(context, PObj::CRect(border.left, border.bottom, border.left + 1, outer.bottom), around);
    const uint32_t shade = GetSysColor(shadow);
    // The shadow starts one pixel below the frame's top and one pixel right of its left edge,
    // which makes it look shifted. With a page edge at 110 it fills the column from 111 to 112.
    fill(context, PObj::CRect(border.right, border.top + 1, outer.right, outer.bottom), shade);
    fill(context, PObj::CRect(border.left + 1, border.bottom, outer.right, outer.bottom), shade);
    const uint32_t line = GetSysColor(frame);
    // The top and bottom lines include the corners and the side lines run only along the page's
    // height, so no frame pixel is filled twice.
    fill(context, PObj::CRect(border.left, border.top, border.right, page.top), line);
    fill(context, PObj::CRect(border.left, page.bottom, border.right, border.bottom), line);
    fill(context, PObj::CRect(border.left, page.top, page.left, page.bottom), line);
    fill(context, PObj::CRect(page.right, page.top, border.right, page.bottom), line);
    CGContextRestoreGState(context);
}
