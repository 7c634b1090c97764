// The document's lifecycle over real document folders: opening, the untitled document and its
// recovery after a crash, the close and delete questions, close statistics, copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "Cocoa/NSAlert.h"
#include "Cocoa/NSURL.h"
#include "PObj/FileSystem.h"
#include "PObj/MessageBox.h"
#include "PObj/PortLayer.h"
#include "PObjTesting.h"
#include "PacketDocTesting.h"
#include "VQAppCore/BatchHolder.h"
#include "VQAppCore/PacketOptions.h"
#include "VQAppCore/PageLockWithCache.h"
#include "VQAppCore/StatisticsStore.h"
#include "VQAppCore/UIController.h"

namespace {

using PacketDocTesting::CPacketDocTest;

// The buttons of the save and recovery questions.
enum : NSUInteger { Save = 0, DontSave = 1, Cancel = 2, Recover = 0, Refuse = 1 };
using SettingsTesting::Narrow;
using SettingsTesting::Wide;

// The path goes through a shell, so the quotes keep it in one piece when a folder name contains a
// space.
std::string childProgram()
{
    return "'" + Narrow(PObj::FileSystem::GetCurrentModuleDir()) + "VQAppCorePacketTestChild'";
}

// A child started with its output read line by line.
class CChild {
public:
    // popen starts the child through the shell, with its standard output as the readable end. A
    // failed start leaves a null pipe, which Line and the destructor both check.
    explicit CChild(const std::string& arguments) { pipe = popen((childProgram() + " " + arguments).c_str(), "r"); }
    // A child nobody waited for is collected here. Wait clears the pipe, so a child already waited
    // for is not closed a second time.
    ~CChild()
    {
        if (pipe)
            Wait();
    }
    // The call blocks until the child writes a line, which is how the tests wait for a child to be
    // ready. An empty string means the end of the output or a child that never started. Text
    // beyond 4095 characters comes in further calls.
    std::string Line()
    {
        char buffer[4096];
        if (!pipe || !fgets(buffer, sizeof buffer, pipe))
            return std::string();
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        return line;
    }
    // pclose blocks until the child ends and gives the raw wait status, to be read with the WIF
    // macros; zero means a normal exit with code 0. It needs an open pipe, so it can be called
    // once per child.
    int Wait()
    {
        const int status = pclose(pipe);
        pipe = nullptr;
        return status;
    }

private:
    FILE* pipe = nullptr;
};

// The controller of the Cocoa side that answers the save location.
class CSaveTargetController : public CHeadlessUIController {
public:
    // An empty target plays the user who chooses no folder and gives null. Otherwise the path is
    // answered as a folder URL, which is what the final true stands for.
    NSRef<NSURL> getSaveDocumentURL() override
    {
        if (target.empty())
            return nullptr;
        NSRef<NSString> path = NSString::stringWithUTF8String(target.c_str());
        return NSURL::fileURLWithPath(path.get(), true);
    }
    void closeProgressWindow() override { closes++; }
    std::string target;
    int closes = 0;
};

// The untitled document, the recent list and the save question are tried on real folders. Where a
// crash or a second user of a document is needed, a separate child process plays that part, since
// a process cannot kill itself and go on testing.
class PacketDocLifecycleTest : public CPacketDocTest {
protected:
    // The base setup runs first, and then the controller is put in place so that a save question
    // can be given a folder.
    void SetUp() override
    {
        CPacketDocTest::SetUp();
        controller = NSMake<CSaveTargetController>();
        CGlobalInstances::globalInstances()->setUiController(controller.get());
    }
    // The controller, the command line and the mode without an interface are shared by the whole
    // process. They are put back before the base class tears down, so that the next test does not
    // inherit them.
    void TearDown() override
    {
        CGlobalInstances::globalInstances()->setUiController(nullptr);
        SetCommandLineW(L"");
        application.SetWithoutUI(false);
        CPacketDocTest::TearDown();
    }
    std::vector<std::string> Recent() const
    {
        std::vector<std::string> paths;
        const CRecentFileSettings& recent = GetShellSettings()->RecentFiles;
        for (int i = 0; i < recent.GetSize(); i++)
            paths.push_back(Narrow(recent.Get(i)));
        return paths;
    }
    // A child makes the untitled document with the pages and is killed; its folder is answered.
    std::string LeaveCrashedUntitled(int pages)
    {
        // The number tells the child how many pages to make. Its first line of output is the
        // folder path.
        CChild child("untitled " + std::to_string(pages));
        const std::string path = child.Line();
        // Once the wait returns the child is certainly gone, so the folder handed back belongs to
        // no living process. Reading the path has to come first, because Wait closes the pipe.
        const int status = child.Wait();
        // Killed (the shell that started it may answer 128 + the signal).
        EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL))
            << status;
        return path;
    }

    NSRef<CSaveTargetController> controller;
};

