// Adding image and PDF files to a batch: page order and narrowing, resolutions, PDF pages and
// passwords, bad files, insertion and cancellation. The test writes its inputs itself.
#include <gtest/gtest.h>

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include <cairo-pdf.h>
#include <cairo.h>
#include <leptonica/allheaders.h>

#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"
#include "Toolset/Tools/TempFolder.h"
#include "Wemu/Gdi.h"

// Runs AddImages and AddPageFromBitmap on an in-memory batch and compares what comes out with
// values worked out by hand. The fixture writes input files into a temporary folder, passes their
// paths to the batch's processor, and then reads the result from three sides: the pages in the
// batch, the calls recorded by the callbacks, and the notifications heard by a sink on the page
// collection. The recorder also steers the engine, since its fields decide the password answer,
// the narrowing of pages and the moment of cancelling. Set those fields before Add and after
// StartAgain, which puts them back to their defaults.
extern char** environ;

namespace AddImagesTesting {
namespace {

std::string Narrow(const PObj::CUnicodeString& text)
{
    return EngineTesting::Utf8Of(text);
}

// Records what the engine tells the callbacks, and answers as told.
class CRecordingCallbacks : public IProcessingCallback, public IBatchAddImagesCallback {
public:
    void PumpMessages() override {}
    // Cancelling is driven by the progress reports: with cancelAfterPages at 2 the answer turns
    // true once two pages have been reported and stays true. At -1 it never does, and 0 would
    // cancel from the first question.
    bool IsCancelled() override { return cancelAfterPages >= 0 && progress.size() >= static_cast<size_t>(cancelAfterPages); }
    void ReportPercentage(int percent) override { percents.push_back(percent); }
    void NotifyProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity) override {}
    void NotifyProcessingStart() override { log.push_back("start"); }
    void NotifyProcessingEnd() override { log.push_back("end"); }

    void ReportProcessingProgress(int page, int pages, int file, int files) override
    {
        progress.push_back(std::to_string(page) + "/" + std::to_string(pages) + " of " + std::to_string(file) + "/" +
                           std::to_string(files));
    }
    void ReportAddImageError(const PObj::CUnicodeString& file, const PObj::CUnicodeString& text) override
    {
        errors.push_back(Narrow(PObj::FileSystem::GetNameExt(file)));
        errorTexts.push_back(Narrow(text));
    }
    bool RequestPasswordCallback(const PObj::CUnicodeString& file, PObj::CUnicodeString& password, bool retry) override
    {
        // Only the name and extension are kept, so expectations do not depend on the temporary
        // folder. A request made after a refused password gets the suffix, for example "e.pdf
        // again".
        passwordRequests.push_back(Narrow(PObj::FileSystem::GetNameExt(file)) + (retry ? " again" : ""));
        password = givenPassword;
        // False means that no password is given, which is a different case from answering true
        // with a wrong one.
        return answerPassword;
    }
    // The array is both input and output: it arrives with the zero-based indexes of the file's
    // pages, and what is left in it on return is what gets opened. The offer must be recorded
    // before it is narrowed.
    void GetPagesToOpen(const PObj::CUnicodeString& path, const PObj::CUnicodeString& password,
                        PObj::CArray<int>& pages) override
    {
        std::string offered;
        for (int i = 0; i < pages.Size(); i++)
            offered += std::to_string(pages[i]);
        pagesOffered.push_back(Narrow(PObj::FileSystem::GetNameExt(path)) + ":" + offered);
        // Narrowing applies to the one file whose name and extension match narrowFile; the other
        // files keep all the pages offered.
        if (PObj::FileSystem::GetNameExt(path) == PObj::CUnicodeString(narrowFile.c_str())) {
            pages.DeleteAll();
            for (int page : narrowTo)
                pages.Add(page);
        }
    }

