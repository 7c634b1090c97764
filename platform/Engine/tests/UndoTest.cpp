// Undo: groups make steps, descriptions travel with them, and undo and redo of page changes
// restore the values with the same notifications as the change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTesting.h"
#include "PObjTesting.h"

namespace UndoTesting {

using EngineTesting::AddBlock;

// A one-page memory batch whose page is locked and carries a new undo stack.
class PageWithStack : public ::testing::Test {
protected:
    // The page is locked before the stack is attached and stays locked until TearDown, so the
    // tests edit the layout directly without locking anything themselves.
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        page = EngineTesting::AddPage(batch);
        batch->GetPages()->LockPage(page);
        stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
        root = page->GetLayout()->GetBlock();
    }
    // Mirrors SetUp in reverse: the stack comes off while the page is still locked, and only then
    // is the page unlocked. The fixture's pointers still hold batch, page and stack at this point.
    void TearDown() override
    {
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
        batch->GetPages()->UnlockPage(page);
    }
    // Makes a fresh info object on each call. The flags to set go in the second argument of
    // ChangeAttributes, with 0 as the first.
    static PObj::CPtr<IUndoStackGroupInfo> Info(uint32_t attributes, const wchar_t* text)
    {
        PObj::CPtr<IUndoStackGroupInfo> info = PObj::CreateObject<IUndoStackGroupInfo>(L"Engine::UndoStackGroupInfo");
        info->SetDescription(text);
        PObj::CheckCast<IBinaryAttributes>(info.Ptr())->ChangeAttributes(0, attributes);
        return info;
    }

    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    PObj::CPtr<IUndoStack> stack;
    // A plain pointer into the page's layout, not a reference of its own; use it only while the
    // fixture's page is there.
    IBlock* root = nullptr;
};

TEST_F(PageWithStack, PageLayoutAndImageDocumentAnswerOneStack)
{
    EXPECT_EQ(stack.Ptr(), PObj::CheckCast<IUndoable>(page->GetLayout().Ptr())->GetUndoStack());
    EXPECT_EQ(stack.Ptr(), PObj::CheckCast<IUndoable>(page->GetImage().Ptr())->GetUndoStack());
    // The stack belongs to the page: it is not attached through the layout.
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { PObj::CheckCast<IUndoable>(page->GetLayout().Ptr())->AttachUndoStack(stack); }));
}

TEST_F(PageWithStack, NestedGroupsMakeOneStepThatKeepsTheOutermostInfo)
{
    IBlock* block = AddBlock(root, Engine::BT_Text, PObj::CRect(0, 0, 10, 10));
    // Traced by depth: this opens 1, the inner BeginGroup 2, the inner EndGroup returns to 1
    // without making a step, and the last EndGroup reaches 0 and makes the single step.
    stack->BeginGroup();
    block->SetLayer(Engine::BLT_Background);
    stack->BeginGroup();
    block->SetBackgroundColor(0x112233);
    stack->EndGroup();
    // The EndGroup that takes an info belongs to IUndoStackWithInfo, hence the cast. The step
    // takes its info from this outermost end; the inner end gave none.
    PObj::CheckCast<IUndoStackWithInfo>(stack.Ptr())->EndGroup(Info(Engine::UGA_ImageEditing, L"erase"));

    auto* withInfo = PObj::CheckCast<IUndoStackWithInfo>(stack.Ptr());
    PObj::CPtr<IUndoStackGroupInfo> info = withInfo->GetUndoInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(PObj::CUnicodeString(L"erase"), info->GetDescription());
    EXPECT_TRUE(PObj::CheckCast<IBinaryAttributes>(info.Ptr())->HasAttribute(Engine::UGA_ImageEditing));
    EXPECT_FALSE(withInfo->GetRedoInfo());

    stack->Undo();  // one step: both changes go
    EXPECT_EQ(static_cast<int>(Engine::BLT_Main), block->GetLayer());
    EXPECT_EQ(0xFFFFFFFFu, block->GetBackgroundColor());
    // Compared by pointer: the undone step hands the very same info object over to the redo side.
    EXPECT_EQ(info.Ptr(), withInfo->GetRedoInfo().Ptr());
    // The block's insertion was a step of its own (made outside any group).
    EXPECT_TRUE(stack->CanUndo());
    stack->Undo();
    EXPECT_EQ(0, PObj::CheckCast<IContainerBlock>(root)->GetBlocks()->Count());
    EXPECT_FALSE(stack->CanUndo());
}

