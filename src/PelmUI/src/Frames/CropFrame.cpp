// The crop frame of the image-editing view: its presentation, the create, move and resize drags, and
// the crop tool.
#include <algorithm>

#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSKitSupport.h"
#include "CoreGraphics/CGContext.h"
#include "PObj/Core.h"
#include "PelmUI/BoxPresentation.h"
#include "PelmUI/DrawingSupport.h"
#include "PelmUI/ModifyImageView.h"
#include "PelmUI/XorShapes.h"
#include "Toolset/Drawing/GDISupport.h"
#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"

namespace {

// The tool and the resize drag share this distance and apply it in image coordinates. The tool
// uses it to choose between moving, resizing and creating, and the resize drag uses it to find the
// edge or corner that was pressed. Both must use one value, or a press could start a resize that
// finds no edge to grab.
const int CropTolerance = 15;

// The dotted XOR rectangle of the crop drags (client coordinates).
void drawDottedRect(CGContext* context, const PObj::CRect& r)
{
    DrawXorRect(context, r, XP_Dotted, RGB(0, 0, 0));
}

}  // namespace

// ------------------------------------------------------------------------------------ presentation

CCropPresentation::CCropPresentation(CModifyImageView* view) : view(view)
{
    UpdateVisualSettings();
}

// The colour is cached here, so a changed setting reaches the drawing only after this call.
void CCropPresentation::UpdateVisualSettings()
{
    color = view->GetModifyViewSettings()->GetCropBlockColor();
    Invalidate();
}

void CCropPresentation::SetVisible(bool value)
{
    if (value == visible)
        return;
    visible = value;
    // The whole image is repainted, not just the frame, because the shading covers everything
    // outside the frame and appears or vanishes with it.
    PObj::CRect all = view->GetImageRect();
    view->ImageToBitmap(all);
    view->InvalidateBitmapRect(all);
}

void CCropPresentation::SetCurrentCropRect(const PObj::CRect& rect)
{
    // Invalidate works from the current crop, so it runs once for the old frame and once for the
    // new one. Pixels outside both are shaded before and after and need no repaint.
    Invalidate();
    crop = rect;
    Invalidate();
}

void CCropPresentation::AdjustCurrentCropRect()
{
    const PObj::CRect image = view->GetImageRect();
    crop &= image;
    // When the frame and the image do not overlap, a centred frame with margins of one sixth
    // replaces it: a 600 by 300 image gets margins of 100 and 50, leaving 400 by 200.
    if (crop.IsRectEmpty()) {
        crop = image;
        crop.DeflateRect(image.Width() / 6, image.Height() / 6);
    }
}

PObj::CRect CCropPresentation::GetBoundRect() const
{
    PObj::CRect r(crop);
    view->ImageToBitmap(r);
    // The margin is added after the conversion to bitmap units, so it has the same size at every
    // zoom and takes in the handles that stick out of the frame.
    r.InflateRect(VertexSize, VertexSize);
    return r;
}

void CCropPresentation::Invalidate() const
{
    view->InvalidateBitmapRect(GetBoundRect());
}

bool CCropPresentation::OnDrawBitmap(CGContext* context, const PObj::CRect& paint) const
{
    if (!visible)
        return false;
    PObj::CRect frame(crop);
    view->ImageToBitmap(frame);
    PObj::CArray<PObj::CRect> bands;
    // This needs paint and frame in the same bitmap coordinates, so it must come before frame is
    // shifted below.
    GDISupport::GetRectsWORect(paint, frame, bands);
    CBoxRectList dim;
    for (int i = 0; i < bands.Size(); i++)
        dim.Add(bands[i]);
    // The top byte of the setting is dropped and replaced by 0xA0, 160 out of 255, so the strength
    // of the shading does not depend on the stored colour.
    CBoxPresentation::FillAlphaRegion(context, paint, (color & 0xFFFFFF) | 0xA0000000u, dim);
    // Drawing is relative to the corner of the paint rectangle: with paint.left at 200, a frame
    // edge at 250 is drawn at 50.
    frame.OffsetRect(-paint.left, -paint.top);
    // The corners go round the frame, so each one and its successor modulo 4 bound one side, and
    // the last bar closes the loop.
    const PObj::CPoint corners[4] = {frame.TopLeft(), PObj::CPoint(frame.right, frame.top), frame.BottomRight(),
                                     PObj::CPoint(frame.left, frame.bottom)};
    NSRef<NSBezierPath> path = NSBezierPath::bezierPath();
    for (int i = 0; i < 4; i++) {
        PObj::CRect square(corners[i].x, corners[i].y, corners[i].x + 1, corners[i].y + 1);
        square.InflateRect(VertexSize / 2, VertexSize / 2);
        path->appendBezierPathWithRect(NSMakeRect(square.left, square.top, square.Width(), square.Height()));
        PObj::CRect bar(corners[i], corners[(i + 1) % 4]);
        // The bottom and left bars run backwards, from right to left and from bottom to top, and
        // would have negative sizes without this.
        bar.NormalizeRect();
        // A bar starts with no thickness. One unit before and two after make it three thick: a top
        // edge at 50 gives 49 to 52, centred on the same pixel as the corner squares.
        bar.InflateRect(1, 1, 2, 2);
        path->appendBezierPathWithRect(NSMakeRect(bar.left, bar.top, bar.Width(), bar.Height()));
    }
    // Stroked in black two pixels wide, then filled in white: white bars with black outlines.
    NSRef<NSGraphicsContext> port = NSGraphicsContext::graphicsContextWithGraphicsPort(context, true);
    // The state is saved before the current context is switched, so the restore at the end brings
    // back the previous context. The colours belong to the CGContext and have their own save and
    // restore pair.
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(port.get());
    CGContextSaveGState(context);
    CGContextSetRGBStrokeColor(context, 0, 0, 0, 1);
    path->setLineWidth(2);
    path->stroke();
    path->setLineWidth(1);
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    // Filling last hides the inner half of the stroke and the outlines where bars and squares
    // overlap, so black remains only around the joined shape.
    path->fill();
    CGContextRestoreGState(context);
    NSGraphicsContext::restoreGraphicsState();
    return true;
}

