// The document object's commands: the free-space frame around each, the image turns and the
// import of files and folders.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "Cocoa/DispatchSource.h"
#include "Cocoa/NSAlert.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSURL.h"
#include "PObj/Base.h"
#include "PObj/MemoryTools.h"
#include "PObj/Object.h"
#include "Cocoa/NSNumber.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ImportSettings.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/OverViewCmdTargets.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/SystemHelpers.h"
#include "VQAppCore/TaskAutomation.h"
#include "VQAppCore/VQDocument.h"
#include "VQSharedLib/SharedNames.h"
#include "VQSharedLib/Statistics.h"
#include "Wemu/CocoaMessageBox.h"

namespace {

// The export commands a document can be mailed in (the image format aside).
constexpr int FirstExportCommand = 40611;
constexpr int LastExportCommand = 40627;

// Runs the command unless the disk is nearly full, with the periodic free-space check on; an
// object-library error ends it and is shown through the Cocoa message handler.
template <class F>
void guarded(F&& command)
{
    if (!ValidateFreeSpace(true))
        return;
    BeginFreeSpaceValidate(nullptr);
    try {
        command();
    } catch (PObj::CException* exception) {
        PObj::CMessageHandlerSwitcher switcher(GetCocoaMessageHandler());
        GetCocoaMessageHandler()->ShowWarning(exception);
        exception->Delete();
    } catch (...) {
        EndFreeSpaceValidate();
        throw;
    }
    EndFreeSpaceValidate();
}

IPacketDocCmdTarget* target()
{
    IPacketDocCmdTarget* commands = GetPacketCmdTarget();
    if (!commands)
        POBJ_INTERNAL_ERROR();
    return commands;
}

// Whether mailing sends the page images (the image export format) rather than the exported
// document; the export format must be one of the known commands.
bool mailsImages()
{
    NSRef<NSObject> value = VQDocumentSettings::instance()->valueForKey(PObj::CUnicodeString(ExportFormat));
    const NSNumber* number = value && value->isKindOfClass(NSNumber::staticClass())
                                 ? static_cast<const NSNumber*>(value.get())
                                 : nullptr;
    const int format = number ? number->intValue() : 0;
    if (format == ExportFormatImage)
        return true;
    if (format < FirstExportCommand || format > LastExportCommand)
        POBJ_INTERNAL_ERROR();
    return false;
}

void refreshImportSettings()
{
    CShellSettingsProviderOptions::shellSettingsProvider().UpdateImportSetting(nullptr);
}

// The report stays open only as long as the steps run, whatever way they end.
class CReport {
public:
    explicit CReport(VQDocument* document) : document(document) { document->beginProcessReport(); }
    ~CReport() { document->endProcessReport(); }
    CReport(const CReport&) = delete;
    CReport& operator=(const CReport&) = delete;

private:
    VQDocument* document;
};

int rotateCommand(int kind)
{
    return kind >= 0 && kind <= 2 ? 40062 + kind : 0;
}

int flipCommand(int kind)
{
    return kind == 0 || kind == 1 ? 40065 + kind : 0;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Page numbers from 0 below the file's page count.
CTAPageSet pageSet(const NSIndexSet* indexes, const NSString* path)
{
    CTAPageSet pages;
    const NSInteger count = VQSystemHelpers::instance()->getImageFilePagesCount(path);
    for (NSUInteger index : indexes->allIndexes())
        if (index < static_cast<NSUInteger>(count) && index <= static_cast<NSUInteger>(INT32_MAX))
            pages.Set(static_cast<int>(index));
    return pages;
}

}  // namespace

void VQDocument::analyzeAll()
{
    guarded([] { refreshImportSettings(); target()->OnAnalyzeAll(); });
}

void VQDocument::analyzeSelectedPages()
{
    guarded([] { refreshImportSettings(); target()->OnAnalyzeActive(); });
}

void VQDocument::recognizeAll()
{
    guarded([] { refreshImportSettings(); target()->OnReadAll(); });
}

void VQDocument::recognizeSelectedPages()
{
    guarded([] { refreshImportSettings(); target()->OnReadActive(); });
}

void VQDocument::exportAll()
{
    guarded([] { refreshImportSettings(); target()->OnSaveAs(); });
}

void VQDocument::exportSelectedPages()
{
    guarded([] { refreshImportSettings(); target()->OnSaveAsSelected(); });
}

void VQDocument::sendViaEmail()
{
    guarded([] {
        refreshImportSettings();
        if (mailsImages())
            target()->OnMailImage();
        else
            target()->OnMailPages();
    });
}

void VQDocument::sendSelectedViaEmail()
{
    guarded([] {
        refreshImportSettings();
        if (mailsImages())
            target()->OnMailSelectedImage();
        else
            target()->OnMailSelectedPages();
    });
}

void VQDocument::exportSelectedBlocksToPasteboard()
{
    guarded([] {
        try {
            IncreaseStatisticCounter(NSString::stringWithUnicodeString(PObj::CUnicodeString(VQGroupRecognition)).get(),
                                     NSString::stringWithUnicodeString(PObj::CUnicodeString(VQCounterCopyRecognizeTextEvents)).get(),
                                     1);
            CMainFrame* frame = GetMainFrame();
            COverViewCmdTarget* over = frame ? frame->GetOverViewCmdTarget() : nullptr;
            if (!over)
                POBJ_INTERNAL_ERROR();
            over->OnReadAndCopyBlock();
        } catch (const NSException& exception) {
            PObj::Trace((L"Copying the read blocks failed: " +
                         std::wstring(PObj::Utf8ToWide(exception.what(), static_cast<int>(strlen(exception.what()))).Ptr()) +
                         L"\n").c_str());
        }
    });
}

void VQDocument::clearPageAreas()
{
    guarded([] { target()->OnDeleteLayout(); });
}

void VQDocument::rotateImage(int kind)
{
    guarded([&] {
        CReport report(this);
        if (const int command = rotateCommand(kind))
            target()->OnProcessImage(command);
        uddateSelectedPages();
    });
}

void VQDocument::rotateCurrentPageImage(int kind)
{
    const int command = rotateCommand(kind);
    NSRef<VQDocument> self = NSRef<VQDocument>::retain(this);
    dispatch_source_t timer = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    if (!timer) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    dispatch_source_set_timer(timer, dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(NSEC_PER_SEC / 10)),
                              DISPATCH_TIME_FOREVER, 0);
    dispatch_source_set_event_handler(timer, [timer, self, command] {
        dispatch_source_cancel(timer);
        dispatch_async(dispatch_get_main_queue(), [timer] { dispatch_release(timer); });
        self->rotateCurrentPageImageOnIdle(command);
    });
    dispatch_resume(timer);
}

