// The image-editing view ("ModifyImageView"): a block image view restricted to the image tools, with
// the crop frame, the split lines and the perspective frame it owns, and a preview of brightness,
// contrast and levels corrections.
#pragma once

#include "Engine/Callbacks.h"
#include "PelmUI/BoxEditorTools.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/ImageViewSettings.h"
#include "PelmUI/Quadrangle.h"
#include "Toolset/Tools/Quad.h"

// The frames, operations and tools below hold only pointers to the view, while the view holds its
// three frames by value. The view therefore has to be defined last and can only be named here.
class CModifyImageView;
class NSObject;

// The image-editing tools.
enum TModifyImageTool : int {
    MIT_Crop = 0,
    MIT_SplitVertical = 1,
    MIT_SplitHorizontal = 2,
    MIT_Erase = 3,
    MIT_Perspective = 4,
    MIT_Hand = 5,
};

// The levels of the preview (the engine's levels): default, valid.
PELM_EXPORT void SetDefaultParams(CAdjustLevelsParams& levels);
PELM_EXPORT bool IsDefaultParams(const CAdjustLevelsParams& levels);
// A separate question from IsDefaultParams: levels may differ from the defaults and still be
// valid.
PELM_EXPORT bool IsCorrectParams(const CAdjustLevelsParams& levels);
PELM_EXPORT bool operator==(const CAdjustLevelsParams& a, const CAdjustLevelsParams& b);

class PELM_EXPORT IModifyImageViewNotification {
public:
    virtual void NotifyToolActionComplete(TModifyImageTool tool) = 0;

protected:
    ~IModifyImageViewNotification() {}
};

class PELM_EXPORT IModifyImageView : public virtual PObj::IObject {
public:
    virtual void SetModifyViewSettings(const IModifyViewSettings* settings) = 0;
    virtual PObj::CPtr<const IModifyViewSettings> GetModifyViewSettings() const = 0;
    virtual void SelectModifyTool(TModifyImageTool tool) = 0;
    virtual TModifyImageTool GetSelectedModifyTool() const = 0;
    virtual PObj::CRect GetCropRect() const = 0;
    // The result must be looked at, since the call can refuse. The rectangle is const, so any
    // correction shows only in a later GetCropRect.
    virtual bool SetCropRect(const PObj::CRect& rect, bool locate) = 0;
    virtual void GetSplitRects(PObj::CArray<PObj::CRect>& rects) const = 0;
    virtual void SetSplitRects(const PObj::CArray<PObj::CRect>& rects) = 0;
    // Clockwise: top-left, top-right, bottom-right, bottom-left.
    virtual void GetPerspectivePoints(PObj::CPoint& p0, PObj::CPoint& p1, PObj::CPoint& p2, PObj::CPoint& p3) const = 0;
    // The corners go round the frame, so p2 is the bottom-right and p3 the bottom-left one. The
    // corner mask of the perspective drag counts the other way there: p2 is bit 8 and p3 is bit 4.
    virtual void SetPerspectivePoints(const PObj::CPoint& p0, const PObj::CPoint& p1, const PObj::CPoint& p2,
                                      const PObj::CPoint& p3) = 0;
    virtual void SetBrightness(int brightness) = 0;
    virtual int GetBrightness() const = 0;
    // Despite the spelling this is the contrast, as the parameter says.
    virtual void SetContract(int contrast) = 0;
    virtual int GetContract() const = 0;
    virtual void SetCorrectLevelsParams(const CAdjustLevelsParams& levels) = 0;
    virtual CAdjustLevelsParams GetCorrectLevelsParams() const = 0;
    ~IModifyImageView() override {}
};

// ---------------------------------------------------------------------------------------- crop frame

class PELM_EXPORT CCropPresentation {
public:
    static const int VertexSize = 6;
    explicit CCropPresentation(CModifyImageView* view);
    void UpdateVisualSettings();
    bool IsVisible() const { return visible; }
    void SetVisible(bool visible);
    // A reference to the frame itself, which changes with the next SetCurrentCropRect; copy it to
    // keep the old value.
    const PObj::CRect& GetCurrentCropRect() const { return crop; }
    void SetCurrentCropRect(const PObj::CRect& rect);
    // Clips the frame to the image; an empty one becomes the image less a sixth on every side.
    void AdjustCurrentCropRect();
    PObj::CRect GetBoundRect() const;
    void Invalidate() const;
    bool OnDrawBitmap(CGContext* context, const PObj::CRect& paint) const;

private:
    // Not counted. The frame is a member of the view and cannot outlive it, and a counted
    // reference back to the owner would keep the view alive for ever.
    CModifyImageView* view;
    bool visible = false;
    // In image coordinates. Empty at first, which AdjustCurrentCropRect takes as a request for the
    // default frame: for a 1200 × 600 image it cuts 200 from left and right and 100 from top and
    // bottom, giving (200, 100) to (1000, 500).
    PObj::CRect crop;
    uint32_t color = 0;
};

