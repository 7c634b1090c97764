// Memory batches: the batch, its page collection with page locks, and pages with their events,
// warnings, image document, layout and text storage.
#include <ctime>
#include <map>
#include <vector>

#include "Model.h"
#include "PObj/TempFile.h"
#include "TextModel.h"

namespace EngineImpl {

class CBatch;
class CBatchPages;

namespace {

class CImage : public Image::IImage, public Image::IImageMetadata {
public:
    CImage(int width, int height, int resolution, Image::TImageInternalFormat format, bool photo)
        : width(width), height(height), resolution(resolution), format(format), photo(photo)
    {
    }
    bool GetIntEntry(const PObj::CUnicodeString& path, int& value) const override
    {
        if (path == PObj::CUnicodeString(L"isPhoto")) {
            value = photo ? 1 : 0;
            return true;
        }
        return false;
    }
    bool GetStringEntry(const PObj::CUnicodeString& path, PObj::CUnicodeString& value) const override
    {
        return false;
    }
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    int GetXResolution() const override { return resolution; }
    int GetYResolution() const override { return resolution; }
    Image::TImageInternalFormat GetInternalFormat() const override { return format; }

private:
    int width, height, resolution;
    Image::TImageInternalFormat format;
    bool photo;
};

class CBatchPageEvent : public IBatchPageEvent {
public:
    PObj::CUnicodeString GetText(int index) const override
    {
        if (index < 0 || index > 2) {
            POBJ_INTERNAL_ERROR();
            return PObj::CUnicodeString();
        }
        return texts[index];
    }
    int64_t GetTime() const override { return time; }
    PObj::CUnicodeString texts[3];
    int64_t time = 0;
};

}  // namespace

// The page image: the current image, which is also every other image of the page at this stage.
class CImageDocument : public Image::IUndoableImageDocument, public IUndoable,
                       public CNotifySourceImpl<Image::IUndoableImageDocumentNotification> {
public:
    CImageDocument(const IUndoable* page, const PObj::CPtr<const Image::IImage>& image) : page(page), image(image) {}
    PObj::CPtr<const Image::IImage> GetImage() const override { return image; }
    PObj::CSize GetPageSize(Image::TImagePageType type) const override
    {
        return PObj::CSize(image->GetWidth(), image->GetHeight());
    }
    PObj::CPtr<const Image::IImage> GetColorImage() const override { return image; }
    PObj::CPtr<const Image::IImage> GetPlainImage() const override { return image; }
    bool IsColorMode() const override { return image->GetInternalFormat() == Image::IIF_Color; }
    PObj::CPtr<const Image::IImage> GetFirstImage() const override { return image; }
    PObj::CPtr<const Image::IImage> GetSecondImage() const override { return image; }
    void ApplyModification(const Image::IImageModification* modification) override { ENGINE_NOT_YET(); }
    void AttachUndoStack(IUndoStack* stack) override
    {
        POBJ_INTERNAL_ERROR();  // the image document answers its page's stack: attach it to the page
    }
    IUndoStack* GetUndoStack() const override { return page ? page->GetUndoStack() : nullptr; }

    const IUndoable* page;

private:
    PObj::CPtr<const Image::IImage> image;
};

class CBatchPage : public IBatchPage, public CUndoableImpl, public IBatchPageEditor {
public:
    CBatchPage(CBatchPages* pages, int number, const CNewPageSpec& spec)
        : pages(pages), number(number), spec(spec), layout(new CLayout(this)), storage(new CTextStorage(this))
    {
        image = new CImageDocument(this, PObj::CPtr<const Image::IImage>(
                                              new CImage(spec.Width, spec.Height, spec.Resolution, spec.ColorType,
                                                         spec.Preprocessing.IsPhoto)));
        storage->onEdit = [this] { stateFlags |= Engine::PSF_TextChanged | Engine::PSF_StatisticsStale; };
    }
    ~CBatchPage() override
    {
        layout->page = nullptr;
        image->page = nullptr;
        storage->Detach();
    }