TEST_F(PacketDocLifecycleTest, WhatIsNotADocumentFolderIsRefusedAndLeavesTheRecentList)
{
    // The three paths fail in different ways: a file instead of a folder, nothing at all, and a
    // folder without a document in it.
    std::ofstream(Path("plain.txt")) << "text";
    std::filesystem::create_directory(Path("empty"));
    for (const std::string& path : {Path("plain.txt"), Path("missing"), Path("empty")}) {
        // The path is put on the recent list beforehand, as its absence afterwards would otherwise
        // prove nothing.
        GetShellSettings()->RecentFiles.Add(Wide(path));
        EXPECT_FALSE(document->OpenBatch(Wide(path))) << path;
        EXPECT_FALSE(document->HasBatch());
        for (const std::string& entry : Recent())
            EXPECT_NE(path, entry);
        // The error inside is the folder error, with the path.
        EXPECT_TRUE(L"ERR_SH_NOT_BATCH_FOLDER" == PObjTesting::CheckErrorOf([&] { document->OpenUntitledBatch(Wide(path)); }))
            << path;
    }
}

TEST_F(PacketDocLifecycleTest, ADamagedFolderIsAWarningAndNothingIsHeld)
{
    const std::string path = MakeDocumentFolder("damaged", 1);
    // Opening the stream empties the existing file, and the temporary closes it at the end of the
    // statement. The broken text is therefore on disk before the document is opened.
    std::ofstream(path + "/engine.xml") << "<not xml";
    GetShellSettings()->RecentFiles.Add(Wide(path));
    PacketDocTesting::CScriptedMessageBoxes messages(1);
    // The switcher routes message boxes to the scripted handler for as long as it lives. It is
    // declared after the handler and so is destroyed before it.
    PObj::CMessageHandlerSwitcher switcher(&messages);
    EXPECT_FALSE(document->OpenBatch(Wide(path)));
    EXPECT_FALSE(document->HasBatch());
    EXPECT_EQ(1u, messages.warnings.size());
    EXPECT_TRUE(Recent().empty());
    EXPECT_EQ("", Title());
}

TEST_F(PacketDocLifecycleTest, OpeningShowsTheFirstPageNobodyHoldsAndTheUsersLastPage)
{
    const std::string path = MakeDocumentFolder("doc", 4);
    {
        // Pages 1 and 2 are held by another process.
        const std::string go = Path("go");
        // The child holds pages 1 and 2 until the file named by its second argument appears.
        CChild child("lockpages '" + path + "' '" + go + "' 1 2");
        // Opening before the child reports ready would be a race, and page 1 might still be free.
        ASSERT_EQ("ready", child.Line());
        ASSERT_TRUE(document->OpenBatch(Wide(path)));
        // Pages 1 and 2 are taken, so the first page that can be shown is 3.
        EXPECT_EQ(3, document->GetCurrentPage()->GetNumber());
        EXPECT_EQ("doc", Title());
        EXPECT_EQ(std::vector<std::string>{path}, Recent());
        EXPECT_EQ(4, document->GetPagesCount());
        ASSERT_TRUE(document->CloseBatch(true));
        // Creating the file releases the child. It is waited for before the next opening, so that
        // no page is held any longer.
        std::ofstream(go) << "go";
        EXPECT_EQ(0, child.Wait());
    }
    // The user's last page is remembered with the document.
    ASSERT_TRUE(document->OpenBatch(Wide(path)));
    // Every page is free now, and page 3 is still chosen over page 1: the remembered page comes
    // before the search for a free one.
    EXPECT_EQ(3, document->GetCurrentPage()->GetNumber());
    EXPECT_TRUE(document->OpenPage(Page(4), 2));
    ASSERT_TRUE(document->CloseBatch(true));
    ASSERT_TRUE(document->OpenBatch(Wide(path)));
    EXPECT_EQ(4, document->GetCurrentPage()->GetNumber());
    EXPECT_FALSE(document->IsUntitledBatch());
    EXPECT_EQ(path, Narrow(document->GetShellBatchPath()));
}

