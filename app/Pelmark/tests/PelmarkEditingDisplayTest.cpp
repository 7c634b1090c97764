// Correcting a read page in the main window as a user does it on a display (Xvfb): real key presses
// and clicks through xdotool; the editor's text is read back through the desktop's clipboard, what
// the window shows from its picture.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <leptonica/allheaders.h>

#include "EngineTesting.h"
#include "PageGenerator.h"
#include "PelmarkTesting.h"
#include "PelmarkWindowTesting.h"

// Last: Xlib's macros (None, Status) would clash with the names of the headers above.
#include "ServerEvents.h"

namespace {

using namespace std::chrono_literals;
using PelmarkTesting::CPelmarkProcess;
using PelmarkTesting::CTempFolder;
using PelmarkTesting::ToolOutput;

// Lines of ordinary words, large enough to be read without a fault, one paragraph each.
const std::vector<std::string> PageLines = {"Morning light falls on the river", "Sailors mend their nets by the water",
                                            "Children carry bread to the market"};

// A line of text the editor shows: its rows in the window (pixels from its top), the marks below
// the letters included.
struct CLineBand {
    int Top = 0, Bottom = 0;
    int Middle() const { return (Top + Bottom) / 2; }
    int Height() const { return Bottom - Top + 1; }
};

class PelmarkEditing : public PelmarkTesting::CWindowTest {
protected:
    // The page's lines are set small enough for each to stay one line in the editor's pane (the
    // editor shows them at the size they were read with).
    double pagePoints = 14;

    // Writes the page of the lines, starts the program and reads the page; empty after a failure.
    std::string StartOnPage(CPelmarkProcess& process, const std::vector<std::string>& lines = PageLines)
    {
        PageGenerator::CPage page;
        if (pagePoints >= 20) {
            PageGenerator::CText text;
            text.Left = 150;
            text.Top = 200;
            text.Width = 1000;
            text.Points = pagePoints;
            for (const std::string& line : lines)
                text.Text += line + "\n";
            text.Text.pop_back();
            page.Texts.push_back(text);
        } else {
            // Smaller lines each with a paragraph's gap above it: the reader takes lines close
            // together for one paragraph.
            int top = 200;
            for (const std::string& line : lines) {
                PageGenerator::CText text;
                text.Left = 150;
                text.Top = top;
                text.Width = 1000;
                text.Points = pagePoints;
                text.Text = line;
                top += PageGenerator::HeightOf(text) + 40;
                page.Texts.push_back(text);
            }
        }
        const std::string image = root.Path() + "/lines.png";
        if (!PageGenerator::WritePng(page, image)) {
            ADD_FAILURE() << "no page image";
            return std::string();
        }
        const std::string window = StartAndOpen(process, image);
        if (!window.empty())
            MoveToCorner(window);
        return HasFatalFailure() ? std::string() : window;
    }

    // Moves the window to the screen's top left corner, where the tests' points are; a fatal
    // failure when it does not go there.
    void MoveToCorner(const std::string& window)
    {
        const auto limit = std::chrono::steady_clock::now() + 20s;
        for (;;) {
            const CFrame frame = Frame(window);
            if (frame.X == 0 && frame.Y == 0)
                return;
            ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the window stays at " << frame.X << "," << frame.Y;
            Xdo({"windowmove", window, "0", "0"});
            std::this_thread::sleep_for(200ms);
        }
    }

    // The editor's pane: its left edge and width (pixels of the window), the rows where text shows.
    static int EditorLeft(const CFrame& frame) { return frame.Width * 64 / 100; }
    static int EditorWidth(const CFrame& frame) { return frame.Width * 35 / 100; }
    static constexpr int EditorTop = 50;

