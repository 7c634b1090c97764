// Page images made for the reading tests and benchmarks: text in DejaVu fonts, ruled tables,
// pictures and barcodes, drawn at 300 dpi on white (cairo and pango; zint for the barcodes).
#pragma once

#include <string>
#include <vector>

struct Pix;

namespace PageGenerator {

const int Dpi = 300;

enum TTextAlignment { TA_Left, TA_Centre, TA_Justified, TA_Right };

// Text set in a box: wrapped to its width, flush left unless aligned otherwise.
struct CText {
    int Left = 0, Top = 0, Width = 0;
    std::string Text;
    std::string Font = "DejaVu Serif";
    double Points = 12;
    double Gray = 0;  // the ink: 0 black to 1 white
    TTextAlignment Alignment = TA_Left;  // centred, justified and right-aligned text needs a width
    // Set after drawing: the bottom of the text.
    int Bottom = 0;
};

// A table with a rule around every cell (or rules between rows only).
struct CTable {
    int Left = 0, Top = 0;
    std::vector<int> ColumnWidths;
    int RowHeight = 90;
    std::vector<std::vector<std::string>> Cells;  // row by row
    std::string Font = "DejaVu Sans";
    double Points = 11;
    int RuleWidth = 3;
    bool VerticalRules = true;
};

// A picture: shaded shapes with no text.
struct CPicture {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

enum TBarcodeKind { BK_Ean13, BK_QrCode };

struct CBarcode {
    TBarcodeKind Kind = BK_Ean13;
    std::string Data;  // EAN-13: twelve digits (the check digit is added)
    int Left = 0, Top = 0;
    int Scale = 4;  // pixels a module
};

struct CPage {
    int Width = 1240, Height = 1754;
    std::vector<CText> Texts;
    std::vector<CTable> Tables;
    std::vector<CPicture> Pictures;
    std::vector<CBarcode> Barcodes;
};

// The height in pixels of the text set as the item sets it (wrapped to its width when it has one).
int HeightOf(const CText& text);

// The page as a 32-bit Leptonica image at 300 dpi (the caller destroys it); null when a barcode
// cannot be made. Texts get their Bottom.
Pix* Render(CPage& page);
// Writes the page as a PNG file; false on failure.
bool WritePng(CPage& page, const std::string& path);
bool WritePng(Pix* pix, const std::string& path);
// Page images (PNG files) in a PDF file, one image a page filling a letter page, as a scanner's
// PDF holds them.
bool WriteImagePdf(const std::string& pdf, const std::vector<std::string>& images);

// The image blurred over a square of the radius (pixels), a new image.
Pix* Blurred(Pix* pix, int radius);

// An A4 page at 300 dpi with two columns of ordinary English words (SampleWords of seed * 2 and
// seed * 2 + 1), and, when asked, a small ruled table and a picture below them: the project's
// sample page.
CPage TwoColumnPage(unsigned seed, int wordsPerColumn, bool tableAndPicture);

// Ordinary English words, deterministic for the seed.
std::string SampleWords(unsigned seed, int count);
// The words of a text (split at blanks and line ends).
std::vector<std::string> WordsOf(const std::string& text);
// The words of every text of the page, text by text.
std::vector<std::string> WordsOfPage(const CPage& page);
// The share (0..1) of the expected words found, in order, among the read ones.
double WordAccuracy(const std::vector<std::string>& expected, const std::vector<std::string>& read);

// The check digit of twelve EAN-13 digits.
char Ean13CheckDigit(const std::string& twelveDigits);

}  // namespace PageGenerator
