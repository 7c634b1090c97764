// The reader of page images: Tesseract (through the backing module) finds the blocks and reads
// them; the layout around it is ours (ReadingLayout.cpp).
#include "ReadingTesseract.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <leptonica/allheaders.h>

#include "Barcodes.h"
#include "LanguageTable.h"
#include "PageReader.h"
#include "ReadingCells.h"
#include "ReadingLanguages.h"
#include "ReadingLayout.h"
#include "ReadingLook.h"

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

using TReaderPtr = std::unique_ptr<EngineTesseract::IReader>;

// The process's readers: the idle ones per language set, and the warm-ups loading more.
struct CReaderPool {
    std::mutex lock;
    // Told when a reader comes back, a warm-up lands one or a warm-up ends.
    std::condition_variable changed;
    std::map<std::string, std::vector<TReaderPtr>> idle;
    // Readers of each set that warm-ups are loading.
    std::map<std::string, size_t> warming;
    // Warm-ups that do not know their language set yet: a lease may wait for them.
    int resolving = 0;
    // Warm-up threads not ended, and every thread started (joined at exit).
    int running = 0;
    std::vector<std::thread> threads;
    // The process is ending: warm-ups start nothing more.
    bool exiting = false;
    // The join is registered with exit, and a warm-up has found its languages (after that, a
    // starter's steps make no new statics and register nothing more).
    bool joinRegistered = false;
    bool resolvedOnce = false;
    std::atomic<size_t> loaded{0};
};

// Never destroyed: warm-up threads and worker threads may still use it while the statics go.
CReaderPool& Pool()
{
    static auto* pool = new CReaderPool;
    return *pool;
}

}  // namespace

const EngineTesseract::CBacking* TesseractBacking(std::string* error)
{
    static std::once_flag once;
    static const EngineTesseract::CBacking* backing = nullptr;
    // Never destroyed: a warm-up may still be loading when the process exits.
    static auto* failure = new std::string;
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
            *failure = text ? text : path;
            return;
        }
        using TEntry = const EngineTesseract::CBacking* (*)();
        auto entry = reinterpret_cast<TEntry>(::dlsym(handle, "PelmTesseractBacking"));
        const EngineTesseract::CBacking* found = entry ? entry() : nullptr;
        if (!found || found->Version != EngineTesseract::BackingVersion) {
            *failure = path + ": not a recognition module of this version";
            return;
        }
        backing = found;
    });
    if (!backing && error)
        *error = *failure;
    return backing;
}

