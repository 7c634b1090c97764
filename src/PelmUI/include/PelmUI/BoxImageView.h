// The block image view: the page image with the blocks of the page's layout, their selection shared
// by every view of the page through a sync object ("PelmUI::IBoxImageViewSync"), and the view's
// notifications to its clients.
#pragma once

#include <cstdint>

#include "Engine/EngineTypes.h"
#include "Engine/Layout.h"
#include "PObj/Ptr.h"
#include "PelmUI/ChangingImageView.h"
#include "PelmUI/ImageViewSettings.h"
#include "Toolset/Interfaces/NotifyImpl.h"

class IBoxImageView;
class IPaneDialog;
class CBoxPresentation;
class CBoxPresentations;
class CBoxEditorTools;

// The block-editing tools of the views (0: none).
typedef int TBoxEditorToolId;

// The sink of a sync object.
class CBoxActivityUndoSupport;

class PELM_EXPORT IBoxImageViewSyncNotify {
public:
    virtual void NotifyBlockActivityChanged(const IBlock* block) = 0;
    virtual void NotifyActiveToolChanged() = 0;

protected:
    ~IBoxImageViewSyncNotify() {}
};

// The active blocks and the active tool of the views of one page.
class PELM_EXPORT IBoxImageViewSync : public virtual PObj::IObject {
public:
    virtual void SetActiveBlock(const IBlock* block, bool active) = 0;
    virtual bool IsActiveBlock(const IBlock* block) const = 0;
    virtual void SetActiveTool(TBoxEditorToolId id) = 0;
    virtual TBoxEditorToolId GetActiveTool() const = 0;
    // Empties the active blocks without telling anyone.
    virtual void Clean() = 0;
    ~IBoxImageViewSync() override {}
};

class PELM_EXPORT IBoxImageViewNotification {
public:
    virtual void NotifyImageAfterClick(IBoxImageView* view, const PObj::CPoint& point) {}
    virtual void NotifyImageAfterDblClick(IBoxImageView* view, const PObj::CPoint& point, const IBlock* block) {}
    virtual void NotifyImageOnActivateBlock(IBoxImageView* view, const IBlock* block, const ITableCell* cell) {}
    virtual void NotifyImageOnBlocksChanged(IBoxImageView* view) {}
    virtual void NotifyImageOnActiveBlockChanged(IBoxImageView* view, const IBlock* block) {}

protected:
    ~IBoxImageViewNotification() {}
};

// The block view as the application core sees it.
class PELM_EXPORT IBoxImageView : public virtual PObj::IObject {
public:
    virtual void SetBoxImageViewSettings(const IBoxImageViewSettings* settings) = 0;
    virtual PObj::CPtr<const IBoxImageViewSettings> GetBoxImageViewSettings() const = 0;
    virtual bool HasAnyBlock() const = 0;
    virtual bool HasSelectedBlocks() const = 0;
    virtual void SetSelectedBlocks(const PObj::CArray<const IBlock*>& blocks) = 0;
    virtual void GetSelectedBlocks(PObj::CArray<IBlock*>& blocks) const = 0;
    // The cell selection of the table's presentation as grid-line indices.
    virtual PObj::CRect GetTableSelectionRect(ITableBlock* table) = 0;
    virtual void ZoomToSelectedBlocks() = 0;
    virtual void CancelOperation() = 0;
    virtual bool HasActiveToolOperation() const = 0;
    virtual void SetToolsSet(unsigned int mask) = 0;
    virtual void SelectTool(TBoxEditorToolId id) = 0;
    virtual bool IsToolEnable(TBoxEditorToolId id) const = 0;
    virtual TBoxEditorToolId GetCurrentToolId() const = 0;
    virtual void CancelToolOperation() = 0;
    virtual int NumberedBlocksCount() const = 0;
    virtual IBlock* BlockByNumber(int number) = 0;
    virtual int GetBlockNumber(const IBlock* block) = 0;
    virtual void ReplaceBlocksByType(PObj::CArray<IBlock*>& blocks, Engine::TBlockType type) = 0;
    virtual void SetBlockLayerType(PObj::CArray<IBlock*>& blocks, int layer) = 0;
    virtual void SetSelectedBlocksType(Engine::TBlockType type) = 0;
    virtual void DeleteSelectedBlocks() = 0;
    virtual void SelectAllBlocks() = 0;
    virtual void SetSelectedBlocksOrientation(int orientation) = 0;
    virtual void SetSelectedBlocksDirection(int direction) = 0;
    virtual void SetSelectedBlocksRole(int role) = 0;
    // Splitting and merging the selected cells of the one active table.
    virtual void Split() = 0;
    virtual bool CanSplit() const = 0;
    virtual void Merge() = 0;
    virtual bool CanMerge() const = 0;
    virtual void MergeRows() = 0;
    virtual bool CanMergeRows() const = 0;
    virtual void MovePictureToBackground(bool background) = 0;
    virtual void EnableDrawCellSelection(bool enable) = 0;
    virtual void SetSelection(const IBlock* block, const ITableCell* cell) = 0;
    virtual void SetBlockDialogPane(Engine::TBlockType type, int layer, IPaneDialog* pane) = 0;
    virtual ILayout* GetLayout() = 0;
    virtual void CopyToClipboard() = 0;
    virtual bool CanCopyToClipboard() const = 0;
    ~IBoxImageView() override {}
};

