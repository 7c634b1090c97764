// The page shown through its structure: the page structure with its running titles, the page
// without them, the page text, its sections, main texts, streams and incuts. With view flag 0x1000
// the page keeps its layout (regions of their own, clipping, backgrounds, borders, own hit search);
// without it the page flows and the children are drawn layer by layer.
#pragma once

#include "PelmUI/Editor/EditorItem.h"

class CEditorRunningTitle;
class CEditorPageStructureWithoutRunningTitles;
class CEditorPageStructureText;

// The root of a page shown by its structure: the header title (if shown), the page without titles,
// the footer title (if shown).
class PELM_EXPORT CEditorPageStructure : public CEditorDefaultItem, public TextRendering::IRenderedPageStructureNotification {
public:
    CEditorPageStructure(CRenderSystemX* system, TextRendering::IRenderedPageStructure* structure);
    ~CEditorPageStructure() override;
    void Create();

    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    bool OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range) override;
    HCURSOR GetCursor(PObj::CPoint point) const override;
    bool OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside) override;
    bool OnMouseMove(PObj::CPoint point, unsigned flags) override;
    void UpdateActiveArea() override;
    using CEditorItem::FindItemByPoint;
    CEditorItem* FindItemByPoint(const PObj::CPoint& point) override;
    void HandleEditorSettingsChanged(unsigned changedFlags) override;
    void NotifyBeforeRenderedPageStructureChanged(TextRendering::IRenderedPageStructure* structure) override;
    void NotifyAfterRenderedPageStructureChanged(TextRendering::IRenderedPageStructure* structure) override;

    TextRendering::IRenderedPageStructure* PageStructure() const;
    // False while running titles are hidden (view flag 0x80).
    bool HasHeaderRunningTitle() const;
    bool HasFooterRunningTitle() const;
    CEditorRunningTitle* GetHeaderRunningTitle() const;
    CEditorRunningTitle* GetFooterRunningTitle() const;
    CEditorPageStructureWithoutRunningTitles* GetTextWithoutRunningTitles() const;

private:
    void createText();
    void createRunningTitles();
    void createRunningTitle(TextRendering::IRenderedItem* node, bool header);
    void deleteRunningTitles();
    CEditorItem* findItemByPoint(const PObj::CPoint& point) const;
    bool isPointInActiveItem(const CEditorItem* item, const PObj::CPoint& point) const;
    void drawTextFlow(CGContext* context, const PObj::CRect& clip) const;
    void drawPageStruct(CGContext* context, const PObj::CRect& clip) const;
    void drawHiddenRunningTitles(CGContext* context, const PObj::CRect& clip) const;
    void drawHiddenRunningTitle(CGContext* context, const PObj::CRect& clip, TextRendering::IRenderedRunningTitle* title) const;

    PObj::CRect activeArea;
};

// The page without its running titles: background pictures, the page text, the incuts of the page.
class PELM_EXPORT CEditorPageStructureWithoutRunningTitles : public CEditorDefaultItem {
public:
    CEditorPageStructureWithoutRunningTitles(CRenderSystemX* system, TextRendering::IRenderedPageStructure* structure);
    void Create();
    void Delete() override;
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    HCURSOR GetCursor(PObj::CPoint point) const override;
    void UpdateActiveArea() override;
    using CEditorItem::FindItemByPoint;
    CEditorItem* FindItemByPoint(const PObj::CPoint& point) override;

    // Keep-structure mode: whether an item lies under the point; flowing mode: whether the point's y
    // lies within the main text and what follows it.
    bool IsPointInsideActiveArea(const PObj::CPoint& point) const;
    CEditorPageStructureText* GetMainText() const;
    int BackgroundCount() const { return backgroundCount; }
    int ArtefactCount() const { return artefactCount; }
    TextRendering::IRenderedPageStructure* PageStructure() const;

private:
    CEditorItem* findItemByPoint(const PObj::CPoint& point) const;

    int backgroundCount = 0;
    int artefactCount = 0;
    PObj::CRect activeArea;
};

// The page's text: its sections, then its footnotes.
class PELM_EXPORT CEditorPageStructureText : public CEditorDefaultItem {
public:
    CEditorPageStructureText(CRenderSystemX* system, TextRendering::IRenderedPageStructureText* text);
    void Create();
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    HCURSOR GetCursor(PObj::CPoint point) const override;
    bool GetRange(CEditorRange* range) override;
    using CEditorItem::FindItemByPoint;
    CEditorItem* FindItemByPoint(const PObj::CPoint& point) override;
    PObj::CRect GetChildrenPrintBoundRect() const;
    TextRendering::IRenderedPageStructureText* PageStructureText() const;
    // The text rectangle; the union of the children's when the node gives none.
    PObj::CRect TextRect() const;
    PObj::CRect GetRenderedRect() const override;
    // The editing region for the active form, else the text rectangle.
    PObj::CPtr<Image::IRegion> GetTextRegion(bool active) const;
};

