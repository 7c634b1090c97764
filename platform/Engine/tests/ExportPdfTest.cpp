// PDF and PDF/A of the fixture batch, checked by qpdf and poppler's tools: every PDF mode, the
// metadata and outline, the security (passwords, permissions, refusals), the PDF/A metadata and
// output intent, file modes, cancelling, and the PDF image save format.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "ExportFixture.h"
#include "PObj/FileSystem.h"
#include "PObj/Ptr.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"
#include "Toolset/Tools/TempFolder.h"

namespace ExportPdfTesting {
namespace {

using EngineTesting::CExportFixture;

// A processing callback that keeps its messages and may cancel.
class CPdfCallback : public IProcessingCallback {
public:
    void PumpMessages() override {}
    // True from the cancelAt-th question on (0: never).
    bool IsCancelled() override { return cancelAt > 0 && ++asked >= cancelAt; }
    // Progress is dropped here; only message texts are kept, for the tests on refusals and on
    // leaked passwords.
    void ReportPercentage(int) override {}
    void NotifyProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity) override
    {
        messages.push_back(EngineTesting::Utf8Of(text));
    }
    void NotifyProcessingStart() override {}
    void NotifyProcessingEnd() override {}

    // asked grows only while cancelAt is above 0, because the && stops before the increment
    // otherwise. Nothing sets it back, so a callback used for a second export would carry its
    // count over; the tests make a new one for each export.
    int cancelAt = 0, asked = 0;
    std::vector<std::string> messages;
};

// Every regular file under the folder, sorted.
std::vector<std::string> FilesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    // The directory iterator throws on a missing folder. With this check such a folder counts as
    // empty, and a comparison of lists fails instead of the test ending in an exception.
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    // Directory iteration has no set order, so the list is sorted to let whole vectors be compared
    // with ==.
    std::sort(files.begin(), files.end());
    return files;
}

// Brings the engine's own file list into the form FilesUnder gives: UTF-8, sorted by bytes.
// Duplicates stay, so a file listed twice does not compare equal to the folder's content.
std::vector<std::string> Sorted(const PObj::CArray<PObj::CUnicodeString>& paths)
{
    std::vector<std::string> out;
    for (int i = 0; i < paths.Size(); i++)
        out.push_back(EngineTesting::Utf8Of(paths[i]));
    std::sort(out.begin(), out.end());
    return out;
}

// The value of a "Key: value" line of pdfinfo's output; empty when there is none.
std::string InfoValue(const std::string& info, const std::string& key)
{
    size_t at = 0;
    while ((at = info.find(key + ":", at)) != std::string::npos) {
        // The key counts only at the start of a line. With the key "Author", the match inside
        // "Title: Author: x" follows a space and is passed over.
        if (at == 0 || info[at - 1] == '\n') {
            // Skips the padding after the colon. For "Pages:  3\n" the search starts at 6, start
            // becomes 8 and end 9, which gives "3".
            size_t start = info.find_first_not_of(' ', at + key.size() + 1);
            const size_t end = info.find('\n', at);
            // A key with nothing after it makes start land on the newline itself, equal to end, so
            // the result has length zero. When the last line has no newline, end is npos and the
            // rest of the text is taken.
            return start == std::string::npos || start > end ? std::string() : info.substr(start, end - start);
        }
        // Steps past the rejected match; without it find would return the same place forever.
        at++;
    }
    return std::string();
}