TEST_F(PacketDocLifecycleTest, TheSaveQuestionSavesDiscardsOrCancels)
{
    // Don't save: the untitled folder goes.
    CreateWithPages(2);
    EXPECT_TRUE(document->IsUntitledBatch());
    EXPECT_EQ("Untitled", Title());
    // The path is noted while the document is open, because the batch cannot be asked for it after
    // the close.
    std::string untitled = Narrow(document->GetBatchPath());
    NSAlertResponder::scriptButton(DontSave);
    EXPECT_TRUE(document->CloseBatch(true));
    EXPECT_FALSE(std::filesystem::exists(untitled));
    EXPECT_EQ("", Title());
    ASSERT_EQ(1u, NSAlertResponder::questions().size());

    // Save: the document is copied to the chosen folder, which joins the recent list.
    CreateWithPages(2);
    untitled = Narrow(document->GetBatchPath());
    // With a target set, the controller answers the save location that the scripted Save button
    // leads to.
    controller->target = Path("saved");
    NSAlertResponder::scriptButton(Save);
    EXPECT_TRUE(document->CloseBatch(true));
    EXPECT_FALSE(std::filesystem::exists(untitled));
    EXPECT_TRUE(std::filesystem::exists(Path("saved") + "/batch.options.xml"));
    EXPECT_EQ(std::vector<std::string>{Path("saved")}, Recent());
    // A single text means that saving showed progress once and that the discarded document before
    // it showed none.
    EXPECT_EQ(std::vector<std::string>{"Saving the document"}, factory.processTexts);
    ASSERT_TRUE(document->OpenBatch(Wide(Path("saved"))));
    EXPECT_EQ(2, document->GetPagesCount());
    ASSERT_TRUE(document->CloseBatch(true));

    // Save without a chosen target, and Cancel: the document stays open. Cancel also tells the
    // other processes, the poster too, to cancel their processing.
    CreateWithPages(1);
    // An empty target makes the controller answer no location, so choosing Save leads nowhere and
    // the close must report false.
    controller->target.clear();
    NSAlertResponder::scriptButton(Save);
    EXPECT_FALSE(document->CloseBatch(true));
    EXPECT_TRUE(document->HasBatch());
    CChild observer("observe com.zarvo.Pelmark.cancel 10");
    // The observer has to be listening before the button is pressed, or the notice could be sent
    // with nobody there to receive it.
    ASSERT_EQ("ready", observer.Line());
    NSAlertResponder::scriptButton(Cancel);
    EXPECT_FALSE(document->CloseBatch(true));
    EXPECT_TRUE(document->HasBatch());
    EXPECT_EQ("got com.zarvo.Pelmark.cancel", observer.Line());
    // An untitled document without pages closes without a question.
    document->DeleteBatch(false);
    document->CreateUntitledBatch(false);
    // Earlier questions are still in the list, so the test compares counts before and after
    // instead of expecting an empty list.
    const size_t asked = NSAlertResponder::questions().size();
    EXPECT_TRUE(document->CloseBatch(true));
    EXPECT_EQ(asked, NSAlertResponder::questions().size());
}

TEST_F(PacketDocLifecycleTest, TheCloseStatisticsCountTheDocumentInItsBucket)
{
    // The page counts sit at the edges of the buckets: 3 and 4 fall on either side of one limit,
    // 100 and 101 on either side of another. A document without pages belongs to no bucket.
    const struct {
        int pages;
        const wchar_t* bucket;
    } cases[] = {
        {3, VQParameterPagesInTheDocument1_3},
        {4, VQParameterPagesInTheDocument4_10},
        {100, VQParameterPagesInTheDocument51_100},
        {101, VQParameterPagesInTheDocument101_inf},
        {0, nullptr},
    };
    for (const auto& c : cases) {
        // The buckets keep their counts between documents, so they are emptied before each case.
        PacketDocTesting::DocumentBuckets().clear();
        CreateWithPages(c.pages);
        // An empty document closes without a question. A button scripted for it would stay unused
        // and could answer a later question.
        if (c.pages > 0)
            NSAlertResponder::scriptButton(DontSave);
        ASSERT_TRUE(document->CloseBatch(true));
        if (c.bucket) {
            EXPECT_EQ(1u, PacketDocTesting::DocumentBuckets().size()) << c.pages;
            EXPECT_EQ(1, PacketDocTesting::DocumentBuckets()[c.bucket]) << c.pages;
        } else {
            EXPECT_TRUE(PacketDocTesting::DocumentBuckets().empty());
        }
    }
    // The close of a running scenario's use-batch step counts nothing.
    PacketDocTesting::DocumentBuckets().clear();
    CreateWithPages(2);
    // Two pages closed in the ordinary way would be counted, so the empty buckets come from this
    // way of closing. It also asks nothing, although the document is untitled.
    EXPECT_TRUE(document->CloseBatchTA(nullptr, true));
    EXPECT_TRUE(PacketDocTesting::DocumentBuckets().empty());
}

