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

// Whether the renumbering can take the pages at the list positions.
bool check(const CPacketWrapper* wrapper, const CPagesRenumberer& renumberer, const NSIndexSet* positions,
           bool (CPagesRenumberer::*can)(const CBatchPagesArray&) const)
{
    CBatchPagesArray pages;
    batchPages(wrapper, positions, pages);
    return (renumberer.*can)(pages);
}

// Renumbers the pages at the list positions.
void renumber(const CPacketWrapper* wrapper, CPagesRenumberer& renumberer, const NSIndexSet* positions,
              void (CPagesRenumberer::*change)(const CBatchPagesArray&))
{
    CBatchPagesArray pages;
    batchPages(wrapper, positions, pages);
    (renumberer.*change)(pages);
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
    return check(wrapper, *renumberer, positions, &CPagesRenumberer::CanDoMoveRenumber);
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
    return check(wrapper, *renumberer, positions, &CPagesRenumberer::CanDoBookRenumber);
}

void CDocumentPagesRenumber::doBookRenumber(const NSIndexSet* positions)
{
    renumber(wrapper, *renumberer, positions, &CPagesRenumberer::DoBookRenumber);
    sortPages();
}

bool CDocumentPagesRenumber::canDoBookReverseRenumber(const NSIndexSet* positions) const
{
    return check(wrapper, *renumberer, positions, &CPagesRenumberer::CanDoBookReverseRenumber);
}

void CDocumentPagesRenumber::doBookReverseRenumber(const NSIndexSet* positions)
{
    renumber(wrapper, *renumberer, positions, &CPagesRenumberer::DoBookReverseRenumber);
    sortPages();
}

bool CDocumentPagesRenumber::canDoSwapRenumber(const NSIndexSet* positions) const
{
    return check(wrapper, *renumberer, positions, &CPagesRenumberer::CanDoSwapRenumber);
}

void CDocumentPagesRenumber::doSwapRenumber(const NSIndexSet* positions)
{
    renumber(wrapper, *renumberer, positions, &CPagesRenumberer::DoSwapRenumber);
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
