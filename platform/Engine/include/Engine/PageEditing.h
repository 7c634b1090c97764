// How the engine's own processing (and test fixtures) builds pages of a memory batch: the page
// collection and each page also implement these interfaces (reached by dynamic_cast).
#pragma once

#include "Engine/Batch.h"
#include "Image/ImageInterfaces.h"

// What a new page is made of.
struct CNewPageSpec {
    int Width = 2480;
    int Height = 3508;
    Image::TImageInternalFormat ColorType = Image::IIF_Color;
    int Resolution = 300;
    CBatchPageImageSource Source;
    CBatchPagePreprocessingInfo Preprocessing;
};

class PELM_EXPORT IBatchPagesEditor : public virtual PObj::IObject {
public:
    // Appends a page with the next number and tells the sinks (NotifyBatchPagesAdded).
    virtual PObj::CPtr<IBatchPage> AddPage(const CNewPageSpec& spec) = 0;
    ~IBatchPagesEditor() override {}
};

class PELM_EXPORT IBatchPageEditor : public virtual PObj::IObject {
public:
    enum TEvent { E_Recognized = 0, E_Structure = 1, E_Edited = 2, E_Proofed = 3, E_Exported = 4, E_UsedBy = 5 };
    // Empty texts clear the event.
    virtual void SetEvent(int event, const PObj::CUnicodeString& text1, const PObj::CUnicodeString& text2,
                          const PObj::CUnicodeString& text3, int64_t time) = 0;
    virtual void AddWarning(const CBatchPageWarning& warning) = 0;
    virtual void SetErrorText(const PObj::CUnicodeString& text) = 0;
    virtual void SetSymbolCounts(int total, int uncertain) = 0;
    ~IBatchPageEditor() override {}
};

// The XML text of a page as its file would hold it now (pages of the engine's batches).
class PELM_EXPORT IBatchPageXml : public virtual PObj::IObject {
public:
    virtual PObj::CUnicodeString GetPageXml() const = 0;
    ~IBatchPageXml() override {}
};

// The file that holds a page's image in a batch folder (pages of the engine's batches): empty for a
// page of a memory batch and for a damaged or deleted page. The file may not exist yet (a new page
// before its image is written). It is replaced as a whole (written beside it and renamed) whenever
// the image changes, so a reader on any thread sees one whole image, the old or the new.
class PELM_EXPORT IBatchPageImageFile : public virtual PObj::IObject {
public:
    virtual PObj::CUnicodeString GetImageFilePath() const = 0;
    ~IBatchPageImageFile() override {}
};

// The character recogniser of the test reader (the batch's, while the debug attribute 0x1000 is
// set): it answers the variants a test queued, in order (none when the queue is empty), and
// records each call as "languages|height|mode|width x height of the image".
class PELM_EXPORT IScriptedCharRecognizer : public virtual PObj::IObject {
public:
    virtual void QueueVariants(const PObj::CArray<PObj::CUnicodeString>& variants) = 0;
    virtual void GetCalls(PObj::CArray<PObj::CUnicodeString>& calls) const = 0;
    virtual void Reset() = 0;
    ~IScriptedCharRecognizer() override {}
};
