// Block editing with the mouse: the click and drag operations of one gesture, the tools that prepare
// them at the pointer, and the tool set of a block image view that runs them.
#pragma once

#include "PObj/Array.h"
#include "PObj/Geometry.h"
#include "PObj/Strings.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/BoxRegion.h"

struct CGContext;
class NSCursorWrapper;

// Key flags of block editing.
enum : unsigned {
    KF_Shift = 0x1,
    KF_Control = 0x2,
    KF_Alt = 0x4,
    KF_LButton = 0x8,
    KF_RButton = 0x10,
    KF_MButton = 0x20,
    KF_Space = 0x80,
    KF_Command = 0x100,
    KF_Modifiers = 0x107,
};

// The modifier keys held now: Shift, Control and Alt.
PELM_EXPORT unsigned GetKeyFlags();
// The point whose coordinates are both the smallest integer: no point.
PELM_EXPORT extern const PObj::CPoint NullPoint;

// ------------------------------------------------------------------------------------------ operations

class PELM_EXPORT CClickOperation {
public:
    CClickOperation(CBoxImageView* view, const PObj::CPoint& point) : point(point), view(view) {}
    virtual ~CClickOperation() {}
    virtual void Begin() {}
    virtual void Finish() {}
    virtual const wchar_t* GetCursor() const { return nullptr; }
    CBoxImageView* View() const { return view; }
    const PObj::CPoint& Point() const { return point; }

protected:
    PObj::CPoint point;
    CBoxImageView* view;
};

class PELM_EXPORT CDblClickOperation {
public:
    CDblClickOperation(CBoxImageView* view, const PObj::CPoint& point) : point(point), view(view) {}
    virtual ~CDblClickOperation() {}
    virtual void DoDblClick() {}

protected:
    PObj::CPoint point;
    CBoxImageView* view;
};

class PELM_EXPORT CDragOperation {
public:
    CDragOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags, const PObj::CSize& stickSize);
    // The replacement of another drag when the keys change.
    CDragOperation(const CDragOperation& other, unsigned keyFlags);
    virtual ~CDragOperation() {}

    virtual void Begin() {}
    virtual void DragTo(const PObj::CPoint& point);
    virtual CDragOperation* ConvertOnKeysChange(unsigned keyFlags) { return nullptr; }
    virtual void Finish() {}
    virtual const wchar_t* GetCursor() const { return nullptr; }
    virtual bool CanBegin() const;
    virtual void DoXorDragShape(CGContext* context) const;
    virtual void StickMouseMove(PObj::CPoint& point);
    virtual void RestrictMouseMove(PObj::CPoint& point) const;
    virtual PObj::CRect GetRestrictRect() const;
    virtual void DoLayoutPreprocessing();
    virtual void DoLayoutPostProcessing();

    void XorDragShape(CGContext* context) const;
    CBoxImageView* View() const { return view; }
    const PObj::CPoint& InitialPoint() const { return initialPoint; }
    const PObj::CPoint& CurrentPoint() const { return currentPoint; }
    unsigned GetKeyFlags() const { return keyFlags; }

protected:
    void drawPolygon(CGContext* context, const PObj::CArray<PObj::CPoint>& clientPoints) const;

    PObj::CPoint initialPoint;
    PObj::CPoint currentPoint;
    unsigned keyFlags;
    CBoxImageView* view;
    PObj::CArray<CBoxPresentation*> intersecting;
    bool stickyX;
    bool stickyY;
    PObj::CSize stickSize;
};

// Selects a block alone (mode 0), adds it (1, Shift) or toggles it (2, Command).
class PELM_EXPORT CActivateOperation : public CClickOperation {
public:
    CActivateOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags, const wchar_t* cursor);
    void Begin() override;
    void Finish() override;
    const wchar_t* GetCursor() const override { return cursor; }
    int GetCurrentMode() const { return mode; }

protected:
    int mode;
    const wchar_t* cursor;
    bool activatedAtPress = false;
};

