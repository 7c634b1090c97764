// The whole road through the real modules: Pelmark started as a process on generated page images
// reads them and writes DOCX, PDF and TXT; Ctrl-C stops a long run and leaves no output.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ExportFixture.h"
#include "PelmarkTesting.h"

namespace {

// The share of the expected words (counted with repeats) that the words hold.
double ShareOfWords(const std::vector<std::string>& expected, const std::vector<std::string>& words)
{
    // Counts each word's occurrences so that a repeat in the expected list needs a repeat in the
    // words. Order plays no part, and surplus words cost nothing.
    std::map<std::string, int> found;
    for (const std::string& word : words)
        found[word]++;
    // Each hit uses up one occurrence. Expected a, a, b against words a, b, b: the first a takes
    // the count from 1 to 0 and hits, the second finds 0 and misses, b hits, so the share is 2/3.
    // An absent word starts at 0 and never hits.
    int hits = 0;
    for (const std::string& word : expected)
        if (found[word]-- > 0)
            hits++;
    // An empty expected list gives 0, so the 0.95 bounds below fail rather than pass on nothing.
    return expected.empty() ? 0 : static_cast<double>(hits) / static_cast<double>(expected.size());
}

class PelmarkProcess : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests can
        // rely on two pages and a filled word list.
        ASSERT_FALSE(root.Path().empty());
        // The outputs get a folder apart from the page images, so that listing it shows just what
        // the runs left there.
        std::filesystem::create_directories(root.Path() + "/out");
        for (unsigned n = 1; n <= 2; n++) {
            const std::string page = root.Path() + "/page " + std::to_string(n) + ".png";
            std::vector<std::string> words = PelmarkTesting::WriteTextPage(page, 10 + n);
            ASSERT_FALSE(words.empty());
            expected.insert(expected.end(), words.begin(), words.end());
            pages.push_back(page);
        }
    }
    // No argument names the output format; between the runs of the first test only the extension
    // of the output changes.
    std::vector<std::string> Arguments(const std::string& output) const
    {
        std::vector<std::string> arguments = {"-file"};
        arguments.insert(arguments.end(), pages.begin(), pages.end());
        arguments.insert(arguments.end(), {"-lang", "English", "-out", output});
        return arguments;
    }

    PelmarkTesting::CTempFolder root;
    std::vector<std::string> pages;
    // Page 1's words come before page 2's, so front() belongs to the first page and back() to the
    // second.
    std::vector<std::string> expected;
};

