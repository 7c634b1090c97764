// Batches, their pages and page collection, the processor, its operations and the exporters.
#pragma once

#include <functional>
#include <string>

#include "Engine/Callbacks.h"
#include "Engine/EngineTypes.h"
#include "Engine/Options.h"
#include "PObj/Array.h"
#include "Toolset/Interfaces/NotifyImpl.h"
#include "Toolset/Interfaces/UndoImpl.h"

class IBatch;
class IBatchPage;
class ILayout;
class ITextStorage;
class IPageStructure;
class IBlock;
namespace Image {
class IRegion;
class IUndoableImageDocument;
}  // namespace Image
class NSBITMAP;
namespace XML {
class CXmlElement;
}  // namespace XML

// A processing step left on a page: three texts and a time.
class PELM_EXPORT IBatchPageEvent : public virtual PObj::IObject {
public:
    virtual PObj::CUnicodeString GetText(int index) const = 0;  // 0 to 2
    // Seconds since 1970 (UTC).
    virtual int64_t GetTime() const = 0;
    bool IsEmpty() const { return GetText(0).IsEmpty() && GetText(1).IsEmpty() && GetText(2).IsEmpty(); }
    ~IBatchPageEvent() override {}
};

struct CBatchPageWarning {
    PObj::CUnicodeString Text;
    Engine::TBatchPageWarningType Type = Engine::BPWT_Text;
    Engine::TWarningSeverity Severity = Engine::WS_Info;
};

// Where a page's image came from: kind 1 a file (path and index in it), 2 to 4 other sources.
struct CBatchPageImageSource {
    int Kind = 0;
    PObj::CUnicodeString Path;
    int IndexInFile = 0;
    int FileFormat = 0;  // Image::TImageFileFormat of the file (8: PDF); 0 when not known
};

struct CBatchPagePreprocessingInfo {
    bool SplitFromPage = false;
    bool OrientationCorrected = false;
    int Rotation = 0;  // degrees
    bool IsPhoto = false;
};

// A page of a batch; also IUndoable.
class PELM_EXPORT IBatchPage : public virtual PObj::IObject {
public:
    virtual IBatch* GetBatch() const = 0;
    virtual int GetNumber() const = 0;
    virtual bool IsDeleted() const = 0;
    // Locked by any session / through this batch object.
    virtual bool IsLocked() const = 0;
    virtual bool IsOpened() const = 0;
    // Need the page locked.
    virtual PObj::CPtr<Image::IUndoableImageDocument> GetImage() const = 0;
    virtual PObj::CPtr<ILayout> GetLayout() const = 0;
    virtual PObj::CPtr<ITextStorage> GetTextStorage() const = 0;
    virtual PObj::CPtr<IPageStructure> GetPageStructure() const = 0;
    virtual bool HasLayout() const = 0;
    virtual bool HasBlocks() const = 0;
    virtual bool NeedsResynthesis() const = 0;
    // May be null.
    virtual PObj::CPtr<IBatchPageEvent> GetRecognizedEvent() const = 0;
    virtual PObj::CPtr<IBatchPageEvent> GetStructureEvent() const = 0;
    virtual PObj::CPtr<IBatchPageEvent> GetEditedEvent() const = 0;
    virtual PObj::CPtr<IBatchPageEvent> GetProofedEvent() const = 0;
    virtual PObj::CPtr<IBatchPageEvent> GetExportedEvent() const = 0;
    virtual PObj::CPtr<IBatchPageEvent> GetUsedByEvent() const = 0;
    virtual PObj::CUnicodeString GetErrorText() const = 0;
    virtual int GetWarningsCount() const = 0;
    virtual CBatchPageWarning GetWarning(int index) const = 0;
    virtual void RemoveWarning(int index) = 0;
    virtual PObj::CUnicodeString GetComment() const = 0;
    virtual void SetComment(const PObj::CUnicodeString& comment) = 0;
    virtual void GetSymbolCounts(int& total, int& uncertain) const = 0;
    virtual CBatchPageImageSource GetImageSource() const = 0;
    virtual CBatchPagePreprocessingInfo GetPreprocessingInfo() const = 0;
    virtual uint32_t GetStateFlags(uint32_t mask) const = 0;
    virtual void UpdateStatistics() = 0;
    virtual void UpdateOutOfDateBlocks() = 0;
    virtual NSBITMAP* GetPreviewBitmap() const = 0;
    virtual int PaintRegion(const Image::IRegion* region, uint32_t color) = 0;
    virtual bool CanSaveBlocksTemplate() const = 0;

