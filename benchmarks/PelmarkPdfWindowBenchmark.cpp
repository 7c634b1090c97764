// The main window of Pelmark on a PDF of 20 scanned pages, against gImageReader (the Debian package's
// gimagereader-gtk) where it takes the same step, each program started with the PDF on its command
// line on an X server of its own (Xvfb, 1280 x 1024, no window manager), with a fresh home:
//
// - the first page shown: from the start of the process to the page's picture on the screen (a
//   solid grey band at the top of every page, found in screenshots of the display as a square of
//   its grey, which neither program's controls nor the pages' small thumbnails show)
//   (target: Pelmark 1.2 times gImageReader's time at most);
// - the PDF imported: from the start of the process to Pelmark's "Imported pages: 20 of 20" (the
//   pages not read as they come: gImageReader reads none when it opens a file), against
//   gImageReader showing the PDF's last page after its page number field was set to 20 once the
//   first page showed (it renders a page when it is shown, so its whole PDF is there once it can
//   show the last page; the time includes the benchmark's click and keys)
//   (target: 1.5 times at most); meanwhile, from the window's menu bar drawn on, Pelmark's File
//   menu is clicked every 300 ms and the time from the press to the menu's window mapped taken by
//   the X server's clock (target: 200 ms);
// - Cancel during Read All (Pelmark alone): from the click on the process pane's Cancel once two
//   pages are read to the line "Pelmark: Cancelled: ..." (target: 0.5 s), and then the File menu's
//   answer to a click.
//
// Five runs each; the median and the spread (least and most) are reported, with the ratios of the
// medians. Run from build/bin (or build-release/bin): PelmarkPdfWindowBenchmark [first|cancel|opened|all|files].
// PELM_BENCH_RUNS sets the runs; PELM_BENCH_PICTURES names a folder for screenshots of what each run
// found; PELM_BENCH_VERBOSE prints Pelmark's lines after a cancel and around a click not answered.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <leptonica/allheaders.h>

#include "PageGenerator.h"
#include "PrivateXServer.h"

// Last: Xlib's macros would clash with the names of the headers above.
#include "ServerEvents.h"
#include "WindowBenchmarking.h"

namespace {

using WindowBenchmarking::Clock;
using WindowBenchmarking::CProgram;
using WindowBenchmarking::CScreen;
using WindowBenchmarking::Since;

const int Pages = 20;
// The band's grey on the page and how far a shown pixel may be from it (scaled, smoothed).
// The last page's band is of a lighter grey, so that it is told from the others.
const int BandGrey = 0x60, LastBandGrey = 0x30, BandTolerance = 14;
// The side of the square of the band's grey that tells the page is shown.
const int BandSquare = 24;
const char* const Peer = "/usr/bin/gimagereader-gtk";

std::string Folder()
{
    return WindowBenchmarking::Folder("pelmark-pdf-window-bench");
}

// The PDF: scanned A4 pages at 300 dpi, two columns of words below a grey band, made once.
std::string Pdf()
{
    const std::string pdf = Folder() + "/Scanned pages.pdf";
    if (std::filesystem::exists(pdf))
        return pdf;
    std::vector<std::string> images;
    for (int n = 1; n <= Pages; n++) {
        PageGenerator::CPage page;
        page.Width = 2480;
        page.Height = 3508;
        PageGenerator::CText column;
        column.Top = 800;
        column.Width = 1000;
        column.Points = 12;
        column.Left = 160;
        column.Text = PageGenerator::SampleWords(static_cast<unsigned>(n) * 2, 220);
        page.Texts.push_back(column);
        column.Left = 1320;
        column.Text = PageGenerator::SampleWords(static_cast<unsigned>(n) * 2 + 1, 220);
        page.Texts.push_back(column);
        Pix* pix = PageGenerator::Render(page);
        BOX* band = boxCreate(160, 200, 2160, 480);
        const l_uint32 grey = n == Pages ? LastBandGrey : BandGrey;
        pixSetInRectArbitrary(pix, band, grey << 24 | grey << 16 | grey << 8);
        boxDestroy(&band);
        images.push_back(Folder() + "/scan" + std::to_string(n) + ".png");
        const bool written = PageGenerator::WritePng(pix, images.back());
        pixDestroy(&pix);
        if (!written)
            return std::string();
    }
    if (!PageGenerator::WriteImagePdf(pdf, images))
        return std::string();
    return pdf;
}

// Whether the screen shows a square of the band's grey.
bool ShowsBand(Display* display, int bandGrey)
{
    const int width = DisplayWidth(display, DefaultScreen(display)), height = DisplayHeight(display, DefaultScreen(display));
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool found = false;
    if (image->bits_per_pixel == 32) {
        // For each column, how many rows down to this one have had a run of the grey at least a
        // square wide ending there.
        std::vector<int> across(static_cast<size_t>(width), 0), down(static_cast<size_t>(width), 0);
        for (int y = 0; y < height && !found; y++) {
            const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line);
            int run = 0;
            for (int x = 0; x < width && !found; x++) {
                const uint32_t pixel = row[x];
                const int r = pixel >> 16 & 0xff, g = pixel >> 8 & 0xff, b = pixel & 0xff;
                const bool grey = std::abs(r - bandGrey) <= BandTolerance && std::abs(g - bandGrey) <= BandTolerance &&
                                  std::abs(b - bandGrey) <= BandTolerance;
                run = grey ? run + 1 : 0;
                down[static_cast<size_t>(x)] = run >= BandSquare ? down[static_cast<size_t>(x)] + 1 : 0;
                found = down[static_cast<size_t>(x)] >= BandSquare;
            }
        }
    }
    XDestroyImage(image);
    return found;
}

