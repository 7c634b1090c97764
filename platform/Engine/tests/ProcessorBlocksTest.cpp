// The processor's synchronous calls: block files saved and laid onto pages of other sizes,
// damaged block files, text and layout deletion, document synthesis; and a folder batch that keeps
// what recognition put into its pages.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"

namespace {

using EngineTesting::Utf8Of;

// Widens byte by byte, so each char becomes one wide character. That is right for ASCII only,
// which the file names, error names and temporary paths passed here have to be.
PObj::CUnicodeString Text(const std::string& text)
{
    return PObj::CUnicodeString(std::wstring(text.begin(), text.end()).c_str());
}

// Each test gets its own temporary folder for block files and its own batch held in memory. The
// folder is declared first, so it is created before the batch and removed after it.
class ProcessorBlocks : public ::testing::Test {
protected:
    ProcessorBlocks() : folder(PObj::TempFile::GetTemporaryDir()), batch(EngineTesting::CreateMemoryBatch()) {}

    // Only the size is set and the rest of the fixture keeps its defaults, because block scaling
    // depends on width and height alone.
    PObj::CPtr<IBatchPage> addPage(int width, int height)
    {
        EngineTesting::CPageFixture fixture;
        fixture.Width = width;
        fixture.Height = height;
        return EngineTesting::AddPage(batch, fixture);
    }
    std::string path(const std::string& name) const { return Utf8Of(folder.GetName()) + "/" + name; }
    // Type and first rectangle of every block at the top of the page, and the table's columns.
    std::vector<std::string> describe(IBatchPage* page)
    {
        // The lock lives until the function returns, so the whole layout is read under it. Callers
        // must not rely on a lock of their own; they call this after their locked scopes have
        // ended.
        EngineTesting::CPageLocked locked(page);
        std::vector<std::string> out;
        IBlocks* blocks = PObj::CheckCast<IContainerBlock>(page->GetLayout()->GetBlock())->GetBlocks();
        for (int i = 0; i < blocks->Count(); i++) {
            IBlock* block = blocks->Item(i);
            CRegionRects rects;
            block->GetRegion(rects);
            // Taking the first rectangle needs a region that is not empty. A text block at (50,
            // 100)-(250, 200) gives "0 50,100,250,200".
            std::string line = std::to_string(block->GetType()) + " " + std::to_string(rects[0].left) + "," +
                               std::to_string(rects[0].top) + "," + std::to_string(rects[0].right) + "," +
                               std::to_string(rects[0].bottom);
            // Only tables get the suffix: a grid of 2 by 3 adds " cells 6". A lost grid line
            // therefore changes the string even when the table's rectangle is right.
            if (auto* table = dynamic_cast<ITableBlock*>(block))
                line += " cells " + std::to_string(table->Cells()->Count());
            out.push_back(line);
        }
        return out;
    }

    CTempFolder folder;
    PObj::CPtr<IBatch> batch;
};

TEST_F(ProcessorBlocks, SavedBlocksAreLaidOntoPagesScaledToEachPage)
{
    PObj::CPtr<IBatchPage> source = addPage(1000, 2000);
    {
        // The braces end the page lock before SaveBlocks is called on the same page.
        EngineTesting::CPageLocked locked(source);
        IBlock* root = source->GetLayout()->GetBlock();
        EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(100, 200, 500, 400));
        IBlock* table = EngineTesting::AddBlock(root, Engine::BT_Table, PObj::CRect(100, 1000, 900, 1600));
        EngineTesting::SetTableGrid(table, 2, 3);
        EngineTesting::AddBlock(root, Engine::BT_Picture, PObj::CRect(0, 1800, 1000, 2000));
    }
    const PObj::CUnicodeString file = Text(path("layout.blocks"));
    batch->GetProcessor()->SaveBlocks(source, file);
    // A target of the source's size has scale 1, so its description must match the source's
    // exactly.
    PObj::CPtr<IBatchPage> same = addPage(1000, 2000);
    PObj::CPtr<IBatchPage> half = addPage(500, 1000);
    {
        // What a page had goes: its blocks, its text and its reading.
        EngineTesting::CPageLocked locked(half);
        // This block is not in the file. If loading added to the layout instead of replacing it,
        // the half-size page would describe four blocks and not three.
        IBlock* old = EngineTesting::AddBlock(half->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(1, 1, 9, 9));
        EngineTesting::AddText(half, old, {L"old"});
        PObj::CheckCast<IBatchPageEditor>(half.Ptr())->SetEvent(IBatchPageEditor::E_Recognized, L"u", L"a", L"r", 1);
    }
    CBatchPagesArray targets;
    targets.Add(same);
    targets.Add(half);
    // Both pages go through one call with the same file, so the scale has to be worked out for
    // each page and not once for the file. Zero means that no page was left out.
    EXPECT_EQ(0u, batch->GetProcessor()->LoadBlocks(targets, file, nullptr, nullptr));
    EXPECT_EQ(describe(source), describe(same));
    // 500/1000 and 1000/2000 are both one half, so the text block (100, 200, 500, 400) becomes
    // (50, 100, 250, 200) and the table (100, 1000, 900, 1600) becomes (50, 500, 450, 800). The
    // grid keeps its 2 x 3 = 6 cells.
    EXPECT_EQ((std::vector<std::string>{"0 50,100,250,200", "3 50,500,450,800 cells 6", "1 0,900,500,1000"}),
              describe(half));
    // The recognised event set above belonged to the old blocks and must go with them.
    EXPECT_FALSE(half->IsRecognized());
}