void VQDocument::rotateCurrentPageImageOnIdle(int command)
{
    guarded([&] {
        CReport report(this);
        target()->OnProcessCurrentPageImage(command);
        uddateSelectedPages();
    });
}

void VQDocument::flipImage(int kind)
{
    guarded([&] {
        if (const int command = flipCommand(kind))
            target()->OnProcessCurrentPageImage(command);
        uddateSelectedPages();
    });
}

void VQDocument::flipCurrentPageImage(int kind)
{
    guarded([&] {
        if (const int command = flipCommand(kind))
            target()->OnProcessImage(command);
        uddateSelectedPages();
    });
}

void VQDocument::savePageLayout(const NSString* path)
{
    guarded([&] { target()->OnBlocksSave(path ? path->unicodeString().Ptr() : L""); });
}

void VQDocument::loadLayout(const NSString* path)
{
    guarded([&] { target()->OnBlocksLoad(path ? path->unicodeString().Ptr() : L""); });
}

bool VQDocument::checkExtention(const NSString* extension)
{
    static const char* const accepted[] = {"tif", "tiff", "jpg", "jpeg", "png", "bmp", "pcx", "dcx",
                                           "gif", "pdf", "jp2", "j2k", "jb2", "jbig2", "vqdoc"};
    if (!extension)
        return false;
    const std::string text = lower(extension->utf8());
    return std::any_of(std::begin(accepted), std::end(accepted), [&](const char* item) { return text == item; });
}

