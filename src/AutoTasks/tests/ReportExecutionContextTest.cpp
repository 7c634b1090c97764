// The reporting execution context: what it forwards, and the report it writes under the caller's
// report root while an operation runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AutoTasks/OperationImplBase.h"
#include "AutoTasks/ReportExecutionContext.h"
#include "AutoTasksTesting.h"
#include "PObj/Object.h"

namespace {

using AutoTasksTesting::CPagesBatch;
using AutoTasksTesting::CTestContext;

// A modal operation whose step runs the given action on the context it sees.
class CProbeOperation : public TA::CModalOperationImplBase {
public:
    // This name is what the report shows in its class attribute.
    CProbeOperation() : CModalOperationImplBase(L"Test.ProbeOperation") {}
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override
    {
        CXMLDataExchange ddx(element, mode);
        XMLDDX_Attribute(ddx, L"level", level);
    }
    // Whatever the step number, the step runs the action and finishes at once, leaving the result
    // word untouched.
    bool ExecuteInternal(int, TA::IExecuteContext* context, uint32_t&) override
    {
        seen = context;
        // Calling an empty std::function would throw, so an operation without an action just
        // completes.
        if (action)
            action(context);
        return true;
    }

    int level = 7;
    std::function<void(TA::IExecuteContext*)> action;
    TA::IExecuteContext* seen = nullptr;
};

std::string xmlOf(const XML::CXmlElement& element)
{
    return EngineTesting::Utf8Of(element.Getxml());
}

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class ReportExecutionContext : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so pages must stay declared
    // before context, which takes its batch.
    ReportExecutionContext() : context(new CTestContext(pages.batch)), operation(new CProbeOperation) {}
    // Runs the action inside the operation's step and answers the report's "taOperation".
    XML::CXmlElement run(std::function<void(TA::IExecuteContext*)> action)
    {
        // Actions capture the test's locals by reference. That holds because the step runs them
        // inside Execute, before this method returns.
        operation->action = std::move(action);
        EXPECT_TRUE(operation->Execute(0, context));
        // Without KeepReport there is no root, and the answer is a null element. Otherwise the
        // last child is the element of the run that has just ended.
        return context->reportRoot.IsNull() ? XML::CXmlElement() : context->reportRoot.GetLastChild();
    }

    CPagesBatch pages;
    PObj::CPtr<CTestContext> context;
    PObj::CPtr<CProbeOperation> operation;
};

TEST_F(ReportExecutionContext, WithoutAReportRootEverythingIsTheCallersOwn)
{
    run([&](TA::IExecuteContext* seen) {
        // The step receives a context of the framework's own, not the caller's. With no report to
        // write, its callbacks are still the very same objects as the caller's.
        EXPECT_NE(seen, static_cast<TA::IExecuteContext*>(context.Ptr()));
        EXPECT_EQ(seen->ProcessingCallback(), context->ProcessingCallback());
        EXPECT_EQ(seen->AddImagesCallback(), context->AddImagesCallback());
        EXPECT_EQ(seen->PagesProcessingCallback(), context->PagesProcessingCallback());
        EXPECT_EQ(seen->GetReportRoot(), nullptr);
        EXPECT_EQ(seen->GetBatch(), pages.batch.Ptr());
        // Setting pages on the context seen by the step must reach the caller's context, which
        // counts the call.
        seen->SetPages(pages.pages);
    });
    EXPECT_EQ(context->pages.Size(), 0);  // the fixture made no pages
    EXPECT_EQ(context->setPagesCalls, 1);
}

