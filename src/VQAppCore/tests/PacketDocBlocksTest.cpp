// The document's block actions on the engine: a table analysed again on a recognised and on an
// unrecognised page, blocks read and copied to the general pasteboard, the parts collected for the
// clipboard; and the block templates read back from the recording executor.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Cocoa/NSImage.h"
#include "Cocoa/NSPasteboard.h"
#include "PObjTesting.h"
#include "PacketDocTesting.h"
#include "VQAppCore/BatchListeners.h"
#include "VQAppCore/ClipboardExport.h"
#include "VQAppCore/OverViewCmdTargets.h"
#include "VQAppCore/VQDocument.h"
#include "VQAppCore/SystemHelpers.h"

namespace PacketDocBlocksTesting {
namespace {

using PacketDocTesting::CPacketDocTest;

// The picture of the rectangles: fixed TIFF-like bytes, with the rectangles it was asked for.
class CTestPictureConverter : public IBlockPictureConverter {
public:
    NSRef<NSData> TIFFOfRects(IBatchPage*, const CRegionRects& rects) override
    {
        // Rectangles pile up over all calls, so an empty list also proves that no picture was
        // wanted.
        for (int i = 0; i < rects.Size(); i++)
            asked.push_back(rects[i]);
        // An array and not a pointer, so that sizeof gives the full 12 bytes: 11 characters, the
        // zero in the middle among them, and the closing zero. A length by strlen would stop after
        // the third.
        static const char bytes[] = "II*\0picture";
        return NSData::dataWithBytes(bytes, sizeof(bytes));
    }
    std::vector<PObj::CRect> asked;
};

// Blocks here come from real analysis and reading on the engine. The fixture makes a page with
// known contents, looks up its blocks and texts, and reads the pasteboard back as strings.
class PacketDocBlocksTest : public CPacketDocTest {
protected:
    void SetUp() override
    {
        CPacketDocTest::SetUp();
        // The exporter's converter is one for the whole process; the one replaced is kept both for
        // TearDown and for the tests that want real pictures.
        previousConverter = CBlockGroupToClipboardExporter::SetPictureConverter(&converter);
        // The general pasteboard outlives a test, so it starts empty here and is emptied again at
        // the end.
        NSPasteboard::generalPasteboard()->clearContents();
    }
    void TearDown() override
    {
        // The exporter points to a member of this fixture, so the former converter must be back
        // before the fixture is destroyed.
        CBlockGroupToClipboardExporter::SetPictureConverter(previousConverter);
        NSPasteboard::generalPasteboard()->clearContents();
        CPacketDocTest::TearDown();
    }
    // A page of the document whose image comes with the engine's reading of it; analysed.
    PObj::CPtr<IBatchPage> AddLetterPage()
    {
        const std::string image = Path("letter.png");
        // The engine's reading lies beside the image as a .txt file: a kind and its rectangle,
        // then the texts. The table has 2 by 2 cells. The stream is a temporary, so the file is
        // written and closed when the statement ends. The literal is split after \x9F because the
        // following e would be taken as another hex digit.
        std::ofstream(image + ".txt") << "# a letter\n"
                                         "text 100 100 900 300 German\n"
                                         "> Sehr geehrte Damen,\n"
                                         "> die Gr\xC3\xB6\xC3\x9F" "e passt.\n"
                                         "table 100 400 900 700 2 2\n"
                                         "> Name\n> Value\n> Paper\n> 12\n"
                                         "picture 100 800 500 1200\n";
        EngineTesting::CPageFixture fixture;
        fixture.Width = 1000;
        fixture.Height = 1400;
        fixture.Source.Kind = 1;
        fixture.Source.Path = SettingsTesting::Wide(image);
        PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(document->Batch(), fixture);
        // Stored before the analysis runs on the page.
        document->Batch()->GetPages()->Commit();
        // Only the layout is analysed: the page has blocks now but no text, which is the
        // unrecognised state the table test starts from.
        Run(document->Batch()->GetProcessor()->CreateLayoutAnalysisOperation(), page);
        return page;
    }
    // Carries out an operation on one page within the calling process, so the result can be
    // checked right after the call.
    void Run(IBatchOperation* operation, IBatchPage* page)
    {
        CBatchPagesArray pages;
        pages.Add(PObj::CPtr<IBatchPage>(page));
        operation->SetPages(pages);
        IBatchProcessor::ExecuteBatchOperationInproc(operation, nullptr, nullptr);
    }
    void Recognize(IBatchPage* page)
    {
        Run(document->Batch()->GetProcessor()->CreateRecognitionOperation(0), page);
        // Follows the recognition, since it works on the page that has just been read.
        CBatchSynthesizer(document->Batch(), nullptr).SynthesizerPage(PObj::CPtr<IBatchPage>(page));
    }
    // The blocks at the top of the page, by their types.
    PObj::CPtr<IBlock> Block(IBatchPage* page, Engine::TBlockType type)
    {
        // Looks only at the blocks directly under the root and returns the first of the type, null
        // if there is none. Analysis can replace blocks, so callers ask again afterwards and do
        // not keep an old pointer.
        EngineTesting::CPageLocked locked(page);
        IBlocks* blocks = PObj::CheckCast<IContainerBlock>(page->GetLayout()->GetBlock())->GetBlocks();
        for (int i = 0; i < blocks->Count(); i++)
            if (blocks->Item(i)->GetType() == type)
                return PObj::CPtr<IBlock>(blocks->Item(i));
        return PObj::CPtr<IBlock>();
    }
    // The paragraphs of the texts within the block.
    std::vector<std::wstring> Paragraphs(IBatchPage* page, IBlock* block)
    {
        EngineTesting::CPageLocked locked(page);
        std::vector<std::wstring> texts;
        // For a table this gathers the text blocks inside it, so the texts of the cells come out;
        // for a text block its own text.
        CBlocksArray blocks;
        block->CollectBlocks(Engine::BS_AllTextBlocks, blocks);
        for (int b = 0; b < blocks.Size(); b++) {
            DocumentProcessing::CBlockId id;
            id.CreateFromString(blocks[b]->GetId());
            const auto* elements = page->GetTextStorage()->GetTextsOfTextBlock(id);
            // The list of elements is null for a block without text, hence the test in the loop
            // condition; such a block adds nothing.
            for (int e = 0; elements && e < elements->Size(); e++)
                for (int p = 0; p < (*elements)[e]->GetAsText()->GetParagraphsCount(); p++)
                    texts.push_back(EngineTesting::TextOf((*elements)[e]->GetAsText()->GetParagraph(p)));
        }
        return texts;
    }
    static std::string PasteboardString()
    {
        NSRef<NSString> text = NSPasteboard::generalPasteboard()->stringForType(NSPasteboardTypeString);
        // The marker tells a pasteboard without a string from one that holds an empty string.
        return text ? text->UTF8String() : std::string("<none>");
    }
    static std::vector<std::string> PasteboardTypes()
    {
        std::vector<std::string> types;
        NSRef<NSArray> held = NSPasteboard::generalPasteboard()->types();
        for (NSUInteger i = 0; i < held->count(); i++)
            types.push_back(dynamic_cast<NSString*>(held->objectAtIndex(i))->UTF8String());
        return types;
    }

