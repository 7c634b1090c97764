// The reader of page images: Tesseract (through the backing module) finds the blocks and reads
// them; the layout around it is ours (ReadingLayout.cpp).
#include "ReadingTesseract.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include <dlfcn.h>
#include <leptonica/allheaders.h>

#include "Barcodes.h"
#include "LanguageTable.h"
#include "PageReader.h"
#include "ReadingLanguages.h"
#include "ReadingLayout.h"

namespace EngineImpl {

namespace {

PObj::CMessage Registered(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

const PObj::CMessage MSG_EN_READER_NOT_LOADED =
    Registered(L"MSG_EN_READER_NOT_LOADED", L"The recognition module cannot be loaded: %0");
const PObj::CMessage MSG_EN_READER_LANGUAGES_FAILED =
    Registered(L"MSG_EN_READER_LANGUAGES_FAILED", L"The recognition languages %0 cannot be loaded.");

const char BackingModuleName[] = "libEngineTesseract.so";
// Idle readers kept per language set.
const size_t IdleReadersPerSet = 8;

std::mutex idleLock;
std::map<std::string, std::vector<std::unique_ptr<EngineTesseract::IReader>>>& IdleReaders()
{
    static auto* idle = new std::map<std::string, std::vector<std::unique_ptr<EngineTesseract::IReader>>>;
    return *idle;
}

}  // namespace

const EngineTesseract::CBacking* TesseractBacking(std::string* error)
{
    static std::once_flag once;
    static const EngineTesseract::CBacking* backing = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        // Before the OpenMP runtime comes in with the module: set later, it is not read.
        ::setenv("OMP_THREAD_LIMIT", "1", 1);
        Dl_info info;
        std::string folder;
        if (::dladdr(reinterpret_cast<void*>(&TesseractBacking), &info) && info.dli_fname) {
            folder = info.dli_fname;
            const size_t slash = folder.rfind('/');
            folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
        }
        const std::string path = folder + "/" + BackingModuleName;
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* text = ::dlerror();
            failure = text ? text : path;
            return;
        }
        using TEntry = const EngineTesseract::CBacking* (*)();
        auto entry = reinterpret_cast<TEntry>(::dlsym(handle, "PelmTesseractBacking"));
        const EngineTesseract::CBacking* found = entry ? entry() : nullptr;
        if (!found || found->Version != EngineTesseract::BackingVersion) {
            failure = path + ": not a recognition module of this version";
            return;
        }
        backing = found;
    });
    if (!backing && error)
        *error = failure;
    return backing;
}

CReaderLease::CReaderLease(const std::string& languages) : languages(languages)
{
    {
        std::lock_guard<std::mutex> guard(idleLock);
        auto& idle = IdleReaders()[languages];
        if (!idle.empty()) {
            reader = std::move(idle.back());
            idle.pop_back();
            return;
        }
    }
    std::string error;
    const EngineTesseract::CBacking* backing = TesseractBacking(&error);
    if (!backing) {
        const PObj::CUnicodeString reason = Wide(error);
        throw new CPageReadFailure(MSG_EN_READER_NOT_LOADED.Format(&reason, 1));
    }
    reader.reset(backing->CreateReader());
    // Without languages the reader only tells orientation.
    if (!languages.empty() && !reader->Init(languages.c_str())) {
        reader.reset();
        const PObj::CUnicodeString names = Wide(languages);
        throw new CPageReadFailure(MSG_EN_READER_LANGUAGES_FAILED.Format(&names, 1));
    }
}

CReaderLease::~CReaderLease()
{
    if (!reader)
        return;
    reader->Forget();
    std::lock_guard<std::mutex> guard(idleLock);
    auto& idle = IdleReaders()[languages];
    if (idle.size() < IdleReadersPerSet)
        idle.push_back(std::move(reader));
}

void DropIdleReaders()
{
    std::lock_guard<std::mutex> guard(idleLock);
    IdleReaders().clear();
}

size_t IdleReadersCount()
{
    std::lock_guard<std::mutex> guard(idleLock);
    size_t count = 0;
    for (const auto& [languages, readers] : IdleReaders())
        count += readers.size();
    return count;
}

