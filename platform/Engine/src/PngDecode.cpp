// The quick decoder of plain PNG files: the chunks checked as libpng checks them (or more
// strictly), the image data inflated by libdeflate in one call and taken only where zlib takes it
// too, the rows unfiltered in place and copied into the pixels in the layout Leptonica's decoder
// gives them.
#include "PngDecode.h"
#include "ImageLib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>
#include <libdeflate.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace EngineImpl {

namespace {

// libpng refuses (or drops) longer chunks: its default limit on what it allocates for one.
const uint32_t MaxPlainChunk = 8000000;
// Text chunks libpng keeps: far fewer than its cache of 1000, so none is dropped.
const int MaxPlainTexts = 16;

constexpr uint32_t ChunkType(const char (&name)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(name[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(name[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(name[2])) << 8 | static_cast<unsigned char>(name[3]);
}

uint32_t PngWord(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// What the chunks of a plain file say.
struct CPlainPngFile {
    uint32_t Width = 0, Height = 0;
    int Depth = 0, Channels = 0;
    uint32_t XPerMetre = 0, YPerMetre = 0;  // 0 without pHYs in metres (libpng's answer)
    bool HasText = false;
    std::string Text;  // of the first text chunk, as Leptonica keeps it
    std::vector<const unsigned char*> Data;  // the IDAT chunks' data, in order
    std::vector<uint32_t> DataSizes;
};

// The header and every chunk up to IEND; false for anything but a plain file whose chunks are
// all whole, in order and of sound checksums. Besides the image's own chunks, only pHYs and
// tEXt are read; gAMA, cHRM, sRGB and tIME are passed over (libpng changes no pixel for them
// unless asked to); any other chunk makes the file another decoder's.
bool ReadPlainChunks(const CBytes& b, CPlainPngFile& file)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() < 8 + 25 || std::memcmp(b.data(), signature, 8) != 0)
        return false;
    enum { BeforeData, InData, AfterData } stage = BeforeData;
    bool density = false;
    int texts = 0;
    for (size_t at = 8; b.size() - at >= 12;) {
        const uint32_t length = PngWord(&b[at]);
        if (length > MaxPlainChunk || length > b.size() - at - 12)
            return false;
        const uint32_t type = PngWord(&b[at + 4]);
        const unsigned char* data = &b[at + 8];
        const uint32_t crc = libdeflate_crc32(0, &b[at + 4], static_cast<size_t>(length) + 4);
        // IHDR first, and only there.
        if (crc != PngWord(data + length) || (at == 8) != (type == ChunkType("IHDR")))
            return false;
        at += 12 + static_cast<size_t>(length);
        if (type == ChunkType("IDAT")) {
            if (stage == AfterData)
                return false;
            stage = InData;
            file.Data.push_back(data);
            file.DataSizes.push_back(length);
            continue;
        }
        if (stage == InData)
            stage = AfterData;
        switch (type) {
        case ChunkType("IHDR"): {
            if (length != 13)
                return false;
            file.Width = PngWord(data);
            file.Height = PngWord(data + 4);
            file.Depth = data[8];
            const int colour = data[9];
            file.Channels = colour == 2 ? 3 : 1;
            const bool kind = (colour == 0 && (file.Depth == 8 || file.Depth == 1)) || (colour == 2 && file.Depth == 8);
            // No compression, filter method or interlacing but the plain ones; sizes within the
            // pixel limit (and so within libpng's own).
            if (!kind || data[10] != 0 || data[11] != 0 || data[12] != 0 ||
                !IsImageSizeAllowed(file.Width, file.Height))
                return false;
            break;
        }
        case ChunkType("IEND"):
            return length == 0 && stage == AfterData;
        case ChunkType("pHYs"):
            // libpng ignores one after the image data or a second one: such files go to it.
            if (length != 9 || density || stage != BeforeData)
                return false;
            density = true;
            if (data[8] == 1) {  // metres; libpng answers 0 for any other unit
                file.XPerMetre = PngWord(data);
                file.YPerMetre = PngWord(data + 4);
            }
            break;
        case ChunkType("tEXt"): {
            // A keyword of 1 to 79 bytes, its zero, and text without zeros.
            const auto* zero = static_cast<const unsigned char*>(std::memchr(data, 0, length));
            if (++texts > MaxPlainTexts || !zero || zero == data || zero - data > 79 ||
                std::memchr(zero + 1, 0, static_cast<size_t>(data + length - zero - 1)))
                return false;
            if (!file.HasText) {
                file.HasText = true;
                file.Text.assign(reinterpret_cast<const char*>(zero + 1), data + length - zero - 1);
            }
            break;
        }
        case ChunkType("gAMA"):
        case ChunkType("cHRM"):
        case ChunkType("sRGB"):
        case ChunkType("tIME"): {
            const uint32_t expected = type == ChunkType("gAMA") ? 4 : type == ChunkType("cHRM") ? 32
                                    : type == ChunkType("sRGB") ? 1 : 7;
            if (length != expected)
                return false;
            break;
        }
        default:
            return false;
        }
    }
    return false;  // no IEND
}

// The loops over whole rows are compiled twice, for AVX2 too, chosen at the first call: spreading
// RGB samples into words needs byte shuffles the baseline instruction set lacks. The choice is the
// loop's own, not the loader's (no target_clones): a resolver run while the library is relocated
// runs before the sanitizers' runtimes are ready, and crashes an instrumented build at load.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PELM_ROW_LOOP(name, parameters, arguments)                       \
    __attribute__((target("avx2"))) void name##Avx2 parameters          \
    {                                                                   \
        name##Body arguments;                                           \
    }                                                                   \
    void name##Baseline parameters                                      \
    {                                                                   \
        name##Body arguments;                                           \
    }                                                                   \
    void name parameters                                                \
    {                                                                   \
        static const bool avx2 = __builtin_cpu_supports("avx2");        \
        if (avx2)                                                       \
            name##Avx2 arguments;                                       \
        else                                                            \
            name##Baseline arguments;                                   \
    }
#else
#define PELM_ROW_LOOP(name, parameters, arguments) \
    void name parameters                           \
    {                                              \
        name##Body arguments;                      \
    }
#endif
#define PELM_ROW_BODY inline __attribute__((always_inline))

// The row filters of PNG, undone in place.
void UnfilterSub(unsigned char* __restrict row, size_t size, size_t bpp)
{
    for (size_t i = bpp; i < size; i++)
        row[i] = static_cast<unsigned char>(row[i] + row[i - bpp]);
}

PELM_ROW_BODY void UnfilterUpBody(unsigned char* __restrict row, const unsigned char* __restrict above, size_t size)
{
    for (size_t i = 0; i < size; i++)
        row[i] = static_cast<unsigned char>(row[i] + above[i]);
}
PELM_ROW_LOOP(UnfilterUp, (unsigned char* __restrict row, const unsigned char* __restrict above, size_t size),
              (row, above, size))

// PNG's Up filter, done in place on a row whose row above is not filtered yet.
PELM_ROW_BODY void FilterUpBody(unsigned char* __restrict row, const unsigned char* __restrict above, size_t size)
{
    for (size_t i = 0; i < size; i++)
        row[i] = static_cast<unsigned char>(row[i] - above[i]);
}
PELM_ROW_LOOP(FilterUp, (unsigned char* __restrict row, const unsigned char* __restrict above, size_t size),
              (row, above, size))

void UnfilterAverage(unsigned char* __restrict row, const unsigned char* __restrict above, size_t size, size_t bpp)
{
    for (size_t i = 0; i < bpp && i < size; i++)
        row[i] = static_cast<unsigned char>(row[i] + (above[i] >> 1));
    for (size_t i = bpp; i < size; i++)
        row[i] = static_cast<unsigned char>(row[i] + ((row[i - bpp] + above[i]) >> 1));
}

void UnfilterPaeth(unsigned char* __restrict row, const unsigned char* __restrict above, size_t size, size_t bpp)
{
    for (size_t i = 0; i < bpp && i < size; i++)
        row[i] = static_cast<unsigned char>(row[i] + above[i]);
    for (size_t i = bpp; i < size; i++) {
        const int a = row[i - bpp], b = above[i], c = above[i - bpp];
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        row[i] = static_cast<unsigned char>(row[i] + predicted);
    }
}

// Every row's filter undone in place, each row after its filter byte; the row above the first is
// zeros. False for a filter byte PNG does not define.
bool Unfilter(unsigned char* rows, size_t rowBytes, uint32_t height, size_t bpp)
{
    const std::vector<unsigned char> zeros(rowBytes, 0);
    const unsigned char* above = zeros.data();
    for (uint32_t y = 0; y < height; y++) {
        unsigned char* row = rows + static_cast<size_t>(y) * (rowBytes + 1);
        const unsigned char filter = row[0];
        row++;
        switch (filter) {
        case 0:
            break;
        case 1:
            UnfilterSub(row, rowBytes, bpp);
            break;
        case 2:
            UnfilterUp(row, above, rowBytes);
            break;
        case 3:
            UnfilterAverage(row, above, rowBytes, bpp);
            break;
        case 4:
            UnfilterPaeth(row, above, rowBytes, bpp);
            break;
        default:
            return false;
        }
        above = row;
    }
    return true;
}

// A row of RGB samples as Leptonica's words, 0xRRGGBB00.
PELM_ROW_BODY void FillColourLineBody(l_uint32* __restrict line, const unsigned char* __restrict s, size_t width)
{
    for (size_t x = 0; x < width; x++)
        line[x] = static_cast<l_uint32>(s[3 * x]) << 24 | static_cast<l_uint32>(s[3 * x + 1]) << 16 |
                  static_cast<l_uint32>(s[3 * x + 2]) << 8;
}
PELM_ROW_LOOP(FillColourLine, (l_uint32* __restrict line, const unsigned char* __restrict s, size_t width),
              (line, s, width))

// Leptonica's words of a row, 0xRRGGBB00, as RGB samples, from the word at x on.
PELM_ROW_BODY void PackColourLineBody(unsigned char* __restrict s, const l_uint32* __restrict line, size_t width,
                                      size_t x = 0)
{
    for (; x < width; x++) {
        s[3 * x] = static_cast<unsigned char>(line[x] >> 24);
        s[3 * x + 1] = static_cast<unsigned char>(line[x] >> 16);
        s[3 * x + 2] = static_cast<unsigned char>(line[x] >> 8);
    }
}
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Four words a step shuffled into twelve bytes; the sixteen stored reach four bytes past them, into
// what the next step or the last words write.
__attribute__((target("avx2"))) void PackColourLineAvx2(unsigned char* __restrict s, const l_uint32* __restrict line,
                                                        size_t width)
{
    const __m128i order = _mm_setr_epi8(3, 2, 1, 7, 6, 5, 11, 10, 9, 15, 14, 13, -1, -1, -1, -1);
    size_t x = 0;
    for (; x + 6 <= width; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s + 3 * x),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x)), order));
    PackColourLineBody(s, line, width, x);
}
#endif
void PackColourLine(unsigned char* __restrict s, const l_uint32* __restrict line, size_t width)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        PackColourLineAvx2(s, line, width);
        return;
    }
