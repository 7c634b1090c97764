// The PDF export prepares page images a few pages ahead on the export's threads; the deterministic
// session mode keeps it on one thread. Both give the same document (byte for byte; PDF/A, whose
// identifier qpdf makes anew, the same text, images and page boxes), the same callbacks in the same
// order, no file after a cancel in the middle, and the same error at the page whose image is broken.
// Lossless page images, deflated on those threads, keep every pixel.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "ExportFixture.h"
#include "../../../src/PelmObjects/testing/MinimalPdf.h"
#include "PObj/FileSystem.h"
#include "PObj/Ptr.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"

namespace ExportPdfThreadsTesting {
namespace {

using EngineTesting::CExportFixture;

// The export on one thread (the deterministic session mode) or on its threads, for the life of the
// object.
class CExportThreads {
public:
    explicit CExportThreads(bool oneThread)
        : session(PObj::CreateObject<IUserSession>(L"Engine.UserSession")), modes(session->GetModes())
    {
        session->SetModes(oneThread ? modes | Engine::SM_Deterministic : modes & ~Engine::SM_Deterministic);
    }
    ~CExportThreads() { session->SetModes(modes); }
    CExportThreads(const CExportThreads&) = delete;
    CExportThreads& operator=(const CExportThreads&) = delete;

private:
    PObj::CPtr<IUserSession> session;
    uint32_t modes;
};

// Records every call in order; cancels at the cancelAt-th question (0: never).
class CRecordingCallback : public IProcessingCallback {
public:
    void PumpMessages() override { calls.push_back("pump"); }
    bool IsCancelled() override
    {
        const bool cancel = cancelAt > 0 && ++asked >= cancelAt;
        calls.push_back(cancel ? "cancelled" : "asked");
        return cancel;
    }
    void ReportPercentage(int percent) override { calls.push_back("percent " + std::to_string(percent)); }
    void NotifyProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity) override
    {
        calls.push_back("message " + std::to_string(static_cast<int>(severity)) + " " + EngineTesting::Utf8Of(text));
    }
    void NotifyProcessingStart() override { calls.push_back("start"); }
    void NotifyProcessingEnd() override { calls.push_back("end"); }

    int cancelAt = 0, asked = 0;
    std::vector<std::string> calls;
};

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A page as a scanner gives it: lines of dark "words" on a grainy paper, grey (8) or tinted
// colour (32).
Pix* ScanLikePage(int width, int height, int depth, int resolution)
{
    auto noise = [](int x, int y, int c) {
        uint32_t h = static_cast<uint32_t>(x / 3) * 73856093u ^ static_cast<uint32_t>(y / 3) * 19349663u ^
                     static_cast<uint32_t>(c) * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return static_cast<l_uint32>(150 + (h & 0x3F));
    };
    Pix* pix = pixCreate(width, height, depth);
    if (!pix)
        return nullptr;
    pixSetResolution(pix, resolution, resolution);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const bool ink = (y % 60) < 20 && (x / 14) % 5 != 0;
            const l_uint32 v = ink ? 40 : noise(x, y, 0);
            pixSetPixel(pix, x, y, depth == 8 ? v : (v << 24 | v << 16 | (ink ? 160 : noise(x, y, 2)) << 8));
        }
    return pix;
}