CReaderLease::CReaderLease(const std::string& languages) : languages(languages)
{
    {
        CReaderPool& pool = Pool();
        std::unique_lock<std::mutex> guard(pool.lock);
        for (;;) {
            auto& idle = pool.idle[languages];
            if (!idle.empty()) {
                reader = std::move(idle.back());
                idle.pop_back();
                return;
            }
            // A reader a warm-up is loading comes sooner than one of our own; warm-ups never load
            // orientation-only readers.
            if (languages.empty() || (pool.resolving == 0 && pool.warming[languages] == 0))
                break;
            pool.changed.wait(guard);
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
    if (!languages.empty()) {
        Pool().loaded++;
        if (!reader->Init(languages.c_str())) {
            reader.reset();
            const PObj::CUnicodeString names = Wide(languages);
            throw new CPageReadFailure(MSG_EN_READER_LANGUAGES_FAILED.Format(&names, 1));
        }
    }
}

CReaderLease::~CReaderLease()
{
    if (!reader)
        return;
    reader->Forget();
    reader->StopWhen(nullptr);  // the flag is the lease holder's
    CReaderPool& pool = Pool();
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        auto& idle = pool.idle[languages];
        if (idle.size() < IdleReadersPerSet)
            idle.push_back(std::move(reader));
    }
    pool.changed.notify_all();
}

void DropIdleReaders()
{
    CReaderPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.idle.clear();
}

size_t IdleReadersCount()
{
    CReaderPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    size_t count = 0;
    // Orientation-only readers (no languages) are no reader of a language set.
    for (const auto& [languages, readers] : pool.idle)
        if (!languages.empty())
            count += readers.size();
    return count;
}

size_t LoadedReadersCount()
{
    return Pool().loaded;
}

namespace {

// Joins every warm-up thread and lets no new one start: run by exit before the statics the
// threads use are destroyed.
void JoinWarmUpsAtExit()
{
    CReaderPool& pool = Pool();
    for (;;) {
        std::vector<std::thread> taken;
        {
            std::lock_guard<std::mutex> guard(pool.lock);
            pool.exiting = true;
            taken.swap(pool.threads);
        }
        if (taken.empty())
            return;
        for (std::thread& thread : taken)
            if (thread.get_id() != std::this_thread::get_id())
                thread.join();
            else
                thread.detach();
    }
}

// Exit runs its handlers newest first, and a static made by a step of the warm-up (the backing
// module's and Tesseract's, some made lazily by the first Init) gets its destructor registered
// with that step. Registering the join again after each step that may make some keeps it ahead of
// all of them. False when the process is already past its handlers.
bool KeepJoinAheadOfStatics()
{
    if (std::atexit(JoinWarmUpsAtExit) == 0)
        return true;
    CReaderPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.exiting = true;
    return false;
}

bool Exiting()
{
    CReaderPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.exiting;
}

// A warm-up ahead of any work gives way to what the process does meanwhile (the window's start,
// a file's import), which the user waits for: its thread runs at a lower priority.
void GoBehind()
{
    constexpr int BehindNiceness = 10;
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), BehindNiceness);
}

// Loads one reader of the set into the idle ones.
void WarmReader(const std::string& languages, bool behind)
{
    if (behind)
        GoBehind();
    CReaderPool& pool = Pool();
    TReaderPtr reader;
    const EngineTesseract::CBacking* backing = TesseractBacking(nullptr);
    try {
        if (backing && !Exiting()) {
            reader.reset(backing->CreateReader());
            pool.loaded++;
            if (!reader->Init(languages.c_str()))
                reader.reset();
            KeepJoinAheadOfStatics();
        }
    } catch (const std::exception&) {
        // Out of memory, say: the reading loads its own and reports what goes wrong.
        reader.reset();
    }
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        pool.warming[languages]--;
        auto& idle = pool.idle[languages];
        // Kept while the process ends too: it goes with the process.
        if (reader && (idle.size() < IdleReadersPerSet || pool.exiting))
            idle.push_back(std::move(reader));
        pool.running--;
    }
    pool.changed.notify_all();
    // A reader left here found its set full (leases gave theirs back meanwhile); an exit waits
    // for this thread, so it goes before the statics it uses.
}

// Finds the warm-up's language set, then starts the readers it lacks.
void WarmUpStarter(const std::vector<PObj::CUnicodeString>& names, size_t count, bool behind)
{
    if (behind)
        GoBehind();
    CReaderPool& pool = Pool();
    bool fresh = false;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        fresh = !pool.resolvedOnce;
    }
    std::string languages;
    bool go = false;
    try {
        // The first time, loading the module, then the installed languages (a first Init), make
        // statics; both are done once for the process, so later starters find them made.
        go = TesseractBacking(nullptr) && (!fresh || KeepJoinAheadOfStatics()) && !Exiting();
        if (go)
            languages = ReadingLanguageText(names);
        go = go && (!fresh || KeepJoinAheadOfStatics());
    } catch (PObj::CException* e) {
        // A language not installed: the reading reports it.
        e->Delete();
        go = false;
    } catch (const std::exception&) {
        go = false;
    }
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        pool.resolving--;
        pool.resolvedOnce = pool.resolvedOnce || go;
        if (go && !pool.exiting) {
            const size_t wanted = std::min(count, IdleReadersPerSet);
            size_t& warming = pool.warming[languages];
            for (size_t have = pool.idle[languages].size() + warming; have < wanted; have++) {
                try {
                    pool.threads.emplace_back([languages, behind] { WarmReader(languages, behind); });
                } catch (const std::system_error&) {
                    break;  // no thread to be had: the reading loads its own
                }
                warming++;
                pool.running++;
            }
        }
        pool.running--;
    }
    pool.changed.notify_all();
}

}  // namespace

