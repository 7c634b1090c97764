// A generated page (two columns of prose, a ruled table, a picture) in a folder batch, read by the
// engine with its page-image reader. Kept apart from the Cocoa layer's headers.
#pragma once

#include <memory>

#include "Engine/Batch.h"
#include "Engine/Text.h"
#include "PObj/Geometry.h"
#include "PObj/Ptr.h"
#include "Toolset/Interfaces/UndoImpl.h"

namespace BlockViewTesting {

class CReadPage {
public:
    virtual ~CReadPage() {}
    virtual IBatch* Batch() const = 0;
    virtual IBatchPage* Page() const = 0;
    // Locks the page for editing, with an undo stack of its own; answers the stack.
    IUndoStack* Edit();
    // Detaches the stack and unlocks the page.
    void EndEdit();
};

// Null (after a test failure) when the page cannot be read.
std::unique_ptr<CReadPage> ReadGeneratedPage();

// The area the erase tests paint over: from 4 pixels inside the top left of the first text block's
// first rectangle, 296 x 146 pixels (more than the erase minimum at a whole-page zoom); empty when
// the layout has no text block.
PObj::CRect FirstTextArea(ILayout* layout);

// The first text of a shown text block with a paragraph of at least 20 characters; null when none.
IText* FirstReadText(IBatchPage* page);

}  // namespace BlockViewTesting
