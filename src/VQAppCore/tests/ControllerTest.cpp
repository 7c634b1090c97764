// The controller on the real core: its start and stop, readiness, documents opened, saved and
// closed in real folders, the language database and its cache, the busy test, and a processing run
// of files to the PDF in the documents folder.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Cocoa/NSAlert.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSIndexSet.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSUserDefaults.h"
#include "ExportFixture.h"
#include "PObjTesting.h"
#include "PacketDocTesting.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/LanguageDescriptions.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/VQController.h"
#include "VQAppCore/VQDocument.h"
#include "VQSharedLib/SharedNames.h"

namespace {

// Whether the statement raised an internal error (recorded, not echoed).
template <typename F>
bool RaisesInternalError(F&& statement)
{
    PObjTesting::InternalErrorRecorder recorder;
    try {
        statement();
    } catch (PObj::CInternalError* e) {
        e->Delete();
        return true;
    }
    return false;
}

// Keeps what the core tells the application's interface controller.
class CRecordingUIController : public CHeadlessUIController {
public:
    void setDocument(VQDocument* document) override { documents.push_back(document); }
    bool isSheetWindowShow() override { return sheetShown; }
    std::vector<VQDocument*> documents;
    bool sheetShown = false;
};

// The language cache lies in the caches folder of the process's first use: one folder for the
// whole test program.
const std::string& CacheFolder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/pelm-caches-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

class ControllerTest : public SettingsTesting::CSettingsTest {
protected:
    void SetUp() override
    {
        setenv("XDG_CACHE_HOME", CacheFolder().c_str(), 1);
        SettingsTesting::CSettingsTest::SetUp();
        setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
        NSAlertResponder::reset();
        NSAlertResponder::setEchoToStderr(false);
        std::filesystem::remove(Utf8(VQController::languageCachePath()));
        savedCommandLine = GetCommandLineW();
        ui = NSMake<CRecordingUIController>();
    }
    void TearDown() override
    {
        VQController* controller = VQController::instance();
        if (controller->isRunning())
            controller->stopPelmark();
        controller->setBlocked(false);
        // An open keeps the periodic free-space check running after it.
        EndFreeSpaceValidate();
        CGlobalInstances::globalInstances()->setUiController(nullptr);
        CPacketWrapper::SetMakesDocumentObjects(false);
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(NSStr("stopAfterStart").get());
        SetCommandLineW(savedCommandLine.c_str());
        NSAlertResponder::reset();
        SettingsTesting::CSettingsTest::TearDown();
    }
    static std::string Utf8(const PObj::CUnicodeString& text) { return SettingsTesting::Narrow(text); }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    std::string MakeDocumentFolder(const std::string& name, int pages)
    {
        return PacketDocTesting::MakeDocumentFolder(Path(name), pages);
    }
    // Starts the core as the application does, without warming up the background readers.
    void Start()
    {
        VQController* controller = VQController::instance();
        controller->setEndsWithItsJob(true);
        CPacketWrapper::SetMakesDocumentObjects(true);
        ASSERT_TRUE(controller->start(ui.get(), {L"Pelmark"}, true, nullptr));
    }
    static NSRef<NSURL> Url(const std::string& path) { return NSURL::fileURLWithPath(NSStr(path).get()); }
    std::vector<std::string> Alerts() const
    {
        std::vector<std::string> texts;
        for (const NSAlertResponder::Question& question : NSAlertResponder::questions())
            texts.push_back(question.messageText);
        return texts;
    }

