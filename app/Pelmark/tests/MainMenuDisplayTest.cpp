// The main menu on a display: the window's menu bar and its key equivalents under real input
// (xdotool) run the document's commands on a real page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DisplayTesting.h"
#include "EngineTesting.h"
#include "FrameSession.h"
#include "MainMenu.h"

namespace {

using namespace DisplayTesting;
using PageViewsTesting::CFrameSession;

// The window's place: 60 points from the screen's left and top edges.
constexpr int Left = 60, Top = 60;

std::string Pixel(double points)
{
    return std::to_string(static_cast<int>(std::lround(points * NSScreen::mainScreen()->backingScaleFactor())));
}

class MainMenuDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { connected = NSConnectDisplay(&reason); }
    void SetUp() override
    {
        ASSERT_TRUE(connected) << reason;
        CPacketWrapper::SetMakesDocumentObjects(true);
        session = std::make_unique<CFrameSession>();
        ASSERT_TRUE(session->Started());
        session->AddBlankPages(1, 800, 1000);
        page = session->Page(0);
        session->document->OpenPage(page, 2);
        CBatchPagesArray one;
        one.Add(PObj::CPtr<IBatchPage>(page));
        session->frame.GetBatchView()->SetSelection(one);
        session->frame.GetBatchView()->SelectionChanged();
        NSWindow* window = session->Main()->Window();
        const NSRect screen = NSScreen::mainScreen()->frame();
        const NSSize size = window->frame().size;
        window->setFrame(NSMakeRect(Left, screen.size.height - Top - size.height, size.width, size.height), true);
        window->setTitle(NSStr("Pelmark menus"));
        menu = PelmarkApp::InstallMainMenu(window, &session->frame);
        window->makeKeyAndOrderFront();
        NSApp->setMainWindow(window);
        // Mapped and placed (no window manager moves it), with its menu bar drawn above the content.
        const double scale = NSScreen::mainScreen()->backingScaleFactor();
        const auto shown = [&] {
            return ShownWindowCount() > 0 && Drawn(CaptureScreen(), size_t(Left * scale), size_t((Top - 24) * scale),
                                                   size_t(size.width * scale), size_t(24 * scale));
        };
        ASSERT_TRUE(PumpUntil(shown, 60)) << "the window does not show";
        // The pointer rests inside the window, below the menu bar, and the window has the focus.
        Xdotool({"mousemove", Pixel(Left + 600), Pixel(Top + 400), "click", "1"});
    }
    void TearDown() override
    {
        NSApp->setMainMenu(nullptr);
        if (session) {
            session->Main()->Window()->orderOut();
            NSApp->setMainWindow(nullptr);
            Pump(0.05);
            if (session->document->HasBatch())
                session->document->CloseBatch(false);
        }
        menu = nullptr;
        session.reset();
        CPacketWrapper::SetMakesDocumentObjects(false);
    }
    // The page image's width and height, "WxH".
    std::string ImageSize() const
    {
        EngineTesting::CPageLocked lock(page);
        const PObj::CRect rect = page->GetImage()->GetImage()->GetRect();
        return std::to_string(rect.Width()) + "x" + std::to_string(rect.Height());
    }

    static inline bool connected = false;
    static inline std::string reason;
    std::unique_ptr<CFrameSession> session;
    NSRef<NSMenu> menu;
    IBatchPage* page = nullptr;
};

// Ctrl+T is the key equivalent of Rotate Right; a click on the menu bar's first menu and the arrow
// keys reach Image ▸ Rotate Right, which turns the page a second quarter.
TEST_F(MainMenuDisplay, AKeyAndAMenuClickRotateThePage)
{
    ASSERT_EQ("800x1000", ImageSize());
    Xdotool({"key", "ctrl+t"});
    EXPECT_TRUE(PumpUntil([&] { return ImageSize() == "1000x800"; }, 10)) << ImageSize();

    // The menu bar sits on the window's content: a click on "Image" opens it, a click on its first
    // item, Rotate Right, runs it.
    const size_t before = ShownWindowCount();
    Xdotool({"mousemove", Pixel(Left + 191), Pixel(Top - 12), "click", "1"});
    ASSERT_TRUE(PumpUntil([&] { return ShownWindowCount() > before; }, 60)) << "the Image menu does not show";
    Xdotool({"mousemove", Pixel(Left + 215), Pixel(Top + 19), "click", "1"});
    EXPECT_TRUE(PumpUntil([&] { return ImageSize() == "800x1000"; }, 10)) << ImageSize();
}