// Waits until the screen shows the band (of the first pages, or of the last); false after the
// seconds. Each turn first calls `meanwhile`.
bool WaitForBand(Display* display, double seconds, int bandGrey = BandGrey, const std::function<void()>& meanwhile = nullptr)
{
    const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < limit) {
        if (meanwhile)
            meanwhile();
        if (ShowsBand(display, bandGrey))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

void Picture(const std::string& display, const std::string& name)
{
    const char* folder = getenv("PELM_BENCH_PICTURES");
    if (!folder)
        return;
    const std::string command = "DISPLAY=" + display + " import -window root '" + std::string(folder) + "/" + name + ".png'";
    if (std::system(command.c_str()) != 0)
        fprintf(stderr, "no picture %s\n", name.c_str());
}

// The environment both programs get: the private display, the toolkit on X11 drawing with cairo,
// its settings in memory, no accessibility bus and no session bus, as the display tests run them.
std::vector<std::string> DisplayEnvironment(const std::string& display)
{
    return {"DISPLAY=" + display, "WAYLAND_DISPLAY", "GDK_BACKEND=x11", "GSK_RENDERER=cairo", "GSETTINGS_BACKEND=memory",
            "NO_AT_BRIDGE=1", "GTK_A11Y=none", "DBUS_SESSION_BUS_ADDRESS", "PELM_DISPLAY"};
}

// Pelmark's settings in a fresh home: imported pages are not read as they come.
void PelmarkSettings(const std::string& home)
{
    std::filesystem::create_directories(home + "/config/Pelmark");
    std::ofstream(home + "/config/Pelmark/com.zarvo.Pelmark.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        << "<key>ImportReadImportedPages</key><false/></dict></plist>\n";
}

struct CSpread {
    std::vector<double> Values;
    double Median() const
    {
        std::vector<double> sorted = Values;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    std::string Text(const char* unit, double scale = 1) const
    {
        if (Values.empty())
            return "no run";
        char text[160];
        std::snprintf(text, sizeof text, "%.3f %s (median of %zu, %.3f to %.3f)", Median() * scale, unit, Values.size(),
                      *std::min_element(Values.begin(), Values.end()) * scale,
                      *std::max_element(Values.begin(), Values.end()) * scale);
        return text;
    }
};

// A click on File in the menu bar and the menu's window mapped, by the server's clock (ms); the menu
// is closed again. False when the menu did not open within 5 s.
bool FileMenuAnswer(CScreen& screen, CServerEvents& server, Window window, Display* display, double& milliseconds)
{
    int x = 0, y = 0, width = 0, height = 0;
    if (!screen.Frame(window, x, y, width, height))
        return false;
    server.Catch();
    const size_t before = server.events.size();
    screen.Click(x + 20, y + 12);
    Time took = 0;
    const bool opened = server.PressToMap(before, 5, took);
    milliseconds = static_cast<double>(took);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), True, 0);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), False, 0);
    XFlush(display);
    return opened;
}