    bool IsRecognized() const
    {
        PObj::CPtr<IBatchPageEvent> e = GetRecognizedEvent();
        return e && !e->IsEmpty();
    }
    bool IsDocumentStructureFound() const
    {
        PObj::CPtr<IBatchPageEvent> e = GetStructureEvent();
        return e && !e->IsEmpty();
    }
    bool IsPageRecognized() const { return IsRecognized() && IsDocumentStructureFound(); }
    bool IsEdited() const
    {
        PObj::CPtr<IBatchPageEvent> e = GetEditedEvent();
        return e && !e->IsEmpty();
    }
    bool IsProofed() const
    {
        PObj::CPtr<IBatchPageEvent> e = GetProofedEvent();
        return e && !e->IsEmpty();
    }
    bool IsExported() const
    {
        PObj::CPtr<IBatchPageEvent> e = GetExportedEvent();
        return e && !e->IsEmpty();
    }
    bool HasError() const { return !GetErrorText().IsEmpty(); }
    // Recognised and without blocks.
    bool IsBlank() const { return IsRecognized() && !HasBlocks(); }
    ~IBatchPage() override {}
};

typedef PObj::CArray<PObj::CPtr<IBatchPage>> CBatchPagesArray;

struct CBatchPageRenumberReq {
    IBatchPage* Page = nullptr;
    int32_t NewNumber = 0;
};

// Sinks of a page collection; main thread only.
class PELM_EXPORT IBatchPagesNotification {
public:
    virtual void NotifyBatchPagesDeleted(const CBatchPagesArray& pages) = 0;
    virtual void NotifyBatchPagesAdded(const CBatchPagesArray& pages) = 0;
    virtual void NotifyBatchPagesChanged(const CBatchPagesArray& pages) = 0;

protected:
    ~IBatchPagesNotification() {}
};

// INotifySource<I>: see Toolset/Interfaces/NotifyImpl.h.

// The pages of a batch, in page-number order.
class PELM_EXPORT IBatchPages : public virtual PObj::IObject {
public:
    virtual int GetCount() const = 0;
    virtual PObj::CPtr<IBatchPage> GetItem(int index) const = 0;
    // 1-based; null when there is none.
    virtual PObj::CPtr<IBatchPage> GetPageByNumber(int number) const = 0;
    // One change: the first list is locked, then the second unlocked. Every page is checked before
    // anything changes; an error changes no lock.
    virtual void ChangeLocks(const CBatchPagesArray& lock, const CBatchPagesArray& unlock) = 0;
    virtual void MovePages(const CBatchPagesArray& pages, IBatchPage* after) = 0;
    virtual void Renumber(const PObj::CArray<CBatchPageRenumberReq>& requests) = 0;
    virtual void PrepareRenumberUndo(int firstNumber, int count) = 0;
    virtual void DeletePages(const CBatchPagesArray& pages) = 0;
    virtual void Commit() = 0;
    virtual void MarkVerified(const CBatchPagesArray& pages, bool verified) = 0;

    void LockPage(IBatchPage* page)
    {
        CBatchPagesArray lock;
        lock.Add(PObj::CPtr<IBatchPage>(page));
        ChangeLocks(lock, CBatchPagesArray());
    }
    void UnlockPage(IBatchPage* page)
    {
        CBatchPagesArray unlock;
        unlock.Add(PObj::CPtr<IBatchPage>(page));
        ChangeLocks(CBatchPagesArray(), unlock);
    }
    ~IBatchPages() override {}
};

