// Tables on the block image view: the presentation of a table block (its inner grid, the cell
// selection, picture cells), the selection shared by every presentation of one block through the
// block's property set, and the mouse operations and tool that select cells and add, move, remove
// or invert grid lines.
#pragma once

#include "PelmUI/BoxEditorTools.h"
#include "PelmUI/BoxPresentation.h"

class CTableBoxPresentation;

// Told when the cell selection of a table block changed.
class PELM_EXPORT ITableBlockNotificationSinc {
public:
    virtual void NotifyAfterSelectionChanged(const PObj::CRect& oldSelection) = 0;

protected:
    ~ITableBlockNotificationSinc() {}
};

// The cell selection of one table block, kept in the block's property set so that every view of the
// block reads and changes one selection. Grid rectangles: left and right are vertical line indices,
// top and bottom horizontal ones.
class PELM_EXPORT CShellTableBlockProperty : public virtual PObj::IObject {
public:
    static const wchar_t* const PropertyName;  // "ShellTableBlockProperties"

    // The stored property of the table (made and stored when missing and create is set; null
    // otherwise).
    static CShellTableBlockProperty* Find(ITableBlock* table, bool create);

    const PObj::CRect& GetSelectionRect() const { return selection; }
    const PObj::CPoint& GetFixedCell() const { return fixedCell; }
    void SetFixedCell(const PObj::CPoint& cell) { fixedCell = cell; }
    // Stores the rectangle; when it changed, tells the sinks (not while they are being told).
    void SetSelectionRect(const PObj::CRect& rect);
    void Advise(ITableBlockNotificationSinc* sink);
    void Unadvise(ITableBlockNotificationSinc* sink);
    int SinkCount() const { return sinks.Size(); }

private:
    void sendNotification(const PObj::CRect& old);

    PObj::CRect selection = PObj::CRect(0, 0, 1, 1);
    PObj::CPoint fixedCell = PObj::CPoint(0, 0);
    PObj::CArray<ITableBlockNotificationSinc*> sinks;
    bool sending = false;
};

// The cell selection of a table presentation: a cache of the stored selection, corrected against the
// grid on every read.
class PELM_EXPORT CTableSelection {
public:
    explicit CTableSelection(CTableBoxPresentation* presentation);

    PObj::CRect GetSelectionRect();
    const PObj::CPoint& GetFixedCell() const { return fixedCell; }
    const PObj::CPoint& GetCurrentCell() const { return currentCell; }
    void Select(const PObj::CPoint& gridPosition, bool extend);
    // Stores the rectangle as it is (the next read corrects it); a negative edge is refused.
    void Select(const PObj::CRect& gridRect);
    bool IsSelectionChanging(const PObj::CPoint& gridPosition, bool extend) const;
    void SelectionLeft(bool extend);
    void SelectionRight(bool extend);
    void SelectionUp(bool extend);
    void SelectionDown(bool extend);
    void OnMergeRows();

private:
    void loadSelectionFromEngine();
    void saveSelectionToEngine();
    PObj::CRect getFixedRect() const;
    void setCurCellValue();
    void select(const PObj::CRect& gridRect, bool extend);
    void move(int dx, int dy, bool extend);

    PObj::CRect selection;
    PObj::CPoint fixedCell;
    PObj::CPoint currentCell;
    CTableBoxPresentation* presentation;
};

// Separator change modes: add a vertical line, add a horizontal line, remove a line, invert a segment.
enum TSepChangeMode { SCM_AddVertical = 0, SCM_AddHorizontal = 1, SCM_Remove = 2, SCM_Invert = 3 };
// Directions of a moved line: a horizontal line (moves up and down), a vertical line.
enum TMoveType { MT_Horizontal = 0, MT_Vertical = 1 };

class PELM_EXPORT CTableBoxPresentation : public CBoxPresentation, public ITableBlockNotificationSinc {
public:
    CTableBoxPresentation(CBoxPresentations* owner, IBlock* block);
    ~CTableBoxPresentation() override;

    bool OnDrawBitmap(CGContext* context, const PObj::CRect& rect) override;
    PObj::CRect GetBoundRect() const override;
    void NotifyAfterSelectionChanged(const PObj::CRect& oldSelection) override;
    void NotifyAfterBlockPropertyChanged();

