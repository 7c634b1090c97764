// Image files: kinds and page counts of files Leptonica writes, the PNG codec, save formats.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "../src/ImageFiles.h"
#include "EngineTesting.h"
#include "PObj/Archive.h"
#include "PObj/FileSystem.h"
#include "PObj/MemoryFile.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"
#include "Toolset/Tools/TempFolder.h"

namespace ImageFilesTesting {

// A page of the depth with a black square, so pixels can be compared.
Pix* MakePage(int depth, int width, int height)
{
    Pix* pix = pixCreate(width, height, depth);
    // Leptonica counts 1 as black at depth 1 and 0 as black at the greater depths. The zeroed page
    // from pixCreate is therefore already white at depth 1, while at depth 8 or 32 all bits are
    // set first and one pixel is cleared.
    if (depth == 1) {
        pixSetPixel(pix, 3, 4, 1);
    } else {
        pixSetAll(pix);
        pixSetPixel(pix, 3, 4, 0);
    }
    pixSetResolution(pix, 200, 200);
    return pix;
}

// Joins the folder and the name, then narrows the result, because Leptonica's file functions take
// a char path while the engine's take a wide one.
std::string PathOf(const PObj::CUnicodeString& folder, const wchar_t* name)
{
    return EngineTesting::Utf8Of(PObj::FileSystem::Merge(folder, name));
}

class ImageFiles : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each TEST_F, so the folder object and the services are
    // made afresh for each test.
    CTempFolder folder{PObj::TempFile::GetTemporaryDir()};
    PObj::CPtr<Image::IImageProcessingServices> services =
        PObj::CreateObject<Image::IImageProcessingServices>(L"Image.ImageServices");
};

TEST_F(ImageFiles, KindAndPageCountOfEveryFormat)
{
    // A three-page TIFF, written page after page.
    const std::string tiff = PathOf(folder.GetName(), L"three.tif");
    for (int i = 0; i < 3; i++) {
        Pix* pix = MakePage(1, 40 + i, 30);
        // The first page creates the file with "w" and the next two are appended with "a"; using
        // "w" each time would leave one page. The widths 40, 41 and 42 keep the pages distinct.
        ASSERT_EQ(0, pixWriteTiff(tiff.c_str(), pix, IFF_TIFF_G4, i == 0 ? "w" : "a"));
        pixDestroy(&pix);
    }
    struct {
        const wchar_t* name;
        int format;  // Leptonica's; 0: the TIFF above
        int depth;
        // The kind follows the format and not the number of pages: one.tif holds a single page and
        // still expects kind 3, like three.tif, while the PNG, JPEG and BMP rows expect 1.
        int kind, count;
    } cases[] = {
        {L"three.tif", 0, 1, 3, 3},
        {L"one.tif", IFF_TIFF_LZW, 8, 3, 1},
        {L"page.png", IFF_PNG, 8, 1, 1},
        {L"page.jpg", IFF_JFIF_JPEG, 32, 1, 1},
        {L"page.bmp", IFF_BMP, 1, 1, 1},
    };
    for (const auto& c : cases) {
        const std::string path = PathOf(folder.GetName(), c.name);
        // The row with format 0 must not be written here, or a single page would replace the three
        // made above.
        if (c.format) {
            Pix* pix = MakePage(c.depth, 20, 10);
            ASSERT_EQ(0, pixWrite(path.c_str(), pix, c.format));
            pixDestroy(&pix);
        }
        // No row expects -1, so a count that OpenFile leaves untouched fails the check below.
        int count = -1;
        EXPECT_EQ(c.kind, services->OpenFile(PObj::FileSystem::Merge(folder.GetName(), c.name), count))
            << EngineTesting::Utf8Of(c.name);
        EXPECT_EQ(c.count, count) << EngineTesting::Utf8Of(c.name);
    }
}

