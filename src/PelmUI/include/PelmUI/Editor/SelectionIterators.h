// Selection iterators: they walk the children of one item and tell, for each child, which part of a
// range lies inside it. The default iterator follows document order; the table iterator selects the
// closed block of grid cells between the range's two cells and walks the cells of that block only.
#pragma once

#include <vector>

#include "PelmUI/Editor/RenderSystem.h"

class CEditorTable;

class PELM_EXPORT CSelectionIterator {
public:
    CSelectionIterator() = default;
    virtual ~CSelectionIterator() {}
    CSelectionIterator(const CSelectionIterator&) = delete;
    CSelectionIterator& operator=(const CSelectionIterator&) = delete;

    // The parent, the range and the direction (forward: first child to last).
    virtual void StartIteration(CEditorItem* parent, const CEditorRange* range, bool forward) = 0;
    // Steps to the next child; false at the end.
    virtual bool Iterate() = 0;

    CEditorItem* CurrentItem() const { return currentItem; }
    CEditorRange* CurrentRange() { return &currentRange; }
    const CEditorRange* CurrentRange() const { return &currentRange; }
    // The child holds a part of the range (both ends of the part are set).
    bool IsCurrentItemSelected() const;
    // The whole child: both ends on the child itself, at its two edges.
    bool IsCurrentItemWholeSelected() const;

protected:
    // The first and last positions of a child in the walking direction.
    int firstPosition() const { return forward ? 0 : CEditorCursor::End; }
    int lastPosition() const { return forward ? CEditorCursor::End : 0; }

    CEditorRange currentRange;
    CEditorItem* currentItem = nullptr;
    bool forward = true;
};

class PELM_EXPORT CDefaultSelectionIterator : public CSelectionIterator {
public:
    void StartIteration(CEditorItem* parent, const CEditorRange* range, bool forward) override;
    bool Iterate() override;

private:
    const CEditorRange* range = nullptr;
    bool inside = false;
    CEditorItem* cursorBranch = nullptr;
    CEditorItem* anchorBranch = nullptr;
    CEditorItem* next = nullptr;
};

class PELM_EXPORT CTableSelectionIterator : public CSelectionIterator {
public:
    // The parent must be a table (internal error otherwise).
    void StartIteration(CEditorItem* parent, const CEditorRange* range, bool forward) override;
    bool Iterate() override;

    TextRendering::IRenderedTableCell* CurrentCell() { return currentCell; }
    const TextRendering::IRenderedTableCell* CurrentCell() const { return currentCell; }
    // The selected block of grid cells (columns and rows; right and bottom exclusive).
    PObj::CRect GetSelection() const { return selection; }

private:
    PObj::CRect endRect(const CEditorCursor& end, CEditorItem* cell) const;
    void closeSelection();

    CEditorTable* table = nullptr;
    TextRendering::IRenderedTable* renderedTable = nullptr;
    const CEditorRange* range = nullptr;
    // The cells the selected block meets, in walking order; the others hold no part of the range
    // and are not visited.
    std::vector<CEditorItem*> cells;
    size_t next = 0;
    PObj::CRect selection;
    TextRendering::IRenderedTableCell* currentCell = nullptr;
    bool sameCell = false;
};

// The iterator for the item's children: the table iterator for a table, else the default one.
PELM_EXPORT CSelectionIterator* CreateSelectionIteratorForItem(CEditorItem* item);
