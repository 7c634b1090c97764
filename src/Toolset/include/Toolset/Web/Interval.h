// A run of consecutive integer positions: its first position and its count.
#pragma once

namespace PObj {
class CArchive;
}

class CInterval {
public:
    CInterval() : first(0), count(0) {}
    CInterval(int first, int count) : first(0), count(0) { Set(first, count); }

    // A negative count is an internal error and leaves the count as it was.
    void Set(int newFirst, int newCount);
    void SetFirst(int newFirst) { first = newFirst; }
    void SetCount(int newCount);

    int GetFirst() const { return first; }
    int GetCount() const { return count; }
    // The position after the last one.
    int GetEnd() const { return first + count; }
    bool IsEmpty() const { return count == 0; }

    // Becomes the hull of both intervals; an empty interval adds nothing.
    void UniteInterval(const CInterval& other);
    // The common part; (first, 0) when the intervals do not overlap (touching ones do not).
    CInterval IntersectInterval(const CInterval& other) const;

    // The first position, then the count, each a 32-bit integer.
    void Serialize(PObj::CArchive& archive);

    bool operator==(const CInterval& other) const { return first == other.first && count == other.count; }

private:
    int first;
    int count;
};
