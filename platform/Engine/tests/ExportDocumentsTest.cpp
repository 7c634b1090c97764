// The batch exporter's documents: the files of every mode as listed, golden TXT and CSV bytes,
// balanced RTF, HTML the XML layer reads, and exports that fail or are cancelled leaving nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"
#include "Toolset/Tools/TempFolder.h"
#include "Toolset/Xml/XmlTools.h"

namespace ExportDocumentsTesting {
namespace {

using PObjTesting::W;

// Builds small batches in code, exports them as TXT, CSV, RTF and HTML, and checks the bytes, the
// files on disk and the state of the pages afterwards. Page() makes a page and lets a function
// fill it with blocks, and SamplePages() puts together the four pages that many tests share. Each
// test writes into folders under its own scratch folder, where Listing() shows what an export
// really left. Options for a single export are set on a duplicate of the batch's options and
// passed to that call. A file that cannot be opened reads here as empty text.
std::string Bytes(const PObj::CUnicodeString& path)
{
    std::ifstream in(EngineTesting::Utf8Of(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file under the folder, sorted.
std::vector<std::wstring> Listing(const PObj::CUnicodeString& folder)
{
    // Goes into subfolders too, so the pictures of an HTML file are counted along with it. Folders
    // themselves are left out: an empty one does not show. A missing root gives an empty list
    // instead of an exception.
    std::vector<std::wstring> files;
    const std::filesystem::path root(EngineTesting::Utf8Of(folder));
    if (!std::filesystem::exists(root))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(entry.path().wstring());
    std::sort(files.begin(), files.end());
    return files;
}

// Sorted like Listing(), so a comparison of the two checks which files are named, not their order.
std::vector<std::wstring> Sorted(const PObj::CArray<PObj::CUnicodeString>& paths)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < paths.Size(); i++)
        out.push_back(W(paths[i]));
    std::sort(out.begin(), out.end());
    return out;
}

// The expected bytes of a UTF-16 file: the mark FF FE, then each unit with its low byte first.
// U+043C, for one, becomes 3C 04. The bytes are pushed one at a time because many of them are zero
// and would end a C string.
std::string Utf16(const std::u16string& text)
{
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

// A processing callback that keeps its messages and may cancel.
class CExportCallback : public IProcessingCallback {
public:
    void PumpMessages() override {}
    // True from the cancelAt-th question on (0: never).
    bool IsCancelled() override { return cancelAt > 0 && ++asked >= cancelAt; }
    void ReportPercentage(int percent) override {}
    void NotifyProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity) override
    {
        messages.push_back(W(text));
        severities.push_back(severity);
    }
    void NotifyProcessingStart() override { starts++; }
    void NotifyProcessingEnd() override { ends++; }

    // With cancelAt 3 the first two questions are answered false, the third and all later ones
    // true. With cancelAt 0 the questions are not even counted, and asked stays 0.
    int cancelAt = 0, asked = 0;
    std::vector<std::wstring> messages;
    std::vector<Engine::TWarningSeverity> severities;
    // Tests expect one of each for an export that succeeds, and one end for an export that fails
    // or is cancelled.
    int starts = 0, ends = 0;
};

// Counts the pages of every NotifyBatchPagesChanged.
class CChangedPages : public IBatchPagesNotification {
public:
    void NotifyBatchPagesDeleted(const CBatchPagesArray& pages) override {}
    void NotifyBatchPagesAdded(const CBatchPagesArray& pages) override {}
    void NotifyBatchPagesChanged(const CBatchPagesArray& pages) override { counts.push_back(pages.Size()); }
    // One entry per notification, so a single notice of three pages reads {3} and three notices of
    // one page would read {1, 1, 1}.
    std::vector<int> counts;
};

class ExportDocuments : public ::testing::Test {
protected:
    // The folder is created at once, because an export into a folder that does not exist fails.
    // Each use needs a name of its own if its listing is to show one export only.
    PObj::CUnicodeString Folder(const std::wstring& name)
    {
        PObj::CUnicodeString folder = PObj::FileSystem::Merge(scratch.GetName(), name.c_str());
        PObj::FileSystem::MakeDir(folder);
        return folder;
    }
    // A page of the batch with the blocks made by the function, its image from the source file.
    template <typename F>
    PObj::CPtr<IBatchPage> Page(IBatch* batch, const wchar_t* source, int index, F&& fill)
    {
        EngineTesting::CPageFixture fixture;
        fixture.Width = 600;
        fixture.Height = 800;
        fixture.Resolution = 200;
        // A null source gives a page without a source file. Such a page has no base name to lend
        // to an exported file, and the naming test relies on that.
        fixture.Source.Kind = source ? 1 : 0;
        fixture.Source.Path = source ? source : L"";
        fixture.Source.IndexInFile = index;
        fixture.Events.push_back(EngineTesting::CEventFixture{IBatchPageEditor::E_Recognized, L"tester", L"test", L"1"});
        PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch, fixture);
        // The lock is held while the function adds blocks and texts, and ends with this scope,
        // before the caller gets to use the page.
        EngineTesting::CPageLocked locked(page);
        fill(page.Ptr(), page->GetLayout()->GetBlock());
        return page;
    }
    // Static, like Table(), so that the fill functions can call it without capturing the test
    // object. A second text block on a page needs another top: the default covers 10 to 70, and a
    // block at 200 lies clear below it.
    static IBlock* Text(IBatchPage* page, IBlock* root, const std::vector<std::wstring>& paragraphs, int top = 10)
    {
        IBlock* block = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(20, top, 500, top + 60));
        EngineTesting::AddText(page, block, paragraphs);
        return block;
    }
    // A table of columns x rows with the texts row by row.
    static void Table(IBatchPage* page, IBlock* root, int columns, int rows, const std::vector<std::wstring>& texts)
    {
        IBlock* table = EngineTesting::AddBlock(root, Engine::BT_Table, PObj::CRect(20, 300, 420, 300 + 40 * rows));
        EngineTesting::SetTableGrid(table, columns, rows);
        ITableCells* cells = PObj::CheckCast<ITableBlock>(table)->Cells();
        // The text is found by the cell's place in the grid, not by its index, so the order in
        // which the cells are stored does not matter. With two columns, the cell at row 1, column
        // 0 takes texts[1 * 2 + 0], the third text. A cell whose text is empty gets no text at
        // all, which leaves a truly empty cell for the CSV test.
        for (int i = 0; i < cells->Count(); i++) {
            const PObj::CRect grid = cells->Item(i)->GetGridRect();
            const std::wstring& text = texts[static_cast<size_t>(grid.top * columns + grid.left)];
            if (!text.empty())
                EngineTesting::AddText(page, cells->Item(i)->GetBlock(), {text});
        }
    }
    // Four pages: text, a table and a picture from "scan.png"; text from "scan.jpg"; a blank page
    // from page 2 of "multi.tif"; text from a source named with folders above the batch.
    void SamplePages(IBatch* batch, CBatchPagesArray& pages)
    {
        // This page has every kind of block used here, with characters that the formats must treat
        // specially: a comma and a semicolon for CSV, an ampersand and angle brackets for HTML,
        // and a letter outside ASCII for the encodings.
        pages.Add(Page(batch, L"/in/scan.png", 0, [](IBatchPage* page, IBlock* root) {
            Text(page, root, {L"Hello, world", L"Caf\u00E9 & <co>"});
            Table(page, root, 2, 2, {L"a", L"b;c", L"d", L"1"});
            EngineTesting::AddBlock(root, Engine::BT_Picture, PObj::CRect(100, 500, 300, 700));
        }));
        // The same base name as the first page with another extension, so the two collide when
        // files are named after their sources.
        pages.Add(Page(batch, L"/in/scan.jpg", 0, [](IBatchPage* page, IBlock* root) {
            Text(page, root, {L"\u043C\u0438\u0440"});
            EngineTesting::AddBlock(root, Engine::BT_Picture, PObj::CRect(10, 100, 50, 150));
        }));
        // No blocks at all: this is the blank page at which the third mode starts a new file.
        pages.Add(Page(batch, L"/in/multi.tif", 1, [](IBatchPage*, IBlock*) {}));
        // Only the base name may be used for a file: the folders in this path would lead out of
        // the target folder.
        pages.Add(Page(batch, L"../../../etc/evil.png", 0,
                       [](IBatchPage* page, IBlock* root) { Text(page, root, {L"last"}); }));
    }

