// A user's scans turned sideways and askew, converted on the command line: with the import
// options a new document has, the PDF shows every page upright and its text reads in order.
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "ExportFixture.h"
#include "PageGenerator.h"
#include "PelmarkTesting.h"
#include "TurnedPages.h"

namespace {

// Two generated pages are rendered, distorted and converted in one run; the PDF is then judged
// twice, by the shape of its images and by the words of each page.
TEST(PelmarkUpright, TurnedAndSkewedScansBecomeAnUprightPdf)
{
    PelmarkTesting::CTempFolder root;
    ASSERT_FALSE(root.Path().empty());
    const struct {
        int QuarterTurns;
        double Degrees;
    } scans[] = {{1, 0}, {0, -3}};
    std::vector<std::string> arguments = {"-file"};
    std::vector<std::vector<std::string>> expected;
    for (size_t i = 0; i < 2; i++) {
        PageGenerator::CPage page = PageGenerator::ProsePage(25 + i);
        // Taken from the page before it is turned, so the words stand in upright reading order.
        expected.push_back(PageGenerator::WordsOfPage(page));
        Pix* upright = PageGenerator::Render(page);
        ASSERT_TRUE(upright);
        Pix* scanned = PageGenerator::Turned(upright, scans[i].QuarterTurns, scans[i].Degrees);
        // The space in a name such as "scan 1.png" must survive as part of one argument.
        arguments.push_back(root.Path() + "/scan " + std::to_string(i + 1) + ".png");
        ASSERT_TRUE(PageGenerator::WritePng(scanned, arguments.back()));
        pixDestroy(&scanned);
        pixDestroy(&upright);
    }
    const std::string output = root.Path() + "/scans.pdf";
    arguments.insert(arguments.end(), {"-lang", "English", "-out", output});
    PelmarkTesting::CTempFolder home;
    const PelmarkTesting::CRunResult result = PelmarkTesting::RunPelmark(arguments, home.Path(), 300);
    ASSERT_FALSE(result.TimedOut) << result.Errors;
    ASSERT_EQ(0, result.Status) << result.Errors;

    ASSERT_EQ(0, EngineTesting::RunTool({"pdfimages", "-list", output}, root.Path() + "/images.txt"));
    std::istringstream list(EngineTesting::FileBytes(root.Path() + "/images.txt"));
    // Captures page, width and height: "1 0 image 2480 3508 rgb" gives 1, 2480 and 3508. The
    // heading and dashes do not start with a number and are skipped.
    const std::regex row(R"(^\s*(\d+)\s+\d+\s+\w+\s+(\d+)\s+(\d+)\s)");
    int images = 0;
    for (std::string line; std::getline(list, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, row))
            continue;
        images++;
        // Catches a page left on its side, but not one upside down or slightly askew.
        EXPECT_LT(std::stoi(m[2].str()), std::stoi(m[3].str())) << line;
    }
    // Without this count, a list with no matching row would pass the loop unchecked.
    EXPECT_EQ(2, images);
    for (size_t i = 0; i < 2; i++) {
        SCOPED_TRACE(i + 1);
        const std::string number = std::to_string(i + 1), text = root.Path() + "/page" + number + ".txt";
        // With -raw the words come in the PDF's content order, not rearranged by their layout;
        // equal -f and -l values limit the text to one page.
        ASSERT_EQ(0, EngineTesting::RunTool({"pdftotext", "-raw", "-f", number, "-l", number, output, text}));
        EXPECT_GE(PageGenerator::WordAccuracy(expected[i], PageGenerator::WordsOf(EngineTesting::FileBytes(text))), 0.98);
    }
}

}  // namespace