TEST_F(ReportExecutionContext, TheOperationReportHoldsItsClassSettingsReportersAndTiming)
{
    context->KeepReport();
    XML::CXmlElement report = run([&](TA::IExecuteContext* seen) {
        // The step sees a report root of its own, so anything it writes there stays apart from the
        // caller's root.
        EXPECT_NE(seen->GetReportRoot(), context->GetReportRoot());
        seen->ProcessingCallback()->NotifyProcessingMessage(L"half done", Engine::WS_Warning);
        // Sent with an empty text to show that such a message is still recorded, with its type but
        // without a text attribute.
        seen->ProcessingCallback()->NotifyProcessingMessage(L"", Engine::WS_Info);
    });
    ASSERT_FALSE(report.IsNull());
    EXPECT_EQ(report.GetName(), PObj::CUnicodeString(L"taOperation"));
    std::vector<std::wstring> children;
    for (XML::CXmlElement child = report.GetFirstChild(); !child.IsNull(); child = child.GetNextElement())
        children.push_back(child.GetName().Ptr());
    // The order matters as well as the names: AddedImagesAreReportedPerFile reaches the image
    // report by stepping to the third child.
    EXPECT_EQ(children, (std::vector<std::wstring>{L"settings", L"processingCallbackReport", L"addImagesCallbackReport",
                                                    L"pages"}));
    const std::string xml = xmlOf(report);
    EXPECT_TRUE(has(xml, "class=\"Test.ProbeOperation\"")) << xml;
    EXPECT_TRUE(has(xml, "<settings level=\"7\"/>")) << xml;
    PObj::CArray<XML::CXmlElement> messages;
    report.Select(L"processingCallbackReport/messages/message", messages);
    ASSERT_EQ(messages.Size(), 2);
    EXPECT_EQ(EngineTesting::Utf8Of(messages[0].GetAttribute(L"text").GetText()), "half done");
    EXPECT_EQ(EngineTesting::Utf8Of(messages[0].GetAttribute(L"severity").GetText()), "warning");
    EXPECT_EQ(EngineTesting::Utf8Of(messages[1].GetAttribute(L"type").GetText()), "message");
    EXPECT_TRUE(messages[1].GetAttribute(L"text").IsNull()) << "an empty text writes no attribute";
    EXPECT_TRUE(has(xml, " start=\"") && has(xml, " stop=\"") && has(xml, " duration=\"")) << xml;
    // Nothing was cancelled and no page progress was reported, so neither value may appear, not
    // even as an empty attribute.
    EXPECT_FALSE(has(xml, "cancelTime")) << xml;
    EXPECT_FALSE(has(xml, "PageProcessTime")) << xml;
    // Every message still reached the caller.
    EXPECT_EQ(context->callbacks->log, (std::vector<std::string>{"message half done 1", "message  0"}));
}

TEST_F(ReportExecutionContext, PageMessagesNameTheirPageAndSourceUnlessThePageIsGone)
{
    PObj::CPtr<IBatchPage> kept = pages.AddPage("kept", "");
    PObj::CPtr<IBatchPage> gone = pages.AddPage("gone", "");
    CBatchPagesArray deleted;
    deleted.Add(gone);
    // The batch drops the page, but the pointer held here keeps the object alive, so the message
    // below can still refer to a deleted page.
    pages.batch->GetPages()->DeletePages(deleted);
    ASSERT_TRUE(gone->IsDeleted());
    context->KeepReport();
    XML::CXmlElement report = run([&](TA::IExecuteContext* seen) {
        seen->PagesProcessingCallback()->NotifyPageProcessingMessage(kept, L"skewed", Engine::WS_Warning,
                                                                    static_cast<Engine::TBatchPageWarningType>(9));
        seen->PagesProcessingCallback()->NotifyPageProcessingMessage(gone, L"lost", Engine::WS_Error,
                                                                    static_cast<Engine::TBatchPageWarningType>(12));
    });
    PObj::CArray<XML::CXmlElement> messages;
    report.Select(L"pages/messages/message", messages);
    ASSERT_EQ(messages.Size(), 2);
    // Answers a marker for a missing attribute, so that absent and empty cannot be confused in the
    // comparison.
    auto attribute = [](const XML::CXmlElement& element, const wchar_t* name) {
        XML::CXmlAttribute found = element.GetAttribute(name);
        return found.IsNull() ? std::string("(none)") : EngineTesting::Utf8Of(found.GetText());
    };
    // Each row gives an attribute and its value for the kept and the deleted page. What the
    // message itself carries is written for both: the warning types 9 and 12 appear as deskew and
    // fonts. What would be asked of the page is left out once it is deleted.
    struct {
        const wchar_t* name;
        std::string kept, gone;
    } const expected[] = {
        {L"type", "deskew", "fonts"},
        {L"severity", "warning", "error"},
        {L"text", "skewed", "lost"},
        {L"page", std::to_string(kept->GetNumber()), "(none)"},
        {L"source", EngineTesting::Utf8Of(kept->GetImageSource().Path), "(none)"},
        {L"sourcePage", "0", "(none)"},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(attribute(messages[0], e.name), e.kept) << EngineTesting::Utf8Of(e.name);
        EXPECT_EQ(attribute(messages[1], e.name), e.gone) << EngineTesting::Utf8Of(e.name);
    }
    // The deleted page shortens the report entry but does not hold back the message: the caller
    // receives both.
    EXPECT_EQ(context->callbacks->log.size(), 2u);
}

