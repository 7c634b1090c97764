// PNG files added to a folder batch: a file that needs no conversion becomes the page's file as it
// stands, every other one is decoded and written again; either way the page, its pixels, the
// callbacks and the errors are those of decoding the file. The test writes its PNGs with libpng.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <cairo-pdf.h>
#include <cairo.h>
#include <leptonica/allheaders.h>
#include <png.h>
#include <zlib.h>

#include "../src/ImageFiles.h"
#include "../src/ImageOperations.h"
#include "EngineTesting.h"
#include "PixOwner.h"
#include "Engine/PageEditing.h"
#include "Image/ImagePix.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"

namespace AddImagesPngTesting {
namespace {

// How a test PNG says its resolution.
enum TDensity { D_None, D_Metres, D_UnknownUnit };

struct CPngKind {
    const char* name;
    int colorType;  // PNG_COLOR_TYPE_*
    int bitDepth;
    TDensity density;
    png_uint_32 xPerMetre, yPerMetre;
    bool transparentColour;  // a tRNS chunk
    bool interlaced;
    bool asIs;  // expected to be the page's file as it stands
};

int ChannelsOf(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    default:
        return 1;
    }
}

void IgnorePngWarning(png_structp, png_const_charp) {}

// A 61×47 image of the kind with varied samples (odd sizes, so 1-bit rows end inside a byte).
// level: zlib's compression level; filters: libpng's row filters.
bool WritePng(const std::string& path, const CPngKind& kind, int level = 6, int filters = PNG_ALL_FILTERS)
{
    const int width = 61, height = 47;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnorePngWarning);
    png_infop info = png_create_info_struct(png);
    const int channels = ChannelsOf(kind.colorType);
    const size_t rowBytes = (static_cast<size_t>(width) * channels * kind.bitDepth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>(rowBytes, 0));
    const int top = (1 << kind.bitDepth) - 1;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            for (int c = 0; c < channels; c++) {
                int value = (x * (7 + c * 5) + y * (3 + c) + (x * y) % (11 + c)) % (top + 1);
                if (kind.bitDepth == 1)
                    value = (x * x + y * (c + 1)) % 3 == 0;
                if (kind.colorType == PNG_COLOR_TYPE_PALETTE)
                    value %= std::min(4, top + 1);
                if (c == channels - 1 && (kind.colorType & PNG_COLOR_MASK_ALPHA))
                    value = (x * 13 + y) % 5 == 0 ? 0 : top;  // some transparent pixels
                const size_t bit = static_cast<size_t>((x * channels + c) * kind.bitDepth);
                if (kind.bitDepth == 16) {
                    rows[y][bit / 8] = static_cast<png_byte>(value >> 8);
                    rows[y][bit / 8 + 1] = static_cast<png_byte>(value & 0xFF);
                } else {
                    rows[y][bit / 8] |= static_cast<png_byte>(value << (8 - kind.bitDepth - bit % 8));
                }
            }
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, level);
    png_set_filter(png, 0, filters);
    png_set_IHDR(png, info, width, height, kind.bitDepth, kind.colorType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4] = {{255, 255, 255}, {0, 0, 0}, {200, 30, 40}, {128, 128, 128}};
        png_set_PLTE(png, info, palette, std::min(4, top + 1));
    }
    if (kind.transparentColour) {
        png_color_16 colour{};
        colour.gray = 0;
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    if (kind.density != D_None)
        png_set_pHYs(png, info, kind.xPerMetre, kind.yPerMetre,
                     kind.density == D_Metres ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}



uint32_t BigEndian(const std::string& bytes, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

void PutBigEndian(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (24 - 8 * i) & 0xFF);
}

// Changes the data of the file's first chunk of the type and writes its checksum again, so that
// only what the data says is wrong.
void EditChunk(std::string& png, const char* type, const std::function<void(unsigned char* data, size_t size)>& edit)
{
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t size = BigEndian(png, at);
        if (png.compare(at + 4, 4, type) == 0) {
            edit(reinterpret_cast<unsigned char*>(&png[at + 8]), size);
            const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(&png[at + 4]), size + 4);
            PutBigEndian(png, at + 8 + size, static_cast<uint32_t>(crc));
            return;
        }
        at += 12 + size;
    }
    ADD_FAILURE() << "no " << type << " chunk";
}

