// The font size scale: 1 point apart up to 12 points, then 2, single jumps to 36, 48 and 72, then
// 10 points apart up to 200.
#include "PelmUI/Editor/Tools/AdjustFontSizeTable.h"

namespace {

int floorDiv(int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

const int CAdjustFontSizeTable::MinFontSize = 80;
const int CAdjustFontSizeTable::MaxFontSize = 4000;

const PObj::CArray<CAdjustFontSizeTable::CAdjustInterval>& CAdjustFontSizeTable::table()
{
    static PObj::CArray<CAdjustInterval> intervals;
    if (intervals.Size() == 0) {
        const CAdjustInterval points[] = {{4, 12, 1},  {12, 28, 2}, {28, 36, 8},  {36, 48, 12},
                                          {48, 72, 24}, {72, 80, 8}, {80, 200, 10}};
        for (const CAdjustInterval& interval : points)
            intervals.Add({interval.From * 20, interval.To * 20, interval.Step * 20});
        intervals[0].From = MinFontSize;
        intervals.Last().To = MaxFontSize;
        for (const CAdjustInterval* interval : {&intervals[0], &intervals.Last()})
            if (interval->From >= interval->To || (interval->To - interval->From) % interval->Step != 0)
                POBJ_INTERNAL_ERROR();
    }
    return intervals;
}

int CAdjustFontSizeTable::intervalOf(int size)
{
    const PObj::CArray<CAdjustInterval>& intervals = table();
    if (size < intervals[0].From)
        return 0;
    if (size > intervals.Last().To)
        return intervals.Size() - 1;
    for (int i = 0; i < intervals.Size(); i++)
        if (intervals[i].From <= size && size <= intervals[i].To)
            return i;
    POBJ_INTERNAL_ERROR();
    return 0;
}

int CAdjustFontSizeTable::GetNextSize(int size)
{
    const PObj::CArray<CAdjustInterval>& intervals = table();
    const int index = intervalOf(size);
    const CAdjustInterval& interval = intervals[index];
    if (size < interval.To) {
        if ((interval.To - size) % interval.Step == 0)
            return size + interval.Step;
        return interval.To - floorDiv(interval.To - size, interval.Step) * interval.Step;
    }
    if (index == intervals.Size() - 1)
        return size;
    const CAdjustInterval& next = intervals[index + 1];
    if (size != next.From)
        POBJ_INTERNAL_ERROR();
    return next.From + next.Step;
}

int CAdjustFontSizeTable::GetPrevSize(int size)
{
    const PObj::CArray<CAdjustInterval>& intervals = table();
    const int index = intervalOf(size);
    const CAdjustInterval& interval = intervals[index];
    if (size > interval.From) {
        if ((size - interval.From) % interval.Step == 0)
            return size - interval.Step;
        return interval.From + floorDiv(size - interval.From, interval.Step) * interval.Step;
    }
    if (index == 0)
        return size;
    const CAdjustInterval& previous = intervals[index - 1];
    if (size != previous.To)
        POBJ_INTERNAL_ERROR();
    return previous.To - previous.Step;
}