TEST_F(PelmarkProcess, TwoPagesBecomeDocxPdfAndTxtHoldingTheirWords)
{
    const std::string out = root.Path() + "/out";
    for (const char* extension : {"txt", "pdf", "docx"}) {
        const std::string output = out + "/two pages." + extension;
        // A new home for each run, so no settings or data pass from one format's run to the next.
        PelmarkTesting::CTempFolder home;
        PelmarkTesting::CRunResult result = PelmarkTesting::RunPelmark(Arguments(output), home.Path(), 300);
        ASSERT_FALSE(result.TimedOut) << extension << "\n" << result.Errors;
        ASSERT_EQ(0, result.Status) << extension << "\n" << result.Errors;
        ASSERT_TRUE(std::filesystem::exists(output)) << extension;
        // Standard error holds the progress and nothing else: no log line; the job's percentage
        // never goes back and ends at 100.
        const std::vector<std::string> lines = PelmarkTesting::HostLines(result.Errors);
        EXPECT_EQ(std::count(result.Errors.begin(), result.Errors.end(), '\n'), static_cast<long>(lines.size()))
            << result.Errors;
        // Starting at -1 lets a first 0% pass, and a run that reports no percentage fails the
        // check for 100.
        int last = -1;
        for (const std::string& line : lines) {
            if (line.empty())
                continue;
            EXPECT_TRUE(line.rfind("opening", 0) == 0 || line.rfind("reading", 0) == 0 || line.rfind("exporting", 0) == 0)
                << line;
            // The last comma is taken because earlier text in the line may hold one too. A line
            // ending in ", 45%" leaves "45%", and stoi stops at the percent sign with 45. back()
            // needs the empty lines skipped above.
            const size_t comma = line.rfind(", ");
            if (comma == std::string::npos || line.back() != '%')
                continue;
            const int percent = std::stoi(line.substr(comma + 2));
            EXPECT_GE(percent, last) << result.Errors;
            last = percent;
        }
        EXPECT_EQ(100, last) << result.Errors;
    }
    // No temporary file is left beside them.
    std::vector<std::string> files = PelmarkTesting::FilesIn(out);
    std::sort(files.begin(), files.end());
    EXPECT_EQ((std::vector<std::string>{"two pages.docx", "two pages.pdf", "two pages.txt"}), files);

    const std::vector<std::string> text = EngineTesting::SplitWords(EngineTesting::FileBytes(out + "/two pages.txt"));
    EXPECT_GE(ShareOfWords(expected, text), 0.95);

    ASSERT_EQ(0, EngineTesting::RunTool({"pdftotext", out + "/two pages.pdf", root.Path() + "/pdf.txt"}));
    const std::vector<std::string> pdf = EngineTesting::SplitWords(EngineTesting::FileBytes(root.Path() + "/pdf.txt"));
    EXPECT_GE(ShareOfWords(expected, pdf), 0.95);
    // Compares two separate runs with each other: a word misread alike in both still counts as
    // found here.
    EXPECT_GE(ShareOfWords(text, pdf), 0.95);

    ASSERT_EQ(0, EngineTesting::RunTool({"unzip", "-p", out + "/two pages.docx", "word/document.xml"},
                                        root.Path() + "/document.xml"));
    EXPECT_EQ(0, EngineTesting::RunTool({"xmllint", "--noout", root.Path() + "/document.xml"}));
    const std::string document = EngineTesting::FileBytes(root.Path() + "/document.xml");
    // One word from each page shows that both reached the document. The search runs over the raw
    // XML, so a word split by tags would not be found.
    for (const std::string& word : {expected.front(), expected.back()})
        EXPECT_NE(std::string::npos, document.find(word)) << word;
}

TEST_F(PelmarkProcess, CtrlCStopsALongRunAndLeavesNoOutput)
{
    // A long run: the two pages many times over.
    std::vector<std::string> arguments = {"-file"};
    // Twelve rounds of two pages make 24 inputs.
    for (int i = 0; i < 12; i++)
        arguments.insert(arguments.end(), pages.begin(), pages.end());
    const std::string output = root.Path() + "/out/long.pdf";
    arguments.insert(arguments.end(), {"-lang", "English", "-out", output});
    PelmarkTesting::CTempFolder home;
    PelmarkTesting::CPelmarkProcess process(arguments, home.Path());
    ASSERT_TRUE(process.Start());
    // Interrupted once the reading is under way.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The first percent sign on standard error marks the start of progress. Without one the loop
    // ends after 60 seconds and the signal is sent all the same.
    while (process.ErrorsSoFar().find('%') == std::string::npos && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    process.Signal(SIGINT);
    PelmarkTesting::CRunResult result = process.Wait(60);
    ASSERT_FALSE(result.TimedOut) << result.Errors;
    // 130, the shell's convention for an end by SIGINT. A run that had finished before the signal
    // would give 0 and fail here.
    EXPECT_EQ(128 + SIGINT, result.Status) << result.Errors;
    EXPECT_NE(std::string::npos, result.Errors.find("Pelmark: interrupted; stopping")) << result.Errors;
    // The whole folder must be empty, so a partial or temporary file beside long.pdf fails the
    // test too.
    EXPECT_TRUE(PelmarkTesting::FilesIn(root.Path() + "/out").empty());
}

}  // namespace
