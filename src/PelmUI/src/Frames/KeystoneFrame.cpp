// The perspective frame of the image-editing view: its presentation with the net, the corner, side
// and whole-frame drags, and the perspective tool.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CoreGraphics/CGContext.h"
#include "PObj/Core.h"
#include "PelmUI/ModifyImageView.h"
#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"

using namespace QuadGeometry;

namespace {

// The product over the divisor, rounded half away from zero.
int mulDiv(int number, int numerator, int denominator)
{
    // The net always divides by at least 5, so this result does not occur in the calls made here.
    if (denominator == 0)
        return -1;
    // The product is widened before multiplying, so two large int values cannot overflow. Adding
    // half the divisor to the magnitude does the rounding: 7 * 1 / 2 becomes (7 + 1) / 2 = 4, and
    // -7 gives -4.
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = std::llabs(denominator) / 2;
    const long long rounded = (product >= 0) == (denominator > 0) ? (std::llabs(product) + half) / std::llabs(denominator)
                                                                   : -((std::llabs(product) + half) / std::llabs(denominator));
    return static_cast<int>(rounded);
}

// Gives the point i steps out of n from a to b. Step 0 is exactly a and step n exactly b; from x =
// 10 to 110, step 1 of 5 is 30.
PObj::CPoint along(const PObj::CPoint& a, const PObj::CPoint& b, int i, int n)
{
    return PObj::CPoint(a.x + mulDiv(b.x - a.x, i, n), a.y + mulDiv(b.y - a.y, i, n));
}

// Each corner has one bit, and the drag masks are sums of these: 3 is the top side, 5 the left
// side, 15 the whole frame. The result refers into q, so it must not outlive it.
const PObj::CPoint& corner(const CQuadrangle& q, int bit)
{
    switch (bit) {
    case 1:
        return q.topLeft;
    case 2:
        return q.topRight;
    case 4:
        return q.bottomLeft;
    default:
        return q.bottomRight;
    }
}

}  // namespace

// ------------------------------------------------------------------------------------ presentation

CPerspectivePresentation::CPerspectivePresentation(CModifyImageView* view) : view(view)
{
    PObj::CRect r = view->GetImageRect();
    // The first frame is inset by a tenth of the image on each side: 1000 by 500 gives margins of
    // 100 and 50.
    r.DeflateRect(r.Width() / 10, r.Height() / 10);
    points = CQuad(r);
    UpdateVisualSettings();
}

void CPerspectivePresentation::UpdateVisualSettings()
{
    color = view->GetModifyViewSettings()->GetPerspectiveBlockColor();
}

void CPerspectivePresentation::AdjustPerspectivePoints()
{
    const PObj::CRect image = view->GetImageRect();
    const PObj::CRect B = points.GetBoundRect();
    const PObj::CRect I = B & image;
    // Without an overlap the ratios would divide by zero, so scaling is skipped.
    if (I.Width() > 0 && I.Height() > 0) {
        // The ratios compare the bounding box with its visible part and are 1 when the frame
        // already fits, leaving the points unchanged. Dividing the coordinates scales about the
        // origin: a box from 200 to 1250 in an image ending at 1000 has the ratio 1050 / 800 =
        // 1.3125 and becomes 152 to 952.
        const double kx = static_cast<double>(B.Width()) / I.Width(), ky = static_cast<double>(B.Height()) / I.Height();
        for (PObj::CPoint* p : {&points.topLeft, &points.topRight, &points.bottomLeft, &points.bottomRight}) {
            p->x = static_cast<int>(p->x / kx);
            p->y = static_cast<int>(p->y / ky);
        }
    }
    // A degenerate frame cannot be repaired by scaling, so it is replaced by the image inset by
    // one sixth on each side.
    if (points.IsQuadEmpty()) {
        PObj::CRect r(image);
        r.DeflateRect(image.Width() / 6, image.Height() / 6);
        points = CQuad(r);
    }
}

