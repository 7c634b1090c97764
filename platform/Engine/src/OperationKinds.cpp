// The processor's operations: recognition, layout analysis, analysis of one block or table,
// recognition of some blocks, and image operations.
#include <algorithm>

#include <leptonica/allheaders.h>

#include "Operation.h"
#include "ImageOperations.h"
#include "OperationModel.h"
#include "PngDecode.h"
#include "ProcessorModel.h"
#include "TableModel.h"
#include "TextModel.h"
#include "ReadingPaper.h"
#include "ReadingTesseract.h"

namespace EngineImpl {

namespace {

PObj::CMessage Registered(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

// Below this many characters read with certainty, a doubtful read of a prepared page is checked
// against a whole read of the page as it came, without a band to tell by first.
const size_t MinCertainForBand = 20;

const PObj::CMessage MSG_EN_IMAGE_RECT_OUTSIDE =
    Registered(L"MSG_EN_IMAGE_RECT_OUTSIDE", L"A rectangle given for page %0 lies outside its image: the page was left as it was.");

}  // namespace

CReadScore ScoreOf(const std::vector<CReaderText>& texts, const PObj::CRect* band)
{
    CReadScore score;
    for (const CReaderText& text : texts)
        for (const std::vector<CReaderChar>& paragraph : text.Paragraphs)
            for (const CReaderChar& read : paragraph) {
                if (read.Char == L' ' || read.Char == L'\n')
                    continue;
                const int middle = (read.Box.top + read.Box.bottom) / 2;
                if (band && (middle < band->top || middle >= band->bottom))
                    continue;
                score.Total++;
                score.Certain += !read.Uncertain;
            }
    return score;
}

PObj::CRect DoubtfulBand(const std::vector<CReaderText>& texts, int width, int height)
{
    const int bandHeight = std::max(1, height / 4), step = std::max(1, height / 8);
    PObj::CRect best(0, (height - bandHeight) / 2, width, (height - bandHeight) / 2 + bandHeight);
    size_t most = 0;
    for (int top = 0; top + bandHeight <= height; top += step) {
        const PObj::CRect band(0, top, width, top + bandHeight);
        const CReadScore score = ScoreOf(texts, &band);
        if (score.Total - score.Certain > most) {
            most = score.Total - score.Certain;
            best = band;
        }
    }
    return best;
}

bool IsDoubtfulRead(const CReadScore& score)
{
    return score.Certain < 20 || (score.Total - score.Certain) * 10 >= score.Total;
}

bool ReadsBetter(const CReadScore& other, const CReadScore& one)
{
    return other.Certain > one.Certain;
}

namespace {

// Reads the text blocks and table cells among the blocks, in order (pictures have no text).
void ReadBlocks(CPageJob& job, IPageReader& reader, const std::vector<CReaderBlock>& blocks)
{
    for (const CReaderBlock& block : blocks) {
        if (block.Type == Engine::BT_Text) {
            job.Texts.emplace_back();
            reader.ReadBlock(job.Snapshot, block, job.Texts.back());
        } else if (block.Type == Engine::BT_Table) {
            for (const PObj::CRect& rect : CellRects(block)) {
                CReaderBlock cell;
                cell.Rect = rect;
                cell.Cell = true;
                job.Texts.emplace_back();
                reader.ReadBlock(job.Snapshot, cell, job.Texts.back());
            }
        } else if (block.Type == Engine::BT_Container) {
            ReadBlocks(job, reader, block.Children);
        }
    }
}

// A paragraph whose letters do not tell its face (a heading, a label of a word or two, a table's
// cell) takes the kind most of the page's letters are in, sans where none tells: left untold it
// would show in the editor's default font, a monospaced one, on a page that has none.
void TellUntoldFaces(std::vector<CReaderText>& texts)
{
    size_t letters[4] = {0, 0, 0, 0};  // by IFontFormatting::TFamily
    for (const CReaderText& text : texts)
        for (size_t p = 0; p < text.Families.size() && p < text.Paragraphs.size(); p++)
            if (text.Families[p] > IFontFormatting::FamilyNotTold && text.Families[p] <= IFontFormatting::FamilySans)
                letters[text.Families[p]] += text.Paragraphs[p].size();
    int kind = IFontFormatting::FamilySans;
    for (int family : {IFontFormatting::FamilySerif, IFontFormatting::FamilyMonospace})
        if (letters[family] > letters[kind])
            kind = family;
    for (CReaderText& text : texts)
        for (int& family : text.Families)
            if (family == IFontFormatting::FamilyNotTold)
                family = kind;
}

// Finds the blocks of the page, or of each of its analysis areas in turn.
void FindInAreas(CPageJob& job, IPageReader& reader)
{
    if (job.AnalysisAreas.empty()) {
        reader.FindBlocks(job.Snapshot, nullptr, job.Found);
        return;
    }
    for (const PObj::CRect& area : job.AnalysisAreas) {
        std::vector<CReaderBlock> found;
        reader.FindBlocks(job.Snapshot, &area, found);
        job.Found.insert(job.Found.end(), found.begin(), found.end());
    }
}

// Puts found blocks at the index of the container, with the texts read for them.
void InsertFound(IBatchPage* page, IBlocks* container, int index, const std::vector<CReaderBlock>& found,
                 const std::vector<CReaderText>* texts, size_t& next);

void InsertFound(IBatchPage* page, IBlocks* container, int index, const std::vector<CReaderBlock>& found,
                 const std::vector<CReaderText>* texts)
{
    size_t next = 0;
    InsertFound(page, container, index, found, texts, next);
}

void InsertFound(IBatchPage* page, IBlocks* container, int index, const std::vector<CReaderBlock>& found,
                 const std::vector<CReaderText>* texts, size_t& next)
{
    for (const CReaderBlock& read : found) {
        IBlock* block = InsertBlock(container, index++, read);
        if (read.Type == Engine::BT_Barcode && !read.BarcodeText.IsEmpty())
            SetBarcodeText(page, block, read);
        if (read.Type == Engine::BT_Container) {
            // A container is inserted empty, then its blocks.
            InsertFound(page, PObj::CheckCast<IContainerBlock>(block)->GetBlocks(), 0, read.Children, texts, next);
            continue;
        }
        if (!texts)
            continue;
        if (read.Type == Engine::BT_Text && next < texts->size()) {
            SetBlockText(page, block, (*texts)[next++]);
        } else if (read.Type == Engine::BT_Table) {
            const size_t cells = CellRects(read).size();
            const int columns = static_cast<int>(read.Columns.size()) + 1;
            ITableCells* tableCells = PObj::CheckCast<ITableBlock>(block)->Cells();
            for (int i = 0; i < tableCells->Count(); i++) {
                const PObj::CRect grid = tableCells->Item(i)->GetGridRect();
                const size_t at = next + static_cast<size_t>(grid.top * columns + grid.left);
                if (at < next + cells && at < texts->size())
                    SetBlockText(page, tableCells->Item(i)->GetBlock(), (*texts)[at]);
            }
            // The table was read with its cells: the editor shows and edits them.
            if (cells > 0)
                MarkRecognized(block);
            next += cells;
        }
    }
}

void SetRecognised(IBatchPage* page, const PObj::CUnicodeString& readerName)
{
    int total = 0, uncertain = 0;
    CountSymbols(page, total, uncertain);
    auto* editor = PObj::CheckCast<IBatchPageEditor>(page);
    editor->SetSymbolCounts(total, uncertain);
    editor->SetErrorText(PObj::CUnicodeString());
    SetPageEvent(page, IBatchPageEditor::E_Recognized, readerName);
    // The document structure is to be built again from the new text.
    ClearPageEvent(page, IBatchPageEditor::E_Structure);
}

// The quarter turns clockwise of an image operation that turns the page whole, 0 for another.
int QuarterTurnsOf(Engine::TImageOperation operation, TOrientationCorrection rotation)
{
    switch (operation) {
    case Engine::IO_RotateClockwise:
        return 1;
    case Engine::IO_RotateUpsideDown:
        return 2;
    case Engine::IO_RotateCounterclockwise:
        return 3;
    case Engine::IO_Rotate:
        return rotation >= OC_Clockwise && rotation <= OC_Counterclockwise ? static_cast<int>(rotation) : 0;
    default:
        return 0;
    }
}

// Turns the block and the blocks inside it a quarter clockwise on a page of the height: their
// regions, and a table's grid before its region (the grid follows the region's edges; its cells
// take their regions from the grid).
void TurnBlockClockwise(CBlock* block, int height)
{
    const bool table = TableGridOf(block) != nullptr;
    if (table)
        TurnTableGridClockwise(block, height);
    CRegionRects rects;
    block->GetRegion(rects);
    if (rects.Size() > 0) {
        CRegionRects turned;
        for (int i = 0; i < rects.Size(); i++)
            turned.Add(PObj::CRect(height - rects[i].bottom, rects[i].left, height - rects[i].top, rects[i].right));
        block->SetRegion(turned);
    }
    for (int i = 0; !table && i < block->ChildCount(); i++)
        TurnBlockClockwise(block->Child(i), height);
}

// Turns the page's blocks with its image (width and height before the turn), as undoable changes
// of the page's stack.
void TurnPageBlocks(IBatchPage* page, int quarterTurns, int width, int height)
{
    PObj::CPtr<ILayout> held = page->GetLayout();
    auto* layout = dynamic_cast<CLayout*>(held.Ptr());
    if (!layout) {
        POBJ_INTERNAL_ERROR();  // the engine's own pages have its own layouts
        return;
    }
    for (int turn = 0; turn < quarterTurns; turn++) {
        TurnBlockClockwise(layout->Root(), height);
        std::swap(width, height);
    }
}

// Puts the new image into the page as one undo event: undo and redo bring back the image and the
// page's preprocessing info together, and tell the sinks as the change did. A turn made upright
// is added to the preprocessing info.
void ReplacePageImage(IBatchPage* page, const CPixelsPtr& after, const CBytes* png, TOrientationCorrection turn)
{
    IProcessorPage* own = ProcessorPageOf(page);
    const CPixelsPtr before = own->CurrentPixels();
    const CBatchPagePreprocessingInfo infoBefore = page->GetPreprocessingInfo();
    CBatchPagePreprocessingInfo infoAfter = infoBefore;
    if (turn != OC_None) {
        infoAfter.OrientationCorrected = true;
        infoAfter.Rotation = (infoAfter.Rotation + 90 * static_cast<int>(turn)) % 360;
    }
    own->ReplacePixels(after, png);
    own->SetPreprocessingInfo(infoAfter);
    auto tell = [page] {
        if (IBatch* batch = page->GetBatch())
            if (auto* pages = dynamic_cast<IProcessorPages*>(batch->GetPages())) {
                CBatchPagesArray list;
                list.Add(PObj::CPtr<IBatchPage>(page));
                pages->NotifyPagesChanged(list, Engine::PSF_ImageChanged | Engine::PSF_StatisticsStale);
            }
    };
    RecordUndo(
        dynamic_cast<const IUndoable*>(page),
        [own, before, infoBefore, tell] {
            own->ReplacePixels(before, nullptr);
            own->SetPreprocessingInfo(infoBefore);
            tell();
        },
        [own, after, infoAfter, tell] {
            own->ReplacePixels(after, nullptr);
            own->SetPreprocessingInfo(infoAfter);
            tell();
        });
}

// Before its blocks are found, the page is set upright and level as the batch's preprocessing
// bits ask, on the worker: the new image is kept in the job (with its file bytes) for the caller's
// thread to put into the page, and the blocks are found on it. A page with analysis areas keeps its
// image: the areas were placed on it as it is.
// The bits to act on were chosen in Prepare (ImageParams.PreprocessAttributes).
// The reader may read a copy of the page rather than its own image: a page photographed in uneven
// light is read from its copy with the light taken out (EvenlyLit), and a colour page all in shades
// of grey from its 8-bit copy, which holds the same and costs a third of the work to threshold,
// measure and turn. The job's snapshot holds the copy from then on, the page keeps its own image
// unless the steps change it. Only the reader of page images looks at the pixels.
// A page on ruled notebook paper is read from its grey copy without the coloured rules (then lit
// evenly too when it was photographed).
struct CReadingCopy {
    CPixelsPtr Pixels;  // null: the page is read as it is
    bool EvenlyLit = false;
    bool Unruled = false;
    // The copy is no image the page could keep: the page's own image takes the steps apart.
    bool Apart() const { return EvenlyLit || Unruled; }
};

CReadingCopy TakeReadingCopy(CPageJob& job)
{
    CReadingCopy copy;
    if (!job.Snapshot.Pixels || !PageImageReaderInUse())
        return copy;
    Pix* pix = job.Snapshot.Pixels->Get();
    const CPixelsPtr unruled = WithoutColouredRules(pix);
    copy.Unruled = unruled != nullptr;
    if (unruled)
        pix = unruled->Get();
    copy.Pixels = EvenlyLit(pix);
    copy.EvenlyLit = copy.Pixels != nullptr;
    if (!copy.Pixels)
        copy.Pixels = unruled ? unruled : GreyOfNeutralColour(pix);
    if (copy.Pixels) {
        job.Snapshot.Pixels = copy.Pixels;
        job.Snapshot.GreyOfColour = !copy.Apart();
    }
    return copy;
}

// The skew and orientation of a page read from a copy are told on that copy. The page's own image
// is taken through the same steps; from a grey copy, the steps' result is the page's new image: a
// colour page all in greys levelled or turned is kept as the 8-bit image of those greys, each pixel
// the colour it would have in colour (turning grey pixels turns each colour alike), in a third of
// the memory and file and at a third of the work for whatever uses it next. A page with any
// colour stays in colour. A grey copy is the page as it came, for the reads that compare with that;
// the copy without its rules is not: a doubtful read of it is checked against the page with its
// rules, as a levelled page is against the page as it came. Lines bent into a book's spine are
// straightened with the enhancement, on the copy read and on the page's own image alike; true
// when they were.
bool PrepareForLayout(CPageJob& job, CReaderPage& asCame)
{
    if (!job.Snapshot.Pixels)
        return false;
    CPixelsPtr page = job.Snapshot.Pixels;
    const CReadingCopy copy = TakeReadingCopy(job);
    if (copy.Pixels && !copy.Apart()) {
        asCame.Pixels = copy.Pixels;
        asCame.GreyOfColour = true;
    }
    const uint32_t asked = job.ImageParams.PreprocessAttributes;
    if (!asked || !job.AnalysisAreas.empty())
        return false;
    TOrientationCorrection turn = OC_None;
    CPreparationSteps steps;
    CPixelsPtr read = PreparedForReading(job.Snapshot.Pixels->Get(), asked, turn, &steps);
    // Upright now: the layout has no orientation to seek.
    job.Snapshot.PreprocessAttributes &= ~static_cast<uint32_t>(Engine::IPA_DetectOrientation);
    CPixelsPtr prepared = read;
    if (read && copy.Apart())
        prepared = Prepared(page->Get(), steps);
    if (read && !prepared) {
        // The page cannot be taken through the steps: it is read as it came.
        job.Snapshot.Pixels = copy.Pixels;
        return false;
    }
    bool flattened = false;
    if (asked & Engine::IPA_EnhanceImages) {
        const CPixelsPtr& readNow = read ? read : job.Snapshot.Pixels;
        const CPixelsPtr& ownNow = read ? prepared : copy.Apart() ? page : job.Snapshot.Pixels;
        CPixelsPtr flatRead, flatOwn;
        if (LinesBend(readNow->Get()) && Flattened(readNow->Get(), ownNow->Get(), flatRead, flatOwn)) {
            read = flatRead;
            prepared = flatOwn;
            flattened = true;
        }
    }
    if (!read)
        return false;
    job.ImageParams.DetectedTurn = turn;
    job.Images.assign(1, prepared);
    // The page's file is written quickly: a tenth of a page's reading saved.
    job.EncodedImages.assign(1, EncodePngQuickly(*prepared));
    job.Snapshot.Pixels = read;
    job.Snapshot.Width = pixGetWidth(read->Get());
    job.Snapshot.Height = pixGetHeight(read->Get());
    return flattened;
}

class CRecognitionOperation : public COperation {
public:
    CRecognitionOperation(CProcessorCore* core, uint32_t mode) : COperation(core), mode(mode) {}