TEST_F(ReportExecutionContext, AddedImagesAreReportedPerFile)
{
    context->KeepReport();
    context->callbacks->passwordAnswer = true;
    // Page indexes count from 0 while the report counts from 1 and joins neighbours into ranges:
    // 0, 1, 2 become 1-3, and 4 becomes the separate 5.
    context->callbacks->pagesToOpen = {0, 1, 2, 4};
    XML::CXmlElement report = run([&](TA::IExecuteContext* seen) {
        IBatchAddImagesCallback* callback = seen->AddImagesCallback();
        callback->ReportAddImageError(L"/in/a.png", L"unreadable");
        callback->ReportAddImageError(L"/in/b.png", L"broken");
        // Repeats the first path after another file. It must join the existing entry, so a.png
        // appears once, in first place, with both texts.
        callback->ReportAddImageError(L"/in/a.png", L"again");
        PObj::CUnicodeString password;
        EXPECT_TRUE(callback->RequestPasswordCallback(L"/in/c.pdf", password, true));
        PObj::CArray<int> open;
        // The password request and this call concern the same file, so they share one image entry.
        // The array is filled with the caller's answer, which shows that the reporter passes it
        // on.
        callback->GetPagesToOpen(L"/in/c.pdf", L"", open);
        EXPECT_EQ(open.Size(), 4);
    });
    // Steps over settings and processingCallbackReport to addImagesCallbackReport, whose first
    // child holds the images.
    XML::CXmlElement images = report.GetFirstChild().GetNextElement().GetNextElement().GetFirstChild();
    ASSERT_FALSE(images.IsNull());
    EXPECT_EQ(images.GetName(), PObj::CUnicodeString(L"images"));
    const std::string xml = xmlOf(images);
    std::vector<std::string> paths;
    for (XML::CXmlElement image = images.GetFirstChild(); !image.IsNull(); image = image.GetNextElement())
        paths.push_back(EngineTesting::Utf8Of(image.GetAttribute(L"path").GetText()));
    EXPECT_EQ(paths, (std::vector<std::string>{"/in/a.png", "/in/b.png", "/in/c.pdf"}));
    EXPECT_TRUE(has(xml, "text=\"unreadable\"") && has(xml, "text=\"again\"")) << xml;
    EXPECT_TRUE(has(xml, "pagesToOpen=\"1-3, 5\"")) << xml;
    // The match stops at the opening quote, so it requires the attribute without fixing its value.
    EXPECT_TRUE(has(xml, "<passwordRequests isOwner=\"")) << xml;
}

TEST_F(ReportExecutionContext, PageTimingNeedsTwoPagesAndCancelIsStamped)
{
    // Timing depends on different page numbers, not on the number of calls: {1, 1} is two reports
    // of one page and gives no times, while {1, 2} does. The numbers need not rise, as {2, 1, 3}
    // shows.
    struct {
        std::vector<int> progress;
        bool timed;
    } const cases[] = {{{1}, false}, {{1, 1}, false}, {{1, 2}, true}, {{2, 1, 3}, true}};
    for (const auto& c : cases) {
        // A new context for each row gives it an empty report root and fresh callbacks, so an
        // earlier row cannot supply the attributes being checked.
        context = new CTestContext(pages.batch);
        context->KeepReport();
        // Cancellation is tied to the same flag, so the first two rows also show that no cancel
        // time is written when nothing is cancelled.
        context->callbacks->cancelled = c.timed;
        XML::CXmlElement report = run([&](TA::IExecuteContext* seen) {
            for (int number : c.progress)
                seen->AddImagesCallback()->ReportProcessingProgress(number, 3, 1, 1);
        });
        const std::string xml = xmlOf(report);
        // The measured times vary from run to run, so just the presence of the attributes is
        // compared.
        EXPECT_EQ(has(xml, "minPageProcessTime=\""), c.timed) << xml;
        EXPECT_EQ(has(xml, "averagePageProcessTime=\""), c.timed) << xml;
        EXPECT_EQ(has(xml, "cancelTime=\""), c.timed) << xml;
    }
}

}  // namespace
