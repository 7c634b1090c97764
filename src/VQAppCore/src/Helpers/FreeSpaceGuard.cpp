// The free-space guard of long document operations.
#include "Cocoa/DispatchSource.h"
#include "Cocoa/NSAlert.h"
#include "Cocoa/NSURL.h"
#include "MacResKit/MacResKit.h"
#include "PObj/Base.h"
#include "PObj/ShellPortCalls.h"
#include "Toolset/Cocoa/StringConverters.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/SystemHelpers.h"
#include "VQAppCore/VQDocument.h"
#include "Wemu/FreeSpace.h"

namespace {

// Measures the free space where the program works, on request or every 15 seconds from a timer on
// the main queue, and can warn in an alert. Both ways go through ValidateFreeSpace, which picks
// the folder and asks the installed probe, or CheckFreeSpace when there is none. The timer and its
// warning flag are shared by the functions here; the flag outlives a stopped timer until
// ResetTimerAlert sets it again.
constexpr int RequiredMegabytes = 200;
constexpr uint64_t CheckInterval = 15 * NSEC_PER_SEC;

dispatch_source_t timer = nullptr;
// Turned off by the first failed timer check, so a volume that stays full does not bring up an
// alert every 15 seconds.
bool timerWarns = true;
VQFreeSpace::TProbe probe;

// The folder whose volume is checked: the open batch's folder, else the application support folder.
NSRef<NSURL> checkedPlace()
{
    if (HasBatch()) {
        IBatch* batch = GetPacketDoc()->Batch();
        const PObj::CUnicodeString path = batch ? batch->GetPath() : PObj::CUnicodeString();
        // The pool ends with this block, so the URL is retained before that to stay valid for the
        // caller.
        NSAutoreleasePool pool;
        return NSRef<NSURL>::retain(CUnicodeStringConverter::urlWithCUnicodeString(&path));
    }
    const PObj::CUnicodeString support = PObj::FileSystem::GetAplictionSupportDir();
    return NSURL::fileURLWithPath(NSString::stringWithUnicodeString(support).get(), true);
}

bool enoughSpace(const NSURL* place)
{
    if (probe)
        return place && WEMU::HasMoreFreeMegabytes(probe(place), RequiredMegabytes);
    return CheckFreeSpace(place, RequiredMegabytes);
}

}  // namespace

bool ValidateFreeSpace(bool warn)
{
    const NSRef<NSURL> place = checkedPlace();
    const bool enough = enoughSpace(place.get());
    if (!enough && warn) {
        NSRef<NSAlert> alert = NSRef<NSAlert>::adopt(new NSAlert);
        alert->setMessageText(MSG_NEED_MORE_FREE_SPACE_TITLE);
        alert->addButtonWithTitle(MSG_COMMON_OK);
        alert->setInformativeText(MSG_NEED_MORE_FREE_SPACE_BODY);
        alert->runModal();
        if (HasBatch())
            if (VQDocument* document = GetVQDocument())
                document->cancelProccessReport();
    }
    return enough;
}

void BeginFreeSpaceValidate(void*)
{
    // Begin calls do not add up: one End stops the timer however often Begin ran.
    if (timer)
        return;
    timer = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    if (!timer) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    dispatch_source_set_timer(timer, dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(CheckInterval)), CheckInterval, 0);
    dispatch_source_set_event_handler(timer, [] {
        if (!ValidateFreeSpace(timerWarns))
            timerWarns = false;
    });
    // A new dispatch source is suspended, so the handler cannot run before this call. The first
    // check comes one interval later, not at once.
    dispatch_resume(timer);
}

void EndFreeSpaceValidate()
{
    if (!timer)
        return;
    dispatch_source_cancel(timer);
    dispatch_release(timer);
    timer = nullptr;
}

bool IsFreeSpaceValidateRunning()
{
    return timer != nullptr;
}

void VQFreeSpace::SetProbe(TProbe newProbe)
{
    probe = std::move(newProbe);
}

void VQFreeSpace::ResetTimerAlert()
{
    timerWarns = true;
}