    ~CRecognitionOperation() override { shutDown(); }

protected:
    bool Prepare(CPageJob& job) override
    {
        IBatchPage* page = job.Page;
        if (page->IsRecognized() && !(mode & 2)) {
            skipped++;
            return false;
        }
        // Analysis areas alone are where to find the blocks to read.
        job.HasBlocks = page->HasBlocks() && HasBlocksToRead(page);
        if (job.HasBlocks)
            ReadableBlocks(page->GetLayout()->GetBlock(), job.Blocks);
        else
            job.AnalysisAreas = AnalysisAreasOf(page);
        job.OwnContent = OwnContentFileOf(page);
        // Only the reader of page images finds blocks on the image: the tests' reader places its
        // blocks on the image as it was given.
        if (PageImageReaderInUse() && job.OwnContent.IsEmpty())
            job.ImageParams.PreprocessAttributes =
                job.Snapshot.PreprocessAttributes & (Engine::IPA_DetectOrientation | Engine::IPA_EnhanceImages);
        return true;
    }
    bool ReadsPages() const override { return true; }
    void Work(CPageJob& job, IPageReader& reader) override { ReadPage(job, reader); }
    WorkFunction StandAloneWork() const override { return &ReadPage; }
    static void ReadPage(CPageJob& job, IPageReader& reader)
    {
        job.Snapshot.ReadingFollows = true;
        // A page with text of its own is read from it, as it came.
        if (!job.OwnContent.IsEmpty()) {
            std::unique_ptr<IPageReader> own = CreateOwnTextReader(job.OwnContent);
            job.ReaderName = own->Name();
            if (!job.HasBlocks)
                FindInAreas(job, *own);
            ReadBlocks(job, *own, job.HasBlocks ? job.Blocks : job.Found);
            return;
        }
        job.ReaderName = reader.Name();
        readImage(job, reader);
        TellUntoldFaces(job.Texts);
    }
    // Reads the page image: the blocks it has, or those found on it (the better of two reads where
    // the page was prepared for them).
    static void readImage(CPageJob& job, IPageReader& reader)
    {
        if (job.HasBlocks) {
            TakeReadingCopy(job);
            ReadBlocks(job, reader, job.Blocks);
            return;
        }
        CReaderPage asCame = job.Snapshot;
        const CPageImageParams paramsAsCame = job.ImageParams;
        const bool flattened = PrepareForLayout(job, asCame);
        FindInAreas(job, reader);
        ReadBlocks(job, reader, job.Found);
        // A preparation step (levelling, flattening the light) may cost words: a doubtful read of
        // the prepared page is checked against a read of the page as it came, and the better one
        // is kept (also of a page read without its rules); so is any read of a page whose bent
        // lines were straightened. A page set upright by quarter turns is not read lying on its
        // side again.
        const CReadScore prepared = ScoreOf(job.Texts);
        if (job.Snapshot.Pixels == asCame.Pixels || job.ImageParams.DetectedTurn != OC_None ||
            (!IsDoubtfulRead(prepared) && !flattened))
            return;
        // Its orientation was told: the page as it came is read as it stands.
        asCame.PreprocessAttributes &= ~static_cast<uint32_t>(Engine::IPA_DetectOrientation);
        // The page as it came is first read in the band where the prepared read doubted most (a
        // quarter of the page); only when it reads better there is it read whole. A read with
        // next to nothing certain has no band to tell by.
        if (prepared.Certain >= MinCertainForBand) {
            CPageJob band;
            band.Snapshot = asCame;
            band.ImageParams = paramsAsCame;
            const PObj::CRect rows = DoubtfulBand(job.Texts, asCame.Width, asCame.Height);
            band.AnalysisAreas.push_back(rows);
            FindInAreas(band, reader);
            ReadBlocks(band, reader, band.Found);
            if (!ReadsBetter(ScoreOf(band.Texts), ScoreOf(job.Texts, &rows)))
                return;
        }
        // The read of the prepared page is kept aside while the page as it came is read.
        CPageJob kept;
        kept.Snapshot = asCame;
        kept.ImageParams = paramsAsCame;
        SwapReads(job, kept);
        FindInAreas(job, reader);
        ReadBlocks(job, reader, job.Found);
        if (!ReadsBetter(ScoreOf(job.Texts), prepared))
            SwapReads(job, kept);
    }
    // Exchanges what the two jobs read: the page they read, its image's parameters, the blocks
    // found, their texts and the page's new images.
    static void SwapReads(CPageJob& one, CPageJob& other)
    {
        std::swap(one.Snapshot, other.Snapshot);
        std::swap(one.ImageParams, other.ImageParams);
        one.Found.swap(other.Found);
        one.Texts.swap(other.Texts);
        one.Images.swap(other.Images);
        one.EncodedImages.swap(other.EncodedImages);
    }
    void Apply(CPageJob& job) override
    {
        IBatchPage* page = job.Page;
        uint32_t flags = Engine::PSF_TextChanged | Engine::PSF_StatisticsStale;
        if (job.HasBlocks) {
            for (size_t i = 0; i < job.Blocks.size() && i < job.Texts.size(); i++)
                if (IBlock* block = FindBlock(page, job.Blocks[i].Id)) {
                    SetBlockText(page, block, job.Texts[i]);
                    // A cell read makes its table a read one.
                    if (IBlock* owner = block->GetOwnerBlock(); owner && owner->GetType() == Engine::BT_Table)
                        MarkRecognized(owner);
                }
        } else {
            if (!job.Images.empty()) {
                ReplacePageImage(page, job.Images[0], &job.EncodedImages[0], job.ImageParams.DetectedTurn);
                flags |= Engine::PSF_ImageChanged;
            }
            IBlocks* root = RootBlocks(page);
            const int first = root->Count();
            InsertFound(page, root, first, job.Found, &job.Texts);
            // The text blocks found keep the languages they were read in.
            if (!job.Snapshot.Languages.empty()) {
                PObj::CUnicodeString languages;
                for (const PObj::CUnicodeString& name : job.Snapshot.Languages) {
                    if (!languages.IsEmpty())
                        languages += L";";
                    languages += name;
                }
                for (int i = first; i < root->Count(); i++) {
                    CBlocksArray blocks;
                    root->Item(i)->CollectBlocks(Engine::BS_Text | Engine::BS_Descend, blocks);
                    for (int b = 0; b < blocks.Size(); b++)
                        if (auto* text = dynamic_cast<ITextBlock*>(blocks[b]); text && text->GetLanguage() != languages)
                            text->SetLanguage(languages);
                }
            }
            flags |= Engine::PSF_LayoutChanged;
        }
        SetRecognised(page, job.ReaderName);
        changed = true;
        core->NotifyPageChanged(page, flags);
    }
    uint32_t FinalResult() const override
    {
        if (changed)
            return Engine::PPR_DocumentSynthesysNeeded;
        return jobsRun == 0 && skipped > 0 ? static_cast<uint32_t>(Engine::PPR_NothingToDo) : 0u;
    }

