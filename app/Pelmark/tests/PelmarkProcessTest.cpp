// The whole road through the real modules: Pelmark started as a process on generated page images
// reads them and writes DOCX, PDF and TXT; Ctrl-C stops a long run and leaves no output.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <leptonica/allheaders.h>
#include <sys/resource.h>

#include "Engine/Batch.h"
#include "EngineTesting.h"
#include "MinimalPdf.h"
#include "ExportFixture.h"
#include "HostilePdfs.h"
#include "PageGenerator.h"
#include "PelmarkTesting.h"
#include "PObj/SanitizedNew.h"

namespace {

PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::CUnicodeString(text.data(), static_cast<int>(text.size()), PObj::CP_UTF8);
}

class PelmarkProcess : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(root.Path().empty());
        std::filesystem::create_directories(root.Path() + "/out");
        for (unsigned n = 1; n <= 2; n++) {
            const std::string page = root.Path() + "/page " + std::to_string(n) + ".png";
            std::vector<std::string> words = PelmarkTesting::WriteTextPage(page, 10 + n);
            ASSERT_FALSE(words.empty());
            expected.insert(expected.end(), words.begin(), words.end());
            pages.push_back(page);
        }
    }
    std::vector<std::string> Arguments(const std::string& output) const
    {
        std::vector<std::string> arguments = {"-file"};
        arguments.insert(arguments.end(), pages.begin(), pages.end());
        arguments.insert(arguments.end(), {"-lang", "English", "-out", output});
        return arguments;
    }

    PelmarkTesting::CTempFolder root;
    std::vector<std::string> pages;
    std::vector<std::string> expected;
};

