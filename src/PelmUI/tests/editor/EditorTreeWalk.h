// The items of one kind in an editor item's subtree, in tree order, and the first of them.
#pragma once

#include <vector>

#include "PelmUI/Editor/EditorItem.h"

namespace EditorTesting {

template <class T>
void Collect(CEditorItem* item, std::vector<T*>& found)
{
    if (auto* match = dynamic_cast<T*>(item))
        found.push_back(match);
    for (CEditorItem* child = item->First(); child; child = child->Next())
        Collect(child, found);
}

// The first item of the kind in the subtree in tree order, or null (also for no subtree).
template <class T>
T* FindFirst(CEditorItem* item)
{
    if (auto* match = dynamic_cast<T*>(item))
        return match;
    for (CEditorItem* child = item ? item->First() : nullptr; child; child = child->Next())
        if (T* match = FindFirst<T>(child))
            return match;
    return nullptr;
}

}  // namespace EditorTesting
