// The text editor's item tree: every item mirrors one node of the renderer's rendered tree, draws
// it in layers, takes keys, characters and mouse input, places the caret, computes the region of a
// range and checks spelling. Items answer an input call with true when they handled it and false
// when the caller is to try the neighbouring item.
#pragma once

#include <functional>

#include "PObj/List.h"
#include "PelmUI/Editor/RenderSystem.h"

class CSelectionIterator;

struct CGContext;

// Drawing layers passed to Draw.
enum : unsigned {
    EDL_Background = 1,
    EDL_SymbolBackground = 2,
    EDL_Uncertain = 4,
    EDL_Text = 8,
    EDL_Foreground = 16,
    EDL_All = 31,
};

// The colour that means "none of its own".
constexpr uint32_t EditorNoColor = 0xFEFFFFFF;

class PELM_EXPORT CEditorItem : public PObj::CTree<CEditorItem, CEditorItem, CEditorItem>, public CRenderSystemLink {
public:
    enum : uint32_t { A_SpellingPending = 1, A_Active = 2 };

    explicit CEditorItem(CRenderSystemX* system);
    ~CEditorItem() override;

    virtual void Delete() = 0;
    virtual void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const = 0;
    virtual bool CheckSpelling() = 0;
    virtual bool OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range) = 0;
    virtual bool OnChar(wchar_t c) = 0;
    virtual HCURSOR GetCursor(PObj::CPoint point) const = 0;
    virtual bool OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside) = 0;
    virtual bool GetRange(CEditorRange* range) = 0;
    virtual bool GetCaret(CEditorRange* range) = 0;
    virtual bool OnMouseMove(PObj::CPoint point, unsigned flags) = 0;
    virtual void UpdateActiveArea() {}
    // The child marked active, null when none (two are a broken invariant).
    virtual CEditorItem* ActiveChild();
    virtual CEditorItem* FindItemByPoint(const PObj::CPoint& point);
    virtual void HandleEditorSettingsChanged(unsigned changedFlags);
    const CEditorItem* FindItemByPoint(const PObj::CPoint& point) const
    {
        return const_cast<CEditorItem*>(this)->FindItemByPoint(point);
    }

    // The rendered node and what the tree reads of it: its rectangle (twips) and validity.
    TextRendering::IRenderedItem* RenderedItem() const;
    PObj::IObject* RenderedNode() const { return node.Ptr(); }
    virtual PObj::CRect GetRenderedRect() const;
    virtual bool IsRenderedValid() const;

    // Attributes.
    void SetAttribute(uint32_t flag, bool set);
    bool HasAttribute(uint32_t flag) const { return (attributes & flag) != 0; }
    void SetAttributeUp(uint32_t flag, bool set);
    bool IsActive() const { return HasAttribute(A_Active); }
    void Activate(bool active) { SetAttribute(A_Active, active); }

    // Tree helpers.
    int ChildrenCount() const;
    CEditorItem* Child(int index);
    const CEditorItem* Child(int index) const;
    int Index(const CEditorItem* child) const;
    CEditorItem* GetItemBranch(const CEditorItem* item);
    const CEditorItem* GetItemBranch(const CEditorItem* item) const;
    bool IsItemInside(const CEditorItem* item) const;
    CEditorItem* GetTopParent();
    static CEditorItem* GetDeepestCommonParent(CEditorItem* a, CEditorItem* b);
    static int Compare(CEditorItem* a, CEditorItem* b);
    CEditorItem* FindCursorBranch();
    CEditorItem* FindAnchorBranch();
    bool Discard(CEditorCursor* cursor);
    bool Discard(CEditorRange* range);
    bool DiscardAll();
    // Inserts a built child at the end (or before the item given) and owns it.
    void InsertChild(CEditorItem* child, CEditorItem* before = nullptr);
    // DiscardAll, Delete, detach and destroy.
    void RemoveChild(CEditorItem* child);

    static void DrawChild(CGContext* context, unsigned layers, const PObj::CRect& clip, const CEditorItem* child);
    void DrawChildren(CGContext* context, unsigned layers, const PObj::CRect& clip) const;
    void DrawChildrenLayered(CGContext* context, unsigned layers, const PObj::CRect& clip) const;
    // The outline of the rendered rectangle in visible coordinates.
    void DrawRect(CGContext* context, int penStyle, int width, uint32_t color) const;