    CTempFolder scratch{PObj::TempFile::GetTemporaryDir()};
};

TEST_F(ExportDocuments, ExportedFilesAreTheFolderListingInEveryFormatAndMode)
{
    // The same pages go through a batch in memory and one kept in a folder, since the exporter has
    // to answer alike for both.
    PObj::CPtr<IBatch> memory = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatch> folder = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    folder->Create(PObj::FileSystem::Merge(scratch.GetName(), L"batch"));
    struct {
        Engine::TBatchExportFormat format;
        const wchar_t* extension;
    } formats[] = {{Engine::BEF_TXT, L"txt"}, {Engine::BEF_CSV, L"csv"}, {Engine::BEF_RTF, L"rtf"}, {Engine::BEF_HTML, L"htm"}};
    // Files per mode, pictures of the HTML files aside: one; one per page; a new file after the
    // blank third page; one per page named after the sources.
    const size_t counts[] = {1, 4, 2, 4};
    for (IBatch* batch : {memory.Ptr(), folder.Ptr()}) {
        CBatchPagesArray pages;
        SamplePages(batch, pages);
        // Bits are added to the batch's own options here, because the exports below pass no
        // options of their own.
        batch->GetOptions()->ExportOptions()->HTMLExportOptions()->ChangeAttributes(0, 0x80);  // pictures
        // RTF holds its pictures inside the document, so this adds nothing to the number of files.
        batch->GetOptions()->ExportOptions()->RTFExportOptions()->ChangeAttributes(0, 0x100000);
        for (const auto& f : formats)
            for (int mode = 0; mode <= 3; mode++) {
                // Batch, format and mode together make a name such as mtxt0 or fhtm3, so each of
                // the 32 exports has an empty folder to itself and its listing needs no filter.
                const std::wstring name = std::wstring(batch == memory ? L"m" : L"f") + f.extension + std::to_wstring(mode);
                // Mode 3 takes the names from the sources, so its target has a star in place of
                // the base name.
                const PObj::CUnicodeString target = PObj::FileSystem::Merge(
                    Folder(name), (mode == 3 ? std::wstring(L"*.") + f.extension : std::wstring(L"out.") + f.extension).c_str());
                CExportCallback callback;
                ASSERT_EQ(0u, batch->GetExporter()->Export(f.format, static_cast<Engine::TFileExportMode>(mode), pages,
                                                           target, &callback, nullptr))
                    << EngineTesting::Utf8Of(target.Ptr());
                EXPECT_EQ(1, callback.starts);
                EXPECT_EQ(1, callback.ends);
                PObj::CArray<PObj::CUnicodeString> files, second;
                // GetExportedFiles has to clear what the caller's array held before, not only add
                // to it. The check for size 0 below would find this entry.
                second.Add(L"stale");
                batch->GetExporter()->GetExportedFiles(f.format, static_cast<Engine::TFileExportMode>(mode), pages, target,
                                                       files, second);
                const std::vector<std::wstring> listing = Listing(PObj::FileSystem::GetPath(target));
                EXPECT_EQ(listing, Sorted(files)) << EngineTesting::Utf8Of(target);
                EXPECT_EQ(0, second.Size());
                // The pictures are on the first two sample pages. In mode 1, for instance, HTML
                // gives 4 documents and 2 pictures, 6 files in all.
                const size_t pictures = f.format == Engine::BEF_HTML ? 2u : 0u;  // one on each of two pages
                EXPECT_EQ(counts[mode] + pictures, listing.size()) << EngineTesting::Utf8Of(target);
            }
        for (int i = 0; i < pages.Size(); i++)
            EXPECT_TRUE(pages[i]->IsExported()) << i;
    }
}

TEST_F(ExportDocuments, ModeThreeNamesFilesAfterTheSourcesBaseNamesOnceEach)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray pages;
        SamplePages(batch, pages);
    auto none = [](IBatchPage* page, IBlock* root) { Text(page, root, {L"x"}); };
    pages.Add(Page(batch, L"/in/multi.tif", 0, none));
    pages.Add(Page(batch, L"/elsewhere/scan.png", 0, none));
    pages.Add(Page(batch, nullptr, 0, none));
    pages.Add(Page(batch, L"/in/..", 0, none));
    const PObj::CUnicodeString out = Folder(L"named");
    ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_TXT, Engine::FEM_WithImageFilesNames, pages,
                                               PObj::FileSystem::Merge(out, L"*.txt"), nullptr, nullptr));
    const std::wstring base = W(out) + L"/";
    std::vector<std::wstring> expected = {base + L"scan.txt",   base + L"scan_2.txt",  base + L"multi.txt",
                                          base + L"evil.txt",   base + L"multi_2.txt", base + L"scan_3.txt",
                                          base + L"page_007.txt", base + L"page_008.txt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, Listing(out));
    // The table follows the paragraphs, one line per row with a tab between the cells. The
    // semicolon in "b;c" is plain text here and needs no quotes.
    EXPECT_EQ("Hello, world\r\nCaf\xC3\xA9 & <co>\r\na\tb;c\r\nd\t1\r\n", Bytes((base + L"scan.txt").c_str()));
    EXPECT_EQ("last\r\n", Bytes((base + L"evil.txt").c_str()));
}