    CTestPictureConverter converter;
    IBlockPictureConverter* previousConverter = nullptr;
};

// The same table is analysed before and after the page is recognised. Only in the second case must
// the cells have text afterwards.
TEST_F(PacketDocBlocksTest, ATableIsReadAgainOnlyOnARecognisedPage)
{
    document->CreateUntitledBatch(false);
    PObj::CPtr<IBatchPage> page = AddLetterPage();
    PObj::CPtr<IBlock> table = Block(page, Engine::BT_Table);
    ASSERT_TRUE(table);
    document->AnalyzeTable(page, table);
    // The analysis left the page unread, so the cells are empty.
    EXPECT_FALSE(page->IsRecognized());
    EXPECT_TRUE(Paragraphs(page, Block(page, Engine::BT_Table)).empty());
    // The whole list is compared: one process so far, with this text shown.
    EXPECT_EQ(std::vector<std::string>{"Analyzing the area"}, factory.processTexts);

    Recognize(page);
    ASSERT_TRUE(page->IsPageRecognized());
    // The analysis makes new cells; only a new reading brings their text back.
    document->AnalyzeTable(page, Block(page, Engine::BT_Table));
    EXPECT_TRUE(page->IsPageRecognized());
    // The four texts of the table in the letter, in the order of its cells. They would be missing
    // if the analysis were not followed by a reading, and the block is fetched again since the old
    // one may be gone.
    EXPECT_EQ((std::vector<std::wstring>{L"Name", L"Value", L"Paper", L"12"}),
              Paragraphs(page, Block(page, Engine::BT_Table)));
    {
        // Held by the test, the lock plays another process in progress; the analysis is refused
        // with a message.
        CBatchProcessLock busy;
        EXPECT_EQ(L"ERR_SH_BATCH_ALREADY_IN_PROCESS",
                  PObjTesting::CheckErrorOf([&] { document->AnalyzeTable(page, Block(page, Engine::BT_Table)); }));
    }
    // A missing block is an internal error, unlike the busy lock, which gives a message.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->AnalyzeBlock(page, PObj::CPtr<IBlock>()); }));
}

// Three copies in a row: nothing, texts with a table, and a picture alone. What the pasteboard
// holds after each shows which formats the blocks bring.
TEST_F(PacketDocBlocksTest, ReadBlocksAreCopiedAsUnicodeTextAndRtfAndPicturesAsTiff)
{
    document->CreateUntitledBatch(false);
    PObj::CPtr<IBatchPage> page = AddLetterPage();
    // The block editor works on the open page.
    document->OpenPage(page, 2);
    // An empty list leaves the pasteboard as it was.
    NSPasteboard::generalPasteboard()->setString(NSString::stringWithUTF8String("before").get(),
                                                 NSPasteboardTypeString);
    // An empty list counts as success, so true alone does not mean that something was copied.
    EXPECT_TRUE(document->ReadAndCopyBlocks(page, CBlocksArray()));
    EXPECT_EQ("before", PasteboardString());

    CBlocksArray texts;
    texts.Add(Block(page, Engine::BT_Text).Ptr());
    texts.Add(Block(page, Engine::BT_Table).Ptr());
    // Collects the warnings of the process, so that a failed reading would show its text in the
    // comparison below.
    PacketDocTesting::CScriptedMessageBoxes messages(1);
    {
        PObj::CMessageHandlerSwitcher switcher(&messages);
        EXPECT_TRUE(document->ReadAndCopyBlocks(page, texts));
    }
    EXPECT_EQ(std::vector<std::string>{}, messages.warnings);
    const std::string copied = PasteboardString();
    // The UTF-16 text replaced the 8-bit one, which cannot hold these letters.
    EXPECT_NE(std::string::npos, copied.find("Sehr geehrte Damen,")) << copied;
    // The expected letters are UTF-8 bytes, as UTF8String gives them; the literal is broken before
    // the e so that it does not join the hex escape.
    EXPECT_NE(std::string::npos, copied.find("die Gr\xC3\xB6\xC3\x9F" "e passt.")) << copied;
    EXPECT_NE(std::string::npos, copied.find("Paper")) << copied;
    NSRef<NSData> rtf = NSPasteboard::generalPasteboard()->dataForType(NSPasteboardTypeRTF);
    ASSERT_TRUE(rtf);
    // An RTF document opens with a brace, a backslash and rtf, five bytes in all.
    EXPECT_EQ(0, memcmp(rtf->bytes(), "{\\rtf", 5));
    EXPECT_TRUE(NSPasteboard::generalPasteboard()->dataForType(NSPasteboardTypeTIFF) == nullptr);
    // Without picture blocks the converter is not even asked, so the missing TIFF is no failed
    // conversion.
    EXPECT_TRUE(converter.asked.empty());

    // Picture blocks alone give only the picture.
    CBlocksArray pictures;
    pictures.Add(Block(page, Engine::BT_Picture).Ptr());
    EXPECT_TRUE(document->ReadAndCopyBlocks(page, pictures));
    // The only type left: the text and RTF of the copy before are gone, so each copy replaces the
    // contents and does not add to them.
    EXPECT_EQ(std::vector<std::string>{"public.tiff"}, PasteboardTypes());
    NSRef<NSData> tiff = NSPasteboard::generalPasteboard()->dataForType(NSPasteboardTypeTIFF);
    ASSERT_TRUE(tiff);
    // Compares the 11 characters without the closing zero; memcmp goes on past the zero in the
    // middle, where a string comparison would stop.
    EXPECT_EQ(0, memcmp(tiff->bytes(), "II*\0picture", 11));
    ASSERT_EQ(1u, converter.asked.size());
    // The picture's rectangle as the letter file gives it, in coordinates of the page.
    EXPECT_TRUE(converter.asked[0] == PObj::CRect(100, 800, 500, 1200));
}

// Here the real converter works on the page image, so the TIFF is decoded and its pixels are
// checked in place of fixed bytes.
TEST_F(PacketDocBlocksTest, PicturesAreCutFromThePageImageByTheImageLibrary)
{
    // The converter the application starts with, not the test's.
    CBlockGroupToClipboardExporter::SetPictureConverter(previousConverter);
    document->CreateUntitledBatch(false);
    PObj::CPtr<IBatchPage> page = AddLetterPage();
    document->OpenPage(page, 2);
    CBlocksArray blocks;
    blocks.Add(Block(page, Engine::BT_Text).Ptr());
    blocks.Add(Block(page, Engine::BT_Picture).Ptr());
    EXPECT_TRUE(document->ReadAndCopyBlocks(page, blocks));
    EXPECT_NE(std::string::npos, PasteboardString().find("Sehr geehrte Damen,"));

    // The picture block's rectangle of the (white) page image, as TIFF and as PNG.
    NSRef<NSData> tiff = NSPasteboard::generalPasteboard()->dataForType(NSPasteboardTypeTIFF);
    ASSERT_TRUE(tiff);
    NSBitmapPixels pixels;
    // Decoding must succeed before the size means anything, hence the fatal check.
    ASSERT_TRUE(NSReadTIFFPixels(tiff->bytes(), tiff->length(), pixels));
    // The picture spans 100 to 500 across and 800 to 1200 down, which is 400 by 400 pixels at the
    // page's own size.
    EXPECT_EQ(400u, pixels.width);
    EXPECT_EQ(400u, pixels.height);
    // Four bytes for each pixel, all 255: white and fully opaque. A cut that missed the page image
    // would hardly give this.
    EXPECT_EQ(std::vector<uint8_t>(pixels.rgba.size(), 255), pixels.rgba);
    NSRef<NSData> png = NSPasteboard::generalPasteboard()->dataForType(NSPasteboardTypePNG);
    ASSERT_TRUE(png);
    // The first four bytes of the signature that opens a PNG file.
    EXPECT_EQ(0, memcmp(png->bytes(), "\x89PNG", 4));
}

// Builds one page by hand with five blocks and writes each collected part as a line, so that
// order, text range and cells can be compared at once.
TEST_F(PacketDocBlocksTest, PartsSkipTextBlocksWithoutTextAndGoOn)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch);
    EngineTesting::CPageLocked locked(page);
    IBlock* root = page->GetLayout()->GetBlock();
    // A text block that never gets a text; no part may come from it, and the blocks after it must
    // still be handled.
    IBlock* unknown = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(0, 0, 100, 100));
    IBlock* table = EngineTesting::AddBlock(root, Engine::BT_Table, PObj::CRect(0, 200, 300, 400));
    // Three columns and two rows, which come back as the cell range 0,0,3,2.
    EngineTesting::SetTableGrid(table, 3, 2);
    IBlock* text = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(0, 500, 300, 600));
    EngineTesting::AddText(page, text, {L"one", L"three"});
    // An element of a text block that is no text gives no part.
    DocumentProcessing::CBlockId textId;
    textId.CreateFromString(text->GetId());
    // Becomes the second element of the text block. No expected line has an element index of 1, so
    // it is passed over.
    page->GetTextStorage()->AddPageElement(textId, IPageElement::PEK_Barcode);
    IBlock* picture = EngineTesting::AddBlock(root, Engine::BT_Picture, PObj::CRect(0, 700, 300, 800));
    IBlock* separator = EngineTesting::AddBlock(root, Engine::BT_Separator, PObj::CRect(0, 900, 300, 905));
    CBlocksArray blocks;
    for (IBlock* block : {unknown, table, text, picture, separator})
        blocks.Add(block);

    PObj::CArray<Export::CBlockPartForExport> parts;
    CBlockGroupToClipboardExporter::collectBlocksParts(page, blocks, parts);
    std::vector<std::string> described;
    for (int i = 0; i < parts.Size(); i++) {
        const Export::CBlockPartForExport& part = parts[i];
        // Block ids differ from run to run, so they are turned into names; a block that is neither
        // the table nor the filled text is called other.
        std::string line = SettingsTesting::Narrow(part.BlockId.ToString()) == SettingsTesting::Narrow(table->GetId())
                               ? "table"
                           : SettingsTesting::Narrow(part.BlockId.ToString()) == SettingsTesting::Narrow(text->GetId())
                               ? "text"
                               : "other";
        // Written as element, paragraph and offset of the start, the same of the end, and then the
        // cells as left, top, right, bottom.
        line += " " + std::to_string(part.Start.ElementIndex) + "," + std::to_string(part.Start.ParagraphIndex) + "," +
                std::to_string(part.Start.Offset) + "-" + std::to_string(part.End.ElementIndex) + "," +
                std::to_string(part.End.ParagraphIndex) + "," + std::to_string(part.End.Offset) + " cells " +
                std::to_string(part.Cells.left) + "," + std::to_string(part.Cells.top) + "," +
                std::to_string(part.Cells.right) + "," + std::to_string(part.Cells.bottom);
        described.push_back(line);
    }
    // A text gives one part for each paragraph, ending at its length: 3 for "one" and 5 for
    // "three". The table is a single part described by its cells, with an empty text range.
    EXPECT_EQ((std::vector<std::string>{"table 0,0,0-0,0,0 cells 0,0,3,2", "text 0,0,0-0,0,3 cells 0,0,0,0",
                                        "text 0,1,0-0,1,5 cells 0,0,0,0", "other 0,0,0-0,0,0 cells 0,0,0,0"}),
              described);
    CRegionRects rects;
    CBlockGroupToClipboardExporter::collectImageRects(page, blocks, rects);
    // Of the five blocks only the picture gives a rectangle; the separator does not count as an
    // image.
    ASSERT_EQ(1, rects.Size());
    EXPECT_TRUE(rects[0] == PObj::CRect(0, 700, 300, 800));
}