    uint32_t mode;
    int skipped = 0;
    bool changed = false;
};

// Reads the blocks of the ids (their cells for tables) on the page the operation is given.
class CBlocksRecognitionOperation : public CRecognitionOperation {
public:
    CBlocksRecognitionOperation(CProcessorCore* core, const PObj::CArray<PObj::CUnicodeString>& blockIds)
        : CRecognitionOperation(core, 2)
    {
        for (int i = 0; i < blockIds.Size(); i++)
            ids.push_back(blockIds[i]);
    }

protected:
    bool Prepare(CPageJob& job) override
    {
        job.HasBlocks = true;
        for (const PObj::CUnicodeString& id : ids)
            if (IBlock* block = FindBlock(job.Page, id))
                ReadableBlocks(block, job.Blocks);
        return true;
    }

private:
    std::vector<PObj::CUnicodeString> ids;
};

class CLayoutAnalysisOperation : public COperation {
public:
    explicit CLayoutAnalysisOperation(CProcessorCore* core) : COperation(core) {}

    ~CLayoutAnalysisOperation() override { shutDown(); }

protected:
    bool Prepare(CPageJob& job) override
    {
        job.AnalysisAreas = AnalysisAreasOf(job.Page);
        return true;
    }
    bool ReadsPages() const override { return true; }
    void Work(CPageJob& job, IPageReader& reader) override
    {
        TakeReadingCopy(job);
        FindInAreas(job, reader);
    }
    void Apply(CPageJob& job) override
    {
        IBatchPage* page = job.Page;
        // The analysis areas stay: the blocks found in them come after them.
        RemoveAllBlocks(page, true);
        IBlocks* root = RootBlocks(page);
        InsertFound(page, root, root->Count(), job.Found, nullptr);
        auto* editor = PObj::CheckCast<IBatchPageEditor>(page);
        editor->SetSymbolCounts(0, 0);
        editor->SetErrorText(PObj::CUnicodeString());
        ClearPageEvent(page, IBatchPageEditor::E_Recognized);
        ClearPageEvent(page, IBatchPageEditor::E_Structure);
        core->NotifyPageChanged(page, Engine::PSF_LayoutChanged | Engine::PSF_TextChanged | Engine::PSF_StatisticsStale);
    }
};

// Finds the blocks inside one block, which they replace; or the grid of one table.
class CBlockAnalysisOperation : public COperation {
public:
    CBlockAnalysisOperation(CProcessorCore* core, const PObj::CUnicodeString& blockId, bool table)
        : COperation(core), blockId(blockId), table(table)
    {
    }