    std::vector<std::string> log, progress, errors, errorTexts, passwordRequests, pagesOffered;
    std::vector<int> percents;
    std::wstring narrowFile;
    std::vector<int> narrowTo;
    PObj::CUnicodeString givenPassword;
    bool answerPassword = true;
    int cancelAfterPages = -1;
};

// Notes the size of each notification, so a list of ones shows that pages were announced singly,
// whereas one entry of 6 would mean they came in one batch.
class CAddedSink : public IBatchPagesNotification {
public:
    void NotifyBatchPagesDeleted(const CBatchPagesArray&) override {}
    void NotifyBatchPagesAdded(const CBatchPagesArray& pages) override
    {
        added.push_back(pages.Size());
        if (progress)
            heardAt.push_back(static_cast<int>(progress->size()));
    }
    void NotifyBatchPagesChanged(const CBatchPagesArray&) override {}
    std::vector<int> added;
    // How many pages the progress had reported each time the sink heard, when it is watched.
    const std::vector<std::string>* progress = nullptr;
    std::vector<int> heardAt;
};

// What a page's image says of itself.
struct CPageImage {
    // The two -1 values stay in place when the image offers no metadata, so that case cannot be
    // mistaken for a format or for "not a photo", which is 0.
    int width = 0, height = 0, xResolution = 0, yResolution = 0, sourceFormat = -1, photo = -1;
};

CPageImage ImageOf(IBatchPage* page)
{
    // The lock lasts until the function returns, so the image is fetched and measured while the
    // page is held. Only plain numbers leave the function.
    EngineTesting::CPageLocked locked(page);
    PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
    CPageImage info;
    info.width = image->GetWidth();
    info.height = image->GetHeight();
    info.xResolution = image->GetXResolution();
    info.yResolution = image->GetYResolution();
    if (auto* metadata = dynamic_cast<const Image::IImageMetadata*>(image.Ptr())) {
        metadata->GetIntEntry(L"img/sourceFileFormat", info.sourceFormat);
        metadata->GetIntEntry(L"isPhoto", info.photo);
    }
    return info;
}



// A grey image of the size with a dark square, at the resolutions.
Pix* Picture(int width, int height, int depth, int xResolution, int yResolution)
{
    Pix* pix = pixCreate(width, height, depth);
    // Setting all bits means white at 8 bits per pixel but black at 1 bit, where a set bit is ink.
    // The square cleared next is therefore black on white in the PNG and JPEG inputs, and white on
    // black in the TIFF pages. The caller owns the result and must call pixDestroy.
    pixSetAll(pix);
    pixRasterop(pix, 2, 2, 5, 5, PIX_CLR, nullptr, 0, 0);
    pixSetResolution(pix, xResolution, yResolution);
    return pix;
}

// Runs a program with its arguments (no shell); its exit code.
int RunProgram(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The argument list must end with a null pointer. The other entries point into the caller's
    // strings, which outlive the call because the function waits for the child.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and gives -1, the same as a program that could
    // not be started, so a caller need only compare with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class AddImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        auto* source = PObj::CheckCast<INotifySource<IBatchPagesNotification>>(batch->GetPages());
        source->Advise(&sink, 0);
    }
    void TearDown() override
    {
        // The batch holds the sink by plain address, and fixture members are destroyed in reverse
        // order, the sink before the batch. Unsubscribing here, ahead of Close, ensures that no
        // notification reaches a sink that is gone.
        PObj::CheckCast<INotifySource<IBatchPagesNotification>>(batch->GetPages())->Unadvise(&sink);
        batch->Close();
    }
    std::string PathOf(const char* name) const { return Narrow(PObj::FileSystem::Merge(folder.GetName(), PObj::CUnicodeString(name))); }
    PObj::CUnicodeString Wide(const std::string& path) const { return PObj::CUnicodeString(path.c_str()); }