class IBatchProcessor;
class IBatchExporter;
class IBatchCharRecognizer;
class IBatchDocumentData;

// Processing parameters, read and written whole; set before Create or Open.
struct CBatchProcessingParams {
    uint32_t Flags = 0;  // TBatchProcessingFlags
    uint32_t Word2 = 0;
    int Mode = Engine::BPM_Folder;  // TBatchProcessingMode
};

// "Engine::IBatch".
class PELM_EXPORT IBatch : public virtual PObj::IObject {
public:
    virtual void Create(const PObj::CUnicodeString& folder) = 0;
    virtual void Open(const PObj::CUnicodeString& folder) = 0;
    virtual void Close() = 0;
    virtual void Delete() = 0;
    // Empty while not open.
    virtual PObj::CUnicodeString GetPath() const = 0;
    virtual PObj::CUnicodeString GetTempPath() const = 0;
    virtual IBatchPages* GetPages() const = 0;
    virtual IBatchOptions* GetOptions() const = 0;
    virtual IBatchProcessor* GetProcessor() const = 0;
    virtual IBatchExporter* GetExporter() const = 0;
    virtual IBatchCharRecognizer* GetCharRecognizer() const = 0;
    virtual IBatchDocumentData* GetDocumentData() const = 0;
    virtual CBatchProcessingParams GetProcessingParams() const = 0;
    virtual void SetProcessingParams(const CBatchProcessingParams& params) = 0;
    virtual void SetFlags(uint32_t flags) = 0;
    virtual uint32_t SaveCopy(const PObj::CUnicodeString& folder, IProcessingCallback* callback,
                              IPagesProcessingCallback* pagesCallback) = 0;
    virtual uint32_t CreateBatchFromPages(const PObj::CUnicodeString& folder, const CBatchPagesArray& pages,
                                          IProcessingCallback* callback, IPagesProcessingCallback* pagesCallback) = 0;
    virtual bool IsPageLockedByThisSession(const IBatchPage* page) const = 0;
    bool IsOpened() const { return !GetPath().IsEmpty(); }
    ~IBatch() override {}
};

// The debug timers of an operation: the seconds it spent, by timer name. (Reports write them as
// the toolset's timer snapshot.)
struct CBatchOperationTimers {
    PObj::CArray<PObj::CUnicodeString> Names;
    PObj::CArray<double> Seconds;
};

// A processing operation: Start returns at once; callbacks run only inside Update.
class PELM_EXPORT IBatchOperation : public virtual PObj::IObject {
public:
    virtual void SetPages(const CBatchPagesArray& pages) = 0;
    virtual void Start(IProcessingCallback* callback, IPagesProcessingCallback* pagesCallback, bool inParallel) = 0;
    virtual void Update() = 0;
    virtual bool IsCompleted() const = 0;
    virtual uint32_t GetResult() const = 0;
    virtual void GetProcessedPages(CBatchPagesArray& pages) const = 0;
    virtual void GetProcessingPages(CBatchPagesArray& pages) const = 0;
    virtual bool IsPageInProcess(const IBatchPage* page) const = 0;
    virtual void Stop() = 0;
    virtual void Finish() = 0;
    virtual bool NeedsFinish() const = 0;
    virtual void GetDebugTimers(CBatchOperationTimers& timers) const = 0;
    ~IBatchOperation() override {}
};

// An operation that wakes the thread waiting for it whenever its next Update has something to do
// (a page begun or done, the run over), so that the waiter need not poll. The wake-up is called on
// the operation's worker threads: it only hands the news to the waiting thread, which calls Update.
class PELM_EXPORT IOperationWakeUp : public virtual PObj::IObject {
public:
    // Replaces the wake-up (an empty one stops them); answers whether the operation will call it.
    virtual bool SetWakeUp(std::function<void()> wakeUp) = 0;
    ~IOperationWakeUp() override {}
};