// Replaces the page's blocks by one large area, lets the engine analyse it, and then reads and
// tries to copy what it found.
TEST_F(PacketDocBlocksTest, AnAreaIsAnalysedIntoBlocksAndFailedReadingsBecomeWarnings)
{
    document->CreateUntitledBatch(false);
    PObj::CPtr<IBatchPage> page = AddLetterPage();
    PObj::CPtr<IBlock> area;
    {
        EngineTesting::CPageLocked locked(page);
        PObj::CArray<int> all;
        IBlocks* blocks = PObj::CheckCast<IContainerBlock>(page->GetLayout()->GetBlock())->GetBlocks();
        for (int i = 0; i < blocks->Count(); i++)
            all.Add(i);
        // All indexes go in one call; deleting one by one would shift those still to come.
        blocks->DeleteAt(all);
        // Reaches down to 750, so it covers the text (100 to 300) and the table (400 to 700) but
        // not the picture, which starts at 800.
        area = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_AnalysisArea,
                                       PObj::CRect(0, 0, 1000, 750));
    }
    document->AnalyzeBlock(page, area);
    EXPECT_TRUE(Block(page, Engine::BT_Text));
    EXPECT_TRUE(Block(page, Engine::BT_Table));
    // The area is used up by its analysis: the blocks found take its place.
    EXPECT_FALSE(Block(page, Engine::BT_AnalysisArea));

    // Reading the blocks of the page puts their text in; the result tells no cancellation.
    CBlocksArray texts;
    texts.Add(Block(page, Engine::BT_Text).Ptr());
    EXPECT_TRUE(document->ReadBlocks(page, texts));
    EXPECT_EQ((std::vector<std::wstring>{L"Sehr geehrte Damen,", L"die Gr\u00f6\u00dfe passt."}),
              Paragraphs(page, Block(page, Engine::BT_Text)));
    // Copying from a page that is not open fails inside the process: a warning and false.
    PacketDocTesting::CScriptedMessageBoxes messages(1);
    {
        PObj::CMessageHandlerSwitcher switcher(&messages);
        // Unlike the copy tests above, this one never calls OpenPage, and that alone makes the
        // copy fail; the same blocks were read without trouble just before.
        EXPECT_FALSE(document->ReadAndCopyBlocks(page, texts));
    }
    EXPECT_EQ(1u, messages.warnings.size());
    // The failure inside the process must still free the lock for the next action.
    EXPECT_FALSE(CBatchProcessLock::IsInProcess());
}

