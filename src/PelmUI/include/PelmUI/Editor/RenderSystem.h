// The text editor's render system and its subsystems as the item tree reaches them: the link every
// item holds, editor cursors and ranges, the scale, viewport, selection and drop subsystems, and the
// hub that owns the renderer and the root item of one page or text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "Engine/Text.h"
#include "Image/ImageLibrary.h"
#include "PObj/Geometry.h"
#include "PObj/Ptr.h"
#include "PObj/Rational.h"
#include "PObj/Strings.h"
#include "PelmUI/Editor/CurrentParams.h"
#include "PelmUI/Editor/EditorPosition.h"
#include "PelmUI/Editor/EditorView.h"
#include "PelmUI/Editor/ToolTipManager.h"
#include "TextRendering/Renderer.h"
#include "Toolset/Interfaces/NotifyImpl.h"

class CRenderSystemX;
class CEditorItem;
class CEditorParagraph;
class CScaleSystemX;
class CViewportSystem;
class CScrollSystemX;
class CSelectionSystem;
class CDragDropSystem;
class CHyperlinkManager;
class CEditorHandler;
class IRenderSystemNotification;
class IBatchCharRecognizer;
class ITableCell;
class IEditorViewSettings;
class ISpellingIgnoredWordsStorage;
class ILanguageDatabase;
class CBaseToInternalLanguageNameCache;
class IUndoStack;
class ILayout;
class IBlock;
class IPageStructure;
class NSCursorWrapper;
typedef NSCursorWrapper* HCURSOR;

// The link of an item or subsystem to its render system.
class PELM_EXPORT CRenderSystemLink {
public:
    CRenderSystemLink() = default;
    ~CRenderSystemLink();
    CRenderSystemLink(const CRenderSystemLink&) = delete;
    CRenderSystemLink& operator=(const CRenderSystemLink&) = delete;

    // A null render system or an attached link is an internal error.
    void AttachRenderSystemLink(CRenderSystemX* system);
    // A detached link is an internal error.
    void DetachRenderSystemLink();
    bool HasRenderSystem() const { return system != nullptr; }

    // Each reports an internal error on a detached link.
    CRenderSystemX* RenderSystem() const;
    CScaleSystemX* ScaleSystem() const;
    CScrollSystemX* ScrollSystem() const;
    CViewportSystem* ViewportSystem() const;
    CSelectionSystem* SelectionSystem() const;
    CDragDropSystem* DragDropSystem() const;
    IEditorViewSettings* EditorSettings() const;
    const IEditorViewStaticConfig* EditorStaticConfig() const;
    IUndoStack* UndoStack() const;
    CEditorItem* Tree() const;

private:
    CRenderSystemX* system = nullptr;
};

// An end of an editor range: an item and an index (-1 not set, 0 before the first position,
// 0x7FFFFFFF after the last).
class PELM_EXPORT CEditorCursor {
public:
    enum : int { NotSet = -1, End = 0x7FFFFFFF };
    CEditorItem* GetItem() const { return item; }
    int GetIndex() const { return index; }
    // The index must be at least 0 or -1 (internal error otherwise).
    void SetLocation(CEditorItem* item, int index);
    void Copy(const CEditorCursor& other) { *this = other; }
    bool IsDefined() const { return item != nullptr && index != NotSet; }
    bool IsSet() const { return IsDefined(); }
    void Reset()
    {
        item = nullptr;
        index = NotSet;
    }
    bool operator==(const CEditorCursor& other) const { return item == other.item && index == other.index; }
    bool operator!=(const CEditorCursor& other) const { return !(*this == other); }

private:
    CEditorItem* item = nullptr;
    int index = NotSet;
};

// A range of the editor: anchor (fixed end) and cursor (moving end), the caret binding point in
// window coordinates with its mask, and the cached caret rectangle and range region (render units),
// which the items' GetCaret and GetRange fill. Two ranges are equal when their ends are.
class PELM_EXPORT CEditorRange {
public:
    enum { BindX = 1, BindY = 2, LineEndAffinity = 4 };
    explicit CEditorRange(const CScaleSystemX* scale = nullptr);
    CEditorRange(const CEditorRange& other);
    CEditorRange& operator=(const CEditorRange& other);

    // Takes the other range's ends, mask and binding point; its region and caret only when they are
    // valid (otherwise this range is left empty and invalid).
    void Copy(const CEditorRange& other);
    // Moves the cursor (and the anchor when asked) and stores the mask.
    void SetLocation(CEditorItem* item, int index, bool moveAnchor, uint32_t mask);
    CEditorCursor& Cursor() { return cursor; }
    const CEditorCursor& Cursor() const { return cursor; }
    CEditorCursor& Anchor() { return anchor; }
    const CEditorCursor& Anchor() const { return anchor; }
    bool IsEmpty() const { return cursor == anchor; }
    bool IsDefined() const { return cursor.IsDefined() && anchor.IsDefined(); }
    bool IsSet() const { return IsDefined(); }
    bool operator==(const CEditorRange& other) const { return anchor == other.anchor && cursor == other.cursor; }
    bool operator!=(const CEditorRange& other) const { return !(*this == other); }
    uint32_t GetCaretBindingMask() const { return mask; }
    void SetCaretBindingMask(uint32_t value) { mask = value; }
    PObj::CPoint GetCaretBindingPoint() const { return bindingPoint; }
    // Changes only the coordinates that the mask allows (window coordinates).
    void SetCaretBindingPoint(const PObj::CPoint& point);
    PObj::CPoint GetCaretBindingPointRender() const;
    // The render point converted to window coordinates; x when mask bit 1 is set, y when bit 2 is.
    void SetCaretBindingPointRender(const PObj::CPoint& point);
    PObj::CRect GetCaretRect() const { return caretRect; }
    void SetCaretRect(const PObj::CRect& rect) { caretRect = rect; }
    Image::IRegion* GetRangeRegion() const { return region.Ptr(); }
    // Marks the cached caret and region stale.
    void Invalidate() { valid = false; }
    bool IsValid() const { return valid; }
    void Validate() { valid = true; }
    // Both ends unset, no region or caret, mask 3, binding point (0, 0), valid.
    void Reset();
    const CScaleSystemX* Scale() const { return scale; }

private:
    const CScaleSystemX* scale;
    CEditorCursor anchor, cursor;
    PObj::CPoint bindingPoint;
    uint32_t mask = 3;
    PObj::CRect caretRect;
    PObj::CPtr<Image::IRegion> region;
    bool valid = true;
};

