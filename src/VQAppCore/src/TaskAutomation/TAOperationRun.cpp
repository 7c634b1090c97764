// Running a library operation inside an application operation's step.
#include "TAOperationRun.h"

#include <exception>

#include "Cocoa/NSRunLoop.h"
#include "PObj/Base.h"
#include "PObj/TextForms.h"
#include "Wemu/MessageLoop.h"

namespace TAOperationRun {

namespace {

constexpr NSTimeInterval UpdateSeconds = 0.5;

// A message loop over one operation: a 500 ms timer calls its Update; the loop goes on while the
// operation runs.
class CWaitLoop : public CMessageLoop {
public:
    explicit CWaitLoop(TA::IOperation* operation) : operation(operation)
    {
        timer = NSTimer::scheduledTimerWithTimeInterval(UpdateSeconds, true, [this](NSTimer*) { tick(); });
    }
    ~CWaitLoop() { timer->invalidate(); }
    BOOL Continue() override { return CMessageLoop::Continue() && operation->IsRunning(); }
    // An error of the operation's Update leaves the loop and passes on as it was raised.
    void Run()
    {
        while (!failure && PumpMessage()) {
        }
        if (failure) {
            std::exception_ptr raised = failure;
            failure = nullptr;
            std::rethrow_exception(raised);
        }
    }

private:
    void tick()
    {
        if (failure)
            return;
        try {
            operation->Update();
        } catch (...) {
            failure = std::current_exception();
        }
    }

    PObj::CPtr<TA::IOperation> operation;
    NSRef<NSTimer> timer;
    std::exception_ptr failure;
};

}  // namespace

void WaitWhileRunning(TA::IOperation* operation)
{
    if (!operation->IsRunning())
        return;
    CWaitLoop loop(operation);
    loop.Run();
}

void RunToEnd(TA::IOperation* operation, CTAExecuteContext* context)
{
    if (operation->Execute(0, context))
        return;
    WaitWhileRunning(operation);
    if (!operation->Execute(1, context))
        POBJ_INTERNAL_ERROR();
}

void RunModal(TA::IOperation* operation, CTAExecuteContext* context)
{
    if (!operation->Execute(0, context))
        POBJ_INTERNAL_ERROR();
}

PObj::CPtr<TA::IOperation> Create(const wchar_t* className)
{
    return PObj::CreateObject<TA::IOperation>(className);
}

PObj::CUnicodeString PagesComment(const PObj::CMessage& message, int processed, int total)
{
    if (total == 0)
        return PObj::CUnicodeString();
    const PObj::CUnicodeString params[2] = {PObj::UnicodeStr(processed), PObj::UnicodeStr(total)};
    return message.Format(params, 2);
}

void ChangeDisplayAttributes(CBatchProcessUI* ui, uint32_t remove, uint32_t add)
{
    ui->ChangeAttributes(remove, add);
}

bool DisplayHasAnyAttribute(const CBatchProcessUI* ui, uint32_t bits)
{
    return ui->HasAnyAttribute(bits);
}

void HideDisplayForInteraction(CBatchProcessUI* ui)
{
    ChangeDisplayAttributes(ui, 0x80000, 0x40000);
}

void SetDisplayComment(CBatchProcessUI*, const PObj::CUnicodeString&)
{
    // The display of this process shows no status line yet.
}

}  // namespace TAOperationRun