// The pages start without blocks, so a template loads unasked; once two of them have blocks, the
// question names just those two.
TEST_F(PacketDocBlocksTest, TemplatesAreLoadedAfterAQuestionOnTheAnalysedPagesOnly)
{
    CreateWithPages(5);
    PacketDocTesting::CScriptedMessageBoxes allow(1);
    // Stays installed to the end of the test, so both loadings answer to the same object and its
    // list of questions.
    PObj::CMessageHandlerSwitcher switcher(&allow);
    CBatchPagesArray all;
    for (int number = 1; number <= 5; number++)
        all.Add(document->GetPageByNumber(number));
    // No question is expected, because no page has anything to lose yet.
    document->LoadBlocksTemplate(all, L"/templates/form.blk");
    EXPECT_TRUE(allow.asked.empty());
    ASSERT_EQ(1u, factory.recording.Runs.size());
    const PacketDocTesting::CRecordedRun& run = factory.recording.Runs[0];
    EXPECT_EQ(std::vector<int>{TAOT_Layout}, run.Types());
    EXPECT_EQ("Loading areas...", run.Name);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), Numbers(run.Pages));
    const CTALayoutSettings& settings = static_cast<CTALayout*>(run.Scenario->GetOperation(0))->GetSettings();
    EXPECT_EQ(CTALayoutSettings::M_BlockFile, settings.mode);
    EXPECT_EQ("/templates/form.blk", SettingsTesting::Narrow(settings.blockFileName));

    // A single block is enough to make pages 2 and 4 count as having a layout.
    for (int number : {2, 4}) {
        IBatchPage* page = Page(number);
        EngineTesting::CPageLocked locked(page);
        EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(0, 0, 10, 10));
    }
    // The handler looks up its answer when asked, so changing it here turns the same object from
    // agreeing to refusing.
    allow.answer = 2;
    document->LoadBlocksTemplate(all, L"/templates/form.blk");
    // All five pages were passed, but only those with blocks are named.
    EXPECT_EQ(std::vector<std::string>{"This will delete the areas and text from the pages 2, 4. Do you want to proceed?"},
              allow.asked);
    // Still the first run: the refusal holds for the whole set, not only for pages 2 and 4.
    EXPECT_EQ(1u, factory.recording.Runs.size());

    // Saving runs over the one page, without progress text.
    PObj::CPtr<IBatchPage> second = document->GetPageByNumber(2);
    {
        EngineTesting::CPageLocked locked(second);
        // The saving is checked only where the page allows it; the lock around it covers the
        // question as well as the saving.
        if (second->CanSaveBlocksTemplate()) {
            document->SaveBlocksTemplate(second, L"/templates/saved.blk");
            ASSERT_EQ(2u, factory.recording.Runs.size());
            EXPECT_EQ(std::vector<int>{TAOT_SaveBlocks}, factory.recording.Runs[1].Types());
            EXPECT_EQ("/templates/saved.blk",
                      SettingsTesting::Narrow(static_cast<CTASaveBlocks*>(factory.recording.Runs[1].Scenario->GetOperation(0))
                                                  ->GetSettings()
                                                  .fileName));
        }
    }
    // Saving needs a page; null is an internal error and not an empty run.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->SaveBlocksTemplate(nullptr, L"/x.blk"); }));
}