// A drag of the crop frame: from its first step until it ends it reports to the view the rectangle it
// would give; when it finishes, that rectangle becomes the frame.
class PELM_EXPORT CCropDragOperation : public CDragOperation {
public:
    // By the time this runs the derived part is gone, so Reported, which is pure in this class,
    // must not be called from here.
    ~CCropDragOperation() override;
    void Begin() override;
    void DragTo(const PObj::CPoint& point) override;
    void Finish() override;
    // The frame the drag would give now.
    virtual PObj::CRect Reported() const = 0;

protected:
    // Protected because the class is only a base: it does the reporting and the final storing,
    // while a derived drag supplies the geometry through Reported. A new kind of crop drag mainly
    // needs that one method.
    CCropDragOperation(CModifyImageView* view, const PObj::CPoint& point, unsigned keyFlags, const PObj::CSize& sticky);
    CModifyImageView* modifyView;
};

// Drags out a new frame.
class PELM_EXPORT CCropCreateOperation : public CCropDragOperation {
public:
    CCropCreateOperation(CModifyImageView* view, const PObj::CPoint& point, unsigned keyFlags);
    void Finish() override;
    const wchar_t* GetCursor() const override { return L"IDC_PU_CROPCURSOR"; }
    PObj::CRect Reported() const override;
};

// Moves the frame as a whole. It keeps no rectangle of its own, so Reported works the result out
// at each call from the state of the drag and the frame.
class PELM_EXPORT CCropMoveOperation : public CCropDragOperation {
public:
    CCropMoveOperation(CModifyImageView* view, const PObj::CPoint& point, unsigned keyFlags);
    const wchar_t* GetCursor() const override;
    void DoXorDragShape(CGContext* context) const override;
    // The limit is applied to the mouse position itself, through the reference, and not to the
    // resulting rectangle. Cutting the rectangle instead would change its size, which a move must
    // keep.
    void RestrictMouseMove(PObj::CPoint& point) const override;
    PObj::CRect Reported() const override;
};

// Unlike the other two crop drags, this one keeps its result in a working rectangle and Reported
// simply returns it. DragTo therefore has to bring that rectangle up to date before the new frame
// is reported.
class PELM_EXPORT CCropResizeOperation : public CCropDragOperation {
public:
    CCropResizeOperation(CModifyImageView* view, const PObj::CPoint& point, unsigned keyFlags);
    void DragTo(const PObj::CPoint& point) override;
    const wchar_t* GetCursor() const override;
    // Lets the drag be turned down before it starts, so an operation that was created need not
    // ever run.
    bool CanBegin() const override;
    void DoXorDragShape(CGContext* context) const override;
    PObj::CRect Reported() const override { return working; }

private:
    PObj::CRect working;
    // Mutable because it is set from const methods such as GetCursor; null until a cursor has been
    // chosen.
    mutable const wchar_t* cursor = nullptr;
};

// A tool of a frame of the image-editing view: always enabled.
class PELM_EXPORT CFrameTool : public CBoxEditorTool {
public:
    explicit CFrameTool(CModifyImageView* view);
    bool IsEnabled() const override { return true; }

protected:
    // The view under its full type, so that the tools reach its crop and perspective frames
    // without a cast.
    CModifyImageView* modifyView;
};

class PELM_EXPORT CCropImageTool : public CFrameTool {
public:
    using CFrameTool::CFrameTool;

protected:
    // The operations come back through the two pointer references: one for a plain click at this
    // point, one for a drag that starts there.
    void CreateOperations(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& click,
                          CDragOperation*& drag) override;
};

// ------------------------------------------------------------------------------- perspective frame