    std::wstring savedCommandLine;
    NSRef<CRecordingUIController> ui;
};

TEST_F(ControllerTest, AStartSwitchedOffTouchesNothing)
{
    NSUserDefaults::standardUserDefaults()->setBool(true, NSStr("stopAfterStart").get());
    SetCommandLineW(L"before");
    VQController* controller = VQController::instance();
    EXPECT_FALSE(controller->start(ui.get(), {L"Pelmark", L"-a"}, true, nullptr));
    EXPECT_FALSE(controller->isRunning());
    EXPECT_EQ(L"before", std::wstring(GetCommandLineW()));
}

// Without a UI controller the start fails after the command line and the open-file limit were set.
TEST_F(ControllerTest, AStartWithoutUIControllerFailsAfterTheProcessSettings)
{
    struct rlimit before;
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &before));
    VQController* controller = VQController::instance();
    EXPECT_TRUE(RaisesInternalError([&] { controller->start(nullptr, {L"Pelmark", L"My File"}, true, nullptr); }));
    EXPECT_FALSE(controller->isRunning());
    EXPECT_EQ(L"Pelmark \"My File\"", std::wstring(GetCommandLineW()));
    struct rlimit after;
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &after));
    EXPECT_EQ(std::min<rlim_t>(8000, after.rlim_max), after.rlim_cur);
    setrlimit(RLIMIT_NOFILE, &before);
}

TEST_F(ControllerTest, ReadinessFollowsTheStartTheBlockAndTheStop)
{
    VQController* controller = VQController::instance();
    EXPECT_TRUE(RaisesInternalError([&] { controller->hasDocument(); }));
    // Before the core is ready, no languages without a cache.
    EXPECT_EQ(nullptr, controller->languageDatabase().get());
    Start();
    EXPECT_TRUE(controller->isRunning());
    EXPECT_TRUE(controller->isReady());
    EXPECT_EQ(controller, NSApplication_VQDocumentController::GetVQController(NSApp, nullptr));
    EXPECT_EQ(static_cast<CVQDocumentsProcessingDelegate*>(controller), CVQDocumentsProcessing::instance().delegate());
    EXPECT_FALSE(CVQDocumentsProcessing::instance().canProcess());
    controller->setBlocked(true);
    EXPECT_FALSE(controller->isReady());
    EXPECT_TRUE(controller->isDocumentBusy());
    controller->setBlocked(false);
    EXPECT_TRUE(controller->isReady());
    // Scripts name no objects here.
    EXPECT_TRUE(RaisesInternalError([&] { controller->objectSpecifier(); }));
    EXPECT_FALSE(controller->indicesOfObjectsByEvaluatingObjectSpecifier(nullptr));
    // A second start while running is refused.
    EXPECT_TRUE(RaisesInternalError([&] { controller->start(ui.get(), {L"Pelmark"}, true, nullptr); }));
    controller->stopPelmark();
    EXPECT_FALSE(controller->isRunning());
    EXPECT_TRUE(controller->isReady());
    EXPECT_TRUE(RaisesInternalError([&] { controller->stopPelmark(); }));
}