TEST_F(ImageFiles, AFileLeptonicaCannotReadIsACheckErrorNamingIt)
{
    const PObj::CUnicodeString text = PObj::FileSystem::Merge(folder.GetName(), L"notes.png");
    {
        // The block ends the life of the file object before OpenFile is given the same path.
        PObj::CFile file(text, PObj::CFile::modeWrite | PObj::CFile::modeCreate);
        // The first eight bytes are the full PNG signature, so the content starts as a PNG but no
        // header chunk follows. sizeof also counts the string's terminating zero, which is written
        // too.
        const char bytes[] = "\x89PNG\r\n\x1a\n but nothing after the signature";
        file.Write(bytes, sizeof(bytes));
    }
    for (const PObj::CUnicodeString& path : {text}) {
        std::wstring param;
        int count = -1;
        EXPECT_EQ(L"ERR_EN_BAD_IMAGE_FILE", PObjTesting::CheckErrorOf([&] { services->OpenFile(path, count); }, &param));
        EXPECT_EQ(PObjTesting::W(path), param);
    }
    int count = -1;
    // A file that is not there takes another road than a damaged one: it raises a file exception
    // and not the check error tested above.
    const PObj::CUnicodeString missing = PObj::FileSystem::Merge(folder.GetName(), L"missing.png");
    bool fileError = false;
    try {
        services->OpenFile(missing, count);
    } catch (PObj::CFileException* e) {
        // The exception is thrown as a pointer, so the handler has to delete it. The flag is set
        // only here; a call that returns normally leaves it false and fails the test.
        e->Delete();
        fileError = true;
    }
    EXPECT_TRUE(fileError);
}

TEST(ImageCodecs, ThePngWriterWritesThePageImageIntoAMemoryFile)
{
    // A memory page is white; its PNG decodes to the page's size, depth and resolution.
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    struct {
        Image::TImageInternalFormat format;
        int depth;
    } cases[] = {{Image::IIF_BlackWhite, 1}, {Image::IIF_Gray, 8}, {Image::IIF_Color, 32}};
    for (const auto& c : cases) {
        EngineTesting::CPageFixture spec;
        // Width, height and resolution all differ, so a writer that swapped or dropped one of them
        // would be noticed after decoding.
        spec.Width = 64;
        spec.Height = 48;
        spec.Resolution = 150;
        spec.ColorType = c.format;
        PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch, spec);
        // The page stays locked while its image is fetched, written and compared, and is unlocked
        // at the end of the pass.
        batch->GetPages()->LockPage(page);
        PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
        PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
        PObj::CPtr<Image::IImageCodec> codec = services->GetCodecCollection()->GetCodec(Image::IFF_PNG);
        ASSERT_TRUE(codec);
        PObj::CMemoryFile file;
        codec->CreateWriter(&file)->Write(image, 0);
        // Leptonica decodes straight from the memory file's buffer, so the file is closed only
        // after this read. Decoding with another library also shows that the PNG is readable
        // outside the engine's own codec.
        Pix* pix = pixReadMem(file.GetBuffer(), static_cast<size_t>(file.GetLength()));
        ASSERT_TRUE(pix);
        EXPECT_EQ(64, pixGetWidth(pix));
        EXPECT_EQ(48, pixGetHeight(pix));
        EXPECT_EQ(150, pixGetXRes(pix));
        // A decoded depth of 24 is counted as 32, so the colour row accepts either. The other two
        // rows must come back as exactly 1 and 8.
        EXPECT_EQ(c.depth == 32 ? 32 : c.depth, pixGetDepth(pix) == 24 ? 32 : pixGetDepth(pix));
        pixDestroy(&pix);
        file.Close();
        batch->GetPages()->UnlockPage(page);
    }
    // For PDF the collection answers with a null codec and raises no error, so a caller has to
    // test the pointer before using it.
    EXPECT_FALSE(PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices")
                     ->GetCodecCollection()
                     ->GetCodec(Image::IFF_PDF));
}

