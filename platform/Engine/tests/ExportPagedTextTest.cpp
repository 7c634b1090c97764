// Recognised text that no document may carry (C0 controls, lone surrogates, non-characters) and
// text that must be escaped (quotes, backslashes, markup) on the pages of a memory batch: PDF and
// DjVu stay valid and keep every other character.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <spawn.h>

#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"

extern char** environ;

namespace ExportPagedTextTesting {
namespace {

// Runs the program (no shell) with its output into the file; its exit code, -1 when it did not run.
int RunInto(const std::vector<std::string>& arguments, const std::string& output)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return std::string();
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    fclose(file);
    return bytes;
}

// Keeps the messages of a call.
class CMessages : public IProcessingCallback {
public:
    void PumpMessages() override {}
    bool IsCancelled() override { return false; }
    void ReportPercentage(int) override {}
    void NotifyProcessingMessage(const PObj::CUnicodeString& message, Engine::TWarningSeverity) override
    {
        text += EngineTesting::Utf8Of(message) + "\n";
    }
    void NotifyProcessingStart() override {}
    void NotifyProcessingEnd() override {}
    std::string text;
};

class ExportPagedText : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        EngineTesting::CPageFixture fixture;
        fixture.Width = 800;
        fixture.Height = 600;
        fixture.Resolution = 200;
        PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch, fixture);
        {
            EngineTesting::CPageLocked locked(page);
            IBlock* root = page->GetLayout()->GetBlock();
            IBlock* block = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(40, 40, 760, 300));
            std::wstring bad = L"alpha\x01" L"beta ";
            bad.push_back(static_cast<wchar_t>(0xD800));  // a lone surrogate
            bad += L"gamma\x1F" L" \"delta\" back\\slash <tag>&amp; \x00E9t\x00E9 \x0416\x0443\x043A ";
            bad.push_back(static_cast<wchar_t>(0xFFFF));
            bad += L"omega up\x0B" L"down";  // a line break inside the paragraph
            EngineTesting::AddText(page, block, {bad, L"second paragraph"});
        }
        pages.Add(page);
    }
    void TearDown() override { batch->Close(); }
    std::string Path(const std::string& name) const { return EngineTesting::Utf8Of(scratch.GetName()) + "/" + name; }

    CTempFolder scratch{PObj::TempFile::GetTemporaryDir()};
    PObj::CPtr<IBatch> batch;
    CBatchPagesArray pages;
};

const char* const Expected = "alphabeta gamma \"delta\" back\\slash <tag>&amp; \xC3\xA9t\xC3\xA9 "
                             "\xD0\x96\xD1\x83\xD0\xBA omega up down";

// Blanks, line breaks and other control characters folded to single blanks.
std::string Folded(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // djvutxt marks lines, paragraphs and pages with control characters.
        const bool blank = c == ' ' || (static_cast<unsigned char>(c) < 0x20);
        if (blank && (out.empty() || out.back() == ' '))
            continue;
        out.push_back(blank ? ' ' : c);
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

TEST_F(ExportPagedText, PdfKeepsEveryCharacterADocumentMayCarry)
{
    for (int mode = 0; mode <= 2; mode++) {
        SCOPED_TRACE(mode);
        batch->GetOptions()->ExportOptions()->PDFExportOptions()->SetMode(mode);
        const std::string pdf = Path("text" + std::to_string(mode) + ".pdf");
        ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_PDF, Engine::FEM_SingleFile, pages,
                                                   PObj::CUnicodeString(pdf.c_str()), nullptr, nullptr));
        EXPECT_EQ(0, RunInto({"qpdf", "--check", pdf}, Path("check.txt"))) << ReadAll(Path("check.txt"));
        ASSERT_EQ(0, RunInto({"pdftotext", "-q", pdf, "-"}, Path("text.txt")));
        const std::string text = Folded(ReadAll(Path("text.txt")));
        EXPECT_EQ(std::string(Expected) + " second paragraph", text);
    }
}

TEST_F(ExportPagedText, DjvuTextLayerKeepsEveryCharacterADocumentMayCarry)
{
    const std::string djvu = Path("text.djvu");
    CMessages messages;
    ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_DjVu, Engine::FEM_SingleFile, pages,
                                               PObj::CUnicodeString(djvu.c_str()), &messages, nullptr))
        << messages.text;
    ASSERT_EQ(0, RunInto({"djvutxt", djvu}, Path("djvu.txt")));
    EXPECT_EQ(std::string(Expected) + " second paragraph", Folded(ReadAll(Path("djvu.txt"))));
}

}  // namespace
}  // namespace ExportPagedTextTesting
