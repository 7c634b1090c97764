// Long operations reported to the user-interface callback of the engine's user session.
#include "ShellTools/LongOperation.h"

#include "Engine/Session.h"
#include "PObj/PortLayer.h"
#include "PObj/Ptr.h"
#include "PObj/Time.h"

namespace {

uint32_t currentTicks()
{
    return PObj::GetDelayTicks();
}

// The callback installed in the user session; null when none is installed.
IUICallback* sessionCallback()
{
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    if (session == nullptr)
        POBJ_INTERNAL_ERROR();
    return session->GetUICallback();
}

}  // namespace

void CLongOperation::SetTickSource(TTickSource source)
{
    PObj::SetDelayTickSource(source);
}

CLongOperation::CLongOperation(const PObj::CUnicodeString& caption, uint32_t delayMilliseconds)
    : deadline(currentTicks() + delayMilliseconds), caption(caption), pending(true)
{
    if (delayMilliseconds == 0)
        init();
}

CLongOperation::~CLongOperation()
{
    if (!pending)
        finish();
}

void CLongOperation::BeginByTimout()
{
    // The signed distance to the deadline, so that the wrap of the tick count after 49.7 days
    // neither begins an operation early nor holds it back.
    const int32_t past = static_cast<int32_t>(currentTicks() - deadline);
    if (past > 0 && pending)
        init();
}

void CLongOperation::BeginIfNone()
{
    if (pending)
        init();
}

void CLongOperation::init()
{
    if (!pending)
        POBJ_INTERNAL_ERROR();
    pending = false;
    if (IUICallback* callback = sessionCallback())
        callback->BeginLongOperation(caption);
}

void CLongOperation::finish()
{
    IUICallback* callback = sessionCallback();
    if (callback)
        callback->EndLongOperation();
    pending = true;
}

bool CLongOperation::HasCurrentOperation()
{
    IUICallback* callback = sessionCallback();
    return callback != nullptr && callback->HasActiveLongOperation();
}

void CLongOperation::RestoreWaitCursorIfNeeded()
{
    if (IUICallback* callback = sessionCallback())
        callback->RestoreWaitCursorIfNeeded();
}