// Two short pages are exported under several encodings and option bits, and every byte is
// compared. The first page has a word broken by a hyphen at a line end, a letter outside ASCII and
// a table of one row; the second is Cyrillic, so that a single-byte code page cannot hold both.
TEST_F(ExportDocuments, TextGoldenBytesPerEncodingAndOption)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray pages;
    pages.Add(Page(batch, L"a.png", 0, [](IBatchPage* page, IBlock* root) {
        Text(page, root, {L"Hello", L"Caf\u00E9 exam-\nple"});
        Table(page, root, 2, 1, {L"a", L"b"});
    }));
    pages.Add(Page(batch, L"b.png", 0, [](IBatchPage* page, IBlock* root) { Text(page, root, {L"\u043C\u0438\u0440"}); }));
    // The effect of each bit shows in the bytes. With 0x1 a form feed comes before the second
    // page, with 0x4 an empty line follows each paragraph and table row, with 0x8 "exam-" and
    // "ple" are joined to "example", and with 0x20 the cells are parted by a space instead of a
    // tab. Encoding 1 differs from 65001 by the mark EF BB BF at the start. In the last two rows a
    // character that the code page lacks becomes a question mark.
    struct {
        int encoding;
        uint32_t bits;
        std::string bytes;
    } cases[] = {
        {65001, 0, "Hello\r\nCaf\xC3\xA9 exam-\r\nple\r\na\tb\r\n\xD0\xBC\xD0\xB8\xD1\x80\r\n"},
        {1, 0x8, "\xEF\xBB\xBFHello\r\nCaf\xC3\xA9 example\r\na\tb\r\n\xD0\xBC\xD0\xB8\xD1\x80\r\n"},
        {65001, 0x1 | 0x4,
         "Hello\r\n\r\nCaf\xC3\xA9 exam-\r\nple\r\n\r\na\tb\r\n\r\n\f\xD0\xBC\xD0\xB8\xD1\x80\r\n\r\n"},
        {2, 0, Utf16(u"Hello\r\nCaf\u00E9 exam-\r\nple\r\na\tb\r\n\u043C\u0438\u0440\r\n")},
        {1200, 0x1 | 0x8, Utf16(u"Hello\r\nCaf\u00E9 example\r\na\tb\r\n\f\u043C\u0438\u0440\r\n")},
        {0, 0x8, "Hello\r\nCaf? example\r\na\tb\r\n\xEC\xE8\xF0\r\n"},
        {1252, 0x8 | 0x20, "Hello\r\nCaf\xE9 example\r\na b\r\n???\r\n"},
    };
    // All cases write to the same path, so each export also has to replace the file of the one
    // before.
    const PObj::CUnicodeString target = PObj::FileSystem::Merge(Folder(L"text"), L"golden.txt");
    for (const auto& c : cases) {
        PObj::CPtr<IBatchOptions> options = PObj::DuplicateObject(batch->GetOptions());
        ITextExportOptions* text = options->ExportOptions()->TextExportOptions();
        text->SetEncoding(c.encoding);
        // The full mask in the first argument takes the inherited bits out, so that only those of
        // the row are in force.
        text->ChangeAttributes(0xFFFFFFFF, c.bits);
        ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_TXT, Engine::FEM_SingleFile, pages, target, nullptr, options));
        EXPECT_EQ(c.bytes, Bytes(target)) << c.encoding << " " << c.bits;
    }
    // The options were this call's only.
    EXPECT_EQ(65001, batch->GetOptions()->ExportOptions()->TextExportOptions()->GetEncoding());
}

