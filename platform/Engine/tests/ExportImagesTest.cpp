// The batch exporter's page images: every save format the engine offers, one multi-page file or a
// file per page, exactly the files GetImageFiles lists, with the pixels converted to the format.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"
#include "Toolset/Tools/TempFolder.h"

namespace ExportImagesTesting {
namespace {

using PObjTesting::W;

// Lists regular files at any depth as full paths and leaves folders out. Directory iteration has
// no fixed order, so the result is sorted; callers must sort what they compare with it.
std::vector<std::wstring> FilesUnder(const PObj::CUnicodeString& folder)
{
    std::vector<std::wstring> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(EngineTesting::Utf8Of(folder)))
        if (entry.is_regular_file())
            files.push_back(entry.path().wstring());
    std::sort(files.begin(), files.end());
    return files;
}

// A 24-bit bottom-up bitmap whose left half is black and right half white.
std::vector<unsigned char> HalfBlackDib(int width, int height)
{
    // Rows of a bitmap are padded to a multiple of 4 bytes: a width of 64 gives 192 bytes and
    // needs no padding, a width of 65 would give 195 and be padded to 196.
    const int rowSize = (width * 3 + 3) / 4 * 4;
    // A 40-byte header is followed directly by the rows, as 24-bit pixels need no palette. The
    // zero fill already makes every pixel black, so only the white half is written later.
    std::vector<unsigned char> dib(40 + static_cast<size_t>(rowSize) * height, 0);
    // Stores the lowest byte first, whatever the byte order of the machine: 11811 (0x2E23) becomes
    // 23 2E 00 00.
    auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; i++)
            dib[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(width));
    // A positive height means bottom-up rows. All rows are alike here, so the order doesn't show
    // in the pixels.
    put32(8, static_cast<uint32_t>(height));
    // Planes and bits per pixel are 16-bit fields; their high bytes stay zero from the fill.
    dib[12] = 1;
    dib[14] = 24;
    // The header counts in pixels per metre: 11811 x 0.0254 is 300 per inch.
    put32(24, 11811);  // 300 dpi
    put32(28, 11811);
    for (int y = 0; y < height; y++)
        for (int x = width / 2; x < width; x++)
            for (int c = 0; c < 3; c++)
                dib[40 + static_cast<size_t>(y) * rowSize + x * 3 + c] = 255;
    return dib;
}

// Each test gets a new instance, with its own scratch folder, batch and three pages.
class ExportImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        // The widths 64, 72 and 80 differ so that a page can be recognised by its width once its
        // image is read back.
        for (int i = 0; i < 3; i++) {
            std::vector<unsigned char> dib = HalfBlackDib(64 + 8 * i, 48);
            pages.Add(batch->GetProcessor()->AddPageFromDib(dib.data(), static_cast<int>(dib.size()), 0, 0));
        }
    }
    // Makes a subfolder of the scratch folder. Giving each run its own keeps the files of earlier
    // runs out of what FilesUnder finds.
    PObj::CUnicodeString Folder(const std::wstring& name)
    {
        PObj::CUnicodeString folder = PObj::FileSystem::Merge(scratch.GetName(), name.c_str());
        PObj::FileSystem::MakeDir(folder);
        return folder;
    }

    // Declared first and so destroyed last, after the batch and the pages.
    CTempFolder scratch{PObj::TempFile::GetTemporaryDir()};
    PObj::CPtr<IBatch> batch;
    CBatchPagesArray pages;
};

