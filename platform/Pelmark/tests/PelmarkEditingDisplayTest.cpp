// Correcting a read page in the main window as a user does it on a display (Xvfb): real key presses
// and clicks through xdotool; the editor's text is read back through the desktop's clipboard, what
// the window shows from its picture.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "EngineTesting.h"
#include "PageGenerator.h"
#include "PelmarkTesting.h"
#include "PelmarkWindowTesting.h"

namespace {

using namespace std::chrono_literals;
using PelmarkTesting::CPelmarkProcess;
using PelmarkTesting::CTempFolder;
using PelmarkTesting::ToolOutput;

// Lines of ordinary words, large enough to be read without a fault, one paragraph each.
const std::vector<std::string> PageLines = {"Morning light falls on the river", "Sailors mend their nets by the water",
                                            "Children carry bread to the market"};

// The editor's lines in the window (pixels from its top): the first line's band, the second one's,
// each with the band of its marks below the letters.
const int FirstLine = 62, SecondLine = 81, LineHeight = 19;

class PelmarkEditing : public PelmarkTesting::CWindowTest {
protected:
    // Writes the page of the lines, starts the program and reads the page; empty after a failure.
    std::string StartOnPage(CPelmarkProcess& process, const std::vector<std::string>& lines = PageLines)
    {
        PageGenerator::CPage page;
        PageGenerator::CText text;
        text.Left = 150;
        text.Top = 200;
        text.Width = 1000;
        text.Points = 20;
        for (const std::string& line : lines)
            text.Text += line + "\n";
        text.Text.pop_back();
        page.Texts.push_back(text);
        const std::string image = root.Path() + "/lines.png";
        if (!PageGenerator::WritePng(page, image)) {
            ADD_FAILURE() << "no page image";
            return std::string();
        }
        const std::string window = StartAndOpen(process, image);
        if (!window.empty())
            Xdo({"windowmove", "--sync", window, "0", "0"});
        return window;
    }

    // A point of the window as a fraction of its size, on the screen.
    std::pair<int, int> At(const std::string& window, double x, double y)
    {
        const CFrame frame = Frame(window);
        return {frame.X + static_cast<int>(frame.Width * x), frame.Y + static_cast<int>(frame.Height * y)};
    }

    void Click(const std::pair<int, int>& point, const char* button = "1")
    {
        Xdo({"mousemove", "--sync", std::to_string(point.first), std::to_string(point.second)});
        Xdo({"click", button});
    }

    // The text the clipboard holds (empty when nothing offers text).
    std::string Clipboard() { return ToolOutput({"xclip", "-selection", "clipboard", "-o"}, scratch); }

    // The editor's whole text, selected and copied (the selection is then undone by a click at the
    // point), its lines ended by LF; waits until the clipboard holds something other than the marker put there before.
    std::string EditorText(const std::pair<int, int>& point)
    {
        ToolOutput({"sh", "-c", "printf '<none>' | xclip -selection clipboard -i"}, scratch);
        Xdo({"key", "--clearmodifiers", "ctrl+a"});
        Xdo({"key", "--clearmodifiers", "ctrl+c"});
        std::string text;
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while ((text = Clipboard()) == "<none>" && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(200ms);
        Click(point);
        // The editor copies its paragraphs' ends as CR LF.
        std::erase(text, '\r');
        return text;
    }

    // The pixels of a spelling mark's red in the band of the editor's text lines (pixels from the
    // window's top, and the band's height), on the screen now.
    int RedInEditor(const std::string& window, int top, int height)
    {
        const CFrame frame = Frame(window);
        const std::string png = root.Path() + "/red.png";
        if (ToolOutput({"import", "-window", "root", png}, scratch).find("error") != std::string::npos)
            return -1;
        const std::string area = std::to_string(frame.Width * 35 / 100) + "x" + std::to_string(height) + "+" +
                                 std::to_string(frame.X + frame.Width * 64 / 100) + "+" + std::to_string(frame.Y + top);
        return std::atoi(ToolOutput({"convert", png, "-crop", area, "+repage", "-fx", "(r>0.75 && r-g>0.25 && r-b>0.25) ? 1 : 0",
                                     "-format", "%[fx:round(mean*w*h)]", "info:"},
                                    scratch)
                             .c_str());
    }

    // Waits until the editor's band of lines shows a spelling mark (more than a few red pixels).
    bool WaitForMark(const std::string& window, int top, int height, double seconds = 20)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (RedInEditor(window, top, height) < 15) {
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
    // In the editor (the right pane), on the second line, in the middle of "their".
    const auto secondLine = At(window, 0.72, 0.105);
    const auto below = At(window, 0.8, 0.6);
    Click(secondLine);
    ASSERT_EQ(EditorText(below), PageLines[0] + "\n" + PageLines[1] + "\n" + PageLines[2]) << process.ErrorsSoFar();
    Click(secondLine);
    for (const char* keys : {"Home", "T", "w", "o", "space", "End", "BackSpace", "BackSpace", "c", "h",
                             "ctrl+Home", "Delete", "W", "ctrl+End", "s"}) {
        Xdo({"key", "--clearmodifiers", keys});
    }
    Screenshot("keys");
    EXPECT_EQ(EditorText(below), "Worning light falls on the river\n"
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
    // The first line has no mark; the second one, read with "thier", has one.
    EXPECT_TRUE(WaitForMark(window, SecondLine, LineHeight)) << process.ErrorsSoFar();
    EXPECT_LT(RedInEditor(window, FirstLine, LineHeight), 15);
    Screenshot("read-marks");

    // A misspelt word typed at the first line's end.
    Click(At(window, 0.72, 0.083));
    for (const char* keys : {"End", "space", "T", "u", "e", "s", "d", "y", "a", "space"})
        Xdo({"key", "--clearmodifiers", keys});
    EXPECT_TRUE(WaitForMark(window, FirstLine, LineHeight)) << process.ErrorsSoFar();
    Screenshot("typed-mark");
    EXPECT_EQ(process.ErrorsSoFar().find("Error unknown value for key"), std::string::npos) << process.ErrorsSoFar();
    process.Signal(SIGTERM);
    process.Wait(60);
}

// A ruled table the page was read with is edited in its cells, and the edits reach the exports.
TEST_F(PelmarkEditing, ATableCellEditedReachesTheExports)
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
    Xdo({"windowmove", "--sync", window, "0", "0"});
    // In the editor: "garden" (third row, first column) becomes "gardens", and "305" (the cell to
    // its right) "3059".
    Click({860, 127});
    Xdo({"key", "--clearmodifiers", "End"});
    Xdo({"type", "s"});
    Click({1000, 127});
    Xdo({"key", "--clearmodifiers", "End"});
    Xdo({"type", "9"});
    Screenshot("table-edited");

    // File ▸ Save As ▸ the format's item, then its file chooser.
    const auto saveAs = [&](int itemY, const std::string& path) {
        Click({18, 10});
        Click({45, 177});
        Click({361, itemY});
        ChooseInPanel("Save As", path, true);
        if (HasFatalFailure())
            return;
        const auto limit = std::chrono::steady_clock::now() + 120s;
        while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(200ms);
        ASSERT_TRUE(std::filesystem::exists(path)) << process.ErrorsSoFar();
    };
    const std::string docx = root.Path() + "/table.docx", xlsx = root.Path() + "/table.xlsx";
    saveAs(213, docx);
    if (HasFatalFailure())
        return;
    saveAs(303, xlsx);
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

}  // namespace
