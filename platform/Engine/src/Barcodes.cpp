// Barcode decoding with zbar over a gray copy of the page image (or of an area of it).
#include "Barcodes.h"
#include "ImageOperations.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>
#include <zbar.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace EngineImpl {

// zbar's C++ face puts its C functions in a namespace of its own.
using namespace zbar;

namespace {

// White margin laid around the scanned pixels, so that symbols touching the area's edge keep the
// quiet zone their decoders need.
constexpr int kQuietMargin = 32;

Engine::TStdBarcodeType kindOfSymbol(zbar_symbol_type_t type)
{
    switch (type & ZBAR_SYMBOL) {
    case ZBAR_EAN2: return Engine::SBT_EAN2;
    case ZBAR_EAN5: return Engine::SBT_EAN5;
    case ZBAR_EAN8: return Engine::SBT_EAN8;
    case ZBAR_UPCE: return Engine::SBT_UPCE;
    case ZBAR_ISBN10: return Engine::SBT_ISBN10;
    case ZBAR_UPCA: return Engine::SBT_UPCA;
    case ZBAR_EAN13: return Engine::SBT_EAN13;
    case ZBAR_ISBN13: return Engine::SBT_ISBN13;
    case ZBAR_I25: return Engine::SBT_Interleaved25;
    case ZBAR_DATABAR: return Engine::SBT_DataBar;
    case ZBAR_DATABAR_EXP: return Engine::SBT_DataBarExpanded;
    case ZBAR_CODABAR: return Engine::SBT_Codabar;
    case ZBAR_CODE39: return Engine::SBT_Code39;
    case ZBAR_PDF417: return Engine::SBT_PDF417;
    case ZBAR_QRCODE: return Engine::SBT_QRCode;
    case ZBAR_CODE93: return Engine::SBT_Code93;
    case ZBAR_CODE128: return Engine::SBT_Code128;
    default: return Engine::SBT_Unknown;
    }
}

// The symbol's data: UTF-8 when it is valid UTF-8, else each byte as a Latin-1 character.
PObj::CUnicodeString textOfData(const char* data, unsigned length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::wstring wide;
    bool valid = true;
    for (unsigned i = 0; i < length && valid;) {
        unsigned char lead = bytes[i];
        int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + static_cast<unsigned>(extra) >= length)) {
            valid = false;
            break;
        }
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; k++) {
            unsigned char next = bytes[i + static_cast<unsigned>(k)];
            if ((next & 0xC0) != 0x80)
                valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        static const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (!valid || code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            valid = false;
            break;
        }
        wide.push_back(static_cast<wchar_t>(code));
        i += static_cast<unsigned>(extra) + 1;
    }
    if (!valid) {
        wide.clear();
        for (unsigned i = 0; i < length; i++)
            wide.push_back(static_cast<wchar_t>(bytes[i]));
    }
    return PObj::CUnicodeString(wide.c_str(), static_cast<int>(wide.size()));
}

// The symbologies a document carries as barcodes of their own, with the fewest characters a real
// symbol of each holds. EAN-2 and EAN-5 are add-ons printed beside an EAN-13 and never stand alone
// (on their own, two digits of text decode as one); DataBar marks goods, not papers. UPC-A and ISBN
// symbols are EAN-13 symbols: they are reported as such, with all 13 digits.
struct CSymbology {
    zbar_symbol_type_t Type;
    int ShortestData;  // 0: fixed by the symbology
};
const CSymbology Symbologies[] = {
    {ZBAR_EAN13, 0},   {ZBAR_EAN8, 0},    {ZBAR_UPCE, 0},    {ZBAR_CODE128, 2}, {ZBAR_CODE39, 3},
    {ZBAR_CODE93, 3},  {ZBAR_I25, 6},     {ZBAR_CODABAR, 6}, {ZBAR_QRCODE, 0},  {ZBAR_PDF417, 0},
};

