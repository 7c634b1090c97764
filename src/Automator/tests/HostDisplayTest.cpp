// The action host's editing window under X (run by ctest through xvfb-run): real clicks and keys
// from xdotool; closing the window writes the parameters file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ActionKit/AVQAeteResourceController.h"
#include "ActionTesting.h"
#include "Automator/AMBundleAction.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSPropertyList.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSUserDefaults.h"
#include "Cocoa/NSWindow.h"
#include "DisplayHold.h"
#include "DisplayTesting.h"
#include "ScriptedPelmark.h"
#include "VQSharedLib/LanguageChoosers.h"

using namespace ActionTesting;

namespace {

std::string Xdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProgram(argv).out;
}

std::map<std::string, int> Geometry(const std::string& window)
{
    std::map<std::string, int> values;
    std::istringstream lines(Xdotool({"getwindowgeometry", "--shell", window}));
    std::string line;
    while (std::getline(lines, line))
        if (line.find('=') != std::string::npos)
            values[line.substr(0, line.find('='))] = std::atoi(line.substr(line.find('=') + 1).c_str());
    return values;
}

// The DOCX action's block as the host builds it from the parameters, made in this process without a
// display (it asks the application on this process's bus, if any).
struct HeadlessBlock {
    NSRef<AVQExportToActionBase> action;
    NSRef<NSWindow> window;

