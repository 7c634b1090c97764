// The quick decoder of plain PNG files against Leptonica's: the same pixels and facts for every
// kind, width, row filter, resolution and text libpng writes; every other or damaged file left to
// Leptonica, so that it gives what it always gave; the batch's own page files decoded quickly.
// The test writes its PNGs with libpng.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>
#include <png.h>
#include <zlib.h>

#include "../src/ImageFiles.h"
#include "../src/ImageOperations.h"
#include "../src/PngDecode.h"
#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"
#include "Toolset/Tools/TempFolder.h"
#include "ProsePages.h"
#include "TurnedPages.h"

namespace PngDecodeTesting {

EngineImpl::CBytes BytesOf(const std::string& text)
{
    return EngineImpl::CBytes(text.begin(), text.end());
}

// What libpng is asked to write.
struct CPngSpec {
    int colorType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    int width = 9, height = 6;
    int filters = -1;  // png_set_filter's; -1 libpng's own choice
    int unit = -1;     // pHYs's unit; -1 none
    png_uint_32 xDensity = 0, yDensity = 0;
    const char* text = nullptr;
    bool interlaced = false;
    std::function<void(png_structp, png_infop)> more;  // further chunks or settings
    bool neutral = false;    // colour samples all equal: every pixel a grey
    int tintX = -1, tintY = -1;  // the one pixel whose blue is one more
};

void AppendWritten(png_structp png, png_bytep data, size_t size)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}
void NoFlush(png_structp) {}

// Samples with flat runs, ramps and noise, so that every filter has work.
int SampleAt(int x, int y, int c)
{
    if (x % 11 < 4)
        return 250 - c;
    if (y % 3 == 0)
        return (x * 5 + y * 3 + c * 70) & 0xFF;
    return static_cast<int>((static_cast<unsigned>(x * 7919 + y * 104729 + c * 13) * 2654435761u) >> 24);
}

std::string WritePng(const CPngSpec& spec)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = spec.colorType == PNG_COLOR_TYPE_RGB ? 3 : spec.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    const size_t rowBytes = (static_cast<size_t>(spec.width) * channels * spec.depth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(spec.height, std::vector<png_byte>(rowBytes, 0));
    for (int y = 0; y < spec.height; y++)
        for (int x = 0; x < spec.width; x++)
            for (int c = 0; c < channels; c++) {
                const size_t bit = static_cast<size_t>(x * channels + c) * spec.depth;
                const int tint = x == spec.tintX && y == spec.tintY && c == 2 ? 1 : 0;
                const int value = spec.colorType == PNG_COLOR_TYPE_PALETTE ? (x + y) % 3
                                  : spec.depth == 1                       ? (x * x + y * 3) % 5 != 0
                                                                          : (SampleAt(x, y, spec.neutral ? 0 : c) + tint) & 0xFF;
                if (spec.depth == 16)
                    rows[y][bit / 8] = rows[y][bit / 8 + 1] = static_cast<png_byte>(value);
                else
                    rows[y][bit / 8] |= static_cast<png_byte>(value << (8 - spec.depth - bit % 8));
            }
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng refused to write";
        return std::string();
    }
    png_set_write_fn(png, &out, AppendWritten, NoFlush);
    if (spec.filters >= 0)
        png_set_filter(png, 0, spec.filters);
    png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (spec.unit >= 0)
        png_set_pHYs(png, info, spec.xDensity, spec.yDensity, spec.unit);
    png_text text{};
    if (spec.text) {
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>("Comment");
        text.text = const_cast<char*>(spec.text);
        png_set_text(png, info, &text, 1);
    }
    if (spec.more)
        spec.more(png, info);
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Every difference between two decodings: sizes, depth, samples, words per line, resolutions,
// input format, colour map, text, and every word of the pixels (padding included); empty when
// there is none.
std::string DifferenceOf(Pix* got, Pix* want)
{
    std::string difference;
    auto compare = [&](const char* what, long long a, long long b) {
        if (a != b)
            difference += std::string(what) + " " + std::to_string(a) + " not " + std::to_string(b) + "; ";
    };
    compare("width", pixGetWidth(got), pixGetWidth(want));
    compare("height", pixGetHeight(got), pixGetHeight(want));
    compare("depth", pixGetDepth(got), pixGetDepth(want));
    compare("samples", pixGetSpp(got), pixGetSpp(want));
    compare("words per line", pixGetWpl(got), pixGetWpl(want));
    compare("x resolution", pixGetXRes(got), pixGetXRes(want));
    compare("y resolution", pixGetYRes(got), pixGetYRes(want));
    compare("input format", pixGetInputFormat(got), pixGetInputFormat(want));
    compare("colour map", pixGetColormap(got) != nullptr, pixGetColormap(want) != nullptr);
    const char* gotText = pixGetText(got);
    const char* wantText = pixGetText(want);
    if ((gotText == nullptr) != (wantText == nullptr) || (gotText && std::strcmp(gotText, wantText) != 0))
        difference += std::string("text \"") + (gotText ? gotText : "(none)") + "\" not \"" +
                      (wantText ? wantText : "(none)") + "\"; ";
    if (!difference.empty())
        return difference;
    const size_t words = static_cast<size_t>(pixGetWpl(got)) * static_cast<size_t>(pixGetHeight(got));
    l_int32 same = 0;
    if (pixEqual(got, want, &same) != 0 || !same ||
        std::memcmp(pixGetData(got), pixGetData(want), words * sizeof(l_uint32)) != 0)
        difference += "pixels; ";
    return difference;
}

// The quick decoder takes the file, and gives what Leptonica gives; empty when it does.
std::string QuickDifference(const std::string& file)
{
    const EngineImpl::CBytes bytes = BytesOf(file);
    EngineImpl::CPixelsPtr quick = EngineImpl::DecodePlainPng(bytes);
    if (!quick)
        return "not taken";
    EngineImpl::CPixelsPtr leptonica = EngineImpl::DecodeImageByLeptonica(bytes, L"page.png");
    std::string difference = DifferenceOf(quick->Get(), leptonica->Get());
    // DecodeImage goes the quick way too.
    EngineImpl::CPixelsPtr decoded = EngineImpl::DecodeImage(bytes, L"page.png");
    if (difference.empty())
        difference = DifferenceOf(decoded->Get(), leptonica->Get());
    // The opening's quick check takes it, with the facts of its pixels, unless it is no plain file
    // (a resolution to resample).
    EngineImpl::CPlainPng facts;
    Pix* pix = leptonica->Get();
    const Image::TImageInternalFormat format = pixGetDepth(pix) == 32 ? Image::IIF_Color
                                               : pixGetDepth(pix) == 8 ? Image::IIF_Gray
                                                                       : Image::IIF_BlackWhite;
    const bool plain = EngineImpl::IsQuickPlainPng(bytes, facts);
    if (difference.empty() && !plain && EngineImpl::ReadPlainPng(bytes, facts))
        difference = "a plain file left to libpng";
    else if (difference.empty() && plain &&
             (facts.Width != pixGetWidth(pix) || facts.Height != pixGetHeight(pix) ||
              facts.Resolution != pixGetXRes(pix) || facts.Format != format))
        difference = "other facts: " + std::to_string(facts.Width) + "x" + std::to_string(facts.Height) + " at " +
                     std::to_string(facts.Resolution);
    return difference;
}

