// Recognised text that no document may carry (C0 controls, lone surrogates, non-characters) and
// text that must be escaped (quotes, backslashes, markup) on the pages of a memory batch: PDF and
// DjVu stay valid and keep every other character. Words with the boxes where they were recognised
// are set there, in the PDF's invisible text layer over the page image and in the DjVu text layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <spawn.h>

#include "EngineTesting.h"
#include "PObj/Ptr.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"

// Each test builds a one-page memory batch in its fixture's SetUp, exports it into a scratch
// folder, then runs command-line PDF and DjVu tools on the result and compares what they print.
// RunInto captures a tool's output in a file, ReadAll loads it, and Folded evens out the spacing
// so that tools with different line and page marks can be held to one expected string. The first
// fixture supplies awkward characters without boxes, the second plain words with known boxes. The
// tools have to be found on the PATH: one that does not run gives a non-zero result and fails the
// test.
extern char** environ;

namespace ExportPagedTextTesting {
namespace {

// Runs the program (no shell) with its output into the file; its exit code, -1 when it did not run.
int RunInto(const std::vector<std::string>& arguments, const std::string& output)
{
    // The pointers borrow the strings of the arguments, which outlive the spawn; the cast only
    // satisfies the signature of posix_spawnp.
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order added, so descriptor 1 already points to the file when it is
    // copied to 2. Error messages therefore land in the same file as the normal output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    // Waiting here means the output file is complete before a caller reads it.
    waitpid(pid, &status, 0);
    // A tool killed by a signal has no exit code and also gives -1, so a crash cannot pass for
    // success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as an empty string, the same as an empty file; callers that
// compare two files must also check that there is something in them.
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
        // One message per line, so the collected text can be streamed into a failed assertion.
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
            // The literal is split after \x01 because a hex escape takes in every hex digit that
            // follows: the "be" of "beta" would become part of the number. The same holds for \x0B
            // before "down".
            std::wstring bad = L"alpha\x01" L"beta ";
            // The next character is "g", so no low surrogate completes the pair.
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

    // Declared first and so destroyed last: the folder outlives the batch and the page list.
    CTempFolder scratch{PObj::TempFile::GetTemporaryDir()};
    PObj::CPtr<IBatch> batch;
    CBatchPagesArray pages;
};

// What is left of the first paragraph, in UTF-8: \x01, \x1F, the surrogate and U+FFFF vanish
// without a replacement, the line break counts as a blank after folding, and "&amp;" stays five
// literal characters. A \x01 that survived would fold to "alpha beta" and fail the comparison.
const char* const Expected = "alphabeta gamma \"delta\" back\\slash <tag>&amp; \xC3\xA9t\xC3\xA9 "
                             "\xD0\x96\xD1\x83\xD0\xBA omega up down";

// Blanks, line breaks and other control characters folded to single blanks.
std::string Folded(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // djvutxt marks lines, paragraphs and pages with control characters.
        const bool blank = c == ' ' || (static_cast<unsigned char>(c) < 0x20);
        // Skips leading blanks and all but the first of a run, so "a\n\f b\n" becomes "a b " here
        // and loses its last blank below. The unsigned cast above matters: as negative chars,
        // UTF-8 bytes such as 0xC3 would count as blanks.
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
        // qpdf exits with a non-zero code for warnings as well as errors, so a file that is merely
        // repairable fails too. The text is still compared after such a failure.
        EXPECT_EQ(0, RunInto({"qpdf", "--check", pdf}, Path("check.txt"))) << ReadAll(Path("check.txt"));
        // The "-" sends the text to standard output, which RunInto redirects; -q keeps messages
        // out of that same file.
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

// A page at 144 dpi whose block holds two lines of words, each character recognised in a box
// 20 x 30 pixels: "alpha beta" from (100, 100), "gamma" from (100, 200).
class ExportRecognisedPlaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        EngineTesting::CPageFixture fixture;
        fixture.Width = 1000;
        fixture.Height = 800;
        fixture.Resolution = 144;
        PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch, fixture);
        {
            EngineTesting::CPageLocked locked(page);
            IBlock* root = page->GetLayout()->GetBlock();
            // The block encloses all the boxes set below, which reach x = 300 and y = 230.
            IBlock* block = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(80, 80, 900, 260));
            IText* text = EngineTesting::AddText(page, block, {L"alpha beta", L"gamma"});
            for (int p = 0; p < 2; p++) {
                IAbstractTextParagraph* paragraph = text->GetParagraph(p);
                for (int i = 0; i < paragraph->GetLength(); i++) {
                    PObj::CPtr<IRecognizedCharParams> recognised =
                        PObj::CreateObject<IRecognizedCharParams>(L"Text.RecognizedCharParams");
                    // The "b" of "beta" is character 6 of paragraph 0, so its box starts at 100 +
                    // 20 * 6 = 220; the blank before it takes 200 to 220.
                    const int left = 100 + 20 * i, top = 100 + 100 * p;
                    recognised->SetRect(PObj::CRect(left, top, left + 20, top + 30));
                    paragraph->SetRecognizedParams(i, recognised.Ptr());
                }
            }
        }
        pages.Add(page);
    }
    void TearDown() override { batch->Close(); }
    std::string Path(const std::string& name) const { return EngineTesting::Utf8Of(scratch.GetName()) + "/" + name; }

    CTempFolder scratch{PObj::TempFile::GetTemporaryDir()};
    PObj::CPtr<IBatch> batch;
    CBatchPagesArray pages;
};