#endif
    PackColourLineBody(s, line, width);
}

// A row of grey bytes (1 or 8 bits a pixel) as whole words, the first byte the highest; flipped
// (1-bit rows: Leptonica's 1 is black).
PELM_ROW_BODY void FillGreyWordsBody(l_uint32* __restrict line, const unsigned char* __restrict s, size_t words,
                                     unsigned char flip)
{
    for (size_t k = 0; k < words; k++)
        line[k] = static_cast<l_uint32>(s[4 * k] ^ flip) << 24 | static_cast<l_uint32>(s[4 * k + 1] ^ flip) << 16 |
                  static_cast<l_uint32>(s[4 * k + 2] ^ flip) << 8 | static_cast<l_uint32>(s[4 * k + 3] ^ flip);
}
PELM_ROW_LOOP(FillGreyWords, (l_uint32* __restrict line, const unsigned char* __restrict s, size_t words, unsigned char flip),
              (line, s, words, flip))

// The rows into the pixels as Leptonica's decoder lays them out, bits past the width zero.
void FillPixels(Pix* pix, const unsigned char* rows, size_t rowBytes, const CPlainPngFile& file)
{
    l_uint32* data = pixGetData(pix);
    const size_t wpl = static_cast<size_t>(pixGetWpl(pix));
    const size_t width = file.Width;
    const size_t bits = width * static_cast<size_t>(pixGetDepth(pix)) % 32;
    const l_uint32 lastMask = bits ? ~static_cast<l_uint32>(0) << (32 - bits) : ~static_cast<l_uint32>(0);
    const unsigned char flip = file.Depth == 1 ? 0xFF : 0;
    // Colour rows may lie in the pixels' own buffer, behind the words they become (see
    // DecodePlainPng): a row whose samples the words it becomes would reach is copied aside first.
    std::vector<unsigned char> aside;
    for (size_t y = 0; y < file.Height; y++) {
        const unsigned char* s = rows + y * (rowBytes + 1) + 1;
        l_uint32* line = data + y * wpl;
        if (file.Channels == 3) {
            const auto* lineEnd = reinterpret_cast<const unsigned char*>(line + width);
            if (s < lineEnd && reinterpret_cast<const unsigned char*>(line) < s + rowBytes) {
                aside.assign(s, s + rowBytes);
                s = aside.data();
            }
            FillColourLine(line, s, width);
            continue;
        }
        const size_t whole = rowBytes / 4;
        FillGreyWords(line, s, whole, flip);
        if (whole < wpl) {
            l_uint32 last = 0;
            for (size_t i = 4 * whole; i < rowBytes; i++)
                last |= static_cast<l_uint32>(s[i] ^ flip) << (24 - 8 * (i - 4 * whole));
            line[whole] = last;
        }
        line[wpl - 1] &= lastMask;
    }
}

}  // namespace

int PngDotsPerInch(uint32_t perMetre)
{
    return static_cast<int>(static_cast<float>(perMetre) / 39.37 + 0.5);
}

namespace {

void PutWord(CBytes& out, uint32_t word)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(word >> shift));
}

