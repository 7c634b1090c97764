#include "VQAppCore/ScrollPagesController.h"

#include "VQAppCore/PageSwitcher.h"

namespace {

IScrollPagesSwitcher* currentSwitcher = nullptr;

// The document's page switcher unless another one stands in.
IScrollPagesSwitcher& switcher()
{
    return currentSwitcher ? *currentSwitcher : *GetPacketPageSwitcher();
}

int sign(int x)
{
    return (x > 0) - (x < 0);
}

// The cool-down ends when its counter passes this.
const int CoolDownTicks = 5;

}  // namespace

IScrollPagesSwitcher* GetScrollPagesSwitcher()
{
    return currentSwitcher;
}

void SetScrollPagesSwitcher(IScrollPagesSwitcher* s)
{
    currentSwitcher = s;
}

bool CScrollPagesController::SetAllPagesScrollEnabled(bool enabled)
{
    allPages = enabled;
    return enabled;
}

bool CScrollPagesController::HasNextPage() const
{
    return switcher().GetCurrentPage() < switcher().GetPagesCount() - 1;
}

bool CScrollPagesController::HasPrevPage() const
{
    return switcher().GetCurrentPage() > 0;
}

// With allPages off, position() is 0 and count() is 1, so every code in processScrollPage gives a
// target out of range or equal to the current page and is refused.
int CScrollPagesController::position() const
{
    return allPages ? switcher().GetCurrentPage() : 0;
}

int CScrollPagesController::count() const
{
    return allPages ? switcher().GetPagesCount() : 1;
}

bool CScrollPagesController::OnScrollBumpNotify(uint32_t code, int32_t delta)
{
    if (code == MouseWheelCode)
        return processScrollBumpMouseWheel(delta);
    return processScrollPage(code);
}

bool CScrollPagesController::processScrollBumpMouseWheel(int delta)
{
    const int pages = count();
    const int current = position();
    if (pages <= 1 || IsCoolingDown())
        return false;
    // Without an opened page there is nothing to scroll from.
    if (current < 0)
        return false;
    if ((current == 0 && delta < 0) || (current == pages - 1 && delta > 0))
        return false;
    if (wheelAccumulator != 0 && sign(wheelAccumulator) != sign(delta))
        return true;
    openPage(current + sign(wheelAccumulator + sign(delta)));
    return true;
}

// With three pages and none open, current is -1: code 1 gives 0 and opens the first page, while
// code 0 gives -2 and is refused.
bool CScrollPagesController::processScrollPage(uint32_t code)
{
    const int current = position();
    const int pages = count();
    int target;
    switch (code) {
    case 0:
    case 2:
        target = current - 1;
        break;
    case 1:
    case 3:
        target = current + 1;
        break;
    case 6:
        target = 0;
        break;
    case 7:
        target = pages - 1;
        break;
    default:
        return false;
    }
    if (target < 0 || target >= pages || target == current)
        return false;
    openPage(target);
    return true;
}

void CScrollPagesController::openPage(int target)
{
    // Set before the page is opened and cleared only afterwards, so if OpenPage raises an error
    // the target stays pending for OnIdleUpdate.
    pendingPage = target;
    if (target < 0 || target >= switcher().GetPagesCount())
        POBJ_INTERNAL_ERROR();
    coolDown = 0;
    SetTimer(CoolDownTimer, CoolDownPeriod, nullptr);
    switcher().OpenPage(target);
    pendingPage = -1;
}

void CScrollPagesController::OnIdleUpdate()
{
    if (!viewWindow || pendingPage < 0)
        return;
    if (switcher().GetCurrentPage() == pendingPage) {
        pendingPage = -1;
        return;
    }
    openPage(pendingPage);
}

void CScrollPagesController::OnTimer(UINT_PTR id)
{
    if (id != CoolDownTimer)
        return;
    // openPage starts the count at 0; ticks one to five leave the timer running, and the sixth
    // stops it and sets -1.
    if (++coolDown > CoolDownTicks) {
        KillTimer(CoolDownTimer);
        coolDown = -1;
    }
}