void WarmUpReaders(const std::vector<PObj::CUnicodeString>& languages, int count, bool behind)
{
    if (count < 1)
        return;
    CReaderPool& pool = Pool();
    // Registered before the first thread starts: an exit from then on waits for the warm-ups,
    // even one that comes before the threads have loaded anything.
    bool registered = false;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        registered = pool.joinRegistered;
    }
    // What the warm-up's threads would otherwise make first (the backing module and its statics,
    // the installed languages, Tesseract's objects for the whole process) is made here, before
    // the exit handler that waits for those threads is first registered: an exit then waits for
    // them before it ends any of it. A thread that made such a static itself while the process
    // was exiting would find it ended under its feet.
    if (!registered)
        InstalledReadingCodes();
    if (!registered && !KeepJoinAheadOfStatics())
        return;
    std::vector<std::thread> ended;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        if (pool.exiting)
            return;
        pool.joinRegistered = true;
        // The threads of earlier warm-ups have ended: they are joined here, not kept till exit.
        if (pool.running == 0)
            ended.swap(pool.threads);
        try {
            pool.threads.emplace_back(
                [languages, count, behind] { WarmUpStarter(languages, static_cast<size_t>(count), behind); });
            pool.resolving++;
            pool.running++;
        } catch (const std::system_error&) {
            // No thread to be had: the reading loads its readers itself.
        }
    }
    for (std::thread& thread : ended)
        thread.join();
}

bool PageImageReaderInUse()
{
    PObj::CPtr<IBinaryAttributes> debug = PObj::CreateObject<IBinaryAttributes>(L"Engine.DebugEngineSupportClass");
    return !debug->HasAttribute(Engine::DEA_TestReader);
}

bool IsWarmingReaders()
{
    CReaderPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.running > 0;
}