    // The lines of text the editor shows now: the bands of rows with dark pixels in its pane.
    std::vector<CLineBand> EditorLines(const std::string& window)
    {
        const CFrame frame = Frame(window);
        const std::string png = root.Path() + "/editor.png";
        if (ToolOutput({"import", "-window", "root", png}, scratch).find("error") != std::string::npos)
            return {};
        const int height = frame.Height * 60 / 100 - EditorTop;
        const std::string area = std::to_string(EditorWidth(frame)) + "x" + std::to_string(height) + "+" +
                                 std::to_string(frame.X + EditorLeft(frame)) + "+" + std::to_string(frame.Y + EditorTop);
        // One pixel a row: above zero where the row has ink.
        const std::string rows = ToolOutput({"convert", png, "-crop", area, "+repage", "-colorspace", "Gray", "-threshold",
                                             "50%", "-negate", "-scale", "1x" + std::to_string(height) + "!", "txt:-"},
                                            scratch);
        std::vector<CLineBand> bands;
        size_t at = 0;
        while ((at = rows.find("\n0,", at)) != std::string::npos) {
            at += 3;
            const int y = std::atoi(rows.c_str() + at);
            const size_t open = rows.find('(', at);
            if (open == std::string::npos)
                break;
            if (std::atof(rows.c_str() + open + 1) <= 0)
                continue;
            // Rows a pixel or two apart (the marks under the letters) belong to one line.
            const int row = y + EditorTop;
            if (!bands.empty() && row - bands.back().Bottom <= 3)
                bands.back().Bottom = row;
            else
                bands.push_back(CLineBand{row, row});
        }
        // A caret alone or a speck is no line.
        std::erase_if(bands, [](const CLineBand& band) { return band.Height() < 8; });
        return bands;
    }

