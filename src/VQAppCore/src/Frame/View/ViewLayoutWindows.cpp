/*
 * Hosts an image view in a layout window and drives its zoom. Create makes the window, lets the
 * command target set up its view and hands the view's window to InitView, which advises for
 * notifications. Image and visible-area notifications refresh the large-step, small-step and combo
 * lists from the view's minimum and fit scales. Zoom steps take the neighboring value from a list,
 * while scale commands map an id through scaleIds to an IScale. The window classes at the end vary
 * the style, toolbar, zoom ids and relative scales.
 */
#include "VQAppCore/ViewLayoutWindows.h"

#include <algorithm>

#include "CommandBoundary.h"
#include "PObj/ShellPortCalls.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/ModifyImageView.h"
#include "VQAppCore/ImageViewCmdTargets.h"
#include "VQAppCore/OverViewCmdTargets.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/ViewObjects.h"

namespace {

// Style bit: the scroll bars are hidden.
const uint32_t HiddenScrollBars = 1;

// Only ST_Normal entries carry a zoom value; the other types have 0. Two ids can mean the same
// scale, as 40413 and 40455 do for 200.
struct CScaleId {
    unsigned id;
    TScaleType type;
    int value;
};

const CScaleId scaleIds[] = {
    {40413, ST_Normal, 200}, {40455, ST_Normal, 200}, {40414, ST_Normal, 100}, {40456, ST_Normal, 100},
    {40415, ST_Normal, 50},  {40457, ST_Normal, 50},  {40458, ST_Normal, 25},  {40465, ST_Normal, 300},
    {40466, ST_Normal, 400}, {40467, ST_Normal, 600}, {40468, ST_Normal, 800}, {40417, ST_Width, 0},
    {40459, ST_Width, 0},    {40460, ST_Height, 0},   {40461, ST_Whole, 0},    {40472, ST_PixelToPixel, 0},
};

const CScaleId* findScaleId(unsigned id)
{
    for (const CScaleId& entry : scaleIds)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// The nearest multiple of ten, halves upward.
int nearestTen(int value)
{
    // 24 gives 20 and 25 gives 30. Values from 0 to 4 give 0, so a caller that needs a step must
    // guard against zero.
    return (value + 5) / 10 * 10;
}

// Lets a window list its scale types in braces. The temporary object dies at the end of the call
// it is passed to, which is enough because SetRelativeScales copies the list.
struct CScaleList {
    CScaleList(std::initializer_list<TScaleType> types)
    {
        for (TScaleType type : types)
            list.Add(type);
    }
    PObj::CArray<TScaleType> list;
};

}  // namespace

// Raises an internal error for an id outside scaleIds, so OnCommand asks findScaleId first. Id
// 40458 gives ST_Normal with 25.
PObj::CPtr<IScale> idToScale(unsigned id)
{
    const CScaleId* entry = findScaleId(id);
    if (!entry)
        POBJ_INTERNAL_ERROR();
    return CreateScale(entry->type, entry->value);
}

// --- the base ---

CViewLayoutWindowBase::CViewLayoutWindowBase(uint32_t style, const PObj::CUnicodeString& toolbarName, unsigned zoomInId,
                                             unsigned zoomOutId)
    : style(style), toolbarName(toolbarName), scales(PObj::CreateObject<IScaleArray>(L"PulmUI.ScaleArray")),
      zoomInId(zoomInId), zoomOutId(zoomOutId)
{
}

CViewLayoutWindowBase::~CViewLayoutWindowBase()
{
    // Without InitView nothing was advised, and GetImageView() would raise an error inside the
    // destructor.
    if (viewWindow)
        PObj::CheckCast<INotifySource<IImageViewNotification>>(GetImageView())->Unadvise(this);
}

void CViewLayoutWindowBase::InitView(WEMU::CWindow* view)
{
    if (viewWindow || !view)
        POBJ_INTERNAL_ERROR();
    // Must be set before the next line, because GetImageView() gets the view from viewWindow.
    viewWindow = view;
    PObj::CheckCast<INotifySource<IImageViewNotification>>(GetImageView())->Advise(this, 0);
    OnInitView(view);
}

IImageView* CViewLayoutWindowBase::GetImageView() const
{
    if (!viewWindow)
        POBJ_INTERNAL_ERROR();
    // The window object has to implement the view interfaces too; the dynamic cast crosses from
    // its window side to IObject.
    return PObj::CheckCast<IImageView>(dynamic_cast<PObj::IObject*>(viewWindow));
}

IBoxImageView* CViewLayoutWindowBase::GetBoxImageView() const
{
    return PObj::CheckCast<IBoxImageView>(GetImageView());
}

IOverViewBase* CViewLayoutWindowBase::GetOverViewBase() const
{
    return PObj::CheckCast<IOverViewBase>(GetImageView());
}

void CViewLayoutWindowBase::SetRelativeScales(const PObj::CArray<TScaleType>& list)
{
    relativeScales.DeleteAll();
    relativeScales.Add(list);
    // Without a view or an image there is nothing to calculate from; NotifyImageChanged fills the
    // lists once an image is there.
    if (viewWindow && GetImageView()->HasImage())
        updateScaleArray();
}

void CViewLayoutWindowBase::SetVerticalAdditionalScrollVector(int dy, bool flag)
{
    GetImageView()->SetAdditionalScrollVector(PObj::CSize(0, dy), flag);
}

void CViewLayoutWindowBase::zoomStep(unsigned list, bool in)
{
    IImageView* view = GetImageView();
    const int current = view->GetScaleValue();
    const int next = in ? scales->GetNext(list, current) : scales->GetPrev(list, current);
    // -1 means that the list has no further value in this direction, and the scale stays as it is.
    // A step sets ST_Normal, so it ends a fit mode.
    if (next != -1)
        view->SetScale(CreateScale(ST_Normal, next));
}

bool CViewLayoutWindowBase::IsZoomInEnable() const
{
    IImageView* view = GetImageView();
    return view->HasImage() && scales->GetNext(LargeStepList, view->GetScaleValue()) != -1;
}

bool CViewLayoutWindowBase::IsZoomOutEnable() const
{
    IImageView* view = GetImageView();
    if (!view->HasImage())
        return false;
    const int current = view->GetScaleValue();
    return view->GetMinScale() < current && scales->GetPrev(LargeStepList, current) != -1;
}

void CViewLayoutWindowBase::OnScale(unsigned id)
{
    // The zoom is done; the scale display follows the view by itself.
    if (id == zoomInId)
        ZoomIn();
    else if (id == zoomOutId)
        ZoomOut();
    else
        POBJ_INTERNAL_ERROR();
}

void CViewLayoutWindowBase::OnUpdateScaleZoom(CCmdUI* ui)
{
    if (ui->GetId() == zoomInId)
        ui->Enable(IsZoomInEnable());
    else if (ui->GetId() == zoomOutId)
        ui->Enable(IsZoomOutEnable());
    else
        POBJ_INTERNAL_ERROR();
}

// With ST_Width in force and a zoom value of 87, choosing 40417 again sets ST_Normal with 87, so
// the zoom no longer follows the width.
bool CViewLayoutWindowBase::OnScaleCommand(unsigned id)
{
    PObj::CPtr<IScale> scale = idToScale(id);
    IImageView* view = GetImageView();
    // Choosing the fit mode in force again freezes it at its zoom value.
    if (view->GetScale() && view->GetScale()->IsEqual(scale))
        scale = CreateScale(ST_Normal, view->GetScaleValue());
    view->SetScale(scale);
    return true;
}

void CViewLayoutWindowBase::OnUpdateScaleValue(CCmdUI* ui)
{
    PObj::CPtr<IScale> scale = idToScale(ui->GetId());
    IImageView* view = GetImageView();
    ui->Enable(view->IsScaleAvailable(scale));
    ui->SetCheck(view->GetScale() && view->GetScale()->IsEqual(scale));
}

bool CViewLayoutWindowBase::OnCommand(unsigned id)
{
    return CommandBoundary::Command([&] {
        // Ids are tested before a handler is called, because the handlers raise an error on an id
        // they do not know and the boundary would then answer true for another target's command.
        if (id == zoomInId || id == zoomOutId)
            OnScale(id);
        else if (findScaleId(id))
            OnScaleCommand(id);
        else
            return false;
        return true;
    });
}

bool CViewLayoutWindowBase::OnUpdateCommand(CCmdUI* ui)
{
    const unsigned id = ui->GetId();
    return CommandBoundary::Update(ui, [&] {
        if (id == zoomInId || id == zoomOutId)
            OnUpdateScaleZoom(ui);
        else if (findScaleId(id))
            OnUpdateScaleValue(ui);
        else
            return false;
        return true;
    });
}

// Notifications are accepted only from the view that was given to InitView.
void CViewLayoutWindowBase::checkView(IImageView* view) const
{
    if (view != GetImageView())
        POBJ_INTERNAL_ERROR();
}

void CViewLayoutWindowBase::NotifyImageChanged(IImageView* view)
{
    checkView(view);
    if (view->HasImage())
        updateScaleArray();
}

void CViewLayoutWindowBase::NotifyImageVisibleRectChanged(IImageView* view, const PObj::CRect&)
{
    // A new visible area can change the fit scales, so the lists are checked again;
    // rebuildScaleArray returns early while the maximum stays the same.
    NotifyImageChanged(view);
}

void CViewLayoutWindowBase::NotifyZoomIn(IImageView* view)
{
    checkView(view);
    zoomStep(SmallStepList, true);
}

void CViewLayoutWindowBase::NotifyZoomOut(IImageView* view)
{
    checkView(view);
    zoomStep(SmallStepList, false);
}

void CViewLayoutWindowBase::NotifyScrollBump(IImageView* view, uint32_t direction, int32_t value)
{
    checkView(view);
    OnScrollBumpNotify(direction, value);
}

void CViewLayoutWindowBase::ShowScrollBars(bool show)
{
    // Only the lowest style bit decides this, so the zoom window's style 2 counts as shown.
    const bool shown = (style & HiddenScrollBars) == 0;
    if (shown == show)
        return;
    style = show ? (style & ~HiddenScrollBars) : (style | HiddenScrollBars);
    // Showing or hiding scroll bars of a layout window has no implementation here.
    POBJ_INTERNAL_ERROR();
}

void CViewLayoutWindowBase::updateScaleArray()
{
    IImageView* view = GetImageView();
    PObj::CPtr<IScale> fit = CreateScale(ST_Width, 0);
    const int width = view->CalcScaleValue(fit);
    // The same IScale object is switched to ST_Height, so the width has to be calculated before
    // this line.
    fit->SetScale(ST_Height);
    const int height = view->CalcScaleValue(fit);
    rebuildScaleArray(view->GetMinScale(), width, height);
}

void CViewLayoutWindowBase::rebuildScaleArray(int minScale, int fitWidth, int fitHeight)
{
    // The lists reach at least 800, and further if a fit scale is larger: fits of 950 and 1200
    // give 1200.
    const int maximum = std::max(800, std::max(fitHeight, fitWidth));
    // Both fills below finish by adding the maximum, so an equal top value means that the lists
    // already reach it.
    if (maximum == scales->GetMaxValue())
        return;
    scales->DeleteAll();
    const int low = std::max(1, minScale);
    fillScaleArray(LargeStepList, low, maximum, 20);
    fillScaleArray(SmallStepList, low, maximum, 10);
    // Rounds the minimum up to a multiple of 25 and then doubles it, for four entries at most. A
    // minimum of 10 gives 25, 50, 100 and 200; a minimum of 30 gives 50, 100, 200 and 400.
    int combo = (std::max(25, minScale) + 24) / 25 * 25;
    for (int i = 0; i < 4 && combo <= maximum; i++, combo *= 2)
        scales->AddItem(ScaleComboList, combo);
}

// Fills the range in stretches of five steps, each step being about the given percentage of the
// stretch's start. From 10 to 800 at 20 percent, the step is 1 up to 25, then 10 up to 75, 20 up
// to 175, 40 up to 375 and 80 up to 775. The last stretch is cut off at 800, which is then added
// itself. If low is not below high, only high is added.
void CViewLayoutWindowBase::fillScaleArray(unsigned mask, int low, int high, int percent)
{
    int v = low;
    while (v < high) {
        // The lower limit of 1 keeps v growing; at 10 with 20 percent the rounding alone would
        // give 0 and the loop would not end.
        const int step = std::max(1, nearestTen(MulDiv(v, percent, 100)));
        const int next = std::min(high, v + 5 * step);
        scales->FillScaleInterval(mask, v, next, step);
        v = next;
    }
    scales->AddItem(mask, high);
}

// --- the windows ---

CViewLayoutWindow::CViewLayoutWindow() : CViewLayoutWindowBase(0, L"IDR_TB_IMAGE_VIEW", 40469, 40470) {}

void CViewLayoutWindow::Create(COverViewBaseCmdTarget* target)
{
    if (!target)
        POBJ_INTERNAL_ERROR();
    CViewLayoutWindowBase::Create(nullptr);
    target->CreateView();
    // The order matters: ViewWindow() raises an error until CreateView has run, and
    // SetRelativeScales can look at the image only after InitView.
    InitView(target->ViewWindow());
    ShowScrollBars(true);
    SetRelativeScales(CScaleList({ST_Width, ST_Height, ST_Whole}).list);
}

IOverView* CViewLayoutWindow::GetOverView() const
{
    return PObj::CheckCast<IOverView>(GetImageView());
}

CZoomViewLayoutWindow::CZoomViewLayoutWindow() : CViewLayoutWindowBase(2, L"IDR_TB_ZOOM_VIEW", 40421, 40422) {}

void CZoomViewLayoutWindow::Create(COverViewBaseCmdTarget* target)
{
    if (!target)
        POBJ_INTERNAL_ERROR();
    CViewLayoutWindowBase::Create(nullptr);
    target->CreateView();
    InitView(target->ViewWindow());
    ShowScrollBars(showScrollbars);
    // ST_PixelToPixel stands here in place of the height and whole-image fits that the other two
    // windows offer.
    SetRelativeScales(CScaleList({ST_Width, ST_PixelToPixel}).list);
}

IZoomView* CZoomViewLayoutWindow::GetZoomView() const
{
    return PObj::CheckCast<IZoomView>(GetImageView());
}

void CZoomViewLayoutWindow::SetShowScrollbars(bool show)
{
    if (show == showScrollbars)
        return;
    showScrollbars = show;
    ShowScrollBars(show);
}

CEditViewLayoutWindow::CEditViewLayoutWindow() : CViewLayoutWindowBase(0, L"IDR_TB_IMAGE_VIEW") {}

void CEditViewLayoutWindow::Create(CModifyViewCmdTarget* target)
{
    CViewLayoutWindowBase::Create(nullptr);
    target->CreateView();
    // Starts the notifications and sets viewWindow, without which GetModifyImageView() raises an
    // error.
    InitView(target->ViewWindow());
    ShowScrollBars(true);
    SetRelativeScales(CScaleList({ST_Width, ST_Height, ST_Whole}).list);
}

IModifyImageView* CEditViewLayoutWindow::GetModifyImageView() const
{
    return PObj::CheckCast<IModifyImageView>(GetImageView());
}