// Records what the engine tells the callbacks.
class CRecordingCallbacks : public IProcessingCallback, public IBatchAddImagesCallback {
public:
    void PumpMessages() override {}
    bool IsCancelled() override { return false; }
    void ReportPercentage(int percent) override { log.push_back(std::to_string(percent) + "%"); }
    void NotifyProcessingMessage(const PObj::CUnicodeString&, Engine::TWarningSeverity) override {}
    void NotifyProcessingStart() override { log.push_back("start"); }
    void NotifyProcessingEnd() override { log.push_back("end"); }
    void ReportProcessingProgress(int page, int pages, int file, int files) override
    {
        log.push_back(std::to_string(page) + "/" + std::to_string(pages) + " of " + std::to_string(file) + "/" +
                      std::to_string(files));
    }
    void ReportAddImageError(const PObj::CUnicodeString& file, const PObj::CUnicodeString& text) override
    {
        log.push_back("error " + EngineTesting::Utf8Of(PObj::FileSystem::GetNameExt(file)) + ": " +
                      EngineTesting::Utf8Of(text));
    }
    bool RequestPasswordCallback(const PObj::CUnicodeString&, PObj::CUnicodeString&, bool) override { return false; }
    void GetPagesToOpen(const PObj::CUnicodeString& path, const PObj::CUnicodeString&, PObj::CArray<int>& pages) override
    {
        log.push_back("pages of " + EngineTesting::Utf8Of(PObj::FileSystem::GetNameExt(path)) + ": " +
                      std::to_string(pages.Size()));
    }
    std::vector<std::string> log;
};

class CAddedSink : public IBatchPagesNotification {
public:
    void NotifyBatchPagesDeleted(const CBatchPagesArray&) override {}
    void NotifyBatchPagesAdded(const CBatchPagesArray& pages) override { added.push_back(pages.Size()); }
    void NotifyBatchPagesChanged(const CBatchPagesArray&) override {}
    std::vector<int> added;
};

using PixTesting::CPixOwner;

// What differs between the page's image and the pixels decoding the file gives; empty when
// nothing does.
std::string DifferenceFrom(IBatchPage* page, Pix* want)
{
    EngineTesting::CPageLocked locked(page);
    PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
    std::string difference;
    auto compare = [&](const char* what, int got, int wanted) {
        if (got != wanted)
            difference += std::string(what) + " " + std::to_string(got) + " not " + std::to_string(wanted) + "; ";
    };
    // What the page says before its pixels are decoded.
    compare("width", image->GetWidth(), pixGetWidth(want));
    compare("height", image->GetHeight(), pixGetHeight(want));
    compare("x resolution", image->GetXResolution(), pixGetXRes(want));
    compare("y resolution", image->GetYResolution(), pixGetYRes(want));
    const int depth = pixGetDepth(want);
    compare("format", image->GetInternalFormat(),
            depth == 1 ? Image::IIF_BlackWhite : depth == 8 ? Image::IIF_Gray : Image::IIF_Color);
    int sourceFormat = -1;
    if (auto* metadata = dynamic_cast<const Image::IImageMetadata*>(image.Ptr()))
        metadata->GetIntEntry(L"img/sourceFileFormat", sourceFormat);
    compare("source format", sourceFormat, Image::IFF_PNG);
    CPixOwner got(Image::PixFromImage(image.Ptr()));
    if (!got.pix)
        return difference + "no pixels";
    compare("depth", pixGetDepth(got.pix), pixGetDepth(want));
    compare("samples", pixGetSpp(got.pix), pixGetSpp(want));
    compare("pixel x resolution", pixGetXRes(got.pix), pixGetXRes(want));
    compare("pixel y resolution", pixGetYRes(got.pix), pixGetYRes(want));
    l_int32 same = 0;
    if (pixEqual(got.pix, want, &same) != 0 || !same)
        difference += "pixels; ";
    return difference;
}

