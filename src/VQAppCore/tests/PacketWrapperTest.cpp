// The page list as the Cocoa side drives it: gestures to the core's sinks, the highlighted page,
// moves, and the page objects following the engine's page-changed notes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cocoa/NSURL.h"
#include "Engine/Options.h"
#include "Engine/Session.h"
#include "Engine/UndoStack.h"
#include "VQAppCore/PacketOptions.h"
#include "PObj/Time.h"
#include "PObjTesting.h"
#include "TATesting.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "VQAppCore/PageDelegate.h"

namespace {

class CRecordingSink : public IBatchPacketViewNotifications {
public:
    CRecordingSink(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void BatchPacketViewNotifyItemActivate(const CBatchPagesArray& pages) override
    {
        log.push_back(name + " activate " + std::to_string(pages.Size() ? pages[0]->GetNumber() : 0));
    }
    void BatchPacketViewNotifyNumberChanged(IBatchPage* page, int number) override
    {
        log.push_back(name + " number " + std::to_string(page->GetNumber()) + " " + std::to_string(number));
    }
    void BatchPacketViewNotifySelectionChanged() override { log.push_back(name + " selection"); }
    void BatchPacketViewNotifyPageTryDeleted() override { log.push_back(name + " delete"); }
    std::vector<std::string>& log;
    std::string name;
};

class CCounter : public NSObject {
public:
    void observeValueForKeyPath(const NSString* keyPath, NSObject*, const NSDictionary*, void*) override
    {
        keys.push_back(keyPath->utf8());
    }
    std::vector<std::string> keys;
};

class PacketWrapperTest : public TATesting::CTATest {
protected:
    CPacketWrapper* List() { return frame.GetBatchView(); }
    CPageDelegate* Object(int number) { return List()->GetPageObject(Page(number)); }
};

TEST_F(PacketWrapperTest, GesturesReachTheSinksInPriorityOrder)
{
    CreateDocument(3);
    std::vector<std::string> log;
    CRecordingSink low(log, "low"), high(log, "high");
    List()->Advise(&low, 0);
    List()->Advise(&high, 5);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { List()->Advise(&low, 1); }));
    NSRef<NSArray> one = NSArray::arrayWithObjects({Object(2)});
    List()->ActivateItem(one.get());
    EXPECT_EQ((std::vector<std::string>{"high activate 2", "low activate 2", "high selection", "low selection"}), log);

    struct Case {
        const char* label;
        bool told;
    };
    for (const Case& c : {Case{"12", true}, Case{"x1", false}, Case{"", false}, Case{"4a", false}}) {
        log.clear();
        List()->ChangedLabel(Object(1), NSStr(c.label).get());
        EXPECT_EQ(c.told ? 2u : 0u, log.size()) << c.label;
    }
    List()->Unadvise(&high);
    log.clear();
    List()->ChangedLabel(Object(1), NSStr("12").get());
    List()->TryDeletePages();
    EXPECT_EQ((std::vector<std::string>{"low number 1 12", "low delete"}), log);
    List()->Unadvise(&low);
}