TEST_F(PelmarkProcess, TwoPagesBecomeDocxPdfAndTxtHoldingTheirWords)
{
    const std::string out = root.Path() + "/out";
    for (const char* extension : {"txt", "pdf", "docx"}) {
        const std::string output = out + "/two pages." + extension;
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
        int last = -1;
        for (const std::string& line : lines) {
            if (line.empty())
                continue;
            EXPECT_TRUE(line.rfind("opening", 0) == 0 || line.rfind("reading", 0) == 0 || line.rfind("exporting", 0) == 0)
                << line;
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
    EXPECT_GE(PelmarkTesting::ShareOfWords(expected, text), 0.95);

    ASSERT_EQ(0, EngineTesting::RunTool({"pdftotext", out + "/two pages.pdf", root.Path() + "/pdf.txt"}));
    const std::vector<std::string> pdf = EngineTesting::SplitWords(EngineTesting::FileBytes(root.Path() + "/pdf.txt"));
    EXPECT_GE(PelmarkTesting::ShareOfWords(expected, pdf), 0.95);
    EXPECT_GE(PelmarkTesting::ShareOfWords(text, pdf), 0.95);

    ASSERT_EQ(0, EngineTesting::RunTool({"unzip", "-p", out + "/two pages.docx", "word/document.xml"},
                                        root.Path() + "/document.xml"));
    EXPECT_EQ(0, EngineTesting::RunTool({"xmllint", "--noout", root.Path() + "/document.xml"}));
    const std::string document = EngineTesting::FileBytes(root.Path() + "/document.xml");
    for (const std::string& word : {expected.front(), expected.back()})
        EXPECT_NE(std::string::npos, document.find(word)) << word;
}

TEST_F(PelmarkProcess, CtrlCStopsALongRunAndLeavesNoOutput)
{
    // A long run: the two pages many times over.
    std::vector<std::string> arguments = {"-file"};
    for (int i = 0; i < 12; i++)
        arguments.insert(arguments.end(), pages.begin(), pages.end());
    const std::string output = root.Path() + "/out/long.pdf";
    arguments.insert(arguments.end(), {"-lang", "English", "-out", output});
    PelmarkTesting::CTempFolder home;
    PelmarkTesting::CPelmarkProcess process(arguments, home.Path());
    ASSERT_TRUE(process.Start());
    // Interrupted once the reading is under way.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (process.ErrorsSoFar().find('%') == std::string::npos && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    process.Signal(SIGINT);
    PelmarkTesting::CRunResult result = process.Wait(60);
    ASSERT_FALSE(result.TimedOut) << result.Errors;
    EXPECT_EQ(128 + SIGINT, result.Status) << result.Errors;
    EXPECT_NE(std::string::npos, result.Errors.find("Pelmark: interrupted; stopping")) << result.Errors;
    EXPECT_TRUE(PelmarkTesting::FilesIn(root.Path() + "/out").empty());
}

// A page whose forms draw one another 2^30 times: Ctrl-C inside its render ends the run within a
// second, as elsewhere.
TEST_F(PelmarkProcess, CtrlCEndsARunInsideALongRenderWithinASecond)
{
    const std::string pdf = root.Path() + "/forms.pdf";
    std::ofstream(pdf, std::ios::binary) << EngineTesting::FormTreePdf(31, 2);
    PelmarkTesting::CTempFolder home;
    PelmarkTesting::CPelmarkProcess process({"-file", pdf, "-lang", "English", "-out", root.Path() + "/out/forms.txt"},
                                            home.Path());
    ASSERT_TRUE(process.Start());
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (process.ErrorsSoFar().find("opening file 1 of 1") == std::string::npos &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::seconds(2));  // well inside the render
    const auto interrupted = std::chrono::steady_clock::now();
    process.Signal(SIGINT);
    PelmarkTesting::CRunResult result = process.Wait(60);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - interrupted).count();
    ASSERT_FALSE(result.TimedOut) << result.Errors;
    EXPECT_EQ(128 + SIGINT, result.Status) << result.Errors;
    // Well under a second on an idle machine; a busy one is given fifteen (a machine loaded four
    // times over took eleven in the window), below the 30 s the page would draw for on an idle one.
    EXPECT_LT(seconds, 15.0) << result.Errors;
    EXPECT_TRUE(PelmarkTesting::FilesIn(root.Path() + "/out").empty());
}

// A 50 KB file of 25 million numbers before one operator: its page is read in under 300 MB and
// soon: about 5 s of processor time, against minutes unbounded (the processor time, not the time
// on the clock, which a busy machine stretches).
TEST_F(PelmarkProcess, AnOperandFloodIsReadSoonInLittleMemory)
{
    const std::string pdf = root.Path() + "/flood.pdf";
    std::ofstream(pdf, std::ios::binary) << EngineTesting::OperandFloodPdf(25000000);
    ASSERT_LT(std::filesystem::file_size(pdf), 100000u);
    PelmarkTesting::CTempFolder home;
    PelmarkTesting::CRunResult result =
        PelmarkTesting::RunPelmark({"-file", pdf, "-lang", "English", "-out", root.Path() + "/out/flood.txt"}, home.Path(), 300);
    ASSERT_FALSE(result.TimedOut) << result.Errors;
    EXPECT_LT(result.CpuSeconds, 30) << result.Errors;
    EXPECT_LT(result.PeakMegabytes, 300) << result.Errors;
    EXPECT_TRUE(result.Status == 0 || result.Errors.find("flood.pdf") != std::string::npos) << result.Errors;
}

// A job killed outright leaves its working copy of the document; the next job removes it, and
// never the folder of a document the user may want back.
TEST_F(PelmarkProcess, TheNextJobRemovesTheWorkingCopyOfAKilledOne)
{
    std::vector<std::string> arguments = {"-file"};
    for (int i = 0; i < 12; i++)
        arguments.insert(arguments.end(), pages.begin(), pages.end());
    arguments.insert(arguments.end(), {"-lang", "English", "-out", root.Path() + "/out/killed.pdf"});
    PelmarkTesting::CTempFolder home;
    const std::string untitled = home.Path() + "/state/Pelmark/untitled";
    // A lost document of a window session, which must stay.
    const std::string lost = untitled + "/Untitled.VQ12.7";
    std::filesystem::create_directories(lost);
    ASSERT_TRUE(EngineTesting::WriteFileBytes(lost + "/Untitled12.exl", ""));
    {
        PelmarkTesting::CPelmarkProcess process(arguments, home.Path());
        ASSERT_TRUE(process.Start());
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (process.ErrorsSoFar().find('%') == std::string::npos && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        process.Signal(SIGKILL);
        process.Wait(60);
    }
    std::vector<std::string> left;
    for (const std::string& name : PelmarkTesting::FilesIn(untitled))
        if (name != "Untitled.VQ12.7" && std::filesystem::exists(untitled + "/" + name + "/Untitled12.job"))
            left.push_back(name);
    ASSERT_EQ(1u, left.size());

    PageGenerator::CPage blank;
    const std::string page = root.Path() + "/blank.png";
    ASSERT_TRUE(PageGenerator::WritePng(blank, page));
    PelmarkTesting::CRunResult next =
        PelmarkTesting::RunPelmark({"-file", page, "-out", root.Path() + "/out/next.txt"}, home.Path(), 120);
    ASSERT_FALSE(next.TimedOut) << next.Errors;
    EXPECT_EQ(0, next.Status) << next.Errors;
    EXPECT_FALSE(std::filesystem::exists(untitled + "/" + left[0]));
    EXPECT_TRUE(std::filesystem::exists(lost + "/Untitled12.exl"));
}

// A conversion keeps nothing: a home the user cannot write into (and no folders of its own for
// settings, data, state and caches) does not stop it; one line names the folder.
TEST_F(PelmarkProcess, AHomeThatCannotBeWrittenStillConvertsAndNamesTheFolder)
{
    PelmarkTesting::CTempFolder home;
    const std::string output = root.Path() + "/out/shut home.txt";
    PelmarkTesting::CPelmarkProcess process(Arguments(output), home.Path());
    process.ShutTheHome();
    ASSERT_TRUE(process.Start());
    const PelmarkTesting::CRunResult result = process.Wait(300);
    ASSERT_FALSE(result.TimedOut) << result.Errors;
    EXPECT_EQ(0, result.Status) << result.Errors;
    const std::vector<std::string> lines = PelmarkTesting::HostLines(result.Errors);
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                     "Pelmark: the folder " + home.Path() + "/shut cannot be written: this run keeps no settings or documents"))
        << result.Errors;
    const std::vector<std::string> text = EngineTesting::SplitWords(EngineTesting::FileBytes(output));
    EXPECT_GE(PelmarkTesting::ShareOfWords(expected, text), 0.95);
}

