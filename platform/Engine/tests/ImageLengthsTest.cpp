// Image files whose metadata claims more bytes than the file holds: refused from the metadata,
// before any decoder allocates by it, on every road a file takes into the engine.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>
#include <zlib.h>

#include "../src/ImageFiles.h"
#include "EngineTesting.h"
#include "PObjTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"

namespace ImageLengthsTesting {
namespace {

using EngineImpl::CBytes;

void Put32(std::string& s, uint32_t v, bool little = false)
{
    for (int i = 0; i < 4; i++)
        s += static_cast<char>(little ? v >> (8 * i) : v >> (24 - 8 * i));
}
void Put16(std::string& s, uint32_t v, bool little = false)
{
    s += static_cast<char>(little ? v : v >> 8);
    s += static_cast<char>(little ? v >> 8 : v);
}

// A PNG chunk whose length field says the given length, with the data it really has.
std::string Chunk(const char* type, const std::string& data, uint32_t claimed)
{
    std::string chunk;
    Put32(chunk, claimed);
    chunk += std::string(type, 4) + data;
    const std::string typed = std::string(type, 4) + data;
    Put32(chunk, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
    return chunk;
}

std::string PngStart()
{
    std::string ihdr;
    Put32(ihdr, 8);
    Put32(ihdr, 8);
    ihdr += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr, 13);
}

// A little-endian TIFF of one 8×8 grey strip whose directory holds the entries given after the
// usual ones; next: the offset of the next directory (0: none).
std::string Tiff(const std::vector<std::vector<uint32_t>>& extra, uint32_t next = 0, uint32_t stripBytes = 64)
{
    std::vector<std::vector<uint32_t>> entries = {
        {256, 3, 1, 8}, {257, 3, 1, 8}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
        {273, 4, 1, 0 /* set below */}, {277, 3, 1, 1}, {278, 3, 1, 8}, {279, 4, 1, stripBytes},
    };
    entries.insert(entries.end(), extra.begin(), extra.end());
    std::string tiff("II*\0", 4);
    Put32(tiff, 8, true);
    const uint32_t pixels = 8 + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
    Put16(tiff, static_cast<uint32_t>(entries.size()), true);
    for (const auto& e : entries) {
        Put16(tiff, e[0], true);
        Put16(tiff, e[1], true);
        Put32(tiff, e[2], true);
        if (e[1] == 3 && e[2] == 1) {
            Put16(tiff, e[3], true);
            Put16(tiff, 0, true);
        } else {
            Put32(tiff, e[0] == 273 ? pixels : e[3], true);
        }
    }
    Put32(tiff, next, true);
    for (int i = 0; i < 64; i++)
        tiff += static_cast<char>(i * 4);
    return tiff;
}

// A baseline JPEG's markers with the scan repeated; the decoder passes over the image once a scan.
std::string JpegWithScans(int scans)
{
    std::string jpeg("\xFF\xD8", 2);
    jpeg += std::string("\xFF\xC2\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00", 13);  // progressive, 8×8 grey
    for (int i = 0; i < scans; i++)
        jpeg += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x00", 10) + std::string("\x12\x34", 2);
    return jpeg + std::string("\xFF\xD9", 2);
}

std::string GifWithImage(uint32_t width, uint32_t height)
{
    std::string gif("GIF89a", 6);
    Put16(gif, 8, true);
    Put16(gif, 8, true);
    gif += std::string("\x00\x00\x00", 3);  // no global colour table
    gif += '\x2C';
    Put16(gif, 0, true);
    Put16(gif, 0, true);
    Put16(gif, width, true);
    Put16(gif, height, true);
    gif += std::string("\x00\x02\x02\x4C\x01\x00\x3B", 7);
    return gif;
}

// Image files Leptonica writes, which must stay sound.
std::string Written(int format, int depth)
{
    Pix* pix = pixCreate(37, 23, depth);
    for (int y = 0; y < 23; y++)
        for (int x = 0; x < 37; x++)
            pixSetPixel(pix, x, y, depth == 1 ? (x * y) % 3 == 0 : static_cast<l_uint32>((x * 7 + y * 3) % 256));
    l_uint8* data = nullptr;
    size_t size = 0;
    const bool written = pixWriteMem(&data, &size, pix, format) == 0;
    pixDestroy(&pix);
    std::string bytes = written ? std::string(reinterpret_cast<char*>(data), size) : std::string();
    lept_free(data);
    return bytes;
}

CBytes BytesOf(const std::string& s)
{
    return CBytes(s.begin(), s.end());
}

long PeakKilobytes()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct CHostileFile {
    const char* name;
    std::string bytes;
};

std::vector<CHostileFile> HostileFiles()
{
    return {
        // 68 bytes whose text chunk says 1.8 GB.
        {"text.png", PngStart() + Chunk("tEXt", "Comment\0" + std::string(19, 'x'), 1800000000u).substr(0, 35)},
        {"data.png", PngStart() + Chunk("IDAT", std::string(20, '\x01'), 0x7FFFFFF0u)},
        {"bad-length.png", PngStart() + Chunk("zTXt", "a", 0x90000000u)},
        {"strip.tif", Tiff({}, 0, 1800000000u)},
        {"description.tif", Tiff({{270, 2, 2000000000u, 200}})},
        {"offsets.tif", Tiff({{273, 4, 400000000u, 200}})},
        {"loop.tif", Tiff({}, 8)},
        {"past-end.tif", Tiff({}, 0x7FFFFFF0u)},
        {"scans.jpg", JpegWithScans(5000)},
        {"image.gif", GifWithImage(65535, 65535)},
    };
}

}  // namespace

TEST(ImageLengths, MetadataThatClaimsMoreThanTheFileIsRefusedBeforeDecoding)
{
    // The claims are refused from the metadata: reading them all costs no memory to speak of.
    const long before = PeakKilobytes();
    for (const CHostileFile& file : HostileFiles()) {
        SCOPED_TRACE(file.name);
        const CBytes bytes = BytesOf(file.bytes);
        EXPECT_FALSE(EngineImpl::AreImageLengthsSound(bytes));
        EngineImpl::CPlainPng facts;
        EXPECT_FALSE(EngineImpl::ReadPlainPng(bytes, facts));
        EXPECT_EQ(L"ERR_EN_BAD_IMAGE_FILE", PObjTesting::CheckErrorOf([&] { EngineImpl::DecodeImage(bytes, L"f"); }));
    }
    EXPECT_LT(PeakKilobytes() - before, 64L * 1024) << "kilobytes more at the peak";
}

TEST(ImageLengths, FilesOfEveryKindTheLibraryWritesAreSound)
{
    const struct {
        const char* name;
        int format;
        int depth;
    } cases[] = {
        {"png", IFF_PNG, 8},       {"png 1-bit", IFF_PNG, 1},    {"tiff lzw", IFF_TIFF_LZW, 8},
        {"tiff zip", IFF_TIFF_ZIP, 8}, {"tiff g4", IFF_TIFF_G4, 1}, {"tiff", IFF_TIFF, 8},
        {"jpeg", IFF_JFIF_JPEG, 8}, {"gif", IFF_GIF, 8},         {"bmp", IFF_BMP, 8},
        {"pnm", IFF_PNM, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Written(c.format, c.depth);
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(EngineImpl::AreImageLengthsSound(BytesOf(bytes)));
        EngineImpl::CPixelsPtr pixels = EngineImpl::DecodeImage(BytesOf(bytes), L"f");
        EXPECT_EQ(37, pixGetWidth(pixels->Get()));
    }
    // The fixtures' own sound forms read, so that the refusals above are the lengths' doing.
    EXPECT_TRUE(EngineImpl::AreImageLengthsSound(BytesOf(Tiff({}))));
    EXPECT_TRUE(EngineImpl::AreImageLengthsSound(BytesOf(Tiff({{270, 2, 20, 140}}))));
    EXPECT_TRUE(EngineImpl::AreImageLengthsSound(BytesOf(JpegWithScans(12))));
    EXPECT_TRUE(EngineImpl::AreImageLengthsSound(BytesOf(GifWithImage(8, 8))));
    EXPECT_EQ(8, pixGetWidth(EngineImpl::DecodeImage(BytesOf(Tiff({})), L"t")->Get()));
}

// Through the engine's adding of image files, as a user meets it: each hostile file is reported
// as a bad image, adds no page, and the good file after them is added.
TEST(ImageLengths, AddingHostileFilesReportsEachAndAddsTheRest)
{
    CTempFolder folder(PObj::TempFile::GetTemporaryDir());
    PObj::CArray<PObj::CUnicodeString> paths;
    std::vector<std::string> names;
    for (const CHostileFile& file : HostileFiles()) {
        const PObj::CUnicodeString path = PObj::FileSystem::Merge(folder.GetName(), PObj::CUnicodeString(file.name));
        ASSERT_TRUE(EngineTesting::WriteFileBytes(EngineTesting::Utf8Of(path), file.bytes));
        paths.Add(path);
        names.push_back(file.name);
    }
    const PObj::CUnicodeString good = PObj::FileSystem::Merge(folder.GetName(), L"good.png");
    ASSERT_TRUE(EngineTesting::WriteFileBytes(EngineTesting::Utf8Of(good), Written(IFF_PNG, 8)));
    paths.Add(good);

    class CErrors : public IBatchAddImagesCallback {
    public:
        void ReportProcessingProgress(int, int, int, int) override {}
        void ReportAddImageError(const PObj::CUnicodeString& file, const PObj::CUnicodeString&) override
        {
            failed.push_back(EngineTesting::Utf8Of(PObj::FileSystem::GetNameExt(file)));
        }
        bool RequestPasswordCallback(const PObj::CUnicodeString&, PObj::CUnicodeString&, bool) override { return false; }
        void GetPagesToOpen(const PObj::CUnicodeString&, const PObj::CUnicodeString&, PObj::CArray<int>&) override {}
        std::vector<std::string> failed;
    } errors;
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray added;
    const long before = PeakKilobytes();
    batch->GetProcessor()->AddImages(paths, false, nullptr, &errors, nullptr, added);
    EXPECT_LT(PeakKilobytes() - before, 64L * 1024) << "kilobytes more at the peak";
    EXPECT_EQ(names, errors.failed);
    EXPECT_EQ(1, added.Size());
    batch->Close();
}

}  // namespace ImageLengthsTesting