// Units of the editor: inches, points, hundredths of points, image dots, twips (1/1440 inch) and
// the display's pixels.
class PELM_EXPORT CConvertor {
public:
    // The display's logical resolution.
    explicit CConvertor(int pixelsPerInch = DisplayPixelsPerInch()) : pixelsPerInch(pixelsPerInch) {}
    static int DisplayPixelsPerInch();
    int PixelsPerInch() const { return pixelsPerInch; }

    static int InchesToTwips(int value) { return value * 1440; }
    static int PtsToTwips(int value) { return value * 20; }
    // Truncated toward zero.
    static int CentiPtsToTwips(int value) { return value / 5; }
    static PObj::CSize CentiPtsToTwips(const PObj::CSize& size);
    static int DotsToTwips(int value, int resolution);
    static PObj::CSize DotsToTwips(const PObj::CSize& size, int resolution);
    static PObj::CRect DotsToTwips(const PObj::CRect& rect, int resolution);
    static int TwipsToDots(int value, int resolution);
    static PObj::CSize TwipsToDots(const PObj::CSize& size, int resolution);
    int InchesToPixels(int value) const { return value * pixelsPerInch; }
    int TwipsToPixels(int value) const;
    int DotsToPixels(int value, int resolution) const;

private:
    int pixelsPerInch;
};

// Render units (twips) and visible pixels: the scale is visible pixels per 100 inches of the page.
class PELM_EXPORT CScaleSystemX {
public:
    enum { ScaleBase = 144000 };  // twips per 100 inches

    explicit CScaleSystemX(int scale = ScaleBase) : scale(scale) {}
    // Attaches the link and sets the scale of the percentage given.
    void Create(CRenderSystemX* system, int percent);
    void Delete();
    const CConvertor& Convertor() const { return convertor; }

    int GetScale() const { return scale; }
    // A scale below 1 is an internal error. A new value makes the tree's pictures reload.
    void SetScale(int value);
    PObj::rational GetScaleAsRational() const;
    // Rounded, halves away from zero.
    int GetScalePercentage() const;
    // The scale of the settings for a page of that size (render units).
    void RecalcScale(const PObj::CSize& pageSize);

    int VisibleToRender(int value) const;
    PObj::CPoint VisibleToRender(const PObj::CPoint& point) const;
    PObj::CSize VisibleToRender(const PObj::CSize& size) const;
    PObj::CRect VisibleToRender(const PObj::CRect& rect) const;
    int RenderToVisible(int value) const;
    PObj::CPoint RenderToVisible(const PObj::CPoint& point) const;
    PObj::CSize RenderToVisible(const PObj::CSize& size) const;
    PObj::CRect RenderToVisible(const PObj::CRect& rect) const;
    // The font's size (kept at least 1) and spacing.
    void RenderToVisible(ICharParams* params) const;
    // A rectangle too small for a pixel stays as one pixel when nothing else remains.
    void RenderToVisible(Image::IRegion* region) const;

private:
    int calcHorizontalScale(int pageWidth) const;
    int calcVerticalScale(int pageHeight) const;
    int fit(int window, int page) const;
    PObj::CRect fitWindow() const;

    CRenderSystemLink link;
    CConvertor convertor;
    int scale;
};

// The listeners of the scroll system: told how far the content moved, before and after.
class PELM_EXPORT IScrollSystemNotification {
public:
    virtual int GetNotificationVersion() const { return 0; }
    virtual void NotifyBeforeUpdate() = 0;
    // The shift in render units, then in visible units (the content moves up when the position
    // moves down).
    virtual void NotifyRenderScroll(const PObj::CPoint& shift) = 0;
    virtual void NotifyVisibleScroll(const PObj::CPoint& shift) = 0;
    // The size of the tree's rectangle.
    virtual void NotifyAfterUpdate(const PObj::CSize& treeSize) = 0;

protected:
    ~IScrollSystemNotification() {}
};

// The scroll position of one page (visible units, view coordinates: the view point at the screen
// area's top-left corner) and its moves. The moves change the position only; Update clamps it and
// tells the listeners, so several moves make one redraw.
class PELM_EXPORT CScrollSystemX {
public:
    // Placement of a rectangle scrolled into view.
    enum : unsigned {
        SP_PlaceHorizontally = 1,
        SP_PlaceVertically = 2,
        SP_HorizontalMargin = 4,
        SP_VerticalMargin = 8,
        SP_Left = 16,
        SP_Right = 32,
        SP_Top = 64,
        SP_Bottom = 128
    };
    // Win32 scroll codes.
    enum : unsigned { SB_LineUp = 0, SB_LineDown = 1, SB_PageUp = 2, SB_PageDown = 3, SB_ThumbPosition = 4, SB_ThumbTrack = 5, SB_Top = 6, SB_Bottom = 7 };

    void Create(CRenderSystemX* system);
    // Forgets the position and the last update, then detaches.
    void Delete();
    bool IsCreated() const { return link.HasRenderSystem(); }

    PObj::CPoint ScreenPosition() const { return position; }
    void SetScreenPosition(const PObj::CPoint& value);
    void Update();

    void OnVScroll(unsigned code, int thumb);
    void OnHScroll(unsigned code, int thumb);
    bool CanVScroll(unsigned code, int thumb) const;
    bool CanHScroll(unsigned code, int thumb) const;

    void VScrollLineUp();
    void VScrollLineDown();
    void VScrollPageUp();
    void VScrollPageDown();
    // A thumb position relative to the scroll range (outside it: an internal error).
    void VScrollTo(int thumb);
    // By the fraction numerator / denominator of the screen height.
    void VScrollUp(int numerator, int denominator);
    void VScrollDown(int numerator, int denominator);
    void HScrollLineLeft();
    void HScrollLineRight();
    void HScrollPageLeft();
    void HScrollPageRight();
    void HScrollTo(int thumb);
    void HScrollLeft(int numerator, int denominator);
    void HScrollRight(int numerator, int denominator);

    void ScrollTopLeft();
    void ScrollBottomRight();
    void ScrollBottomLeft();
    void ScrollTop(int x);
    void ScrollBottom(int x);
    void ScrollPageTopLeft();
    // A rectangle in render units.
    void ScrollIntoView(const PObj::CRect& rect);
    void ScrollIntoViewTop(const PObj::CRect& rect);
    // The target of a rectangle (visible units) in the screen rectangle for the placement flags.
    static PObj::CRect PlaceRect(const PObj::CRect& rect, const PObj::CRect& screen, unsigned flags);

