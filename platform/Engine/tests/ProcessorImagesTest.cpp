// Image operations of the processor on generated images: geometry and pixels, the filler's
// answers and rectangles, one undo step per change, split pages.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include <leptonica/allheaders.h>

#include "EngineTesting.h"
#include "PObj/MemoryFile.h"

namespace {

// A filler that answers as told and counts the questions.
class CTestFiller : public IImageOperationParamsFiller {
public:
    // The rectangles are handed over even when the answer is false, so the caller must go by the
    // return value and not by whether the array was filled. The flag is left as the caller set it.
    bool FillSplitRects(IBatchPage* page, PObj::CArray<PObj::CRect>& rects, bool& flag) override
    {
        asked++;
        for (const PObj::CRect& rect : splitRects)
            rects.Add(rect);
        return answer;
    }
    bool FillCropRect(IBatchPage* page, PObj::CRect& rect) override
    {
        // Counting comes first, so a refused question counts as well.
        asked++;
        rect = cropRect;
        return answer;
    }
    bool FillResolution(IBatchPage* page, int& value) override
    {
        asked++;
        value = resolution;
        return answer;
    }
    // This and the next two answer false whatever the answer field says, as no test here runs the
    // operations that need them.
    bool FillPerspectivePoints(IBatchPage*, PObj::CPoint&, PObj::CPoint&, PObj::CPoint&, PObj::CPoint&) override
    {
        asked++;
        return false;
    }
    bool FillBrightnessContrastParams(IBatchPage*, int&, int&) override
    {
        asked++;
        return false;
    }
    bool FillAdjustLevelsParams(IBatchPage*, CAdjustLevelsParams&) override
    {
        asked++;
        return false;
    }
    // The direction is fixed. The IO_Rotate case depends on it: the black pixel must end where a
    // counterclockwise turn puts it.
    bool FillRotateParams(IBatchPage* page, TOrientationCorrection& rotation) override
    {
        asked++;
        rotation = OC_Counterclockwise;
        return answer;
    }

    bool answer = true;
    // Runs on over all operations given the same filler, so four refused operations add up to 4.
    int asked = 0;
    std::vector<PObj::CRect> splitRects;
    PObj::CRect cropRect;
    // Differs from the 200 dpi of the generated page, so applying it would be a real change.
    int resolution = 150;
};

// Logs the page messages and the image-changed flag seen by the page sinks.
class CImageRecorder : public IPagesProcessingCallback, public IBatchPagesNotification {
public:
    // The empty bodies are there because the interfaces demand them; the tests look only at
    // messages, added pages and image changes.
    void ReportPagesProcessingProgress(int, int) override {}
    void NotifyBeginProcessingPage(IBatchPage*) override {}
    void NotifyEndProcessingPage(IBatchPage*) override {}
    void NotifyPageProcessingMessage(IBatchPage*, const PObj::CUnicodeString& text, Engine::TWarningSeverity,
                                     Engine::TBatchPageWarningType) override
    {
        messages.push_back(EngineTesting::Utf8Of(text));
    }
    void ReportPageProcessRect(IBatchPage*, int, const PObj::CRect&) override {}
    void ReportPagePercentage(IBatchPage*, int) override {}
    void NotifyBatchPagesDeleted(const CBatchPagesArray&) override {}
    void NotifyBatchPagesAdded(const CBatchPagesArray& pages) override { added += pages.Size(); }
    // The flag has to be read during the notification, because it is cleared again by the time the
    // operation returns. Pages are counted, not calls, so one call with two changed pages adds 2.
    void NotifyBatchPagesChanged(const CBatchPagesArray& pages) override
    {
        for (int i = 0; i < pages.Size(); i++)
            if (pages[i]->GetStateFlags(Engine::PSF_ImageChanged))
                imageChanges++;
    }

    std::vector<std::string> messages;
    int imageChanges = 0, added = 0;
};

class ProcessorImages : public ::testing::Test {
protected:
    ProcessorImages() : batch(EngineTesting::CreateMemoryBatch())
    {
        // The recorder is set by its member initialiser, which runs before this body, so it exists
        // when it is registered.
        PObj::CheckCast<INotifySource<IBatchPagesNotification>>(batch->GetPages())->Advise(recorder, 0);
    }
    ~ProcessorImages() override
    {
        // Members are destroyed in reverse order, the recorder's pointer before the batch, so the
        // registration must be ended here while both are alive.
        PObj::CheckCast<INotifySource<IBatchPagesNotification>>(batch->GetPages())->Unadvise(recorder);
    }

