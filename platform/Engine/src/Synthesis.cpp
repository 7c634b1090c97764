// Document synthesis, text and layout deletion: synchronous calls of the processor.
#include "OperationModel.h"
#include "Processor.h"

namespace EngineImpl {

namespace {

// The page forgets what reading found: text, events, counts and its error.
void ForgetReading(IBatchPage* page)
{
    auto* editor = PObj::CheckCast<IBatchPageEditor>(page);
    ClearPageEvent(page, IBatchPageEditor::E_Recognized);
    ClearPageEvent(page, IBatchPageEditor::E_Structure);
    editor->SetSymbolCounts(0, 0);
    editor->SetErrorText(PObj::CUnicodeString());
}

}  // namespace

// The structure of the document is built from recognised pages: each gets its structure event.
void CProcessorCore::SynthesizeDocument(const CBatchPagesArray& list, IProcessingCallback* callback)
{
    RunOnPages(pages, list, callback, nullptr, [this](IBatchPage* page) {
        if (!page->IsRecognized())
            return;
        SetPageEvent(page, IBatchPageEditor::E_Structure, L"Document synthesis");
        // Running titles (text blocks of roles 1 and 2), sections and pictures from the layout.
        page->GetPageStructure()->BuildFromLayout(page->GetLayout());
        NotifyPageChanged(page, Engine::PSF_TextChanged);
    });
}

uint32_t CProcessorCore::DeleteText(const CBatchPagesArray& list, IProcessingCallback* callback,
                                    IPagesProcessingCallback* pagesCallback)
{
    return RunOnPages(pages, list, callback, pagesCallback, [this](IBatchPage* page) {
        ClearTexts(page);
        ForgetReading(page);
        NotifyPageChanged(page, Engine::PSF_TextChanged | Engine::PSF_StatisticsStale);
    });
}

uint32_t CProcessorCore::DeleteLayout(const CBatchPagesArray& list, IProcessingCallback* callback,
                                      IPagesProcessingCallback* pagesCallback)
{
    return RunOnPages(pages, list, callback, pagesCallback, [this](IBatchPage* page) {
        ClearTexts(page);
        RemoveAllBlocks(page);
        ForgetReading(page);
        NotifyPageChanged(page, Engine::PSF_TextChanged | Engine::PSF_LayoutChanged | Engine::PSF_StatisticsStale);
    });
}

}  // namespace EngineImpl