const CPngKind Kinds[] = {
    // name, colour type, depth, density, x, y per metre, tRNS, interlaced, as it stands
    {"rgb-300", PNG_COLOR_TYPE_RGB, 8, D_Metres, 11811, 11811, false, false, true},
    {"rgb-no-density", PNG_COLOR_TYPE_RGB, 8, D_None, 0, 0, false, false, true},
    {"rgb-unknown-unit", PNG_COLOR_TYPE_RGB, 8, D_UnknownUnit, 5000, 5000, false, false, true},
    {"rgb-interlaced-150", PNG_COLOR_TYPE_RGB, 8, D_Metres, 5906, 5906, false, true, true},
    {"grey-200", PNG_COLOR_TYPE_GRAY, 8, D_Metres, 7874, 7874, false, false, true},
    {"grey-no-density", PNG_COLOR_TYPE_GRAY, 8, D_None, 0, 0, false, false, true},
    {"bw-300", PNG_COLOR_TYPE_GRAY, 1, D_Metres, 11811, 11811, false, false, true},
    {"bw-no-density", PNG_COLOR_TYPE_GRAY, 1, D_None, 0, 0, false, false, true},
    {"rgb-2", PNG_COLOR_TYPE_RGB, 8, D_Metres, 79, 79, false, false, true},
    // Decoded: unequal or out-of-range resolutions, palettes, transparency, other depths.
    {"rgb-200x100", PNG_COLOR_TYPE_RGB, 8, D_Metres, 7874, 3937, false, false, false},
    {"grey-only-y", PNG_COLOR_TYPE_GRAY, 8, D_Metres, 0, 7874, false, false, false},
    {"rgb-beyond-range", PNG_COLOR_TYPE_RGB, 8, D_Metres, 4000000000u, 4000000000u, false, false, false},
    {"palette", PNG_COLOR_TYPE_PALETTE, 8, D_Metres, 11811, 11811, false, false, false},
    {"palette-bw", PNG_COLOR_TYPE_PALETTE, 1, D_Metres, 11811, 11811, false, false, false},
    {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, D_Metres, 11811, 11811, false, false, false},
    {"grey-alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, D_Metres, 11811, 11811, false, false, false},
    {"grey-transparent-colour", PNG_COLOR_TYPE_GRAY, 8, D_Metres, 11811, 11811, true, false, false},
    {"rgb-16", PNG_COLOR_TYPE_RGB, 16, D_Metres, 11811, 11811, false, false, false},
    {"grey-16", PNG_COLOR_TYPE_GRAY, 16, D_Metres, 11811, 11811, false, false, false},
    {"grey-4", PNG_COLOR_TYPE_GRAY, 4, D_Metres, 11811, 11811, false, false, false},
};

class AddImagesPng : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        PObj::CheckCast<INotifySource<IBatchPagesNotification>>(batch->GetPages())->Advise(&sink, 0);
    }
    void TearDown() override
    {
        if (batch->IsOpened()) {
            PObj::CheckCast<INotifySource<IBatchPagesNotification>>(batch->GetPages())->Unadvise(&sink);
            batch->Close();
        }
    }
    std::string PathOf(const std::string& name) const
    {
        return EngineTesting::Utf8Of(PObj::FileSystem::Merge(folder.GetName(), PObj::CUnicodeString(name.c_str())));
    }
    void Add(IBatch* into, const std::vector<std::string>& names, CRecordingCallbacks& callbacks)
    {
        PObj::CArray<PObj::CUnicodeString> paths;
        for (const std::string& name : names)
            paths.Add(PObj::CUnicodeString(PathOf(name).c_str()));
        added.DeleteAll();
        into->GetProcessor()->AddImages(paths, false, &callbacks, &callbacks, nullptr, added);
    }
    // The pixels decoding the file gives, as the batch's decoding of a new file makes them.
    EngineImpl::CPixelsPtr Decoded(const std::string& name)
    {
        const std::string bytes = EngineTesting::ReadFileBytes(PathOf(name));
        return EngineImpl::PixelsOfDecoded(
            pixReadMem(reinterpret_cast<const l_uint8*>(bytes.data()), bytes.size()), PObj::CUnicodeString(name.c_str()));
    }
    // The bytes of every page file of the batch.
    std::vector<std::string> PageFiles(IBatch* of)
    {
        std::vector<std::string> files;
        const std::string pages = EngineTesting::Utf8Of(of->GetPath()) + "/pages/";
        DIR* dir = opendir(pages.c_str());
        while (dirent* entry = dir ? readdir(dir) : nullptr) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                files.push_back(EngineTesting::ReadFileBytes(pages + name));
        }
        if (dir)
            closedir(dir);
        return files;
    }
    bool HasPageFile(IBatch* of, const std::string& bytes)
    {
        for (const std::string& file : PageFiles(of))
            if (file == bytes)
                return true;
        return false;
    }

    CTempFolder folder{PObj::TempFile::GetTemporaryDir()};
    PObj::CPtr<IBatch> batch;
    CAddedSink sink;
    CBatchPagesArray added;
};