// A field is quoted only if it holds the separator in use or a quotation mark, and quotation marks
// inside it are doubled. So "Intro; text" has quotes under a semicolon but not under a tab or a
// comma, while the field with a tab inside has them only under the tab. The empty paragraph gives
// no record, but the empty cell still gives an empty field after its separator.
TEST_F(ExportDocuments, CsvGoldenBytesQuoteByTheSeparator)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray pages;
    pages.Add(Page(batch, L"a.png", 0, [](IBatchPage* page, IBlock* root) {
        Text(page, root, {L"Intro; text", L""});
        Table(page, root, 2, 2, {L"a;b", L"say \"hi\"", L"x\ty", L""});
    }));
    pages.Add(Page(batch, L"b.png", 0, [](IBatchPage* page, IBlock* root) {
        Text(page, root, {L"\u043C\u0438\u0440,"});
    }));
    // With 0x1 a record holding just a form feed stands between the pages. With 0x4 only the table
    // is written: the paragraphs of both pages are gone, and so the second page leaves nothing.
    struct {
        char separator;
        int encoding;
        uint32_t bits;
        std::string bytes;
    } cases[] = {
        {';', 65001, 0, "\"Intro; text\"\r\n\"a;b\";\"say \"\"hi\"\"\"\r\nx\ty;\r\n\xD0\xBC\xD0\xB8\xD1\x80,\r\n"},
        {'\t', 65001, 0, "Intro; text\r\na;b\t\"say \"\"hi\"\"\"\r\n\"x\ty\"\t\r\n\xD0\xBC\xD0\xB8\xD1\x80,\r\n"},
        {',', 1, 0x1, "\xEF\xBB\xBFIntro; text\r\na;b,\"say \"\"hi\"\"\"\r\nx\ty,\r\n\f\r\n\"\xD0\xBC\xD0\xB8\xD1\x80,\"\r\n"},
        {';', 2, 0x4, Utf16(u"\"a;b\";\"say \"\"hi\"\"\"\r\nx\ty;\r\n")},
    };
    const PObj::CUnicodeString target = PObj::FileSystem::Merge(Folder(L"csv"), L"golden.csv");
    for (const auto& c : cases) {
        PObj::CPtr<IBatchOptions> options = PObj::DuplicateObject(batch->GetOptions());
        ICSVExportOptions* csv = options->ExportOptions()->CSVExportOptions();
        csv->SetSeparator(c.separator);
        csv->SetEncoding(c.encoding);
        csv->ChangeAttributes(0xFFFFFFFF, c.bits);
        ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_CSV, Engine::FEM_SingleFile, pages, target, nullptr, options));
        EXPECT_EQ(c.bytes, Bytes(target)) << static_cast<int>(c.separator) << " " << c.encoding;
    }
}