// The corners come in order round the frame, which both callers rely on: A[0] to A[1] lies
// opposite A[3] to A[2]. They are converted to bitmap units first and then made relative to the
// paint rectangle.
void CPerspectivePresentation::bitmapCorners(const PObj::CRect& paint, PObj::CPoint (&A)[4]) const
{
    const CQuadBorder border(points);
    for (int i = 0; i < 4; i++) {
        A[i] = PObj::CPoint(border[i]);
        view->ImageToBitmap(A[i]);
        A[i].Offset(-paint.left, -paint.top);
    }
}

void CPerspectivePresentation::NetLines(const PObj::CRect& paint, PObj::CArray<PObj::CPoint>& ends, int& k, int& m) const
{
    PObj::CPoint A[4];
    bitmapCorners(paint, A);
    // The number of strips follows the longer of two opposite sides, one per 50 bitmap units and
    // at least 5. Sides of 620 and 480 give 12 and 9, so 12 is used; a side of 100 still gets 5.
    k = std::max({5, static_cast<int>(distance(A[0], A[1]) / 50), static_cast<int>(distance(A[3], A[2]) / 50)});
    m = std::max({5, static_cast<int>(distance(A[0], A[3]) / 50), static_cast<int>(distance(A[1], A[2]) / 50)});
    ends.DeleteAll();
    // Opposite sides are cut into the same number of steps and joined step by step, two points per
    // line. Step 0 lies on a side of the frame, and step k is left out because it would be the
    // opposite side. With k = 12 and m = 5 the array holds 34 points.
    for (int i = 0; i < k; i++) {
        ends.Add(along(A[0], A[1], i, k));
        ends.Add(along(A[3], A[2], i, k));
    }
    for (int j = 0; j < m; j++) {
        ends.Add(along(A[0], A[3], j, m));
        ends.Add(along(A[1], A[2], j, m));
    }
}

bool CPerspectivePresentation::OnDrawBitmap(CGContext* context, const PObj::CRect& paint) const
{
    if (!visible)
        return false;
    PObj::CPoint A[4];
    bitmapCorners(paint, A);
    const double r = GetRValue(color) / 255.0, g = GetGValue(color) / 255.0, b = GetBValue(color) / 255.0;
    CGContextSaveGState(context);
    CGContextSetShouldAntialias(context, true);
    // The frame.
    CGContextSetRGBStrokeColor(context, r, g, b, 1);
    CGContextSetLineWidth(context, 2);
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, A[0].x, A[0].y);
    // The index wraps to 0 on the last pass, which draws the closing side.
    for (int i = 1; i <= 4; i++)
        CGContextAddLineToPoint(context, A[i % 4].x, A[i % 4].y);
    CGContextStrokePath(context);
    // The net.
    PObj::CArray<PObj::CPoint> ends;
    int k = 0, m = 0;
    NetLines(paint, ends, k, m);
    // The net uses the frame colour at about 39 percent opacity, so the frame stands out from it.
    CGContextSetRGBStrokeColor(context, r, g, b, 100 / 255.0);
    CGContextSetLineWidth(context, 1);
    CGContextBeginPath(context);
    // The points are read in pairs, as NetLines stores them, so its order must not change on its
    // own.
    for (int i = 0; i + 1 < ends.Size(); i += 2) {
        CGContextMoveToPoint(context, ends[i].x, ends[i].y);
        CGContextAddLineToPoint(context, ends[i + 1].x, ends[i + 1].y);
    }
    CGContextStrokePath(context);
    // The vertices: white squares outlined in the frame colour.
    for (const PObj::CPoint& p : A) {
        // The squares are drawn last so that they cover the frame and net lines that meet at the
        // corners.
        const CGRect square = CGRectMake(p.x - VertexSize / 2, p.y - VertexSize / 2, 7, 7);
        CGContextSetRGBFillColor(context, 1, 1, 1, 1);
        CGContextFillRect(context, square);
        CGContextSetRGBStrokeColor(context, r, g, b, 1);
        CGContextStrokeRectWithWidth(context, square, 1);
    }
    CGContextRestoreGState(context);
    return true;
}

// ------------------------------------------------------------------------------------------- drag

