// The items of one kind in an editor item's subtree, in tree order.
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

}  // namespace EditorTesting