// Deletes the active blocks at the press.
class PELM_EXPORT CDeleteOperation : public CClickOperation {
public:
    using CClickOperation::CClickOperation;
    void Begin() override;
    const wchar_t* GetCursor() const override { return L"IDC_PU_KILLBOXCURSOR"; }
};

// Splits the edge of a block near the point.
class PELM_EXPORT CDivideOperation : public CClickOperation {
public:
    using CClickOperation::CClickOperation;
    void Begin() override;
    const wchar_t* GetCursor() const override { return L"IDC_PU_CROSSCURSOR"; }
};

// Only shows its cursor.
class PELM_EXPORT CShowCursorOperation : public CClickOperation {
public:
    CShowCursorOperation(CBoxImageView* view, const PObj::CPoint& point, const wchar_t* cursor)
        : CClickOperation(view, point), cursor(cursor)
    {
    }
    const wchar_t* GetCursor() const override { return cursor; }

private:
    const wchar_t* cursor;
};

class CPartChangeOperation;
class CBoxRenumberTool;

// The click of the cut-part tool: hands the blocks active at the press to the cut of the same press.
class PELM_EXPORT CCutActivateOperation : public CActivateOperation {
public:
    CCutActivateOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags,
                          CPartChangeOperation* partChange);
    void Begin() override;
    void Finish() override;
    const wchar_t* GetCursor() const override { return nullptr; }

private:
    CPartChangeOperation* partChange;
};

// Gives the clicked block the target number: moves it in its container's list.
class PELM_EXPORT CRenumberOperation : public CClickOperation {
public:
    CRenumberOperation(CBoxImageView* view, const PObj::CPoint& point, int targetNumber, CBoxRenumberTool* tool);
    ~CRenumberOperation() override;
    void Finish() override;
    const wchar_t* GetCursor() const override { return L"IDC_PU_NUMCURSOR"; }

private:
    CBoxRenumberTool* tool;
    bool pending = true;
    int targetNumber;
};

// Moves the active blocks; they stay inside the image.
class PELM_EXPORT CMoveOperation : public CDragOperation {
public:
    using CDragOperation::CDragOperation;
    void Finish() override;
    const wchar_t* GetCursor() const override;
    void DoXorDragShape(CGContext* context) const override;
    void RestrictMouseMove(PObj::CPoint& point) const override;
    // Moves the view's active blocks by the offset (image pixels), less where they would leave the
    // image, as one undo step; false when nothing moves.
    static bool MoveActiveBlocks(CBoxImageView* view, PObj::CSize offset);
};

// Moves an edge or a corner of the block under the press.
class PELM_EXPORT CResizeOperation : public CDragOperation {
public:
    CResizeOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags, const PObj::CSize& stickSize);
    void Begin() override;
    void DragTo(const PObj::CPoint& point) override;
    void Finish() override;
    const wchar_t* GetCursor() const override;
    bool CanBegin() const override;
    void DoXorDragShape(CGContext* context) const override;
    const CBoxRegion& WorkingRegion() const { return region; }

private:
    CBoxRegion region;
    CBoxPresentation* presentation;
    mutable const wchar_t* cursor = nullptr;
};

// Selects the blocks wholly inside the rubber band: mode 0 replaces the selection, 1 adds to it.
class PELM_EXPORT CSelectOperation : public CDragOperation {
public:
    CSelectOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags, int activateMode);
    void DragTo(const PObj::CPoint& point) override;
    const wchar_t* GetCursor() const override;

private:
    int activateMode;
    PObj::CArray<CBoxPresentation*> selected;
};

// Deletes the blocks wholly inside the rubber band at the release (Shift adds to the selection).
class PELM_EXPORT CDragDeleteOperation : public CSelectOperation {
public:
    CDragDeleteOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags);
    void Finish() override;
    const wchar_t* GetCursor() const override { return L"IDC_PU_DRAGDELETECURSOR"; }
};

