// Adding the pages of image and PDF files to a batch: headers and page sizes are read before any
// pixel is decoded or rendered.
#include "AddImages.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <leptonica/allheaders.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ImageOperations.h"
#include "EarlyPdfPage.h"
#include "PdfInput.h"
#include "PngDecode.h"
#include "Wemu/Gdi.h"

namespace EngineImpl {

namespace {

PObj::CError RegisteredAddError(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CError(id);
}

// The image-file format of a Leptonica file format.
Image::TImageFileFormat FileFormatOf(l_int32 format)
{
    switch (format) {
    case IFF_PNG:
        return Image::IFF_PNG;
    case IFF_TIFF:
    case IFF_TIFF_PACKBITS:
    case IFF_TIFF_RLE:
    case IFF_TIFF_G3:
    case IFF_TIFF_G4:
    case IFF_TIFF_LZW:
    case IFF_TIFF_ZIP:
    case IFF_TIFF_JPEG:
        return Image::IFF_TIFF;
    case IFF_JFIF_JPEG:
        return Image::IFF_JPEG;
    case IFF_BMP:
        return Image::IFF_BMP;
    case IFF_GIF:
        return Image::IFF_GIF;
    case IFF_JP2:
        return Image::IFF_JPEG2000;
    case IFF_WEBP:
        return Image::IFF_WebP;
    case IFF_PNM:
        return Image::IFF_PNM;
    default:
        return Image::IFF_Unknown;
    }
}

uint32_t LittleEndian(const CBytes& bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; i--)
        value = value << 8 | bytes[at + static_cast<size_t>(i)];
    return value;
}

// The size of the image the bytes hold (the first page of a TIFF), read from its header alone;
// false when the header cannot be read. GIF and BMP sizes are read here, because Leptonica decodes
// those files to answer.
bool ReadImageSize(const CBytes& bytes, l_int32& format, int64_t& width, int64_t& height)
{
    format = IFF_UNKNOWN;
    if (bytes.size() < 12 || findFileFormatBuffer(bytes.data(), &format) != 0 || format == IFF_UNKNOWN)
        return false;
    if (format == IFF_GIF) {
        width = LittleEndian(bytes, 6, 2);
        height = LittleEndian(bytes, 8, 2);
        return true;
    }
    if (format == IFF_BMP) {
        if (bytes.size() < 26)
            return false;
        width = static_cast<int32_t>(LittleEndian(bytes, 18, 4));
        height = static_cast<int32_t>(LittleEndian(bytes, 22, 4));
        if (height < 0)
            height = -height;
        return true;
    }
    l_int32 headerFormat = 0, w = 0, h = 0, bps = 0, spp = 0, colormap = 0;
    if (pixReadHeaderMem(bytes.data(), bytes.size(), &headerFormat, &w, &h, &bps, &spp, &colormap) != 0)
        return false;
    width = w;
    height = h;
    return true;
}

bool IsTiff(l_int32 format)
{
    return FileFormatOf(format) == Image::IFF_TIFF;
}

// The next file's bytes, read while the file before is added, and what a background thread made
// of them: whether they are a PNG to take as it stands, or else their decoded image. Only files of
// one image within the size limit are decoded ahead; the rest is left to the usual reading.
struct CReadAhead {
    CReadAhead() = default;
    CReadAhead(const CReadAhead&) = delete;
    CReadAhead& operator=(const CReadAhead&) = delete;
    ~CReadAhead() { pixDestroy(&decoded); }

