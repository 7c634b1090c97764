// The main menu over the real main frame and document: items are enabled, checked and titled by the
// command targets when they are looked at, and a key equivalent runs its command.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gio/gio.h>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSAlert.h"
#include "Cocoa/NSControl.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSSavePanel.h"
#include "Cocoa/NSWorkspace.h"
#include "PageGenerator.h"
#include "PelmCapture/SourceWindowController.h"
#include "SaneTestConfig.h"
#include "Cocoa/NSUserDefaults.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/VQDocument.h"
#include "VQSharedLib/SharedNames.h"
#include "EngineTesting.h"
#include "FrameSession.h"
#include "MainMenu.h"
#include "PelmUI/BoxImageView.h"
#include "VQAppCore/PacketDocCmdTarget.h"

namespace {

using PageViewsTesting::CFrameSession;

// SANE's test scanners alone, set before anything in the process starts SANE.
const std::string saneConfig = SaneTesting::InstallPrivateConfig(
    std::filesystem::temp_directory_path() / ("pelmark-menu-sane-" + std::to_string(getpid())));

// The test window's controller, answering the export target with a file of the test.
class CExportTarget : public PageViewsTesting::CTestUIController {
public:
    std::string path;
    std::vector<int> commands;
    NSRef<NSURL> getExportDocumentURLWithExportFormat(int command, NSUInteger, const NSString*) override
    {
        commands.push_back(command);
        return NSURL::fileURLWithPath(NSStr(path).get(), false);
    }
};

// Every item of the menu and its submenus, depth first.
void collect(NSMenu* menu, std::vector<NSMenuItem*>& items)
{
    for (const NSRef<NSMenuItem>& item : menu->itemArray()) {
        if (item->submenu())
            collect(item->submenu(), items);
        else if (!item->isSeparatorItem())
            items.push_back(item.get());
    }
}

class MainMenuTest : public ::testing::Test {
protected:
    // Pumps the loop until the condition holds or the seconds pass; answers the condition.
    bool Until(const std::function<bool()>& done, double seconds)
    {
        for (int i = 0; i < seconds * 20 && !done(); i++)
            Pump(0.05);
        return done();
    }
    void SetUp() override
    {
        NSFilePanelResponder::reset();
        NSAlertResponder::reset();
        NSAlertResponder::setEchoToStderr(false);
        // Nothing is opened on the desktop: what the workspace would open is only noted.
        previousLauncher = NSWorkspace::setLauncher([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.empty() ? std::string() : argv.back());
            return true;
        });
        // The page list makes the document object of each batch, as in the application.
        CPacketWrapper::SetMakesDocumentObjects(true);
        session = std::make_unique<CFrameSession>();
        ASSERT_TRUE(session->Started());
        menu = PelmarkApp::InstallMainMenu(session->Main()->Window(), &session->frame);
        collect(menu.get(), items);
    }
    void TearDown() override
    {
        // A capture window left open (a failed scan) ends with the test, its device session with it.
        PelmarkApp::CloseCaptureWindow();
        Pump(0.2);
        NSWorkspace::setLauncher(previousLauncher);
        NSFilePanelResponder::reset();
        NSAlertResponder::reset();
        NSApp->setMainMenu(nullptr);
        session.reset();
        CPacketWrapper::SetMakesDocumentObjects(false);
    }

