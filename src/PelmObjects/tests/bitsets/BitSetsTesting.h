// Helpers of the bit set tests: the elements of a set in ascending order, archives in a temporary
// folder.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "ArchiveTesting.h"
#include "PObjTesting.h"

namespace BitSetsTesting {

using PObjTesting::Bytes;
using PObjTesting::CArchiveFolder;
using PObjTesting::IntBytes;

// The elements of any bit set, found by walking FindNextElement from -1.
template <typename TSet>
std::vector<int> Elements(const TSet& set)
{
    std::vector<int> elements;
    for (int e = set.FindNextElement(-1); e != -1; e = set.FindNextElement(e))
        elements.push_back(e);
    return elements;
}

// The same elements walked downwards with FindPrevElement from `from`.
template <typename TSet>
std::vector<int> ElementsDownFrom(const TSet& set, int from)
{
    std::vector<int> elements;
    for (int e = set.FindPrevElement(from); e != -1; e = set.FindPrevElement(e))
        elements.insert(elements.begin(), e);
    return elements;
}

inline std::vector<int> Range(int first, int count)
{
    std::vector<int> elements;
    for (int i = 0; i < count; i++)
        elements.push_back(first + i);
    return elements;
}

}  // namespace BitSetsTesting
