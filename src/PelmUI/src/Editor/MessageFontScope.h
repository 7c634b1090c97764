// The editor's message font selected into a drawing context for a scope.
#pragma once

#include "PelmUI/Editor/Tools/MessageFont.h"
#include "Wemu/Gdi.h"

class CMessageFontScope {
public:
    // The message font of the size in points at the editor's zoom.
    CMessageFontScope(CGContext* context, const CRenderSystemX* system, int points)
        : context(context), font(system, points, true)
    {
        if (font.Handle())
            previous = SelectObject(context, font.Handle());
    }
    ~CMessageFontScope()
    {
        if (font.Handle())
            SelectObject(context, previous);
    }
    CMessageFontScope(const CMessageFontScope&) = delete;
    CMessageFontScope& operator=(const CMessageFontScope&) = delete;

private:
    CGContext* context;
    CMessageFont font;
    GDIObject* previous = nullptr;
};