// ------------------------------------------------------------------------------------------- drags

CCropDragOperation::CCropDragOperation(CModifyImageView* view, const PObj::CPoint& point, unsigned keyFlags,
                                       const PObj::CSize& sticky)
    : CDragOperation(view, point, keyFlags, sticky), modifyView(view)
{
}

// The empty rectangle tells the view that no drag block is left. Sending it from the destructor
// covers drags that end without Finish as well.
CCropDragOperation::~CCropDragOperation()
{
    modifyView->DoNotifyCropBlockChanged(PObj::CRect());
}

// The first report is made here and not in the constructor, where a call to Reported could not yet
// reach the derived class.
void CCropDragOperation::Begin()
{
    CDragOperation::Begin();
    modifyView->DoNotifyCropBlockChanged(Reported());
}

void CCropDragOperation::DragTo(const PObj::CPoint& point)
{
    // The base step must come first, since it updates currentPoint, from which the create and move
    // drags compute Reported.
    CDragOperation::DragTo(point);
    modifyView->DoNotifyCropBlockChanged(Reported());
}

// The presentation keeps its old frame until this point, which lets the drags compute every step
// from an unchanged start.
void CCropDragOperation::Finish()
{
    modifyView->GetCropPresentation().SetCurrentCropRect(Reported());
}

// ----------------------------------------------------------------------------------------- create

CCropCreateOperation::CCropCreateOperation(CModifyImageView* view, const PObj::CPoint& point, unsigned keyFlags)
    : CCropDragOperation(view, point, keyFlags, PObj::CSize(0, 0))
{
}

PObj::CRect CCropCreateOperation::Reported() const
{
    // Normalised: a drag up or to the left reports the frame it would give.
    PObj::CRect r(initialPoint, currentPoint);
    r.NormalizeRect();
    return r;
}

void CCropCreateOperation::Finish()
{
    const PObj::CRect r = Reported();
    // The minimum is 30 bitmap units converted to image units, so it looks the same at any zoom.
    // At half size it becomes 60, and a frame exactly 60 wide is still refused. A refused drag
    // leaves the previous frame in place.
    PObj::CRect minimum(0, 0, 30, 30);
    view->BitmapToImage(minimum);
    if (r.Width() > minimum.Width() && r.Height() > minimum.Height())
        CCropDragOperation::Finish();
}

// ------------------------------------------------------------------------------------------- move

CCropMoveOperation::CCropMoveOperation(CModifyImageView* view, const PObj::CPoint& point, unsigned keyFlags)
    : CCropDragOperation(view, point, keyFlags, PObj::CSize(10, 10))
{
}

PObj::CRect CCropMoveOperation::Reported() const
{
    PObj::CRect r = modifyView->GetCropPresentation().GetCurrentCropRect();
    // The whole distance from the press is applied to the stored frame, so rounding does not build
    // up over many steps.
    r.OffsetRect(currentPoint.x - initialPoint.x, currentPoint.y - initialPoint.y);
    return r;
}

