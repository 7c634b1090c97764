// The generated and read page of the block view's end-to-end tests.
#include "ReadPage.h"

#include "ReadingTesting.h"

namespace BlockViewTesting {

namespace {

// Generates a page, has the engine read it and keeps the test fixture alive as an ordinary object,
// so that tests elsewhere can borrow a read page. ReadGeneratedPage makes the reader and hands it
// out as a CReadPage, which must outlive the batch and page pointers taken from it. Edit and
// EndEdit bracket changes to the page, while the two finders pick an area or a text out of its
// blocks.
class CReader : public ReadingTesting::CReadingFixture, public CReadPage {
public:
    void TestBody() override {}
    bool Read()
    {
        SetUp();
        PageGenerator::CPage generated = PageGenerator::TwoColumnPage(7, 60, true);
        page = AddPage(generated, "blocks");
        if (!page)
            return false;
        RecognizePage(page);
        return page->HasBlocks();
    }
    ~CReader() override
    {
        // Let go of the page while the fixture is still set up; TearDown comes after.
        page = nullptr;
        TearDown();
    }
    IBatch* Batch() const override { return batch.Ptr(); }
    IBatchPage* Page() const override { return page.Ptr(); }

private:
    PObj::CPtr<IBatchPage> page;
};

}  // namespace

IUndoStack* CReadPage::Edit()
{
    Batch()->GetPages()->LockPage(Page());
    auto* undoable = PObj::CheckCast<IUndoable>(Page());
    undoable->AttachUndoStack(PObj::CreateObject<IUndoStack>(L"UndoStack"));
    return undoable->GetUndoStack();
}

void CReadPage::EndEdit()
{
    // The reverse of Edit: the stack goes while the page is still locked.
    PObj::CheckCast<IUndoable>(Page())->AttachUndoStack(nullptr);
    Batch()->GetPages()->UnlockPage(Page());
}

PObj::CRect FirstTextArea(ILayout* layout)
{
    CBlocksArray texts;
    layout->GetBlock()->CollectBlocks(Engine::BS_AllTextBlocks, texts);
    if (texts.IsEmpty())
        return PObj::CRect();
    CRegionRects rects;
    texts[0]->GetRegion(rects);
    if (rects.IsEmpty())
        return PObj::CRect();
    // Right and bottom are measured from the top left corner and not clipped: a rectangle starting
    // at (100, 200) gives (104, 204, 400, 350), however small it is.
    return PObj::CRect(rects[0].left + 4, rects[0].top + 4, rects[0].left + 300, rects[0].top + 150);
}

std::unique_ptr<CReadPage> ReadGeneratedPage()
{
    // A second try on a fresh batch when the machine was too busy for the first.
    for (int attempt = 0; attempt < 2; attempt++) {
        // A reader that fails is destroyed at the end of its pass, so its TearDown runs before the
        // next SetUp.
        auto reader = std::make_unique<CReader>();
        if (reader->Read())
            return reader;
    }
    return nullptr;
}

IText* FirstReadText(IBatchPage* page)
{
    CBlocksArray blocks;
    page->GetLayout()->GetBlock()->CollectBlocks(Engine::BS_Shown, blocks);
    for (int i = 0; i < blocks.Size(); i++) {
        if (blocks[i]->GetType() != Engine::BT_Text)
            continue;
        DocumentProcessing::CBlockId id;
        id.CreateFromString(blocks[i]->GetId());
        const auto* texts = page->GetTextStorage()->GetTextsOfTextBlock(id);
        for (int t = 0; texts && t < texts->Size(); t++) {
            IText* text = (*texts)[t]->GetAsText();
            if (text && text->GetParagraphsCount() > 0 && text->GetParagraph(0)->GetLength() >= 20)
                return text;
        }
    }
    return nullptr;
}

}  // namespace BlockViewTesting