// Pelmark on its own X server with the PDF on its command line.
class CPelmarkRun {
public:
    explicit CPelmarkRun(const std::string& pdf)
    {
        if (!server.Start()) {
            fprintf(stderr, "no X server\n");
            return;
        }
        screen = std::make_unique<CScreen>(server.Display());
        events = std::make_unique<CServerEvents>(server.Display());
        display = XOpenDisplay(server.Display().c_str());
        if (!screen->Open() || !events->Enabled() || !display) {
            fprintf(stderr, "the X server records nothing\n");
            return;
        }
        pelmark = std::make_unique<CProgram>(WindowBenchmarking::ProgramBeside("Pelmark"), std::vector<std::string>{pdf},
                                             Folder(), DisplayEnvironment(server.Display()), PelmarkSettings);
    }
    ~CPelmarkRun()
    {
        pelmark.reset();
        if (display)
            XCloseDisplay(display);
    }
    bool Started() const { return pelmark != nullptr; }

    CPrivateXServer server{"1280x1024x24"};
    std::unique_ptr<CScreen> screen;
    std::unique_ptr<CServerEvents> events;
    Display* display = nullptr;
    std::unique_ptr<CProgram> pelmark;
};

const std::string ImportEnd = "Imported pages: " + std::to_string(Pages) + " of " + std::to_string(Pages);

// A run of Pelmark to its first page shown, nothing else done meanwhile.
bool PelmarkFirstPage(const std::string& pdf, int run, CSpread& first)
{
    CPelmarkRun pelmark(pdf);
    if (!pelmark.Started())
        return false;
    if (!WaitForBand(pelmark.display, 120)) {
        fprintf(stderr, "Pelmark did not show the page:\n%s\n", pelmark.pelmark->Errors().c_str());
        Picture(pelmark.server.Display(), "pelmark-no-page-" + std::to_string(run));
        return false;
    }
    first.Values.push_back(Since(pelmark.pelmark->Started));
    Picture(pelmark.server.Display(), "pelmark-first-page-" + std::to_string(run));
    return true;
}

