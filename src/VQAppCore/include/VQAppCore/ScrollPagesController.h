// Scrolling past the edge of a page image opens the previous or next page (or the first or last);
// a short cool-down after each page change keeps one flick of the wheel from running through pages.
#pragma once

#include "VQAppCore/VQAppCoreBase.h"
#include "Wemu/Window.h"

class CScrollBar;

// The pages as the scroll-pages controller addresses them: positions in the page list. The
// document's page switcher answers it.
class VQAPPCORE_API IScrollPagesSwitcher {
public:
    // The opened page's position, -1 when none is opened.
    virtual int GetCurrentPage() const = 0;
    virtual int GetPagesCount() const = 0;
    virtual void OpenPage(int position) = 0;

protected:
    ~IScrollPagesSwitcher() {}
};
// The switcher that stands in for the document's (GetPacketPageSwitcher); null when none does.
VQAPPCORE_API IScrollPagesSwitcher* GetScrollPagesSwitcher();
VQAPPCORE_API void SetScrollPagesSwitcher(IScrollPagesSwitcher* switcher);

class VQAPPCORE_API CScrollPagesController : public WEMU::CFrameWindow {
public:
    enum { WheelTimer = 1, CoolDownTimer = 2, CoolDownPeriod = 200, MouseWheelCode = 522 };

    // The scroll bars are not used: pages are turned through the page switcher.
    CScrollPagesController(CScrollBar* = nullptr, CScrollBar* = nullptr) {}

    void SetViewWindow(WEMU::CWindow* window) { viewWindow = window; }
    bool SetAllPagesScrollEnabled(bool enabled);
    bool HasNextPage() const;
    bool HasPrevPage() const;
    // A scroll past the view's edge (the mouse wheel or a scroll code); whether it was used.
    bool OnScrollBumpNotify(uint32_t code, int32_t delta);
    bool IsCoolingDown() const { return coolDown >= 0; }
    int PendingPage() const { return pendingPage; }

    void OnIdleUpdate() override;
    void OnTimer(UINT_PTR id) override;
    virtual void SetVerticalAdditionalScrollVector(int offset, bool flag) = 0;

private:
    int position() const;
    int count() const;
    bool processScrollBumpMouseWheel(int delta);
    bool processScrollPage(uint32_t code);
    void openPage(int target);

    WEMU::CWindow* viewWindow = nullptr;
    int pendingPage = -1;
    int wheelAccumulator = 0;
    int coolDown = -1;
    bool allPages = true;
};