TEST_F(ProcessorBlocks, ADamagedBlockFileChangesNoPage)
{
    PObj::CPtr<IBatchPage> page = addPage(1000, 1000);
    {
        // The page needs a block of its own, or a load that wrongly cleared the layout would look
        // the same as one that changed nothing.
        EngineTesting::CPageLocked locked(page);
        EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(10, 10, 90, 90));
    }
    const std::vector<std::string> before = describe(page);
    // Each entry breaks one rule: an empty file, text that is no XML, a foreign root, version 2,
    // zero width (which could not be scaled from), an unknown block type 9, a rectangle reaching x
    // 50 on a page 10 wide, a block without a rectangle, and a column in a block of type 0, which
    // is text.
    const char* damaged[] = {
        "",
        "not xml",
        "<other version=\"1\" width=\"10\" height=\"10\"/>",
        "<pelmBlocks version=\"2\" width=\"10\" height=\"10\"/>",
        "<pelmBlocks version=\"1\" width=\"0\" height=\"10\"/>",
        "<pelmBlocks version=\"1\" width=\"10\" height=\"10\"><block type=\"9\" layer=\"1\" attributes=\"0\" "
        "background=\"0\"><rect left=\"0\" top=\"0\" right=\"5\" bottom=\"5\"/></block></pelmBlocks>",
        "<pelmBlocks version=\"1\" width=\"10\" height=\"10\"><block type=\"0\" layer=\"1\" attributes=\"0\" "
        "background=\"0\"><rect left=\"0\" top=\"0\" right=\"50\" bottom=\"5\"/></block></pelmBlocks>",
        "<pelmBlocks version=\"1\" width=\"10\" height=\"10\"><block type=\"0\" layer=\"1\" attributes=\"0\" "
        "background=\"0\"/></pelmBlocks>",
        "<pelmBlocks version=\"1\" width=\"10\" height=\"10\"><block type=\"0\" layer=\"1\" attributes=\"0\" "
        "background=\"0\"><rect left=\"0\" top=\"0\" right=\"5\" bottom=\"5\"/><column position=\"3\"/></block></pelmBlocks>",
    };
    CBatchPagesArray pages;
    pages.Add(page);
    for (const char* content : damaged) {
        SCOPED_TRACE(content);
        // The temporary stream closes at the end of this statement, so the content is in the file
        // before LoadBlocks opens it. Truncation removes what the previous case wrote.
        std::ofstream(path("damaged.blocks"), std::ios::trunc) << content;
        // Stays false both when nothing is thrown and when the error is a different one, so either
        // fails the check below.
        bool refused = false;
        try {
            batch->GetProcessor()->LoadBlocks(pages, Text(path("damaged.blocks")), nullptr, nullptr);
        } catch (PObj::CCheckException* e) {
            // The exception arrives as a pointer that the handler must release with Delete, so the
            // error is compared first.
            refused = e->Error() == PObj::CError(L"ERR_EN_BAD_BLOCKS_FILE");
            e->Delete();
        }
        EXPECT_TRUE(refused);
        // The same page serves all the cases, so a block file must be refused before any of its
        // blocks reach the page.
        EXPECT_EQ(before, describe(page));
    }
}

