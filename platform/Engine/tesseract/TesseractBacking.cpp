// Tesseract behind the backing interface.
#include "TesseractBacking.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

// Process-wide objects of Tesseract, made on first use; their headers are not installed.
void* TesseractGlobalParameters() __asm__("_ZN9tesseract12GlobalParamsEv");
void* TesseractDictionaryCache() __asm__("_ZN9tesseract4Dict15GlobalDawgCacheEv");

namespace EngineTesseract {

namespace {

std::string TakeText(char* text)
{
    std::string result = text ? text : "";
    delete[] text;
    return result;
}

TLayoutKind KindOf(tesseract::PolyBlockType type)
{
    switch (type) {
    case tesseract::PT_VERTICAL_TEXT:
        return LK_VerticalText;
    case tesseract::PT_TABLE:
        return LK_Table;
    case tesseract::PT_FLOWING_IMAGE:
    case tesseract::PT_HEADING_IMAGE:
    case tesseract::PT_PULLOUT_IMAGE:
        return LK_Image;
    case tesseract::PT_HORZ_LINE:
        return LK_HorizontalLine;
    case tesseract::PT_VERT_LINE:
        return LK_VerticalLine;
    case tesseract::PT_NOISE:
    case tesseract::PT_UNKNOWN:
        return LK_Noise;
    default:
        return LK_Text;
    }
}

// The polygon's rows of pixels inside it, merged into bands of equal extent.
void BandsOf(Pta* polygon, const CBox& box, std::vector<CBox>& bands)
{
    bands.clear();
    const int count = polygon ? ptaGetCount(polygon) : 0;
    if (count < 3) {
        bands.push_back(box);
        return;
    }
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < count; i++) {
        l_float32 x = 0, y = 0;
        ptaGetPt(polygon, i, &x, &y);
        points.push_back({x, y});
    }
    const int step = 4;
    for (int y = box.Top; y < box.Bottom; y += step) {
        const double middle = y + step / 2.0;
        double left = 1e9, right = -1e9;
        for (int i = 0; i < count; i++) {
            const auto& a = points[static_cast<size_t>(i)];
            const auto& b = points[static_cast<size_t>((i + 1) % count)];
            if ((a.second <= middle && b.second > middle) || (b.second <= middle && a.second > middle)) {
                const double x = a.first + (middle - a.second) * (b.first - a.first) / (b.second - a.second);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (left > right) {
            left = box.Left;
            right = box.Right;
        }
        CBox band{std::max(box.Left, static_cast<int>(left)), y, std::min(box.Right, static_cast<int>(right + 0.5)),
                  std::min(box.Bottom, y + step)};
        if (!bands.empty() && bands.back().Left == band.Left && bands.back().Right == band.Right)
            bands.back().Bottom = band.Bottom;
        else
            bands.push_back(band);
    }
    if (bands.empty())
        bands.push_back(box);
}

// What the symbol the iterator stands on begins. Tesseract has a symbol begin a line only where it
// begins a word, and a paragraph or block only where it begins a line; asking it about a line,
// paragraph or block costs it a walk over the symbol's line, so that is asked only there.
struct CStarts {
    bool Word = false, Line = false, Paragraph = false, Block = false;
};

CStarts StartsAt(const tesseract::ResultIterator& it)
{
    CStarts starts;
    starts.Word = it.IsAtBeginningOf(tesseract::RIL_WORD);
    starts.Line = starts.Word && it.IsAtBeginningOf(tesseract::RIL_TEXTLINE);
    starts.Paragraph = starts.Line && it.IsAtBeginningOf(tesseract::RIL_PARA);
    starts.Block = starts.Line && it.IsAtBeginningOf(tesseract::RIL_BLOCK);
    return starts;
}

// The symbol the iterator stands on, with the paragraph, line and word it begins.
void AddSymbol(tesseract::ResultIterator& it, const CStarts& starts, std::vector<CParagraph>& paragraphs)
{
    if (paragraphs.empty() || starts.Paragraph) {
        paragraphs.emplace_back();
        tesseract::ParagraphJustification justification = tesseract::JUSTIFICATION_UNKNOWN;
        bool list = false, crown = false;
        int indent = 0;
        it.ParagraphInfo(&justification, &list, &crown, &indent);
        paragraphs.back().Justification = justification == tesseract::JUSTIFICATION_LEFT     ? J_Left
                                          : justification == tesseract::JUSTIFICATION_CENTER ? J_Centre
                                          : justification == tesseract::JUSTIFICATION_RIGHT  ? J_Right
                                                                                             : J_Unknown;
    }
    CParagraph& paragraph = paragraphs.back();
    if (paragraph.Lines.empty() || starts.Line)
        paragraph.Lines.emplace_back();
    CLine& line = paragraph.Lines.back();
    if (line.Words.empty() || starts.Word) {
        line.Words.emplace_back();
        const char* language = it.WordRecognitionLanguage();
        line.Words.back().Language = language ? language : "";
        line.Words.back().Confidence = it.Confidence(tesseract::RIL_WORD);
    }
    CSymbol symbol;
    symbol.Utf8 = TakeText(it.GetUTF8Text(tesseract::RIL_SYMBOL));
    symbol.Confidence = it.Confidence(tesseract::RIL_SYMBOL);
    it.BoundingBox(tesseract::RIL_SYMBOL, &symbol.Box.Left, &symbol.Box.Top, &symbol.Box.Right, &symbol.Box.Bottom);
    if (!symbol.Utf8.empty())
        line.Words.back().Symbols.push_back(symbol);
}

class CReader : public IReader {
public:
    ~CReader() override
    {
        api.End();
        if (osd)
            osd->End();
    }

    bool Init(const char* languages) override
    {
        if (api.Init(nullptr, languages, tesseract::OEM_LSTM_ONLY) != 0)
            return false;
        quiet(api);
        return true;
    }

    void Layout(Pix* pix, int resolution, const CBox* area, bool read, bool orientation,
                std::vector<CLayoutBlock>& blocks) override
    {
        api.SetPageSegMode(orientation ? tesseract::PSM_AUTO_OSD : tesseract::PSM_AUTO);
        setImage(pix, resolution);
        // A rectangle also clears what the last call found.
        if (area)
            api.SetRectangle(area->Left, area->Top, area->Right - area->Left, area->Bottom - area->Top);
        else
            api.SetRectangle(0, 0, pixGetWidth(pix), pixGetHeight(pix));
        std::unique_ptr<tesseract::PageIterator> it;
        std::unique_ptr<tesseract::ResultIterator> result;
        if (read) {
            if (recognizeUnlessStopped() != 0)
                return;
            result.reset(api.GetIterator());
            if (!result)
                return;
        } else {
            it.reset(api.AnalyseLayout());
            if (!it)
                return;
        }
        tesseract::PageIterator* at = read ? result.get() : it.get();
        do {
            CLayoutBlock block;
            block.Kind = KindOf(at->BlockType());
            if (!at->BoundingBox(tesseract::RIL_BLOCK, &block.Box.Left, &block.Box.Top, &block.Box.Right,
                                 &block.Box.Bottom))
                continue;
            tesseract::Orientation turn = tesseract::ORIENTATION_PAGE_UP;
            tesseract::WritingDirection direction = tesseract::WRITING_DIRECTION_LEFT_TO_RIGHT;
            tesseract::TextlineOrder order = tesseract::TEXTLINE_ORDER_TOP_TO_BOTTOM;
            float deskew = 0;
            at->Orientation(&turn, &direction, &order, &deskew);
            block.Orientation = static_cast<int>(turn) & 3;
            Pta* polygon = at->BlockPolygon();
            BandsOf(polygon, block.Box, block.Bands);
            if (polygon)
                ptaDestroy(&polygon);
            blocks.push_back(block);
        } while (at->Next(tesseract::RIL_BLOCK));
        if (!read)
            return;
        // The text of each block, read with the page.
        result->Begin();
        CLayoutBlock* owner = nullptr;
        bool first = true;
        do {
            if (result->Empty(tesseract::RIL_SYMBOL))
                continue;
            const CStarts starts = StartsAt(*result);
            if (first || starts.Block) {
                first = false;
                CBox box;
                result->BoundingBox(tesseract::RIL_BLOCK, &box.Left, &box.Top, &box.Right, &box.Bottom);
                owner = nullptr;
                for (CLayoutBlock& block : blocks)
                    if (block.Box.Left == box.Left && block.Box.Top == box.Top && block.Box.Right == box.Right &&
                        block.Box.Bottom == box.Bottom)
                        owner = &block;
                if (owner)
                    owner->Read = true;
            }
            if (owner)
                AddSymbol(*result, starts, owner->Text);
        } while (result->Next(tesseract::RIL_SYMBOL));
    }

    void Read(Pix* pix, int resolution, const CBox& box, bool vertical, bool singleLine,
              std::vector<CParagraph>& paragraphs) override
    {
        api.SetPageSegMode(vertical     ? tesseract::PSM_SINGLE_BLOCK_VERT_TEXT
                           : singleLine ? tesseract::PSM_SINGLE_LINE
                                        : tesseract::PSM_SINGLE_BLOCK);
        setImage(pix, resolution);
        api.SetRectangle(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top);
        recognize(paragraphs);
    }

    void ReadCut(Pix* pix, int resolution, TSegmentation segmentation, std::vector<CParagraph>& paragraphs) override
    {
        api.SetPageSegMode(segmentation == SG_Char   ? tesseract::PSM_SINGLE_CHAR
                           : segmentation == SG_Word ? tesseract::PSM_SINGLE_WORD
                           : segmentation == SG_Line ? tesseract::PSM_SINGLE_LINE
                                                     : tesseract::PSM_SINGLE_BLOCK);
        Forget();
        setImage(pix, resolution);
        recognize(paragraphs);
        // The cut goes with the caller: nothing may take it for the page's image later.
        Forget();
    }

    void ReadChar(Pix* pix, std::vector<CVariant>& variants) override
    {
        api.SetPageSegMode(tesseract::PSM_SINGLE_CHAR);
        api.SetVariable("lstm_choice_mode", "2");
        Forget();
        setImage(pix, 0);
        if (recognizeUnlessStopped() == 0) {
            std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
            if (it && !it->Empty(tesseract::RIL_SYMBOL)) {
                CVariant first;
                first.Utf8 = TakeText(it->GetUTF8Text(tesseract::RIL_SYMBOL));
                first.Confidence = it->Confidence(tesseract::RIL_SYMBOL);
                if (!first.Utf8.empty())
                    variants.push_back(first);
                tesseract::ChoiceIterator choices(*it);
                do {
                    const char* text = choices.GetUTF8Text();
                    if (!text || !*text)
                        continue;
                    bool known = false;
                    for (const CVariant& variant : variants)
                        known = known || variant.Utf8 == text;
                    if (!known)
                        variants.push_back({text, choices.Confidence()});
                } while (choices.Next());
            }
        }
        api.SetVariable("lstm_choice_mode", "0");
        Forget();
    }

    bool DetectOrientation(Pix* pix, int resolution, int& degrees, float& confidence) override
    {
        if (!osd) {
            osd = std::make_unique<tesseract::TessBaseAPI>();
            if (osd->Init(nullptr, "osd", tesseract::OEM_TESSERACT_ONLY) != 0) {
                osd.reset();
                return false;
            }
            quiet(*osd);
        }
        osd->SetPageSegMode(tesseract::PSM_OSD_ONLY);
        osd->SetImage(pix);
        if (resolution > 0)
            osd->SetSourceResolution(resolution);
        const char* script = nullptr;
        float scriptConfidence = 0;
        const bool found = osd->DetectOrientationScript(&degrees, &confidence, &script, &scriptConfidence);
        osd->Clear();
        return found;
    }

    void Forget() override
    {
        api.Clear();
        current = nullptr;
    }

    void StopWhen(const std::atomic<bool>* flag) override { stopFlag = flag; }

private:
    // Tesseract's Recognize, asked between words whether to stop; non-zero when it failed or stopped.
    int recognizeUnlessStopped()
    {
        if (!stopFlag)
            return api.Recognize(nullptr);
        if (stopFlag->load())
            return -1;
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = [](void* flag, int) { return static_cast<const std::atomic<bool>*>(flag)->load(); };
        monitor.cancel_this = const_cast<std::atomic<bool>*>(stopFlag);
        return api.Recognize(&monitor);
    }

    // Reads the image set (within its rectangle) and adds what was read.
    void recognize(std::vector<CParagraph>& paragraphs)
    {
        if (recognizeUnlessStopped() != 0)
            return;
        std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        if (it && !it->Empty(tesseract::RIL_SYMBOL)) {
            do {
                if (!it->Empty(tesseract::RIL_SYMBOL))
                    AddSymbol(*it, StartsAt(*it), paragraphs);
            } while (it->Next(tesseract::RIL_SYMBOL));
        }
    }

    static void quiet(tesseract::TessBaseAPI& which) { which.SetVariable("debug_file", "/dev/null"); }

    // Preparing an image (thresholding the whole page) takes long: the same image is prepared once.
    void setImage(Pix* pix, int resolution)
    {
        if (pix == current && resolution == currentResolution)
            return;
        api.SetImage(pix);
        api.SetSourceResolution(resolution >= 70 && resolution <= 2400 ? resolution : 300);
        current = pix;
        currentResolution = resolution;
    }

    tesseract::TessBaseAPI api;
    Pix* current = nullptr;
    int currentResolution = 0;
    std::unique_ptr<tesseract::TessBaseAPI> osd;
    const std::atomic<bool>* stopFlag = nullptr;
};

const char* VersionText()
{
    static const std::string text = std::string("Tesseract ") + tesseract::TessBaseAPI::Version();
    return text.c_str();
}

IReader* CreateReader()
{
    return new CReader;
}

// The language codes of the data files in a folder and its subfolders ("eng", "script/Latin"),
// sorted, as Tesseract lists them.
void AddLanguagesOf(const std::filesystem::path& folder, const std::string& base, std::vector<std::string>& codes)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder / base, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (it->is_directory(error))
            AddLanguagesOf(folder, base + name + "/", codes);
        else if (name.size() > 12 && name.compare(name.size() - 12, 12, ".traineddata") == 0)
            codes.push_back(base + name.substr(0, name.size() - 12));
    }
}

// The folder Tesseract takes its language data from when it is given none: the one that
// TESSDATA_PREFIX names when it exists, else the folder of the installed build. Empty when no
// known folder holds language data.
std::filesystem::path DefaultDataFolder()
{
    std::vector<std::filesystem::path> candidates;
    if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix && *prefix)
        candidates.emplace_back(prefix);
    for (const char* folder : {"/usr/share/tesseract-ocr/5/tessdata", "/usr/local/share/tessdata", "/usr/share/tessdata"})
        candidates.emplace_back(folder);
    for (const std::filesystem::path& folder : candidates) {
        std::error_code error;
        if (!std::filesystem::exists(folder, error))
            continue;
        // Tesseract takes the first existing one and looks no further.
        return folder;
    }
    return std::filesystem::path();
}

