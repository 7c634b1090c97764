// Index sets as sorted runs.
#include "Cocoa/NSIndexSet.h"

#include <algorithm>
#include <string>

#include "Cocoa/NSString.h"

// Keeps a set of indexes as runs that are sorted, do not overlap and do not touch, so each set has
// one possible form. insertRange and eraseRange uphold this by rebuilding the list, and the
// mutating methods go through them. The queries depend on it: a search can stop at one run, and
// equality can compare run by run. Indexes lie below NSNotFound, which doubles as the answer for
// no index.
NS_IMPLEMENT_CLASS(NSIndexSet, NSObject)
NS_IMPLEMENT_CLASS(NSMutableIndexSet, NSIndexSet)

namespace {
// The end of a run, kept at or below NSNotFound so that no sum overflows.
NSUInteger EndOf(NSUInteger location, NSUInteger length)
{
    // The length is compared with the room left before NSNotFound, because adding first could wrap
    // around.
    if (location >= NSNotFound)
        return NSNotFound;
    return length > NSNotFound - location ? NSNotFound : location + length;
}
// Needs no limit, as it is used on stored runs, whose ends insertRange has already capped.
NSUInteger EndOf(const NSRange& r)
{
    return r.location + r.length;
}
}  // namespace

NSRef<NSIndexSet> NSIndexSet::indexSetWithIndexSet(const NSIndexSet* other)
{
    NSRef<NSIndexSet> set = NSMake<NSIndexSet>();
    if (other)
        set->runs = other->runs;
    return set;
}

NSUInteger NSIndexSet::count() const
{
    NSUInteger n = 0;
    for (const NSRange& r : runs)
        n += r.length;
    return n;
}

bool NSIndexSet::containsIndex(NSUInteger index) const
{
    return containsIndexesInRange(NSMakeRange(index, 1));
}

bool NSIndexSet::containsIndexesInRange(NSRange range) const
{
    if (range.length == 0)
        return false;
    const NSUInteger end = EndOf(range.location, range.length);
    // Finds the first run that starts after the location; the one before it is the sole candidate.
    // As runs never touch, a range without gaps has to lie within a single run. With runs 2-4 and
    // 8-9, location 3 with length 2 ends at 5 and fits in 2-4, while index 5 fails.
    auto it = std::upper_bound(runs.begin(), runs.end(), range.location,
                               [](NSUInteger v, const NSRange& r) { return v < r.location; });
    if (it == runs.begin())
        return false;
    --it;
    return EndOf(*it) >= end;
}

bool NSIndexSet::containsIndexes(const NSIndexSet* other) const
{
    // A null set counts as empty, and an empty set is contained in any other.
    if (!other)
        return true;
    for (const NSRange& r : other->runs)
        if (!containsIndexesInRange(r))
            return false;
    return true;
}

// Adds up the overlap of the range with each run. For runs 2-4 and 8-9 and the range from 4 to 8,
// that is 1 + 1 = 2.
NSUInteger NSIndexSet::countOfIndexesInRange(NSRange range) const
{
    const NSUInteger end = EndOf(range.location, range.length);
    NSUInteger n = 0;
    for (const NSRange& r : runs) {
        const NSUInteger a = std::max(r.location, range.location);
        const NSUInteger b = std::min(EndOf(r), end);
        if (a < b)
            n += b - a;
    }
    return n;
}

bool NSIndexSet::intersectsIndexesInRange(NSRange range) const
{
    return countOfIndexesInRange(range) > 0;
}

NSUInteger NSIndexSet::indexGreaterThanOrEqualToIndex(NSUInteger index) const
{
    for (const NSRange& r : runs) {
        // The first run ending beyond the index either holds it, and the index itself is the
        // answer, or starts after it, and its start is.
        if (EndOf(r) > index)
            return std::max(r.location, index);
    }
    return NSNotFound;
}

NSUInteger NSIndexSet::indexGreaterThanIndex(NSUInteger index) const
{
    // Guards the addition: the next index would be NSNotFound or beyond.
    return index >= NSNotFound - 1 ? NSNotFound : indexGreaterThanOrEqualToIndex(index + 1);
}

NSUInteger NSIndexSet::indexLessThanIndex(NSUInteger index) const
{
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        // An index of 0 matches no run, so the subtraction of 1 cannot wrap. With the run 2-4, 4
        // gives 3 and 20 gives 4.
        if (it->location < index)
            return std::min(EndOf(*it) - 1, index - 1);
    }
    return NSNotFound;
}

bool NSIndexSet::isEqualToIndexSet(const NSIndexSet* other) const
{
    if (!other)
        return false;
    if (runs.size() != other->runs.size())
        return false;
    for (size_t i = 0; i < runs.size(); ++i)
        if (runs[i].location != other->runs[i].location || runs[i].length != other->runs[i].length)
            return false;
    return true;
}

bool NSIndexSet::isEqual(const NSObject* other) const
{
    return isEqualToIndexSet(dynamic_cast<const NSIndexSet*>(other));
}

NSUInteger NSIndexSet::hash() const
{
    // Equal sets have the same count and first index, so they hash alike, as isEqual requires.
    return count() ^ (runs.empty() ? 0 : runs.front().location);
}

NSRef<NSString> NSIndexSet::description() const
{
    std::string text = "(";
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i)
            text += " ";
        text += std::to_string(runs[i].location);
        if (runs[i].length > 1)
            text += "-" + std::to_string(EndOf(runs[i]) - 1);
    }
    return NSStr(text + ")");
}