    NSMenuItem* Item(unsigned id) const
    {
        for (NSMenuItem* item : items)
            if (item->tag() == static_cast<NSInteger>(id))
                return item;
        ADD_FAILURE() << "no item " << id;
        return nullptr;
    }
    bool Enabled(unsigned id) const
    {
        NSMenuItem* item = Item(id);
        return item && item->isEnabled();
    }
    // A page of the size with a text block and a picture block, opened in the page views.
    IBatchPage* OpenPageWithBlocks()
    {
        EngineTesting::CPageFixture fixture;
        fixture.Width = 1200;
        fixture.Height = 1600;
        PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(session->document->Batch(), fixture);
        {
            EngineTesting::CPageLocked lock(page.Ptr());
            IBlock* root = page->GetLayout()->GetBlock();
            // Both on the main layer, where the engine's analysis puts them.
            EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(100, 100, 600, 400))->SetLayer(1);
            EngineTesting::AddBlock(root, Engine::BT_Picture, PObj::CRect(100, 500, 600, 900))->SetLayer(1);
        }
        session->document->Batch()->GetPages()->Commit();
        session->document->OpenPage(page.Ptr(), 2);
        return page.Ptr();
    }
    void Pump(double seconds)
    {
        NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(seconds).get());
    }
    // Runs the loop until the document's task has ended.
    void WaitIdle()
    {
        for (int i = 0; i < 400 && session->document->IsScenarioExecute(); i++)
            Pump(0.05);
        Pump(0.1);
    }
    int PageCount() const { return session->document->HasBatch() ? session->frame.GetBatchView()->GetPagesCount() : -1; }
    // A generated page image in the session's folder.
    std::string PageFile(const std::string& name, unsigned seed) const
    {
        const std::string path = session->folder + "/" + name;
        PageGenerator::CPage page = PageGenerator::TwoColumnPage(seed, 40, false);
        PageGenerator::WritePng(page, path);
        return path;
    }

    NSAutoreleasePool pool;  // as the application's loop has around each event
    NSWorkspace::Launcher previousLauncher;
    std::vector<std::string> opened;  // what the workspace was asked to open
    std::unique_ptr<CFrameSession> session;
    NSRef<NSMenu> menu;
    std::vector<NSMenuItem*> items;
};

TEST_F(MainMenuTest, WithoutADocumentOnlyTheDocumentlessCommandsAreEnabled)
{
    ASSERT_TRUE(session->document->CloseBatch(false));
    ASSERT_FALSE(session->document->HasBatch());
    struct Case {
        unsigned id;
        bool enabled;
    };
    const Case cases[] = {
        {PelmarkApp::IdFileNew, true},    {PelmarkApp::IdFileOpen, true},   {PelmarkApp::IdAppExit, true},
        {PelmarkApp::IdReadPage, false},  {PelmarkApp::IdReadAll, false},   {PelmarkApp::IdAnalyseAll, false},
        {40619 /* Save As DOCX */, false}, {40612 /* Save As PDF */, false}, {PelmarkApp::IdFileSave, false},
        {PelmarkApp::IdFileClose, false}, {PelmarkApp::IdFilePrint, false}, {PelmarkApp::IdEditUndo, false},
        {40062 /* rotate */, false},      {40529 /* send to the clipboard */, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.enabled, Enabled(c.id)) << c.id;
}

TEST_F(MainMenuTest, SaveAsOffersEveryExportFormatOnceAndFollowsThePages)
{
    std::vector<NSInteger> saveAs;
    for (NSMenuItem* item : items)
        if (item->tag() >= 40610 && item->tag() <= 40626)
            saveAs.push_back(item->tag());
    EXPECT_GE(saveAs.size(), 10u);
    std::sort(saveAs.begin(), saveAs.end());
    EXPECT_EQ(saveAs.end(), std::adjacent_find(saveAs.begin(), saveAs.end()));
    // An empty document has nothing to save; a page makes the formats and Read available.
    EXPECT_FALSE(Enabled(40619));
    EXPECT_FALSE(Enabled(PelmarkApp::IdReadAll));
    EXPECT_FALSE(Enabled(PelmarkApp::IdFileSave));
    EXPECT_FALSE(Enabled(PelmarkApp::IdFileClose));
    session->AddBlankPages(1, 800, 1000);
    EXPECT_TRUE(Enabled(40619));
    EXPECT_TRUE(Enabled(PelmarkApp::IdReadAll));
    EXPECT_TRUE(Enabled(PelmarkApp::IdFileSave));
    EXPECT_TRUE(Enabled(PelmarkApp::IdFileClose));
    // Zooming to the selected areas is not offered: the block view cannot do it here.
    EXPECT_EQ(0, std::count_if(items.begin(), items.end(), [](NSMenuItem* item) { return item->tag() == 41626; }));
}

// The name of the application the desktop opens a file of the extension with (GIO's MIME
// associations, asked directly); empty when it names none.
std::string DesktopApplicationFor(const std::string& extension)
{
    gchar* type = g_content_type_guess(("document." + extension).c_str(), nullptr, 0, nullptr);
    GAppInfo* application = type ? g_app_info_get_default_for_type(type, FALSE) : nullptr;
    g_free(type);
    const std::string name = application && g_app_info_get_name(application) ? g_app_info_get_name(application) : "";
    if (application)
        g_object_unref(application);
    return name;
}

// Send To offers the clipboard and, of the application destinations, those the desktop has an
// application for, each named after it and the type it gets; never the Windows programs' names.
TEST_F(MainMenuTest, SendToOffersTheApplicationsOfThisDesktop)
{
    std::set<std::string> offered;
    bool clipboard = false;
    for (NSMenuItem* item : items) {
        if (item->tag() < 40521 || item->tag() > 40530)
            continue;
        if (item->tag() == 40529)
            clipboard = true;
        else
            offered.insert(item->title()->utf8());
    }
    EXPECT_TRUE(clipboard);
    // What each destination sends: Word and Excel their older formats (no Office version on
    // Linux), PowerPoint PPTX, the office suite ODT, the web browser HTML, the PDF viewer PDF.
    std::set<std::string> expected;
    for (const char* extension : {"doc", "xls", "pptx", "odt", "html", "pdf"}) {
        const std::string application = DesktopApplicationFor(extension);
        std::string type = extension;
        for (char& c : type)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!application.empty())
            expected.insert(application + " (" + type + ")");
    }
    EXPECT_EQ(expected, offered);
    for (const std::string& title : offered)
        for (const char* windowsOnly : {"Microsoft", "WordPerfect", "Word Pro", "Acrobat"})
            EXPECT_EQ(std::string::npos, title.find(windowsOnly)) << title;
}

