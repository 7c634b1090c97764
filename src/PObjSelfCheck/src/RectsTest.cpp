// Rectangles, points and sizes: corners, sizes and centre, union and intersection (also of many
// rectangles and through the port layer), containment of points, normalising, inflating, deflating,
// scaling and the archive forms.
#include <cstdlib>

#include "PObj/GeometryTools.h"
#include "PObj/MemoryFile.h"
#include "Tests.h"

namespace {

const char* const selfCheckSource = "../RectsTest";

}  // namespace

void testRectangles()
{
    SetProgressText(L"Testing rectangles...");

    const PObj::CRect zero;
    SELF_CHECK(zero.left == 0 && zero.top == 0 && zero.right == 0 && zero.bottom == 0);

    PObj::CRect r(10, 20, 30, 50);
    SELF_CHECK(r.TopLeft() == PObj::CPoint(10, 20));
    SELF_CHECK(abs(r.Width() * r.Height()) == 600);
    SELF_CHECK(abs(r.Width()) + abs(r.Height()) == 50);
    SELF_CHECK(abs(r.Size().cx) + abs(r.Size().cy) == 50);
    SELF_CHECK(r.CenterPoint() == PObj::CPoint(20, 35));

    PObj::CRect r2(10, 10, 30, 20);
    PObj::CArray<PObj::CRect, PObj::CurrentMemoryManager> rects;
    rects.Add(r);
    rects.Add(r2);
    const PObj::CRect u = PObj::UnionRect(rects);
    for (int i = 0; i < rects.Size(); i++)
        SELF_CHECK(rects[i].IsRectEmpty() || u.IncludesRect(rects[i]));

    PObj::CRect v;
    SELF_CHECK(v.UnionRect(r, r2));
    SELF_CHECK(v == u);
    SELF_CHECK(v == PObj::CRect(10, 10, 30, 50));

    for (const PObj::CPoint& inside : {PObj::CPoint(15, 20), PObj::CPoint(10, 40), PObj::CPoint(15, 10)})
        SELF_CHECK(v.PtInRect(inside));
    for (const PObj::CPoint& outside :
         {PObj::CPoint(10, 8), PObj::CPoint(10, 50), PObj::CPoint(30, 15), PObj::CPoint(31, 15)})
        SELF_CHECK(!v.PtInRect(outside));

    r = v;
    r2 = v;
    SELF_CHECK(r == v);
    SELF_CHECK((v & r) == r2);
    SELF_CHECK((v | r2) == r);

    v.SetRect(30, 10, 10, 50);
    v.NormalizeRect();
    r.SetRect(10, 10, 30, 50);
    SELF_CHECK(v == r);

    v.InflateRect(5, 0);
    SELF_CHECK(v.Width() == 30 && v.left == 5);
    v.OffsetRect(5, 10);
    SELF_CHECK(v == PObj::CRect(10, 20, 40, 60));
    PObj::CRect w;
    SELF_CHECK(w.IntersectRect(v, r));
    SELF_CHECK(v == PObj::CRect(10, 20, 40, 60));
    SELF_CHECK(w == PObj::CRect(10, 20, 30, 50));

    v.DeflateRect(10, 20);
    SELF_CHECK(v == PObj::CRect(20, 40, 30, 40));
    v.DeflateRect(10, 1);
    SELF_CHECK(v.IsRectEmpty());

    PObj::CRect a(-1000, -1000, 1000, 1000);
    const PObj::CRect b1(1, 2, 1, 2);
    const PObj::CRect p(5, 5, 20, 20);
    const PObj::CRect q(0, 0, 10, 10);
    PObj::CRect common(-1, 1, 0, 2);
    SELF_CHECK(common.IntersectRect(q, p));
    SELF_CHECK(common == PObj::CRect(5, 5, 10, 10));
    PObj::CRect bounding(2, -1, 2, -1);
    SELF_CHECK(bounding.UnionRect(a, b1));
    SELF_CHECK(bounding == a);
    a.InflateRect(10, 0);
    a.DeflateRect(20001, 3000);

    const PObj::CRect d(1, 1, 1, 1);
    const PObj::CRect e(1, 10, 20, 30);
    SELF_CHECK((d & e).IsRectEmpty());
    SELF_CHECK((d | e) == e);
    SELF_CHECK((d | e) * 3 == PObj::CRect(3, 30, 60, 90));
    SELF_CHECK(((d | e) * 3) / 3 == e);

    PObj::CMemoryFile* file = new PObj::CMemoryFile;
    {
        PObj::CArchive archive(file, PObj::CArchive::store, 4096);
        archive << PObj::CPoint(13, 14) << PObj::CSize(-23, 635) << PObj::CRect(11, 834, 143, 10066329);
        archive.Close();
    }
    file->Seek(0, PObj::CBaseFile::begin);
    {
        PObj::CPoint point;
        PObj::CSize size;
        PObj::CRect rect;
        PObj::CArchive archive(file, PObj::CArchive::load, 4096);
        archive >> point >> size >> rect;
        archive.Close();
        SELF_CHECK(point == PObj::CPoint(13, 14));
        SELF_CHECK(size == PObj::CSize(-23, 635));
        SELF_CHECK(rect == PObj::CRect(11, 834, 143, 10066329));
    }

    const PObj::CRect first(-10, -10, 10, 10);
    const PObj::CRect second(0, -100, 0, 100);
    tagRECT byPortLayer = {1, 2, 3, 4};
    IntersectRect(&byPortLayer, &first, &second);
    PObj::CRect byRect(5, 6, 7, 8);
    byRect.IntersectRect(first, second);
    SELF_CHECK(byRect == byPortLayer);

    rects.FreeBuffer();
    delete file;
}
