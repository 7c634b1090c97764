// The render system of the text editor and its subsystems.
#include "PelmUI/Editor/RenderSystem.h"
#include "PelmUI/Editor/EditorViewConfig.h"

#include <algorithm>

#include "Engine/UndoStack.h"
#include "PObj/ShellPortCalls.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/HyperlinkManager.h"
#include "PelmUI/Editor/EditorLayout.h"
#include "PelmUI/Editor/EditorPageStructure.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "Engine/Layout.h"
#include "PelmUI/EditorViewSettings.h"
#include "PelmUI/IgnoredWords.h"
#include "PelmUI/SpellAndFind/WordSpellingChecker.h"
#include "Engine/Session.h"
#include "Engine/Languages.h"
#include "Wemu/Cursors.h"
#include "PelmUI/Editor/Tools/EditorPrinter.h"
#include "PelmUI/Editor/Tools/FlagsConvertor.h"
#include "Toolset/Interfaces/NotifyImpl.h"

// --- link ---------------------------------------------------------------------------------------

// Whoever attached a link detaches it; one still attached here is reported as a warning and dropped
// (a destructor cannot raise).
CRenderSystemLink::~CRenderSystemLink()
{
    // The normal case: DetachRenderSystemLink has cleared the pointer, so there is nothing to
    // report.
    if (system == nullptr)
        return;
    try {
        // The internal error is raised just to be caught below: this gives the warning a proper
        // exception object, while nothing leaves the destructor.
        POBJ_INTERNAL_ERROR();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

void CRenderSystemLink::AttachRenderSystemLink(CRenderSystemX* value)
{
    // Attaching is allowed once. A second attach without a detach between, even to the same
    // system, is an internal error, as is a null system.
    if (value == nullptr || system != nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    system = value;
}

void CRenderSystemLink::DetachRenderSystemLink()
{
    // Detaching must pair with one attach; a second detach is an internal error, so owners call it
    // from exactly one place in their teardown.
    if (system == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    system = nullptr;
}

// The accessors below all go through here, so using a link before attach or after detach ends in
// the internal error and not in a silent null. Code that may run unattached asks HasRenderSystem
// first, as SetScale does.
CRenderSystemX* CRenderSystemLink::RenderSystem() const
{
    if (system == nullptr)
        POBJ_INTERNAL_ERROR();
    return system;
}

CScaleSystemX* CRenderSystemLink::ScaleSystem() const { return RenderSystem()->ScaleSystem(); }
CScrollSystemX* CRenderSystemLink::ScrollSystem() const { return RenderSystem()->ScrollSystem(); }
CViewportSystem* CRenderSystemLink::ViewportSystem() const { return RenderSystem()->ViewportSystem(); }
CSelectionSystem* CRenderSystemLink::SelectionSystem() const { return RenderSystem()->SelectionSystem(); }
CDragDropSystem* CRenderSystemLink::DragDropSystem() const { return RenderSystem()->DragDropSystem(); }
IEditorViewSettings* CRenderSystemLink::EditorSettings() const { return RenderSystem()->EditorSettings(); }
const IEditorViewStaticConfig* CRenderSystemLink::EditorStaticConfig() const { return RenderSystem()->EditorStaticConfig(); }
IUndoStack* CRenderSystemLink::UndoStack() const { return RenderSystem()->UndoStack(); }
CEditorItem* CRenderSystemLink::Tree() const { return RenderSystem()->Tree(); }

// --- cursors and ranges ---------------------------------------------------------------------------

void CEditorCursor::SetLocation(CEditorItem* newItem, int newIndex)
{
    // NotSet is the lowest index accepted: it marks a cursor without a position, and whatever lies
    // below it is refused before the old location is touched.
    if (newIndex < NotSet) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    item = newItem;
    index = newIndex;
}

// Every range owns its region object, created here; Reset then gives the remaining fields their
// first values.
CEditorRange::CEditorRange(const CScaleSystemX* scale) : scale(scale)
{
    region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    Reset();
}

// Delegating to the scale constructor first gives the copy a region of its own. Copy then fills
// that region, so changing one range's region leaves the other's alone.
CEditorRange::CEditorRange(const CEditorRange& other) : CEditorRange(other.scale) { Copy(other); }

CEditorRange& CEditorRange::operator=(const CEditorRange& other)
{
    if (this != &other) {
        scale = other.scale;
        Copy(other);
    }
    return *this;
}

void CEditorRange::Copy(const CEditorRange& other)
{
    if (this == &other)
        return;
    anchor.Copy(other.anchor);
    cursor.Copy(other.cursor);
    mask = other.mask;
    bindingPoint = other.bindingPoint;
    // The region and caret are a cache of the geometry for the two cursors. When the source's
    // cache is stale it is not worth copying: both are emptied here and the copy is marked stale
    // as well.
    if (other.valid) {
        region->CopyFrom(other.region.Ptr());
        caretRect = other.caretRect;
    } else {
        region->SetRect(PObj::CRect());
        caretRect = PObj::CRect();
    }
    valid = other.valid;
}

// With moveAnchor false the anchor stays and the selection stretches from it to the new cursor;
// with true both ends meet and the range is empty. The geometry is just marked stale here, so the
// region and caret must not be read until the range is updated.
void CEditorRange::SetLocation(CEditorItem* item, int index, bool moveAnchor, uint32_t newMask)
{
    cursor.SetLocation(item, index);
    if (moveAnchor)
        anchor.SetLocation(item, index);
    mask = newMask;
    valid = false;
}

// The mask given to SetLocation decides which coordinates may change. A coordinate whose bit is
// missing keeps its old value, so a caret moved through lines of different length can hold on to
// its column.
void CEditorRange::SetCaretBindingPoint(const PObj::CPoint& point)
{
    if (mask & BindX)
        bindingPoint.x = point.x;
    if (mask & BindY)
        bindingPoint.y = point.y;
}

// The binding point is stored in visible units; the two Render variants convert on the way out and
// in. A range built without a scale passes the point through unchanged.
PObj::CPoint CEditorRange::GetCaretBindingPointRender() const
{
    return scale ? scale->VisibleToRender(bindingPoint) : bindingPoint;
}

void CEditorRange::SetCaretBindingPointRender(const PObj::CPoint& point)
{
    SetCaretBindingPoint(scale ? scale->RenderToVisible(point) : point);
}

void CEditorRange::Reset()
{
    anchor.Reset();
    cursor.Reset();
    region->SetRect(PObj::CRect());
    caretRect = PObj::CRect();
    mask = 3;
    bindingPoint = PObj::CPoint(0, 0);
    // An unset range counts as valid because the empty region and caret already are its right
    // geometry, with nothing left to compute.
    valid = true;
}

// --- scale ----------------------------------------------------------------------------------------

int CConvertor::DisplayPixelsPerInch()
{
    // The logical resolution: high-density screens are served by the surface scale, not here.
    return 96;
}

PObj::CSize CConvertor::CentiPtsToTwips(const PObj::CSize& s) { return PObj::CSize(CentiPtsToTwips(s.cx), CentiPtsToTwips(s.cy)); }
// MulDiv multiplies in 64 bits and rounds to the nearest, so large pages don't overflow midway.
// There are 1440 twips to the inch: at 300 dots per inch one dot is 4.8 twips and becomes 5, while
// 300 dots give exactly 1440.
int CConvertor::DotsToTwips(int value, int resolution) { return MulDiv(value, 1440, resolution); }
PObj::CSize CConvertor::DotsToTwips(const PObj::CSize& s, int resolution)
{
    return PObj::CSize(DotsToTwips(s.cx, resolution), DotsToTwips(s.cy, resolution));
}
// The edges are converted one by one and not the width, so two rectangles that share an edge in
// dots still share it in twips.
PObj::CRect CConvertor::DotsToTwips(const PObj::CRect& r, int resolution)
{
    return PObj::CRect(DotsToTwips(r.left, resolution), DotsToTwips(r.top, resolution), DotsToTwips(r.right, resolution),
                       DotsToTwips(r.bottom, resolution));
}
int CConvertor::TwipsToDots(int value, int resolution) { return MulDiv(value, resolution, 1440); }
PObj::CSize CConvertor::TwipsToDots(const PObj::CSize& s, int resolution)
{
    return PObj::CSize(TwipsToDots(s.cx, resolution), TwipsToDots(s.cy, resolution));
}
int CConvertor::TwipsToPixels(int value) const { return MulDiv(value, pixelsPerInch, 1440); }
int CConvertor::DotsToPixels(int value, int resolution) const { return MulDiv(value, pixelsPerInch, resolution); }

// The field is set directly and not through SetScale, so the first scale reloads no pictures. The
// link must be attached before other methods reach for the settings or the tree.
void CScaleSystemX::Create(CRenderSystemX* system, int percent)
{
    link.AttachRenderSystemLink(system);
    scale = convertor.InchesToPixels(percent);
}

// Must run before the object is destroyed, or the link's destructor reports a warning.
void CScaleSystemX::Delete() { link.DetachRenderSystemLink(); }

void CScaleSystemX::SetScale(int value)
{
    // The scale is the divisor in VisibleToRender, so zero or less is refused.
    if (value < 1) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // UpdateControllers recalculates the scale up to twice per call; without this exit each pass
    // would fetch all the pictures again.
    if (value == scale)
        return;
    scale = value;
    // Pictures are fetched again at the new size.
    if (link.HasRenderSystem() && link.Tree() != nullptr) {
        CReloadPicturesCommand reload(false);
        link.RenderSystem()->ExecuteCommand(reload);
    }
}

PObj::rational CScaleSystemX::GetScaleAsRational() const { return PObj::rational(scale, ScaleBase); }

// The scale is stored as the percentage turned into pixels per inch, so dividing by the pixels of
// one inch gives the percentage back, rounded.
int CScaleSystemX::GetScalePercentage() const { return PObj::Round(scale, convertor.InchesToPixels(1)); }

// Turns the zoom wish from the settings into a number. ST_Normal takes its percentage and ignores
// the page size; the other types fit the given page into the window, so their result changes with
// both the window and the page.
void CScaleSystemX::RecalcScale(const PObj::CSize& pageSize)
{
    IEditorViewSettings* settings = link.EditorSettings();
    PObj::CPtr<IScale> wanted = settings->GetScale();
    const TScaleType type = wanted->GetType();
    // A fit needs a page whose size doesn't depend on the window. Otherwise calcRenderingPageSize
    // takes the width from the view through the current scale, and fitting to that would feed the
    // scale back into itself.
    if (!settings->IsKeepingToPageLayout() && type != ST_Normal) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A message shows no page: the rendering page is a stand-in of one twip, and a fit over it
    // would blow the message up beyond any screen. The message is shown at the screen's own size.
    if (type != ST_Normal && settings->GetEditorMode() == EVM_Message) {
        SetScale(convertor.InchesToPixels(100));
        return;
    }
    int value = 0;
    switch (type) {
    case ST_Normal:
        value = convertor.InchesToPixels(wanted->GetValue());
        break;
    case ST_Width:
        value = std::max(calcHorizontalScale(pageSize.cx), 0);
        break;
    case ST_Height:
        value = std::max(calcVerticalScale(pageSize.cy), 0);
        break;
    case ST_Whole:
        // The smaller of the two fits wins, so the whole page is visible: 9000 across and 7000
        // down give 7000. A vertical result of 0 means the window has no height to fit and is
        // ignored, leaving 9000.
        value = calcHorizontalScale(pageSize.cx);
        if (value >= 1) {
            const int vertical = calcVerticalScale(pageSize.cy);
            if (vertical > 0)
                value = std::min(value, vertical);
        }
        break;
    default:
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A window with no room yields 0, which SetScale would refuse, so the smallest legal scale is
    // used until there is room.
    SetScale(std::max(value, 1));
}

PObj::CRect CScaleSystemX::fitWindow() const
{
    PObj::CRect window = link.ViewportSystem()->GetWindowScreenRect();
    IEditorViewSettings* settings = link.EditorSettings();
    if (settings->HasPageBorder()) {
        const PObj::CSize border = settings->GetWindowBorderSize();
        // The border comes off both sides: a window 800 wide with a border of 10 leaves 780 for
        // the page.
        window.DeflateRect(border.cx, border.cy);
    }
    return window;
}

int CScaleSystemX::fit(int window, int page) const
{
    if (page < 1) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    // Solves page * scale / ScaleBase = window for the scale. A window without size is an ordinary
    // state and gives 0, while a page below 1 is a caller's error, since it is the divisor.
    return window < 1 ? 0 : MulDiv(window, ScaleBase, page);
}

int CScaleSystemX::calcHorizontalScale(int pageWidth) const
{
    if (pageWidth < 1) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    return fit(fitWindow().Width(), pageWidth);
}

int CScaleSystemX::calcVerticalScale(int pageHeight) const
{
    if (pageHeight < 1) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    return fit(fitWindow().Height(), pageHeight);
}

// The inverse of RenderToVisible, but both round, so a round trip can drift. At half scale 3
// render units become 2 visible ones, and those come back as 4. Keep the original value where
// exactness matters.
int CScaleSystemX::VisibleToRender(int value) const { return MulDiv(value, ScaleBase, scale); }
PObj::CPoint CScaleSystemX::VisibleToRender(const PObj::CPoint& p) const { return PObj::CPoint(VisibleToRender(p.x), VisibleToRender(p.y)); }
PObj::CSize CScaleSystemX::VisibleToRender(const PObj::CSize& s) const { return PObj::CSize(VisibleToRender(s.cx), VisibleToRender(s.cy)); }
PObj::CRect CScaleSystemX::VisibleToRender(const PObj::CRect& r) const
{
    return PObj::CRect(VisibleToRender(r.left), VisibleToRender(r.top), VisibleToRender(r.right), VisibleToRender(r.bottom));
}
int CScaleSystemX::RenderToVisible(int value) const { return MulDiv(value, scale, ScaleBase); }
PObj::CPoint CScaleSystemX::RenderToVisible(const PObj::CPoint& p) const { return PObj::CPoint(RenderToVisible(p.x), RenderToVisible(p.y)); }
PObj::CSize CScaleSystemX::RenderToVisible(const PObj::CSize& s) const { return PObj::CSize(RenderToVisible(s.cx), RenderToVisible(s.cy)); }
// Converts edges, so neighbouring rectangles stay neighbours, but the width may differ from the
// same width converted as a size. At half scale the edges 1 and 4 become 1 and 2, a width of 1,
// while a size of 3 becomes 2.
PObj::CRect CScaleSystemX::RenderToVisible(const PObj::CRect& r) const
{
    return PObj::CRect(RenderToVisible(r.left), RenderToVisible(r.top), RenderToVisible(r.right), RenderToVisible(r.bottom));
}

// Changes the given parameters in place, so pass a copy if the unscaled ones are still needed.
// Parameters without font formatting are left as they are.
void CScaleSystemX::RenderToVisible(ICharParams* params) const
{
    IFontFormatting* font = params->GetFontFormatting();
    if (font == nullptr)
        return;
    constexpr int twips = 3;
    // At a small zoom the size could round to 0; the floor of 1 keeps the font usable. Spacing has
    // no floor, since zero and negative spacing are meaningful.
    font->SetSize(std::max(RenderToVisible(font->GetSize(twips)), 1), twips);
    font->SetSpacing(RenderToVisible(font->GetSpacing(twips)), twips);
}

// Scales the region in place, rectangle by rectangle. Those that shrink to nothing are dropped,
// but a region that had rectangles doesn't disappear entirely: if all of them vanish, one pixel
// stands in for them.
void CScaleSystemX::RenderToVisible(Image::IRegion* region) const
{
    PObj::CArray<PObj::CRect> rects;
    region->GetRects(rects);
    PObj::CRect fallback;
    bool fallbackMade = false;
    // Runs from the end because DeleteAt shifts the rectangles behind the deleted one, which have
    // been handled by then.
    for (int i = rects.Size() - 1; i >= 0; i--) {
        const PObj::CRect visible = RenderToVisible(rects[i]);
        if (visible.IsRectEmpty()) {
            if (!fallbackMade) {
                // At a quarter scale a strip from 40 to 41 rounds to 10 and 10 and is empty; the
                // fallback is then 10 to 11. The first empty rectangle met supplies it, and it is
                // used only when no other rectangle survives.
                fallback = PObj::CRect(visible.left, visible.top, visible.left + 1, visible.top + 1);
                fallbackMade = true;
            }
            rects.DeleteAt(i, 1);
        } else {
            rects[i] = visible;
        }
    }
    // A region that came in with no rectangles also lands here; its fallback was not made, so it
    // stays empty.
    if (rects.Size() == 0)
        region->SetRect(fallback);
    else
        region->SetRects(rects);
}

// --- commands ---------------------------------------------------------------------------------

namespace {

// The deepest active item under the item (the item itself when no child is active).
CEditorItem* deepestActive(CEditorItem* item)
{
    CEditorItem* found = item->ActiveChild();
    return found ? deepestActive(found) : item;
}

}  // namespace

CUpdateActiveItemsCommand::CUpdateActiveItemsCommand(CRenderSystemX* system)
    : CDefaultEditorCommand(DM_OnlyOneSelected, &system->SelectionSystem()->Range()), system(system)
{
}

// Does the whole job before any walk: it compares the item that was active with the one under the
// cursor and switches the two parent chains. A root that is not active means there was no active
// item, and a cursor without an item means that there will be none.
bool CUpdateActiveItemsCommand::BeforeExecute(CEditorItem* root)
{
    CEditorItem* old = root->IsActive() ? deepestActive(root) : nullptr;
    CEditorItem* now = system->SelectionSystem()->Range().Cursor().GetItem();
    if (now == old)
        return false;
    // Without both an old and a new item there is no common parent, and the loops below run all
    // the way up to the root.
    CEditorItem* common = (old && now) ? CEditorItem::GetDeepestCommonParent(old, now) : nullptr;
    // Only the branch below the common parent is switched off, so shared ancestors don't flicker
    // through an inactive state.
    for (CEditorItem* item = old; item && item != common; item = item->Parent()) {
        item->Activate(false);
        item->UpdateActiveArea();
    }
    for (CEditorItem* item = now; item && item != common; item = item->Parent()) {
        item->Activate(true);
        item->UpdateActiveArea();
    }
    // The shared ancestors stay active, but their active area is updated too, since the active
    // item beneath them has changed.
    for (CEditorItem* item = common; item; item = item->Parent()) {
        item->Activate(true);
        item->UpdateActiveArea();
    }
    return false;
}

bool CMoveAnchorToLineBeginOrEndCommand::ExecuteOnItem(CEditorItem* item)
{
    auto* paragraph = dynamic_cast<CEditorParagraph*>(item);
    if (paragraph == nullptr)
        return CDefaultEditorCommand::ExecuteOnItem(item);
    // Of all the paragraphs the walk may reach, just the one holding the anchor acts; the others
    // report that nothing was done.
    if (range->Anchor().GetItem() != paragraph)
        return false;
    const int position = paragraph->GetCursorPosition(range->Anchor());
    const int index = paragraph->FindLineIndexBySymbol(position, false);
    PObj::CPtr<TextRendering::IRenderedParagraphLine> line = paragraph->GetLine(index);
    // The line's end is the position after its last character: for a line starting at 10 with 5
    // characters the anchor goes to 10 or to 15. Only the anchor moves; the cursor is left to the
    // caller.
    range->Anchor().SetLocation(paragraph, toBegin ? line->GetFirst() : line->GetFirst() + line->GetCount());
    return true;
}

bool CReloadPicturesCommand::ExecuteOnItem(CEditorItem* item)
{
    auto* paragraph = dynamic_cast<CEditorParagraph*>(item);
    if (paragraph == nullptr)
        return CDefaultEditorCommand::ExecuteOnItem(item);
    // A slot may hold no picture item, hence the null test inside the loop.
    for (int i = 0; i < paragraph->InlinePicturesCount(); i++)
        if (CEditorInlinePicture* picture = paragraph->GetInlinePicture(i))
            picture->ReloadPicture(reattach);
    return true;
}

// The walk merely gathers paragraphs. The update waits for AfterExecute because every paragraph
// needs the languages of all the others, which are known once the walk is over.
bool CUpdateParagraphWordsCommand::ExecuteOnItem(CEditorItem* item)
{
    if (auto* paragraph = dynamic_cast<CEditorParagraph*>(item)) {
        paragraphs.Add(paragraph);
        return true;
    }
    return CDefaultEditorCommand::ExecuteOnItem(item);
}

bool CUpdateParagraphWordsCommand::AfterExecute(bool handled)
{
    // Nothing to do while no word set has changes waiting.
    bool waiting = false;
    // Stops at the first word set with changes, so an idle walk skips the language lookups below.
    for (int i = 0; i < paragraphs.Size() && !waiting; i++)
        waiting = paragraphs[i]->ParagraphWordSet().HasChanges();
    if (!waiting)
        return handled;
    // The languages in use: the internal names of the paragraphs' base languages, each once.
    PObj::CArray<PObj::CUnicodeString> languages;
    for (int p = 0; p < paragraphs.Size(); p++) {
        CEditorParagraph* paragraph = paragraphs[p];
        const PObj::CArray<PObj::CUnicodeString>& baseNames = paragraph->ParagraphWordSet().BaseLanguages();
        for (int i = 0; i < baseNames.Size(); i++) {
            // Base names that are empty, or for which the cache has no internal name, are left out
            // of the list.
            const PObj::CUnicodeString name =
                baseNames[i].IsEmpty() ? PObj::CUnicodeString()
                                       : paragraph->RenderSystem()->LanguageNameCache()->GetInternalLanguageName(baseNames[i]);
            if (!name.IsEmpty() && !languages.Has(name))
                languages.Add(name);
        }
    }
    // Every paragraph gets the full list, not just those with waiting changes. Where UpdateWords
    // reports a difference, the pending mark is set upwards from the paragraph for the later
    // spelling check.
    for (int p = 0; p < paragraphs.Size(); p++)
        if (paragraphs[p]->ParagraphWordSet().UpdateWords(languages))
            paragraphs[p]->SetAttributeUp(CEditorItem::A_SpellingPending, true);
    return handled;
    return true;
}

// --- render system ----------------------------------------------------------------------------

CRenderSystemX::CRenderSystemX(IEditorViewSettings* settings)
    : settings(settings), staticConfig(new CEditorViewStaticConfig), viewport(this), selection(this), dragDrop(this, &scale)
{
    if (settings == nullptr)
        POBJ_INTERNAL_ERROR();
    // 100 % until the view sets its zoom; a new zoom reloads the tree's pictures.
    scale.Create(this, 100);
    scroll.Create(this);
    // The callback captures this without owning it, which holds because the selection is a member
    // and ends with the render system.
    selection.OnCurrentParamsChanged = [this] { DoNotifyEditorCurrentParamsChanged(); };
    hyperlinks = std::make_unique<CHyperlinkManager>();
    hyperlinks->Create(this);
}

CRenderSystemX::~CRenderSystemX()
{
    // Covers an owner that did not call Delete, or a Create that got partway. An exception is
    // swallowed here, as it must not leave a destructor.
    if (root != nullptr || renderer || documentsAdvised) {
        try {
            Delete();
        } catch (PObj::CException* e) {
            e->Delete();
        }
    }
    toolTips.Delete();
    hyperlinks->Delete();
    viewport.Delete();
    scroll.Delete();
    // Undoes the constructor's order: the scale was created first and goes last, and its link has
    // to be detached before the member is destroyed.
    scale.Delete();
}

// Builds the renderer and the item tree. For the page modes SetPageLayout must come first, because
// createPageTree refuses to work without a layout. A second Create needs a Delete between, and as
// Delete also drops the layout, that has to be set again.
void CRenderSystemX::Create(ITextStorage* textStorage, Image::IUndoableImageDocument* imageDocument, IText* shownText,
                            int paragraph)
{
    if (root != nullptr || renderer) {
        POBJ_INTERNAL_ERROR();  // created already
        return;
    }
    storage = textStorage;
    document = imageDocument;
    text = shownText;
    renderer = PObj::CreateObject<TextRendering::IRenderer>(L"TextRendering.Renderer");
    adviseDocuments(true);
    try {
        // The renderer needs its page size, fonts and flags before the tree is built, since
        // createTree lays the text out with them.
        UpdateRendererSettings(nullptr);
        createTree(paragraph);
        selection.CreateCaret();
    } catch (PObj::CException*) {
        // Everything this call took is given back; the caller learns why.
        Delete();
        // Rethrows the caught exception after the cleanup. The object is then as before Create,
        // except that the layout given earlier is gone as well.
        throw;
    }
}

void CRenderSystemX::createTree(int paragraph)
{
    // The ranges refer to items by pointer, so they are cleared before a new tree takes over.
    selection.Range().Reset();
    selection.ErrorRange().Reset();
    dragDrop.DroppedRange().Reset();
    const int mode = settings->GetEditorMode();
    // A message has no item tree at all; the other methods must therefore accept a null root.
    if (mode == EVM_Message) {
        if (root != nullptr)
            POBJ_INTERNAL_ERROR();
        return;
    }
    // The exact page mode has two sources: with a text it shows that text, without one the page
    // layout. The page structure mode uses the layout even when there is a text.
    if (mode == EVM_PageStructure || (mode == EVM_ExactPage && !text)) {
        createPageTree(mode);
        return;
    }
    if (mode != EVM_ExactPage) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    TextRendering::CTextPos first, end;
    // A paragraph of -1 stands for the whole text, passed to the renderer as null bounds.
    const bool part = paragraph != -1;
    if (part) {
        if (paragraph < 0 || paragraph >= text->GetParagraphsCount()) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        first = {paragraph, 0};
        // The end includes the paragraph break: for paragraph 3 with a length of 11 counting its
        // break, the part runs from {3, 0} to {3, 11}.
        end = {paragraph, text->GetParagraph(paragraph)->LengthWithParagraphBreak()};
    }
    PObj::CPtr<TextRendering::IRenderedText> rendered =
        renderer->RenderText(text, part ? &first : nullptr, part ? &end : nullptr, nullptr, storage.Ptr());
    // The owner frees the item if Create raises; root is set only once the item is complete, so no
    // half-built tree becomes reachable.
    PObjExt::CPtrOwner<CEditorText> item(new CEditorText(this, rendered));
    item->Create();
    root = item.Detach();
    RenderItemsNeedToRender();
}

void CRenderSystemX::deleteTree()
{
    // Must come before the items are deleted, or the ranges would point at freed items.
    selection.Range().Reset();
    selection.ErrorRange().Reset();
    dragDrop.DroppedRange().Reset();
    if (root) {
        CEditorItem* old = root;
        // The root is cleared before the items are torn down, so a call that comes back here
        // meanwhile finds no tree.
        root = nullptr;
        old->Delete();
        delete old;
    }
    if (renderer)
        renderer->DropTree();
}

// Only stores the three parts; the tree is not rebuilt here. The block map belongs to the former
// layout and is emptied.
void CRenderSystemX::SetPageLayout(::ILayout* value, TextRendering::ILayout* adapter, IPageStructure* structure)
{
    layout = value;
    rendererLayout = adapter;
    pageStructure = structure;
    blocksById.clear();
}

void CRenderSystemX::createPageTree(int mode)
{
    // The exact page can do without a page structure; the page structure mode cannot.
    if (!rendererLayout || !storage || (mode == EVM_PageStructure && !pageStructure)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (mode == EVM_PageStructure) {
        PObj::CPtr<TextRendering::IRenderedPageStructure> rendered =
            renderer->RenderPageStructure(pageStructure, rendererLayout, storage);
        PObjExt::CPtrOwner<CEditorPageStructure> item(new CEditorPageStructure(this, rendered));
        item->Create();
        root = item.Detach();
    } else {
        PObj::CPtr<TextRendering::IRenderedExactPage> rendered = renderer->RenderExactPage(rendererLayout, storage, pageStructure);
        PObjExt::CPtrOwner<CEditorExactPage> item(new CEditorExactPage(this, rendered));
        item->Create();
        root = item.Detach();
    }
    RenderItemsNeedToRender();
}

bool CRenderSystemX::HasBlocks() const
{
    if (!layout || !layout->GetBlock())
        return false;
    // A layout whose root block is not a container, or is an empty one, counts as having no
    // blocks, which IsFullScreenMessage then treats like the message mode.
    auto* container = dynamic_cast<IContainerBlock*>(layout->GetBlock());
    return container && container->GetBlocks() && container->GetBlocks()->Count() > 0;
}

bool CRenderSystemX::IsFullScreenMessage() const { return !HasBlocks() || settings->GetEditorMode() == EVM_Message; }

::IBlock* CRenderSystemX::GetBlockById(const PObj::CUnicodeString& id) const
{
    // Looks in the map first and rebuilds it from the layout on a miss or when the block found has
    // moved to another layout. An id that no block carries therefore costs a full collection on
    // each call.
    if (!layout || !layout->GetBlock() || id.IsEmpty())
        return nullptr;
    const std::wstring key(id.Ptr(), static_cast<size_t>(id.Length()));
    auto found = blocksById.find(key);
    // The map holds its blocks, so one that left the layout is still there to ask.
    if (found == blocksById.end() || found->second->GetLayout() != layout.Ptr()) {
        blocksById.clear();
        CBlocksArray blocks;
        layout->GetBlock()->CollectBlocks(Engine::BS_All, blocks);
        for (int i = 0; i < blocks.Size(); i++) {
            const PObj::CUnicodeString blockId = blocks[i]->GetId();
            // When two blocks share an id, the one collected later replaces the earlier.
            blocksById[std::wstring(blockId.Ptr(), static_cast<size_t>(blockId.Length()))] = blocks[i];
        }
        found = blocksById.find(key);
    }
    return found == blocksById.end() ? nullptr : found->second.Ptr();
}

PObj::CSize CRenderSystemX::GetPageSize() const
{
    // An empty size means there is no renderer; UpdateControllers reads it as nothing laid out.
    return renderer ? renderer->GetSettings()->GetLaidOutPageSize() : PObj::CSize();
}

// Takes back what Create and SetPageLayout gave, and leaves the object ready for another Create.
// It also serves as the cleanup of a failed Create, so it must cope with a missing tree or
// renderer.
void CRenderSystemX::Delete()
{
    adviseSettings(false);
    toolTips.Delete();
    hyperlinks->FillLinkData(CHyperlinkManagerParams());
    // The tree goes before the renderer, since deleteTree still has to tell the renderer to drop
    // its own.
    deleteTree();
    // Must run while document and pageStructure are still set, because those pointers are what it
    // unsubscribes from.
    adviseDocuments(false);
    renderer = nullptr;
    // A new renderer may get the address of the old one, so comparing passedTo alone would not be
    // enough; clearing this flag makes the next pass send all the settings.
    rendererSettingsPassed = false;
    passedTo = nullptr;
    text = nullptr;
    document = nullptr;
    storage = nullptr;
    layout = nullptr;
    rendererLayout = nullptr;
    pageStructure = nullptr;
    blocksById.clear();
}

int CRenderSystemX::GetImageResolution() const
{
    if (!document) {
        POBJ_INTERNAL_ERROR();
        return 300;
    }
    return document->GetImage()->GetResolution();
}

PObj::CSize CRenderSystemX::GetImageSize() const
{
    if (!document) {
        POBJ_INTERNAL_ERROR();
        return {};
    }
    return document->GetImage()->GetSize();
}

// Print sets the printing mark for its duration, which hides the special characters on paper
// whatever the settings say.
bool CRenderSystemX::IsShowSpecials() const { return !printing && settings->IsShowSpecials(); }

void CRenderSystemX::SetIgnoredWordsStorage(ISpellingIgnoredWordsStorage* value) { ignoredWords = value; }
ILanguageDatabase* CRenderSystemX::LanguageDatabase() const
{
    // Created at the first request unless SetLanguageDatabase supplied one before, so views that
    // need no languages don't pay for it.
    if (!languages) {
        PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
        languages = PObj::CreateObject<ILanguageDatabase>(session->GetLanguageDatabaseClassName());
    }
    return languages.Ptr();
}

void CRenderSystemX::SetLanguageDatabase(ILanguageDatabase* value)
{
    languages = value;
    // A name cache already in use is refilled from the new database; one not yet made will take it
    // when first asked for.
    if (languageNames && languages)
        languageNames->Create(languages.Ptr());
}

CBaseToInternalLanguageNameCache* CRenderSystemX::LanguageNameCache() const
{
    if (!languageNames) {
        languageNames = std::make_unique<CBaseToInternalLanguageNameCache>();
        languageNames->Create(LanguageDatabase());
    }
    return languageNames.get();
}

// Groups nest by counting: just the outermost Begin opens a group on the stack and the matching
// End closes it. Two Begins and two Ends make one undo step.
void CRenderSystemX::BeginSelectionUndoGroup()
{
    if (undoDepth++ == 0) {
        undoEventMade = false;
        if (undoStack)
            undoStack->BeginGroup();
    }
}

void CRenderSystemX::EndSelectionUndoGroup()
{
    if (undoDepth <= 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (--undoDepth == 0 && undoStack)
        undoStack->EndGroup();
}

void CRenderSystemX::CreateSelectionUndoEvent()
{
    // At most one selection event is made per outermost group, and none outside a group. A key
    // that changes the selection several times thus records the state before the first change.
    if (undoEventMade || undoDepth < 1)
        return;
    if (editorView != nullptr)
        editorView->CreateSelectionUndoEvent();
    undoEventMade = true;
    selectionUndoEvents++;
}

// Lays out what is waiting, brings the word sets up to date and repaints the changed area. The
// input handlers call it first, so that they work on current positions, and it does nothing
// without a tree.
void CRenderSystemX::RenderItemsNeedToRender()
{
    if (!root || !renderer)
        return;
    PObj::CRect changed;
    try {
        changed = renderer->RenderWaiting();
    } catch (PObj::CException* e) {
        // The page cannot be shown: its error takes the tree's place until the next page or mode.
        const PObj::CUnicodeString message = e->MessageText();
        // The message is copied out before the tree goes, then handed to the listener; the
        // exception still travels on to the caller.
        deleteTree();
        if (OnPageError)
            OnPageError(message);
        throw;
    }
    // The words follow the text only where word sets queued changes since the last walk.
    if (CParagraphWordSet::ChangeStamp() != wordsStamp) {
        CUpdateParagraphWordsCommand words;
        ExecuteCommand(words);
        wordsStamp = CParagraphWordSet::ChangeStamp();
    }
    if (changed.IsRectEmpty())
        return;
    PObj::CRect visible = scale.RenderToVisible(changed);
    const PObj::CSize inflate = DrawSupport::ActiveBorderInflate(), width = DrawSupport::ActiveBorderWidth();
    // The border of an active item is drawn outside its rectangle, so the area grows by the
    // border's distance and width; otherwise old pieces of it would stay on screen.
    visible.InflateRect(inflate.cx + width.cx, inflate.cy + width.cy);
    viewport.InvalidateRect(visible);
}

void CRenderSystemX::Print(CGContext* context, TPrintLargePageBehaviour& behaviour)
{
    // Waiting changes are laid out first so that the printed page matches the text.
    RenderItemsNeedToRender();
    {
        CScrollShiftSaver place(this);
        CEditorPrinter printer(this);
        // The destructor clears the mark even when printing raises, so special characters come
        // back on screen. Leaving the inner block ends the mark first, then the printer, then
        // restores the scroll place, all before the controllers are updated.
        struct CPrintingMark {
            explicit CPrintingMark(bool& mark) : mark(mark) { mark = true; }
            ~CPrintingMark() { mark = false; }
            bool& mark;
        } printingMark(printing);
        printer.Print(context, behaviour);
    }
    UpdateControllers(true);
}

bool CRenderSystemX::IdleCheckSpelling()
{
    if (!root || !spellSettings)
        return false;
    RenderItemsNeedToRender();
    return root->CheckSpelling();
}

// Brings everything into step after a change, and the order matters: the window gives the scale,
// the scale goes into the renderer settings, those shape the layout, and the scroll, range and
// caret are worked out on the finished layout.
void CRenderSystemX::UpdateControllers(bool rangeChanged)
{
    viewport.Update();
    scale.RecalcScale(calcRenderingPageSize(nullptr));
    UpdateRendererSettings(nullptr);
    RenderItemsNeedToRender();
    // The size before the layout was a forecast; the real one is known only now, so a fitted scale
    // is calculated again. The test for sizes above zero also keeps the fit from raising on a page
    // without width or height.
    const PObj::CSize laidOut = GetPageSize();
    if (laidOut.cx > 0 && laidOut.cy > 0)  // nothing laid out without a tree
        scale.RecalcScale(laidOut);
    scroll.Update();
    const bool changed = selection.UpdateRange(rangeChanged);
    if (selection.NeedToUpdateCurrentParams())
        selection.UpdateCurrentParams();
    scroll.Update();
    selection.UpdateErrorRange();
    selection.UpdateRedactionRange();
    if (changed) {
        // The view hears of the new range, block and letter; the links follow the range.
        DoNotifyEditorRangeUpdated();
        UpdateBlock();
        UpdateZoomRect();
        updateLinkController();
    }
}

void CRenderSystemX::ForceFullRerender()
{
    // Remembers the scroll place and restores it at the end, so a full layout doesn't move the
    // reader away.
    CScrollShiftSaver keep(this);
    if (renderer)
        renderer->InvalidateAll();
    // The range's region and caret were measured on the old layout, so they are marked stale
    // before the controllers compute them again.
    selection.Range().Invalidate();
    UpdateControllers(true);
    viewport.Invalidate();
}

bool CRenderSystemX::ExecuteCommand(CDefaultEditorCommand& command) { return root ? command.Execute(root) : false; }

namespace {
// Keys the read-only view drops: Backspace, Tab, Enter, Delete, minus.
bool droppedInReadOnly(unsigned key) { return key == 8 || key == 9 || key == 13 || key == 46 || key == 189; }

// Closes the undo group on each way out of a handler, including an exception, so the depth count
// stays balanced.
class CUndoGroup {
public:
    explicit CUndoGroup(CRenderSystemX* system) : system(system) { system->BeginSelectionUndoGroup(); }
    ~CUndoGroup() { system->EndSelectionUndoGroup(); }

private:
    CRenderSystemX* system;
};
}  // namespace

bool CRenderSystemX::OnKeyDown(unsigned key, bool shift, bool control)
{
    RenderItemsNeedToRender();
    if (!root || (text && text->IsReadOnly() && droppedInReadOnly(key)))
        return false;
    CUndoGroup group(this);
    // Items get a copy of the range as it was when the key came in, so they can compare with it
    // while they change the live selection.
    CEditorRange copy = selection.Range();
    const bool handled = root->OnKeyDown(key, shift, control, &copy);
    // The caret is placed from laid-out lines, so the layout has to catch up with the edit before
    // the range is updated.
    RenderItemsNeedToRender();
    selection.updateRange();
    return handled;
}

bool CRenderSystemX::OnChar(wchar_t c)
{
    RenderItemsNeedToRender();
    // Control characters are not text: 0 to 31, and 127 to 159. Enter, for one, has code 13 and is
    // handled as a key.
    if (!root || c < 32 || (c >= 127 && c <= 159))
        return false;
    CUndoGroup group(this);
    // A typed character replaces the selection, unless only a picture is selected.
    CEditorRange& range = selection.Range();
    // Both ends on the same item, and that item no paragraph, means a picture is selected; typing
    // then doesn't delete it.
    const bool onePicture = range.Cursor().GetItem() == range.Anchor().GetItem() &&
                            dynamic_cast<CEditorParagraph*>(range.Cursor().GetItem()) == nullptr;
    if (range.IsSet() && !range.IsEmpty() && !onePicture) {
        CEditorRange copy = range;
        // Sends the Delete key, code 46, through the tree, so typing "a" over "bcd" first removes
        // the three letters and then inserts. Both happen in the same undo group and are undone
        // together.
        root->OnKeyDown(46, false, false, &copy);
        RenderItemsNeedToRender();
    }
    const bool handled = root->OnChar(c);
    RenderItemsNeedToRender();
    selection.updateRange();
    return handled;
}

bool CRenderSystemX::OnLButton(const PObj::CPoint& visible, unsigned flags, bool down)
{
    RenderItemsNeedToRender();
    if (!root)
        return false;
    // The point goes from window to view by the scroll offset and then to render units by the
    // scale; items know only render units.
    PObj::CPoint point = scale.VisibleToRender(viewport.WindowToView(visible));
    const bool outside = !viewport.IsWindowInScreen(visible);
    // Beyond the screen the horizontal position is set to the left edge, and the flag tells the
    // items that the point was outside.
    if (outside)
        point.x = 0;
    const bool handled = root->OnLButton(point, flags, down, outside);
    // Releasing the button ends a selection in progress whether or not an item handled the event,
    // so a drag let go over empty space doesn't stay open.
    if (!down && IsInsideSelection())
        EndSelection();
    selection.updateRange();
    return handled;
}

bool CRenderSystemX::OnMouseMove(const PObj::CPoint& visible, unsigned flags)
{
    RenderItemsNeedToRender();
    if (!root)
        return false;
    const bool handled = root->OnMouseMove(scale.VisibleToRender(viewport.WindowToView(visible)), flags);
    selection.updateRange();
    return handled;
}

// --- renderer settings ----------------------------------------------------------------------------

const CFlagsConvertor& EditorViewToRendererFlags()
{
    // In each pair the view's flag comes first and the renderer's second. The values differ for
    // most, and 0x100 stands for two renderer bits at once, 0x8000 and 0x4, so the flags cannot be
    // passed through as they are.
    static const CFlagsConvertor::CPair table[] = {
        {0x2, 0x2},     {0x100, 0x8004},  {0x200, 0x8},     {0x4, 0x10},       {0x40, 0x20},       {0x400, 0x40},
        {0x8, 0x80},    {0x20, 0x200},    {0x1, 0x1},       {0x800, 0x800},    {0x1000, 0x1000},   {0x4000, 0x20000},
        {0x8000, 0x40000}, {0x10000, 0x80000}, {0x20000, 0x2000000}, {0x40000, 0x4000000}};
    static const CFlagsConvertor convertor(table, static_cast<int>(std::size(table)), 0);
    return convertor;
}

uint32_t CRenderSystemX::RendererFlags(uint32_t editorFlags, int mode, bool highlightHyperlinks)
{
    // The bit 0x100 is set whatever the view's flags say.
    uint32_t flags = EditorViewToRendererFlags().Convert(editorFlags) | 0x100;
    if (mode == EVM_PageStructure)
        flags |= 0x400000;
    // Each mode listens to its own flag: EVF_KeepPageStructure has no effect in the exact page
    // mode, nor EVF_KeepBlockStructure in the page structure mode.
    const bool exact = (mode == EVM_PageStructure && (editorFlags & EVF_KeepPageStructure)) ||
                       (mode == EVM_ExactPage && (editorFlags & EVF_KeepBlockStructure));
    if (exact)
        flags |= TextRendering::IRendererSettings::RF_Exact;
    if (highlightHyperlinks)
        flags |= TextRendering::IRendererSettings::RF_HyperlinkColor;
    return flags;
}

// Gathers the full set of settings in a record and passes on what differs from the last one. It
// reads the scale, so a scale that has to change must be recalculated before this call.
void CRenderSystemX::UpdateRendererSettings(const PObj::CSize* size)
{
    if (!renderer) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CRendererSettingsRecord next;
    next.Flags = RendererFlags(settings->GetFlags(), settings->GetEditorMode(), settings->HighlightHyperlinks());
    if (document) {
        next.ImageSize = GetImageSize();
        next.ImageResolution = GetImageResolution();
    }
    next.HyperlinkColor = settings->GetHighlightHyperlinkColor();
    next.FontName = settings->GetDefaultTextFontName();
    next.FontFamily = settings->GetDefaultTextFontFamily();
    next.FontSize = CConvertor::PtsToTwips(settings->GetDefaultTextFontSize());
    next.Background = settings->GetBackgroundColor();
    next.Scale = scale.GetScaleAsRational();
    next.BitmapSize = PelmUIGDIStorage().Bitmap(CPelmUIGDIStorage::M_Break0).GetSize();
    next.PageSize = calcRenderingPageSize(size);
    // The renderer lays the whole page out again after any setter: only what changed is passed.
    TextRendering::IRendererSettings* target = renderer->GetSettings();
    // Everything is passed the first time and whenever the renderer offers another settings
    // object, since nothing is known about what that one holds.
    const bool all = !rendererSettingsPassed || passedTo != target;
    const CRendererSettingsRecord& last = passedSettings;
    if (document && (all || next.ImageSize != last.ImageSize))
        target->SetImageSize(next.ImageSize);
    if (document && (all || next.ImageResolution != last.ImageResolution))
        target->SetImageResolution(next.ImageResolution);
    if (all || next.HyperlinkColor != last.HyperlinkColor)
        target->SetHyperlinkColor(next.HyperlinkColor);
    // One setter takes both name and family, so a change in either passes both.
    if (all || next.FontName != last.FontName || next.FontFamily != last.FontFamily)
        target->SetDefaultFont(next.FontName, next.FontFamily);
    if (all || next.FontSize != last.FontSize)
        target->SetDefaultSize(next.FontSize);
    if (all || next.Background != last.Background)
        target->SetBackgroundColor(next.Background);
    if (all || next.Scale != last.Scale)
        target->SetScale(next.Scale);
    if (all || next.BitmapSize != last.BitmapSize)
        target->SetBitmapSize(next.BitmapSize);
    if (all)
        target->SetValue10(10);
    if (all || next.PageSize != last.PageSize)
        target->SetRenderingPageSize(next.PageSize);
    if (all || next.Flags != last.Flags)
        target->SetFlags(next.Flags);
    // Remembered only after all setters are through: if one raises, the old record stays and the
    // next call passes the differences again.
    passedSettings = next;
    passedTo = target;
    rendererSettingsPassed = true;
}

// The first source that applies wins: message, explicit rendering size, page image in the exact
// variants of the two modes, the caller's size, and last the view itself. The message's zero size
// becomes 1 by 1 through the floor at the end, as the fit divides by it.
PObj::CSize CRenderSystemX::calcRenderingPageSize(const PObj::CSize* size) const
{
    PObj::CSize result;
    const int mode = settings->GetEditorMode();
    const uint32_t flags = settings->GetFlags();
    if (mode == EVM_Message) {
        result = PObj::CSize(0, 0);
    } else if (renderingPageSize.cx > 0) {
        result = renderingPageSize;
    } else if (mode == EVM_PageStructure && (flags & EVF_KeepPageStructure)) {
        // The structure's page is the page image, in hundredths of a point.
        const int resolution = GetImageResolution();
        const PObj::CSize image = GetImageSize();
        // An image 2480 dots wide at 300 per inch is 2480 * 7200 / 300 = 59520 hundredths of a
        // point, or 11904 twips.
        result = CConvertor::CentiPtsToTwips(PObj::CSize(MulDiv(image.cx, 7200, resolution), MulDiv(image.cy, 7200, resolution)));
    } else if (mode == EVM_ExactPage && (flags & EVF_KeepBlockStructure)) {
        result = CConvertor::DotsToTwips(GetImageSize(), GetImageResolution());
    } else if (size != nullptr) {
        result = *size;
    } else {
        const PObj::CRect screen = viewport.GetViewScreenRect();
        // This is the case where the page follows the window: its width shrinks in render units as
        // the zoom grows, so text wraps to the view.
        result = scale.VisibleToRender(PObj::CSize(std::max(screen.Width() - 1, 0), screen.Height()));
    }
    return PObj::CSize(std::max(result.cx, 1), std::max(result.cy, 1));
}

bool CRenderSystemX::isPercentScale() const { return settings->GetScale()->GetType() == ST_Normal; }

void CRenderSystemX::adviseDocuments(bool advise)
{
    // Makes the call repeatable: a second request of the same kind does nothing, so no source gets
    // this object twice.
    if (advise == documentsAdvised)
        return;
    documentsAdvised = advise;
    // One helper for both directions and both sources, which keeps subscribing and unsubscribing
    // symmetrical. A null source is skipped, as for a page structure that sends no notifications.
    auto follow = [&](auto* source, auto* sink) {
        if (source == nullptr)
            return;
        if (advise)
            source->Advise(sink, 0);
        else
            source->Unadvise(sink);
    };
    if (document)
        follow(PObj::CheckCast<INotifySource<Image::IUndoableImageDocumentNotification>>(document.Ptr()),
               static_cast<Image::IUndoableImageDocumentNotification*>(this));
    if (pageStructure)
        follow(dynamic_cast<INotifySource<IPageStructureNotification>*>(pageStructure.Ptr()),
               static_cast<IPageStructureNotification*>(this));
}

// The transformed and resolution notifications end here too, since all three can change the
// image's size or resolution, from which the page size follows.
void CRenderSystemX::NotifyAfterImageDocumentReplaced(Image::IUndoableImageDocument* changed)
{
    if (changed != document.Ptr()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A fitted scale depends on the page's size and is recalculated first, because the settings
    // passed next contain it. A percentage doesn't depend on the page and stays.
    if (settings->GetEditorMode() == EVM_ExactPage && !isPercentScale())
        scale.RecalcScale(calcRenderingPageSize(nullptr));
    UpdateRendererSettings(nullptr);
}

void CRenderSystemX::NotifyAfterImageDocumentTransformed(Image::IUndoableImageDocument* changed, Image::TTransformationType)
{
    NotifyAfterImageDocumentReplaced(changed);
}

void CRenderSystemX::NotifyAfterImageDocumentResolutionChanged(Image::IUndoableImageDocument* changed, int)
{
    NotifyAfterImageDocumentReplaced(changed);
}

void CRenderSystemX::NotifyAfterPageStructureChange(IPageStructure* structure)
{
    if (structure != pageStructure.Ptr()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The same order as for the image: first the fitted scale, then the settings that carry it.
    if (settings->GetEditorMode() == EVM_PageStructure && !isPercentScale())
        scale.RecalcScale(calcRenderingPageSize(nullptr));
    UpdateRendererSettings(nullptr);
}

void CRenderSystemX::NotifyDocumentGlobalDataStorageChanged(IBatchDocumentData*)
{
    // Only marks the layout as outdated; the work is done when RenderItemsNeedToRender next runs.
    if (renderer)
        renderer->InvalidateAll();
    viewport.Invalidate();
}
