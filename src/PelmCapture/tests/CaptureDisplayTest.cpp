// The capture window as a user meets it, on a real X server (Xvfb) with real input through xdotool
// and SANE's test backend: with no device the pop-up says so; with the test scanners a click on the
// pop-up and on "test:0..." opens its pane and shows the overview, 200 dpi is chosen in the
// resolution menu, a drag of the bottom-right knob makes the size type custom, and the import
// button scans one TIFF of the dragged area at the chosen resolution, which reaches the window's
// delegate and which the engine's folder batch adds as a page of that resolution; the button then
// reads "Scan" again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Cocoa/NSImage.h"
#include "DisplayTesting.h"
#include "EngineTesting.h"
#include "PelmCapture/LocalizedMessages.h"

using namespace DisplayTesting;
namespace fs = std::filesystem;

namespace {

std::string Program()
{
    return (fs::path(::testing::internal::GetArgvs()[0]).parent_path() / "PelmCaptureDemo").string();
}

class Demo {
public:
    Demo(const fs::path& root, bool withTestBackend) : output((root / "demo-output.txt").string())
    {
        fs::create_directories(root / "sane");
        std::ofstream(root / "sane" / "dll.conf") << (withTestBackend ? "test\n" : "");
        std::ofstream(root / "sane" / "test.conf") << "number_of_devices 2\n";
        const std::string sane = (root / "sane").string();
        start(root, {"--downloads"}, {{"SANE_CONFIG_DIR", sane.c_str()}});
    }
    // The capture window on a camera whose pictures are the files of the folder root/card.
    struct OnCamera {};
    Demo(const fs::path& root, OnCamera) : output((root / "demo-output.txt").string())
    {
        start(root, {"--camera", (root / "card").string()}, {});
    }
    ~Demo()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            Finish(pid, 5);
        }
    }
    // Starts the program with the arguments, then the downloads folder; its settings in root/config.
    void start(const fs::path& root, std::vector<std::string> arguments,
               std::vector<std::pair<std::string, const char*>> environment)
    {
        fs::create_directories(root / "downloads");
        fs::remove(output);
        downloads = root / "downloads";
        arguments.insert(arguments.begin(), Program());
        arguments.push_back(downloads.string());
        const std::string config = (root / "config").string();
        environment.push_back({"XDG_CONFIG_HOME", config.c_str()});
        environment.push_back({"WAYLAND_DISPLAY", nullptr});
        pid = Start(arguments, environment, output);
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(WaitFor([](const std::string& l) { return l == "ready"; }));
        window = WindowNamed("PelmCaptureDemo");
    }
    Picture capture() const
    {
        const std::string path = ::testing::TempDir() + "capture-window.png";
        const pid_t p = Start({"import", "-window", window, path});
        if (p <= 0 || Finish(p, 30) != 0)
            return {};
        return FromPNG(path);
    }
    std::vector<std::string> lines() const
    {
        std::ifstream in(output);
        std::vector<std::string> all;
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '(')
                all.push_back(line);
        return all;
    }
    std::string Find(const std::function<bool(const std::string&)>& match) const
    {
        for (const std::string& l : lines())
            if (match(l))
                return l;
        return "";
    }
    bool WaitFor(const std::function<bool(const std::string&)>& match, double seconds = 20)
    {
        return PumpUntil([&] { return !Find(match).empty(); }, seconds);
    }
    static std::function<bool(const std::string&)> StartsWith(const std::string& prefix)
    {
        return [prefix](const std::string& l) { return l.rfind(prefix, 0) == 0; };
    }
    std::pair<int, int> where(const std::string& name) const
    {
        std::istringstream in(Find(StartsWith("at " + name + " ")).substr(4 + name.size()));
        int x = -1, y = -1;
        in >> x >> y;
        return {x, y};
    }
    static std::string WindowNamed(const std::string& name)
    {
        const std::string path = ::testing::TempDir() + "capture-window-id.txt";
        const pid_t p = Start({"xdotool", "search", "--sync", "--all", "--onlyvisible", "--name", "^" + name + "$"}, {}, path);
        Finish(p, 10);
        std::ifstream in(path);
        std::string id;
        std::getline(in, id);
        return id;
    }
    // The program's shown windows (its window, and a pop-up's list while it is open), by id. (With
    // --all xdotool asks every test of a window; without it any one would do, and every window of
    // the server would be listed, a window manager's frames too.)
    std::set<std::string> shownWindows() const
    {
        const std::string path = ::testing::TempDir() + "capture-shown-windows.txt";
        const pid_t p = Start({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", ".*"}, {}, path);
        Finish(p, 60);
        std::ifstream in(path);
        std::set<std::string> ids;
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                ids.insert(line);
        return ids;
    }
    // A window's place and size on the screen.
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
        bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    };
    static Box geometry(const std::string& id)
    {
        const std::string path = ::testing::TempDir() + "capture-geometry.txt";
        const pid_t p = Start({"xdotool", "getwindowgeometry", "--shell", id}, {}, path);
        Finish(p, 60);
        std::ifstream in(path);
        Box box;
        for (std::string line; std::getline(in, line);) {
            const size_t equals = line.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = line.substr(0, equals);
            const int value = std::atoi(line.c_str() + equals + 1);
            if (key == "X")
                box.x = value;
            else if (key == "Y")
                box.y = value;
            else if (key == "WIDTH")
                box.width = value;
            else if (key == "HEIGHT")
                box.height = value;
        }
        return box;
    }
    // Clicks a pop-up button and waits until its list shows: a window that was not shown before the
    // click and that holds the row to be clicked next (rowX, rowY in the program's window; with
    // rowX < 0, any new window larger than the toolkit's 1 x 1 helpers). Windows
    // are told by their ids, not counted: the toolkit's windows of a list closed a moment before may
    // still be shown, or go, while the next one opens. A click on a window only just drawn is now
    // and then lost: once more then, but only when no new window has shown at all (a second click
    // on a list that opened late would close it).
    void openPopUp(int x, int y, int rowX = -1, int rowY = -1)
    {
        const std::set<std::string> before = shownWindows();
        const Box frame = geometry(window);
        auto newWindows = [&] {
            std::vector<std::string> added;
            for (const std::string& id : shownWindows())
                if (!before.count(id))
                    added.push_back(id);
            return added;
        };
        auto opened = [&] {
            for (const std::string& id : newWindows()) {
                const Box box = geometry(id);
                if (rowX < 0 ? box.width > 1 && box.height > 1 : box.contains(frame.x + rowX, frame.y + rowY))
                    return true;
            }
            return false;
        };
        click(x, y);
        if (!PumpUntil(opened, 10) && newWindows().empty())
            click(x, y);
        std::string ids;
        for (const std::string& id : before)
            ids += " " + id;
        EXPECT_TRUE(PumpUntil(opened, 120)) << "the pop-up's list did not show (shown before:" << ids << ")";
        Pump(0.3);  // its first frame drawn before the row is clicked
    }
    void click(int x, int y)
    {
        Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
        Xdotool({"click", "1"});
        Pump(0.3);
    }
    void drag(std::pair<int, int> from, int dx, int dy)
    {
        Xdotool({"mousemove", "--window", window, std::to_string(from.first), std::to_string(from.second)});
        Xdotool({"mousedown", "1"});
        for (int step = 1; step <= 5; step++)
            Xdotool({"mousemove", "--window", window, std::to_string(from.first + dx * step / 5),
                     std::to_string(from.second + dy * step / 5)});
        Xdotool({"mouseup", "1"});
        Pump(0.3);
    }
    // Ends the program through the window's close button; answers its status.
    int close()
    {
        const auto [x, y] = where("close");
        click(x, y);
        // A click on a window only just drawn is now and then lost: once more while it still shows.
        if (!PumpUntil([&] { return !shownWindows().count(window); }, 10) && shownWindows().count(window))
            click(x, y);
        const int status = Finish(pid, 60);
        pid = -1;
        return status;
    }

    pid_t pid = -1;
    std::string output;
    std::string window;
    fs::path downloads;
};

PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::CUnicodeString(text.data(), static_cast<int>(text.size()), PObj::CP_UTF8);
}

// What the engine's folder batch made of an image file: its pages and the image of the one added.
struct BatchPage {
    int pages = 0;
    int added = 0;
    int width = 0, height = 0, xResolution = 0, yResolution = 0;
    std::string source;
};

BatchPage AddToFolderBatch(const std::string& file, const fs::path& folder)
{
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Create(Wide(folder.string()));
    PObj::CArray<PObj::CUnicodeString> paths;
    paths.Add(Wide(file));
    CBatchPagesArray added;
    batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
    BatchPage page;
    page.pages = batch->GetPages()->GetCount();
    page.added = added.Size();
    if (added.Size() == 1) {
        EngineTesting::CPageLocked locked(added[0]);
        PObj::CPtr<const Image::IImage> image = added[0]->GetImage()->GetImage();
        page.width = image->GetWidth();
        page.height = image->GetHeight();
        page.xResolution = image->GetXResolution();
        page.yResolution = image->GetYResolution();
        page.source = EngineTesting::Utf8Of(added[0]->GetImageSource().Path);
    }
    batch->Close();
    return page;
}

fs::path Root(const char* name)
{
    const fs::path root = fs::path(::testing::TempDir()) / (std::string("capture-display-") + name + "-" + std::to_string(getpid()));
    fs::remove_all(root);
    return root;
}

}  // namespace