void WaitForReaderWarmUps()
{
    CReaderPool& pool = Pool();
    std::unique_lock<std::mutex> guard(pool.lock);
    pool.changed.wait(guard, [&pool] { return pool.running == 0; });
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
    bool StopWhen(const std::atomic<bool>* flag) override
    {
        stopFlag = flag;
        return true;
    }
    void FindBlocks(const CReaderPage& page, const PObj::CRect* area, std::vector<CReaderBlock>& blocks) override
    {
        // A read told to stop finds nothing more: what it found would be dropped.
        Pix* pix = stopped() ? nullptr : pixelsOf(page);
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
        if (stopped())
            return;
        if (page.ReadingFollows)
            ReadTextInPictures(*reader, pix, page.Resolution, found);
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
        // The texts read with the layout, for the blocks found (the page's check for lost words
        // adds blocks of its own).
        readLines.clear();
        for (const EngineTesseract::CLayoutBlock& item : found)
            if (item.Read) {
                readAlong.push_back({RectOf(item.Box), item.Text});
                for (const EngineTesseract::CParagraph& paragraph : item.Text)
                    readLines.insert(readLines.end(), paragraph.Lines.begin(), paragraph.Lines.end());
            }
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
        Pix* pix = stopped() ? nullptr : pixelsOf(page);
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
            read = CellReadAlong(clip(block.Rect, pix), paragraphs) && CellReadAlongHolds(paragraphs);
        if (!read && block.Cell) {
            paragraphs.clear();
            EngineTesseract::IReader* reader = readerFor(languages, page);
            const int xHeight = pinned == page.Pixels ? XHeightOf(readLines) : 0;
            ReadCellImage(*reader, pix, page.Resolution, rect, (page.OcrAttributes & Engine::OOA_OneLineInTableCell) != 0,
                          xHeight, paragraphs, page.GreyOfColour);
            read = true;
        }
        // A text block of its own (one kept from an earlier read, or drawn by the user) takes the
        // words of the page read as its first read read it, with the reader's own layout of the
        // whole page, whose middle lies inside the block. The block read alone, as one block of
        // text, comes out worse ("I" as "|", letters of a word changed, words run together), so that
        // reading a page again would lose what its first read had right. A block without such words
        // (the reader took its ground for a picture) is read alone.
        if (!read && !block.Cell) {
            for (const EngineTesseract::CParagraph& paragraph : pageParagraphs(languages, page, pix)) {
                EngineTesseract::CParagraph inside = WordsInside(paragraph, block.Rect);
                if (!inside.Lines.empty())
                    paragraphs.push_back(std::move(inside));
            }
            read = !paragraphs.empty();
        }
        if (!read) {
            EngineTesseract::IReader* reader = readerFor(languages, page);
            reader->Read(pix, page.Resolution, BoxOf(rect), false,
                         (page.OcrAttributes & Engine::OOA_OneLineInTableCell) && block.Cell, paragraphs);
        }
        std::vector<CParagraphLook> looks;
        for (const EngineTesseract::CParagraph& paragraph : paragraphs)
            looks.push_back(LookOf(paragraph, pix, page.Resolution));
        Convert(paragraphs, looks, asked, page.Resolution, text);
    }

    PObj::CUnicodeString Name() const override
    {
        const EngineTesseract::CBacking* backing = TesseractBacking(nullptr);
        return backing ? Wide(backing->VersionText()) : PObj::CUnicodeString(L"Tesseract");
    }

private:
    // The usual distance between the tops of a paragraph's lines, and the usual height of a line
    // (medians, in pixels); 0 when no paragraph has two lines.
    struct CLinePitch {
        int Pitch = 0, Height = 0;
    };
    static bool LineBand(const EngineTesseract::CLine& line, int* top, int* bottom)
    {
        bool any = false;
        for (const EngineTesseract::CWord& word : line.Words)
            for (const EngineTesseract::CSymbol& symbol : word.Symbols) {
                *top = any ? std::min(*top, symbol.Box.Top) : symbol.Box.Top;
                *bottom = any ? std::max(*bottom, symbol.Box.Bottom) : symbol.Box.Bottom;
                any = true;
            }
        return any;
    }
    static bool LineTops(const EngineTesseract::CParagraph& paragraph, int* first, int* last)
    {
        bool any = false;
        for (const EngineTesseract::CLine& line : paragraph.Lines) {
            int top = 0, bottom = 0;
            if (!LineBand(line, &top, &bottom))
                continue;
            if (!any)
                *first = top;
            *last = top;
            any = true;
        }
        return any;
    }
    static CLinePitch LinePitchOf(const std::vector<EngineTesseract::CParagraph>& paragraphs)
    {
        std::vector<int> pitches, heights;
        for (const EngineTesseract::CParagraph& paragraph : paragraphs) {
            bool havePrevious = false;
            int previous = 0;
            for (const EngineTesseract::CLine& line : paragraph.Lines) {
                int top = 0, bottom = 0;
                if (!LineBand(line, &top, &bottom))
                    continue;
                heights.push_back(bottom - top);
                if (havePrevious && top > previous)
                    pitches.push_back(top - previous);
                havePrevious = true;
                previous = top;
            }
        }
        CLinePitch pitch;
        if (pitches.empty() || heights.empty())
            return pitch;
        std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
        std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
        pitch.Pitch = pitches[pitches.size() / 2];
        pitch.Height = heights[heights.size() / 2];
        return pitch;
    }

    // The paragraph's words whose middle lies inside the rectangle; lines left without a word go.
    static EngineTesseract::CParagraph WordsInside(const EngineTesseract::CParagraph& paragraph, const PObj::CRect& rect)
    {
        EngineTesseract::CParagraph inside = paragraph;
        inside.Lines.clear();
        for (const EngineTesseract::CLine& line : paragraph.Lines) {
            EngineTesseract::CLine kept = line;
            kept.Words.clear();
            for (const EngineTesseract::CWord& word : line.Words) {
                if (word.Symbols.empty())
                    continue;
                int left = word.Symbols.front().Box.Left, top = word.Symbols.front().Box.Top;
                int right = word.Symbols.front().Box.Right, bottom = word.Symbols.front().Box.Bottom;
                for (const EngineTesseract::CSymbol& symbol : word.Symbols) {
                    left = std::min(left, symbol.Box.Left);
                    top = std::min(top, symbol.Box.Top);
                    right = std::max(right, symbol.Box.Right);
                    bottom = std::max(bottom, symbol.Box.Bottom);
                }
                const int x = (left + right) / 2, y = (top + bottom) / 2;
                if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom)
                    kept.Words.push_back(word);
            }
            if (!kept.Words.empty())
                inside.Lines.push_back(std::move(kept));
        }
        return inside;
    }

    // A block Tesseract takes for a picture or noise in which it still reads lines of sure words
    // is text: it becomes a text block, read. Text on a shaded or halftone ground is what such
    // blocks mostly hold: the block is read from its own black and white copy, cut halfway
    // between its darkest ink and its usual ground.
    static void ReadTextInPictures(EngineTesseract::IReader& reader, Pix* pix, int resolution,
                                   std::vector<EngineTesseract::CLayoutBlock>& found)
    {
        const int smallest = std::max(8, (resolution > 0 ? resolution : 300) / 12);
        bool used = false;
        for (EngineTesseract::CLayoutBlock& item : found) {
            if (item.Kind != EngineTesseract::LK_Image && item.Kind != EngineTesseract::LK_Noise)
                continue;
            const int width = item.Box.Right - item.Box.Left, height = item.Box.Bottom - item.Box.Top;
            if (width < 2 * smallest || height < smallest / 2)
                continue;
            Pix* binary = InkOf(pix, item.Box);
            if (!binary)
                continue;
            used = true;
            std::vector<EngineTesseract::CParagraph> paragraphs;
            reader.Read(binary, resolution, EngineTesseract::CBox{0, 0, width, height}, false, false, paragraphs);
            // The reader lets the copy go before it goes.
            reader.Forget();
            pixDestroy(&binary);
            int words = 0, sure = 0;
            for (EngineTesseract::CParagraph& paragraph : paragraphs)
                for (EngineTesseract::CLine& line : paragraph.Lines)
                    for (EngineTesseract::CWord& word : line.Words) {
                        if (word.Symbols.empty())
                            continue;
                        words++;
                        int letters = 0;
                        for (EngineTesseract::CSymbol& symbol : word.Symbols) {
                            for (unsigned char c : symbol.Utf8)
                                letters += std::isalnum(c) || c >= 0x80;
                            symbol.Box = EngineTesseract::CBox{symbol.Box.Left + item.Box.Left, symbol.Box.Top + item.Box.Top,
                                                               symbol.Box.Right + item.Box.Left,
                                                               symbol.Box.Bottom + item.Box.Top};
                        }
                        sure += word.Confidence >= 75 && letters >= 2;
                    }
            // Mostly sure words, and more than a stray one or two.
            if (sure >= 3 && sure * 3 >= words * 2) {
                item.Kind = EngineTesseract::LK_Text;
                item.Read = true;
                item.Text = paragraphs;
                item.Bands.clear();
            }
        }
        if (used)
            reader.Forget();
    }

    // The box of the image in black and white, cut halfway between the darkest twentieth of its
    // pixels and their median; null when the box holds no contrast to speak of.
    static Pix* InkOf(Pix* pix, const EngineTesseract::CBox& box)
    {
        Box* where = boxCreate(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top);
        Pix* part = pixClipRectangle(pix, where, nullptr);
        boxDestroy(&where);
        Pix* gray = part ? pixConvertTo8(part, 0) : nullptr;
        pixDestroy(&part);
        if (!gray)
            return nullptr;
        Numa* histogram = pixGetGrayHistogram(gray, 1);
        l_float32 dark = 0, middle = 0;
        const bool measured = histogram && numaHistogramGetValFromRank(histogram, 0.05f, &dark) == 0 &&
                              numaHistogramGetValFromRank(histogram, 0.5f, &middle) == 0;
        numaDestroy(&histogram);
        Pix* binary = nullptr;
        if (measured && middle - dark >= 48)
            binary = pixThresholdToBinary(gray, static_cast<l_int32>((dark + middle) / 2));
        pixDestroy(&gray);
        if (binary)
            pixCopyResolution(binary, pix);
        return binary;
    }

    // The reader's paragraphs as the text of a block: words parted by blanks, lines by a blank
    // counted with the line before it; uncertain characters marked.
    static void Convert(const std::vector<EngineTesseract::CParagraph>& paragraphs,
                        const std::vector<CParagraphLook>& looks, const std::vector<PObj::CUnicodeString>& asked,
                        int resolution, CReaderText& text)
    {
        const CLinePitch pitch = LinePitchOf(paragraphs);
        bool havePrevious = false;
        int previousTop = 0;  // the top of the last line of the paragraph before
        std::string firstLanguage;
        for (size_t at = 0; at < paragraphs.size(); at++) {
            const EngineTesseract::CParagraph& paragraph = paragraphs[at];
            const CParagraphLook look = at < looks.size() ? looks[at] : CParagraphLook();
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
            // The lines' edges tell the alignment better than the reader's guess, where they tell it.
            text.Alignments.push_back(look.Alignment >= 0                                   ? look.Alignment
                                      : paragraph.Justification == EngineTesseract::J_Centre ? 1
                                      : paragraph.Justification == EngineTesseract::J_Right  ? 2
                                      : paragraph.Justification == EngineTesseract::J_Left   ? 0
                                                                                            : -1);
            text.Sizes.push_back(look.SizeTwips);
            text.Bold.push_back(look.Bold);
            text.Families.push_back(look.Family);
            // The space above the paragraph beyond one line's pitch: the blank the page leaves.
            int firstTop = 0, lastTop = 0;
            const bool banded = LineTops(paragraph, &firstTop, &lastTop);
            int space = 0;
            if (banded && havePrevious && pitch.Pitch > 0) {
                const int extra = firstTop - previousTop - pitch.Pitch;
                if (extra > pitch.Height / 4)
                    space = static_cast<int>(std::lround(extra * 1440.0 / (resolution > 0 ? resolution : 300)));
            }
            text.SpacesBefore.push_back(space);
            if (banded) {
                havePrevious = true;
                previousTop = lastTop;
            }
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
        (*lease)->StopWhen(stopFlag);
        return lease->operator->();
    }
    const std::atomic<bool>* stopFlag = nullptr;
    bool stopped() const { return stopFlag && stopFlag->load(); }

    // The paragraphs of the whole page read with the reader's layout, once per page image and
    // language set.
    const std::vector<EngineTesseract::CParagraph>& pageParagraphs(const std::string& languages, const CReaderPage& page,
                                                                   Pix* pix)
    {
        if (wholePageRead && wholePagePixels == page.Pixels && wholePageLanguages == languages)
            return wholePage;
        EngineTesseract::IReader* reader = readerFor(languages, page);
        std::vector<EngineTesseract::CLayoutBlock> found;
        reader->Layout(pix, page.Resolution, nullptr, true, false, found);
        AlignLoneLines(found);
        wholePage.clear();
        for (const EngineTesseract::CLayoutBlock& item : found)
            if (item.Read)
                wholePage.insert(wholePage.end(), item.Text.begin(), item.Text.end());
        wholePagePixels = page.Pixels;
        wholePageLanguages = languages;
        wholePageRead = true;
        return wholePage;
    }
    std::vector<EngineTesseract::CParagraph> wholePage;
    CPixelsPtr wholePagePixels;
    std::string wholePageLanguages;
    bool wholePageRead = false;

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
