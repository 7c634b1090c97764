// The document's block actions on one page (analysing a block or a table, reading blocks, reading
// and copying them to the clipboard), run directly by the engine inside a batch process with one
// undo group on the page; and the block templates, saved and loaded by scenarios.
#include "PObj/Base.h"
#include "PacketMessages.h"
#include "ShellTools/LongOperation.h"
#include "ShellTools/ShellBatchTools.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "VQAppCore/BatchListeners.h"
#include "VQAppCore/ClipboardExport.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"

namespace {

// The first status serves both AnalyzeBlock and AnalyzeTable, the second both reading methods.
// They are shown through CSimpleBatchProcess, whereas the loading status goes to the scenario call
// in LoadBlocksTemplate.
const PObj::CMessage MSG_SH_ANALYSING_AREA_STATUS =
    PacketMessages::Message(L"MSG_SH_ANALYSING_AREA_STATUS", L"Analyzing the area");
const PObj::CMessage MSG_SH_RECOGNIZING_AREA_STATUS =
    PacketMessages::Message(L"MSG_SH_RECOGNIZING_AREA_STATUS", L"Reading the area");
// Handed over as it stands, with the analysed pages, to userAllowMultipageOperation; nothing in
// LoadBlocksTemplate fills in %0.
const PObj::CMessage MSG_SH_LOAD_LAYOUT_CONFIRM = PacketMessages::Message(
    L"MSG_SH_LOAD_LAYOUT_CONFIRM", L"This will delete the areas and text from the pages %0. Do you want to proceed?");
const PObj::CMessage MSG_SH_LOAD_BLOCKS_STATUS =
    PacketMessages::Message(L"MSG_SH_LOAD_BLOCKS_STATUS", L"Loading areas...");


// Second half of every read here: it runs after recognizeBlocks and works on the whole page, even
// when only one block was read. Null callbacks are allowed and give the synthesizer a null
// processing callback.
void synthesizePage(IBatch* batch, CTABatchCallbacks* callbacks, const PObj::CPtr<IBatchPage>& page)
{
    CBatchSynthesizer synthesizer(batch, callbacks ? callbacks->ProcessingCallback() : nullptr);
    synthesizer.SynthesizerPage(page);
}

IProcessingCallback* processingOf(CTABatchCallbacks* callbacks)
{
    return callbacks ? callbacks->ProcessingCallback() : nullptr;
}

IPagesProcessingCallback* pagesProcessingOf(CTABatchCallbacks* callbacks)
{
    return callbacks ? callbacks->PagesProcessingCallback() : nullptr;
}

// The processor takes block ids, not blocks, so the list is translated first, keeping its order
// and any duplicates. An empty list is still passed on; a caller that wants no call then must test
// for it, as ReadAndCopyBlocks does. The entries and the page must not be null.
void recognizeBlocks(IBatchPage* page, const CBlocksArray& blocks, CTABatchCallbacks* callbacks)
{
    PObj::CArray<PObj::CUnicodeString> ids;
    for (int i = 0; i < blocks.Size(); i++)
        ids.Add(blocks[i]->GetId());
    page->GetBatch()->GetProcessor()->RecognizeBlocks(page, ids, processingOf(callbacks), pagesProcessingOf(callbacks));
}

}  // namespace

// Changes the layout of one block without reading it. Exceptions are not caught here, unlike in
// ReadBlocks, so they reach the caller and UpdatePageViews is then not run.
void CPacketDoc::AnalyzeBlock(const PObj::CPtr<IBatchPage>& page, const PObj::CPtr<IBlock>& block)
{
    CShowProgressFroLongOperation progress;
    if (!page || !block) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    updateViewsStateOnOperation(page.Ptr(), getOpenImageViewFlags());
    CBatchProcessLock::CheckInProcess();
    {
        // The braces set the order at the end: the undo group is destroyed first, then the
        // process, and only then does UpdatePageViews run. Moving the refresh inside would run it
        // while both are still open.
        CSimpleBatchProcess process(MSG_SH_ANALYSING_AREA_STATUS.Text(), false);
        CUndoStackGroup group(static_cast<PObj::IObject*>(page.Ptr()));
        CTABatchCallbacks* callbacks = process.TABatchCallbacks();
        page->GetBatch()->GetProcessor()->AnalyzeBlock(page.Ptr(), block->GetId(), processingOf(callbacks),
                                                       pagesProcessingOf(callbacks));
    }
    UpdatePageViews();
}