    explicit HeadlessBlock(const std::string& parameters)
    {
        const std::string file = NewFolder("render") + "/parameters.plist";
        WriteFile(file, parameters);
        const NSRef<NSObject> plist = NSPropertyListReadFile(NSStr(file).get());
        auto* read = dynamic_cast<NSDictionary*>(plist.get());
        EXPECT_TRUE(read);
        AVQAeteResourceController::instance()->setPelmarkApplicationPath(BinFolder());
        void* handle = dlopen((BinFolder() + "/libDocxOutAction.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        auto factory = handle ? reinterpret_cast<AMBundleActionFactory>(dlsym(handle, AM_BUNDLE_ACTION_FACTORY_NAME)) : nullptr;
        EXPECT_TRUE(factory) << dlerror();
        if (factory && read) {
            action = NSRef<AVQExportToActionBase>::adopt(dynamic_cast<AVQExportToActionBase*>(factory()));
            auto definition = NSMutableDictionary::dictionary();
            definition->setObject(read, NSStr("parameters").get());
            action->initWithDefinition(definition.get(), true);
            action->awakeFromBundle();
        }
        // In a window of its size, as the host shows it: there the block takes its height.
        if (NSView* block = view()) {
            window = NSMake<NSWindow>(NSRect{{200, 200}, block->frame().size}, NSTitledWindowMask | NSClosableWindowMask,
                                      NSBackingStoreBuffered, false);
            window->setContentView(block);
        }
        settle();
    }
    // Runs what the block queued on the main queue, and what that queued in turn, as the host's loop
    // does (bounded: a timer always due would keep the loop busy).
    static void settle()
    {
        for (int pass = 0; pass < 1000 && NSRunLoop::mainRunLoop()->runOnce(); ++pass) {
        }
    }
    NSView* view() const { return action ? action->view() : nullptr; }
    int height() const { return view() ? int(view()->frame().size.height) : 0; }

    // The block drawn as a picture (white where it draws nothing).
    DisplayTesting::Picture render() const
    {
        NSView* block = view();
        if (!block)
            return {};
        const NSSize size = block->bounds().size;
        CGContextRef port = DisplayTesting::MakeWhiteContext(size_t(size.width), size_t(size.height));
        NSRef<NSGraphicsContext> context = NSGraphicsContext::graphicsContextWithGraphicsPort(port, false);
        block->displayRectIgnoringOpacity(block->bounds(), context.get());
        DisplayTesting::Picture picture = DisplayTesting::FromContext(port);
        if (const char* folder = std::getenv("PELM_KEEP_RENDERS")) {
            static int count = 0;
            CGBitmapContextWritePNG(port, (std::string(folder) + "/render-" + std::to_string(++count) + ".png").c_str());
        }
        CGContextRelease(port);
        return picture;
    }
};

// Asks `done` every 50 ms until it answers true or `seconds` have passed (which only a hang
// reaches); answers whether it came true.
bool WaitUntil(const std::function<bool()>& done, double seconds = 120)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Waits until the window is shown as it stays: placed and sized (its geometry holds still between
// two looks) and drawn.
bool WaitUntilShown(const std::string& window, double seconds = 120)
{
    std::map<std::string, int> last;
    return WaitUntil([&] {
        const auto now = Geometry(window);
        const bool still = now == last && now.count("WIDTH") && now.at("WIDTH") > 0;
        last = now;
        return still && DisplayTesting::Drawn(DisplayTesting::CaptureScreen(), size_t(now.at("X")), size_t(now.at("Y")),
                                              size_t(now.at("WIDTH")), size_t(now.at("HEIGHT")));
    }, seconds);
}

// The host's shown windows other than the editing window: a pop-up's open list, a pop-over.
std::vector<std::string> OtherShownWindows(const std::string& editing)
{
    std::vector<std::string> others;
    std::istringstream windows(Xdotool({"search", "--onlyvisible", "--class", "PelmActionHost"}));
    std::string line;
    while (std::getline(windows, line))
        if (!line.empty() && line != editing)
            others.push_back(line);
    return others;
}

// Edits the parameters file in the host's window: the input runs once the window shows (with the
// window id and the top left of the block in screen pixels), then Ctrl+W closes the window. Answers
// the host's exit status and the file as written.
std::pair<int, std::string> Edit(const std::string& initial,
                                 const std::function<void(const std::string& window, int left, int top)>& input,
                                 bool withApplication = false)
{
    const CDisplayHold hold;
    EXPECT_TRUE(hold.Held()) << "the display takes no connection";
    const std::string folder = NewFolder("edit");
    const std::string parameters = folder + "/parameters.plist";
    WriteFile(parameters, initial);
    const pid_t host = fork();
    if (host == 0) {
        setenv("GDK_BACKEND", "x11", 1);
        setenv("GSK_RENDERER", "cairo", 1);
        // Pelmark's texts come from the build's resources; Pelmark itself is not running.
        setenv("BaseApplicationPath", BinFolder().c_str(), 1);
        if (!withApplication)
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        const std::string program = BinFolder() + "/PelmActionHost";
        execl(program.c_str(), program.c_str(), "edit", "DocxOutAction", parameters.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string window;
    WaitUntil([&] { return !(window = Xdotool({"search", "--onlyvisible", "--name", "^DocxOutAction$"})).empty(); });
    window = window.substr(0, window.find('\n'));
    if (!window.empty()) {
        // Found, the window may still be shown and sized: it is ready once it holds still, drawn.
        EXPECT_TRUE(WaitUntilShown(window)) << "the editing window is not shown";
        const auto geometry = Geometry(window);
        // The block fills the window below its menu bar, as high as it is made from the parameters.
        input(window, geometry.at("X"), geometry.at("Y") + geometry.at("HEIGHT") - HeadlessBlock(initial).height());
        // Once the input's pop-ups have gone, Ctrl+W goes to the window after the input's events
        // (all through the server's input queue, in their order).
        EXPECT_TRUE(WaitUntil([&] { return OtherShownWindows(window).empty(); })) << "a pop-up stays";
        Xdotool({"windowfocus", "--sync", window});
        Xdotool({"key", "ctrl+w"});
    }
    int status = -1;
    if (!WaitUntil([&] { return waitpid(host, &status, WNOHANG) == host; })) {
        status = -1;
        kill(host, SIGKILL);
        waitpid(host, nullptr, 0);
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(parameters)};
}

const char* const kCreatedBlock =
    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>AVQBlockIsCreated</key><true/></dict></plist>";

void Click(int x, int y)
{
    Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    Xdotool({"click", "1"});
}

// A block in advanced mode, where the paper-size pop-up shows.
const char* const kAdvancedBlock = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>AVQBlockIsCreated</key><true/>"
                                   "<key>AVQKeyViewMode</key><integer>1</integer></dict></plist>";

// Clicks a pop-up button and waits until its list shows: keys sent before would go to the closed
// button (the list opens slowly on a loaded machine).
// Answers the number of other windows there were before, to wait for the list to go again.
size_t OpenPopUpList(const std::string& editing, int x, int y)
{
    const size_t before = OtherShownWindows(editing).size();
    const auto shown = [&] { return OtherShownWindows(editing).size() > before; };
    Click(x, y);
    // A click on a window that has only just been shown is now and then lost: once more then.
    if (!WaitUntil(shown, 10))
        Click(x, y);
    EXPECT_TRUE(WaitUntil(shown)) << "the pop-up's list did not show";
    // The keys go to the list once it is drawn.
    const std::vector<std::string> others = OtherShownWindows(editing);
    if (others.size() > before) {
        EXPECT_TRUE(WaitUntilShown(others.back())) << "the pop-up's list is not drawn";
    }
    return before;
}

// Chooses the item of the paper-size pop-up (248 points below the block's top in advanced mode)
// by its index, with the keys.
void ChoosePaperItem(const std::string& editing, int left, int top, int index)
{
    OpenPopUpList(editing, left + 229, top + 248);
    Xdotool({"key", "Home"});
    for (int i = 0; i < index; ++i)
        Xdotool({"key", "Down"});
    Xdotool({"key", "Return"});
}

}  // namespace

TEST(ActionHostDisplay, AClickOnTheMergeBoxIsWrittenWhenTheWindowCloses)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (ctest runs it under xvfb-run)";
    // The merge box is the output panel's lower box: 97 points below the block's top, 113 from its left.
    const auto [status, written] = Edit(kCreatedBlock, [](const std::string&, int left, int top) { Click(left + 113, top + 97); });
    EXPECT_EQ(status, 0);
    EXPECT_NE(written.find("<key>AVQMergeFiles</key>\n\t<true/>"), std::string::npos) << written;
    EXPECT_NE(written.find("<key>exportSaveOption</key>\n\t<integer>0</integer>"), std::string::npos) << written;
}

TEST(ActionHostDisplay, ExactCopyFromTheLayoutMenuIsStored)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (ctest runs it under xvfb-run)";
    // The layout pop-up tops the format panel in short mode: 132 points below the block's top; its
    // first item is "Exact copy".
    const auto [status, written] = Edit(kCreatedBlock, [](const std::string& editing, int left, int top) {
        OpenPopUpList(editing, left + 229, top + 132);
        Xdotool({"key", "Home", "Return"});
    });
    EXPECT_EQ(status, 0);
    EXPECT_NE(written.find("<key>exportDocXLayout</key>\n\t<integer>2</integer>"), std::string::npos) << written;
    EXPECT_EQ(written.find("exportDocXKeepPageBreaks"), std::string::npos) << "the box is only shown on, not stored";
}

TEST(ActionHostDisplay, ChoosingA5WritesItsSizeAndTheNormalMargins)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (ctest runs it under xvfb-run)";
    // A5 is the pop-up's ninth item (Automatic, Custom size..., the separator, then A0 to A5).
    const auto [status, written] = Edit(kAdvancedBlock, [](const std::string& editing, int left, int top) {
        ChoosePaperItem(editing, left, top, 8);
    });
    EXPECT_EQ(status, 0);
    EXPECT_NE(written.find("<key>exportDocXPaperSize</key>\n\t<string>{5.83, 8.27}</string>"), std::string::npos) << written;
    EXPECT_NE(written.find("<key>exportDocXPaperMargins</key>\n\t<string>exportNormalMargins</string>"), std::string::npos)
        << written;
}

TEST(ActionHostDisplay, TheCustomSizeWindowTakesMillimetresAndStoresInches)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (ctest runs it under xvfb-run)";
    const auto [status, written] = Edit(kAdvancedBlock, [](const std::string& editing, int left, int top) {
        // "Custom size..." is the pop-up's second item.
        ChoosePaperItem(editing, left, top, 1);
        std::string window;
        WaitUntil([&] { return !(window = Xdotool({"search", "--name", "^Custom Size$"})).empty(); });
        window = window.substr(0, window.find('\n'));
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(WaitUntilShown(window)) << "the custom size window is not shown";
        const auto geometry = Geometry(window);
        const int x = geometry.at("X"), bottom = geometry.at("Y") + geometry.at("HEIGHT");
        auto Type = [](int fieldX, int fieldY, const std::string& text) {
            Click(fieldX, fieldY);
            Xdotool({"key", "ctrl+a"});
            Xdotool({"type", "--delay", "50", text});
        };
        auto Unit = [&](bool inches) {
            const size_t before = OpenPopUpList(editing, x + 180, bottom - 82);
            Xdotool({"key", "Home"});
            if (inches)
                Xdotool({"key", "Down"});
            Xdotool({"key", "Return"});
            EXPECT_TRUE(WaitUntil([&] { return OtherShownWindows(editing).size() <= before; })) << "the unit's list stays";
        };
        // Half an inch all round, then the size in millimetres.
        Unit(true);
        for (const auto& [fieldX, fieldY] : {std::pair{x + 140, bottom - 155}, {x + 300, bottom - 155}, {x + 140, bottom - 121},
                                             {x + 300, bottom - 121}})
            Type(fieldX, fieldY, "0.5");
        Unit(false);
        Type(x + 140, bottom - 223, "210");
        Type(x + 300, bottom - 223, "297");
        Click(x + 319, bottom - 30);
        // Until the size window is gone the editing window takes no keys (slow on a loaded machine).
        const bool closed = WaitUntil([] { return Xdotool({"search", "--onlyvisible", "--name", "^Custom Size$"}).empty(); });
        EXPECT_TRUE(closed) << "the custom size window stayed open";
        // The editing window takes the keys again: Ctrl+W to the focused window closes it.
        Click(left + 40, top + 16);
        Xdotool({"key", "ctrl+w"});
    });
    EXPECT_EQ(status, 0);
    // 210 mm and 297 mm in inches; 0.5 in all round is the narrow margins type.
    EXPECT_NE(written.find("<key>exportDocXPaperSize</key>\n\t<string>{8.2677"), std::string::npos) << written;
    EXPECT_NE(written.find(", 11.69"), std::string::npos) << written;
    EXPECT_NE(written.find("<key>exportDocXPaperMargins</key>\n\t<string>exportNarrowMargins</string>"), std::string::npos)
        << written;
}