// A run of Pelmark to the import's end, the File menu clicked meanwhile.
bool PelmarkImport(const std::string& pdf, CSpread& imported, CSpread& answers, int& unanswered)
{
    CPelmarkRun pelmark(pdf);
    if (!pelmark.Started())
        return false;
    CProgram& program = *pelmark.pelmark;
    // From the import's start, once the menu bar shows File (drawn: more than one colour there):
    // a click in the moment the window comes up, before it has drawn itself, is not the import's
    // (the toolkit drops it).
    const Window window = pelmark.screen->WaitFor("Pelmark", 120);
    program.WaitFor("Importing images", 120);
    for (const auto limit = Clock::now() + std::chrono::seconds(60); window && Clock::now() < limit;) {
        int x = 0, y = 0, width = 0, height = 0;
        pelmark.screen->Frame(window, x, y, width, height);
        const std::vector<unsigned long> bar = pelmark.screen->Pixels(x, y, 60, 24);
        if (std::any_of(bar.begin(), bar.end(), [&](unsigned long pixel) { return pixel != bar.front(); }))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    while (window && Since(program.Started) < 300 && program.Errors().find(ImportEnd) == std::string::npos) {
        double milliseconds = 0;
        const double at = Since(program.Started);
        if (FileMenuAnswer(*pelmark.screen, *pelmark.events, window, pelmark.display, milliseconds)) {
            answers.Values.push_back(milliseconds / 1000);
        } else {
            unanswered++;
            if (getenv("PELM_BENCH_VERBOSE"))
                fprintf(stderr, "the File menu did not open for the click at %.3f s:\n%s\n", at,
                        program.Timeline(0, program.Started).c_str());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    if (program.Errors().find(ImportEnd) == std::string::npos) {
        fprintf(stderr, "Pelmark did not import the PDF:\n%s\n", program.Errors().c_str());
        return false;
    }
    imported.Values.push_back(std::chrono::duration<double>(program.SeenAt(ImportEnd) - program.Started).count());
    return true;
}

// One run of gImageReader on the PDF: its first page shown, then its last page, asked for at once
// in the page number field of its tool bar (it renders a page when it is shown: the whole PDF is
// imported once it can show the last page). It asks whether to open a PDF that holds text (it
// takes any PDF for one); the time from its question shown to the answer (Return: Yes) is not
// counted.
bool RunPeer(const std::string& pdf, int run, CSpread& first, CSpread& imported)
{
    CPrivateXServer server("1280x1024x24");
    if (!server.Start()) {
        fprintf(stderr, "no X server\n");
        return false;
    }
    CScreen screen(server.Display());
    Display* display = XOpenDisplay(server.Display().c_str());
    if (!display || !screen.Open())
        return false;
    bool done = false;
    {
        CProgram peer(Peer, {pdf}, Folder(), DisplayEnvironment(server.Display()));
        double asking = 0;
        const auto answer = [&] {
            const Window question = screen.Find("PDF with text");
            if (!question)
                return;
            const auto seen = Clock::now();
            int x = 0, y = 0, width = 0, height = 0;
            screen.Frame(question, x, y, width, height);
            // The keys go to the window under the pointer (no window manager gives the focus).
            XTestFakeMotionEvent(display, -1, x + width / 2, y + height / 3, 0);
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Return), True, 0);
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Return), False, 0);
            XSync(display, False);
            for (const auto limit = Clock::now() + std::chrono::seconds(10); screen.Find("PDF with text") && Clock::now() < limit;)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            asking += Since(seen);
        };
        if (!WaitForBand(display, 120, BandGrey, answer)) {
            fprintf(stderr, "gImageReader did not show the page:\n%s\n", peer.Errors().c_str());
        } else {
            first.Values.push_back(Since(peer.Started) - asking);
            Picture(server.Display(), "peer-first-page-" + std::to_string(run));
            // The page number field: in the tool bar, right of the rotation's buttons.
            const Window window = screen.WaitFor("gImageReader", 10);
            int x = 0, y = 0, width = 0, height = 0;
            screen.Frame(window, x, y, width, height);
            screen.Click(x + 450, y + 28);
            screen.Key(XK_a, false, true);
            screen.Key(XK_2);
            screen.Key(XK_0);
            screen.Key(XK_Return);
            if (!WaitForBand(display, 60, LastBandGrey)) {
                fprintf(stderr, "gImageReader did not show the last page:\n%s\n", peer.Errors().c_str());
                Picture(server.Display(), "peer-no-last-page-" + std::to_string(run));
            } else {
                imported.Values.push_back(Since(peer.Started) - asking);
                Picture(server.Display(), "peer-last-page-" + std::to_string(run));
                done = true;
            }
        }
    }
    XCloseDisplay(display);
    return done;
}

void FirstPageAndImport(int runs)
{
    const std::string pdf = Pdf();
    if (pdf.empty()) {
        fprintf(stderr, "the PDF was not written\n");
        return;
    }
    CSpread pelmarkFirst, peerFirst, pelmarkImported, peerImported, answers;
    int unanswered = 0;
    for (int run = 0; run < runs; run++) {
        if (!PelmarkFirstPage(pdf, run, pelmarkFirst) || !PelmarkImport(pdf, pelmarkImported, answers, unanswered) ||
            !RunPeer(pdf, run, peerFirst, peerImported))
            return;
    }
    printf("first page shown: Pelmark %s, gImageReader %s, ratio %.2f (target <= 1.2)\n", pelmarkFirst.Text("s").c_str(),
           peerFirst.Text("s").c_str(), pelmarkFirst.Median() / peerFirst.Median());
    printf("PDF of %d pages imported: Pelmark %s, gImageReader (its last page shown) %s, ratio %.2f (target <= 1.5)\n",
           Pages, pelmarkImported.Text("s").c_str(), peerImported.Text("s").c_str(),
           pelmarkImported.Median() / peerImported.Median());
    printf("File menu during the import: %s, %d clicks unanswered within 5 s (target <= 200 ms)\n",
           answers.Text("ms", 1000).c_str(), unanswered);
}