namespace {

uint16_t LanguageIdOf(const PObj::CUnicodeString& name)
{
    for (int i = 0; i < BuiltInLanguagesCount; i++)
        if (name == PObj::CUnicodeString(BuiltInLanguages[i].InternalName))
            return BuiltInLanguages[i].LanguageId;
    return 255;
}

// A character below this confidence is uncertain.
const float CertainConfidence = 60.0f;

EngineTesseract::CBox BoxOf(const PObj::CRect& rect)
{
    return EngineTesseract::CBox{rect.left, rect.top, rect.right, rect.bottom};
}

PObj::CRect RectOf(const EngineTesseract::CBox& box)
{
    return PObj::CRect(box.Left, box.Top, box.Right, box.Bottom);
}

class CTesseractPageReader : public IPageReader {
public:
    void FindBlocks(const CReaderPage& page, const PObj::CRect* area, std::vector<CReaderBlock>& blocks) override
    {
        Pix* pix = pixelsOf(page);
        if (!pix)
            return;
        EngineTesseract::IReader* reader = readerFor(ReadingLanguageText(page.Languages), page);
        std::vector<EngineTesseract::CLayoutBlock> found;
        EngineTesseract::CBox box;
        if (area) {
            const PObj::CRect clipped = clip(*area, pix);
            if (clipped.IsRectEmpty())
                return;
            box = BoxOf(clipped);
        }
        readAlong.clear();
        readLanguages = ReadingLanguageText(page.Languages);
        reader->Layout(pix, page.Resolution, area ? &box : nullptr, page.ReadingFollows,
                       (page.PreprocessAttributes & Engine::IPA_DetectOrientation) != 0, found);
        readLines.clear();
        for (const EngineTesseract::CLayoutBlock& item : found)
            if (item.Read) {
                readAlong.push_back({RectOf(item.Box), item.Text});
                for (const EngineTesseract::CParagraph& paragraph : item.Text)
                    readLines.insert(readLines.end(), paragraph.Lines.begin(), paragraph.Lines.end());
            }
        // Barcodes are sought when the options ask for them.
        std::vector<CReaderBlock> barcodes;
        if (page.OcrAttributes & Engine::OOA_SeekBarcodes) {
            PObj::CRect within = area ? clip(*area, pix) : PObj::CRect();
            for (const CFoundBarcode& symbol : DecodeBarcodes(pix, area ? &within : nullptr)) {
                CReaderBlock barcode;
                barcode.Type = Engine::BT_Barcode;
                barcode.Rect = symbol.Rect;
                barcode.BarcodeText = symbol.Text;
                barcode.BarcodeKind = symbol.Type;
                barcodes.push_back(barcode);
            }
        }
        ArrangeLayout(pix, found, page.OcrAttributes, barcodes, blocks);
    }

    bool FindTable(const CReaderPage& page, const PObj::CRect& area, CReaderBlock& table) override
    {
        Pix* pix = pixelsOf(page);
        if (!pix)
            return false;
        table = CReaderBlock();
        table.Type = Engine::BT_Table;
        table.Rect = clip(area, pix);
        if (table.Rect.IsRectEmpty())
            return false;
        // The table snaps to the rules around it.
        FindTableGrid(pix, page.OcrAttributes, table, false);
        return true;
    }