// Counts newlines, so a last line without one is not counted.
int CountLines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The fixture batch is built once and shared by the whole suite, so a test must not change it.
// What a test may change is made anew in SetUp: an output folder and a copy of the batch's
// options.
class ExportPdf : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch = new CTempFolder(PObj::TempFile::GetTemporaryDir());
        fixture = new CExportFixture(scratch->GetName());
    }
    static void TearDownTestSuite()
    {
        // The fixture was built inside the scratch folder, so it goes before the folder does.
        delete fixture;
        fixture = nullptr;
        delete scratch;
        scratch = nullptr;
    }
    void SetUp() override
    {
        out = new CTempFolder(PObj::TempFile::GetTemporaryDir());
        options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
        // The setters called through Pdf() change this copy, which reaches the engine only as the
        // last argument of Export. The batch keeps its own options, and the next test starts from
        // them again.
        PObj::CopyObject(fixture->Batch()->GetOptions(), options.Ptr());
    }
    void TearDown() override { delete out; }

    std::string Path(const std::string& name) const { return EngineTesting::Utf8Of(out->GetName()) + "/" + name; }
    std::string Folder() const { return EngineTesting::Utf8Of(out->GetName()); }
    // These are the options for plain PDF. PDF/A has an object of its own, PDFAExportOptions(),
    // which a test of that format has to set instead.
    IPDFExportOptions* Pdf() const { return options->ExportOptions()->PDFExportOptions(); }

    // Exports all pages of the fixture with the test's options. The result is 0 on success,
    // otherwise PPR_ flags joined by OR.
    uint32_t Export(Engine::TBatchExportFormat format, const std::string& target,
                    Engine::TFileExportMode mode = Engine::FEM_SingleFile, IProcessingCallback* callback = nullptr)
    {
        return fixture->Batch()->GetExporter()->Export(format, mode, fixture->Pages(),
                                                       PObj::CUnicodeString(target.c_str()), callback, options.Ptr());
    }
    // The tool's output (standard output and error), and its exit code.
    std::string Run(const std::vector<std::string>& arguments, int* code = nullptr)
    {
        // The output goes through a file in the test's own folder and is removed before returning.
        // Otherwise it would turn up in the FilesUnder(Folder()) lists that tests compare with the
        // exported files.
        const std::string output = Path("tool-output.txt");
        const int exit = EngineTesting::RunTool(arguments, output);
        if (code)
            *code = exit;
        std::string text = EngineTesting::FileBytes(output);
        std::filesystem::remove(output);
        return text;
    }
    std::string Text(const std::string& pdf, int first = 0)
    {
        std::vector<std::string> arguments{"pdftotext", "-q"};
        // Pages count from 1, so 0 is free to mean the whole document. The same number for -f and
        // -l limits the text to that one page.
        if (first > 0)
            arguments.insert(arguments.end(), {"-f", std::to_string(first), "-l", std::to_string(first)});
        // The final "-" sends the text to standard output, where Run picks it up.
        arguments.insert(arguments.end(), {pdf, "-"});
        return Run(arguments);
    }
    // Without pictures the headings alone remain, which gives 0. pdfimages lists a soft mask on a
    // line of its own, so a mask would raise the count.
    int Images(const std::string& pdf)
    {
        // Two heading lines, then one line a picture.
        return CountLines(Run({"pdfimages", "-list", pdf})) - 2;
    }
    std::string WritePasswordFile(const std::string& password)
    {
        // Each call overwrites the same file, so it holds the latest password only and has to be
        // used before the next call. No newline is added; an empty password gives an empty file.
        const std::string path = Path("password.txt");
        FILE* file = fopen(path.c_str(), "wb");
        fputs(password.c_str(), file);
        fclose(file);
        return path;
    }

    static CTempFolder* scratch;
    static CExportFixture* fixture;
    CTempFolder* out = nullptr;
    PObj::CPtr<IBatchOptions> options;
};

CTempFolder* ExportPdf::scratch = nullptr;
CExportFixture* ExportPdf::fixture = nullptr;

TEST_F(ExportPdf, EveryModeGivesAValidDocumentWithItsTextAndPictures)
{
    // In the three modes with a whole-page image the count is one for each of the three pages.
    // Only PEM_TextAndPictures counts the fixture's pictures themselves.
    struct {
        int mode;
        bool words;  // pdftotext finds the fixture's words
        int images;
    } cases[] = {
        {Engine::PEM_TextAndPictures, true, CExportFixture::PictureCount()},
        {Engine::PEM_TextOverImage, true, 3},
        {Engine::PEM_TextUnderImage, true, 3},
        {Engine::PEM_ImageOnly, false, 3},
    };
    Pdf()->SetAttribute(0x800, true);  // keep pictures
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Pdf()->SetMode(c.mode);
        const std::string pdf = Path("mode" + std::to_string(c.mode) + ".pdf");
        ASSERT_EQ(0u, Export(Engine::BEF_PDF, pdf));
        int code = -1;
        const std::string check = Run({"qpdf", "--check", pdf}, &code);
        // qpdf ends with 0 only when it has neither errors nor warnings, so a mere warning fails
        // the test too.
        EXPECT_EQ(0, code) << check;
        const std::string info = Run({"pdfinfo", pdf});
        EXPECT_EQ("3", InfoValue(info, "Pages")) << info;
        EXPECT_EQ("Harbour Report", InfoValue(info, "Title"));
        EXPECT_EQ("Ada Tester", InfoValue(info, "Author"));
        const std::vector<std::string> words = EngineTesting::SplitWords(Text(pdf));
        if (c.words) {
            std::string missing;
            EXPECT_TRUE(EngineTesting::WordsInOrder(CExportFixture::Words(), words, &missing)) << missing;
            // The check above covers only the order across the document. Words of page 2 placed on
            // page 1 would still pass it, so each page is read alone as well.
            for (int page = 1; page <= 3; page++)
                EXPECT_TRUE(EngineTesting::WordsInOrder(CExportFixture::Words(page),
                                                        EngineTesting::SplitWords(Text(pdf, page)), &missing))
                    << "page " << page << ": " << missing;
        } else {
            // The message is built only on failure, when words is not empty, so front() is never
            // called on an empty list.
            EXPECT_TRUE(words.empty()) << words.front();
        }
        EXPECT_EQ(c.images, Images(pdf));
    }
}