// Checks the structure of the document by counting braces, and its content by looking for pieces
// of RTF that must or must not be there in each page format.
TEST_F(ExportDocuments, RtfGroupsBalanceInEveryPageFormat)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray pages;
        SamplePages(batch, pages);
    {
        // Bold and uncertain characters on the first page.
        EngineTesting::CPageLocked locked(pages[0]);
        PObj::CPtr<ITextStorage> storage = pages[0]->GetTextStorage();
        CBlocksArray blocks;
        pages[0]->GetLayout()->GetBlock()->CollectBlocks(Engine::BS_Text, blocks);
        // The texts are stored apart from the layout, so the block's identifier leads from the
        // block to its paragraph.
        DocumentProcessing::CBlockId id;
        id.CreateFromString(blocks[0]->GetId());
        IAbstractTextParagraph* paragraph = (*storage->GetTextsOfTextBlock(id))[0]->GetAsText()->GetParagraph(0);
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        params->GetFontFormatting()->SetBold(true, 3);
        params->ChangeFlags(ICharParams::CP_Uncertain, ICharParams::CP_Uncertain);
        // Only the first five characters, "Hello", are changed. The paragraph must then come out
        // as two runs, which is why the cases look for "Hello" and ", world" in separate groups.
        paragraph->ApplyParams(0, 5, params, ICharParams::CP_Uncertain, IFontFormatting::F_Bold, 1);
    }
    // The highlight of uncertain characters is expected in the rows with 0x40 and pictures in
    // those with 0x100000; the editable row has neither bit and must show neither. Characters
    // outside ASCII are written by their decimal number with a question mark as fallback: U+043C
    // is 1084 and U+00E9 is 233.
    struct {
        int format;
        uint32_t bits;
        std::vector<std::string> present, absent;
    } cases[] = {
        // Only the picture is set in a frame at its place, the text flows.
        {Engine::RPF_Formatted, 0x100000 | 0x40, {"{\\b\\fs24\\highlight1 Hello}", "{\\fs24 , world}", "\\trowd", "\\nowrap{\\pict\\pngblip", "\\u1084?"}, {}},
        // The editable copy's pages start with sections that break the page.
        {Engine::RPF_Editable, 0x2, {"{\\b\\fs24 Hello}", "\\sect\\sectd\\sbkpage"}, {"\\pngblip", "\\highlight1"}},
        {Engine::RPF_Exact, 0x100000, {"\\pvpg\\phpg\\posx", "\\pngblip", "\\margl0"}, {}},
        {Engine::RPF_Plain, 0x40, {"{\\highlight1 Hello}", "Caf\\u233? & <co>"}, {"{\\b"}},
    };
    const PObj::CUnicodeString target = PObj::FileSystem::Merge(Folder(L"rtf"), L"out.rtf");
    for (const auto& c : cases) {
        PObj::CPtr<IBatchOptions> options = PObj::DuplicateObject(batch->GetOptions());
        IRTFExportOptions* rtf = options->ExportOptions()->RTFExportOptions();
        rtf->SetPageFormat(c.format);
        rtf->ChangeAttributes(0xFFFFFFFF, c.bits);
        ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_RTF, Engine::FEM_SingleFile, pages, target, nullptr, options));
        const std::string text = Bytes(target);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the text begins with the header.
        ASSERT_EQ(0u, text.rfind("{\\rtf1\\ansi", 0)) << c.format;
        int depth = 0, lowest = 1;
        // A backslash and the character after it are skipped together, so escaped braces are not
        // counted: in "{a\}b}" the depth goes to 1 at the first brace and to 0 at the last.
        for (size_t i = 0; i < text.size(); i++) {
            if (text[i] == '\\') {
                i++;  // an escaped brace or the first letter of a word
                continue;
            }
            depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
            // The last character is left out because it has to be the brace that closes the
            // document. If anything followed that brace, the depth of 0 would be recorded in
            // lowest and the check for 1 below would fail.
            if (i + 1 < text.size())
                lowest = std::min(lowest, depth);
        }
        EXPECT_EQ(0, depth) << c.format;
        EXPECT_EQ(1, lowest) << c.format;  // one outer group holds the whole document
        for (const std::string& p : c.present)
            EXPECT_NE(std::string::npos, text.find(p)) << c.format << " " << p;
        for (const std::string& a : c.absent)
            EXPECT_EQ(std::string::npos, text.find(a)) << c.format << " " << a;
        if (c.format == Engine::RPF_Formatted) {
            // Each picture has one frame, so equal counts mean that no text was framed. The pieces
            // looked for above include a picture, so the counts are not expected to agree at zero.
            size_t frames = 0, pictures = 0;
            for (size_t at = text.find("\\pvpg"); at != std::string::npos; at = text.find("\\pvpg", at + 1))
                frames++;
            for (size_t at = text.find("{\\pict"); at != std::string::npos; at = text.find("{\\pict", at + 1))
                pictures++;
            EXPECT_EQ(pictures, frames) << "frames besides the pictures'";
        }
    }
}