    PObj::CUnicodeString path;
    CBytes bytes;
    bool examined = false;  // plain and decoded are known
    bool plain = false;
    CPlainPng facts;
    Pix* decoded = nullptr;  // owned until taken; null when the decoder refused the bytes
};

// What the background thread does: pure work on the bytes, no callback, no exception.
void ExamineAhead(CReadAhead& ahead, bool pngAsIs)
{
    try {
        l_int32 format = IFF_UNKNOWN;
        int64_t width = 0, height = 0;
        if (!ReadImageSize(ahead.bytes, format, width, height) || IsTiff(format) || !IsImageSizeAllowed(width, height) ||
            PageWorkingBytes(width, height) > PageMemoryLimit() || !AreImageLengthsSound(ahead.bytes))
            return;
        ahead.plain = pngAsIs && format == IFF_PNG && ReadPlainPng(ahead.bytes, ahead.facts);
        if (!ahead.plain)
            ahead.decoded = ReadImageBytes(ahead.bytes);
        ahead.examined = true;
    } catch (...) {  // out of memory: the usual reading reports it
        pixDestroy(&ahead.decoded);
        ahead.examined = false;
    }
}

// How many files are read ahead: each holds its bytes, and a decoded page where it is no PNG
// taken as it stands.
constexpr int FilesAhead = 3;

// The cores the process may run on (its affinity mask), which may be fewer than the machine's.
unsigned UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

// How many pages of a PDF file are rendered at once: one a core the process may run on (more
// would only share the cores, and the first page, which a window waits for, would come later),
// eight at most, and no more than half the memory the process may use holds (a page may take a
// quarter of it), judged by the largest of the first pages.
int PdfPagesAtOnce(const CPdfInput& pdf, const std::vector<int>& chosen)
{
    const int cores = static_cast<int>(std::clamp(UsableCores(), 1u, 8u));
    int64_t largest = 1;
    for (size_t k = 0; k < chosen.size() && k < static_cast<size_t>(cores); k++) {
        int64_t width = 0, height = 0;
        if (pdf.PageSize(chosen[k], kPdfResolution, width, height))
            largest = std::max(largest, PageWorkingBytes(width, height));
    }
    return static_cast<int>(std::clamp<int64_t>(2 * PageMemoryLimit() / largest, 1, cores));
}

// Copies of an unlocked PDF file, one for each thread rendering its pages: a Poppler document is
// used by one thread at a time. A copy is opened (and unlocked with the file's password) when no
// copy is free.
class CPdfCopies {
public:
    CPdfCopies(const CBytes& bytes, const PObj::CUnicodeString& name, const PObj::CUnicodeString& password,
               std::unique_ptr<CPdfInput> first)
        : bytes(bytes), name(name), password(password)
    {
        free.push_back(std::move(first));
    }

    // A copy for the caller alone, given back when the lease goes.
    class CLease {
    public:
        CLease(CPdfCopies& copies, std::unique_ptr<CPdfInput> pdf) : copies(copies), pdf(std::move(pdf)) {}
        ~CLease()
        {
            std::lock_guard<std::mutex> lock(copies.guard);
            copies.free.push_back(std::move(pdf));
        }
        CLease(const CLease&) = delete;
        CLease& operator=(const CLease&) = delete;
        CPdfInput& operator*() const { return *pdf; }
        CPdfInput* operator->() const { return pdf.get(); }

    private:
        CPdfCopies& copies;
        std::unique_ptr<CPdfInput> pdf;
    };

    std::unique_ptr<CLease> Take()
    {
        {
            std::lock_guard<std::mutex> lock(guard);
            if (!free.empty()) {
                std::unique_ptr<CPdfInput> pdf = std::move(free.back());
                free.pop_back();
                return std::make_unique<CLease>(*this, std::move(pdf));
            }
        }
        auto pdf = std::make_unique<CPdfInput>(bytes, name);
        if (pdf->IsLocked() && !pdf->Unlock(password))
            PObj::GenerateCheck(ERR_EN_WRONG_PASSWORD, name);
        return std::make_unique<CLease>(*this, std::move(pdf));
    }

private:
    const CBytes& bytes;
    const PObj::CUnicodeString name;
    const PObj::CUnicodeString password;
    std::mutex guard;
    std::vector<std::unique_ptr<CPdfInput>> free;
};

class CFileAdder {
public:
    CFileAdder(bool photo, uint32_t preprocess, IProcessingCallback* callback, IBatchAddImagesCallback* addCallback,
               const CPageAdder& add, CBatchPagesArray& newPages, int fileCount, bool pngAsIs)
        : photo(photo), preprocess(preprocess), callback(callback), addCallback(addCallback), add(add),
          newPages(newPages), fileCount(fileCount), pngAsIs(pngAsIs)
    {
    }