namespace {

// Seven languages in one group from the scripted application.
void OfferSevenLanguages()
{
    ScriptedPelmarkScript script;
    for (int i = 1; i <= 7; ++i)
        script.languages.push_back({{"identifier", "L" + std::to_string(i)}, {"name", "Language " + std::to_string(i)},
                                    {"group", "Group"}, {"dictionary", "0"}});
    Application().setScript(script);
}

// The language pop-over with its warning, as it must look.
DisplayTesting::Picture LanguagesGolden()
{
    return DisplayTesting::FromPNG(std::string(PELM_ACTION_GOLDEN_DIR) + "/LanguagesPopoverWarning.png");
}

// Whether the screen shows the pop-over (at its geometry) as the golden picture does.
bool PopoverMatchesGolden(const DisplayTesting::Picture& screen, const std::map<std::string, int>& geometry)
{
    static const DisplayTesting::Picture golden = LanguagesGolden();
    return int(golden.width) == geometry.at("WIDTH") && int(golden.height) == geometry.at("HEIGHT") &&
           DisplayTesting::Compare(screen, size_t(geometry.at("X")), size_t(geometry.at("Y")), golden, 24).share < 0.01;
}

// Opens the language pop-over with its button (16 points below the block's top) and answers its
// window, or an empty string.
std::string OpenLanguagePopover(const std::string& editing, int left, int top)
{
    Click(left + 294, top + 16);
    std::string popover;
    WaitUntil([&] {
        const std::vector<std::string> others = OtherShownWindows(editing);
        if (!others.empty())
            popover = others.back();
        return !popover.empty();
    });
    // Shown, it may still be placed and sized: it is ready once it holds still, drawn.
    if (!popover.empty()) {
        EXPECT_TRUE(WaitUntilShown(popover)) << "the pop-over is not shown";
    }
    return popover;
}

}  // namespace

