// The black-and-white listener, the options listener and the synthesizer.
#include "VQAppCore/BatchListeners.h"

#include "Image/ImageLibrary.h"
#include "ShellTools/ShellBatchTools.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"

namespace {

// The preprocessing options must also be a notification source; without that the listener would
// never hear of a change.
IGenericNotifySource* preprocessSource(IBatch* batch)
{
    IGenericNotifySource* source =
        dynamic_cast<IGenericNotifySource*>(batch->GetOptions()->ImagePreprocessOptions());
    if (!source)
        POBJ_INTERNAL_ERROR();
    return source;
}

}  // namespace

// The source was given a pointer to this object, so the subscription must end before the object
// does.
CBatchBWModeListener::~CBatchBWModeListener()
{
    if (advisedBatch)
        Unadvise();
}

void CBatchBWModeListener::Advise(IBatch* batch)
{
    if (advisedBatch || !batch)
        POBJ_INTERNAL_ERROR();
    preprocessSource(batch)->GenericAdvise(this, 0);
    advisedBatch = batch;
    // A notification comes only with a later change, so the current option is copied into the
    // batch flags right away.
    updateBatchMode();
}

void CBatchBWModeListener::Unadvise()
{
    if (!advisedBatch)
        return;
    // The member is cleared first, while the local reference keeps the batch alive until the
    // source has dropped this listener.
    PObj::CPtr<IBatch> batch = advisedBatch;
    advisedBatch.Release();
    if (IGenericNotifySource* source = dynamic_cast<IGenericNotifySource*>(batch->GetOptions()->ImagePreprocessOptions()))
        source->GenericUnadvise(this);
}

// Makes the batch flag follow the preprocessing option and returns true only if it had to change.
// The other flags are kept.
bool CBatchBWModeListener::updateBatchMode()
{
    if (!advisedBatch)
        POBJ_INTERNAL_ERROR();
    const uint32_t current = advisedBatch->GetProcessingParams().Flags;
    uint32_t word = current & ~static_cast<uint32_t>(Engine::BPF_BlackAndWhiteProcessing);
    if (advisedBatch->GetOptions()->ImagePreprocessOptions()->HasAttribute(Engine::IPA_BlackAndWhite))
        word |= Engine::BPF_BlackAndWhiteProcessing;
    if (word == current)
        return false;
    advisedBatch->SetFlags(word);
    return true;
}

void CBatchBWModeListener::NotifyAfterChange(PObj::IObject*)
{
    if (!advisedBatch)
        POBJ_INTERNAL_ERROR();
    // Changes to other options leave the flag as it was and end here, so pages are not reloaded
    // for them.
    if (!updateBatchMode())
        return;
    if ((advisedBatch->GetProcessingParams().Flags & Engine::BPF_BlackAndWhiteProcessing) == 0)
        return;
    if (!HasPacketDoc())
        return;
    CPacketDoc* document = GetPacketDoc();
    // The open document may belong to another batch, whose pages must not be touched.
    if (!document->HasBatch() || document->Batch() != advisedBatch.Ptr() || !document->HasCurrentPage())
        return;
    PObj::CPtr<Image::IUndoableImageDocument> image = document->GetCurrentPage()->GetImage();
    // The current page is reopened only if its image has a non-zero colour type; otherwise, or
    // with no image, the cached pages are closed.
    if (image && image->GetImageColorType() != 0)
        document->ReopenCurrentPage();
    else
        document->CloseAllPagesInCache();
}

CBatchSynthesizer::CBatchSynthesizer(IBatch* batch, IProcessingCallback* callback)
    : synthesisBatch(batch), synthesisCallback(callback)
{
    if (!batch)
        POBJ_INTERNAL_ERROR();
}

void CBatchSynthesizer::SynthesizerPage(const PObj::CPtr<IBatchPage>& page)
{
    CBatchPagesArray pages;
    pages.Add(page);
    SynthesizerPages(pages);
}

void CBatchSynthesizer::SynthesizerPages(const CBatchPagesArray& pages)
{
    // The filter works on a copy, so the caller's array is not altered.
    CBatchPagesArray remaining;
    pages.CopyTo(remaining);
    ShellBatchTools::FilterPagesForSynthesis(remaining);
    try {
        synthesisBatch->GetProcessor()->SynthesizeDocument(remaining, synthesisCallback.Ptr());
    } catch (PObj::CInternalError*) {
        throw;
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

// Collects the pages in batch order and leaves the filtering to SynthesizerPages.
void CBatchSynthesizer::SynthesizerAllPages()
{
    CBatchPagesArray pages;
    IBatchPages* collection = synthesisBatch->GetPages();
    for (int i = 0; i < collection->GetCount(); i++)
        pages.Add(collection->GetItem(i));
    SynthesizerPages(pages);
}
