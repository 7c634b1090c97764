// Memory batches: the batch, its page collection with page locks, and pages with their events,
// warnings, image document, layout and text storage.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <cwchar>
#include <sys/stat.h>
#include <unistd.h>

#include <leptonica/allheaders.h>

#include "AddImages.h"
#include "ExportBatch.h"
#include "FileLocks.h"
#include "ImageFiles.h"
#include "ImageLib.h"
#include "ImageOperations.h"
#include "Model.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Processor.h"
#include "ProcessorModel.h"
#include "ModelXml.h"
#include "TextModel.h"
#include "Toolset/Tools/ComGuid.h"
#include "Toolset/Xml/XmlTools.h"

namespace EngineImpl {

class CBatch;
class CBatchPages;

namespace {

// A fingerprint of a file's bytes: whether a page's file is still the one this process wrote.
size_t Fingerprint(const CBytes& bytes)
{
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) ^
           bytes.size();
}

class CImage : public Image::IImage, public Image::IImageMetadata {
public:
    CImage(int width, int height, int resolution, Image::TImageInternalFormat format, bool photo, int sourceFormat = 0)
        : width(width), height(height), resolution(resolution), format(format), photo(photo), sourceFormat(sourceFormat)
    {
    }
    bool GetInt64Entry(const PObj::CUnicodeString& path, int64_t& value) const override
    {
        if (path == PObj::CUnicodeString(L"isPhoto")) {
            value = photo ? 1 : 0;
            return true;
        }
        if (path == PObj::CUnicodeString(L"img/sourceFileFormat")) {
            value = sourceFormat;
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
    int sourceFormat;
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

namespace {

const int BatchFolderVersion = 2;
const wchar_t BatchFileName[] = L"engine.xml";
const wchar_t BatchRootName[] = L"pelmEngineBatch";

PObj::CUnicodeString Number(int64_t value)
{
    return PObj::CUnicodeString::Formatted(L"%lld", static_cast<long long>(value));
}

// A whole decimal number of the attribute; false when it is missing or not a number.
bool ReadNumber(const XML::CXmlElement& element, const wchar_t* name, int64_t& value)
{
    XML::CXmlAttribute attribute = element.GetAttribute(name);
    if (attribute.IsNull())
        return false;
    PObj::CUnicodeString text = attribute.GetText();
    if (text.IsEmpty())
        return false;
    wchar_t* end = nullptr;
    errno = 0;
    long long read = std::wcstoll(text.Ptr(), &end, 10);
    if (errno != 0 || !end || *end != 0)
        return false;
    value = read;
    return true;
}

template <typename T>
bool ReadValue(const XML::CXmlElement& element, const wchar_t* name, T& value, int64_t low, int64_t high)
{
    int64_t read = 0;
    if (!ReadNumber(element, name, read) || read < low || read > high)
        return false;
    value = static_cast<T>(read);
    return true;
}

XML::CXmlElement ChildOf(const XML::CXmlElement& element, const wchar_t* name)
{
    PObj::CArray<XML::CXmlElement> children;
    element.GetChildrenByName(name, children);
    return children.Size() ? children[0] : XML::CXmlElement();
}

// The page's GUID from its text in the batch file: only the canonical braced form is a page id,
// so nothing else ever reaches a path.
bool PageIdOf(const PObj::CUnicodeString& text, COM::CGuid& id)
{
    return id.FromString(text) && id.ToString() == text && !id.IsNull();
}

// The batch's own folders (pages, locks, users) where missing, of the batch folder's mode: private
// in a private batch (the program's own documents), as the umask made it in one the user placed.
void MakeInnerFolders(const PObj::CUnicodeString& folder)
{
    struct stat info;
    const unsigned mode = ::stat(Utf8(folder).c_str(), &info) == 0 ? (info.st_mode & 0777) | 0700 : 0777;
    for (const wchar_t* sub : {L"pages", L"locks", L"users"}) {
        PObj::CUnicodeString made = PObj::FileSystem::Merge(folder, sub);
        if (!PObj::FileSystem::AccessDir(made))
            PObj::FileSystem::MakeDir(made, mode);
    }
}

}  // namespace

class CBatchPage : public IBatchPage, public CUndoableImpl, public IBatchPageEditor, public IProcessorPage,
                   public IBatchPageXml, public IBatchPageImageFile {
public:
    CBatchPage(CBatchPages* pages, int number, const CNewPageSpec& spec)
        : pages(pages), number(number), spec(spec), layout(new CLayout(this)), storage(new CTextStorage(this))
    {
        image = new CImageDocument(this, PObj::CPtr<const Image::IImage>(
                                              new CImage(spec.Width, spec.Height, spec.Resolution, spec.ColorType,
                                                         spec.Preprocessing.IsPhoto, spec.Source.FileFormat)));
        storage->onEdit = [this] { noteEdit(); };
        image->onStore = [this](const PObj::CPtr<const Image::IImage>& next) { storeImage(next, nullptr); };
        structure = NewPageStructure(this);
        layout->AttachStorage(storage.Ptr());
    }
    ~CBatchPage() override
    {
        layout->page = nullptr;
        layout->storage = nullptr;
        DetachPageStructure(structure);
        image->page = nullptr;
        image->onStore = nullptr;
        storage->Detach();
    }

    IBatch* GetBatch() const override;
    int GetNumber() const override { return number; }
    bool IsDeleted() const override { return deleted; }
    bool IsLocked() const override;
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
        checkLocked();
        return structure;
    }
    bool HasLayout() const override { return HasBlocks(); }
    bool HasBlocks() const override { return layout->Root()->Count() > 0; }
    bool NeedsResynthesis() const override { return false; }
    PObj::CPtr<IBatchPageEvent> GetRecognizedEvent() const override { return events[E_Recognized]; }
    PObj::CPtr<IBatchPageEvent> GetStructureEvent() const override { return events[E_Structure]; }
    PObj::CPtr<IBatchPageEvent> GetEditedEvent() const override { return events[E_Edited]; }
    PObj::CPtr<IBatchPageEvent> GetProofedEvent() const override { return events[E_Proofed]; }
    PObj::CPtr<IBatchPageEvent> GetExportedEvent() const override { return events[E_Exported]; }
    PObj::CPtr<IBatchPageEvent> GetUsedByEvent() const override;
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
    // The page image scaled down to fit PreviewSide pixels (never enlarged), as a new platform
    // bitmap owned by the caller. A page that is not open here is read from its image file.
    NSBITMAP* GetPreviewBitmap() const override;
    // The region painted on the page image in the colour (0x00BBGGRR) as one modification of the
    // image document, recorded on the page's undo stack and announced to the document's sinks.
    // Answers 1 when something was painted, 0 for an empty region.
    int PaintRegion(const Image::IRegion* region, uint32_t color) override
    {
        checkLocked();
        if (region == nullptr) {
            POBJ_INTERNAL_ERROR();
            return 0;
        }
        if (region->IsEmpty())
            return 0;
        PObj::CPtr<Image::IImageModification> modification = PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
        modification->RegionsToPaint()->Add(region, Image::CColorValue(static_cast<uint8_t>(color & 0xFF), static_cast<uint8_t>((color >> 8) & 0xFF),
                                                                       static_cast<uint8_t>((color >> 16) & 0xFF)));
        image->ApplyModification(modification);
        return 1;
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

    // What the processor needs (ProcessorModel.h).
    CPixelsPtr CurrentPixels() const override
    {
        checkLocked();
        return PixelsOf(image->GetImage());
    }
    void ReplacePixels(const CPixelsPtr& pixels, const CBytes* png) override;
    // Every change of the page's image ends here: a folder page's image file (the given PNG bytes, or
    // the image encoded) and the page's size, resolution and colour record.
    void storeImage(const PObj::CPtr<const Image::IImage>& next, const CBytes* png);
    void SetPreprocessingInfo(const CBatchPagePreprocessingInfo& info) override { spec.Preprocessing = info; }
    void ChangeStateFlags(uint32_t clear, uint32_t set) override { stateFlags = (stateFlags & ~clear) | set; }
    std::string ContentStamp() const override
    {
        XML::CXmlDocument document;
        XML::CXmlElement root = document.SetRootElement(L"stamp");
        writeBlocks(root, layout->Root());
        return Utf8(document.SaveToString()) + "|" +
               std::to_string(reinterpret_cast<uintptr_t>(image->GetImage().Ptr()));
    }

    PObj::CUnicodeString GetPageXml() const override { return ToXml(); }
    PObj::CUnicodeString GetImageFilePath() const override;
    CTextStorage* Storage() const { return storage.Ptr(); }
    // An edit of the page's texts: the first sets the edited event.
    void noteEdit();
    void checkLocked() const
    {
        if (locks <= 0)
            PObj::GenerateCheck(ERR_EN_PAGE_NOT_LOCKED, PObj::CUnicodeString::Formatted(L"%d", number));
    }

    // The page's XML text (events, warnings, texts, source, counters and image form).
    PObj::CUnicodeString ToXml() const;
    // Reads the page's XML into a new page; false when it is damaged.
    bool FromXml(const XML::CXmlElement& root);
    // Reads the text another process wrote into this page, which nobody here holds: its blocks,
    // texts and structure are made anew. False (the page as it was) when the text is damaged.
    bool Reread(const PObj::CUnicodeString& text);
    void writeBlocks(XML::CXmlElement parent, CBlock* container) const;
    bool readBlocks(const XML::CXmlElement& parent, CContainerBlock* container);
    const CNewPageSpec& Spec() const { return spec; }
    CImageDocument* Document() const { return image.Ptr(); }

    CBatchPages* pages;
    int number;
    bool deleted = false;
    int locks = 0;  // locks through the batch object

    // Folder pages.
    COM::CGuid id;
    bool damaged = false;          // its files could not be read: it cannot be locked
    PObj::CUnicodeString savedXml;  // what its XML file holds
    // The XML file's text as this process last read or wrote it: when the file holds another text,
    // another process wrote the page since.
    PObj::CUnicodeString fileText;
    // savedXml is the file's text as it was read, not yet in the form this page writes: see Saved.
    bool savedAsRead = false;
    CHeldFile lockFile;
    CPixelsPtr pendingPixels;       // pixels of a new page until its image file is written
    // The pixels a new page's image file was encoded from, with the file's fingerprint, until the
    // page is first opened (which takes them while the file is still the one written) or another
    // page is added.
    CPixelsPtr encodedPixels;
    size_t encodedFile = 0;

private:
    CNewPageSpec spec;
    PObj::CPtr<CLayout> layout;
    PObj::CPtr<CTextStorage> storage;
    PObj::CPtr<IPageStructure> structure;
    PObj::CPtr<CImageDocument> image;
    PObj::CPtr<IBatchPageEvent> events[E_UsedBy + 1];
    std::vector<CBatchPageWarning> warnings;
    PObj::CUnicodeString errorText, comment;
    int symbols = 0, uncertainSymbols = 0;
    uint32_t stateFlags = 0;
};

class CBatchPages : public IBatchPages, public IBatchPagesEditor, public IProcessorPages,
                    public CNotifySourceImpl<IBatchPagesNotification> {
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
        if (number < 1 || number > GetCount())
            return PObj::CPtr<IBatchPage>();
        return PObj::CPtr<IBatchPage>(pages[static_cast<size_t>(number - 1)].Ptr());
    }

    // Every page is checked before anything changes: one bad page leaves every lock as it was.
    void ChangeLocks(const CBatchPagesArray& lock, const CBatchPagesArray& unlock) override;
    void MovePages(const CBatchPagesArray& moved, IBatchPage* after) override;
    void Renumber(const PObj::CArray<CBatchPageRenumberReq>& requests) override;
    void PrepareRenumberUndo(int firstNumber, int count) override {}
    void DeletePages(const CBatchPagesArray& deleted) override;
    void Commit() override;
    void MarkVerified(const CBatchPagesArray& verified, bool value) override;

    PObj::CPtr<IBatchPage> AddPage(const CNewPageSpec& spec) override { return addPage(spec, CPixelsPtr()); }
    // A new page with the pixels (white ones of the requested page size when null) at the index
    // (-1: last); the sinks hear of it when notify is set, else the caller tells them. A folder
    // batch's page may be given the bytes of its PNG file in place of pixels (ReadPlainPng): they
    // are its image file as they stand, and the new page's size, resolution and colour type are theirs.
    PObj::CPtr<IBatchPage> addPage(const CNewPageSpec& spec, CPixelsPtr pixels, int index = -1, bool notify = true,
                                   const CBytes* png = nullptr, const CBytes* ownContent = nullptr,
                                   const CBytes* jpeg = nullptr);
    // The index of a page of this collection; another batch's page is a check error.
    int indexOf(IBatchPage* page) const
    {
        CBatchPage* own = this->own(PObj::CPtr<IBatchPage>(page));
        for (size_t i = 0; i < pages.size(); i++)
            if (pages[i].Ptr() == own)
                return static_cast<int>(i);
        PObj::GenerateCheck(ERR_EN_PAGE_DELETED, PObj::CUnicodeString::Formatted(L"%d", page->GetNumber()));
        return -1;
    }
    void notifyAdded(const CBatchPagesArray& added)
    {
        if (added.Size())
            ForEachSink([&](IBatchPagesNotification* sink) { sink->NotifyBatchPagesAdded(added); });
    }
    // The new page keeps the pixels its file's bytes were encoded from for its first opening, while
    // the pixels new pages keep so fit in a sixteenth of the memory the process may use, 256 MB at
    // most (a window may leave pages unopened for long); a page beyond that decodes its file when
    // it is opened.
    void keepEncoded(const PObj::CPtr<IBatchPage>& page, const CPixelsPtr& pixels, const CBytes& file)
    {
        auto bytesOf = [](const CPixelsPtr& held) {
            Pix* pix = held ? held->Get() : nullptr;
            return pix ? static_cast<int64_t>(pixGetWpl(pix)) * 4 * pixGetHeight(pix) : 0;
        };
        int64_t held = bytesOf(pixels);
        for (const auto& other : pages)
            held += bytesOf(other->encodedPixels);
        if (held > std::min<int64_t>(PageMemoryLimit() / 4, int64_t{256} << 20))
            return;
        CBatchPage* kept = own(page);
        kept->encodedPixels = pixels;
        kept->encodedFile = Fingerprint(file);
    }
    PObj::CPtr<IBatchPage> AddPageWithPixels(const CNewPageSpec& spec, const CPixelsPtr& pixels) override
    {
        return addPage(spec, pixels);
    }
    void NotifyPagesChanged(const CBatchPagesArray& changed, uint32_t stateFlags) override;
    // Adds a page read from the folder, in engine order.
    void AppendRead(const PObj::CPtr<CBatchPage>& page)
    {
        pages.push_back(page);
        page->number = GetCount();
    }

    // Lets every page go, saved first unless asked not to (its folder goes).
    void CloseAll(bool save = true);
    // Takes new pages out again, unannounced, when engine.xml could not be written to name them
    // (their files stay, as no page of the batch).
    void takeOut(const CBatchPagesArray& list)
    {
        for (int i = 0; i < list.Size(); i++)
            for (size_t k = 0; k < pages.size(); k++)
                if (pages[k].Ptr() == list[i].Ptr()) {
                    pages[k]->pages = nullptr;
                    pages.erase(pages.begin() + static_cast<long>(k));
                    break;
                }
        renumber();
    }
    // Writes the page's XML when it differs from its file.
    void SavePage(CBatchPage* page);
    // Takes out pages another process deleted: they are deleted here too (what is left of their
    // files goes) and the sinks hear of it.
    void TakeDeletionOfOthers(const std::vector<CBatchPage*>& list);
    // The same for a page no other process holds.
    void SaveIfFree(CBatchPage* page);
    // With the page's lock held: when its file holds what another process wrote since this one
    // last read or wrote it, that text is read into the page and the answer is true.
    bool TakeWriteOfOthers(CBatchPage* page);
    // Whether the page's XML text is what its file holds. A file is read without writing its
    // page again; only when its text differs is it read into a page of its own and written out,
    // so that a file of another form but the same content is no change.
    bool Saved(CBatchPage* page, const PObj::CUnicodeString& text);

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
    // Numbers 1...n in engine order; the sinks hear of the pages whose number changed.
    void renumber();
    // Marks the pages deleted and takes them out (their locks let go); told gets those that were in.
    void takeOutDeleted(const std::vector<CBatchPage*>& list, CBatchPagesArray& told);
    // Takes the page's lock file and decodes its image; false when another process holds it.
    bool open(CBatchPage* page);
    void close(CBatchPage* page);

    std::vector<PObj::CPtr<CBatchPage>> pages;
};

PObj::CUnicodeString UserName()
{
    return PObj::CreateObject<IUserSession>(L"Engine.UserSession")->GetUserName();
}
PObj::CUnicodeString ApplicationName()
{
    return PObj::CreateObject<IUserSession>(L"Engine.UserSession")->GetApplicationName();
}

// The processor: pages from bitmaps here; operations, scans, blocks files, deletions and
// synthesis in the processor core (Processor.h).
class CBatchProcessor : public IBatchProcessor {
public:
    explicit CBatchProcessor(CBatchPages* pages);
    bool IsProcessing() const override { return core->IsProcessing(); }
    bool IsPageInProcess(const IBatchPage* page) const override { return core->IsPageInProcess(page); }
    PObj::CPtr<IBatchOperation> CreateRecognitionOperation(uint32_t mode) override
    {
        return core->CreateRecognitionOperation(mode);
    }
    PObj::CPtr<IBatchOperation> CreateLayoutAnalysisOperation() override { return core->CreateLayoutAnalysisOperation(); }
    PObj::CPtr<IBatchOperation> CreateImageOperation(Engine::TImageOperation operation,
                                                    IImageOperationParamsFiller* filler) override
    {
        return core->CreateImageOperation(operation, filler);
    }
    PObj::CPtr<IBatchOperation> CreateBlockAnalysisOperation(const PObj::CUnicodeString& blockId) override
    {
        return core->CreateBlockAnalysisOperation(blockId);
    }
    PObj::CPtr<IBatchOperation> CreateTableAnalysisOperation(const PObj::CUnicodeString& blockId) override
    {
        return core->CreateTableAnalysisOperation(blockId);
    }
    PObj::CPtr<IBatchOperation> CreateBlocksRecognitionOperation(const PObj::CArray<PObj::CUnicodeString>& blockIds) override
    {
        return core->CreateBlocksRecognitionOperation(blockIds);
    }
    void AddImages(const PObj::CArray<PObj::CUnicodeString>& paths, bool forceAsPhoto, IProcessingCallback* callback,
                   IBatchAddImagesCallback* addCallback, IBatchPage* before, CBatchPagesArray& newPages) override;
    PObj::CPtr<IBatchScan> CreateScan(IScanSession* session, IBatchAddImagesCallback* addCallback,
                                      IScanningCallback* scanCallback, IBatchPage* before) override
    {
        return core->CreateScan(session, addCallback, scanCallback, before);
    }
    // A page of the bitmap at the end of the batch; a bitmap whose header does not fit its bytes
    // adds nothing and raises ERR_EN_BAD_PAGE_IMAGE.
    PObj::CPtr<IBatchPage> AddPageFromDib(const void* dib, int size, int flags, int reserved) override
    {
        CPixelsPtr pixels = DecodeDib(dib, size);
        if (!pixels)
            PObj::GenerateCheck(ERR_EN_BAD_PAGE_IMAGE);
        CNewPageSpec spec;
        spec.Source.Kind = 3;  // pasted
        return pages->addPage(spec, pixels);
    }
    // A page of the platform bitmap at the end of the batch; a null bitmap or one of no or too
    // large a size adds nothing and raises ERR_EN_BAD_PAGE_IMAGE.
    PObj::CPtr<IBatchPage> AddPageFromBitmap(NSBITMAP* bitmap, int flags, int reserved1, int reserved2) override
    {
        CPixelsPtr pixels = DecodeBitmap(bitmap);
        if (!pixels)
            PObj::GenerateCheck(ERR_EN_BAD_PAGE_IMAGE);
        CNewPageSpec spec;
        spec.Source.Kind = 3;  // pasted
        return pages->addPage(spec, pixels);
    }
    void SynthesizeDocument(const CBatchPagesArray& list, IProcessingCallback* callback) override
    {
        core->SynthesizeDocument(list, callback);
    }
    uint32_t LoadBlocks(const CBatchPagesArray& list, const PObj::CUnicodeString& file, IProcessingCallback* callback,
                        IPagesProcessingCallback* pagesCallback) override
    {
        return core->LoadBlocks(list, file, callback, pagesCallback);
    }
    void SaveBlocks(IBatchPage* page, const PObj::CUnicodeString& file) override { core->SaveBlocks(page, file); }
    uint32_t DeleteText(const CBatchPagesArray& list, IProcessingCallback* callback,
                        IPagesProcessingCallback* pagesCallback) override
    {
        return core->DeleteText(list, callback, pagesCallback);
    }
    uint32_t DeleteLayout(const CBatchPagesArray& list, IProcessingCallback* callback,
                          IPagesProcessingCallback* pagesCallback) override
    {
        return core->DeleteLayout(list, callback, pagesCallback);
    }
    void UpdateDocument() override { core->UpdateDocument(); }
    void DetectSplitRects(const PObj::CPtr<IBatchPage>& page, int flags, PObj::CArray<PObj::CRect>& rects) override
    {
        core->DetectSplitRects(page, flags, rects);
    }
    int DetectResolution(IBatchPage* page) override { return core->DetectResolution(page); }
    // After the last page went: nothing of the pages is left to drop; true when the batch is empty.
    bool OnAllPagesDeleted() override { return pages->GetCount() == 0; }
    void RemoveAllTextStyles() override;
    void ReplaceTextStyles(const PObj::CArray<PObj::CUnicodeString>& oldIds,
                           const PObj::CArray<PObj::CUnicodeString>& newIds) override;

private:
    CBatchPages* pages;
    PObj::CPtr<CProcessorCore> core;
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
    void Create(const PObj::CUnicodeString& folder) override;
    void Open(const PObj::CUnicodeString& folder) override;
    void Close() override;
    void Delete() override;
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
    IBatchProcessor* GetProcessor() const override
    {
        if (!pages)
            PObj::GenerateCheck(ERR_EN_BATCH_NOT_OPEN);
        if (!processor)
            processor = new CBatchProcessor(pages);
        return processor;
    }
    IBatchExporter* GetExporter() const override
    {
        if (!pages)
            PObj::GenerateCheck(ERR_EN_BATCH_NOT_OPEN);
        if (!exporter)
            exporter = NewBatchExporter(const_cast<CBatch*>(this));
        return exporter;
    }
    IBatchCharRecognizer* GetCharRecognizer() const override { return CharRecognizer(); }
    IBatchDocumentData* GetDocumentData() const override { return Styles(); }
    // The batch's styles; they reach the texts of its pages.
    CStyleStorage* Styles() const
    {
        if (!styles)
            styles = new CStyleStorage([this](const std::function<void(int, CTextStorage*)>& call) {
                for (int i = 0; pages && i < pages->GetCount(); i++) {
                    auto* page = dynamic_cast<CBatchPage*>(pages->GetItem(i).Ptr());
                    call(page->GetNumber(), page->Storage());
                }
            });
        return styles;
    }
    CBatchProcessingParams GetProcessingParams() const override { return params; }
    void SetProcessingParams(const CBatchProcessingParams& value) override { params = value; }
    void SetFlags(uint32_t flags) override { params.Flags = flags; }
    // A new batch in the folder with copies of every page (no lock or user files); 0 when written.
    uint32_t SaveCopy(const PObj::CUnicodeString& folder, IProcessingCallback* callback,
                      IPagesProcessingCallback* pagesCallback) override
    {
        std::vector<CBatchPage*> all;
        for (int i = 0; i < GetPages()->GetCount(); i++)
            all.push_back(dynamic_cast<CBatchPage*>(pages->GetItem(i).Ptr()));
        copyPages(folder, all);
        return 0;
    }
    uint32_t CreateBatchFromPages(const PObj::CUnicodeString& folder, const CBatchPagesArray& from,
                                  IProcessingCallback* callback, IPagesProcessingCallback* pagesCallback) override
    {
        std::vector<CBatchPage*> chosen;
        for (int i = 0; i < from.Size(); i++) {
            auto* page = dynamic_cast<CBatchPage*>(from[i].Ptr());
            if (!page || page->pages != GetPages())
                PObj::GenerateCheck(ERR_EN_PAGE_OF_OTHER_BATCH,
                                    PObj::CUnicodeString::Formatted(L"%d", from[i] ? from[i]->GetNumber() : 0));
            if (page->damaged)
                PObj::GenerateCheck(ERR_EN_PAGE_DAMAGED, PObj::CUnicodeString::Formatted(L"%d", page->number));
            chosen.push_back(page);
        }
        copyPages(folder, chosen);
        return 0;
    }
    bool IsPageLockedByThisSession(const IBatchPage* page) const override
    {
        auto* own = dynamic_cast<const CBatchPage*>(page);
        return own && own->pages == pages.Ptr() && own->locks > 0;
    }

    bool IsFolder() const { return folderBatch; }
    PObj::CUnicodeString PagesFolder() const { return PObj::FileSystem::Merge(path, L"pages"); }
    // The file that holds the page's image: its PNG, or where none was written the source JPEG it
    // keeps as it came (a page imported from a JPEG file and not changed since).
    PObj::CUnicodeString ImageFile(const CBatchPage* page) const
    {
        const PObj::CUnicodeString png = PageFile(page, L".png");
        if (PObj::FileSystem::AccessFile(png, 0))
            return png;
        const PObj::CUnicodeString jpeg = PageFile(page, L".jpg");
        return PObj::FileSystem::AccessFile(jpeg, 0) ? jpeg : png;
    }
    PObj::CUnicodeString PageFile(const CBatchPage* page, const wchar_t* extension) const
    {
        return PObj::FileSystem::Merge(PagesFolder(), page->id.ToString() + extension);
    }
    PObj::CUnicodeString LockFile(const CBatchPage* page) const
    {
        return PObj::FileSystem::Merge(PObj::FileSystem::Merge(path, L"locks"), page->id.ToString() + L".lock");
    }
    // Writes engine.xml (the pages in engine order) when it changed; while writes are held, only
    // notes that it is due. A page another process deleted meanwhile (engine.xml named it when this
    // process last read or wrote the file and names it no more) is not written back: it is deleted
    // here too. With lookAlways the file is looked at for such pages even when nothing changed.
    void SaveBatchFile(bool lookAlways = false);
    // Holds the writes of engine.xml while many pages are added (one write at the end, not one
    // per page). Nested holds count; ReleaseBatchFileWrites writes it when it is due and no hold
    // is left.
    void HoldBatchFileWrites() { batchFileHolds++; }
    void ReleaseBatchFileWrites()
    {
        if (batchFileHolds > 0 && --batchFileHolds == 0 && batchFileDue)
            SaveBatchFile();
    }
    // A page this process made or read: a page engine.xml names that is none of these was added by
    // another process that has the batch open too, and is kept when this process writes the file.
    void KnowPage(const COM::CGuid& id) { knownPages.insert(std::wstring(id.ToString().Ptr())); }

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
    // A memory batch is a folder batch under the core's virtual root: a path outside it names the
    // batch's folder there by its last part. Other paths stay as they are.
    PObj::CUnicodeString placeOf(const PObj::CUnicodeString& folder) const
    {
        if (!isMemory() || folder.IsEmpty() || PObj::FileSystem::IsVirtualObject(folder))
            return folder;
        PObj::CUnicodeString trimmed = folder;
        while (trimmed.Length() > 1 && trimmed.Ptr()[trimmed.Length() - 1] == L'/')
            trimmed = trimmed.Left(trimmed.Length() - 1);
        PObj::CUnicodeString name = PObj::FileSystem::GetNameExt(trimmed);
        if (name.IsEmpty() || name == PObj::CUnicodeString(L".") || name == PObj::CUnicodeString(L"..")) {
            POBJ_INTERNAL_ERROR();  // no folder name to keep
            name = L"Untitled." + COM::CGuid::CreateNewUniqueGuid().ToString();
        }
        return PObj::FileSystem::Merge(PObj::FileSystem::GetVirtualRootDir(), name);
    }
    void holdUserFile();
    // Closes the batch: its pages saved first unless asked not to (its folder goes).
    void close(bool save);
    void copyPages(const PObj::CUnicodeString& folder, const std::vector<CBatchPage*>& list);

    PObj::CUnicodeString path;
    mutable PObj::CUnicodeString tempPath;
    PObj::CPtr<CBatchPages> pages;
    mutable PObj::CPtr<CBatchProcessor> processor;
    mutable PObj::CPtr<IBatchExporter> exporter;
    mutable PObj::CPtr<IBatchOptions> options;
    mutable PObj::CPtr<CStyleStorage> styles;
    CBatchProcessingParams params;
    bool folderBatch = false;
    PObj::CUnicodeString savedBatchXml;
    CHeldFile userFile;
    int batchFileHolds = 0;
    bool batchFileDue = false;
    std::set<std::wstring> knownPages;
    std::set<std::wstring> filePages;  // the pages engine.xml named when this process last read or wrote it
};

CBatchProcessor::CBatchProcessor(CBatchPages* pages) : pages(pages)
{
    core = new CProcessorCore(pages->batch, pages, this);
}

void CBatchPage::ReplacePixels(const CPixelsPtr& pixels, const CBytes* png)
{
    if (!pixels) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    image->ForEachSink([&](Image::IUndoableImageDocumentNotification* sink) { sink->NotifyBeforeImageDocumentReplaced(image.Ptr()); });
    PObj::CPtr<CPixImage> made(new CPixImage(pixels, spec.Preprocessing.IsPhoto, spec.Source.FileFormat));
    const PObj::CPtr<const Image::IImage> next(made.Ptr());
    storeImage(next, png);
    image->Replace(next);
    image->ForEachSink([&](Image::IUndoableImageDocumentNotification* sink) { sink->NotifyAfterImageDocumentReplaced(image.Ptr()); });
}

namespace {

// The page's file of the extension (".pdf") in its batch's folder, where it has one.
PObj::CUnicodeString PageFileBesideImage(const IBatchPage* page, const wchar_t* extension)
{
    const auto* own = dynamic_cast<const CBatchPage*>(page);
    if (!own || !own->pages || !own->pages->batch->IsFolder() || own->damaged || own->deleted)
        return PObj::CUnicodeString();
    const PObj::CUnicodeString file = own->pages->batch->PageFile(own, extension);
    return PObj::FileSystem::AccessFile(file, 0) ? file : PObj::CUnicodeString();
}

}  // namespace

PObj::CUnicodeString OwnContentFileOf(const IBatchPage* page)
{
    return PageFileBesideImage(page, L".pdf");
}

PObj::CUnicodeString SourceJpegFileOf(const IBatchPage* page)
{
    return PageFileBesideImage(page, L".jpg");
}

PObj::CUnicodeString CBatchPage::GetImageFilePath() const
{
    if (!pages || !pages->batch->IsFolder() || damaged || deleted)
        return PObj::CUnicodeString();
    return pages->batch->ImageFile(this);
}

void CBatchPage::storeImage(const PObj::CPtr<const Image::IImage>& next, const CBytes* png)
{
    if (!next) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (pages && pages->batch->IsFolder() && !damaged && !deleted) {
        WriteFileReplacing(pages->batch->PageFile(this, L".png"), png ? *png : EncodePng(*PixelsOf(next)));
        // The page's own content and its source JPEG showed the image as it came.
        std::remove(Utf8(pages->batch->PageFile(this, L".pdf")).c_str());
        std::remove(Utf8(pages->batch->PageFile(this, L".jpg")).c_str());
    }
    spec.Width = next->GetWidth();
    spec.Height = next->GetHeight();
    spec.Resolution = next->GetXResolution();
    spec.ColorType = next->GetInternalFormat();
}

void CBatchPages::NotifyPagesChanged(const CBatchPagesArray& changed, uint32_t stateFlags)
{
    if (!changed.Size())
        return;
    for (int i = 0; i < changed.Size(); i++)
        if (auto* page = dynamic_cast<CBatchPage*>(changed[i].Ptr()))
            page->ChangeStateFlags(0, stateFlags);
    ForEachSink([&](IBatchPagesNotification* sink) { sink->NotifyBatchPagesChanged(changed); });
    // The flags tell the sinks of this call; the statistics stay stale until they are updated.
    const uint32_t told = stateFlags & ~static_cast<uint32_t>(Engine::PSF_StatisticsStale);
    for (int i = 0; i < changed.Size(); i++)
        if (auto* page = dynamic_cast<CBatchPage*>(changed[i].Ptr()))
            page->ChangeStateFlags(told, 0);
}

void CBatchProcessor::RemoveAllTextStyles()
{
    pages->batch->Styles()->RemoveAllTextStyles();
}

void CBatchProcessor::ReplaceTextStyles(const PObj::CArray<PObj::CUnicodeString>& oldIds,
                                        const PObj::CArray<PObj::CUnicodeString>& newIds)
{
    pages->batch->Styles()->ReplaceTextStyles(oldIds, newIds);
}

IBatch* CBatchPage::GetBatch() const
{
    return pages ? pages->batch : nullptr;
}

NSBITMAP* CBatchPage::GetPreviewBitmap() const
{
    constexpr int PreviewSide = 256;
    if (deleted || damaged)
        PObj::GenerateCheck(ERR_EN_BAD_PAGE_IMAGE);
    const PObj::CUnicodeString file = GetImageFilePath();
    const CPixelsPtr pixels =
        locks > 0 || file.IsEmpty() ? PixelsOf(image->GetImage().Ptr()) : DecodeImage(ReadWholeFile(file), file);
    if (!pixels || !pixels->Get())
        PObj::GenerateCheck(ERR_EN_BAD_PAGE_IMAGE);
    Pix* source = pixels->Get();
    const int width = pixGetWidth(source), height = pixGetHeight(source);
    const double scale = std::min(1.0, double(PreviewSide) / std::max(width, height));
    Pix* scaled = ScaledToSize(source, std::max(1, int(width * scale + 0.5)), std::max(1, int(height * scale + 0.5)));
    NSBITMAP* bitmap = nullptr;
    try {
        bitmap = BitmapOf(scaled);
    } catch (...) {
        pixDestroy(&scaled);
        throw;
    }
    pixDestroy(&scaled);
    return bitmap;
}

bool CBatchPage::IsLocked() const
{
    if (locks > 0)
        return true;
    return pages && pages->batch->IsFolder() && CHeldFile::IsHeldByAnyone(pages->batch->LockFile(this));
}

PObj::CPtr<IBatchPageEvent> CBatchPage::GetUsedByEvent() const
{
    if (locks > 0 || !pages || !pages->batch->IsFolder())
        return events[E_UsedBy];
    const PObj::CUnicodeString lock = pages->batch->LockFile(this);
    if (!CHeldFile::IsHeldByAnyone(lock))
        return PObj::CPtr<IBatchPageEvent>();
    // The holder wrote "user\napplication\ntime\n".
    std::string content = CHeldFile::ReadContent(lock);
    PObj::CPtr<CBatchPageEvent> event(new CBatchPageEvent);
    size_t start = 0;
    for (int i = 0; i < 3; i++) {
        size_t end = content.find('\n', start);
        std::string line = content.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (i < 2)
            event->texts[i] = Wide(line);
        else
            event->time = std::atoll(line.c_str());
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (event->texts[0].IsEmpty())
        event->texts[0] = L"?";
    return PObj::CPtr<IBatchPageEvent>(event.Ptr());
}

void CBatchPage::noteEdit()
{
    stateFlags |= Engine::PSF_TextChanged | Engine::PSF_StatisticsStale;
    if (!events[E_Edited])
        SetEvent(E_Edited, UserName(), ApplicationName(), PObj::CUnicodeString(), static_cast<int64_t>(std::time(nullptr)));
}

PObj::CUnicodeString CBatchPage::ToXml() const
{
    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(L"page");
    root.SetAttribute(L"version", Number(BatchFolderVersion));
    root.SetAttribute(L"width", Number(spec.Width));
    root.SetAttribute(L"height", Number(spec.Height));
    root.SetAttribute(L"format", Number(spec.ColorType));
    root.SetAttribute(L"resolution", Number(spec.Resolution));
    root.SetAttribute(L"photo", Number(spec.Preprocessing.IsPhoto));
    root.SetAttribute(L"split", Number(spec.Preprocessing.SplitFromPage));
    root.SetAttribute(L"oriented", Number(spec.Preprocessing.OrientationCorrected));
    root.SetAttribute(L"rotation", Number(spec.Preprocessing.Rotation));
    root.SetAttribute(L"symbols", Number(symbols));
    root.SetAttribute(L"uncertain", Number(uncertainSymbols));
    root.SetAttribute(L"state", Number(stateFlags));
    XML::CXmlElement source = root.AppendChild(L"source");
    source.SetAttribute(L"kind", Number(spec.Source.Kind));
    source.SetAttribute(L"index", Number(spec.Source.IndexInFile));
    if (spec.Source.FileFormat)
        source.SetAttribute(L"fileFormat", Number(spec.Source.FileFormat));
    source.SetText(spec.Source.Path);
    if (!comment.IsEmpty())
        root.AppendChild(L"comment").SetText(comment);
    if (!errorText.IsEmpty())
        root.AppendChild(L"error").SetText(errorText);
    for (int e = 0; e < E_UsedBy; e++) {
        if (!events[e])
            continue;
        XML::CXmlElement event = root.AppendChild(L"event");
        event.SetAttribute(L"kind", Number(e));
        event.SetAttribute(L"time", Number(events[e]->GetTime()));
        for (int i = 0; i < 3; i++)
            event.AppendChild(L"text").SetText(events[e]->GetText(i));
    }
    for (const CBatchPageWarning& warning : warnings) {
        XML::CXmlElement element = root.AppendChild(L"warning");
        element.SetAttribute(L"type", Number(warning.Type));
        element.SetAttribute(L"severity", Number(warning.Severity));
        element.SetText(warning.Text);
    }
    XML::CXmlElement blocks = root.AppendChild(L"blocks");
    blocks.SetAttribute(L"id", layout->Root()->GetId());
    writeBlocks(blocks, layout->Root());
    WritePageStructureXml(root, structure);
    return document.SaveToString();
}

// The blocks and their texts: see ModelXml.cpp.
void CBatchPage::writeBlocks(XML::CXmlElement parent, CBlock* container) const
{
    WriteBlocksXml(parent, container, storage.Ptr());
}

bool CBatchPage::readBlocks(const XML::CXmlElement& parent, CContainerBlock* container)
{
    return ReadBlocksXml(parent, container, storage.Ptr());
}

bool CBatchPage::Reread(const PObj::CUnicodeString& text)
{
    XML::CXmlDocument document;
    try {
        document.LoadFromString(text);
    } catch (XML::CXmlParseException* e) {
        e->Delete();
        return false;
    }
    // The text is checked on a page of its own first: a damaged one changes nothing here.
    {
        PObj::CPtr<CBatchPage> check(new CBatchPage(pages, number, CNewPageSpec()));
        if (!check->FromXml(document.GetRootElement()))
            return false;
    }
    layout->page = nullptr;
    layout->storage = nullptr;
    DetachPageStructure(structure);
    storage->Detach();
    layout = new CLayout(this);
    storage = new CTextStorage(this);
    storage->onEdit = [this] { noteEdit(); };
    structure = NewPageStructure(this);
    layout->AttachStorage(storage.Ptr());
    return FromXml(document.GetRootElement());
}

bool CBatchPage::FromXml(const XML::CXmlElement& root)
{
    if (root.IsNull() || root.GetName() != PObj::CUnicodeString(L"page"))
        return false;
    CNewPageSpec read;
    int format = 0, photo = 0, split = 0, oriented = 0, readSymbols = 0, readUncertain = 0;
    uint32_t state = 0;
    if (!ReadValue(root, L"width", read.Width, 1, 1000000) || !ReadValue(root, L"height", read.Height, 1, 1000000) ||
        !ReadValue(root, L"format", format, 0, 2) || !ReadValue(root, L"resolution", read.Resolution, 1, 100000) ||
        !ReadValue(root, L"photo", photo, 0, 1) || !ReadValue(root, L"split", split, 0, 1) ||
        !ReadValue(root, L"oriented", oriented, 0, 1) || !ReadValue(root, L"rotation", read.Preprocessing.Rotation, -360, 360) ||
        !ReadValue(root, L"symbols", readSymbols, 0, INT32_MAX) ||
        !ReadValue(root, L"uncertain", readUncertain, 0, INT32_MAX) || !ReadValue(root, L"state", state, 0, UINT32_MAX))
        return false;
    read.ColorType = static_cast<Image::TImageInternalFormat>(format);
    read.Preprocessing.IsPhoto = photo != 0;
    read.Preprocessing.SplitFromPage = split != 0;
    read.Preprocessing.OrientationCorrected = oriented != 0;
    XML::CXmlElement source = root.SelectFirst(L"source");
    if (source.IsNull() || !ReadValue(source, L"kind", read.Source.Kind, 0, 100) ||
        !ReadValue(source, L"index", read.Source.IndexInFile, 0, INT32_MAX))
        return false;
    read.Source.Path = source.GetText(PObj::CUnicodeString());
    if (!source.GetAttribute(L"fileFormat").IsNull() && !ReadValue(source, L"fileFormat", read.Source.FileFormat, 0, 100))
        return false;
    PObj::CPtr<IBatchPageEvent> readEvents[E_UsedBy + 1];
    std::vector<CBatchPageWarning> readWarnings;
    PObj::CArray<XML::CXmlElement> children;
    root.GetAllChildren(children);
    PObj::CUnicodeString readComment, readError;
    for (int c = 0; c < children.Size(); c++) {
        const XML::CXmlElement& child = children[c];
        const PObj::CUnicodeString name = child.GetName();
        if (name == PObj::CUnicodeString(L"comment")) {
            readComment = child.GetText(PObj::CUnicodeString());
        } else if (name == PObj::CUnicodeString(L"error")) {
            readError = child.GetText(PObj::CUnicodeString());
        } else if (name == PObj::CUnicodeString(L"event")) {
            int kind = 0;
            PObj::CPtr<CBatchPageEvent> event(new CBatchPageEvent);
            if (!ReadValue(child, L"kind", kind, 0, E_UsedBy - 1) ||
                !ReadValue(child, L"time", event->time, INT64_MIN, INT64_MAX))
                return false;
            PObj::CArray<XML::CXmlElement> texts;
            child.GetChildrenByName(L"text", texts);
            if (texts.Size() != 3)
                return false;
            for (int i = 0; i < 3; i++)
                event->texts[i] = texts[i].GetText(PObj::CUnicodeString());
            readEvents[kind] = PObj::CPtr<IBatchPageEvent>(event.Ptr());
        } else if (name == PObj::CUnicodeString(L"warning")) {
            CBatchPageWarning warning;
            int type = 0, severity = 0;
            if (!ReadValue(child, L"type", type, 0, 1000) || !ReadValue(child, L"severity", severity, 0, 2))
                return false;
            warning.Type = static_cast<Engine::TBatchPageWarningType>(type);
            warning.Severity = static_cast<Engine::TWarningSeverity>(severity);
            warning.Text = child.GetText(PObj::CUnicodeString());
            readWarnings.push_back(warning);
        }
    }
    spec = read;
    for (int e = 0; e < E_UsedBy; e++)
        events[e] = readEvents[e];
    warnings = readWarnings;
    comment = readComment;
    errorText = readError;
    symbols = readSymbols;
    uncertainSymbols = readUncertain;
    XML::CXmlElement blocks = ChildOf(root, L"blocks");
    if (!blocks.IsNull()) {
        DocumentProcessing::CBlockId rootId;
        XML::CXmlAttribute rootText = blocks.GetAttribute(L"id");
        if (!rootText.IsNull())
            rootId.CreateFromString(rootText.GetText());
        if (rootId.IsEmpty() || !readBlocks(blocks, layout->Root()))
            return false;
        layout->Root()->AssignId(rootId);
    }
    if (!ReadPageStructureXml(root, structure))
        return false;
    stateFlags = state;
    image->Replace(PObj::CPtr<const Image::IImage>(
        new CImage(spec.Width, spec.Height, spec.Resolution, spec.ColorType, spec.Preprocessing.IsPhoto,
                   spec.Source.FileFormat)));
    return true;
}

// --- the page collection ---------------------------------------------------------------------

void CBatchPages::ChangeLocks(const CBatchPagesArray& lock, const CBatchPagesArray& unlock)
{
    std::map<CBatchPage*, int> change;
    std::vector<CBatchPage*> lockOrder, unlockOrder;
    for (int i = 0; i < lock.Size(); i++) {
        CBatchPage* page = own(lock[i]);
        if (page->deleted)
            PObj::GenerateCheck(ERR_EN_PAGE_DELETED, PObj::CUnicodeString::Formatted(L"%d", page->number));
        if (page->damaged)
            PObj::GenerateCheck(ERR_EN_PAGE_DAMAGED, PObj::CUnicodeString::Formatted(L"%d", page->number));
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
    // Pages this object opens now take their lock files first; one held elsewhere undoes the
    // others and changes nothing.
    std::vector<CBatchPage*> opened;
    for (CBatchPage* page : lockOrder) {
        if (page->locks > 0 || std::find(opened.begin(), opened.end(), page) != opened.end())
            continue;
        bool ok = false;
        try {
            ok = open(page);
        } catch (PObj::CException*) {
            for (CBatchPage* done : opened)
                close(done);
            throw;
        }
        if (!ok) {
            for (CBatchPage* done : opened)
                close(done);
            PObj::CPtr<IBatchPageEvent> holder = page->GetUsedByEvent();
            PObj::GenerateCheck(ERR_EN_PAGE_IN_USE, PObj::CUnicodeString::Formatted(L"%d", page->number),
                                holder ? holder->GetText(0) : PObj::CUnicodeString());
        }
        opened.push_back(page);
    }
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    for (CBatchPage* page : lockOrder)
        if (page->locks++ == 0)
            page->SetEvent(IBatchPageEditor::E_UsedBy, UserName(), ApplicationName(), PObj::CUnicodeString(), now);
    for (CBatchPage* page : unlockOrder)
        if (--page->locks == 0) {
            page->SetEvent(IBatchPageEditor::E_UsedBy, PObj::CUnicodeString(), PObj::CUnicodeString(),
                           PObj::CUnicodeString(), 0);
            close(page);
        }
}

bool CBatchPages::open(CBatchPage* page)
{
    if (!batch->IsFolder())
        return true;
    std::string holder = Utf8(UserName()) + "\n" + Utf8(ApplicationName()) + "\n" +
                         std::to_string(static_cast<long long>(std::time(nullptr))) + "\n";
    if (!page->lockFile.TryHold(batch->LockFile(page), holder))
        return false;
    try {
        // Another process may have written the page since this one read it: its copy is taken
        // before any change here, so that this process's write does not undo it.
        TakeWriteOfOthers(page);
        const PObj::CUnicodeString file = batch->ImageFile(page);
        const CNewPageSpec& spec = page->Spec();
        CBytes bytes = ReadWholeFile(file);
        // A new page's first opening takes the pixels its file was encoded from, while the file is
        // the one written; otherwise the pixels are decoded when first used: by a worker when an
        // operation takes the page.
        CPixelsPtr encoded = std::move(page->encodedPixels);
        page->encodedPixels.reset();
        // A page whose image file is its source JPEG decodes it as when it was added.
        auto deferredOf = [&] {
            CDeferredPixelsPtr deferred = DeferredPng(bytes, file, spec.Width, spec.Height);
            return deferred ? deferred : DeferredJpeg(bytes, file, spec.Width, spec.Height, spec.Resolution);
        };
        if (encoded && Fingerprint(bytes) == page->encodedFile)
            page->Document()->Replace(PObj::CPtr<const Image::IImage>(
                new CPixImage(encoded, spec.Preprocessing.IsPhoto, spec.Source.FileFormat)));
        else if (CDeferredPixelsPtr deferred = deferredOf())
            page->Document()->Replace(PObj::CPtr<const Image::IImage>(
                new CPixImage(deferred, spec.Width, spec.Height, spec.Resolution, spec.ColorType,
                              spec.Preprocessing.IsPhoto, spec.Source.FileFormat)));
        else
            page->Document()->Replace(PObj::CPtr<const Image::IImage>(new CPixImage(
                DecodeImage(bytes, file), spec.Preprocessing.IsPhoto, spec.Source.FileFormat)));
    } catch (PObj::CException*) {
        page->lockFile.Release();
        throw;
    }
    return true;
}

void CBatchPages::close(CBatchPage* page)
{
    if (!batch->IsFolder() || !page->lockFile.IsHeld())
        return;
    try {
        SavePage(page);
    } catch (PObj::CException*) {
        page->lockFile.Release();
        throw;
    }
    const CNewPageSpec& spec = page->Spec();
    page->Document()->Replace(PObj::CPtr<const Image::IImage>(
        new CImage(spec.Width, spec.Height, spec.Resolution, spec.ColorType, spec.Preprocessing.IsPhoto,
                   spec.Source.FileFormat)));
    page->lockFile.Release();
}

void CBatchPages::SavePage(CBatchPage* page)
{
    if (!batch->IsFolder() || page->damaged || page->deleted)
        return;
    PObj::CUnicodeString text = page->ToXml();
    if (Saved(page, text))
        return;
    // The file declares the encoding of its bytes, UTF-8.
    const PObj::CUnicodeString fileText = XML::CXmlDocument::DeclaringUtf8(text);
    std::string bytes = Utf8(fileText);
    WriteFileReplacing(batch->PageFile(page, L".xml"), bytes.data(), bytes.size());
    page->savedXml = text;
    page->savedAsRead = false;
    page->fileText = fileText;
}

bool CBatchPages::TakeWriteOfOthers(CBatchPage* page)
{
    PObj::CUnicodeString text;
    try {
        CBytes raw = ReadWholeFile(batch->PageFile(page, L".xml"));
        text = Wide(std::string(raw.begin(), raw.end()));
    } catch (PObj::CFileException* e) {
        e->Delete();
        return false;
    }
    if (text == page->fileText)
        return false;
    if (page->Reread(text)) {
        page->savedXml = text;
        page->savedAsRead = true;
    }
    page->fileText = text;
    return true;
}

bool CBatchPages::Saved(CBatchPage* page, const PObj::CUnicodeString& text)
{
    if (text == page->savedXml)
        return true;
    if (!page->savedAsRead)
        return false;
    page->savedAsRead = false;
    PObj::CPtr<CBatchPage> read(new CBatchPage(this, page->number, CNewPageSpec()));
    read->id = page->id;
    XML::CXmlDocument document;
    document.LoadFromString(page->savedXml);
    if (!read->FromXml(document.GetRootElement())) {
        POBJ_INTERNAL_ERROR();  // it was read before
        return false;
    }
    page->savedXml = read->ToXml();
    return text == page->savedXml;
}

void CBatchPages::renumber()
{
    CBatchPagesArray changed;
    for (size_t i = 0; i < pages.size(); i++)
        if (pages[i]->number != static_cast<int>(i) + 1) {
            pages[i]->number = static_cast<int>(i) + 1;
            changed.Add(PObj::CPtr<IBatchPage>(pages[i].Ptr()));
        }
    if (changed.Size())
        ForEachSink([&](IBatchPagesNotification* sink) { sink->NotifyBatchPagesChanged(changed); });
}

void CBatchPages::MovePages(const CBatchPagesArray& moved, IBatchPage* after)
{
    std::vector<CBatchPage*> list;
    for (int i = 0; i < moved.Size(); i++) {
        CBatchPage* page = own(moved[i]);
        if (page->deleted)
            PObj::GenerateCheck(ERR_EN_PAGE_DELETED, PObj::CUnicodeString::Formatted(L"%d", page->number));
        if (std::find(list.begin(), list.end(), page) == list.end())
            list.push_back(page);
    }
    CBatchPage* anchor = nullptr;
    if (after) {
        PObj::CPtr<IBatchPage> held(after);
        anchor = own(held);
        if (std::find(list.begin(), list.end(), anchor) != list.end()) {
            POBJ_INTERNAL_ERROR();  // a page cannot move after itself
            return;
        }
    }
    std::vector<PObj::CPtr<CBatchPage>> rest, order;
    for (auto& page : pages)
        if (std::find(list.begin(), list.end(), page.Ptr()) == list.end())
            rest.push_back(page);
    if (!anchor)
        for (CBatchPage* page : list)
            order.push_back(PObj::CPtr<CBatchPage>(page));
    for (auto& page : rest) {
        order.push_back(page);
        if (page.Ptr() == anchor)
            for (CBatchPage* movedPage : list)
                order.push_back(PObj::CPtr<CBatchPage>(movedPage));
    }
    pages = order;
    renumber();
}

void CBatchPages::Renumber(const PObj::CArray<CBatchPageRenumberReq>& requests)
{
    const int count = GetCount();
    std::vector<CBatchPage*> slots(static_cast<size_t>(count), nullptr);
    std::vector<CBatchPage*> requested;
    for (int i = 0; i < requests.Size(); i++) {
        const CBatchPageRenumberReq& request = requests[i];
        auto* page = dynamic_cast<CBatchPage*>(request.Page);
        if (!page || page->pages != this || page->deleted || request.NewNumber < 1 || request.NewNumber > count ||
            slots[static_cast<size_t>(request.NewNumber - 1)] ||
            std::find(requested.begin(), requested.end(), page) != requested.end()) {
            POBJ_INTERNAL_ERROR();  // numbers must be 1...n, each once, of this batch's pages
            return;
        }
        slots[static_cast<size_t>(request.NewNumber - 1)] = page;
        requested.push_back(page);
    }
    // The other pages keep their order in the free numbers.
    size_t next = 0;
    for (auto& page : pages) {
        if (std::find(requested.begin(), requested.end(), page.Ptr()) != requested.end())
            continue;
        while (slots[next])
            next++;
        slots[next] = page.Ptr();
    }
    std::vector<PObj::CPtr<CBatchPage>> order;
    for (CBatchPage* page : slots)
        order.push_back(PObj::CPtr<CBatchPage>(page));
    pages = order;
    renumber();
}

void CBatchPages::DeletePages(const CBatchPagesArray& deleted)
{
    std::vector<CBatchPage*> checked;
    for (int i = 0; i < deleted.Size(); i++) {
        CBatchPage* page = own(deleted[i]);
        if (!page->deleted && std::find(checked.begin(), checked.end(), page) == checked.end())
            checked.push_back(page);
    }
    std::vector<PObj::CUnicodeString> files;
    for (CBatchPage* page : checked)
        if (batch->IsFolder()) {
            files.push_back(batch->PageFile(page, L".xml"));
            files.push_back(batch->PageFile(page, L".png"));
            files.push_back(batch->PageFile(page, L".pdf"));
            files.push_back(batch->PageFile(page, L".jpg"));
        }
    CBatchPagesArray told;
    takeOutDeleted(checked, told);
    if (batch->IsFolder() && !checked.empty()) {
        // engine.xml stops naming the pages before their files go.
        batch->SaveBatchFile();
        for (const PObj::CUnicodeString& file : files)
            std::remove(Utf8(file).c_str());
    }
    if (told.Size())
        ForEachSink([&](IBatchPagesNotification* sink) { sink->NotifyBatchPagesDeleted(told); });
    renumber();
}

void CBatchPages::takeOutDeleted(const std::vector<CBatchPage*>& list, CBatchPagesArray& told)
{
    for (CBatchPage* page : list) {
        page->locks = 0;
        page->lockFile.Release();
        page->deleted = true;
        for (size_t i = 0; i < pages.size(); i++)
            if (pages[i].Ptr() == page) {
                told.Add(PObj::CPtr<IBatchPage>(page));
                pages.erase(pages.begin() + static_cast<long>(i));
                break;
            }
    }
}

void CBatchPages::TakeDeletionOfOthers(const std::vector<CBatchPage*>& list)
{
    // A file this process wrote again meanwhile (a page unlocked here) goes as the others did.
    for (CBatchPage* page : list)
        for (const wchar_t* extension : {L".xml", L".png", L".pdf", L".jpg"})
            std::remove(Utf8(batch->PageFile(page, extension)).c_str());
    CBatchPagesArray told;
    takeOutDeleted(list, told);
    if (told.Size())
        ForEachSink([&](IBatchPagesNotification* sink) { sink->NotifyBatchPagesDeleted(told); });
    renumber();
}

void CBatchPages::Commit()
{
    if (!batch->IsFolder())
        return;
    batch->SaveBatchFile(true);
    for (auto& page : pages)
        SaveIfFree(page.Ptr());
}

void CBatchPages::SaveIfFree(CBatchPage* page)
{
    if (!batch->IsFolder() || page->damaged || page->deleted || Saved(page, page->ToXml()))
        return;
    if (page->lockFile.IsHeld()) {
        SavePage(page);
        return;
    }
    // A page another process holds is theirs to write; what another process wrote since this one
    // read the page is newer than this copy and stays.
    if (!page->lockFile.TryHold(batch->LockFile(page), std::string()))
        return;
    try {
        if (!TakeWriteOfOthers(page))
            SavePage(page);
    } catch (PObj::CException*) {
        page->lockFile.Release();
        throw;
    }
    page->lockFile.Release();
}

void CBatchPages::MarkVerified(const CBatchPagesArray& verified, bool value)
{
    std::vector<CBatchPage*> list;
    for (int i = 0; i < verified.Size(); i++)
        list.push_back(own(verified[i]));
    CBatchPagesArray changed;
    for (CBatchPage* page : list) {
        if (value)
            page->SetEvent(IBatchPageEditor::E_Proofed, UserName(), ApplicationName(), PObj::CUnicodeString(),
                           static_cast<int64_t>(std::time(nullptr)));
        else
            page->SetEvent(IBatchPageEditor::E_Proofed, PObj::CUnicodeString(), PObj::CUnicodeString(),
                           PObj::CUnicodeString(), 0);
        changed.Add(PObj::CPtr<IBatchPage>(page));
    }
    if (changed.Size())
        ForEachSink([&](IBatchPagesNotification* sink) { sink->NotifyBatchPagesChanged(changed); });
}

PObj::CPtr<IBatchPage> CBatchPages::addPage(const CNewPageSpec& given, CPixelsPtr pixels, int index, bool notify,
                                            const CBytes* png, const CBytes* ownContent, const CBytes* jpeg)
{
    // Only a folder's page takes its image as a file's bytes alone.
    if ((png && pixels) || (!batch->IsFolder() && (png || (jpeg && !pixels))))
        POBJ_INTERNAL_ERROR();
    const size_t at = index < 0 || index > GetCount() ? pages.size() : static_cast<size_t>(index);
    CNewPageSpec spec = given;
    if (pixels) {
        PObj::CPtr<CPixImage> image(new CPixImage(pixels, false));
        spec.Width = image->GetWidth();
        spec.Height = image->GetHeight();
        spec.Resolution = image->GetXResolution();
        spec.ColorType = image->GetInternalFormat();
    }
    PObj::CPtr<CBatchPage> page(new CBatchPage(this, static_cast<int>(at) + 1, spec));
    if (batch->IsFolder()) {
        // The page's files exist before engine.xml names it.
        page->id = COM::CGuid::CreateNewUniqueGuid();
        batch->KnowPage(page->id);
        // The page's pixels are decoded from its file when it is opened. A page whose pixels are
        // its source JPEG's as they stand has that file for its image until the image changes
        // (levelled, turned): its PNG, most often replaced at once by the levelled page's, is not
        // written.
        if (png)
            WriteFileReplacing(batch->PageFile(page, L".png"), *png);
        else if (!jpeg)
            WriteFileReplacing(batch->PageFile(page, L".png"),
                               EncodePng(pixels ? *pixels
                                                : *BlankPixels(spec.Width, spec.Height, spec.ColorType, spec.Resolution)));
        if (ownContent)
            WriteFileReplacing(batch->PageFile(page, L".pdf"), *ownContent);
        if (jpeg)
            WriteFileReplacing(batch->PageFile(page, L".jpg"), *jpeg);
        SavePage(page);
        pages.insert(pages.begin() + static_cast<ptrdiff_t>(at), page);
        try {
            batch->SaveBatchFile();
        } catch (PObj::CException*) {
            pages.erase(pages.begin() + static_cast<ptrdiff_t>(at));
            throw;
        }
    } else {
        pages.insert(pages.begin() + static_cast<ptrdiff_t>(at), page);
    }
    renumber();  // the pages after it
    if (notify) {
        CBatchPagesArray added;
        added.Add(PObj::CPtr<IBatchPage>(page.Ptr()));
        notifyAdded(added);
    }
    return PObj::CPtr<IBatchPage>(page.Ptr());
}

void CBatchPages::CloseAll(bool save)
{
    for (auto& page : pages) {
        try {
            if (save)
                SaveIfFree(page.Ptr());
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
        page->locks = 0;
        page->lockFile.Release();
        page->pages = nullptr;
    }
    pages.clear();
}

// --- the processor's members that need the batch ------------------------------------------------

// The files' pages before the given page (null: at the end); the sinks hear of each page as it
// is added, so that a window shows the first pages while the others are read.
void CBatchProcessor::AddImages(const PObj::CArray<PObj::CUnicodeString>& paths, bool forceAsPhoto,
                                IProcessingCallback* callback, IBatchAddImagesCallback* addCallback, IBatchPage* before,
                                CBatchPagesArray& newPages)
{
    int index = before ? pages->indexOf(before) : pages->GetCount();
    const uint32_t preprocess = pages->batch->GetOptions()->ImagePreprocessOptions()->GetAllAttributes();
    CBatchPagesArray added;
    // engine.xml is written once for the call, not once per page: each write names every page.
    CBatch* batch = pages->batch;
    batch->HoldBatchFileWrites();
    try {
        AddImageFiles(
            paths, forceAsPhoto, preprocess, callback, addCallback,
            [&](const CNewPageSpec& spec, const CNewPageImage& image) {
                PObj::CPtr<IBatchPage> page = pages->addPage(spec, image.Pixels, index++, false, image.Png, image.OwnContent,
                                                              image.Jpeg);
                if (const CBytes* file = image.Png ? image.Png : image.Jpeg; page && image.Encoded && file)
                    pages->keepEncoded(page, image.Encoded, *file);
                if (page) {
                    CBatchPagesArray one;
                    one.Add(page);
                    pages->notifyAdded(one);
                }
                return page;
            },
            added, pages->batch->IsFolder());
    } catch (PObj::CException*) {
        // The pages added before the failure stay: engine.xml names them. When it cannot be
        // written the first failure is the one reported; the next write names them.
        try {
            batch->ReleaseBatchFileWrites();
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
        newPages.Add(added);
        throw;
    }
    try {
        batch->ReleaseBatchFileWrites();
    } catch (PObj::CException*) {
        // engine.xml does not name the new pages: they are not the batch's, and the sinks that
        // heard of them hear they went.
        pages->takeOut(added);
        if (added.Size())
            pages->ForEachSink([&](IBatchPagesNotification* sink) { sink->NotifyBatchPagesDeleted(added); });
        throw;
    }
    newPages.Add(added);
}

// --- the batch ---------------------------------------------------------------------------------

void CBatch::Create(const PObj::CUnicodeString& given)
{
    const PObj::CUnicodeString folder = placeOf(given);
    if (IsOpened())
        PObj::GenerateCheck(ERR_EN_BATCH_ALREADY_OPEN, path);
    if (folder.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (PObj::FileSystem::IsVirtualObject(folder))
        PObj::FileSystem::GetVirtualRootDir();  // made on first use
    if (!PObj::FileSystem::AccessDir(folder))
        PObj::FileSystem::MakeDir(folder);
    const PObj::CUnicodeString batchFile = PObj::FileSystem::Merge(folder, BatchFileName);
    if (PObj::FileSystem::AccessFile(batchFile, 0))
        PObj::GenerateCheck(ERR_EN_BATCH_EXISTS, folder);
    if (::access(Utf8(folder).c_str(), W_OK) != 0)
        PObj::ThrowFileException(5, folder);
    MakeInnerFolders(folder);
    path = folder;
    folderBatch = true;
    knownPages.clear();
    filePages.clear();
    pages = new CBatchPages(this);
    options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    savedBatchXml = PObj::CUnicodeString();
    try {
        SaveBatchFile();
        holdUserFile();
    } catch (PObj::CException*) {
        pages.Release();
        path = PObj::CUnicodeString();
        folderBatch = false;
        throw;
    }
}

void CBatch::Open(const PObj::CUnicodeString& given)
{
    const PObj::CUnicodeString folder = placeOf(given);
    if (IsOpened())
        PObj::GenerateCheck(ERR_EN_BATCH_ALREADY_OPEN, path);
    if (folder.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const PObj::CUnicodeString batchFile = PObj::FileSystem::Merge(folder, BatchFileName);
    if (!PObj::FileSystem::AccessFile(batchFile, 0))
        PObj::GenerateCheck(ERR_EN_NOT_A_BATCH, folder);
    XML::CXmlDocument document;
    try {
        CBytes raw = ReadWholeFile(batchFile);
        document.LoadFromString(Wide(std::string(raw.begin(), raw.end())));
    } catch (XML::CXmlParseException* e) {
        // The parser's words go into the error, so that the user learns where the file is damaged.
        PObj::CUnicodeString said = e->Message();
        said.Trim();
        const PObj::CUnicodeString words = PObj::CUnicodeString::Formatted(
            L" %ls, line %llu, character %llu: %ls", BatchFileName, static_cast<unsigned long long>(e->Line()),
            static_cast<unsigned long long>(e->Column()), said.Ptr());
        e->Delete();
        PObj::GenerateCheck(ERR_EN_NOT_A_BATCH, folder, words);
    }
    XML::CXmlElement root = document.GetRootElement();
    int version = 0;
    if (root.IsNull() || root.GetName() != PObj::CUnicodeString(BatchRootName) ||
        !ReadValue(root, L"version", version, 1, INT32_MAX))
        PObj::GenerateCheck(ERR_EN_NOT_A_BATCH, folder);
    if (version > BatchFolderVersion)
        PObj::GenerateCheck(ERR_EN_NEWER_BATCH_VERSION, folder);
    const bool convert = version < BatchFolderVersion;
    if (convert && !(PObj::CreateObject<IUserSession>(L"Engine.UserSession")->GetModes() & 0x20))
        PObj::GenerateCheck(ERR_EN_OLD_BATCH_VERSION, folder);
    // Every page id is a GUID text before anything is opened.
    std::vector<COM::CGuid> ids;
    PObj::CArray<XML::CXmlElement> items;
    root.GetChildrenByName(L"page", items);
    for (int i = 0; i < items.Size(); i++) {
        COM::CGuid id;
        XML::CXmlAttribute attribute = items[i].GetAttribute(L"id");
        if (attribute.IsNull() || !PageIdOf(attribute.GetText(), id) ||
            std::find(ids.begin(), ids.end(), id) != ids.end())
            PObj::GenerateCheck(ERR_EN_NOT_A_BATCH, folder);
        ids.push_back(id);
    }
    styles.Release();
    if (!ReadStylesXml(root, Styles())) {
        styles.Release();
        PObj::GenerateCheck(ERR_EN_NOT_A_BATCH, folder);
    }
    if (::access(Utf8(folder).c_str(), W_OK) != 0 ||
        ::access(Utf8(PObj::FileSystem::Merge(folder, L"pages")).c_str(), W_OK) != 0)
        PObj::ThrowFileException(5, folder);
    MakeInnerFolders(folder);
    path = folder;
    folderBatch = true;
    knownPages.clear();
    filePages.clear();
    pages = new CBatchPages(this);
    options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    try {
        for (const COM::CGuid& id : ids) {
            PObj::CPtr<CBatchPage> page(new CBatchPage(pages, 0, CNewPageSpec()));
            page->id = id;
            KnowPage(id);
            filePages.insert(std::wstring(id.ToString().Ptr()));
            // A damaged or missing page file costs only that page: it keeps an error text and
            // refuses locks, so nothing writes over what is left of it.
            bool read = false;
            try {
                CBytes raw = ReadWholeFile(PageFile(page, L".xml"));
                PObj::CUnicodeString text = Wide(std::string(raw.begin(), raw.end()));
                XML::CXmlDocument pageDocument;
                pageDocument.LoadFromString(text);
                read = page->FromXml(pageDocument.GetRootElement());
                if (read) {
                    page->savedXml = text;
                    page->savedAsRead = true;
                    page->fileText = text;
                }
            } catch (XML::CXmlParseException* e) {
                e->Delete();
            } catch (PObj::CFileException* e) {
                e->Delete();
            }
            if (!read) {
                page->damaged = true;
                page->SetErrorText(L"The page's files are damaged or missing.");
            }
            pages->AppendRead(page);
        }
        savedBatchXml = convert ? PObj::CUnicodeString() : PObj::CUnicodeString(L"?");
        SaveBatchFile();
        holdUserFile();
    } catch (PObj::CException*) {
        pages->CloseAll();
        pages.Release();
        path = PObj::CUnicodeString();
        folderBatch = false;
        throw;
    }
}

namespace {

std::atomic<size_t> batchFileWrites{0};

// The page ids engine.xml names, in its order; false (and none) when it cannot be read.
bool PageIdsOfBatchFile(const PObj::CUnicodeString& file, std::vector<std::wstring>& ids)
{
    ids.clear();
    try {
        if (!PObj::FileSystem::AccessFile(file, 0))
            return false;
        CBytes raw = ReadWholeFile(file);
        XML::CXmlDocument document;
        document.LoadFromString(Wide(std::string(raw.begin(), raw.end())));
        XML::CXmlElement root = document.GetRootElement();
        if (root.IsNull() || root.GetName() != PObj::CUnicodeString(BatchRootName))
            return false;
        PObj::CArray<XML::CXmlElement> items;
        root.GetChildrenByName(L"page", items);
        for (int i = 0; i < items.Size(); i++) {
            COM::CGuid id;
            XML::CXmlAttribute attribute = items[i].GetAttribute(L"id");
            if (!attribute.IsNull() && PageIdOf(attribute.GetText(), id))
                ids.push_back(std::wstring(id.ToString().Ptr()));
        }
    } catch (XML::CXmlParseException* e) {
        e->Delete();
        ids.clear();
        return false;
    } catch (PObj::CFileException* e) {
        e->Delete();
        ids.clear();
        return false;
    }
    return true;
}

}  // namespace

void CBatch::SaveBatchFile(bool lookAlways)
{
    if (!folderBatch)
        return;
    if (batchFileHolds > 0) {
        batchFileDue = true;
        return;
    }
    batchFileDue = false;
    // The text of this batch's pages but those left out, then the others given.
    auto textOf = [this](const std::vector<std::wstring>& others, const std::set<CBatchPage*>& left) {
        XML::CXmlDocument document;
        XML::CXmlElement root = document.SetRootElement(BatchRootName);
        root.SetAttribute(L"version", Number(BatchFolderVersion));
        for (int i = 0; i < pages->GetCount(); i++) {
            auto* page = dynamic_cast<CBatchPage*>(pages->GetItem(i).Ptr());
            if (left.count(page) == 0)
                root.AppendChild(L"page").SetAttribute(L"id", page->id.ToString());
        }
        for (const std::wstring& id : others)
            root.AppendChild(L"page").SetAttribute(L"id", PObj::CUnicodeString(id.c_str()));
        if (styles && (styles->GetIdsCount() || styles->GetStylesCount() > BuiltInStylesCount()))
            WriteStylesXml(root, styles);
        return document.SaveToString();
    };
    for (int i = 0; i < pages->GetCount(); i++)
        KnowPage(dynamic_cast<CBatchPage*>(pages->GetItem(i).Ptr())->id);
    PObj::CUnicodeString text = textOf({}, {});
    if (savedBatchXml == PObj::CUnicodeString(L"?")) {
        // Just opened: the file holds this text unless its form differs.
        savedBatchXml = text;
        return;
    }
    const bool changed = text != savedBatchXml;
    if (!changed && !lookAlways)
        return;
    // Another process may have the batch open and have added or deleted pages since this one read
    // the file: writers take turns under the lock of the batch's folder. Each keeps the pages the
    // file names that it never knew, after its own; a page the file named when this process last
    // read or wrote it and names no more was deleted by another process, and that stands: it is
    // not written back but deleted here too. A file that cannot be read tells nothing of deletions.
    const PObj::CUnicodeString file = PObj::FileSystem::Merge(path, BatchFileName);
    CHeldFile turn;
    turn.HoldFolder(path);
    std::vector<std::wstring> named, others;
    const bool readable = PageIdsOfBatchFile(file, named);
    const std::set<std::wstring> namedSet(named.begin(), named.end());
    for (const std::wstring& id : named)
        if (knownPages.count(id) == 0)
            others.push_back(id);
    std::set<CBatchPage*> gone;
    std::vector<CBatchPage*> goneInOrder;
    if (readable)
        for (int i = 0; i < pages->GetCount(); i++) {
            auto* page = dynamic_cast<CBatchPage*>(pages->GetItem(i).Ptr());
            const std::wstring id(page->id.ToString().Ptr());
            if (filePages.count(id) && namedSet.count(id) == 0) {
                gone.insert(page);
                goneInOrder.push_back(page);
            }
        }
    if (changed) {
        const PObj::CUnicodeString written = others.empty() && gone.empty() ? text : textOf(others, gone);
        std::string bytes = Utf8(XML::CXmlDocument::DeclaringUtf8(written));
        WriteFileReplacing(file, bytes.data(), bytes.size());
        batchFileWrites++;
        filePages.clear();
        for (int i = 0; i < pages->GetCount(); i++) {
            auto* page = dynamic_cast<CBatchPage*>(pages->GetItem(i).Ptr());
            if (gone.count(page) == 0)
                filePages.insert(std::wstring(page->id.ToString().Ptr()));
        }
        filePages.insert(others.begin(), others.end());
    } else if (readable) {
        filePages = namedSet;
    }
    savedBatchXml = gone.empty() ? text : textOf({}, gone);
    turn.Release();  // before the sinks hear of it: they may save again
    if (!goneInOrder.empty())
        pages->TakeDeletionOfOthers(goneInOrder);
}

size_t BatchFileWritesCount()
{
    return batchFileWrites;
}

void CBatch::copyPages(const PObj::CUnicodeString& folder, const std::vector<CBatchPage*>& list)
{
    if (!pages)
        PObj::GenerateCheck(ERR_EN_BATCH_NOT_OPEN);
    pages->Commit();
    PObj::CPtr<CBatch> target(new CBatch);
    target->Create(folder);
    try {
        for (CBatchPage* page : list) {
            if (page->damaged)
                continue;  // nothing whole is left to copy
            PObj::CPtr<CBatchPage> copy(new CBatchPage(target->pages, 0, CNewPageSpec()));
            copy->id = page->id.IsNull() ? COM::CGuid::CreateNewUniqueGuid() : page->id;
            // A page whose image file is its source JPEG is copied with that file alone.
            const PObj::CUnicodeString imageFile = folderBatch ? ImageFile(page) : PObj::CUnicodeString();
            if (!folderBatch || imageFile != PageFile(page, L".jpg")) {
                CBytes image = folderBatch ? ReadWholeFile(imageFile) : EncodePng(*PixelsOf(page->Document()->GetImage()));
                WriteFileReplacing(target->PageFile(copy, L".png"), image);
            }
            if (folderBatch) {
                for (const wchar_t* extension : {L".pdf", L".jpg"}) {
                    const PObj::CUnicodeString own = PageFile(page, extension);
                    if (PObj::FileSystem::AccessFile(own, 0))
                        WriteFileReplacing(target->PageFile(copy, extension), ReadWholeFile(own));
                }
            }
            const PObj::CUnicodeString text = page->ToXml();
            XML::CXmlDocument document;
            document.LoadFromString(text);
            if (!copy->FromXml(document.GetRootElement()))
                POBJ_INTERNAL_ERROR();  // a page reads what it writes
            target->pages->SavePage(copy);
            target->pages->AppendRead(copy);
        }
        target->SaveBatchFile();
    } catch (PObj::CException*) {
        target->Close();
        throw;
    }
    target->Close();
}

void CBatch::holdUserFile()
{
    const PObj::CUnicodeString users = PObj::FileSystem::Merge(path, L"users");
    const std::string content = Utf8(UserName()) + "\n" + Utf8(ApplicationName()) + "\n";
    for (int n = 0; n < 1000; n++) {
        PObj::CUnicodeString name = n == 0 ? PObj::CUnicodeString::Formatted(L"%d.user", static_cast<int>(::getpid()))
                                           : PObj::CUnicodeString::Formatted(L"%d-%d.user", static_cast<int>(::getpid()), n);
        PObj::CUnicodeString file = PObj::FileSystem::Merge(users, name);
        if (CHeldFile::IsHeldByAnyone(file))
            continue;
        if (userFile.TryHold(file, content))
            return;
    }
    POBJ_INTERNAL_ERROR();  // a thousand users of one process
}

void CBatch::Close()
{
    close(true);
}

void CBatch::close(bool save)
{
    if (pages) {
        try {
            if (save)
                pages->Commit();
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
        pages->CloseAll(save);
    }
    processor.Release();
    pages.Release();
    styles.Release();
    userFile.Release(true);
    path = PObj::CUnicodeString();
    folderBatch = false;
    if (!tempPath.IsEmpty()) {
        PObj::CUnicodeString folder = tempPath;
        tempPath = PObj::CUnicodeString();
        PObj::TempFile::DeleteDir(folder);
    }
}

void CBatch::Delete()
{
    const bool inFolder = folderBatch;
    const PObj::CUnicodeString folder = path;
    // The pages of a folder that goes are not written into it first.
    const bool removes = inFolder && !folder.IsEmpty();
    close(!removes);
    if (removes)
        PObj::FileSystem::DelTree(folder, false);
}

namespace {
PObj::CClassRegistrar<CBatch> batchRegistrar(L"Engine::IBatch");
}  // namespace

}  // namespace EngineImpl