    // Adds the pages of one file; false when the user cancelled. The files that follow (the first
    // FilesAhead of them) are read meanwhile and their images decoded, each on a background thread
    // of its own: examining a page takes far longer than adding it.
    bool AddFile(const PObj::CUnicodeString& path, int fileIndex, const std::vector<PObj::CUnicodeString>& following)
    {
        this->path = path;
        this->fileIndex = fileIndex;
        current.reset();
        if (!aheads.empty() && aheads.front().Made->path == path) {
            aheads.front().Pending.wait();
            current = std::move(aheads.front().Made);
            aheads.pop_front();
        } else {
            aheads.clear();  // waits for their work
        }
        CBytes bytes;
        if (current)
            bytes = std::move(current->bytes);
        for (size_t i = aheads.size(); i < following.size() && i < static_cast<size_t>(FilesAhead); i++)
            if (!readAhead(following[i]))
                break;  // read in its turn; the ones after it wait for theirs
        if (!current)
            bytes = ReadWholeFile(path);
        if (CPdfInput::IsPdf(bytes))
            return addPdf(std::move(bytes));
        return addImage(bytes);
    }

    bool IsCancelled()
    {
        if (!callback)
            return false;
        callback->PumpMessages();
        return callback->IsCancelled();
    }

private:
    // Reads the file and starts decoding it in the background; false when it is left to be read
    // in its turn: a file that cannot be read now (read again then, which reports it), a PDF file.
    bool readAhead(const PObj::CUnicodeString& next)
    {
        auto made = std::make_shared<CReadAhead>();
        made->path = next;
        try {
            made->bytes = ReadWholeFile(next);
        } catch (PObj::CException* e) {
            e->Delete();
            return false;
        }
        if (CPdfInput::IsPdf(made->bytes))
            return false;
        const bool asIs = pngAsIs && !(preprocess & Engine::IPA_InvertWhileAdding);
        try {
            std::future<void> pending = std::async(std::launch::async, [made, asIs] { ExamineAhead(*made, asIs); });
            aheads.push_back(CAhead{made, std::move(pending)});
        } catch (const std::system_error&) {  // no thread to be had: the file is read in its turn
            return false;
        }
        return true;
    }

    // The pages of the file to open: every page, narrowed by the callback; ascending and unique.
    std::vector<int> pagesToOpen(int count, const PObj::CUnicodeString& password)
    {
        PObj::CArray<int> offered;
        for (int i = 0; i < count; i++)
            offered.Add(i);
        if (addCallback)
            addCallback->GetPagesToOpen(path, password, offered);
        std::vector<int> chosen;
        for (int i = 0; i < offered.Size(); i++)
            if (offered[i] >= 0 && offered[i] < count)
                chosen.push_back(offered[i]);
        std::sort(chosen.begin(), chosen.end());
        chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
        return chosen;
    }

    // Reports progress, then adds the page; false when the user cancelled before it. decode answers
    // the image of the page of that index; a PNG taken as it stands fills in the new page's size,
    // resolution and colour type. The decoding (and for an adder that keeps PNG files, the
    // encoding) runs on a helper thread while the caller's loop goes on, so that a window answers
    // its input while pages are rendered; the page is added on the calling thread.
    template <typename TDecode>
    bool addPages(const std::vector<int>& chosen, Image::TImageFileFormat format, TDecode&& decode)
    {
        for (size_t k = 0; k < chosen.size(); k++) {
            if (IsCancelled())
                return false;
            reportPage(k, chosen.size());
            CPreparedPage prepared;
            describe(prepared, chosen[k], format);
            whileLoopGoesOn([&] { prepare(prepared, decode(chosen[k], prepared.Spec), false, true); });
            addPrepared(prepared, k, chosen.size());
        }
        return true;
    }