TEST(ActionHostDisplay, ASixthLanguageGrowsThePopoverDownwards)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (ctest runs it under xvfb-run)";
    // The application offers seven languages in one group; five are chosen.
    OfferSevenLanguages();
    const std::string chosen = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>AVQBlockIsCreated</key><true/>"
                               "<key>preferencesRecognitionLanguages</key><string>L1,L2,L3,L4,L5</string></dict></plist>";
    std::map<std::string, int> before, after;
    DisplayTesting::Picture screen;
    const auto [status, written] = Edit(chosen, [&](const std::string& editing, int left, int top) {
        const std::string popover = OpenLanguagePopover(editing, left, top);
        ASSERT_FALSE(popover.empty());
        before = Geometry(popover);
        // The sixth language's check box: the outline starts 43 points below the top of the pop-over's
        // 316 points, its group row and each language row are 20 points high.
        const int contentTop = before.at("Y") + before.at("HEIGHT") - 316;
        Click(before.at("X") + 40, contentTop + 43 + 20 * 6 + 10);
        // The warning grows the pop-over: waits for it (slow on a loaded machine) before the capture.
        after = Geometry(popover);
        WaitUntil([&] {
            after = Geometry(popover);
            return after.count("HEIGHT") && after.at("HEIGHT") != before.at("HEIGHT");
        }, 60);
        // Grown, the pop-over is drawn anew: the capture is taken once it shows the golden picture
        // (compared below), or after the wait.
        WaitUntil([&] {
            after = Geometry(popover);
            screen = DisplayTesting::CaptureScreen();
            return after.count("HEIGHT") && PopoverMatchesGolden(screen, after);
        }, 30);
        // PELM_WRITE_GOLDEN=<file> writes the pop-over's part of the screen as the new golden picture.
        if (const char* golden = std::getenv("PELM_WRITE_GOLDEN"))
            RunProgram({"/usr/bin/import", "-window", "root", "-crop",
                        std::to_string(after.at("WIDTH")) + "x" + std::to_string(after.at("HEIGHT")) + "+" +
                            std::to_string(after.at("X")) + "+" + std::to_string(after.at("Y")),
                        golden});
        // The language button again closes the pop-over; Ctrl+W then closes the editing window.
        Click(left + 120, top + 16);
        EXPECT_TRUE(WaitUntil([&] { return OtherShownWindows(editing).empty(); })) << "the pop-over stays";
        Click(left + 40, top + 16);
        Xdotool({"key", "ctrl+w"});
    }, true);
    EXPECT_EQ(status, 0);
    EXPECT_NE(written.find("<key>preferencesRecognitionLanguages</key>\n\t<string>L1,L2,L3,L4,L5,L6</string>"), std::string::npos)
        << written;
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.at("HEIGHT") - before.at("HEIGHT"), 40) << "the warning's height";
    EXPECT_EQ(after.at("Y"), before.at("Y")) << "the top edge stays";
    // The pop-over with its warning as the golden picture shows it.
    const DisplayTesting::Picture golden = LanguagesGolden();
    ASSERT_FALSE(golden.pixels.empty());
    EXPECT_EQ(int(golden.width), after.at("WIDTH"));
    EXPECT_EQ(int(golden.height), after.at("HEIGHT"));
    const DisplayTesting::Difference difference = DisplayTesting::Compare(screen, size_t(after.at("X")), size_t(after.at("Y")), golden, 24);
    EXPECT_LT(difference.share, 0.01) << "largest difference " << difference.largest;
}