    // --- geometry (line positions in image pixels unless said otherwise) ---
    ITableBlock* GetTableBlock() const { return table; }
    int NumberOfVertLines() const;
    int NumberOfHorizLines() const;
    int GetIndepVertLine(int index) const;
    int GetIndepHorizLine(int index) const;
    bool isRealVertLine(int line, int row) const;
    bool isRealHorizLine(int column, int line) const;
    // Bitmap pixels.
    PObj::CRect getVirtualCellRect(const PObj::CRect& gridRect) const;
    // The grid rectangle of the cell covering the grid position.
    PObj::CRect GetCell(const PObj::CPoint& gridPosition) const;
    ITableCell* CellAt(const PObj::CPoint& gridPosition) const;
    ITableCell* GetSelectedCell();

    // --- hit tests ---
    int FindNearestVertSeparator(int x) const;
    int FindNearestHorizSeparator(int y) const;
    int FindVertSeparator(int x) const;
    int FindHorizSeparator(int y) const;
    // (vertical index, -1) or (-1, horizontal index); a vertical line wins.
    PObj::CPoint FindSeparator(const PObj::CPoint& point) const;
    bool CanAddSeparator(int position, bool vertical) const;
    // 1 when a line dropped at the point would come nearer than the minimum to a neighbour.
    int GetSeparatorMoveMode(int line, TMoveType type, const PObj::CPoint& point) const;
    int GetMinLineDistance() const;

    // --- cell structure ---
    bool CanMergeCells();
    void MergeCells();
    bool CanSplitCells();
    void SplitCells();
    bool CanMergeRows();
    void MergeRows();

    // --- selection ---
    PObj::CRect GetSelectionRect() { return selection->GetSelectionRect(); }
    PObj::CRect GetSelectionRectImage();
    void Select(const PObj::CPoint& imagePoint, bool extend);
    void Select(const ITableCell* cell);
    bool IsSelectionChanging(const PObj::CPoint& imagePoint, bool extend) const;
    void SelectionLeft(bool extend) { selection->SelectionLeft(extend); }
    void SelectionRight(bool extend) { selection->SelectionRight(extend); }
    void SelectionUp(bool extend) { selection->SelectionUp(extend); }
    void SelectionDown(bool extend) { selection->SelectionDown(extend); }
    // Normalises the rectangle, clips it to the grid, widens it over merged cells and keeps the fixed
    // cell inside it.
    void CorrectSelection(PObj::CRect& gridRect, PObj::CPoint& fixedCell) const;
    void correctSelectRectByRegion(PObj::CRect& gridRect) const;
    void correctSelectRectByMerge(PObj::CRect& gridRect) const;

    // --- operations (the caller owns what is made) ---
    void CreateActivateClickOperation(const PObj::CPoint& point, CClickOperation*& operation, unsigned keyFlags) override;
    void CreateBorderClickOperation(const PObj::CPoint&, CClickOperation*&) override {}
    void CreateResizeDragOperation(const PObj::CPoint& point, unsigned keyFlags, CDragOperation*& operation) override;
    void CreateAddClickOperation(const PObj::CPoint& point, CClickOperation*& operation, int mode);

    // Fills the rectangles (bitmap pixels) with the colour ANDed with the picture.
    static void FillANDRegion(CGContext* context, const PObj::CRect& update, uint32_t rgb, const CBoxRectList& rects);

    // Separator segments in bitmap pixels: real and absent ones, t pixels thick.
    void getSeparators(CBoxRectList& real, CBoxRectList& absent, int thickness) const;
    // The selection area in bitmap pixels.
    void getSelection(CBoxRectList& area);
    void getPicturesCells(CBoxRectList& cells) const;

private:
    int getVertLine(int index) const;
    int getHorizLine(int index) const;
    void doNotifyOnActivateBlock();
    void drawSeparators(CGContext* context, const PObj::CRect& update, bool blend) const;
    void drawSelection(CGContext* context, const PObj::CRect& update, bool blend);

    ITableBlock* table;
    CTableSelection* selection = nullptr;
};

// A presentation that shows a table block (null for others).
PELM_EXPORT CTableBoxPresentation* AsTable(CBoxPresentation* presentation);
PELM_EXPORT bool IsTablePresentation(const CBoxPresentation* presentation);

// A click inside a table: selects the cell under it (extend: from the fixed cell) and activates the
// table.
class PELM_EXPORT CTableCellSelectOperation : public CClickOperation {
public:
    CTableCellSelectOperation(CBoxImageView* view, const PObj::CPoint& point, bool extend)
        : CClickOperation(view, point), extend(extend)
    {
    }
    void Begin() override;
    void Finish() override;

private:
    bool extend;
    bool changed = false;
};