TEST_F(PacketDocLifecycleTest, ACrashedUntitledDocumentIsRecovered)
{
    const std::string lost = LeaveCrashedUntitled(3);
    // This file in the folder marks an untitled document that was not closed properly.
    ASSERT_TRUE(std::filesystem::exists(lost + "/Untitled12.exl")) << lost;
    // The recovery question is raised inside the opening call, so its answer has to be waiting
    // beforehand.
    NSAlertResponder::scriptButton(Recover);
    ASSERT_TRUE(document->OpenLastUntitledBatch());
    EXPECT_EQ(lost, Narrow(document->GetBatchPath()));
    EXPECT_TRUE(document->IsUntitledBatch());
    EXPECT_EQ(3, document->GetPagesCount());
    EXPECT_EQ("Untitled (Recovered)", Title());
    EXPECT_EQ(1u, NSAlertResponder::questions().size());
    EXPECT_TRUE(Recent().empty());
    // A recovered document is still untitled, so closing it brings up the ordinary save question
    // again.
    NSAlertResponder::scriptButton(DontSave);
    ASSERT_TRUE(document->CloseBatch(true));

    // Opened by its path, the recovery is asked as well.
    const std::string byPath = LeaveCrashedUntitled(1);
    NSAlertResponder::scriptButton(Recover);
    ASSERT_TRUE(document->OpenBatch(Wide(byPath)));
    EXPECT_EQ("Untitled (Recovered)", Title());
    EXPECT_TRUE(document->IsUntitledBatch());
    EXPECT_TRUE(Recent().empty());
    NSAlertResponder::scriptButton(DontSave);
    ASSERT_TRUE(document->CloseBatch(true));

    // Refused: the folder is deleted and no document is open.
    const std::string refused = LeaveCrashedUntitled(1);
    // Refusing recovery discards the lost pages for good, which is why the folder is gone
    // afterwards and not merely skipped.
    NSAlertResponder::scriptButton(Refuse);
    EXPECT_FALSE(document->OpenLastUntitledBatch());
    EXPECT_FALSE(std::filesystem::exists(refused));
}

TEST_F(PacketDocLifecycleTest, ABrokenLostFolderIsSkippedAndTheScanGoesOn)
{
    const std::string broken = LeaveCrashedUntitled(1);
    const std::string lost = LeaveCrashedUntitled(2);
    // The test depends on the broken folder being met first, and that follows from its name
    // sorting before the other. If the order were reversed, the scan would stop at the good folder
    // and never reach the broken one.
    ASSERT_LT(broken, lost);
    std::ofstream(broken + "/engine.xml") << "<not xml";
    // Two answers are needed, as the question is asked for the broken folder too before its damage
    // is found.
    NSAlertResponder::scriptButton(Recover);
    NSAlertResponder::scriptButton(Recover);
    ASSERT_TRUE(document->OpenLastUntitledBatch());
    EXPECT_EQ(lost, Narrow(document->GetBatchPath()));
    EXPECT_EQ(2, document->GetPagesCount());
    // The broken folder stays, free for another try.
    EXPECT_TRUE(std::filesystem::exists(broken + "/Untitled12.exl"));
}