CCorrectPerspectiveResizeOperation::CCorrectPerspectiveResizeOperation(CModifyImageView* view,
                                                                       const PObj::CPoint& point, unsigned keyFlags,
                                                                       unsigned mask)
    : CDragOperation(view, point, keyFlags, PObj::CSize(10, 10)), modifyView(view), mask(mask)
{
    PObj::CPoint p[4];
    view->GetPerspectivePoints(p[0], p[1], p[2], p[3]);
    // The points arrive in order round the frame, but CQuadrangle takes bottom left before bottom
    // right, so the last two are swapped.
    start = CQuadrangle(p[0], p[1], p[3], p[2]);
    if (!start.IsNormal())
        POBJ_INTERNAL_ERROR();  // a frame that is not a convex clockwise quadrangle
}

void CCorrectPerspectiveResizeOperation::calcChangedQuadrangle(const PObj::CPoint& point, CQuadrangle& quad) const
{
    // Every step starts again from the quadrangle at the press and adds the full distance, so
    // nothing accumulates. Mask 5, for example, moves top left and bottom left together and leaves
    // the right side alone.
    quad = start;
    const int dx = point.x - initialPoint.x, dy = point.y - initialPoint.y;
    for (int bit : {1, 2, 4, 8})
        if (mask & bit) {
            PObj::CPoint& c = const_cast<PObj::CPoint&>(corner(quad, bit));
            c.x += dx;
            c.y += dy;
        }
}

void CCorrectPerspectiveResizeOperation::getChangedQuadrangle(CQuadrangle& quad) const
{
    calcChangedQuadrangle(currentPoint, quad);
}

PObj::CRect CCorrectPerspectiveResizeOperation::GetRestrictRect() const
{
    return view->GetImageRect();
}

// Each selected corner in turn narrows the movement, and the next one starts from the narrowed
// pointer. With an image up to 1000 and top corners at 100 and 900, a pull of 150 to the right
// passes the first corner and is cut to 100 by the second.
void CCorrectPerspectiveResizeOperation::RestrictMouseMove(PObj::CPoint& q) const
{
    const PObj::CRect R = GetRestrictRect();
    for (int bit : {1, 2, 4, 8}) {
        if (!(mask & bit))
            continue;
        const PObj::CPoint& c = corner(start, bit);
        // The narrowing relies on this: if every corner starts inside, a limit can only shorten
        // the movement, so corners handled earlier stay inside too.
        if (c.x < R.left || c.x > R.right || c.y < R.top || c.y > R.bottom)
            POBJ_INTERNAL_ERROR();  // a corner outside the image
        int dx = q.x - initialPoint.x, dy = q.y - initialPoint.y;
        if (c.x + dx < R.left)
            dx = R.left - c.x;
        if (c.x + dx > R.right)
            dx = R.right - c.x;
        if (c.y + dy < R.top)
            dy = R.top - c.y;
        if (c.y + dy > R.bottom)
            dy = R.bottom - c.y;
        q = PObj::CPoint(initialPoint.x + dx, initialPoint.y + dy);
    }
    CQuadrangle changed;
    calcChangedQuadrangle(q, changed);
    // A shape that would fold over or lose its convex form is refused as a whole. The pointer
    // falls back to the last accepted position, so the frame stops there.
    if (!changed.IsNormal()) {
        q = currentPoint;
        return;
    }
    PObj::CRect box = changed.BoundBox();
    view->ClientToImage(box);
    if (box.Width() < 72 || box.Height() < 72)
        q = currentPoint;
}

void CCorrectPerspectiveResizeOperation::Finish()
{
    CQuadrangle changed;
    getChangedQuadrangle(changed);
    // The corners are handed back in order round the frame, with bottom right before bottom left,
    // matching the order in which the constructor read them.
    modifyView->SetPerspectivePoints(changed.topLeft, changed.topRight, changed.bottomRight, changed.bottomLeft);
}