TEST(PngDecode, EveryKindWidthAndFilterGivesLeptonicasPixels)
{
    const struct {
        const char* name;
        int colorType, depth;
    } kinds[] = {{"grey", PNG_COLOR_TYPE_GRAY, 8}, {"bw", PNG_COLOR_TYPE_GRAY, 1}, {"rgb", PNG_COLOR_TYPE_RGB, 8}};
    const struct {
        const char* name;
        int filters;
    } filters[] = {{"none", PNG_FILTER_NONE}, {"sub", PNG_FILTER_SUB},     {"up", PNG_FILTER_UP},
                   {"avg", PNG_FILTER_AVG},   {"paeth", PNG_FILTER_PAETH}, {"adaptive", -1}};
    for (const auto& kind : kinds)
        for (int width : {1, 7, 8, 9, 33, 1001})
            for (const auto& filter : filters) {
                CPngSpec spec;
                spec.colorType = kind.colorType;
                spec.depth = kind.depth;
                spec.width = width;
                spec.height = width == 1001 ? 5 : 13;
                spec.filters = filter.filters;
                spec.unit = PNG_RESOLUTION_METER;
                spec.xDensity = spec.yDensity = 11811;
                EXPECT_EQ("", QuickDifference(WritePng(spec))) << kind.name << " " << width << " " << filter.name;
            }
}

// Pages of a scan's size: their pixels' buffers are made present by several threads, and a colour
// page's rows are inflated into its own pixels' buffer.
// Asked for grey, a colour file all in greys decodes to the grey pixels GreyOfNeutralColour makes of
// its colour ones (with the file's resolution, text and kind); one pixel with a colour (the first
// or the last) gives the colour pixels as they are; grey and black-and-white files decode as ever.
TEST(PngDecode, ColourAllInGreysDecodesToItsGreyWhenAskedFor)
{
    const struct {
        const char* name;
        int colorType, depth;
        bool neutral;
        bool tintFirst, tintLast;
        bool grey;  // the pixels come grey from colour ones
    } kinds[] = {
        {"colour of greys", PNG_COLOR_TYPE_RGB, 8, true, false, false, true},
        {"colour of greys but the first pixel", PNG_COLOR_TYPE_RGB, 8, true, true, false, false},
        {"colour of greys but the last pixel", PNG_COLOR_TYPE_RGB, 8, true, false, true, false},
        {"colour", PNG_COLOR_TYPE_RGB, 8, false, false, false, false},
        {"grey", PNG_COLOR_TYPE_GRAY, 8, false, false, false, false},
        {"black and white", PNG_COLOR_TYPE_GRAY, 1, false, false, false, false},
    };
    for (const auto& kind : kinds)
        for (int width : {1, 7, 1001})
            for (int filters : {PNG_FILTER_NONE, -1}) {
                CPngSpec spec;
                spec.colorType = kind.colorType;
                spec.depth = kind.depth;
                spec.width = width;
                spec.height = width == 1001 ? 40 : 5;
                spec.filters = filters;
                spec.unit = PNG_RESOLUTION_METER;
                spec.xDensity = spec.yDensity = 11811;  // 300 dpi
                spec.text = "scanned";
                spec.neutral = kind.neutral;
                if (kind.tintFirst)
                    spec.tintX = spec.tintY = 0;
                if (kind.tintLast) {
                    spec.tintX = width - 1;
                    spec.tintY = spec.height - 1;
                }
                const std::string name = std::string(kind.name) + ", " + std::to_string(width) + " wide, filters " +
                                         std::to_string(filters);
                const EngineImpl::CBytes bytes = BytesOf(WritePng(spec));
                const EngineImpl::CPixelsPtr asked = EngineImpl::DecodePlainPng(bytes, true);
                ASSERT_TRUE(asked) << name;
                const EngineImpl::CPixelsPtr leptonica = EngineImpl::DecodeImageByLeptonica(bytes, L"page.png");
                EngineImpl::CPixelsPtr want = leptonica;
                if (kind.grey) {
                    want = EngineImpl::GreyOfNeutralColour(leptonica->Get());
                    ASSERT_TRUE(want) << name;
                    pixSetInputFormat(want->Get(), pixGetInputFormat(leptonica->Get()));
                    pixCopyText(want->Get(), leptonica->Get());
                }
                EXPECT_EQ("", DifferenceOf(asked->Get(), want->Get())) << name;
            }
}

// A page's image file asked for grey pixels: colour all in greys gives its grey copy while the image
// stays in colour (Get gives the colour pixels, before and after); grey and colour files give the
// pixels Get gives; grey pixels come with the file's bytes, whether or not the pixels had been
// decoded before.
TEST(PngDecode, AnImageFileAskedForGreyGivesItsGreyCopyAndLeavesTheImageAsItIs)
{
    const struct {
        const char* name;
        int colorType;
        bool neutral;
        int depth;  // of the grey pixels asked for
    } kinds[] = {{"colour of greys", PNG_COLOR_TYPE_RGB, true, 8}, {"colour", PNG_COLOR_TYPE_RGB, false, 32},
                 {"grey", PNG_COLOR_TYPE_GRAY, false, 8}};
    for (const auto& kind : kinds)
        for (bool decodedBefore : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (decodedBefore ? ", decoded before" : ""));
            CPngSpec spec;
            spec.colorType = kind.colorType;
            spec.width = 33;
            spec.height = 7;
            spec.neutral = kind.neutral;
            const EngineImpl::CBytes bytes = BytesOf(WritePng(spec));
            const EngineImpl::CPixelsPtr plain = EngineImpl::DecodePlainPng(bytes);
            ASSERT_TRUE(plain);
            EngineImpl::CDeferredPixels deferred(bytes, L"page.png");
            if (decodedBefore) {
                EXPECT_EQ("", DifferenceOf(deferred.Get()->Get(), plain->Get()));
            }
            EngineImpl::CBytes file;
            const EngineImpl::CPixelsPtr asked = deferred.GreyOfNeutral(&file);
            ASSERT_TRUE(asked);
            EXPECT_EQ(kind.depth, pixGetDepth(asked->Get()));
            l_int32 same = 0;
            const EngineImpl::CPixelsPtr want = kind.neutral ? EngineImpl::GreyOfNeutralColour(plain->Get()) : plain;
            ASSERT_TRUE(want);
            ASSERT_EQ(0, pixEqual(asked->Get(), want->Get(), &same));
            EXPECT_TRUE(same);
            EXPECT_EQ(kind.depth == 8, file == bytes);
            EXPECT_EQ("", DifferenceOf(deferred.Get()->Get(), plain->Get()));  // the image as it was
        }
}

TEST(PngDecode, LargePagesGiveLeptonicasPixels)
{
    const struct {
        const char* name;
        int colorType, depth, width, height;
    } pages[] = {{"colour", PNG_COLOR_TYPE_RGB, 8, 2480, 1100},
                 {"grey", PNG_COLOR_TYPE_GRAY, 8, 2480, 3508},
                 {"bw", PNG_COLOR_TYPE_GRAY, 1, 2479, 3508}};
    for (const auto& page : pages) {
        CPngSpec spec;
        spec.colorType = page.colorType;
        spec.depth = page.depth;
        spec.width = page.width;
        spec.height = page.height;
        EXPECT_EQ("", QuickDifference(WritePng(spec))) << page.name;
    }
}

