// The page overview of the main frame as the processing sees it: it marks the areas processed on
// the page.
#pragma once

#include "PObj/Geometry.h"
#include "PObj/Ptr.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API IOverView : public virtual PObj::IObject {
public:
    // The kind as the engine reports it; the rectangle in image coordinates.
    virtual void ReportProcessRect(int kind, const PObj::CRect& rect) = 0;
    // Clears the processing marks.
    virtual void NotifyRecognitionEnd() = 0;
    ~IOverView() override {}
};
