// Opening image files and scanning: the XML form, the order and choice of files, the page choice
// handed to the engine, and scans in each page-processing mode through a scan session of the tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AutoTasks/OpenImagesOperations.h"
#include "AutoTasksTesting.h"
#include "PObj/Object.h"

namespace OpenScanTesting {

// Records what an open tells of its folders.
class CFolderRecorder : public TA::IOpenImagesOperationFolderCallback {
public:
    void NotifyStartProcessingFolder() override { log.push_back("start"); }
    void NotifyProcessingFolder(const PObj::CUnicodeString& path) override
    {
        // Keeps only the last part of the path, since the folder above it is a temporary one whose
        // name the tests cannot know in advance.
        log.push_back("folder " + std::filesystem::path(EngineTesting::Utf8Of(path)).filename().string());
    }
    void NotifyEndProcessingFolder() override { log.push_back("end"); }
    std::vector<std::string> log;
};

// A scan session of the tests: the test delivers the files as the scanner would.
class CTestScanSession : public IScanSession {
public:
    PObj::CUnicodeString GetScanSource() const override { return L"Test scanner"; }
    PObj::CPtr<PObj::IObject> GetScanSettings() const override { return PObj::CPtr<PObj::IObject>(); }
    void SetScanSettings(PObj::IObject*) override {}
    void StartScan(IScanningCallback* given, PObj::IObject*) override
    {
        // The callback and the flag are set before the start is announced, so a callback that asks
        // the session at once already finds it scanning.
        callback = given;
        scanning = true;
        callback->OnScanStart();
    }
    // The argument makes no difference here: stopping ends the scan just as a normal completion
    // does.
    void StopScan(bool) override { Complete(); }
    bool IsScanning() const override { return scanning; }
    PObj::CUnicodeString GetSessionId() const override { return L"test session"; }

    // Valid only between StartScan and the end of the scan; outside that span there is no callback
    // to call.
    void Deliver(const std::string& path) { callback->OnImageScanned(AutoTasksTesting::Wide(path)); }
    void Complete()
    {
        // A stop after a completion, or the reverse, does nothing. Without this check the second
        // call would use the callback that was already cleared.
        if (!scanning)
            return;
        // The flag drops before the completion is announced, so the callback sees a finished
        // session. The pointer is cleared last because the announcement still needs it.
        scanning = false;
        callback->OnScanComplete();
        callback = nullptr;
    }

    // A plain pointer on purpose of ownership: the other side already holds this session, and a
    // counted reference back would keep both alive for good.
    IScanningCallback* callback = nullptr;  // the engine's scan object, which holds this session
    bool scanning = false;
};

}  // namespace OpenScanTesting