    ~CBlockAnalysisOperation() override { shutDown(); }

protected:
    bool Prepare(CPageJob& job) override
    {
        IBlock* block = FindBlock(job.Page, blockId);
        if (!block || (table && block->GetType() != Engine::BT_Table) || !block->GetOwnerBlock())
            POBJ_INTERNAL_ERROR();  // a block of the page (not its root); a table for table analysis
        job.HasArea = true;
        job.Area = BoundsOf(block);
        return true;
    }
    void Work(CPageJob& job, IPageReader& reader) override
    {
        if (!table) {
            reader.FindBlocks(job.Snapshot, &job.Area, job.Found);
            return;
        }
        CReaderBlock grid;
        if (reader.FindTable(job.Snapshot, job.Area, grid))
            job.Found.push_back(grid);
    }
    void Apply(CPageJob& job) override
    {
        IBatchPage* page = job.Page;
        IBlock* block = FindBlock(page, blockId);
        if (!block || job.Found.empty())
            return;
        if (table) {
            auto* tableBlock = PObj::CheckCast<ITableBlock>(block);
            const CReaderBlock& found = job.Found[0];
            const bool fresh = tableBlock->VSeparators()->Count() == 2 && tableBlock->HSeparators()->Count() == 2;
            // A bare table takes the extent of the grid found inside it (its outer lines follow).
            const PObj::CRect bounds = BoundsOf(block);
            if (fresh && found.Rect != bounds && !found.Rect.IsRectEmpty() && found.Rect.left >= bounds.left &&
                found.Rect.top >= bounds.top && found.Rect.right <= bounds.right && found.Rect.bottom <= bounds.bottom) {
                CRegionRects rects;
                rects.Add(found.Rect);
                block->SetRegion(rects);
            }
            insertLines(tableBlock->VSeparators(), found.Columns);
            insertLines(tableBlock->HSeparators(), found.Rows);
            // A grid found on a bare table brings where its rules are missing.
            if (fresh) {
                segments(tableBlock->VSeparators(), found.ColumnSegments);
                segments(tableBlock->HSeparators(), found.RowSegments);
            }
        } else {
            IBlocks* container = PObj::CheckCast<IContainerBlock>(block->GetOwnerBlock())->GetBlocks();
            int index = 0;
            while (index < container->Count() && container->Item(index) != block)
                index++;
            InsertFound(page, container, index, job.Found, nullptr);
            container->Remove(index + static_cast<int>(job.Found.size()));
        }
        core->NotifyPageChanged(page, Engine::PSF_LayoutChanged);
    }

private:
    static void segments(ITableSeparators* separators, const std::vector<std::vector<int>>& kinds)
    {
        if (static_cast<int>(kinds.size()) != separators->Count())
            return;
        for (int i = 0; i < separators->Count(); i++)
            for (size_t k = 0; k < kinds[static_cast<size_t>(i)].size(); k++)
                if (separators->Item(i)->GetSegmentKind(static_cast<int>(k)) != kinds[static_cast<size_t>(i)][k])
                    separators->Item(i)->SetSegmentKind(static_cast<int>(k), kinds[static_cast<size_t>(i)][k]);
    }
    static void insertLines(ITableSeparators* separators, const std::vector<int>& positions)
    {
        for (int position : positions) {
            bool present = false;
            for (int i = 0; i < separators->Count() && !present; i++)
                present = separators->Item(i)->GetPosition() == position;
            if (!present)
                separators->Insert(position);
        }
    }