// The languages before readiness come from the cache the last ready core wrote; a damaged cache
// gives none.
TEST_F(ControllerTest, TheLanguageCacheServesTheTimeBeforeReadiness)
{
    VQController* controller = VQController::instance();
    const std::string cache = Utf8(VQController::languageCachePath());
    Start();
    NSRef<NSDictionary> languages = controller->languageDatabase();
    ASSERT_TRUE(languages);
    ASSERT_GT(languages->count(), 0u);
    ASSERT_TRUE(std::filesystem::exists(cache));
    struct stat info;
    ASSERT_EQ(0, ::stat(cache.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    controller->setBlocked(true);
    NSRef<NSDictionary> cached = controller->languageDatabase();
    ASSERT_TRUE(cached);
    EXPECT_EQ(languages->count(), cached->count());
    for (const NSDictionary::Entry& entry : *languages) {
        const CLanguageDescription* now = static_cast<const CLanguageDescription*>(entry.object.get());
        const CLanguageDescription* read = static_cast<const CLanguageDescription*>(cached->objectForKey(entry.key.get()));
        ASSERT_NE(nullptr, read);
        EXPECT_TRUE(now->localizedName()->isEqual(read->localizedName()));
        EXPECT_EQ(now->type(), read->type());
        EXPECT_EQ(now->isDictionarySupport(), read->isDictionarySupport());
    }
    // A cache of another form is not taken; the ready core's list is.
    for (const char* damaged : {"<plist><string>x</string></plist>", "not a list",
                                "<plist><dict><key>English</key><array><integer>1</integer></array></dict></plist>"}) {
        std::ofstream(cache, std::ios::trunc) << damaged;
        NSRef<NSDictionary> read = controller->languageDatabase();
        EXPECT_EQ(languages.get(), read.get()) << damaged;
    }
    controller->setBlocked(false);
}

TEST_F(ControllerTest, ExportFormatsHaveTheirExtensions)
{
    const struct {
        int32_t format;
        const char* extension;
    } cases[] = {
        {ExportFormatPdf, "pdf"},   {ExportFormatPdfA, "pdf"}, {ExportFormatDocX, "docx"}, {ExportFormatXlsX, "xlsx"},
        {ExportFormatPptX, "pptx"}, {ExportFormatEpub, "epub"}, {ExportFormatFb2, "fb2"},  {ExportFormatRtf, "rtf"},
        {ExportFormatOdt, "odt"},   {ExportFormatTxt, "txt"},  {ExportFormatHtml, "html"}, {ExportFormatCsv, "csv"},
        {-5, nullptr},
    };
    for (const auto& c : cases) {
        NSRef<NSString> extension = VQController::fileExtensionForExportFormat(c.format);
        if (c.extension)
            EXPECT_EQ(c.extension, extension ? extension->utf8() : std::string("(nil)")) << c.format;
        else
            EXPECT_FALSE(extension) << c.format;
    }
    VQDocumentSettings* settings = VQDocumentSettings::instance();
    const struct {
        int32_t image;
        const char* extension;
    } images[] = {{ExportImageFormatJpeg, "jpg"}, {ExportImageFormatTiff, "tiff"}, {ExportImageFormatJbig, "jbig2"},
                  {ExportImageFormatGif, nullptr}, {ExportImageFormatXps, nullptr}};
    for (const auto& c : images) {
        settings->setValueForKey(NSNumber::numberWithInt(c.image).get(), PObj::CUnicodeString(ExportImageFormat));
        NSRef<NSString> extension = VQController::fileExtensionForExportFormat(ExportFormatImage);
        EXPECT_EQ(c.extension ? c.extension : "(nil)", extension ? extension->utf8() : std::string("(nil)"))
            << c.image;
    }
}

// Open, save as and close on real document folders; the UI controller hears of each document object.
TEST_F(ControllerTest, DocumentsAreOpenedSavedAndClosed)
{
    const std::string original = MakeDocumentFolder("doc", 2);
    Start();
    VQController* controller = VQController::instance();
    ASSERT_TRUE(controller->openDocument(Url(original).get()));
    ASSERT_TRUE(controller->hasDocument());
    EXPECT_FALSE(controller->needSaveDocument());
    VQDocument* opened = controller->document();
    ASSERT_NE(nullptr, opened);
    EXPECT_EQ(opened, ui->documents.back());
    EXPECT_FALSE(controller->isDocumentBusy());
    opened->setDocumentStatusType(2);
    EXPECT_TRUE(controller->isDocumentBusy());
    opened->setDocumentStatusType(0);

    // A folder that is no document: the alert, NO.
    std::filesystem::create_directories(Path("empty"));
    std::ofstream(Path("empty/x.txt")) << "x";
    EXPECT_FALSE(controller->openDocument(Url(Path("empty/x.txt")).get()));
    EXPECT_EQ(1u, Alerts().size());
    NSAlertResponder::reset();

    ASSERT_TRUE(controller->openDocument(Url(original).get()));
    // The document's own folder, and a place inside it, are refused and change nothing.
    for (const std::string& inside : {original, original + "/copy", original + "/"}) {
        EXPECT_FALSE(controller->saveDocumentAs(Url(inside).get())) << inside;
        EXPECT_EQ(1u, Alerts().size()) << inside;
        NSAlertResponder::reset();
        EXPECT_EQ(original, Utf8(GetPacketDoc()->GetBatchPath())) << inside;
    }
    EXPECT_FALSE(std::filesystem::exists(original + "/copy"));
    // An empty path: NO, the document stays open.
    EXPECT_FALSE(controller->saveDocumentAs(NSURL::URLWithString(NSStr("").get()).get()));
    EXPECT_TRUE(controller->hasDocument());

    // A copy over an existing folder: YES, the copy replaced it and is the open document. What a
    // killed save and a killed export of an ended process left in the folder goes with it.
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_EQ(ended, waitpid(ended, nullptr, 0));
    std::filesystem::create_directories(folder + "/.other.part-" + std::to_string(ended) + "/pages");
    std::ofstream(folder + "/book.pdf.part-" + std::to_string(ended) + "-1.draft") << "x";
    const std::string target = Path("saved");
    std::filesystem::create_directories(target + "/old");
    ASSERT_TRUE(controller->saveDocumentAs(Url(target).get()));
    EXPECT_FALSE(std::filesystem::exists(target + "/old"));
    EXPECT_EQ(target, Utf8(GetPacketDoc()->GetBatchPath()));
    EXPECT_EQ(2, GetPacketDoc()->GetPagesCount());
    EXPECT_TRUE(std::filesystem::exists(original));
    EXPECT_FALSE(controller->isSavingDocument());
    EXPECT_FALSE(controller->isOpeningDocument());
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".part-")) << entry.path();
    const CRecentFileSettings& recent = GetShellSettings()->RecentFiles;
    ASSERT_GT(recent.GetSize(), 0);
    EXPECT_EQ(target, Utf8(recent.Get(0)));
    for (int i = 0; i < recent.GetSize(); i++)
        EXPECT_EQ(std::string::npos, Utf8(recent.Get(i)).find(".part-")) << Utf8(recent.Get(i));

    // A copy that cannot be made (its folder is read-only) keeps the existing target: NO.
    const std::string locked = Path("locked");
    std::filesystem::create_directories(locked + "/kept/inner");
    ASSERT_EQ(0, ::chmod(locked.c_str(), 0500));
    if (::access((locked + "/x").c_str(), F_OK) != 0 && ::geteuid() != 0) {
        EXPECT_FALSE(controller->saveDocumentAs(Url(locked + "/kept").get()));
        EXPECT_TRUE(std::filesystem::exists(locked + "/kept/inner"));
        EXPECT_EQ(target, Utf8(GetPacketDoc()->GetBatchPath()));
    }
    ::chmod(locked.c_str(), 0700);

    // Closing: the UI controller hears of no document, then YES.
    const size_t before = ui->documents.size();
    EXPECT_TRUE(controller->closeDocument());
    EXPECT_FALSE(controller->hasDocument());
    ASSERT_LT(before, ui->documents.size());
    EXPECT_EQ(nullptr, ui->documents.back());
    EXPECT_FALSE(controller->isDocumentBusy());
    // A quiet close without a document does nothing, twice.
    controller->closeDocumentNotInteractive();
    controller->closeDocumentNotInteractive();
    EXPECT_FALSE(controller->hasDocument());
}