TEST_F(ExportImages, EveryOfferedFormatWritesTheListedFilesWithConvertedPixels)
{
    struct {
        Engine::TShellImageSaveFormat format;
        const wchar_t* extension;
        int depth;  // of the file read back; 0: not checked (lossy or palette formats)
    } formats[] = {
        {Engine::SISF_PngBw, L"png", 1},         {Engine::SISF_PngGray, L"png", 8},
        {Engine::SISF_PngColor, L"png", 32},     {Engine::SISF_BmpBw, L"bmp", 1},
        {Engine::SISF_BmpColor, L"bmp", 32},     {Engine::SISF_JpegGray, L"jpg", 8},
        {Engine::SISF_JpegColor, L"jpg", 32},    {Engine::SISF_TiffBwG4, L"tif", 1},
        {Engine::SISF_TiffGrayLzw, L"tif", 8},   {Engine::SISF_TiffColorLzw, L"tif", 32},
        {Engine::SISF_TiffColorJpeg, L"tif", 0}, {Engine::SISF_Jpeg2000Gray, L"jp2", 0},
        {Engine::SISF_GifBw, L"gif", 0},         {Engine::SISF_GifColor, L"gif", 0},
    };
    PObj::CPtr<IImage9Support> support = PObj::CreateObject<IImage9Support>(L"Engine.Image9Support");
    int n = 0;
    for (const auto& f : formats) {
        // -1 means the format isn't offered; checking first keeps that apart from a failed save.
        ASSERT_NE(-1, support->FindSaveFormat(f.format)) << f.format;
        // Mode 0 puts all pages in one file if the format can hold several, and otherwise falls
        // back to a file per page; mode 1 gives a file per page in either case.
        for (int mode = 0; mode <= 1; mode++) {
            // The counter runs on across formats and modes: 14 formats in 2 modes use folders "0"
            // to "27".
            const PObj::CUnicodeString folder = Folder(std::to_wstring(n++));
            const PObj::CUnicodeString target = PObj::FileSystem::Merge(folder, (std::wstring(L"image.") + f.extension).c_str());
            ASSERT_EQ(0u, batch->GetExporter()->SaveImages(f.format, pages, target, mode, nullptr)) << f.format;
            PObj::CArray<PObj::CUnicodeString> listed;
            batch->GetExporter()->GetImageFiles(f.format, pages, target, mode, listed);
            std::vector<std::wstring> paths;
            for (int i = 0; i < listed.Size(); i++)
                paths.push_back(W(listed[i]));
            // Only the copy is sorted. "paths" keeps the order GetImageFiles gave, which the
            // checks below take as page order.
            std::vector<std::wstring> sorted = paths;
            std::sort(sorted.begin(), sorted.end());
            // Equality works both ways: a file written but not listed fails, and so does one
            // listed but not written.
            EXPECT_EQ(FilesUnder(folder), sorted) << f.format << " " << mode;
            const bool multiPage = mode == 0 && support->IsMultiPageSaveFormat(f.format);
            // Fatal, because paths[1] is read next.
            ASSERT_EQ(multiPage ? 1u : 3u, paths.size()) << f.format << " " << mode;
            if (!multiPage) {
                // Numbers in the names start at 1 and have three digits, so index 1 is "_002".
                EXPECT_EQ(W(folder) + L"/image_002." + f.extension, paths[1]);
            }
            for (size_t file = 0; file < paths.size(); file++) {
                const std::string path = EngineTesting::Utf8Of(paths[file].c_str());
                const int count = multiPage ? 3 : 1;
                for (int page = 0; page < count; page++) {
                    Pix* pix = nullptr;
                    if (multiPage) {
                        // Starts at 0 for the first image; each read moves it on to the next one.
                        // Page 2 therefore takes three reads, of which the last is kept.
                        size_t offset = 0;
                        std::ifstream in(path, std::ios::binary);
                        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                        for (int skip = 0; skip <= page; skip++) {
                            // Frees the image of the round before; in the first round the pointer
                            // is null and nothing happens.
                            pixDestroy(&pix);
                            pix = pixReadMemFromMultipageTiff(reinterpret_cast<const l_uint8*>(bytes.data()), bytes.size(),
                                                              &offset);
                        }
                    } else {
                        pix = pixRead(path.c_str());
                    }
                    ASSERT_NE(nullptr, pix) << path << " " << page;
                    // In a multi-page file the position inside the file tells the page, otherwise
                    // the position in the list. The width check then proves the order: index 2
                    // must be 64 + 8 * 2 = 80 wide.
                    const size_t index = multiPage ? static_cast<size_t>(page) : file;
                    EXPECT_EQ(64 + 8 * static_cast<int>(index), pixGetWidth(pix)) << path;
                    EXPECT_EQ(48, pixGetHeight(pix)) << path;
                    if (f.depth) {
                        EXPECT_EQ(f.depth, pixGetDepth(pix)) << path;
                    }
                    // Leptonica stores black as 1 and white as 0 at one bit per pixel. The samples
                    // lie near the left and right edges, well away from the boundary in the
                    // middle.
                    if (f.depth == 1) {
                        l_uint32 left = 0, right = 0;
                        pixGetPixel(pix, 2, 2, &left);
                        pixGetPixel(pix, pixGetWidth(pix) - 2, 2, &right);
                        EXPECT_EQ(1u, left) << path;  // black
                        EXPECT_EQ(0u, right) << path;
                    }
                    pixDestroy(&pix);
                }
            }
        }
    }
}

// A single page keeps the target's name without a number, unlike the three PNG pages above, which
// become image_001 and so on even in mode 0.
TEST_F(ExportImages, OnePageInModeZeroIsTheTargetItself)
{
    const PObj::CUnicodeString folder = Folder(L"one");
    const PObj::CUnicodeString target = PObj::FileSystem::Merge(folder, L"page.png");
    CBatchPagesArray one;
    one.Add(pages[1]);
    ASSERT_EQ(0u, batch->GetExporter()->SaveImages(Engine::SISF_PngColor, one, target, 0, nullptr));
    EXPECT_EQ(std::vector<std::wstring>{W(target)}, FilesUnder(folder));
}

TEST_F(ExportImages, FormatsNotWrittenAndUnwritableTargets)
{
    const PObj::CUnicodeString folder = Folder(L"bad");
    const PObj::CUnicodeString target = PObj::FileSystem::Merge(folder, L"x.img");
    // Both calls must refuse the same values, so that no file names are listed for a format that
    // can't be saved.
    for (int format : {-1, 0, 4, 9, 42, 43, 44}) {
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] {
            batch->GetExporter()->SaveImages(static_cast<Engine::TShellImageSaveFormat>(format), pages, target, 1, nullptr);
        })) << format;
        PObj::CArray<PObj::CUnicodeString> listed;
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] {
            batch->GetExporter()->GetImageFiles(static_cast<Engine::TShellImageSaveFormat>(format), pages, target, 1, listed);
        })) << format;
    }
    // The format is one that saves elsewhere, so the mode, which is neither 0 nor 1, is what gets
    // refused.
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { batch->GetExporter()->SaveImages(Engine::SISF_PngColor, pages, target, 2, nullptr); }));
    // A file where the folder should be: nothing is written and the call answers 2.
    const PObj::CUnicodeString blocker = PObj::FileSystem::Merge(folder, L"file");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // saves run.
    std::ofstream(EngineTesting::Utf8Of(blocker)) << "x";
    for (auto format : {Engine::SISF_TiffColorLzw, Engine::SISF_PngColor}) {
        EXPECT_EQ(2u, batch->GetExporter()->SaveImages(format, pages, PObj::FileSystem::Merge(blocker, L"a.tif"), 0, nullptr))
            << format;
        // The blocking file must still be the only one, with nothing written beside it.
        EXPECT_EQ(std::vector<std::wstring>{W(blocker)}, FilesUnder(folder)) << format;
    }
}

}  // namespace
}  // namespace ExportImagesTesting