// Pans the page under the mouse.
class PELM_EXPORT CScrollOperation : public CDragOperation {
public:
    CScrollOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags);
    ~CScrollOperation() override;
    void DragTo(const PObj::CPoint& point) override;
    const wchar_t* GetCursor() const override { return L"IDC_PU_FISTCURSOR"; }
    void DoXorDragShape(CGContext*) const override {}
    PObj::CRect GetRestrictRect() const override;

private:
    PObj::CRect startArea;
    PObj::CSize scrolled;
};

// The rubber band of the block tools: creates a block (modes 0 to 6), selects (7), adds the rectangle
// to blocks (9) or cuts it from them (10).
class PELM_EXPORT CCombineOperation : public CDragOperation {
public:
    CCombineOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags);
    CCombineOperation(CBoxImageView* view, const PObj::CPoint& point, Engine::TBlockType type, int layer);
    CCombineOperation(const CCombineOperation& other, unsigned keyFlags);
    void Begin() override;
    void DragTo(const PObj::CPoint& point) override;
    CDragOperation* ConvertOnKeysChange(unsigned keyFlags) override;
    void Finish() override;
    const wchar_t* GetCursor() const override;
    int Mode() const { return mode; }
    bool CanFinish() const { return canFinish; }

    static int modeFromKeys(unsigned keyFlags);
    static int combineModeByBlockType(int type, int layer);
    static int blockTypeByCombineMode(int mode);
    static bool canCreateCreateDragOperation(int outerType, int newType);

private:
    void updateState();
    void findIntersected(PObj::CArray<CBoxPresentation*>& result, PObj::CRect* rect = nullptr) const;
    void findBasePresentationType();
    void activateIntersected();
    void createBlock();
    void summRegions();
    void substractRegions();
    static void correctContainerRegion(IBlock* block, const PObj::CRect& rect);

    int mode;
    bool canFinish = false;
    int baseType = -1;
    bool baseTypeKnown = false;
    bool begun = false;
    PObj::CArray<CBoxPresentation*> initiallyActive;
};

// Adds the dragged rectangle to blocks (mode 0) or cuts it from the active ones (mode 1).
class PELM_EXPORT CPartChangeOperation : public CDragOperation {
public:
    enum TChangeMode { CM_Add = 0, CM_Cut = 1 };

    CPartChangeOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags, int changeMode);
    void Begin() override;
    void DragTo(const PObj::CPoint& point) override;
    void Finish() override;
    const wchar_t* GetCursor() const override;
    void SetActivePresentations(const PObj::CArray<CBoxPresentation*>& list);
    void SetOnlyActivePresentation(CBoxPresentation* presentation);
    CBoxPresentation* CutTarget() const { return cutTarget; }

private:
    void findIntersected(PObj::CArray<CBoxPresentation*>& result) const;
    void findBasePresentationType();
    void activate();

    int mode;
    int baseType = -1;
    bool baseTypeKnown = false;
    PObj::CArray<CBoxPresentation*> initiallyActive;
    CBoxPresentation* cutTarget = nullptr;
    bool dragging = false;
};

// The block type an add or cut sticks to: unknown while nothing is touched, else the smallest type
// value of the blocks touched first.
PELM_EXPORT void UpdateBaseType(const PObj::CArray<CBoxPresentation*>& touched, int& baseType, bool& known);
// The rectangle between two drag points, widened by 1 on an axis where they coincide.
PELM_EXPORT PObj::CRect DragHitRect(const PObj::CPoint& a, const PObj::CPoint& b);
// Adds the rectangle and the regions of the blocks to the first block's region and deletes the others,
// in one undo step; nothing changes when the sum is no valid block shape.
PELM_EXPORT void SumBlockRegions(CBoxImageView* view, const PObj::CRect& rect, const PObj::CArray<CBoxPresentation*>& blocks);
// Cuts the rectangle out of the blocks' regions, deleting the blocks inside it, in one undo step;
// nothing changes when a result is no valid block shape.
PELM_EXPORT void SubtractBlockRegions(CBoxImageView* view, const PObj::CRect& rect,
                                      const PObj::CArray<CBoxPresentation*>& blocks);

