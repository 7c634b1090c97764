// Barcode decoding with zbar over a gray copy of the page image (or of an area of it).
#include "Barcodes.h"

#include <algorithm>
#include <climits>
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
    for (int y = 0; y < h; y++) {
        const l_uint32* line = data + static_cast<ptrdiff_t>(y) * wpl;
        unsigned char* out = bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; x++)
            out[x] = static_cast<unsigned char>(GET_DATA_BYTE(line, x));
    }

    CScanner scanner;
    if (scanner.scanner == nullptr || scanner.image == nullptr)
        return found;
    zbar_image_scanner_set_config(scanner.scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    // UPC-A and ISBN symbols are EAN-13 symbols: they are reported as such, with all 13 digits.
    for (zbar_symbol_type_t narrower : {ZBAR_UPCA, ZBAR_ISBN10, ZBAR_ISBN13})
        zbar_image_scanner_set_config(scanner.scanner, narrower, ZBAR_CFG_ENABLE, 0);
    zbar_image_set_format(scanner.image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(scanner.image, static_cast<unsigned>(w), static_cast<unsigned>(h));
    zbar_image_set_data(scanner.image, bytes.data(), static_cast<unsigned long>(bytes.size()), nullptr);
    if (zbar_scan_image(scanner.scanner, scanner.image) <= 0)
        return found;

    const int dx = clip.left - kQuietMargin, dy = clip.top - kQuietMargin;
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(scanner.image); symbol != nullptr;
         symbol = zbar_symbol_next(symbol)) {
        CFoundBarcode barcode;
        barcode.Text = textOfData(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
        barcode.Type = kindOfSymbol(zbar_symbol_get_type(symbol));
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        const unsigned points = zbar_symbol_get_loc_size(symbol);
        for (unsigned i = 0; i < points; i++) {
            const int x = zbar_symbol_get_loc_x(symbol, i), y = zbar_symbol_get_loc_y(symbol, i);
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
        }
        if (points > 0) {
            barcode.Rect = PObj::CRect(left + dx, top + dy, right + dx, bottom + dy);
            barcode.Rect.IntersectRect(barcode.Rect, clip);
        }
        found.push_back(barcode);
    }
    std::stable_sort(found.begin(), found.end(), [](const CFoundBarcode& a, const CFoundBarcode& b) {
        return a.Rect.top != b.Rect.top ? a.Rect.top < b.Rect.top : a.Rect.left < b.Rect.left;
    });
    return found;
}

}  // namespace EngineImpl
