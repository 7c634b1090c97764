// The reporting execution context and its three reporting callbacks.
#include "AutoTasks/ReportExecutionContext.h"

#include <climits>

#include "PObj/Object.h"
#include "PObj/TextForms.h"
#include "PObj/Time.h"
#include "Toolset/Tools/RangeParser.h"
#include "Toolset/Xml/XMLFunctions.h"

namespace TA {

const PObj::CEnumItem BatchPageWarningTypeToStringTable[] = {
    {0, L"text"},        {1, L"info"},           {2, L"language"},   {3, L"readdPage"},          {4, L"invertPage"},
    {5, L"startTraining"}, {6, L"stopPattern"},  {7, L"splitPage"},  {8, L"resolution"},         {9, L"deskew"},
    {10, L"brightness"}, {11, L"documentPrintType"}, {12, L"fonts"}, {0, nullptr},
};

namespace {

TWarningSeverity severityOf(Engine::TWarningSeverity severity)
{
    return static_cast<TWarningSeverity>(static_cast<int>(severity));
}

// Counts timed events: the first and last time and the shortest and longest gap.
class CPageProcessingTimeReporter {
public:
    void OnEvent()
    {
        const PObj::CTime now = PObj::CTime::GetCurrentTime();
        if (count == 0) {
            first = last = now;
            shortest = INT64_MAX;
            longest = 0;
        } else {
            const int64_t gap = now.GetTime() - last.GetTime();
            if (gap < shortest)
                shortest = gap;
            if (gap > longest)
                longest = gap;
            last = now;
        }
        count++;
    }
    void Report(XML::CXmlElement element) const
    {
        if (count < 2)
            return;
        element.SetAttribute(L"minPageProcessTime", PObj::UnicodeStr(static_cast<long long>(shortest / 10000)));
        element.SetAttribute(L"maxPageProcessTime", PObj::UnicodeStr(static_cast<long long>(longest / 10000)));
        const int64_t average = (last.GetTime() - first.GetTime()) / (count - 1);
        element.SetAttribute(L"averagePageProcessTime", PObj::UnicodeStr(static_cast<long long>(average / 10000)));
    }

private:
    PObj::CTime first, last;
    int count = 0;
    int64_t shortest = 0, longest = 0;
};

}  // namespace

class CProcessingReportingCallback : public IProcessingCallback {
public:
    CProcessingReportingCallback(IProcessingCallback* next, XML::CXmlElement parent)
        : next(next), element(parent.AppendChild(L"processingCallbackReport")),
          messages(element.AppendChild(L"messages"))
    {
    }
    void PumpMessages() override
    {
        if (next)
            next->PumpMessages();
    }
    bool IsCancelled() override { return next ? next->IsCancelled() : false; }
    void ReportPercentage(int percent) override
    {
        if (next)
            next->ReportPercentage(percent);
    }
    void NotifyProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity) override
    {
        if (next)
            next->NotifyProcessingMessage(text, severity);
        DebugTools::ReportMessage(messages.GetInterfacePtr(), text, severityOf(severity));
    }
    void NotifyProcessingStart() override
    {
        if (next)
            next->NotifyProcessingStart();
    }
    void NotifyProcessingEnd() override
    {
        if (next)
            next->NotifyProcessingEnd();
    }
    void Flush()
    {
        if (IsCancelled())
            element.SetAttribute(L"cancelTime",
                                 DebugTools::CTimingReporter::GetTimeAsString(PObj::CTime::GetCurrentTime()));
    }

private:
    PObj::CPtr<IProcessingCallback> next;
    XML::CXmlElement element, messages;
};

class CBatchAddImagesReportingCallback : public IBatchAddImagesCallback {
public:
    CBatchAddImagesReportingCallback(IBatchAddImagesCallback* next, XML::CXmlElement parent)
        : next(next), element(parent.AppendChild(L"addImagesCallbackReport"))
    {
    }
    void ReportProcessingProgress(int pageInFile, int pagesInFile, int fileNumber, int fileCount) override
    {
        if (next)
            next->ReportProcessingProgress(pageInFile, pagesInFile, fileNumber, fileCount);
        if (pageInFile > highest) {
            times.OnEvent();
            highest = pageInFile;
        }
    }
    void ReportAddImageError(const PObj::CUnicodeString& file, const PObj::CUnicodeString& text) override
    {
        if (next)
            next->ReportAddImageError(file, text);
        DebugTools::ReportMessage(imageNode(file), text, WS_Error);
    }
    bool RequestPasswordCallback(const PObj::CUnicodeString& file, PObj::CUnicodeString& password, bool retry) override
    {
        const bool answer = next ? next->RequestPasswordCallback(file, password, retry) : false;
        XML::CXmlElement request = XML::CXmlElement(imageNode(file)).AppendChild(L"passwordRequests");
        request.SetAttribute(L"isOwner", PObj::UnicodeStr(retry));
        request.SetAttribute(L"result", PObj::UnicodeStr(answer));
        return answer;
    }
    void GetPagesToOpen(const PObj::CUnicodeString& path, const PObj::CUnicodeString& password,
                        PObj::CArray<int>& pages) override
    {
        if (next)
            next->GetPagesToOpen(path, password, pages);
        CRangeParser::CBitSet set;
        for (int i = 0; i < pages.Size(); i++)
            if (pages[i] >= 0)
                set.Set(pages[i]);
        XML::CXmlElement(imageNode(path)).SetAttribute(L"pagesToOpen", CRangeParser(1).GetString(set));
    }
    void Flush() { times.Report(element); }

private:
    XERCES_CPP_NAMESPACE::DOMElement* imageNode(const PObj::CUnicodeString& file)
    {
        XERCES_CPP_NAMESPACE::DOMElement* images =
            XMLFunctions::GetFirstOrCreateChild(element.GetInterfacePtr(), L"images");
        return XMLFunctions::GetFirstOrCreateChildWithAttribute(images, L"image", L"path", file);
    }