// Whether every vertex of the region lies in the rectangle widened by 1 to the right and at the bottom.
PELM_EXPORT bool isRegionInRect(const CBoxRegion& region, const PObj::CRect& rect);

// The cursor name of a point class of a block region (null for none).
PELM_EXPORT const wchar_t* ResizeCursorOf(int pointType);

// ---------------------------------------------------------------------------------------------- tools

class PELM_EXPORT CBoxEditorTool {
public:
    enum TActivity { TA_None = 0, TA_Click = 1, TA_Drag = 2 };

    explicit CBoxEditorTool(CBoxImageView* view);
    virtual ~CBoxEditorTool();

    virtual bool IsEnabled() const;
    virtual bool IsAutoScrollEnabled() const;
    virtual const wchar_t* GetCursor() const;
    virtual void OnDraw(CGContext* context);
    virtual void MouseMove(const PObj::CPoint& point, unsigned keyFlags);
    virtual void MouseLeave() {}
    virtual void Activate() {}
    virtual void Deactivate() {}
    virtual void OnIdleUpdate() {}
    virtual const wchar_t* GetDefaultCursor() const;

    // Prepares the operations again at the mouse position with the keys held now.
    void MouseMove();
    bool BeginClick();
    void EndClick();
    void CancelClick();
    void DoDblClick();
    bool BeginDrag();
    void DoDrag(const PObj::CPoint& point, unsigned keyFlags);
    void EndDrag();
    void CancelDrag();
    void OnModifyKeysChange(unsigned keyFlags, const PObj::CPoint& point);

    CBoxImageView* View() const { return view; }
    int Activity() const { return activity; }
    unsigned KeyFlags() const { return keyFlags; }
    CClickOperation* GetClickOperation() const { return click; }
    CDragOperation* GetDragOperation() const { return drag; }
    void SetBlockLayerType(int layer) { blockLayer = layer; }
    int GetBlockLayerType() const { return blockLayer; }

protected:
    virtual void CreateOperations(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& click,
                                  CDragOperation*& drag)
    {
    }
    // The default operations: Space scrolls; Command selects or moves the active blocks; Shift+Control
    // divides an edge; a press on a border resizes.
    void CreateDefaultOperations(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& click,
                                 CDragOperation*& drag);
    void CreateDefaultDragOperation(const PObj::CPoint& point, unsigned keyFlags, CDragOperation*& drag);
    // The activate click of the block under the point, or over empty image a plain one.
    void CreateActivateClick(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& click);
    void deleteOperations();

    int activity = TA_None;
    CBoxImageView* view;
    CClickOperation* click = nullptr;
    CDblClickOperation* dblClick = nullptr;
    CDragOperation* drag = nullptr;
    const wchar_t* cursor = nullptr;
    unsigned keyFlags = 0;
    int blockLayer = 1;
};

// A tool that can show the line a prepared separator click would add or remove.
class PELM_EXPORT CBoxEditorToolExt : public CBoxEditorTool {
public:
    using CBoxEditorTool::CBoxEditorTool;
    void OnDraw(CGContext* context) override;
    void MouseMove(const PObj::CPoint& point, unsigned keyFlags) override;
    void OnIdleUpdate() override;
    const PObj::CRect& SeparatorLine() const { return separatorLine; }

protected:
    // The line of the prepared click when it adds a separator (a line of a table); empty otherwise.
    virtual PObj::CRect PreparedSeparatorLine() const;
    // Draws the separator line (again, the last drawn one, when redrawing); without a context the
    // view is repainted and its paint draws it.
    void doDrawXORLine(CGContext* context, bool redrawLast);

    PObj::CRect separatorLine;
    PObj::CRect lastDrawnLine;
};