void ConfigureScanner(zbar_image_scanner_t* scanner)
{
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    for (const CSymbology& symbology : Symbologies) {
        zbar_image_scanner_set_config(scanner, symbology.Type, ZBAR_CFG_ENABLE, 1);
        if (symbology.ShortestData > 0)
            zbar_image_scanner_set_config(scanner, symbology.Type, ZBAR_CFG_MIN_LEN, symbology.ShortestData);
    }
    // Every second row and column: a real symbol spans many of either, and the search costs a
    // quarter of the full one.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_X_DENSITY, 2);
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_Y_DENSITY, 2);
}

bool Linear(Engine::TStdBarcodeType type)
{
    return type != Engine::SBT_QRCode && type != Engine::SBT_PDF417;
}

// The mod-10 check digit of the EAN and UPC numbers, checked again on what the decoder gives.
bool CheckDigitsHold(Engine::TStdBarcodeType type, const std::string& data)
{
    if (type != Engine::SBT_EAN13 && type != Engine::SBT_EAN8 && type != Engine::SBT_UPCE)
        return !data.empty();
    std::string digits = data;
    if (type == Engine::SBT_UPCE) {
        // UPC-E: number system, six digits, check digit; the check is that of its UPC-A number.
        // Other forms are the decoder's own, checked by it.
        if (digits.size() != 8 || (digits[0] != '0' && digits[0] != '1'))
            return !digits.empty();
        const std::string d = digits.substr(1, 6);
        std::string upca = digits.substr(0, 1);
        switch (d[5]) {
        case '0': case '1': case '2': upca += d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3); break;
        case '3': upca += d.substr(0, 3) + "00000" + d.substr(3, 2); break;
        case '4': upca += d.substr(0, 4) + "00000" + d[4]; break;
        default: upca += d.substr(0, 5) + "0000" + d[5]; break;
        }
        digits = "0" + upca + digits[7];
    }
    if ((type == Engine::SBT_EAN8 && digits.size() != 8) || (type != Engine::SBT_EAN8 && digits.size() != 13))
        return false;
    int sum = 0;
    const size_t count = digits.size() - 1;
    for (size_t i = 0; i < count; i++) {
        if (digits[i] < '0' || digits[i] > '9')
            return false;
        // Weights 3 and 1 alternate from the digit next to the check digit.
        sum += (digits[i] - '0') * ((count - i) % 2 ? 3 : 1);
    }
    return digits.back() == static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The grey of the scanned area as the decoder sees it, framed by the white margin: 8-bit pages
// are read in place, colour ones weighed as Leptonica's luminance weighs them, black and white ones
// as 0 and 255; other pages through an 8-bit copy. Coordinates are those of the framed area.
class CFramedGrey {
public:
    CFramedGrey(Pix* image, const PObj::CRect& clip) : clip(clip)
    {
        const int depth = pixGetDepth(image);
        if (pixGetColormap(image) || (depth != 1 && depth != 8 && depth != 32)) {
            copy = pixConvertTo8(image, 0);
            source = copy;
        } else {
            source = image;
        }
        if (source) {
            depthOf = pixGetDepth(source);
            data = pixGetData(source);
            wpl = pixGetWpl(source);
        }
    }
    ~CFramedGrey() { pixDestroy(&copy); }
    CFramedGrey(const CFramedGrey&) = delete;
    CFramedGrey& operator=(const CFramedGrey&) = delete;

    bool Valid() const { return source != nullptr; }
    int Width() const { return clip.Width() + 2 * kQuietMargin; }
    int Height() const { return clip.Height() + 2 * kQuietMargin; }