// A scan feeding pages into a batch.
class PELM_EXPORT IBatchScan : public virtual PObj::IObject {
public:
    virtual void Start(IProcessingCallback* callback) = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
    // The pages added since the last call, in arrival order.
    virtual void TakeNewPages(CBatchPagesArray& pages) = 0;
    ~IBatchScan() override {}
};

class PELM_EXPORT IBatchProcessor : public virtual PObj::IObject {
public:
    virtual bool IsProcessing() const = 0;
    virtual bool IsPageInProcess(const IBatchPage* page) const = 0;
    virtual PObj::CPtr<IBatchOperation> CreateRecognitionOperation(uint32_t mode) = 0;
    virtual PObj::CPtr<IBatchOperation> CreateLayoutAnalysisOperation() = 0;
    virtual PObj::CPtr<IBatchOperation> CreateImageOperation(Engine::TImageOperation operation,
                                                            IImageOperationParamsFiller* filler) = 0;
    virtual PObj::CPtr<IBatchOperation> CreateBlockAnalysisOperation(const PObj::CUnicodeString& blockId) = 0;
    virtual PObj::CPtr<IBatchOperation> CreateTableAnalysisOperation(const PObj::CUnicodeString& blockId) = 0;
    virtual PObj::CPtr<IBatchOperation> CreateBlocksRecognitionOperation(
        const PObj::CArray<PObj::CUnicodeString>& blockIds) = 0;
    virtual void AddImages(const PObj::CArray<PObj::CUnicodeString>& paths, bool forceAsPhoto,
                           IProcessingCallback* callback, IBatchAddImagesCallback* addCallback, IBatchPage* before,
                           CBatchPagesArray& newPages) = 0;
    virtual PObj::CPtr<IBatchScan> CreateScan(IScanSession* session, IBatchAddImagesCallback* addCallback,
                                              IScanningCallback* scanCallback, IBatchPage* before) = 0;
    virtual PObj::CPtr<IBatchPage> AddPageFromDib(const void* dib, int size, int flags, int reserved) = 0;
    virtual PObj::CPtr<IBatchPage> AddPageFromBitmap(NSBITMAP* bitmap, int flags, int reserved1, int reserved2) = 0;
    virtual void SynthesizeDocument(const CBatchPagesArray& pages, IProcessingCallback* callback) = 0;
    virtual uint32_t LoadBlocks(const CBatchPagesArray& pages, const PObj::CUnicodeString& file,
                                IProcessingCallback* callback, IPagesProcessingCallback* pagesCallback) = 0;
    virtual void SaveBlocks(IBatchPage* page, const PObj::CUnicodeString& file) = 0;
    virtual uint32_t DeleteText(const CBatchPagesArray& pages, IProcessingCallback* callback,
                                IPagesProcessingCallback* pagesCallback) = 0;
    virtual uint32_t DeleteLayout(const CBatchPagesArray& pages, IProcessingCallback* callback,
                                  IPagesProcessingCallback* pagesCallback) = 0;
    virtual void UpdateDocument() = 0;
    virtual void DetectSplitRects(const PObj::CPtr<IBatchPage>& page, int flags, PObj::CArray<PObj::CRect>& rects) = 0;
    virtual int DetectResolution(IBatchPage* page) = 0;
    virtual bool OnAllPagesDeleted() = 0;
    virtual void RemoveAllTextStyles() = 0;
    virtual void ReplaceTextStyles(const PObj::CArray<PObj::CUnicodeString>& oldIds,
                                   const PObj::CArray<PObj::CUnicodeString>& newIds) = 0;