// Like AnalyzeBlock, but on a recognized page the table is also read again and the page
// synthesized, all within the same undo group, so one undo covers the three steps.
void CPacketDoc::AnalyzeTable(const PObj::CPtr<IBatchPage>& page, const PObj::CPtr<IBlock>& block)
{
    CShowProgressFroLongOperation progress;
    if (!page || !block) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    updateViewsStateOnOperation(page.Ptr(), getOpenImageViewFlags());
    CBatchProcessLock::CheckInProcess();
    {
        CSimpleBatchProcess process(MSG_SH_ANALYSING_AREA_STATUS.Text(), false);
        CUndoStackGroup group(static_cast<PObj::IObject*>(page.Ptr()));
        CTABatchCallbacks* callbacks = process.TABatchCallbacks();
        // Taken before the analysis, so the decision to read again rests on the page as the
        // command found it and not on what the analysis leaves behind.
        const bool recognized = page->IsPageRecognized();
        IBatchProcessor* processor = page->GetBatch()->GetProcessor();
        processor->AnalyzeTable(page.Ptr(), block->GetId(), processingOf(callbacks), pagesProcessingOf(callbacks));
        if (recognized) {
            CBlocksArray blocks;
            blocks.Add(block.Ptr());
            recognizeBlocks(page.Ptr(), blocks, callbacks);
            synthesizePage(page->GetBatch(), callbacks, page);
        }
    }
    UpdatePageViews();
}

// Returns true only when the work ran to its end without being cancelled. Ordinary exceptions are
// shown as a warning and become false; internal errors go on to the caller.
bool CPacketDoc::ReadBlocks(const PObj::CPtr<IBatchPage>& page, const CBlocksArray& blocks)
{
    if (!page) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    updateViewsStateOnOperation(page.Ptr(), getOpenImageViewFlags());
    CBatchProcessLock::CheckInProcess();
    try {
        CSimpleBatchProcess process(MSG_SH_RECOGNIZING_AREA_STATUS.Text(), false);
        CUndoStackGroup group(static_cast<PObj::IObject*>(page.Ptr()));
        CTABatchCallbacks* callbacks = process.TABatchCallbacks();
        recognizeBlocks(page.Ptr(), blocks, callbacks);
        synthesizePage(page->GetBatch(), callbacks, page);
        // The result is computed before the locals are destroyed, so the process can still be
        // asked here.
        return !process.BatchProcessUI()->IsCancelled();
    } catch (PObj::CInternalError*) {
        // Handlers are tried in order, so this one has to stand before the general one for
        // internal errors to pass through instead of being shown as warnings.
        throw;
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        // The exception is caught by pointer, so this handler has to dispose of it once the
        // warning has been shown.
        e->Delete();
        return false;
    }
}