    // A 60 x 40 white colour page at 200 dpi with a black pixel at (3, 4), added from a bitmap.
    PObj::CPtr<IBatchPage> addPage()
    {
        // Setting all bits gives white, and the pixel set to 0 is the only black one. It lies off
        // both centre lines and the diagonal, so each turn or flip moves it to a place of its own.
        Pix* pix = pixCreate(60, 40, 32);
        pixSetAll(pix);
        pixSetPixel(pix, 3, 4, 0);
        pixSetResolution(pix, 200, 200);
        // Leptonica allocates this buffer, so it is released with lept_free once the page has been
        // made. A BMP file header is 14 bytes long; what follows it is the info header and the
        // pixels, the form a DIB has.
        l_uint8* data = nullptr;
        size_t size = 0;
        EXPECT_EQ(0, pixWriteMem(&data, &size, pix, IFF_BMP));
        pixDestroy(&pix);
        // The bitmap without its file header.
        PObj::CPtr<IBatchPage> page = batch->GetProcessor()->AddPageFromDib(data + 14, static_cast<int>(size - 14), 0, 0);
        lept_free(data);
        return page;
    }
    // The page image as PNG bytes.
    std::vector<unsigned char> pngOf(IBatchPage* page)
    {
        // The image is read and encoded under the page lock. PNG loses nothing, so equal bytes
        // mean an equal image, and the tests can compare whole files.
        EngineTesting::CPageLocked locked(page);
        PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
        PObj::CMemoryFile file;
        services->GetCodecCollection()->GetCodec(Image::IFF_PNG)->CreateWriter(&file)->Write(page->GetImage()->GetImage(), 0);
        const auto* bytes = static_cast<const unsigned char*>(file.GetBuffer());
        // The bytes are copied before Close, as the pointer belongs to the memory file.
        std::vector<unsigned char> png(bytes, bytes + file.GetLength());
        file.Close();
        return png;
    }
    // The caller owns the result and must call pixDestroy. It is null if the PNG cannot be
    // decoded.
    Pix* pixOf(IBatchPage* page)
    {
        const std::vector<unsigned char> png = pngOf(page);
        return pixReadMem(png.data(), png.size());
    }
    // Runs the operation on one page and returns when it is finished. The result is 0 also when
    // the filler declines; a page that could not be processed gives PPR_NotAllPagesProcessed and a
    // message in the recorder.
    uint32_t run(Engine::TImageOperation operation, IImageOperationParamsFiller* filler, IBatchPage* page)
    {
        PObj::CPtr<IBatchOperation> op = batch->GetProcessor()->CreateImageOperation(operation, filler);
        CBatchPagesArray pages;
        pages.Add(PObj::CPtr<IBatchPage>(page));
        op->SetPages(pages);
        return IBatchProcessor::ExecuteBatchOperationInproc(op, nullptr, recorder);
    }