    // The grey of the area's pixel (in area coordinates, inside it).
    int InArea(int x, int y) const
    {
        const l_uint32* line = data + static_cast<ptrdiff_t>(y + clip.top) * wpl;
        const int at = x + clip.left;
        switch (depthOf) {
        case 8: return static_cast<int>(GET_DATA_BYTE(line, at));
        case 1: return GET_DATA_BIT(line, at) ? 0 : 255;
        default: return Luminance(line[at]);
        }
    }
    // The grey of the area's row (area coordinates), its width of bytes.
    void Row(int y, unsigned char* out) const
    {
        const l_uint32* line = data + static_cast<ptrdiff_t>(y + clip.top) * wpl;
        const int from = clip.left, count = clip.Width();
        if (depthOf == 8) {
            int x = 0;
            if (from % 4 == 0) {
                x = count / 4 * 4;
                GreyBytesOfWords(line + from / 4, static_cast<size_t>(count / 4), out);
            }
            for (; x < count; x++)
                out[x] = static_cast<unsigned char>(GET_DATA_BYTE(line, from + x));
        } else if (depthOf == 1) {
            for (int x = 0; x < count; x++)
                out[x] = GET_DATA_BIT(line, from + x) ? 0 : 255;
        } else {
            // The pages scanned in colour are mostly shades of grey: those are looked up.
            static const std::array<unsigned char, 256> greys = [] {
                std::array<unsigned char, 256> table{};
                for (l_uint32 v = 0; v < 256; v++)
                    table[v] = static_cast<unsigned char>(Luminance(v << 24 | v << 16 | v << 8));
                return table;
            }();
            for (int x = 0; x < count; x++) {
                const l_uint32 word = line[from + x];
                const l_uint32 r = word >> 24, g = (word >> 16) & 0xff, b = (word >> 8) & 0xff;
                out[x] = r == g && g == b ? greys[r] : static_cast<unsigned char>(Luminance(word));
            }
        }
    }
    // The grey at a framed place: white in the margin.
    int At(int x, int y) const
    {
        x -= kQuietMargin;
        y -= kQuietMargin;
        if (x < 0 || y < 0 || x >= clip.Width() || y >= clip.Height())
            return 255;
        return InArea(x, y);
    }

private:
    // Leptonica's luminance of a colour pixel, its sum taken term by term as it takes it.
    static int Luminance(l_uint32 word)
    {
        const int r = static_cast<int>((word >> 24) & 0xff), g = static_cast<int>((word >> 16) & 0xff),
                  b = static_cast<int>((word >> 8) & 0xff);
        return static_cast<int>(L_RED_WEIGHT * static_cast<l_float32>(r) + L_GREEN_WEIGHT * static_cast<l_float32>(g) +
                                L_BLUE_WEIGHT * static_cast<l_float32>(b) + 0.5);
    }

    PObj::CRect clip;
    Pix* copy = nullptr;
    Pix* source = nullptr;
    int depthOf = 8;
    const l_uint32* data = nullptr;
    int wpl = 0;
};

// A linear symbol as printed: bars at least a seventh of an inch high, with white space (its
// quiet zone) left and right of them over their height. The decoder places a symbol somewhere
// inside its bars; the bars reach out to where that white begins, and that is the symbol's
// extent. Digits of text that happen to decode are as high as a line of text.
bool StandsAlone(const CFramedGrey& gray, PObj::CRect& bars, int resolution)
{
    if (bars.Height() < resolution / 7)
        return false;
    const int quiet = std::max(4, resolution / 30);
    const int w = gray.Width();
    auto white = [&](int x) {
        if (x < 0 || x >= w)
            return true;
        int dark = 0;
        for (int y = bars.top; y < bars.bottom; y++)
            dark += gray.At(x, y) < 128;
        return dark * 50 <= bars.Height();
    };
    // A symbol is a few inches wide at most.
    const int farthest = 4 * resolution;
    int edges[2] = {bars.left, bars.right - 1};
    for (int side = 0; side < 2; side++) {
        const int step = side == 0 ? -1 : 1;
        int run = 0, x = edges[side] + step;
        for (; std::abs(x - edges[side]) < farthest && run < quiet; x += step) {
            if (white(x)) {
                run++;
            } else {
                run = 0;
                edges[side] = x;
            }
        }
        if (run < quiet)
            return false;
    }
    bars.left = edges[0];
    bars.right = edges[1] + 1;
    return true;
}