TEST_F(MainMenuTest, TheBlockCommandsFollowTheSelectedBlocks)
{
    OpenPageWithBlocks();
    Pump(0.1);
    IBoxImageView* blocks = session->frame.GetOverBoxImageView();
    ASSERT_NE(nullptr, blocks);
    const unsigned deleteBlocks = 41620, readBlocks = 41622, textType = 40012, pictureType = 40014;
    // Nothing selected: the commands on blocks are off.
    blocks->SetSelectedBlocks(PObj::CArray<const IBlock*>());
    for (unsigned id : {deleteBlocks, readBlocks, textType, pictureType})
        EXPECT_FALSE(Enabled(id)) << id;

    PObj::CArray<const IBlock*> selected;
    IBlock* root = session->document->GetCurrentPage()->GetLayout()->GetBlock();
    IBlocks* children = PObj::CheckCast<IContainerBlock>(root)->GetBlocks();
    ASSERT_EQ(2, children->Count());
    selected.Add(children->Item(0));
    blocks->SetSelectedBlocks(selected);
    for (unsigned id : {deleteBlocks, readBlocks, textType, pictureType})
        EXPECT_TRUE(Enabled(id)) << id;
    // The type of the selected block is the one marked in its radio group.
    Item(textType)->isEnabled();
    Item(pictureType)->isEnabled();
    EXPECT_EQ(NSOnState, Item(textType)->state());
    EXPECT_EQ(NSOffState, Item(pictureType)->state());
}

TEST_F(MainMenuTest, TheAreaToolsShowOneCheck)
{
    OpenPageWithBlocks();
    Pump(0.1);
    int checked = 0, enabled = 0;
    for (NSMenuItem* item : items)
        if (item->tag() > 41600 && item->tag() < 41620) {
            enabled += item->isEnabled() ? 1 : 0;
            checked += item->state() == NSOnState ? 1 : 0;
        }
    EXPECT_GE(enabled, 2);
    EXPECT_EQ(1, checked);
    // Choosing another tool moves the check.
    NSMenuItem* table = Item(41603);
    ASSERT_TRUE(table->isEnabled());
    ASSERT_TRUE(table->perform());
    checked = 0;
    for (NSMenuItem* item : items)
        if (item->tag() > 41600 && item->tag() < 41620) {
            item->isEnabled();
            checked += item->state() == NSOnState ? 1 : 0;
        }
    EXPECT_EQ(1, checked);
    EXPECT_EQ(NSOnState, table->state());
}