TEST_F(PageWithStack, AnEmptyGroupLeavesNoStepAndAnExtraEndIsAnInternalError)
{
    stack->BeginGroup();
    stack->BeginGroup();
    stack->EndGroup();
    stack->EndGroup();
    EXPECT_FALSE(stack->CanUndo());
    EXPECT_FALSE(stack->IsModified());
    // Two begins were matched by two ends, so a third end has no group to close. Undo on an empty
    // stack raises the same kind of error, so ask CanUndo first.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { stack->EndGroup(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { stack->Undo(); }));
}

TEST_F(PageWithStack, UndoAndRedoRestoreBlockValuesWithTheSameNotifications)
{
    // Inserted before the sink is advised, so the insertion never shows up in the log. It still
    // lies on the stack as the step beneath those of the cases.
    IBlock* block = AddBlock(root, Engine::BT_Text, PObj::CRect(0, 0, 10, 10));
    std::vector<std::string> log;
    EngineTesting::CBlockSinkRecorder sink(log);
    PObj::CheckCast<INotifySource<IBlockNotification>>(block)->Advise(&sink, 0);
    auto* textBlock = PObj::CheckCast<ITextBlock>(block);

    // Each case gives its value as a string, so one loop can compare regions, layers, languages
    // and flags alike. An empty undone list means that undo must tell exactly what the change
    // told.
    struct {
        const char* what;
        std::function<void()> change;
        std::function<std::string()> value;
        std::vector<std::string> notifications;
        std::vector<std::string> undone;  // when undo tells other values
    } cases[] = {
        {"region",
         [&] {
             // The block goes from one rectangle to two. The region message carries the number of
             // rectangles now in force, so change and redo tell "region 2" but undo tells "region
             // 1".
             CRegionRects rects;
             rects.Add(PObj::CRect(5, 5, 50, 60));
             rects.Add(PObj::CRect(5, 60, 20, 70));
             block->SetRegion(rects);
         },
         [&] {
             CRegionRects rects;
             block->GetRegion(rects);
             // Count and first right edge together: the two rectangles above read as "2:50".
             return std::to_string(rects.Size()) + ":" + std::to_string(rects[0].right);
         },
         {"region 2"},
         {"region 1"}},
        {"layer", [&] { block->SetLayer(Engine::BLT_Hidden); }, [&] { return std::to_string(block->GetLayer()); },
         {"before 65536", "after 65536"}, {}},
        {"language", [&] { textBlock->SetLanguage(L"German;English"); },
         [&] { return EngineTesting::Utf8Of(textBlock->GetLanguage()); }, {"before 131072", "after 131072"}, {}},
        {"attribute word", [&] { PObj::CheckCast<IBinaryAttributes>(block)->SetAttribute(IBlock::F_HiddenText, true); },
         [&] { return std::to_string(block->GetFlags()); }, {"before 16", "after 16"}, {}},
    };
    // The cases share one block and one stack. Each ends on a Redo, so its change stays in place
    // and the next case starts from there.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string before = c.value();
        log.clear();
        c.change();
        std::string after = c.value();
        // A change that altered nothing would let the comparisons after undo and redo pass without
        // proving anything.
        ASSERT_NE(before, after);
        EXPECT_EQ(c.notifications, log);
        log.clear();
        stack->Undo();
        EXPECT_EQ(before, c.value());
        EXPECT_EQ(c.undone.empty() ? c.notifications : c.undone, log);
        log.clear();
        stack->Redo();
        EXPECT_EQ(after, c.value());
        EXPECT_EQ(c.notifications, log);
        // Replaying recorded nothing new.
        stack->Undo();
        stack->Redo();
        EXPECT_FALSE(stack->CanRedo());
    }
    // The sink is a local object, so it is taken off the block before it goes out of scope.
    PObj::CheckCast<INotifySource<IBlockNotification>>(block)->Unadvise(&sink);
}

