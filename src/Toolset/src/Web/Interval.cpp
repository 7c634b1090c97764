// Runs of consecutive positions.
#include "Toolset/Web/Interval.h"

#include "PObj/Archive.h"

void CInterval::Set(int newFirst, int newCount)
{
    if (newCount < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    first = newFirst;
    count = newCount;
}

void CInterval::SetCount(int newCount)
{
    if (newCount < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    count = newCount;
}

// The result is the smallest run covering both, so a gap between them is filled: first 2, count 3
// united with first 10, count 2 gives first 2, count 10. An empty side is left out, because its
// first would otherwise stretch the run.
void CInterval::UniteInterval(const CInterval& other)
{
    if (other.IsEmpty())
        return;
    if (IsEmpty()) {
        *this = other;
        return;
    }
    const int newFirst = first < other.first ? first : other.first;
    const int newEnd = GetEnd() > other.GetEnd() ? GetEnd() : other.GetEnd();
    first = newFirst;
    count = newEnd - newFirst;
}

CInterval CInterval::IntersectInterval(const CInterval& other) const
{
    const bool overlap = first == other.first || (other.first < first && first < other.GetEnd()) ||
                         (first < other.first && other.first < GetEnd());
    // Without this exit two separate runs would give a negative count; the empty result keeps this
    // run's first.
    if (!overlap)
        return CInterval(first, 0);
    const int newFirst = first > other.first ? first : other.first;
    const int newEnd = GetEnd() < other.GetEnd() ? GetEnd() : other.GetEnd();
    return CInterval(newFirst, newEnd - newFirst);
}

void CInterval::Serialize(PObj::CArchive& archive)
{
    if (archive.IsStoring()) {
        archive << first << count;
    } else {
        // The values go through locals so that a negative count is reported before the fields are
        // touched.
        int newFirst = 0;
        int newCount = 0;
        archive >> newFirst >> newCount;
        if (newCount < 0)
            PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
        first = newFirst;
        count = newCount;
    }
}