TEST_F(PacketWrapperTest, TheHighlightedPageAndMoves)
{
    CreateDocument(4);
    CCounter counter;
    recording->addObserver(&counter, NSStr("highlightedPageIndex").get(), 0, nullptr);
    recording->addObserver(&counter, NSStr("highlightedPage").get(), 0, nullptr);
    List()->SetHilightedPage(nullptr);
    EXPECT_EQ(2u, counter.keys.size());
    EXPECT_EQ(-1, List()->GetHilightedPageIndex());
    List()->SetHilightedPage(Page(3));
    EXPECT_EQ(2, List()->GetHilightedPageIndex());
    CPageDelegate* third = Object(3);
    EXPECT_TRUE(third->isHilighted());
    List()->SetHilightedPage(nullptr);
    EXPECT_FALSE(third->isHilighted());
    recording->removeObserver(&counter, NSStr("highlightedPageIndex").get());
    recording->removeObserver(&counter, NSStr("highlightedPage").get());

    // Pages 3 and 4 to the front, then page 1 (now third) behind the last.
    PObj::CPtr<IBatchPage> p1(Page(1)), p3(Page(3)), p4(Page(4));
    List()->MovePages(NSArray::arrayWithObjects({Object(3), Object(4)}).get(), nullptr);
    EXPECT_EQ(p3.Ptr(), List()->GetPageBySortIndex(0));
    EXPECT_EQ(p4.Ptr(), List()->GetPageBySortIndex(1));
    EXPECT_EQ(0, List()->GetPageObject(p3.Ptr())->viewPageIndex());
    EXPECT_EQ("1", List()->GetPageObject(p3.Ptr())->title()->utf8());
    List()->MovePages(NSArray::arrayWithObjects({List()->GetPageObject(p1.Ptr())}).get(),
                      List()->GetPageObject(List()->GetPageBySortIndex(3)));
    EXPECT_EQ(p1.Ptr(), List()->GetPageBySortIndex(3));
    EXPECT_EQ(-1, List()->GetSortIndexByPage(nullptr));
}

TEST_F(PacketWrapperTest, ChangedPagesRefreshLaterOrReReadTheirMessages)
{
    CreateDocument(2);
    CCounter first, second;
    Object(1)->addObserver(&first, NSStr("tooltip").get(), 0, nullptr);
    Object(2)->addObserver(&second, NSStr("tooltip").get(), 0, nullptr);
    // Page 2's warnings changed: its messages are read again, nothing is refreshed.
    IBatchPageEditor* editor = dynamic_cast<IBatchPageEditor*>(Page(2));
    ASSERT_NE(nullptr, editor);
    editor->AddWarning({L"Low resolution", Engine::BPWT_Resolution, Engine::WS_Warning});
    // Page 1 is open with changes in its undo stack: it is refreshed 0.1 s later.
    IUndoStack* stack = dynamic_cast<IUndoable*>(Page(1))->GetUndoStack();
    ASSERT_NE(nullptr, stack);
    stack->SetModified(true);
    CBatchPagesArray changed;
    changed.Add(PObj::CPtr<IBatchPage>(Page(1)));
    changed.Add(PObj::CPtr<IBatchPage>(Page(2)));
    List()->NotifyBatchPagesChanged(changed);
    EXPECT_EQ(1u, Object(2)->messages()->count());
    EXPECT_TRUE(first.keys.empty());
    RunForSeconds(0.05);
    EXPECT_TRUE(first.keys.empty());
    RunForSeconds(0.1);
    EXPECT_EQ(1u, first.keys.size());
    EXPECT_TRUE(second.keys.empty());
    stack->SetModified(false);
    Object(1)->removeObserver(&first, NSStr("tooltip").get());
    Object(2)->removeObserver(&second, NSStr("tooltip").get());
}

// Observers of "pages".
class CPagesKeyObserver : public NSObject {
public:
    void observeValueForKeyPath(const NSString* keyPath, NSObject*, const NSDictionary*, void*) override
    {
        told.push_back(keyPath->utf8());
    }
    std::vector<std::string> told;
};

TEST_F(PacketWrapperTest, AddedAndDeletedPagesAreAnnouncedToTheDocumentsObservers)
{
    CreateDocument(2);
    CPagesKeyObserver observer;
    recording->addObserver(&observer, NSStr("pages").get(), 0, nullptr);

    EngineTesting::AddPage(document->Batch(), EngineTesting::CPageFixture());
    document->Batch()->GetPages()->Commit();
    EXPECT_EQ(3, List()->GetPagesCount());
    EXPECT_EQ(std::vector<std::string>{"pages"}, observer.told);
    EXPECT_EQ(3u, recording->pages()->count());

    observer.told.clear();
    CBatchPagesArray gone;
    gone.Add(PObj::CPtr<IBatchPage>(Page(2)));
    document->Batch()->GetPages()->DeletePages(gone);
    document->Batch()->GetPages()->Commit();
    EXPECT_EQ(2, List()->GetPagesCount());
    EXPECT_FALSE(observer.told.empty());
    EXPECT_EQ(2u, recording->pages()->count());
    recording->removeObserver(&observer, NSStr("pages").get());

    // The text the page list shows while it reads a long list of added pages again.
    EXPECT_EQ("Updating the document...", SettingsTesting::Narrow(PObj::CMessage(L"MSG_FI_BATCH_UPDATE").Text()));
}