    // A PNG of 100×80 at 200×100 dpi, a JPEG of 90×70 at 150 dpi, a TIFF of three pages
    // (60×40, 61×41, 62×42 at 300 dpi) and a PDF of two A4 pages.
    void WriteInputs()
    {
        Pix* png = Picture(100, 80, 8, 200, 100);
        pixWrite(PathOf("a.png").c_str(), png, IFF_PNG);
        pixDestroy(&png);
        Pix* grey = Picture(90, 70, 8, 150, 150);
        // The picture is converted to 32 bits so that the JPEG is written in colour; the
        // resolution is then set on the copy, as that is the one written.
        Pix* jpeg = pixConvertTo32(grey);
        pixSetResolution(jpeg, 150, 150);
        pixWrite(PathOf("c.jpg").c_str(), jpeg, IFF_JFIF_JPEG);
        pixDestroy(&grey);
        pixDestroy(&jpeg);
        for (int i = 0; i < 3; i++) {
            Pix* page = Picture(60 + i, 40 + i, 1, 300, 300);
            // The first page creates the file and the later ones are appended, so calling
            // WriteInputs again starts a new TIFF instead of growing the old one. The sizes differ
            // by one pixel per page, which lets a test tell which page it got.
            pixWriteTiff(PathOf("b.tif").c_str(), page, IFF_TIFF_G4, i == 0 ? "w" : "a");
            pixDestroy(&page);
        }
        WritePdf(PathOf("d.pdf"));
    }
    static void WritePdf(const std::string& path)
    {
        // The size is in points, 72 to the inch: at 300 dpi the width gives 595.276 / 72 × 300 =
        // 2480 pixels and the height 841.89 / 72 × 300 = 3508, the figures the tests expect.
        cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 595.276, 841.89);
        cairo_t* context = cairo_create(surface);
        for (int page = 0; page < 2; page++) {
            cairo_rectangle(context, 72, 72 + page * 100, 144, 72);
            cairo_fill(context);
            cairo_show_page(context);
        }
        cairo_destroy(context);
        // The context holds a reference to the surface, so the PDF is finished on disk only when
        // both are released. Reading the file before this point would find it incomplete.
        cairo_surface_destroy(surface);
    }
    void Add(const std::vector<std::string>& names, IBatchPage* before = nullptr, bool photo = false)
    {
        PObj::CArray<PObj::CUnicodeString> paths;
        for (const std::string& name : names)
            paths.Add(Wide(PathOf(name.c_str())));
        // Emptied first so that afterwards the array holds the pages of this call alone, and
        // added[0] is its first page.
        added.DeleteAll();
        batch->GetProcessor()->AddImages(paths, photo, &callbacks, &callbacks, before, added);
    }
    // The document emptied and the callbacks' records cleared, for the next case of a table.
    void StartAgain()
    {
        // The pages are collected first and deleted in one go, because deleting inside the loop
        // would shift the indexes it walks over.
        CBatchPagesArray all;
        for (int i = 0; i < batch->GetPages()->GetCount(); i++)
            all.Add(batch->GetPages()->GetItem(i));
        batch->GetPages()->DeletePages(all);
        batch->GetPages()->Commit();
        callbacks = CRecordingCallbacks();
    }
    // Gives one line per page in batch order, such as "3 b.tif#2": the page number counts from 1,
    // the index within the file from 0. A page whose source is not of kind 1 shows "-" in place of
    // a file name.
    std::vector<std::string> Sources() const
    {
        std::vector<std::string> sources;
        for (int i = 0; i < batch->GetPages()->GetCount(); i++) {
            PObj::CPtr<IBatchPage> page = batch->GetPages()->GetItem(i);
            const CBatchPageImageSource source = page->GetImageSource();
            sources.push_back(std::to_string(page->GetNumber()) + " " +
                              (source.Kind == 1 ? Narrow(PObj::FileSystem::GetNameExt(source.Path)) : std::string("-")) +
                              "#" + std::to_string(source.IndexInFile));
        }
        return sources;
    }

    CTempFolder folder{PObj::TempFile::GetTemporaryDir()};
    PObj::CPtr<IBatch> batch;
    CAddedSink sink;
    CRecordingCallbacks callbacks;
    CBatchPagesArray added;
};