    // Runs an operation to its end on this thread.
    static uint32_t ExecuteBatchOperationInproc(IBatchOperation* operation, IProcessingCallback* callback,
                                                IPagesProcessingCallback* pagesCallback)
    {
        operation->Start(callback, pagesCallback, false);
        while (!operation->IsCompleted())
            operation->Update();
        operation->Finish();
        return operation->GetResult();
    }
    uint32_t AnalyzeBlock(IBatchPage* page, const PObj::CUnicodeString& blockId, IProcessingCallback* callback,
                          IPagesProcessingCallback* pagesCallback)
    {
        PObj::CPtr<IBatchOperation> operation = CreateBlockAnalysisOperation(blockId);
        return runOnPage(operation, page, callback, pagesCallback);
    }
    uint32_t AnalyzeTable(IBatchPage* page, const PObj::CUnicodeString& blockId, IProcessingCallback* callback,
                          IPagesProcessingCallback* pagesCallback)
    {
        PObj::CPtr<IBatchOperation> operation = CreateTableAnalysisOperation(blockId);
        return runOnPage(operation, page, callback, pagesCallback);
    }
    uint32_t RecognizeBlocks(IBatchPage* page, const PObj::CArray<PObj::CUnicodeString>& blockIds,
                             IProcessingCallback* callback, IPagesProcessingCallback* pagesCallback)
    {
        PObj::CPtr<IBatchOperation> operation = CreateBlocksRecognitionOperation(blockIds);
        return runOnPage(operation, page, callback, pagesCallback);
    }
    ~IBatchProcessor() override {}

private:
    static uint32_t runOnPage(IBatchOperation* operation, IBatchPage* page, IProcessingCallback* callback,
                              IPagesProcessingCallback* pagesCallback)
    {
        CBatchPagesArray pages;
        pages.Add(PObj::CPtr<IBatchPage>(page));
        operation->SetPages(pages);
        return ExecuteBatchOperationInproc(operation, callback, pagesCallback);
    }
};

class PELM_EXPORT IBatchExporter : public virtual PObj::IObject {
public:
    virtual uint32_t Export(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                            const CBatchPagesArray& pages, const PObj::CUnicodeString& target,
                            IProcessingCallback* callback, const IBatchOptions* options) = 0;
    virtual void GetExportedFiles(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                                  const CBatchPagesArray& pages, const PObj::CUnicodeString& target,
                                  PObj::CArray<PObj::CUnicodeString>& files,
                                  PObj::CArray<PObj::CUnicodeString>& second) = 0;
    virtual uint32_t SaveImages(Engine::TShellImageSaveFormat format, const CBatchPagesArray& pages,
                                const PObj::CUnicodeString& target, int mode, IProcessingCallback* callback) = 0;
    virtual void GetImageFiles(Engine::TShellImageSaveFormat format, const CBatchPagesArray& pages,
                               const PObj::CUnicodeString& target, int mode,
                               PObj::CArray<PObj::CUnicodeString>& paths) = 0;
    ~IBatchExporter() override {}
};

// "Engine::IClipboardExporter".
class PELM_EXPORT IClipboardExporter : public virtual PObj::IObject {
public:
    virtual void Prepare(const PObj::CArray<Export::CBlockPartForExport>& parts, ILayout* layout,
                         ITextStorage* storage) = 0;
    // Zero-terminated bytes of the format (TClipboartExportFormat).
    virtual void GetData(int format, PObj::CArray<unsigned char>& bytes) = 0;
    ~IClipboardExporter() override {}
};

// "Engine::IEarlyPageRender": the first page of the first PDF file among those a window is started
// on, rendered on a thread of its own while the program starts. The import of
// the file takes the page rather than render it again, when the file's bytes are still those
// rendered and its first page is the first one imported; an import that ends without it drops it.
class PELM_EXPORT IEarlyPageRender : public virtual PObj::IObject {
public:
    virtual void Begin(const PObj::CArray<PObj::CUnicodeString>& paths) = 0;
    // The process is stopping (Ctrl-C): every render of a PDF page under way, early or not, stops,
    // and so does every later one; an import waiting for one ends as if cancelled.
    virtual void StopRenders() = 0;
    ~IEarlyPageRender() override {}
};