// An untitled document with a page asks before it closes: the user keeps it (NO, status back to 0);
// the quiet close then closes it once, however often it is asked.
TEST_F(ControllerTest, ClosingAsksForAnUntitledDocumentWithPages)
{
    Start();
    VQController* controller = VQController::instance();
    controller->newDocument();
    ASSERT_TRUE(controller->hasDocument());
    EXPECT_TRUE(controller->needSaveDocument());
    EngineTesting::CPageFixture fixture;
    fixture.Width = 40;
    fixture.Height = 40;
    EngineTesting::AddPage(GetBatch(), fixture);
    GetBatch()->GetPages()->Commit();
    NSAlertResponder::scriptButton(2);
    EXPECT_FALSE(controller->closeDocument());
    EXPECT_TRUE(controller->hasDocument());
    ASSERT_NE(nullptr, controller->document());
    EXPECT_EQ(0, controller->document()->documentStatusType());
    EXPECT_FALSE(controller->isDocumentBusy());

    controller->closeDocumentNotInteractive();
    EXPECT_FALSE(controller->hasDocument());
    EXPECT_FALSE(controller->isDocumentBusy());
    controller->closeDocumentNotInteractive();
    EXPECT_FALSE(controller->hasDocument());
}

// A nearly full disk stops the document operations before they start, each after its alert; a
// quick task otherwise runs inside the free-space check and leaves it stopped.
TEST_F(ControllerTest, ANearlyFullDiskStopsTheOperations)
{
    const std::string original = MakeDocumentFolder("doc", 1);
    Start();
    VQController* controller = VQController::instance();
    VQFreeSpace::SetProbe([](const NSURL*) { return uint64_t(200) << 20; });
    EXPECT_FALSE(controller->openDocument(Url(original).get()));
    controller->runQTScenario(QTS_OpenToPdf, nullptr);
    EXPECT_EQ(2u, Alerts().size());
    EXPECT_FALSE(IsFreeSpaceValidateRunning());
    EXPECT_FALSE(controller->hasDocument() && Utf8(GetPacketDoc()->GetBatchPath()) == original);
    VQFreeSpace::SetProbe([](const NSURL*) { return uint64_t(201) << 20; });
    // The headless UI controller chooses no files: the quick task opens nothing.
    controller->runQTScenario(QTS_OpenToPdf, nullptr);
    EXPECT_FALSE(IsFreeSpaceValidateRunning());
    ASSERT_TRUE(controller->openDocument(Url(original).get()));
    EXPECT_TRUE(IsFreeSpaceValidateRunning());
    EndFreeSpaceValidate();
    VQFreeSpace::SetProbe(nullptr);
}