// What a conversion keeps of its own (settings, data, state, caches, its temporary folder) is the
// user's alone: no file or folder it made there is open to the group or others.
TEST_F(PelmarkProcess, WhatAConversionKeepsIsTheUsersAlone)
{
    PelmarkTesting::CTempFolder home;
    const PelmarkTesting::CRunResult result =
        PelmarkTesting::RunPelmark(Arguments(root.Path() + "/out/modes.txt"), home.Path(), 300);
    ASSERT_FALSE(result.TimedOut) << result.Errors;
    ASSERT_EQ(0, result.Status) << result.Errors;
    EXPECT_EQ("", PelmarkTesting::OpenToOthers(home.Path()));
}

// A blank white page is a result: an empty text, a document with an empty page, a PDF with the
// page's image; status 0 and a warning that no text was found.
TEST_F(PelmarkProcess, ABlankPageGivesAnEmptyDocumentAndAWarning)
{
    PageGenerator::CPage blank;
    const std::string page = root.Path() + "/blank.png";
    ASSERT_TRUE(PageGenerator::WritePng(blank, page));
    const std::string out = root.Path() + "/out";
    for (const char* extension : {"txt", "docx", "pdf"}) {
        const std::string output = out + "/blank." + extension;
        PelmarkTesting::CTempFolder home;
        PelmarkTesting::CRunResult result = PelmarkTesting::RunPelmark({"-file", page, "-out", output}, home.Path(), 120);
        ASSERT_FALSE(result.TimedOut) << extension;
        EXPECT_EQ(0, result.Status) << extension << "\n" << result.Errors;
        EXPECT_NE(std::string::npos, result.Errors.find("\nwarning: no text was found on the pages\n")) << result.Errors;
        EXPECT_EQ(std::string::npos, result.Errors.find("was not written")) << result.Errors;
        ASSERT_TRUE(std::filesystem::exists(output)) << extension;
    }
    // No text: nothing but the byte-order mark of the user's UTF-8 text setting, when it is on.
    std::string blankText = EngineTesting::FileBytes(out + "/blank.txt");
    if (blankText.rfind("\xEF\xBB\xBF", 0) == 0)
        blankText.erase(0, 3);
    EXPECT_EQ("", blankText);
    ASSERT_EQ(0, EngineTesting::RunTool({"unzip", "-p", out + "/blank.docx", "word/document.xml"}, root.Path() + "/d.xml"));
    EXPECT_EQ(0, EngineTesting::RunTool({"xmllint", "--noout", root.Path() + "/d.xml"}));
    EXPECT_NE(std::string::npos, EngineTesting::FileBytes(root.Path() + "/d.xml").find("<w:body>"));
    ASSERT_EQ(0, EngineTesting::RunTool({"pdfimages", "-list", out + "/blank.pdf"}, root.Path() + "/images.txt"));
    // The listing's two heading lines and one line for the page's image.
    const std::string images = EngineTesting::FileBytes(root.Path() + "/images.txt");
    EXPECT_EQ(3, std::count(images.begin(), images.end(), '\n')) << images;
}