// Halfway between the darkest hundredth of the area's grey and its median (every second pixel of
// every second row counted, as Leptonica's histogram counts them), or -1 when the two lie too close
// for a cut (a blank page, a page of less ink than that). The area lies in the framed rows of the
// stride, inside the margin.
int InkCut(const unsigned char* framed, int stride, int width, int height)
{
    Numa* histogram = numaMakeConstant(0, 256);
    if (!histogram)
        return -1;
    // Counted in whole numbers, in four tallies taken in turn: a page's paper is one value, and a
    // single tally of it would wait on its own last count at every pixel.
    std::vector<uint32_t> counts(4 * 256, 0);
    for (int y = 0; y < height; y += 2) {
        const unsigned char* row = framed + static_cast<size_t>(y + kQuietMargin) * static_cast<size_t>(stride) + kQuietMargin;
        int x = 0;
        for (; x + 6 < width; x += 8) {
            counts[row[x]]++;
            counts[256 + row[x + 2]]++;
            counts[512 + row[x + 4]]++;
            counts[768 + row[x + 6]]++;
        }
        for (; x < width; x += 2)
            counts[row[x]]++;
    }
    for (size_t value = 0; value < 256; value++)
        numaSetValue(histogram, static_cast<l_int32>(value),
                     static_cast<l_float32>(counts[value] + counts[256 + value] + counts[512 + value] + counts[768 + value]));
    l_float32 dark = 0, middle = 0;
    const bool measured = numaHistogramGetValFromRank(histogram, 0.01f, &dark) == 0 &&
                          numaHistogramGetValFromRank(histogram, 0.5f, &middle) == 0;
    numaDestroy(&histogram);
    if (!measured || middle - dark < 64)
        return -1;
    return static_cast<int>((dark + middle) / 2);
}

// Each value below the cut made black (0), each other white (255), sixteen at a time where the
// processor can.
void BlackOrWhite(unsigned char* values, size_t count, unsigned char cut)
{
    size_t i = 0;
#ifdef __SSE2__
    const __m128i cuts = _mm_set1_epi8(static_cast<char>(cut));
    for (; i + 16 <= count; i += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
        // All ones where the value is at least the cut: it is its own maximum with the cut.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(values + i),
                         _mm_cmpeq_epi8(_mm_max_epu8(sixteen, cuts), sixteen));
    }
#endif
    for (; i < count; i++)
        values[i] = values[i] < cut ? 0 : 255;
}

struct CScanner {
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_t* image = zbar_image_create();
    ~CScanner()
    {
        if (image)
            zbar_image_destroy(image);
        if (scanner)
            zbar_image_scanner_destroy(scanner);
    }
    CScanner(const CScanner&) = delete;
    CScanner& operator=(const CScanner&) = delete;
    CScanner() = default;
};

// The side of the square cells the ink is counted in, and the dark pixels a cell holds at least
// to count as ink: grain left in a photographed page's shadow (single dark pixels and clumps of a
// few) does not make the whole page ink, while every bar, module or letter fills far more of a
// cell.
constexpr int kInkCell = 32;
constexpr int kInkCellLeast = 16;

// The dark pixels (0 in a buffer of 0 and 255) of each cell of one band of rows of the buffer,
// counted from the first cell that holds a dark pixel of the row on; false when no row of the band
// holds one.
bool CountBandInk(const unsigned char* bytes, int w, int top, int bottom, std::vector<int>& counts)
{
    const int columns = static_cast<int>(counts.size());
    std::fill(counts.begin(), counts.end(), 0);
    // A full cell's count in one word per cell: a byte of ones per dark byte of the row's eight,
    // added up over the band's rows (at most 4 * 32 to a byte).
    std::vector<uint64_t> tallies(static_cast<size_t>(columns), 0);
    constexpr uint64_t ones = 0x0101010101010101ull;
    const int fullCells = w / kInkCell;
    bool any = false;
    for (int y = top; y < bottom; y++) {
        const unsigned char* row = bytes + static_cast<size_t>(y) * static_cast<size_t>(w);
        const auto* first = static_cast<const unsigned char*>(std::memchr(row, 0, static_cast<size_t>(w)));
        if (!first)
            continue;
        any = true;
        int c = static_cast<int>(first - row) / kInkCell;
        for (; c < fullCells; c++) {
            uint64_t words[kInkCell / 8];
            std::memcpy(words, row + static_cast<size_t>(c) * kInkCell, sizeof words);
            uint64_t sum = 0;
            for (uint64_t word : words)
                sum += ~word & ones;
            tallies[static_cast<size_t>(c)] += sum;
        }
        for (int x = std::max(fullCells * kInkCell, static_cast<int>(first - row)); x < w; x++)
            counts[static_cast<size_t>(columns - 1)] += row[x] == 0;
    }
    if (!any)
        return false;
    constexpr uint64_t lowBytes = 0x00FF00FF00FF00FFull;
    for (int c = 0; c < fullCells; c++) {
        const uint64_t tally = tallies[static_cast<size_t>(c)];
        const uint64_t pairs = (tally & lowBytes) + ((tally >> 8) & lowBytes);  // four sums, each 1024 at most
        counts[static_cast<size_t>(c)] += static_cast<int>((pairs * 0x0001000100010001ull) >> 48);
    }
    return true;
}

}  // namespace