class PELM_EXPORT CBoxImageView : public CChangingImageView,
                                  public IBoxImageView,
                                  public CNotifySourceImpl<INotifySource<IBoxImageViewNotification>>,
                                  public IBoxImageViewSyncNotify {
public:
    CBoxImageView();
    ~CBoxImageView() override;

    // --- attachment ---
    void SetBoxImageViewSync(IBoxImageViewSync* sync);
    IBoxImageViewSync* GetBoxImageViewSync() const;
    // Takes the presentations (made over the layout) and shows the layout's blocks.
    void SetLayout(ILayout* layout, CBoxPresentations* presentations);
    void ReleaseLayout();
    bool HasLayout() const { return layout.Ptr() != nullptr; }
    ILayout* GetLayout() override { return layout.Ptr(); }
    bool HasPresentations() const { return presentations != nullptr; }
    CBoxPresentations& Presentations();
    const CBoxPresentations& Presentations() const;

    // --- settings ---
    void SetBoxImageViewSettings(const IBoxImageViewSettings* settings) override;
    PObj::CPtr<const IBoxImageViewSettings> GetBoxImageViewSettings() const override { return boxSettings; }

    // --- activation and selection ---
    bool IsActiveChild(const CBoxPresentation* presentation) const;
    void ActivateChild(const CBoxPresentation* presentation, bool active);
    void LeaveOneActive(CBoxPresentation* presentation);
    void DeactivateAll();
    void SelectAllBlocks() override;
    void SetSelectedBlocks(const PObj::CArray<const IBlock*>& blocks) override;
    void GetSelectedBlocks(PObj::CArray<IBlock*>& blocks) const override;
    bool HasSelectedBlocks() const override;
    bool HasAnyBlock() const override;
    void FindAllActivePresentations(PObj::CArray<CBoxPresentation*>& result) const;
    CBoxPresentation* GetOneActive();
    void SetSelection(const IBlock* block, const ITableCell* cell) override;
    CBoxPresentation* FindPresentation(const IBlock* block);
    int FindPresentationIndex(const CBoxPresentation* presentation) const;
    CBoxPresentation* FindBestPresentation(const PObj::CPoint& point, bool (*filter)(const CBoxPresentation*) = nullptr);
    void FindIntersectingPresentations(const CBoxPresentation* presentation, PObj::CArray<CBoxPresentation*>& result);
    void GetSummActiveBlocksRect(PObj::CRect& rect) const;

    // --- numbering and commands ---
    int NumberedBlocksCount() const override;
    IBlock* BlockByNumber(int number) override;
    int GetBlockNumber(const IBlock* block) override;
    void DeleteSelectedBlocks() override;
    // Draws the block numbers while on (the renumber tool switches it on).
    void EnableDrawNumbers(bool draw);
    void SetNeedDrawNumbers(bool draw) { EnableDrawNumbers(draw); }
    // The draw-numbers flag, or the layout's renumbering mode (attribute 4).
    bool NeedDrawNumbers() const;
    void PrepareRenumber();
    IUndoStack* GetUndoStack() const;
    // Makes the blocks this view shows of the list the active ones (an undo puts the activity back).
    void RestoreActiveBlocks(const PObj::CArray<const IBlock*>& blocks);
    void SetSelectedBlocksType(Engine::TBlockType type) override;
    void ReplaceBlocksByType(PObj::CArray<IBlock*>& blocks, Engine::TBlockType type) override;
    void SetBlockLayerType(PObj::CArray<IBlock*>& blocks, int layer) override;
    void MovePictureToBackground(bool background) override;
    void SetSelectedBlocksOrientation(int orientation) override;
    void SetSelectedBlocksDirection(int direction) override;
    void SetSelectedBlocksRole(int role) override;
    // --- table cells of the active tables ---
    PObj::CRect GetTableSelectionRect(ITableBlock* table) override;
    bool CanSplit() const override;
    void Split() override;
    bool CanMerge() const override;
    void Merge() override;
    bool CanMergeRows() const override;
    void MergeRows() override;
    // Moves (with Shift extends) the cell selection of the one active table; false when there is none.
    virtual bool OnArrowKeyDown(UINT key, unsigned keyFlags);

    // --- notifications ---
    void DoNotifyBlocksChanged();
    void DoNotifyOnActivateBlock(const IBlock* block, const ITableCell* cell);
    void DoNotifyOnActiveBlockChanged(const IBlock* block);
    void DoNotifyOnActiveBlockRegionChanged(const IBlock* block);
    void DoNotifyAfterClick(const PObj::CPoint& point) { notifyImageAfterClick(point); }
    void NotifyBlockActivityChanged(const IBlock* block) override;
    void NotifyActiveToolChanged() override;

    // --- drawing ---
    bool CanDraw() const override;
    void OnDrawBitmap(CGContext* context, const PObj::CRect& rect) override;
    void EnableDrawCellSelection(bool enable) override;
    bool ShouldDrawTableSel() const { return drawCellSelection; }
    void SetFillBlockInterior(bool fill) { fillBlockInterior = fill; }
    bool ShouldFillBlockInterior() const { return fillBlockInterior; }
    PObj::CPoint GetCenterPoint() const override;
    virtual void SetZoomOnRect(const PObj::CRect& rect) {}
    virtual void SetZoomOnRectStrict(const PObj::CRect& rect) {}

    // --- tools and input ---
    // Makes the tool set hold the tools of the mask's rows.
    void SetToolsSet(unsigned int mask) override;
    void SelectTool(TBoxEditorToolId id) override;
    void SelectDefaultTool();
    bool IsToolEnable(TBoxEditorToolId id) const override;
    TBoxEditorToolId GetCurrentToolId() const override;
    void CancelOperation() override;
    bool HasActiveToolOperation() const override;
    void CancelToolOperation() override;
    CBoxEditorTools& Tools() { return *tools; }
    static void LockUpdateTool(bool lock);
    static bool IsUpdateToolLocked();
    // The key flags of a mouse event: its Win32 flags and the keys held now.
    static unsigned mouseFlagsToKF(unsigned flags);
    // Deletes the presentations' blocks in one undo step.
    void DeletePresentations(const PObj::CArray<CBoxPresentation*>& list);
    // Deletes the active blocks in one undo step and activates a remaining block near the last one.
    void DeleteAllActive();

    void OnLButtonDown(UINT flags, PObj::CPoint point) override;
    void OnLButtonUp(UINT flags, PObj::CPoint point) override;
    void OnLButtonDblClk(UINT flags, PObj::CPoint point) override;
    void OnRButtonDown(UINT flags, PObj::CPoint point) override;
    void OnMouseMove(UINT flags, PObj::CPoint point) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeatCount, UINT flags) override;
    void OnSysKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnSysKeyUp(UINT key, UINT repeatCount, UINT flags) override;
    void OnIdleUpdate() override;
    // Automatic scrolling while the mouse is held near an edge: the running drag follows first.
    void DoAutoHScroll(unsigned int step) override;
    void DoAutoVScroll(unsigned int step) override;
    // The image point of the last Alt press (NullPoint before the first).
    const PObj::CPoint& AltPressPoint() const { return altPressPoint; }

    // Not provided on this platform: internal errors.
    void ZoomToSelectedBlocks() override;
    void CopyToClipboard() override;
    bool CanCopyToClipboard() const override;
    void SetBlockDialogPane(Engine::TBlockType type, int layer, IPaneDialog* pane) override;