// The overview's "read and copy" command reaches the document through the application's host: the
// selected text and picture blocks of the open page end on the pasteboard as text, RTF and the TIFF
// of the picture's part of the page image.
TEST_F(PacketDocBlocksTest, TheOverviewsReadAndCopyPutsTextRtfAndThePicture)
{
    NSAutoreleasePool pool;  // as the run loop's for an event
    CBlockGroupToClipboardExporter::SetPictureConverter(previousConverter);
    document->CreateUntitledBatch(false);
    PObj::CPtr<IBatchPage> page = AddLetterPage();
    document->OpenPage(page, 2);
    // The overview is fetched after OpenPage, as the page's views are opened by it.
    IBoxImageView* overview = frame.GetOverBoxImageView();
    ASSERT_NE(nullptr, overview) << "the page views opened";
    // Plain pointers that own nothing: the blocks live on through the page's layout, so the layout
    // must not change until the command has run.
    PObj::CArray<const IBlock*> selected;
    selected.Add(Block(page, Engine::BT_Text).Ptr());
    selected.Add(Block(page, Engine::BT_Picture).Ptr());
    overview->SetSelectedBlocks(selected);
    // Takes no arguments; the blocks come from the selection, which therefore has to be set first.
    frame.GetOverViewCmdTarget()->OnReadAndCopyBlock();

    EXPECT_NE(std::string::npos, PasteboardString().find("Sehr geehrte Damen,"));
    NSRef<NSData> rtf = NSPasteboard::generalPasteboard()->dataForType(NSPasteboardTypeRTF);
    ASSERT_TRUE(rtf);
    EXPECT_EQ(0, memcmp(rtf->bytes(), "{\\rtf", 5));
    NSRef<NSData> tiff = NSPasteboard::generalPasteboard()->dataForType(NSPasteboardTypeTIFF);
    ASSERT_TRUE(tiff);
    NSBitmapPixels pixels;
    ASSERT_TRUE(NSReadTIFFPixels(tiff->bytes(), tiff->length(), pixels));
    // Again 400 by 400, the picture's rectangle from the letter file; the selected text block adds
    // nothing to the image.
    EXPECT_EQ(400u, pixels.width);
    EXPECT_EQ(400u, pixels.height);
}

}  // namespace
}  // namespace PacketDocBlocksTesting

