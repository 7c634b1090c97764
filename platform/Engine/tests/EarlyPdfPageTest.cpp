// The first page of a PDF file rendered while the program starts: the import of that very file
// takes it, as the page it would render itself; other files and pages, or a file changed since,
// are rendered as usual.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <cairo-pdf.h>
#include <cairo.h>
#include <leptonica/allheaders.h>

#include "../src/EarlyPdfPage.h"
#include "../src/PdfInput.h"
#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"

namespace EarlyPdfPageTesting {
namespace {

// A PDF of pages with a bar each, darker and lower on each page after the first.
void WritePdf(const std::string& path, int pages, double grey)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 144, 200);
    cairo_t* context = cairo_create(surface);
    for (int page = 0; page < pages; page++) {
        cairo_set_source_rgb(context, grey - 0.1 * page, 0.4, 0.7);
        cairo_rectangle(context, 12, 12 + 30 * page, 100, 20);
        cairo_fill(context);
        cairo_show_page(context);
    }
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

EngineImpl::CBytes Bytes(const std::string& path)
{
    const std::string bytes = EngineTesting::ReadFileBytes(path);
    return EngineImpl::CBytes(bytes.begin(), bytes.end());
}

// Whether the pixels are, to the last byte of every row, those of the import's own render.
bool SameAsRendered(const EngineImpl::CPixelsPtr& pixels, const EngineImpl::CBytes& bytes, int index)
{
    EngineImpl::CPdfInput pdf(bytes, PObj::CUnicodeString(L"file"));
    EngineImpl::CPixelsPtr rendered = pdf.RenderPage(index);
    Pix* a = pixels->Get();
    Pix* b = rendered->Get();
    if (pixGetWidth(a) != pixGetWidth(b) || pixGetHeight(a) != pixGetHeight(b) || pixGetDepth(a) != pixGetDepth(b) ||
        pixGetXRes(a) != pixGetXRes(b) || pixGetYRes(a) != pixGetYRes(b))
        return false;
    for (int y = 0; y < pixGetHeight(a); y++)
        if (std::memcmp(pixGetData(a) + y * pixGetWpl(a), pixGetData(b) + y * pixGetWpl(b),
                        sizeof(l_uint32) * static_cast<size_t>(pixGetWpl(a))) != 0)
            return false;
    return true;
}

class EarlyPdfPage : public ::testing::Test {
protected:
    void TearDown() override { EngineImpl::DropEarlyPdfPage(); }
    std::string PathOf(const char* name) const
    {
        return EngineTesting::Utf8Of(PObj::FileSystem::Merge(folder.GetName(), PObj::CUnicodeString(name)));
    }
    CTempFolder folder{PObj::TempFile::GetTemporaryDir()};
};

TEST_F(EarlyPdfPage, TheImportOfTheSameFileTakesItsFirstPageOnce)
{
    WritePdf(PathOf("a.pdf"), 2, 0.9);
    WritePdf(PathOf("b.pdf"), 2, 0.5);
    std::ofstream(PathOf("note.txt")) << "not a PDF file";
    const EngineImpl::CBytes a = Bytes(PathOf("a.pdf")), b = Bytes(PathOf("b.pdf"));
    const struct {
        const char* name;
        std::vector<std::string> files;
        const EngineImpl::CBytes* taken;  // the bytes the import gives
        int index;
        bool given;
    } cases[] = {
        {"the first PDF file among the files", {"note.txt", "a.pdf", "b.pdf"}, &a, 0, true},
        {"another file's bytes", {"a.pdf"}, &b, 0, false},
        {"the file changed since (another file's bytes)", {"b.pdf"}, &a, 0, false},
        {"the second page", {"a.pdf"}, &a, 1, false},
        {"no PDF file among the files", {"note.txt"}, &a, 0, false},
        {"a file that is not there", {"gone.pdf"}, &a, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> paths;
        for (const std::string& file : c.files)
            paths.push_back(PathOf(file.c_str()));
        EngineImpl::BeginEarlyPdfPage(paths);
        EngineImpl::CPixelsPtr pixels = EngineImpl::TakeEarlyPdfPage(*c.taken, c.index);
        ASSERT_EQ(c.given, pixels != nullptr);
        if (pixels) {
            EXPECT_TRUE(SameAsRendered(pixels, *c.taken, c.index));
        }
        // Taken once: the next ask renders the page itself.
        EXPECT_EQ(nullptr, EngineImpl::TakeEarlyPdfPage(*c.taken, c.index));
    }
}

TEST_F(EarlyPdfPage, ARenderNotTakenIsDroppedOrReplaced)
{
    WritePdf(PathOf("a.pdf"), 1, 0.9);
    WritePdf(PathOf("b.pdf"), 1, 0.5);
    const EngineImpl::CBytes a = Bytes(PathOf("a.pdf")), b = Bytes(PathOf("b.pdf"));
    EngineImpl::BeginEarlyPdfPage({PathOf("a.pdf")});
    EngineImpl::DropEarlyPdfPage();
    EXPECT_EQ(nullptr, EngineImpl::TakeEarlyPdfPage(a, 0));
    EngineImpl::BeginEarlyPdfPage({PathOf("a.pdf")});
    EngineImpl::BeginEarlyPdfPage({PathOf("b.pdf")});
    EXPECT_EQ(nullptr, EngineImpl::TakeEarlyPdfPage(a, 0));
    EngineImpl::BeginEarlyPdfPage({PathOf("b.pdf")});
    EngineImpl::CPixelsPtr pixels = EngineImpl::TakeEarlyPdfPage(b, 0);
    ASSERT_NE(nullptr, pixels);
    EXPECT_TRUE(SameAsRendered(pixels, b, 0));
}

// The import of the file gives the pages it gives without the early render, and keeps nothing of
// it afterwards.
TEST_F(EarlyPdfPage, TheImportGivesTheSamePages)
{
    WritePdf(PathOf("a.pdf"), 2, 0.9);
    const EngineImpl::CBytes a = Bytes(PathOf("a.pdf"));
    EngineImpl::BeginEarlyPdfPage({PathOf("a.pdf")});
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CArray<PObj::CUnicodeString> paths;
    paths.Add(PObj::CUnicodeString(PathOf("a.pdf").c_str()));
    CBatchPagesArray added;
    batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
    ASSERT_EQ(2, added.Size());
    for (int i = 0; i < added.Size(); i++) {
        SCOPED_TRACE(i);
        EngineTesting::CPageLocked locked(added[i]);
        PObj::CPtr<const Image::IImage> image = added[i]->GetImage()->GetImage();
        EXPECT_TRUE(SameAsRendered(EngineImpl::PixelsOf(image.Ptr()), a, i));
    }
    EXPECT_EQ(nullptr, EngineImpl::TakeEarlyPdfPage(a, 0));
    added.DeleteAll();
    batch->Close();
}

}  // namespace
}  // namespace EarlyPdfPageTesting
