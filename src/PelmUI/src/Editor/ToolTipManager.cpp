// The editor's tool tip, shown over a rectangle of the frame window's own view (the platform's
// tool-tip control offers nothing here).
#include "PelmUI/Editor/ToolTipManager.h"

#include "Cocoa/NSString.h"
#include "PObj/Object.h"
#include "Toolset/Web/InternetLinkTools.h"
#include "Wemu/Window.h"

CToolTipManager::~CToolTipManager()
{
    if (window == nullptr)
        return;
    try {
        POBJ_INTERNAL_ERROR();  // the owner deletes the manager first
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

void CToolTipManager::Create(WEMU::CWindow* value)
{
    if (value == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    window = value;
}

void CToolTipManager::Delete()
{
    hideTool();
    window = nullptr;
}

void CToolTipManager::FillTipData(const PObj::CUnicodeString& newText, const PObj::CUnicodeString& newLink, const PObj::CRect& newRect)
{
    if (newText.IsEmpty() && !newRect.IsRectEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (newRect == rect && newText == text && newLink == link)
        return;
    rect = newRect;
    text = newText;
    link = newLink;
    showTool();
}

bool CToolTipManager::CanGoToTipLink() const { return InternetLinkTools::IsWebLink(link); }

void CToolTipManager::GoToTipLink()
{
    if (CanGoToTipLink())
        InternetLinkTools::OpenBrowser(link);
}

void CToolTipManager::showTool()
{
    hideTool();
    if (window == nullptr || text.IsEmpty() || rect.IsRectEmpty())
        return;
    // The frame's view is flipped: window coordinates are its own.
    NSView* view = window->GetNSView();
    const NSRect area = NSMakeRect(rect.left, rect.top, rect.Width(), rect.Height());
    tool = view->addToolTipRect(area, NSString::stringWithUnicodeString(text).get(), nullptr);
}

void CToolTipManager::hideTool()
{
    if (tool != 0 && window != nullptr && window->GetNSView() != nullptr)
        window->GetNSView()->removeToolTip(tool);
    tool = 0;
}