void NSIndexSet::enumerateIndexesUsingBlock(const std::function<void(NSUInteger, bool*)>& block) const
{
    // Works on a copy so that the block may change this set during the walk. Once stop is set, the
    // inner condition also fails at once for the remaining runs.
    const std::vector<NSRange> copyOfRuns = runs;
    bool stop = false;
    for (const NSRange& r : copyOfRuns)
        for (NSUInteger i = r.location; i < EndOf(r) && !stop; ++i)
            block(i, &stop);
}

void NSIndexSet::enumerateRangesUsingBlock(const std::function<void(NSRange, bool*)>& block) const
{
    const std::vector<NSRange> copyOfRuns = runs;
    bool stop = false;
    for (const NSRange& r : copyOfRuns) {
        block(r, &stop);
        if (stop)
            break;
    }
}

std::vector<NSUInteger> NSIndexSet::allIndexes() const
{
    std::vector<NSUInteger> all;
    for (const NSRange& r : runs)
        for (NSUInteger i = r.location; i < EndOf(r); ++i)
            all.push_back(i);
    return all;
}

NSRef<NSIndexSet> NSIndexSet::copy() const
{
    return indexSetWithIndexSet(this);
}

NSRef<NSMutableIndexSet> NSIndexSet::mutableCopy() const
{
    NSRef<NSMutableIndexSet> set = NSMake<NSMutableIndexSet>();
    set->runs = runs;
    return set;
}

// Merges the new range with the runs it overlaps or touches, widening location and end along the
// way. Adding 5-7 to 2-4 and 8-9 first grows to 2-7, then to 2-9, and leaves one run. An empty
// range, or one starting at NSNotFound or later, changes nothing.
void NSIndexSet::insertRange(NSUInteger location, NSUInteger length)
{
    NSUInteger end = EndOf(location, length);
    if (end <= location)
        return;
    std::vector<NSRange> out;
    out.reserve(runs.size() + 1);
    bool placed = false;
    for (const NSRange& r : runs) {
        if (EndOf(r) < location) {
            out.push_back(r);
        } else if (r.location > end) {
            // The first run wholly after the merged range marks its place; if none comes, it is
            // appended after the loop.
            if (!placed) {
                out.push_back(NSMakeRange(location, end - location));
                placed = true;
            }
            out.push_back(r);
        } else {
            location = std::min(location, r.location);
            end = std::max(end, EndOf(r));
        }
    }
    if (!placed)
        out.push_back(NSMakeRange(location, end - location));
    runs.swap(out);
}

// Keeps what sticks out on either side of the erased range, so one run can become two: taking 4-6
// out of 2-9 leaves 2-3 and 7-9.
void NSIndexSet::eraseRange(NSUInteger location, NSUInteger length)
{
    const NSUInteger end = EndOf(location, length);
    if (end <= location)
        return;
    std::vector<NSRange> out;
    out.reserve(runs.size() + 1);
    for (const NSRange& r : runs) {
        if (EndOf(r) <= location || r.location >= end) {
            out.push_back(r);
            continue;
        }
        if (r.location < location)
            out.push_back(NSMakeRange(r.location, location - r.location));
        if (EndOf(r) > end)
            out.push_back(NSMakeRange(end, EndOf(r) - end));
    }
    runs.swap(out);
}

void NSMutableIndexSet::addIndexes(const NSIndexSet* other)
{
    if (!other)
        return;
    for (const NSRange& r : other->rangesOfIndexes())
        insertRange(r.location, r.length);
}

void NSMutableIndexSet::removeIndexes(const NSIndexSet* other)
{
    if (!other)
        return;
    for (const NSRange& r : other->rangesOfIndexes())
        eraseRange(r.location, r.length);
}

// Moves the indexes from index on by delta. A positive delta leaves a gap, while a negative one
// overwrites the indexes just below. With 2-4 and 8-9, a shift from 8 by -3 erases 5-7 and puts
// 8-9 at 5-6, giving 2-6.
void NSMutableIndexSet::shiftIndexesStartingAtIndex(NSUInteger index, NSInteger delta)
{
    // The moving parts are set aside before anything is erased; a run that straddles index leaves
    // its lower part in place.
    std::vector<NSRange> moved;
    for (const NSRange& r : runs) {
        const NSUInteger a = std::max(r.location, index);
        if (EndOf(r) > a)
            moved.push_back(NSMakeRange(a, EndOf(r) - a));
    }
    eraseRange(index, NSNotFound - std::min(index, NSNotFound));
    if (delta < 0)
        eraseRange(index >= NSUInteger(-delta) ? index - NSUInteger(-delta) : 0,
                   std::min(index, NSUInteger(-delta)));
    for (const NSRange& r : moved) {
        if (delta >= 0) {
            insertRange(r.location + NSUInteger(delta), r.length);
        } else {
            const NSUInteger d = NSUInteger(-delta);
            const NSUInteger start = r.location >= d ? r.location - d : 0;
            // Indexes that would fall below 0 are cut off: 2-5 moved by -3 loses its first index
            // and becomes 0-2.
            const NSUInteger cut = r.location >= d ? 0 : d - r.location;
            if (r.length > cut)
                insertRange(start, r.length - cut);
        }
    }
}
