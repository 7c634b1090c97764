// The recognition backing: Tesseract behind a small interface of plain types. It lives in a module
// of its own (libEngineTesseract.so) that the engine loads on first use, after limiting the
// OpenMP threads of the process to one: the engine's pool gives the parallelism, and OpenMP
// threads of several readers spinning against each other make a page many times slower. The
// variable only works when it is set before the OpenMP runtime is loaded, which the module brings.
#pragma once

#include <atomic>
#include <string>
#include <vector>

struct Pix;

namespace EngineTesseract {

struct CBox {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

enum TLayoutKind { LK_Text, LK_VerticalText, LK_Table, LK_Image, LK_HorizontalLine, LK_VerticalLine, LK_Noise };


struct CSymbol {
    std::string Utf8;
    CBox Box;
    float Confidence = 0;  // 0..100
};

struct CWord {
    std::vector<CSymbol> Symbols;
    float Confidence = 0;  // 0..100, of the word as a whole
    std::string Language;  // the code of the language that read it
};

struct CLine {
    std::vector<CWord> Words;
};

enum TJustification { J_Unknown, J_Left, J_Centre, J_Right };

struct CParagraph {
    TJustification Justification = J_Unknown;
    std::vector<CLine> Lines;
};

struct CLayoutBlock {
    TLayoutKind Kind = LK_Text;
    CBox Box;
    // The block's outline as rectangles banded from top to bottom.
    std::vector<CBox> Bands;
    // How its text is turned: 0 upright, 1 to 3 quarter turns (found when orientation is sought).
    int Orientation = 0;
    // Read with the layout: whether the block was read, and its text.
    bool Read = false;
    std::vector<CParagraph> Text;
};

// How an image of its own is read: as a block of lines, one line, one word or one character.
enum TSegmentation { SG_Block, SG_Line, SG_Word, SG_Char };

struct CVariant {
    std::string Utf8;
    float Confidence = 0;
};

// A reader: one Tesseract instance, used by one thread at a time.
class IReader {
public:
    virtual ~IReader() {}
    // Loads the languages ("eng+deu", codes only); false when they cannot be loaded.
    virtual bool Init(const char* languages) = 0;
    // The blocks of the page, or of the area of it; read as well when asked (cheaper than reading
    // them one by one afterwards).
    virtual void Layout(Pix* pix, int resolution, const CBox* area, bool read, bool orientation,
                        std::vector<CLayoutBlock>& blocks) = 0;
    // The text in the box, read as one block.
    virtual void Read(Pix* pix, int resolution, const CBox& box, bool vertical, bool singleLine,
                      std::vector<CParagraph>& paragraphs) = 0;
    // The text of an image of its own (a piece cut from a page and framed in white), read as the
    // segmentation says; boxes in the image's pixels. The image Layout and Read kept is let go.
    virtual void ReadCut(Pix* pix, int resolution, TSegmentation segmentation,
                         std::vector<CParagraph>& paragraphs) = 0;
    // The image as one character: the recognised one first, then the other candidates.
    virtual void ReadChar(Pix* pix, std::vector<CVariant>& variants) = 0;
    // How far the page is turned clockwise (0, 90, 180, 270); false when it cannot tell.
    virtual bool DetectOrientation(Pix* pix, int resolution, int& degrees, float& confidence) = 0;
    // Layout and Read keep the last image they were given (the caller keeps it alive) and take
    // it up again without preparing it anew; this lets it go.
    virtual void Forget() = 0;
    // Reading stops between words once the flag (null: none) is set, so that a cancelled read ends
    // soon; what a stopped read gives is incomplete. The flag outlives the reader's use of it.
    virtual void StopWhen(const std::atomic<bool>* flag) = 0;
};

struct CBacking {
    int Version;
    const char* (*VersionText)();
    IReader* (*CreateReader)();
    // The codes of the installed languages ("eng", "osd", ...).
    void (*InstalledLanguages)(std::vector<std::string>& codes);
};

const int BackingVersion = 8;

}  // namespace EngineTesseract

extern "C" const EngineTesseract::CBacking* PelmTesseractBacking();