class ExportPdfThreads : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch = new CTempFolder(PObj::TempFile::GetTemporaryDir());
        fixture = new CExportFixture(scratch->GetName());
    }
    static void TearDownTestSuite()
    {
        delete fixture;
        fixture = nullptr;
        delete scratch;
        scratch = nullptr;
    }
    void SetUp() override
    {
        out = std::make_unique<CTempFolder>(PObj::TempFile::GetTemporaryDir());
        options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
        PObj::CopyObject(fixture->Batch()->GetOptions(), options.Ptr());  // its date keeps the bytes still
    }
    void TearDown() override
    {
        if (batch) {
            pages.DeleteAll();
            batch->Close();
        }
    }

    std::string Folder() const { return EngineTesting::Utf8Of(out->GetName()); }
    std::string Path(const std::string& name) const { return Folder() + "/" + name; }
    IPDFExportOptions* Pdf() const { return options->ExportOptions()->PDFExportOptions(); }

    // A folder batch of the fixture's three images, count times over, read by the test reader.
    void MakeBatch(int count)
    {
        PObj::CArray<PObj::CUnicodeString> paths;
        for (int i = 0; i < count; i++)
            for (int page = 1; page <= 3; page++)
                paths.Add(PObj::CUnicodeString(fixture->ImagePath(page).c_str()));
        batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        batch->Create(PObj::CUnicodeString(Path("batch").c_str()));
        batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, pages);
        ASSERT_EQ(3 * count, pages.Size());
        PObj::CPtr<IBatchOperation> reading = batch->GetProcessor()->CreateRecognitionOperation(0);
        reading->SetPages(pages);
        IBatchProcessor::ExecuteBatchOperationInproc(reading, nullptr, nullptr);
        batch->GetProcessor()->SynthesizeDocument(pages, nullptr);
        batch->GetPages()->Commit();
    }

    uint32_t Export(Engine::TBatchExportFormat format, const std::string& target, bool oneThread,
                    IProcessingCallback* callback = nullptr)
    {
        CExportThreads threads(oneThread);
        return batch->GetExporter()->Export(format, Engine::FEM_SingleFile, pages, PObj::CUnicodeString(target.c_str()),
                                            callback, options.Ptr());
    }

    std::string Tool(const std::vector<std::string>& arguments)
    {
        const std::string output = Path("tool-output.txt");
        EXPECT_EQ(0, EngineTesting::RunTool(arguments, output)) << arguments.front();
        const std::string text = Bytes(output);
        std::filesystem::remove(output);
        return text;
    }
    // A folder batch of the files' pages (so many of them), committed.
    void AddFiles(const PObj::CArray<PObj::CUnicodeString>& paths, int count)
    {
        batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        batch->Create(PObj::CUnicodeString(Path("batch").c_str()));
        batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, pages);
        ASSERT_EQ(count, pages.Size());
        batch->GetPages()->Commit();
    }
    // The fields of each line of pdfimages -list for the document's images in turn.
    std::vector<std::vector<std::string>> ImageLines(const std::string& pdf)
    {
        std::istringstream list(Tool({"pdfimages", "-list", pdf}));
        std::vector<std::vector<std::string>> lines;
        std::string line;
        std::getline(list, line);  // the two heading lines
        std::getline(list, line);
        while (std::getline(list, line)) {
            std::istringstream fields(line);
            lines.emplace_back(std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>());
        }
        return lines;
    }
    // The text, the list of images and the page boxes of every page.
    std::string Readout(const std::string& pdf, int count)
    {
        std::string boxes;
        std::istringstream info(Tool({"pdfinfo", "-box", "-f", "1", "-l", std::to_string(count), pdf}));
        for (std::string line; std::getline(info, line);)
            if (line.rfind("Page", 0) == 0)
                boxes += line + "\n";
        return Tool({"pdftotext", "-q", pdf, "-"}) + "\n--\n" + Tool({"pdfimages", "-list", pdf}) + "\n--\n" + boxes;
    }

    static CTempFolder* scratch;
    static CExportFixture* fixture;
    std::unique_ptr<CTempFolder> out;
    PObj::CPtr<IBatchOptions> options;
    PObj::CPtr<IBatch> batch;
    CBatchPagesArray pages;
};

CTempFolder* ExportPdfThreads::scratch = nullptr;
CExportFixture* ExportPdfThreads::fixture = nullptr;