TEST_F(PacketDocLifecycleTest, RecoveryAsksNothingInTestModeAndKeepsEveryFolderWithoutUI)
{
    const std::string lost = LeaveCrashedUntitled(2);
    {
        // The application of a self-test run (its command line is read when it is made).
        SetCommandLineW(L"Pelmark -Test");
        CPelmApp testRun;
        SetCommandLineW(L"");
        // The fixture's application is taken out before the other is installed, and the same two
        // steps are made in reverse below.
        SetPelmApp(nullptr);
        SetPelmApp(&testRun);
        ASSERT_TRUE(testRun.IsTestMode());
        ASSERT_TRUE(document->OpenLastUntitledBatch());
        EXPECT_EQ(lost, Narrow(document->GetBatchPath()));
        EXPECT_TRUE(NSAlertResponder::questions().empty());
        // This close asks nothing, in keeping with a run that must not wait for an answer.
        document->CloseBatchTA(nullptr, true);
        // The fixture's application is put back before testRun goes out of scope; otherwise the
        // global pointer would be left on a destroyed object.
        SetPelmApp(nullptr);
        SetPelmApp(&application);
    }

    // A run that cannot ask keeps every lost folder, however many there are.
    std::vector<std::string> others;
    // Several folders are left behind to show that the scan does not use up the first one it meets
    // before giving up.
    for (int i = 0; i < 3; i++)
        others.push_back(LeaveCrashedUntitled(2));
    application.SetWithoutUI(true);
    EXPECT_FALSE(document->OpenLastUntitledBatch());
    // Both the marker and the document's own data must survive, as a folder with just one of them
    // could not be recovered later.
    for (const std::string& other : others) {
        EXPECT_TRUE(std::filesystem::exists(other + "/Untitled12.exl")) << other;
        EXPECT_TRUE(std::filesystem::exists(other + "/engine.xml")) << other;
    }
    EXPECT_TRUE(NSAlertResponder::questions().empty());

    // Named on purpose, a lost folder opens with its pages and without a question, and closing
    // the untitled document it is keeps the folder for a later recovery.
    ASSERT_TRUE(document->OpenBatch(Wide(others[1])));
    EXPECT_EQ(others[1], Narrow(document->GetBatchPath()));
    EXPECT_EQ(2, document->GetPagesCount());
    EXPECT_TRUE(NSAlertResponder::questions().empty());
    for (const std::string& other : others)
        EXPECT_TRUE(std::filesystem::exists(other + "/engine.xml")) << other;
}

TEST_F(PacketDocLifecycleTest, DeletingAsksForOrdinaryDocumentsOnly)
{
    const std::string path = MakeDocumentFolder("todelete", 2);
    ASSERT_TRUE(document->OpenBatch(Wide(path)));
    {
        PacketDocTesting::CScriptedMessageBoxes no(7);
        // This handler is in force within the block alone, so the refusal cannot answer the second
        // deletion.
        PObj::CMessageHandlerSwitcher switcher(&no);
        EXPECT_FALSE(document->DeleteBatch(true));
        ASSERT_EQ(1u, no.asked.size());
        EXPECT_EQ("Do you want to delete the document?", no.asked[0]);
        EXPECT_EQ(260u, no.styles[0]);
    }
    EXPECT_TRUE(document->HasBatch());
    PacketDocTesting::CScriptedMessageBoxes yes(6);
    // This switcher lasts to the end of the test, so the messages it collects include any raised
    // by the untitled document below.
    PObj::CMessageHandlerSwitcher switcher(&yes);
    EXPECT_TRUE(document->DeleteBatch(true));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(Recent().empty());

    // The untitled document is deleted without the confirmation (only the save question).
    CreateWithPages(1);
    const std::string untitled = Narrow(document->GetBatchPath());
    NSAlertResponder::scriptButton(DontSave);
    EXPECT_TRUE(document->DeleteBatch(true));
    // The count is still one, from the ordinary document: deleting the untitled one added no
    // message box.
    EXPECT_EQ(1u, yes.asked.size());
    EXPECT_FALSE(std::filesystem::exists(untitled));
}

TEST_F(PacketDocLifecycleTest, ADeleteRefusedWhileTheProcessorWorksChangesNothing)
{
    const std::string path = MakeDocumentFolder("busy", 2);
    ASSERT_TRUE(document->OpenBatch(Wide(path)));
    // The file is read before the last page is changed to 2 in memory. An unchanged file after the
    // refusal shows that the delete did not save the options on its way to failing.
    const std::string options = SettingsTesting::ReadFile(path + "/batch.options.xml");
    document->PacketOptions()->SetLastOpenPageNumber(2);
    PObj::CPtr<IBatchOperation> operation = document->Batch()->GetProcessor()->CreateLayoutAnalysisOperation();
    CBatchPagesArray pages;
    pages.Add(document->GetPageByNumber(2));
    operation->SetPages(pages);
    // The operation is started but not driven on, so the processor is still busy when the delete
    // is tried.
    operation->Start(nullptr, nullptr, true);
    ASSERT_TRUE(document->Batch()->GetProcessor()->IsProcessing());
    // The refusal is an error the caller has to handle, not a false answer, and it comes before
    // the document or its open page is given up.
    EXPECT_TRUE(L"ERR_SH_BATCH_DELETE_FAILED" == PObjTesting::CheckErrorOf([&] { document->DeleteBatch(false); }));
    EXPECT_TRUE(document->HasBatch());
    EXPECT_NE(nullptr, document->GetCurrentPage());
    EXPECT_EQ(options, SettingsTesting::ReadFile(path + "/batch.options.xml"));
    // Each Update moves the operation forward, and Finish ends it. Until that is done the
    // processor is not idle and the document cannot be closed properly.
    while (!operation->IsCompleted())
        operation->Update();
    operation->Finish();
    // Once the processor is idle, the close keeps the user's page.
    ASSERT_TRUE(document->CloseBatch(false));
    ASSERT_TRUE(document->OpenBatch(Wide(path)));
    // Page 2 was set before the refused delete, and it comes back here because the ordinary close
    // wrote it to the folder.
    EXPECT_EQ(2, document->GetCurrentPage()->GetNumber());
}