namespace {

// The part of a picture at (left, top) of the size.
DisplayTesting::Picture Part(const DisplayTesting::Picture& whole, int left, int top, int width, int height)
{
    DisplayTesting::Picture part;
    if (left < 0 || top < 0 || size_t(left + width) > whole.width || size_t(top + height) > whole.height)
        return part;
    part.width = size_t(width);
    part.height = size_t(height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            part.pixels.push_back(whole.at(size_t(left + x), size_t(top + y)));
    return part;
}

}  // namespace

// The pop-over's second tab lists the recent language sets; a double click on one makes it the
// choice, stores it and closes the pop-over.
TEST(ActionHostDisplay, ADoubleClickOnARecentSetChoosesItAndClosesThePopover)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (ctest runs it under xvfb-run)";
    OfferSevenLanguages();
    // Two sets used before; the host puts the block's own choice (L1 and L2) in front of them.
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(NSArray::arrayWithObjects({NSStr("L3,L4"), NSStr("L5")}), NSStr(RecentLanguagesSetsKey).get());
    defaults->synchronize();
    const std::string chosen = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>AVQBlockIsCreated</key><true/>"
                               "<key>preferencesRecognitionLanguages</key><string>L1,L2</string></dict></plist>";
    bool switched = false, selected = false, closed = false;
    const auto [status, written] = Edit(chosen, [&](const std::string& editing, int left, int top) {
        const std::string popover = OpenLanguagePopover(editing, left, top);
        ASSERT_FALSE(popover.empty());
        const auto geometry = Geometry(popover);
        const int x = geometry.at("X"), contentTop = geometry.at("Y") + geometry.at("HEIGHT") - 316;
        // The tabs below the 43 points of the header; the recent-sets button at the header's right.
        const DisplayTesting::Picture outline = Part(DisplayTesting::CaptureScreen(), x, contentTop + 43, 300, 200);
        Click(x + 299, contentTop + 28);
        switched = WaitUntil([&] {
            const DisplayTesting::Picture now = Part(DisplayTesting::CaptureScreen(), x, contentTop + 43, 300, 200);
            return !now.pixels.empty() && DisplayTesting::Compare(now, 0, 0, outline, 24).share > 0.02;
        }, 60);
        ASSERT_TRUE(switched) << "the recent sets did not show";
        // The second row (L3 and L4), rows being some 20 points high: a click selects it, then a
        // double click applies it.
        const DisplayTesting::Picture list = Part(DisplayTesting::CaptureScreen(), x, contentTop + 43, 300, 200);
        Click(x + 150, contentTop + 43 + 30);
        selected = WaitUntil([&] {
            const DisplayTesting::Picture now = Part(DisplayTesting::CaptureScreen(), x, contentTop + 43, 300, 200);
            return !now.pixels.empty() && DisplayTesting::Compare(now, 0, 0, list, 24).share > 0.02;
        }, 20);
        if (const char* folder = std::getenv("PELM_KEEP_RENDERS"))
            RunProgram({"/usr/bin/import", "-window", "root", std::string(folder) + "/recent-before.png"});
        Xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
        closed = WaitUntil([&] { return OtherShownWindows(editing).empty(); }, 15);
        if (const char* folder = std::getenv("PELM_KEEP_RENDERS"))
            RunProgram({"/usr/bin/import", "-window", "root", std::string(folder) + "/recent-after.png"});
        Click(left + 40, top + 16);
        Xdotool({"key", "ctrl+w"});
    }, true);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(selected) << "a click selected no row";
    EXPECT_TRUE(closed) << "the pop-over stayed open";
    EXPECT_NE(written.find("<key>preferencesRecognitionLanguages</key>\n\t<string>L3,L4</string>"), std::string::npos)
        << written;
}