TEST(ImageCodecs, SaveFormatsAreThoseTheEngineWrites)
{
    PObj::CPtr<IImage9Support> formats = PObj::CreateObject<IImage9Support>(L"Engine.Image9Support");
    struct {
        Engine::TShellImageSaveFormat format;
        const char* extension;  // null: not written
        bool multiPage;
    } cases[] = {
        {Engine::SISF_PngGray, "png", false},      {Engine::SISF_TiffBwG4, "tif", true},
        {Engine::SISF_TiffColorLzw, "tif", true},  {Engine::SISF_JpegColor, "jpg", false},
        {Engine::SISF_BmpBw, "bmp", false},        {Engine::SISF_GifColor, "gif", false},
        {Engine::SISF_Jpeg2000Gray, "jp2", false}, {Engine::SISF_PcxBw, nullptr, false},
        {Engine::SISF_DcxColor, nullptr, false},   {Engine::SISF_Pdf, "pdf", true},
        {Engine::SISF_DjVuBw, "djvu", true},       {Engine::SISF_DjVuColor, "djvu", true},
        {Engine::SISF_Jbig, nullptr, false},
        {Engine::SISF_Xps, nullptr, false},        {Engine::SISF_None, nullptr, false},
    };
    for (const auto& c : cases) {
        const int index = formats->FindSaveFormat(c.format);
        // This is asked before the unwritten formats are set aside, so they must give an answer
        // too, and it is false in each of their rows.
        EXPECT_EQ(c.multiPage, formats->IsMultiPageSaveFormat(c.format)) << c.format;
        if (!c.extension) {
            EXPECT_EQ(-1, index) << c.format;
            EXPECT_FALSE(formats->IsSaveFileFormatSupported(c.format));
            // Going on would pass -1 to GetSaveFormatInfo, which the end of this test shows to be
            // an internal error.
            continue;
        }
        ASSERT_NE(-1, index) << c.format;
        CImageFormatInfo info;
        formats->GetSaveFormatInfo(index, info);
        // The index found for a format must lead back to that same format, which ties
        // FindSaveFormat and GetSaveFormatInfo to one numbering.
        EXPECT_EQ(c.format, info.Id);
        EXPECT_EQ(c.extension, EngineTesting::Utf8Of(info.DefaultExtension));
    }
    CImageFormatInfo info;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { formats->GetSaveFormatInfo(-1, info); }));
}

