// The block image view: attachment, activation, hit search, notifications and drawing.
#include "PelmUI/BoxImageView.h"

#include "PObj/Core.h"
#include "PelmUI/BoxPresentation.h"

namespace {

// Sets the flag for its lifetime and clears it at the end, also when it was set before.
class CBoolLock {
public:
    explicit CBoolLock(bool& flag) : flag(flag) { flag = true; }
    ~CBoolLock() { flag = false; }

private:
    bool& flag;
};

INotifySource<IBoxImageViewSyncNotify>* syncSource(IBoxImageViewSync* sync)
{
    return PObj::CheckCast<INotifySource<IBoxImageViewSyncNotify>>(sync);
}

}  // namespace

CBoxImageView::CBoxImageView()
    : boxSettings(PObj::CreateObject<const IBoxImageViewSettings>(L"PelmUI.BoxImageViewSettings"))
{
    PObj::CPtr<IBoxImageViewSync> own = PObj::CreateObject<IBoxImageViewSync>(L"PelmUI::IBoxImageViewSync");
    SetBoxImageViewSync(own.Ptr());
}

CBoxImageView::~CBoxImageView()
{
    // Presentations still attached would stay advised on the blocks of the layout.
    if (HasLayout() || presentations) {
        try {
            ReleaseLayout();
        } catch (PObj::CException* e) {
            e->Delete();
        }
    }
    SetBoxImageViewSync(nullptr);
}

// ------------------------------------------------------------------------------------------ attachment

void CBoxImageView::SetBoxImageViewSync(IBoxImageViewSync* next)
{
    if (sync)
        syncSource(sync.Ptr())->Unadvise(this);
    sync = next;
    if (sync)
        syncSource(sync.Ptr())->Advise(this, 0);
}

IBoxImageViewSync* CBoxImageView::GetBoxImageViewSync() const
{
    if (!sync)
        POBJ_INTERNAL_ERROR();
    return sync.Ptr();
}

void CBoxImageView::SetLayout(ILayout* newLayout, CBoxPresentations* newPresentations)
{
    if (layout || presentations || !newLayout || !newPresentations) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    layout = newLayout;
    presentations = newPresentations;
    presentations->InitExistingBlocks();
    notifyImageOnActivateBlock(nullptr, nullptr);
}

void CBoxImageView::ReleaseLayout()
{
    if (layout) {
        DeactivateAll();
        CancelToolOperation();
        if (presentations) {
            notifyImageOnActiveBlockChanged(nullptr);
            CBoxPresentations* gone = presentations;
            presentations = nullptr;
            delete gone;
        }
    }
    layout = nullptr;
}

CBoxPresentations& CBoxImageView::Presentations()
{
    if (!presentations)
        POBJ_INTERNAL_ERROR();
    return *presentations;
}

const CBoxPresentations& CBoxImageView::Presentations() const
{
    if (!presentations)
        POBJ_INTERNAL_ERROR();
    return *presentations;
}

void CBoxImageView::SetBoxImageViewSettings(const IBoxImageViewSettings* settings)
{
    if (!settings) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (PObj::IsEqualBySerialization(boxSettings.Ptr(), settings))
        return;
    boxSettings = PObj::DuplicateObject<IBoxImageViewSettings>(settings).Ptr();
    if (presentations)
        presentations->OnGlobalSettingsChanged();
}

// ---------------------------------------------------------------------------- activation and selection

bool CBoxImageView::IsActiveChild(const CBoxPresentation* presentation) const
{
    return GetBoxImageViewSync()->IsActiveBlock(presentation->GetBlock());
}

void CBoxImageView::ActivateChild(const CBoxPresentation* presentation, bool active)
{
    GetBoxImageViewSync()->SetActiveBlock(presentation->GetBlock(), active);
}

void CBoxImageView::LeaveOneActive(CBoxPresentation* presentation)
{
    if (!presentations)
        return;
    CBoolLock lock(notificationsLocked);
    presentations->LeaveOneActive(presentation);
    notifyImageOnActivateBlock(presentation->GetBlock(), nullptr);
}

void CBoxImageView::DeactivateAll()
{
    if (presentations)
        presentations->ActivateAll(false);
}

void CBoxImageView::SelectAllBlocks()
{
    if (presentations)
        presentations->ActivateAll(true);
}

void CBoxImageView::SetSelectedBlocks(const PObj::CArray<const IBlock*>& blocks)
{
    if (!presentations)
        return;
    for (int i = 0; i < presentations->Size(); i++) {
        CBoxPresentation* presentation = presentations->Item(i);
        presentation->Activate(blocks.Has(presentation->GetBlock()));
    }
}