// Typing part of a name into the pop-over's token field lists the languages it names (those not yet
// chosen) in a pop-up under the field; Down and Return choose one, a click another.
TEST(ActionHostDisplay, TheTokenFieldListsItsCompletionsAndTheChosenOneIsAdded)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (ctest runs it under xvfb-run)";
    OfferSevenLanguages();
    const std::string chosen = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>AVQBlockIsCreated</key><true/>"
                               "<key>preferencesRecognitionLanguages</key><string>L1,L2</string></dict></plist>";
    bool listed = false, listedAgain = false;
    const auto [status, written] = Edit(chosen, [&](const std::string& editing, int left, int top) {
        const std::string popover = OpenLanguagePopover(editing, left, top);
        ASSERT_FALSE(popover.empty());
        const auto geometry = Geometry(popover);
        const int x = geometry.at("X"), contentTop = geometry.at("Y") + geometry.at("HEIGHT") - 316;
        const size_t shown = OtherShownWindows(editing).size();
        // The token field at the header's left; its caret goes after the tokens, where a comma begins
        // a new one.
        Click(x + 140, contentTop + 28);
        Xdotool({"key", "End"});
        Xdotool({"type", "--delay", "60", ", lang"});
        listed = WaitUntil([&] { return OtherShownWindows(editing).size() > shown; }, 60);
        ASSERT_TRUE(listed) << "no completion list showed";
        // The list offers Language 3 to 7: the second one is Language 4.
        Xdotool({"key", "Down", "Return"});
        ASSERT_TRUE(WaitUntil([&] { return OtherShownWindows(editing).size() == shown; }, 60)) << "the list stayed";
        // Once more, chosen with a click on its first row, just under the field.
        Xdotool({"key", "End"});
        Xdotool({"type", "--delay", "60", ", langu"});
        listedAgain = WaitUntil([&] { return OtherShownWindows(editing).size() > shown; }, 60);
        ASSERT_TRUE(listedAgain);
        std::string list;
        for (const std::string& window : OtherShownWindows(editing))
            if (window != popover)
                list = window;
        // The click goes to the list once it stays where it is shown, drawn.
        ASSERT_TRUE(WaitUntilShown(list)) << "the completion list is not drawn";
        const auto rows = Geometry(list);
        ASSERT_FALSE(rows.empty());
        // The pop-up's first row: its list's top part (the pop-up has a margin of its own).
        const int rowX = rows.at("X") + rows.at("WIDTH") / 2, rowY = rows.at("Y") + std::min(rows.at("HEIGHT") / 2, 24);
        const auto closed = [&] { return OtherShownWindows(editing).size() == shown; };
        Click(rowX, rowY);
        // A click on a window that has only just been shown is now and then lost: once more then.
        const auto listShown = [&] {
            const std::vector<std::string> others = OtherShownWindows(editing);
            return std::find(others.begin(), others.end(), list) != others.end();
        };
        if (!WaitUntil(closed, 10) && listShown())
            Click(rowX, rowY);
        ASSERT_TRUE(WaitUntil(closed, 60)) << "the completion list stayed after a click on its row";
        Click(left + 294, top + 16);
        WaitUntil([&] { return OtherShownWindows(editing).empty(); }, 30);
        Click(left + 40, top + 16);
        Xdotool({"key", "ctrl+w"});
    }, true);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(listedAgain);
    EXPECT_NE(written.find("<key>preferencesRecognitionLanguages</key>\n\t<string>L1,L2,L4,L3</string>"), std::string::npos)
        << written;
}