// A chunk of the type with the data, and its checksum.
void PutChunk(CBytes& out, const char (&type)[5], const unsigned char* data, size_t size)
{
    PutWord(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    PutWord(out, libdeflate_crc32(0, out.data() + start, size + 4));
}

// IDAT chunks of at most this many bytes: far below what a reader refuses.
const size_t DataChunk = 1 << 20;


// --- rows deflated as runs ---------------------------------------------------------------
//
// A grey page is paper with ink on it: long runs of one value, and the ink's edges between them.
// A colour page's rows, each less the row above (PNG's Up filter), are mostly small differences,
// and runs of none where the paper is even. Either is deflated as literals and runs of the byte
// before (distance 1) under Huffman codes of each block's own: the bytes are looked at twice, once
// to find the runs and count the symbols, once to write their codes; libdeflate's fastest level,
// which seeks every earlier match, takes several times the work.

// What a block holds, in the order it holds it: literals (the bytes from From up to To), then
// Repeats more of the last of them (none, or three and more), as runs of at most 258 and the rest
// as literals.
struct CRunsToken {
    size_t From, To, Repeats;
};

// Bits packed lowest first, as deflate packs them, straight into the output's bytes: room for a
// block's bits is made before it is written (Reserve), so that a put only stores.
class CDeflateBits {
public:
    explicit CDeflateBits(CBytes& out) : out(out), at(out.size()) { Reserve(0); }
    // Room for this many more bits, and the eight bytes a put stores at once.
    void Reserve(size_t count)
    {
        const size_t needed = at + count / 8 + 16;
        if (out.size() < needed)
            out.resize(std::max(needed, out.size() + out.size() / 2));
        base = out.data();
    }
    // Up to 32 bits.
    void Put(uint32_t bits, unsigned count)
    {
        buffer |= static_cast<uint64_t>(bits) << filled;
        filled += count;
        Store(base, at, buffer, filled);
    }
    // The tokens over the bytes: each literal's code from its entry (the code in the low 16 bits,
    // its length above them), two at a time (30 bits at most); each run's length code, extra
    // bits and distance code from the entry of its length (the bits in the low 24 bits, their
    // count above them). Put's work, with its state held where the stores of the output cannot
    // touch it.
    void PutTokens(const unsigned char* raw, const std::vector<CRunsToken>& tokens, const uint32_t* literals,
                   const uint32_t* runs)
    {
        uint64_t held = buffer;
        unsigned heldBits = filled;
        size_t end = at;
        unsigned char* const into = base;
        auto store = [&] { Store(into, end, held, heldBits); };
        auto literal = [&](unsigned char byte) {
            const uint32_t entry = literals[byte];
            held |= static_cast<uint64_t>(entry & 0xFFFFu) << heldBits;
            heldBits += entry >> 16;
            store();
        };
        for (const CRunsToken& token : tokens) {
            const unsigned char* bytes = raw + token.From;
            const size_t count = token.To - token.From;
            size_t i = 0;
            for (; i + 2 <= count; i += 2) {
                const uint32_t first = literals[bytes[i]], second = literals[bytes[i + 1]];
                const unsigned firstBits = first >> 16;
                held |= static_cast<uint64_t>((first & 0xFFFFu) | (second & 0xFFFFu) << firstBits) << heldBits;
                heldBits += firstBits + (second >> 16);
                store();
            }
            if (i < count)
                literal(bytes[i]);
            size_t run = token.Repeats;
            for (; run >= 3; run -= std::min<size_t>(run, 258)) {
                const uint32_t entry = runs[std::min<size_t>(run, 258)];
                held |= static_cast<uint64_t>(entry & 0xFFFFFFu) << heldBits;
                heldBits += entry >> 24;
                store();
            }
            for (; run > 0; run--)
                literal(raw[token.To - 1]);
        }
        buffer = held;
        filled = heldBits;
        at = end;
    }
    // The last byte's bits, the rest of it zeros; the output ends there.
    void Finish()
    {
        if (filled > 0)
            base[at++] = static_cast<unsigned char>(buffer);
        buffer = 0;
        filled = 0;
        out.resize(at);
    }

private:
    // The whole bytes of the held bits stored at the end (eight bytes written, the end moved past
    // the whole ones), the rest of them kept.
    static inline __attribute__((always_inline)) void Store(unsigned char* into, size_t& end, uint64_t& held,
                                                            unsigned& heldBits)
    {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        std::memcpy(into + end, &held, 8);
#else
        for (int b = 0; b < 8; b++)
            into[end + static_cast<size_t>(b)] = static_cast<unsigned char>(held >> (8 * b));
#endif
        const unsigned whole = heldBits >> 3;
        end += whole;
        held >>= 8 * whole;
        heldBits &= 7;
    }

    CBytes& out;
    unsigned char* base = nullptr;
    size_t at;
    uint64_t buffer = 0;
    unsigned filled = 0;
};

// A Huffman code's lengths for the symbols' counts, none longer than the limit (a count is
// halved until none is), and its codes, reversed to be packed lowest bit first. A code of one
// used symbol gets a second one, so that every code is complete.
struct CHuffmanCode {
    std::vector<uint8_t> Lengths;
    std::vector<uint16_t> Codes;

    CHuffmanCode(std::vector<uint32_t> counts, unsigned limit) : Lengths(counts.size(), 0), Codes(counts.size(), 0)
    {
        const size_t n = counts.size();
        size_t used = 0;
        for (uint32_t c : counts)
            used += c > 0;
        if (used < 2) {
            for (size_t s = 0; s < n && used < 2; s++)
                if (counts[s] == 0) {
                    counts[s] = 1;
                    used++;
                }
        }
        for (;;) {
            if (depths(counts, limit))
                break;
            for (uint32_t& c : counts)
                if (c > 0)
                    c = (c + 1) / 2;
        }
        // The canonical codes of the lengths.
        uint16_t perLength[16] = {}, next[16] = {};
        for (uint8_t length : Lengths)
            perLength[length]++;
        perLength[0] = 0;
        uint16_t code = 0;
        for (unsigned bits = 1; bits < 16; bits++) {
            code = static_cast<uint16_t>((code + perLength[bits - 1]) << 1);
            next[bits] = code;
        }
        for (size_t s = 0; s < n; s++)
            if (const unsigned length = Lengths[s]) {
                const unsigned value = next[length]++;
                unsigned reversed = 0;
                for (unsigned b = 0; b < length; b++)
                    reversed |= ((value >> b) & 1u) << (length - 1 - b);
                Codes[s] = static_cast<uint16_t>(reversed);
            }
    }

    void Put(CDeflateBits& bits, size_t symbol) const { bits.Put(Codes[symbol], Lengths[symbol]); }

private:
    // The depths of the symbols in a Huffman tree of the counts; false when one is past the limit.
    bool depths(const std::vector<uint32_t>& counts, unsigned limit)
    {
        struct CNode {
            uint64_t Weight;
            int Parent;
        };
        std::vector<CNode> nodes;
        std::vector<int> leaves(counts.size(), -1);
        using TEntry = std::pair<uint64_t, int>;
        std::vector<TEntry> heap;
        for (size_t s = 0; s < counts.size(); s++)
            if (counts[s] > 0) {
                leaves[s] = static_cast<int>(nodes.size());
                heap.push_back({counts[s], static_cast<int>(nodes.size())});
                nodes.push_back({counts[s], -1});
            }
        auto lighter = [](const TEntry& a, const TEntry& b) { return a > b; };
        std::make_heap(heap.begin(), heap.end(), lighter);
        while (heap.size() > 1) {
            std::pop_heap(heap.begin(), heap.end(), lighter);
            const TEntry a = heap.back();
            heap.pop_back();
            std::pop_heap(heap.begin(), heap.end(), lighter);
            const TEntry b = heap.back();
            heap.pop_back();
            const int parent = static_cast<int>(nodes.size());
            nodes.push_back({a.first + b.first, -1});
            nodes[static_cast<size_t>(a.second)].Parent = parent;
            nodes[static_cast<size_t>(b.second)].Parent = parent;
            heap.push_back({a.first + b.first, parent});
            std::push_heap(heap.begin(), heap.end(), lighter);
        }
        for (size_t s = 0; s < counts.size(); s++) {
            unsigned depth = 0;
            for (int at = leaves[s]; at >= 0 && nodes[static_cast<size_t>(at)].Parent >= 0;
                 at = nodes[static_cast<size_t>(at)].Parent)
                depth++;
            if (depth > limit)
                return false;
            Lengths[s] = static_cast<uint8_t>(depth);
        }
        return true;
    }
};

// Deflate's length codes: the code of each match length (3 to 258), its extra bits and their value.
struct CLengthCodes {
    uint16_t Code[259] = {};
    uint8_t ExtraBits[259] = {};
    uint8_t Extra[259] = {};
    CLengthCodes()
    {
        static const uint16_t base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const uint8_t bits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (unsigned c = 0; c < 29; c++) {
            // 258 has a code of its own, past the 5 extra bits of the one before.
            const unsigned last = c == 28 ? 258 : std::min(257u, base[c] + (1u << bits[c]) - 1);
            for (unsigned length = base[c]; length <= last; length++) {
                Code[length] = static_cast<uint16_t>(257 + c);
                ExtraBits[length] = bits[c];
                Extra[length] = static_cast<uint8_t>(length - base[c]);
            }
        }
    }
};

// The most bits a block's codes and the lengths' code take before its symbols.
constexpr size_t BlockHeaderBits = 3 + 5 + 5 + 4 + 19 * 3 + (286 + 30) * (7 + 7);

// One dynamic block of the tokens over the bytes, with the counts of its symbols (0-255 a
// literal, 256 the block's end, 257 on the lengths of the runs).
void PutRunsBlock(CDeflateBits& bits, const unsigned char* raw, const std::vector<CRunsToken>& tokens,
                  const std::vector<uint32_t>& counts, bool last)
{
    static const CLengthCodes lengthCodes;
    CHuffmanCode literals(counts, 15);
    // Every run reaches one byte back: distance code 0, with code 1 beside it to complete the code.
    CHuffmanCode distances(std::vector<uint32_t>{1, 1}, 15);
    size_t literalCount = 286;
    while (literalCount > 257 && literals.Lengths[literalCount - 1] == 0)
        literalCount--;
    // The code lengths of both codes in one sequence, its runs as deflate writes them.
    std::vector<uint8_t> sequence(literals.Lengths.begin(), literals.Lengths.begin() + static_cast<ptrdiff_t>(literalCount));
    sequence.insert(sequence.end(), distances.Lengths.begin(), distances.Lengths.end());
    std::vector<std::pair<uint8_t, uint8_t>> lengthSymbols;  // symbol, its extra bits' value
    for (size_t i = 0; i < sequence.size();) {
        const uint8_t length = sequence[i];
        size_t run = 1;
        while (i + run < sequence.size() && sequence[i + run] == length)
            run++;
        i += run;
        if (length == 0) {
            for (; run >= 11; run -= std::min<size_t>(run, 138))
                lengthSymbols.push_back({18, static_cast<uint8_t>(std::min<size_t>(run, 138) - 11)});
            if (run >= 3) {
                lengthSymbols.push_back({17, static_cast<uint8_t>(run - 3)});
                run = 0;
            }
        } else {
            lengthSymbols.push_back({length, 0});
            run--;
            for (; run >= 3; run -= std::min<size_t>(run, 6))
                lengthSymbols.push_back({16, static_cast<uint8_t>(std::min<size_t>(run, 6) - 3)});
        }
        for (; run > 0; run--)
            lengthSymbols.push_back({length, 0});
    }
    std::vector<uint32_t> lengthCounts(19, 0);
    for (const auto& [symbol, extra] : lengthSymbols)
        lengthCounts[symbol]++;
    const CHuffmanCode lengthCode(lengthCounts, 7);
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    unsigned orderCount = 19;
    while (orderCount > 4 && lengthCode.Lengths[order[orderCount - 1]] == 0)
        orderCount--;
    bits.Put(last ? 1 : 0, 1);
    bits.Put(2, 2);  // dynamic codes
    bits.Put(static_cast<uint32_t>(literalCount - 257), 5);
    bits.Put(static_cast<uint32_t>(distances.Lengths.size() - 1), 5);
    bits.Put(orderCount - 4, 4);
    for (unsigned i = 0; i < orderCount; i++)
        bits.Put(lengthCode.Lengths[order[i]], 3);
    static const uint8_t lengthExtraBits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
    for (const auto& [symbol, extra] : lengthSymbols) {
        lengthCode.Put(bits, symbol);
        if (lengthExtraBits[symbol])
            bits.Put(extra, lengthExtraBits[symbol]);
    }
    const uint8_t* const lengths = literals.Lengths.data();
    const uint16_t* const codes = literals.Codes.data();
    uint32_t literalEntries[256];
    for (unsigned v = 0; v < 256; v++)
        literalEntries[v] = codes[v] | static_cast<uint32_t>(lengths[v]) << 16;
    // A run's length code with its extra bits, then the distance's code: 21 bits at most.
    uint32_t runEntries[259] = {};
    for (unsigned length = 3; length <= 258; length++) {
        const unsigned code = lengthCodes.Code[length];
        const unsigned codeBits = lengths[code], extraBits = lengthCodes.ExtraBits[length];
        runEntries[length] = (codes[code] | static_cast<uint32_t>(lengthCodes.Extra[length]) << codeBits |
                              static_cast<uint32_t>(distances.Codes[0]) << (codeBits + extraBits)) |
                             (codeBits + extraBits + distances.Lengths[0]) << 24;
    }
    bits.PutTokens(raw, tokens, literalEntries, runEntries);
    literals.Put(bits, 256);
}

// The length of the run of the byte at [at - 1] from at on, up to the end.
size_t RunOf(const unsigned char* raw, size_t at, size_t size)
{
    const unsigned char byte = raw[at - 1];
    size_t end = at;
#if defined(__x86_64__)
    const __m128i sixteen = _mm_set1_epi8(static_cast<char>(byte));
    for (; end + 16 <= size; end += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + end));
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, sixteen)));
        if (same != 0xFFFFu)
            return end + static_cast<size_t>(__builtin_ctz(~same)) - at;
    }
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const uint64_t pattern = 0x0101010101010101ull * byte;
    for (; end + 8 <= size; end += 8) {
        uint64_t word;
        std::memcpy(&word, raw + end, 8);
        if (const uint64_t differs = word ^ pattern)
            return end + static_cast<size_t>(__builtin_ctzll(differs) / 8) - at;
    }