const wchar_t* CCorrectPerspectiveResizeOperation::GetCursor() const
{
    // Opposite corners share a diagonal cursor and opposite sides share a straight one. The cases
    // match the nine masks the tool can produce, so a new mask needs a case here as well.
    switch (mask) {
    case 1:
    case 8:
        return L"IDC_PU_NWSECURSOR";
    case 2:
    case 4:
        return L"IDC_PU_NESWCURSOR";
    case 3:
    case 12:
        return L"IDC_PU_NSCURSOR";
    case 5:
    case 10:
        return L"IDC_PU_WECURSOR";
    case 15:
        return (keyFlags & KF_LButton) ? L"IDC_PU_MOVECURSOR" : L"IDC_PU_MOVEMODECURSOR";
    default:
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
}

void CCorrectPerspectiveResizeOperation::DoXorDragShape(CGContext* context) const
{
    CQuadrangle q;
    getChangedQuadrangle(q);
    // The outline is drawn from point to point, so the corners must go round the frame; in the
    // member order of the corner bits the lines would cross.
    PObj::CPoint cyclic[4] = {q.topLeft, q.topRight, q.bottomRight, q.bottomLeft};
    for (PObj::CPoint& p : cyclic)
        view->ImageToClient(p);
    // The pen is declared before its switcher. Locals are destroyed in reverse order, so the
    // switcher ends before the pen does.
    WEMU::CPen pen;
    pen.CreatePen(2, 1, RGB(0, 0, 0));
    WEMU::CGdiObjectSwitcher usePen(context, pen.Handle());
    WEMU::CGdiObjectSwitcher useBrush(context, static_cast<BRUSH*>(GetStockObject(5)));
    // The previous drawing mode is kept and put back below, because the context is used by others
    // after this call.
    const int previous = SetROP2(context, 7);
    MoveToEx(context, cyclic[0].x, cyclic[0].y, nullptr);
    for (int i = 1; i <= 4; i++)
        LineTo(context, cyclic[i % 4].x, cyclic[i % 4].y);
    SetROP2(context, previous);
}

// ------------------------------------------------------------------------------------------- tool

void CCorrectPerspectiveTool::CreateOperations(const PObj::CPoint& p, unsigned keyFlags, CClickOperation*& clickSlot,
                                               CDragOperation*& dragSlot)
{
    // The reach is 15 bitmap units converted to image units, so the grab zone looks equally wide
    // at any zoom. At a large magnification the conversion can give 0, and the minimum of 1 keeps
    // the corners and sides reachable.
    PObj::CPoint t(15, 15);
    view->BitmapToImage(t);
    const PObj::CSize delta(std::max(1, static_cast<int>(t.x)), std::max(1, static_cast<int>(t.y)));
    const CQuad& q = modifyView->GetPerspectivePresentation().GetPerspectivePoints();
    unsigned mask = 0;
    // The order of the tests decides overlaps: a point near a corner is also near two sides and
    // may lie inside the frame. Corners therefore come first, then sides, then the interior, which
    // would otherwise swallow the inner half of each grab zone.
    if (isPointInDeltaOf(q.topLeft, p, delta))
        mask = 1;
    else if (isPointInDeltaOf(q.topRight, p, delta))
        mask = 2;
    else if (isPointInDeltaOf(q.bottomRight, p, delta))
        mask = 8;
    else if (isPointInDeltaOf(q.bottomLeft, p, delta))
        mask = 4;
    else if (isPointOnSegment(q.topLeft, q.topRight, p, delta))
        mask = 3;
    else if (isPointOnSegment(q.bottomLeft, q.bottomRight, p, delta))
        mask = 12;
    else if (isPointOnSegment(q.topLeft, q.bottomLeft, p, delta))
        mask = 5;
    else if (isPointOnSegment(q.topRight, q.bottomRight, p, delta))
        mask = 10;
    else if (q.PtInQuad(p))
        mask = 15;
    if (mask) {
        clickSlot = new CClickOperation(view, p);
        dragSlot = new CCorrectPerspectiveResizeOperation(modifyView, p, keyFlags, mask);
    } else if ((keyFlags & KF_Modifiers) == 0 && (keyFlags & KF_Space)) {
        // Off the frame, the space key without modifiers scrolls the view, so a click only shows
        // the hand cursor.
        clickSlot = new CShowCursorOperation(view, p, L"IDC_PU_HANDCURSOR");
        dragSlot = new CScrollOperation(view, p, keyFlags);
    } else {
        // A plain press off the frame gets no drag, so dragSlot stays as it was passed in. Unlike
        // the crop tool, this one never starts a new frame.
        clickSlot = new CClickOperation(view, p);
    }
}