TEST_F(AddImages, FilesGivePagesInOrderNarrowedByTheCaller)
{
    WriteInputs();
    callbacks.narrowFile = L"b.tif";
    // Given in reverse on purpose: the expected pages are b.tif#0 and then b.tif#2, so the choice
    // selects pages but does not reorder them.
    callbacks.narrowTo = {2, 0};
    Add({"a.png", "b.tif", "c.jpg", "d.pdf"});

    EXPECT_EQ((std::vector<std::string>{"1 a.png#0", "2 b.tif#0", "3 b.tif#2", "4 c.jpg#0", "5 d.pdf#0", "6 d.pdf#1"}),
              Sources());
    ASSERT_EQ(6, added.Size());
    EXPECT_EQ(1, added[0]->GetNumber());
    EXPECT_EQ(6, added[5]->GetNumber());
    EXPECT_EQ(std::vector<int>(6, 1), sink.added);  // the sinks hear of each page as it comes
    EXPECT_EQ((std::vector<std::string>{"a.png:0", "b.tif:012", "c.jpg:0", "d.pdf:01"}), callbacks.pagesOffered);
    // The page total is the one left after narrowing: b.tif has three pages but counts to 2. Both
    // page and file numbers start at 1.
    EXPECT_EQ((std::vector<std::string>{"1/1 of 1/4", "1/2 of 2/4", "2/2 of 2/4", "1/1 of 3/4", "1/2 of 4/4", "2/2 of 4/4"}),
              callbacks.progress);
    EXPECT_EQ((std::vector<std::string>{"start", "end"}), callbacks.log);
    EXPECT_EQ(100, callbacks.percents.back());
    EXPECT_TRUE(callbacks.errors.empty());

    const struct {
        int width, height, resolution, format;
    } expected[] = {
        {100, 160, 200, Image::IFF_PNG},  // 200×100 dpi resampled to 200×200
        {60, 40, 300, Image::IFF_TIFF},   {62, 42, 300, Image::IFF_TIFF},  {90, 70, 150, Image::IFF_JPEG},
        {2480, 3508, 300, Image::IFF_PDF}, {2480, 3508, 300, Image::IFF_PDF},
    };
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        const CPageImage image = ImageOf(added[i]);
        EXPECT_EQ(expected[i].width, image.width);
        EXPECT_EQ(expected[i].height, image.height);
        EXPECT_EQ(expected[i].resolution, image.xResolution);
        EXPECT_EQ(expected[i].resolution, image.yResolution);
        EXPECT_EQ(expected[i].format, image.sourceFormat);
        EXPECT_EQ(0, image.photo);
    }
}

TEST_F(AddImages, PagesGoBeforeTheGivenPageAsPhotos)
{
    EngineTesting::AddPage(batch);
    PObj::CPtr<IBatchPage> second = EngineTesting::AddPage(batch);
    // Forgets what the sink heard while the two starting pages were made, so the check below
    // counts only the pages from files.
    sink.added.clear();
    WriteInputs();
    Add({"a.png", "c.jpg"}, second, true);
    EXPECT_EQ((std::vector<std::string>{"1 -#0", "2 a.png#0", "3 c.jpg#0", "4 -#0"}), Sources());
    EXPECT_EQ(4, second->GetNumber());
    EXPECT_EQ(std::vector<int>(2, 1), sink.added);
    EXPECT_EQ(1, ImageOf(added[0]).photo);
    EXPECT_EQ(1, ImageOf(added[1]).photo);
}