// The number after the attribute in the text, from the position on.
double NumberAfter(const std::string& text, const std::string& attribute, size_t from)
{
    // Searching for the name with its =" and then skipping those two characters puts atof on the
    // first digit; it stops at the closing quote. A missing attribute gives -1.
    const size_t at = text.find(attribute + "=\"", from);
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + attribute.size() + 2);
}

TEST_F(ExportRecognisedPlaces, PdfSetsTheWordsUnderTheImageWhereTheyWereRecognised)
{
    batch->GetOptions()->ExportOptions()->PDFExportOptions()->SetMode(Engine::PEM_TextUnderImage);
    const std::string pdf = Path("placed.pdf");
    ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_PDF, Engine::FEM_SingleFile, pages,
                                               PObj::CUnicodeString(pdf.c_str()), nullptr, nullptr));
    // With -bbox the words go to the named HTML file, so out.txt receives only messages.
    ASSERT_EQ(0, RunInto({"pdftotext", "-bbox", pdf, Path("boxes.html")}, Path("out.txt")));
    const std::string boxes = ReadAll(Path("boxes.html"));
    // Points at 144 dpi: half the pixels. Each word starts at its first character's box and lies
    // within its line's height.
    struct {
        const char* word;
        // For "beta", the pixel box from 220, 100 with bottom 130 becomes left 110, top 50 and
        // bottom 65.
        double left, top, bottom;
    } words[] = {{"alpha", 50, 50, 65}, {"beta", 110, 50, 65}, {"gamma", 50, 100, 115}};
    for (const auto& w : words) {
        SCOPED_TRACE(w.word);
        const size_t at = boxes.find(std::string(">") + w.word + "<");
        ASSERT_NE(std::string::npos, at) << boxes;
        // The match is on the word's text, while the coordinates are attributes of the tag before
        // it, so the search goes back to the start of that element.
        const size_t start = boxes.rfind("<word", at);
        EXPECT_NEAR(w.left, NumberAfter(boxes, "xMin", start), 1.0);
        EXPECT_GE(NumberAfter(boxes, "yMin", start), w.top - 3);
        EXPECT_LE(NumberAfter(boxes, "yMax", start), w.bottom + 3);
    }
}

