// Helpers shared by the sorting and searching tests.
#pragma once

#include <cstring>

#include "PObj/Strings.h"

namespace SortingTesting {

// Orders byte strings as strcmp does.
inline int CompareByteStrings(const PObj::CString* a, const PObj::CString* b)
{
    return strcmp(a->Ptr(), b->Ptr());
}

}  // namespace SortingTesting