// The clock the updating guard waits with: the first reading is the guard's start, every later one
// is the given time after it.
uint32_t guardTicksLater = 0;
int guardTickReadings = 0;
uint32_t GuardTicks()
{
    return guardTickReadings++ == 0 ? 1000u : 1000u + guardTicksLater;
}

// Reading the page list again after pages were added or deleted shows "Updating the document..."
// once it has taken more than half a second, and shows nothing when it was quicker.
TEST_F(PacketWrapperTest, TheUpdatingGuardShowsItselfOnlyAfterHalfASecond)
{
    CreateDocument(2);
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    PObj::CPtr<IUICallback> before(session->GetUICallback());
    PObj::CPtr<EngineTesting::CUICallbackRecorder> callback = new EngineTesting::CUICallbackRecorder();
    session->SetUICallback(callback);
    struct Case {
        uint32_t took;
        bool added;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {400, true, {}},
        {500, true, {}},
        {501, true, {"begin Updating the document...", "end"}},
        {2000, false, {"begin Updating the document...", "end"}},
    };
    for (const Case& c : cases) {
        callback->log.clear();
        guardTicksLater = c.took;
        guardTickReadings = 0;
        PObj::SetDelayTickSource(&GuardTicks);
        if (c.added) {
            EngineTesting::AddPage(document->Batch(), EngineTesting::CPageFixture());
        } else {
            CBatchPagesArray gone;
            gone.Add(PObj::CPtr<IBatchPage>(Page(2)));  // not the open page
            document->Batch()->GetPages()->DeletePages(gone);
        }
        document->Batch()->GetPages()->Commit();
        PObj::SetDelayTickSource(nullptr);
        EXPECT_EQ(c.shown, callback->log) << c.took << " ms";
    }
    session->SetUICallback(before);
}

}  // namespace

namespace {

class DocumentObjectPagesTest : public PacketWrapperTest {
protected:
    // The original numbers of the pages in list order.
    std::vector<int> Order(const std::vector<PObj::CPtr<IBatchPage>>& original)
    {
        std::vector<int> order;
        for (int i = 0; i < List()->GetPagesCount(); i++)
            for (size_t j = 0; j < original.size(); j++)
                if (original[j].Ptr() == List()->GetPageBySortIndex(i))
                    order.push_back(static_cast<int>(j) + 1);
        return order;
    }
};

TEST_F(DocumentObjectPagesTest, MovesTakeTheAnchorAmongThePagesThatStay)
{
    struct Case {
        std::vector<NSUInteger> positions;
        NSInteger target;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{0, 1}, 2, {3, 4, 1, 2, 5}},
        {{3, 4}, 0, {4, 5, 1, 2, 3}},
        {{1}, 4, {1, 3, 4, 5, 2}},
    };
    for (const Case& c : cases) {
        CreateDocument(5);
        std::vector<PObj::CPtr<IBatchPage>> original;
        for (int i = 1; i <= 5; i++)
            original.push_back(PObj::CPtr<IBatchPage>(Page(i)));
        NSRef<NSMutableIndexSet> positions = NSMutableIndexSet::indexSet();
        for (NSUInteger position : c.positions)
            positions->addIndex(position);
        recording->movePagesAtIndexes(positions.get(), c.target);
        EXPECT_EQ(c.order, Order(original)) << c.target;
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(i, List()->GetPageObject(List()->GetPageBySortIndex(i))->viewPageIndex());
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { recording->movePagesAtIndexes(positions.get(), NSNotFound); }));
        EXPECT_EQ(c.order, Order(original));
        frame.GetBatchView()->SetDocumentDelegate(nullptr);
        recording.reset();
        document->CloseBatch(false);
    }
}