namespace {

// The block's part of the screen against its headless render: pixels more than a little off in a
// colour channel (the glyphs' edges and the widgets' icons) stay few. The window is drawn anew
// after each change: the screen is looked at until it shows the block, or after the wait.
void ExpectWindowShowsBlock(const std::string& window, const HeadlessBlock& block, const char* what)
{
    const DisplayTesting::Picture drawn = block.render();
    ASSERT_FALSE(drawn.pixels.empty()) << what;
    DisplayTesting::Picture screen;
    DisplayTesting::Difference difference;
    size_t left = 0, top = 0;
    WaitUntil([&] {
        const auto geometry = Geometry(window);
        screen = DisplayTesting::CaptureScreen();
        if (screen.pixels.empty() || !geometry.count("X"))
            return false;
        left = size_t(geometry.at("X"));
        top = size_t(geometry.at("Y") + geometry.at("HEIGHT")) - drawn.height;
        difference = DisplayTesting::Compare(screen, left, top, drawn, 48);
        return difference.share < 0.01;
    }, 30);
    ASSERT_FALSE(screen.pixels.empty()) << what;
    EXPECT_LT(difference.share, 0.01) << what << ": largest difference " << difference.largest;
    if (const char* folder = std::getenv("PELM_KEEP_RENDERS"))
        RunProgram({"/usr/bin/import", "-window", "root", "-crop",
                    std::to_string(drawn.width) + "x" + std::to_string(drawn.height) + "+" + std::to_string(left) + "+" +
                        std::to_string(top),
                    std::string(folder) + "/screen-" + what + ".png"});
}

}  // namespace