protected:
    void notifyImageAfterClick(const PObj::CPoint& point);
    void notifyImageAfterDblClick(const PObj::CPoint& point, const IBlock* block);
    void notifyImageOnActivateBlock(const IBlock* block, const ITableCell* cell);
    void notifyImageOnBlocksChanged();
    void notifyImageOnActiveBlockChanged(const IBlock* block);
    void updateCurrentTool();
    // Runs an input handler: an internal error cancels the tool operation and the next event is
    // served.
    template <typename F>
    void guarded(F&& handler);
    bool cursorImagePoint(PObj::CPoint& point) const;
    void onSysKey(UINT key, UINT repeatCount, UINT flags, bool down);
    // Shift, Control or Alt went down or up: the running drag converts, or the tool prepares again.
    void modifiersChanged(unsigned keyFlags, const PObj::CPoint& point);
    template <typename F>
    void notifyClients(F&& call)
    {
        CNotifySourceImpl<INotifySource<IBoxImageViewNotification>>::ForEachSink(std::forward<F>(call));
    }

private:
    PObj::CPtr<ILayout> layout;
    CBoxPresentations* presentations = nullptr;
    PObj::CPtr<IBoxImageViewSync> sync;
    // Records the active blocks on the undo stack's open group, for its undo.
    void recordActiveBlocks(const PObj::CArray<IBlock*>& active);
    PObj::CPtr<CBoxActivityUndoSupport> activityUndo;
    PObj::CPtr<const IBoxImageViewSettings> boxSettings;
    bool drawCellSelection = true;
    bool fillBlockInterior = true;
    bool notificationsLocked = false;
    bool drawNumbers = false;
    bool spaceHeld = true;
    PObj::CPoint altPressPoint = PObj::CPoint(INT32_MIN, INT32_MIN);
    bool inHandler = false;
    CBoxEditorTools* tools;
};
