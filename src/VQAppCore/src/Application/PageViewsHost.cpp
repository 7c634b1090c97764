// The application's host of the page views' delegates and command targets.
#include "VQAppCore/PageViewsHost.h"

#include "Engine/Options.h"
#include "PObj/Base.h"
#include "VQAppCore/BlockDelegate.h"
#include "VQAppCore/DocumentDelegate.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/OverViewCmdTargets.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketOptions.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/SystemHelpers.h"
#include "VQAppCore/UIController.h"
#include "VQAppCore/VQDocument.h"

namespace {

// Gives null when there is no document, so queries can return an empty answer where the block
// commands raise an internal error through currentPage().
CPacketDoc* document()
{
    return HasPacketDoc() ? GetPacketDoc() : nullptr;
}

NSObject* documentObject()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetBatchView()->GetDocumentDelegate() : nullptr;
}

// For commands that cannot do without a frame. Queries that may run before there is one call
// GetMainFrame() and test the result themselves.
CMainFrame& frame()
{
    CMainFrame* main = GetMainFrame();
    if (!main)
        POBJ_INTERNAL_ERROR();
    return *main;
}

// The document's current page; a block command without one is an internal error.
PObj::CPtr<IBatchPage> currentPage()
{
    CPacketDoc* doc = document();
    IBatchPage* page = doc ? doc->GetCurrentPage() : nullptr;
    if (!page)
        POBJ_INTERNAL_ERROR();
    // The page is returned in a CPtr, so the reference lasts until the caller's whole statement,
    // including the document's command, has finished.
    return page;
}

}  // namespace

CPageViewsHost::CPageViewsHost() = default;

CPageViewsHost::~CPageViewsHost()
{
    // The global slots hold a plain pointer to this object and would dangle if it went away while
    // still registered.
    Uninstall();
}

// Each of the three slots is taken only if it is free, and its flag records that. If a test has
// set its own block host, blockHost stays false while the other two slots are still filled.
// Calling this again changes nothing, because the slots are then occupied.
void CPageViewsHost::Install()
{
    if (!GetBlockEditingHost()) {
        SetBlockEditingHost(this);
        blockHost = true;
    }
    if (!GetImageEditingHost()) {
        SetImageEditingHost(this);
        imageHost = true;
    }
    if (!GetBoxCommandsDocument()) {
        SetBoxCommandsDocument(this);
        commandsHost = true;
    }
}

// A slot is cleared only if this object took it and still holds it. If another image host has
// replaced this one since Install(), that host stays, though imageHost is reset. A repeated call
// finds all flags false and does nothing.
void CPageViewsHost::Uninstall()
{
    if (blockHost && GetBlockEditingHost() == this)
        SetBlockEditingHost(nullptr);
    if (imageHost && GetImageEditingHost() == this)
        SetImageEditingHost(nullptr);
    if (commandsHost && GetBoxCommandsDocument() == this)
        SetBoxCommandsDocument(nullptr);
    blockHost = imageHost = commandsHost = false;
}

// --- block editing -------------------------------------------------------------------------------------

IBoxImageView* CPageViewsHost::OverBoxImageView() const
{
    CMainFrame* main = GetMainFrame();
    return main ? main->GetOverBoxImageView() : nullptr;
}

NSObject* CPageViewsHost::HighlightedPage() const
{
    CMainFrame* main = GetMainFrame();
    return main ? main->GetBatchView()->GetHilightedPage() : nullptr;
}

CBlockDelegateWrapper* CPageViewsHost::ActiveBlocksController() const
{
    CPacketDoc* doc = document();
    if (!doc)
        return nullptr;
    IBoxImageViewSync* sync = doc->GetPageMediator()->GetRedactionSynchronizer()->GetLayoutSync();
    // The wrapper is cached per synchronizer. Calls with the same one return the same wrapper;
    // once the document reports a different one, a new wrapper is built and the old one destroyed.
    // Callers should therefore ask again instead of keeping the pointer.
    if (!activeBlocks || activeBlocksSync != sync) {
        activeBlocks = std::make_unique<CBlockDelegateWrapper>(sync);
        activeBlocksSync = sync;
    }
    return activeBlocks.get();
}

NSObject* CPageViewsHost::BlocksEditorViewController() const
{
    NSRef<IUIController> ui = CGlobalInstances::globalInstances()->uiController();
    NSRef<NSObject> main = ui ? ui->mainWindowController() : NSRef<NSObject>();
    if (!main || !main->respondsToSelector("blocksEditorViewController"))
        return nullptr;
    // The main window keeps its controllers for its life.
    return main->performSelector("blocksEditorViewController").get();
}