// A kept document named with -batch and -out is converted to the file and the run ends by itself,
// as a run of -file does; the folder stays as it was, its untitled marker or not.
TEST_F(PelmarkProcess, AKeptDocumentIsConvertedWithBatchAndOut)
{
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "a lost untitled document" : "a document");
        const std::string folder = root.Path() + (lost ? "/lost document" : "/kept document");
        {
            PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
            batch->Create(Wide(folder));
            PObj::CArray<PObj::CUnicodeString> paths;
            for (const std::string& page : pages)
                paths.Add(Wide(page));
            CBatchPagesArray added;
            batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
            ASSERT_EQ(2, added.Size());
            batch->Close();
        }
        if (lost) {
            ASSERT_TRUE(EngineTesting::WriteFileBytes(folder + "/Untitled12.exl", ""));
        }
        const std::string output = root.Path() + "/out/" + (lost ? "lost.txt" : "kept.txt");
        PelmarkTesting::CTempFolder home;
        PelmarkTesting::CRunResult result =
            PelmarkTesting::RunPelmark({"-batch", folder, "-lang", "English", "-out", output}, home.Path(), 240);
        ASSERT_FALSE(result.TimedOut) << result.Errors;
        EXPECT_EQ(0, result.Status) << result.Errors;
        ASSERT_TRUE(std::filesystem::exists(output)) << result.Errors;
        const std::vector<std::string> text = EngineTesting::SplitWords(EngineTesting::FileBytes(output));
        EXPECT_GE(PelmarkTesting::ShareOfWords(expected, text), 0.9);
        EXPECT_TRUE(std::filesystem::exists(folder + "/engine.xml"));
        PObj::CPtr<IBatch> again = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        again->Open(Wide(folder));
        EXPECT_EQ(2, again->GetPages()->GetCount());
        again->Close();
    }
    // A folder that is not there is refused before anything starts.
    PelmarkTesting::CTempFolder home;
    PelmarkTesting::CRunResult missing = PelmarkTesting::RunPelmark(
        {"-batch", root.Path() + "/no such folder", "-out", root.Path() + "/out/none.txt"}, home.Path(), 60);
    EXPECT_NE(0, missing.Status);
    EXPECT_NE(std::string::npos, missing.Errors.find("does not exist")) << missing.Errors;
}

