// The document's pages: page order and selection, the current page and its views, undo and redo,
// deleting and renumbering pages, the text iterators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cocoa/NSAlert.h"
#include "Engine/UndoStack.h"
#include "PObj/MessageBox.h"
#include "PObjTesting.h"
#include "PacketDocTesting.h"
#include "VQAppCore/BatchListeners.h"
#include "VQAppCore/BatchTextIterators.h"
#include "VQAppCore/PacketOptions.h"
#include "VQAppCore/PageLockWithCache.h"
#include "VQAppCore/PagesRenumberer.h"

namespace {

using PacketDocTesting::CPacketDocTest;

// The pages of the numbers, made in place.
struct CNumberedPages {
    // The numbers are looked up once, here, in the order given. A later deletion or renumbering
    // does not change which pages the set holds.
    CNumberedPages(CPacketDoc* document, const std::vector<int>& numbers)
    {
        for (int number : numbers)
            Pages.Add(document->GetPageByNumber(number));
    }
    // Lets a set stand directly where the document takes a page array. The reference points into
    // this object, so a temporary set is good for a call argument but not for a reference kept
    // beyond the statement.
    operator const CBatchPagesArray&() const { return Pages; }
    CBatchPagesArray Pages;
};

// The fixture uses the background colour of one block as a counter. Each undo group raises it by
// one, so the colour tells how many groups are in effect.
class PacketDocPagesTest : public CPacketDocTest {
protected:
    // Numbers are resolved against the document as it is at the call: after a deletion, the same
    // number can name another page.
    CNumberedPages Set(const std::vector<int>& numbers) const { return CNumberedPages(document, numbers); }
    std::vector<int> Order() const
    {
        CBatchPagesArray pages;
        document->GetAllPages(pages);
        return Numbers(pages);
    }
    // The colour of a block of the current page, made on first use.
    IBlock* ColouredBlock()
    {
        // The block belongs to the page that is current at the first call and is kept from then
        // on. Opening another page later does not move it.
        if (!block)
            block = EngineTesting::AddBlock(document->GetCurrentPage()->GetLayout()->GetBlock(), Engine::BT_Text,
                                            PObj::CRect(1, 1, 10, 10));
        return block;
    }
    uint32_t Colour() { return ColouredBlock()->GetBackgroundColor(); }
    // An undoable change of the current page (the block's colour one more), in a group with or
    // without the image-editing description.
    void AddUndoGroup(bool imageEditing)
    {
        // Makes the block before the group opens. Otherwise the first group would also hold the
        // block's creation, and undoing it would take back more than a colour step.
        ColouredBlock();
        IUndoStack* stack = document->getUndoStack();
        // A failed ASSERT leaves only this helper, not the calling test, which would go on without
        // the group.
        ASSERT_NE(nullptr, stack);
        stack->BeginGroup();
        ColouredBlock()->SetBackgroundColor(Colour() + 1);
        // Closing a group with a description belongs to a second interface of the same stack
        // object, hence the cast.
        IUndoStackWithInfo* withInfo = dynamic_cast<IUndoStackWithInfo*>(stack);
        ASSERT_NE(nullptr, withInfo);
        if (imageEditing) {
            PObj::CPtr<IUndoStackGroupInfo> info =
                PObj::CreateObject<IUndoStackGroupInfo>(L"Engine::UndoStackGroupInfo");
            // The description is an attribute set: this one mark is all that tells an
            // image-editing group from a plain one.
            dynamic_cast<IBinaryAttributes*>(info.Ptr())->SetAttribute(Engine::UGA_ImageEditing, true);
            withInfo->EndGroup(info);
        } else {
            stack->EndGroup();
        }
    }

