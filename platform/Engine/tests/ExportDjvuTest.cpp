// DjVu of the fixture batch through the DjVu utilities: the page count and each page's hidden text
// as djvused and djvutxt read them, the files of every mode, the image save formats, and the
// failures when the tools are missing, all leaving no work file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "ExportFixture.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"

namespace ExportDjvuTesting {
namespace {

using EngineTesting::CExportFixture;

// Exports a shared batch of three pages to DjVu and reads the results back with the command-line
// tools, so the files are checked by a reader other than the exporter. The batch is built once for
// the suite, while each test writes into its own output folder. Tests compare three things: the
// files on disk, the files the exporter lists, and the page counts the tools report. After an
// export the batch's temporary folder must hold no file. The callback keeps the exporter's
// messages and does not cancel.
class CDjvuCallback : public IProcessingCallback {
public:
    void PumpMessages() override {}
    bool IsCancelled() override { return false; }
    void ReportPercentage(int) override {}
    void NotifyProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity) override
    {
        messages.push_back(EngineTesting::Utf8Of(text));
    }
    void NotifyProcessingStart() override {}
    void NotifyProcessingEnd() override {}
    std::vector<std::string> messages;
};

// Takes in regular files of every kind, whatever the name says, so a stray file of another type
// also breaks a comparison. A folder that does not exist counts as empty; without that check the
// iterator would throw.
std::vector<std::string> DjvuFilesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Gives the exporter's list the same text form and order as DjvuFilesUnder, so the two compare
// with no regard to the order of listing.
std::vector<std::string> SortedPaths(const PObj::CArray<PObj::CUnicodeString>& paths)
{
    std::vector<std::string> out;
    for (int i = 0; i < paths.Size(); i++)
        out.push_back(EngineTesting::Utf8Of(paths[i]));
    std::sort(out.begin(), out.end());
    return out;
}

// Restores PATH when it goes.
class CPathChange {
public:
    // The old value is copied into a string before setenv runs, as the pointer from getenv may not
    // outlive the change. An unset PATH is kept as empty text.
    explicit CPathChange(const std::string& path) : old(getenv("PATH") ? getenv("PATH") : "")
    {
        setenv("PATH", path.c_str(), 1);
    }
    ~CPathChange() { setenv("PATH", old.c_str(), 1); }
    // A copy would set PATH back a second time when it goes.
    CPathChange(const CPathChange&) = delete;
    CPathChange& operator=(const CPathChange&) = delete;

private:
    std::string old;
};

class ExportDjvu : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The fixture is built inside the scratch folder, so the folder is made first and deleted
        // last.
        scratch = new CTempFolder(PObj::TempFile::GetTemporaryDir());
        fixture = new CExportFixture(scratch->GetName());
    }
    static void TearDownTestSuite()
    {
        delete fixture;
        fixture = nullptr;
        delete scratch;
        scratch = nullptr;
    }
    void SetUp() override
    {
        // A failed assertion here skips the test body and leaves out null, which TearDown may
        // still delete.
        ASSERT_TRUE(EngineTesting::HasTool("djvused")) << "djvulibre-bin is missing";
        out = new CTempFolder(PObj::TempFile::GetTemporaryDir());
    }
    void TearDown() override { delete out; }

    std::string Path(const std::string& name) const { return EngineTesting::Utf8Of(out->GetName()) + "/" + name; }
    std::string Folder() const { return EngineTesting::Utf8Of(out->GetName()); }
    // One path per line, so a failed comparison with "" shows which files were left.
    std::string WorkFiles() const
    {
        std::string listed;
        for (const std::string& file : DjvuFilesUnder(EngineTesting::Utf8Of(fixture->Batch()->GetTempPath())))
            listed += file + "\n";
        return listed;
    }
    std::string Run(const std::vector<std::string>& arguments)
    {
        // The tool's output goes to the suite's folder, not the test's, so that it does not turn
        // up in the listings of Folder().
        const std::string output = EngineTesting::Utf8Of(scratch->GetName()) + "/djvu-tool-output.txt";
        EngineTesting::RunTool(arguments, output);
        return EngineTesting::FileBytes(output);
    }
    // The djvused command n prints the number of pages. Output that is not a number becomes 0,
    // which no test expects.
    int PageCount(const std::string& file) { return std::atoi(Run({"djvused", "-e", "n", file}).c_str()); }

    static CTempFolder* scratch;
    static CExportFixture* fixture;
    CTempFolder* out = nullptr;
};

CTempFolder* ExportDjvu::scratch = nullptr;
CExportFixture* ExportDjvu::fixture = nullptr;

TEST_F(ExportDjvu, TheDocumentHoldsEveryPageWithItsWordsAsText)
{
    const std::string file = Path("doc.djvu");
    CDjvuCallback callback;
    ASSERT_EQ(0u, fixture->Batch()->GetExporter()->Export(Engine::BEF_DjVu, Engine::FEM_SingleFile, fixture->Pages(),
                                                          PObj::CUnicodeString(file.c_str()), &callback, nullptr))
        << (callback.messages.empty() ? "" : callback.messages[0]);
    EXPECT_EQ(3, PageCount(file));
    for (int page = 1; page <= 3; page++) {
        std::string missing;
        std::string text = Run({"djvutxt", "--page=" + std::to_string(page), file});
        // djvutxt marks the ends of lines, paragraphs and regions with control characters.
        std::replace_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
        EXPECT_TRUE(EngineTesting::WordsInOrder(CExportFixture::Words(page), EngineTesting::SplitWords(text), &missing))
            << "page " << page << ": " << missing << "\n" << text;
    }
    EXPECT_EQ("", WorkFiles());
}