// A page whose working copies would not fit the memory the process may use is refused from the
// file's header, before anything is decoded, with a line that says what it needs and the limit.
TEST_F(PelmarkProcess, APageTooLargeForTheMemoryIsRefusedBeforeItIsDecoded)
{
    if (POBJ_SANITIZER_SERVES_NEW)
        GTEST_SKIP() << "a sanitizer's shadow memory does not fit in a limit of the process's data";
    const std::string page = root.Path() + "/large.png";
    Pix* pix = pixCreate(10000, 10000, 1);  // white: 12 MB here, 400 MB as a page at work
    ASSERT_NE(nullptr, pix);
    ASSERT_TRUE(PageGenerator::WritePng(pix, page));
    pixDestroy(&pix);
    const std::string output = root.Path() + "/out/large.txt";
    // The program runs with 1 GiB of data: a page may take a quarter of it.
    struct rlimit before;
    ASSERT_EQ(0, ::getrlimit(RLIMIT_DATA, &before));
    struct rlimit limited = before;
    limited.rlim_cur = 1024L * 1024 * 1024;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_DATA, &limited));
    PelmarkTesting::CTempFolder home;
    PelmarkTesting::CPelmarkProcess process({"-file", page, "-out", output}, home.Path());
    const bool started = process.Start();
    ::setrlimit(RLIMIT_DATA, &before);
    ASSERT_TRUE(started);
    const auto begin = std::chrono::steady_clock::now();
    PelmarkTesting::CRunResult result = process.Wait(120);
    ASSERT_FALSE(result.TimedOut);
    EXPECT_EQ(1, result.Status) << result.Errors;
    EXPECT_NE(std::string::npos,
              result.Errors.find("The image " + page + " is too large for the memory: its page needs 382 MB, and a page "
                                 "may take at most 256 MB."))
        << result.Errors;
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
    EXPECT_FALSE(std::filesystem::exists(output));
    for (const std::string& line : PelmarkTesting::HostLines(result.Errors))
        EXPECT_EQ(std::string::npos, line.find("0x")) << "an object dump: " << line;
}

// Names relative to the current folder, the input's and the output's, for the formats whose
// writers run outside programs in a folder of their own (DjVu) and for those written in place; a
// writer that fails after the reading tells its failure once.
TEST_F(PelmarkProcess, RelativeNamesAreTakenFromTheCurrentFolder)
{
    PageGenerator::CPage blank;
    const std::string work = root.Path() + "/work";
    std::filesystem::create_directories(work + "/sub");
    ASSERT_TRUE(PageGenerator::WritePng(blank, work + "/blank.png"));
    for (const char* output : {"book.djvu", "sub/book.djvu", "book.pdf", "sub/book.docx"}) {
        PelmarkTesting::CTempFolder home;
        PelmarkTesting::CRunResult result = PelmarkTesting::RunPelmark({"-file", "blank.png", "-out", output}, home.Path(), 120, work);
        ASSERT_FALSE(result.TimedOut) << output;
        EXPECT_EQ(0, result.Status) << output << "\n" << result.Errors;
        EXPECT_GT(std::filesystem::exists(work + "/" + output) ? std::filesystem::file_size(work + "/" + output) : 0u, 0u)
            << output;
    }
    // The bundling tool fails: one line with its failure, and the line saying what was not written
    // does not repeat it.
    const std::string tools = root.Path() + "/tools";
    std::filesystem::create_directories(tools);
    {
        std::ofstream failing(tools + "/djvm");
        failing << "#!/bin/sh\nexit 3\n";
    }
    std::filesystem::permissions(tools + "/djvm", std::filesystem::perms::owner_all);
    const std::string path = ::getenv("PATH") ? ::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (tools + ":" + path).c_str(), 1);
    PelmarkTesting::CTempFolder home;
    PelmarkTesting::CRunResult failed = PelmarkTesting::RunPelmark({"-file", "blank.png", "-out", "failed.djvu"}, home.Path(), 120, work);
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_FALSE(failed.TimedOut);
    EXPECT_EQ(1, failed.Status) << failed.Errors;
    EXPECT_FALSE(std::filesystem::exists(work + "/failed.djvu"));
    const std::vector<std::string> lines = PelmarkTesting::HostLines(failed.Errors);
    const auto telling = std::count_if(lines.begin(), lines.end(),
                                       [](const std::string& line) { return line.find("djvm") != std::string::npos; });
    EXPECT_EQ(1, telling) << failed.Errors;
    EXPECT_NE(std::string::npos, failed.Errors.find("\"failed.djvu\" was not written\n")) << failed.Errors;
}