// A section: its main text (if any, child 0), then its streams and incuts.
class PELM_EXPORT CEditorPageSection : public CEditorDefaultItem, public TextRendering::IRenderedPageSectionNotification {
public:
    CEditorPageSection(CRenderSystemX* system, TextRendering::IRenderedPageSection* section);
    ~CEditorPageSection() override;
    void Create();
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    HCURSOR GetCursor(PObj::CPoint point) const override;
    bool OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside) override;
    void UpdateActiveArea() override;
    using CEditorItem::FindItemByPoint;
    CEditorItem* FindItemByPoint(const PObj::CPoint& point) override;
    void NotifyBeforePageSectionStructureChange(TextRendering::IRenderedPageSection* section) override;
    void NotifyAfterPageSectionStructureChange(TextRendering::IRenderedPageSection* section) override;

    bool HasMainText() const;
    bool IsPointInSection(const PObj::CPoint& point) const;
    TextRendering::IRenderedPageSection* PageSection() const;
    PObj::CRect ActiveAreaRect() const { return activeArea; }

private:
    void create();
    CEditorItem* findItemByPoint(const PObj::CPoint& point, bool takeLast) const;
    CEditorItem* findActiveIncut() const;

    PObj::CRect activeArea;
};

// A flow of page elements: a column, a footnote.
class PELM_EXPORT CEditorPageStream : public CEditorDefaultItem, public TextRendering::IRenderedPageStreamNotification {
public:
    CEditorPageStream(CRenderSystemX* system, TextRendering::IRenderedPageStream* stream);
    ~CEditorPageStream() override;
    void Create();
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    void NotifyBeforePageStreamStructureChange(TextRendering::IRenderedPageStream* stream) override;
    void NotifyAfterPageStreamStructureChange(TextRendering::IRenderedPageStream* stream) override;
    TextRendering::IRenderedPageStream* PageStream() const;
};

// A block set into the flow at its own place, with its background, border and clip.
class PELM_EXPORT CEditorIncut : public CEditorPageStream {
public:
    CEditorIncut(CRenderSystemX* system, TextRendering::IRenderedIncut* incut);
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    HCURSOR GetCursor(PObj::CPoint point) const override;
    bool GetRange(CEditorRange* range) override;
    PObj::CRect GetChildrenPrintBoundRect() const;
    uint32_t GetBackgroundColor() const;
    // The editing region for the active form, else the region.
    PObj::CPtr<Image::IRegion> GetIncutRegion(bool active) const;
    TextRendering::IRenderedIncut* Incut() const;
};

// The columns of a section, one page stream each.
class PELM_EXPORT CEditorMainText : public CEditorDefaultItem {
public:
    CEditorMainText(CRenderSystemX* system, TextRendering::IRenderedMainText* text);
    void Create();
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    using CEditorItem::FindItemByPoint;
    CEditorItem* FindItemByPoint(const PObj::CPoint& point) override;
    // Column i with the gutters on both its sides; the first and last reach the main text's edges.
    PObj::CRect GetColumnRect(int index) const;
    TextRendering::IRenderedMainText* MainText() const;
};

// A header or footer: its texts under a grey veil, the active text above it.
class PELM_EXPORT CEditorRunningTitle : public CEditorDefaultItem {
public:
    CEditorRunningTitle(CRenderSystemX* system, TextRendering::IRenderedRunningTitle* title);
    void Create();
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    HCURSOR GetCursor(PObj::CPoint point) const override;
    bool GetRange(CEditorRange* range) override;
    void UpdateActiveArea() override;
    using CEditorItem::FindItemByPoint;
    CEditorItem* FindItemByPoint(const PObj::CPoint& point) override;
    // The item rectangle (active form) or the title rectangle, cut to the page in keep-structure
    // mode.
    PObj::CRect GetRunningTitleRect(bool active) const;
    PObj::CRect GetChildrenPrintBoundRect() const { return GetRunningTitleRect(false); }
    TextRendering::IRenderedRunningTitle* RunningTitle() const;
    PObj::CRect ActiveAreaRect() const { return activeArea; }

private:
    PObj::CRect activeArea;
};

// One text of a running title: its text flow, drawn and hit inside the text's rectangle over the
// page background; framed while active, with its border markers while inactive.
class PELM_EXPORT CEditorRunningTitleText : public CEditorDefaultItem {
public:
    CEditorRunningTitleText(CRenderSystemX* system, TextRendering::IRenderedRunningTitleText* text);
    void Create();
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    HCURSOR GetCursor(PObj::CPoint point) const override;
    TextRendering::IRenderedRunningTitleText* RunningTitleText() const;
    // The rectangle the text occupies (render units): the rendered one when active or outside
    // page-structure mode, else the text's own, across the page width when it is the title's only
    // text.
    PObj::CRect getRunningTitleRect(bool active) const;

private:
    void drawBorder(CGContext* context) const;
};