TEST_F(ExportPdfThreads, EveryModeWritesTheDocumentOfOneThread)
{
    MakeBatch(3);  // more pages than the export's threads hold at once
    struct {
        const char* name;
        Engine::TBatchExportFormat format;
        int mode, quality;
        bool keepPictures;
        Engine::CExportFormatPictureOptions pictures;
        // Of the images in turn, as pdfimages lists them (repeated): the JPEG where it is the smaller,
        // so the pages of text after the first page's photograph keep their lossless pixels.
        std::vector<std::string> encodings;
    } cases[] = {
        {"pictures, scaled, JPEG", Engine::BEF_PDF, Engine::PEM_TextAndPictures, 0, true, {-1, 100, 60, true}, {"jpeg"}},
        {"pictures, lossless", Engine::BEF_PDF, Engine::PEM_TextAndPictures, 0, true, {}, {"image"}},
        {"text over the image, JPEG 50", Engine::BEF_PDF, Engine::PEM_TextOverImage, 1, false, {}, {"jpeg", "image", "image"}},
        {"text under the image, JPEG 80", Engine::BEF_PDF, Engine::PEM_TextUnderImage, 2, false, {}, {"jpeg", "image", "image"}},
        {"the image only, lossless", Engine::BEF_PDF, Engine::PEM_ImageOnly, 0, false, {}, {"image"}},
        {"PDF/A, text under the image", Engine::BEF_PDFA, Engine::PEM_TextUnderImage, 2, false, {}, {"jpeg", "image", "image"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IPDFExportOptions* pdf = c.format == Engine::BEF_PDFA ? options->ExportOptions()->PDFAExportOptions() : Pdf();
        pdf->SetMode(c.mode);
        pdf->SetQuality(c.quality);
        pdf->SetOutline(1);
        pdf->SetAttribute(0x800, c.keepPictures);
        pdf->SetPictureOptions(c.pictures);
        const std::string one = Path("one.pdf"), threads = Path("threads.pdf");
        CRecordingCallback oneCalls, threadsCalls;
        ASSERT_EQ(0u, Export(c.format, one, true, &oneCalls));
        ASSERT_EQ(0u, Export(c.format, threads, false, &threadsCalls));
        EXPECT_EQ(oneCalls.calls, threadsCalls.calls);
        EXPECT_GT(std::filesystem::file_size(one), 1000u);
        if (c.format == Engine::BEF_PDF) {
            EXPECT_TRUE(Bytes(one) == Bytes(threads)) << "the documents differ";
        }
        const std::string readout = Readout(threads, pages.Size());
        EXPECT_EQ(Readout(one, pages.Size()), readout);
        EXPECT_NE(std::string::npos, readout.find("Page    9 size")) << readout;
        // One image a page (or a picture), each of its encoding: the JPEG bytes themselves, or the
        // pixels.
        std::istringstream images(Tool({"pdfimages", "-list", threads}));
        std::string line;
        int count = 0;
        std::getline(images, line);  // the two heading lines
        std::getline(images, line);
        while (std::getline(images, line)) {
            std::istringstream fields(line);
            std::vector<std::string> field{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
            ASSERT_GT(field.size(), 8u) << line;
            EXPECT_EQ(c.encodings[static_cast<size_t>(count) % c.encodings.size()], field[8]) << line;
            count++;
        }
        EXPECT_EQ(c.mode == Engine::PEM_TextAndPictures ? 3 : 9, count);
    }
}

TEST_F(ExportPdfThreads, ACancelInTheMiddleLeavesNoFileAndAsksAsOneThreadDoes)
{
    MakeBatch(3);
    for (int cancelAt : {2, 5, 9}) {
        SCOPED_TRACE(cancelAt);
        CRecordingCallback one, threads;
        one.cancelAt = threads.cancelAt = cancelAt;
        const uint32_t cancelled = Engine::PPR_CancelledByUser | Engine::PPR_NotAllPagesProcessed;
        EXPECT_EQ(cancelled, Export(Engine::BEF_PDF, Path("cancelled.pdf"), true, &one));
        EXPECT_EQ(cancelled, Export(Engine::BEF_PDF, Path("cancelled.pdf"), false, &threads));
        EXPECT_EQ(one.calls, threads.calls);
        EXPECT_EQ("cancelled", threads.calls[threads.calls.size() - 2]);
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            EXPECT_EQ("batch", entry.path().filename().string());  // nothing of the export
    }
}

TEST_F(ExportPdfThreads, APageWhoseImageIsBrokenEndsTheExportWithItsErrorAsOnOneThread)
{
    MakeBatch(2);
    // The fourth page's image file keeps its header (its size still reads) but loses its pixels.
    const std::string engine = Bytes(Path("batch/engine.xml"));
    std::vector<std::string> ids;
    const std::regex page("<page id=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(engine.begin(), engine.end(), page); it != std::sregex_iterator(); ++it)
        ids.push_back((*it)[1]);
    ASSERT_EQ(6u, ids.size()) << engine;
    const std::string file = Path("batch/pages/" + ids[3] + ".png");
    const std::string image = Bytes(file);
    ASSERT_GT(image.size(), 200u);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << image.substr(0, 120) << std::string(80, '\x5A');

    Pdf()->SetMode(Engine::PEM_TextUnderImage);
    CRecordingCallback one, threads;
    EXPECT_EQ(static_cast<uint32_t>(Engine::PPR_NotAllPagesProcessed), Export(Engine::BEF_PDF, Path("broken.pdf"), true, &one));
    EXPECT_EQ(static_cast<uint32_t>(Engine::PPR_NotAllPagesProcessed),
              Export(Engine::BEF_PDF, Path("broken.pdf"), false, &threads));
    EXPECT_EQ(one.calls, threads.calls);
    // Three pages went, the fourth was asked for, then its error came.
    ASSERT_GE(threads.calls.size(), 4u);
    EXPECT_EQ("percent 50", threads.calls[threads.calls.size() - 3]);
    const std::string message = threads.calls[threads.calls.size() - 2];
    EXPECT_EQ(0u, message.rfind("message ", 0)) << message;
    EXPECT_NE(std::string::npos, message.find("broken.pdf")) << message;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        EXPECT_EQ("batch", entry.path().filename().string());  // nothing of the export
}

// The page images deflated ahead of their turn and put into the document by its second step hold
// every pixel as it was, in the depth and colours cairo would have written: grey, one bit where a
// grey image is all black and white, colour, and grey for colour pixels that are all grey; in a
// plain document (the images kept in a file until then), one kept in memory (PDF/A) and one with a
// text layer. The grey page's file (libpng's filters) goes into the document as its own rows,
// which the PNG predictors undo. Nothing of the export stays beside the document.
TEST_F(ExportPdfThreads, LosslessPageImagesKeepEveryPixel)
{
    struct Kind {
        const char* name;
        int depth;
        std::function<l_uint32(int, int)> value;  // grey value or 0xRRGGBB00
        const char* colour;
        const char* bits;
    };
    const std::vector<Kind> kinds = {
        {"grey", 8, [](int x, int y) { return static_cast<l_uint32>((x * 7 + y * 3) % 256); }, "gray", "8"},
        {"black and white", 8, [](int x, int y) { return ((x / 5 + y / 7) % 2) ? 255u : 0u; }, "gray", "1"},
        {"colour", 32,
         [](int x, int y) {
             return static_cast<l_uint32>((x % 256) << 24 | (y % 256) << 16 | ((x + y) % 256) << 8);
         },
         "rgb", "8"},
        {"colour all grey", 32,
         [](int x, int y) {
             const l_uint32 v = static_cast<l_uint32>((x * y) % 256);
             return v << 24 | v << 16 | v << 8;
         },
         "gray", "8"},
    };
    const int width = 300, height = 200;
    std::vector<Pix*> made;
    PObj::CArray<PObj::CUnicodeString> paths;
    for (size_t k = 0; k < kinds.size(); k++) {
        Pix* pix = pixCreate(width, height, kinds[k].depth);
        ASSERT_NE(nullptr, pix);
        pixSetResolution(pix, 300, 300);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                pixSetPixel(pix, x, y, kinds[k].value(x, y));
        const std::string path = Path("kind" + std::to_string(k) + ".png");
        ASSERT_EQ(0, pixWrite(path.c_str(), pix, IFF_PNG));
        made.push_back(pix);
        paths.Add(PObj::CUnicodeString(path.c_str()));
    }
    batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Create(PObj::CUnicodeString(Path("batch").c_str()));
    batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, pages);
    ASSERT_EQ(static_cast<int>(kinds.size()), pages.Size());
    PObj::CPtr<IBatchOperation> reading = batch->GetProcessor()->CreateRecognitionOperation(0);
    reading->SetPages(pages);
    IBatchProcessor::ExecuteBatchOperationInproc(reading, nullptr, nullptr);
    batch->GetPages()->Commit();
    for (const std::string& path : {Path("kind0.png"), Path("kind1.png"), Path("kind2.png"), Path("kind3.png")})
        std::filesystem::remove(path);

    struct Document {
        const char* name;
        Engine::TBatchExportFormat format;
        int mode;
    } documents[] = {
        {"the image only", Engine::BEF_PDF, Engine::PEM_ImageOnly},
        {"text under the image", Engine::BEF_PDF, Engine::PEM_TextUnderImage},
        {"PDF/A, text over the image", Engine::BEF_PDFA, Engine::PEM_TextOverImage},
    };
    for (const Document& d : documents) {
        SCOPED_TRACE(d.name);
        IPDFExportOptions* pdf = d.format == Engine::BEF_PDFA ? options->ExportOptions()->PDFAExportOptions() : Pdf();
        pdf->SetMode(d.mode);
        pdf->SetQuality(0);
        const std::string target = Path("images.pdf");
        ASSERT_EQ(0u, Export(d.format, target, false));
        for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "batch" || name == "images.pdf") << name;
        }
        const std::string preserved = Path("preserved.pdf");
        Tool({"qpdf", "--object-streams=disable", "--stream-data=preserve", target, preserved});
        const std::string raw = Bytes(preserved);
        std::filesystem::remove(preserved);
        size_t predicted = 0;
        for (size_t at = raw.find("/Predictor 15"); at != std::string::npos; at = raw.find("/Predictor 15", at + 1))
            predicted++;
        EXPECT_EQ(1u, predicted);  // the grey page's
        std::istringstream list(Tool({"pdfimages", "-list", target}));
        std::string line;
        std::getline(list, line);  // the two heading lines
        std::getline(list, line);
        const std::string stem = Path("shown");
        Tool({"pdfimages", "-png", target, stem});
        for (size_t k = 0; k < kinds.size(); k++) {
            SCOPED_TRACE(kinds[k].name);
            ASSERT_TRUE(static_cast<bool>(std::getline(list, line)));
            std::istringstream fields(line);
            std::vector<std::string> field{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
            ASSERT_GT(field.size(), 8u) << line;
            EXPECT_EQ(kinds[k].colour, field[5]) << line;
            EXPECT_EQ(kinds[k].bits, field[7]) << line;
            EXPECT_EQ("image", field[8]) << line;
            char number[16];
            std::snprintf(number, sizeof(number), "-%03d.png", static_cast<int>(k));
            Pix* shown = pixRead((stem + number).c_str());
            ASSERT_NE(nullptr, shown);
            Pix* expected = pixConvertTo32(made[k]);
            Pix* got = pixConvertTo32(shown);
            l_int32 same = 0;
            ASSERT_EQ(0, pixEqual(expected, got, &same));
            EXPECT_TRUE(same);
            pixDestroy(&expected);
            pixDestroy(&got);
            pixDestroy(&shown);
            std::filesystem::remove(stem + number);
        }
    }
    for (Pix*& pix : made)
        pixDestroy(&pix);
}

// A colour page all in greys is written grey when it is written as JPEG too (a grey JPEG, as its
// lossless image is grey); a page with a colour stays a colour JPEG. Photograph-like pages, so
// that the JPEG is the smaller.
TEST_F(ExportPdfThreads, AColourPageAllInGreysIsAGreyJpegToo)
{
    auto noise = [](int x, int y, int c) {
        uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^ static_cast<uint32_t>(c) * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return static_cast<l_uint32>(64 + (h & 0x7F));
    };
    const struct {
        const char* name;
        bool tinted;
        const char* colour;
    } kinds[] = {{"colour all grey", false, "gray"}, {"colour", true, "rgb"}};
    PObj::CArray<PObj::CUnicodeString> paths;
    for (const auto& kind : kinds) {
        Pix* pix = pixCreate(400, 300, 32);
        ASSERT_NE(nullptr, pix);
        pixSetResolution(pix, 300, 300);
        for (int y = 0; y < 300; y++)
            for (int x = 0; x < 400; x++) {
                const l_uint32 v = noise(x, y, 0), blue = kind.tinted ? noise(x, y, 2) : v;
                pixSetPixel(pix, x, y, v << 24 | v << 16 | blue << 8);
            }
        const std::string path = Path(std::string(kind.name) + ".png");
        ASSERT_EQ(0, pixWrite(path.c_str(), pix, IFF_PNG));
        pixDestroy(&pix);
        paths.Add(PObj::CUnicodeString(path.c_str()));
    }
    batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Create(PObj::CUnicodeString(Path("batch").c_str()));
    batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, pages);
    ASSERT_EQ(2, pages.Size());
    batch->GetPages()->Commit();
    Pdf()->SetMode(Engine::PEM_ImageOnly);
    Pdf()->SetQuality(1);
    const std::string target = Path("jpeg.pdf");
    for (bool oneThread : {true, false}) {
        SCOPED_TRACE(oneThread ? "one thread" : "threads");
        ASSERT_EQ(0u, Export(Engine::BEF_PDF, target, oneThread));
        std::istringstream list(Tool({"pdfimages", "-list", target}));
        std::string line;
        std::getline(list, line);  // the two heading lines
        std::getline(list, line);
        for (const auto& kind : kinds) {
            SCOPED_TRACE(kind.name);
            ASSERT_TRUE(static_cast<bool>(std::getline(list, line)));
            std::istringstream fields(line);
            std::vector<std::string> field{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
            ASSERT_GT(field.size(), 8u) << line;
            EXPECT_EQ(kind.colour, field[5]) << line;
            EXPECT_EQ("jpeg", field[8]) << line;
        }
    }
}

// A page that came as a JPEG file goes into the PDF as that very JPEG, whatever the quality asked
// for, while its pixels stay as they came: a scan of quality 40 in colour, one of quality 75 in
// grey at 200 dpi. Its document is the JPEG and little more, and the image decodes to the page's
// pixels. A CMYK JPEG with an Adobe marker is encoded anew in its colours; a page turned after it
// came is its pixels again.
TEST_F(ExportPdfThreads, JpegPagesGoIntoTheDocumentAsTheyCameWhileTheirPixelsStay)
{
    const struct {
        const char* name;
        int depth, quality, resolution;
        bool adobeCmyk;
    } kinds[] = {
        {"colour, quality 40", 32, 40, 300, false},
        {"grey, quality 75, 200 dpi", 8, 75, 200, false},
        {"CMYK with an Adobe marker", 32, 75, 300, true},
    };
    const int width = 1200, height = 1600;
    PObj::CArray<PObj::CUnicodeString> paths;
    std::vector<std::string> files;
    for (const auto& kind : kinds) {
        Pix* pix = ScanLikePage(width, height, kind.depth, kind.resolution);
        ASSERT_NE(nullptr, pix);
        const std::string path = Path(std::string(kind.adobeCmyk ? "rgb" : "page") + std::to_string(files.size()) + ".jpg");
        ASSERT_EQ(0, pixWriteJpeg(path.c_str(), pix, kind.quality, 0) == 0 ? 0 : 1);
        pixDestroy(&pix);
        std::string file = path;
        if (kind.adobeCmyk) {
            file = Path("cmyk.jpg");
            ASSERT_EQ(0, EngineTesting::RunTool({"convert", path, "-colorspace", "CMYK", "-quality", "75", file}));
        }
        files.push_back(file);
        paths.Add(PObj::CUnicodeString(file.c_str()));
    }
    ASSERT_NE(std::string::npos, Bytes(files[2]).find("Adobe"));
    ASSERT_NO_FATAL_FAILURE(AddFiles(paths, 3));
    PObj::CPtr<IBatchOperation> reading = batch->GetProcessor()->CreateRecognitionOperation(0);
    reading->SetPages(pages);
    IBatchProcessor::ExecuteBatchOperationInproc(reading, nullptr, nullptr);
    batch->GetPages()->Commit();

    for (int quality : {0, 2}) {
        SCOPED_TRACE(quality == 0 ? "lossless" : "JPEG 80");
        Pdf()->SetMode(Engine::PEM_TextUnderImage);
        Pdf()->SetQuality(quality);
        const std::string target = Path("jpeg.pdf");
        ASSERT_EQ(0u, Export(Engine::BEF_PDF, target, false));
        const auto lines = ImageLines(target);
        ASSERT_EQ(3u, lines.size());
        const std::string stem = Path("image");
        Tool({"pdfimages", "-j", "-png", target, stem});
        size_t sources = 0;
        for (size_t k = 0; k < 3; k++) {
            SCOPED_TRACE(kinds[k].name);
            ASSERT_GT(lines[k].size(), 8u);
            char suffix[16];
            std::snprintf(suffix, sizeof(suffix), "-%03d", static_cast<int>(k));
            const std::string jpeg = stem + suffix + ".jpg", png = stem + suffix + ".png";
            const bool kept = std::filesystem::exists(jpeg) && Bytes(jpeg) == Bytes(files[k]);
            EXPECT_EQ(!kinds[k].adobeCmyk, kept);
            if (!kinds[k].adobeCmyk) {
                EXPECT_EQ("jpeg", lines[k][8]);
                sources += Bytes(files[k]).size();
            }
            // What the document shows is the page's pixels, the file as it decodes (a JPEG made
            // anew within its loss).
            Pix* shown = pixRead(std::filesystem::exists(jpeg) ? jpeg.c_str() : png.c_str());
            ASSERT_NE(nullptr, shown);
            Pix* page = pixRead(files[k].c_str());
            ASSERT_NE(nullptr, page);
            Pix* a = pixConvertTo32(shown);
            Pix* b = pixConvertTo32(page);
            ASSERT_EQ(pixGetWidth(a), pixGetWidth(b));
            ASSERT_EQ(pixGetHeight(a), pixGetHeight(b));
            l_float32 difference = 0;
            Pix* diff = pixAbsDifference(a, b);
            Pix* grey = pixConvertRGBToLuminance(diff);
            pixGetAverageMasked(grey, nullptr, 0, 0, 1, L_MEAN_ABSVAL, &difference);
            EXPECT_LT(difference, kept ? 0.5 : 4.0);
            for (Pix** p : {&a, &b, &diff, &grey, &shown, &page})
                pixDestroy(p);
            std::filesystem::remove(jpeg);
            std::filesystem::remove(png);
        }
        EXPECT_GT(sources, 0u);
    }
    // A document of the kept pages is their JPEGs and the text layer.
    CBatchPagesArray kept;
    kept.Add(pages[0]);
    kept.Add(pages[1]);
    const std::string keptPdf = Path("kept.pdf");
    ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_PDF, Engine::FEM_SingleFile, kept,
                                               PObj::CUnicodeString(keptPdf.c_str()), nullptr, options.Ptr()));
    EXPECT_LT(std::filesystem::file_size(keptPdf), Bytes(files[0]).size() + Bytes(files[1]).size() + 60000);

    // Turned upside down, the pages are their pixels again.
    PObj::CPtr<IBatchOperation> turn = batch->GetProcessor()->CreateImageOperation(Engine::IO_RotateUpsideDown, nullptr);
    turn->SetPages(pages);
    IBatchProcessor::ExecuteBatchOperationInproc(turn, nullptr, nullptr);
    batch->GetPages()->Commit();
    Pdf()->SetQuality(0);
    const std::string turned = Path("turned.pdf");
    ASSERT_EQ(0u, Export(Engine::BEF_PDF, turned, false));
    for (const auto& line : ImageLines(turned)) {
        ASSERT_GT(line.size(), 8u);
        EXPECT_EQ("image", line[8]);
    }
}