// The text layer is invisible text (rendering mode 3) drawn after the page image: viewers show the
// image alone, as with the image only, and text readers find the words.
TEST_F(ExportRecognisedPlaces, PdfTextLayerIsInvisibleTextOverTheImage)
{
    IPDFExportOptions* options = batch->GetOptions()->ExportOptions()->PDFExportOptions();
    options->SetMode(Engine::PEM_TextUnderImage);
    const std::string layered = Path("layered.pdf"), image = Path("image.pdf");
    ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_PDF, Engine::FEM_SingleFile, pages,
                                               PObj::CUnicodeString(layered.c_str()), nullptr, nullptr));
    // The options belong to the batch, so the change applies to the next export and leaves the
    // finished layered file alone.
    options->SetMode(Engine::PEM_ImageOnly);
    ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_PDF, Engine::FEM_SingleFile, pages,
                                               PObj::CUnicodeString(image.c_str()), nullptr, nullptr));
    // The QDF form has uncompressed streams, which lets the drawing operators be found by plain
    // text search.
    ASSERT_EQ(0, RunInto({"qpdf", "--qdf", "--object-streams=disable", layered, Path("layered.qdf")}, Path("q.txt")));
    const std::string content = ReadAll(Path("layered.qdf"));
    const size_t mode = content.find("3 Tr"), drawn = content.find(" Do"), text = content.find("BT");
    ASSERT_NE(std::string::npos, mode) << content.substr(0, 3000);
    ASSERT_NE(std::string::npos, drawn);
    ASSERT_NE(std::string::npos, text);
    EXPECT_LT(mode, text);
    EXPECT_LT(drawn, text) << "the image comes first";
    // "3 Tr" is four characters long, so this search starts just behind the first setting and
    // finds any later one.
    EXPECT_EQ(std::string::npos, content.find(" Tr", mode + 4)) << "one rendering mode for the page";
    ASSERT_EQ(0, RunInto({"pdftoppm", "-r", "36", "-gray", layered, Path("layered")}, Path("l.txt")));
    ASSERT_EQ(0, RunInto({"pdftoppm", "-r", "36", "-gray", image, Path("image")}, Path("i.txt")));
    EXPECT_TRUE(ReadAll(Path("layered-1.pgm")) == ReadAll(Path("image-1.pgm")));
    // Two missing renderings would both read as empty and compare equal; this rules that out.
    EXPECT_FALSE(ReadAll(Path("layered-1.pgm")).empty());
    ASSERT_EQ(0, RunInto({"pdftotext", layered, Path("layered.txt")}, Path("t.txt")));
    EXPECT_EQ("alpha beta gamma", Folded(ReadAll(Path("layered.txt"))));
}

TEST_F(ExportRecognisedPlaces, DjvuTextLayerHasTheRecognisedBoxes)
{
    const std::string djvu = Path("placed.djvu");
    ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_DjVu, Engine::FEM_SingleFile, pages,
                                               PObj::CUnicodeString(djvu.c_str()), nullptr, nullptr));
    ASSERT_EQ(0, RunInto({"djvused", "-e", "select 1; print-txt", djvu}, Path("layer.txt")));
    // The boxes are matched exactly, as left, bottom, right, top in pixels. "alpha" spans five
    // characters, 100 to 200, and its pixel rows 100 to 130 become 800 - 130 = 670 and 800 - 100 =
    // 700.
    const std::string layer = ReadAll(Path("layer.txt"));
    // DjVu counts from the bottom: the page is 800 high.
    EXPECT_NE(std::string::npos, layer.find("(word 100 670 200 700 \"alpha\")")) << layer;
    EXPECT_NE(std::string::npos, layer.find("(word 220 670 300 700 \"beta\")")) << layer;
    EXPECT_NE(std::string::npos, layer.find("(word 100 570 200 600 \"gamma\")")) << layer;
    // The line's box is the union of its words, from the left of "alpha" to the right of "beta".
    EXPECT_NE(std::string::npos, layer.find("(line 100 670 300 700")) << layer;
}

}  // namespace
}  // namespace ExportPagedTextTesting