    PObj::CPtr<IBatch> batch;
    PObj::CPtr<CImageRecorder> recorder{new CImageRecorder};
};

TEST_F(ProcessorImages, OperationsChangeGeometryAndPixels)
{
    // The pixel (3, 4) of the 60 x 40 page moves by the last index, 59 or 39. Clockwise it goes to
    // (39 - 4, 3) = (35, 3), upside down to (59 - 3, 39 - 4) = (56, 35), counterclockwise to (4,
    // 59 - 3) = (4, 56). A flip changes one coordinate only.
    struct {
        const char* name;
        Engine::TImageOperation operation;
        // Right and bottom are exclusive: {2, 2, 30, 20} leaves 28 x 18 and moves the pixel to (1,
        // 2). {-10, -10, 30, 20} is cut to start at (0, 0), so the result is 30 x 20 and the pixel
        // stays at (3, 4).
        PObj::CRect crop;
        int width, height, depth;
        // After inverting, the white corner (0, 0) is the black pixel to look for.
        int blackX, blackY;  // -1: no black pixel is checked
    } cases[] = {
        {"clockwise", Engine::IO_RotateClockwise, {}, 40, 60, 32, 35, 3},
        {"upside down", Engine::IO_RotateUpsideDown, {}, 60, 40, 32, 56, 35},
        {"counterclockwise by the filler", Engine::IO_Rotate, {}, 40, 60, 32, 4, 56},
        {"flip on the horizontal axis", Engine::IO_FlipHorizontalAxis, {}, 60, 40, 32, 3, 35},
        {"flip on the vertical axis", Engine::IO_FlipVerticalAxis, {}, 60, 40, 32, 56, 4},
        {"invert", Engine::IO_Invert, {}, 60, 40, 32, 0, 0},
        {"black and white", Engine::IO_DiscardToBlackAndWhite, {}, 60, 40, 1, -1, -1},
        {"crop", Engine::IO_Crop, {2, 2, 30, 20}, 28, 18, 32, 1, 2},
        {"crop clipped to the image", Engine::IO_Crop, {-10, -10, 30, 20}, 30, 20, 32, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new page, since the expected numbers hold for one operation on
        // the original image.
        PObj::CPtr<IBatchPage> page = addPage();
        PObj::CPtr<CTestFiller> filler(new CTestFiller);
        filler->cropRect = c.crop;
        EXPECT_EQ(0u, run(c.operation, filler, page));
        Pix* pix = pixOf(page);
        ASSERT_TRUE(pix);
        EXPECT_EQ(c.width, pixGetWidth(pix));
        EXPECT_EQ(c.height, pixGetHeight(pix));
        // Depths 24 and 32 both mean full colour, so they count as the same; only the drop to 1
        // bit matters.
        EXPECT_EQ(c.depth, pixGetDepth(pix) == 24 ? 32 : pixGetDepth(pix));
        // The resolution must come through every operation, the quarter turns included.
        EXPECT_EQ(200, pixGetXRes(pix));
        if (c.blackX >= 0) {
            l_uint32 value = 0;
            pixGetPixel(pix, c.blackX, c.blackY, &value);
            // Leptonica keeps red, green and blue in the upper three bytes of a 32-bit pixel. The
            // mask drops the lowest byte, which says nothing about the colour.
            EXPECT_EQ(0u, value & 0xFFFFFF00u) << "black where the pixel went";
        }
        pixDestroy(&pix);
    }
}

TEST_F(ProcessorImages, TheFillersFalseLeavesThePageByteIdentical)
{
    PObj::CPtr<IBatchPage> page = addPage();
    const std::vector<unsigned char> before = pngOf(page);
    PObj::CPtr<CTestFiller> filler(new CTestFiller);
    filler->answer = false;
    for (Engine::TImageOperation operation : {Engine::IO_Crop, Engine::IO_Rotate, Engine::IO_Split, Engine::IO_CorrectResolution}) {
        // A refusal is no error, so the result is 0. The page is used again for the next
        // operation, so a change by one would also show in those after it.
        EXPECT_EQ(0u, run(operation, filler, page));
        EXPECT_EQ(before, pngOf(page));
    }
    // One question for each of the four operations: the filler is asked once per page and not
    // again after a refusal.
    EXPECT_EQ(4, filler->asked);
    EXPECT_EQ(0, recorder->imageChanges);
}

TEST_F(ProcessorImages, ARectangleOutsideTheImageLeavesThePageWithAMessage)
{
    PObj::CPtr<IBatchPage> page = addPage();
    const std::vector<unsigned char> before = pngOf(page);
    PObj::CPtr<CTestFiller> filler(new CTestFiller);
    // Lies wholly outside the 60 x 40 image, so nothing is left after clipping. A rectangle that
    // only sticks out is cropped to the image instead.
    filler->cropRect = PObj::CRect(100, 100, 200, 200);
    EXPECT_EQ(Engine::PPR_NotAllPagesProcessed, run(Engine::IO_Crop, filler, page));
    EXPECT_EQ(before, pngOf(page));
    ASSERT_EQ(1u, recorder->messages.size());
    EXPECT_NE(std::string::npos, recorder->messages[0].find("outside"));
    // A split part outside the image leaves the page too.
    filler->splitRects = {PObj::CRect(0, 0, 30, 40), PObj::CRect(70, 0, 90, 40)};
    // The first part is valid and only the second, starting at x 70, is outside. One bad part must
    // refuse the whole split.
    EXPECT_EQ(Engine::PPR_NotAllPagesProcessed, run(Engine::IO_Split, filler, page));
    // Still one page: the valid part was not turned into a page before the bad one was found.
    EXPECT_EQ(1, batch->GetPages()->GetCount());
}

TEST_F(ProcessorImages, AnImageChangeIsOneUndoStepThatRestoresTheImageExactly)
{
    PObj::CPtr<IBatchPage> page = addPage();
    PObj::CPtr<IUndoStack> stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
    // Attached after the page was added, so that the rotation is the first step on the stack.
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
    const std::vector<unsigned char> before = pngOf(page);
    // A fixed turn asks nothing, so it runs without a filler.
    EXPECT_EQ(0u, run(Engine::IO_RotateClockwise, nullptr, page));
    const std::vector<unsigned char> after = pngOf(page);
    EXPECT_NE(before, after);
    EXPECT_EQ(1, recorder->imageChanges) << "one page change with the image flag";
    EXPECT_EQ(0u, page->GetStateFlags(Engine::PSF_ImageChanged)) << "the flag is cleared after the call";
    ASSERT_TRUE(stack->CanUndo());
    stack->Undo();
    EXPECT_FALSE(stack->CanUndo()) << "one step";
    EXPECT_EQ(before, pngOf(page));
    // Undo changes the image too and notifies with the same flag, which takes the count from 1 to
    // 2.
    EXPECT_EQ(2, recorder->imageChanges);
    stack->Redo();
    EXPECT_EQ(after, pngOf(page));
    // The page lets go of the stack before the local pointers to both go out of scope.
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
}

// A page turned whole turns its blocks with it: a text block's region, and a table's region with
// its grid lines (a table of two columns turned a quarter has two rows); undo turns them back in
// the image's step.
TEST_F(ProcessorImages, TurningThePageTurnsItsBlocksAndTables)
{
    struct CCase {
        const char* name;
        Engine::TImageOperation operation;
        // Rectangles hold edges and not pixel indexes, so they turn by the full size, 60 or 40.
        // Clockwise (l, t, r, b) becomes (40 - b, l, 40 - t, r): the text (3, 4, 13, 10) gives
        // (30, 3, 36, 13).
        PObj::CRect text, table;
        // Positions of the grid lines, outer borders included. The split at x 35 becomes a row
        // line at y 35 clockwise and at 60 - 35 = 25 counterclockwise; upside down it stays a
        // column line, at x 25.
        std::vector<int> columns, rows;
    };
    // The 60 x 40 page: a text block at (3, 4)-(13, 10), a table at (20, 10)-(50, 30) split at x 35.
    const std::vector<CCase> cases = {
        {"clockwise", Engine::IO_RotateClockwise, {30, 3, 36, 13}, {10, 20, 30, 50}, {10, 30}, {20, 35, 50}},
        {"upside down", Engine::IO_RotateUpsideDown, {47, 30, 57, 36}, {10, 10, 40, 30}, {10, 25, 40}, {10, 30}},
        {"counterclockwise", Engine::IO_RotateCounterclockwise, {4, 47, 10, 57}, {10, 10, 30, 40}, {10, 30}, {10, 25, 40}},
    };
    auto regionOf = [](IBlock* block) {
        CRegionRects rects;
        block->GetRegion(rects);
        // A region that is not exactly one rectangle gives an empty one, which matches no expected
        // value, so a region broken into pieces fails too.
        return rects.Size() == 1 ? rects[0] : PObj::CRect();
    };
    auto lines = [](ITableSeparators* separators) {
        std::vector<int> positions;
        for (int i = 0; i < separators->Count(); i++)
            positions.push_back(separators->Item(i)->GetPosition());
        return positions;
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        PObj::CPtr<IBatchPage> page = addPage();
        // Held outside the locked scope because the same block objects are checked after the turn
        // and after the undo: the blocks are changed in place, not replaced.
        PObj::CPtr<IBlock> text, table;
        {
            EngineTesting::CPageLocked locked(page);
            PObj::CPtr<IShellLayoutSupport> support = PObj::CreateObject<IShellLayoutSupport>(L"ShellLayoutSupport");
            IBlocks* root = PObj::CheckCast<IContainerBlock>(page->GetLayout()->GetBlock())->GetBlocks();
            // Each tuple holds the variable to fill, the block type and the region, so both blocks
            // are built the same way, the region being set before the insertion.
            for (auto [block, type, rect] : {std::tuple{&text, Engine::BT_Text, PObj::CRect(3, 4, 13, 10)},
                                             std::tuple{&table, Engine::BT_Table, PObj::CRect(20, 10, 50, 30)}}) {
                *block = support->CreateBlock(type);
                CRegionRects rects;
                rects.Add(rect);
                (*block)->SetRegion(rects);
                root->Insert(*block, root->Count());
            }
            // Only the inner line is added. The borders at 20 and 50 come from the region, which
            // is why the lists below have three positions.
            PObj::CheckCast<ITableBlock>(table.Ptr())->VSeparators()->Insert(35);
        }
        // The undo stack from here on: the turn is its only step.
        PObj::CPtr<IUndoStack> stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
        ASSERT_EQ(0u, run(c.operation, nullptr, page));
        {
            EngineTesting::CPageLocked locked(page);
            auto* grid = PObj::CheckCast<ITableBlock>(table.Ptr());
            EXPECT_EQ(c.text, regionOf(text));
            EXPECT_EQ(c.table, regionOf(table));
            EXPECT_EQ(c.columns, lines(grid->VSeparators()));
            EXPECT_EQ(c.rows, lines(grid->HSeparators()));
            // Two cells side by side become two cells one above the other, so the count stays the
            // same whichever way the page turns.
            EXPECT_EQ(2, grid->Cells()->Count());
            ASSERT_TRUE(stack->CanUndo());
            // One call has to bring back the regions and the grid lines together with the image; a
            // separate step for the blocks would leave CanUndo true.
            stack->Undo();
            EXPECT_FALSE(stack->CanUndo()) << "one step";
            EXPECT_EQ(PObj::CRect(3, 4, 13, 10), regionOf(text));
            EXPECT_EQ(PObj::CRect(20, 10, 50, 30), regionOf(table));
            EXPECT_EQ((std::vector<int>{20, 35, 50}), lines(grid->VSeparators()));
            EXPECT_EQ((std::vector<int>{10, 30}), lines(grid->HSeparators()));
        }
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
    }
}

TEST_F(ProcessorImages, SplitPartsBecomePagesAfterTheirOwn)
{
    PObj::CPtr<IBatchPage> first = addPage();
    PObj::CPtr<IBatchPage> split = addPage();
    PObj::CPtr<IBatchPage> last = addPage();
    PObj::CPtr<CTestFiller> filler(new CTestFiller);
    filler->splitRects = {PObj::CRect(0, 0, 30, 40), PObj::CRect(30, 0, 60, 40)};
    // Built here and not through run, because the operation itself is needed afterwards for its
    // processed pages.
    PObj::CPtr<IBatchOperation> op = batch->GetProcessor()->CreateImageOperation(Engine::IO_Split, filler);
    CBatchPagesArray pages;
    // Only the middle page is split, so that both a page before it and one after it can show a
    // wrong position.
    pages.Add(split);
    op->SetPages(pages);
    EXPECT_EQ(0u, IBatchProcessor::ExecuteBatchOperationInproc(op, nullptr, recorder));
    IBatchPages* all = batch->GetPages();
    ASSERT_EQ(4, all->GetCount());
    // The page that was split keeps its object and its place and takes the first part. The second
    // part is inserted right behind it, which moves the last page from 2 to 3.
    EXPECT_EQ(split.Ptr(), all->GetItem(1).Ptr());
    PObj::CPtr<IBatchPage> part = all->GetItem(2);
    EXPECT_EQ(last.Ptr(), all->GetItem(3).Ptr());
    // Both parts carry the mark, the page that was there before as well as the new one; pages not
    // given to the operation do not.
    EXPECT_TRUE(split->GetPreprocessingInfo().SplitFromPage);
    EXPECT_TRUE(part->GetPreprocessingInfo().SplitFromPage);
    EXPECT_FALSE(first->GetPreprocessingInfo().SplitFromPage);
    for (IBatchPage* page : {split.Ptr(), part.Ptr()}) {
        Pix* pix = pixOf(page);
        // The parts meet at x 30, which is exclusive for the first and inclusive for the second,
        // so each is 30 wide and no column is lost or doubled.
        EXPECT_EQ(30, pixGetWidth(pix));
        EXPECT_EQ(40, pixGetHeight(pix));
        pixDestroy(&pix);
    }
    CBatchPagesArray processed;
    op->GetProcessedPages(processed);
    // One page went in and two come out: the new page counts as processed and follows the one it
    // was split from, so a caller can go on with both.
    ASSERT_EQ(2, processed.Size());
    EXPECT_EQ(split.Ptr(), processed[0].Ptr());
    EXPECT_EQ(part.Ptr(), processed[1].Ptr());
}

}  // namespace
