// Index sets: sets of unsigned integers kept as sorted runs, so a set of a billion consecutive
// indexes costs one run.
#pragma once

#include <functional>
#include <vector>

#include "Cocoa/NSObject.h"

class NSMutableIndexSet;

class COCOA_API NSIndexSet : public NSObject {
    NS_DECLARE_CLASS(NSIndexSet)

    NSIndexSet() = default;
    explicit NSIndexSet(NSUInteger index) { insertRange(index, 1); }
    explicit NSIndexSet(NSRange range) { insertRange(range.location, range.length); }

    static NSRef<NSIndexSet> indexSet() { return NSMake<NSIndexSet>(); }
    static NSRef<NSIndexSet> indexSetWithIndex(NSUInteger index) { return NSMake<NSIndexSet>(index); }
    static NSRef<NSIndexSet> indexSetWithIndexesInRange(NSRange range) { return NSMake<NSIndexSet>(range); }
    static NSRef<NSIndexSet> indexSetWithIndexSet(const NSIndexSet* other);

    NSUInteger count() const;
    // NSNotFound for an empty set.
    NSUInteger firstIndex() const { return runs.empty() ? NSNotFound : runs.front().location; }
    NSUInteger lastIndex() const
    {
        return runs.empty() ? NSNotFound : runs.back().location + runs.back().length - 1;
    }
    bool containsIndex(NSUInteger index) const;
    // Whether every index of the range is in the set (false for an empty range).
    bool containsIndexesInRange(NSRange range) const;
    bool containsIndexes(const NSIndexSet* other) const;
    bool intersectsIndexesInRange(NSRange range) const;
    NSUInteger countOfIndexesInRange(NSRange range) const;
    // The nearest index of the set at or above (greater than, below, at or below) the index, or NSNotFound.
    NSUInteger indexGreaterThanOrEqualToIndex(NSUInteger index) const;
    NSUInteger indexGreaterThanIndex(NSUInteger index) const;
    NSUInteger indexLessThanIndex(NSUInteger index) const;
    bool isEqualToIndexSet(const NSIndexSet* other) const;
    bool isEqual(const NSObject* other) const override;
    NSUInteger hash() const override;
    NSRef<NSString> description() const override;

    // Calls the block for every index in ascending order; setting stop ends the walk.
    void enumerateIndexesUsingBlock(const std::function<void(NSUInteger index, bool* stop)>& block) const;
    void enumerateRangesUsingBlock(const std::function<void(NSRange range, bool* stop)>& block) const;
    // The runs, ascending, neither overlapping nor touching.
    const std::vector<NSRange>& rangesOfIndexes() const { return runs; }
    // Every index in ascending order (for small sets).
    std::vector<NSUInteger> allIndexes() const;

    NSRef<NSIndexSet> copy() const;
    NSRef<NSMutableIndexSet> mutableCopy() const;

protected:
    void insertRange(NSUInteger location, NSUInteger length);
    void eraseRange(NSUInteger location, NSUInteger length);
    std::vector<NSRange> runs;
};

class COCOA_API NSMutableIndexSet : public NSIndexSet {
    NS_DECLARE_CLASS(NSMutableIndexSet)

    NSMutableIndexSet() = default;
    explicit NSMutableIndexSet(NSUInteger index) : NSIndexSet(index) {}
    explicit NSMutableIndexSet(NSRange range) : NSIndexSet(range) {}
    static NSRef<NSMutableIndexSet> indexSet() { return NSMake<NSMutableIndexSet>(); }

    void addIndex(NSUInteger index) { insertRange(index, 1); }
    void addIndexesInRange(NSRange range) { insertRange(range.location, range.length); }
    void addIndexes(const NSIndexSet* other);
    void removeIndex(NSUInteger index) { eraseRange(index, 1); }
    void removeIndexesInRange(NSRange range) { eraseRange(range.location, range.length); }
    void removeIndexes(const NSIndexSet* other);
    void removeAllIndexes() { runs.clear(); }
    // Moves every index at or above the start by delta (negative: down, over the indexes below it,
    // which are removed).
    void shiftIndexesStartingAtIndex(NSUInteger index, NSInteger delta);
};