    IBlock* block = nullptr;
};

TEST_F(PacketDocPagesTest, PagesFollowThePageListAndItsSelection)
{
    CreateWithPages(4);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), Order());
    EXPECT_EQ(1, document->GetCurrentPage()->GetNumber());
    // The neighbours do not wrap round: both ends of the list answer null.
    EXPECT_EQ(nullptr, document->GetPrevPage(Page(1)));
    EXPECT_EQ(Page(2), document->GetNextPage(Page(1)));
    EXPECT_EQ(nullptr, document->GetNextPage(Page(4)));
    // Nothing selected: the current page stands for the selection.
    CBatchPagesArray selection;
    document->GetSelection(selection);
    EXPECT_EQ(std::vector<int>{1}, Numbers(selection));
    EXPECT_EQ(1, document->GetSelectedPagesCount());
    // The selection is set on the frame's batch view, and the document reads it from there.
    frame.GetBatchView()->SetSelection(Set({2, 4}));
    // The array still holds page 1 from the call before. The answer {2, 4} shows that its contents
    // are replaced, not added to.
    document->GetSelection(selection);
    EXPECT_EQ((std::vector<int>{2, 4}), Numbers(selection));
    EXPECT_EQ(2, document->GetSelectedPagesCount());
    // Without a current page and a selection there is none.
    frame.GetBatchView()->SetSelection(CBatchPagesArray());
    // Emptying the view's selection is not enough, since the current page would then stand in for
    // it; it has to be closed too.
    document->CloseCurrentPage();
    document->GetSelection(selection);
    EXPECT_TRUE(selection.IsEmpty());
    EXPECT_EQ(0, document->GetSelectedPagesCount());
    EXPECT_FALSE(document->HasSelection());
    // Pages added to the batch appear in the list.
    AddPages(1);
    EXPECT_EQ(5, document->GetPagesCount());
    // Null is not taken as "before the first page"; it is an internal error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->GetNextPage(nullptr); }));
}

TEST_F(PacketDocPagesTest, OpeningAPageScrollsOnlyWhenItChanges)
{
    CreateWithPages(3);
    frame.ClearTrace();
    // Page 1 is current already after creation. The whole trace is compared, so any frame call
    // besides the opening of the views would fail the test.
    EXPECT_TRUE(document->OpenPage(Page(1), 2));
    EXPECT_EQ(std::vector<std::string>{"OpenPageViews 2"}, frame.GetTrace());
    EXPECT_TRUE(document->OpenPage(Page(3), 3));
    EXPECT_EQ(Page(3), document->GetCurrentPage());
    EXPECT_EQ(Page(3), document->GetCurrentOpenedPage());
    EXPECT_EQ(3, document->PacketOptions()->GetLastOpenPageNumber());
    // Reopening clears the cache of left pages but keeps the current one.
    EXPECT_TRUE(Page(1)->IsLocked());
    // The lock on page 1, which was left for page 3, is how the cache shows itself: held before
    // the call, gone after it.
    document->ReopenCurrentPage();
    EXPECT_FALSE(Page(1)->IsLocked());
    EXPECT_EQ(Page(3), document->GetCurrentPage());
    // The text pane opens the page in view 1, unless the image editor shows.
    frame.ClearTrace();
    document->TryActivateTextPane();
    EXPECT_EQ((std::vector<std::string>{"OpenPageViews 1", "ActivateTextView"}), frame.GetTrace());
    frame.SetImageEditPaneVisible(true);
    frame.ClearTrace();
    document->TryActivateTextPane();
    EXPECT_TRUE(frame.GetTrace().empty());
}

TEST_F(PacketDocPagesTest, APageThatCannotBeLoadedBecomesTheErrorPage)
{
    CreateWithPages(3);
    ASSERT_EQ(Page(1), document->GetCurrentPage());
    // The counted pointer keeps the page object alive after it leaves the list, so that it can
    // still be handed to setCurrentPage.
    PObj::CPtr<IBatchPage> deleted = document->GetPageByNumber(3);
    // Deletes through the batch and not through DoDeletePages, so no question is asked and the
    // document does not choose a new page itself.
    document->Batch()->GetPages()->DeletePages(Set({3}));
    // Declared before the switcher that points to it, and so destroyed after it.
    PacketDocTesting::CScriptedMessageBoxes messages(1);
    PObj::CMessageHandlerSwitcher switcher(&messages);
    document->setCurrentPage(deleted);
    // The failed switch does not fall back to page 1, which was current before.
    EXPECT_EQ(nullptr, document->GetCurrentPage());
    CPageMediator* mediator = document->GetPageMediator();
    EXPECT_TRUE(mediator->IsErrorPage());
    EXPECT_EQ(nullptr, mediator->GetCurrentOpenedPage()) << "a deleted page is not held";
    // The failure is told by the text on the error page, not by a message box, as the empty
    // warnings list below confirms.
    EXPECT_EQ(SettingsTesting::Narrow(PObj::CMessage(L"ERR_SH_BATCH_PAGE_DELETED").Text()),
              SettingsTesting::Narrow(mediator->GetErrorText()));
    // Still 1: the number is not moved to a page that failed to open.
    EXPECT_EQ(1, document->PacketOptions()->GetLastOpenPageNumber());
    EXPECT_TRUE(messages.warnings.empty());
    // Switching to the current page calls nobody.
    document->OpenPage(Page(2), 2);
    // Cleared after page 2 is open, so only the repeated switch to the same page could leave a
    // trace.
    mediator->ClearTrace();
    document->setCurrentPage(Page(2));
    EXPECT_TRUE(mediator->GetTrace().empty());
    EXPECT_EQ(Page(2), mediator->GetCurrentOpenedPage());
}