TEST_F(ProcessorBlocks, DeletionClearsTextOrLayoutAndSynthesisBuildsTheStructure)
{
    PObj::CPtr<IBatchPage> page = addPage(1000, 1000);
    // Stands in for a recognition run by setting what one leaves behind: a block, its text, the
    // recognised event and the counts. The 8 symbols are the letters of "some text" without the
    // space.
    auto recognise = [&] {
        EngineTesting::CPageLocked locked(page);
        IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(10, 10, 90, 90));
        EngineTesting::AddText(page, block, {L"some text"});
        auto* editor = PObj::CheckCast<IBatchPageEditor>(page.Ptr());
        editor->SetEvent(IBatchPageEditor::E_Recognized, L"u", L"a", L"r", 1);
        editor->SetSymbolCounts(8, 1);
    };
    recognise();
    CBatchPagesArray pages;
    pages.Add(page);
    batch->GetProcessor()->SynthesizeDocument(pages, nullptr);
    EXPECT_TRUE(page->IsPageRecognized());
    // Deleting text takes the reading, the document structure and the symbol counts but leaves the
    // blocks, which is why HasBlocks still holds below.
    EXPECT_EQ(0u, batch->GetProcessor()->DeleteText(pages, nullptr, nullptr));
    EXPECT_FALSE(page->IsRecognized());
    EXPECT_FALSE(page->IsDocumentStructureFound());
    EXPECT_TRUE(page->HasBlocks());
    // Starting at -1 shows that the zero was written by GetSymbolCounts and was not there before.
    int total = -1, uncertain = -1;
    page->GetSymbolCounts(total, uncertain);
    EXPECT_EQ(0, total);
    {
        EngineTesting::CPageLocked locked(page);
        CBlocksArray blocks;
        page->GetLayout()->GetBlock()->CollectBlocks(Engine::BS_AllTextBlocks, blocks);
        DocumentProcessing::CBlockId id;
        id.CreateFromString(blocks[0]->GetId());
        // The text block still has its text object after the deletion; it is only empty, with no
        // paragraphs.
        EXPECT_EQ(0, (*page->GetTextStorage()->GetTextsOfTextBlock(id))[0]->GetAsText()->GetParagraphsCount());
    }
    EXPECT_EQ(0u, batch->GetProcessor()->DeleteLayout(pages, nullptr, nullptr));
    EXPECT_FALSE(page->HasBlocks());
    // Synthesis leaves pages that were never read.
    batch->GetProcessor()->SynthesizeDocument(pages, nullptr);
    EXPECT_FALSE(page->IsDocumentStructureFound());
}

TEST_F(ProcessorBlocks, AFolderBatchKeepsWhatRecognitionFound)
{
    // The batch gets a folder apart from the fixture's, which holds the text file that recognition
    // reads.
    CTempFolder scratch{PObj::TempFile::GetTemporaryDir()};
    const PObj::CUnicodeString where = PObj::FileSystem::Merge(scratch.GetName(), L"document");
    const std::string image = path("scan.png");
    // The recogniser takes its result from the text file named after the image: a block with its
    // rectangle, then its lines after ">".
    std::ofstream(image + ".txt") << "text 10 10 400 100\n> Kept across a restart.\n";
    {
        PObj::CPtr<IBatch> folderBatch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        folderBatch->Create(where);
        EngineTesting::CPageFixture fixture;
        fixture.Source.Kind = 1;
        fixture.Source.Path = Text(image);
        PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(folderBatch, fixture);
        PObj::CPtr<IBatchOperation> operation = folderBatch->GetProcessor()->CreateRecognitionOperation(0);
        CBatchPagesArray pages;
        pages.Add(page);
        operation->SetPages(pages);
        // A successful recognition does not return 0 here but asks for synthesis, which is the
        // next call.
        EXPECT_EQ(Engine::PPR_DocumentSynthesysNeeded,
                  IBatchProcessor::ExecuteBatchOperationInproc(operation, nullptr, nullptr));
        folderBatch->GetProcessor()->SynthesizeDocument(pages, nullptr);
        folderBatch->GetProcessor()->UpdateDocument();
        folderBatch->Close();
    }
    // A second batch object opens the folder after the first was closed and released, so the
    // checks below test what was stored.
    PObj::CPtr<IBatch> reopened = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    reopened->Open(where);
    PObj::CPtr<IBatchPage> page = reopened->GetPages()->GetItem(0);
    EXPECT_TRUE(page->IsPageRecognized());
    int total = 0, uncertain = 0;
    page->GetSymbolCounts(total, uncertain);
    // Spaces are not counted: 4 + 6 + 1 + 8 = 19 for "Kept across a restart.", full stop included.
    EXPECT_EQ(19, total);
    {
        EngineTesting::CPageLocked locked(page);
        CBlocksArray blocks;
        page->GetLayout()->GetBlock()->CollectBlocks(Engine::BS_AllTextBlocks, blocks);
        // Must stop the test on failure, since blocks[0] is read next.
        ASSERT_EQ(1, blocks.Size());
        DocumentProcessing::CBlockId id;
        id.CreateFromString(blocks[0]->GetId());
        IText* text = (*page->GetTextStorage()->GetTextsOfTextBlock(id))[0]->GetAsText();
        EXPECT_EQ(L"Kept across a restart.", EngineTesting::TextOf(text->GetParagraph(0)));
    }
    reopened->Close();
}

}  // namespace