protected:
    // The range's region (emptied by the caller, the range corrected) from the children: a caret
    // asks the child on its branch; otherwise every child the iterator selects computes its part,
    // whose region is added, or the rectangle wholeArea gives when the child is selected whole.
    // True when a child's range changed or changed is true already.
    bool childrenRange(CEditorRange* range, Image::IRegion* region, CSelectionIterator& iterator, bool changed,
                       const std::function<PObj::CRect(CEditorItem*)>& wholeArea = nullptr);
    // Binds the node; its rendered-item face is looked up once here (drawing asks for it per child).
    void SetRenderedItem(PObj::IObject* rendered)
    {
        node = rendered;
        renderedItem = dynamic_cast<TextRendering::IRenderedItem*>(rendered);
    }
    // Runs the building step; on a throw deletes what was built and passes the exception on; on
    // success marks spelling pending.
    template <typename F>
    void CreateWith(F&& build)
    {
        try {
            build();
        } catch (...) {
            Delete();
            throw;
        }
        SetAttribute(A_SpellingPending, true);
    }

private:
    PObj::CPtr<PObj::IObject> node;
    TextRendering::IRenderedItem* renderedItem = nullptr;
    uint32_t attributes = A_SpellingPending;
};

// An item without editing of its own: every input is declined.
class PELM_EXPORT CEditorFakeItem : public CEditorItem {
public:
    explicit CEditorFakeItem(CRenderSystemX* system) : CEditorItem(system) {}
    void Delete() override {}
    bool CheckSpelling() override { return false; }
    bool OnKeyDown(unsigned, bool, bool, CEditorRange*) override { return false; }
    bool OnChar(wchar_t) override { return false; }
    HCURSOR GetCursor(PObj::CPoint point) const override;
    bool OnLButton(PObj::CPoint, unsigned, bool, bool) override { return false; }
    bool GetRange(CEditorRange* range) override;
    bool GetCaret(CEditorRange* range) override;
    bool OnMouseMove(PObj::CPoint, unsigned) override { return false; }
};

// A container that passes every request to the right child and falls back to the fake handling.
class PELM_EXPORT CEditorDefaultItem : public CEditorFakeItem {
public:
    explicit CEditorDefaultItem(CRenderSystemX* system) : CEditorFakeItem(system) {}
    void Delete() override;
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    bool CheckSpelling() override;
    bool OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range) override;
    bool OnChar(wchar_t c) override;
    HCURSOR GetCursor(PObj::CPoint point) const override;
    bool OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside) override;
    bool GetRange(CEditorRange* range) override;
    bool GetCaret(CEditorRange* range) override;
    bool OnMouseMove(PObj::CPoint point, unsigned flags) override;

protected:
    bool selectionEmptyLeft(CEditorRange* range);
    bool selectionEmptyRight(CEditorRange* range);
    bool SelectionCorrectRange(CEditorRange* range);

private:
    bool cursorStep(unsigned key, bool shift, bool control, CEditorRange* range, bool forwards);
};

// Chooses on every call between the fake and the default handling by its own IsFake.
class PELM_EXPORT CEditorFakeDefaultSwitcherItem : public CEditorDefaultItem {
public:
    explicit CEditorFakeDefaultSwitcherItem(CRenderSystemX* system) : CEditorDefaultItem(system) {}
    bool OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range) override;
    bool OnChar(wchar_t c) override;
    HCURSOR GetCursor(PObj::CPoint point) const override;
    bool OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside) override;
    bool GetRange(CEditorRange* range) override;
    bool GetCaret(CEditorRange* range) override;
    bool OnMouseMove(PObj::CPoint point, unsigned flags) override;
    virtual bool IsFake() const = 0;
};

// The order of two range ends in the document: -1, 0 or 1.
PELM_EXPORT int CompareEditorCursors(const CEditorCursor& a, const CEditorCursor& b);