    IBatch* GetBatch() const override;
    int GetNumber() const override { return number; }
    bool IsDeleted() const override { return deleted; }
    bool IsLocked() const override { return locks > 0; }
    bool IsOpened() const override { return locks > 0; }
    PObj::CPtr<Image::IUndoableImageDocument> GetImage() const override
    {
        checkLocked();
        return PObj::CPtr<Image::IUndoableImageDocument>(image.Ptr());
    }
    PObj::CPtr<ILayout> GetLayout() const override
    {
        checkLocked();
        return PObj::CPtr<ILayout>(layout.Ptr());
    }
    PObj::CPtr<ITextStorage> GetTextStorage() const override
    {
        checkLocked();
        return PObj::CPtr<ITextStorage>(storage.Ptr());
    }
    PObj::CPtr<IPageStructure> GetPageStructure() const override
    {
        ENGINE_NOT_YET();
        return PObj::CPtr<IPageStructure>();
    }
    bool HasLayout() const override { return HasBlocks(); }
    bool HasBlocks() const override { return layout->Root()->Count() > 0; }
    bool NeedsResynthesis() const override { return false; }
    PObj::CPtr<IBatchPageEvent> GetRecognizedEvent() const override { return events[E_Recognized]; }
    PObj::CPtr<IBatchPageEvent> GetStructureEvent() const override { return events[E_Structure]; }
    PObj::CPtr<IBatchPageEvent> GetEditedEvent() const override { return events[E_Edited]; }
    PObj::CPtr<IBatchPageEvent> GetProofedEvent() const override { return events[E_Proofed]; }
    PObj::CPtr<IBatchPageEvent> GetExportedEvent() const override { return events[E_Exported]; }
    PObj::CPtr<IBatchPageEvent> GetUsedByEvent() const override { return events[E_UsedBy]; }
    PObj::CUnicodeString GetErrorText() const override { return errorText; }
    int GetWarningsCount() const override { return static_cast<int>(warnings.size()); }
    CBatchPageWarning GetWarning(int index) const override
    {
        if (index < 0 || index >= GetWarningsCount()) {
            POBJ_INTERNAL_ERROR();
            return CBatchPageWarning();
        }
        return warnings[static_cast<size_t>(index)];
    }
    void RemoveWarning(int index) override
    {
        if (index < 0 || index >= GetWarningsCount()) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        warnings.erase(warnings.begin() + index);
        stateFlags |= Engine::PSF_WarningsChanged;
    }
    PObj::CUnicodeString GetComment() const override { return comment; }
    void SetComment(const PObj::CUnicodeString& value) override { comment = value; }
    void GetSymbolCounts(int& total, int& uncertain) const override
    {
        total = symbols;
        uncertain = uncertainSymbols;
    }
    CBatchPageImageSource GetImageSource() const override { return spec.Source; }
    CBatchPagePreprocessingInfo GetPreprocessingInfo() const override { return spec.Preprocessing; }
    uint32_t GetStateFlags(uint32_t mask) const override { return stateFlags & mask; }
    void UpdateStatistics() override { stateFlags &= ~static_cast<uint32_t>(Engine::PSF_StatisticsStale); }
    void UpdateOutOfDateBlocks() override {}
    NSBITMAP* GetPreviewBitmap() const override
    {
        ENGINE_NOT_YET();
        return nullptr;
    }
    int PaintRegion(const Image::IRegion* region, uint32_t color) override
    {
        ENGINE_NOT_YET();
        return 0;
    }
    bool CanSaveBlocksTemplate() const override { return HasBlocks(); }

    void SetEvent(int event, const PObj::CUnicodeString& text1, const PObj::CUnicodeString& text2,
                  const PObj::CUnicodeString& text3, int64_t time) override
    {
        if (event < 0 || event > E_UsedBy) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (text1.IsEmpty() && text2.IsEmpty() && text3.IsEmpty()) {
            events[event].Release();
            return;
        }
        PObj::CPtr<CBatchPageEvent> made(new CBatchPageEvent);
        made->texts[0] = text1;
        made->texts[1] = text2;
        made->texts[2] = text3;
        made->time = time;
        events[event] = PObj::CPtr<IBatchPageEvent>(made.Ptr());
    }
    void AddWarning(const CBatchPageWarning& warning) override
    {
        warnings.push_back(warning);
        stateFlags |= Engine::PSF_WarningsChanged;
    }
    void SetErrorText(const PObj::CUnicodeString& text) override { errorText = text; }
    void SetSymbolCounts(int total, int uncertain) override
    {
        symbols = total;
        uncertainSymbols = uncertain;
    }

    void checkLocked() const
    {
        if (locks <= 0)
            PObj::GenerateCheck(ERR_EN_PAGE_NOT_LOCKED, PObj::CUnicodeString::Formatted(L"%d", number));
    }