// Which JPEG files go into a PDF document as they stand: the frame's components, precision and
// coding and an Adobe marker decide, and the file must be of the pixels' size and depth.
TEST(ImageCodecs, JpegFilesKeptAsTheyStandAreThoseEveryReaderDecodesAlike)
{
    // A file of the markers before its frame, the frame (of its marker, precision and component
    // ids) and a scan header.
    auto jpeg = [](const std::vector<unsigned char>& before, unsigned char frame, unsigned char precision,
                   const std::string& ids) {
        std::vector<unsigned char> bytes = {0xFF, 0xD8};
        bytes.insert(bytes.end(), before.begin(), before.end());
        // The segment length counts its own two bytes, the precision, two bytes each of height and
        // width, and the component count, which makes 8, plus 3 for each component. One component
        // gives 11 and three give 17.
        const size_t length = 8 + 3 * ids.size();
        // A JPEG frame stores height before width, so 20 comes first and the image is 30 wide and
        // 20 high, as the rows below pass it.
        bytes.insert(bytes.end(), {0xFF, frame, 0, static_cast<unsigned char>(length), precision, 0, 20, 0, 30,
                                   static_cast<unsigned char>(ids.size())});
        for (char id : ids)
            bytes.insert(bytes.end(), {static_cast<unsigned char>(id), 0x11, 0});
        // The scan header is followed at once by the end marker, with no coded data between, so
        // the answer has to come from the markers alone.
        bytes.insert(bytes.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0xFF, 0xD9});
        return EngineImpl::CBytes(bytes.begin(), bytes.end());
    };
    const std::vector<unsigned char> jfif = {0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    // The last byte is the colour transform, and 1 means YCbCr. The three-component row with this
    // marker still expects a refusal, although the transform agrees with its components.
    const std::vector<unsigned char> adobe = {0xFF, 0xEE, 0, 14, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 1};
    const struct {
        const char* what;
        EngineImpl::CBytes bytes;
        // These describe the pixels the file is compared with. Depth 0 is accepted for a
        // three-component file, whereas depth 32 against a one-component file is refused, as is a
        // width of 31 against the frame's 30.
        int width, height, depth;
        bool kept;
    } cases[] = {
        {"grey baseline", jpeg(jfif, 0xC0, 8, "\x01"), 30, 20, 8, true},
        {"YCbCr baseline", jpeg(jfif, 0xC0, 8, "\x01\x02\x03"), 30, 20, 32, true},
        {"YCbCr progressive, grey pixels of it", jpeg({}, 0xC2, 8, "\x01\x02\x03"), 30, 20, 0, true},
        {"components named R, G and B", jpeg({}, 0xC0, 8, "RGB"), 30, 20, 32, false},
        {"an Adobe marker", jpeg(adobe, 0xC0, 8, "\x01\x02\x03"), 30, 20, 32, false},
        {"CMYK", jpeg(adobe, 0xC0, 8, "\x01\x02\x03\x04"), 30, 20, 32, false},
        {"12 bits", jpeg(jfif, 0xC1, 12, "\x01"), 30, 20, 8, false},
        {"arithmetic coding", jpeg(jfif, 0xC9, 8, "\x01"), 30, 20, 8, false},
        {"lossless", jpeg(jfif, 0xC3, 8, "\x01"), 30, 20, 8, false},
        {"another size", jpeg(jfif, 0xC0, 8, "\x01"), 31, 20, 8, false},
        {"grey file, colour pixels", jpeg(jfif, 0xC0, 8, "\x01"), 30, 20, 32, false},
        {"cut before its frame", EngineImpl::CBytes(jfif.begin(), jfif.end()), 30, 20, 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.kept, EngineImpl::IsJpegKeptAsItIs(c.bytes, c.width, c.height, c.depth));
    }
}