// The pointer is limited so that the shifted frame stays inside the allowed area. With an area
// from 0 to 1000, a frame from 100 to 400 and a press at 200, x is kept between 100 and 800. The
// lower limit is applied last, so it wins if the frame is larger than the area.
void CCropMoveOperation::RestrictMouseMove(PObj::CPoint& point) const
{
    const PObj::CRect R = GetRestrictRect();
    const PObj::CRect C = modifyView->GetCropPresentation().GetCurrentCropRect();
    point.x = std::max(std::min(static_cast<int>(point.x), static_cast<int>(initialPoint.x + R.right - C.right)),
                       static_cast<int>(initialPoint.x + R.left - C.left));
    point.y = std::max(std::min(static_cast<int>(point.y), static_cast<int>(initialPoint.y + R.bottom - C.bottom)),
                       static_cast<int>(initialPoint.y + R.top - C.top));
}

const wchar_t* CCropMoveOperation::GetCursor() const
{
    return (keyFlags & KF_LButton) ? L"IDC_PU_MOVECURSOR" : L"IDC_PU_MOVEMODECURSOR";
}

void CCropMoveOperation::DoXorDragShape(CGContext* context) const
{
    PObj::CRect r = modifyView->GetCropPresentation().GetCurrentCropRect();
    view->ImageToClient(r);
    // This is a distance and not a position, so it takes the bitmap scale and not the client
    // mapping used for the rectangle.
    PObj::CPoint d(currentPoint.x - initialPoint.x, currentPoint.y - initialPoint.y);
    view->ImageToBitmap(d);
    r.OffsetRect(d.x, d.y);
    drawDottedRect(context, r);
}

// ----------------------------------------------------------------------------------------- resize

CCropResizeOperation::CCropResizeOperation(CModifyImageView* view, const PObj::CPoint& point, unsigned keyFlags)
    : CCropDragOperation(view, point, keyFlags, PObj::CSize(0, 0)),
      working(view->GetCropPresentation().GetCurrentCropRect())
{
}

bool CCropResizeOperation::CanBegin() const
{
    PObj::CRect area = GetRestrictRect();
    // PtInRect excludes the right and bottom edges. The extension lets a press on or slightly past
    // them start the resize: with a right edge at 1000, x up to 1014 is accepted.
    area.InflateRect(0, 0, CropTolerance, CropTolerance);
    return area.PtInRect(initialPoint);
}

// The crop base class is bypassed on purpose: its DragTo would notify the view before working has
// been recomputed.
void CCropResizeOperation::DragTo(const PObj::CPoint& point)
{
    // The edge or corner near the press follows the pointer (clamped to the image by the base step).
    CDragOperation::DragTo(point);
    // The region is rebuilt from the stored frame on every step and resized by the full way from
    // press to pointer, so steps do not add up.
    CBoxRegion region(modifyView->GetCropPresentation().GetCurrentCropRect());
    const int type = region.Resize(initialPoint, PObj::CSize(CropTolerance, CropTolerance), currentPoint, true);
    cursor = ResizeCursorOf(type);
    working = region.GetOuterRect();
    modifyView->DoNotifyCropBlockChanged(working);
}

const wchar_t* CCropResizeOperation::GetCursor() const
{
    // Before the first DragTo no cursor is known, so it is found from the press point and kept.
    // Later steps overwrite it with the type that Resize returns.
    if (!cursor) {
        const CBoxRegion region(modifyView->GetCropPresentation().GetCurrentCropRect());
        cursor = ResizeCursorOf(region.GetPointType(initialPoint, PObj::CSize(CropTolerance, CropTolerance)));
    }
    return cursor;
}

void CCropResizeOperation::DoXorDragShape(CGContext* context) const
{
    // The constructor fills working with the stored frame, so the shape is valid even before the
    // first DragTo.
    PObj::CRect r(working);
    view->ImageToClient(r);
    drawDottedRect(context, r);
}

// ------------------------------------------------------------------------------------------- tool

CFrameTool::CFrameTool(CModifyImageView* view) : CBoxEditorTool(view), modifyView(view) {}

void CCropImageTool::CreateOperations(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& clickSlot,
                                      CDragOperation*& dragSlot)
{
    if (clickSlot || dragSlot)
        POBJ_INTERNAL_ERROR();  // the slots are filled once
    clickSlot = new CClickOperation(view, point);
    const PObj::CRect r = modifyView->GetCropPresentation().GetCurrentCropRect();
    // For a frame from 100 to 400, x from 115 to 384 moves it, the rest of 85 to 414 resizes it,
    // and anything beyond starts a new frame. The inner test must come first because outer
    // contains inner. A frame under 30 wide or high has no inner area, so it can be resized but
    // not moved.
    PObj::CRect inner(r), outer(r);
    inner.DeflateRect(CropTolerance, CropTolerance);
    outer.InflateRect(CropTolerance, CropTolerance);
    if (inner.PtInRect(point))
        dragSlot = new CCropMoveOperation(modifyView, point, keyFlags);
    else if (outer.PtInRect(point))
        dragSlot = new CCropResizeOperation(modifyView, point, keyFlags);
    else
        dragSlot = new CCropCreateOperation(modifyView, point, keyFlags);
}