TEST_F(PageWithStack, UndoAndRedoRestoreTextChanges)
{
    IBlock* block = AddBlock(root, Engine::BT_Text, PObj::CRect(0, 0, 10, 10));
    // Without the group, the steps made while adding the text could not be counted on to go in the
    // single Undo near the end of the test.
    stack->BeginGroup();
    IText* text = EngineTesting::AddText(page, block, {L"Hello", L"World"});
    stack->EndGroup();
    IAbstractTextParagraph* first = text->GetParagraph(0);
    PObj::CPtr<ICharParams> bold = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    bold->GetFontFormatting()->SetBold(true, 3);
    bold->ChangeFlags(ICharParams::CP_Uncertain, ICharParams::CP_Uncertain);

    // The arguments are a start and a count: three characters from index 1 take "ell" out of
    // "Hello" and leave "Ho".
    first->DeleteRange(1, 3);
    EXPECT_EQ(L"Ho", EngineTesting::TextOf(first));
    stack->Undo();
    EXPECT_EQ(L"Hello", EngineTesting::TextOf(first));
    stack->Redo();
    EXPECT_EQ(L"Ho", EngineTesting::TextOf(first));
    // Returns to "Hello" so that the formatting is recorded directly above the text's creation;
    // otherwise the second Undo further down would reach this deletion instead.
    stack->Undo();

    first->ApplyParams(0, 2, bold, ICharParams::CP_Uncertain, IFontFormatting::F_Bold, 1);
    PObj::CPtr<ICharParams> read = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    // Index 1 lies inside the formatted range. The same object is filled again after the undo, so
    // the earlier bold and flag must be overwritten, not merged.
    first->GetParams(1, read);
    EXPECT_TRUE(read->GetFontFormatting()->IsBold());
    EXPECT_EQ(static_cast<uint32_t>(ICharParams::CP_Uncertain), read->GetFlags());
    stack->Undo();
    first->GetParams(1, read);
    EXPECT_FALSE(read->GetFontFormatting()->IsBold());
    EXPECT_EQ(0u, read->GetFlags());

    // The text's creation was one step: undoing it empties the text.
    stack->Undo();
    EXPECT_EQ(0, text->GetParagraphsCount());
    stack->Redo();
    // The paragraph is fetched anew, since the undo had emptied the text; don't rely on paragraph
    // pointers taken before it.
    EXPECT_EQ(L"World", EngineTesting::TextOf(text->GetParagraph(1)));
}

TEST_F(PageWithStack, WithoutAStackNothingIsRecorded)
{
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
    IBlock* block = AddBlock(root, Engine::BT_Picture, PObj::CRect(0, 0, 10, 10));
    block->SetLayer(Engine::BLT_Background);
    EngineTesting::AddText(page, AddBlock(root, Engine::BT_Text, PObj::CRect(0, 0, 5, 5)), {L"text"});
    // Attaching the stack again does not pick up the edits made while it was off. They did take
    // effect, as the layer check below shows.
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
    EXPECT_FALSE(stack->CanUndo());
    EXPECT_FALSE(stack->IsModified());
    EXPECT_EQ(static_cast<int>(Engine::BLT_Background), block->GetLayer());
}

// Texts and blocks kept after their page went record nothing and stay usable.
TEST(UndoAfterThePage, TextsAndBlocksOutliveTheirPageSafely)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch);
    PObj::CPtr<IUndoStack> stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
    // Counted pointers, unlike the plain ones in the other tests: they alone keep the text and the
    // block alive once batch and page are released.
    PObj::CPtr<IText> text;
    PObj::CPtr<IBlock> block;
    {
        EngineTesting::CPageLocked locked(page);
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
        block = AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(0, 0, 10, 10));
        text = EngineTesting::AddText(page, block, {L"kept"});
        // Detached inside the scope, while the page is still locked; the lock ends at the closing
        // brace, before the batch is closed.
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
    }
    batch->Close();
    batch.Release();
    page.Release();
    // One character from index 0: "kept" becomes "ept", with no page or stack behind the text.
    text->GetParagraph(0)->DeleteRange(0, 1);
    EXPECT_EQ(L"ept", EngineTesting::TextOf(text->GetParagraph(0)));
    block->SetLayer(Engine::BLT_Hidden);
    // A block that outlives its page answers a null layout, so code that keeps blocks must check
    // for it.
    EXPECT_EQ(nullptr, block->GetLayout());
}

}  // namespace UndoTesting