namespace PacketDocBlocksTesting {
namespace {

// The document object's copy command reaches the overview's read-and-copy through the main frame.
TEST_F(PacketDocBlocksTest, TheDocumentObjectCopiesTheOverviewsSelectedBlocks)
{
    NSAutoreleasePool pool;
    // A fixed answer of 2 to the 40th bytes, one tebibyte, makes the free-space check independent
    // of the disk at hand. The cast matters: shifting a 32-bit 1 by 40 would be undefined.
    VQFreeSpace::SetProbe([](const NSURL*) { return uint64_t(1) << 40; });
    // A new object already carries one reference; adopt takes it over without adding another, so
    // the object is freed when the NSRef goes.
    NSRef<VQDocument> object = NSRef<VQDocument>::adopt(new VQDocument(document, frame.GetBatchView()));
    document->CreateUntitledBatch(false);
    PObj::CPtr<IBatchPage> page = AddLetterPage();
    document->OpenPage(page, 2);
    ASSERT_NE(nullptr, frame.GetOverBoxImageView());
    PObj::CArray<const IBlock*> selected;
    selected.Add(Block(page, Engine::BT_Text).Ptr());
    frame.GetOverBoxImageView()->SetSelectedBlocks(selected);
    // Emptied just before the command, so the text found below can only come from it.
    NSPasteboard::generalPasteboard()->clearContents();
    object->exportSelectedBlocksToPasteboard();
    EXPECT_NE(std::string::npos, PasteboardString().find("Sehr geehrte Damen,"));
    EXPECT_FALSE(IsFreeSpaceValidateRunning()) << "the free-space guard ends with the command";
    // The probe is process-wide, so it is taken out again for the tests that follow.
    VQFreeSpace::SetProbe(nullptr);
}

}  // namespace
}  // namespace PacketDocBlocksTesting