// A drag inside a table: extends the selection from the fixed cell to the cell under the pointer.
class PELM_EXPORT CTableCellDragSelectOperation : public CDragOperation {
public:
    CTableCellDragSelectOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags);
    void DragTo(const PObj::CPoint& point) override;
    const wchar_t* GetCursor() const override { return CBoxEditorTools::DefaultCursor; }
    void DoXorDragShape(CGContext*) const override {}
    PObj::CRect GetRestrictRect() const override;

private:
    CTableBoxPresentation* presentation;
    mutable PObj::CRect restrict;
};

// A click that adds a line (modes 0, 1; a non-table block becomes a table), removes one (2) or
// inverts one segment (3).
class PELM_EXPORT CSeparatorAddRemoveOperation : public CClickOperation {
public:
    CSeparatorAddRemoveOperation(CBoxImageView* view, const PObj::CPoint& point, int mode);
    void Begin() override;
    void Finish() override;
    const wchar_t* GetCursor() const override;
    int Mode() const { return mode; }
    // The preview of an added line across the block (image pixels); empty for other modes.
    PObj::CRect GetSepPosition() const;

private:
    void addLine(bool vertical);
    void removeLine();
    void invertSegment();
    // The cells on both sides of the line at the click.
    void cellsBeside(CTableBoxPresentation* table, const PObj::CPoint& line, PObj::CPoint& a, PObj::CRect& A,
                     PObj::CRect& B) const;
    CTableBoxPresentation* tableUnder() const;

    int mode;
};

// Drags an inner line between its neighbours; dropped nearer than the minimum distance, it goes.
class PELM_EXPORT CSeparatorMoveOperation : public CDragOperation {
public:
    CSeparatorMoveOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags, TMoveType type);
    void Begin() override;
    void DragTo(const PObj::CPoint& point) override;
    void Finish() override;
    const wchar_t* GetCursor() const override;
    void DoXorDragShape(CGContext* context) const override;
    PObj::CRect GetRestrictRect() const override;
    int LineIndex() const { return line; }
    int Mode() const { return mode; }

private:
    CTableBoxPresentation* table() const;
    void setPoints();
    void setMode();

    CBoxPresentation* presentation;
    int line = -1;
    PObj::CPoint lineStart, lineEnd;
    TMoveType type;
    int mode = 0;
};

// The add-vertical (0), add-horizontal (1) and remove (2) line tools: a dotted guide across the block
// under the pointer, the bounding frame of a block that is not a rectangle.
class PELM_EXPORT CTableBoxSeparatorChangeTool : public CBoxEditorTool {
public:
    CTableBoxSeparatorChangeTool(CBoxImageView* view, int mode);
    bool IsEnabled() const override;
    void OnDraw(CGContext* context) override;
    void MouseMove(const PObj::CPoint& point, unsigned keyFlags) override;
    void Activate() override { DrawLine(); }
    void Deactivate() override;
    const wchar_t* GetDefaultCursor() const override;

    int Mode() const { return mode; }
    const PObj::CPoint& GuideStart() const { return guideStart; }
    const PObj::CPoint& GuideEnd() const { return guideEnd; }
    const PObj::CRect& Outline() const { return outline; }
    void DrawLine();
    void EraseLine();

protected:
    void CreateOperations(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& click,
                          CDragOperation*& drag) override;

private:
    bool canDoOperation(CBoxPresentation* presentation, const PObj::CPoint& point, int mode) const;
    void drawXORLine(const PObj::CPoint& point, bool vertical);
    void doDrawXORLine(CGContext* context) const;
    void drawOuterRect();
    void eraseOuterRect();
    void doDrawOuterRect(CGContext* context) const;
    void redraw();

    CBoxPresentation* current = nullptr;
    int mode;
    PObj::CPoint pointer = PObj::CPoint(0, 0);
    PObj::CPoint guideStart, guideEnd;
    PObj::CRect outline;
};

// The separator click the modifiers ask for over a table in the tools' default click: Shift+Control
// adds a vertical line (SCM_AddVertical), Shift+Alt a horizontal one, Alt removes one, Control+Alt
// inverts a segment; -1 for any other modifiers.
PELM_EXPORT int TableSeparatorClickMode(unsigned modifiers);