// "Engine::IUserLines": where the engine's lines for the user go (a PDF file's pages that kept
// their own text): standard error until a program that sends its standard error to a log gives
// the lines a way to the user's terminal. One for the process; a null sink brings back standard
// error. The sink may be called on any thread.
class PELM_EXPORT IUserLines : public virtual PObj::IObject {
public:
    virtual void SetSink(std::function<void(const std::string& line)> sink) = 0;
    ~IUserLines() override {}
};

// "Engine::IBatchSupport": stateless helpers.
class PELM_EXPORT IBatchSupport : public virtual PObj::IObject {
public:
    virtual bool IsBatchFolderPath(const PObj::CUnicodeString& folder) const = 0;
    virtual bool IsOldVersionException(const PObj::CCheckException* exception) const = 0;
    virtual int GetUsersCount(const IBatch* batch) const = 0;
    virtual void PrepareCopyTarget(const PObj::CUnicodeString& folder) const = 0;
    // Kind 1: the default recognition language for the database (null database: the built-in one).
    virtual PObj::CPtr<IBatchRecognitionLanguage> GetDefaultRecognitionLanguage(
        int kind, const ILanguageDatabase* database) const = 0;
    // Kind 2.
    virtual void GetDefaultPictureOptions(int kind, Engine::CExportFormatPictureOptions& options) const = 0;
    // Writes the options into the element as their DoDataExchage writes them; the values are 1, 82, 9.
    virtual void WriteOptionsXml(XML::CXmlElement& element, const IBatchOptions* options, int a, int b, int c) const = 0;
    // The single-language default entries and the names of the combined entry.
    virtual void GetDefaultLanguageLists(const ILanguageDatabase* database,
                                         PObj::CArray<PObj::CUnicodeString>& single,
                                         PObj::CArray<PObj::CUnicodeString>& combined) const = 0;
    virtual bool IsCheckedWithLetterRecognitionVariants(uint16_t languageId) const = 0;
    virtual bool IsEastAsianJustificationLanguage(uint16_t languageId) const = 0;
    virtual bool IsThaiJustificationLanguage(uint16_t languageId) const = 0;
    virtual bool IsRightToLeft(const IBatchOptions* options) const = 0;
    virtual PObj::CUnicodeString GetDeletedPageText() const = 0;
    // Whether the language is written without blanks between its words (Thai, Lao, Khmer,
    // Burmese): its words are told apart by the script's word stops.
    virtual bool IsWrittenWithoutBlanks(uint16_t languageId) const = 0;
    ~IBatchSupport() override {}
};

// One image file format: its name, default extension, extensions (without dot) and number.
struct CImageFormatInfo {
    PObj::CUnicodeString Description;
    PObj::CUnicodeString Name;
    PObj::CUnicodeString DefaultExtension;
    PObj::CArray<PObj::CUnicodeString> Extensions;
    int Id = 0;
};

// "Engine.Image9Support".
class PELM_EXPORT IImage9Support : public virtual PObj::IObject {
public:
    // Readable formats, in a fixed order.
    virtual int GetFormatsCount() const = 0;
    virtual void GetFormatInfo(int index, CImageFormatInfo& info) const = 0;
    // The index of the save format, or -1.
    virtual int FindSaveFormat(Engine::TShellImageSaveFormat format) const = 0;
    virtual void GetSaveFormatInfo(int index, CImageFormatInfo& info) const = 0;
    virtual bool IsMultiPageSaveFormat(Engine::TShellImageSaveFormat format) const = 0;
    bool IsSaveFileFormatSupported(Engine::TShellImageSaveFormat format) const { return FindSaveFormat(format) != -1; }
    ~IImage9Support() override {}
};

// "Engine.ScanSourcesSupport"; its settings travel through Serialize.
class PELM_EXPORT IScanSupport : public virtual PObj::IObject {
public:
    virtual void Reset() = 0;
    ~IScanSupport() override {}
};