void InstalledLanguages(std::vector<std::string>& codes)
{
    static std::once_flag once;
    static std::vector<std::string> installed;
    std::call_once(once, [] {
        // Tesseract makes two objects for the whole process when they are first used: its
        // parameters and its dictionary cache. Made here, by the first caller (the thread that
        // starts a warm-up, before its threads), they end after those threads at an exit, which
        // waits for them: statics end in the reverse order of their making.
        TesseractGlobalParameters();
        TesseractDictionaryCache();
        // Listing the data folder costs nothing; loading a language to have Tesseract name its
        // folder costs a noticeable part of every start.
        if (const std::filesystem::path folder = DefaultDataFolder(); !folder.empty())
            AddLanguagesOf(folder, std::string(), installed);
        if (installed.empty()) {
            tesseract::TessBaseAPI api;
            // Any installed language gives the data folder; orientation data comes with every install.
            if (api.Init(nullptr, "osd", tesseract::OEM_TESSERACT_ONLY) == 0 ||
                api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0)
                api.GetAvailableLanguagesAsVector(&installed);
            api.End();
        }
        std::sort(installed.begin(), installed.end());
    });
    codes = installed;
}

const CBacking Backing = {BackingVersion, VersionText, CreateReader, InstalledLanguages};

}  // namespace

}  // namespace EngineTesseract

extern "C" __attribute__((visibility("default"))) const EngineTesseract::CBacking* PelmTesseractBacking()
{
    return &EngineTesseract::Backing;
}