    PObj::CPtr<IBatchAddImagesCallback> next;
    XML::CXmlElement element;
    int highest = 0;
    CPageProcessingTimeReporter times;
};

class CPagesProcessingReportingCallback : public IPagesProcessingCallback {
public:
    CPagesProcessingReportingCallback(IPagesProcessingCallback* next, XML::CXmlElement parent)
        : next(next), element(parent.AppendChild(L"pages")), messages(element.AppendChild(L"messages"))
    {
    }
    void ReportPagesProcessingProgress(int done, int remaining) override
    {
        if (next)
            next->ReportPagesProcessingProgress(done, remaining);
    }
    void NotifyBeginProcessingPage(IBatchPage* page) override
    {
        if (next)
            next->NotifyBeginProcessingPage(page);
    }
    void NotifyEndProcessingPage(IBatchPage* page) override
    {
        if (next)
            next->NotifyEndProcessingPage(page);
    }
    void NotifyPageProcessingMessage(IBatchPage* page, const PObj::CUnicodeString& text,
                                     Engine::TWarningSeverity severity, Engine::TBatchPageWarningType type) override
    {
        if (next)
            next->NotifyPageProcessingMessage(page, text, severity, type);
        XML::CXmlElement message(DebugTools::ReportMessage(messages.GetInterfacePtr(), text, severityOf(severity)));
        if (page && !page->IsDeleted()) {
            message.SetAttribute(L"page", PObj::UnicodeStr(page->GetNumber()));
            const CBatchPageImageSource source = page->GetImageSource();
            if (source.Kind == 1) {
                message.SetAttribute(L"source", source.Path);
                message.SetAttribute(L"sourcePage", PObj::UnicodeStr(source.IndexInFile));
            }
        }
        message.SetAttribute(L"type", PObj::UnicodeStr(static_cast<int>(type), BatchPageWarningTypeToStringTable));
    }
    void ReportPageProcessRect(IBatchPage* page, int kind, const PObj::CRect& rect) override
    {
        if (next)
            next->ReportPageProcessRect(page, kind, rect);
    }
    void ReportPagePercentage(IBatchPage* page, int percent) override
    {
        if (next)
            next->ReportPagePercentage(page, percent);
    }

private:
    IPagesProcessingCallback* next;
    XML::CXmlElement element, messages;
};

CTAReportExecutionContext::CTAReportExecutionContext(IExecuteContext* outerContext, IOperation* operation,
                                                     const PObj::CUnicodeString& className)
    : outer(outerContext)
{
    if (!outerContext) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    XERCES_CPP_NAMESPACE::DOMElement* root = outer->GetReportRoot();
    if (!root)
        return;
    report = XML::CXmlElement(root).AppendChild(L"taOperation");
    report.SetAttribute(L"class", className);
    XML::CXmlElement settings = report.AppendChild(L"settings");
    operation->DoDataExchage(settings.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    processingReporter = new CProcessingReportingCallback(outer->ProcessingCallback(), report);
    addImagesReporter = new CBatchAddImagesReportingCallback(outer->AddImagesCallback(), report);
    pagesReporter = new CPagesProcessingReportingCallback(outer->PagesProcessingCallback(), report);
}

CTAReportExecutionContext::~CTAReportExecutionContext()
{
    if (report.IsNull())
        return;
    try {
        addImagesReporter->Flush();
        processingReporter->Flush();
        timing.Report(report.GetInterfacePtr());
    } catch (PObj::CException* e) {
        // A destructor cannot pass the failure on; the report stays without its closing attributes.
        e->Delete();
    }
}

IBatchAddImagesCallback* CTAReportExecutionContext::AddImagesCallback()
{
    return addImagesReporter ? addImagesReporter.Ptr() : outer->AddImagesCallback();
}

IPagesProcessingCallback* CTAReportExecutionContext::PagesProcessingCallback()
{
    return pagesReporter ? pagesReporter.Ptr() : outer->PagesProcessingCallback();
}

IProcessingCallback* CTAReportExecutionContext::ProcessingCallback()
{
    return processingReporter ? processingReporter.Ptr() : outer->ProcessingCallback();
}

XERCES_CPP_NAMESPACE::DOMElement* CTAReportExecutionContext::GetReportRoot()
{
    return report.IsNull() ? nullptr : report.GetInterfacePtr();
}

}  // namespace TA