TEST_F(AddImagesPng, EveryKindGivesThePixelsAndPageOfDecodingTheFile)
{
    std::vector<std::string> names;
    for (const CPngKind& kind : Kinds) {
        names.push_back(std::string(kind.name) + ".png");
        ASSERT_TRUE(WritePng(PathOf(names.back()), kind)) << kind.name;
    }
    CRecordingCallbacks callbacks;
    Add(batch, names, callbacks);

    // The callbacks are those of decoding every file: one page each, no error, the sinks told once.
    const int count = static_cast<int>(names.size());
    std::vector<std::string> expectedLog{"start", "0%"};
    for (int i = 0; i < count; i++) {
        expectedLog.push_back("pages of " + names[static_cast<size_t>(i)] + ": 1");
        expectedLog.push_back("1/1 of " + std::to_string(i + 1) + "/" + std::to_string(count));
        expectedLog.push_back(std::to_string((i * 100 + 100) / count) + "%");
    }
    expectedLog.push_back("100%");
    expectedLog.push_back("end");
    EXPECT_EQ(expectedLog, callbacks.log);
    EXPECT_EQ(std::vector<int>(static_cast<size_t>(count), 1), sink.added);
    ASSERT_EQ(count, added.Size());

    for (int i = 0; i < count; i++) {
        const CPngKind& kind = Kinds[i];
        SCOPED_TRACE(kind.name);
        PObj::CPtr<IBatchPage> page = added[i];
        EXPECT_EQ(i + 1, page->GetNumber());
        const CBatchPageImageSource source = page->GetImageSource();
        EXPECT_EQ(1, source.Kind);
        EXPECT_EQ(PathOf(names[static_cast<size_t>(i)]), EngineTesting::Utf8Of(source.Path));
        EXPECT_EQ(0, source.IndexInFile);
        EXPECT_EQ(Image::IFF_PNG, source.FileFormat);
        EXPECT_EQ(kind.asIs, HasPageFile(batch, EngineTesting::ReadFileBytes(PathOf(names[static_cast<size_t>(i)]))));
        EXPECT_EQ("", DifferenceFrom(page, Decoded(names[static_cast<size_t>(i)])->Get()));
    }

    // The batch read again from its folder gives the same pages.
    const PObj::CUnicodeString path = batch->GetPath();
    PObj::CheckCast<INotifySource<IBatchPagesNotification>>(batch->GetPages())->Unadvise(&sink);
    added.DeleteAll();
    batch->Close();
    PObj::CPtr<IBatch> reopened = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    reopened->Open(path);
    ASSERT_EQ(count, reopened->GetPages()->GetCount());
    for (int i = 0; i < count; i++) {
        SCOPED_TRACE(Kinds[i].name);
        EXPECT_EQ("", DifferenceFrom(reopened->GetPages()->GetItem(i), Decoded(names[static_cast<size_t>(i)])->Get()));
    }
    reopened->Close();
}