    // The wheel: a notch (delta 120) moves a tenth of the screen; finer deltas in proportion.
    void VMouseScroll(int delta);
    void HMouseScroll(int delta);

    void SetEnableScrollBinding(bool value) { binding = value; }
    bool EnableScrollBinding() const { return binding; }

    void Advise(IScrollSystemNotification* sink, int priority) { listeners.Add(sink, priority); }
    void Unadvise(IScrollSystemNotification* sink) { listeners.Remove(sink); }

    // The page (visible units, widened by the window border when one is drawn), the tree's
    // rectangle (widened by the active border when the page layout is kept) and their union.
    PObj::CRect GetPageRect() const;
    PObj::CRect GetTreeRect() const;
    PObj::CRect GetBoundRect() const;

private:
    PObj::CSize screenSize() const;
    void moveBy(int dx, int dy) { position.Offset(dx, dy); }
    // The line edge of the searched kind in the band of the view (visible units), when the laid-out
    // text has one there.
    bool findLineEdge(int bandTop, int bandBottom, int type, int& edge) const;

    CNotifyList<IScrollSystemNotification> listeners;
    CRenderSystemLink link;
    PObj::CSize lastScreenSize;
    PObj::CPoint lastPosition;
    PObj::CRect lastTreeRect;
    unsigned lastScale = 0;
    bool updated = false;
    bool binding = true;
    PObj::CPoint position;
};

// Keeps the same page point at the screen's top-left corner across a change of scale or layout.
class PELM_EXPORT CScrollShiftSaver {
public:
    explicit CScrollShiftSaver(CRenderSystemX* system);
    // Moves the position; a failure there is reported as a warning.
    ~CScrollShiftSaver();
    CScrollShiftSaver(const CScrollShiftSaver&) = delete;
    CScrollShiftSaver& operator=(const CScrollShiftSaver&) = delete;

private:
    PObj::CRect pageRect() const;
    void restore();
    CRenderSystemX* system;
    double horizontal = 0, vertical = 0;
};

namespace WEMU {
class CWindow;
}

// The view's window as the page sees it: the screen area inside the window where the page shows,
// the conversions between window, screen and view coordinates, invalidation, the activity and the
// caret binding point that follows scrolling. A viewport without a window (printing, tests) has the
// screen area it is given.
class PELM_EXPORT CViewportSystem : public IScrollSystemNotification {
public:
    // 0 inactive, 1 unfocused (a satellite window of the view is active), 2 active.
    enum TEditorActivityMode : int { EAM_Inactive = 0, EAM_Unfocused = 1, EAM_Active = 2 };

    explicit CViewportSystem(CRenderSystemX* system) : system(system) {}
    // A second Create or a null window is an internal error.
    void Create(CRenderSystemX* owner, WEMU::CWindow* window, int activeSatellites);
    void Delete();
    // The screen metrics again (a resize).
    void Update();
    WEMU::CWindow* Window() const { return window; }

    PObj::CSize GetScreenSize() const { return screenSize; }
    PObj::CPoint GetScreenOffset() const { return screenOffset; }
    // The screen area in view coordinates (scroll position and size).
    PObj::CRect GetViewScreenRect() const;
    // The screen area in window coordinates.
    PObj::CRect GetWindowScreenRect() const { return PObj::CRect(screenOffset, screenSize); }
    bool IsWindowInScreen(const PObj::CPoint& window) const { return GetWindowScreenRect().PtInRect(window); }
    // The screen area of a viewport without a window (window coordinates).
    void SetViewScreenRect(const PObj::CRect& rect);
    // While printing only (an internal error otherwise).
    void SetScreenOffsetAndSize(const PObj::CPoint& offset, const PObj::CSize& size);

    PObj::CPoint WindowToView(const PObj::CPoint& point) const;
    PObj::CRect WindowToView(const PObj::CRect& rect) const;
    PObj::CPoint ViewToWindow(const PObj::CPoint& point) const;
    PObj::CRect ViewToWindow(const PObj::CRect& rect) const;

    int GetActivityMode() const { return activity; }
    bool IsInactive() const { return activity == EAM_Inactive; }
    bool IsUnfocused() const { return activity == EAM_Unfocused; }
    void OnSetFocus(int activeSatellites);
    void OnKillFocus(int activeSatellites);
    void OnSatelliteActivated(bool activated, const WEMU::CWindow* satellite, int activeSatellites);

    // A view rectangle (not normalised: an internal error), cut to the screen area and invalidated
    // in the window without erasing.
    void InvalidateRect(const PObj::CRect& view);
    // The whole window.
    void Invalidate();
    // What the selection changed, repainted: the selection's region with the previous one, cut to
    // the view rectangle. Nothing while inactive unless forced.
    void UpdateSelection(const Image::IRegion* previous, const PObj::CRect& view, bool force);
    bool IsPainting() const { return painting; }
    void SetPainting(bool value) { painting = value; }
    // The window's paint: renders what waits, brings the range up to date and draws the page.
    void OnPaint(CGContext* context);
    // The page drawn in window coordinates: margin fields and surround, frame and (1, 1) shadow in
    // the settings' colours, the page in the background colour with its items, or the full-screen
    // message; the selection highlight and the caret.
    void DrawPage(CGContext* context) const;
    // The laid-out page in window coordinates.
    PObj::CRect GetWindowPageRect() const;
    // A printer's context takes the text mapping mode; with a printed area (the context's
    // coordinates), the view's screen rectangle is placed on it and drawing is clipped to it.
    void PrepareViewportDC(CGContext* context, const PObj::CRect* printed) const;

    // The redaction cursor in redaction mode, else the arrow.
    HCURSOR GetDefaultCursor() const;
    // The mouse cursor for a window point: over the selection the default cursor, in the screen
    // area the one the tree chooses, in the left margin field the select-line cursor (not in
    // redaction mode), elsewhere the arrow. Brings the controllers up to date first.
    HCURSOR ChooseCursor(const PObj::CPoint& window);
    // The user holds Ctrl: the Control key, or the command key, which a PC keyboard's Ctrl key is
    // on this platform (as of the event being handled).
    static bool IsControlDown();
    // Shows the cursor for the mouse's place.
    void OnSetCursor();
    // As OnSetCursor, unless the mouse is captured or outside the client area.
    void UpdateCursor();
    // The mouse position in window coordinates.
    PObj::CPoint GetWindowCursorPosition() const;
    // The scroll-bar values (bar 0 horizontal, 1 vertical): range, page and position.
    void SetScrollData(int bar, int range, int page, int position);
    struct CScrollData {
        int Range = 0, Page = 0, Position = 0;
    };
    const CScrollData& ScrollData(int bar) const { return scrollData[bar == 0 ? 0 : 1]; }