TEST_F(MainMenuTest, ReadIsTitledByTheSelectionAndUndoFollowsTheDocument)
{
    session->AddBlankPages(3, 800, 1000);
    EXPECT_TRUE(Enabled(PelmarkApp::IdReadPage));
    EXPECT_EQ("Read Page", Item(PelmarkApp::IdReadPage)->title()->utf8());
    CBatchPagesArray all;
    session->frame.GetBatchView()->GetAllPages(all);
    session->frame.GetBatchView()->SetSelection(all);
    session->frame.GetBatchView()->SelectionChanged();
    Item(PelmarkApp::IdReadPage)->isEnabled();
    EXPECT_EQ("Read Selected Pages", Item(PelmarkApp::IdReadPage)->title()->utf8());
    EXPECT_FALSE(Enabled(PelmarkApp::IdEditUndo));
}

TEST_F(MainMenuTest, OpenAddsTheImagesChosenInTheFilePanelToANewDocument)
{
    ASSERT_TRUE(session->document->CloseBatch(false));
    NSFilePanelResponder::scriptChoice({PageFile("one.png", 1), PageFile("two.png", 2)});
    ASSERT_TRUE(Item(PelmarkApp::IdFileOpen)->perform());
    WaitIdle();
    EXPECT_EQ(2, PageCount());
    ASSERT_EQ(1u, NSFilePanelResponder::questions().size());
}