TEST_F(PacketDocPagesTest, UndoOffersOnlyImageEditingGroupsWhileTheImageEditorShows)
{
    CreateWithPages(1);
    EXPECT_FALSE(document->HasUndo());
    // Making the block is a plain step of its own.
    ColouredBlock();
    // The colour before any group. The two groups below take it to base + 1 and then base + 2.
    const uint32_t base = Colour();
    // The order matters: the image-editing group lies below and the plain one on top, where it is
    // the next undo step.
    AddUndoGroup(true);
    AddUndoGroup(false);
    EXPECT_EQ(base + 2u, Colour());
    EXPECT_TRUE(document->HasUndo());
    frame.SetImageEditPaneVisible(true);
    // Only the next step counts. The image-editing group underneath is not offered while a plain
    // one lies above it.
    EXPECT_FALSE(document->HasUndo());
    // DoUndo keeps to the same rule by itself: with nothing on offer it leaves the colour at base
    // + 2 and raises no error.
    document->DoUndo();
    EXPECT_EQ(base + 2u, Colour());
    frame.SetImageEditPaneVisible(false);
    document->DoUndo();
    EXPECT_EQ(base + 1u, Colour());
    // The count covers both DoUndo calls so far, so the refused one did not reset the mediator.
    EXPECT_EQ(1, document->GetPageMediator()->GetResetsCount());
    frame.SetImageEditPaneVisible(true);
    // The redo step is the plain group.
    EXPECT_FALSE(document->HasRedo());
    EXPECT_TRUE(document->HasUndo());
    document->DoUndo();
    EXPECT_EQ(base, Colour());
    // The colour is back at base, but the stack is not empty: the making of the block is still
    // there, a plain step and therefore not offered.
    EXPECT_FALSE(document->HasUndo());
    EXPECT_TRUE(document->HasRedo());
    frame.SetImageEditPaneVisible(false);
    // With the pane hidden both groups are replayed, image-editing and plain alike, from base to
    // base + 2.
    document->DoRedoAll();
    EXPECT_EQ(base + 2u, Colour());
    EXPECT_FALSE(document->HasRedo());
    // This also takes back the making of the block, so the colour is not read through the kept
    // pointer afterwards.
    document->DoUndoAll();
    EXPECT_FALSE(document->HasUndo());
    EXPECT_TRUE(document->HasRedo());
}

TEST_F(PacketDocPagesTest, DeletingOpensTheNearestPageLeft)
{
    CreateWithPages(7);
    document->OpenPage(Page(3), 2);
    // Button 1 declines. It answers the first question only; the later deletions have no scripted
    // answer and go through.
    NSAlertResponder::scriptButton(1);
    EXPECT_FALSE(document->DoDeletePages(Set({2, 3, 4, 7}), false));
    EXPECT_EQ(7, document->GetPagesCount());
    ASSERT_EQ(1u, NSAlertResponder::questions().size());
    // Neighbouring numbers are joined into a range: 2, 3, 4 and 7 are shown as "2-4, 7".
    EXPECT_NE(std::string::npos, NSAlertResponder::questions()[0].messageText.find("2-4, 7"))
        << NSAlertResponder::questions()[0].messageText;

    // Held by pointer because its number changes: once 2, 3, 4 and 7 are gone, pages 1, 5 and 6
    // are left and this one becomes number 2.
    PObj::CPtr<IBatchPage> five = document->GetPageByNumber(5);
    EXPECT_TRUE(document->DoDeletePages(Set({2, 3, 4, 7}), false));
    EXPECT_EQ(3, document->GetPagesCount());
    // Page 3 was current. The search goes forward first, past the deleted 4, and so finds the old
    // page 5 although page 1 is also left.
    EXPECT_EQ(five.Ptr(), document->GetCurrentPage());
    // All later pages gone: the nearest earlier one.
    PObj::CPtr<IBatchPage> first = document->GetPageByNumber(1);
    // Numbers 2 and 3 now mean the old pages 5 and 6, the current page among them.
    EXPECT_TRUE(document->DoDeletePages(Set({2, 3}), false));
    EXPECT_EQ(first.Ptr(), document->GetCurrentPage());
    // Every page: the current page is closed.
    EXPECT_TRUE(document->DoDeletePages(Set({1}), false));
    EXPECT_EQ(nullptr, document->GetCurrentPage());
    EXPECT_EQ(0, document->GetPagesCount());
    EXPECT_FALSE(document->HasPages());
}