    // Waits until the editor shows the number of lines; a fatal failure when it does not.
    std::vector<CLineBand> WaitForLines(const std::string& window, size_t count)
    {
        const auto limit = std::chrono::steady_clock::now() + 30s;
        std::vector<CLineBand> lines;
        while ((lines = EditorLines(window)).size() != count && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(200ms);
        EXPECT_EQ(count, lines.size()) << "the editor's lines";
        if (lines.size() != count)
            lines.assign(count, CLineBand{});
        return lines;
    }

    // A point in the editor on the line, a little past its start, on the screen.
    std::pair<int, int> OnLine(const std::string& window, const CLineBand& line)
    {
        const CFrame frame = Frame(window);
        return {frame.X + EditorLeft(frame) + 40, frame.Y + line.Middle()};
    }

    // The middle of the spelling mark under the line, on the screen; {-1, -1} when it has none.
    std::pair<int, int> MarkOn(const std::string& window, const CLineBand& line)
    {
        const CFrame frame = Frame(window);
        const std::string png = root.Path() + "/mark.png";
        if (ToolOutput({"import", "-window", "root", png}, scratch).find("error") != std::string::npos)
            return {-1, -1};
        const int left = frame.X + EditorLeft(frame);
        const std::string area = std::to_string(EditorWidth(frame)) + "x" + std::to_string(line.Height() + 3) + "+" +
                                 std::to_string(left) + "+" + std::to_string(frame.Y + line.Top);
        // The red's bounding box: "WxH+X+Y".
        const std::string box = ToolOutput({"convert", png, "-crop", area, "+repage", "-fx",
                                            "(r>0.75 && r-g>0.25 && r-b>0.25) ? 1 : 0", "-format", "%@", "info:"},
                                           scratch);
        int w = 0, h = 0, x = 0, y = 0;
        if (std::sscanf(box.c_str(), "%dx%d+%d+%d", &w, &h, &x, &y) != 4 || w < 5 || w >= EditorWidth(frame))
            return {-1, -1};
        return {left + x + w / 2, frame.Y + line.Middle()};
    }

    // A point of the window as a fraction of its size, on the screen.
    std::pair<int, int> At(const std::string& window, double x, double y)
    {
        const CFrame frame = Frame(window);
        return {frame.X + static_cast<int>(frame.Width * x), frame.Y + static_cast<int>(frame.Height * y)};
    }

    // The text the clipboard holds (empty when nothing offers text).
    std::string Clipboard() { return ToolOutput({"xclip", "-selection", "clipboard", "-o"}, scratch); }

    // The editor's whole text, selected and copied (the selection is then undone by a click in the
    // editor below the text), its lines ended by LF; waits until the clipboard holds something
    // other than the marker put there before.
    std::string EditorText(const std::string& window)
    {
        ToolOutput({"sh", "-c", "printf '<none>' | xclip -selection clipboard -i"}, scratch);
        Xdo({"key", "--clearmodifiers", "ctrl+a"});
        Xdo({"key", "--clearmodifiers", "ctrl+c"});
        std::string text;
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while ((text = Clipboard()) == "<none>" && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(200ms);
        Click(At(window, 0.8, 0.6));
        // The editor copies its paragraphs' ends as CR LF.
        std::erase(text, '\r');
        return text;
    }

    // The pixels of a spelling mark's red in the band of the editor's text lines (pixels from the
    // window's top, and the band's height), on the screen now.
    int RedInEditor(const std::string& window, const CLineBand& line) { return RedInEditor(window, line.Top, line.Height() + 3); }
    int RedInEditor(const std::string& window, int top, int height)
    {
        const CFrame frame = Frame(window);
        const std::string png = root.Path() + "/red.png";
        if (ToolOutput({"import", "-window", "root", png}, scratch).find("error") != std::string::npos)
            return -1;
        const std::string area = std::to_string(EditorWidth(frame)) + "x" + std::to_string(height) + "+" +
                                 std::to_string(frame.X + EditorLeft(frame)) + "+" + std::to_string(frame.Y + top);
        return std::atoi(ToolOutput({"convert", png, "-crop", area, "+repage", "-fx", "(r>0.75 && r-g>0.25 && r-b>0.25) ? 1 : 0",
                                     "-format", "%[fx:round(mean*w*h)]", "info:"},
                                    scratch)
                             .c_str());
    }

    // Waits until the editor's band of lines shows a spelling mark (more than a few red pixels).
    bool WaitForMark(const std::string& window, const CLineBand& line, double seconds = 20)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (RedInEditor(window, line) < 15) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    // Waits until the editor's whole text is the text (a menu's choice is carried out once the menu
    // has gone).
    bool WaitForText(const std::string& window, const std::string& text, double seconds = 20)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (EditorText(window) != text) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    // The pixels of a text block's green in the page image pane (the blocks shown over the page).
    int GreenInPageImage(const std::string& window)
    {
        const CFrame frame = Frame(window);
        const std::string png = root.Path() + "/green.png";
        ToolOutput({"import", "-window", "root", png}, scratch);
        const std::string area = "500x210+" + std::to_string(frame.X + 205) + "+" + std::to_string(frame.Y + 65);
        return std::atoi(ToolOutput({"convert", png, "-crop", area, "+repage", "-fx", "(g-r>0.15 && g-b>0.15) ? 1 : 0",
                                     "-format", "%[fx:round(mean*w*h)]", "info:"},
                                    scratch)
                             .c_str());
    }

    // Waits until the page image pane shows blocks (more than a few green pixels) or none.
    bool WaitForBlocks(const std::string& window, bool shown, double seconds = 20)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while ((GreenInPageImage(window) > 200) != shown) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    void Screenshot(const std::string& name)
    {
        if (const char* folder = getenv("PELMARK_EDITING_PICTURES"))
            ToolOutput({"import", "-window", "root", std::string(folder) + "/" + name + ".png"}, scratch);
    }

    CTempFolder home;
};

// The keys of a Linux text field: Home and End go to the line's start and end, Ctrl+Home and
// Ctrl+End to the text's, BackSpace deletes the character before the caret, Delete the one after.
TEST_F(PelmarkEditing, KeysEditAsInALinuxTextField)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartOnPage(process);
    ASSERT_FALSE(window.empty());
    // In the editor (the right pane), on the second line.
    const auto secondLine = OnLine(window, WaitForLines(window, 3)[1]);
    Click(secondLine);
    ASSERT_EQ(EditorText(window), PageLines[0] + "\n" + PageLines[1] + "\n" + PageLines[2]) << process.ErrorsSoFar();
    Click(secondLine);
    for (const char* keys : {"Home", "T", "w", "o", "space", "End", "BackSpace", "BackSpace", "c", "h",
                             "ctrl+Home", "Delete", "W", "ctrl+End", "s"}) {
        Xdo({"key", "--clearmodifiers", keys});
    }
    Screenshot("keys");
    EXPECT_EQ(EditorText(window), "Worning light falls on the river\n"
                                 "Two Sailors mend their nets by the watch\n"
                                 "Children carry bread to the markets");
    process.Signal(SIGTERM);
    process.Wait(60);
}

// The editor checks the spelling while the window is idle: a misspelt word the page was read with
// is marked without any input, and so is a misspelt word typed.
TEST_F(PelmarkEditing, MisspeltWordsGetTheirMarks)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartOnPage(process, {"Morning light falls on the river", "Sailors mend thier nets by the water"});
    ASSERT_FALSE(window.empty());
    const std::vector<CLineBand> lines = WaitForLines(window, 2);
    // The first line has no mark; the second one, read with "thier", has one.
    EXPECT_TRUE(WaitForMark(window, lines[1])) << process.ErrorsSoFar();
    EXPECT_LT(RedInEditor(window, lines[0]), 15);
    Screenshot("read-marks");