NSObject* CPageViewsHost::OverviewBlockEditorDelegate() const
{
    CMainFrame* main = GetMainFrame();
    COverViewCmdTarget* over = main ? main->GetOverViewCmdTarget() : nullptr;
    return over ? over->BlockViewControllerDelegateWrapper()->GetBlockEditorViewControllerDelegate() : nullptr;
}

const ILanguageDatabase* CPageViewsHost::LanguageDatabase() const
{
    CPacketDoc* doc = document();
    // HasBatch() is tested before Batch() is used. No document, no batch and no options all give a
    // null database.
    if (!doc || !doc->HasBatch())
        return nullptr;
    IBatchOptions* options = doc->Batch()->GetOptions();
    return options ? options->GetLanguageDatabase() : nullptr;
}

void CPageViewsHost::SetFixReportDialog(bool fix)
{
    if (VQDocument* cocoa = dynamic_cast<VQDocument*>(documentObject()))
        cocoa->setFixReportDialog(fix);
}

void CPageViewsHost::EndProcessReport()
{
    DocumentDelegateMessages::endProcessReport(documentObject());
}

// This overload works through the overview's command target, while the one taking a block goes
// straight to the document with the current page. A missing frame is an internal error, but a
// missing overview target makes the call do nothing.
void CPageViewsHost::AnalyzeBlock()
{
    if (COverViewCmdTarget* over = frame().GetOverViewCmdTarget())
        over->OnAnalyzeBlock();
}

void CPageViewsHost::AnalyzeTable()
{
    if (COverViewCmdTarget* over = frame().GetOverViewCmdTarget())
        over->OnAnalyzeTable();
}

// --- image editing --------------------------------------------------------------------------------------

CPacketDoc* CPageViewsHost::PacketDocument() const
{
    return document();
}

// Returns null without a document or page, whereas currentPage() treats the same state as an
// internal error.
IBatchPage* CPageViewsHost::CurrentPage() const
{
    CPacketDoc* doc = document();
    return doc ? doc->GetCurrentPage() : nullptr;
}

NSObject* CPageViewsHost::DocumentDelegate() const
{
    return documentObject();
}

bool CPageViewsHost::ValidateFreeSpace()
{
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // argument. In EndFreeSpaceValidate() the plain name would even compile and call itself
    // without end.
    return ::ValidateFreeSpace(true);
}

void CPageViewsHost::BeginFreeSpaceValidate()
{
    ::BeginFreeSpaceValidate(nullptr);
}

void CPageViewsHost::EndFreeSpaceValidate()
{
    ::EndFreeSpaceValidate();
}

// Without a document or an open batch there are no options to judge by, and the order counts as
// left to right.
bool CPageViewsHost::IsRightToLeftOrder() const
{
    CPacketDoc* doc = document();
    if (!doc || !doc->HasBatch())
        return false;
    PObj::CPtr<IBatchSupport> support = PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
    return support->IsRightToLeft(doc->Batch()->GetOptions());
}

// --- block commands ---------------------------------------------------------------------------------------

void CPageViewsHost::AnalyzeBlock(IBlock* block)
{
    GetPacketDoc()->AnalyzeBlock(currentPage(), block);
}

void CPageViewsHost::AnalyzeTable(IBlock* block)
{
    GetPacketDoc()->AnalyzeTable(currentPage(), block);
}

void CPageViewsHost::ReadAndCopyBlocks(const PObj::CArray<IBlock*>& blocks)
{
    GetPacketDoc()->ReadAndCopyBlocks(currentPage(), blocks);
}

bool CPageViewsHost::ReadBlocks(const PObj::CArray<IBlock*>& blocks)
{
    return GetPacketDoc()->ReadBlocks(currentPage(), blocks);
}

void CPageViewsHost::ActivateImageView()
{
    frame().ActivateImageView();
}

bool CPageViewsHost::IsImageEditPaneVisible() const
{
    CMainFrame* main = GetMainFrame();
    // A missing frame simply means that the pane is not visible, unlike ActivateImageView(), which
    // raises an internal error.
    return main && main->IsImageEditPaneVisible();
}

void CPageViewsHost::ReopenCurrentPage()
{
    // The image view's mode of the page views.
    constexpr int ImageViewMode = 1;
    // The CPtr from currentPage() keeps the page referenced throughout OpenPage(), even if the
    // document changes its current page meanwhile.
    GetPacketDoc()->OpenPage(currentPage(), ImageViewMode);
}

void CPageViewsHost::OnRenumberToolSelected()
{
    // The event is dropped when there is no statistics object.
    if (CShellStatistic* statistic = GetShellStatistic())
        statistic->OnRenumberToolSelected();
}