#endif
    while (end < size && raw[end] == byte)
        end++;
    return end - at;
}

// The first place from `from` on, before `before`, where one byte stands four times in a row
// (it and three repeats); `before` when there is none.
size_t FourInARow(const unsigned char* raw, size_t from, size_t before, size_t size)
{
    size_t at = from;
#if defined(__x86_64__)
    // Sixteen places compared with the next ones at once: where three neighbouring pairs are
    // alike, four bytes are. The last two places of each sixteen lack their third pair, so the
    // search steps fourteen.
    for (; at < before && at + 17 <= size; at += 14) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + at + 1));
        const unsigned alike = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, next)));
        if (const unsigned four = alike & (alike >> 1) & (alike >> 2) & 0x3FFFu)
            return std::min(before, at + static_cast<size_t>(__builtin_ctz(four)));
    }
#endif
    for (; at < before && at + 3 < size; at++)
        if (raw[at] == raw[at + 1] && raw[at] == raw[at + 2] && raw[at] == raw[at + 3])
            return at;
    return before;
}

// The literals' counts, kept in four tables so that a byte's count need not wait for the one
// before when both are the same byte.
struct CLiteralCounts {
    uint32_t Tables[4][256] = {};
    void Add(const unsigned char* bytes, size_t count)
    {
        size_t i = 0;
        for (; i + 4 <= count; i += 4) {
            Tables[0][bytes[i]]++;
            Tables[1][bytes[i + 1]]++;
            Tables[2][bytes[i + 2]]++;
            Tables[3][bytes[i + 3]]++;
        }
        for (; i < count; i++)
            Tables[0][bytes[i]]++;
    }
    // Into the block's counts, and cleared.
    void MoveInto(std::vector<uint32_t>& counts)
    {
        for (size_t v = 0; v < 256; v++) {
            counts[v] += Tables[0][v] + Tables[1][v] + Tables[2][v] + Tables[3][v];
            Tables[0][v] = Tables[1][v] = Tables[2][v] = Tables[3][v] = 0;
        }
    }
};

}  // namespace