void CBoxImageView::GetSelectedBlocks(PObj::CArray<IBlock*>& blocks) const
{
    blocks.DeleteAll();
    PObj::CArray<CBoxPresentation*> active;
    FindAllActivePresentations(active);
    for (int i = 0; i < active.Size(); i++)
        blocks.Add(active[i]->GetBlock());
}

bool CBoxImageView::HasSelectedBlocks() const
{
    return presentations && presentations->HasActiveBlocks();
}

bool CBoxImageView::HasAnyBlock() const
{
    return presentations && presentations->Size() > 0;
}

void CBoxImageView::FindAllActivePresentations(PObj::CArray<CBoxPresentation*>& result) const
{
    result.DeleteAll();
    if (presentations)
        presentations->FindAllActivePresentations(result);
}

CBoxPresentation* CBoxImageView::GetOneActive()
{
    PObj::CArray<CBoxPresentation*> active;
    FindAllActivePresentations(active);
    if (active.Size() != 1)
        POBJ_INTERNAL_ERROR();
    return active.IsEmpty() ? nullptr : active[0];
}

void CBoxImageView::SetSelection(const IBlock* block, const ITableCell* cell)
{
    if (cell && block && block->GetType() != Engine::BT_Table)
        POBJ_INTERNAL_ERROR();  // a cell of a block that is no table
    CBoxPresentation* presentation = FindPresentation(block);
    if (!presentation)
        return;
    LeaveOneActive(presentation);
    // The selected block is brought into view.
    ShowImageRect(presentation->BoxRegion().GetOuterRect());
}

CBoxPresentation* CBoxImageView::FindPresentation(const IBlock* block)
{
    return presentations ? presentations->FindPresentation(block) : nullptr;
}

int CBoxImageView::FindPresentationIndex(const CBoxPresentation* presentation) const
{
    return presentations ? presentations->FindPresentationIndex(presentation) : -1;
}

CBoxPresentation* CBoxImageView::FindBestPresentation(const PObj::CPoint& point,
                                                      bool (*filter)(const CBoxPresentation*))
{
    if (!presentations)
        return nullptr;
    PObj::CArray<CBoxPresentation*> candidates;
    presentations->FindPresentations(point, candidates, filter);
    if (candidates.IsEmpty())
        return nullptr;
    if (candidates.Size() == 1)
        return candidates[0];
    CBoxPresentation* active = nullptr;
    int activeCount = 0;
    for (int i = 0; i < candidates.Size(); i++)
        if (candidates[i]->IsActive()) {
            active = candidates[i];
            activeCount++;
        }
    if (activeCount == 1 && active->PointOnBorder(point, active->GetIndepDeltaSize()))
        return active;
    for (int i = 0; i < candidates.Size(); i++)
        if (candidates[i]->PointOnBorder(point, PObj::CSize(0, 0)))
            return candidates[i];
    for (int i = 0; i < candidates.Size(); i++)
        if (candidates[i]->PointOnBorder(point, candidates[i]->GetIndepDeltaSize()))
            return candidates[i];
    CBoxPresentation* best = nullptr;
    for (int i = 0; i < candidates.Size(); i++)
        if (candidates[i]->PointInBox(point) && (!best || candidates[i]->GetArea() <= best->GetArea()))
            best = candidates[i];
    return best;
}

void CBoxImageView::FindIntersectingPresentations(const CBoxPresentation* presentation,
                                                  PObj::CArray<CBoxPresentation*>& result)
{
    result.DeleteAll();
    if (presentations)
        presentations->FindIntersectingPresentations(presentation, result);
}

void CBoxImageView::GetSummActiveBlocksRect(PObj::CRect& rect) const
{
    rect.SetRectEmpty();
    if (presentations)
        presentations->GetSummActiveBlocksRect(rect);
}

// ---------------------------------------------------------------------------------------- numbering

void CBoxImageView::SetNeedDrawNumbers(bool draw)
{
    if (draw == drawNumbers)
        return;
    drawNumbers = draw;
    Invalidate();
}

int CBoxImageView::NumberedBlocksCount() const
{
    if (!presentations)
        return 0;
    const_cast<CBoxPresentations*>(presentations)->ValidateBoxNumbers();
    return presentations->NamedPresentationsCount();
}

IBlock* CBoxImageView::BlockByNumber(int number)
{
    if (!presentations)
        return nullptr;
    presentations->ValidateBoxNumbers();
    const int index = presentations->PresentationIndexByNumber(number);
    return index < 0 ? nullptr : presentations->Item(index)->GetBlock();
}