TEST_F(ExportDjvu, EveryFileModeWritesTheListedFiles)
{
    // The third row has no blank page to split at: all three pages go to one file, which is still
    // numbered doc_001.
    struct {
        Engine::TFileExportMode mode;
        const char* target;
        std::vector<std::string> names;
    } cases[] = {
        {Engine::FEM_SingleFile, "doc.djvu", {"doc.djvu"}},
        {Engine::FEM_FilePerPage, "doc.djvu", {"doc_001.djvu", "doc_002.djvu", "doc_003.djvu"}},
        {Engine::FEM_CreateFileOnBlankPages, "doc.djvu", {"doc_001.djvu"}},
        {Engine::FEM_WithImageFilesNames, "*.djvu", {"page1.djvu", "page2.djvu", "page3.djvu"}},
    };
    IBatchExporter* exporter = fixture->Batch()->GetExporter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Files of the previous mode would otherwise show up in this mode's listing.
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directory(Folder());
        const PObj::CUnicodeString target(Path(c.target).c_str());
        ASSERT_EQ(0u, exporter->Export(Engine::BEF_DjVu, c.mode, fixture->Pages(), target, nullptr, nullptr));
        std::vector<std::string> expected;
        for (const std::string& name : c.names)
            expected.push_back(Path(name));
        EXPECT_EQ(expected, DjvuFilesUnder(Folder()));
        PObj::CArray<PObj::CUnicodeString> files, second;
        exporter->GetExportedFiles(Engine::BEF_DjVu, c.mode, fixture->Pages(), target, files, second);
        EXPECT_EQ(expected, SortedPaths(files));
        EXPECT_EQ(0, second.Size());
        // The sum is 3 in every mode, as one file of three pages or as three files of one.
        int pages = 0;
        for (const std::string& file : expected)
            pages += PageCount(file);
        EXPECT_EQ(3, pages);
    }
}

TEST_F(ExportDjvu, PageImagesSaveInEveryColourKind)
{
    IBatchExporter* exporter = fixture->Batch()->GetExporter();
    for (Engine::TShellImageSaveFormat format :
         {Engine::SISF_DjVuBw, Engine::SISF_DjVuGray, Engine::SISF_DjVuColor}) {
        SCOPED_TRACE(format);
        // The format's number is part of the name, which is why the black-and-white file is read
        // below as all39.djvu and the colour one as all41.djvu.
        const std::string one = Path("all" + std::to_string(format) + ".djvu");
        ASSERT_EQ(0u, exporter->SaveImages(format, fixture->Pages(), PObj::CUnicodeString(one.c_str()), 0, nullptr));
        EXPECT_EQ(3, PageCount(one));
        // The folder is not made here, so the save has to create it. The argument 1 asks for a
        // file per page, where the 0 above put all pages in one.
        const PObj::CUnicodeString each(Path("each" + std::to_string(format) + "/page.djvu").c_str());
        ASSERT_EQ(0u, exporter->SaveImages(format, fixture->Pages(), each, 1, nullptr));
        PObj::CArray<PObj::CUnicodeString> listed;
        exporter->GetImageFiles(format, fixture->Pages(), each, 1, listed);
        EXPECT_EQ(DjvuFilesUnder(Path("each" + std::to_string(format))), SortedPaths(listed));
        ASSERT_EQ(3, listed.Size());
        EXPECT_EQ(1, PageCount(EngineTesting::Utf8Of(listed[0])));
    }
    // The information of a black-and-white page names its JB2 image; a colour one its IW44 image.
    EXPECT_NE(std::string::npos, Run({"djvudump", Path("all39.djvu")}).find("Sjbz"));
    EXPECT_NE(std::string::npos, Run({"djvudump", Path("all41.djvu")}).find("BG44"));
    EXPECT_EQ("", WorkFiles());
}

TEST_F(ExportDjvu, MissingToolsFailWithAMessageAndLeaveNothing)
{
    CTempFolder empty(PObj::TempFile::GetTemporaryDir());
    // Declared after the empty folder, so it is destroyed first and PATH is back before that
    // folder goes.
    CPathChange path(EngineTesting::Utf8Of(empty.GetName()));
    CDjvuCallback callback;
    IBatchExporter* exporter = fixture->Batch()->GetExporter();
    EXPECT_NE(0u, exporter->Export(Engine::BEF_DjVu, Engine::FEM_FilePerPage, fixture->Pages(),
                                   PObj::CUnicodeString(Path("doc.djvu").c_str()), &callback, nullptr));
    EXPECT_NE(0u, exporter->SaveImages(Engine::SISF_DjVuBw, fixture->Pages(),
                                       PObj::CUnicodeString(Path("images.djvu").c_str()), 0, &callback));
    EXPECT_TRUE(DjvuFilesUnder(Folder()).empty());
    EXPECT_EQ("", WorkFiles());
    // One message from the export and one from the image save.
    ASSERT_EQ(2u, callback.messages.size());
    for (const std::string& message : callback.messages)
        EXPECT_NE(std::string::npos, message.find("was not found")) << message;
}

}  // namespace
}  // namespace ExportDjvuTesting