class PELM_EXPORT CPerspectivePresentation {
public:
    static const int VertexSize = 6;
    explicit CPerspectivePresentation(CModifyImageView* view);
    void UpdateVisualSettings();
    bool IsVisible() const { return visible; }
    // Sets the flag and nothing more; the caller sees to the redraw.
    void SetVisible(bool value) { visible = value; }
    const CQuad& GetPerspectivePoints() const { return points; }
    // Stores the corners exactly as given, without clipping them to the image or asking for a
    // redraw. Fitting them to the image is the separate step AdjustPerspectivePoints.
    void SetPerspectivePoints(const CQuad& quad) { points = quad; }
    void AdjustPerspectivePoints();
    // Taken from the corners alone, with no margin added for VertexSize.
    PObj::CRect GetBoundRect() const { return points.GetBoundRect(); }
    bool OnDrawBitmap(CGContext* context, const PObj::CRect& paint) const;
    void Invalidate() const {}
    // The net lines in bitmap pixels relative to the paint rectangle (k across, m down).
    void NetLines(const PObj::CRect& paint, PObj::CArray<PObj::CPoint>& ends, int& k, int& m) const;

private:
    // The corners in the cyclic order, in bitmap pixels relative to the paint rectangle.
    void bitmapCorners(const PObj::CRect& paint, PObj::CPoint (&A)[4]) const;

    CModifyImageView* view;
    bool visible = false;
    // Kept independent of the zoom: bitmapCorners converts to bitmap pixels at painting time, so a
    // change of the ratio needs no update here.
    CQuad points;
    // In the colour layout of the view settings, with red in the lowest byte and alpha in the
    // highest, this start value is blue 255 with alpha 0.
    uint32_t color = 0xFF0000;
};

// Drags corners of the perspective frame: mask 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right.
class PELM_EXPORT CCorrectPerspectiveResizeOperation : public CDragOperation {
public:
    // The mask bits combine, so an edge is dragged as its two corners: 1 | 2 = 3 is the top edge,
    // 2 | 8 = 10 the right one, 4 | 8 = 12 the bottom and 1 | 4 = 5 the left.
    CCorrectPerspectiveResizeOperation(CModifyImageView* view, const PObj::CPoint& point, unsigned keyFlags,
                                       unsigned mask);
    void Finish() override;
    const wchar_t* GetCursor() const override;
    void DoXorDragShape(CGContext* context) const override;
    void RestrictMouseMove(PObj::CPoint& point) const override;
    PObj::CRect GetRestrictRect() const override;
    virtual void getChangedQuadrangle(CQuadrangle& quad) const;
    unsigned Mask() const { return mask; }

private:
    // Const, and it takes the mouse position as an argument, so the same calculation can be tried
    // for a position without changing the drag.
    void calcChangedQuadrangle(const PObj::CPoint& point, CQuadrangle& quad) const;

    // The drag steps leave this untouched: each result is computed afresh from it and the mouse
    // position, so rounding in one step is not carried into the next.
    CQuadrangle start;
    CModifyImageView* modifyView;
    unsigned mask;
};

class PELM_EXPORT CCorrectPerspectiveTool : public CFrameTool {
public:
    using CFrameTool::CFrameTool;

protected:
    void CreateOperations(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& click,
                          CDragOperation*& drag) override;
};

// ------------------------------------------------------------------------------------- split lines

// Split actions: add a vertical (0) or horizontal (1) line, nothing (2), remove a vertical (3) or
// horizontal (4) line.
enum TSplitSepType : int { SST_Vertical = 0, SST_Horizontal = 1, SST_None = 2, SST_RemoveVertical = 3, SST_RemoveHorizontal = 4 };