// The ink's own box is sought inside the box of the cells that count as ink, one cell wider on
// each side: what a bar or a letter reaches into a cell of few dark pixels beside them stays in.
PObj::CRect InkWithMargin(const unsigned char* bytes, int w, int h)
{
    const int columns = (w + kInkCell - 1) / kInkCell;
    std::vector<int> counts(static_cast<size_t>(columns));
    int cellLeft = columns, cellRight = -1, cellTop = -1, cellBottom = -1;
    for (int band = 0; band * kInkCell < h; band++) {
        if (!CountBandInk(bytes, w, band * kInkCell, std::min(h, (band + 1) * kInkCell), counts))
            continue;
        for (int c = 0; c < columns; c++)
            if (counts[static_cast<size_t>(c)] >= kInkCellLeast) {
                cellLeft = std::min(cellLeft, c);
                cellRight = std::max(cellRight, c);
                if (cellTop < 0)
                    cellTop = band;
                cellBottom = band;
            }
    }
    if (cellRight < 0)
        return PObj::CRect();
    const int fromX = std::max(0, (cellLeft - 1) * kInkCell), toX = std::min(w, (cellRight + 2) * kInkCell);
    const int fromY = std::max(0, (cellTop - 1) * kInkCell), toY = std::min(h, (cellBottom + 2) * kInkCell);
    int left = w, top = h, right = 0, bottom = 0;
    for (int y = fromY; y < toY; y++) {
        const unsigned char* row = bytes + static_cast<size_t>(y) * static_cast<size_t>(w);
        const auto* first =
            static_cast<const unsigned char*>(std::memchr(row + fromX, 0, static_cast<size_t>(toX - fromX)));
        if (!first)
            continue;
        int last = toX - 1;
        while (row[last] != 0)
            last--;
        left = std::min(left, static_cast<int>(first - row));
        right = std::max(right, last + 1);
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (right <= left || bottom <= top)
        return PObj::CRect();
    auto span = [](int from, int to, int whole, int& start, int& end) {
        start = std::max(0, from - kQuietMargin) / 4 * 4;
        end = std::min(whole, to + kQuietMargin);
        if ((end - start) % 2 != whole % 2)
            end++;  // below the whole's end: a part that reaches it has the whole's parity
    };
    PObj::CRect part;
    span(left, right, w, part.left, part.right);
    span(top, bottom, h, part.top, part.bottom);
    return part;
}

std::vector<CFoundBarcode> DecodeBarcodes(Pix* image, const PObj::CRect* area)
{
    std::vector<CFoundBarcode> found;
    if (image == nullptr)
        return found;
    const int width = pixGetWidth(image), height = pixGetHeight(image);
    PObj::CRect clip(0, 0, width, height);
    if (area != nullptr) {
        PObj::CRect wanted(*area);
        wanted.NormalizeRect();
        clip.IntersectRect(clip, wanted);
    }
    if (clip.IsRectEmpty() || clip.Width() <= 0 || clip.Height() <= 0)
        return found;

    const CFramedGrey gray(image, clip);
    if (!gray.Valid())
        return found;
    // The area's grey framed by the white margin, in one buffer the decoder reads.
    int w = gray.Width(), h = gray.Height();
    // Only the margin is made white: the area's rows are written over whole.
    const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h);
    const std::unique_ptr<unsigned char[]> framed(new unsigned char[size]);
    unsigned char* const bytes = framed.get();
    const size_t marginRows = static_cast<size_t>(kQuietMargin) * static_cast<size_t>(w);
    std::memset(bytes, 255, marginRows);
    std::memset(bytes + size - marginRows, 255, marginRows);
    for (int y = 0; y < clip.Height(); y++) {
        unsigned char* row = bytes + static_cast<size_t>(y + kQuietMargin) * static_cast<size_t>(w);
        std::memset(row, 255, kQuietMargin);
        gray.Row(y, row + kQuietMargin);
        std::memset(row + kQuietMargin + clip.Width(), 255, kQuietMargin);
    }
    // Where the page shows ink on a ground, the decoder is given black on white: grain, a grey
    // ground and JPEG ringing make edges that cost it time and hide bars from it.
    const int cut = InkCut(bytes, w, clip.Width(), clip.Height());
    // Black on white, the decoder reads the ink with the white margin around it, no more: the rows
    // and columns of white paper beyond hold nothing to find.
    PObj::CRect scanned(0, 0, w, h);
    if (cut >= 0) {
        BlackOrWhite(bytes, size, static_cast<unsigned char>(cut));
        scanned = InkWithMargin(bytes, w, h);
        if (scanned.IsRectEmpty())
            return found;
    }

    CScanner scanner;
    if (scanner.scanner == nullptr || scanner.image == nullptr)
        return found;
    ConfigureScanner(scanner.scanner);
    zbar_image_set_format(scanner.image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(scanner.image, static_cast<unsigned>(w), static_cast<unsigned>(h));
    zbar_image_set_data(scanner.image, bytes, static_cast<unsigned long>(size), nullptr);
    zbar_image_set_crop(scanner.image, static_cast<unsigned>(scanned.left), static_cast<unsigned>(scanned.top),
                        static_cast<unsigned>(scanned.Width()), static_cast<unsigned>(scanned.Height()));
    if (zbar_scan_image(scanner.scanner, scanner.image) <= 0)
        return found;

    const int dx = clip.left - kQuietMargin, dy = clip.top - kQuietMargin;
    const int resolution = pixGetXRes(image) > 0 ? pixGetXRes(image) : 300;
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(scanner.image); symbol != nullptr;
         symbol = zbar_symbol_next(symbol)) {
        CFoundBarcode barcode;
        const char* data = zbar_symbol_get_data(symbol);
        const unsigned length = zbar_symbol_get_data_length(symbol);
        barcode.Type = kindOfSymbol(zbar_symbol_get_type(symbol));
        if (!CheckDigitsHold(barcode.Type, std::string(data, length)))
            continue;
        barcode.Text = textOfData(data, length);
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        const unsigned points = zbar_symbol_get_loc_size(symbol);
        for (unsigned i = 0; i < points; i++) {
            const int x = zbar_symbol_get_loc_x(symbol, i), y = zbar_symbol_get_loc_y(symbol, i);
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
        }
        if (points == 0)
            continue;
        PObj::CRect inFrame(left, top, right, bottom);
        if (Linear(barcode.Type) && !StandsAlone(gray, inFrame, resolution))
            continue;
        barcode.Rect = PObj::CRect(inFrame.left + dx, inFrame.top + dy, inFrame.right + dx, inFrame.bottom + dy);
        barcode.Rect.IntersectRect(barcode.Rect, clip);
        found.push_back(barcode);
    }
    std::stable_sort(found.begin(), found.end(), [](const CFoundBarcode& a, const CFoundBarcode& b) {
        return a.Rect.top != b.Rect.top ? a.Rect.top < b.Rect.top : a.Rect.left < b.Rect.left;
    });
    return found;
}

}  // namespace EngineImpl