// Reading the file with an XML parser shows that it is well formed and that its texts come back
// unchanged, including the ampersand and the angle brackets.
TEST_F(ExportDocuments, HtmlIsReadByTheXmlLayerWithItsPictures)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray pages;
        SamplePages(batch, pages);
    struct {
        int pageFormat;
        int encoding;
        uint32_t bits;
        int pictures;
        const wchar_t* firstText;
    } cases[] = {
        {Engine::HPF_Formatted, 65001, 0x80 | 0x100, 2, L"Hello, world"},
        {Engine::HPF_Plain, 2, 0, 0, L"Hello, world"},
        {Engine::HPF_Flexible, 1, 0x80, 2, L"Hello, world"},
        {Engine::HPF_Formatted, 1251, 0x80, 2, L"Hello, world"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new folder for each case, so the listing holds one document and its own pictures.
        const PObj::CUnicodeString folder = Folder(L"html" + std::to_wstring(n++));
        // The space in the name has to stay as it is on disk but be written as %20 in the links.
        const PObj::CUnicodeString target = PObj::FileSystem::Merge(folder, L"my page.htm");
        PObj::CPtr<IBatchOptions> options = PObj::DuplicateObject(batch->GetOptions());
        IHTMLExportOptions* html = options->ExportOptions()->HTMLExportOptions();
        html->SetPageFormat(c.pageFormat);
        html->SetEncoding(c.encoding);
        html->ChangeAttributes(0xFFFFFFFF, c.bits);
        ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_HTML, Engine::FEM_SingleFile, pages, target, nullptr, options));
        // The list of the last export holds its pictures, whatever the batch's own options say.
        PObj::CArray<PObj::CUnicodeString> files, second;
        batch->GetExporter()->GetExportedFiles(Engine::BEF_HTML, Engine::FEM_SingleFile, pages, target, files, second);
        EXPECT_EQ(Listing(folder), Sorted(files));
        // The document itself and its pictures: 3 files where pictures are on, 1 where they are
        // off.
        EXPECT_EQ(static_cast<size_t>(1 + c.pictures), Listing(folder).size());

        XML::CXmlDocument document;
        if (c.encoding == 1251) {
            // Code pages reach the XML layer as text: every character outside ASCII is a reference.
            const std::string bytes = Bytes(target);
            ASSERT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) == 0; }));
            // The text is already decoded at this point, so the XML declaration, which names the
            // code page, is cut off up to and including its "?>".
            document.LoadFromString(PObj::CUnicodeString(bytes.substr(bytes.find("?>") + 2).c_str()));
        } else {
            document.LoadFromFile(target);
        }
        XML::CXmlElement root = document.GetRootElement();
        EXPECT_EQ(L"html", W(root.GetName()));
        PObj::CArray<XML::CXmlElement> paragraphs, images, cells;
        // The prefix *: matches the element in any namespace, so the queries do not depend on the
        // one the document declares.
        root.Select(L"//*:p", paragraphs);
        root.Select(L"//*:img", images);
        root.Select(L"//*:td", cells);
        // The first two paragraphs are read by index below, so the test has to stop here if they
        // are missing.
        ASSERT_GT(paragraphs.Size(), 2);
        EXPECT_EQ(c.firstText, W(paragraphs[0].GetText(L"")));
        EXPECT_EQ(L"Caf\u00E9 & <co>", W(paragraphs[1].GetText(L"")));
        // Select returns the cells in document order, which has to be the table's order row by
        // row.
        std::vector<std::wstring> texts;
        for (int i = 0; i < cells.Size(); i++)
            texts.push_back(W(cells[i].GetText(L"")));
        EXPECT_EQ((std::vector<std::wstring>{L"a", L"b;c", L"d", L"1"}), texts);
        ASSERT_EQ(c.pictures, images.Size());
        for (int i = 0; i < images.Size(); i++) {
            // The pictures are numbered from 1 through the whole document, not from 1 on each
            // page.
            EXPECT_EQ(L"my%20page_files/my%20page_" + std::to_wstring(i + 1) + L".png",
                      W(images[i].GetAttribute(L"src").GetText()));
            EXPECT_EQ(0, access((EngineTesting::Utf8Of(folder) + "/my page_files/my page_" + std::to_string(i + 1) + ".png").c_str(),
                               R_OK));
        }
    }
}