// The words' boxes of pdftotext -bbox: x and y of the top left and bottom right corners, in points.
struct CWordBox {
    // y grows downwards from the top of the page, so yMin is the upper edge and yMax is held
    // against the bottom margin.
    double xMin, yMin, xMax, yMax;
};

std::vector<CWordBox> WordBoxes(const std::string& html)
{
    std::vector<CWordBox> boxes;
    for (size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
        CWordBox box{};
        // The four attributes must come in exactly this order. A tag that yields fewer than four
        // numbers is left out.
        if (sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &box.xMin, &box.yMin,
                   &box.xMax, &box.yMax) == 4)
            boxes.push_back(box);
    }
    return boxes;
}

TEST_F(ExportPdf, AFixedPaperTakesEveryPageIntoItsMargins)
{
    Pdf()->SetMode(Engine::PEM_TextUnderImage);
    ASSERT_EQ(0u, Export(Engine::BEF_PDF, Path("own.pdf")));
    // The reference for the cases with an empty size, taken before any paper is set. One string
    // stands for all three pages, so the fixture's pages must share one size.
    const std::string ownSize = InfoValue(Run({"pdfinfo", Path("own.pdf")}), "Page size");
    struct {
        bool automatic;
        PObj::CSize paper;
        PObj::CRect margins;  // left, top, right, bottom
        std::string size;     // empty: the page's own size
    } cases[] = {
        {false, PObj::CSize(12240, 15840), PObj::CRect(1700, 1135, 850, 1135), "612 x 792 pts (letter)"},
        {false, PObj::CSize(11908, 16833), PObj::CRect(2880, 1440, 2880, 1440), "595.4 x 841.65 pts (A4)"},
        // Negative margins count as none.
        {false, PObj::CSize(12240, 15840), PObj::CRect(-1, -1, -1, -1), "612 x 792 pts (letter)"},
        // The automatic bit, or a fixed paper without a size, keeps every page's own size.
        {true, PObj::CSize(12240, 15840), PObj::CRect(1700, 1135, 850, 1135), ""},
        {false, PObj::CSize(0, 0), PObj::CRect(-1, -1, -1, -1), ""},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(index);
        // All three settings are written in every case, since the options object carries them over
        // from the case before.
        Pdf()->SetAttribute(0x100, c.automatic);
        Pdf()->SetPaperSize(c.paper);
        Pdf()->SetMargins(c.margins);
        const std::string pdf = Path("paper" + std::to_string(index++) + ".pdf");
        ASSERT_EQ(0u, Export(Engine::BEF_PDF, pdf));
        // With a page range pdfinfo prints a size line for each page, its number padded to four
        // columns: "Page    1 size". The key below has the spaces for one-digit numbers only.
        const std::string info = Run({"pdfinfo", "-f", "1", "-l", "3", pdf});
        for (int page = 1; page <= 3; page++)
            EXPECT_EQ(c.size.empty() ? ownSize : c.size, InfoValue(info, "Page    " + std::to_string(page) + " size"))
                << info;
        std::string missing;
        EXPECT_TRUE(EngineTesting::WordsInOrder(CExportFixture::Words(), EngineTesting::SplitWords(Text(pdf)), &missing))
            << missing;
        // These cases keep the page's own size, so the paper and margins in the table give no
        // bounds to check.
        if (c.size.empty())
            continue;
        // The text lies inside the margins.
        const double width = c.paper.cx / 20.0, height = c.paper.cy / 20.0;
        // Paper and margins are in twentieths of a point: 12240 / 20 = 612. A margin of -1 becomes
        // 0 here, as the cases expect of the export.
        const double left = std::max(0, c.margins.left) / 20.0, top = std::max(0, c.margins.top) / 20.0;
        // In the first case the text must lie between 1700 / 20 = 85 and 612 - 42.5 = 569.5
        // across, and between 56.75 and 792 - 56.75 = 735.25 down.
        const double right = width - std::max(0, c.margins.right) / 20.0;
        const double bottom = height - std::max(0, c.margins.bottom) / 20.0;
        const std::vector<CWordBox> boxes = WordBoxes(Run({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf, "-"}));
        // With no boxes the loop below would check nothing and pass.
        ASSERT_FALSE(boxes.empty());
        for (const CWordBox& box : boxes) {
            // Half a point of slack, ten units of the margins.
            EXPECT_GE(box.xMin, left - 0.5);
            EXPECT_LE(box.xMax, right + 0.5);
            EXPECT_GE(box.yMin, top - 0.5);
            EXPECT_LE(box.yMax, bottom + 0.5);
        }
    }
}

