// The progress pane by its registered name, driving a recording progress window controller.
#include <gtest/gtest.h>

#include "BlockEditingFixture.h"
#include "Cocoa/NSNumber.h"
#include "VQAppCore/ProcessView.h"
#include "PObjTesting.h"

namespace {

using BlockEditingTesting::CRecorder;

// A progress window controller that keeps the progress it was given.
class CProgressController : public CRecorder {
public:
    // These selectors are answered and logged by the base recorder. The query "progress" is left
    // out, because it has to return a number and should not fill the log.
    CProgressController()
        : CRecorder({"setIndeterminate:", "setOperationTitle:", "setOperationStatusText:", "finishOperation", "setProgress:"})
    {
    }
    // The pane refuses a controller that lacks the selectors it needs, so "progress" has to be
    // claimed here as well as answered below.
    bool answersSelector(SEL selector) const override
    {
        return std::string(selector) == "progress" || CRecorder::answersSelector(selector);
    }

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        if (std::string(selector) == "progress")
            return NSNumber::numberWithDouble(progress);
        // The value is kept before the base logs the message, so a later "progress" query returns
        // what the pane last sent.
        if (std::string(selector) == "setProgress:")
            progress = dynamic_cast<NSNumber*>(argument)->doubleValue();
        // Logs the flag's meaning ahead of the selector itself, so one call leaves two entries,
        // such as "indeterminate" and then "setIndeterminate:".
        if (std::string(selector) == "setIndeterminate:")
            log.push_back(dynamic_cast<NSNumber*>(argument)->boolValue() ? "indeterminate" : "determinate");
        return CRecorder::answerSelector(selector, argument);
    }

public:
    double progress = 0;
};

class CCallback : public IProcessPaneCallback {
public:
    void NotifyCancel() override { log.push_back("cancel"); }
    void NotifyClose() override { log.push_back("close"); }
    void NotifyHide() override { log.push_back("hide"); }
    std::vector<std::string> log;
};

TEST(ProcessView, DrivesTheControllerAndReportsButtons)
{
    NSAutoreleasePool pool;
    PObj::CPtr<IProcessPane> pane = PObj::CreateObject<IProcessPane>(ProcessPaneClassName);
    CProcessView* view = dynamic_cast<CProcessView*>(pane.Ptr());
    ASSERT_NE(view, nullptr) << "the registered pane is the core's";
    EXPECT_EQ(pane->GetProgress(), 0) << "no controller";

    NSRef<CRecorder> mute = NSMake<CRecorder>();
    // This recorder answers none of the progress selectors, so attaching it is refused and the
    // pane stays free for the real controller.
    EXPECT_INTERNAL_ERROR(view->AttachToController(mute.get()));
    NSRef<CProgressController> controller = NSMake<CProgressController>();
    view->AttachToController(controller.get());

    pane->SetProgressBounds(0, 100);
    EXPECT_TRUE(controller->log.empty()) << "the controller shows 0 already";
    // Bounds must be in order and may not go beyond 100: 10 to 5 and 0 to 101 both raise.
    EXPECT_INTERNAL_ERROR(pane->SetProgressBounds(10, 5));
    EXPECT_INTERNAL_ERROR(pane->SetProgressBounds(0, 101));

    // -2 switches to the indeterminate display. The next ordinary value first switches back to
    // determinate and only then sends the progress.
    pane->SetProgress(-2);
    EXPECT_TRUE(view->IsIndeterminate());
    pane->SetProgress(40);
    EXPECT_EQ(pane->GetProgress(), 40);
    EXPECT_EQ(controller->log, (std::vector<std::string>{"indeterminate", "setIndeterminate:", "determinate",
                                                         "setIndeterminate:", "setProgress:"}));
    controller->log.clear();
    pane->SetProgress(40);
    EXPECT_TRUE(controller->log.empty()) << "already shown";
    // Unlike -2, a progress of -1 sends nothing: the controller keeps its determinate 40.
    pane->SetProgress(-1);
    EXPECT_TRUE(controller->log.empty());
    EXPECT_INTERNAL_ERROR(pane->GetSourceText());

    PObj::CPtr<CCallback> callback = new CCallback;
    pane->SetProcessPaneCallback(callback);
    EXPECT_INTERNAL_ERROR(view->OnOK()) << "not running";
    // The cancel button reports a close once the operation is cancelled. In the other three
    // states, hidden included, it asks for the cancel.
    const struct {
        TProcessPaneState state;
        const char* cancel;
    } cases[] = {{PPS_None, "cancel"}, {PPS_Running, "cancel"}, {PPS_Cancelled, "close"}, {PPS_Hidden, "cancel"}};
    for (const auto& c : cases) {
        pane->SetState(c.state);
        view->OnCancel();
        EXPECT_EQ(callback->log.back(), c.cancel) << c.state;
    }
    pane->SetState(PPS_Running);
    // While running, the OK button hides the pane. The same call raised above, before the pane was
    // set running.
    view->OnOK();
    EXPECT_EQ(callback->log.back(), "hide");
    EXPECT_INTERNAL_ERROR(pane->SetState(static_cast<TProcessPaneState>(4)));
}

}  // namespace