TEST_F(PacketDocLifecycleTest, CopiesLeaveTheDocumentWhereItIs)
{
    CreateWithPages(2);
    const std::string untitled = Narrow(document->GetBatchPath());
    // Copying a document onto its own folder counts as a success and leaves it untouched.
    EXPECT_TRUE(document->DoCopyBatchTo(document->GetBatchPath()));
    EXPECT_TRUE(document->DoCopyBatchTo(Wide(Path("copy"))));
    EXPECT_EQ(untitled, Narrow(document->GetBatchPath()));
    EXPECT_TRUE(document->IsUntitledBatch());
    EXPECT_TRUE(std::filesystem::exists(Path("copy") + "/batch.options.xml"));
    // While another batch process runs, no copy starts.
    {
        // The lock plays another batch process for the length of this block. Once it is released,
        // the copy below can start again.
        CBatchProcessLock lock;
        EXPECT_TRUE(L"ERR_SH_BATCH_ALREADY_IN_PROCESS" == PObjTesting::CheckErrorOf([&] { document->DoCopyBatchTo(Wide(Path("copy2"))); }));
    }
    // Without an installed factory the system's own batch callbacks serve the copy.
    SetTAExecutionFactory(nullptr);
    EXPECT_TRUE(document->DoCopyBatchTo(Wide(Path("copy3"))));
    EXPECT_TRUE(std::filesystem::exists(Path("copy3") + "/batch.options.xml"));
    // The fixture's factory goes back in so that the teardown finds the state it set up.
    SetTAExecutionFactory(&factory);
}

TEST_F(PacketDocLifecycleTest, ASpecialUntitledDocumentLeavesTheApplicationsOptionsAlone)
{
    // An ordinary untitled document is made and closed first, so that the options file the test
    // compares against exists.
    CreateWithPages(1);
    NSAlertResponder::scriptButton(DontSave);
    ASSERT_TRUE(document->CloseBatch(true));
    std::string untitledOptions;
    // The whole test folder is searched, so the test does not depend on where the application
    // keeps the file. If it is not found the path stays empty and the assertion below stops the
    // test.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() == "untitled.options.xml")
            untitledOptions = entry.path().string();
    ASSERT_TRUE(std::filesystem::exists(untitledOptions));
    const std::string before = SettingsTesting::ReadFile(untitledOptions);
    document->CreateSpecialUntitledBatch(PObj::CUnicodeString());
    // The value is changed on purpose: if the special document saved its options with the
    // application's, the file would differ from the copy read before.
    document->PacketOptions()->SetLastOpenPageNumber(5);
    ASSERT_TRUE(document->CloseBatch(false));
    EXPECT_EQ(before, SettingsTesting::ReadFile(untitledOptions));
    // The next untitled document saves them again.
    document->CreateUntitledBatch(false);
    // The same kind of change on an ordinary untitled document must reach the file. This proves
    // that the equality above did not come from a change that is never written.
    document->PacketOptions()->SetLastOpenPageNumber(7);
    ASSERT_TRUE(document->CloseBatch(false));
    EXPECT_NE(before, SettingsTesting::ReadFile(untitledOptions));
}

TEST_F(PacketDocLifecycleTest, MisuseIsAnInternalError)
{
    // No document has been opened yet, so all three calls lack the batch they need.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->CloseBatch(false); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->DeleteBatch(false); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->Batch(); }));
    document->CreateUntitledBatch(false);
    // A second document is refused while one is open; the caller has to close the first one and
    // not expect it to be replaced.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->CreateUntitledBatch(false); }));
    // An untitled document has no folder chosen by the user, so its shell path is empty even
    // though GetBatchPath does name a working folder.
    EXPECT_EQ("", Narrow(document->GetShellBatchPath()));
}

}  // namespace
