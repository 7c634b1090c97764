// Fixtures of the task automation tests: an execution context over a batch that records what
// reaches it, and batches of pages whose source images have test-reader texts beside them.
#pragma once

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <chrono>
#include <thread>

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

// Writes a grey PGM image (white, with a black bar across the middle) and, when given, the
// test reader's text beside it; answers the image's path.
inline std::string WriteImage(const std::string& folder, const std::string& name, const std::string& readerText,
                              int width = 200, int height = 280)
{
    const std::string path = folder + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << width << " " << height << "\n255\n";
    for (int y = 0; y < height; y++) {
        const char value = (y > height / 2 - 5 && y < height / 2 + 5) ? 0 : static_cast<char>(255);
        out << std::string(static_cast<size_t>(width), value);
    }
    if (!readerText.empty())
        std::ofstream(path + ".txt") << readerText;
    return path;
}

inline PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::Utf8ToWide(text.data(), static_cast<int>(text.size()));
}

// Answers the internal error an action raises (null when none); the caller deletes it.
inline PObj::CInternalError* InternalErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (PObj::CInternalError* e) {
        return e;
    }
    return nullptr;
}

// Answers the id of the check error an action raises (empty when none).
inline std::string CheckErrorOf(const std::function<void()>& action, std::string* parameter = nullptr)
{
    try {
        action();
    } catch (PObj::CCheckException* e) {
        const std::string id = EngineTesting::Utf8Of(e->Error().Id());
        if (parameter)
            *parameter = EngineTesting::Utf8Of(e->Param(0));
        e->Delete();
        return id;
    }
    return std::string();
}

// Runs an operation through the step protocol, polling while it runs (20 s at most).
inline void RunToEnd(TA::IOperation* operation, TA::IExecuteContext* context)
{
    for (int step = 0;; step++) {
        if (operation->Execute(step, context))
            return;
        operation->Update();
        for (int polls = 0; operation->IsRunning() && polls < 20000; polls++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            operation->Update();
        }
    }
}

// The operation's settings written into a "taSettings" element, as XML text.
inline std::string SettingsXml(IXMLDDXObject* operation)
{
    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(L"taSettings");
    operation->DoDataExchage(root.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    return EngineTesting::Utf8Of(root.Getxml());
}

// Reads the operation's settings from the XML text of a "taSettings" element; answers what is left.
inline std::string ReadSettings(IXMLDDXObject* operation, const std::wstring& xml)
{
    XML::CXmlDocument document;
    document.LoadFromString(xml.c_str());
    operation->DoDataExchage(document.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
    return EngineTesting::Utf8Of(document.GetRootElement().Getxml());
}

}  // namespace AutoTasksTesting