    // A misspelt word typed at the first line's end.
    Click(OnLine(window, lines[0]));
    for (const char* keys : {"End", "space", "T", "u", "e", "s", "d", "y", "a", "space"})
        Xdo({"key", "--clearmodifiers", keys});
    EXPECT_TRUE(WaitForMark(window, lines[0])) << process.ErrorsSoFar();
    Screenshot("typed-mark");
    EXPECT_EQ(process.ErrorsSoFar().find("Error unknown value for key"), std::string::npos) << process.ErrorsSoFar();
    process.Signal(SIGTERM);
    process.Wait(60);
}

// Each key is one step of Ctrl+Z, and the caret goes back to where it stood before the step: what
// is typed after the undo goes on from there.
TEST_F(PelmarkEditing, UndoPutsTheCaretBackWhereTheStepBegan)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartOnPage(process);
    ASSERT_FALSE(window.empty());
    const std::vector<CLineBand> lines = WaitForLines(window, 3);
    // The second line's end: "water" becomes "waterfall", then two undos take "ll" away.
    Click(OnLine(window, lines[1]));
    for (const char* keys : {"End", "f", "a", "l", "l", "ctrl+z", "ctrl+z", "t", "ctrl+Home", "ctrl+z", "s"})
        Xdo({"key", "--clearmodifiers", keys});
    EXPECT_TRUE(WaitForText(window, PageLines[0] + "\n" + PageLines[1] + "fas\n" + PageLines[2])) << EditorText(window);
    // A click into the first line, a word typed there and undone at once: the caret stays at the
    // click, where the next word goes.
    Click(OnLine(window, lines[0]));
    for (const char* keys : {"Home", "B", "i", "g", "space", "ctrl+z", "ctrl+z", "ctrl+z", "ctrl+z", "O", "l", "d", "space"})
        Xdo({"key", "--clearmodifiers", keys});
    EXPECT_TRUE(WaitForText(window, "Old " + PageLines[0] + "\n" + PageLines[1] + "fas\n" + PageLines[2])) << EditorText(window);
    process.Signal(SIGTERM);
    process.Wait(60);
}

// The page image's blocks and the tables' cells: a test program of their own (another filter).
class PelmarkAreas : public PelmarkEditing {
protected:
    // The block tools' points are those of the page's text at this size.
    PelmarkAreas() { pagePoints = 20; }
};

// In the page image: a block clicked is selected, Delete removes it, Ctrl+Z brings it back.
TEST_F(PelmarkAreas, DeleteRemovesTheSelectedBlockAndUndoBringsItBack)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartOnPage(process);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(WaitForBlocks(window, true)) << "no block shown";
    Click(Pt(window, 290, 110));
    Xdo({"key", "--clearmodifiers", "Delete"});
    EXPECT_TRUE(WaitForBlocks(window, false)) << "the block stays";
    Screenshot("deleted");
    Xdo({"key", "--clearmodifiers", "ctrl+z"});
    EXPECT_TRUE(WaitForBlocks(window, true)) << "the block does not come back";
    process.Signal(SIGTERM);
    process.Wait(60);
}