TEST_F(AddImages, AnEncryptedPdfAsksForItsPassword)
{
    WriteInputs();
    // The arguments after --encrypt are the user password, the owner password and the key length.
    // The test needs qpdf on the search path and stops here without it.
    ASSERT_EQ(0, RunProgram({"qpdf", "--encrypt", "user-secret", "owner-secret", "256", "--", PathOf("d.pdf"), PathOf("e.pdf")}));
    const struct {
        const char* name;
        const wchar_t* password;
        bool answer;
        std::vector<std::string> requests;
        // Two pages come from a.png and c.jpg whatever happens to the PDF; its own two are added
        // only when a password opens it.
        int pages;
    } cases[] = {
        {"user password", L"user-secret", true, {"e.pdf"}, 4},
        {"owner password", L"owner-secret", true, {"e.pdf"}, 4},
        {"wrong password", L"guess", true, {"e.pdf", "e.pdf again", "e.pdf again"}, 2},
        {"no password given", L"", false, {"e.pdf"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAgain();
        callbacks.givenPassword = c.password;
        callbacks.answerPassword = c.answer;
        Add({"e.pdf", "a.png", "c.jpg"});
        EXPECT_EQ(c.requests, callbacks.passwordRequests);
        EXPECT_EQ(c.pages, batch->GetPages()->GetCount());
        if (c.pages == 4) {
            EXPECT_TRUE(callbacks.errors.empty());
            EXPECT_EQ(2480, ImageOf(added[0]).width);
        } else {
            EXPECT_EQ(std::vector<std::string>{"e.pdf"}, callbacks.errors);
            ASSERT_EQ(1u, callbacks.errorTexts.size());
            // The error text may be shown or logged, so it must not repeat the password that was
            // tried.
            EXPECT_EQ(std::string::npos, callbacks.errorTexts[0].find("guess"));
        }
    }
    // The password reaches none of the batch's files.
    const std::string root = Narrow(batch->GetPath());
    EXPECT_EQ(std::string::npos, EngineTesting::ReadFileBytes(root + "/engine.xml").find("secret"));
    for (int i = 0; i < batch->GetPages()->GetCount(); i++) {
        PObj::CPtr<IBatchPage> page = batch->GetPages()->GetItem(i);
        EngineTesting::CPageLocked locked(page);  // unlocking writes the page
    }
    DIR* pages = opendir((root + "/pages").c_str());
    ASSERT_TRUE(pages);
    int read = 0;
    while (dirent* entry = readdir(pages)) {
        if (entry->d_name[0] == '.')
            continue;
        EXPECT_EQ(std::string::npos, EngineTesting::ReadFileBytes(root + "/pages/" + entry->d_name).find("secret")) << entry->d_name;
        read++;
    }
    closedir(pages);
    // Without this, an empty folder would let the search above pass without having looked at
    // anything.
    EXPECT_GT(read, 0);
}

TEST_F(AddImages, BadFilesAreReportedAndTheOthersAdded)
{
    WriteInputs();
    const std::string png = EngineTesting::ReadFileBytes(PathOf("a.png"));
    ASSERT_TRUE(EngineTesting::WriteFileBytes(PathOf("empty.png"), ""));
    ASSERT_TRUE(EngineTesting::WriteFileBytes(PathOf("truncated.png"), png.substr(0, png.size() / 2)));
    // The first 16 bytes are the PNG signature and the length and type of the header chunk, so the
    // file is still recognised as PNG but its dimensions and everything after them are filler.
    ASSERT_TRUE(EngineTesting::WriteFileBytes(PathOf("damaged.png"), png.substr(0, 16) + std::string(png.size(), 'x')));
    ASSERT_TRUE(EngineTesting::WriteFileBytes(PathOf("noise.jpg"), std::string(300, '\x17')));
    // A PNG whose header claims 200000 × 200000 pixels: refused before decoding.
    std::string huge = png;
    // Width and height are big-endian numbers at offsets 16 and 20, and 0x00030D40 is 200000. The
    // header's checksum is left as it was, yet the error expected below is the one about size.
    const unsigned char side[4] = {0x00, 0x03, 0x0D, 0x40};
    huge.replace(16, 4, reinterpret_cast<const char*>(side), 4);
    huge.replace(20, 4, reinterpret_cast<const char*>(side), 4);
    ASSERT_TRUE(EngineTesting::WriteFileBytes(PathOf("huge.png"), huge));
    // A TIFF header whose first directory is missing: no page.
    ASSERT_TRUE(EngineTesting::WriteFileBytes(PathOf("zero.tif"), std::string("II*\0\0\0\0\0\0\0\0\0\0\0\0\0", 16)));
    ASSERT_TRUE(EngineTesting::WriteFileBytes(PathOf("broken.pdf"), "%PDF-1.4\n1 0 obj garbage\n"));
    // A page of 200 × 200 inches: 60000 × 60000 pixels at 300 dpi, refused before it is rendered.
    cairo_surface_t* giant = cairo_pdf_surface_create(PathOf("giant.pdf").c_str(), 14400, 14400);
    cairo_t* giantContext = cairo_create(giant);
    cairo_show_page(giantContext);
    cairo_destroy(giantContext);
    cairo_surface_destroy(giant);
    const std::string pdf = EngineTesting::ReadFileBytes(PathOf("d.pdf"));
    ASSERT_TRUE(EngineTesting::WriteFileBytes(PathOf("cut.pdf"), pdf.substr(0, pdf.size() / 3)));

    Add({"empty.png", "a.png", "truncated.png", "damaged.png", "noise.jpg", "huge.png", "zero.tif", "missing.png",
         "broken.pdf", "giant.pdf", "c.jpg"});
    EXPECT_EQ((std::vector<std::string>{"empty.png", "truncated.png", "damaged.png", "noise.jpg", "huge.png", "zero.tif",
                                        "missing.png", "broken.pdf", "giant.pdf"}),
              callbacks.errors);
    EXPECT_EQ((std::vector<std::string>{"1 a.png#0", "2 c.jpg#0"}), Sources());
    EXPECT_EQ(std::vector<int>(2, 1), sink.added);
    for (const std::string& text : callbacks.errorTexts)
        EXPECT_FALSE(text.empty());
    ASSERT_EQ(9u, callbacks.errorTexts.size());
    // Errors come in file order, so index 4 is huge.png and index 8 giant.pdf, the two refused for
    // their size.
    EXPECT_NE(std::string::npos, callbacks.errorTexts[4].find("too large")) << callbacks.errorTexts[4];
    EXPECT_NE(std::string::npos, callbacks.errorTexts[8].find("too large")) << callbacks.errorTexts[8];

    // A PDF cut short is refused, or its pages that can be read are added; either way the call
    // goes on to the next file.
    callbacks = CRecordingCallbacks();
    Add({"cut.pdf", "a.png"});
    ASSERT_FALSE(Sources().empty());
    // The two pages from the first call are still in the batch, so the number of a.png is compared
    // with the page count and not with a fixed value.
    EXPECT_EQ(std::to_string(batch->GetPages()->GetCount()) + " a.png#0", Sources().back());
    if (callbacks.errors.empty())
        EXPECT_GE(added.Size(), 2);
    else
        EXPECT_EQ(1, added.Size());
}

TEST_F(AddImages, CancellingKeepsThePagesMade)
{
    WriteInputs();
    callbacks.cancelAfterPages = 2;
    Add({"b.tif", "a.png"});
    // The cancel falls inside b.tif, so its third page and the whole of a.png are left out, while
    // the two finished pages stay and the end is still announced.
    EXPECT_EQ((std::vector<std::string>{"1 b.tif#0", "2 b.tif#1"}), Sources());
    EXPECT_EQ(std::vector<int>(2, 1), sink.added);
    EXPECT_EQ((std::vector<std::string>{"start", "end"}), callbacks.log);
}

// A PDF whose pages each have a width of their own: 1 inch plus a tenth for each page before.
void WritePdfOfWidths(const std::string& path, int pages)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 72, 144);
    cairo_t* context = cairo_create(surface);
    for (int page = 0; page < pages; page++) {
        // The size must be set before anything is drawn on the page. Page 3, for example, is 72 +
        // 21.6 = 93.6 points wide, which at 300 dpi is 390 pixels, so a page's width identifies
        // it.
        cairo_pdf_surface_set_size(surface, 72 + 7.2 * page, 144);
        cairo_rectangle(context, 10, 10, 20, 20);
        cairo_fill(context);
        cairo_show_page(context);
    }
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

// Pages rendered several at once still come in the file's order, each with its own image, each
// told to the sinks before the next is read; a cancel keeps the pages added before it.
TEST_F(AddImages, PdfPagesComeInTheirOrder)
{
    WriteInputs();
    const int pages = 11;
    WritePdfOfWidths(PathOf("f.pdf"), pages);
    const struct {
        const char* name;
        int cancelAfter;
        int kept;
    } cases[] = {{"whole file", -1, pages}, {"cancelled", 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAgain();
        callbacks.cancelAfterPages = c.cancelAfter;
        sink.progress = &callbacks.progress;
        sink.heardAt.clear();
        Add({"f.pdf", "a.png"});
        sink.progress = nullptr;
        std::vector<std::string> sources, progress;
        // With a cancel after 3, exactly three pages and three progress reports are expected:
        // pages rendered ahead of the cancel must be neither added nor reported.
        for (int i = 0; i < c.kept; i++) {
            sources.push_back(std::to_string(i + 1) + " f.pdf#" + std::to_string(i));
            progress.push_back(std::to_string(i + 1) + "/" + std::to_string(pages) + " of 1/2");
        }
        if (c.cancelAfter < 0) {
            sources.push_back(std::to_string(pages + 1) + " a.png#0");
            progress.push_back("1/1 of 2/2");
        }
        EXPECT_EQ(sources, Sources());
        EXPECT_EQ(progress, callbacks.progress);
        std::vector<int> heardAt;
        for (size_t i = 0; i < sources.size(); i++)
            heardAt.push_back(static_cast<int>(i) + 1);
        EXPECT_EQ(heardAt, sink.heardAt);
        EXPECT_EQ((std::vector<std::string>{"start", "end"}), callbacks.log);
        EXPECT_TRUE(callbacks.errors.empty());
        ASSERT_EQ(static_cast<int>(sources.size()), added.Size());
        for (int i = 0; i < c.kept; i++) {
            const CPageImage image = ImageOf(added[i]);
            EXPECT_EQ(300 + 30 * i, image.width) << "page " << i;
            EXPECT_EQ(600, image.height) << "page " << i;
        }
    }
}

// A PDF page of greys alone (black shapes, grey smoothing at their edges) becomes a grey page, a
// page with any colour stays colour, each as large as rendered.
TEST_F(AddImages, APdfPageOfGreysBecomesAGreyPage)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(PathOf("g.pdf").c_str(), 72, 144);
    cairo_t* context = cairo_create(surface);
    // Only the middle page has a colour, a dark red. The grey pages on either side show that the
    // choice is made for each page and does not carry over from the one before.
    const double reds[] = {0, 0.8, 0};
    for (double red : reds) {
        cairo_set_source_rgb(context, red, 0, 0);
        cairo_arc(context, 36, 72, 20.5, 0, 6.283);
        cairo_fill(context);
        cairo_set_source_rgb(context, 0.5, 0.5, 0.5);
        cairo_rectangle(context, 10.3, 110.3, 30, 20);
        cairo_fill(context);
        cairo_show_page(context);
    }
    cairo_destroy(context);
    cairo_surface_destroy(surface);
    Add({"g.pdf"});
    ASSERT_EQ(3, added.Size());
    const Image::TImageColorType expected[] = {Image::ICT_Gray, Image::ICT_Color, Image::ICT_Gray};
    for (int i = 0; i < added.Size(); i++) {
        EngineTesting::CPageLocked locked(added[i]);
        EXPECT_EQ(expected[i], added[i]->GetImage()->GetImageColorType()) << "page " << i + 1;
        // ImageOf locks the page a second time while the lock above is still held, so this relies
        // on page locks being nestable.
        const CPageImage image = ImageOf(added[i]);
        EXPECT_EQ(300, image.width) << "page " << i + 1;
        EXPECT_EQ(600, image.height) << "page " << i + 1;
    }
}

// The PNG file of the batch's only page.
Pix* OnlyPageFile(const std::string& root)
{
    DIR* pages = opendir((root + "/pages").c_str());
    Pix* pix = nullptr;
    while (dirent* entry = pages ? readdir(pages) : nullptr) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.substr(name.size() - 4) == ".png")
            pix = pixRead((root + "/pages/" + name).c_str());
    }
    if (pages)
        closedir(pages);
    return pix;
}