// A modal window makes the document busy for scripts unless it is a sheet.
TEST_F(ControllerTest, AModalWindowIsBusyUnlessASheetIsShown)
{
    Start();
    VQController* controller = VQController::instance();
    controller->newDocument();
    EXPECT_FALSE(controller->isDocumentBusy());
    NSRef<NSWindow> window = NSMake<NSWindow>();
    NSModalSession session = NSApp->beginModalSessionForWindow(window.get());
    ui->sheetShown = false;
    EXPECT_TRUE(controller->isDocumentBusy());
    ui->sheetShown = true;
    EXPECT_FALSE(controller->isDocumentBusy());
    NSApp->endModalSession(session);
}

// End to end: a processing run of a real page writes res.pdf in the documents folder; a list with a
// missing path runs nothing.
TEST_F(ControllerTest, ProcessingFilesWritesThePdfInTheDocumentsFolder)
{
    Start();
    VQController* controller = VQController::instance();
    const std::string documents = folder + "/home/Documents";
    std::filesystem::create_directories(documents);
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    const std::string pdf = documents + "/res.pdf";
    EXPECT_EQ(pdf, Utf8(VQController::processedFilePath()));
    std::filesystem::copy_file(BRIDGE_SAMPLE_PAGE, Path("page.png"));

    NSRef<NSMutableArray> broken = NSMutableArray::array();
    broken->addObject(NSStr(Path("page.png")).get());
    broken->addObject(NSStr(Path("missing.png")).get());
    EXPECT_FALSE(controller->processFiles(broken.get(), nullptr, nullptr));
    EXPECT_FALSE(std::filesystem::exists(pdf));

    NSRef<NSMutableArray> paths = NSMutableArray::array();
    paths->addObject(NSStr(Path("page.png")).get());
    EXPECT_TRUE(controller->processFiles(paths.get(), nullptr, nullptr));
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::ifstream file(pdf, std::ios::binary);
    std::string head(5, '\0');
    file.read(head.data(), 5);
    EXPECT_EQ("%PDF-", head);
    unsetenv("XDG_DOCUMENTS_DIR");

    // The PDF three times over, imported by page: pages 0 and 2 of it, page 5 is none of its.
    const std::string three = Path("three.pdf");
    ASSERT_EQ(0, EngineTesting::RunTool({"pdfunite", pdf, pdf, pdf, three}));
    controller->newDocument();
    VQDocument* object = controller->document();
    ASSERT_NE(nullptr, object);
    NSRef<NSMutableIndexSet> pages = NSMake<NSMutableIndexSet>();
    for (NSUInteger index : {0u, 2u, 5u})
        pages->addIndex(index);
    NSRef<NSMutableArray> urls = NSMutableArray::array();
    urls->addObject(Url(three).get());
    object->importFiles(urls.get(), pages.get());
    for (int i = 0; i < 600 && GetPacketDoc()->IsScenarioExecute(); i++)
        NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.1).get());
    EXPECT_EQ(2, GetPacketDoc()->GetPagesCount());
}

}  // namespace