// The resolutions, texts and chunks that change nothing, each in every kind.
TEST(PngDecode, ResolutionsTextsAndHarmlessChunksAreLeptonicas)
{
    const struct {
        const char* name;
        int unit;
        png_uint_32 x, y;
        const char* text;
        std::function<void(png_structp, png_infop)> more;
    } cases[] = {
        {"no density", -1, 0, 0, nullptr, nullptr},
        {"300 dpi", PNG_RESOLUTION_METER, 11811, 11811, nullptr, nullptr},
        {"72 dpi", PNG_RESOLUTION_METER, 2835, 2835, nullptr, nullptr},
        {"200 by 100 dpi, resampled", PNG_RESOLUTION_METER, 7874, 3937, nullptr, nullptr},
        {"only y", PNG_RESOLUTION_METER, 0, 7874, nullptr, nullptr},
        {"unit unknown", PNG_RESOLUTION_UNKNOWN, 5000, 5000, nullptr, nullptr},
        {"beyond range", PNG_RESOLUTION_METER, 4000000000u, 4000000000u, nullptr, nullptr},
        {"a comment", PNG_RESOLUTION_METER, 11811, 11811, "scanned by the night shift", nullptr},
        {"an empty comment", -1, 0, 0, "", nullptr},
        {"two texts, after the data too", -1, 0, 0, "first",
         [](png_structp png, png_infop info) {
             png_text second{};
             second.compression = PNG_TEXT_COMPRESSION_NONE;
             second.key = const_cast<char*>("Title");
             second.text = const_cast<char*>("second");
             png_set_text(png, info, &second, 1);
         }},
        {"gamma, chromaticities, time", PNG_RESOLUTION_METER, 11811, 11811, nullptr,
         [](png_structp png, png_infop info) {
             png_set_gAMA(png, info, 1 / 2.2);
             png_set_cHRM(png, info, 0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06);
             png_time time{2024, 5, 6, 7, 8, 9};
             png_set_tIME(png, info, &time);
         }},
        {"sRGB", -1, 0, 0, nullptr, [](png_structp png, png_infop info) { png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL); }},
        {"many small IDATs, stored", -1, 0, 0, nullptr,
         [](png_structp png, png_infop) {
             png_set_compression_buffer_size(png, 64);
             png_set_compression_level(png, 0);
         }},
        {"best compression", -1, 0, 0, nullptr, [](png_structp png, png_infop) { png_set_compression_level(png, 9); }},
    };
    for (int colorType : {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB})
        for (int depth : {1, 8}) {
            if (colorType == PNG_COLOR_TYPE_RGB && depth == 1)
                continue;
            for (const auto& c : cases) {
                CPngSpec spec;
                spec.colorType = colorType;
                spec.depth = depth;
                spec.width = 61;
                spec.height = 47;
                spec.unit = c.unit;
                spec.xDensity = c.x;
                spec.yDensity = c.y;
                spec.text = c.text;
                spec.more = c.more;
                EXPECT_EQ("", QuickDifference(WritePng(spec))) << c.name << ", type " << colorType << " depth " << depth;
            }
        }
}

// A plain file whose unequal resolutions would square past the pixel limit is refused alike.
TEST(PngDecode, APageSquaredPastThePixelLimitIsRefusedAlike)
{
    CPngSpec spec;
    spec.colorType = PNG_COLOR_TYPE_GRAY;
    spec.width = 50000;
    spec.height = 2;
    spec.unit = PNG_RESOLUTION_METER;
    spec.xDensity = 394;  // 10 dpi
    spec.yDensity = 11811;
    const EngineImpl::CBytes bytes = BytesOf(WritePng(spec));
    EXPECT_EQ(L"ERR_EN_IMAGE_TOO_LARGE", PObjTesting::CheckErrorOf([&] { EngineImpl::DecodePlainPng(bytes); }));
    EXPECT_EQ(L"ERR_EN_IMAGE_TOO_LARGE", PObjTesting::CheckErrorOf([&] { EngineImpl::DecodeImage(bytes, L"page.png"); }));
    EXPECT_EQ(L"ERR_EN_IMAGE_TOO_LARGE",
              PObjTesting::CheckErrorOf([&] { EngineImpl::DecodeImageByLeptonica(bytes, L"page.png"); }));
}

// --- files left to Leptonica -------------------------------------------------------------------

struct CChunk {
    std::string type, data;
};

uint32_t Big32(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 | static_cast<unsigned char>(b[at + 3]);
}

std::string Big32Bytes(uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::vector<CChunk> ChunksOf(const std::string& png)
{
    std::vector<CChunk> chunks;
    for (size_t at = 8; at + 12 <= png.size(); at += 12 + Big32(png, at))
        chunks.push_back({png.substr(at + 4, 4), png.substr(at + 8, Big32(png, at))});
    return chunks;
}

// The file of the chunks, each with its right checksum.
std::string FileOf(const std::vector<CChunk>& chunks)
{
    std::string png = "\x89PNG\r\n\x1a\n";
    for (const CChunk& chunk : chunks) {
        const std::string typed = chunk.type + chunk.data;
        png += Big32Bytes(static_cast<uint32_t>(chunk.data.size())) + typed +
               Big32Bytes(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                      static_cast<uInt>(typed.size()))));
    }
    return png;
}