bool CPacketDoc::ReadAndCopyBlocks(const PObj::CPtr<IBatchPage>& page, const CBlocksArray& blocks)
{
    CShowProgressFroLongOperation progress;
    if (!page) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    updateViewsStateOnOperation(page.Ptr(), getOpenImageViewFlags());
    CBatchProcessLock::CheckInProcess();
    try {
        CSimpleBatchProcess process(MSG_SH_RECOGNIZING_AREA_STATUS.Text(), false);
        CTABatchCallbacks* callbacks = process.TABatchCallbacks();
        // Only recognizable blocks are read, but the export gets the caller's full list. With
        // three blocks of which one is not recognizable, two ids go to the processor and three
        // blocks to the clipboard.
        CBlocksArray toRead;
        for (int i = 0; i < blocks.Size(); i++)
            if (blocks[i]->IsRecognizable())
                toRead.Add(blocks[i]);
        CLongOperation longOperation(PObj::CUnicodeString(), 0);
        CUndoStackGroup group(static_cast<PObj::IObject*>(page.Ptr()));
        if (!toRead.IsEmpty())
            recognizeBlocks(page.Ptr(), toRead, callbacks);
        // Runs even when nothing was read, and before the export, so that the exporter meets a
        // synthesized page.
        synthesizePage(page->GetBatch(), callbacks, page);
        CBlockGroupToClipboardExporter::ExportBlocks(page, blocks);
        return !process.BatchProcessUI()->IsCancelled();
    } catch (PObj::CInternalError*) {
        throw;
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
        return false;
    }
}

void CPacketDoc::SaveBlocksTemplate(const IBatchPage* page, const PObj::CUnicodeString& path)
{
    if (!HasBatch() || !page || !page->CanSaveBlocksTemplate()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CTAScenario scenario;
    addSaveBlocksOperation(scenario, path);
    CBatchPagesArray pages;
    // The scenario's page array holds non-const pages, hence the cast; the method itself changes
    // nothing on the page.
    pages.Add(PObj::CPtr<IBatchPage>(const_cast<IBatchPage*>(page)));
    // No title, and false in the place where LoadBlocksTemplate passes needShowProcessDialog.
    doExecuteModalScenario(scenario, PObj::CUnicodeString(), false, pages, nullptr, nullptr);
}

// The two arguments must be different arrays: the output is emptied before the input is read.
void CPacketDoc::getAnalyzedPages(const CBatchPagesArray& pages, CBatchPagesArray& analyzed)
{
    analyzed.DeleteAll();
    for (int i = 0; i < pages.Size(); i++)
        if (ShellBatchTools::IsPageAnalyzed(pages[i].Ptr()))
            analyzed.Add(pages[i]);
}

void CPacketDoc::LoadBlocksTemplate(const CBatchPagesArray& pages, const PObj::CUnicodeString& path)
{
    if (!HasBatch() || pages.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CBatchPagesArray analyzed;
    getAnalyzedPages(pages, analyzed);
    // The question concerns only pages that have something to lose. Of five pages with two
    // analysed, it is asked about those two, yet the template is loaded on all five. With none
    // analysed nobody is asked, and a refusal leaves before the views or pages are touched.
    if (!analyzed.IsEmpty() && !userAllowMultipageOperation(analyzed, MSG_SH_LOAD_LAYOUT_CONFIRM))
        return;
    updateViewsStateOnOperation(pages, getOpenImageViewFlags());
    CTAScenario scenario;
    addLoadBlocksOperation(scenario, path);
    doExecuteModalScenario(scenario, MSG_SH_LOAD_BLOCKS_STATUS.Text(), needShowProcessDialog(pages), pages, nullptr,
                           nullptr);
}

void CPacketDoc::addSaveBlocksOperation(CTAScenario& scenario, const PObj::CUnicodeString& path)
{
    CTASaveBlocks* operation = static_cast<CTASaveBlocks*>(scenario.AddByType(TAOT_SaveBlocks, -1));
    // The settings are edited in a local copy, so the path counts only once SetSettings has put it
    // back.
    CTASaveBlocksSettings settings = operation->GetSettings();
    settings.fileName = path;
    operation->SetSettings(settings);
}

void CPacketDoc::addLoadBlocksOperation(CTAScenario& scenario, const PObj::CUnicodeString& path)
{
    // A block template is loaded by a layout operation. The mode selects the block file as the
    // source of the layout, so it has to be set together with the file name.
    CTALayout* operation = static_cast<CTALayout*>(scenario.AddByType(TAOT_LoadBlocks, -1));
    CTALayoutSettings settings = operation->GetSettings();
    settings.mode = CTALayoutSettings::M_BlockFile;
    settings.blockFileName = path;
    operation->SetSettings(settings);
}