// Read All on the imported PDF, cancelled in the process pane once two pages are read: the time to
// the pane's line on the cancel, then the File menu's answer.
void CancelDuringReadAll(int runs)
{
    const std::string pdf = Pdf();
    if (pdf.empty()) {
        fprintf(stderr, "the PDF was not written\n");
        return;
    }
    CSpread cancelled, answers;
    int unanswered = 0;
    for (int run = 0; run < runs; run++) {
        CPelmarkRun pelmark(pdf);
        if (!pelmark.Started())
            return;
        CProgram& program = *pelmark.pelmark;
        const Window window = pelmark.screen->WaitFor("Pelmark", 120);
        if (!window || !program.WaitFor("Pelmark: Finished.", 300)) {
            fprintf(stderr, "Pelmark did not import the PDF:\n%s\n", program.Errors().c_str());
            return;
        }
        int x = 0, y = 0, width = 0, height = 0;
        pelmark.screen->Frame(window, x, y, width, height);
        // Read All (Ctrl+Shift+R), the keys given to the window by a click in the process pane's
        // messages (no window manager gives the focus).
        const size_t offset = program.Errors().size();
        pelmark.screen->Click(x + width / 2, y + height - 30);
        pelmark.screen->Key(XK_r, true, true);
        if (!program.WaitFor("Recognized 2 of ", 300, offset)) {
            fprintf(stderr, "Read All did not read:\n%s\n", program.Errors().substr(offset).c_str());
            Picture(pelmark.server.Display(), "pelmark-no-read-" + std::to_string(run));
            return;
        }
        // Cancel, at the process pane's right; the time from the button's release.
        pelmark.screen->Click(x + width - 60, y + height - 92);
        const auto released = Clock::now();
        const std::string line = "Pelmark: Cancelled";
        if (!program.WaitFor(line, 60, offset)) {
            fprintf(stderr, "the read was not cancelled:\n%s\n", program.Errors().substr(offset).c_str());
            Picture(pelmark.server.Display(), "pelmark-not-cancelled-" + std::to_string(run));
            return;
        }
        cancelled.Values.push_back(std::chrono::duration<double>(program.SeenAt(line, offset) - released).count());
        if (getenv("PELM_BENCH_VERBOSE"))
            fprintf(stderr, "after the cancel:\n%s\n", program.Timeline(offset, released).c_str());
        double milliseconds = 0;
        if (FileMenuAnswer(*pelmark.screen, *pelmark.events, window, pelmark.display, milliseconds))
            answers.Values.push_back(milliseconds / 1000);
        else
            unanswered++;
        Picture(pelmark.server.Display(), "pelmark-cancelled-" + std::to_string(run));
    }
    printf("Cancel during Read All to the pane's \"Cancelled\" line: %s (target <= 0.5 s)\n", cancelled.Text("s").c_str());
    printf("File menu after the cancel: %s, %d clicks unanswered within 5 s\n", answers.Text("ms", 1000).c_str(),
           unanswered);
}

