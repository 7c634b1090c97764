// The test reader: a deterministic reader for tests and benchmarks. It reads what a page holds
// from a text file beside the page's source image, "<image>.txt", or "<file>.<n>.txt" for page n
// (from 1) of a multi-page file. Without such a file the page is blank. The file, UTF-8, one item
// a line; blank lines and lines starting with "#" are skipped:
//
//   text <left> <top> <right> <bottom> [<language>]   a text block (image pixels)
//   > <paragraph>                                      its paragraphs, one a line
//   table <left> <top> <right> <bottom> <columns> <rows>
//   > <cell>                                           its cells' texts, row by row
//   picture <left> <top> <right> <bottom>
//   fail <text>                                        the page cannot be read: the text says why
//   sleep <milliseconds>                               reading the page takes that long
//
// In a paragraph "~" makes the next character uncertain ("~~" is a "~"). Characters get boxes
// that share the block evenly: one line a paragraph, equal widths.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "LanguageTable.h"
#include "PageReader.h"

namespace EngineImpl {

namespace {

// Read limit of 1 MiB. read() gives up as soon as it has gathered more than this, while a file of
// exactly this size is still parsed.
const long MaxSidecarBytes = 1024 * 1024;

// One text, table or picture line with the ">" lines that follow it. Language stays empty unless a
// text line names one, and ReadBlock then falls back to the page's first language.
struct CArea {
    Engine::TBlockType Type = Engine::BT_Text;
    PObj::CRect Rect;
    int Columns = 1, Rows = 1;
    PObj::CUnicodeString Language;
    std::vector<std::string> Lines;  // paragraphs, or cells row by row
};

// What Parse makes of a file. A default one stands for a blank page: no areas, no failure, no
// delay. When Failed is set, Areas may still hold the items above the bad line, but load() throws
// before they are used.
struct CSidecar {
    int SleepMilliseconds = 0;
    bool Failed = false;
    PObj::CUnicodeString Failure;
    std::vector<CArea> Areas;
};

bool FileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The numbered name wins over the plain one, and only the first page may use the plain one.
// IndexInFile counts from 0: for "a.tif", index 0 tries "a.tif.1.txt" and then "a.tif.txt", while
// index 1 tries "a.tif.2.txt" alone. An empty result means a blank page.
std::string SidecarPath(const CBatchPageImageSource& source)
{
    if (source.Kind != 1 || source.Path.IsEmpty())
        return std::string();
    const std::string image = Utf8(source.Path);
    const std::string numbered = image + "." + std::to_string(source.IndexInFile + 1) + ".txt";
    if (FileExists(numbered))
        return numbered;
    if (source.IndexInFile == 0 && FileExists(image + ".txt"))
        return image + ".txt";
    return std::string();
}

// Cuts a rectangle to the page. On a page of 100 by 50, (80, 40, 120, 60) becomes (80, 40, 100,
// 50). One that lies outside would come out with its edges crossed, so it is turned into the zero
// rectangle, which callers can test as empty.
PObj::CRect ClipToPage(const PObj::CRect& rect, const CReaderPage& page)
{
    PObj::CRect clipped(std::max(0, rect.left), std::max(0, rect.top), std::min(page.Width, rect.right),
                        std::min(page.Height, rect.bottom));
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom)
        return PObj::CRect(0, 0, 0, 0);
    return clipped;
}

// Builds a message such as "a.png.txt:3: bad sleep"; the line number counts from 1 and includes
// skipped lines.
PObj::CUnicodeString Failure(const std::string& path, int line, const char* what)
{
    return Wide(path + ":" + std::to_string(line) + ": " + what);
}

// Goes through the file once and stops at the first line it can't accept, returning a failed
// sidecar that names the line. A "fail" line ends it the same way, so whatever stands below one is
// not looked at.
CSidecar Parse(const std::string& path, const std::string& content)
{
    CSidecar sidecar;
    std::istringstream input(content);
    std::string line;
    int number = 0;
    CArea* current = nullptr;
    while (std::getline(input, line)) {
        number++;
        // getline leaves the carriage return of a CRLF file on the line; it would otherwise end up
        // in paragraph texts.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '>') {
            if (!current) {
                sidecar.Failed = true;
                sidecar.Failure = Failure(path, number, "text outside a block");
                return sidecar;
            }
            // Takes off the ">" and at most one space, so further spaces belong to the text: ">
            // a" gives " a". A lone ">" adds an empty paragraph, which still takes its share of
            // the block's height.
            current->Lines.push_back(line.size() > 1 && line[1] == ' ' ? line.substr(2) : line.substr(1));
            continue;
        }
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "fail") {
            std::string rest;
            std::getline(words, rest);
            // The rest still begins with the space after the keyword. If nothing but spaces
            // follows, the search answers npos, the whole string is erased and the default message
            // is used.
            rest.erase(0, rest.find_first_not_of(' '));
            sidecar.Failed = true;
            sidecar.Failure = Wide(rest.empty() ? std::string("The page cannot be read.") : rest);
            return sidecar;
        }
        if (keyword == "sleep") {
            // A later sleep line replaces an earlier one, the times are not added. The current
            // block stays as it is, so ">" lines after a sleep still go to the block above it.
            if (!(words >> sidecar.SleepMilliseconds) || sidecar.SleepMilliseconds < 0 || sidecar.SleepMilliseconds > 60000) {
                sidecar.Failed = true;
                sidecar.Failure = Failure(path, number, "bad sleep");
                return sidecar;
            }
            continue;
        }
        CArea area;
        if (keyword == "text")
            area.Type = Engine::BT_Text;
        else if (keyword == "table")
            area.Type = Engine::BT_Table;
        else if (keyword == "picture")
            area.Type = Engine::BT_Picture;
        else {
            sidecar.Failed = true;
            sidecar.Failure = Failure(path, number, "unknown item");
            return sidecar;
        }
        // Coordinates may be negative or beyond the page, since ClipToPage cuts them later; only a
        // rectangle without width or height is refused here.
        if (!(words >> area.Rect.left >> area.Rect.top >> area.Rect.right >> area.Rect.bottom) ||
            area.Rect.left >= area.Rect.right || area.Rect.top >= area.Rect.bottom) {
            sidecar.Failed = true;
            sidecar.Failure = Failure(path, number, "bad rectangle");
            return sidecar;
        }
        // The two counts are read only for a table; other items keep 1 by 1. The limits hold a
        // table to 1,000,000 cells, so the cell index that ReadBlock computes fits an int.
        if (area.Type == Engine::BT_Table &&
            (!(words >> area.Columns >> area.Rows) || area.Columns < 1 || area.Rows < 1 || area.Columns > 1000 ||
             area.Rows > 1000)) {
            sidecar.Failed = true;
            sidecar.Failure = Failure(path, number, "bad table grid");
            return sidecar;
        }
        std::string language;
        if (area.Type == Engine::BT_Text && (words >> language))
            area.Language = Wide(language);
        sidecar.Areas.push_back(area);
        // Taken anew after each push_back, because a growing vector moves its elements and the
        // former pointer would dangle.
        current = &sidecar.Areas.back();
    }
    return sidecar;
}