TEST_F(MainMenuTest, ADamagedFileGivesTheDocumentsMessageAndAddsNothing)
{
    session->AddBlankPages(1, 800, 1000);
    const std::string damaged = session->folder + "/damaged.png";
    FILE* file = fopen(damaged.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    fputs("\x89PNG but nothing more", file);
    fclose(file);
    NSFilePanelResponder::scriptChoice({damaged});
    ASSERT_TRUE(Item(PelmarkApp::IdFileOpen)->perform());
    WaitIdle();
    EXPECT_EQ(1, PageCount());
    VQDocument* document = GetVQDocument();
    ASSERT_NE(nullptr, document);
    EXPECT_GT(document->messages(1)->count(), 0u);
}

TEST_F(MainMenuTest, QuitAsksTheSaveQuestionAndStaysWhenTheUserCancels)
{
    int quits = 0;
    NSApp->setMainMenu(nullptr);
    items.clear();
    PelmarkApp::MainMenuActions actions;
    actions.quit = [&] { quits++; };
    menu = PelmarkApp::InstallMainMenu(session->Main()->Window(), &session->frame, actions);
    collect(menu.get(), items);
    session->AddBlankPages(1, 800, 1000);
    NSAlertResponder::scriptButton(2);  // Cancel
    ASSERT_TRUE(Item(PelmarkApp::IdAppExit)->perform());
    EXPECT_EQ(0, quits);
    EXPECT_TRUE(session->document->HasBatch());
    NSAlertResponder::scriptButton(1);  // Don't Save
    ASSERT_TRUE(Item(PelmarkApp::IdAppExit)->perform());
    EXPECT_EQ(1, quits);
    EXPECT_FALSE(session->document->HasBatch());
    EXPECT_EQ(2u, NSAlertResponder::questions().size());
}

TEST_F(MainMenuTest, TheToolbarsButtonsFollowTheTargetsAndRunTheirCommands)
{
    NSRef<NSView> toolbar = PelmarkApp::MakeToolbar(session->Main()->Window(), &session->frame, 800);
    auto button = [&](unsigned id) -> NSButton* {
        for (const NSRef<NSView>& child : toolbar->subviews())
            if (auto* found = dynamic_cast<NSButton*>(child.get()); found && found->tag() == static_cast<NSInteger>(id))
                return found;
        return nullptr;
    };
    NSButton* read = button(PelmarkApp::IdReadAll);
    NSButton* rotate = button(40062);
    ASSERT_TRUE(read && rotate);
    Pump(0.3);
    EXPECT_FALSE(read->isEnabled());
    EXPECT_TRUE(button(PelmarkApp::IdFileOpen)->isEnabled());
    session->AddBlankPages(1, 800, 1000);
    IBatchPage* page = session->Page(0);
    session->document->OpenPage(page, 2);
    Pump(0.3);
    EXPECT_TRUE(read->isEnabled());
    ASSERT_TRUE(rotate->isEnabled());
    rotate->performClick(nullptr);
    WaitIdle();
    EngineTesting::CPageLocked lock(page);
    EXPECT_EQ(1000, page->GetImage()->GetImage()->GetRect().Width());
}

TEST_F(MainMenuTest, PreferencesSetTheDocumentSettingsTheExportCommandsTake)
{
    ASSERT_TRUE(Item(PelmarkApp::IdPreferences)->perform());
    NSWindow* window = PelmarkApp::ShowPreferencesWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(window->isVisible());
    std::vector<NSPopUpButton*> popUps;
    std::vector<std::string> labels;
    int panes = 0;
    for (const NSRef<NSView>& child : window->contentView()->subviews())
        if (auto* popUp = dynamic_cast<NSPopUpButton*>(child.get()))
            popUps.push_back(popUp);
        else if (auto* label = dynamic_cast<NSTextField*>(child.get()))
            labels.push_back(label->stringValue()->utf8());
        else
            panes++;
    ASSERT_EQ(2u, popUps.size());
    // Each drop-down says what it sets.
    EXPECT_EQ(labels, (std::vector<std::string>{"Save format:", "Pages:"}));
    EXPECT_EQ(1, panes);  // the recognition languages
    NSPopUpButton* format = popUps[0];
    const NSInteger docx = format->indexOfItemWithTag(40619);
    ASSERT_GE(docx, 0);
    format->chooseItemAtIndex(docx);
    EXPECT_EQ(40619, VQDocumentSettings::instance()->intValueForKey(ExportFormat));
    NSPopUpButton* mode = popUps[1];
    mode->chooseItemAtIndex(mode->indexOfItemWithTag(1));
    EXPECT_EQ(1, VQDocumentSettings::instance()->exportMode());
    window->orderOut();
}

TEST_F(MainMenuTest, ScanOpensTheCaptureWindowWhosePagesComeInAsADeviceImport)
{
    ASSERT_TRUE(Item(PelmarkApp::IdScan)->perform());
    CSourceWindowController* capture = PelmarkApp::ShowCaptureWindow();
    ASSERT_NE(nullptr, capture);
    ASSERT_TRUE(Until([&] { return capture->deviceBrowser()->availableDevices()->count() >= 1; }, 20));
    capture->availableDevicesButton->chooseItemAtIndex(0);
    // The scanner's overview shown, the import button takes the whole bed.
    ASSERT_TRUE(Until([&] { return capture->currentDeviceViewController() && capture->importButton->isEnabled(); }, 30));
    // The import runs inside the document's wait for the device's pages, as the user meets it: a
    // timer plays the user who closes the window once the scanned page is in the document.
    VQDocument* document = GetVQDocument();
    ASSERT_NE(nullptr, document);
    // The scanning flag lasts only as long as the scan, which may be over in a tenth of a second:
    // it is looked at every few milliseconds, apart from the user's timer.
    bool sawScanning = false;
    NSRef<NSTimer> watch = NSTimer::scheduledTimerWithTimeInterval(0.002, true, [&](NSTimer*) {
        sawScanning = sawScanning || document->isScanning();
    });
    NSRef<NSTimer> user = NSTimer::scheduledTimerWithTimeInterval(0.1, true, [&](NSTimer* timer) {
        sawScanning = sawScanning || document->isScanning();
        if (PageCount() == 1 && capture->importButton->isEnabled()) {
            capture->closeWithReturnCode(0);
            timer->invalidate();
        }
    });
    const std::string downloads = capture->downloadsURL()->path()->utf8();
    capture->importButton->performClick(nullptr);
    EXPECT_TRUE(Until([&] { return PageCount() == 1 && !capture->window()->isVisible(); }, 90)) << PageCount();
    user->invalidate();
    EXPECT_TRUE(Until([&] { return !document->isScanning(); }, 10));
    WaitIdle();
    watch->invalidate();
    EXPECT_TRUE(sawScanning);
    EXPECT_EQ(1, PageCount());
    // The scanned file was the document's page: the window's download folder goes with it.
    EXPECT_TRUE(Until([&] { return !std::filesystem::exists(downloads); }, 2)) << downloads;
}

// A scan's run ends with the scan, though the window stays open for the next one; the window opens
// again on the device the scan came from (kept in the user defaults), not on "No device selected".
TEST_F(MainMenuTest, AScanEndsItsRunAndTheWindowOpensOnTheDeviceUsedLast)
{
    const NSRef<NSString> key = NSStr("CaptureDeviceName");
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(key.get());
    CSourceWindowController* capture = PelmarkApp::ShowCaptureWindow();
    ASSERT_NE(nullptr, capture);
    ASSERT_TRUE(Until([&] { return capture->deviceBrowser()->availableDevices()->count() >= 2; }, 20));
    // The second scanner, so that the first one listed is not taken for the one kept.
    EXPECT_EQ(nullptr, capture->currentDeviceViewController());
    capture->availableDevicesButton->chooseItemAtIndex(1);
    ASSERT_TRUE(Until([&] { return capture->currentDeviceViewController() && capture->importButton->isEnabled(); }, 30));
    const std::string chosen = capture->device()->name()->utf8();
    VQDocument* document = GetVQDocument();
    ASSERT_NE(nullptr, document);
    // The scan runs inside the document's wait for the device's pages: a timer looks meanwhile.
    bool sawScanning = false;
    NSRef<NSTimer> look = NSTimer::scheduledTimerWithTimeInterval(0.05, true, [&](NSTimer*) {
        sawScanning = sawScanning || document->isScanning();
    });
    // A run that waits for the window to close is given up after a minute, as a user would.
    bool gaveUp = false;
    NSRef<NSTimer> user = NSTimer::scheduledTimerWithTimeInterval(60, false, [&](NSTimer*) {
        gaveUp = true;
        capture->closeWithReturnCode(0);
    });
    capture->importButton->performClick(nullptr);
    // The page comes in and the run ends while the window stays.
    EXPECT_TRUE(Until([&] { return PageCount() == 1 && !document->isScanning() && !document->isShowingProcess(); }, 90))
        << "pages " << PageCount() << ", scanning " << document->isScanning();
    EXPECT_FALSE(gaveUp) << "the run went on until the window was closed";
    user->invalidate();
    ASSERT_TRUE(capture->window()->isVisible());
    look->invalidate();
    EXPECT_TRUE(sawScanning);
    const NSRef<NSString> kept = NSUserDefaults::standardUserDefaults()->stringForKey(key.get());
    EXPECT_EQ(chosen, kept ? kept->utf8() : std::string());
    // A second scan in the same window is a run of its own.
    ASSERT_TRUE(Until([&] { return capture->importButton->isEnabled(); }, 30));
    capture->importButton->performClick(nullptr);
    EXPECT_TRUE(Until([&] { return PageCount() == 2 && !document->isScanning(); }, 90)) << PageCount();

    PelmarkApp::CloseCaptureWindow();
    capture = PelmarkApp::ShowCaptureWindow();
    ASSERT_NE(nullptr, capture);
    EXPECT_TRUE(Until([&] { return capture->currentDeviceViewController() && capture->device(); }, 30)) << "no device chosen";
    if (capture->device()) {
        EXPECT_EQ(chosen, capture->device()->name()->utf8());
    }
    PelmarkApp::CloseCaptureWindow();
    WaitIdle();
    EXPECT_EQ(2, PageCount());
}

// Save As in a format writes its export command into the document settings for the export command;
// an export the document refuses (no text on the read pages) is told to the user, and the
// application goes on.
TEST_F(MainMenuTest, SaveAsTakesItsFormatFromTheItemAndReportsARefusedExport)
{
    NSRef<CExportTarget> target = NSMake<CExportTarget>();
    target->path = session->folder + "/page.txt";
    CGlobalInstances::globalInstances()->setUiController(target.get());
    session->AddBlankPages(1, 800, 1000);
    ASSERT_TRUE(Item(PelmarkApp::IdReadAll)->perform());
    WaitIdle();
    ASSERT_TRUE(session->Page(0)->IsPageRecognized());
    NSAlertResponder::reset();
    EXPECT_NO_THROW(Item(40614 /* Save As TXT */)->perform());
    WaitIdle();
    CGlobalInstances::globalInstances()->setUiController(session->ui.get());
    EXPECT_EQ(40614, VQDocumentSettings::instance()->intValueForKey(ExportFormat));
    // A blank page has no text to export: the user is told so, nothing is written.
    ASSERT_EQ(1u, NSAlertResponder::questions().size());
    EXPECT_FALSE(std::filesystem::exists(target->path));
}

TEST_F(MainMenuTest, ACtrlKeyRotatesTheSelectedPage)
{
    session->AddBlankPages(1, 800, 1000);
    IBatchPage* page = session->Page(0);
    session->document->OpenPage(page, 2);
    Pump(0.1);
    CBatchPagesArray one;
    one.Add(PObj::CPtr<IBatchPage>(page));
    session->frame.GetBatchView()->SetSelection(one);
    session->frame.GetBatchView()->SelectionChanged();
    ASSERT_TRUE(Enabled(40062));
    NSRef<NSEvent> key = NSEvent::keyEventWithType(NSKeyDown, NSZeroPoint, NSCommandKeyMask, 0, 0, nullptr,
                                                   NSStr("t").get(), NSStr("t").get(), false, 17);
    ASSERT_TRUE(menu->performKeyEquivalent(key.get()));
    for (int i = 0; i < 100 && session->document->IsScenarioExecute(); i++)
        Pump(0.05);
    Pump(0.1);
    EngineTesting::CPageLocked lock(page);
    const PObj::CRect rect = page->GetImage()->GetImage()->GetRect();
    EXPECT_EQ(1000, rect.Width());
    EXPECT_EQ(800, rect.Height());
}

}  // namespace