    // What was invalidated since the last call (window coordinates), then forgotten.
    PObj::CRect TakeInvalidated();
    // Called with every invalidated rectangle (window coordinates).
    std::function<void(const PObj::CRect&)> OnInvalidate;

    // The scroll system's listener: the caret binding point follows a scroll while binding is on.
    void NotifyBeforeUpdate() override {}
    void NotifyRenderScroll(const PObj::CPoint&) override {}
    void NotifyVisibleScroll(const PObj::CPoint& shift) override;
    void NotifyAfterUpdate(const PObj::CSize&) override {}

private:
    void updateActivity(int activeSatellites, bool focused);
    void activateSelection(int oldMode);
    void invalidateWindowRect(const PObj::CRect& window);
    void drawPageSurround(CGContext* context, const PObj::CRect& screen) const;

    CRenderSystemX* system;
    CRenderSystemLink link;
    WEMU::CWindow* window = nullptr;
    PObj::CSize screenSize{1 << 20, 1 << 20};
    PObj::CPoint screenOffset;
    int activity = EAM_Inactive;
    bool painting = false;
    CScrollData scrollData[2];
    PObj::CRect invalidated;
};

// The selection of one page: the selection range (its cursor is the caret), the error range the
// host marks, the dragged redaction rectangle, what was last shown of each, and the current
// parameters of what the selection covers.
class PELM_EXPORT CSelectionSystem {
public:
    explicit CSelectionSystem(CRenderSystemX* system);
    // Ranges and records back to nothing (no notification).
    void Delete();
    CEditorRange& Range() { return range; }
    const CEditorRange& Range() const { return range; }
    CEditorRange& ErrorRange() { return errorRange; }
    const CEditorRange& ErrorRange() const { return errorRange; }
    bool IsErrorRangeSuspicious() const { return suspicious; }
    void SetErrorRangeSuspicious(bool value) { suspicious = value; }

    // The parameters a typed character takes and the masks of what was changed at a caret (the
    // current character record's parameters and pending masks).
    ICharParams* CurrentCharParams(uint32_t& mask, uint32_t& fontMask) const;
    void SetCurrentCharParams(ICharParams* params, uint32_t mask, uint32_t fontMask);

    // --- by document position ---
    // The cursor at the first place, the anchor at the second; a place not found leaves no
    // selection. Shown at the next controller update.
    void SelectRange(const CEditorPosition& cursor, const CEditorPosition& anchor);
    // The selection's ends, the earlier first; true when both lie in a text. An unset selection is
    // an internal error.
    bool GetSelectedRange(CEditorPosition& start, CEditorPosition& end) const;
    bool GetCursorOrAnchorPosition(bool cursor, CEditorPosition& position) const;
    // Marks length characters from the start, leaves a caret at the start and shows the mark near
    // the top of the view.
    void SetErrorRange(const CEditorPosition& start, int length, bool suspicious);
    // An unset error range, or one whose ends lie in different paragraphs or run backwards, is an
    // internal error.
    bool GetErrorRange(CEditorPosition& start, int& length) const;

    // --- updating ---
    // With a tree: the active items follow the range, the ends are normalised, then the root
    // computes range and caret. A set range without a tree is an internal error.
    void updateRange();
    // The first caret of a new tree: none when the page layout is kept, else the start of the
    // root (a text keeps its range); the next update draws it.
    CEditorRange* CreateCaret();
    void DeleteCaret() { range.Reset(); }
    // The range is stale or its ends moved since it was last shown.
    bool NeedToUpdateRange() const { return !range.IsValid() || range != lastRange; }
    // Recomputes and repaints a changed selection, scrolling its caret into view when asked; the
    // current parameters follow when its ends moved. True when it changed.
    bool UpdateRange(bool scrollToCaret);
    const CEditorRange& LastRange() const { return lastRange; }
    // The error range's changed area is repainted.
    bool NeedToUpdateErrorRange() const { return errorRange != lastErrorRange; }
    void UpdateErrorRange();
    // The dragged redaction rectangle (render units), normalised and kept inside the visible area
    // and the tree.
    PObj::CRect GetRedactionRange() const;
    void SetRedactionRangeStart(const PObj::CPoint& point) { redactionStart = point; }
    void SetRedactionRangeEnd(const PObj::CPoint& point) { redactionEnd = point; }
    bool NeedToUpdateRedactionRange() const { return GetRedactionRange() != lastRedaction; }
    void UpdateRedactionRange();

    // --- current parameters ---
    CEditorSelectionCurrentParams& CurrentSelectionParams() { return selectionParams; }
    const CEditorSelectionCurrentParams& CurrentSelectionParams() const { return selectionParams; }
    CEditorCharCurrentParams& CurrentCharParams() { return charParams; }
    const CEditorCharCurrentParams& CurrentCharParams() const { return charParams; }
    CEditorParagraphCurrentParams& CurrentParagraphParams() { return paragraphParams; }
    const CEditorParagraphCurrentParams& CurrentParagraphParams() const { return paragraphParams; }
    CEditorTableCurrentParams& CurrentTableParams() { return tableParams; }
    const CEditorTableCurrentParams& CurrentTableParams() const { return tableParams; }
    // The records refilled from what the selection covers, then told.
    void UpdateCurrentParams();
    // The records emptied, then told.
    void ResetCurrentParams();
    void SetNeedToUpdateCurrentParams(bool value) { needToUpdateParams = value; }
    bool NeedToUpdateCurrentParams() const { return needToUpdateParams; }
    // Told after every refill or reset of the records.
    std::function<void()> OnCurrentParamsChanged;

    // --- editing and queries ---
    // Everything of the part of the page that holds the caret. A tree that refuses is an internal
    // error.
    void OnSelectAll();
    // The selected text goes as one undoable step (the selection recorded first); nothing for an
    // empty selection.
    void DeleteSelection();
    void DeleteRange();
    // A point in visible view coordinates inside a non-empty selection.
    bool IsPointInsideSelection(const PObj::CPoint& visible) const;
    // The caret stands in text the user may edit; false without a tree.
    bool IsCursorInEditableText() const;

private:
    void normalizeEnd(CEditorCursor& end, const CEditorCursor& other);
    bool positionsInOrder(const CEditorRange& ends, CEditorPosition& first, CEditorPosition& second) const;
    void refreshUnfocusedCaret();
    void resetRecords();