TEST_F(AddImages, APlatformBitmapBecomesAPage)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context =
        CGBitmapContextCreate(nullptr, 40, 30, 8, 0, space, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 10, 10));  // the bottom left; the rest stays transparent
    CGImageRef image = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    NSBITMAP bitmap(image);
    // The local reference is dropped before the bitmap is used, so the NSBITMAP has to keep the
    // image alive itself.
    CGImageRelease(image);

    PObj::CPtr<IBatchPage> page = batch->GetProcessor()->AddPageFromBitmap(&bitmap, 0, 0, 0);
    ASSERT_TRUE(page);
    EXPECT_EQ(std::vector<int>{1}, sink.added);
    EXPECT_EQ(3, page->GetImageSource().Kind);
    const CPageImage info = ImageOf(page);
    EXPECT_EQ(40, info.width);
    EXPECT_EQ(30, info.height);
    EXPECT_EQ(300, info.xResolution);
    Pix* written = OnlyPageFile(Narrow(batch->GetPath()));
    ASSERT_TRUE(written);
    l_int32 r = 0, g = 0, b = 0;
    // Core Graphics counts rows from the bottom and Leptonica from the top, so the red square at
    // heights 0 to 10 lies in rows 20 to 29 of the 30. Pixel (5, 25) is inside it and (30, 5) well
    // outside.
    pixGetRGBPixel(written, 5, 25, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{255, 0, 0}), (std::vector<int>{r, g, b}));
    pixGetRGBPixel(written, 30, 5, &r, &g, &b);  // transparent: white
    EXPECT_EQ((std::vector<int>{255, 255, 255}), (std::vector<int>{r, g, b}));
    pixDestroy(&written);

    NSBITMAP empty(nullptr);
    // A null pointer and a bitmap without an image must both fail with the same error, and the
    // count below shows that neither leaves a page behind.
    for (NSBITMAP* bad : {static_cast<NSBITMAP*>(nullptr), &empty})
        EXPECT_EQ(L"ERR_EN_BAD_PAGE_IMAGE",
                  PObjTesting::CheckErrorOf([&] { batch->GetProcessor()->AddPageFromBitmap(bad, 0, 0, 0); }));
    EXPECT_EQ(1, batch->GetPages()->GetCount());
}

}  // namespace
}  // namespace AddImagesTesting
