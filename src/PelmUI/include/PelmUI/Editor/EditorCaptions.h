// A table or picture with its captions, and one caption.
#pragma once

#include "PelmUI/Editor/EditorBlocks.h"

// The captions and the main element as children in reading order: the captions placed before it
// (values 0 and 2 ahead of any other), the main element, the rest. A captioned picture hidden with
// pictures not kept holds only its picture and is selected whole.
class PELM_EXPORT CEditorCaptionedItem : public CEditorWholeSelectableOrDefaultItem {
public:
    CEditorCaptionedItem(CRenderSystemX* system, TextRendering::IRenderedCaptionedPageElement* element);
    void Create();
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    bool GetCaret(CEditorRange* range) override;
    CEditorItem* FindItemByPoint(const PObj::CPoint& point) override;
    void HandleEditorSettingsChanged(unsigned changedFlags) override;
    bool IsWholeSelectableItem() const override { return isHiddenCaptionedPicture(); }

    TextRendering::IRenderedCaptionedPageElement* CaptionedElement() const { return element; }
    CEditorItem* GetMainElementChild();
    const CEditorItem* GetMainElementChild() const;
    // The i-th caption, skipping the main element; null for a hidden captioned picture.
    CEditorItem* GetCaptionElementChild(int index);

private:
    void createChildren();
    void createMainElement();
    void createCaption(TextRendering::IRenderedCaption* caption);
    bool isCaptionedPicture() const;
    bool isHiddenCaptionedPicture() const;

    TextRendering::IRenderedCaptionedPageElement* element;
    int mainIndex = -1;
};

// A caption: the item of its page element as its only child, rebuilt when the renderer changes the
// caption's structure.
class PELM_EXPORT CEditorCaption : public CEditorDefaultItem, public TextRendering::IRenderedCaptionNotification {
public:
    CEditorCaption(CRenderSystemX* system, TextRendering::IRenderedCaption* caption);
    ~CEditorCaption() override;
    void Create();
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    TextRendering::IRenderedCaption* Caption() const { return caption; }
    void NotifyBeforeCaptionStructureChanged(TextRendering::IRenderedCaption*) override {}
    void NotifyAfterCaptionStructureChanged(TextRendering::IRenderedCaption* caption) override;

private:
    TextRendering::IRenderedCaption* caption;
};
