// Fixtures of the task automation tests: an execution context over a batch that records what
// reaches it, and batches of pages whose source images have test-reader texts beside them.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "AutoTasks/Operation.h"
#include "EngineTesting.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"
#include "Toolset/Xml/XmlTools.h"

namespace AutoTasksTesting {

// Records the callbacks it gets, in order.
class CRecordingCallbacks : public IProcessingCallback, public IPagesProcessingCallback, public IBatchAddImagesCallback {
public:
    void PumpMessages() override {}
    bool IsCancelled() override { return cancelled; }
    void ReportPercentage(int) override {}
    void NotifyProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity) override
    {
        log.push_back("message " + EngineTesting::Utf8Of(text) + " " + std::to_string(severity));
    }
    void NotifyProcessingStart() override { log.push_back("start"); }
    void NotifyProcessingEnd() override { log.push_back("end"); }
    void ReportPagesProcessingProgress(int, int) override {}
    void NotifyBeginProcessingPage(IBatchPage*) override { log.push_back("begin page"); }
    void NotifyEndProcessingPage(IBatchPage*) override { log.push_back("end page"); }
    void NotifyPageProcessingMessage(IBatchPage*, const PObj::CUnicodeString& text, Engine::TWarningSeverity severity,
                                     Engine::TBatchPageWarningType type) override
    {
        log.push_back("page message " + EngineTesting::Utf8Of(text) + " " + std::to_string(severity) + " " +
                      std::to_string(type));
    }
    void ReportPageProcessRect(IBatchPage*, int, const PObj::CRect&) override {}
    void ReportPagePercentage(IBatchPage*, int) override {}
    void ReportProcessingProgress(int pageInFile, int, int, int) override
    {
        log.push_back("progress " + std::to_string(pageInFile));
    }
    void ReportAddImageError(const PObj::CUnicodeString& file, const PObj::CUnicodeString& text) override
    {
        log.push_back("add error " + EngineTesting::Utf8Of(text));
    }
    bool RequestPasswordCallback(const PObj::CUnicodeString&, PObj::CUnicodeString&, bool) override
    {
        log.push_back("password");
        return passwordAnswer;
    }
    void GetPagesToOpen(const PObj::CUnicodeString&, const PObj::CUnicodeString&, PObj::CArray<int>& pages) override
    {
        if (!pagesToOpen.empty()) {
            pages.DeleteAll();
            for (int page : pagesToOpen)
                pages.Add(page);
        }
    }

    std::vector<std::string> log;
    bool cancelled = false;
    bool passwordAnswer = false;
    std::vector<int> pagesToOpen;
};

// An execution context over a batch; it writes a report under its root when given one.
class CTestContext : public TA::IExecuteContext {
public:
    explicit CTestContext(IBatch* batch) : batch(batch), callbacks(new CRecordingCallbacks) {}
    IBatch* GetBatch() override { return batch; }
    CBatchPagesArray& GetPages() override { return pages; }
    void SetPages(const CBatchPagesArray& given) override
    {
        setPagesCalls++;
        pages.DeleteAll();
        for (int i = 0; i < given.Size(); i++)
            pages.Add(given[i]);
    }
    IBatchAddImagesCallback* AddImagesCallback() override { return callbacks; }
    IPagesProcessingCallback* PagesProcessingCallback() override { return callbacks; }
    IProcessingCallback* ProcessingCallback() override { return callbacks; }
    IScanningCallback* ScanningCallback() override { return nullptr; }
    XERCES_CPP_NAMESPACE::DOMElement* GetReportRoot() override
    {
        return reportRoot.IsNull() ? nullptr : reportRoot.GetInterfacePtr();
    }
    // Gives the context a report document with the root "report".
    void KeepReport()
    {
        reportRoot = report.SetRootElement(L"report");
    }

    PObj::CPtr<IBatch> batch;
    PObj::CPtr<CRecordingCallbacks> callbacks;
    CBatchPagesArray pages;
    int setPagesCalls = 0;
    XML::CXmlDocument report;
    XML::CXmlElement reportRoot;
};

// A memory batch whose pages' source images lie in a temporary folder with test-reader texts.
class CPagesBatch {
public:
    CPagesBatch() : batch(EngineTesting::CreateMemoryBatch()) {}
    PObj::CPtr<IBatchPage> AddPage(const std::string& name, const std::string& readerText)
    {
        const std::string image = EngineTesting::Utf8Of(folder.GetName()) + "/" + name + ".png";
        if (!readerText.empty())
            std::ofstream(image + ".txt") << readerText;
        EngineTesting::CPageFixture fixture;
        fixture.Source.Kind = 1;
        fixture.Source.Path = PObj::CUnicodeString(std::wstring(image.begin(), image.end()).c_str());
        PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch, fixture);
        pages.Add(page);
        return page;
    }

    CTempFolder folder{PObj::TempFile::GetTemporaryDir()};
    PObj::CPtr<IBatch> batch;
    CBatchPagesArray pages;
};

}  // namespace AutoTasksTesting