    PObj::CUnicodeString blockId;
    bool table;
};

PObj::CRect Clipped(const PObj::CRect& rect, int width, int height)
{
    PObj::CRect clipped(std::max(0, rect.left), std::max(0, rect.top), std::min(width, rect.right),
                        std::min(height, rect.bottom));
    if (clipped.IsRectEmpty())
        return PObj::CRect(0, 0, 0, 0);
    return clipped;
}

class CImageOperation : public COperation {
public:
    CImageOperation(CProcessorCore* core, Engine::TImageOperation operation, IImageOperationParamsFiller* filler)
        : COperation(core), operation(operation), filler(filler)
    {
    }

    ~CImageOperation() override { shutDown(); }

protected:
    // Asks the filler, on the caller's thread, and clips what it gives to the image.
    bool Prepare(CPageJob& job) override
    {
        IBatchPage* page = job.Page;
        CPageImageParams& params = job.ImageParams;
        params.Operation = operation;
        const int width = job.Snapshot.Width, height = job.Snapshot.Height;
        bool go = true;
        switch (operation) {
        case Engine::IO_Rotate:
            go = filler && filler->FillRotateParams(page, params.Rotation);
            break;
        case Engine::IO_CorrectPerspective:
            go = filler && filler->FillPerspectivePoints(page, params.Corners[0], params.Corners[1], params.Corners[2],
                                                         params.Corners[3]);
            for (PObj::CPoint& point : params.Corners) {
                point.x = std::clamp(point.x, 0, std::max(0, width - 1));
                point.y = std::clamp(point.y, 0, std::max(0, height - 1));
            }
            break;
        case Engine::IO_CorrectResolution:
            if (filler)
                go = filler->FillResolution(page, params.Resolution);
            else
                params.Resolution = core->DetectResolution(page);
            go = go && params.Resolution > 0;
            break;
        case Engine::IO_Crop: {
            PObj::CRect rect;
            go = filler && filler->FillCropRect(page, rect);
            if (go)
                params.Rects.push_back(Clipped(rect, width, height));
            break;
        }
        case Engine::IO_Split: {
            PObj::CArray<PObj::CRect> rects;
            bool flag = false;
            if (filler) {
                go = filler->FillSplitRects(page, rects, flag);
            } else {
                core->DetectSplitRects(job.Page, 0, rects);
                go = rects.Size() > 1;
            }
            for (int i = 0; go && i < rects.Size(); i++)
                params.Rects.push_back(Clipped(rects[i], width, height));
            break;
        }
        case Engine::IO_CorrectBrightnessContrast:
            go = filler && filler->FillBrightnessContrastParams(page, params.Brightness, params.Contrast);
            break;
        case Engine::IO_AdjustLevels:
            if (filler)
                go = filler->FillAdjustLevelsParams(page, params.Levels);
            break;
        case Engine::IO_PreprocessImage:
            params.PreprocessAttributes = core->batch->GetOptions()->ImagePreprocessOptions()->GetAllAttributes();
            break;
        default:
            break;
        }
        // A false answer leaves the page (the filler has told the user); so does a rectangle that
        // lies outside the image.
        job.Left = !go;
        for (const PObj::CRect& rect : params.Rects)
            if (go && rect.IsRectEmpty()) {
                job.Left = true;
                const PObj::CUnicodeString number = PObj::CUnicodeString::Formatted(L"%d", page->GetNumber());
                job.LeftMessage = MSG_EN_IMAGE_RECT_OUTSIDE.Format(&number, 1);
            }
        return true;
    }
    void Work(CPageJob& job, IPageReader& reader) override
    {
        Pix* source = job.Snapshot.Pixels->Get();
        CPixelsPtr upright;
        CPageImageParams& params = job.ImageParams;
        // Preprocessing turns the page upright first, and the page's preprocessing info keeps the turn.
        if (params.Operation == Engine::IO_PreprocessImage && (params.PreprocessAttributes & Engine::IPA_DetectOrientation)) {
            params.PreprocessAttributes &= ~static_cast<uint32_t>(Engine::IPA_DetectOrientation);
            params.DetectedTurn = DetectOrientation(source);
            if (params.DetectedTurn != OC_None) {
                CPageImageParams turn;
                turn.Operation = Engine::IO_Rotate;
                turn.Rotation = params.DetectedTurn;
                std::vector<CPixelsPtr> turned;
                ImageFunctions().Apply(turn, source, turned);
                if (!turned.empty()) {
                    upright = turned[0];
                    source = upright->Get();
                }
            }
        }
        ImageFunctions().Apply(params, source, job.Images);
        // Encoding here spares the caller's thread.
        for (const CPixelsPtr& image : job.Images)
            job.EncodedImages.push_back(EncodePng(*image));
    }
    void Apply(CPageJob& job) override
    {
        if (job.Images.empty())
            return;
        IBatchPage* page = job.Page;
        IProcessorPage* own = ProcessorPageOf(page);
        // The blocks turn with a page turned whole, in the same undo step as its image.
        CUndoGroupScope group(dynamic_cast<const IUndoable*>(page));
        if (const int turns = QuarterTurnsOf(operation, job.ImageParams.Rotation); turns > 0 && job.Snapshot.Pixels)
            TurnPageBlocks(page, turns, pixGetWidth(job.Snapshot.Pixels->Get()), pixGetHeight(job.Snapshot.Pixels->Get()));
        ReplacePageImage(page, job.Images[0], &job.EncodedImages[0], job.ImageParams.DetectedTurn);
        if (operation == Engine::IO_Split) {
            CBatchPagePreprocessingInfo info = page->GetPreprocessingInfo();
            info.SplitFromPage = true;
            own->SetPreprocessingInfo(info);
            PObj::CPtr<IBatchPage> previous(page);
            for (size_t i = 1; i < job.Images.size(); i++) {
                CNewPageSpec spec;
                spec.Source = page->GetImageSource();
                spec.Preprocessing = info;
                PObj::CPtr<IBatchPage> added = core->editor->AddPageWithPixels(spec, job.Images[i]);
                CBatchPagesArray moved;
                moved.Add(added);
                core->pages->MovePages(moved, previous);
                previous = added;
                AddProducedPage(added);
            }
            core->pages->Commit();
        }
        core->NotifyPageChanged(page, Engine::PSF_ImageChanged | Engine::PSF_StatisticsStale);
    }

private:
    Engine::TImageOperation operation;
    PObj::CPtr<IImageOperationParamsFiller> filler;
};

}  // namespace

PObj::CPtr<IBatchOperation> NewRecognitionOperation(CProcessorCore* core, uint32_t mode)
{
    return PObj::CPtr<IBatchOperation>(new CRecognitionOperation(core, mode));
}

PObj::CPtr<IBatchOperation> NewLayoutAnalysisOperation(CProcessorCore* core)
{
    return PObj::CPtr<IBatchOperation>(new CLayoutAnalysisOperation(core));
}

PObj::CPtr<IBatchOperation> NewBlockAnalysisOperation(CProcessorCore* core, const PObj::CUnicodeString& blockId, bool table)
{
    return PObj::CPtr<IBatchOperation>(new CBlockAnalysisOperation(core, blockId, table));
}

PObj::CPtr<IBatchOperation> NewBlocksRecognitionOperation(CProcessorCore* core,
                                                          const PObj::CArray<PObj::CUnicodeString>& blockIds)
{
    return PObj::CPtr<IBatchOperation>(new CBlocksRecognitionOperation(core, blockIds));
}

PObj::CPtr<IBatchOperation> NewImageOperation(CProcessorCore* core, Engine::TImageOperation operation,
                                              IImageOperationParamsFiller* filler)
{
    if (operation < Engine::IO_RotateClockwise || operation > Engine::IO_StraightenPhotoTextLines)
        POBJ_INTERNAL_ERROR();  // not an image operation
    return PObj::CPtr<IBatchOperation>(new CImageOperation(core, operation, filler));
}

}  // namespace EngineImpl