// A grey page of a TIFF file (its page file written quickly) takes no more room in the document
// than its rows deflated as the document deflates them: the rows of a file written quickly are
// deflated anew.
TEST_F(ExportPdfThreads, AGreyTiffPageTakesNoMoreRoomThanItsRowsDeflated)
{
    const int width = 1240, height = 1754;
    Pix* pix = pixCreate(width, height, 8);
    ASSERT_NE(nullptr, pix);
    pixSetResolution(pix, 150, 150);
    std::string rows;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // Lines of "words" with soft edges, as a printed page scanned in grey.
            const int line = y % 40, word = (x * 7 + y / 40 * 13) % 90;
            const l_uint32 v = line >= 10 && line < 26 && word < 60 ? static_cast<l_uint32>(30 + (x * 31 + y * 17) % 40)
                               : 235 + static_cast<l_uint32>((x ^ y) % 7);
            pixSetPixel(pix, x, y, v);
            rows += static_cast<char>(v);
        }
    const std::string tiff = Path("page.tif");
    ASSERT_EQ(0, pixWrite(tiff.c_str(), pix, IFF_TIFF_ZIP));
    pixDestroy(&pix);
    PObj::CArray<PObj::CUnicodeString> paths;
    paths.Add(PObj::CUnicodeString(tiff.c_str()));
    ASSERT_NO_FATAL_FAILURE(AddFiles(paths, 1));
    Pdf()->SetMode(Engine::PEM_ImageOnly);
    Pdf()->SetQuality(0);
    const std::string target = Path("tiff.pdf");
    ASSERT_EQ(0u, Export(Engine::BEF_PDF, target, false));
    uLongf packed = compressBound(static_cast<uLong>(rows.size()));
    std::vector<Bytef> out(packed);
    ASSERT_EQ(Z_OK, compress2(out.data(), &packed, reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()), 6));
    EXPECT_LT(std::filesystem::file_size(target), packed + packed / 20 + 4000)
        << std::filesystem::file_size(target) << " against " << packed;
}

