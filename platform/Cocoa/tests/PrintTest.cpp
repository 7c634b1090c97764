// Print jobs saved to files: pages, paper and margins as pdfinfo reads them, PostScript by the
// extension, and no file left behind when the job cannot be written or its drawing fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Cocoa/NSPrintOperation.h"

namespace {

// Runs print jobs into a scratch folder and judges them by the files they leave. The fixture's
// Job() puts the path into the shared print info and makes an operation whose drawing block
// records each page number and printable area, fills a black rectangle and throws on a chosen
// page. The tests then read the result with pdfinfo through a pipe, look at the first line of the
// file, or check that no file exists. A command that cannot be run yields empty text, so the
// searches in it fail.
std::string Output(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        size_t n;
        // The chunk has no terminating zero, so just the n bytes read are appended.
        while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
            output.append(chunk, n);
        pclose(pipe);
    }
    return output;
}

class PrintJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::path(::testing::TempDir()) / "print-jobs";
        // Files left by an earlier run would upset the checks that a failed job leaves nothing.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        info = NSMake<NSPrintInfo>();
        info->setPaperSize(NSMakeSize(612, 792));
        // Only the left and bottom margins are set; the right and top ones keep their defaults,
        // which the PDF test expects to be 72 and 90.
        info->setLeftMargin(36);
        info->setBottomMargin(18);
    }
    NSRef<NSPrintOperation> Job(const std::string& file, NSInteger pages)
    {
        info->setSavingPath(NSStr(file));
        // The block captures the fixture, so an operation must not outlive its test.
        return NSPrintOperation::printOperation(info.get(), pages, [this](CGContextRef context, NSInteger page) {
            pagesDrawn.push_back(page);
            areas.push_back(CGContextGetImageableArea(context));
            CGContextSetRGBFillColor(context, 0, 0, 0, 1);
            CGContextFillRect(context, CGRectMake(100, 100, 200, 50));
            // Thrown after the page has been recorded and drawn on, so the job fails with output
            // already under way.
            if (failOn == page)
                throw std::runtime_error("the drawing failed");
        });
    }
    std::filesystem::path folder;
    NSRef<NSPrintInfo> info;
    std::vector<NSInteger> pagesDrawn;
    std::vector<CGRect> areas;
    // Pages count from 0, so -1 matches none and the drawing succeeds unless a test sets this.
    NSInteger failOn = -1;
};

TEST_F(PrintJobs, APdfJobHasItsPagesPaperAndMargins)
{
    // The capitals check that the format is chosen whatever the case of the extension.
    const std::string pdf = (folder / "job.PDF").string();
    ASSERT_TRUE(Job(pdf, 2)->runOperation());
    EXPECT_EQ((std::vector<NSInteger>{0, 1}), pagesDrawn);
    ASSERT_EQ(2u, areas.size());
    // The area starts at (36, 18) and measures 612 - 36 - 72 = 504 by 792 - 90 - 18 = 684.
    EXPECT_TRUE(CGRectEqualToRect(CGRectMake(36, 18, 612 - 36 - 72, 792 - 90 - 18), areas[0]));
    // This text hides the fixture's print info of the same name for the rest of the test.
    const std::string info = Output("pdfinfo '" + pdf + "'");
    EXPECT_NE(std::string::npos, info.find("Pages:           2")) << info;
    EXPECT_NE(std::string::npos, info.find("Page size:       612 x 792 pts (letter)")) << info;
}

TEST_F(PrintJobs, APostScriptJobByItsExtension)
{
    const std::string ps = (folder / "job.ps").string();
    ASSERT_TRUE(Job(ps, 1)->runOperation());
    std::ifstream in(ps);
    std::string first;
    std::getline(in, first);
    // Searching backwards from position 0 can match only at the very start of the line.
    EXPECT_EQ(0u, first.rfind("%!PS", 0)) << first;
}

TEST_F(PrintJobs, AJobThatCannotBeWrittenLeavesNoFile)
{
    const struct {
        const char* name;
        std::filesystem::path file;
    } rows[] = {
        {"no such folder", folder / "missing" / "job.pdf"},
        {"a format nobody writes", folder / "job.docx"},
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(Job(row.file.string(), 1)->runOperation()) << row.name;
        EXPECT_FALSE(std::filesystem::exists(row.file)) << row.name;
    }
    info->setSavingPath(nullptr);
    EXPECT_FALSE(NSPrintOperation::printOperation(info.get(), 1, [](CGContextRef, NSInteger) {})->runOperation());
    // The two refused paths were turned down before any page was drawn; the job without a path has
    // a block of its own that records nothing.
    EXPECT_TRUE(pagesDrawn.empty());
    // A drawing that fails on the second page: the failure passes on, no half-written file stays.
    failOn = 1;
    const std::filesystem::path half = folder / "half.pdf";
    // Of pages 0 to 2 the middle one throws, so one page is finished and another still to come.
    EXPECT_THROW(Job(half.string(), 3)->runOperation(), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(half));
}

}  // namespace