// The PDF chosen in File ▸ Open's file chooser of a window that shows a page already: from the
// chooser gone (the file chosen) on, File in the menu bar is clicked every 300 ms until the import
// ends, the first click of each run a little later than the last run's, so that the runs together
// try every moment of the import's first second; each click's time from the press to the menu's
// window mapped, by the X server's clock (target: 200 ms, in the first second as later).
void FileMenuWhileOpening(int runs)
{
    const std::string pdf = Pdf();
    if (pdf.empty()) {
        fprintf(stderr, "the PDF was not written\n");
        return;
    }
    CSpread early, later;
    int earlyUnanswered = 0, laterUnanswered = 0;
    for (int run = 0; run < runs; run++) {
        CPelmarkRun pelmark(Folder() + "/scan1.png");
        if (!pelmark.Started())
            return;
        CProgram& program = *pelmark.pelmark;
        CScreen& screen = *pelmark.screen;
        const Window window = screen.WaitFor("Pelmark", 120);
        if (!window || !screen.WaitForPage(window, 120) || !program.WaitFor("Imported pages: 1 of 1", 120)) {
            fprintf(stderr, "Pelmark did not show the page:\n%s\n", program.Errors().c_str());
            return;
        }
        int x = 0, y = 0, width = 0, height = 0;
        screen.Frame(window, x, y, width, height);
        // Ctrl+O, the keys given to the window by a click in the process pane's messages.
        const size_t offset = program.Errors().size();
        screen.Click(x + width / 2, y + height - 30);
        screen.Key(XK_o, false, true);
        const Window chooser = screen.WaitFor("Open", 60);
        if (!chooser || !screen.Focus(chooser, 30)) {
            fprintf(stderr, "no file chooser\n");
            Picture(pelmark.server.Display(), "pelmark-no-chooser-" + std::to_string(run));
            return;
        }
        screen.Type(pdf);
        screen.Key(XK_Return);
        // The location entry may take the first Return for its completion: a second one chooses.
        const auto gone = [&](double seconds) {
            for (const auto limit = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < limit;) {
                if (!screen.Find("Open", true))
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return false;
        };
        if (!gone(3)) {
            screen.Key(XK_Return);
            if (!gone(60)) {
                fprintf(stderr, "the file chooser stays\n");
                return;
            }
        }
        const auto chosen = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(run * 97 % 300));
        while (program.Errors().find(ImportEnd, offset) == std::string::npos && Since(chosen) < 300) {
            double milliseconds = 0;
            const double at = Since(chosen);
            const bool first = at < 1;
            if (FileMenuAnswer(screen, *pelmark.events, window, pelmark.display, milliseconds)) {
                (first ? early : later).Values.push_back(milliseconds / 1000);
                if (getenv("PELM_BENCH_VERBOSE"))
                    fprintf(stderr, "click at %.3f s: %.0f ms\n", at, milliseconds);
            } else {
                (first ? earlyUnanswered : laterUnanswered)++;
                if (getenv("PELM_BENCH_VERBOSE"))
                    fprintf(stderr, "the File menu did not open for the click at %.3f s:\n%s\n", at,
                            program.Timeline(offset, chosen).c_str());
                Picture(pelmark.server.Display(), "pelmark-unanswered-" + std::to_string(run));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        if (program.Errors().find(ImportEnd, offset) == std::string::npos) {
            fprintf(stderr, "Pelmark did not import the PDF:\n%s\n", program.Errors().substr(offset).c_str());
            return;
        }
    }
    printf("File menu in the first second of a PDF opened from the window: %s, %d clicks unanswered within 5 s "
           "(target <= 200 ms)\n",
           early.Text("ms", 1000).c_str(), earlyUnanswered);
    printf("File menu in the rest of that import: %s, %d clicks unanswered within 5 s (target <= 200 ms)\n",
           later.Text("ms", 1000).c_str(), laterUnanswered);
}

}  // namespace

int main(int argc, char** argv)
{
    // A window that goes between listing the screen's windows and asking after one (a menu closed,
    // a question answered) is no failure of the run.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const std::string which = argc > 1 ? argv[1] : "all";
    if (!std::filesystem::exists(Peer))
        fprintf(stderr, "no %s: install the gimagereader-gtk package\n", Peer);
    if (which == "files") {
        printf("%s\n", Pdf().c_str());
        return 0;
    }
    const int runs = getenv("PELM_BENCH_RUNS") ? std::max(1, std::atoi(getenv("PELM_BENCH_RUNS"))) : 5;
    if (which == "all" || which == "first")
        FirstPageAndImport(runs);
    if (which == "all" || which == "cancel")
        CancelDuringReadAll(runs);
    if (which == "all" || which == "opened")
        FileMenuWhileOpening(runs);
    std::error_code error;
    if (!getenv("PELM_BENCH_FOLDER"))
        std::filesystem::remove_all(Folder(), error);
    return 0;
}