// Without a document Read Page is disabled, and its key does nothing.
TEST_F(MainMenuDisplay, ADisabledItemsKeyDoesNothing)
{
    session->document->CloseBatch(false);
    Pump(0.2);
    NSMenuItem* read = nullptr;
    for (const NSRef<NSMenuItem>& top : menu->itemArray())
        if (top->submenu())
            if (NSMenuItem* found = top->submenu()->itemWithTag(PelmarkApp::IdReadPage))
                read = found;
    ASSERT_NE(nullptr, read);
    EXPECT_FALSE(read->isEnabled());
    Xdotool({"key", "ctrl+r"});
    Pump(0.3);
    EXPECT_FALSE(session->document->HasBatch());
}

// The menu bar shows the block tools as one radio group: exactly one tool carries the mark, and
// choosing another moves it there; the selected area's type is marked among the area types.
TEST_F(MainMenuDisplay, TheMenuBarMarksOneAreaToolAndTheSelectedAreasType)
{
    using TMark = int (*)(const char*);
    auto mark = reinterpret_cast<TMark>(BackendEntry("PelmCocoaGtkMenuMarkForTesting"));
    ASSERT_TRUE(mark);
    const std::vector<std::string> tools = {"Recognition Area Tool", "Text Area Tool", "Table Area Tool",
                                            "Picture Area Tool", "Background Picture Tool", "Order Tool"};
    const auto marked = [&] {
        std::vector<std::string> on;
        for (const std::string& tool : tools)
            if (mark(tool.c_str()) == 1)
                on.push_back(tool);
        return on;
    };
    ASSERT_TRUE(PumpUntil([&] { return marked().size() == 1; }, 5)) << marked().size();
    NSMenuItem* table = nullptr;
    for (const NSRef<NSMenuItem>& top : menu->itemArray())
        if (top->submenu())
            if (NSMenuItem* found = top->submenu()->itemWithTag(41603))
                table = found;
    ASSERT_NE(nullptr, table);
    ASSERT_TRUE(table->isEnabled());
    ASSERT_TRUE(table->perform());
    EXPECT_TRUE(PumpUntil([&] { return marked() == std::vector<std::string>{"Table Area Tool"}; }, 5));

    // A text area, selected: the block commands are offered and its type carries the mark.
    NSAutoreleasePool pool;  // as the application's loop has around each event
    {
        EngineTesting::CPageLocked lock(page);
        EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(100, 100, 600, 400))->SetLayer(1);
    }
    session->document->Batch()->GetPages()->Commit();
    session->document->OpenPage(page, 2);
    Pump(0.3);
    IBoxImageView* blocks = session->frame.GetOverBoxImageView();
    ASSERT_NE(nullptr, blocks);
    IBlocks* children = PObj::CheckCast<IContainerBlock>(page->GetLayout()->GetBlock())->GetBlocks();
    ASSERT_EQ(1, children->Count());
    PObj::CArray<const IBlock*> selected;
    selected.Add(children->Item(0));
    blocks->SetSelectedBlocks(selected);
    EXPECT_TRUE(PumpUntil([&] { return mark("Text Area") == 1 && mark("Picture Area") == 0; }, 5))
        << mark("Text Area") << " " << mark("Picture Area");
}

// File ▸ Print… (Ctrl+P) on a display shows the print dialog; the user's Print there prints the
// editor's page. This machine has no printer: the dialog starts on GTK's file printer, which writes
// a one-page PDF in the user's folder (the session's home) at once.
TEST_F(MainMenuDisplay, PrintGoesThroughThePrintDialog)
{
    // The user presses Print (Alt+P) in the dialog. The key equivalent's run of the dialog lasts
    // until then: the user is another process.
    const pid_t player = Start({"xdotool", "search", "--sync", "--name", "^Print$", "windowfocus", "--sync", "sleep",
                                "1.5", "key", "alt+p"});
    ASSERT_GT(player, 0);
    Xdotool({"key", "ctrl+p"});
    EXPECT_EQ(Finish(player, 30), 0);
    const std::filesystem::path home = getenv("HOME");
    std::string printed;
    const auto find = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(home))
            if (entry.path().extension() == ".pdf")
                printed = entry.path().string();
        return !printed.empty();
    };
    ASSERT_TRUE(PumpUntil(find, 15)) << home;
    Pump(0.5);
    const std::string about = ::testing::TempDir() + "menu-print-info.txt";
    const pid_t info = Start({"pdfinfo", printed}, {}, about);
    ASSERT_EQ(Finish(info), 0);
    std::ifstream in(about);
    std::string line, pages;
    while (std::getline(in, line))
        if (line.rfind("Pages:", 0) == 0)
            pages = line.substr(line.find_last_of(' ') + 1);
    EXPECT_EQ("1", pages) << printed;
}

}  // namespace
