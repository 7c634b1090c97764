// The editor's message font.
#include "PelmUI/Editor/Tools/MessageFont.h"

#include "PObj/PortLayer.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/RenderSystem.h"

// Makes a font from the base message font's record, with only the height changed. The height comes
// from the size in points, scaled either by the editor's zoom or by the fixed screen resolution.
int CMessageFont::ScreenResolution()
{
    // The editor shows an inch at 100 % as this many visible pixels.
    return CConvertor::DisplayPixelsPerInch();
}

CMessageFont::CMessageFont(const CRenderSystemX* system, int points, bool followZoom)
{
    LOGFONTW record{};
    if (GetObjectW(PelmUIGDIStorage().Font(CPelmUIGDIStorage::F_MessageBase).Handle(), sizeof record, &record) == 0)
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
    // A point is 20 twips, so 9 points give 180.
    const int twips = points * 20;
    int pixels = 0;
    if (followZoom) {
        // Following the zoom needs the render system's scale; otherwise system may be null.
        if (!system)
            POBJ_INTERNAL_ERROR();
        pixels = system->ScaleSystem()->RenderToVisible(twips);
    } else {
        pixels = CConvertor::TwipsToDots(twips, ScreenResolution());
    }
    // A negative height asks GDI for the character height instead of the cell height.
    record.lfHeight = -pixels;
    height = record.lfHeight;
    NSFONT* font = CreateFontIndirectW(&record);
    if (!font)
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
    Attach(font);
}

CMessageFont::~CMessageFont() = default;
