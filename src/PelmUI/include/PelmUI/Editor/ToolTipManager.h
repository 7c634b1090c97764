// The tool tip under the mouse in the editor: its text, the link Ctrl + click follows and the window
// rectangle where it applies, shown as tool 1 of the editor's frame window.
#pragma once

#include "PObj/Geometry.h"
#include "PObj/Strings.h"

namespace WEMU {
class CWindow;
}

class PELM_EXPORT CToolTipManager {
public:
    enum { ToolId = 1 };

    CToolTipManager() = default;
    // A manager still bound to its window is reported as a warning.
    ~CToolTipManager();
    CToolTipManager(const CToolTipManager&) = delete;
    CToolTipManager& operator=(const CToolTipManager&) = delete;

    // A null window is an internal error.
    void Create(WEMU::CWindow* window);
    // Takes the tip off the window and forgets the window.
    void Delete();
    WEMU::CWindow* Window() const { return window; }

    // The tip at the mouse (rectangle in window coordinates); an empty text over a non-empty
    // rectangle is an internal error. The window's tip changes only when something differs.
    void FillTipData(const PObj::CUnicodeString& text, const PObj::CUnicodeString& link, const PObj::CRect& rect);
    const PObj::CUnicodeString& TipText() const { return text; }
    const PObj::CUnicodeString& TipLink() const { return link; }
    const PObj::CRect& TipRect() const { return rect; }

    // The tip offers a web link (http or https); any other address shows its tip but is never opened.
    bool CanGoToTipLink() const;
    // Opens the tip's web link in the user's browser; nothing for any other link.
    void GoToTipLink();

private:
    void showTool();
    void hideTool();

    WEMU::CWindow* window = nullptr;
    PObj::CRect rect;
    PObj::CUnicodeString text;
    PObj::CUnicodeString link;
    long tool = 0;  // the tip rectangle's tag on the window's view, 0 none
};
