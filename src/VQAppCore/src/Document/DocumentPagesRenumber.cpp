// Renumbering commands of the page list over the core's renumberer.
#include "VQAppCore/DocumentPagesRenumber.h"

#include "PObj/Base.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PagesRenumberer.h"
#include "VQAppCore/VQDocument.h"

NS_IMPLEMENT_CLASS(CDocumentPagesRenumber, NSObject)

namespace {

void batchPages(const CPacketWrapper* wrapper, const NSIndexSet* positions, CBatchPagesArray& pages)
{
    if (wrapper)
        wrapper->ToBatchPages(positions, pages);
}

// The document object that owns the page list.
VQDocument* owner()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? dynamic_cast<VQDocument*>(frame->GetBatchView()->GetDocumentDelegate()) : nullptr;
}

}  // namespace

CDocumentPagesRenumber::CDocumentPagesRenumber(CPacketWrapper* wrapper)
    : renumberer(std::make_unique<CPagesRenumberer>()), wrapper(wrapper)
{
    IBatch* batch = wrapper ? wrapper->GetBatch() : nullptr;
    if (batch && batch->IsOpened())
        renumberer->SetBatch(PObj::CPtr<IBatchPages>(batch->GetPages()));
}

CDocumentPagesRenumber::~CDocumentPagesRenumber() = default;

NSRef<CDocumentPagesRenumber> CDocumentPagesRenumber::renumbererWithDocument(CPacketWrapper* wrapper)
{
    return NSMake<CDocumentPagesRenumber>(wrapper);
}

void CDocumentPagesRenumber::sortPages() const
{
    if (VQDocument* document = owner())
        document->sortPage();
    else if (wrapper)
        wrapper->ReloadPages();
}

bool CDocumentPagesRenumber::canDoMoveRenumber(const NSIndexSet* positions) const
{
    CBatchPagesArray pages;
    batchPages(wrapper, positions, pages);
    return renumberer->CanDoMoveRenumber(pages);
}

void CDocumentPagesRenumber::doMoveRenumber(const NSIndexSet* positions, NSInteger newNumber)
{
    CBatchPagesArray pages;
    batchPages(wrapper, positions, pages);
    // Each selected page at or before the insertion point leaves a gap when it is taken out.
    NSInteger target = newNumber - 1;
    for (int i = 0; i < pages.Size() && pages[i]->GetNumber() <= target; i++)
        target++;
    if (target > renumberer->GetTotalPagesCount()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    renumberer->DoMoveRenumber(pages, static_cast<int>(target));
    sortPages();
}

bool CDocumentPagesRenumber::canDoBookRenumber(const NSIndexSet* positions) const
{
    CBatchPagesArray pages;
    batchPages(wrapper, positions, pages);
    return renumberer->CanDoBookRenumber(pages);
}

void CDocumentPagesRenumber::doBookRenumber(const NSIndexSet* positions)
{
    CBatchPagesArray pages;
    batchPages(wrapper, positions, pages);
    renumberer->DoBookRenumber(pages);
    sortPages();
}

bool CDocumentPagesRenumber::canDoBookReverseRenumber(const NSIndexSet* positions) const
{
    CBatchPagesArray pages;
    batchPages(wrapper, positions, pages);
    return renumberer->CanDoBookReverseRenumber(pages);
}

void CDocumentPagesRenumber::doBookReverseRenumber(const NSIndexSet* positions)
{
    CBatchPagesArray pages;
    batchPages(wrapper, positions, pages);
    renumberer->DoBookReverseRenumber(pages);
    sortPages();
}

bool CDocumentPagesRenumber::canDoSwapRenumber(const NSIndexSet* positions) const
{
    CBatchPagesArray pages;
    batchPages(wrapper, positions, pages);
    return renumberer->CanDoSwapRenumber(pages);
}

void CDocumentPagesRenumber::doSwapRenumber(const NSIndexSet* positions)
{
    CBatchPagesArray pages;
    batchPages(wrapper, positions, pages);
    renumberer->DoSwapRenumber(pages);
    sortPages();
}

void CDocumentPagesRenumber::undoLastRenumber()
{
    VQDocument* document = owner();
    const NSRef<NSString> key = NSStr("pages");
    if (document)
        document->willChangeValueForKey(key.get());
    try {
        renumberer->UndoLastRenumber();
    } catch (...) {
        if (document)
            document->didChangeValueForKey(key.get());
        throw;
    }
    if (document)
        document->didChangeValueForKey(key.get());
}

bool CDocumentPagesRenumber::canUndoLastBookRenumber() const
{
    return renumberer->CanUndoLastBookRenumber();
}

bool CDocumentPagesRenumber::canCleanUndoLastRenumber() const
{
    return renumberer->CanCleanUndoLastRenumber();
}