NSRef<NSArray> VQDocument::prepareOpenList(const NSArray* urls)
{
    NSRef<NSMutableArray> list = NSMutableArray::array();
    auto addIfAccepted = [&](const std::filesystem::path& path) {
        if (checkExtention(NSStr(path.extension().string().substr(path.extension().empty() ? 0 : 1)).get()))
            list->addObject(NSURL::fileURLWithPath(NSStr(path.string()).get()).get());
    };
    if (!urls)
        return NSRef<NSArray>::retain(list.get());
    for (const NSRef<NSObject>& item : *urls) {
        const NSURL* url = dynamic_cast<const NSURL*>(item.get());
        if (!url || !url->path())
            continue;
        const std::filesystem::path path(url->path()->utf8());
        std::error_code error;
        // Links are not followed.
        const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
        if (error)
            continue;
        if (std::filesystem::is_directory(status)) {
            // The files directly inside, hidden ones left out.
            std::filesystem::directory_iterator entries(path, error);
            if (error) {
                NSRef<NSAlert> alert = NSRef<NSAlert>::adopt(new NSAlert);
                alert->setMessageText(NSStr("The folder \"" + path.string() + "\" could not be read.").get());
                alert->setInformativeText(NSStr(error.message()).get());
                alert->runModal();
                continue;
            }
            for (const std::filesystem::directory_entry& entry : entries) {
                const std::string name = entry.path().filename().string();
                std::error_code entryError;
                if (!name.empty() && name[0] != '.' && entry.symlink_status(entryError).type() == std::filesystem::file_type::regular)
                    addIfAccepted(entry.path());
            }
        } else if (std::filesystem::is_regular_file(status)) {
            addIfAccepted(path);
        }
    }
    return NSRef<NSArray>::retain(list.get());
}

void VQDocument::importFiles(const NSArray* urls, const NSIndexSet* pagesIndexes)
{
    if (scanning) {
        // A device import: the files are the scan's pages, for the scanning session.
        if (urls && urls->count() > 0)
            importScanImages(urls);
        return;
    }
    guarded([&] {
        const int before = wrapper ? wrapper->GetPagesCount() : 0;
        if (!urls || urls->count() == 0)
            return;
        refreshImportSettings();
        PObj::check(!document->IsScenarioExecute() && !showingProcess, ERR_SH_ANOTHER_TAST_RUNNING);
        const NSRef<NSArray> files = prepareOpenList(urls);
        if (files->count() == 0)
            return;
        PObj::CArray<PObj::CUnicodeString> paths;
        for (const NSRef<NSObject>& item : *files)
            paths.Add(static_cast<NSURL*>(item.get())->path()->unicodeString());
        // The import runs until its pages are in (and read, when the settings say so), while the
        // user goes on working: a key or a click meanwhile keeps the page the user is on.
        bool userActed = false;
        NSObject* monitor = NSEvent::addLocalMonitorForEventsMatchingMask(
            NSKeyDownMask | NSLeftMouseDownMask | NSRightMouseDownMask | NSScrollWheelMask, [&userActed](NSEvent* event) {
                userActed = true;
                return event;
            });
        struct CMonitorEnd {
            NSObject* monitor;
            ~CMonitorEnd() { NSEvent::removeMonitor(monitor); }
        } monitorEnd{monitor};
        if (pagesIndexes && pagesIndexes->count() > 0) {
            if (paths.Size() != 1) {
                POBJ_INTERNAL_ERROR();
                return;
            }
            const CTAPageSet pages = pageSet(pagesIndexes, static_cast<NSURL*>(files->objectAtIndex(0))->path());
            if (!pages.IsEmpty())
                document->AddImagePages(paths[0], pages, false);
        } else {
            document->AddImages(paths, false);
        }
        if (wrapper && wrapper->GetPagesCount() > before && !userActed)
            wrapper->ActivateItem(
                NSArray::arrayWithObjects({wrapper->GetPageObject(wrapper->GetPageBySortIndex(before))}).get());
    });
}