TEST_F(AddImagesPng, InvertingWhileAddingDecodesEvenAPlainFile)
{
    ASSERT_TRUE(WritePng(PathOf("plain.png"), Kinds[0]));
    batch->GetOptions()->ImagePreprocessOptions()->SetAttribute(Engine::IPA_InvertWhileAdding, true);
    CRecordingCallbacks callbacks;
    Add(batch, {"plain.png"}, callbacks);
    ASSERT_EQ(1, added.Size());
    EXPECT_FALSE(HasPageFile(batch, EngineTesting::ReadFileBytes(PathOf("plain.png"))));
    EngineImpl::CPixelsPtr decoded = Decoded("plain.png");
    CPixOwner inverted(pixInvert(nullptr, decoded->Get()));
    EXPECT_EQ("", DifferenceFrom(added[0], inverted.pix));
}

// Damaged and oversized files are reported exactly as decoding them reports them, in the same
// order of callbacks: checksums intact but compressed data or row filters wrong, cut short, a
// header that claims too many pixels.
TEST_F(AddImagesPng, BadFilesAreReportedAsDecodingReportsThem)
{
    const CPngKind& plain = Kinds[0];
    ASSERT_TRUE(WritePng(PathOf("good.png"), plain));
    const std::string good = EngineTesting::ReadFileBytes(PathOf("good.png"));
    std::string badData = good;
    EditChunk(badData, "IDAT", [](unsigned char* data, size_t size) {
        for (size_t i = size / 3; i < size / 3 + 8 && i < size; i++)
            data[i] ^= 0x5A;
    });
    ASSERT_TRUE(EngineTesting::WriteFileBytes(PathOf("bad-data.png"), badData));
    // Rows whose compressed data and checksums are right, but whose first row names filter 9.
    std::string raw;
    for (int y = 0; y < 47; y++)
        raw += std::string(1, y == 0 ? '\x09' : '\0') + std::string(61 * 3, static_cast<char>(y * 5));
    std::string packed(compressBound(static_cast<uLong>(raw.size())), '\0');
    uLongf packedSize = static_cast<uLongf>(packed.size());
    ASSERT_EQ(Z_OK, compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
                              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 6));
    packed.resize(packedSize);
    const size_t firstData = good.find("IDAT") - 4;
    std::string badFilter = good.substr(0, firstData) + std::string(4, '\0') + "IDAT" + packed + std::string(4, '\0') +
                            good.substr(good.size() - 12);  // IEND
    PutBigEndian(badFilter, firstData, static_cast<uint32_t>(packed.size()));
    EditChunk(badFilter, "IDAT", [](unsigned char*, size_t) {});
    ASSERT_TRUE(EngineTesting::WriteFileBytes(PathOf("bad-filter.png"), badFilter));
    ASSERT_TRUE(EngineTesting::WriteFileBytes(PathOf("cut.png"), good.substr(0, good.size() - 20)));
    std::string huge = good;
    EditChunk(huge, "IHDR", [](unsigned char* data, size_t) {
        const unsigned char side[4] = {0x00, 0x03, 0x0D, 0x40};  // 200000
        std::memcpy(data, side, 4);
        std::memcpy(data + 4, side, 4);
    });
    ASSERT_TRUE(EngineTesting::WriteFileBytes(PathOf("huge.png"), huge));
    ASSERT_TRUE(EngineTesting::WriteFileBytes(PathOf("no-end.png"), good.substr(0, good.size() - 12)));

    const std::vector<std::string> names{"good.png",  "bad-data.png", "bad-filter.png", "cut.png",
                                         "huge.png",  "no-end.png",   "good.png"};
    CRecordingCallbacks asIs;
    Add(batch, names, asIs);
    EXPECT_EQ(2, added.Size());
    EXPECT_TRUE(HasPageFile(batch, good));

    // The same files added to a batch that decodes every file (inverting while adding).
    PObj::CPtr<IBatch> decoding = EngineTesting::CreateMemoryBatch();
    decoding->GetOptions()->ImagePreprocessOptions()->SetAttribute(Engine::IPA_InvertWhileAdding, true);
    CRecordingCallbacks decoded;
    Add(decoding, names, decoded);
    EXPECT_EQ(2, added.Size());
    decoding->Close();

    EXPECT_EQ(decoded.log, asIs.log);
    std::vector<std::string> errors;
    for (const std::string& line : asIs.log)
        if (line.rfind("error ", 0) == 0)
            errors.push_back(line.substr(6, line.find(':') - 6) +
                             (line.find("too large") != std::string::npos ? " too large" : ""));
    EXPECT_EQ((std::vector<std::string>{"bad-data.png", "bad-filter.png", "cut.png", "huge.png too large", "no-end.png"}),
              errors);
}