namespace {

// Save As writes its file beside the target under another name and renames it into place: an
// existing file is replaced whole; an export that cannot end leaves the target as it was and no
// partial file.
TEST_F(MainMenuTest, SaveAsReplacesTheTargetWholeOrLeavesItAsItWas)
{
    NSRef<CExportTarget> target = NSMake<CExportTarget>();
    CGlobalInstances::globalInstances()->setUiController(target.get());
    // A read page with a paragraph of text, selected.
    EngineTesting::CPageFixture fixture;
    fixture.Events = {{IBatchPageEditor::E_Recognized, L"r", L"", L""}, {IBatchPageEditor::E_Structure, L"s", L"", L""}};
    fixture.Symbols = 24;
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(session->document->Batch(), fixture);
    {
        EngineTesting::CPageLocked lock(page.Ptr());
        IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(100, 100, 900, 400));
        block->SetLayer(1);
        EngineTesting::AddText(page.Ptr(), block, {L"the new text of the page"});
    }
    session->document->Batch()->GetPages()->Commit();
    CBatchPagesArray all;
    session->frame.GetBatchView()->GetAllPages(all);
    session->frame.GetBatchView()->SetSelection(all);
    session->frame.GetBatchView()->SelectionChanged();
    const std::string out = session->folder + "/out";
    std::filesystem::create_directories(out);
    const auto partials = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(out))
            if (entry.path().filename().string().find(".part-") != std::string::npos)
                found.push_back(entry.path().string());
        return found;
    };

    // An existing file: replaced by the whole export.
    target->path = out + "/page.txt";
    std::ofstream(target->path) << "the old text";
    NSAlertResponder::reset();
    EXPECT_NO_THROW(Item(40614 /* Save As TXT */)->perform());
    WaitIdle();
    for (const NSAlertResponder::Question& question : NSAlertResponder::questions())
        ADD_FAILURE() << question.messageText;
    const std::string written = EngineTesting::ReadFileBytes(target->path);
    EXPECT_EQ(std::string::npos, written.find("the old text"));
    EXPECT_NE(std::string::npos, written.find("the new text of the page")) << written;
    EXPECT_TRUE(partials().empty());

    // An export that cannot write its file (a folder stands where its temporary sibling goes):
    // the existing file keeps its bytes, nothing else is left, the user is told.
    const std::string blocker = target->path + ".part-" + std::to_string(getpid()) + "-1";
    std::filesystem::create_directories(blocker + "/inside");
    const std::vector<std::string> before = partials();
    NSAlertResponder::reset();
    EXPECT_NO_THROW(Item(40614)->perform());
    WaitIdle();
    CGlobalInstances::globalInstances()->setUiController(session->ui.get());
    EXPECT_EQ(written, EngineTesting::ReadFileBytes(target->path));
    EXPECT_EQ(before, partials());
    VQDocument* document = GetVQDocument();
    ASSERT_NE(nullptr, document);
    EXPECT_GT(NSAlertResponder::questions().size() + document->messages(1)->count(), 0u);
}

}  // namespace