// Keeps the split as two separate lists of positions, not as rectangles; the parts follow from the
// lines. Two vertical lines and one horizontal line, for example, cut the image into 3 × 2 = 6
// parts.
class PELM_EXPORT CSplitPresentation {
public:
    // Single bits that can be set together, so test them with & and not with ==. A point near a
    // crossing can have both 1 and 2 set, which makes 3.
    enum { PS_OnHorizontal = 1, PS_OnVertical = 2, PS_NoHorizontal = 4, PS_NoVertical = 8, PS_Outside = 16 };
    explicit CSplitPresentation(CModifyImageView* view);
    void UpdateVisualSettings();
    bool IsVisible() const { return visible; }
    void SetVisible(bool visible);
    void Invalidate() const;
    void ResetSplitRects();
    void GetSplitRects(PObj::CArray<PObj::CRect>& rects) const;
    PObj::CRect GetBoundRect() const;
    // Also sets the size of the part numbers, because NumberFontSize divides it by the digits of
    // the part count: a zone of 24 with 12 parts, two digits, gives a height of 12.
    int stopZoneDistance() const;
    // The default skip point (-1, -1) lies outside the image and stands for no line to leave out.
    // A caller that is moving a line can name it here, so that the line does not get in its own
    // way.
    unsigned GetPointState(const PObj::CPoint& point, const PObj::CPoint& skip = PObj::CPoint(-1, -1)) const;
    int GetVertSeparatorPos(const PObj::CPoint& point) const;
    int GetHorzSeparatorPos(const PObj::CPoint& point) const;
    // The four short methods below share add and remove for both directions. The list, the
    // coordinate and the flag must agree: vertical goes with x and true, horizontal with y and
    // false.
    void AddVertSeparator(int x) { add(vertical, x, true); }
    void AddHorzSeparator(int y) { add(horizontal, y, false); }
    void DeleteVertSeparator(int x) { remove(vertical, x, true); }
    void DeleteHorzSeparator(int y) { remove(horizontal, y, false); }
    void MoveVertSeparator(int from, int to);
    void MoveHorzSeparator(int from, int to);
    // The live list, not a copy: adding, deleting or moving a line changes what the caller is
    // looking at.
    const PObj::CArray<int>& VerticalLines() const { return vertical; }
    const PObj::CArray<int>& HorizontalLines() const { return horizontal; }
    // The height of the number font: the stop zone over the digits of the part count.
    int NumberFontSize() const;
    bool OnDrawBitmap(CGContext* context, const PObj::CRect& paint) const;

private:
    void add(PObj::CArray<int>& lines, int position, bool isVertical);
    void remove(PObj::CArray<int>& lines, int position, bool isVertical);
    int findNear(const PObj::CArray<int>& lines, int position, bool isVertical) const;
    void bars(CBoxRectList& result) const;
    // The part numbers' rectangles (bitmap pixels) and texts, measured with the font of the handle (a
    // handle of another class than NSFont raises the cast exception).
    void labels(CBoxRectList& result, PObj::CArray<PObj::CUnicodeString>* texts, const NSObject* fontHandle) const;

    CModifyImageView* view;
    bool visible = false;
    // One number is enough for a line, its x in the first list and its y in the second, because it
    // runs straight across.
    PObj::CArray<int> vertical, horizontal;
    uint32_t color = 0xFF0000;
};

// Holds an action decided before the click ends. The lines are changed only in Finish, so a click
// that is abandoned leaves them as they were.
class PELM_EXPORT CSplitAddRemoveOperation : public CClickOperation {
public:
    CSplitAddRemoveOperation(CModifyImageView* view, const PObj::CPoint& point, int action);
    void Finish() override;
    const wchar_t* GetCursor() const override;
    PObj::CRect GetSepPosition() const;
    int Action() const { return action; }

private:
    CModifyImageView* modifyView;
    // A TSplitSepType value kept as an int. Removing is the matching add value plus 3: vertical 0
    // and 3, horizontal 1 and 4; 2 does nothing.
    int action;
};

class PELM_EXPORT CSplitMoveOperation : public CDragOperation {
public:
    CSplitMoveOperation(CModifyImageView* view, const PObj::CPoint& point, unsigned keyFlags, int direction);
    void Begin() override;
    void DragTo(const PObj::CPoint& point) override;
    void Finish() override;
    const wchar_t* GetCursor() const override;
    void DoXorDragShape(CGContext* context) const override;
    PObj::CRect GetRestrictRect() const override;
    bool RemovesOnDrop() const { return removeOnDrop; }

private:
    // Takes no position, so the drag state must already hold the new mouse point when it is
    // called.
    void update();

    CModifyImageView* modifyView;
    int direction;
    // The line's position when the drag began. -1 means no line yet; 0 could not serve for that,
    // being a possible coordinate.
    int start = -1;
    // Whether dropping the line now would remove it rather than move it.
    bool removeOnDrop = false;
    // The ends of the line drawn while dragging; the lists of the split frame are not needed for
    // the drag shape.
    PObj::CPoint lineStart, lineEnd;
};

// Built on another tool base than the crop and perspective tools, which is why it has its own view
// pointer and repeats that it is always enabled.
class PELM_EXPORT CSplitTool : public CBoxEditorToolExt {
public:
    // One class serves both split tools; the direction tells a vertical one from a horizontal one.
    CSplitTool(CModifyImageView* view, int direction);
    bool IsEnabled() const override { return true; }
    const wchar_t* GetDefaultCursor() const override { return L"IDC_PU_SPLITSTOPCURSOR"; }

protected:
    void CreateOperations(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& click,
                          CDragOperation*& drag) override;
    // The split line the prepared click would add.
    PObj::CRect PreparedSeparatorLine() const override;

private:
    CModifyImageView* modifyView;
    int direction;
};

// ------------------------------------------------------------------------------------------- view

