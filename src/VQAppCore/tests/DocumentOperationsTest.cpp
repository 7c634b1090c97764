// The document object's commands on a real document: imports of files and folders, and the report
// of an image turn that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Cocoa/NSAlert.h"
#include "Cocoa/NSDistributedNotificationCenter.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSURL.h"
#include "TATesting.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/SystemHelpers.h"
#include "VQSharedLib/SharedNames.h"

namespace {

class DocumentOperationsTest : public TATesting::CTATest {
protected:
    void SetUp() override
    {
        TATesting::CTATest::SetUp();
        NSAlertResponder::reset();
        NSAlertResponder::setEchoToStderr(false);
        VQFreeSpace::SetProbe([](const NSURL*) { return uint64_t(1) << 40; });
    }
    void TearDown() override
    {
        VQFreeSpace::SetProbe(nullptr);
        NSAlertResponder::reset();
        TATesting::CTATest::TearDown();
    }
    static NSRef<NSArray> Urls(const std::vector<std::string>& paths)
    {
        NSRef<NSMutableArray> urls = NSMutableArray::array();
        for (const std::string& path : paths)
            urls->addObject(NSURL::fileURLWithPath(NSStr(path).get()).get());
        return NSRef<NSArray>::retain(urls.get());
    }
    void WaitForTheScenario()
    {
        for (int i = 0; i < 600 && document->IsScenarioExecute(); i++)
            RunForSeconds(0.2);
        ASSERT_FALSE(document->IsScenarioExecute());
    }
};

TEST_F(DocumentOperationsTest, AcceptedExtensions)
{
    for (const char* accepted : {"JPG", "Jbig2", "tif", "vqdoc", "PDF"})
        EXPECT_TRUE(VQDocument::checkExtention(NSStr(accepted).get())) << accepted;
    for (const char* refused : {"txt", "", "tiff2"})
        EXPECT_FALSE(VQDocument::checkExtention(NSStr(refused).get())) << refused;
}

TEST_F(DocumentOperationsTest, AFolderAddsTheImagesDirectlyInside)
{
    const std::string folder = Path("in");
    std::filesystem::create_directories(folder + "/sub");
    std::filesystem::copy_file(BRIDGE_SAMPLE_PAGE, folder + "/A.PNG");
    std::filesystem::copy_file(BRIDGE_SAMPLE_PAGE, folder + "/sub/B.png");
    std::filesystem::copy_file(BRIDGE_SAMPLE_PAGE, folder + "/.hidden.png");
    std::ofstream(folder + "/notes.txt") << "text";
    NSRef<NSArray> list = VQDocument::prepareOpenList(Urls({folder, Path("missing.png")}).get());
    ASSERT_EQ(1u, list->count());
    EXPECT_EQ(folder + "/A.PNG", static_cast<NSURL*>(list->objectAtIndex(0))->path()->utf8());

    CreateDocument(0);
    recording->importFiles(Urls({folder}).get(), nullptr);
    WaitForTheScenario();
    EXPECT_EQ(1, frame.GetBatchView()->GetPagesCount());
    // Nothing to import changes nothing and leaves no free-space check running.
    recording->importFiles(nullptr, nullptr);
    EXPECT_EQ(1, frame.GetBatchView()->GetPagesCount());
    EXPECT_FALSE(IsFreeSpaceValidateRunning());
}

// The fixture starts the application twice on one frame: the command target must work on the
// second application's document, not on the first one's, which is gone.
TEST_F(DocumentOperationsTest, TheFramesCommandTargetFollowsTheApplicationsDocument)
{
    CPacketDocCmdTarget* target = dynamic_cast<CPacketDocCmdTarget*>(GetPacketCmdTarget());
    ASSERT_NE(nullptr, target);
    EXPECT_EQ(document, target->GetDocument());
    EXPECT_EQ(target, frame.GetOwnPacketCmdTarget());
}

TEST_F(DocumentOperationsTest, AFailedTurnEndsItsReport)
{
    CreateDocument(2);
    ASSERT_NE(nullptr, GetPacketCmdTarget());
    // Command 0 is refused by the command target; the report must not stay open.
    recording->rotateCurrentPageImageOnIdle(0);
    EXPECT_EQ(0, recording->documentStatusType());
    EXPECT_FALSE(recording->isShowingProcess());
    EXPECT_FALSE(IsFreeSpaceValidateRunning());
    // The deferred form with an unknown kind comes to the same after 0.1 s.
    recording->rotateCurrentPageImage(7);
    RunForSeconds(0.2);
    EXPECT_EQ(0, recording->documentStatusType());
    EXPECT_FALSE(recording->isShowingProcess());
}

// A damaged file asked for by page becomes a file message and adds nothing.
TEST_F(DocumentOperationsTest, ADamagedFileAskedForByPageBecomesAMessage)
{
    EXPECT_EQ(NSIntegerMax, VQSystemHelpers::instance()->getImageFilePagesCount(NSStr(Path("")).get()));
    const std::string damaged = Path("damaged.pdf");
    std::ofstream(damaged) << "not a document";
    EXPECT_EQ(NSIntegerMax, VQSystemHelpers::instance()->getImageFilePagesCount(NSStr(damaged).get()));
    CreateDocument(0);
    NSRef<NSMutableIndexSet> pages = NSMake<NSMutableIndexSet>();
    pages->addIndex(0);
    pages->addIndex(2);
    recording->importFiles(Urls({damaged}).get(), pages.get());
    WaitForTheScenario();
    EXPECT_EQ(0, frame.GetBatchView()->GetPagesCount());
    bool named = false;
    for (const std::string& message : PaneMessages())
        named = named || message.find("damaged.pdf") != std::string::npos;
    EXPECT_TRUE(named) << ::testing::PrintToString(PaneMessages());
}

// Mailing needs a known export format: another one is an internal error, shown, and nothing is sent.
TEST_F(DocumentOperationsTest, MailingRefusesAnUnknownExportFormat)
{
    CreateDocument(1);
    VQDocumentSettings* settings = VQDocumentSettings::instance();
    NSRef<NSObject> before = settings->valueForKey(PObj::CUnicodeString(ExportFormat));
    settings->setValueForKey(NSNumber::numberWithInt(12345).get(), PObj::CUnicodeString(ExportFormat));
    PObjTesting::InternalErrorRecorder errors;
    recording->sendViaEmail();
    recording->sendSelectedViaEmail();
    EXPECT_EQ(2u, errors.Count());
    EXPECT_TRUE(errors.RaisedIn("DocumentOperations.cpp"));
    EXPECT_FALSE(document->IsScenarioExecute());
    EXPECT_FALSE(IsFreeSpaceValidateRunning());
    settings->setValueForKey(before.get(), PObj::CUnicodeString(ExportFormat));
}

// A cancel without a running process tells no other process, and is counted all the same.
TEST_F(DocumentOperationsTest, ACancelWithoutAProcessPostsNothing)
{
    CreateDocument(1);
    int heard = 0;
    NSRef<NSObject> observer = NSMake<NSObject>();
    NSRef<NSString> name = NSString::stringWithUnicodeString(PObj::CUnicodeString(PelmarkCancelProcess));
    NSDistributedNotificationCenter* center = NSDistributedNotificationCenter::defaultCenter();
    ASSERT_TRUE(center->addObserver(observer.get(), [&](NSNotification*) { heard++; }, name.get(), nullptr));
    const int before = recording->cancelCount();
    recording->cancelCurrentOperation();
    RunForSeconds(0.3);
    EXPECT_EQ(0, heard);
    EXPECT_EQ(before + 1, recording->cancelCount());
    center->removeObserver(observer.get());
}

TEST_F(DocumentOperationsTest, NothingStartsWhenTheDiskIsFull)
{
    CreateDocument(1);
    VQFreeSpace::SetProbe([](const NSURL*) { return uint64_t(10) << 20; });
    recording->rotateImage(0);
    EXPECT_EQ(1u, NSAlertResponder::questions().size());
    EXPECT_EQ(0, recording->documentStatusType());
    EXPECT_FALSE(recording->isShowingProcess());
}

}  // namespace
