// Fixtures of the application operation tests: a document with generated pages and a context over
// them, a run through an operation's steps, and a scenario's round trip through its XML form.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AutoTasks/ImageOperations.h"
#include "AutoTasks/Scenario.h"
#include "Image/ImageInterfaces.h"
#include "Image/ImageLibrary.h"
#include "Image/ImageServices.h"
#include "PObj/MemoryFile.h"
#include "PacketDocTesting.h"
#include "Toolset/Xml/XmlTools.h"
#include "VQAppCore/TAOperation.h"

namespace TAOperationsTesting {

// Records what reaches it, in order.
class CRecordingProcessing : public IProcessingCallback {
public:
    void PumpMessages() override {}
    bool IsCancelled() override { return cancelled; }
    void ReportPercentage(int percent) override { percentages.push_back(percent); }
    void NotifyProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity) override
    {
        messages.push_back(std::to_string(severity) + " " + PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr());
    }
    void NotifyProcessingStart() override { starts++; }
    void NotifyProcessingEnd() override { ends++; }

    std::vector<int> percentages;
    std::vector<std::string> messages;
    int starts = 0, ends = 0;
    bool cancelled = false;
};

// The document with pages of a size and a context over all its pages.
class CTAOperationsTest : public PacketDocTesting::CPacketDocTest {
protected:
    void SetUp() override
    {
        PacketDocTesting::CPacketDocTest::SetUp();
        ui = new CBatchProcessUI();
        context = new CTAExecuteContext(ui);
        context->SetRunCallbacks(run, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        context.Release();
        ui.Release();
        PacketDocTesting::CPacketDocTest::TearDown();
    }
    // A new untitled document with the pages and a context over them.
    void CreatePages(int count, int width = 300, int height = 200)
    {
        document->CreateUntitledBatch(false);
        for (int i = 0; i < count; i++) {
            EngineTesting::CPageFixture fixture;
            fixture.Width = width;
            fixture.Height = height;
            fixture.Resolution = 300;
            EngineTesting::AddPage(document->Batch(), fixture);
        }
        document->Batch()->GetPages()->Commit();
        CBatchPagesArray pages;
        document->GetAllPages(pages);
        context->SetPages(pages);
    }
    // Width, height and horizontal resolution of a page's image.
    std::vector<int> Geometry(IBatchPage* page) const
    {
        EngineTesting::CPageLocked locked(page);
        PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
        return {image->GetWidth(), image->GetHeight(), image->GetXResolution()};
    }
    // The page's image as PNG bytes.
    std::vector<unsigned char> Png(IBatchPage* page) const
    {
        EngineTesting::CPageLocked locked(page);
        PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
        PObj::CMemoryFile file;
        services->GetCodecCollection()->GetCodec(Image::IFF_PNG)->CreateWriter(&file)->Write(page->GetImage()->GetImage(), 0);
        const auto* bytes = static_cast<const unsigned char*>(file.GetBuffer());
        std::vector<unsigned char> png(bytes, bytes + file.GetLength());
        file.Close();
        return png;
    }
    // Runs the operation's steps until it finishes (at most ten steps).
    static int RunSteps(CTAOperation* operation, CTAExecuteContext* context)
    {
        for (int step = 0; step < 10; step++)
            if (operation->Execute(step, context))
                return step;
        ADD_FAILURE() << "the operation did not finish";
        return -1;
    }

    PObj::CPtr<CRecordingProcessing> run{new CRecordingProcessing};
    PObj::CPtr<CBatchProcessUI> ui;
    PObj::CPtr<CTAExecuteContext> context;
};

// The operation written as a scenario's XML form and read back: the library operation with the
// user-interface element, through the library scenario, as the application scenario does.
inline std::unique_ptr<CTAOperation> RoundTrip(CTAOperation* operation, std::string* xml = nullptr)
{
    const CTAOperationFactory& factory = GetTAOperationFactory();
    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(L"scenario");
    {
        PObj::CPtr<TA::CScenario> scenario(new TA::CScenario);
        TA::CUiSettingsList uiList;
        XML::CXmlDocument uiDocument;
        XML::CXmlElement ui = uiDocument.SetRootElement(L"root");
        PObj::CPtr<TA::IOperation> library = factory.CreateTaOperationByType(operation);
        operation->DoDataExchangeWithTa(library, ui.GetInterfacePtr(), IXMLDDXObject::modeWrite);
        scenario->Add(library);
        uiList.Add(CSafeArrayComPtr(ui.GetInterfacePtr()));
        scenario->DoDataExchageWithUi(root.GetInterfacePtr(), IXMLDDXObject::modeWrite, uiList);
    }
    if (xml)
        *xml = PObj::WideToUtf8(root.Getxml().Ptr(), root.Getxml().Length()).Ptr();
    PObj::CPtr<TA::CScenario> read(new TA::CScenario);
    TA::CUiSettingsList uiList;
    read->DoDataExchageWithUi(root.GetInterfacePtr(), IXMLDDXObject::modeRead, uiList);
    if (read->Count() != 1) {
        ADD_FAILURE() << "one operation expected";
        return nullptr;
    }
    XERCES_CPP_NAMESPACE::DOMElement* ui = uiList.Size() > 0 ? uiList[0].Get() : nullptr;
    std::unique_ptr<CTAOperation> made(factory.CreateOperationByTa(read->Item(0), ui));
    if (made)
        made->DoDataExchangeWithTa(read->Item(0), ui, IXMLDDXObject::modeRead);
    return made;
}

}  // namespace TAOperationsTesting
