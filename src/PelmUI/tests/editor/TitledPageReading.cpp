/*
 * Puts a generated page image through the engine and returns an object that owns the batch and
 * holds the page locked until it is destroyed. A plain sheet is done after recognition; the titled
 * page goes on to look for its header, footer and column rule among the recognised blocks and
 * builds the page structure from them. The reader is itself a test fixture run by hand, so it can
 * live inside another test. A failed step makes the reader report false, and the caller then gets
 * null instead of a half-read page.
 */
#include "TitledPageReading.h"

#include <leptonica/allheaders.h>

#include "Engine/Layout.h"
#include "Engine/Text.h"
#include "EngineTesting.h"
#include "ReadingTesting.h"
#include "TitledPage.h"

namespace EditorPageTesting {

namespace {

PObj::CRect BoundsOf(const ::IBlock* block)
{
    CRegionRects rects;
    block->GetRegion(rects);
    PObj::CRect r;
    for (int i = 0; i < rects.Size(); i++)
        r.UnionRect(r, rects[i]);
    return r;
}

// Reads one page image into a batch of its own and keeps the page locked.
template <class TRead>
class CPageReader : public ReadingTesting::CReadingFixture, public TRead {
public:
    // The test framework leaves this pure virtual; an empty body lets the class be created as an
    // ordinary object.
    void TestBody() override {}
    // Takes the image; false when the page could not be read or has no blocks.
    bool ReadImage(Pix* pix, const std::string& name, bool barcodes)
    {
        // The framework does not run this fixture, so its set-up is called here and its tear-down
        // in the destructor.
        SetUp();
        if (!pix)
            return false;
        batch->GetOptions()->OCROptions()->SetAttribute(Engine::OOA_SeekBarcodes, barcodes);
        page = AddImage(pix, name);
        // The image belongs to this function from the call on, and is released before the page is
        // checked so that a failure does not leak it.
        pixDestroy(&pix);
        if (!page)
            return false;
        RecognizePage(page);
        if (!page->HasBlocks())
            return false;
        batch->GetPages()->LockPage(page);
        // Set only once the lock is taken, so the destructor does not unlock a page whose reading
        // failed earlier.
        locked = true;
        return true;
    }
    ~CPageReader() override
    {
        if (locked)
            batch->GetPages()->UnlockPage(page);
        // The page is let go before the tear-down, so this reference does not outlast the
        // fixture's own clean-up.
        page = nullptr;
        TearDown();
    }
    IBatch* Batch() const override { return batch.Ptr(); }
    IBatchPage* Page() const override { return page.Ptr(); }

protected:
    PObj::CPtr<IBatchPage> page;
    bool locked = false;
};

class CReader : public CPageReader<CTitledRead> {
public:
    bool Read()
    {
        titled = PageGenerator::TitledTwoColumnPage();
        if (!ReadImage(PageGenerator::RenderTitled(titled), "titled", false))
            return false;
        structure();
        // When structure() gives up early, both rectangles are still empty, and that is how the
        // failure is seen here.
        return !header.IsRectEmpty() && !footer.IsRectEmpty();
    }
    PObj::CRect Rule() const override { return rule; }
    PObj::CRect Header() const override { return header; }
    PObj::CRect Footer() const override { return footer; }

private:
    void structure()
    {
        ::IBlock* root = page->GetLayout()->GetBlock();
        CBlocksArray blocks;
        root->CollectBlocks(Engine::BS_All & ~Engine::BS_CellBlocks, blocks);
        ::IBlock *top = nullptr, *bottom = nullptr;
        PObj::CRect separator;
        for (int i = 0; i < blocks.Size(); i++) {
            const PObj::CRect r = BoundsOf(blocks[i]);
            // Keeps the tallest separator that is higher than wide, so a horizontal line cannot be
            // taken for the column rule.
            if (blocks[i]->GetType() == Engine::BT_Separator && r.Height() > r.Width() && r.Height() > separator.Height())
                separator = r;
            if (blocks[i]->GetType() != Engine::BT_Text)
                continue;
            if (!top || r.top < BoundsOf(top).top)
                top = blocks[i];
            if (!bottom || r.bottom > BoundsOf(bottom).bottom)
                bottom = blocks[i];
        }
        // With a single text block the same one would be both header and footer, so nothing is
        // set.
        if (!top || !bottom || top == bottom)
            return;
        PObj::CheckCast<::ITextBlock>(top)->SetRole(1);
        PObj::CheckCast<::ITextBlock>(bottom)->SetRole(2);
        header = BoundsOf(top);
        footer = BoundsOf(bottom);
        // The rule where the reader found it, else where it was painted.
        rule = separator.IsRectEmpty() ? PObj::CRect(titled.RuleLeft, titled.RuleTop, titled.RuleLeft + titled.RuleWidth,
                                                     titled.RuleTop + titled.RuleHeight)
                                       : separator;
        EngineTesting::AddBlock(root, Engine::BT_Picture, rule);
        // Header, one section of two columns parted at the rule, footer.
        const int width = titled.Page.Width, middle = (rule.left + rule.right) / 2;
        // The body takes what lies between the titles, one pixel clear of each, over the full page
        // width.
        const PObj::CRect body(0, header.bottom + 1, width, footer.top - 1);
        PObj::CArray<CPageStructureItem> items;
        items.Add(StructureItem(IPageStructure::PSI_HeaderTitle, header, top));
        items.Add(StructureItem(IPageStructure::PSI_Section, body, nullptr, 2));
        items.Add(StructureItem(IPageStructure::PSI_Column, PObj::CRect(body.left, body.top, middle, body.bottom)));
        items.Add(StructureItem(IPageStructure::PSI_Column, PObj::CRect(middle, body.top, body.right, body.bottom)));
        items.Add(StructureItem(IPageStructure::PSI_FooterTitle, footer, bottom));
        page->GetPageStructure()->SetItems(items);
    }

    PageGenerator::CTitledPage titled;
    PObj::CRect rule, header, footer;
};

}  // namespace

std::unique_ptr<CSheetRead> ReadSheet(PageGenerator::CPage sheet, bool barcodes)
{
    auto reader = std::make_unique<CPageReader<CSheetRead>>();
    if (!reader->ReadImage(PageGenerator::Render(sheet), "sheet", barcodes))
        return nullptr;
    return reader;
}

std::unique_ptr<CTitledRead> ReadTitledPage()
{
    for (int attempt = 0; attempt < 2; attempt++) {
        // Each attempt has a new reader and so a new batch; nothing of a failed reading is carried
        // over.
        auto reader = std::make_unique<CReader>();
        if (reader->Read())
            return reader;
    }
    return nullptr;
}

}  // namespace EditorPageTesting
