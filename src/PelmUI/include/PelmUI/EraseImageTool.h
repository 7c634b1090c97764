// Erasing parts of the page image: a dragged rectangle painted with the background colour the image
// library finds there, one described undo step of the image document.
#pragma once

#include "Engine/UndoStack.h"
#include "PelmUI/BoxEditorTools.h"

// One undo group on an undoable object's stack, ended with a description.
class PELM_EXPORT CUndoStackGroupWithInfo {
public:
    CUndoStackGroupWithInfo(PObj::IObject* undoable, IUndoStackGroupInfo* info);
    ~CUndoStackGroupWithInfo();
    CUndoStackGroupWithInfo(const CUndoStackGroupWithInfo&) = delete;
    CUndoStackGroupWithInfo& operator=(const CUndoStackGroupWithInfo&) = delete;
    // Ends the group with the description; later calls do nothing.
    void EndGroup();
    IUndoStack* Stack() const { return stack.Ptr(); }

private:
    PObj::CPtr<IUndoStack> stack;
    PObj::CPtr<IUndoStackGroupInfo> info;
};

class PELM_EXPORT CDragEraseOperation : public CDragOperation {
public:
    CDragEraseOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags)
        : CDragOperation(view, point, keyFlags, PObj::CSize(0, 0))
    {
    }
    void Finish() override;
    const wchar_t* GetCursor() const override { return L"IDC_PU_ERASEIMAGECURSOR"; }
    // Paints the rectangle (image pixels) with its background colour.
    void EraseRegion(const PObj::CRect& rect);
};

class PELM_EXPORT CEraseImageTool : public CBoxEditorTool {
public:
    using CBoxEditorTool::CBoxEditorTool;

protected:
    void CreateOperations(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& click,
                          CDragOperation*& drag) override;
};