// The editing window as the screen shows it equals the block drawn headless: as it opens, after a
// click on the merge box, re-stacked by the disclosure triangle, and with exact copy chosen.
TEST(ActionHostDisplay, EachCaptureEqualsTheHeadlessRender)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (ctest runs it under xvfb-run)";
    // Both this process and the host ask the scripted application, as it answers at first.
    Application().setScript(ScriptedPelmarkScript());
    const HeadlessBlock block(kCreatedBlock);
    ASSERT_TRUE(block.view());
    AVQOpenSaveViewController* output = block.action->outputPanel();
    AVQExportBaseViewController* format = block.action->formatPanel();
    ASSERT_TRUE(output && output->mergeAllFilesCheckBox && format && format->disclosureTriangle);
    const auto [status, written] = Edit(kCreatedBlock, [&](const std::string& window, int left, int top) {
        ExpectWindowShowsBlock(window, block, "opened");
        Click(left + 113, top + 97);
        output->mergeAllFilesCheckBox->performClick(nullptr);
        HeadlessBlock::settle();
        ExpectWindowShowsBlock(window, block, "merged");
        // The triangle, found from the block's top: the block re-stacks in advanced mode and the
        // window grows with it.
        NSButton* triangle = format->disclosureTriangle;
        const NSRect r = triangle->convertRectToView(triangle->bounds(), nullptr);
        const double shortHeight = block.view()->frame().size.height;
        Click(left + int(r.origin.x + r.size.width / 2), top + int(shortHeight - r.origin.y - r.size.height / 2));
        triangle->performClick(nullptr);
        HeadlessBlock::settle();
        EXPECT_GT(block.view()->frame().size.height, shortHeight);
        ExpectWindowShowsBlock(window, block, "advanced");
        // Exact copy from the layout pop-up (its first item, with the keys): keep-page-breaks shows on
        // and disabled.
        NSPopUpButton* layout = nullptr;
        NSButton* pageBreaks = nullptr;
        for (const auto& view : format->view()->subviews()) {
            auto* popUp = dynamic_cast<NSPopUpButton*>(view.get());
            if (popUp && popUp->numberOfItems() > 0 && popUp->itemTitleAtIndex(0)->utf8() == "Exact copy")
                layout = popUp;
            auto* box = dynamic_cast<NSButton*>(view.get());
            if (box && !popUp && box->title()->utf8() == "Keep page breaks")
                pageBreaks = box;
        }
        ASSERT_TRUE(layout && pageBreaks);
        const NSRect p = layout->convertRectToView(layout->bounds(), nullptr);
        const double advancedHeight = block.view()->frame().size.height;
        const auto grown = Geometry(window);
        const int advancedTop = grown.at("Y") + grown.at("HEIGHT") - int(advancedHeight);
        const size_t before = OpenPopUpList(window, left + int(p.origin.x + 40), advancedTop + int(advancedHeight - p.origin.y - p.size.height / 2));
        Xdotool({"key", "Home", "Return"});
        EXPECT_TRUE(WaitUntil([&] { return OtherShownWindows(window).size() <= before; })) << "the layout's list stays";
        layout->chooseItemAtIndex(0);
        HeadlessBlock::settle();
        EXPECT_EQ(pageBreaks->state(), NSOnState);
        EXPECT_FALSE(pageBreaks->isEnabled());
        ExpectWindowShowsBlock(window, block, "exact-copy");
    }, true);
    EXPECT_EQ(status, 0);
    EXPECT_NE(written.find("<key>AVQMergeFiles</key>\n\t<true/>"), std::string::npos) << written;
    EXPECT_NE(written.find("<key>AVQKeyViewMode</key>\n\t<integer>1</integer>"), std::string::npos) << written;
    EXPECT_NE(written.find("<key>exportDocXLayout</key>\n\t<integer>2</integer>"), std::string::npos) << written;
}