TEST_F(ExportPdf, TheOutlineHasAnEntryPerPageWhenAsked)
{
    const std::string with = Path("with.pdf"), without = Path("without.pdf");
    Pdf()->SetOutline(1);
    ASSERT_EQ(0u, Export(Engine::BEF_PDF, with));
    Pdf()->SetOutline(0);
    ASSERT_EQ(0u, Export(Engine::BEF_PDF, without));
    const std::string outline = Run({"qpdf", "--json", "--json-key=outlines", with});
    // The quotes belong to the JSON strings and make the match exact: "Page 1" in quotes is not
    // found in "Page 10".
    for (const char* entry : {"\"Page 1\"", "\"Page 2\"", "\"Page 3\""})
        EXPECT_NE(std::string::npos, outline.find(entry)) << outline;
    EXPECT_EQ(std::string::npos, Run({"qpdf", "--json", "--json-key=outlines", without}).find("\"Page 1\""));
}

TEST_F(ExportPdf, AProtectedDocumentOpensOnlyWithItsPasswordAndKeepsItsPermissions)
{
    // The bits 0x5A and 0x24 do not overlap, so their sum 0x7E is both sets together. The one
    // difference expected against 0x5A alone is that extracting becomes allowed; high resolution
    // printing stays refused.
    struct {
        const wchar_t* open;
        const wchar_t* permission;
        uint32_t bits;
        bool needsPassword;
        const char* print;    // qpdf's words
        const char* extract;
    } cases[] = {
        // Both restricted.
        {L"open-Secret-1", L"perm-Secret-2", 0x5A, true, "print high resolution: not allowed",
         "extract for any purpose: not allowed"},
        // Copy allowed, print restricted, no open password.
        {L"", L"perm-Secret-3", 0x5A + 0x24, false, "print high resolution: not allowed",
         "extract for any purpose: allowed"},
        // Only an open password: everything allowed.
        {L"open-Secret-4", L"", 0xFFFF, true, "print high resolution: allowed", "extract for any purpose: allowed"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        CPDFSecurity security;
        security.Enabled = true;
        security.OpenPassword = c.open;
        security.PermissionPassword = c.permission;
        security.Permissions = c.bits;
        Pdf()->SetSecurity(security);
        const std::string pdf = Path("secret" + std::to_string(n++) + ".pdf");
        CPdfCallback callback;
        ASSERT_EQ(0u, Export(Engine::BEF_PDF, pdf, Engine::FEM_SingleFile, &callback));
        int code = -1;
        Run({"qpdf", "--check", pdf}, &code);
        // Opened without a password, the document must fail exactly where an open password was
        // set. A permission password alone still lets it open.
        EXPECT_EQ(c.needsPassword, code != 0);
        const std::string open = EngineTesting::Utf8Of(PObj::CUnicodeString(c.open));
        const std::string permission = EngineTesting::Utf8Of(PObj::CUnicodeString(c.permission));
        if (c.needsPassword) {
            const std::string file = WritePasswordFile(open);
            Run({"qpdf", "--password-file=" + file, "--check", pdf}, &code);
            EXPECT_EQ(0, code);
            // Overwrites the right password in the same file, so from here on the file holds
            // "wrong".
            Run({"qpdf", "--password-file=" + WritePasswordFile("wrong"), "--check", pdf}, &code);
            EXPECT_NE(0, code);
        }
        // The password file is written again because the wrong password may be left in it. In the
        // case without an open password qpdf gets an empty file.
        const std::string shown =
            Run({"qpdf", "--password-file=" + WritePasswordFile(open.empty() ? std::string() : open),
                 "--show-encryption", pdf});
        EXPECT_NE(std::string::npos, shown.find(c.print)) << shown;
        EXPECT_NE(std::string::npos, shown.find(c.extract)) << shown;
        // Has to go before the search below, which would otherwise find the open password in the
        // test's own file.
        std::filesystem::remove(Path("password.txt"));
        // The passwords are in no file, and the encrypted document holds neither in the clear.
        std::vector<std::string> written = FilesUnder(Folder());
        // Besides the output folder, the search covers the suite's folder and the batch's
        // temporary path, where working files of the export could stay behind.
        for (const std::string& file : FilesUnder(EngineTesting::Utf8Of(scratch->GetName())))
            written.push_back(file);
        for (const std::string& file : FilesUnder(EngineTesting::Utf8Of(fixture->Batch()->GetTempPath())))
            written.push_back(file);
        for (const std::string& file : written) {
            const std::string bytes = EngineTesting::FileBytes(file);
            // An empty string is found at position 0 of any content, so without this condition a
            // case with an empty password would fail.
            if (!open.empty()) {
                EXPECT_EQ(std::string::npos, bytes.find(open)) << file;
            }
            if (!permission.empty()) {
                EXPECT_EQ(std::string::npos, bytes.find(permission)) << file;
            }
        }
        // Every password in the table contains "Secret", so this one search covers them all.
        for (const std::string& message : callback.messages) {
            EXPECT_EQ(std::string::npos, message.find("Secret")) << message;
        }
    }
}

TEST_F(ExportPdf, SecurityWithoutItsPasswordOrOnPdfAIsRefusedAndWritesNothing)
{
    // An open password alone is refused here because the bits 0x5A restrict something, which takes
    // a permission password. The test above exports with an open password alone when the bits are
    // 0xFFFF.
    struct {
        Engine::TBatchExportFormat format;
        const wchar_t* open;
        const wchar_t* permission;
        uint32_t bits;
        const char* message;
    } cases[] = {
        {Engine::BEF_PDF, L"", L"", 0xFFFF, "password is missing"},
        {Engine::BEF_PDF, L"open-only", L"", 0x5A, "password is missing"},
        {Engine::BEF_PDFA, L"open", L"permission", 0x5A, "PDF/A document cannot be protected"},
    };
    for (const auto& c : cases) {
        CPDFSecurity security;
        security.Enabled = true;
        security.OpenPassword = c.open;
        security.PermissionPassword = c.permission;
        security.Permissions = c.bits;
        IPDFExportOptions* target = c.format == Engine::BEF_PDFA ? options->ExportOptions()->PDFAExportOptions() : Pdf();
        target->SetSecurity(security);
        CPdfCallback callback;
        EXPECT_NE(0u, Export(c.format, Path("refused.pdf"), Engine::FEM_SingleFile, &callback));
        // Run and WritePasswordFile are not called in this test, so any file found here would come
        // from the refused export.
        EXPECT_TRUE(FilesUnder(Folder()).empty());
        // An ASSERT, because messages[0] is read next and must exist.
        ASSERT_EQ(1u, callback.messages.size());
        EXPECT_NE(std::string::npos, callback.messages[0].find(c.message)) << callback.messages[0];
        target->SetSecurity(CPDFSecurity());
    }
}

TEST_F(ExportPdf, PdfAHoldsItsIdentificationMetadataAndOutputIntent)
{
    const std::string pdf = Path("archive.pdf");
    ASSERT_EQ(0u, Export(Engine::BEF_PDFA, pdf));
    int code = -1;
    const std::string check = Run({"qpdf", "--check", pdf}, &code);
    EXPECT_EQ(0, code) << check;
    const std::string meta = Run({"pdfinfo", "-meta", pdf});
    EXPECT_NE(std::string::npos, meta.find("<pdfaid:part>2</pdfaid:part>")) << meta;
    EXPECT_NE(std::string::npos, meta.find("<pdfaid:conformance>B</pdfaid:conformance>")) << meta;
    EXPECT_NE(std::string::npos, meta.find("Harbour Report")) << meta;
    EXPECT_NE(std::string::npos, meta.find("Ada Tester")) << meta;
    const std::string info = Run({"pdfinfo", pdf});
    EXPECT_EQ("Harbour Report", InfoValue(info, "Title")) << info;
    // The catalog's output intent with its sRGB profile, in the uncompressed form of the file.
    const std::string plain = Path("plain.pdf");
    // Dictionaries may sit in compressed object streams, where a search of the bytes misses them.
    // The QDF form without object streams lays them open as plain text.
    Run({"qpdf", "--qdf", "--object-streams=disable", pdf, plain});
    const std::string bytes = EngineTesting::FileBytes(plain);
    // These finds also prove that the plain file was written. On an empty string the search for
    // forbidden entries below would pass without having looked at anything.
    EXPECT_NE(std::string::npos, bytes.find("/OutputIntents")) << "no output intent";
    EXPECT_NE(std::string::npos, bytes.find("/GTS_PDFA1"));
    EXPECT_NE(std::string::npos, bytes.find("/DestOutputProfile"));
    EXPECT_NE(std::string::npos, bytes.find("sRGB IEC61966-2.1"));
    // Nothing PDF/A forbids: neither transparency nor encryption; every font embedded.
    for (const char* forbidden : {"/Transparency", "/SMask", "/Encrypt", "/Interpolate true", "/JavaScript"})
        EXPECT_EQ(std::string::npos, bytes.find(forbidden)) << forbidden;
    const std::string fonts = Run({"pdffonts", pdf});
    // pdffonts prints two heading lines, so three lines mean at least one font. Without a font the
    // loop below would check nothing.
    EXPECT_GE(CountLines(fonts), 3) << fonts;
    // The heading is the first line of the output, so this position is also the column of "emb" in
    // every row.
    const size_t embedded = fonts.find("emb");
    ASSERT_NE(std::string::npos, embedded) << fonts;
    // Starts at the newline that ends the second heading line, so line + 1 is the first font's
    // row. The test against size() stops at the output's last newline, after which no row follows.
    for (size_t line = fonts.find('\n', fonts.find('\n') + 1); line != std::string::npos && line + 1 < fonts.size();
         line = fonts.find('\n', line + 1))
        EXPECT_EQ("yes", fonts.substr(line + 1 + embedded, 3)) << fonts;
    std::string missing;
    EXPECT_TRUE(EngineTesting::WordsInOrder(CExportFixture::Words(), EngineTesting::SplitWords(Text(pdf)), &missing))
        << missing;
}

TEST_F(ExportPdf, FileModesWriteExactlyTheListedFiles)
{
    // FEM_CreateFileOnBlankPages gives one numbered file: nothing splits the fixture's pages, so
    // all three land in doc_001.pdf. In "*.pdf" the star gives way to the name of the page's
    // image.
    struct {
        Engine::TFileExportMode mode;
        const char* target;
        std::vector<std::string> names;
    } cases[] = {
        {Engine::FEM_SingleFile, "doc.pdf", {"doc.pdf"}},
        {Engine::FEM_FilePerPage, "doc.pdf", {"doc_001.pdf", "doc_002.pdf", "doc_003.pdf"}},
        {Engine::FEM_CreateFileOnBlankPages, "doc.pdf", {"doc_001.pdf"}},
        {Engine::FEM_WithImageFilesNames, "*.pdf", {"page1.pdf", "page2.pdf", "page3.pdf"}},
    };
    Pdf()->SetMode(Engine::PEM_TextUnderImage);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Empties the folder, since files of the case before would show up in the comparison.
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directory(Folder());
        ASSERT_EQ(0u, Export(Engine::BEF_PDF, Path(c.target), c.mode));
        // The names in the table stand in sorted order, as FilesUnder and Sorted return theirs.
        std::vector<std::string> expected;
        for (const std::string& name : c.names)
            expected.push_back(Path(name));
        EXPECT_EQ(expected, FilesUnder(Folder()));
        PObj::CArray<PObj::CUnicodeString> files, second;
        // Asked with the same arguments as the export, the engine must name exactly the files that
        // are on disk. For PDF the second list stays empty.
        fixture->Batch()->GetExporter()->GetExportedFiles(Engine::BEF_PDF, c.mode, fixture->Pages(),
                                                          PObj::CUnicodeString(Path(c.target).c_str()), files, second);
        EXPECT_EQ(expected, Sorted(files));
        EXPECT_EQ(0, second.Size());
        int pages = 0;
        for (const std::string& file : expected) {
            const std::string info = Run({"pdfinfo", file});
            // atoi gives 0 for an empty value, so an unreadable file lowers the sum. A total of 3
            // means no page is lost or written twice, however the pages are spread.
            pages += std::atoi(InfoValue(info, "Pages").c_str());
        }
        EXPECT_EQ(3, pages);
    }
}