TEST(CaptureDisplay, WithoutDevicesThePopUpSaysSo)
{
    const fs::path root = Root("empty");
    Demo demo(root, false);
    EXPECT_TRUE(demo.WaitFor([](const std::string& l) { return l == "devices No available devices connected"; }));
    EXPECT_EQ(0, demo.close());
    EXPECT_FALSE(demo.Find([](const std::string& l) { return l == "closed"; }).empty());
    fs::remove_all(root);
}

TEST(CaptureDisplay, ScansTheDraggedAreaThroughTheImportButton)
{
    const fs::path root = Root("scan");
    Demo demo(root, true);
    ASSERT_TRUE(demo.WaitFor([](const std::string& l) { return l == "devices test:0... test:1..."; }));
    // The pop-up's list opens above the button; "test:0..." is its first row.
    const auto [px, py] = demo.where("devices");
    demo.openPopUp(px, py, px, py - 62);
    demo.click(px, py - 62);
    ASSERT_TRUE(demo.WaitFor(Demo::StartsWith("overview "), 30)) << "the pane did not show the overview";
    ASSERT_TRUE(demo.WaitFor(Demo::StartsWith("state size-type 1 import Scan enabled")));
    double ratio = 0;
    {
        std::istringstream in(demo.Find(Demo::StartsWith("overview ")).substr(9));
        int w = 0, h = 0;
        std::string word;
        in >> w >> h >> word >> ratio;
        EXPECT_NEAR(1181, w, 2);  // the test bed's 200 mm at 150 dpi
    }
    // Another resolution: the pop-up's list opens below the button with the row above the shown
    // one (200 dpi above 300) first.
    const std::string startResolution = demo.Find(Demo::StartsWith("resolution "));
    ASSERT_EQ("resolution 300", startResolution);
    const auto [rx, ry] = demo.where("resolution");
    demo.openPopUp(rx, ry, rx, ry + 44);
    demo.click(rx, ry + 44);
    ASSERT_TRUE(demo.WaitFor([](const std::string& l) { return l == "resolution 200"; }));
    // The bottom-right knob dragged up and left: the size type becomes custom.
    demo.drag(demo.where("knob"), -150, -100);
    ASSERT_TRUE(demo.WaitFor(Demo::StartsWith("state size-type 0 import Scan enabled")));

    const auto [ix, iy] = demo.where("import");
    demo.click(ix, iy);
    ASSERT_TRUE(demo.WaitFor(Demo::StartsWith("file "), 60));
    Pump(1.0);
    std::vector<std::string> files;
    for (const std::string& l : demo.lines())
        if (l.rfind("file ", 0) == 0)
            files.push_back(l.substr(5));
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(demo.downloads, fs::path(files[0]).parent_path());
    double areaW = 0, areaH = 0;
    int dpi = 0, overviewDpi = 0;
    {
        std::istringstream in(demo.Find(Demo::StartsWith("scanned ")).substr(8));
        std::string at, overview;
        in >> areaW >> areaH >> at >> dpi >> overview >> overviewDpi;
    }
    EXPECT_NEAR(1181 - 150 / ratio, areaW, 2);
    EXPECT_NEAR(1181 - 100 / ratio, areaH, 2);
    // The TIFF: the dragged area at the chosen resolution (the test backend moves in whole millimetres).
    std::ifstream in(files[0], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    NSBitmapPixels pixels;
    ASSERT_TRUE(NSReadTIFFPixels(bytes.data(), bytes.size(), pixels));
    const double pixelsPerMillimetre = dpi / 25.4;
    EXPECT_NEAR(areaW * dpi / overviewDpi, pixels.width, pixelsPerMillimetre + 1);
    EXPECT_NEAR(areaH * dpi / overviewDpi, pixels.height, pixelsPerMillimetre + 1);
    // The engine's folder batch takes the file as one page of the scan's size and resolution.
    const BatchPage page = AddToFolderBatch(files[0], root / "batch");
    EXPECT_EQ(1, page.added);
    EXPECT_EQ(1, page.pages);
    EXPECT_EQ(files[0], page.source);
    EXPECT_EQ(int(pixels.width), page.width);
    EXPECT_EQ(int(pixels.height), page.height);
    EXPECT_EQ(dpi, page.xResolution);
    EXPECT_EQ(dpi, page.yResolution);
    ASSERT_TRUE(demo.WaitFor([](const std::string& l) { return l == "state size-type 0 import Scan enabled"; }));
    EXPECT_EQ(0, demo.close());
    fs::remove_all(root);
}

// The capture views on the display are what they render headless: each sample view drawn by the
// demo without a display, and shown by it on the X server, whose capture holds the same pixels.
TEST(CaptureDisplay, EachViewOnTheScreenIsItsHeadlessRender)
{
    const fs::path root = Root("renders");
    fs::create_directories(root);
    for (const char* name : {"placeholder", "progress-bar", "scan-area"}) {
        SCOPED_TRACE(name);
        const std::string png = (root / (std::string(name) + ".png")).string();
        ASSERT_EQ(0, Finish(Start({Program(), "--render", name, png}, {{"DISPLAY", nullptr}}), 30));
        const Picture rendered = FromPNG(png);
        ASSERT_FALSE(rendered.pixels.empty());

        const std::string output = (root / (std::string(name) + "-output.txt")).string();
        const pid_t shown = Start({Program(), "--show", name}, {{"WAYLAND_DISPLAY", nullptr}}, output);
        ASSERT_GT(shown, 0);
        ASSERT_TRUE(PumpUntil([&] {
            std::ifstream in(output);
            for (std::string line; std::getline(in, line);)
                if (line == "ready")
                    return true;
            return false;
        }, 20));
        Xdotool({"mousemove", "0", "0"});
        Pump(0.8);  // mapped, placed and drawn
        const Picture screen = CaptureScreen();
        kill(shown, SIGTERM);
        Finish(shown, 5);
        ASSERT_FALSE(screen.pixels.empty());
        const Difference difference = Compare(screen, 100, 100, rendered, 4);
        EXPECT_LE(difference.largest, 4);
        EXPECT_EQ(0, difference.share);
    }
    fs::remove_all(root);
}

namespace {

// Pixels of the pictures' area (below the display settings) that differ between two captures.
double ShareChanged(const Picture& a, const Picture& b)
{
    if (a.pixels.empty() || a.width != b.width || a.height != b.height)
        return 1;
    size_t changed = 0, all = 0;
    for (size_t y = 80; y < a.height && y < 400; ++y)
        for (size_t x = 0; x < a.width; ++x, ++all)
            changed += a.at(x, y) != b.at(x, y);
    return all ? double(changed) / double(all) : 0;
}

}  // namespace

// The camera pane's display settings: the view-mode pop-up switches the list to the table, the zoom
// slider dragged to its end makes the largest pictures; both are kept across a restart.
TEST(CaptureDisplay, TheCameraPanesViewModeAndZoomAreShownAndKept)
{
    const fs::path root = Root("camera");
    fs::create_directories(root / "card" / "DCIM");
    for (const char* name : {"A.jpg", "B.jpg", "C.jpg"})
        std::ofstream(root / "card" / "DCIM" / name) << "picture " << name;
    const auto is = [](const std::string& line) { return [line](const std::string& l) { return l == line; }; };
    {
        Demo demo(root, Demo::OnCamera{});
        ASSERT_TRUE(demo.WaitFor(is("pictures 3")));
        ASSERT_TRUE(demo.WaitFor(is("mode 1 zoom 0.50 shown list")));
        ASSERT_TRUE(demo.WaitFor(Demo::StartsWith("at mode ")));
        const Picture list = demo.capture();
        // The table, chosen with the pop-up's keys.
        const auto [mx, my] = demo.where("mode");
        demo.openPopUp(mx, my);
        Xdotool({"key", "Down", "Return"});
        ASSERT_TRUE(demo.WaitFor(is("mode 0 zoom 0.50 shown table")));
        // The list's frames give way to the table's names: a few thousand pixels.
        EXPECT_TRUE(PumpUntil([&] { return ShareChanged(list, demo.capture()) > 0.003; }, 20)) << "the screen still shows the list";
        // The zoom slider dragged from its knob past its right end.
        const auto [lx, ly] = demo.where("zoom-left");
        const auto [rx, ry] = demo.where("zoom-right");
        const int knob = lx + (rx - lx) * 4 / 9;  // 0.5 between 0.1 and 1
        demo.drag({knob, ly}, rx + 30 - knob, ry - ly);
        ASSERT_TRUE(demo.WaitFor(is("mode 0 zoom 1.00 shown table")));
        EXPECT_EQ(0, demo.close());
    }
    // Started again, the pane shows the table at the largest zoom.
    Demo again(root, Demo::OnCamera{});
    EXPECT_TRUE(again.WaitFor(is("mode 0 zoom 1.00 shown table")));
    EXPECT_EQ(0, again.close());
}
