// A page the engine read from a generated image, in a block view: the block editor's delegate follows
// a click-made selection and its analysis runs the engine's block analysis on the page.
#include <gtest/gtest.h>

#include "BlockEditingFixture.h"
#include "PelmUI/BoxPresentation.h"
#include "ReadPage.h"

namespace {

using namespace BlockEditingTesting;

int countOf(ILayout* layout, Engine::TBlockType type)
{
    CBlocksArray blocks;
    layout->GetBlock()->CollectBlocks(0xFFFFFFFF, blocks);
    int n = 0;
    for (int i = 0; i < blocks.Size(); i++)
        n += blocks[i]->GetType() == type;
    return n;
}

TEST(BlockDelegateEndToEnd, AnalysingAReadTextBlockWithTheEngine)
{
    VirtualClock clock{1000.0};
    NSAutoreleasePool pool;
    std::unique_ptr<BlockViewTesting::CReadPage> read = BlockViewTesting::ReadGeneratedPage();
    ASSERT_TRUE(read);
    read->Edit();
    IBatchPage* page = read->Page();
    PObj::CPtr<ILayout> layout = page->GetLayout();
    ASSERT_GT(countOf(layout, Engine::BT_Text), 0);
    {
        CBoxImageView view;
        view.addRef();
        view.SetImageDocument(page->GetImage());
        view.SetLayout(layout, new CBoxPresentations(&view, layout));
        NSRef<CTestPage> pageObject = NSMake<CTestPage>();
        CTestHost host;
        host.view = &view;
        host.page = pageObject.get();
        SetBlockEditingHost(&host);
        {
            CBlockDelegateWrapper wrapper(view.GetBoxImageViewSync());
            host.controller = &wrapper;
            view.SelectAllBlocks();
            view.DeactivateAll();
            CBlocksArray texts;
            layout->GetBlock()->CollectBlocks(0xFFFFFFFF, texts);
            IBlock* text = nullptr;
            for (int i = 0; i < texts.Size() && !text; i++)
                if (texts[i]->GetType() == Engine::BT_Text)
                    text = texts[i];
            PObj::CArray<const IBlock*> one;
            one.Add(text);
            view.SetSelectedBlocks(one);
            CBlockDelegate* block = GetSelectedBlock(pageObject.get());
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block->type(), SBT_Text);
            EXPECT_EQ(block->count(), 1);
            EXPECT_GE(block->orderNumber(), 0);

            // The engine analyses the selection once it is an area for analysis.
            uint32_t result = 0xFFFFFFFF;
            host.analyze = [&] {
                PObj::CArray<IBlock*> blocks;
                view.GetSelectedBlocks(blocks);
                ASSERT_EQ(blocks.Size(), 1);
                ASSERT_EQ(blocks[0]->GetType(), Engine::BT_AnalysisArea);
                result = page->GetBatch()->GetProcessor()->AnalyzeBlock(page, blocks[0]->GetId(), nullptr, nullptr);
            };
            block->analyzeLayout();
            EXPECT_NE(result, 0xFFFFFFFFu);
            EXPECT_EQ(host.trace, (std::vector<std::string>{"fix", "analyze", "unfix", "endProcessReport"}));
            EXPECT_EQ(countOf(layout, Engine::BT_AnalysisArea), 0) << "the area became the blocks the engine found";
            EXPECT_GT(countOf(layout, Engine::BT_Text), 0);
            view.DeactivateAll();
        }
        SetBlockEditingHost(nullptr);
        view.ReleaseLayout();
    }
    read->EndEdit();
}

}  // namespace