TEST_F(ExportPdf, TheOptionsArgumentServesOneCallOnly)
{
    // A snapshot from before the export, compared with the batch's options afterwards to show that
    // the call left them as they were.
    PObj::CPtr<IBatchOptions> before = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    PObj::CopyObject(fixture->Batch()->GetOptions(), before.Ptr());
    Pdf()->SetMode(Engine::PEM_ImageOnly);
    const std::string pdf = Path("image.pdf");
    ASSERT_EQ(0u, Export(Engine::BEF_PDF, pdf));
    EXPECT_TRUE(EngineTesting::SplitWords(Text(pdf)).empty());
    EXPECT_TRUE(PObj::IsEqualBySerialization(before.Ptr(), fixture->Batch()->GetOptions()));
    // Without the argument the batch's own options (text under the image) hold.
    const std::string own = Path("own.pdf");
    ASSERT_EQ(0u, fixture->Batch()->GetExporter()->Export(Engine::BEF_PDF, Engine::FEM_SingleFile, fixture->Pages(),
                                                          PObj::CUnicodeString(own.c_str()), nullptr, nullptr));
    EXPECT_FALSE(EngineTesting::SplitWords(Text(own)).empty());
}

TEST_F(ExportPdf, ACancelAfterTheFirstPageLeavesNoFile)
{
    CPdfCallback callback;
    // The first question is answered no and the second yes. With a file for each page, one
    // finished before the cancel would still be in the folder, so the empty list covers finished
    // files as well.
    callback.cancelAt = 2;
    const uint32_t result = Export(Engine::BEF_PDF, Path("cancelled.pdf"), Engine::FEM_FilePerPage, &callback);
    // The result must be exactly these two flags. The cast gives both sides the same unsigned
    // type.
    EXPECT_EQ(static_cast<uint32_t>(Engine::PPR_CancelledByUser | Engine::PPR_NotAllPagesProcessed), result);
    EXPECT_TRUE(FilesUnder(Folder()).empty());
}

