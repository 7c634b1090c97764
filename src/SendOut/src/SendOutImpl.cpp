// The send-to service "SendOutClass": availability, formats and versions of the destinations, and
// the hand-overs to them.
#include "PObj/FileSystem.h"
#include "PObj/Messages.h"
#include "PObj/ModuleStartup.h"
#include "SendToDestinations.h"
#include "SendToTools.h"
#include "Toolset/TextFiles/TextFiles.h"

namespace SendTo {

namespace {

class CSendOutImpl : public ISendOut {
public:
    bool IsDestinationAvailable(int destination) override
    {
        if (destination == STD_Clipboard)
            return true;
        if (destination < STD_Clipboard || destination > STD_ProMT) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        return CSendToApplication::IsDestinationAvailable(destination);
    }

    int GetApplicationVersion(int destination) override
    {
        switch (destination) {
        case STD_MSWord:
        case STD_MSExcel:
        case STD_PowerPoint:
        case STD_OpenOffice:
        case STD_WordPerfect:
        case STD_WordPro:
            return CSendToApplication::GetApplicationVersion(destination);
        default:
            POBJ_INTERNAL_ERROR();
            return 0;
        }
    }

    int FormatFromDestination(int destination) const override
    {
        if (destination < STD_Clipboard || destination > STD_ProMT) {
            POBJ_INTERNAL_ERROR();
            return 0;
        }
        return CSendToApplication::GetExportFormat(destination);
    }

    int GetOfficeVersion() override
    {
        int best = 0;
        for (const wchar_t* name : {L"Word.Application", L"Excel.Application", L"PowerPoint.Application"})
            best = std::max(best, GetApplicationVersionNumber(name));
        return best;
    }

    uint32_t ExportAndSend(int destination, IBatchExporter* exporter, const CBatchPagesArray& pages,
                           IProcessingCallback* callback, HWND) override
    {
        if (!IsDestinationAvailable(destination))
            PObj::GenerateCheck(SendOutMessages::ERR_ST_SEND_TARGET_NOT_AVAILABLE);
        if (destination == STD_Clipboard) {
            CSendToClipboard clipboard(exporter, pages, CSendToClipboard::CF_Text | CSendToClipboard::CF_Rtf |
                                                            CSendToClipboard::CF_Excel);
            return clipboard.ExportAndSend(callback);
        }
        SharedToolset::AllowSetForegroundWindow();
        CSendToApplication application(destination, exporter, pages);
        return application.ExportAndSend(callback);
    }

    bool Send(int destination, const PObj::CUnicodeString& file, HWND) override
    {
        if (!IsDestinationAvailable(destination))
            PObj::GenerateCheck(SendOutMessages::ERR_ST_SEND_TARGET_NOT_AVAILABLE);
        if (destination == STD_Clipboard) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        SharedToolset::AllowSetForegroundWindow();
        return CSendToApplication::Send(destination, file);
    }

    void InsertIntoCurrentWordDocument(IDispatch*, const PObj::CUnicodeString&) override
    {
        // No running word processor can be reached on this platform.
        POBJ_INTERNAL_ERROR();
    }

    bool IsSendByMailAvailable() override { return CSendToMail::CanSend(); }

    uint32_t ExportAndSendByMail(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                                 const PObj::CUnicodeString& nameTemplate, IBatchExporter* exporter,
                                 const CBatchPagesArray& pages, IProcessingCallback* callback, HWND window,
                                 const PObj::CUnicodeString& toList, bool showForm) override
    {
        CSendToMail mail(exporter, pages);
        return mail.ExportAndSend(format, mode, nameTemplate, callback, window, toList, showForm);
    }

    uint32_t SendByMail(const PObj::CArray<PObj::CUnicodeString>& paths, HWND window,
                        const PObj::CUnicodeString& toList, bool showForm) override
    {
        return CSendToMail::Send(paths, window, toList, showForm);
    }
};

PObj::CClassRegistrar<CSendOutImpl> sendOutRegistrar(L"SendOutClass");

}  // namespace

}  // namespace SendTo

void InitializeModule()
{
    // The library's texts: its message library beside it.
    PObj::AddResourceModule(PObj::FileSystem::GetCurrentModuleDir() + L"libSendOutRes.so");
    SendTo::CSendToMail::Initialize();
}

void DeinitializeModule()
{
    SendTo::CSendToMail::Deintialize();
}