// Names are bytes: an image whose name is not UTF-8 opens as given, and a missing one is named
// with its bytes escaped.
TEST_F(PelmarkProcess, AFileNameThatIsNotUtf8OpensAsGiven)
{
    const std::string name = root.Path() + "/page\xFF\xFE.png";
    std::filesystem::copy_file(pages[0], name);
    const std::string output = root.Path() + "/out/\xFF\xFEtext.txt";
    PelmarkTesting::CTempFolder home;
    PelmarkTesting::CRunResult result =
        PelmarkTesting::RunPelmark({"-file", name, "-lang", "English", "-out", output}, home.Path(), 120);
    ASSERT_FALSE(result.TimedOut);
    EXPECT_EQ(0, result.Status) << result.Errors;
    ASSERT_TRUE(std::filesystem::exists(output));
    // The first page's words: nearly every word read is one of the pages'.
    const std::vector<std::string> text = EngineTesting::SplitWords(EngineTesting::FileBytes(output));
    EXPECT_GT(text.size(), 20u);
    EXPECT_GE(PelmarkTesting::ShareOfWords(text, expected), 0.9);

    PelmarkTesting::CTempFolder home2;
    result = PelmarkTesting::RunPelmark({"-file", root.Path() + "/gone\xFF.png", "-out", root.Path() + "/out/x.txt"},
                                        home2.Path(), 60);
    EXPECT_EQ(2, result.Status) << result.Errors;
    EXPECT_NE(std::string::npos, result.Errors.find("/gone\\xFF.png\" does not exist")) << result.Errors;
}

// A PDF file of pages of text in Helvetica (a line each).
std::string WriteTextPdf(const std::string& path, const std::vector<std::string>& lines)
{
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (const std::string& line : lines) {
        const size_t page = objects.size() + 1;
        kids += std::to_string(page) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
                          "/Contents " + std::to_string(page + 1) + " 0 R >>");
        const std::string stream = "BT /F1 14 Tf 72 760 Td (" + line + ") Tj ET";
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(lines.size()) + " >>";
    EngineTesting::WriteFileBytes(path, PObjTesting::PdfOfObjects(objects));
    return path;
}

// The pages of a PDF file that keep their own text are named on the user's standard error, once
// for the file and not in the log alone; a page image beside it is read as usual.
TEST_F(PelmarkProcess, ThePdfPagesThatKeepTheirTextAreNamedOnStandardErrorOnce)
{
    const std::string pdf = WriteTextPdf(root.Path() + "/letter.pdf",
                                         {"The harbour lights were burning late that evening", "A second page of the letter"});
    const std::string output = root.Path() + "/out/letter.txt";
    PelmarkTesting::CTempFolder home;
    PelmarkTesting::CRunResult result =
        PelmarkTesting::RunPelmark({"-file", pdf, pages[0], "-lang", "English", "-out", output}, home.Path(), 180);
    ASSERT_FALSE(result.TimedOut);
    EXPECT_EQ(0, result.Status) << result.Errors;
    const std::string told = "Pelmark: " + pdf + ": pages 1 and 2 have text of their own; kept";
    const std::vector<std::string> lines = PelmarkTesting::HostLines(result.Errors);
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), told)) << result.Errors;
    const std::vector<std::string> text = EngineTesting::SplitWords(EngineTesting::FileBytes(output));
    EXPECT_NE(text.end(), std::find(text.begin(), text.end(), "harbour")) << EngineTesting::FileBytes(output);
    EXPECT_NE(text.end(), std::find(text.begin(), text.end(), "letter")) << EngineTesting::FileBytes(output);
    EXPECT_GT(text.size(), 60u);
}

}  // namespace