int CBoxImageView::GetBlockNumber(const IBlock* block)
{
    CBoxPresentation* presentation = FindPresentation(block);
    return presentation ? presentation->BoxNumber() : -1;
}

void CBoxImageView::DeleteSelectedBlocks()
{
    if (!presentations || !layout)
        return;
    CUndoStackGroup group(layout.Ptr());
    presentations->DeleteAllActive();
}

// ------------------------------------------------------------------------------------- notifications

void CBoxImageView::notifyImageAfterClick(const PObj::CPoint& point)
{
    notifyClients([&](IBoxImageViewNotification* sink) { sink->NotifyImageAfterClick(this, point); });
}

void CBoxImageView::notifyImageAfterDblClick(const PObj::CPoint& point, const IBlock* block)
{
    notifyClients([&](IBoxImageViewNotification* sink) { sink->NotifyImageAfterDblClick(this, point, block); });
}

void CBoxImageView::notifyImageOnActivateBlock(const IBlock* block, const ITableCell* cell)
{
    notifyClients([&](IBoxImageViewNotification* sink) { sink->NotifyImageOnActivateBlock(this, block, cell); });
}

void CBoxImageView::notifyImageOnBlocksChanged()
{
    notifyClients([&](IBoxImageViewNotification* sink) { sink->NotifyImageOnBlocksChanged(this); });
}

void CBoxImageView::notifyImageOnActiveBlockChanged(const IBlock* block)
{
    notifyClients([&](IBoxImageViewNotification* sink) { sink->NotifyImageOnActiveBlockChanged(this, block); });
}

void CBoxImageView::DoNotifyBlocksChanged()
{
    if (!notificationsLocked)
        notifyImageOnBlocksChanged();
}

void CBoxImageView::DoNotifyOnActivateBlock(const IBlock* block, const ITableCell* cell)
{
    if (!notificationsLocked)
        notifyImageOnActivateBlock(block, cell);
}

void CBoxImageView::DoNotifyOnActiveBlockChanged(const IBlock* block)
{
    if (!notificationsLocked)
        notifyImageOnActiveBlockChanged(block);
}

void CBoxImageView::DoNotifyOnActiveBlockRegionChanged(const IBlock* block)
{
    notifyImageOnActiveBlockChanged(block);
}

void CBoxImageView::NotifyBlockActivityChanged(const IBlock* block)
{
    // A view that shares the sync object before its own layout is attached hears of the other
    // views' changes and has nothing to show.
    if (!presentations)
        return;
    CBoxPresentation* presentation = FindPresentation(block);
    if (!presentation) {
        POBJ_INTERNAL_ERROR();  // a block this view does not show
        return;
    }
    if (GetBoxImageViewSync()->IsActiveBlock(block))
        DoNotifyOnActivateBlock(block, nullptr);
    else
        DoNotifyOnActiveBlockChanged(block);
    presentation->Invalidate();
}

void CBoxImageView::NotifyActiveToolChanged() {}

// ------------------------------------------------------------------------------------------- drawing

bool CBoxImageView::CanDraw() const
{
    return CChangingImageView::CanDraw() && HasLayout();
}

void CBoxImageView::OnDrawBitmap(CGContext* context, const PObj::CRect& rect)
{
    if (presentations)
        presentations->ValidateBoxNumbers();
    CChangingImageView::OnDrawBitmap(context, rect);
    if (presentations)
        presentations->OnDrawBitmap(context, rect);
}

void CBoxImageView::EnableDrawCellSelection(bool enable)
{
    if (enable == drawCellSelection)
        return;
    drawCellSelection = enable;
    PObj::CArray<CBoxPresentation*> active;
    FindAllActivePresentations(active);
    for (int i = 0; i < active.Size(); i++)
        if (active[i]->GetBlockType() == Engine::BT_Table)
            active[i]->Invalidate();
}

PObj::CPoint CBoxImageView::GetCenterPoint() const
{
    PObj::CRect active;
    GetSummActiveBlocksRect(active);
    PObj::CRect seen = active & GetVisibleImageRect();
    if (seen.IsRectEmpty())
        return CChangingImageView::GetCenterPoint();
    return PObj::CPoint((active.left + active.right) / 2, (active.top + active.bottom) / 2);
}

void CBoxImageView::ZoomToSelectedBlocks()
{
    POBJ_INTERNAL_ERROR();  // not provided on this platform
}

void CBoxImageView::CopyToClipboard()
{
    POBJ_INTERNAL_ERROR();  // not provided on this platform
}

bool CBoxImageView::CanCopyToClipboard() const
{
    POBJ_INTERNAL_ERROR();  // not provided on this platform
    return false;
}