    CRenderSystemX* system;
    CEditorRange range, errorRange;
    bool suspicious = true;
    bool needToUpdateParams = true;
    CEditorRange lastRange, lastErrorRange;
    PObj::CPoint redactionStart, redactionEnd;
    PObj::CRect lastRedaction;
    CEditorCharCurrentParams charParams;
    CEditorParagraphCurrentParams paragraphParams;
    CEditorTableCurrentParams tableParams;
    CEditorSelectionCurrentParams selectionParams;
};

// The drop caret: a place in the tree and the bar it occupies on screen (visible units).
class PELM_EXPORT CFeedbackCursor : public CEditorCursor {
public:
    void Reset()
    {
        CEditorCursor::Reset();
        rect = PObj::CRect();
    }
    const PObj::CRect& GetRect() const { return rect; }
    void SetRect(const PObj::CRect& value) { rect = value; }
    bool operator==(const CFeedbackCursor& other) const { return CEditorCursor::operator==(other) && rect == other.rect; }
    bool operator!=(const CFeedbackCursor& other) const { return !(*this == other); }

private:
    PObj::CRect rect;
};

// What a drag brings over the editor: the plain text it carries (none: nothing the editor takes),
// and whether it comes from this editor's own drag.
struct CDropData {
    bool HasText = false;
    PObj::CUnicodeString Text;
};

// Text dragged out of and dropped into the editor, the drop caret, and the clipboard operations of
// the view. Plain text is the only thing taken from a drag or the clipboard; it is cleaned first
// (CleanOutsideText).
class PELM_EXPORT CDragDropSystem {
public:
    // Drop effects.
    enum TDropEffect : int { DE_None = 0, DE_Copy = 1, DE_Move = 2 };
    // Key state bits of a drag (Win32 mouse flags): Control copies instead of moving.
    enum : unsigned { KS_Control = 8 };

    CDragDropSystem(CRenderSystemX* system, const CScaleSystemX* scale);
    ~CDragDropSystem();
    CDragDropSystem(const CDragDropSystem&) = delete;
    CDragDropSystem& operator=(const CDragDropSystem&) = delete;

    // The range the last drop inserted.
    CEditorRange& DroppedRange() { return dropped; }
    const CFeedbackCursor& Feedback() const { return feedback; }
    bool IsInsideDragDrop() const { return insideDrag; }
    const PObj::CUnicodeString& SourceIdentifier() const { return sourceId; }

    // A drag over the point (visible units, view coordinates): the drop caret is placed and redrawn;
    // true when a drop there is allowed.
    bool OnDragEnter(const CDropData* data, unsigned keys, const PObj::CPoint& point) { return OnDragOver(data, keys, point); }
    bool OnDragOver(const CDropData* data, unsigned keys, const PObj::CPoint& point);
    // Ends the drag feedback.
    void OnDragLeave();
    // Inserts the dropped text at the drop caret (one undo step; a move out of this editor's own
    // selection deletes it in the same step). Answers the effect done.
    int OnDrop(const CDropData* data, unsigned keys, const PObj::CPoint& point);
    // The drop caret drawn on a paint of the view (a bar in the window-text colour).
    void DrawFeedback(CGContext* context) const;

    // Starts a drag of the selection: the text and RTF of the selection go to the starter, which
    // runs the drag to its end and answers the effect; a move that ended elsewhere than in this
    // editor leaves the text where it is (other programs get a copy). False when nothing started.
    using TDragStarter = std::function<int(const PObj::CUnicodeString& text, const std::string& rtf)>;
    bool DoDragDrop(const TDragStarter& starter);

    // The selection as document parts, with their text and RTF made by the engine's clipboard
    // exporter. False when the selection holds nothing to copy.
    bool ExportSelection(PObj::CUnicodeString& text, std::string& rtf) const;
    // The selection to the general pasteboard, as text and RTF.
    void CopySelectionToClipboard() const;
    // The pasteboard's plain text at the caret, a selection deleted first; one undo step.
    void PasteFromClipboard();
    bool CanPasteFromClipboard() const;
    // Inserts a text of another program at the caret (the selection deleted first), adapted to the
    // paragraph; the caret goes after it. Answers the inserted range's start and end through the
    // dropped range. False when nothing was inserted.
    bool InsertText(const PObj::CUnicodeString& text);

    // Text from another program as the editor takes it: invalid characters replaced, NUL and
    // control characters other than tab and line breaks dropped.
    static PObj::CUnicodeString CleanOutsideText(const PObj::CUnicodeString& text);
    // UTF-8 bytes of another program, cleaned; what is no UTF-8 becomes U+FFFD.
    static PObj::CUnicodeString TextFromOutside(const std::string& utf8);
    // The text as an engine text: CR LF, CR and LF break paragraphs.
    static PObj::CPtr<IAbstractText> MakeAbstractText(const PObj::CUnicodeString& text);

private:
    bool dropAllowed(const CDropData* data);
    void redrawFeedback();
    bool insertAt(CEditorItem* paragraph, int position, const PObj::CUnicodeString& text);

    CRenderSystemX* system;
    CEditorRange dropped;
    CFeedbackCursor feedback, previousFeedback;
    bool insideDrag = false;
    bool movedInside = false;  // the own drag ended with a move inside this editor
    PObj::CUnicodeString sourceId;
};

// How a command walks the item tree from the item it visits.
enum TDispatchMethod : int {
    DM_None = 0,                  // the command's own ExecuteOnItem walks
    DM_LocalSelection = 1,        // every child the local range selects
    DM_Point = 2,                 // the child under the point
    DM_OnlyOneChild = 3,          // the only child
    DM_Cursor = 4,                // down the branch of the range's cursor
    DM_Anchor = 5,                // down the branch of the range's anchor
    DM_OnlyOneSelected = 6,       // the one selected child, nothing when more are selected
    DM_FirstInSelection = 7,      // the first selected child
    DM_All = 8,                   // every child
    DM_Parent = 9,                // the parent
    DM_AllUntilFirstHandled = 10  // the children until one handles the command
};