// Whatever goes wrong, the export folder must look as it did before, even when some of the files
// were already finished. Failures to write answer 2 and a cancelled export answers 3.
TEST_F(ExportDocuments, FailedOrCancelledExportsAnswerNonZeroAndLeaveNothing)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray pages;
        SamplePages(batch, pages);
    const PObj::CUnicodeString out = Folder(L"fail");
    // A plain file where the target's folder should be.
    const PObj::CUnicodeString blocker = PObj::FileSystem::Merge(out, L"file");
    // This file is the only one in the folder's first listing. The folder made below for the
    // second page does not show there, as Listing() names regular files only.
    std::ofstream(EngineTesting::Utf8Of(blocker)) << "x";
    // A folder where the second page's file would go: its rename fails after the first file is in place.
    PObj::FileSystem::MakeDir(PObj::FileSystem::Merge(out, L"doc_002.txt"));
    struct {
        const char* what;
        Engine::TBatchExportFormat format;
        Engine::TFileExportMode mode;
        PObj::CUnicodeString target;
        int cancelAt;
        uint32_t result;
    } cases[] = {
        {"target under a file", Engine::BEF_TXT, Engine::FEM_SingleFile, PObj::FileSystem::Merge(blocker, L"a.txt"), 0, 2},
        {"missing folders", Engine::BEF_HTML, Engine::FEM_SingleFile, PObj::FileSystem::Merge(out, L"no/such/a.htm"), 0, 2},
        {"second file fails", Engine::BEF_TXT, Engine::FEM_FilePerPage, PObj::FileSystem::Merge(out, L"doc.txt"), 0, 2},
        {"cancelled at the third page", Engine::BEF_HTML, Engine::FEM_FilePerPage, PObj::FileSystem::Merge(out, L"c.htm"), 3, 3},
    };
    const std::vector<std::wstring> before = Listing(out);
    // With pictures on, the cancelled HTML export has picture files to clear away as well as its
    // pages.
    batch->GetOptions()->ExportOptions()->HTMLExportOptions()->ChangeAttributes(0, 0x80);
    for (const auto& c : cases) {
        CExportCallback callback;
        callback.cancelAt = c.cancelAt;
        EXPECT_EQ(c.result, batch->GetExporter()->Export(c.format, c.mode, pages, c.target, &callback, nullptr)) << c.what;
        EXPECT_EQ(before, Listing(out)) << c.what;
        EXPECT_EQ(1, callback.ends) << c.what;
        // Cancelling is the user's own wish and is not reported; a failure gives one error that
        // names the target.
        if (c.cancelAt) {
            EXPECT_TRUE(callback.messages.empty()) << c.what;
        } else {
            ASSERT_EQ(1u, callback.messages.size()) << c.what;
            EXPECT_EQ(Engine::WS_Error, callback.severities[0]);
            EXPECT_NE(std::wstring::npos, callback.messages[0].find(W(c.target))) << c.what;
        }
        // The same pages go through all the cases, so no failed export may mark them, not even one
        // that had written part of its files.
        for (int i = 0; i < pages.Size(); i++)
            EXPECT_FALSE(pages[i]->IsExported()) << c.what;
    }
}

