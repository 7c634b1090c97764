// The application operation base and the processing callback an operation installs on the run's
// context while it works.
#include "VQAppCore/TAOperation.h"

#include <exception>

#include "PObj/Base.h"

// Splits an operation's progress between its steps and passes messages, cancel queries and
// percentages on to the callback that was current before it. CTAOperationCallbackHelper builds
// this link: its constructor wraps the context's processing callback, installs the wrapper and
// announces the start, and its destructor announces the end and puts the earlier callback back.
// Nested helpers have to end in reverse order of creation, as local objects do. The base
// BreakProcessing just refuses a call made while Execute is running.
void CTAOperation::BreakProcessing(CTAExecuteContext*, bool)
{
    if (IsInExecute())
        POBJ_INTERNAL_ERROR();
}

CTAOperationProcessingCallback::CTAOperationProcessingCallback(IProcessingCallback* previous, int share)
    : previous(previous), share(share)
{
    if (share < 0 || share > 100)
        POBJ_INTERNAL_ERROR();
}

void CTAOperationProcessingCallback::PumpMessages()
{
    if (previous)
        previous->PumpMessages();
}

bool CTAOperationProcessingCallback::IsCancelled()
{
    return previous && previous->IsCancelled();
}

// Maps a step's own 0 to 100 onto its part of the whole: the first step fills 0 to share, the
// second share to 100. With share 85, a percent of 50 gives 42 in the first step and 92 in the
// second (85 + 50 * 15 / 100, the division cut to 7).
void CTAOperationProcessingCallback::ReportPercentage(int percent)
{
    if (!previous)
        return;
    const int scaled = inFirstStep ? percent * share / 100 : share + percent * (100 - share) / 100;
    if (scaled < 0 || scaled > 100)
        POBJ_INTERNAL_ERROR();
    previous->ReportPercentage(scaled);
}

void CTAOperationProcessingCallback::NotifyProcessingMessage(const PObj::CUnicodeString& text,
                                                             Engine::TWarningSeverity severity)
{
    if (previous)
        previous->NotifyProcessingMessage(text, severity);
}

void CTAOperationProcessingCallback::StartProcessing()
{
    if (!previous)
        return;
    previous->NotifyProcessingStart();
    previous->ReportPercentage(0);
}

void CTAOperationProcessingCallback::EndProcessing()
{
    if (!previous)
        return;
    previous->ReportPercentage(100);
    previous->NotifyProcessingEnd();
}

void CTAOperationProcessingCallback::StartSecondStep()
{
    if (!inFirstStep)
        POBJ_INTERNAL_ERROR();
    inFirstStep = false;
    ReportPercentage(0);
}

// Unlike StartSecondStep, this is accepted in either step, so a repeated pass can begin again
// wherever the last one ended.
void CTAOperationProcessingCallback::BackToFirstStep()
{
    inFirstStep = true;
    ReportPercentage(0);
}

CTAOperationCallbackHelper::CTAOperationCallbackHelper(CTAExecuteContext* context)
{
    install(context, 100);
}

CTAOperationCallbackHelper::CTAOperationCallbackHelper(CTAExecuteContext* context, int share)
{
    install(context, share);
}

void CTAOperationCallbackHelper::install(CTAExecuteContext* given, int share)
{
    if (!given)
        POBJ_INTERNAL_ERROR();
    // The wrapper takes the callback in force now as its previous one, so it has to be built
    // before SetProcessingCallback replaces that.
    PObj::CPtr<CTAOperationProcessingCallback> made(
        new CTAOperationProcessingCallback(given->ProcessingCallback(), share));
    context = given;
    callback = made;
    context->SetProcessingCallback(callback.Ptr());
    callback->StartProcessing();
}

CTAOperationCallbackHelper::~CTAOperationCallbackHelper() noexcept(false)
{
    // The context gets its callback back whatever the end of processing raises. While another
    // exception leaves the operation, an error of the end is shown as a warning instead.
    const bool unwinding = std::uncaught_exceptions() > 0;
    try {
        callback->EndProcessing();
    } catch (PObj::CException* e) {
        context->SetProcessingCallback(callback->GetPrevCallback());
        if (!unwinding)
            throw;
        PObj::Warning(e);
        e->Delete();
        return;
    }
    context->SetProcessingCallback(callback->GetPrevCallback());
}
