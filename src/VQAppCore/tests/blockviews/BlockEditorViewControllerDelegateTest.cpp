// The Cocoa blocks editor's delegate on a real block view: the tool table, the pseudo-tools and the
// fallback to the hand, and the bridge's messages to the controller, the page and the block's delegate.
#include <gtest/gtest.h>

#include "BlockEditingFixture.h"
#include "VQAppCore/BlockEditorViewControllerDelegate.h"
#include "PObjTesting.h"

namespace {

using namespace BlockEditingTesting;

// Bits 0 to 11, 14, 18 and 20 are set, each one below a view tool id: 1 to 12, 15, 19 and 21.
const unsigned BlockEditorTools = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400 |
                                  0x800 | 0x4000 | 0x40000 | 0x100000;

TEST(BlocksEditorToolTable, BothWaysAndUnknownValues)
{
    // The two numberings agree from 5 to 12 and differ elsewhere: Cocoa 3 is view tool 21, Cocoa
    // 13 is view tool 15.
    const struct {
        TBlocksEditorTool cocoa;
        TBoxEditorToolId view;
    } pairs[] = {{4, 1},  {0, 2},   {1, 3},   {2, 4},   {5, 5},   {6, 6},  {7, 7}, {8, 8},
                 {9, 9},  {10, 10}, {11, 11}, {12, 12}, {13, 15}, {3, 21}, {16, 0}};
    for (const auto& p : pairs) {
        EXPECT_EQ(BlocksEditorToolToView(p.cocoa), p.view) << p.cocoa;
        EXPECT_EQ(ViewToolToBlocksEditor(p.view), p.cocoa) << p.view;
    }
    for (TBlocksEditorTool unknown : {-1, 14, 15, 17, 100})
        EXPECT_INTERNAL_ERROR(BlocksEditorToolToView(unknown)) << unknown;
    // Id 19 is refused by the table itself. The delegate's fallback to the hand is a separate
    // step, tested below.
    for (TBoxEditorToolId unknown : {13, 14, 19, 22})
        EXPECT_INTERNAL_ERROR(ViewToolToBlocksEditor(unknown)) << unknown;
}

// Adds the bridge and its delegate to the block page and registers both the delegate and a
// recording controller with the host.
class BlockEditorDelegateTest : public CBlockEditingTest {
protected:
    void SetUp() override
    {
        // The base has to run first, since it creates the view that the bridge is given.
        CBlockEditingTest::SetUp();
        view->SetToolsSet(BlockEditorTools);
        bridge = std::make_unique<CBlockViewControllerDelegateWrapper>();
        bridge->SetImageView(view.get());
        // The bridge owns the delegate; the fixture keeps a bare pointer that is valid as long as
        // the bridge is.
        delegate = bridge->GetBlockEditorViewControllerDelegate();
        host.toolDelegate = delegate;
        host.editorController = controller.get();
    }
    void TearDown() override
    {
        // The bridge goes before the base destroys the view it was connected to.
        bridge.reset();
        CBlockEditingTest::TearDown();
    }
    std::unique_ptr<CBlockViewControllerDelegateWrapper> bridge;
    CBlockEditorViewControllerDelegate* delegate = nullptr;
    // The recorder answers just these three messages; others fall through to NSObject.
    NSRef<CRecorder> controller = NSMake<CRecorder>(std::vector<std::string>{"onBlockClick", "onBlockDBClick", "setDelegate:"});
};

TEST_F(BlockEditorDelegateTest, ToolsThroughTheViewWithTheHandAsFallback)
{
    NSRef<CRecorder> observer = NSMake<CRecorder>();
    observer->Observe(delegate, {"tool"});
    delegate->setTool(BET_Hand);
    EXPECT_EQ(view->GetCurrentToolId(), 15);
    EXPECT_EQ(delegate->tool(), BET_Hand);
    // The delegate's own pair and the one the sync object's tool change brings.
    EXPECT_EQ(observer->log, (std::vector<std::string>{"tool", "tool"}));
    delegate->selectTool(5);
    EXPECT_EQ(view->GetCurrentToolId(), 5);
    EXPECT_EQ(delegate->tool(), 5);

    // The view can take 19, as its bit is in BlockEditorTools, but the table has no Cocoa value
    // for it. The delegate answers the hand and does not let the table's error out.
    view->SelectTool(19);  // the simple hand: no tool of the Cocoa side
    EXPECT_EQ(delegate->tool(), BET_Hand);
    EXPECT_EQ(view->GetCurrentToolId(), 15) << "the view was switched to the hand";

    // View tool 0 has a pair in the table, so here there is no fallback.
    view->SelectTool(0);
    EXPECT_EQ(delegate->tool(), BET_NoTool);
    // Cleared so that an announcement made by the refused call would show up alone.
    observer->log.clear();
    EXPECT_INTERNAL_ERROR(delegate->setTool(BET_SplitCells));
    EXPECT_TRUE(observer->log.empty()) << "refused before any change";
    observer->Forget(delegate, {"tool"});
}

// Splitting and merging are answered by CanSplit and CanMerge. Ordinary tools go through the table
// first, so Cocoa 13 asks the view about 15, and a value without a pair, 17, raises.
TEST_F(BlockEditorDelegateTest, ToolEnablingAndPseudoTools)
{
    Select({T});
    EXPECT_FALSE(delegate->isToolEnable(BET_None));
    EXPECT_EQ(delegate->isToolEnable(BET_SplitCells), view->CanSplit());
    EXPECT_EQ(delegate->isToolEnable(BET_MergeCells), view->CanMerge());
    EXPECT_EQ(delegate->isToolEnable(13), view->IsToolEnable(15));
    EXPECT_EQ(delegate->isToolEnable(9), view->IsToolEnable(9));
    EXPECT_INTERNAL_ERROR(delegate->isToolEnable(17));
}

TEST_F(BlockEditorDelegateTest, ActionsReachTheView)
{
    const int before = view->NumberedBlocksCount();
    Select({A});
    delegate->deleteSelectedBlocks();
    EXPECT_EQ(view->NumberedBlocksCount(), before - 1);
    // P starts on layer 1, so moving it to the background first makes both moves visible. It stays
    // selected between the two calls.
    Select({P});
    delegate->movePictureToBackground();
    EXPECT_EQ(P->GetLayer(), 0);
    delegate->movePictureToForeground();
    EXPECT_EQ(P->GetLayer(), 1);
}

TEST_F(BlockEditorDelegateTest, ControllerAttachmentAndSecondView)
{
    bridge->AttachToController(controller.get());
    EXPECT_EQ(controller->log, std::vector<std::string>{"setDelegate:"});
    EXPECT_EQ(controller->lastArgument, delegate);
    // A recorder built without answers does not know setDelegate:, and the bridge refuses such a
    // controller.
    NSRef<CRecorder> mute = NSMake<CRecorder>();
    EXPECT_INTERNAL_ERROR(bridge->AttachToController(mute.get()));
    // SetUp already gave the bridge this view; a second call raises even for the same one.
    EXPECT_INTERNAL_ERROR(bridge->SetImageView(view.get()));
}

// Sends the view's notifications by hand and follows each to its receiver: the controller, the
// page or the block's delegate.
TEST_F(BlockEditorDelegateTest, ViewEventsReachTheCocoaSide)
{
    NSRef<CRecorder> blockDelegate =
        NSMake<CRecorder>(std::vector<std::string>{"onActivateBlock", "onBlocksChanged", "onActiveBlockChanged"});
    NSRef<CRecorder> pageObserver = NSMake<CRecorder>();
    pageObserver->Observe(page_.get(), {"selectedBlock"});

    view->DoNotifyAfterClick(PObj::CPoint(1, 1));
    EXPECT_EQ(controller->log, std::vector<std::string>{"onBlockClick"});

    Select({T});
    ASSERT_NE(Selected(), nullptr);
    EXPECT_EQ(Selected()->type(), SBT_Table);
    Selected()->setDelegate(blockDelegate.get());
    // Drops any record of the selection above, so that the log holds the activation's changes
    // alone.
    pageObserver->log.clear();
    ITableBlock* table = PObj::CheckCast<ITableBlock>(T);
    // Activating one cell must still give the page a delegate for the whole table, with a count of
    // 1.
    view->DoNotifyOnActivateBlock(T, table->Cells()->Item(0));
    ASSERT_NE(Selected(), nullptr);
    EXPECT_EQ(Selected()->type(), SBT_Table);
    EXPECT_EQ(Selected()->count(), 1);
    // The renewal replaces the block, the bridge announces it once more.
    EXPECT_EQ(pageObserver->log, (std::vector<std::string>{"selectedBlock", "selectedBlock"}));
    EXPECT_TRUE(blockDelegate->log.empty()) << "the renewed block has no Cocoa delegate yet";

    // The recorder has to be attached again, because the activation put a new delegate in the
    // page.
    Selected()->setDelegate(blockDelegate.get());
    view->DoNotifyOnActiveBlockChanged(T);
    EXPECT_EQ(blockDelegate->log, std::vector<std::string>{"onActiveBlockChanged"});
    pageObserver->Forget(page_.get(), {"selectedBlock"});
}

// Selected() reads the fixture's own page, not the host's, so it can show that this page was left
// untouched once the host has none highlighted. The old pointer stays valid because the page still
// retains it.
TEST_F(BlockEditorDelegateTest, NoHighlightedPageLeavesPagesAlone)
{
    Select({A});
    CBlockDelegate* before = Selected();
    host.page = nullptr;
    view->DoNotifyBlocksChanged();
    Select({B});
    EXPECT_EQ(Selected(), before);
}

}  // namespace