// Draws new blocks of its type; with modifiers adds, cuts or selects.
class PELM_EXPORT CBoxBoundChangeTool : public CBoxEditorToolExt {
public:
    CBoxBoundChangeTool(CBoxImageView* view, Engine::TBlockType type) : CBoxEditorToolExt(view), type(type) {}

protected:
    void CreateOperations(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& click,
                          CDragOperation*& drag) override;

private:
    Engine::TBlockType type;
};

// Moves the active blocks over a block; over empty image (or with modifiers) selects.
class PELM_EXPORT CBoxMoveTool : public CBoxEditorToolExt {
public:
    using CBoxEditorToolExt::CBoxEditorToolExt;
    bool IsEnabled() const override;

protected:
    void CreateOperations(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& click,
                          CDragOperation*& drag) override;
};

// Deletes the block under the press.
class PELM_EXPORT CBoxDeleteTool : public CBoxEditorTool {
public:
    using CBoxEditorTool::CBoxEditorTool;
    bool IsEnabled() const override;
    void MouseMove(const PObj::CPoint& point, unsigned keyFlags) override;
    const wchar_t* GetDefaultCursor() const override { return L"IDC_PU_STOPCURSOR"; }

protected:
    void CreateOperations(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& click,
                          CDragOperation*& drag) override;
};

// Scrolls; with modifier editing, modifiers reach the default block operations.
class PELM_EXPORT CHandTool : public CBoxEditorToolExt {
public:
    CHandTool(CBoxImageView* view, bool modifierEditing, const PObj::CUnicodeString& cursorName);
    bool IsAutoScrollEnabled() const override { return (keyFlags & KF_Modifiers) != 0; }
    const wchar_t* GetCursor() const override;

protected:
    void CreateOperations(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& click,
                          CDragOperation*& drag) override;

private:
    bool modifierEditing;
    PObj::CUnicodeString cursorName;
};

// Adds the dragged rectangle to a block's region (mode 0) or cuts it out (mode 1).
class PELM_EXPORT CBoxPartChangeTool : public CBoxEditorTool {
public:
    CBoxPartChangeTool(CBoxImageView* view, int changeMode) : CBoxEditorTool(view), changeMode(changeMode) {}
    bool IsEnabled() const override;

protected:
    void CreateOperations(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& click,
                          CDragOperation*& drag) override;

private:
    int changeMode;
};

// Gives the clicked blocks the next numbers in turn; Alt-click starts at the clicked block's number.
class PELM_EXPORT CBoxRenumberTool : public CBoxEditorTool {
public:
    using CBoxEditorTool::CBoxEditorTool;
    // Its operations go first: an unfinished renumbering click resets the tool while it is whole.
    ~CBoxRenumberTool() override { deleteOperations(); }
    bool IsEnabled() const override;
    void MouseMove(const PObj::CPoint& point, unsigned keyFlags) override;
    void Activate() override;
    void Deactivate() override;
    const wchar_t* GetDefaultCursor() const override { return L"IDC_PU_STOPCURSOR"; }

    // A renumbering click gave the number.
    void OnComplete(int number);
    // A renumbering click ended unfinished: a pending start is dropped.
    void Reset() { pendingStart = -1; }
    int StartNumber() const { return startNumber; }
    int NextNumber() const { return nextNumber; }

protected:
    void CreateOperations(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& click,
                          CDragOperation*& drag) override;

private:
    void resetNumbers();
    static bool numbered(const CBoxPresentation* presentation);

    int startNumber = 0;
    int nextNumber = 0;
    int pendingStart = -1;
};

// Moves or reshapes the active block under the press; selects blocks by click.
class PELM_EXPORT CBCSplitTool : public CBoxEditorToolExt {
public:
    using CBoxEditorToolExt::CBoxEditorToolExt;
    // The sticky size of the moves it prepares.
    PObj::CSize GetStickShiftSize() const { return PObj::CSize(0, 0); }

protected:
    void CreateOperations(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& click,
                          CDragOperation*& drag) override;
};

