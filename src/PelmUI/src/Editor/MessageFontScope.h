// The font of a message drawn in the editor view, selected into the drawing context for a scope.
#pragma once

#include "PelmUI/Editor/RenderSystem.h"
#include "Wemu/Gdi.h"

class CMessageFontScope {
public:
    // A font of the size in points at the editor's zoom.
    CMessageFontScope(CGContext* context, const CRenderSystemX* system, int points, bool bold);
    ~CMessageFontScope();
    CMessageFontScope(const CMessageFontScope&) = delete;
    CMessageFontScope& operator=(const CMessageFontScope&) = delete;

private:
    CGContext* context;
    NSFONT* font = nullptr;
    GDIObject* previous = nullptr;
};