// An export removes the temporary files that killed exports of other processes left in its folder
// ("<name>.part-<pid>-<n>" and their ".draft" and ".images"), whatever their name; a live
// process's and any other file stay.
TEST_F(ExportDocuments, TheTemporariesOfAKilledExportAreRemovedByTheNextOne)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray pages;
    SamplePages(batch, pages);
    const PObj::CUnicodeString out = Folder(L"left");
    const std::string folder = EngineTesting::Utf8Of(out);
    // A process that has ended: its number names no process now.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    // Until it is waited for, an ended child still holds its process number and would look alive.
    ASSERT_EQ(gone, waitpid(gone, nullptr, 0));
    const std::string dead = std::to_string(gone);
    // The parent of the test process is a live process other than the one that exports.
    const std::string live = std::to_string(getppid());
    const std::vector<std::string> removed = {"doc.txt.part-" + dead + "-1", "doc.txt.part-" + dead + "-2.draft",
                                              "doc.txt.part-" + dead + "-2.images", "other.txt.part-" + dead + "-1"};
    // Each name misses the rule in one way: the process is alive, the last part is not a number,
    // the number is missing, or the ending is not one of the two known ones.
    const std::vector<std::string> kept = {"doc.txt.part-" + live + "-1", "doc.txt.part-" + dead + "-x",
                                           "doc.txt.part-" + dead, "doc.txt.part-" + live + "-2.images",
                                           "doc.txt.part-" + dead + "-2.other"};
    for (const std::vector<std::string>* names : {&removed, &kept})
        for (const std::string& name : *names)
            std::ofstream(folder + "/" + name) << "";
    ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_TXT, Engine::FEM_SingleFile, pages,
                                               PObj::FileSystem::Merge(out, L"doc.txt"), nullptr, nullptr));
    for (const std::string& name : removed)
        EXPECT_FALSE(std::filesystem::exists(folder + "/" + name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
    EXPECT_TRUE(std::filesystem::exists(folder + "/doc.txt"));
}

// A wrong format or mode is an error of the caller, so it is raised as an internal error and not
// answered by a result code as a failed write is. Both Export and GetExportedFiles must refuse the
// format.
TEST_F(ExportDocuments, FormatsNotWrittenAndBadModesAreInternalErrors)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray pages;
        SamplePages(batch, pages);
    const PObj::CUnicodeString out = Folder(L"bad");
    const PObj::CUnicodeString target = PObj::FileSystem::Merge(out, L"x.out");
    for (int format : {-1, 2, 7, 9, 25, 26, 100}) {
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] {
            batch->GetExporter()->Export(static_cast<Engine::TBatchExportFormat>(format), Engine::FEM_SingleFile, pages,
                                         target, nullptr, nullptr);
        })) << format;
        PObj::CArray<PObj::CUnicodeString> files, second;
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] {
            batch->GetExporter()->GetExportedFiles(static_cast<Engine::TBatchExportFormat>(format),
                                                   Engine::FEM_SingleFile, pages, target, files, second);
        })) << format;
    }
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] {
        // The modes run from 0 to 3, so 4 is the first value past them.
        batch->GetExporter()->Export(Engine::BEF_TXT, static_cast<Engine::TFileExportMode>(4), pages, target, nullptr,
                                     nullptr);
    }));
    // An encoding no code page answers: nothing is left behind either.
    PObj::CPtr<IBatchOptions> options = PObj::DuplicateObject(batch->GetOptions());
    // The other options stay valid, so it is the encoding alone that makes the export fail.
    options->ExportOptions()->TextExportOptions()->SetEncoding(4242);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] {
        batch->GetExporter()->Export(Engine::BEF_TXT, Engine::FEM_FilePerPage, pages, target, nullptr, options);
    }));
    EXPECT_TRUE(Listing(out).empty());
}

// What a page holds and the fact that it was exported both have to survive closing the batch and
// opening it again from its folder.
TEST_F(ExportDocuments, AReopenedFolderBatchExportsTheSameBytesAndKeepsTheEvent)
{
    const PObj::CUnicodeString folder = PObj::FileSystem::Merge(scratch.GetName(), L"kept");
    const PObj::CUnicodeString first = PObj::FileSystem::Merge(Folder(L"first"), L"a.txt");
    const PObj::CUnicodeString again = PObj::FileSystem::Merge(Folder(L"again"), L"a.txt");
    {
        // The inner scope closes the first batch and lets go of it before the same folder is
        // opened again.
        PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        batch->Create(folder);
        // Text only: table grids do not travel in the page files yet.
        CBatchPagesArray pages;
        pages.Add(Page(batch, L"a.png", 0, [](IBatchPage* page, IBlock* root) {
            Text(page, root, {L"Hello, world", L"Caf\u00E9 & <co>"});
            Text(page, root, {L"\u043C\u0438\u0440"}, 200);
        }));
        pages.Add(Page(batch, L"b.png", 0, [](IBatchPage*, IBlock*) {}));
        pages.Add(Page(batch, L"c.png", 0, [](IBatchPage* page, IBlock* root) { Text(page, root, {L"last"}); }));
        CChangedPages sink;
        auto* source = PObj::CheckCast<INotifySource<IBatchPagesNotification>>(batch->GetPages());
        // The sink is a local object, so it has to be taken off the source again before the scope
        // ends.
        source->Advise(&sink, 0);
        ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_TXT, Engine::FEM_SingleFile, pages, first, nullptr, nullptr));
        source->Unadvise(&sink);
        // The export tells of all three pages in one notification, the blank one included.
        EXPECT_EQ(std::vector<int>{3}, sink.counts);
        batch->Close();
    }
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Open(folder);
    CBatchPagesArray pages;
    for (int i = 0; i < batch->GetPages()->GetCount(); i++) {
        pages.Add(batch->GetPages()->GetItem(i));
        // Checked before the second export, so the mark can only come from the stored batch.
        EXPECT_TRUE(pages[i]->IsExported()) << i;
    }
    ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_TXT, Engine::FEM_SingleFile, pages, again, nullptr, nullptr));
    // The blank page adds nothing to the text. The expected bytes are spelled out because two
    // missing files would both read as empty and pass the comparison below.
    EXPECT_EQ("Hello, world\r\nCaf\xC3\xA9 & <co>\r\n\xD0\xBC\xD0\xB8\xD1\x80\r\nlast\r\n", Bytes(again));
    EXPECT_EQ(Bytes(first), Bytes(again));
}

}  // namespace
}  // namespace ExportDocumentsTesting