// A PDF of a page of text and a scanned page (one grey JPEG at 200 dpi over the whole page): the
// scanned page is its JPEG at its resolution, and goes into the exported document as it stands,
// next to the text page's own content.
TEST_F(ExportPdfThreads, AScannedPdfPageKeepsItsJpeg)
{
    const int width = 1200, height = 1600, dpi = 200;
    Pix* pix = ScanLikePage(width, height, 8, dpi);
    ASSERT_NE(nullptr, pix);
    l_uint8* data = nullptr;
    size_t size = 0;
    ASSERT_EQ(0, pixWriteMemJpeg(&data, &size, pix, 75, 0));
    pixDestroy(&pix);
    const std::string jpeg(reinterpret_cast<const char*>(data), size);
    lept_free(data);
    const std::string text = "BT /F 24 Tf 72 700 Td (A page of text of its own) Tj ET";
    const std::string scan = "q 432 0 0 576 0 0 cm /Im Do Q";
    const std::string pdf = PObjTesting::PdfOfObjects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F << /Type /Font /Subtype "
        "/Type1 /BaseFont /Helvetica >> >> >> /Contents 4 0 R >>",
        "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 432 576] /Resources << /XObject << /Im 7 0 R >> >> /Contents 6 0 R >>",
        "<< /Length " + std::to_string(scan.size()) + " >>\nstream\n" + scan + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 1200 /Height 1600 /ColorSpace /DeviceGray /BitsPerComponent 8 "
        "/Filter /DCTDecode /Length " + std::to_string(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream",
    });
    const std::string source = Path("mixed.pdf");
    std::ofstream(source, std::ios::binary) << pdf;
    PObj::CArray<PObj::CUnicodeString> paths;
    paths.Add(PObj::CUnicodeString(source.c_str()));
    ASSERT_NO_FATAL_FAILURE(AddFiles(paths, 2));
    PObj::CPtr<IBatchOperation> reading = batch->GetProcessor()->CreateRecognitionOperation(0);
    reading->SetPages(pages);
    IBatchProcessor::ExecuteBatchOperationInproc(reading, nullptr, nullptr);
    batch->GetPages()->Commit();
    Pdf()->SetMode(Engine::PEM_TextUnderImage);
    Pdf()->SetQuality(0);
    const std::string target = Path("out.pdf");
    ASSERT_EQ(0u, Export(Engine::BEF_PDF, target, false));
    const std::string stem = Path("image");
    Tool({"pdfimages", "-j", target, stem});
    EXPECT_EQ(jpeg, Bytes(stem + "-000.jpg"));
    // The page is the image at its size and resolution.
    const std::string list = Tool({"pdfimages", "-list", target});
    EXPECT_TRUE(std::regex_search(list, std::regex(" " + std::to_string(width) + " +" + std::to_string(height) +
                                                   " +gray .* " + std::to_string(dpi) + " +" + std::to_string(dpi) + " ")))
        << list;
    EXPECT_LT(std::filesystem::file_size(target), pdf.size() + 60000);
}