// Each file is read while the one before is added, and its image decoded or checked on a
// background thread: the pages, pixels, callbacks and their order are still those of reading the
// files one after the other, whatever kind of file comes next.
TEST_F(AddImagesPng, FilesReadAheadGiveTheSamePagesInTheSameOrderOfCallbacks)
{
    const CPngKind& plain = Kinds[0];
    ASSERT_TRUE(WritePng(PathOf("plain.png"), plain));
    ASSERT_TRUE(WritePng(PathOf("unequal.png"), Kinds[9]));
    ASSERT_TRUE(WritePng(PathOf("bw.png"), Kinds[6]));
    for (const char* name : {"first.jpg", "second.jpg"}) {
        CPixOwner grey(pixRead(PathOf("bw.png").c_str()));
        CPixOwner colour(pixConvertTo32(grey.pix));
        pixSetResolution(colour.pix, 150, 150);
        ASSERT_EQ(0, pixWrite(PathOf(name).c_str(), colour.pix, IFF_JFIF_JPEG));
    }
    const std::string good = EngineTesting::ReadFileBytes(PathOf("plain.png"));
    std::string badData = good;
    EditChunk(badData, "IDAT", [](unsigned char* data, size_t size) { data[size / 2] ^= 0xFF; });
    ASSERT_TRUE(EngineTesting::WriteFileBytes(PathOf("bad-data.png"), badData));
    std::string huge = good;
    EditChunk(huge, "IHDR", [](unsigned char* data, size_t) { data[1] = 0x7F; });  // 8 million wide
    ASSERT_TRUE(EngineTesting::WriteFileBytes(PathOf("huge.png"), huge));

    const std::vector<std::string> names{"first.jpg",    "unequal.png", "plain.png", "missing.png",
                                         "bad-data.png", "second.jpg",  "huge.png",  "bw.png"};
    CRecordingCallbacks callbacks;
    Add(batch, names, callbacks);

    std::vector<std::string> log;
    for (const std::string& line : callbacks.log)  // error texts name the file; their kind is enough
        log.push_back(line.rfind("error ", 0) == 0 ? line.substr(0, line.find(':')) +
                                                         (line.find("too large") != std::string::npos ? " too large" : "")
                                                   : line);
    const std::vector<std::string> expected{
        "start", "0%",
        "pages of first.jpg: 1", "1/1 of 1/8", "12%",
        "pages of unequal.png: 1", "1/1 of 2/8", "25%",
        "pages of plain.png: 1", "1/1 of 3/8", "37%",
        "error missing.png",
        "pages of bad-data.png: 1", "1/1 of 5/8", "error bad-data.png",
        "pages of second.jpg: 1", "1/1 of 6/8", "75%",
        "error huge.png too large",
        "pages of bw.png: 1", "1/1 of 8/8", "100%",
        "100%", "end"};
    EXPECT_EQ(expected, log);
    const std::vector<std::string> addedNames{"first.jpg", "unequal.png", "plain.png", "second.jpg", "bw.png"};
    ASSERT_EQ(5, added.Size());
    for (int i = 0; i < 5; i++) {
        const std::string& name = addedNames[static_cast<size_t>(i)];
        SCOPED_TRACE(name);
        EXPECT_EQ(PathOf(name), EngineTesting::Utf8Of(added[i]->GetImageSource().Path));
        EngineImpl::CPixelsPtr decoded = Decoded(name);
        if (name.find(".jpg") != std::string::npos) {
            EngineTesting::CPageLocked locked(added[i]);
            CPixOwner got(Image::PixFromImage(added[i]->GetImage()->GetImage().Ptr()));
            l_int32 same = 0;
            EXPECT_TRUE(pixEqual(got.pix, decoded->Get(), &same) == 0 && same);
        } else {
            EXPECT_EQ("", DifferenceFrom(added[i], decoded->Get()));
        }
    }
    EXPECT_TRUE(HasPageFile(batch, good));
    EXPECT_TRUE(HasPageFile(batch, EngineTesting::ReadFileBytes(PathOf("bw.png"))));
    EXPECT_FALSE(HasPageFile(batch, EngineTesting::ReadFileBytes(PathOf("unequal.png"))));
}

}  // namespace
}  // namespace AddImagesPngTesting