    // As addPages, with several pages decoded at once on helper threads, each by a call of decode
    // (which must bear being called on several threads at once) and each with a prepared page of
    // its own to fill in (OwnContent points into it). The pages are added in their order, each as
    // soon as it and the ones before it are ready, then told to added. While a page is waited for,
    // a page decoded after it frees its thread for the next one: up to atOnce are decoded at a time,
    // and where the pages ready hold only their PNG bytes as many again may wait for their turn.
    // When the adding stops (cancelled, an error) the pages not begun are not decoded, and the ones
    // under way are waited for.
    template <typename TDecode, typename TAdded>
    bool addPagesAtOnce(const std::vector<int>& chosen, Image::TImageFileFormat format, int atOnce,
                        TDecode&& decode, TAdded&& added)
    {
        struct CUnderWay {
            std::unique_ptr<CPreparedPage> Page;
            std::future<void> Done;
        };
        std::atomic<bool> stopped{false};
        bool firstAdded = false;
        std::deque<CUnderWay> underWay;
        // The pages under way are waited for however the adding ends; their errors go with them.
        struct CWaitAll {
            std::atomic<bool>& stopped;
            std::deque<CUnderWay>& underWay;
            ~CWaitAll()
            {
                stopped = true;
                for (CUnderWay& page : underWay) {
                    if (!page.Done.valid())
                        continue;
                    try {
                        page.Done.get();
                    } catch (PObj::CException* e) {
                        e->Delete();
                    } catch (...) {
                    }
                }
            }
        } waitAll{stopped, underWay};
        size_t begun = 0;
        auto begin = [&] {
            CUnderWay next{std::make_unique<CPreparedPage>(), std::future<void>()};
            describe(*next.Page, chosen[begun], format);
            CPreparedPage* page = next.Page.get();
            const int index = chosen[begun];
            const bool first = begun == 0;
            // While a window waits for the first page, the pages after it are rendered at a lower
            // priority than it and the window (their threads end with them).
            const bool behind = !first && callback && !firstAdded;
            auto work = [this, page, index, first, behind, &decode, &stopped] {
                if (behind)
                    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), BehindNiceness);
                if (!stopped)
                    prepare(*page, decode(index, *page, stopped), first);
            };
            try {
                next.Done = std::async(std::launch::async, work);
            } catch (const std::system_error&) {  // no thread to be had: decoded when its turn comes
                next.Done = std::async(std::launch::deferred, work);
            }
            underWay.push_back(std::move(next));
            begun++;
        };
        const size_t running = static_cast<size_t>(std::max(1, atOnce));
        const size_t ahead = pngAsIs ? 2 * running : running;
        // Begins pages while fewer than `running` are being decoded and the pages begun stay within
        // `ahead` of the one to add next (k). Until the first page is added one thread fewer runs:
        // the window that waits for the page draws meanwhile on a core of its own.
        auto topUp = [&](size_t k) {
            size_t decoding = 0;
            for (CUnderWay& page : underWay)
                if (page.Done.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                    decoding++;
            const size_t now = k == 0 && callback && running > 2 ? running - 1 : running;
            for (; decoding < now && begun < chosen.size() && begun < k + ahead; decoding++)
                begin();
        };
        for (size_t k = 0; k < chosen.size(); k++) {
            if (IsCancelled())
                return false;
            topUp(k);
            reportPage(k, chosen.size());
            CUnderWay& first = underWay.front();
            // A cancel while the page is made lets it end as it would for a moment, then stops the
            // pages under way (their renders see the flag between the operators they draw): a page
            // that ends is added as before the cancel, one that was stopped is not.
            if (callback) {
                std::chrono::steady_clock::time_point cancelSeen{};
                while (first.Done.wait_for(std::chrono::milliseconds(PumpMilliseconds)) == std::future_status::timeout) {
                    callback->PumpMessages();
                    if (!stopped && callback->IsCancelled()) {
                        const auto now = std::chrono::steady_clock::now();
                        if (cancelSeen == std::chrono::steady_clock::time_point{})
                            cancelSeen = now;
                        else if (now - cancelSeen > std::chrono::milliseconds(CancelGraceMilliseconds))
                            stopped = true;
                    }
                    topUp(k);
                }
            }
            if (stopped) {
                try {
                    first.Done.get();
                } catch (PObj::CException* e) {
                    e->Delete();
                    return false;
                }
            } else {
                try {
                    first.Done.get();
                } catch (PObj::CCheckException* e) {
                    // A render stopped as the process stops: the adding ends as cancelled.
                    if (e->Error().Id() != ERR_EN_PAGE_RENDER_STOPPED.Id())
                        throw;
                    e->Delete();
                    return false;
                }
            }
            std::unique_ptr<CPreparedPage> page = std::move(first.Page);
            underWay.pop_front();
            topUp(k + 1);  // decoded while this one is added
            addPrepared(*page, k, chosen.size());
            added(*page);
            firstAdded = true;
        }
        return true;
    }

    void reportPage(size_t k, size_t count)
    {
        if (addCallback)
            addCallback->ReportProcessingProgress(static_cast<int>(k) + 1, static_cast<int>(count), fileIndex + 1,
                                                  fileCount);
    }

