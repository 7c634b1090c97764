// The document's message lists over a real document: merging, linking page messages to the page
// objects of the page list, re-reading a page's warnings and unlinking.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "PObjTesting.h"
#include "TATesting.h"
#include "VQAppCore/MessageManager.h"
#include "VQAppCore/PageDelegate.h"

namespace {

// Records the manager's will/did calls as "will 3" (page number) or "will -" (the lists).
class CRecordingManagerDelegate : public CMessageManagerDelegate {
public:
    void willUpdateMessage(CPageDelegate* page) override { calls.push_back("will " + name(page)); }
    void didUpdateMessage(CPageDelegate* page) override { calls.push_back("did " + name(page)); }
    static std::string name(CPageDelegate* page)
    {
        // The number is read at the moment of the call, so an entry keeps the number the page had
        // then.
        return page ? std::to_string(page->batchPage()->GetNumber()) : std::string("-");
    }
    std::vector<std::string> calls;
};

// Records the key paths it is told about.
class CKeyRecorder : public NSObject {
public:
    // Only the key path is kept. One recorder can watch several keys, but it cannot tell which
    // object changed.
    void observeValueForKeyPath(const NSString* keyPath, NSObject*, const NSDictionary*, void*) override
    {
        keys.push_back(keyPath->utf8());
    }
    std::vector<std::string> keys;
};

class MessageManagerTest : public TATesting::CTATest {
protected:
    // Called by each test rather than from SetUp, so that it can choose its page count. The
    // document comes first because the manager is built on its page list.
    void Make(int pages)
    {
        CreateDocument(pages);
        manager = NSMake<CMessageManager>(frame.GetBatchView());
        manager->setDelegate(&recorder);
    }
    CPageDelegate* Object(int number) { return frame.GetBatchView()->GetPageObject(Page(number)); }
    // Every warning made here has the same severity and type, so two of them differ only in text,
    // pages and the operation flag.
    NSRef<CPageMessageDelegate> Warning(const char* text, std::vector<int> numbers, bool operation = false)
    {
        NSRef<CPageMessageDelegate> message = CPageMessageDelegate::pageMessageDelegateWithText(
            NSStr(text).get(), Engine::WS_Warning, static_cast<Engine::TBatchPageWarningType>(8));
        for (int number : numbers)
            message->addPage(PObj::CPtr<IBatchPage>(Page(number)));
        // When set, the message is expected to outlive a re-reading of the page's own warnings.
        message->setRemoveOnlyOnNewOperation(operation);
        return message;
    }
    // The texts of a page object's messages, in order.
    std::vector<std::string> Texts(const NSArray* list) const
    {
        std::vector<std::string> texts;
        // The cast is unchecked, so the list must hold nothing but message delegates.
        for (const NSRef<NSObject>& item : *list)
            texts.push_back(static_cast<CMessageDelegate*>(item.get())->text()->utf8());
        return texts;
    }