TEST_F(DocumentObjectPagesTest, TheDocumentInformationAndFolders)
{
    CreateDocument(1);
    EXPECT_EQ("Untitled", recording->url()->utf8());
    const std::string temporary = SettingsTesting::Narrow(document->Batch()->GetTempPath());
    ASSERT_FALSE(temporary.empty());
    EXPECT_EQ(temporary, recording->tmpPath()->path()->utf8());

    IDocumentInfo* info = document->PacketOptions()->BatchOptions()->DocumentInfo();
    struct Case {
        const char* key;
        int field;
    };
    const Case cases[] = {{"title", IDocumentInfo::DI_Title},
                          {"author", IDocumentInfo::DI_Author},
                          {"subject", IDocumentInfo::DI_Subject},
                          {"keywords", IDocumentInfo::DI_Keywords}};
    for (const Case& c : cases) {
        const NSRef<NSString> key = NSStr(c.key);
        recording->setValueForKey(NSStr(std::string("my ") + c.key).get(), key.get());
        EXPECT_EQ(std::string("my ") + c.key, SettingsTesting::Narrow(info->GetField(c.field))) << c.key;
        info->SetField(c.field, L"from the engine");
        EXPECT_EQ("from the engine", dynamic_cast<NSString*>(recording->valueForKey(key.get()).get())->utf8()) << c.key;
        recording->setValueForKey(nullptr, key.get());
        EXPECT_EQ("", SettingsTesting::Narrow(info->GetField(c.field))) << c.key;
    }
    recording->setAuthor(NSStr("Ann").get());
    EXPECT_EQ("Ann", recording->author()->utf8());
    EXPECT_EQ("", recording->title()->utf8());
}

TEST_F(DocumentObjectPagesTest, SelectionHighlightAndViews)
{
    CreateDocument(3);
    EXPECT_FALSE(recording->isRecognized());
    NSRef<NSMutableIndexSet> chosen = NSMutableIndexSet::indexSet();
    chosen->addIndex(2);
    chosen->addIndex(7);
    recording->selectPagesAtIndexes(chosen.get());
    EXPECT_EQ(2u, recording->selectedPageIndexes()->count());
    CBatchPagesArray selected;
    List()->GetSelection(selected);
    ASSERT_EQ(1, selected.Size());
    EXPECT_EQ(3, selected[0]->GetNumber());
    recording->uddateSelectedPages();

    std::vector<std::string> log;
    CRecordingSink sink(log, "core");
    List()->Advise(&sink, 0);
    for (NSInteger index : {NSInteger(-1), NSInteger(3), static_cast<NSInteger>(NSNotFound)})
        recording->setHighlightedPageIndex(index);
    EXPECT_TRUE(log.empty());
    recording->setHighlightedPageIndex(1);
    EXPECT_EQ((std::vector<std::string>{"core activate 2", "core selection"}), log);
    List()->Unadvise(&sink);
    EXPECT_EQ(1, recording->highlightedPageIndex()) << "the page list's command target opens the page";
    List()->SetHilightedPage(nullptr);
    EXPECT_EQ(NSNotFound, recording->highlightedPageIndex());
    List()->SetHilightedPage(Page(2));
    EXPECT_EQ(1, recording->highlightedPageIndex());
    EXPECT_EQ(Object(2), recording->highlightedPage());

    CCounter counter;
    recording->addObserver(&counter, NSStr("overView").get(), 0, nullptr);
    recording->attachOverView(nullptr);
    EXPECT_FALSE(recording->hasOverView());
    EXPECT_EQ(1u, counter.keys.size());
    EXPECT_NE(nullptr, recording->overView());
    recording->removeObserver(&counter, NSStr("overView").get());
}

}  // namespace