    void ReadBlock(const CReaderPage& page, const CReaderBlock& block, CReaderText& text) override
    {
        text = CReaderText();
        const std::vector<PObj::CUnicodeString>& asked = block.Languages.empty() ? page.Languages : block.Languages;
        const std::string languages = ReadingLanguageText(asked);
        text.Language = asked.empty() ? PObj::CUnicodeString(L"English") : asked[0];
        text.LanguageId = LanguageIdOf(text.Language);
        Pix* pix = pixelsOf(page);
        if (!pix)
            return;
        // Inside the block, off its frame: a cell's rules are no text.
        PObj::CRect rect = clip(block.Rect, pix);
        const int inset = block.Cell ? std::max(2, page.Resolution / 75) : 0;
        if (rect.Width() > 4 * inset && rect.Height() > 4 * inset)
            rect = PObj::CRect(rect.left + inset, rect.top + inset, rect.right - inset, rect.bottom - inset);
        if (rect.Width() < 3 || rect.Height() < 3)
            return;
        std::vector<EngineTesseract::CParagraph> paragraphs;
        // A block found with the page was read with it.
        bool read = false;
        if (!block.Cell && block.Id.IsEmpty() && languages == readLanguages && pinned == page.Pixels)
            for (const auto& [where, kept] : readAlong)
                if (!read && where == block.Rect) {
                    paragraphs = kept;
                    read = true;
                }
        if (!read && block.Cell && languages == readLanguages && pinned == page.Pixels)
            read = CellReadAlong(clip(block.Rect, pix), paragraphs);
        if (!read) {
            EngineTesseract::IReader* reader = readerFor(languages, page);
            reader->Read(pix, page.Resolution, BoxOf(rect), false,
                         (page.OcrAttributes & Engine::OOA_OneLineInTableCell) && block.Cell, paragraphs);
        }
        Convert(paragraphs, asked, text);
    }

    PObj::CUnicodeString Name() const override
    {
        const EngineTesseract::CBacking* backing = TesseractBacking(nullptr);
        return backing ? Wide(backing->VersionText()) : PObj::CUnicodeString(L"Tesseract");
    }

private:
    // The reader's paragraphs as the text of a block: words parted by blanks, lines by a blank
    // counted with the line before it; uncertain characters marked.
    static void Convert(const std::vector<EngineTesseract::CParagraph>& paragraphs,
                        const std::vector<PObj::CUnicodeString>& asked, CReaderText& text)
    {
        std::string firstLanguage;
        for (const EngineTesseract::CParagraph& paragraph : paragraphs) {
            std::vector<CReaderChar> chars;
            std::vector<int> lines;
            for (size_t l = 0; l < paragraph.Lines.size(); l++) {
                const EngineTesseract::CLine& line = paragraph.Lines[l];
                const size_t lineStart = chars.size();
                for (size_t w = 0; w < line.Words.size(); w++) {
                    const EngineTesseract::CWord& word = line.Words[w];
                    if (word.Symbols.empty())
                        continue;
                    if (firstLanguage.empty())
                        firstLanguage = word.Language;
                    if (chars.size() > lineStart)
                        addBlank(chars, RectOf(word.Symbols.front().Box));
                    for (const EngineTesseract::CSymbol& symbol : word.Symbols) {
                        const PObj::CUnicodeString units = Wide(symbol.Utf8);
                        for (int u = 0; u < units.Length(); u++) {
                            CReaderChar read;
                            read.Char = units[u];
                            read.Box = RectOf(symbol.Box);
                            // The reader is sure of single characters of words it doubts: the
                            // word's confidence counts too.
                            read.Uncertain = std::min(symbol.Confidence, word.Confidence) < CertainConfidence;
                            chars.push_back(read);
                        }
                    }
                }
                if (chars.size() == lineStart)
                    continue;
                // Lines of a paragraph are parted by a blank, counted with the line before it.
                if (l + 1 < paragraph.Lines.size())
                    addBlank(chars, PObj::CRect(chars.back().Box.right, chars.back().Box.top, chars.back().Box.right,
                                                chars.back().Box.bottom));
                lines.push_back(static_cast<int>(chars.size() - lineStart));
            }
            while (!chars.empty() && chars.back().Char == L' ') {
                chars.pop_back();
                if (!lines.empty())
                    lines.back()--;
            }
            if (chars.empty())
                continue;
            text.Paragraphs.push_back(chars);
            text.LineLengths.push_back(lines);
            text.Alignments.push_back(paragraph.Justification == EngineTesseract::J_Centre  ? 1
                                      : paragraph.Justification == EngineTesseract::J_Right ? 2
                                      : paragraph.Justification == EngineTesseract::J_Left  ? 0
                                                                                           : -1);
        }
        // The language that read it, when the page reads with several.
        if (!firstLanguage.empty() && asked.size() > 1) {
            const PObj::CUnicodeString name = LanguageOfReadingCode(firstLanguage);
            for (const PObj::CUnicodeString& one : asked)
                if (!name.IsEmpty() && one == name) {
                    text.Language = name;
                    text.LanguageId = LanguageIdOf(name);
                }
        }
    }