    // A new page's description before its image is known.
    struct CPreparedPage;
    void describe(CPreparedPage& prepared, int indexInFile, Image::TImageFileFormat format) const
    {
        prepared.Spec.Source.Kind = 1;  // a file
        prepared.Spec.Source.Path = path;
        prepared.Spec.Source.IndexInFile = indexInFile;
        prepared.Spec.Source.FileFormat = format;
        prepared.Spec.Preprocessing.IsPhoto = photo;
    }

    void addPrepared(const CPreparedPage& prepared, size_t k, size_t count)
    {
        PObj::CPtr<IBatchPage> page = add(prepared.Spec, prepared.Image);
        if (page)
            newPages.Add(page);
        if (callback)
            callback->ReportPercentage(static_cast<int>(
                (fileIndex * 100 + (static_cast<int>(k) + 1) * 100 / static_cast<int>(count)) / std::max(1, fileCount)));
    }

    // A page's image as the adder takes it: inverted when the settings say so, and encoded as the
    // PNG file the adder keeps, with the page's size, resolution and colour type read from it. The
    // first page of a file keeps its pixels beside the file's bytes for the window that shows it at
    // once, with the reduced copy a view showing the whole page scales from made here, off the
    // window's thread. Pages decoded one at a time (image files, the pages of a TIFF) keep them
    // too (keep): their reading takes them rather than decoding the file just written.
    struct CPreparedPage {
        CNewPageSpec Spec;
        CNewPageImage Image;
        CBytes Encoded;
        CBytes OwnContent;  // a PDF page's, where it keeps its own text
        CBytes Jpeg;        // a PDF page's that is one JPEG image
    };
    void prepare(CPreparedPage& prepared, CNewPageImage image, bool first = false, bool keep = false) const
    {
        if (image.Pixels && (preprocess & Engine::IPA_InvertWhileAdding)) {
            Pix* inverted = pixInvert(nullptr, image.Pixels->Get());
            if (!inverted)
                POBJ_INTERNAL_ERROR();
            image.Pixels = std::make_shared<CPixels>(inverted);
            image.Jpeg = nullptr;  // the pixels are not the JPEG's any longer
        }
        if (image.Pixels && pngAsIs) {
            Pix* pix = image.Pixels->Get();
            prepared.Spec.Width = pixGetWidth(pix);
            prepared.Spec.Height = pixGetHeight(pix);
            prepared.Spec.Resolution = pixGetXRes(pix);
            prepared.Spec.ColorType = InternalFormatOf(*image.Pixels);
            // A page kept as its JPEG has that file for its image (no PNG is written for it until
            // its image changes): the pixels it decodes to are kept as the PNG's would be, and
            // otherwise left, not held while the page waits to be added.
            if (image.Jpeg) {
                if (first)
                    try {
                        image.Pixels->Reduced(2);
                    } catch (PObj::CException* e) {
                        e->Delete();
                    }
                if (first || keep)
                    image.Encoded = std::move(image.Pixels);
                image.Pixels.reset();
                prepared.Image = image;
                return;
            }
            // The first page's reduced copy is made beside the encoding (a copy that cannot be made
            // now is made, or reported, when a view asks for it).
            std::future<void> reducing;
            if (first)
                try {
                    reducing = std::async(std::launch::async, [pixels = image.Pixels] {
                        try {
                            pixels->Reduced(2);
                        } catch (PObj::CException* e) {
                            e->Delete();
                        } catch (...) {
                        }
                    });
                } catch (const std::system_error&) {
                }
            prepared.Encoded = EncodePngQuickly(*image.Pixels);
            if (reducing.valid())
                reducing.get();
            if (first || keep)
                image.Encoded = std::move(image.Pixels);
            image.Pixels.reset();
            image.Png = &prepared.Encoded;
        }
        prepared.Image = image;
    }

    // Runs the work on a helper thread and keeps the caller's loop going (PumpMessages) until it
    // is done; its exception is the caller's. Without a callback, or without a thread to be had,
    // the work runs here.
    template <typename TWork>
    void whileLoopGoesOn(TWork&& work)
    {
        if (!callback)
            return work();
        std::future<void> done;
        try {
            done = std::async(std::launch::async, [&work] { work(); });
        } catch (const std::system_error&) {
            return work();
        }
        try {
            while (done.wait_for(std::chrono::milliseconds(PumpMilliseconds)) != std::future_status::ready)
                callback->PumpMessages();
        } catch (...) {
            done.wait();  // the work uses what the caller holds
            throw;
        }
        done.get();
    }