// An editor command: built with its inputs, run once over the tree with Execute, read through its
// getters. The base walks the tree by the dispatch method; a command recognises the items it acts on
// in its ExecuteOnItem and passes every other item to this class's ExecuteOnItem.
class PELM_EXPORT CDefaultEditorCommand {
public:
    // Methods 0, 3, 8, 9 and 10; another one is an internal error.
    explicit CDefaultEditorCommand(TDispatchMethod method);
    // Method 2 only.
    CDefaultEditorCommand(TDispatchMethod method, const PObj::CPoint& point);
    // Methods 1, 4, 5, 6 and 7.
    CDefaultEditorCommand(TDispatchMethod method, const CEditorRange* range);
    virtual ~CDefaultEditorCommand() {}
    CDefaultEditorCommand(const CDefaultEditorCommand&) = delete;
    CDefaultEditorCommand& operator=(const CDefaultEditorCommand&) = delete;

    // BeforeExecute, then ExecuteOnItem on the start item when it agreed, then AfterExecute.
    bool Execute(CEditorItem* start);
    // The part of the range inside the item being visited.
    const CEditorRange* GetLocalRange() const { return localRange; }
    const PObj::CPoint& GetPoint() const { return point; }
    TDispatchMethod GetDispatchMethod() const { return method; }

protected:
    virtual bool BeforeExecute(CEditorItem* start);
    // The walk by the dispatch method.
    virtual bool ExecuteOnItem(CEditorItem* item);
    virtual bool AfterExecute(bool handled);
    // Visits the child with the local range given, then restores the local range.
    bool executeOnChild(CEditorItem* child, const CEditorRange* range);

private:
    bool dispatchLocalSelection(CEditorItem* item);
    bool dispatchCaret(CEditorItem* item);
    bool dispatchPoint(CEditorItem* item);
    bool dispatchOnlyOneChild(CEditorItem* item);
    bool dispatchCursor(CEditorItem* item, bool anchor);
    bool dispatchOnlyOneSelected(CEditorItem* item);
    bool dispatchFirstInSelection(CEditorItem* item);
    bool dispatchAll(CEditorItem* item);
    bool dispatchParent(CEditorItem* item);
    bool dispatchAllUntilFirstHandled(CEditorItem* item);
    bool needLocalRange() const;

    TDispatchMethod method;
    const CEditorRange* localRange = nullptr;
    PObj::CPoint point;
};

// The active chain follows the selection range's cursor.
class PELM_EXPORT CUpdateActiveItemsCommand : public CDefaultEditorCommand {
public:
    explicit CUpdateActiveItemsCommand(CRenderSystemX* system);

protected:
    // Sets the chain from the range's cursor directly; the walk is not used.
    bool BeforeExecute(CEditorItem* root) override;

private:
    CRenderSystemX* system;
};

// Moves the range's anchor to the beginning (true) or the end of its line in its paragraph.
class PELM_EXPORT CMoveAnchorToLineBeginOrEndCommand : public CDefaultEditorCommand {
public:
    CMoveAnchorToLineBeginOrEndCommand(CEditorRange* range, bool toBegin)
        : CDefaultEditorCommand(DM_Anchor, range), range(range), toBegin(toBegin)
    {
    }

protected:
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    CEditorRange* range;
    bool toBegin;
};

// Every inline picture of every paragraph reloads (reattaching when asked).
class PELM_EXPORT CReloadPicturesCommand : public CDefaultEditorCommand {
public:
    explicit CReloadPicturesCommand(bool reattach) : CDefaultEditorCommand(DM_All), reattach(reattach) {}

protected:
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    bool reattach;
};

// Every paragraph's word set follows its text again.
class PELM_EXPORT CUpdateParagraphWordsCommand : public CDefaultEditorCommand {
public:
    CUpdateParagraphWordsCommand() : CDefaultEditorCommand(DM_All) {}

protected:
    // Gathers the paragraphs; the words are updated once the walk has seen them all.
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool handled) override;

private:
    PObj::CArray<CEditorParagraph*> paragraphs;
};

class CFlagsConvertor;

// The editor view's flags as the renderer's flags, pair by pair (the fixed and mode bits are not in
// the table).
PELM_EXPORT const CFlagsConvertor& EditorViewToRendererFlags();

// The paragraph style the editor highlights (empty: none) and the two positions that bound its hot
// part; a position counts only when it is set.
struct CStyleHighlightParams {
    PObj::CUnicodeString StyleId;
    CEditorPosition Start, End;
};

