// Barcode decoding with zbar over a gray copy of the page image (or of an area of it).
#include "Barcodes.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <string>

#include <leptonica/allheaders.h>
#include <zbar.h>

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

// A linear symbol as printed: bars at least a seventh of an inch high, with white space (its
// quiet zone) left and right of them over their height. The decoder places a symbol somewhere
// inside its bars; the bars reach out to where that white begins, and that is the symbol's
// extent. Digits of text that happen to decode are as high as a line of text.
bool StandsAlone(Pix* gray, PObj::CRect& bars, int resolution)
{
    if (bars.Height() < resolution / 7)
        return false;
    const int quiet = std::max(4, resolution / 30);
    const int w = pixGetWidth(gray);
    const l_uint32* data = pixGetData(gray);
    const int wpl = pixGetWpl(gray);
    auto white = [&](int x) {
        if (x < 0 || x >= w)
            return true;
        int dark = 0;
        for (int y = bars.top; y < bars.bottom; y++)
            dark += GET_DATA_BYTE(data + static_cast<ptrdiff_t>(y) * wpl, x) < 128;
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

// Halfway between the darkest hundredth of the grey image and its median, or -1 when the two lie
// too close for a cut (a blank page, a page of less ink than that).
int InkCut(Pix* gray)
{
    Numa* histogram = pixGetGrayHistogram(gray, 2);
    l_float32 dark = 0, middle = 0;
    const bool measured = histogram && numaHistogramGetValFromRank(histogram, 0.01f, &dark) == 0 &&
                          numaHistogramGetValFromRank(histogram, 0.5f, &middle) == 0;
    numaDestroy(&histogram);
    if (!measured || middle - dark < 64)
        return -1;
    return static_cast<int>((dark + middle) / 2);
}

struct CPixHolder {
    Pix* pix = nullptr;
    explicit CPixHolder(Pix* pix) : pix(pix) {}
    ~CPixHolder() { pixDestroy(&pix); }
    CPixHolder(const CPixHolder&) = delete;
    CPixHolder& operator=(const CPixHolder&) = delete;
};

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

}  // namespace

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

    // A gray copy of the area, with the white margin around it.
    CPixHolder part(nullptr);
    if (clip.Width() != width || clip.Height() != height) {
        Box* box = boxCreate(clip.left, clip.top, clip.Width(), clip.Height());
        part.pix = pixClipRectangle(image, box, nullptr);
        boxDestroy(&box);
        if (part.pix == nullptr)
            return found;
    }
    CPixHolder gray(pixConvertTo8(part.pix ? part.pix : image, 0));
    if (gray.pix == nullptr)
        return found;
    CPixHolder framed(pixAddBorder(gray.pix, kQuietMargin, 255));
    if (framed.pix == nullptr)
        return found;

    const int w = pixGetWidth(framed.pix), h = pixGetHeight(framed.pix);
    std::vector<unsigned char> bytes(static_cast<size_t>(w) * static_cast<size_t>(h));
    const l_uint32* data = pixGetData(framed.pix);
    const int wpl = pixGetWpl(framed.pix);
    // Where the page shows ink on a ground, the decoder is given black on white: grain, a grey
    // ground and JPEG ringing make edges that cost it time and hide bars from it.
    const int cut = InkCut(gray.pix);
    for (int y = 0; y < h; y++) {
        const l_uint32* line = data + static_cast<ptrdiff_t>(y) * wpl;
        unsigned char* out = bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; x++) {
            const int value = static_cast<int>(GET_DATA_BYTE(line, x));
            out[x] = static_cast<unsigned char>(cut < 0 ? value : value < cut ? 0 : 255);
        }
    }

    CScanner scanner;
    if (scanner.scanner == nullptr || scanner.image == nullptr)
        return found;
    ConfigureScanner(scanner.scanner);
    zbar_image_set_format(scanner.image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(scanner.image, static_cast<unsigned>(w), static_cast<unsigned>(h));
    zbar_image_set_data(scanner.image, bytes.data(), static_cast<unsigned long>(bytes.size()), nullptr);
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
        if (Linear(barcode.Type) && !StandsAlone(framed.pix, inFrame, resolution))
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
