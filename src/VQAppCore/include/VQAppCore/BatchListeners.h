// Listeners between the document and its engine batch: the black-and-white listener keeps the
// batch's black-and-white processing flag equal to the attribute of its image-preprocessing
// options; the options listener is the document's listener on its batch options; the synthesizer
// builds the document structure of pages that need it.
#pragma once

#include "Engine/Batch.h"
#include "PObj/Ptr.h"
#include "Toolset/Interfaces/NotifyImpl.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CBatchBWModeListener : public IGenericNotifySink {
public:
    CBatchBWModeListener() {}
    virtual ~CBatchBWModeListener();
    CBatchBWModeListener(const CBatchBWModeListener&) = delete;
    CBatchBWModeListener& operator=(const CBatchBWModeListener&) = delete;

    // Listens to the batch's image-preprocessing options and sets the batch flag at once.
    void Advise(IBatch* batch);
    void Unadvise();
    bool IsAdvised() const { return advisedBatch != nullptr; }

    void NotifyBeforeChange(PObj::IObject*) override {}
    void NotifyAfterChange(PObj::IObject* object) override;
    void NotifyDelete(PObj::IObject*) override {}

private:
    // Copies the attribute into the batch's flags word; true when the word changed.
    bool updateBatchMode();

    PObj::CPtr<IBatch> advisedBatch;
};

class VQAPPCORE_API CBatchOptionsListener {
public:
    void Advise(IBatch* batch) { bwListener.Advise(batch); }
    void Unadvise() { bwListener.Unadvise(); }
    bool IsAdvised() const { return bwListener.IsAdvised(); }

private:
    CBatchBWModeListener bwListener;
};

class VQAPPCORE_API CBatchSynthesizer {
public:
    // A null batch is an internal error.
    CBatchSynthesizer(IBatch* batch, IProcessingCallback* callback);

    void SynthesizerPage(const PObj::CPtr<IBatchPage>& page);
    // Synthesises the recognised pages that are not yet synthesised; errors are shown as warnings.
    void SynthesizerPages(const CBatchPagesArray& pages);
    void SynthesizerAllPages();

private:
    PObj::CPtr<IBatch> synthesisBatch;
    PObj::CPtr<IProcessingCallback> synthesisCallback;
};