// The hub of one page or text shown in the editor.
class PELM_EXPORT CRenderSystemX : public Image::IUndoableImageDocumentNotification,
                                   public IPageStructureNotification,
                                   public IBatchDocumentDataNotification,
                                   public IEditorViewSettingsNotification {
public:
    // 0 none, 1 by characters, 2 by words, 3 by lines, 4 paragraph, 5 document, 6 redaction
    // rectangle.
    enum TSelectionMode : int { SM_None = 0, SM_Symbol = 1, SM_Word = 2, SM_Line = 3, SM_Paragraph = 4, SM_Document = 5, SM_Redaction = 6 };

    explicit CRenderSystemX(IEditorViewSettings* settings);
    virtual ~CRenderSystemX();
    CRenderSystemX(const CRenderSystemX&) = delete;
    CRenderSystemX& operator=(const CRenderSystemX&) = delete;

    // The page data; the text may be null (then the layout is shown), paragraph -1 is the whole
    // text. Builds the tree by the editor mode; a throw leaves no tree.
    void Create(ITextStorage* storage, Image::IUndoableImageDocument* document, IText* text, int paragraph = -1);
    // The page's engine layout, its view for the renderer and the page structure, for the page
    // structure (mode 1) and the exact page (mode 2 without a text). Read by Create.
    void SetPageLayout(::ILayout* layout, TextRendering::ILayout* rendererLayout, IPageStructure* structure);
    ::ILayout* Layout() const { return layout.Ptr(); }
    IPageStructure* PageStructure() const { return pageStructure.Ptr(); }
    // The layout's root holds at least one block.
    bool HasBlocks() const;
    // No blocks, or editor mode 0.
    bool IsFullScreenMessage() const;
    // The engine's block of the id (GUID text); null when none. Looked up in a map of the layout's
    // blocks, made again when an id is missing or its block left the layout.
    ::IBlock* GetBlockById(const PObj::CUnicodeString& id) const;
    // The laid-out page (render units).
    PObj::CSize GetPageSize() const;
    // A fixed layout size (twips) that comes before every rule of calcRenderingPageSize (a width of
    // 0 leaves the rules alone). Read at every update of the renderer's settings.
    void SetRenderingPageSize(const PObj::CSize& size) { renderingPageSize = size; }

    // The renderer's settings from the editor's: flags, image, links, default font, background,
    // scale, mark size, the page size (the size given is used when no rule prescribes one).
    void UpdateRendererSettings(const PObj::CSize* size = nullptr);
    // The page the renderer lays out on (render units, each member at least 1).
    PObj::CSize calcRenderingPageSize(const PObj::CSize* size = nullptr) const;
    // The renderer's flag set for the editor's flags in the editor mode.
    static uint32_t RendererFlags(uint32_t editorFlags, int mode, bool highlightHyperlinks);

    // The documents shown: a new, transformed or re-resolved image and a new page structure lay
    // the page out again; new global styles render everything again.
    void NotifyBeforeImageDocumentReplaced(Image::IUndoableImageDocument*) override {}
    void NotifyAfterImageDocumentReplaced(Image::IUndoableImageDocument* document) override;
    void NotifyBeforeImageDocumentModified(Image::IUndoableImageDocument*, const Image::IImageModification*) override {}
    void NotifyAfterImageDocumentModified(Image::IUndoableImageDocument*, const Image::IImageModification*) override {}
    void NotifyBeforeImageDocumentTransformed(Image::IUndoableImageDocument*, Image::TTransformationType) override {}
    void NotifyAfterImageDocumentTransformed(Image::IUndoableImageDocument* document, Image::TTransformationType) override;
    void NotifyBeforeImageDocumentResolutionChanged(Image::IUndoableImageDocument*, int) override {}
    void NotifyAfterImageDocumentResolutionChanged(Image::IUndoableImageDocument* document, int) override;
    void NotifyAfterPageStructureChange(IPageStructure* structure) override;
    void NotifyDocumentGlobalDataStorageChanged(IBatchDocumentData* data) override;
    // The tree and the renderer's data go, then everything the page gave.
    void Delete();

    // Told the message of a render failure, after the tree went (the view shows it as its page
    // error); the failure then passes on to the caller.
    std::function<void(const PObj::CUnicodeString&)> OnPageError;
    // Renders what waits and prints the page on the printer's context (CEditorPrinter); the render
    // system is printing for that time only, also when printing fails, and keeps its place.
    void Print(CGContext* context, TPrintLargePageBehaviour& behaviour);

    CEditorItem* Tree() const { return root; }
    TextRendering::IRenderer* Renderer() const { return renderer.Ptr(); }
    CScaleSystemX* ScaleSystem() { return &scale; }
    const CScaleSystemX* ScaleSystem() const { return &scale; }
    CScrollSystemX* ScrollSystem() { return &scroll; }
    const CScrollSystemX* ScrollSystem() const { return &scroll; }
    const CViewportSystem* ViewportSystem() const { return &viewport; }
    CViewportSystem* ViewportSystem() { return &viewport; }
    CSelectionSystem* SelectionSystem() { return &selection; }
    CDragDropSystem* DragDropSystem() { return &dragDrop; }
    CToolTipManager* ToolTipManager() { return &toolTips; }
    const CToolTipManager* ToolTipManager() const { return &toolTips; }
    CHyperlinkManager* HyperlinkManager() { return hyperlinks.get(); }
    const CHyperlinkManager* HyperlinkManager() const { return hyperlinks.get(); }
    IEditorViewSettings* EditorSettings() const { return settings.Ptr(); }
    // The static configuration of the view (by default the one of a new configuration object).
    const IEditorViewStaticConfig* EditorStaticConfig() const { return staticConfig.Ptr(); }
    IEditorViewStaticConfig& StaticConfig() { return *staticConfig; }
    ITextStorage* TextStorage() const { return storage.Ptr(); }
    Image::IUndoableImageDocument* ImageDocument() const { return document.Ptr(); }
    IText* Text() const { return text.Ptr(); }
    bool IsCreatedOnIText() const { return text.Ptr() != nullptr; }
    int GetImageResolution() const;
    PObj::CSize GetImageSize() const;
    bool IsPrinting() const { return printing; }
    void SetPrinting(bool value) { printing = value; }
    bool IsShowSpecials() const;

    // Spelling: the view's spell settings (null: spelling off), ignored words and languages.
    PObj::IObject* GetSpellSettings() const { return spellSettings.Ptr(); }
    void SetSpellSettings(PObj::IObject* value) { spellSettings = value; }
    ISpellingIgnoredWordsStorage* IgnoredWordsStorage() const { return ignoredWords.Ptr(); }
    void SetIgnoredWordsStorage(ISpellingIgnoredWordsStorage* value);
    // The database given, else the engine's own, made on first need.
    ILanguageDatabase* LanguageDatabase() const;
    void SetLanguageDatabase(ILanguageDatabase* value);
    // The internal names of the base languages characters carry, over the language database.
    CBaseToInternalLanguageNameCache* LanguageNameCache() const;

    // The document's shared data, whose paragraph styles a style change at a caret reads (may be
    // null).
    void SetDocumentData(const IBatchDocumentData* data) { documentData = data; }
    const IBatchDocumentData* DocumentData() const { return documentData.Ptr(); }

    // The undo stack edits are grouped on (may be null).
    void SetUndoStack(IUndoStack* stack) { undoStack = stack; }
    IUndoStack* UndoStack() const { return undoStack.Ptr(); }

    // Mouse selection: the viewport captures the mouse and runs the selection timer meanwhile; a
    // running selection is ended as cancelled first. Ending one that does not run, or beginning
    // mode 0, is an internal error.
    void BeginSelection(int mode);
    void EndSelection(bool cancel = false);
    int GetSelectionMode() const { return selectionMode; }
    bool IsInsideSelection() const { return selectionMode != SM_None; }

    // The view that shows the page: it records the selection undo events and shows page errors.
    void SetEditorView(IEditorView* view) { editorView = view; }
    IEditorView* EditorView() const { return editorView; }

    // Inside an open selection-undo group, once per outermost group: the view records the
    // selection as an undo event.
    void BeginSelectionUndoGroup();
    void EndSelectionUndoGroup();
    void CreateSelectionUndoEvent();
    int SelectionUndoEvents() const { return selectionUndoEvents; }

    // The block of the caret (its id as a GUID string; empty clears).
    void SetCurrentBlock(const PObj::CUnicodeString& blockId);
    const PObj::CUnicodeString& GetCurrentBlock() const { return currentBlock; }

    // Renders what waits and invalidates the changed area.
    void RenderItemsNeedToRender();
    bool IdleCheckSpelling();
    // The settings changed: the items hear of changed flags, everything is laid out and drawn
    // again. A new editor mode builds the tree again for the whole text.
    void NotifyEditorViewSettingsChanged(uint32_t changedFlags) override;
    void NotifyEditorViewModeChanged() override;
    // Brings viewport, scale, renderer settings, rendering, scroll position and selection in step
    // after a change.
    void UpdateControllers(bool rangeChanged);
    // Everything laid out and drawn again (the system's fonts changed), the same part of the page
    // kept at the top left.
    void ForceFullRerender();
    void ForceFullRedraw() { viewport.Invalidate(); }
    // Runs the command over the tree; false without a tree.
    bool ExecuteCommand(CDefaultEditorCommand& command);

    // The view's input entry: brings the items up to date and passes the input to the root.
    bool OnKeyDown(unsigned key, bool shift, bool control);
    bool OnChar(wchar_t c);
    bool OnLButton(const PObj::CPoint& visible, unsigned flags, bool down);
    bool OnMouseMove(const PObj::CPoint& visible, unsigned flags);

    // The engine's single-character reader given with the page data (may be null).
    IBatchCharRecognizer* CharRecognizer() const { return charRecognizer.Ptr(); }
    void SetCharRecognizer(IBatchCharRecognizer* value) { charRecognizer = value; }
    // The languages of the page's characters, each once, in the order met over the tree; without a
    // tree the array stays as it is.
    void GetAllLanguageNames(PObj::CArray<PObj::CUnicodeString>& names);

    // The paragraph style highlighted while the items draw.
    CStyleHighlightParams& StyleHighlightParams() { return styleHighlight; }
    const CStyleHighlightParams& StyleHighlightParams() const { return styleHighlight; }

    // --- the view that shows the page ---
    // Takes the view's settings, configuration, spelling objects, undo stack and frame, then shows
    // the page as Create does.
    void Create(CEditorHandler* view, ::ILayout* layout, ITextStorage* storage, IPageStructure* structure,
                Image::IUndoableImageDocument* document, IText* text, int paragraph, IBatchCharRecognizer* recognizer);
    void AdviseNotification(IRenderSystemNotification* sink, int priority) { notificationSinks.Add(sink, priority); }
    void UnadviseNotification(IRenderSystemNotification* sink) { notificationSinks.Remove(sink); }
    void DoNotifyEditorLetterRectChanged(const PObj::CRect& zoomRect, const PObj::CRect& letterRect);
    void DoNotifyEditorRangeUpdated();
    void DoNotifyEditorCurrentParamsChanged();
    void DoNotifyEditorBlockChanged(const ::IBlock* block, const ITableCell* cell);
    // The block and table cell of the caret; the host hears when they change.
    ::IBlock* CurrentBlock() const { return currentBlockObject.Ptr(); }
    ITableCell* CurrentCell() const { return currentCell.Ptr(); }
    void UpdateBlock();
    // The letter rectangle of the current character parameters, to the host when it changed.
    void UpdateZoomRect();
    // The tool tip and link under the mouse (visible units, view coordinates), to the tool-tip
    // manager.
    void UpdateTipData(const PObj::CPoint& visible);
    void updateLinkController();
    // The current selection, character, paragraph and table parameters as the host reads them.
    IEditorViewCurrentParams* CurrentParams();

private:
    void adviseSettings(bool advise);
    void createTree(int paragraph);
    void deleteTree();
    void createPageTree(int mode);
    void adviseDocuments(bool advise);
    bool isPercentScale() const;

    PObj::CPtr<IEditorViewSettings> settings;
    PObj::CPtr<IEditorViewStaticConfig> staticConfig;
    CScrollSystemX scroll;
    CScaleSystemX scale;
    CViewportSystem viewport;
    CSelectionSystem selection;
    CDragDropSystem dragDrop;
    CToolTipManager toolTips;
    PObj::CPtr<ITextStorage> storage;
    PObj::CPtr<Image::IUndoableImageDocument> document;
    PObj::CPtr<IText> text;
    PObj::CPtr<::ILayout> layout;
    PObj::CPtr<TextRendering::ILayout> rendererLayout;
    PObj::CPtr<IPageStructure> pageStructure;
    mutable std::unordered_map<std::wstring, PObj::CPtr<::IBlock>> blocksById;
    PObj::CPtr<TextRendering::IRenderer> renderer;
    PObj::CPtr<PObj::IObject> spellSettings;
    PObj::CPtr<ISpellingIgnoredWordsStorage> ignoredWords;
    mutable PObj::CPtr<ILanguageDatabase> languages;
    mutable std::unique_ptr<CBaseToInternalLanguageNameCache> languageNames;
    PObj::CPtr<IUndoStack> undoStack;
    CEditorItem* root = nullptr;
    int selectionMode = SM_None;
    int undoDepth = 0;
    bool undoEventMade = false;
    int selectionUndoEvents = 0;
    bool printing = false;
    PObj::CUnicodeString currentBlock;
    PObj::CSize renderingPageSize;
    PObj::CPtr<IBatchCharRecognizer> charRecognizer;
    bool documentsAdvised = false;
    IEditorView* editorView = nullptr;
    // What the renderer's settings were last given.
    struct CRendererSettingsRecord {
        uint32_t Flags = 0;
        PObj::CSize ImageSize;
        int ImageResolution = 0;
        uint32_t HyperlinkColor = 0;
        PObj::CUnicodeString FontName;
        int FontFamily = 0;
        int FontSize = 0;
        uint32_t Background = 0;
        PObj::rational Scale;
        PObj::CSize BitmapSize;
        PObj::CSize PageSize;
    } passedSettings;
    const TextRendering::IRendererSettings* passedTo = nullptr;
    bool rendererSettingsPassed = false;
    CStyleHighlightParams styleHighlight;
    CNotifyList<IRenderSystemNotification> notificationSinks;
    bool settingsAdvised = false;
    PObj::CPtr<::IBlock> currentBlockObject, reportedBlock;
    PObj::CPtr<ITableCell> currentCell, reportedCell;
    PObj::CRect lastLetterRect;
    PObj::CPtr<TextRendering::ILayout> ownRendererLayout;
    std::unique_ptr<IEditorViewCurrentParams> currentParams;
    std::unique_ptr<CHyperlinkManager> hyperlinks;
    PObj::CPtr<const IBatchDocumentData> documentData;
    // The word sets' change count the paragraphs' words were last brought up to date at.
    unsigned wordsStamp = ~0u;
};
