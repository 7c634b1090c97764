/*
 * Builds and takes down the page, view, host and wrapper that the block tests run on, and changes
 * the view's selection for them. SetUp works outward from the page: blocks first, then the view
 * over their layout, the host, and last the wrapper on the view's sync object. Select acts on the
 * view alone, and tests read the outcome from the page object.
 */
#include "BlockEditingFixture.h"

#include "PelmUI/BoxPresentation.h"
#include "PelmUITestImages.h"

namespace BlockEditingTesting {

using PObj::CRect;

void CBlockEditingTest::SetUp()
{
    MakePage(PelmUITesting::BlankImage(600, 400, 72));
    IBlock* root = layout->GetBlock();
    A = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(10, 10, 90, 90));
    B = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(10, 100, 90, 190));
    Z = EngineTesting::AddBlock(root, Engine::BT_Barcode, CRect(10, 200, 90, 290));
    T = EngineTesting::AddBlock(root, Engine::BT_Table, CRect(100, 50, 300, 250));
    P = EngineTesting::AddBlock(root, Engine::BT_Picture, CRect(320, 10, 400, 90));
    Q = EngineTesting::AddBlock(root, Engine::BT_Picture, CRect(320, 100, 400, 190));
    R = EngineTesting::AddBlock(root, Engine::BT_Picture, CRect(320, 200, 400, 290));
    S = EngineTesting::AddBlock(root, Engine::BT_AnalysisArea, CRect(420, 10, 590, 190));
    P->SetLayer(1);
    Q->SetLayer(0);
    R->SetLayer(0);
    // One separator each way, halfway across T (100 to 300 and 50 to 250), makes the 2 x 2 cells.
    PObj::CheckCast<ITableBlock>(T)->VSeparators()->Insert(200);
    PObj::CheckCast<ITableBlock>(T)->HSeparators()->Insert(150);
    AttachUndo();
    view = std::make_unique<CBoxImageView>();
    view->SetImageDocument(page->GetImage());
    view->SetLayout(layout, new CBoxPresentations(view.get(), layout));
    page_ = NSMake<CTestPage>();
    host.view = view.get();
    host.page = page_.get();
    SetBlockEditingHost(&host);
    wrapper = std::make_unique<CBlockDelegateWrapper>(view->GetBoxImageViewSync());
    host.controller = wrapper.get();
}

void CBlockEditingTest::TearDown()
{
    // The wrapper goes first, while the host and the view it was built on still exist.
    wrapper.reset();
    SetBlockEditingHost(nullptr);
    page_ = NSRef<CTestPage>();
    view->ReleaseLayout();
    view.reset();
    ReleasePage();
}

void CBlockEditingTest::Select(std::initializer_list<IBlock*> list)
{
    // From no selection, so that every block of the list changes its activity.
    view->DeactivateAll();
    PObj::CArray<const IBlock*> blocks;
    for (IBlock* b : list)
        blocks.Add(b);
    view->SetSelectedBlocks(blocks);
}

}  // namespace BlockEditingTesting
