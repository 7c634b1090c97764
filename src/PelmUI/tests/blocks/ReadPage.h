// A generated page (two columns of prose, a ruled table, a picture) in a folder batch, read by the
// engine with its page-image reader. Kept apart from the Cocoa layer's headers.
#pragma once

#include <memory>

#include "Engine/Batch.h"
#include "PObj/Ptr.h"

namespace BlockViewTesting {

class CReadPage {
public:
    virtual ~CReadPage() {}
    virtual IBatch* Batch() const = 0;
    virtual IBatchPage* Page() const = 0;
};

// Null (after a test failure) when the page cannot be read.
std::unique_ptr<CReadPage> ReadGeneratedPage();

}  // namespace BlockViewTesting