    NSRef<CMessageManager> manager;
    CRecordingManagerDelegate recorder;
};

TEST_F(MessageManagerTest, PageObjectsFollowThePageListInNumberOrder)
{
    Make(4);
    CPacketWrapper* list = frame.GetBatchView();
    ASSERT_EQ(4, list->GetPagesCount());
    // Positions count from 0 and titles from 1: position 0 shows "1", position 3 shows "4".
    for (int position = 0; position < 4; position++) {
        CPageDelegate* object = list->GetPageObject(list->GetPageBySortIndex(position));
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(position, object->viewPageIndex());
        EXPECT_EQ(std::to_string(position + 1), object->title()->utf8());
    }
    // A page object stays with its page when pages are added.
    CPageDelegate* first = Object(1);
    AddPages(1);
    EXPECT_EQ(first, Object(1));
    EXPECT_EQ(3, Object(4)->viewPageIndex());
    EXPECT_EQ(4, Object(5)->viewPageIndex());
}

TEST_F(MessageManagerTest, OneMessageCollectsTheSameWarningOfSeveralPages)
{
    Make(3);
    // Page 3 is added before page 1 so that the order by number checked below cannot come from the
    // order of adding. Both calls return 0, the position of the one merged entry.
    EXPECT_EQ(0u, manager->addMessage(Warning("Low resolution", {3}).get(), 0));
    EXPECT_EQ(0u, manager->addMessage(Warning("Low resolution", {1}).get(), 0));
    ASSERT_EQ(1u, manager->pagesMessages()->count());
    CPageMessageDelegate* stored = static_cast<CPageMessageDelegate*>(manager->pagesMessages()->objectAtIndex(0));
    ASSERT_EQ(2, stored->batchPages().Size());
    EXPECT_EQ(1, stored->batchPages()[0]->GetNumber());
    EXPECT_EQ(3, stored->batchPages()[1]->GetNumber());
    // Indexes are page numbers less one: pages 1 and 3 give 0 and 2.
    EXPECT_EQ((std::vector<NSUInteger>{0, 2}), stored->pagesIndexes()->allIndexes());
    // The stored message itself is linked, once, to both page objects.
    EXPECT_EQ(1u, Object(1)->messages()->count());
    EXPECT_EQ(stored, Object(1)->messages()->objectAtIndex(0));
    EXPECT_EQ(stored, Object(3)->messages()->objectAtIndex(0));
    EXPECT_EQ(0u, Object(2)->messages()->count());
    // The second add: the lists, then each page object of the message, then the lists again.
    recorder.calls.clear();
    // Page 1 is already in the message, yet both page objects are announced again; its own list
    // still holds one message afterwards.
    manager->addMessage(Warning("Low resolution", {1}).get(), 0);
    EXPECT_EQ((std::vector<std::string>{"will -", "will -", "will 1", "did 1", "will 3", "did 3", "did -", "did -"}),
              recorder.calls);
    EXPECT_EQ(1u, Object(1)->messages()->count());
}

TEST_F(MessageManagerTest, OperationMessagesMergeButAreNotLinked)
{
    Make(2);
    // Held in references because the cases below use the bare pointers.
    const NSRef<NSString> done = NSStr("Done");
    const NSRef<NSString> file = NSStr("/in/a.tif");
    struct Case {
        NSRef<CMessageDelegate> message;
        int collection;
        // The position addMessage must return, which depends on the cases before it.
        NSUInteger position;
    };
    // The cases run in order against the same manager. The repeated plain text stays at 0, the
    // file message opens 1, and the two file page messages share 2, so five messages make three
    // entries.
    const Case cases[] = {
        {CMessageDelegate::messageDelegateWithText(done.get(), Engine::WS_Info), 1, 0},
        {CMessageDelegate::messageDelegateWithText(done.get(), Engine::WS_Info), 1, 0},
        // Same text, another type: another entry.
        {CFileMessageDelegate::fileMessageDelegateWithText(done.get(), Engine::WS_Info, file.get()), 1, 1},
        {CFilePageMessageDelegate::pageFileMessageDelegateWithText(done.get(), Engine::WS_Info, file.get(), 2), 1, 2},
        {CFilePageMessageDelegate::pageFileMessageDelegateWithText(done.get(), Engine::WS_Info, file.get(), 5), 1, 2},
        {NSRef<CMessageDelegate>::retain(Warning("Skewed", {2}, true).get()), 0, 0},
        // Another collection keeps nothing.
        {CMessageDelegate::messageDelegateWithText(done.get(), Engine::WS_Info), 7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.position, manager->addMessage(c.message.get(), c.collection));
    EXPECT_EQ(3u, manager->processMessages()->count());
    // An unknown collection has no list, though adding to it returned 0, which is also a valid
    // position. The return value alone does not show that a message was stored.
    EXPECT_EQ(nullptr, manager->switchCollection(7));
    CFilePageMessageDelegate* filePages = static_cast<CFilePageMessageDelegate*>(manager->processMessages()->objectAtIndex(2));
    EXPECT_EQ(3, filePages->type());
    // These are the numbers passed in, 2 and 5, not lowered by one as for messages that hold batch
    // pages.
    EXPECT_EQ((std::vector<NSUInteger>{2, 5}), filePages->pagesIndexes()->allIndexes());
    EXPECT_EQ(1u, manager->pagesMessages()->count());
    // The operation flag kept the warning off page 2's own list, although the pages' list has it.
    EXPECT_EQ(0u, Object(2)->messages()->count());
    // A file page message cannot take in a plain file message; merging needs two messages of the
    // same type.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { filePages->updateMessageWith(cases[2].message.get()); }));

    manager->cleanDocumentMessage();
    EXPECT_EQ(0u, manager->processMessages()->count());
}

TEST_F(MessageManagerTest, ReReadingAPageFollowsItsWarnings)
{
    // One plain page, so the two pages with warnings added below become numbers 2 and 3.
    Make(1);
    EngineTesting::CPageFixture fixture;
    fixture.Width = fixture.Height = 40;
    fixture.Warnings = {{L"Wrong language", Engine::BPWT_Language, Engine::WS_Warning},
                        {L"Low resolution", Engine::BPWT_Resolution, Engine::WS_Error}};
    EngineTesting::AddPage(document->Batch(), fixture);
    EngineTesting::AddPage(document->Batch(), fixture);
    // The added pages are committed before their page objects are looked up.
    document->Batch()->GetPages()->Commit();
    ASSERT_NE(nullptr, Object(3));
    manager->updateMessageFromPage(Object(2), 0);
    manager->updateMessageFromPage(Object(3), 0);
    // Two pages with the same two warnings make 2 entries, not 4.
    EXPECT_EQ(2u, manager->pagesMessages()->count());
    EXPECT_EQ((std::vector<std::string>{"Wrong language", "Low resolution"}), Texts(Object(2)->messages()));
    // An operation's message on the page survives the re-reading.
    manager->addMessage(Warning("Split", {2}, true).get(), 0);
    // The manager does not link operation messages to pages, so the test links this one by hand;
    // the last entry is the message just added.
    Object(2)->messages()->addObject(manager->pagesMessages()->lastObject());

    // Page 2 loses its first warning: the message leaves page 2 but stays for page 3.
    Page(2)->RemoveWarning(0);
    recorder.calls.clear();
    manager->updateMessageFromPage(Object(2), 0);
    // Only the outer pair is fixed; the calls between may differ.
    EXPECT_EQ("will 2", recorder.calls.front());
    EXPECT_EQ("did 2", recorder.calls.back());
    EXPECT_EQ((std::vector<std::string>{"Low resolution", "Split"}), Texts(Object(2)->messages()));
    // "Wrong language" for page 3, "Low resolution" for both pages and "Split" for page 2.
    EXPECT_EQ(3u, manager->pagesMessages()->count());
    // Page 3 loses it too: no page is left, so the message goes.
    Page(3)->RemoveWarning(0);
    manager->updateMessageFromPage(Object(3), 0);
    EXPECT_EQ((std::vector<std::string>{"Low resolution", "Split"}), Texts(manager->pagesMessages()));

    // Unlinking all of a page's messages; a page without messages only hears its pair.
    manager->cleanPage(Object(3));
    // "Low resolution" was the last message linked to page 3.
    EXPECT_EQ(0u, Object(3)->messages()->count());
    recorder.calls.clear();
    manager->cleanPage(Object(1));
    EXPECT_EQ((std::vector<std::string>{"will 1", "did 1"}), recorder.calls);
}

TEST_F(MessageManagerTest, DeletedPagesSortAfterTheNumberedOnes)
{
    Make(4);
    // Taken before the deletion, because looking up the same numbers afterwards need not give the
    // same pages.
    PObj::CPtr<IBatchPage> first(Page(1)), gone(Page(2)), third(Page(3)), fourth(Page(4));
    CBatchPagesArray deleted;
    deleted.Add(gone);
    document->Batch()->GetPages()->DeletePages(deleted);
    ASSERT_TRUE(gone->IsDeleted());
    NSRef<CPageMessageDelegate> message = CPageMessageDelegate::pageMessageDelegateWithText(
        NSStr("Low resolution").get(), Engine::WS_Warning, Engine::BPWT_Resolution);
    // Added out of order, with the deleted page second, so the order found below must come from
    // sorting.
    for (const PObj::CPtr<IBatchPage>& page : {fourth, gone, first, third})
        message->addPage(page);
    ASSERT_EQ(4, message->batchPages().Size());
    EXPECT_EQ(first.Ptr(), message->batchPages()[0].Ptr());
    EXPECT_EQ(third.Ptr(), message->batchPages()[1].Ptr());
    EXPECT_EQ(fourth.Ptr(), message->batchPages()[2].Ptr());
    // The deleted page goes last although two pages were added after it.
    EXPECT_EQ(gone.Ptr(), message->batchPages()[3].Ptr());
}

TEST_F(MessageManagerTest, TheDocumentObjectAnnouncesMessageChanges)
{
    // The fixture's own manager is not made here; messages go through the document object instead.
    CreateDocument(2);
    // Both recorders live on the stack, so they must be removed as observers before the test ends.
    CKeyRecorder documentKeys, pageKeys;
    recording->addObserver(&documentKeys, NSStr("operationIssues").get(), 0, nullptr);
    recording->addObserver(&documentKeys, NSStr("pagesIssues").get(), 0, nullptr);
    Object(2)->addObserver(&pageKeys, NSStr("messages").get(), 0, nullptr);
    // Unlike the next message, this one is linked to page 2 and so changes that page's list.
    recording->addMessage(Warning("Low resolution", {2}).get(), 0);
    recording->addMessage(Warning("Split", {2}, true).get(), 0);
    // Both messages went into collection 0, but the one from an operation is left out of this
    // list, while messages(0) holds both.
    EXPECT_EQ(1u, recording->pagesIssues()->count());
    EXPECT_EQ(2u, recording->messages(0)->count());
    // One notification for two adds, since only the first changed the page's messages.
    EXPECT_EQ(1u, pageKeys.keys.size());
    // Looks for the key anywhere, as other notifications may come before or after it.
    EXPECT_NE(documentKeys.keys.end(), std::find(documentKeys.keys.begin(), documentKeys.keys.end(), "pagesIssues"));
    recording->removeObserver(&documentKeys, NSStr("operationIssues").get());
    recording->removeObserver(&documentKeys, NSStr("pagesIssues").get());
    Object(2)->removeObserver(&pageKeys, NSStr("messages").get());

    // A manager without a page list can still describe itself; with no messages only the two
    // headings remain.
    const std::string empty = NSMake<CMessageManager>(nullptr)->description()->utf8();
    EXPECT_EQ("\nProcess messages:\n\nPages messages:\n", empty);
}

}  // namespace
