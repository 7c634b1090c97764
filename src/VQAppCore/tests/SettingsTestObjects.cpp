// The view library's objects of the settings store and the stand-in of the missing one.
#include "SettingsTestObjects.h"

#include <memory>

#include "Engine/Engine.h"
#include "PObj/FileSystem.h"
#include "PObj/Object.h"
#include "PelmUI/ClassNames.h"
#include "SendOut/SendOut.h"

namespace SettingsTesting {

int CTestDictionaryFinder::PollsUntilFinished = 1;
PObj::CUnicodeString CTestDictionaryFinder::Path;

struct CTestObjectsRegistration::CImpl {
    std::unique_ptr<PObj::CClassRegistrar<CTestDictionaryFinder>> finder;
};

CTestObjectsRegistration::CTestObjectsRegistration(bool withDictionaryFinder) : impl(new CImpl)
{
    // The test programs do not link the view library: it lies beside them and is loaded by name.
    PelmUI::RegisterPelmUIClasses(PObj::FileSystem::GetCurrentModuleDir() + PelmUI::ModuleFileName);
    if (withDictionaryFinder)
        impl->finder = std::make_unique<PObj::CClassRegistrar<CTestDictionaryFinder>>(
            L"PelmUI.AsyncWordCustomDictionaryFinder");
}

CTestObjectsRegistration::~CTestObjectsRegistration()
{
    delete impl;
}

}  // namespace SettingsTesting

namespace SettingsTesting {
std::vector<int>& AvailableSendDestinations()
{
    static std::vector<int> destinations;
    return destinations;
}

bool& SendByMailAvailable()
{
    static bool available = false;
    return available;
}

namespace {

// A send-to object of the tests: Office 14, OpenOffice 3; destination 1 DOCX, 2 XLSX, others PDF.
class CTestSendOut : public ISendOut {
public:
    int GetApplicationVersion(int destination) override { return destination == 6 ? 3 : 0; }
    int GetOfficeVersion() override { return 14; }
    int FormatFromDestination(int destination) const override
    {
        return destination == 1 ? Engine::BEF_DOCX : destination == 2 ? Engine::BEF_XLSX : Engine::BEF_PDF;
    }
    // The hand-overs are not asked of this object.
    uint32_t ExportAndSend(int, IBatchExporter*, const CBatchPagesArray&, IProcessingCallback*, HWND) override
    {
        return 1;
    }
    bool Send(int, const PObj::CUnicodeString&, HWND) override { return false; }
    void InsertIntoCurrentWordDocument(IDispatch*, const PObj::CUnicodeString&) override {}
    uint32_t ExportAndSendByMail(Engine::TBatchExportFormat, Engine::TFileExportMode, const PObj::CUnicodeString&,
                                 IBatchExporter*, const CBatchPagesArray&, IProcessingCallback*, HWND,
                                 const PObj::CUnicodeString&, bool) override
    {
        return 1;
    }
    uint32_t SendByMail(const PObj::CArray<PObj::CUnicodeString>&, HWND, const PObj::CUnicodeString&, bool) override
    {
        return 1;
    }
    bool IsDestinationAvailable(int destination) override
    {
        for (int available : AvailableSendDestinations())
            if (available == destination)
                return true;
        return false;
    }
    bool IsSendByMailAvailable() override { return SendByMailAvailable(); }
};
PObj::CClassRegistrar<CTestSendOut> testSendOutRegistrar(L"SendOutClass");

}  // namespace
}  // namespace SettingsTesting