// The file with its image data (all its IDAT chunks) made one chunk of the changed rows,
// compressed again with the window.
std::string WithRows(const std::string& png, const std::function<void(std::string& rows)>& change, int windowBits = 15)
{
    std::vector<CChunk> chunks = ChunksOf(png);
    std::string packed;
    for (const CChunk& chunk : chunks)
        if (chunk.type == "IDAT")
            packed += chunk.data;
    std::string rows(1 << 20, '\0');
    uLongf size = static_cast<uLongf>(rows.size());
    EXPECT_EQ(Z_OK, uncompress(reinterpret_cast<Bytef*>(&rows[0]), &size, reinterpret_cast<const Bytef*>(packed.data()),
                               static_cast<uLong>(packed.size())));
    rows.resize(size);
    change(rows);
    z_stream stream{};
    EXPECT_EQ(Z_OK, deflateInit2(&stream, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY));
    std::string repacked(deflateBound(&stream, static_cast<uLong>(rows.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(&rows[0]);
    stream.avail_in = static_cast<uInt>(rows.size());
    stream.next_out = reinterpret_cast<Bytef*>(&repacked[0]);
    stream.avail_out = static_cast<uInt>(repacked.size());
    EXPECT_EQ(Z_STREAM_END, deflate(&stream, Z_FINISH));
    repacked.resize(stream.total_out);
    deflateEnd(&stream);
    std::vector<CChunk> changed;
    for (const CChunk& chunk : chunks)
        if (chunk.type != "IDAT")
            changed.push_back(chunk);
        else if (changed.back().type != "IDAT")
            changed.push_back({"IDAT", repacked});
    return FileOf(changed);
}

// The file with the chunk's checksum (the first of the type) wrong.
std::string WithBadChecksum(std::string png, const char* type)
{
    for (size_t at = 8; at + 12 <= png.size(); at += 12 + Big32(png, at))
        if (png.compare(at + 4, 4, type) == 0) {
            png[at + 8 + Big32(png, at) + 3] ^= 0x01;
            break;
        }
    return png;
}

std::string WithChunks(const std::string& png, const std::function<void(std::vector<CChunk>&)>& change)
{
    std::vector<CChunk> chunks = ChunksOf(png);
    change(chunks);
    return FileOf(chunks);
}

size_t IndexOf(const std::vector<CChunk>& chunks, const char* type)
{
    for (size_t i = 0; i < chunks.size(); i++)
        if (chunks[i].type == type)
            return i;
    return chunks.size();
}

// The chunks passed over change no pixel even when their values are ones libpng warns about.
TEST(PngDecode, ChunksPassedOverChangeNothingWhateverTheirValues)
{
    CPngSpec spec;
    spec.width = 61;
    spec.height = 47;
    const std::string plain = WritePng(spec);
    const struct {
        const char* type;
        std::string data;
    } chunks[] = {
        {"gAMA", Big32Bytes(0)},
        {"gAMA", Big32Bytes(0xFFFFFFFFu)},
        {"cHRM", std::string(32, '\0')},
        {"sRGB", std::string(1, '\x09')},
        {"tIME", std::string("\xFF\xFF\x0D\x20\x30\x40\x50", 7)},
    };
    for (const auto& c : chunks)
        for (size_t at : {size_t(1), size_t(2)})  // before the image data; after it
            EXPECT_EQ("", QuickDifference(WithChunks(plain, [&](std::vector<CChunk>& list) {
                          list.insert(at == 1 ? list.begin() + 1 : list.end() - 1, CChunk{c.type, c.data});
                      }))) << c.type << (at == 1 ? " before" : " after");
}

// What a decoding ends in: the check error's id, or the pixels.
struct COutcome {
    std::wstring error;
    EngineImpl::CPixelsPtr pixels;
};

COutcome Outcome(const std::function<EngineImpl::CPixelsPtr()>& decode)
{
    COutcome outcome;
    outcome.error = PObjTesting::CheckErrorOf([&] { outcome.pixels = decode(); });
    return outcome;
}

TEST(PngDecode, OtherAndDamagedFilesGiveWhatLeptonicaGives)
{
    CPngSpec plain;
    plain.width = 61;
    plain.height = 47;
    plain.unit = PNG_RESOLUTION_METER;
    plain.xDensity = plain.yDensity = 11811;
    plain.text = "kept";
    const std::string good = WritePng(plain);
    CPngSpec bwSpec = plain;
    bwSpec.colorType = PNG_COLOR_TYPE_GRAY;
    bwSpec.depth = 1;
    const std::string bw = WritePng(bwSpec);
    const size_t rowBytes = 61 * 3 + 1;
    auto spec = [&](const std::function<void(CPngSpec&)>& change) {
        CPngSpec s = plain;
        change(s);
        return WritePng(s);
    };
    const struct {
        const char* name;
        std::string file;
        const wchar_t* error;  // what Leptonica's decoding raises ("" it decodes)
    } cases[] = {
        {"bad IDAT checksum", WithBadChecksum(good, "IDAT"), L"ERR_EN_BAD_IMAGE_FILE"},
        {"bad IHDR checksum", WithBadChecksum(bw, "IHDR"), L"ERR_EN_BAD_IMAGE_FILE"},
        {"bad tEXt checksum: the text dropped", WithBadChecksum(good, "tEXt"), L""},
        {"bad pHYs checksum: the density dropped", WithBadChecksum(bw, "pHYs"), L""},
        {"cut inside the image data", good.substr(0, good.size() - 40), L"ERR_EN_BAD_IMAGE_FILE"},
        {"no IEND", good.substr(0, good.size() - 12), L"ERR_EN_BAD_IMAGE_FILE"},
        {"a row short", WithRows(good, [&](std::string& rows) { rows.resize(rows.size() - rowBytes); }),
         L"ERR_EN_BAD_IMAGE_FILE"},
        {"a row too many", WithRows(good, [&](std::string& rows) { rows += rows.substr(0, rowBytes); }), L""},
        {"filter byte 5", WithRows(good, [&](std::string& rows) { rows[rowBytes * 3] = 5; }), L"ERR_EN_BAD_IMAGE_FILE"},
        {"filter byte 5, 1-bit", WithRows(bw, [&](std::string& rows) { rows[0] = 5; }), L"ERR_EN_BAD_IMAGE_FILE"},
        {"bad adler32", WithChunks(good, [](std::vector<CChunk>& c) { c[IndexOf(c, "IDAT")].data.back() ^= 0x10; }),
         L"ERR_EN_BAD_IMAGE_FILE"},
        {"bytes after the stream",
         WithChunks(WithRows(good, [](std::string&) {}), [](std::vector<CChunk>& c) { c[IndexOf(c, "IDAT")].data += "xyz"; }),
         L""},
        {"a 512-byte window", WithRows(good, [](std::string&) {}, 9), L""},
        {"interlaced", spec([](CPngSpec& s) { s.interlaced = true; }), L""},
        {"16-bit grey", spec([](CPngSpec& s) { s.colorType = PNG_COLOR_TYPE_GRAY;
            s.depth = 16; }), L""},
        {"16-bit RGB", spec([](CPngSpec& s) { s.depth = 16; }), L""},
        {"4-bit grey", spec([](CPngSpec& s) { s.colorType = PNG_COLOR_TYPE_GRAY;
            s.depth = 4; }), L""},
        {"grey and alpha", spec([](CPngSpec& s) { s.colorType = PNG_COLOR_TYPE_GRAY_ALPHA; }), L""},
        {"palette",
         spec([](CPngSpec& s) {
             s.colorType = PNG_COLOR_TYPE_PALETTE;
             s.more = [](png_structp png, png_infop info) {
                 png_color colours[3] = {{255, 255, 255}, {0, 0, 0}, {200, 30, 40}};
                 png_set_PLTE(png, info, colours, 3);
             };
         }),
         L""},
        {"RGB with a suggested palette",
         spec([](CPngSpec& s) {
             s.more = [](png_structp png, png_infop info) {
                 png_color colours[2] = {{255, 255, 255}, {0, 0, 0}};
                 png_set_PLTE(png, info, colours, 2);
             };
         }),
         L""},
        {"grey with a transparent colour",
         spec([](CPngSpec& s) {
             s.colorType = PNG_COLOR_TYPE_GRAY;
             s.more = [](png_structp png, png_infop info) {
                 png_color_16 colour{};
                 png_set_tRNS(png, info, nullptr, 0, &colour);
             };
         }),
         L""},
        {"a private ancillary chunk",
         WithChunks(good, [](std::vector<CChunk>& c) { c.insert(c.begin() + 1, CChunk{"prVt", "whatever"}); }), L""},
        {"an unknown critical chunk",
         WithChunks(good, [](std::vector<CChunk>& c) { c.insert(c.begin() + 1, CChunk{"CRIt", "whatever"}); }),
         L"ERR_EN_BAD_IMAGE_FILE"},
        {"pHYs after the image data: ignored",
         WithChunks(bw,
                    [](std::vector<CChunk>& c) {
                        const CChunk density = c[IndexOf(c, "pHYs")];
                        c.erase(c.begin() + static_cast<long>(IndexOf(c, "pHYs")));
                        c.insert(c.end() - 1, density);
                    }),
         L""},
        {"a compressed comment",
         WithChunks(good,
                    [](std::vector<CChunk>& c) {
                        c.erase(c.begin() + static_cast<long>(IndexOf(c, "tEXt")));
                        std::string packed(64, '\0');
                        uLongf size = 64;
                        compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>("zipped"), 6);
                        packed.resize(size);
                        c.insert(c.begin() + 1, CChunk{"zTXt", std::string("Comment\0\0", 9) + packed});
                    }),
         L""},
        {"200000 pixels a side",
         WithChunks(good, [](std::vector<CChunk>& c) { c[0].data.replace(0, 8, Big32Bytes(200000) + Big32Bytes(200000)); }),
         L"ERR_EN_IMAGE_TOO_LARGE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EngineImpl::CBytes bytes = BytesOf(c.file);
        EXPECT_FALSE(EngineImpl::DecodePlainPng(bytes));
        EngineImpl::CPlainPng facts;
        EXPECT_FALSE(EngineImpl::IsQuickPlainPng(bytes, facts));
        const COutcome leptonica = Outcome([&] { return EngineImpl::DecodeImageByLeptonica(bytes, L"page.png"); });
        const COutcome decoded = Outcome([&] { return EngineImpl::DecodeImage(bytes, L"page.png"); });
        EXPECT_EQ(c.error, leptonica.error);
        EXPECT_EQ(leptonica.error, decoded.error);
        ASSERT_EQ(leptonica.error.empty(), leptonica.pixels != nullptr);
        if (leptonica.pixels && decoded.pixels) {
            EXPECT_EQ("", DifferenceOf(decoded.pixels->Get(), leptonica.pixels->Get()));
        }
    }
}

// --- deflate streams zlib refuses ----------------------------------------------------------------

// A deflate stream written bit by bit (the lowest first), with its zlib header and trailer.
class CDeflateWriter {
public:
    void Bits(uint32_t value, unsigned count)
    {
        for (unsigned i = 0; i < count; i++) {
            pending |= ((value >> i) & 1u) << used;
            if (++used == 8)
                flush();
        }
    }
    // A Huffman codeword, its highest bit first.
    void Code(uint32_t code, unsigned length)
    {
        for (unsigned i = length; i-- > 0;)
            Bits((code >> i) & 1u, 1);
    }
    void ToByte()
    {
        if (used)
            flush();
    }
    // The zlib stream of the deflate bits, whose data inflates to the bytes.
    std::string Zlib(const std::string& inflated)
    {
        ToByte();
        const uint32_t adler = static_cast<uint32_t>(
            adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(inflated.data()), static_cast<uInt>(inflated.size())));
        return std::string("\x78\x01", 2) + bytes + Big32Bytes(adler);
    }

private:
    void flush()
    {
        bytes += static_cast<char>(pending);
        pending = 0;
        used = 0;
    }
    std::string bytes;
    uint32_t pending = 0;
    unsigned used = 0;
};

// The canonical codewords of the code lengths.
std::vector<uint32_t> CanonicalCodes(const std::vector<int>& lengths)
{
    std::vector<uint32_t> codes(lengths.size());
    uint32_t code = 0;
    for (int length = 1; length <= 15; length++, code <<= 1)
        for (size_t s = 0; s < lengths.size(); s++)
            if (lengths[s] == length)
                codes[s] = code++;
    return codes;
}

// A symbol of the code-length code: 0-15 a length, 16 (2 extra bits), 17 (3) and 18 (7) repeats.
struct CLengthSymbol {
    int symbol, extra;
};

// A dynamic block's header: its literal/length and distance code counts, the code-length code (its
// lengths by symbol) and the symbols that give the lengths, as they are (right or wrong). Answers
// the literal/length and distance codewords of the given lengths.
struct CDynamicCodes {
    std::vector<uint32_t> literals, distances;
};
CDynamicCodes DynamicHeader(CDeflateWriter& w, bool last, const std::vector<int>& literalLengths,
                            const std::vector<int>& distanceLengths, const std::map<int, int>& lengthsCode,
                            const std::vector<CLengthSymbol>& symbols)
{
    static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::vector<int> lengths(19, 0);
    for (const auto& [symbol, length] : lengthsCode)
        lengths[static_cast<size_t>(symbol)] = length;
    int count = 4;
    for (int i = 0; i < 19; i++)
        if (lengths[static_cast<size_t>(order[i])])
            count = std::max(count, i + 1);
    w.Bits(last, 1);
    w.Bits(2, 2);
    w.Bits(static_cast<uint32_t>(literalLengths.size() - 257), 5);
    w.Bits(static_cast<uint32_t>(distanceLengths.size() - 1), 5);
    w.Bits(static_cast<uint32_t>(count - 4), 4);
    for (int i = 0; i < count; i++)
        w.Bits(static_cast<uint32_t>(lengths[static_cast<size_t>(order[i])]), 3);
    const std::vector<uint32_t> codes = CanonicalCodes(lengths);
    for (const CLengthSymbol& s : symbols) {
        const size_t at = static_cast<size_t>(s.symbol);
        w.Code(codes[at], static_cast<unsigned>(lengths[at]));
        if (s.symbol >= 16)
            w.Bits(static_cast<uint32_t>(s.extra), s.symbol == 16 ? 2 : s.symbol == 17 ? 3 : 7);
    }
    return {CanonicalCodes(literalLengths), CanonicalCodes(distanceLengths)};
}

// A 1-bit grey file of 128 x 20 pixels (rows of 17 bytes) whose image data is the stream.
std::string BlackAndWhiteWithStream(const std::string& stream)
{
    CPngSpec spec;
    spec.colorType = PNG_COLOR_TYPE_GRAY;
    spec.depth = 1;
    spec.width = 128;
    spec.height = 20;
    return WithChunks(WritePng(spec), [&](std::vector<CChunk>& chunks) {
        std::vector<CChunk> kept;
        for (const CChunk& chunk : chunks)
            if (chunk.type != "IDAT")
                kept.push_back(chunk);
        kept.insert(kept.end() - 1, CChunk{"IDAT", stream});
        chunks = kept;
    });
}

// Streams of the file's 340 bytes of rows, sound and damaged in the ways libdeflate lets pass and
// zlib does not. The literal/length code of most: 0 (the byte 0, codeword 0), 256 (end of block,
// 10) and 257 (a match of 3, 11).
TEST(PngDecode, AStreamZlibRefusesIsLeftToLibpngWhichRefusesIt)
{
    const size_t rows = 17 * 20;
    std::vector<int> lengths3(258, 0);  // the code above
    lengths3[0] = 1;
    lengths3[256] = lengths3[257] = 2;
    const std::map<int, int> usual = {{0, 3}, {1, 2}, {2, 2}, {16, 4}, {17, 4}, {18, 2}};
    // lengths3's lengths as code-length symbols, without the distance code's.
    const std::vector<CLengthSymbol> given3 = {{1, 0}, {18, 127}, {18, 106}, {2, 0}, {2, 0}};
    auto plus = [](std::vector<CLengthSymbol> list, const std::vector<CLengthSymbol>& more) {
        list.insert(list.end(), more.begin(), more.end());
        return list;
    };
    // Literal zeros and matches of 3 (at distance 1 through the distance codeword) to the rows'
    // end, then the end of the block.
    auto zeros = [&](CDeflateWriter& w, const CDynamicCodes& codes, int matches, uint32_t distanceCode) {
        w.Code(codes.literals[0], 1);
        for (int i = 0; i < matches; i++) {
            w.Code(codes.literals[257], 2);
            w.Bits(distanceCode, 1);
        }
        for (size_t i = 1 + 3 * static_cast<size_t>(matches); i < rows; i++)
            w.Code(codes.literals[0], 1);
        w.Code(codes.literals[256], 2);
    };
    const std::string zero(rows, '\0'), three(rows, '\3');
    auto dynamic = [&](const std::vector<int>& literals, const std::vector<int>& distances,
                       const std::vector<CLengthSymbol>& symbols, int matches, uint32_t distanceCode) {
        CDeflateWriter w;
        zeros(w, DynamicHeader(w, true, literals, distances, usual, symbols), matches, distanceCode);
        return w.Zlib(zero);
    };
    // The bytes 3 (filter 3 and pixels 3) through the code of 3 (codeword 0), 256 and 257 read
    // after three lengths repeated before any (16 first) or given as zeros.
    auto threes = [&](bool repeatFirst) {
        CDeflateWriter w;
        std::vector<int> literals(258, 0);
        literals[3] = 1;
        literals[256] = literals[257] = 2;
        std::vector<CLengthSymbol> symbols;
        if (repeatFirst)
            symbols.push_back({16, 0});
        else
            symbols.insert(symbols.end(), {{0, 0}, {0, 0}, {0, 0}});
        symbols.insert(symbols.end(), {{1, 0}, {18, 127}, {18, 103}, {2, 0}, {2, 0}, {1, 0}});
        const CDynamicCodes codes = DynamicHeader(w, true, literals, {1}, usual, symbols);
        for (size_t i = 0; i < rows; i++)
            w.Code(codes.literals[3], 1);
        w.Code(codes.literals[256], 2);
        return w.Zlib(three);
    };
    // 288 literal/length lengths: 0 (1), 256 (2) and 287 (2).
    std::vector<int> lengths288(288, 0);
    lengths288[0] = 1;
    lengths288[256] = lengths288[287] = 2;
    const std::vector<CLengthSymbol> given288 = {{1, 0}, {18, 127}, {18, 106}, {2, 0}, {18, 19}, {2, 0}, {1, 0}};
    // Fixed codes: the byte 0 (00110000), symbol 286 (11000110: a match of 258 to libdeflate) at
    // distance 1 (00000), zeros to the end and the end of the block (0000000).
    auto fixed286 = [&] {
        CDeflateWriter w;
        w.Bits(1, 1);
        w.Bits(1, 2);
        w.Code(0x30, 8);
        w.Code(0xC6, 8);
        w.Code(0, 5);
        for (size_t i = 1 + 258; i < rows; i++)
            w.Code(0x30, 8);
        w.Code(0, 7);
        return w.Zlib(zero);
    };
    // A stored block of 100 zeros, then a fixed block of the rest.
    auto storedThenFixed = [&] {
        CDeflateWriter w;
        w.Bits(0, 1);
        w.Bits(0, 2);
        w.ToByte();
        w.Bits(100, 16);
        w.Bits(0xFFFF ^ 100, 16);
        for (int i = 0; i < 100; i++)
            w.Bits(0, 8);
        w.Bits(1, 1);
        w.Bits(1, 2);
        for (size_t i = 100; i < rows; i++)
            w.Code(0x30, 8);
        w.Code(0, 7);
        return w.Zlib(zero);
    };
    const struct {
        const char* name;
        std::string stream;
        bool sound;
    } cases[] = {
        {"sound: literals", dynamic(lengths3, {1}, plus(given3, {{1, 0}}), 0, 0), true},
        {"sound: matches", dynamic(lengths3, {1}, plus(given3, {{1, 0}}), 20, 0), true},
        {"sound: three zero lengths", threes(false), true},
        {"sound: a stored block, then a fixed one", storedThenFixed(), true},
        {"a length repeated before any", threes(true), false},
        {"lengths repeated past the end", dynamic(lengths3, {0}, plus(given3, {{17, 0}}), 0, 0), false},
        {"288 literal/length codes", dynamic(lengths288, {1}, given288, 0, 0), false},
        {"symbol 286 of the fixed code", fixed286(), false},
        {"a match through an empty distance code", dynamic(lengths3, {0}, plus(given3, {{0, 0}}), 1, 0), false},
        {"the second codeword of a one-distance code", dynamic(lengths3, {1}, plus(given3, {{1, 0}}), 1, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = BlackAndWhiteWithStream(c.stream);
        const EngineImpl::CBytes bytes = BytesOf(file);
        if (c.sound) {
            EXPECT_EQ("", QuickDifference(file));
            continue;
        }
        EXPECT_FALSE(EngineImpl::DecodePlainPng(bytes));
        EngineImpl::CPlainPng facts;
        EXPECT_FALSE(EngineImpl::IsQuickPlainPng(bytes, facts));
        EXPECT_EQ(L"ERR_EN_BAD_IMAGE_FILE",
                  Outcome([&] { return EngineImpl::DecodeImageByLeptonica(bytes, L"page.png"); }).error);
        EXPECT_EQ(L"ERR_EN_BAD_IMAGE_FILE", Outcome([&] { return EngineImpl::DecodeImage(bytes, L"page.png"); }).error);
    }
}

// A grey file's rows go as they stand only when they are exactly its rows: a grey file gives its
// stream, which inflates to its rows; a file cut short, with a row too many, bytes after the
// stream, an unknown filter or a bad checksum gives none, nor does a colour or black-and-white file.
TEST(PngDecode, AGreyFilesRowsAreGivenOnlyWhenTheyAreExactlyItsRows)
{
    CPngSpec grey;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    grey.width = 61;
    grey.height = 47;
    const std::string good = WritePng(grey);
    const size_t rowBytes = 61 + 1;
    CPngSpec colour = grey;
    colour.colorType = PNG_COLOR_TYPE_RGB;
    CPngSpec bw = grey;
    bw.depth = 1;
    const struct {
        const char* name;
        std::string file;
        bool given;
    } cases[] = {
        {"grey", good, true},
        {"cut inside the image data", good.substr(0, good.size() - 40), false},
        {"a row too many", WithRows(good, [&](std::string& rows) { rows += rows.substr(0, rowBytes); }), false},
        {"bytes after the stream",
         WithChunks(WithRows(good, [](std::string&) {}), [](std::vector<CChunk>& c) { c[IndexOf(c, "IDAT")].data += "xyz"; }),
         false},
        {"filter byte 5", WithRows(good, [&](std::string& rows) { rows[rowBytes * 3] = 5; }), false},
        {"bad adler32", WithChunks(good, [](std::vector<CChunk>& c) { c[IndexOf(c, "IDAT")].data.back() ^= 0x10; }), false},
        {"bad IDAT checksum", WithBadChecksum(good, "IDAT"), false},
        {"colour", WritePng(colour), false},
        {"black and white", WritePng(bw), false},
        {"empty", std::string(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0, height = 0;
        EngineImpl::CBytes rows;
        ASSERT_EQ(c.given, EngineImpl::GreyPngRows(BytesOf(c.file), width, height, rows));
        if (!c.given)
            continue;
        EXPECT_EQ(61, width);
        EXPECT_EQ(47, height);
        std::vector<unsigned char> inflated(rowBytes * 47 + 1);
        uLongf size = inflated.size();
        ASSERT_EQ(Z_OK, uncompress(inflated.data(), &size, rows.data(), rows.size()));
        EXPECT_EQ(rowBytes * 47, size);
    }
}

// A grey image file that Leptonica decodes but the quick decoder does not take (a row too many),
// asked for grey, gives its pixels without its bytes, decoded before or not: its rows are not the
// image's as they stand.
TEST(PngDecode, AGreyFileTheQuickDecoderRefusesGivesNoRowsToTakeAsTheyStand)
{
    CPngSpec spec;
    spec.colorType = PNG_COLOR_TYPE_GRAY;
    spec.width = 33;
    spec.height = 7;
    const std::string longer = WithRows(WritePng(spec), [](std::string& rows) { rows += rows.substr(0, 34); });
    for (bool decodedBefore : {false, true}) {
        SCOPED_TRACE(decodedBefore ? "a row too many, decoded before" : "a row too many");
        EngineImpl::CDeferredPixels deferred(BytesOf(longer), L"page.png");
        if (decodedBefore) {
            EXPECT_EQ(8, pixGetDepth(deferred.Get()->Get()));
        }
        EngineImpl::CBytes file;
        const EngineImpl::CPixelsPtr asked = deferred.GreyOfNeutral(&file);
        ASSERT_TRUE(asked);
        EXPECT_EQ(8, pixGetDepth(asked->Get()));
        EXPECT_TRUE(file.empty());
    }
}

// The rows a grey file gives to go as they stand are its pixels' rows: a file of two resolutions
// (300 and 301 dpi) decodes to pixels resampled to one, of the same size but not the file's rows,
// and gives none.
TEST(PngDecode, AGreyFilesRowsGoAsTheyStandOnlyWhenTheyAreItsPixelsRows)
{
    const struct {
        png_uint_32 x, y;  // pixels per metre
        bool given;
    } cases[] = {
        {0, 0, true}, {11811, 11811, true}, {11811, 0, true}, {11811, 11850, false}, {11850, 11811, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " x " + std::to_string(c.y));
        CPngSpec spec;
        spec.colorType = PNG_COLOR_TYPE_GRAY;
        spec.width = 61;
        spec.height = 47;
        spec.filters = PNG_FILTER_NONE;
        spec.unit = PNG_RESOLUTION_METER;
        spec.xDensity = c.x;
        spec.yDensity = c.y;
        EngineImpl::CDeferredPixels deferred(BytesOf(WritePng(spec)), L"page.png");
        EngineImpl::CBytes file;
        const EngineImpl::CPixelsPtr pixels = deferred.GreyOfNeutral(&file);
        ASSERT_TRUE(pixels);
        Pix* pix = pixels->Get();
        ASSERT_EQ(61, pixGetWidth(pix));
        ASSERT_EQ(47, pixGetHeight(pix));
        int width = 0, height = 0;
        EngineImpl::CBytes rows;
        const bool given = !file.empty() && EngineImpl::GreyPngRows(file, width, height, rows, true);
        ASSERT_EQ(c.given, given);
        if (!given)
            continue;
        std::vector<unsigned char> inflated(62 * 47);
        uLongf size = inflated.size();
        ASSERT_EQ(Z_OK, uncompress(inflated.data(), &size, rows.data(), rows.size()));
        int differing = 0;
        for (int y = 0; y < 47; y++)
            for (int x = 0; x < 61; x++) {
                l_uint32 value = 0;
                pixGetPixel(pix, x, y, &value);
                differing += value != inflated[static_cast<size_t>(y) * 62 + 1 + static_cast<size_t>(x)];
            }
        EXPECT_EQ(0, differing);
    }
}

// The pages a batch writes (of colour, grey and black-and-white files it converted, and of its
// fixtures' blank pages) are files the quick decoder takes, to Leptonica's pixels. (A page of a
// JPEG file keeps that file for its image: its colour page here comes from a TIFF.)
TEST(PngDecode, TheBatchsOwnPageFilesDecodeQuickly)
{
    CTempFolder folder{PObj::TempFile::GetTemporaryDir()};
    const std::string root = EngineTesting::Utf8Of(folder.GetName());
    PObj::CArray<PObj::CUnicodeString> paths;
    const struct {
        const char* name;
        int depth, format;
    } files[] = {{"colour.tif", 32, IFF_TIFF_ZIP}, {"grey.tif", 8, IFF_TIFF_ZIP}, {"bw.tif", 1, IFF_TIFF_G4}};
    for (const auto& file : files) {
        Pix* pix = pixCreate(1000, 1400, file.depth);
        for (int y = 0; y < 1400; y++)
            for (int x = 0; x < 1000; x++) {
                const bool ink = (y / 30) % 2 == 0 && (x / 17) % 3 != 0 && x > 80 && x < 920;
                const l_uint32 value = file.depth == 1 ? ink
                                       : file.depth == 8 ? (ink ? 20 : 255 - y / 20)
                                                         : (ink ? 0x20204000u : (0xF0E0D000u - (static_cast<l_uint32>(x / 8) << 8)));
                pixSetPixel(pix, x, y, value);
            }
        pixSetResolution(pix, 300, 300);
        const std::string path = root + "/" + file.name;
        ASSERT_EQ(0, pixWrite(path.c_str(), pix, file.format));
        pixDestroy(&pix);
        paths.Add(PObj::CUnicodeString(path.c_str()));
    }
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray added;
    batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
    ASSERT_EQ(3, added.Size());
    for (Image::TImageInternalFormat format : {Image::IIF_Color, Image::IIF_Gray, Image::IIF_BlackWhite}) {
        EngineTesting::CPageFixture blank;
        blank.ColorType = format;
        EngineTesting::AddPage(batch, blank);
    }
    batch->GetPages()->Commit();

    const std::string pages = EngineTesting::Utf8Of(batch->GetPath()) + "/pages/";
    int checked = 0;
    DIR* dir = opendir(pages.c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
        const std::string name = entry->d_name;
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0)
            continue;
        EXPECT_EQ("", QuickDifference(EngineTesting::ReadFileBytes(pages + name))) << name;
        checked++;
    }
    if (dir)
        closedir(dir);
    EXPECT_EQ(6, checked);
    batch->Close();
}

}  // namespace PngDecodeTesting

namespace PngDecodeTesting {

// A page's file written quickly holds its pixels and resolution to the last bit, for Leptonica's
// decoder and the quick one alike, is a plain file, and comes out no larger than zlib's fastest
// level makes it (a grey page's at most half as large again); pixels it does not write itself go
// the usual way.
TEST(PngEncode, APageWrittenQuicklyDecodesToItsPixelsEverywhere)
{
    for (int depth : {32, 8, 1})
        for (int width : {1, 7, 1001}) {
            const int height = width == 1001 ? 1400 : 5;
            Pix* pix = pixCreate(width, height, depth);
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++) {
                    const bool ink = (y / 30) % 2 == 0 && (x / 17) % 3 != 0;
                    const l_uint32 value = depth == 1   ? ink
                                           : depth == 8 ? static_cast<l_uint32>(ink ? SampleAt(x, y, 0) / 4 : 255)
                                                        : (static_cast<l_uint32>(SampleAt(x, y, 0)) << 24 |
                                                           static_cast<l_uint32>(SampleAt(x, y, 1)) << 16 |
                                                           static_cast<l_uint32>(SampleAt(x, y, 2)) << 8);
                    pixSetPixel(pix, x, y, value);
                }
            if (depth == 32)
                pixSetSpp(pix, 3);
            pixSetResolution(pix, 300, 300);
            // The page's pixels as a decoded file gives them, and the file zlib's fastest level makes.
            pixSetZlibCompression(pix, 1);
            l_uint8* data = nullptr;
            size_t size = 0;
            ASSERT_EQ(0, pixWriteMem(&data, &size, pix, IFF_PNG));
            const EngineImpl::CBytes usual(data, data + size);
            lept_free(data);
            const EngineImpl::CPixelsPtr pixels = EngineImpl::DecodeImageByLeptonica(usual, L"page.png");
            ASSERT_TRUE(pixels);
            const std::string name = std::to_string(depth) + " bits, " + std::to_string(width) + " wide";
            const EngineImpl::CBytes quick = EngineImpl::EncodePngQuickly(*pixels);
            EngineImpl::CPixelsPtr decoded = EngineImpl::DecodeImageByLeptonica(quick, L"page.png");
            ASSERT_TRUE(decoded) << name;
            l_int32 same = 0;
            pixEqual(decoded->Get(), pix, &same);
            EXPECT_TRUE(same) << name;
            EXPECT_EQ(300, pixGetXRes(decoded->Get())) << name;
            EXPECT_EQ(300, pixGetYRes(decoded->Get())) << name;
            EXPECT_EQ("", QuickDifference(std::string(quick.begin(), quick.end()))) << name;
            EngineImpl::CPlainPng facts;
            EXPECT_TRUE(EngineImpl::ReadPlainPng(quick, facts)) << name;
            // Grey rows go as runs, which a filter's differences would shorten. (Colour rows are
            // weighed on a photograph below: this page's colour noise repeats, which the runs do
            // not take.)
            if (width == 1001 && depth != 32) {
                EXPECT_LE(quick.size(), depth == 8 ? usual.size() * 3 / 2 : usual.size()) << name;
            }
            pixDestroy(&pix);
        }
}

// Photographed pages (a book page under a lamp, a page lit from one side, a strong JPEG) written
// quickly decode to their pixels and come out about as small as zlib's fastest level with
// libpng's filters makes them (a fifth larger at most; the strong JPEG's blocks repeat, which the
// runs do not take).
TEST(PngEncode, PhotographedPagesComeOutAboutAsSmallAsZlibsFastestLevelMakesThem)
{
    PageGenerator::CPage page = PageGenerator::ProsePage(30);
    Pix* upright = PageGenerator::Render(page);
    ASSERT_TRUE(upright);
    const PageGenerator::CPhotoLook looks[] = {{0.6, true, 0.8, 55}, {0.45, false, -0.6, 60}, {0.5, false, 0.4, 30}};
    for (size_t i = 0; i < std::size(looks); i++) {
        Pix* photo = PageGenerator::Photographed(upright, looks[i], static_cast<unsigned>(i) + 7);
        ASSERT_TRUE(photo);
        pixSetSpp(photo, 3);
        pixSetZlibCompression(photo, 1);
        l_uint8* data = nullptr;
        size_t size = 0;
        ASSERT_EQ(0, pixWriteMem(&data, &size, photo, IFF_PNG));
        lept_free(data);
        const EngineImpl::CBytes quick = EngineImpl::EncodePngQuickly(EngineImpl::CPixels(pixClone(photo)));
        EngineImpl::CPixelsPtr decoded = EngineImpl::DecodeImageByLeptonica(quick, L"page.png");
        ASSERT_TRUE(decoded) << i;
        l_int32 same = 0;
        pixEqual(decoded->Get(), photo, &same);
        EXPECT_TRUE(same) << i;
        EXPECT_EQ("", QuickDifference(std::string(quick.begin(), quick.end()))) << i;
        EXPECT_LE(quick.size(), size * 5 / 4) << i << ": " << quick.size() << " bytes against zlib's " << size;
        pixDestroy(&photo);
    }
    pixDestroy(&upright);
}

// Grey rows deflated as runs inflate, as zlib inflates them, to the very bytes: runs just below,
// at and past deflate's longest match, at a block's end, every byte value, counts skewed enough to
// make codes longer than deflate allows, and many blocks.
TEST(PngEncode, RowsDeflatedAsRunsInflateToThemselvesAsZlibInflatesThem)
{
    struct Case {
        std::string name;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"nothing", {}});
    for (size_t length : {1, 2, 3, 4, 258, 259, 260, 261, 262, 516, 517, 1000000})
        cases.push_back({"one value, " + std::to_string(length), std::vector<unsigned char>(length, 255)});
    {
        std::vector<unsigned char> values;
        for (int v = 0; v < 256; v++)
            values.insert(values.end(), static_cast<size_t>(v % 5 + 1), static_cast<unsigned char>(v));
        cases.push_back({"every value", values});
    }
    {
        // Value k as often as the k-th Fibonacci number, never twice in a row: a Huffman tree of
        // these counts is 26 deep.
        std::vector<unsigned char> values;
        std::vector<uint64_t> left = {1, 1};
        while (left.size() < 27)
            left.push_back(left[left.size() - 1] + left[left.size() - 2]);
        for (bool any = true; any;) {
            any = false;
            for (size_t k = 0; k < left.size(); k++)
                if (left[k] > 0) {
                    left[k]--;
                    values.push_back(static_cast<unsigned char>(k));
                    any = true;
                }
        }
        cases.push_back({"skewed counts", values});
    }
    {
        // Rows of a page: a filter byte, paper, and ink strokes with grey edges; more symbols than
        // one block holds.
        std::vector<unsigned char> page;
        for (int y = 0; y < 3000; y++) {
            page.push_back(0);
            for (int x = 0; x < 1700; x++) {
                const bool ink = (y / 40) % 3 != 2 && (x * 7 + y) % 23 < 5;
                page.push_back(static_cast<unsigned char>(ink ? SampleAt(x, y, 0) / 3 : 255));
            }
        }
        cases.push_back({"page rows", page});
    }
    {
        std::vector<unsigned char> noise(400000);
        for (size_t i = 0; i < noise.size(); i++)
            noise[i] = static_cast<unsigned char>(SampleAt(static_cast<int>(i % 997), static_cast<int>(i / 997), 1));
        cases.push_back({"noise", noise});
    }
    for (const Case& c : cases) {
        const EngineImpl::CBytes packed = EngineImpl::DeflateRuns(c.bytes.data(), c.bytes.size());
        std::vector<unsigned char> inflated(c.bytes.size() + 16);
        uLongf size = static_cast<uLongf>(inflated.size());
        ASSERT_EQ(Z_OK, uncompress(inflated.data(), &size, packed.data(), static_cast<uLong>(packed.size()))) << c.name;
        inflated.resize(size);
        EXPECT_TRUE(inflated == c.bytes) << c.name;
        if (c.name == "one value, 1000000") {
            EXPECT_LT(packed.size(), 1000u);
        }
        if (c.name == "noise") {
            EXPECT_LT(packed.size(), c.bytes.size() + c.bytes.size() / 50) << c.name;
        }
    }
}

}  // namespace PngDecodeTesting