class PELM_EXPORT CModifyImageView : public CBoxImageView,
                                     public IModifyImageView,
                                     public CNotifySourceImpl<INotifySource<IModifyImageViewNotification>> {
public:
    CModifyImageView();
    ~CModifyImageView() override;

    // --- IModifyImageView ---
    void SetModifyViewSettings(const IModifyViewSettings* settings) override;
    PObj::CPtr<const IModifyViewSettings> GetModifyViewSettings() const override { return settings; }
    void SelectModifyTool(TModifyImageTool tool) override;
    TModifyImageTool GetSelectedModifyTool() const override { return selected; }
    PObj::CRect GetCropRect() const override;
    bool SetCropRect(const PObj::CRect& rect, bool locate) override;
    void GetSplitRects(PObj::CArray<PObj::CRect>& rects) const override { split.GetSplitRects(rects); }
    void SetSplitRects(const PObj::CArray<PObj::CRect>&) override { split.ResetSplitRects(); }
    void GetPerspectivePoints(PObj::CPoint& p0, PObj::CPoint& p1, PObj::CPoint& p2, PObj::CPoint& p3) const override;
    void SetPerspectivePoints(const PObj::CPoint& p0, const PObj::CPoint& p1, const PObj::CPoint& p2,
                              const PObj::CPoint& p3) override;
    void SetBrightness(int value) override;
    int GetBrightness() const override { return brightness; }
    void SetContract(int value) override;
    int GetContract() const override { return contrast; }
    void SetCorrectLevelsParams(const CAdjustLevelsParams& value) override;
    CAdjustLevelsParams GetCorrectLevelsParams() const override { return levels; }

    // --- the frames ---
    CCropPresentation& GetCropPresentation() { return crop; }
    CSplitPresentation& GetSplitPresentation() { return split; }
    CPerspectivePresentation& GetPerspectivePresentation() { return perspective; }
    // Only remembers the rectangle a crop drag reports. The crop frame itself stays as it was
    // until the drag finishes.
    void DoNotifyCropBlockChanged(const PObj::CRect& rect) { liveCrop = rect; }
    // The corrected image of the preview (brightness and contrast, then levels).
    static PObj::CPtr<const Image::IImage> correctImage(const Image::IImage* source, int brightness, int contrast,
                                                        const CAdjustLevelsParams& levels);
    // How many previews were computed (a preview is computed only on a change).
    int PreviewCount() const { return previews; }

    // --- view ---
    bool CanDraw() const override;
    void OnDrawBitmap(CGContext* context, const PObj::CRect& rect) override;
    void OnMouseMove(UINT flags, PObj::CPoint point) override;
    void CancelOperation() override;
    // This and the next three handlers matter because the frames and the preview are derived from
    // the image: after a new page, a rotation or an edit they would otherwise still describe the
    // image before.
    void NotifyAfterImageDocumentReplaced(Image::IUndoableImageDocument* document) override;
    void NotifyAfterImageDocumentModified(Image::IUndoableImageDocument* document,
                                          const Image::IImageModification* modification) override;
    void NotifyAfterImageDocumentTransformed(Image::IUndoableImageDocument* document,
                                             Image::TTransformationType type) override;
    void NotifyAfterImageDocumentResolutionChanged(Image::IUndoableImageDocument* document, int resolution) override;

protected:
    void NotifyImageDocumentChanged() override;

private:
    void adjust();
    void refreshPreview();
    // Corrects the rectangle in place and needs nothing but the image size, so it can be static
    // and used before a frame is stored.
    static void locateCropRect(PObj::CRect& rect, const PObj::CSize& image);

    // Inside this class the name hides the member of the same name in CImageView, which holds the
    // general view settings; write CImageView::settings to reach those.
    PObj::CPtr<const IModifyViewSettings> settings;
    // -1 is none of the tools, so choosing any tool first, even MIT_Crop with its value 0, counts
    // as a change. Until then GetSelectedModifyTool returns this value, and a switch over the
    // tools must allow for it.
    TModifyImageTool selected = static_cast<TModifyImageTool>(-1);
    PObj::CRect liveCrop;
    // The three frames receive a pointer to the view while it is still being constructed, and are
    // built in this order. Their constructors may store the pointer but must not use the members
    // declared after them, such as the levels.
    CSplitPresentation split;
    CCropPresentation crop;
    CPerspectivePresentation perspective;
    int brightness = 0;
    int contrast = 0;
    CAdjustLevelsParams levels;
    // Goes up only when a preview is really computed, so setting a value that is already in force
    // must leave it unchanged.
    int previews = 0;
};