    CBatchPages* pages;
    int number;
    bool deleted = false;
    int locks = 0;  // locks through the batch object

private:
    CNewPageSpec spec;
    PObj::CPtr<CLayout> layout;
    PObj::CPtr<CTextStorage> storage;
    PObj::CPtr<CImageDocument> image;
    PObj::CPtr<IBatchPageEvent> events[E_UsedBy + 1];
    std::vector<CBatchPageWarning> warnings;
    PObj::CUnicodeString errorText, comment;
    int symbols = 0, uncertainSymbols = 0;
    uint32_t stateFlags = 0;
};

class CBatchPages : public IBatchPages, public IBatchPagesEditor, public CNotifySourceImpl<IBatchPagesNotification> {
public:
    explicit CBatchPages(CBatch* batch) : batch(batch) {}
    int GetCount() const override { return static_cast<int>(pages.size()); }
    PObj::CPtr<IBatchPage> GetItem(int index) const override
    {
        if (index < 0 || index >= GetCount()) {
            POBJ_INTERNAL_ERROR();
            return PObj::CPtr<IBatchPage>();
        }
        return PObj::CPtr<IBatchPage>(pages[static_cast<size_t>(index)].Ptr());
    }
    PObj::CPtr<IBatchPage> GetPageByNumber(int number) const override
    {
        for (auto& page : pages)
            if (page->number == number)
                return PObj::CPtr<IBatchPage>(page.Ptr());
        return PObj::CPtr<IBatchPage>();
    }

    // Every page is checked before anything changes: one bad page leaves every lock as it was.
    void ChangeLocks(const CBatchPagesArray& lock, const CBatchPagesArray& unlock) override
    {
        std::map<CBatchPage*, int> change;
        std::vector<CBatchPage*> lockOrder, unlockOrder;
        for (int i = 0; i < lock.Size(); i++) {
            CBatchPage* page = own(lock[i]);
            if (page->deleted)
                PObj::GenerateCheck(ERR_EN_PAGE_DELETED, PObj::CUnicodeString::Formatted(L"%d", page->number));
            change[page]++;
            lockOrder.push_back(page);
        }
        for (int i = 0; i < unlock.Size(); i++) {
            CBatchPage* page = own(unlock[i]);
            if (page->locks + change[page] <= 0)
                PObj::GenerateCheck(ERR_EN_PAGE_NOT_OPENED, PObj::CUnicodeString::Formatted(L"%d", page->number));
            change[page]--;
            unlockOrder.push_back(page);
        }
        for (CBatchPage* page : lockOrder)
            if (page->locks++ == 0)
                page->SetEvent(IBatchPageEditor::E_UsedBy, userName(), applicationName(), PObj::CUnicodeString(),
                               static_cast<int64_t>(std::time(nullptr)));
        for (CBatchPage* page : unlockOrder)
            if (--page->locks == 0)
                page->SetEvent(IBatchPageEditor::E_UsedBy, PObj::CUnicodeString(), PObj::CUnicodeString(),
                               PObj::CUnicodeString(), 0);
    }
    void MovePages(const CBatchPagesArray& moved, IBatchPage* after) override { ENGINE_NOT_YET(); }
    void Renumber(const PObj::CArray<CBatchPageRenumberReq>& requests) override { ENGINE_NOT_YET(); }
    void PrepareRenumberUndo(int firstNumber, int count) override {}
    void DeletePages(const CBatchPagesArray& deleted) override
    {
        std::vector<CBatchPage*> checked;
        for (int i = 0; i < deleted.Size(); i++) {
            CBatchPage* page = own(deleted[i]);
            if (!page->deleted)
                checked.push_back(page);
        }
        CBatchPagesArray told;
        for (CBatchPage* page : checked) {
            page->deleted = true;
            page->locks = 0;
            for (size_t i = 0; i < pages.size(); i++)
                if (pages[i].Ptr() == page) {
                    told.Add(PObj::CPtr<IBatchPage>(page));
                    pages.erase(pages.begin() + static_cast<long>(i));
                    break;
                }
        }
        if (told.Size())
            ForEachSink([&](IBatchPagesNotification* sink) { sink->NotifyBatchPagesDeleted(told); });
    }
    void Commit() override {}
    void MarkVerified(const CBatchPagesArray& verified, bool value) override { ENGINE_NOT_YET(); }

    PObj::CPtr<IBatchPage> AddPage(const CNewPageSpec& spec) override
    {
        PObj::CPtr<CBatchPage> page(new CBatchPage(this, nextNumber++, spec));
        pages.push_back(page);
        CBatchPagesArray added;
        added.Add(PObj::CPtr<IBatchPage>(page.Ptr()));
        ForEachSink([&](IBatchPagesNotification* sink) { sink->NotifyBatchPagesAdded(added); });
        return PObj::CPtr<IBatchPage>(page.Ptr());
    }

    void CloseAll()
    {
        for (auto& page : pages) {
            page->locks = 0;
            page->pages = nullptr;
        }
        pages.clear();
    }