// The inner grid lines of a table area, evenly spaced.
void GridOf(const CArea& area, const PObj::CRect& rect, std::vector<int>& columns, std::vector<int>& rows)
{
    // Each line is computed from the rectangle's edge, multiplying before dividing, so rounding
    // does not add up: left 10, width 100 and 3 columns give 43 and 76. The outer edges are left
    // out, and ReadBlock puts them back for itself.
    for (int c = 1; c < area.Columns; c++)
        columns.push_back(rect.left + rect.Width() * c / area.Columns);
    for (int r = 1; r < area.Rows; r++)
        rows.push_back(rect.top + rect.Height() * r / area.Rows);
}

// Common area of two rectangles, 0 if they only touch: (0, 0, 10, 10) and (5, 5, 20, 20) share 25.
// Both extents are tested because two negative ones would multiply to a positive area. The product
// is taken in 64 bits so that large sides don't overflow it.
int64_t Overlap(const PObj::CRect& a, const PObj::CRect& b)
{
    const int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// Matches the internal name exactly; a name that is not in the table gives 255.
uint16_t LanguageIdOf(const PObj::CUnicodeString& name)
{
    for (int i = 0; i < BuiltInLanguagesCount; i++)
        if (name == PObj::CUnicodeString(BuiltInLanguages[i].InternalName))
            return BuiltInLanguages[i].LanguageId;
    return 255;
}

// Serves the blocks and texts of a page from its sidecar, which load() keeps until a page with
// another path is asked for. That cache is changed without a lock, so one reader must not be used
// by two threads at once.
class CTestPageReader : public IPageReader {
public:
    // Appends the page's items in file order and leaves what the caller already has in the list.
    void FindBlocks(const CReaderPage& page, const PObj::CRect* area, std::vector<CReaderBlock>& blocks) override
    {
        const CSidecar& sidecar = load(page);
        for (const CArea& item : sidecar.Areas) {
            CReaderBlock block;
            block.Type = item.Type;
            block.Rect = ClipToPage(item.Rect, page);
            if (block.Rect.IsRectEmpty())
                continue;
            // An item belongs to the area that holds its centre, left and top edges included,
            // right and bottom excluded. Of two areas that meet, just one gets it: a block from 0
            // to 100 has its centre at 50 and goes to the area starting at 50, not to the one
            // ending there.
            if (area) {
                const PObj::CPoint centre((block.Rect.left + block.Rect.right) / 2, (block.Rect.top + block.Rect.bottom) / 2);
                if (centre.x < area->left || centre.x >= area->right || centre.y < area->top || centre.y >= area->bottom)
                    continue;
            }
            // The grid divides the clipped rectangle. ReadBlock clips before dividing too, and the
            // two must agree or the cells would not line up with their texts.
            if (item.Type == Engine::BT_Table)
                GridOf(item, block.Rect, block.Columns, block.Rows);
            blocks.push_back(block);
        }
    }

    void ReadBlock(const CReaderPage& page, const CReaderBlock& block, CReaderText& text) override
    {
        const CSidecar& sidecar = load(page);
        // The text area or table cell that covers most of the block.
        const std::vector<std::string>* lines = nullptr;
        std::vector<std::string> cell;
        PObj::CUnicodeString language;
        // Starting at 0 with strict comparisons means that an item without overlap is never chosen
        // and that the earlier one in the file wins a tie.
        int64_t best = 0;
        for (const CArea& item : sidecar.Areas) {
            const PObj::CRect rect = ClipToPage(item.Rect, page);
            if (item.Type == Engine::BT_Text) {
                const int64_t overlap = Overlap(rect, block.Rect);
                if (overlap > best) {
                    best = overlap;
                    lines = &item.Lines;
                    language = item.Language;
                }
            } else if (item.Type == Engine::BT_Table) {
                std::vector<int> columns, rows;
                GridOf(item, rect, columns, rows);
                // Adds the outer edges, so that n columns have n + 1 lines and cell c lies between
                // lines c and c + 1.
                columns.insert(columns.begin(), rect.left);
                columns.push_back(rect.right);
                rows.insert(rows.begin(), rect.top);
                rows.push_back(rect.bottom);
                for (int r = 0; r + 1 < static_cast<int>(rows.size()); r++)
                    for (int c = 0; c + 1 < static_cast<int>(columns.size()); c++) {
                        const PObj::CRect cellRect(columns[c], rows[r], columns[c + 1], rows[r + 1]);
                        const int64_t overlap = Overlap(cellRect, block.Rect);
                        if (overlap <= best)
                            continue;
                        best = overlap;
                        const size_t index = static_cast<size_t>(r * item.Columns + c);
                        cell.assign(1, index < item.Lines.size() ? item.Lines[index] : std::string());
                        lines = &cell;
                        // Drops the language of a text area that was ahead until now, so the cell
                        // gets the page's language.
                        language = PObj::CUnicodeString();
                    }
            }
        }
        if (language.IsEmpty())
            language = page.Languages.empty() ? PObj::CUnicodeString(L"English") : page.Languages[0];
        text.Language = language;
        text.LanguageId = LanguageIdOf(language);
        // The language is set even if nothing covers the block; the result then has no paragraphs.
        text.Paragraphs.clear();
        if (!lines)
            return;
        const int count = static_cast<int>(lines->size());
        for (int p = 0; p < count; p++) {
            const PObj::CUnicodeString content = Wide((*lines)[static_cast<size_t>(p)]);
            std::vector<CReaderChar> chars;
            bool uncertain = false;
            for (int i = 0; i < content.Length(); i++) {
                const wchar_t c = content[i];
                // A first "~" is only remembered, and a second one right after it is stored as a
                // certain "~". So "a~bc" gives a, an uncertain b, and c. A "~" at the end of a
                // paragraph disappears.
                if (c == L'~' && !uncertain) {
                    uncertain = true;
                    continue;
                }
                CReaderChar read;
                read.Char = c;
                read.Uncertain = uncertain && c != L'~';
                uncertain = false;
                chars.push_back(read);
            }
            const PObj::CRect& box = block.Rect;
            const int n = std::max(1, static_cast<int>(chars.size()));
            // Neighbours share an edge and the last box reaches the block's right side: three
            // characters over a width of 100 take 0 to 33, 33 to 66 and 66 to 100. Lines divide
            // the height in the same way.
            for (int i = 0; i < static_cast<int>(chars.size()); i++)
                chars[static_cast<size_t>(i)].Box =
                    PObj::CRect(box.left + box.Width() * i / n, box.top + box.Height() * p / count,
                                box.left + box.Width() * (i + 1) / n, box.top + box.Height() * (p + 1) / count);
            text.Paragraphs.push_back(chars);
        }
    }

    PObj::CUnicodeString Name() const override { return L"Pelmark test reader"; }

private:
    const CSidecar& load(const CReaderPage& page)
    {
        const std::string path = SidecarPath(page.Source);
        // The flag tells "nothing loaded yet" from a page without a sidecar, whose path is empty
        // as well. The delay is served on loading only, so the later calls for the same page do
        // not wait again, and edits of the file go unnoticed until another path has been loaded.
        if (!loaded || path != loadedPath) {
            sidecar = read(path);
            loadedPath = path;
            loaded = true;
            if (sidecar.SleepMilliseconds > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(sidecar.SleepMilliseconds));
        }
        // The failure stays cached, so each call for this page throws again. It is thrown as a
        // pointer, and a handler has to catch it as one.
        if (sidecar.Failed)
            throw new CPageReadFailure(sidecar.Failure);
        return sidecar;
    }

    // Only the file beside the image is read, and only up to the size limit.
    static CSidecar read(const std::string& path)
    {
        // A missing file, or one that can't be opened, is no failure: the page is blank.
        CSidecar none;
        if (path.empty())
            return none;
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return none;
        std::string content;
        char buffer[65536];
        size_t got = 0;
        bool tooLarge = false;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            content.append(buffer, got);
            // Checked after each chunk, so at most one buffer beyond the limit is ever held.
            if (static_cast<long>(content.size()) > MaxSidecarBytes) {
                tooLarge = true;
                break;
            }
        }
        std::fclose(file);
        if (tooLarge) {
            none.Failed = true;
            none.Failure = Wide(path + ": the page's text file is too large");
            return none;
        }
        return Parse(path, content);
    }

    bool loaded = false;
    std::string loadedPath;
    CSidecar sidecar;
};

}  // namespace

std::unique_ptr<IPageReader> CreateTestPageReader()
{
    return std::make_unique<CTestPageReader>();
}

std::unique_ptr<IPageReader> CreatePageReader()
{
    // Asked each time a reader is made, so changing the attribute affects later readers only. If
    // the support object is missing or has no attributes, the cast gives null and Tesseract is
    // used.
    PObj::CPtr<IDebugEngineSupport> debug = PObj::CreateObject<IDebugEngineSupport>(L"Engine.DebugEngineSupportClass");
    const auto* bits = dynamic_cast<const IBinaryAttributes*>(debug.Ptr());
    if (bits && bits->HasAttribute(Engine::DEA_TestReader))
        return CreateTestPageReader();
    return CreateTesseractPageReader();
}

}  // namespace EngineImpl