namespace {

using namespace AutoTasksTesting;
using OpenScanTesting::CFolderRecorder;
using OpenScanTesting::CTestScanSession;

std::vector<std::string> sourceNames(const CBatchPagesArray& pages)
{
    std::vector<std::string> names;
    // A page that did not come from a file has an empty path and yields an empty name, which is
    // how tests recognise it in the list.
    for (int i = 0; i < pages.Size(); i++)
        names.push_back(std::filesystem::path(EngineTesting::Utf8Of(pages[i]->GetImageSource().Path)).filename().string());
    return names;
}

TEST(OpenImagesXml, FoldersAndFilesAsChildrenEachFromTheDefaults)
{
    PObj::CPtr<TA::IOpenImagesOperation> operation =
        PObj::CreateObject<TA::IOpenImagesOperation>(L"AutoTasks.OpenImagesOperation");
    // Folder and file entries are taken out of the element wherever they stand among the children,
    // and the unknown child keep is all that remains.
    EXPECT_EQ(ReadSettings(operation, L"<taSettings forceAsPhoto='1'>"
                                      L"<folder path='C:\\scans\\in' processSubfolders='1'/>"
                                      L"<file path='a\\b.tif' pages='5,3-1'/><keep/>"
                                      L"<folder path='end\\'/>"
                                      L"<file path='x\\ y.png'/></taSettings>"),
              "<taSettings><keep/></taSettings>");
    TA::COpenImagesOperationSettings& s = operation->Settings();
    EXPECT_TRUE(s.forceAsPhoto);
    ASSERT_EQ(s.folders.Size(), 2);
    // Backslashes are turned into slashes when the path is read, except where one ends the path or
    // stands before a blank, as the checks on the other entries show.
    EXPECT_EQ(EngineTesting::Utf8Of(s.folders[0].path), "C:/scans/in");
    EXPECT_TRUE(s.folders[0].processSubfolders);
    EXPECT_EQ(EngineTesting::Utf8Of(s.folders[1].path), "end\\") << "a backslash at the end stays";
    EXPECT_FALSE(s.folders[1].processSubfolders) << "each entry starts from the defaults";
    ASSERT_EQ(s.files.Size(), 2);
    EXPECT_EQ(EngineTesting::Utf8Of(s.files[0].path), "a/b.tif");
    // The text "5,3-1" holds a range written backwards. It counts as pages 1 to 3, which with page
    // 5 makes four. Stored numbers start at 0, so the set is 0, 1, 2 and 4.
    EXPECT_EQ(s.files[0].pages.ElementsCount(), 4);
    EXPECT_TRUE(s.files[0].pages.Has(0) && s.files[0].pages.Has(2) && s.files[0].pages.Has(4));
    EXPECT_EQ(EngineTesting::Utf8Of(s.files[1].path), "x\\ y.png") << "a backslash before a blank stays";
    // No pages attribute gives an empty set, which stands for no restriction rather than for no
    // page.
    EXPECT_EQ(s.files[1].pages.ElementsCount(), 0);

    // Writing does not restore the input: folders come before files whatever their order was,
    // slashes stay converted, and the page set is written in ascending form, so "5,3-1" becomes
    // "1-3, 5".
    EXPECT_EQ(SettingsXml(operation), "<taSettings forceAsPhoto=\"1\">"
                                      "<folder path=\"C:/scans/in\" processSubfolders=\"1\"/>"
                                      "<folder path=\"end\\\" processSubfolders=\"0\"/>"
                                      "<file pages=\"1-3, 5\" path=\"a/b.tif\"/>"
                                      "<file pages=\"\" path=\"x\\ y.png\"/></taSettings>");

    // A wrong-typed value is a data error that names the attribute; the settings read before stay.
    const struct {
        // A flag takes neither words nor a number such as 2. A page range has to be numeric and
        // within bounds, or a short text could ask for a huge set.
        const wchar_t* xml;
        const char* name;
    } bad[] = {
        {L"<taSettings forceAsPhoto='yes'/>", "forceAsPhoto"},
        {L"<taSettings forceAsPhoto='2'/>", "forceAsPhoto"},
        {L"<taSettings><file path='a' pages='1-x'/></taSettings>", "pages"},
        {L"<taSettings><file path='a' pages='1-2000000000'/></taSettings>", "pages"},   // past the bound of stored sets
        {L"<taSettings><folder path='a' processSubfolders='maybe'/></taSettings>", "processSubfolders"},
    };
    for (const auto& c : bad) {
        std::string name;
        EXPECT_EQ(CheckErrorOf([&] { ReadSettings(operation, c.xml); }, &name), "ERR_XML_BAD_VALUE")
            << EngineTesting::Utf8Of(c.xml);
        EXPECT_EQ(name, c.name);
        // Still true from the first read, although two of these rows try to set this very
        // attribute and fail.
        EXPECT_TRUE(operation->Settings().forceAsPhoto);
    }

    PObj::CPtr<TA::IScanImagesOperation> scan =
        PObj::CreateObject<TA::IScanImagesOperation>(L"AutoTasks.ScanImagesOperation");
    // The default mode is written as "None" with a capital letter, while the read below accepts
    // recognize in small letters.
    EXPECT_EQ(SettingsXml(scan), "<taSettings pageProcessingMode=\"None\" scannerName=\"\" useNativeInterface=\"1\"/>");
    ReadSettings(scan, L"<taSettings pageProcessingMode='recognize' scannerName='Desk'/>");
    EXPECT_EQ(scan->Settings().pageProcessingMode, TA::APPM_Recognize);
    std::string name;
    EXPECT_EQ(CheckErrorOf([&] { ReadSettings(scan, L"<taSettings pageProcessingMode='ocr'/>"); }, &name),
              "ERR_XML_BAD_VALUE");
    EXPECT_EQ(name, "pageProcessingMode");
    // A mode name that is not known leaves the mode of the previous read in place.
    EXPECT_EQ(scan->Settings().pageProcessingMode, TA::APPM_Recognize);
    EXPECT_TRUE(scan->CanBeExecuted());
    // Scanning can run, but not silently, even though no scan session has been set yet.
    EXPECT_FALSE(scan->CanBeExecutedSilent());
}

TEST(OpenImagesCallback, TheEngineGetsThePageChoiceOfTheExactPath)
{
    PObj::CArray<TA::COpenImagesOperationSettings::CFile> entries;
    TA::COpenImagesOperationSettings::CFile chosen(L"/in/book.tif");
    // Page numbers start at 0 here, so this choice leaves out the fourth page, number 3, and
    // whatever follows number 4.
    for (int page : {0, 1, 2, 4})
        chosen.pages.Set(page);
    entries.Add(chosen);
    // An entry without a page choice, which must leave the engine's list as it is.
    entries.Add(TA::COpenImagesOperationSettings::CFile(L"/in/other.tif"));
    PObj::CPtr<CRecordingCallbacks> outer(new CRecordingCallbacks);
    PObj::CPtr<TA::COpenImagesOperationAddImagesCallback> callback(
        new TA::COpenImagesOperationAddImagesCallback(outer, entries));
    ASSERT_EQ(callback->Paths().Size(), 2);
    // Paths are compared with their case: BOOK.tif is not the entry book.tif, so no choice applies
    // and all six pages remain.
    const struct {
        const wchar_t* path;
        std::vector<int> pages;
    } cases[] = {{L"/in/book.tif", {0, 1, 2, 4}}, {L"/in/BOOK.tif", {0, 1, 2, 3, 4, 5}}, {L"/in/other.tif", {0, 1, 2, 3, 4, 5}}};
    for (const auto& c : cases) {
        PObj::CArray<int> pages;
        for (int i = 0; i < 6; i++)
            pages.Add(i);
        // The list goes in with all pages of the file, 0 to 5, and is cut down in place. For
        // book.tif, 3 and 5 are removed and 0, 1, 2, 4 are left.
        callback->GetPagesToOpen(c.path, L"", pages);
        std::vector<int> got;
        for (int i = 0; i < pages.Size(); i++)
            got.push_back(pages[i]);
        EXPECT_EQ(got, c.pages) << EngineTesting::Utf8Of(c.path);
    }
    callback->ReportAddImageError(L"/in/x", L"bad");
    // The message is passed on to the callbacks of the run.
    EXPECT_EQ(outer->log, std::vector<std::string>{"add error bad"});
    PObj::CUnicodeString password;
    EXPECT_FALSE(callback->RequestPasswordCallback(L"/in/x", password, false));
    // The outer callbacks may be null. A password request is then answered with no and an error
    // report goes nowhere; the last call only has to return.
    PObj::CPtr<TA::COpenImagesOperationAddImagesCallback> alone(new TA::COpenImagesOperationAddImagesCallback(nullptr, entries));
    EXPECT_FALSE(alone->RequestPasswordCallback(L"/in/x", password, false));
    alone->ReportAddImageError(L"/in/x", L"nowhere");
}

// The operation keeps a plain pointer to the folder recorder. Being declared last, it is destroyed
// first, so the recorder outlives that reference. In the same way, folder stands before root
// because root is computed from its name.
class OpenImages : public ::testing::Test {
protected:
    OpenImages()
        : root(EngineTesting::Utf8Of(folder.GetName())),
          batch(EngineTesting::CreateMemoryBatch()),
          context(new CTestContext(batch)),
          operation(PObj::CreateObject<TA::IOpenImagesOperation>(L"AutoTasks.OpenImagesOperation"))
    {
        operation->SetCallback(&folders);
    }
    std::string makeFolder(const std::string& name)
    {
        // Creates missing parents as well, so a nested name such as "in/sub" works whether or not
        // "in" exists.
        std::filesystem::create_directories(root + "/" + name);
        return root + "/" + name;
    }
    void addFolder(const std::string& path, bool subfolders = false)
    {
        TA::COpenImagesOperationSettings::CFolder entry(Wide(path));
        entry.processSubfolders = subfolders;
        operation->Settings().folders.Add(entry);
    }
    void addFile(const std::string& path) { operation->Settings().files.Add(TA::COpenImagesOperationSettings::CFile(Wide(path))); }

