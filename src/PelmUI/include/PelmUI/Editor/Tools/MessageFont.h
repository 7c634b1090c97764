// The font in which the editor writes short messages into its view: the shared message font's face
// at a height in points, following the editor's zoom or at the screen's resolution.
#pragma once

#include "Wemu/GdiWrappers.h"

class CRenderSystemX;

class PELM_EXPORT CMessageFont : public WEMU::CFont {
public:
    // A null render system with the zoom followed, an unreadable base font or no font made is an
    // internal error.
    CMessageFont(const CRenderSystemX* system, int points, bool followZoom);
    ~CMessageFont() override;
    // The height the font was made with (negative: a character height in visible pixels).
    int GetHeight() const { return height; }

    // Pixels per inch of the editor's screen at 100 %.
    static int ScreenResolution();

private:
    int height = 0;
};