namespace {

// DeflateRuns over bytes that come a piece at a time: each piece is coded in blocks of its own,
// and the stream (its header, its blocks and its Adler-32) goes into the output as it comes.
class CRunsDeflater {
public:
    // `expected`: about how many bytes will come, for the output's first room.
    CRunsDeflater(CBytes& out, size_t expected) : out(Begun(out, expected)), bits(out) {}
    // The next piece; the bytes are read only during the call. The last one ends the stream.
    void Add(const unsigned char* raw, size_t size, bool last);

private:
    static CBytes& Begun(CBytes& out, size_t expected)
    {
        out.reserve(out.size() + expected / 4 + 1024);
        out.push_back(0x78);  // deflate, a 32 KB window
        out.push_back(0x01);  // the fastest compression
        return out;
    }

    CBytes& out;
    CDeflateBits bits;
    std::vector<CRunsToken> tokens;
    std::vector<uint32_t> counts = std::vector<uint32_t>(286, 0);
    CLiteralCounts literalCounts;
    uint32_t adler = 1;
};

void CRunsDeflater::Add(const unsigned char* raw, size_t size, bool last)
{
    static const CLengthCodes lengthCodes;
    // Blocks of about this many symbols: each gets the codes of its own part of the bytes.
    constexpr size_t BlockSymbols = size_t{1} << 17;
    size_t at = 0;
    do {
        // The block's symbols found and counted; a block ends inside a stretch of literals too.
        size_t literals = 0, runs = 0;
        while (at < size && literals + runs < BlockSymbols) {
            const size_t before = std::min(size, at + (BlockSymbols - literals - runs));
            const size_t four = FourInARow(raw, at, before, size);
            CRunsToken token{at, four < before ? four + 1 : before, 0};
            literalCounts.Add(raw + token.From, token.To - token.From);
            literals += token.To - token.From;
            if (four < before) {
                token.Repeats = RunOf(raw, token.To, size);
                size_t run = token.Repeats;
                for (; run >= 3; run -= std::min<size_t>(run, 258), runs++)
                    counts[lengthCodes.Code[std::min<size_t>(run, 258)]]++;
                counts[raw[four]] += static_cast<uint32_t>(run);
                literals += run;
            }
            tokens.push_back(token);
            at = token.To + token.Repeats;
        }
        literalCounts.MoveInto(counts);
        counts[256] = 1;  // the end of the block
        bits.Reserve(BlockHeaderBits + 15 * (literals + 1) + 35 * runs);
        PutRunsBlock(bits, raw, tokens, counts, last && at >= size);
        tokens.clear();
        std::fill(counts.begin(), counts.end(), 0);
    } while (at < size);
    adler = libdeflate_adler32(adler, raw, size);
    if (last) {
        bits.Finish();
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(adler >> shift));
    }
}

}  // namespace

CBytes DeflateRuns(const unsigned char* raw, size_t size)
{
    CBytes out;
    CRunsDeflater deflater(out, size);
    deflater.Add(raw, size, true);
    return out;
}

CBytes EncodePngQuickly(const CPixels& pixels)
{
    Pix* pix = pixels.Get();
    const int depth = pix ? pixGetDepth(pix) : 0;
    const bool colour = depth == 32 && pixGetSpp(pix) == 3;
    if (!(colour || depth == 8) || pixGetColormap(pix) || (pixGetText(pix) && *pixGetText(pix)))
        return EncodePng(pixels);
    const uint32_t width = static_cast<uint32_t>(pixGetWidth(pix)), height = static_cast<uint32_t>(pixGetHeight(pix));
    const size_t rowBytes = static_cast<size_t>(width) * (colour ? 3 : 1) + 1;
    // The rows go to the deflater a piece of about half a megabyte at a time, in one buffer used
    // again and again: a page's rows whole (a colour page's are tens of megabytes) would be fresh
    // memory, a page fault for every four kilobytes. Every byte of a piece is written before it
    // goes: the buffer is not cleared first.
    constexpr size_t PieceBytes = size_t{1} << 19;
    const uint32_t pieceRows = static_cast<uint32_t>(std::max<size_t>(1, std::min<size_t>(PieceBytes / rowBytes, height)));
    std::unique_ptr<unsigned char[]> piece(new (std::nothrow) unsigned char[rowBytes * pieceRows]);
    // A colour row goes less the row above (PNG's Up filter): what a photograph's rows share
    // becomes runs of nothing, its slow shading small numbers. The row above is kept as it was
    // before its filter. A grey page's rows are runs as they stand.
    std::unique_ptr<unsigned char[]> above(colour ? new (std::nothrow) unsigned char[rowBytes] : nullptr);
    std::unique_ptr<unsigned char[]> unfiltered(colour ? new (std::nothrow) unsigned char[rowBytes] : nullptr);
    if (!piece || (colour && (!above || !unfiltered)))
        return EncodePng(pixels);
    const int wpl = pixGetWpl(pix);
    const l_uint32* data = pixGetData(pix);
    CBytes runs;
    CRunsDeflater deflater(runs, rowBytes * height);
    for (uint32_t first = 0; first < height; first += pieceRows) {
        const uint32_t rows = std::min(pieceRows, height - first);
        for (uint32_t k = 0; k < rows; k++) {
            const uint32_t y = first + k;
            const l_uint32* line = data + static_cast<ptrdiff_t>(y) * wpl;
            unsigned char* row = piece.get() + rowBytes * k;
            if (colour) {
                row[0] = 2;  // Up
                PackColourLine(row + 1, line, width);
                std::memcpy(unfiltered.get(), row + 1, rowBytes - 1);
                if (y > 0)
                    FilterUp(row + 1, above.get(), rowBytes - 1);
                std::swap(above, unfiltered);
            } else {
                row[0] = 0;  // no filter
                // A word holds four pixels, the first in its top byte.
                const uint32_t whole = width / 4;
                GreyBytesOfWords(line, whole, row + 1);
                for (uint32_t x = 4 * whole; x < width; x++)
                    row[1 + x] = static_cast<unsigned char>(GET_DATA_BYTE(line, x));
            }
        }
        deflater.Add(piece.get(), rowBytes * rows, first + rows == height);
    }
    piece.reset();
    const unsigned char* const packed = runs.data();
    const size_t packedSize = runs.size();
    CBytes out;
    out.reserve(packedSize + packedSize / DataChunk * 12 + 100);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), signature, signature + 8);
    CBytes header;
    PutWord(header, width);
    PutWord(header, height);
    header.insert(header.end(), {8, static_cast<unsigned char>(colour ? 2 : 0), 0, 0, 0});
    PutChunk(out, "IHDR", header.data(), header.size());
    // The resolution in pixels per metre, as Leptonica writes it.
    const int xRes = pixGetXRes(pix), yRes = pixGetYRes(pix);
    if (xRes > 0 && yRes > 0) {
        CBytes physical;
        PutWord(physical, static_cast<uint32_t>(39.37 * static_cast<l_float32>(xRes) + 0.5));
        PutWord(physical, static_cast<uint32_t>(39.37 * static_cast<l_float32>(yRes) + 0.5));
        physical.push_back(1);  // metres
        PutChunk(out, "pHYs", physical.data(), physical.size());
    }
    for (size_t at = 0; at < packedSize; at += DataChunk)
        PutChunk(out, "IDAT", packed + at, std::min(DataChunk, packedSize - at));
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