    CTempFolder folder{PObj::TempFile::GetTemporaryDir()};
    std::string root;
    PObj::CPtr<IBatch> batch;
    PObj::CPtr<CTestContext> context;
    CFolderRecorder folders;
    PObj::CPtr<TA::IOpenImagesOperation> operation;
};

TEST_F(OpenImages, NamedFilesKeepTheirOrderAndComeBeforeTheContextsPages)
{
    const std::string in = makeFolder("in");
    // Added in an order that sorting would reverse, since 2 comes before 10. The result therefore
    // shows that a list of named files alone is not sorted.
    addFile(WriteImage(in, "b10.pgm", ""));
    addFile(WriteImage(in, "b2.pgm", ""));
    // This page has no source file and shows up as the empty name. Opened pages are placed before
    // it although it was in the context first.
    PObj::CPtr<IBatchPage> earlier = EngineTesting::AddPage(batch);
    CBatchPagesArray held;
    held.Add(earlier);
    context->SetPages(held);
    EXPECT_TRUE(operation->Execute(0, context));
    EXPECT_EQ(operation->GetProcessResult(), 0u);
    ASSERT_EQ(context->pages.Size(), 3);
    EXPECT_EQ(sourceNames(context->pages), (std::vector<std::string>{"b10.pgm", "b2.pgm", ""}));
    EXPECT_EQ(context->pages[2].Ptr(), earlier.Ptr());
    // With no folder in the settings, not even the start and end of folder processing are
    // announced.
    EXPECT_TRUE(folders.log.empty());
}

TEST_F(OpenImages, AFolderSortsTheWholeListLogicallyAndFollowsNoLinkToAFolder)
{
    const std::string in = makeFolder("in");
    const std::string sub = makeFolder("in/sub");
    WriteImage(in, "page10.pgm", "");
    WriteImage(in, "page2.pgm", "");
    // The last extension decides, so this file is not taken for a supported one and is missing
    // from the result.
    WriteImage(in, "notes.txt.bak", "");
    WriteImage(sub, "page3.pgm", "");
    // A link back to the folder: a loop the listing must not enter.
    std::filesystem::create_directory_symlink(in, sub + "/loop");
    const std::string other = makeFolder("other");
    addFolder(in, true);
    // A named file next to a folder loses its own place: everything is merged into one list and
    // sorted, so this file ends up last because of its path.
    addFile(WriteImage(other, "page1.pgm", ""));
    EXPECT_TRUE(operation->Execute(0, context));
    // Sorted as whole paths: in/page2, in/page10, in/sub/page3, other/page1.
    EXPECT_EQ(sourceNames(context->pages), (std::vector<std::string>{"page2.pgm", "page10.pgm", "page3.pgm", "page1.pgm"}));
    // Only a lower bound, as the subfolder may be reported as well. The checks below fix just the
    // first, second and last entries.
    ASSERT_GE(folders.log.size(), 3u);
    EXPECT_EQ(folders.log.front(), "start");
    EXPECT_EQ(folders.log[1], "folder in");
    EXPECT_EQ(folders.log.back(), "end");
}

TEST_F(OpenImages, EmptyFolders)
{
    const std::string empty = makeFolder("empty");
    const std::string second = makeFolder("second");
    const std::string in = makeFolder("in");
    // One folder without supported files: the check error names it as the settings hold it, and
    // the named files are not opened.
    operation->Settings().folders.Add(TA::COpenImagesOperationSettings::CFolder(L"%AUTOTASKS_TEST_EMPTY%"));
    setenv("AUTOTASKS_TEST_EMPTY", empty.c_str(), 1);
    addFile(WriteImage(in, "a.pgm", ""));
    std::string parameter;
    EXPECT_EQ(CheckErrorOf([&] { operation->Execute(0, context); }, &parameter), "ERR_TA_PROCESS_OPEN_IMAGES_DIR_EMPTY");
    // The message carries the text as the user entered it, not the expanded path.
    EXPECT_EQ(parameter, "%AUTOTASKS_TEST_EMPTY%");
    // The named file a.pgm is readable, yet nothing was added: the folder check comes before any
    // file is opened.
    EXPECT_EQ(batch->GetPages()->GetCount(), 0);

    // Two such folders and no files: no error, nothing added.
    operation->Settings().files.DeleteAll();
    // The first folder is still in the settings, so this makes two. With more than one empty
    // folder the run ends normally instead of with the error for a single one.
    addFolder(second);
    EXPECT_TRUE(operation->Execute(0, context));
    EXPECT_EQ(context->pages.Size(), 0);
    // The variable belongs to the whole process, so it is removed for the tests that follow.
    unsetenv("AUTOTASKS_TEST_EMPTY");
}

TEST_F(OpenImages, AnUnreadableFileReachesTheRunAsTheEnginesErrorAndTheOthersOpen)
{
    const std::string in = makeFolder("in");
    addFile(WriteImage(in, "good.pgm", ""));
    // The stream is a temporary object, closed at the end of the statement, so the content is on
    // disk before the operation opens the file.
    std::ofstream(in + "/broken.png") << "not an image";
    addFile(in + "/broken.png");
    addFile(WriteImage(in, "also good.pgm", ""));
    EXPECT_TRUE(operation->Execute(0, context));
    // The broken file stood between the two good ones, so the run went on past it, and it left no
    // page behind.
    EXPECT_EQ(sourceNames(context->pages), (std::vector<std::string>{"good.pgm", "also good.pgm"}));
    int errors = 0;
    // Only the log lines that begin with "add error " are counted, so other notifications of the
    // run do not matter.
    for (const std::string& line : context->callbacks->log)
        errors += line.rfind("add error ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(errors, 1);
}

// Adds a scan operation bound to a test session on top of the folder, batch and context of the
// base fixture. The operation for opening images exists here too but takes no part.
class ScanImages : public OpenImages {
protected:
    ScanImages() : session(new CTestScanSession), scan(PObj::CreateObject<TA::IScanImagesOperation>(L"AutoTasks.ScanImagesOperation"))
    {
        scan->SetScanSession(session);
        in = makeFolder("scanned");
    }
    void poll()
    {
        scan->Update();
        // Bounded to 20000 rounds of at least one millisecond, some 20 seconds, so a run that
        // hangs ends in a failed check instead of blocking the tests.
        for (int i = 0; scan->IsRunning() && i < 20000; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            scan->Update();
        }
    }

    PObj::CPtr<CTestScanSession> session;
    PObj::CPtr<TA::IScanImagesOperation> scan;
    std::string in;
};

TEST_F(ScanImages, ModeNoneHandsTheScannedPagesOverInArrivalOrder)
{
    // False means that the operation is not finished: it keeps running, is moved on by Update, and
    // is closed by Execute with step 1.
    EXPECT_FALSE(scan->Execute(0, context));
    EXPECT_TRUE(scan->IsRunning());
    // Delivered against the order of their names, so the final list shows that arrival decides.
    // The update between the two lets the first page be handled while the scan is still open.
    session->Deliver(WriteImage(in, "s2.pgm", ""));
    scan->Update();
    session->Deliver(WriteImage(in, "s1.pgm", ""));
    session->Complete();
    poll();
    EXPECT_FALSE(scan->IsRunning());
    // The scanned pages are read from the context only after this last step has returned true.
    EXPECT_TRUE(scan->Execute(1, context));
    EXPECT_EQ(sourceNames(context->pages), (std::vector<std::string>{"s2.pgm", "s1.pgm"}));
    EXPECT_EQ(scan->GetProcessResult(), 0u);
    // The same operation cannot be started again, so a further scan needs a new object, as the
    // test of the modes below creates for each case.
    PObj::CInternalError* e = InternalErrorOf([&] { scan->Execute(0, context); });
    ASSERT_NE(e, nullptr) << "a scan object scans once";
    e->Delete();
}

TEST_F(ScanImages, RecognitionDuringTheScanAndAModeChangeCollectsTheOldOperationFirst)
{
    scan->Settings().pageProcessingMode = TA::APPM_Recognize;
    EXPECT_FALSE(scan->Execute(0, context));
    session->Deliver(WriteImage(in, "first.pgm", "text 10 10 190 100 English\n> First\n"));
    scan->Update();
    // The mode changes: the recognition finishes its page before the analysis takes the next one.
    scan->Settings().pageProcessingMode = TA::APPM_Analyse;
    // Changing the setting alone is followed by this call, which puts the new mode into effect
    // while a page is still being recognised.
    scan->RebuildAfterScanOperation();
    EXPECT_TRUE(scan->IsRunning());
    for (int i = 0; i < 20000 && scan->IsRunning(); i++) {
        scan->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Once the scan is complete, the loop only keeps updating until the analysis is done. This
        // also makes sure that the second page is delivered just once.
        if (!session->scanning)
            continue;
        CBatchPagesArray processing;
        scan->GetProcessingPages(processing);
        // Waits until the first page is the only one in process and is already recognised. Only
        // then does the second page arrive, so it can meet nothing but the new mode.
        if (processing.Size() == 1 && processing[0]->IsRecognized()) {
            session->Deliver(WriteImage(in, "second.pgm", "text 10 10 190 100 English\n> Second\n"));
            session->Complete();
        }
    }
    EXPECT_FALSE(scan->IsRunning());
    EXPECT_TRUE(scan->Execute(1, context));
    ASSERT_EQ(sourceNames(context->pages), (std::vector<std::string>{"first.pgm", "second.pgm"}));
    // The page keeps the result of the mode it arrived in; the change did not drop or repeat its
    // recognition.
    EXPECT_TRUE(context->pages[0]->IsRecognized());
    EXPECT_FALSE(context->pages[1]->IsRecognized()) << "the second page was only analysed";
    EXPECT_TRUE(context->pages[1]->HasBlocks());
}

TEST_F(ScanImages, EachModeProcessesThePagesAsTheyArrive)
{
    // Each row gives the state the pages must end in. Preprocessing leaves neither blocks nor
    // text, so it looks like no processing here, while recognition includes the blocks.
    const struct {
        TA::TAddedPageProcessingMode mode;
        bool blocks, recognized;
    } cases[] = {{TA::APPM_None, false, false},
                 {TA::APPM_Preprocess, false, false},
                 {TA::APPM_Analyse, true, false},
                 {TA::APPM_Recognize, true, true}};
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // A scan object works only once, so every mode gets its own session and operation.
        PObj::CPtr<CTestScanSession> scanner(new CTestScanSession);
        PObj::CPtr<TA::IScanImagesOperation> operation =
            PObj::CreateObject<TA::IScanImagesOperation>(L"AutoTasks.ScanImagesOperation");
        operation->SetScanSession(scanner);
        operation->Settings().pageProcessingMode = c.mode;
        // A separate context for each mode keeps the count at two pages, although all of them
        // share one batch.
        PObj::CPtr<CTestContext> own(new CTestContext(batch));
        EXPECT_FALSE(operation->Execute(0, own));
        const std::string text = "text 10 10 190 100 English\n> Scanned\n";
        // The files of all modes lie in one folder, so the run number in the name keeps them
        // apart: "m0a.pgm" and "m0b.pgm" for the first mode, "m1a.pgm" for the next.
        scanner->Deliver(WriteImage(in, "m" + std::to_string(run) + "a.pgm", text));
        operation->Update();
        EXPECT_TRUE(operation->IsRunning()) << "the scanner is still at work";
        // The last page comes with the end of the scan, after the last update: the last step
        // processes it as well.
        scanner->Deliver(WriteImage(in, "m" + std::to_string(run) + "b.pgm", text));
        scanner->Complete();
        // No update lies between the end of the scan and this call, so the last step has to finish
        // the outstanding work before it returns true.
        EXPECT_TRUE(operation->Execute(1, own));
        ASSERT_EQ(own->pages.Size(), 2);
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(own->pages[i]->HasBlocks(), c.blocks);
            EXPECT_EQ(own->pages[i]->IsRecognized(), c.recognized);
        }
        // Only recognition asks for the follow-up step on the document; the other three modes
        // report 0.
        EXPECT_EQ(operation->GetProcessResult(), c.recognized ? static_cast<uint32_t>(TA::PPR_DocumentSynthesysNeeded) : 0u);
        run++;
    }

    // A mode outside the table is refused when the processing is built.
    PObj::CPtr<TA::IScanImagesOperation> bad =
        PObj::CreateObject<TA::IScanImagesOperation>(L"AutoTasks.ScanImagesOperation");
    bad->SetScanSession(session);
    // The setting itself accepts the value 7, and the error appears only when Execute starts the
    // scan.
    bad->Settings().pageProcessingMode = static_cast<TA::TAddedPageProcessingMode>(7);
    PObj::CInternalError* e = InternalErrorOf([&] { bad->Execute(0, context); });
    ASSERT_NE(e, nullptr);
    e->Delete();
}

}  // namespace