namespace AddImagesPngTesting {
namespace {

// A PDF of pages that differ: a dark bar lower down on each.
void WriteBarsPdf(const std::string& path, int pages)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 144, 200);
    cairo_t* context = cairo_create(surface);
    for (int page = 0; page < pages; page++) {
        cairo_set_source_rgb(context, 0.2, 0.3 + 0.1 * page, 0.6);
        cairo_rectangle(context, 12, 12 + 30 * page, 100, 20);
        cairo_fill(context);
        cairo_show_page(context);
    }
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

// Opens each new page when it hears of it, as a window showing the pages as they come does, and
// records whether its image was made of pixels at once (not decoded from its file on first use)
// and whether they are, to the last byte, the pixels decoding its file gives. With rewriteFirst
// the first page's file is written anew (its pixels inverted) before it is opened, as another
// process might do.
class COpeningSink : public IBatchPagesNotification {
public:
    void NotifyBatchPagesDeleted(const CBatchPagesArray&) override {}
    void NotifyBatchPagesChanged(const CBatchPagesArray&) override {}
    void NotifyBatchPagesAdded(const CBatchPagesArray& pages) override
    {
        for (int i = 0; i < pages.Size(); i++) {
            IBatchPage* page = pages[i];
            const auto* file = dynamic_cast<const IBatchPageImageFile*>(page);
            ASSERT_NE(file, nullptr);
            const std::string path = EngineTesting::Utf8Of(file->GetImageFilePath());
            if (rewriteFirst && page->GetNumber() == 1) {
                Pix* pix = pixRead(path.c_str());
                pixInvert(pix, pix);
                pixWrite(path.c_str(), pix, IFF_PNG);
                pixDestroy(&pix);
            }
            Open(page);
        }
    }
    // Opens the page and records what its image was made of.
    void Open(IBatchPage* page)
    {
        const auto* file = dynamic_cast<const IBatchPageImageFile*>(page);
        ASSERT_NE(file, nullptr);
        const std::string path = EngineTesting::Utf8Of(file->GetImageFilePath());
        EngineTesting::CPageLocked locked(page);
        PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
        const auto* own = dynamic_cast<const EngineImpl::CPixImage*>(image.Ptr());
        ASSERT_NE(own, nullptr);
        madeOfPixels.push_back(!own->Deferred());
        const std::string bytes = EngineTesting::ReadFileBytes(path);
        EngineImpl::CPixelsPtr decoded =
            EngineImpl::DecodeImage(EngineImpl::CBytes(bytes.begin(), bytes.end()), PObj::CUnicodeString(L"page"));
        Pix* got = own->Pixels()->Get();
        Pix* want = decoded->Get();
        bool same = pixGetWidth(got) == pixGetWidth(want) && pixGetHeight(got) == pixGetHeight(want) &&
                    pixGetDepth(got) == pixGetDepth(want) && pixGetSpp(got) == pixGetSpp(want) &&
                    pixGetXRes(got) == pixGetXRes(want) && pixGetYRes(got) == pixGetYRes(want);
        if (same) {
            l_int32 equal = 0;
            same = pixEqual(got, want, &equal) == 0 && equal;
        }
        sameAsFile.push_back(same);
    }
    bool rewriteFirst = false;
    std::vector<bool> madeOfPixels, sameAsFile;
};

// The first page of a PDF is opened, by a window that shows it as it comes, with the pixels its
// file was encoded from rather than by decoding the file again: the same pixels. The other pages,
// and a first page whose file was written anew meanwhile, are decoded from their files.
TEST_F(AddImagesPng, APdfsFirstPageOpensWithThePixelsOfItsFile)
{
    WriteBarsPdf(PathOf("bars.pdf"), 3);
    const struct {
        const char* name;
        bool rewriteFirst;
        std::vector<bool> madeOfPixels;
    } cases[] = {
        {"as added", false, {true, false, false}},
        {"the first page's file written anew", true, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PObj::CPtr<IBatch> into = EngineTesting::CreateMemoryBatch();
        COpeningSink opening;
        opening.rewriteFirst = c.rewriteFirst;
        PObj::CheckCast<INotifySource<IBatchPagesNotification>>(into->GetPages())->Advise(&opening, 0);
        CRecordingCallbacks callbacks;
        Add(into, {"bars.pdf"}, callbacks);
        PObj::CheckCast<INotifySource<IBatchPagesNotification>>(into->GetPages())->Unadvise(&opening);
        EXPECT_EQ(c.madeOfPixels, opening.madeOfPixels);
        EXPECT_EQ(std::vector<bool>(3, true), opening.sameAsFile);
        added.DeleteAll();
        into->Close();
    }
}

// The pages of a TIFF file and a JPEG file are read, after the whole file was added, from the
// pixels decoded while they were added, not by decoding the page files just written from them: the
// same pixels as those files hold.
TEST_F(AddImagesPng, DecodedPagesOpenWithThePixelsTheirFilesWereWrittenFrom)
{
    for (int page = 0; page < 3; page++) {
        Pix* pix = pixCreate(120 + page, 90, 8);
        pixSetAllArbitrary(pix, 255);
        pixSetResolution(pix, 300, 300);
        Box* bar = boxCreate(10, 10 + 20 * page, 80, 12);
        pixClearInRect(pix, bar);
        boxDestroy(&bar);
        pixWriteTiff(PathOf("three.tif").c_str(), pix, IFF_TIFF_ZIP, page == 0 ? "w" : "a");
        if (page == 0) {
            Pix* colour = pixConvertTo32(pix);
            pixWrite(PathOf("one.jpg").c_str(), colour, IFF_JFIF_JPEG);
            pixDestroy(&colour);
        }
        pixDestroy(&pix);
    }
    PObj::CPtr<IBatch> into = EngineTesting::CreateMemoryBatch();
    CRecordingCallbacks callbacks;
    Add(into, {"three.tif", "one.jpg"}, callbacks);
    ASSERT_EQ(4, into->GetPages()->GetCount());
    COpeningSink opening;
    for (int i = 0; i < 4; i++)
        opening.Open(into->GetPages()->GetItem(i));
    EXPECT_EQ(std::vector<bool>(4, true), opening.madeOfPixels);
    EXPECT_EQ(std::vector<bool>(4, true), opening.sameAsFile);
    added.DeleteAll();
    into->Close();
}

}  // namespace
}  // namespace AddImagesPngTesting
