// A one-to-one map kept in both directions: two hash maps held in step, forward (first to second)
// and reverse (second to first). Each value of either side stands in at most one pair.
#pragma once

#include "PObj/Map.h"

namespace PObjExt {

template <typename TFirst, typename TSecond>
class CDualMap {
public:
    typedef PObj::CMap<TFirst, TSecond> CForwardMap;
    typedef PObj::CMap<TSecond, TFirst> CReverseMap;

    CDualMap() {}
    // Both maps sized for about this many pairs.
    explicit CDualMap(int size) : forward(size), reverse(size) {}
    CDualMap(const CDualMap&) = delete;
    CDualMap& operator=(const CDualMap&) = delete;

    // Sets first -> second. A pair that shares either side with this one goes first, so the
    // relation stays one-to-one; nothing happens when the pair is already there.
    void Set(const TFirst& first, const TSecond& second)
    {
        TSecond oldSecond;
        if (forward.Lookup(first, oldSecond)) {
            if (oldSecond == second)
                return;
            reverse.Delete(oldSecond);
        }
        TFirst oldFirst;
        if (reverse.Lookup(second, oldFirst))
            forward.Delete(oldFirst);
        forward.Set(first, second);
        reverse.Set(second, first);
    }

    bool Lookup(const TFirst& first, TSecond& second) const { return forward.Lookup(first, second); }
    bool ReverseLookup(const TSecond& second, TFirst& first) const { return reverse.Lookup(second, first); }
    bool HasFirst(const TFirst& first) const { return forward.Has(first); }
    bool HasSecond(const TSecond& second) const { return reverse.Has(second); }

    // The pair of the first value, from both directions; false when it has none.
    bool DeleteFirst(const TFirst& first)
    {
        TSecond second;
        if (!forward.Lookup(first, second))
            return false;
        forward.Delete(first);
        reverse.Delete(second);
        return true;
    }
    // The pair of the second value, from both directions; false when it has none.
    bool DeleteSecond(const TSecond& second)
    {
        TFirst first;
        if (!reverse.Lookup(second, first))
            return false;
        reverse.Delete(second);
        forward.Delete(first);
        return true;
    }
    void DeleteAll()
    {
        forward.DeleteAll();
        reverse.DeleteAll();
    }

    int GetCount() const { return forward.Size(); }
    const CForwardMap& Forward() const { return forward; }
    const CReverseMap& Reverse() const { return reverse; }

private:
    CForwardMap forward;
    CReverseMap reverse;
};

}  // namespace PObjExt