TEST_F(ExportPdf, PageImagesSaveAsOnePdfOrOnePerPage)
{
    IBatchExporter* exporter = fixture->Batch()->GetExporter();
    const PObj::CUnicodeString one(Path("images.pdf").c_str());
    // With 0 as the fourth argument all pages go into one document; the same call with 1 further
    // down writes a file for each page.
    ASSERT_EQ(0u, exporter->SaveImages(Engine::SISF_Pdf, fixture->Pages(), one, 0, nullptr));
    EXPECT_EQ("3", InfoValue(Run({"pdfinfo", Path("images.pdf")}), "Pages"));
    EXPECT_EQ(3, Images(Path("images.pdf")));
    // These documents are pictures only: nothing of the recognized text goes in.
    EXPECT_TRUE(EngineTesting::SplitWords(Text(Path("images.pdf"))).empty());
    // The test does not make the folder "each"; the three files expected in it need the save to
    // create it.
    const PObj::CUnicodeString each(Path("each/page.pdf").c_str());
    ASSERT_EQ(0u, exporter->SaveImages(Engine::SISF_Pdf, fixture->Pages(), each, 1, nullptr));
    PObj::CArray<PObj::CUnicodeString> listed;
    // Must get the same target and the same 1 as the save, so that the names listed are those
    // written.
    exporter->GetImageFiles(Engine::SISF_Pdf, fixture->Pages(), each, 1, listed);
    EXPECT_EQ(FilesUnder(Path("each")), Sorted(listed));
    // Two empty lists would compare equal above, so the count is checked too.
    EXPECT_EQ(3, listed.Size());
}

}  // namespace
}  // namespace ExportPdfTesting