namespace {

// --- the deflate stream as zlib takes it ------------------------------------------------------
//
// libdeflate decodes every sound stream as zlib does but takes some that zlib refuses: a code
// length repeated past the lengths' end, codes of more symbols than deflate has, an incomplete
// code-length code, a literal/length code without end of block, the symbols 286 and 287 or the
// distances 30 and 31 of the fixed codes, a distance of an empty or incomplete distance code.
// libpng (through zlib) refuses such a file, so the quick decoder must too: once libdeflate has
// inflated a stream, ZlibTakesStream walks its blocks and symbols (writing nothing) and answers
// whether zlib would inflate it.

// The bits of the stream, lowest first; past its end it reads zeros and says so.
class CStreamBits {
public:
    CStreamBits(const unsigned char* data, size_t size) : at(data), end(data + size) {}
    // At least n (up to 56) bits in the buffer.
    void Need(unsigned n)
    {
        if (count >= n)
            return;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // Whole bytes of one word: the bits above them are the next bytes' own, which the next
        // load puts in the same places again.
        if (end - at >= 8) {
            uint64_t word;
            std::memcpy(&word, at, 8);
            buffer |= word << count;
            const unsigned bytes = (63 - count) >> 3;
            at += bytes;
            count += 8 * bytes;
            return;
        }
#endif
        while (count < n) {
            if (at < end)
                buffer |= static_cast<uint64_t>(*at++) << count;
            else
                padding += 8;
            count += 8;
        }
    }
    uint32_t Peek(unsigned n) const { return static_cast<uint32_t>(buffer & ((uint64_t(1) << n) - 1)); }
    void Drop(unsigned n)
    {
        buffer >>= n;
        count -= n;
    }
    uint32_t Take(unsigned n)
    {
        Need(n);
        const uint32_t value = Peek(n);
        Drop(n);
        return value;
    }
    // Whether a bit past the stream's end was used.
    bool Overrun() const { return padding > count; }
    // To the next byte's start, then n whole bytes passed over; false past the end.
    bool SkipBytes(size_t n)
    {
        Drop(count & 7);
        for (; n > 0 && count >= 8; n--)
            Drop(8);
        if (Overrun() || n > static_cast<size_t>(end - at))
            return false;
        at += n;
        return true;
    }

private:
    const unsigned char* at;
    const unsigned char* end;
    uint64_t buffer = 0;
    unsigned count = 0;
    unsigned padding = 0;  // bits of zeros read past the end
};

constexpr unsigned MaxCodeLength = 15;
constexpr unsigned TableBits = 10;

// A canonical code as zlib builds it: refused when over-subscribed, and when incomplete unless it
// is empty or (for literal/length and distance codes) of one symbol of length 1, whose second
// codeword is invalid. Codewords to TableBits long decode through a table; longer ones bit by bit.
class CStreamCode {
public:
    enum { Invalid = 0xFFFF, Longer = 0xFFFE };
    bool Build(const uint8_t* lengths, unsigned symbols, bool lengthsCode)
    {
        unsigned counts[MaxCodeLength + 1] = {};
        for (unsigned s = 0; s < symbols; s++)
            counts[lengths[s]]++;
        counts[0] = 0;
        int left = 1;
        unsigned longest = 0;
        for (unsigned len = 1; len <= MaxCodeLength; len++) {
            left = 2 * left - static_cast<int>(counts[len]);
            if (left < 0)
                return false;
            if (counts[len])
                longest = len;
        }
        if (left > 0 && longest != 0 && (lengthsCode || longest != 1))
            return false;
        unsigned offsets[MaxCodeLength + 2] = {};
        for (unsigned len = 1; len <= MaxCodeLength; len++)
            offsets[len + 1] = offsets[len] + counts[len];
        std::memcpy(lengthCounts, counts, sizeof counts);
        for (unsigned s = 0; s < symbols; s++)
            if (lengths[s])
                sorted[offsets[lengths[s]]++] = static_cast<uint16_t>(s);
        for (auto& entry : table)
            entry = {Invalid, 0};
        // Codewords in canonical order, each entered at its bit-reversed index.
        uint32_t code = 0;
        unsigned index = 0;
        for (unsigned len = 1; len <= MaxCodeLength; len++, code <<= 1)
            for (unsigned i = 0; i < counts[len]; i++, code++, index++) {
                uint32_t reversed = 0;
                for (unsigned b = 0; b < len; b++)
                    reversed |= ((code >> b) & 1u) << (len - 1 - b);
                if (len <= TableBits) {
                    for (uint32_t fill = reversed; fill < (1u << TableBits); fill += 1u << len)
                        table[fill] = {sorted[index], static_cast<uint16_t>(len)};
                } else {
                    table[reversed & ((1u << TableBits) - 1)] = {Longer, 0};
                }
            }
        return true;
    }
    // The literal of the next codeword when it is a literal of at most TableBits bits (taken);
    // else -1, nothing taken. The buffer must hold TableBits bits.
    int QuickLiteral(CStreamBits& bits) const
    {
        const CEntry entry = table[bits.Peek(TableBits)];
        if (entry.symbol >= 256)
            return -1;
        bits.Drop(entry.length);
        return entry.symbol;
    }
    // The next symbol, or Invalid for a codeword the code does not have.
    unsigned Decode(CStreamBits& bits) const
    {
        bits.Need(MaxCodeLength);
        const CEntry entry = table[bits.Peek(TableBits)];
        if (entry.symbol != Longer) {
            if (entry.symbol != Invalid)
                bits.Drop(entry.length);
            return entry.symbol;
        }
        // Bit by bit through the canonical order (the codeword's first bit is the lowest).
        const uint32_t window = bits.Peek(MaxCodeLength);
        uint32_t code = 0, first = 0;
        unsigned index = 0;
        for (unsigned len = 1; len <= MaxCodeLength; len++) {
            code |= (window >> (len - 1)) & 1u;
            const unsigned count = lengthCounts[len];
            if (code - first < count) {
                bits.Drop(len);
                return sorted[index + code - first];
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return Invalid;
    }

private:
    struct CEntry {
        uint16_t symbol, length;
    };
    CEntry table[1u << TableBits];
    unsigned lengthCounts[MaxCodeLength + 1] = {};
    uint16_t sorted[288] = {};
};

const uint16_t LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t DistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                   193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The codes of a dynamic block's header; false where zlib refuses the header.
bool ReadDynamicCodes(CStreamBits& bits, CStreamCode& literals, CStreamCode& distances)
{
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const unsigned literalCount = bits.Take(5) + 257, distanceCount = bits.Take(5) + 1, lengthCount = bits.Take(4) + 4;
    if (literalCount > 286 || distanceCount > 30)
        return false;  // "too many length or distance symbols"
    uint8_t lengths[286 + 30] = {};
    for (unsigned i = 0; i < lengthCount; i++)
        lengths[order[i]] = static_cast<uint8_t>(bits.Take(3));
    CStreamCode lengthsCode;
    if (!lengthsCode.Build(lengths, 19, true))
        return false;  // "invalid code lengths set"
    std::memset(lengths, 0, sizeof lengths);
    const unsigned total = literalCount + distanceCount;
    for (unsigned have = 0; have < total;) {
        const unsigned symbol = lengthsCode.Decode(bits);
        if (symbol < 16) {
            lengths[have++] = static_cast<uint8_t>(symbol);
            continue;
        }
        if (symbol == CStreamCode::Invalid || (symbol == 16 && have == 0))
            return false;  // "invalid bit length repeat" (or an empty lengths code)
        const uint8_t repeated = symbol == 16 ? lengths[have - 1] : 0;
        const unsigned times = symbol == 16 ? 3 + bits.Take(2) : symbol == 17 ? 3 + bits.Take(3) : 11 + bits.Take(7);
        if (have + times > total)
            return false;  // "invalid bit length repeat"
        std::memset(lengths + have, repeated, times);
        have += times;
    }
    // "invalid code -- missing end-of-block", "invalid literal/lengths set", "invalid distances set"
    return lengths[256] != 0 && literals.Build(lengths, literalCount, false) &&
           distances.Build(lengths + literalCount, distanceCount, false) && !bits.Overrun();
}

// Whether zlib inflates the stream (a zlib header, deflate blocks and a trailer) to no more than
// limit bytes without an error. The trailer's checksum is libdeflate's to check.
bool ZlibTakesStream(const unsigned char* packed, size_t size, size_t limit)
{
    if (size < 6 || (packed[0] & 0x0F) != 8 || (packed[0] >> 4) > 7 || (packed[0] << 8 | packed[1]) % 31 != 0 ||
        (packed[1] & 0x20))
        return false;
    CStreamBits bits(packed + 2, size - 2);
    CStreamCode literals, distances;
    size_t written = 0;
    for (bool last = false; !last;) {
        last = bits.Take(1) != 0;
        const unsigned type = bits.Take(2);
        if (type == 0) {
            if (!bits.SkipBytes(0))  // to the byte's end
                return false;
            const uint32_t length = bits.Take(16), check = bits.Take(16);
            if (length != (~check & 0xFFFF) || !bits.SkipBytes(length) || (written += length) > limit)
                return false;
            continue;
        }
        if (type == 3)
            return false;  // "invalid block type"
        if (type == 1) {
            uint8_t lengths[288 + 32];
            std::memset(lengths, 8, 144);
            std::memset(lengths + 144, 9, 112);
            std::memset(lengths + 256, 7, 24);
            std::memset(lengths + 280, 8, 8);
            std::memset(lengths + 288, 5, 32);
            literals.Build(lengths, 288, false);
            distances.Build(lengths + 288, 32, false);
        } else if (!ReadDynamicCodes(bits, literals, distances)) {
            return false;
        }
        for (;;) {
            // Runs of literals (most of a photograph's stream) three to a fill of the buffer.
            bits.Need(3 * TableBits);
            int taken = 0;
            while (taken < 3 && literals.QuickLiteral(bits) >= 0)
                taken++;
            if ((written += static_cast<size_t>(taken)) > limit)
                return false;
            if (taken == 3)
                continue;
            const unsigned symbol = literals.Decode(bits);
            if (symbol < 256) {
                if (++written > limit)
                    return false;
                continue;
            }
            if (symbol == 256)
                break;
            if (symbol > 285)
                return false;  // "invalid literal/length code"
            const unsigned length = LengthBase[symbol - 257] + bits.Take(LengthExtra[symbol - 257]);
            const unsigned code = distances.Decode(bits);
            if (code >= 30)
                return false;  // "invalid distance code"
            const size_t distance = DistanceBase[code] + bits.Take(DistanceExtra[code]);
            if (distance > written || (written += length) > limit)
                return false;  // "invalid distance too far back"
        }
        if (bits.Overrun())
            return false;
    }
    return !bits.Overrun();
}

// The image data of the file's chunks in one piece (joined when it is parted), and the size of its
// rows inflated; false when the stream declares a window libdeflate would not honour (zlib honours
// one smaller than 32 KB, libdeflate does not: such a stream is taken only when its data fits the
// window, so no distance can reach past it).
bool ImageData(const CPlainPngFile& file, std::vector<unsigned char>& joined, const unsigned char*& packed,
               size_t& packedSize, size_t& rowBytes, size_t& rawSize)
{
    packed = file.Data[0];
    packedSize = file.DataSizes[0];
    if (file.Data.size() > 1) {
        for (size_t i = 0; i < file.Data.size(); i++)
            joined.insert(joined.end(), file.Data[i], file.Data[i] + file.DataSizes[i]);
        packed = joined.data();
        packedSize = joined.size();
    }
    rowBytes = (static_cast<size_t>(file.Width) * file.Channels * file.Depth + 7) / 8;
    rawSize = (rowBytes + 1) * file.Height;
    return packedSize >= 2 && !((packed[0] >> 4) < 7 && rawSize > static_cast<size_t>(1) << ((packed[0] >> 4) + 8));
}

// Whether the decoded pixels are resampled to one resolution both ways (as SquarePixels squares
// them): then they are not the file's rows, whatever their size.
bool SquaredOnDecoding(const CPlainPngFile& file)
{
    const int x = PngDotsPerInch(file.XPerMetre), y = PngDotsPerInch(file.YPerMetre);
    return x > 0 && y > 0 && x != y;
}

}  // namespace

bool GreyPngRows(const CBytes& bytes, int& width, int& height, CBytes& rows, bool taken)
{
    // The stream is taken only as the quick decoder takes it: inflated, exactly the rows, and not
    // resampled to square resolutions (pixels of the same size may still be resampled ones).
    CPlainPng facts;
    CPlainPngFile file;
    std::vector<unsigned char> joined;
    const unsigned char* packed = nullptr;
    size_t packedSize = 0, rowBytes = 0, rawSize = 0;
    if (!ReadPlainChunks(bytes, file) || file.Channels != 1 || file.Depth != 8 || SquaredOnDecoding(file) ||
        !ImageData(file, joined, packed, packedSize, rowBytes, rawSize) || (!taken && !IsQuickPlainPng(bytes, facts)))
        return false;
    width = static_cast<int>(file.Width);
    height = static_cast<int>(file.Height);
    rows.assign(packed, packed + packedSize);
    return true;
}

bool IsQuickPlainPng(const CBytes& bytes, CPlainPng& facts)
{
    CPlainPngFile file;
    std::vector<unsigned char> joined;
    const unsigned char* packed = nullptr;
    size_t packedSize = 0, rowBytes = 0, rawSize = 0;
    if (!ReadPlainChunks(bytes, file) || !ImageData(file, joined, packed, packedSize, rowBytes, rawSize))
        return false;
    // The resolution ReadPlainPng asks for: none, or the same both ways within the valid range.
    const int x = PngDotsPerInch(file.XPerMetre), y = PngDotsPerInch(file.YPerMetre);
    if (x != y || x < 0 || x > 100000)
        return false;
    std::unique_ptr<unsigned char[]> rows(new (std::nothrow) unsigned char[rawSize]);
    libdeflate_decompressor* inflater = rows ? libdeflate_alloc_decompressor() : nullptr;
    if (!inflater)
        return false;
    MakePresent(rows.get(), rawSize);
    size_t used = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress_ex(inflater, packed, packedSize, rows.get(), rawSize, &used, nullptr);
    libdeflate_free_decompressor(inflater);
    if (result != LIBDEFLATE_SUCCESS || used != packedSize || !ZlibTakesStream(packed, packedSize, rawSize))
        return false;
    for (uint32_t row = 0; row < file.Height; row++)
        if (rows[static_cast<size_t>(row) * (rowBytes + 1)] > 4)
            return false;  // a filter PNG does not define
    facts.Width = static_cast<int>(file.Width);
    facts.Height = static_cast<int>(file.Height);
    facts.Resolution = x == 0 ? 300 : x;
    facts.Format = file.Channels == 3 ? Image::IIF_Color : file.Depth == 8 ? Image::IIF_Gray : Image::IIF_BlackWhite;
    return true;
}

namespace {

// The file's resolution, text and kind on its decoded pixels, squared.
CPixelsPtr Decoded(Pix* pix, const CPlainPngFile& file, int samples)
{
    pixSetSpp(pix, samples);
    pixSetInputFormat(pix, IFF_PNG);
    pixSetXRes(pix, PngDotsPerInch(file.XPerMetre));
    pixSetYRes(pix, PngDotsPerInch(file.YPerMetre));
    if (file.HasText)
        pixSetText(pix, file.Text.c_str());
    return std::make_shared<CPixels>(SquarePixels(pix));
}

// The rows of three samples as 8-bit grey pixels, when every pixel's three samples are equal;
// null at the first that is not (or when the pixels cannot be made). The words are those
// GreyOfNeutralColour makes of the colour pixels, their unused bytes 0.
Pix* GreyOfNeutralRows(const unsigned char* rows, size_t rowBytes, const CPlainPngFile& file)
{
    Pix* grey = pixCreateNoInit(static_cast<l_int32>(file.Width), static_cast<l_int32>(file.Height), 8);
    if (!grey)
        return nullptr;
    const size_t wpl = static_cast<size_t>(pixGetWpl(grey)), width = file.Width;
    MakePresent(pixGetData(grey), wpl * 4 * file.Height);
    for (size_t y = 0; y < file.Height; y++) {
        const unsigned char* s = rows + y * (rowBytes + 1) + 1;
        l_uint32* line = pixGetData(grey) + y * wpl;
        line[wpl - 1] = 0;
        unsigned mixed = 0;
        size_t x = 0;
        for (; x + 4 <= width; x += 4, s += 12) {
            mixed |= static_cast<unsigned>((s[0] ^ s[1]) | (s[1] ^ s[2]) | (s[3] ^ s[4]) | (s[4] ^ s[5]) | (s[6] ^ s[7]) |
                                           (s[7] ^ s[8]) | (s[9] ^ s[10]) | (s[10] ^ s[11]));
            line[x / 4] = static_cast<l_uint32>(s[0]) << 24 | static_cast<l_uint32>(s[3]) << 16 |
                          static_cast<l_uint32>(s[6]) << 8 | s[9];
        }
        for (; x < width; x++, s += 3) {
            mixed |= static_cast<unsigned>((s[0] ^ s[1]) | (s[1] ^ s[2]));
            SET_DATA_BYTE(line, x, s[0]);
        }
        if (mixed) {
            pixDestroy(&grey);
            return nullptr;
        }
    }
    return grey;
}

}  // namespace

CPixelsPtr DecodePlainPng(const CBytes& bytes, bool greyOfNeutral)
{
    CPlainPngFile file;
    std::vector<unsigned char> joined;
    const unsigned char* packed = nullptr;
    size_t packedSize = 0, rowBytes = 0, rawSize = 0;
    if (!ReadPlainChunks(bytes, file) || !ImageData(file, joined, packed, packedSize, rowBytes, rawSize))
        return CPixelsPtr();
    // Colour rows that may be all greys have a buffer of their own: the pixels they become are
    // made once they are looked at.
    const bool mayBeGrey = greyOfNeutral && file.Channels == 3;
    Pix* pix = nullptr;
    if (!mayBeGrey) {
        pix = pixCreateNoInit(static_cast<l_int32>(file.Width), static_cast<l_int32>(file.Height),
                              file.Channels == 3 ? 32 : file.Depth);
        if (!pix)
            return CPixelsPtr();
    }
    // A colour image's rows (3 bytes a pixel and a filter byte a row) are inflated into the end of
    // its pixels' buffer (4 bytes a pixel) and spread into words from the first row on: row y's
    // words end before row y + 1's samples begin, so no sample is overwritten before it is read.
    // Grey rows have a buffer of their own.
    unsigned char* rows = nullptr;
    std::unique_ptr<unsigned char[]> own;
    if (pix) {
        const size_t pixBytes = static_cast<size_t>(pixGetWpl(pix)) * 4 * file.Height;
        MakePresent(pixGetData(pix), pixBytes);
        if (file.Channels == 3)
            rows = reinterpret_cast<unsigned char*>(pixGetData(pix)) + (pixBytes - rawSize);
    }
    if (!rows) {
        own.reset(new (std::nothrow) unsigned char[rawSize]);
        rows = own.get();
        if (rows)
            MakePresent(rows, rawSize);
    }
    libdeflate_decompressor* inflater = rows ? libdeflate_alloc_decompressor() : nullptr;
    if (!inflater) {
        pixDestroy(&pix);
        return CPixelsPtr();
    }
    size_t used = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress_ex(inflater, packed, packedSize, rows, rawSize, &used, nullptr);
    libdeflate_free_decompressor(inflater);
    // Exactly the rows, in exactly the data: anything short, long or left over is libpng's to judge.
    if (result != LIBDEFLATE_SUCCESS || used != packedSize || !ZlibTakesStream(packed, packedSize, rawSize) ||
        !Unfilter(rows, rowBytes, file.Height, static_cast<size_t>(file.Channels))) {
        pixDestroy(&pix);
        return CPixelsPtr();
    }
    if (mayBeGrey) {
        if (Pix* grey = GreyOfNeutralRows(rows, rowBytes, file))
            return Decoded(grey, file, 1);
        pix = pixCreateNoInit(static_cast<l_int32>(file.Width), static_cast<l_int32>(file.Height), 32);
        if (!pix)
            return CPixelsPtr();
        MakePresent(pixGetData(pix), static_cast<size_t>(pixGetWpl(pix)) * 4 * file.Height);
    }
    FillPixels(pix, rows, rowBytes, file);
    own.reset();
    return Decoded(pix, file, file.Channels);
}

}  // namespace EngineImpl