    // How often the loop is given its turn while a page is decoded: often enough that a window
    // draws a page it was just given within a frame or two.
    static constexpr int PumpMilliseconds = 3;
    // How long a page being made may go on after a cancel before it is stopped.
    static constexpr int CancelGraceMilliseconds = 300;
    // The niceness of a page's thread while a window waits for the page before it.
    static constexpr int BehindNiceness = 5;

    // A page decoded from a JPEG file stays that file where nothing was made of its pixels.
    void keepJpeg(CNewPageImage& image, const CBytes& jpeg) const
    {
        Pix* pix = image.Pixels->Get();
        if (!(preprocess & Engine::IPA_InvertWhileAdding) &&
            IsJpegKeptAsItIs(jpeg, pixGetWidth(pix), pixGetHeight(pix), pixGetDepth(pix)))
            image.Jpeg = &jpeg;
    }

    bool addImage(const CBytes& bytes)
    {
        l_int32 format = IFF_UNKNOWN;
        if (bytes.size() < 12 || findFileFormatBuffer(bytes.data(), &format) != 0 || format == IFF_UNKNOWN ||
            !AreImageLengthsSound(bytes))
            PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, path);
        if (IsTiff(format))
            return addTiff(bytes);
        int64_t width = 0, height = 0;
        if (!ReadImageSize(bytes, format, width, height))
            PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, path);
        if (!IsImageSizeAllowed(width, height))
            PObj::GenerateCheck(width > 0 && height > 0 ? ERR_EN_IMAGE_TOO_LARGE : ERR_EN_BAD_IMAGE_FILE, path);
        CheckPageMemory(width, height, path);
        // A PNG that decodes to a page image as it stands becomes the page's file undecoded: the
        // page's pixels are decoded from it when first used.
        const bool asIs = pngAsIs && format == IFF_PNG && !(preprocess & Engine::IPA_InvertWhileAdding);
        const bool examined = current && current->examined;
        return addPages(pagesToOpen(1, PObj::CUnicodeString()), FileFormatOf(format), [&](int, CNewPageSpec& spec) {
            CNewPageImage image;
            CPlainPng plain;
            if (examined ? current->plain : asIs && ReadPlainPng(bytes, plain)) {
                if (examined)
                    plain = current->facts;
                spec.Width = plain.Width;
                spec.Height = plain.Height;
                spec.Resolution = plain.Resolution;
                spec.ColorType = plain.Format;
                image.Png = &bytes;
            } else {
                Pix* decoded = nullptr;
                if (examined)
                    std::swap(decoded, current->decoded);
                else
                    decoded = ReadImageBytes(bytes);
                image.Pixels = PixelsOfDecoded(decoded, path);
                if (format == IFF_JFIF_JPEG)
                    keepJpeg(image, bytes);
            }
            return image;
        });
    }

    // Every page's header is read before the page is decoded.
    bool addTiff(const CBytes& bytes)
    {
        l_int32 count = 0;
        FILE* stream = fmemopen(const_cast<unsigned char*>(bytes.data()), bytes.size(), "rb");
        const bool counted = stream && tiffGetCount(stream, &count) == 0;
        if (stream)
            fclose(stream);
        if (!counted)
            PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, path);
        if (count <= 0)
            PObj::GenerateCheck(ERR_EN_NO_PAGES, path);
        return addPages(pagesToOpen(count, PObj::CUnicodeString()), Image::IFF_TIFF, [&](int index, CNewPageSpec&) {
            l_int32 w = 0, h = 0, bps = 0, spp = 0, resolution = 0, colormap = 0, pageFormat = 0;
            if (readHeaderMemTiff(bytes.data(), bytes.size(), index, &w, &h, &bps, &spp, &resolution, &colormap,
                                  &pageFormat) != 0)
                PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, path);
            if (!IsImageSizeAllowed(w, h))
                PObj::GenerateCheck(ERR_EN_IMAGE_TOO_LARGE, path);
            CheckPageMemory(w, h, path);
            return CNewPageImage{PixelsOfDecoded(pixReadMemTiff(bytes.data(), bytes.size(), index), path)};
        });
    }

    bool addPdf(CBytes bytes)
    {
        auto pdf = std::make_unique<CPdfInput>(bytes, path);
        PObj::CUnicodeString password;
        if (pdf->IsLocked()) {
            // The user is asked again after a wrong password, three times at most.
            bool opened = false;
            for (int attempt = 0; attempt < 3 && !opened; attempt++) {
                if (!addCallback || !addCallback->RequestPasswordCallback(path, password, attempt > 0))
                    break;
                opened = pdf->Unlock(password);
            }
            if (!opened)
                PObj::GenerateCheck(ERR_EN_WRONG_PASSWORD, path);
        }
        const int count = pdf->PageCount();
        if (count <= 0)
            PObj::GenerateCheck(ERR_EN_NO_PAGES, path);
        const std::vector<int> chosen = pagesToOpen(count, password);
        const int atOnce = PdfPagesAtOnce(*pdf, chosen);
        // The pages are rendered several at once, each thread on a copy of the file of its own.
        CPdfCopies copies(bytes, path, password, std::move(pdf));
        // A page with text of its own keeps it (and its content, alone as a PDF of its own) and is
        // not read again; the user hears of it once for the file.
        std::vector<int> kept;
        const bool added = addPagesAtOnce(chosen, Image::IFF_PDF, atOnce, [&](int index, CPreparedPage& page,
                                                                             const std::atomic<bool>& stopped) {
            std::unique_ptr<CPdfCopies::CLease> copy = copies.Take();
            // A scanned page that is one JPEG image is that image, at its own resolution, and
            // keeps its JPEG as a JPEG file's page does.
            int resolution = 0;
            if ((*copy)->PageAsJpeg(index, page.Jpeg, resolution)) {
                Pix* decoded = ReadImageBytes(page.Jpeg);
                if (decoded) {
                    pixSetResolution(decoded, resolution, resolution);
                    CNewPageImage image{PixelsOfDecoded(decoded, path)};
                    keepJpeg(image, page.Jpeg);
                    return image;
                }
            }
            CBytes().swap(page.Jpeg);
            CRenderBounds bounds;
            bounds.Stop = &stopped;
            // The first page may have been rendered while the program started.
            CPixelsPtr early = TakeEarlyPdfPage(bytes, index, &stopped);
            CNewPageImage image{early ? early : (*copy)->RenderPage(index, kPdfResolution, bounds)};
            if ((*copy)->HasOwnText(index))
                page.OwnContent = (*copy)->PageAlone(index);
            if (!page.OwnContent.empty())
                image.OwnContent = &page.OwnContent;
            return image;
        }, [&](const CPreparedPage& page) {
            if (page.Image.OwnContent)
                kept.push_back(page.Spec.Source.IndexInFile + 1);
        });
        if (!kept.empty())
            TellUser(std::string(PObj::WideToUtf8(path.Ptr(), path.Length()).Ptr()) + ": " + KeptPagesText(kept));
        return added;
    }

    bool photo;
    uint32_t preprocess;
    IProcessingCallback* callback;
    IBatchAddImagesCallback* addCallback;
    const CPageAdder& add;
    CBatchPagesArray& newPages;
    int fileCount;
    bool pngAsIs;
    PObj::CUnicodeString path;
    int fileIndex = 0;
    std::shared_ptr<CReadAhead> current;  // this file's, when it was read ahead
    // The files read ahead, in their order, with the background work on each (its future waits
    // for the work when it is dropped).
    struct CAhead {
        std::shared_ptr<CReadAhead> Made;
        std::future<void> Pending;
    };
    std::deque<CAhead> aheads;
};