    // The reader of the languages, kept while they stay the same; it keeps the page's prepared
    // image between the calls for one page, so the page's pixels are held as long.
    EngineTesseract::IReader* readerFor(const std::string& languages, const CReaderPage& page)
    {
        if (!lease || leaseLanguages != languages) {
            lease.reset();
            lease = std::make_unique<CReaderLease>(languages);
            leaseLanguages = languages;
        }
        if (pinned != page.Pixels) {
            (*lease)->Forget();
            pinned = page.Pixels;
        }
        return lease->operator->();
    }

    CPixelsPtr pinned;  // outlives the lease, which lets the image go first
    // Text blocks read with the layout of the pinned page, in the languages of the text.
    std::vector<std::pair<PObj::CRect, std::vector<EngineTesseract::CParagraph>>> readAlong;
    std::vector<EngineTesseract::CLine> readLines;  // every line read along, for table cells
    std::string readLanguages;

    // The words read along inside a cell, as one paragraph; false when a word crosses the cell's
    // edge (read across a rule) or none lies in it: the cell is read on its own then.
    bool CellReadAlong(const PObj::CRect& cell, std::vector<EngineTesseract::CParagraph>& paragraphs) const
    {
        EngineTesseract::CParagraph paragraph;
        const int slack = 2;
        for (const EngineTesseract::CLine& line : readLines) {
            EngineTesseract::CLine inside;
            for (const EngineTesseract::CWord& word : line.Words) {
                if (word.Symbols.empty())
                    continue;
                PObj::CRect box = RectOf(word.Symbols.front().Box);
                for (const EngineTesseract::CSymbol& symbol : word.Symbols)
                    box = PObj::CRect(std::min(box.left, symbol.Box.Left), std::min(box.top, symbol.Box.Top),
                                      std::max(box.right, symbol.Box.Right), std::max(box.bottom, symbol.Box.Bottom));
                const bool meets = box.left < cell.right && cell.left < box.right && box.top < cell.bottom &&
                                   cell.top < box.bottom;
                if (!meets)
                    continue;
                if (box.left < cell.left - slack || box.right > cell.right + slack || box.top < cell.top - slack ||
                    box.bottom > cell.bottom + slack)
                    return false;
                inside.Words.push_back(word);
            }
            if (!inside.Words.empty())
                paragraph.Lines.push_back(inside);
        }
        if (paragraph.Lines.empty())
            return false;
        paragraphs.assign(1, paragraph);
        return true;
    }
    std::unique_ptr<CReaderLease> lease;
    std::string leaseLanguages;

    static Pix* pixelsOf(const CReaderPage& page)
    {
        Pix* pix = page.Pixels ? page.Pixels->Get() : nullptr;
        if (!pix || pixGetWidth(pix) < 2 || pixGetHeight(pix) < 2)
            return nullptr;  // nothing to read on it
        return pix;
    }

    static PObj::CRect clip(const PObj::CRect& rect, Pix* pix)
    {
        PObj::CRect clipped(std::max(0, rect.left), std::max(0, rect.top), std::min(pixGetWidth(pix), rect.right),
                            std::min(pixGetHeight(pix), rect.bottom));
        if (clipped.left >= clipped.right || clipped.top >= clipped.bottom)
            return PObj::CRect(0, 0, 0, 0);
        return clipped;
    }

    static void addBlank(std::vector<CReaderChar>& chars, const PObj::CRect& next)
    {
        CReaderChar blank;
        blank.Char = L' ';
        const PObj::CRect& before = chars.back().Box;
        blank.Box = PObj::CRect(before.right, std::min(before.top, next.top), std::max(before.right, next.left),
                                std::max(before.bottom, next.bottom));
        chars.push_back(blank);
    }
};

}  // namespace

std::unique_ptr<IPageReader> CreateTesseractPageReader()
{
    return std::make_unique<CTesseractPageReader>();
}

}  // namespace EngineImpl