    CBatch* batch;

private:
    // The page as one of this collection; another batch's page is a check error, null an
    // internal error.
    CBatchPage* own(const PObj::CPtr<IBatchPage>& given) const
    {
        auto* page = dynamic_cast<CBatchPage*>(given.Ptr());
        if (!given)
            POBJ_INTERNAL_ERROR();
        if (!page || page->pages != this)
            PObj::GenerateCheck(ERR_EN_PAGE_OF_OTHER_BATCH,
                                PObj::CUnicodeString::Formatted(L"%d", given ? given->GetNumber() : 0));
        return page;
    }
    static PObj::CUnicodeString userName()
    {
        return PObj::CreateObject<IUserSession>(L"Engine.UserSession")->GetUserName();
    }
    static PObj::CUnicodeString applicationName()
    {
        return PObj::CreateObject<IUserSession>(L"Engine.UserSession")->GetApplicationName();
    }

    std::vector<PObj::CPtr<CBatchPage>> pages;
    int nextNumber = 1;
};

class CBatch : public IBatch {
public:
    ~CBatch() override
    {
        try {
            Close();
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
    }
    void Create(const PObj::CUnicodeString& folder) override
    {
        if (!isMemory()) {
            ENGINE_NOT_YET();  // batches in folders
            return;
        }
        if (IsOpened())
            PObj::GenerateCheck(ERR_EN_BATCH_ALREADY_OPEN, path);
        if (folder.IsEmpty()) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        path = folder;
        pages = new CBatchPages(this);
        options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    }
    void Open(const PObj::CUnicodeString& folder) override { ENGINE_NOT_YET(); }
    void Close() override
    {
        if (pages)
            pages->CloseAll();
        pages.Release();
        path = PObj::CUnicodeString();
        if (!tempPath.IsEmpty()) {
            PObj::CUnicodeString folder = tempPath;
            tempPath = PObj::CUnicodeString();
            PObj::TempFile::DeleteDir(folder);
        }
    }
    void Delete() override { Close(); }
    PObj::CUnicodeString GetPath() const override { return path; }
    PObj::CUnicodeString GetTempPath() const override
    {
        if (!IsOpened())
            PObj::GenerateCheck(ERR_EN_BATCH_NOT_OPEN);
        if (tempPath.IsEmpty())
            tempPath = PObj::TempFile::NewDirInDir(PObj::TempFile::GetTemporaryDir(), L"batch");
        return tempPath;
    }
    IBatchPages* GetPages() const override
    {
        if (!pages)
            PObj::GenerateCheck(ERR_EN_BATCH_NOT_OPEN);
        return pages;
    }
    IBatchOptions* GetOptions() const override
    {
        if (!options)
            options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
        return options;
    }
    IBatchProcessor* GetProcessor() const override { return notYet<IBatchProcessor>(); }
    IBatchExporter* GetExporter() const override { return notYet<IBatchExporter>(); }
    IBatchCharRecognizer* GetCharRecognizer() const override { return notYet<IBatchCharRecognizer>(); }
    IBatchDocumentData* GetDocumentData() const override { return notYet<IBatchDocumentData>(); }
    CBatchProcessingParams GetProcessingParams() const override { return params; }
    void SetProcessingParams(const CBatchProcessingParams& value) override { params = value; }
    void SetFlags(uint32_t flags) override { params.Flags = flags; }
    uint32_t SaveCopy(const PObj::CUnicodeString& folder, IProcessingCallback* callback,
                      IPagesProcessingCallback* pagesCallback) override
    {
        ENGINE_NOT_YET();
        return Engine::PPR_NotAllPagesProcessed;
    }
    uint32_t CreateBatchFromPages(const PObj::CUnicodeString& folder, const CBatchPagesArray& from,
                                  IProcessingCallback* callback, IPagesProcessingCallback* pagesCallback) override
    {
        ENGINE_NOT_YET();
        return Engine::PPR_NotAllPagesProcessed;
    }
    bool IsPageLockedByThisSession(const IBatchPage* page) const override
    {
        auto* own = dynamic_cast<const CBatchPage*>(page);
        return own && own->pages == pages.Ptr() && own->locks > 0;
    }

private:
    template <typename T>
    static T* notYet()
    {
        ENGINE_NOT_YET();
        return nullptr;
    }
    bool isMemory() const
    {
        return (params.Flags & Engine::BPF_MemoryBatch) == Engine::BPF_MemoryBatch && params.Mode == Engine::BPM_Memory;
    }

    PObj::CUnicodeString path;
    mutable PObj::CUnicodeString tempPath;
    PObj::CPtr<CBatchPages> pages;
    mutable PObj::CPtr<IBatchOptions> options;
    CBatchProcessingParams params;
};

IBatch* CBatchPage::GetBatch() const
{
    return pages ? pages->batch : nullptr;
}

namespace {
PObj::CClassRegistrar<CBatch> batchRegistrar(L"Engine::IBatch");
}  // namespace

}  // namespace EngineImpl