// Suspends the views' tool check on block changes for its lifetime.
class PELM_EXPORT CToolUpdateLocker {
public:
    // Holds back the tool updates of every view while it lives (one lock serves them all).
    explicit CToolUpdateLocker(CBoxImageView* view);
    ~CToolUpdateLocker();
};

// ------------------------------------------------------------------------------------------ tool set

class PELM_EXPORT CBoxEditorTools {
public:
    enum TState { S_None = 0, S_Drag = 1, S_Click = 2 };
    static const wchar_t* const DefaultCursor;

    CBoxEditorTools() = default;
    ~CBoxEditorTools();
    CBoxEditorTools(const CBoxEditorTools&) = delete;
    CBoxEditorTools& operator=(const CBoxEditorTools&) = delete;

    void SetBoxImageView(CBoxImageView* view);
    void AddTool(TBoxEditorToolId id, CBoxEditorTool* tool);
    void DeleteTool(TBoxEditorToolId id);
    bool HasTool(TBoxEditorToolId id) const { return find(id) >= 0; }
    CBoxEditorTool* GetTool(TBoxEditorToolId id) const;
    bool HasCurrentTool() const { return HasTool(currentId); }
    CBoxEditorTool* GetCurrentTool() const;
    TBoxEditorToolId GetCurrentToolId() const { return currentId; }
    bool HasActiveTool() const { return currentId != 0; }
    bool HasActiveToolOperation() const { return state != S_None; }
    bool IsToolEnable(TBoxEditorToolId id) const;
    TBoxEditorToolId GetFirstEnabledToolId() const;
    int ToolCount() const { return records.Size(); }
    TBoxEditorToolId ToolIdAt(int index) const { return records[index].id; }

    TBoxEditorToolId SelectTool(TBoxEditorToolId id);
    void CheckCurrentTool();
    void CancelToolOperation();

    void OnLButtonDown(unsigned keyFlags, const PObj::CPoint& point);
    void OnMouseMove(unsigned keyFlags, const PObj::CPoint& point);
    void OnLButtonUp(unsigned keyFlags, const PObj::CPoint& point);
    void OnLButtonDblClick(unsigned keyFlags, const PObj::CPoint& point);
    void OnModifyKeysChange(unsigned keyFlags, const PObj::CPoint& point);
    void OnMouseLeave();
    void OnIdleUpdate();
    bool OnScroll();
    void OnDraw(CGContext* context);

    void SetCursor();
    void SetDefaultCursor() { SetCursor(DefaultCursor); }
    void SetCursor(const wchar_t* name);
    // The name of the cursor set last (the arrow's is DefaultCursor).
    const PObj::CUnicodeString& CurrentCursorName() const { return cursorName; }
    int CachedCursorCount() const { return cursors.Size(); }

private:
    struct CEditToolRecord {
        TBoxEditorToolId id;
        CBoxEditorTool* tool;
    };
    // A loaded cursor under the caller's name object; the name's text is kept too, so that a freed
    // and reused string does not bring back another cursor.
    struct CCursorCacheRecord {
        const wchar_t* name;
        PObj::CUnicodeString text;
        NSCursorWrapper* cursor;
    };
    int find(TBoxEditorToolId id) const;
    bool requireView() const;
    // The current tool of a mouse event that is served: the event entered, with a view and a current
    // tool; null otherwise.
    CBoxEditorTool* mouseTool(bool entered) const;
    // Begins the tool's drag with its first step at the point and the drag's cursor; false when the
    // tool has no drag to begin.
    bool beginDrag(CBoxEditorTool* tool, const PObj::CPoint& point, unsigned keyFlags);
    void resetState();

    CBoxImageView* view = nullptr;
    TBoxEditorToolId currentId = 0;
    PObj::CArray<CEditToolRecord> records;
    int state = S_None;
    PObj::CPoint pressPoint = PObj::CPoint(INT32_MIN, INT32_MIN);
    unsigned dragModifiers = 0;  // the modifier keys the drag's operation was made for
    PObj::CUnicodeString cursorName;
    PObj::CArray<CCursorCacheRecord> cursors;
    bool busy = false;
};