// Areas ▸ Picture Area turns the selected text block into a picture; one Ctrl+Z makes it a text
// block again.
TEST_F(PelmarkAreas, OneUndoTakesATypeChangeBack)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartOnPage(process);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(WaitForBlocks(window, true)) << "no block shown";
    Click(Pt(window, 290, 110));
    ASSERT_TRUE(ChooseFromMenus(window, process.Pid(), {"Areas", "Picture Area"}));
    EXPECT_TRUE(WaitForBlocks(window, false)) << "the block stays a text block";
    Screenshot("picture");
    Xdo({"key", "--clearmodifiers", "ctrl+z"});
    EXPECT_TRUE(WaitForBlocks(window, true)) << "the block does not become a text block again";
    Screenshot("type-undone");
    process.Signal(SIGTERM);
    process.Wait(60);
}

// A ruled table the page was read with is edited in its cells, and the edits reach the exports.
TEST_F(PelmarkAreas, ATableCellEditedReachesTheExports)
{
    PageGenerator::CPage page;
    PageGenerator::CTable table;
    table.Left = 120;
    table.Top = 150;
    table.ColumnWidths = {340, 320, 320};
    table.Cells = {{"Name", "Count", "Price"}, {"river", "12", "4.50"}, {"garden", "305", "17.25"}};
    page.Tables.push_back(table);
    const std::string image = root.Path() + "/table.png";
    ASSERT_TRUE(PageGenerator::WritePng(page, image));
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartAndOpen(process, image);
    ASSERT_FALSE(window.empty());
    MoveToCorner(window);
    ASSERT_FALSE(HasFatalFailure());
    // In the editor: "garden" (third row, first column) becomes "gardens", and "305" (the cell to
    // its right) "3059".
    Click(Pt(window, 860, 127));
    Xdo({"key", "--clearmodifiers", "End"});
    Xdo({"type", "s"});
    Click(Pt(window, 1000, 127));
    Xdo({"key", "--clearmodifiers", "End"});
    Xdo({"type", "9"});
    Screenshot("table-edited");

    // File ▸ Save As ▸ the format's item, then its file chooser.
    const auto saveAs = [&](const std::string& format, const std::string& path) {
        ASSERT_TRUE(ChooseFromMenus(window, process.Pid(), {"File", "Save As", format}));
        ChooseInPanel("Save As", path, true);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Within(120, [&] { return std::filesystem::exists(path); })) << process.ErrorsSoFar();
    };
    const std::string docx = root.Path() + "/table.docx", xlsx = root.Path() + "/table.xlsx";
    saveAs("Microsoft Word Document", docx);
    if (HasFatalFailure())
        return;
    saveAs("Microsoft Excel Workbook", xlsx);
    if (HasFatalFailure())
        return;
    // The exports are read once their files are complete archives.
    const auto unzipped = [&](const std::string& archive, const std::vector<std::string>& members) {
        int status = -1;
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while ((ToolOutput({"unzip", "-tq", archive}, scratch, &status), status != 0) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(200ms);
        std::string text;
        for (const std::string& member : members)
            text += ToolOutput({"unzip", "-p", archive, member}, scratch);
        return text;
    };
    const std::string document = unzipped(docx, {"word/document.xml"});
    EXPECT_NE(document.find(">gardens<"), std::string::npos) << document;
    EXPECT_NE(document.find(">3059<"), std::string::npos) << document;
    const std::string sheet = unzipped(xlsx, {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"});
    EXPECT_NE(sheet.find(">gardens<"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("3059"), std::string::npos) << sheet;
    process.Signal(SIGTERM);
    process.Wait(60);
}

// A right click on a marked word offers the word list's suggestions: the one chosen takes the
// word's place, and Ctrl+Z brings the word back in one step.
TEST_F(PelmarkEditing, ARightClickOffersTheSuggestionsOfAMarkedWord)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartOnPage(process, {"Morning light falls on the river", "Sailors mend their nets by the water"});
    ASSERT_FALSE(window.empty());
    const std::vector<CLineBand> lines = WaitForLines(window, 2);
    Click(OnLine(window, lines[0]));
    for (const char* keys : {"End", "space", "T", "u", "e", "s", "d", "y", "a"})
        Xdo({"key", "--clearmodifiers", keys});
    ASSERT_TRUE(WaitForMark(window, lines[0])) << process.ErrorsSoFar();
    // The menu offers the word list's suggestions ("Tuesday", "Tues"), then Ignore Word and Add to
    // Dictionary, then the marks' switches.
    const auto word = MarkOn(window, lines[0]);
    ASSERT_GE(word.first, 0) << "no mark under the typed word";
    ASSERT_TRUE(ChooseFromContextMenu(process.Pid(), word, "Tuesday"));
    const std::string misspelt = "Morning light falls on the river Tuesdya\nSailors mend their nets by the water";
    const std::string corrected = "Morning light falls on the river Tuesday\nSailors mend their nets by the water";
    EXPECT_TRUE(WaitForText(window, corrected)) << EditorText(window);
    // The mark went with the word.
    EXPECT_LT(RedInEditor(window, lines[0]), 15);
    // One Ctrl+Z brings the misspelt word back, Ctrl+Shift+Z the suggestion again.
    Xdo({"key", "--clearmodifiers", "ctrl+z"});
    EXPECT_TRUE(WaitForText(window, misspelt)) << EditorText(window);
    Xdo({"key", "--clearmodifiers", "ctrl+shift+z"});
    EXPECT_TRUE(WaitForText(window, corrected)) << EditorText(window);
    process.Signal(SIGTERM);
    process.Wait(60);
}

// Text ▸ Show Spelling Errors hides the marks and shows them again; so does the same item of the
// editor's menu, and Ignore Word takes the word's mark away.
TEST_F(PelmarkEditing, TheMarksAreSwitchedAndAWordIgnored)
{
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartOnPage(process, {"Morning light falls on the river", "Sailors mend thier nets by the water"});
    ASSERT_FALSE(window.empty());
    const std::vector<CLineBand> lines = WaitForLines(window, 2);
    ASSERT_TRUE(WaitForMark(window, lines[1])) << process.ErrorsSoFar();
    const auto hidden = [&] {
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (RedInEditor(window, lines[1]) >= 15 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(100ms);
        return RedInEditor(window, lines[1]) < 15;
    };
    // Text ▸ Show Spelling Errors.
    const auto textMenuItem = [&] { ASSERT_TRUE(ChooseFromMenus(window, process.Pid(), {"Text", "Show Spelling Errors"})); };
    textMenuItem();
    EXPECT_TRUE(hidden()) << "the marks stay";
    textMenuItem();
    EXPECT_TRUE(WaitForMark(window, lines[1])) << "the marks do not come back";
    // A right click on "thier" (found by its mark, where the window is now): Ignore Word.
    const auto thier = MarkOn(window, lines[1]);
    ASSERT_GE(thier.first, 0) << "no mark under \"thier\"";
    ASSERT_TRUE(ChooseFromContextMenu(process.Pid(), thier, "Ignore Word"));
    EXPECT_TRUE(hidden()) << "the ignored word keeps its mark";
    EXPECT_EQ(EditorText(window), "Morning light falls on the river\nSailors mend thier nets by the water");
    process.Signal(SIGTERM);
    process.Wait(60);
}

class PelmarkImporting : public PelmarkEditing {};

// While a PDF of many pages is imported, each page shows in the page list as it comes and the
// window answers at once: a click on the File menu opens it within 200 ms by the server's clock (press to
// the menu's window mapped), and words typed into the editor are there while pages are still
// added, and stay there once the last page came.
TEST_F(PelmarkImporting, TheWindowAnswersWhileAPdfIsImported)
{
    // Enough pages that the import outlasts the menu and the typing on a quick build as well. Each
    // carries a red mark: a colour page is rendered in colour, which takes longer than grey.
    constexpr unsigned Pages = 60;
    std::vector<std::string> sheets;
    for (unsigned i = 1; i <= 4; i++) {
        sheets.push_back(root.Path() + "/scan" + std::to_string(i) + ".png");
        ASSERT_FALSE(PelmarkTesting::WriteTextPage(sheets.back(), 300 + i).empty());
        Pix* grey = pixRead(sheets.back().c_str());
        ASSERT_TRUE(grey);
        Pix* colour = pixConvertTo32(grey);
        pixDestroy(&grey);
        Box* mark = boxCreate(8, 8, 24, 24);
        pixSetInRectArbitrary(colour, mark, 0xE0202000);
        boxDestroy(&mark);
        ASSERT_EQ(0, pixWrite(sheets.back().c_str(), colour, IFF_PNG));
        pixDestroy(&colour);
    }
    std::vector<std::string> images;
    for (unsigned i = 0; i < Pages; i++)
        images.push_back(sheets[i % sheets.size()]);
    const std::string pdf = root.Path() + "/scans.pdf";
    ASSERT_TRUE(PageGenerator::WriteImagePdf(pdf, images));
    const std::string allImported = "Imported pages: " + std::to_string(Pages) + " of " + std::to_string(Pages);
    CServerEvents server;
    ASSERT_TRUE(server.Enabled()) << "the X server records nothing";

    CPelmarkProcess process({}, home.Path());
    const std::string window = StartOnPage(process);
    ASSERT_FALSE(window.empty());
    const CLineBand lastLine = WaitForLines(window, 3)[2];
    const size_t offset = process.ErrorsSoFar().size();
    const auto importing = [&] { return process.ErrorsSoFar().substr(offset).find(allImported) == std::string::npos; };
    Open(window, pdf);
    ASSERT_TRUE(WaitForLine(process, offset, "Imported pages: 2 of " + std::to_string(Pages), 120))
        << process.ErrorsSoFar().substr(offset);
    // The pages show in the page list as they come: the second one while the others are still read.
    EXPECT_TRUE(Within(30, [&] { return FindText(window, "Page 2", 260).has_value(); })) << lastRead;
    EXPECT_TRUE(importing()) << "the import ended before the second page showed in the list";

    // File, in the menu bar at the window's top left corner; the menu is the window that comes.
    const std::vector<std::string> shown = ShownWindows(process.Pid());
    server.Catch();
    const size_t before = server.events.size();
    Click(Pt(window, 20, 12));
    const std::string menu = WaitForNewWindow(process.Pid(), shown, 20);
    ASSERT_FALSE(menu.empty()) << "the menu did not open";
    Time took = 0;
    EXPECT_TRUE(server.PressToMap(before, 20, took, static_cast<uint32_t>(std::stoul(menu)))) << "the menu was not mapped";
    EXPECT_TRUE(importing()) << "the import ended before the menu opened";
    EXPECT_LE(took, 200u) << "the File menu took " << took << " ms to open";
    std::printf("the File menu opened %lu ms after the press\n", static_cast<unsigned long>(took));
    Screenshot("menu-while-importing");
    // Escape closes it; the editor is clicked once it has gone (a click while a menu is open only
    // closes the menu).
    Xdo({"key", "Escape"});
    ASSERT_TRUE(Within(20, [&] { return ShownWindows(process.Pid()) == shown; })) << "the menu stays open";

    // Words typed at the end of the page's last line, in the editor while pages are still added.
    Click(OnLine(window, lastLine));
    Xdo({"key", "--clearmodifiers", "End"});
    Xdo({"type", " at dawn"});
    Screenshot("typed-while-importing");
    const std::string typed = PageLines[2] + " at dawn";
    EXPECT_NE(std::string::npos, EditorText(window).find(typed)) << process.ErrorsSoFar().substr(offset);
    EXPECT_TRUE(importing()) << "the import ended before the words typed were read back: more pages are needed";
    // The pages added after the typing leave the words be.
    EXPECT_TRUE(WaitForLine(process, offset, allImported, 120)) << process.ErrorsSoFar().substr(offset);
    EXPECT_NE(std::string::npos, EditorText(window).find(typed)) << "the words typed went once the import ended";
    process.Signal(SIGTERM);
    process.Wait(60);
}

// The first second of a PDF's import, when the window takes in the file: words typed into the
// editor 0.3 s after the file was chosen are kept, a click on File 0.4 s after it opens the menu, and
// once the last page came the window still shows the page being edited, not the imported file's
// first page.
class PelmarkImportStart : public PelmarkEditing {};

TEST_F(PelmarkImportStart, TheFirstSecondOfAPdfImportKeepsEveryClickAndKey)
{
    constexpr unsigned Pages = 20;
    std::vector<std::string> images;
    for (unsigned i = 1; i <= Pages; i++) {
        images.push_back(root.Path() + "/scan" + std::to_string(i) + ".png");
        ASSERT_FALSE(PelmarkTesting::WriteTextPage(images.back(), 400 + i).empty());
    }
    const std::string pdf = root.Path() + "/twenty.pdf";
    ASSERT_TRUE(PageGenerator::WriteImagePdf(pdf, images));
    CServerEvents server;
    ASSERT_TRUE(server.Enabled()) << "the X server records nothing";

    CPelmarkProcess process({}, home.Path());
    const std::string window = StartOnPage(process);
    ASSERT_FALSE(window.empty());
    const CLineBand lastLine = WaitForLines(window, 3)[2];
    // The caret at the end of the page's last line, where the words typed go.
    Click(OnLine(window, lastLine));
    Xdo({"key", "--clearmodifiers", "End"});
    const size_t offset = process.ErrorsSoFar().size();
    const std::string allImported = "Imported pages: " + std::to_string(Pages) + " of " + std::to_string(Pages);
    const std::vector<std::string> shown = ShownWindows(process.Pid());

    Open(window, pdf);
    ASSERT_FALSE(HasFatalFailure());
    const auto chosen = std::chrono::steady_clock::now();
    std::this_thread::sleep_until(chosen + 300ms);
    Xdo({"type", "--delay", "20", " at dawn"});
    std::this_thread::sleep_until(chosen + 400ms);
    server.Catch();
    const size_t before = server.events.size();
    Click(Pt(window, 20, 12));
    const std::string menu = WaitForNewWindow(process.Pid(), shown, 20);
    Screenshot("menu-in-the-first-second");
    EXPECT_FALSE(menu.empty()) << "the click on File 0.4 s into the import opened no menu";
    if (!menu.empty()) {
        EXPECT_TRUE(Within(20, [&] { return FindText(menu, "Open Images or PDF...").has_value(); })) << "the menu shows " << lastRead;
        Time took = 0;
        EXPECT_TRUE(server.PressToMap(before, 20, took, static_cast<uint32_t>(std::stoul(menu)))) << "the menu was not mapped";
        std::printf("the File menu opened %lu ms after the press\n", static_cast<unsigned long>(took));
        Xdo({"key", "Escape"});
        ASSERT_TRUE(Within(20, [&] { return ShownWindows(process.Pid()) == shown; })) << "the menu stays open";
    }
    // The import ends once its pages are read as they came.
    ASSERT_TRUE(WaitForLine(process, offset, allImported, 180)) << process.ErrorsSoFar().substr(offset);
    ASSERT_TRUE(WaitForLine(process, offset, "Pelmark: Finished.", 300)) << process.ErrorsSoFar().substr(offset);
    ASSERT_TRUE(WaitForQuiet(process, 2, 60));
    Screenshot("after-the-import");
    // The editor still shows the page edited, with the words typed.
    const std::string text = EditorText(window);
    EXPECT_EQ(text, PageLines[0] + "\n" + PageLines[1] + "\n" + PageLines[2] + " at dawn") << process.ErrorsSoFar().substr(offset);
    process.Signal(SIGTERM);
    process.Wait(60);
}

}  // namespace