TEST_F(PacketDocPagesTest, RenumberingAPageMovesItToTheNumber)
{
    CreateWithPages(6);
    PObj::CPtr<IBatchPage> five = document->GetPageByNumber(5);
    PObj::CPtr<IBatchPage> two = document->GetPageByNumber(2);
    // With six pages the range is 1 to 6 inclusive; 0 and 7 are the nearest values outside it.
    for (int number : {0, 7}) {
        std::wstring first;
        EXPECT_EQ(L"ERR_SH_PAGE_NUMBER_IS_OUT_OF_RANGE",
                  PObjTesting::CheckErrorOf([&] { document->DoRenumberPage(five, number); }, &first));
        // The message carries the lower bound of the range as its first argument.
        EXPECT_EQ(L"1", first);
    }
    // The order becomes 1, 5, 2, 3, 4, 6, counted in old numbers, so the old page 2 is pushed to
    // 3.
    document->DoRenumberPage(five, 2);
    EXPECT_EQ(2, five->GetNumber());
    EXPECT_EQ(3, two->GetNumber());
    // Moving later closes the gap behind the page: 1, 5, 3, 4, 2, 6. The number given is the final
    // place, not the page to insert before.
    document->DoRenumberPage(two, 5);
    EXPECT_EQ(5, two->GetNumber());
    EXPECT_EQ(Page(5), two.Ptr());
    {
        // While the lock is held, renumbering is refused before anything moves; the number is
        // still 5 after the block.
        CBatchProcessLock lock;
        EXPECT_EQ(L"ERR_SH_BATCH_ALREADY_IN_PROCESS", PObjTesting::CheckErrorOf([&] { document->DoRenumberPage(two, 1); }));
    }
    EXPECT_EQ(5, two->GetNumber());
}

TEST_F(PacketDocPagesTest, MultiPageActionsAskUnlessOnlyTheCurrentPageTakesPart)
{
    CreateWithPages(3);
    const PObj::CMessage question(L"TEST_QUESTION");
    // The text is registered after the message object was made, so it is looked up by its id
    // later. The page ranges take the place of %0.
    PObj::RegisterMessageText(L"TEST_QUESTION", L"Read pages %0?");
    PacketDocTesting::CScriptedMessageBoxes cancel(2);
    PObj::CMessageHandlerSwitcher switcher(&cancel);
    // Page 1 is the current page, so acting on it alone needs no consent. Page 2 alone does,
    // although it is also a single page.
    EXPECT_TRUE(document->userAllowMultipageOperation(Set({1}), question));
    EXPECT_TRUE(cancel.asked.empty());
    EXPECT_FALSE(document->userAllowMultipageOperation(Set({2}), question));
    EXPECT_FALSE(document->userAllowMultipageOperation(Set({1, 2, 3}), question));
    EXPECT_EQ((std::vector<std::string>{"Read pages 2?", "Read pages 1-3?"}), cancel.asked);
    CPelmDebugSupport::GetInstance().GetShellUIOptions()->SetAttribute(CPelmDebugSupport::SUI_DisableCarefulUIQuestions,
                                                                       true);
    // With the debug option on, the answer is yes without a question: the count of questions stays
    // at 2.
    EXPECT_TRUE(document->userAllowMultipageOperation(Set({2, 3}), question));
    EXPECT_EQ(2u, cancel.asked.size());
    // An empty set is a caller's error even while questions are switched off.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->userAllowMultipageOperation(CBatchPagesArray(), question); }));
    EXPECT_FALSE(needShowProcessDialog(Set({1})));
    EXPECT_TRUE(needShowProcessDialog(Set({1, 2})));
    // An empty list counts as recognised, having no page that is not. Calling without an argument
    // is a different question and answers false here.
    EXPECT_TRUE(CPacketDoc::IsAllPagesRecognized(CBatchPagesArray()));
    EXPECT_FALSE(CPacketDoc::IsAllPagesRecognized(Set({1})));
    EXPECT_FALSE(CPacketDoc::IsAllPagesRecognized());
}