// The sink of the lines for the user, null for standard error.
struct CUserLines {
    std::mutex lock;
    std::function<void(const std::string&)> sink;
};

CUserLines& UserLines()
{
    static auto* lines = new CUserLines;  // never destroyed: a worker may still tell the user
    return *lines;
}

class CUserLinesObject : public IUserLines {
public:
    void SetSink(std::function<void(const std::string& line)> sink) override
    {
        std::lock_guard<std::mutex> guard(UserLines().lock);
        UserLines().sink = std::move(sink);
    }
};

PObj::CClassRegistrar<CUserLinesObject> userLinesRegistrar(L"Engine::IUserLines");

}  // namespace

void TellUser(const std::string& line)
{
    CUserLines& lines = UserLines();
    std::lock_guard<std::mutex> guard(lines.lock);
    if (lines.sink) {
        lines.sink(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::string KeptPagesText(const std::vector<int>& numbers)
{
    std::string list;
    for (size_t i = 0; i < numbers.size(); i++) {
        if (i > 0)
            list += i + 1 == numbers.size() ? " and " : ", ";
        list += std::to_string(numbers[i]);
    }
    return numbers.size() == 1 ? "page " + list + " has text of its own; kept"
                               : "pages " + list + " have text of their own; kept";
}

const PObj::CError ERR_EN_NO_PAGES = RegisteredAddError(L"ERR_EN_NO_PAGES", L"The file %0 holds no pages.");
const PObj::CError ERR_EN_WRONG_PASSWORD =
    RegisteredAddError(L"ERR_EN_WRONG_PASSWORD", L"The file %0 is protected and no correct password was given.");

void AddImageFiles(const PObj::CArray<PObj::CUnicodeString>& paths, bool forceAsPhoto, uint32_t preprocessAttributes,
                   IProcessingCallback* callback, IBatchAddImagesCallback* addCallback, const CPageAdder& add,
                   CBatchPagesArray& newPages, bool pngAsIs)
{
    CFileAdder adder(forceAsPhoto, preprocessAttributes, callback, addCallback, add, newPages, paths.Size(), pngAsIs);
    // A page rendered early and not taken by this import is not kept.
    struct CDropEarly {
        ~CDropEarly() { DropEarlyPdfPage(); }
    } dropEarly;
    if (callback) {
        callback->NotifyProcessingStart();
        callback->ReportPercentage(0);
    }
    try {
        for (int i = 0; i < paths.Size(); i++) {
            if (adder.IsCancelled())
                break;
            bool goOn = true;
            try {
                std::vector<PObj::CUnicodeString> following;
                for (int k = i + 1; k < paths.Size() && k <= i + FilesAhead; k++)
                    following.push_back(paths[k]);
                goOn = adder.AddFile(paths[i], i, following);
            } catch (PObj::CCheckException* e) {
                const PObj::CUnicodeString text = e->MessageText();
                e->Delete();
                if (addCallback)
                    addCallback->ReportAddImageError(paths[i], text);
            } catch (PObj::CFileException* e) {
                const PObj::CUnicodeString text = e->MessageText();
                e->Delete();
                if (addCallback)
                    addCallback->ReportAddImageError(paths[i], text);
            }
            if (!goOn)
                break;
        }
    } catch (PObj::CException*) {
        if (callback)
            callback->NotifyProcessingEnd();
        throw;
    }
    if (callback) {
        callback->ReportPercentage(100);
        callback->NotifyProcessingEnd();
    }
}

CPixelsPtr DecodeBitmap(NSBITMAP* bitmap)
{
    CGImageRef image = bitmap ? bitmap->Ptr() : nullptr;
    if (!image)
        return CPixelsPtr();
    const size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    if (width > static_cast<size_t>(kMaxImageSide) || height > static_cast<size_t>(kMaxImageSide) ||
        !IsImageSizeAllowed(static_cast<int64_t>(width), static_cast<int64_t>(height)))
        return CPixelsPtr();
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 0, space,
                                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    if (!context)
        return CPixelsPtr();
    const CGRect all = CGRectMake(0, 0, static_cast<CGFloat>(width), static_cast<CGFloat>(height));
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, all);
    CGContextDrawImage(context, all, image);
    CGContextFlush(context);
    const auto* rows = static_cast<const unsigned char*>(CGBitmapContextGetData(context));
    const size_t stride = CGBitmapContextGetBytesPerRow(context);
    Pix* pix = rows ? pixCreate(static_cast<int>(width), static_cast<int>(height), 32) : nullptr;
    if (!pix) {
        CGContextRelease(context);
        return CPixelsPtr();
    }
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    for (size_t y = 0; y < height; y++) {
        const auto* row = reinterpret_cast<const uint32_t*>(rows + y * stride);
        l_uint32* line = data + static_cast<ptrdiff_t>(y) * wpl;
        for (size_t x = 0; x < width; x++)  // opaque on the white ground
            composeRGBPixel(static_cast<int>(row[x] >> 16 & 0xFF), static_cast<int>(row[x] >> 8 & 0xFF),
                            static_cast<int>(row[x] & 0xFF), line + x);
    }
    CGContextRelease(context);
    pixSetResolution(pix, 300, 300);
    return std::make_shared<CPixels>(pix);
}

}  // namespace EngineImpl