// Plain JPEG files are decoded straight into the pix's rows: the same pixels, resolution, samples
// and input format as Leptonica's reading, for grey and colour pages of widths that end inside a
// word or not, baseline and progressive, with the resolution in inches, centimetres or none; files
// Leptonica is left to read (a comment, CMYK, cut short) give what it gives.
TEST(ImageCodecs, JpegFilesReadStraightAreThePixLeptonicaReads)
{
    auto page = [](int depth, int width) {
        Pix* pix = pixCreate(width, 97, depth);
        // The fixed seed gives the same grain on each run, so a failure can be repeated.
        uint32_t seed = 11;
        for (int y = 0; y < 97; y++)
            for (int x = 0; x < width; x++) {
                seed = seed * 1103515245u + 12345u;
                // The shift keeps the top 7 bits, 0 to 127, since the low bits of such a generator
                // repeat quickly. The remainder is a grain of 0 to 39.
                const int grain = static_cast<int>(seed >> 25) % 40;
                const bool ink = (x / 5 + y / 7) % 4 == 0;
                // The samples stay within a byte, so the shifts below cannot spill into a
                // neighbour: red is 30 to 69 in ink and 191 to 230 on paper, and blue on paper is
                // 180 to 239.
                const int r = ink ? 30 + grain : 230 - grain, g = ink ? 50 : 210 - grain, b = ink ? 90 : 180 + y % 60;
                // A grey page takes the red value alone. A colour pixel holds red in the top byte,
                // then green and blue, with the lowest byte 0.
                pixSetPixel(pix, x, y, depth == 8 ? static_cast<l_uint32>(r) : static_cast<l_uint32>(r << 24 | g << 16 | b << 8));
            }
        pixSetResolution(pix, 300, 300);
        return pix;
    };
    auto written = [](Pix* pix, bool progressive) {
        l_uint8* data = nullptr;
        size_t size = 0;
        pixWriteMemJpeg(&data, &size, pix, 75, progressive ? 1 : 0);
        // The bytes are copied before Leptonica's buffer is freed. This helper also destroys the
        // pix it is given, so callers must not use it afterwards.
        EngineImpl::CBytes bytes(data, data + size);
        lept_free(data);
        pixDestroy(&pix);
        return bytes;
    };
    // The JFIF header's unit and densities (the first marker Leptonica writes).
    auto density = [](EngineImpl::CBytes bytes, int unit, int x, int y) {
        // The unit is at offset 13: 2 bytes of start marker, 2 of segment marker, 2 of length, 5
        // of "JFIF" with its zero and 2 of version. Both densities follow, high byte first. The
        // bytes came in by value, so the caller's file is unchanged.
        bytes[13] = static_cast<unsigned char>(unit);
        bytes[14] = static_cast<unsigned char>(x >> 8);
        bytes[15] = static_cast<unsigned char>(x);
        bytes[16] = static_cast<unsigned char>(y >> 8);
        bytes[17] = static_cast<unsigned char>(y);
        return bytes;
    };
    auto commented = [&](int depth) {
        Pix* pix = page(depth, 64);
        pixSetText(pix, "scanned");
        return written(pix, false);
    };
    // Encoded once because the centimetre, unitless and cut rows are all made from it. With unit
    // 2, 118 and 79 dots per centimetre are about 300 and 201 per inch.
    const EngineImpl::CBytes colour = written(page(32, 601), false);
    const struct {
        const char* what;
        EngineImpl::CBytes bytes;
    } cases[] = {
        {"colour, 601 wide", colour},
        {"colour, 640 wide, progressive", written(page(32, 640), true)},
        {"grey, 601 wide", written(page(8, 601), false)},
        {"grey, 603 wide, progressive", written(page(8, 603), true)},
        {"grey, 640 wide", written(page(8, 640), false)},
        {"in centimetres", density(colour, 2, 118, 79)},
        {"no unit", density(colour, 0, 1, 1)},
        {"a comment", commented(32)},
        {"cut short", EngineImpl::CBytes(colour.begin(), colour.begin() + static_cast<ptrdiff_t>(colour.size() / 2))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pix* ours = EngineImpl::ReadImageBytes(c.bytes);
        Pix* theirs = pixReadMem(c.bytes.data(), c.bytes.size());
        // Either both readers give a pix or neither does; the test does not fix which it is for
        // the cut file. If both give null, there is nothing to compare or destroy.
        ASSERT_EQ(theirs != nullptr, ours != nullptr);
        if (!theirs)
            continue;
        l_int32 same = 0;
        // pixEqual returns 0 when the comparison could be made and puts its verdict in same, so
        // both have to be checked.
        EXPECT_TRUE(pixEqual(ours, theirs, &same) == 0 && same);
        EXPECT_EQ(pixGetDepth(theirs), pixGetDepth(ours));
        EXPECT_EQ(pixGetSpp(theirs), pixGetSpp(ours));
        EXPECT_EQ(pixGetXRes(theirs), pixGetXRes(ours));
        EXPECT_EQ(pixGetYRes(theirs), pixGetYRes(ours));
        EXPECT_EQ(pixGetInputFormat(theirs), pixGetInputFormat(ours));
        // A missing text is turned into an empty one first, because a std::string cannot be built
        // from a null pointer.
        EXPECT_EQ(std::string(pixGetText(theirs) ? pixGetText(theirs) : ""), std::string(pixGetText(ours) ? pixGetText(ours) : ""));
        // Every byte of the rows, the padding past a grey row's last pixel and a colour's fourth byte too.
        const size_t words = static_cast<size_t>(pixGetWpl(theirs)) * static_cast<size_t>(pixGetHeight(theirs));
        // Row lengths are counted in 32-bit words. A grey row of 601 pixels takes 151 words, or
        // 604 bytes, so 3 bytes of padding are compared as well.
        EXPECT_EQ(0, std::memcmp(pixGetData(theirs), pixGetData(ours), words * 4));
        pixDestroy(&ours);
        pixDestroy(&theirs);
    }
}

}  // namespace ImageFilesTesting