TEST_F(PacketDocPagesTest, NestedLockCountsKnowTheirOwner)
{
    int counter = 0;
    {
        // The object that finds the counter at zero is the owner. The inner one finds 1 and only
        // adds to it; leaving the scope takes both steps back, 2 to 1 to 0.
        CLockCount outer(&counter);
        EXPECT_TRUE(outer.IsLockedOwner());
        CLockCount inner(&counter);
        EXPECT_FALSE(inner.IsLockedOwner());
        EXPECT_EQ(2, counter);
    }
    EXPECT_EQ(0, counter);
}

TEST_F(PacketDocPagesTest, TextIteratorsWalkThePageListAndProofingIsUnavailable)
{
    CreateWithPages(3);
    CBatchTextIterators* iterators = document->GetTextIterators();
    ASSERT_NE(nullptr, iterators);
    IPageIterator* pages = iterators->GetPageIterator();
    EXPECT_EQ(Page(1), pages->GetFirstPage());
    EXPECT_EQ(Page(3), pages->GetLastPage());
    EXPECT_EQ(Page(2), pages->GetNextPage(Page(1)));
    EXPECT_EQ(Page(1), pages->GetCurrentPage());
    // Idle, page events go nowhere; no speller is registered, so proofing stays idle.
    iterators->OnPageClosed();
    iterators->OnPageDeleted();
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { iterators->StartProofing(); }));
    EXPECT_FALSE(iterators->IsInProofing());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { iterators->OnSpellSettngsUpdate(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { iterators->StartFind(); }));
    // Verifying a page marks it in the batch.
    CTextIteratorCallbackImpl callback;
    callback.VerifyPage(Page(2));
    // Button 0 agrees to the deletion.
    NSAlertResponder::scriptButton(0);
    document->DoDeletePages(Set({1, 2, 3}), false);
    // The iterator obtained before the deletion reads the live page list, so it now answers null
    // at both ends.
    EXPECT_EQ(nullptr, pages->GetFirstPage());
    EXPECT_EQ(nullptr, pages->GetLastPage());
    // An empty batch is reported to the user with its own message, unlike the internal errors of
    // the calls above.
    EXPECT_EQ(L"ERR_SH_NO_PAGES_IN_BATCH", PObjTesting::CheckErrorOf([&] { iterators->NextError(); }));
}

TEST_F(PacketDocPagesTest, TheSynthesizerNeedsABatchAndHandsOnlyRecognisedPages)
{
    // The constructor itself rejects a missing batch, so no synthesizer without one can be used
    // later.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CBatchSynthesizer(nullptr, nullptr); }));
    CreateWithPages(2);
    // Catches any warning the synthesizer would show, so that the test can check there was none.
    PacketDocTesting::CScriptedMessageBoxes messages(1);
    PObj::CMessageHandlerSwitcher switcher(&messages);
    CBatchSynthesizer synthesizer(document->Batch(), nullptr);
    // Unrecognised pages need no synthesis: the engine gets an empty list and nothing changes.
    synthesizer.SynthesizerAllPages();
    synthesizer.SynthesizerPage(document->GetPageByNumber(1));
    EXPECT_TRUE(messages.warnings.empty());
    EXPECT_FALSE(Page(1)->IsDocumentStructureFound());
}

TEST_F(PacketDocPagesTest, SplittingADocumentIsNotAvailable)
{
    CreateWithPages(2);
    // The call fails before it touches anything: the order is unchanged and page 2 is left
    // unlocked.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->SplitDocument(nullptr, false); }));
    EXPECT_EQ((std::vector<int>{1, 2}), Order());
    EXPECT_FALSE(Page(2)->IsLocked());
    // A new untitled document from copies of pages.
    const PObj::CUnicodeString copy = document->CreateUntitledBatchWithPages(Set({2}));
    ASSERT_FALSE(copy.IsEmpty());
    // The copy is opened as a separate batch through the returned path. One page in it shows that
    // page 1 was not taken along.
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Open(copy);
    EXPECT_EQ(1, batch->GetPages()->GetCount());
    batch->Close();
}

}  // namespace