// A colour page of few colours (a low-contrast page of tinted paper and coloured type, in few
// shades) goes into the document as an indexed image of as few bits as its colours need, every
// pixel kept; a page of more than 256 colours stays RGB.
TEST_F(ExportPdfThreads, AColourPageOfFewColoursIsAnIndexedImage)
{
    const struct {
        const char* name;
        int colours;
        const char* space;
        const char* bits;
    } kinds[] = {{"3 colours", 3, "index", "2"}, {"12 colours", 12, "index", "4"}, {"200 colours", 200, "index", "8"},
                 {"300 colours", 300, "rgb", "8"}};
    const int width = 640, height = 400;
    std::vector<Pix*> made;
    PObj::CArray<PObj::CUnicodeString> paths;
    for (const auto& kind : kinds) {
        Pix* pix = pixCreate(width, height, 32);
        ASSERT_NE(nullptr, pix);
        pixSetResolution(pix, 300, 300);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                // Bands of "type" on a cream paper, the shades spread over the colours.
                const int shade = ((y / 8) * 7 + x / 16) % kind.colours;
                const l_uint32 red = 200 + static_cast<l_uint32>(shade % 50), green = 190 + static_cast<l_uint32>(shade / 50),
                               blue = 150 + static_cast<l_uint32>(shade % 7);
                pixSetPixel(pix, x, y, red << 24 | green << 16 | blue << 8);
            }
        const std::string path = Path(std::string("few") + std::to_string(made.size()) + ".png");
        ASSERT_EQ(0, pixWrite(path.c_str(), pix, IFF_PNG));
        made.push_back(pix);
        paths.Add(PObj::CUnicodeString(path.c_str()));
    }
    ASSERT_NO_FATAL_FAILURE(AddFiles(paths, 4));
    for (const Engine::TBatchExportFormat format : {Engine::BEF_PDF, Engine::BEF_PDFA}) {
        SCOPED_TRACE(format == Engine::BEF_PDF ? "PDF" : "PDF/A");
        IPDFExportOptions* pdf = format == Engine::BEF_PDFA ? options->ExportOptions()->PDFAExportOptions() : Pdf();
        pdf->SetMode(Engine::PEM_ImageOnly);
        pdf->SetQuality(0);
        const std::string target = Path("few.pdf");
        ASSERT_EQ(0u, Export(format, target, false));
        const auto lines = ImageLines(target);
        ASSERT_EQ(made.size(), lines.size());
        const std::string stem = Path("few-shown");
        Tool({"pdfimages", "-png", target, stem});
        for (size_t k = 0; k < made.size(); k++) {
            SCOPED_TRACE(kinds[k].name);
            ASSERT_GT(lines[k].size(), 8u);
            EXPECT_EQ(kinds[k].space, lines[k][5]);
            EXPECT_EQ(kinds[k].bits, lines[k][7]);
            char number[16];
            std::snprintf(number, sizeof(number), "-%03d.png", static_cast<int>(k));
            Pix* shown = pixRead((stem + number).c_str());
            ASSERT_NE(nullptr, shown);
            Pix* got = pixConvertTo32(shown);
            l_int32 same = 0;
            ASSERT_EQ(0, pixEqual(made[k], got, &same));
            EXPECT_TRUE(same);
            pixDestroy(&got);
            pixDestroy(&shown);
            std::filesystem::remove(stem + number);
        }
    }
    for (Pix*& pix : made)
        pixDestroy(&pix);
}

}  // namespace
}  // namespace ExportPdfThreadsTesting
