// The office and e-book formats under every file mode: the exporter lists exactly the files it
// wrote, names mode-3 files after the sources inside the target folder, takes an options argument
// for one call only, keeps the XML of every format well-formed whatever characters the text holds,
// and leaves nothing behind when it fails or is cancelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "ExportFixture.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"
#include "Toolset/Tools/TempFolder.h"

namespace ExportOfficeModesTesting {
namespace {

using EngineTesting::FileBytes;
using EngineTesting::PngWidth;
using EngineTesting::RunTool;

// The count is that of the UTF-8 bytes, so a path with letters outside ASCII is longer here than
// it looks.
PObj::CUnicodeString WideOf(const std::string& text)
{
    return PObj::CUnicodeString(text.data(), static_cast<int>(text.size()), PObj::CP_UTF8);
}

// Looks into subfolders too, so a stray file cannot hide in one. Folders themselves are not
// listed: the directory "doc_002.epub" of the failure test does not show up in its list.
std::vector<std::string> FilesIn(const std::string& folder)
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

// Sorted by bytes like FilesIn, with duplicates kept, so that comparing the two also finds a file
// the exporter lists twice.
std::vector<std::string> SortedPaths(const PObj::CArray<PObj::CUnicodeString>& paths)
{
    std::vector<std::string> out;
    for (int i = 0; i < paths.Size(); i++)
        out.push_back(EngineTesting::Utf8Of(paths[i]));
    std::sort(out.begin(), out.end());
    return out;
}

struct COfficeFormat {
    Engine::TBatchExportFormat Format;
    const char* Extension;
    // Decides how a file is checked: packages with unzip, the others with xmllint. The tests leave
    // DOC out of the XML check, as it is neither a package nor XML.
    bool Zip;
};

const COfficeFormat OfficeFormats[] = {
    {Engine::BEF_DOC, "doc", false},   {Engine::BEF_DOCX, "docx", true}, {Engine::BEF_XLS, "xls", false},
    {Engine::BEF_XLSX, "xlsx", true},  {Engine::BEF_PPTX, "pptx", true}, {Engine::BEF_ODT, "odt", true},
    {Engine::BEF_FB2, "fb2", false},   {Engine::BEF_EPUB, "epub", true},
};

// A processing callback that keeps its messages and may cancel.
class COfficeCallback : public IProcessingCallback {
public:
    void PumpMessages() override {}
    // With cancelAt at 0 the answer is no and nothing is counted. Otherwise the calls are counted
    // and the answer turns to yes at the given one and stays so: with cancelAt 2 the first
    // question gets no, the second and any later one yes.
    bool IsCancelled() override { return cancelAt > 0 && ++asked >= cancelAt; }
    void ReportPercentage(int percent) override {}
    void NotifyProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity) override
    {
        // The severity is dropped; the failure test looks at the number of messages and at their
        // text.
        messages.push_back(EngineTesting::Utf8Of(text));
    }
    void NotifyProcessingStart() override {}
    void NotifyProcessingEnd() override {}

    // Both counters start at zero and asked is not set back, so each case of the failure test
    // makes a callback of its own.
    int cancelAt = 0, asked = 0;
    std::vector<std::string> messages;
};

class ExportOfficeModes : public ::testing::Test {
protected:
    // An existing folder is no error here, so callers that need an empty one must pass a name not
    // used before.
    std::string Folder(const std::string& name)
    {
        const std::string folder = root + "/" + name;
        std::filesystem::create_directories(folder);
        return folder;
    }
    // A recognised page from the source with one text block of the paragraphs (none: blank).
    PObj::CPtr<IBatchPage> Page(IBatch* batch, const wchar_t* source, const std::vector<std::wstring>& paragraphs)
    {
        EngineTesting::CPageFixture fixture;
        // At 200 dpi this is a page of 3 by 4 inches. The tests that expect positions in twips or
        // inches calculate with this resolution, so changing it changes their numbers.
        fixture.Width = 600;
        fixture.Height = 800;
        fixture.Resolution = 200;
        fixture.Source.Kind = 1;
        // None of the tests creates a file at this path. It matters as a name: in mode 3 the
        // exported files are called after its last part.
        fixture.Source.Path = source;
        fixture.Events.push_back(EngineTesting::CEventFixture{IBatchPageEditor::E_Recognized, L"tester", L"test", L"1"});
        PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch, fixture);
        // Without paragraphs the page gets no block at all, neither table nor picture, and that
        // makes it blank for mode 2. Tests that want a layout of their own start from such a page
        // too.
        if (!paragraphs.empty()) {
            // The lock is held for the edits of the layout and released at the end of the block,
            // before the page is handed back and exported.
            EngineTesting::CPageLocked locked(page);
            IBlock* block =
                EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(20, 20, 500, 200));
            EngineTesting::AddText(page, block, paragraphs);
            IBlock* table =
                EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Table, PObj::CRect(20, 300, 420, 380));
            // Two rows of two columns, and each of the four cells gets the first paragraph. That
            // text therefore stands on the page five times, once in the text block and four times
            // in the table.
            EngineTesting::SetTableGrid(table, 2, 2);
            ITableCells* cells = PObj::CheckCast<ITableBlock>(table)->Cells();
            for (int i = 0; i < cells->Count(); i++)
                EngineTesting::AddText(page, cells->Item(i)->GetBlock(), {paragraphs[0]});
            // 200 by 200 pixels, which is one inch at the page's resolution. The quality test
            // builds on this: the width in pixels then equals the resolution asked for.
            EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Picture, PObj::CRect(100, 500, 300, 700));
        }
        return page;
    }

    // Has to stay above root, whose initialiser reads it; members are initialised in the order of
    // their declaration.
    CTempFolder scratch{PObj::TempFile::GetTemporaryDir()};
    std::string root = EngineTesting::Utf8Of(scratch.GetName());
};

// Runs all eight formats through the four file modes, 32 exports in all. Each time the list asked
// for before the export, the list asked for after it and the folder on disk have to agree.
TEST_F(ExportOfficeModes, EveryModeListsExactlyTheFilesWrittenAndNamesStayInTheFolder)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray pages;
    pages.Add(Page(batch, L"/in/first.png", {L"one"}));
    pages.Add(Page(batch, L"/in/second.png", {}));  // blank: mode 2 ends its file after it
    // The source path climbs out of its folder. Only its last part may serve as a name, so in mode
    // 3 the file is "evil" with the format's extension inside the target folder.
    pages.Add(Page(batch, L"../../../etc/evil.png", {L"three"}));
    IExportOptions* options = batch->GetOptions()->ExportOptions();
    options->RTFExportOptions()->ChangeAttributes(0, 0x100000);
    options->XLExportOptions()->ChangeAttributes(0, 0x8);
    options->PPTExportOptions()->ChangeAttributes(0, 0x20);
    options->EbookExportOptions()->ChangeAttributes(0, 0x1 | 0x2);
    // The number of files for modes 0 to 3 with these three pages: all in one, one for each page,
    // split after the blank page, one for each source. In mode 2 the first file holds the page
    // "one" and the blank page, the second holds "three".
    const size_t counts[] = {1, 3, 2, 3};
    for (const COfficeFormat& f : OfficeFormats)
        for (int mode = 0; mode <= 3; mode++) {
            // Format and mode make the name, such as "docx2", so every pass starts with an empty
            // folder.
            const std::string folder = Folder(std::string(f.Extension) + std::to_string(mode));
            const std::string target =
                folder + "/" + (mode == 3 ? std::string("*.") + f.Extension : std::string("out.") + f.Extension);
            SCOPED_TRACE(target);
            const auto fileMode = static_cast<Engine::TFileExportMode>(mode);
            // Asked before the export, the exporter names the files it will write.
            PObj::CArray<PObj::CUnicodeString> planned, none;
            batch->GetExporter()->GetExportedFiles(f.Format, fileMode, pages, WideOf(target), planned, none);
            // Asking for the names must not write anything, so the folder is still empty at this
            // point.
            EXPECT_TRUE(FilesIn(folder).empty());
            ASSERT_EQ(0u, batch->GetExporter()->Export(f.Format, fileMode, pages, WideOf(target), nullptr, nullptr));
            EXPECT_EQ(FilesIn(folder), SortedPaths(planned));
            PObj::CArray<PObj::CUnicodeString> files, second;
            // An entry put in beforehand shows that the exporter empties the array it is given; an
            // array left as it came would still hold it.
            second.Add(L"stale");
            batch->GetExporter()->GetExportedFiles(f.Format, fileMode, pages, WideOf(target), files, second);
            const std::vector<std::string> listing = FilesIn(folder);
            EXPECT_EQ(listing, SortedPaths(files));
            EXPECT_EQ(0, second.Size());
            EXPECT_EQ(counts[mode], listing.size());
            if (mode == 3) {
                const std::string e = std::string(".") + f.Extension;
                // The expected names stand in alphabetical order because the listing is sorted,
                // not in the order of the pages.
                EXPECT_EQ((std::vector<std::string>{folder + "/evil" + e, folder + "/first" + e, folder + "/second" + e}),
                          listing);
            }
            for (const std::string& file : listing) {
                // A file can be listed and exist and still hold nothing, which the comparisons of
                // names above would not notice.
                EXPECT_LT(0u, FileBytes(file).size()) << file;
                if (f.Zip) {
                    EXPECT_EQ(0, RunTool({"unzip", "-t", "-q", file})) << file;
                } else if (f.Format != Engine::BEF_DOC) {
                    EXPECT_EQ(0, RunTool({"xmllint", "--noout", file})) << file;
                }
            }
        }
}

TEST_F(ExportOfficeModes, AnOptionsArgumentServesThatCallOnly)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray pages;
    pages.Add(Page(batch, L"/in/first.png", {L"one"}));
    // Two separate copies: this one stays untouched as the record of how the batch stood, the next
    // one is changed and passed to the export.
    PObj::CPtr<IBatchOptions> before = PObj::DuplicateObject(batch->GetOptions());
    PObj::CPtr<IBatchOptions> given = PObj::DuplicateObject(batch->GetOptions());
    // Pictures are switched on in the copy only. The batch keeps them off, so a picture in the
    // second export would mean that the argument had left a trace.
    given->ExportOptions()->RTFExportOptions()->ChangeAttributes(0, 0x100000);  // pictures
    given->DocumentInfo()->SetField(IDocumentInfo::DI_Title, L"Given title");
    const std::string folder = Folder("given");
    const std::string withOptions = folder + "/with.docx", withBatch = folder + "/batch.docx";
    ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_DOCX, Engine::FEM_SingleFile, pages, WideOf(withOptions),
                                               nullptr, given));
    // The export without options comes second on purpose: in the other order it could not show
    // that the earlier argument had been forgotten.
    ASSERT_EQ(0u, batch->GetExporter()->Export(Engine::BEF_DOCX, Engine::FEM_SingleFile, pages, WideOf(withBatch),
                                               nullptr, nullptr));
    // Comparing the serialized forms covers whatever the options write out, not just the two
    // settings changed in the copy.
    EXPECT_TRUE(PObj::IsEqualBySerialization(before, batch->GetOptions()));
    // Entry names stand in the zip's directory as they are.
    EXPECT_NE(std::string::npos, FileBytes(withOptions).find("word/media/image1.png"));
    // The missing picture entry is the proof that the null argument fell back on the batch's own
    // options.
    EXPECT_EQ(std::string::npos, FileBytes(withBatch).find("word/media/image1.png"));
    // Only this one entry is taken out. unzip keeps its folders, which gives the path read in the
    // next line.
    ASSERT_EQ(0, RunTool({"unzip", "-q", "-o", withOptions, "docProps/core.xml", "-d", folder + "/unpacked"}));
    EXPECT_NE(std::string::npos, FileBytes(folder + "/unpacked/docProps/core.xml").find("<dc:title>Given title</dc:title>"));
}

TEST_F(ExportOfficeModes, CharactersXmlCannotCarryLeaveEveryPartWellFormed)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray pages;
    // The blank after \x1F ends the escape; a hexadecimal escape in C++ takes in every hex digit
    // that follows, so a letter from a to f put there would become part of the character.
    std::wstring bad = L"bad\x01\x08\x1F ";
    bad += static_cast<wchar_t>(0xD800);
    bad += L" lone ";
    bad += static_cast<wchar_t>(0xDFFF);
    // U+FFFE is a noncharacter that XML 1.0 excludes, although it is no control character and no
    // surrogate.
    bad += static_cast<wchar_t>(0xFFFE);
    // These characters are allowed but need care: the ampersand, angle brackets and quotes have to
    // be escaped, and "]]>" must not stand as it is in XML text. Tab and line break are legal.
    bad += L" & <tag> \"q\" 'a' ]]> \t tab\nline";
    // The second paragraph adds blanks at the start and in a row.
    pages.Add(Page(batch, L"/in/first.png", {bad, L"  two  blanks"}));
    // The same text goes into the titles, so that the parts with the document's properties and the
    // e-books' descriptions are tried as well, not only the pages.
    batch->GetOptions()->DocumentInfo()->SetField(IDocumentInfo::DI_Title, PObj::CUnicodeString(bad.c_str()));
    batch->GetOptions()->ExportOptions()->EbookExportOptions()->SetTitle(PObj::CUnicodeString(bad.c_str()));
    for (const COfficeFormat& f : OfficeFormats) {
        if (f.Format == Engine::BEF_DOC)
            continue;
        const std::string folder = Folder(std::string("bad_") + f.Extension);
        const std::string file = folder + "/bad." + f.Extension;
        SCOPED_TRACE(file);
        ASSERT_EQ(0u, batch->GetExporter()->Export(f.Format, Engine::FEM_SingleFile, pages, WideOf(file), nullptr, nullptr));
        // A file that is no package is its own only part; for a package the list is replaced by
        // the unpacked entries.
        std::vector<std::string> parts = {file};
        if (f.Zip) {
            ASSERT_EQ(0, RunTool({"unzip", "-q", "-o", file, "-d", folder + "/unpacked"}));
            parts.clear();
            // Pictures, the mimetype entry and style sheets are not XML. Everything else is passed
            // to xmllint, so a new kind of entry that is not XML has to be added to this
            // condition.
            for (const std::string& part : FilesIn(folder + "/unpacked"))
                if (part.find(".png") == std::string::npos && part.find("mimetype") == std::string::npos &&
                    part.find(".css") == std::string::npos)
                    parts.push_back(part);
        }
        ASSERT_FALSE(parts.empty());
        bool found = false;
        for (const std::string& part : parts) {
            EXPECT_EQ(0, RunTool({"xmllint", "--noout", part}, folder + "/xmllint.txt"))
                << part << "\n" << FileBytes(folder + "/xmllint.txt");
            // One part with the word is enough, as most parts hold no page text. The check keeps
            // an exporter from passing by dropping the whole text along with the bad characters.
            found = found || FileBytes(part).find("lone") != std::string::npos;
        }
        EXPECT_TRUE(found) << "the text around the bad characters is kept";
    }
}

TEST_F(ExportOfficeModes, AFailedOrCancelledExportLeavesNoFile)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray pages;
    pages.Add(Page(batch, L"/in/first.png", {L"one"}));
    pages.Add(Page(batch, L"/in/second.png", {L"two"}));
    pages.Add(Page(batch, L"/in/third.png", {L"three"}));
    const std::string out = Folder("fail");
    // A plain file where the target's folder should be; a folder where a page's file would go.
    std::ofstream(out + "/file") << "x";
    // Blocks the second page only. "doc_001.epub" can be written before the export fails on
    // "doc_002.epub", so this case shows that files already finished are removed again.
    std::filesystem::create_directories(out + "/doc_002.epub");
    struct {
        const char* what;
        Engine::TBatchExportFormat format;
        Engine::TFileExportMode mode;
        std::string target;
        // Handed on to the callback: 0 lets the export run until it fails by itself, 2 cancels it
        // the second time it asks.
        int cancelAt;
        // The expected answer of Export: 2 in the cases that fail, 3 in those that are cancelled.
        uint32_t result;
    } cases[] = {
        {"target under a file", Engine::BEF_DOCX, Engine::FEM_SingleFile, out + "/file/a.docx", 0, 2},
        {"second file fails", Engine::BEF_EPUB, Engine::FEM_FilePerPage, out + "/doc.epub", 0, 2},
        {"cancelled after the first page", Engine::BEF_ODT, Engine::FEM_FilePerPage, out + "/c.odt", 2, 3},
        {"cancelled in one file", Engine::BEF_XLSX, Engine::FEM_SingleFile, out + "/c.xlsx", 2, 3},
    };
    // Taken once for all cases. Each case must leave the folder as it found it, so the same list,
    // with only the plain file in it, holds to the end.
    const std::vector<std::string> before = FilesIn(out);
    for (const auto& c : cases) {
        COfficeCallback callback;
        callback.cancelAt = c.cancelAt;
        EXPECT_EQ(c.result, batch->GetExporter()->Export(c.format, c.mode, pages, WideOf(c.target), &callback, nullptr))
            << c.what;
        EXPECT_EQ(before, FilesIn(out)) << c.what;
        if (c.cancelAt) {
            // Cancelling is the user's own wish and is reported by the result alone, without a
            // message.
            EXPECT_TRUE(callback.messages.empty()) << c.what;
        } else {
            // One failure gives one message, even when several pages were to be written. ASSERT,
            // because the next line reads the first element.
            ASSERT_EQ(1u, callback.messages.size()) << c.what;
            // The message names the target as the caller gave it. In the second case that is
            // "doc.epub", not the page's file "doc_002.epub" that could not be written.
            EXPECT_NE(std::string::npos, callback.messages[0].find(c.target)) << c.what;
        }
    }
}

TEST_F(ExportOfficeModes, BoldAndUncertainRunsFollowThePageFormat)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray pages;
    pages.Add(Page(batch, L"/in/first.png", {L"Hello world"}));
    {
        // "Hello" bold and uncertain.
        EngineTesting::CPageLocked locked(pages[0]);
        PObj::CPtr<ITextStorage> storage = pages[0]->GetTextStorage();
        CBlocksArray blocks;
        pages[0]->GetLayout()->GetBlock()->CollectBlocks(Engine::BS_Text, blocks);
        DocumentProcessing::CBlockId id;
        // The layout knows the block's identifier as a string, the text storage looks it up as a
        // CBlockId, so it is converted in between.
        id.CreateFromString(blocks[0]->GetId());
        IAbstractTextParagraph* paragraph = (*storage->GetTextsOfTextBlock(id))[0]->GetAsText()->GetParagraph(0);
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        params->GetFontFormatting()->SetBold(true, 3);
        params->ChangeFlags(ICharParams::CP_Uncertain, ICharParams::CP_Uncertain);
        // The range from 0 to 5 covers the letters of "Hello", and the flags passed along name the
        // two properties to apply, the uncertain mark and bold. " world" keeps its own look, which
        // splits the paragraph into two runs.
        paragraph->ApplyParams(0, 5, params, ICharParams::CP_Uncertain, IFontFormatting::F_Bold, 1);
    }
    const struct {
        const char* what;
        Engine::TBatchExportFormat format;
        // One number serves two settings, and both are set for every case; which one counts
        // depends on the format. For the e-books 1 keeps the font formatting and 0 drops it.
        int pageFormat;  // RTF page format or e-book font formatting mode
        const char* part;
        // Texts the part must hold and texts it must not. Those that end right after "Hello", such
        // as ">Hello</w:t>", also show that the run stops there and does not take in " world".
        std::vector<std::string> present, absent;
    } cases[] = {
        {"docx formatted", Engine::BEF_DOCX, Engine::RPF_Formatted, "word/document.xml",
         {"<w:b/>", "<w:highlight w:val=\"yellow\"/>", ">Hello</w:t>"}, {}},
        {"docx plain", Engine::BEF_DOCX, Engine::RPF_Plain, "word/document.xml", {"<w:highlight w:val=\"yellow\"/>"}, {"<w:b/>"}},
        {"odt formatted", Engine::BEF_ODT, Engine::RPF_Formatted, "content.xml",
         {"fo:font-weight=\"bold\"", "fo:background-color=\"#ffff00\"", ">Hello</text:span>"}, {}},
        {"odt plain", Engine::BEF_ODT, Engine::RPF_Plain, "content.xml", {}, {"fo:font-weight"}},
        {"pptx", Engine::BEF_PPTX, 0, "ppt/slides/slide1.xml", {" b=\"1\""}, {}},
        {"epub formatted", Engine::BEF_EPUB, 1, "OEBPS/page_001.xhtml", {"<b>Hello</b> world"}, {}},
        {"epub plain", Engine::BEF_EPUB, 0, "OEBPS/page_001.xhtml", {"Hello world"}, {"<b>"}},
        {"fb2 formatted", Engine::BEF_FB2, 1, nullptr, {"<strong>Hello</strong> world"}, {}},
    };
    const std::string folder = Folder("runs");
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each case, so that no setting is carried over from the case before.
        PObj::CPtr<IBatchOptions> options = PObj::DuplicateObject(batch->GetOptions());
        options->ExportOptions()->RTFExportOptions()->SetPageFormat(c.pageFormat);
        options->ExportOptions()->RTFExportOptions()->ChangeAttributes(0, 0x40);  // uncertain highlighted
        options->ExportOptions()->EbookExportOptions()->SetFontFormattingMode(c.pageFormat);
        // The name has no extension: the exporter goes by the format it is given, not by the
        // file's name.
        const std::string file = folder + "/case" + std::to_string(++number);
        ASSERT_EQ(0u, batch->GetExporter()->Export(c.format, Engine::FEM_SingleFile, pages, WideOf(file), nullptr, options));
        if (c.part) {
            ASSERT_EQ(0, RunTool({"unzip", "-p", file, c.part}, file + ".part"));
        }
        const std::string part = FileBytes(c.part ? file + ".part" : file);
        for (const std::string& text : c.present)
            EXPECT_NE(std::string::npos, part.find(text)) << text << "\n" << part;
        for (const std::string& text : c.absent)
            EXPECT_EQ(std::string::npos, part.find(text)) << text;
    }
}

// In the flow a picture keeps its place on the page (200 dpi: 7.2 twips a pixel) in a frame the
// text goes on above and under.
TEST_F(ExportOfficeModes, APictureInTheFlowKeepsItsPlaceOnThePage)
{
    // A paragraph across the page, and under it a picture centred, at the right or at the left.
    const struct {
        const char* what;
        // At 7.2 twips a pixel the centred picture starts at 160 * 7.2 = 1152 and 300 * 7.2 = 2160
        // twips and is 200 * 7.2 = 1440 wide. In inches that is 160 / 200 = 0.8 and 300 / 200 =
        // 1.5, with a size of 1 by 0.75. Its middle, 260, is that of the paragraph running from 20
        // to 500.
        PObj::CRect picture;
        // The expected text of each writer, from the page's corner in all three: DOCX and RTF in
        // twips, ODT in inches with four decimals.
        const char *docx, *odt, *rtf;
    } places[] = {
        {"centred", PObj::CRect(160, 300, 360, 450),
         "<w:framePr w:w=\"1440\" w:hAnchor=\"page\" w:vAnchor=\"page\" w:x=\"1152\" w:y=\"2160\" w:wrap=\"notBeside\"/>",
         "text:anchor-type=\"paragraph\" svg:x=\"0.8000in\" svg:y=\"1.5000in\" svg:width=\"1.0000in\" svg:height=\"0.7500in\"",
         "\\pvpg\\phpg\\posx1152\\posy2160\\absw1440\\nowrap{\\pict"},
        {"right", PObj::CRect(300, 300, 500, 450),
         "<w:framePr w:w=\"1440\" w:hAnchor=\"page\" w:vAnchor=\"page\" w:x=\"2160\" w:y=\"2160\" w:wrap=\"notBeside\"/>",
         "text:anchor-type=\"paragraph\" svg:x=\"1.5000in\" svg:y=\"1.5000in\"", "\\posx2160\\posy2160\\absw1440\\nowrap{\\pict"},
        {"left", PObj::CRect(20, 300, 220, 450),
         "<w:framePr w:w=\"1440\" w:hAnchor=\"page\" w:vAnchor=\"page\" w:x=\"144\" w:y=\"2160\" w:wrap=\"notBeside\"/>",
         "text:anchor-type=\"paragraph\" svg:x=\"0.1000in\" svg:y=\"1.5000in\"", "\\posx144\\posy2160\\absw1440\\nowrap{\\pict"},
    };
    const std::string folder = Folder("pictures");
    int number = 0;
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
        // Starts blank, because the ready-made page would bring a table and a second picture into
        // the flow.
        PObj::CPtr<IBatchPage> page = Page(batch, L"/in/picture.png", {});
        {
            EngineTesting::CPageLocked locked(page);
            IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(20, 20, 500, 200));
            EngineTesting::AddText(page, block, {L"The harbour light stands on the northern pier."});
            EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Picture, place.picture);
        }
        CBatchPagesArray pages;
        pages.Add(page);
        // Formatted text and editable copy have to give the same place, so both are held to the
        // same expected text.
        for (const int pageFormat : {Engine::RPF_Formatted, Engine::RPF_Editable}) {
            PObj::CPtr<IBatchOptions> options = PObj::DuplicateObject(batch->GetOptions());
            options->ExportOptions()->RTFExportOptions()->SetPageFormat(pageFormat);
            options->ExportOptions()->RTFExportOptions()->ChangeAttributes(0, 0x100000);  // pictures
            const struct {
                Engine::TBatchExportFormat format;
                const char* part;
                std::string wanted;
            } writers[] = {
                {Engine::BEF_DOCX, "word/document.xml", place.docx},
                {Engine::BEF_ODT, "content.xml", place.odt},
                {Engine::BEF_RTF, nullptr, place.rtf},
            };
            for (const auto& writer : writers) {
                // The number runs on over all places, page formats and writers, 18 files in all,
                // so no export meets the file of another.
                const std::string file = folder + "/case" + std::to_string(++number);
                ASSERT_EQ(0u, batch->GetExporter()->Export(writer.format, Engine::FEM_SingleFile, pages, WideOf(file),
                                                           nullptr, options));
                if (writer.part) {
                    ASSERT_EQ(0, RunTool({"unzip", "-p", file, writer.part}, file + ".part"));
                }
                const std::string part = FileBytes(writer.part ? file + ".part" : file);
                // A failure shows only the first 4000 characters, which keeps an RTF file full of
                // picture data out of the log.
                EXPECT_NE(std::string::npos, part.find(writer.wanted)) << writer.wanted << "\n" << part.substr(0, 4000);
            }
        }
    }
}

TEST_F(ExportOfficeModes, PicturesKeepTheResolutionTheirQualitySettingAsks)
{
    // A picture 200 pixels wide on a page of 200 dpi: high quality keeps the page's resolution,
    // balanced 150 dpi and low 96 dpi, in every format that holds pictures, each by its own
    // setting (the other formats' settings ask another quality).
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray pages;
    pages.Add(Page(batch, L"/in/quality.png", {L"Hello world"}));
    const struct {
        const char* what;
        Engine::CExportFormatPictureOptions options;
        // The picture is one inch wide, so its width in pixels is the resolution asked for: 150 at
        // 150 dpi, 96 at 96 dpi, and the page's own 200 for -1.
        int width;
    } qualities[] = {
        {"high", Engine::CExportFormatPictureOptions(4, -1, 80, true), 200},
        {"balanced", Engine::CExportFormatPictureOptions(4, 150, 80, true), 150},
        {"low", Engine::CExportFormatPictureOptions(4, 96, 50, true), 96},
    };
    enum TSetting { S_WordProcessor, S_Slides, S_Html };
    const struct {
        Engine::TBatchExportFormat format;
        const char* extension;
        // Names the one option set this writer has to obey; DOCX, ODT and RTF share theirs.
        TSetting setting;
        const char* part;  // the picture in the package; none: in the RTF itself, or beside the HTML
    } writers[] = {
        {Engine::BEF_DOCX, "docx", S_WordProcessor, "word/media/image1.png"},
        {Engine::BEF_ODT, "odt", S_WordProcessor, "Pictures/image1.png"},
        {Engine::BEF_RTF, "rtf", S_WordProcessor, nullptr},
        {Engine::BEF_PPTX, "pptx", S_Slides, "ppt/media/image1.png"},
        {Engine::BEF_HTML, "htm", S_Html, nullptr},
    };
    const std::string folder = Folder("qualities");
    int number = 0;
    for (const auto& writer : writers)
        for (size_t q = 0; q < std::size(qualities); q++) {
            SCOPED_TRACE(std::string(writer.extension) + " " + qualities[q].what);
            PObj::CPtr<IBatchOptions> options = PObj::DuplicateObject(batch->GetOptions());
            IExportOptions* exportOptions = options->ExportOptions();
            // The writer's own setting gets the quality under test and the other two the next in
            // the table, going round at the end. For "low" the others ask "high", so a writer that
            // read the wrong setting would give 200 pixels instead of 96.
            auto quality = [&](TSetting setting) {
                return qualities[setting == writer.setting ? q : (q + 1) % std::size(qualities)].options;
            };
            exportOptions->RTFExportOptions()->ChangeAttributes(0, 0x100000);  // pictures kept
            exportOptions->RTFExportOptions()->SetPictureOptions(quality(S_WordProcessor));
            exportOptions->PPTExportOptions()->ChangeAttributes(0, 0x20);
            exportOptions->PPTExportOptions()->SetPictureOptions(quality(S_Slides));
            exportOptions->HTMLExportOptions()->ChangeAttributes(0, 0x80);
            exportOptions->HTMLExportOptions()->SetPictureOptions(quality(S_Html));
            const std::string stem = "case" + std::to_string(++number);
            const std::string file = folder + "/" + stem + "." + writer.extension;
            ASSERT_EQ(0u, batch->GetExporter()->Export(writer.format, Engine::FEM_SingleFile, pages, WideOf(file), nullptr,
                                                       options));
            std::string png;
            if (writer.part) {
                ASSERT_EQ(0, RunTool({"unzip", "-p", file, writer.part}, file + ".png"));
                png = FileBytes(file + ".png");
            } else if (writer.format == Engine::BEF_HTML) {
                // An HTML document keeps its pictures in a folder named after it, numbered from
                // one: "case13.htm" has "case13_files/case13_1.png".
                png = FileBytes(folder + "/" + stem + "_files/" + stem + "_1.png");
            } else {
                // The picture's bytes in hexadecimal after the line of its header.
                const std::string rtf = FileBytes(file);
                const size_t at = rtf.find("{\\pict\\pngblip");
                ASSERT_NE(std::string::npos, at);
                // Starts on the line after the picture's header, since the numbers in the header
                // would be read as hex digits too, and stops at the brace that closes the picture.
                for (size_t i = rtf.find('\n', at) + 1; i + 1 < rtf.size() && rtf[i] != '}'; i++)
                    if (std::isxdigit(static_cast<unsigned char>(rtf[i]))) {
                        // Two digits make a byte, so "89" gives 0x89. The extra step here and the
                        // one of the loop move past both digits, while line breaks between the
                        // pairs are skipped by the test above.
                        png += static_cast<char>(std::stoi(rtf.substr(i, 2), nullptr, 16));
                        i++;
                    }
            }
            // One pixel of leeway for the rounding when a picture is scaled.
            EXPECT_NEAR(qualities[q].width, PngWidth(png), 1);
        }
}

// Exports the page's paragraphs "harbour light", "passing ship" (and maybe more after) to DOCX, ODT
// and RTF in formatted text, editable copy and plain text: the formatted ones space the paragraph
// with "passing ship" by the twips, and it alone; plain text spaces nothing.
void ExpectOnlyTheSecondParagraphSpaced(IBatch* batch, IBatchPage* page, const std::string& folder, int twips)
{
    CBatchPagesArray pages;
    pages.Add(PObj::CPtr<IBatchPage>(page));
    const std::string n = std::to_string(twips);
    const struct {
        Engine::TBatchExportFormat format;
        const char* part;
        // The number of twips is built into the searched text. In ODT it is part of the style's
        // name: 648 twips give the style "P0S648".
        std::string spaced;
        // A pattern for spacing of whatever size in that format, used to count. In RTF a digit has
        // to follow, so that a longer control word starting with the same letters, such as
        // \sbkpage, is not counted.
        const char* anySpace;
    } writers[] = {
        {Engine::BEF_DOCX, "word/document.xml", "<w:spacing w:before=\"" + n + "\"/>", "<w:spacing"},
        {Engine::BEF_ODT, "content.xml", "<text:p text:style-name=\"P0S" + n + "\">", "S[0-9]+\">"},
        {Engine::BEF_RTF, nullptr, "\\sb" + n + " ", "\\\\sb[0-9]"},
    };
    int number = 0;
    for (const int pageFormat : {Engine::RPF_Formatted, Engine::RPF_Editable, Engine::RPF_Plain}) {
        PObj::CPtr<IBatchOptions> options = PObj::DuplicateObject(batch->GetOptions());
        options->ExportOptions()->RTFExportOptions()->SetPageFormat(pageFormat);
        for (const auto& writer : writers) {
            SCOPED_TRACE(std::to_string(pageFormat) + " " + writer.spaced);
            const std::string file = folder + "/case" + std::to_string(++number);
            ASSERT_EQ(0u, batch->GetExporter()->Export(writer.format, Engine::FEM_SingleFile, pages, WideOf(file), nullptr,
                                                       options));
            if (writer.part) {
                ASSERT_EQ(0, RunTool({"unzip", "-p", file, writer.part}, file + ".part"));
            }
            const std::string part = FileBytes(writer.part ? file + ".part" : file);
            const size_t at = part.find(writer.spaced);
            const std::regex any(writer.anySpace);
            // The distance between a match iterator and the empty end iterator is the number of
            // matches.
            const auto spaces = std::distance(std::sregex_iterator(part.begin(), part.end(), any), std::sregex_iterator());
            if (pageFormat == Engine::RPF_Plain) {
                // The search for the exact text is left aside for plain text; what matters is that
                // no spacing of whatever size is there.
                EXPECT_EQ(0, spaces);  // plain text keeps no layout
                continue;
            }
            ASSERT_NE(std::string::npos, at) << part.substr(0, 4000);
            EXPECT_EQ(1, spaces) << "only the second paragraph is spaced";
            // The spacing has to stand between the words of the first and the second paragraph.
            // Together with the count of one, this ties it to the second paragraph and leaves none
            // for the others.
            EXPECT_LT(part.find("harbour light"), at);
            EXPECT_LT(at, part.find("passing ship"));
            if (writer.format == Engine::BEF_ODT) {
                // In ODT the paragraph only names its style, so the style has to be defined as
                // well, with the space as its upper margin.
                EXPECT_NE(std::string::npos, part.find("style:name=\"P0S" + n + "\"")) << part.substr(0, 4000);
                char inches[32];
                // Twips become inches by dividing by 1440: 648 give 0.4500in and 360 give
                // 0.2500in.
                std::snprintf(inches, sizeof inches, "fo:margin-top=\"%.4fin\"", twips / 1440.0);
                EXPECT_NE(std::string::npos, part.find(inches));
            }
        }
    }
}

TEST_F(ExportOfficeModes, ABlockInTheFlowKeepsTheSpaceThePageLeavesAboveIt)
{
    // Two paragraphs one under the other, 100 pixels apart at 200 dpi: less the gap of lines set
    // one under the other (0.3 of 12 points, 10 pixels), 90 pixels are 648 twips. The first has
    // nothing above it.
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatchPage> page = Page(batch, L"/in/spaced.png", {});
    {
        EngineTesting::CPageLocked locked(page);
        IBlock* first = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(20, 20, 500, 100));
        EngineTesting::AddText(page, first, {L"The harbour light stands on the northern pier."});
        // The first block ends at 100 and this one starts at 200, which is the distance of 100
        // pixels. The gap of lines taken off is 3.6 points, and 3.6 * 200 / 72 = 10 pixels.
        IBlock* second = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(20, 200, 500, 300));
        EngineTesting::AddText(page, second, {L"Its keeper writes down every passing ship."});
    }
    // The helper finds the two paragraphs by "harbour light" and "passing ship", so the texts
    // above must keep these words.
    ExpectOnlyTheSecondParagraphSpaced(batch, page, Folder("spacing"), 648);
}

// The space recognition measured above a paragraph inside a block (a blank line between two
// paragraphs of one block) is written above that paragraph, and only there.
TEST_F(ExportOfficeModes, AParagraphKeepsTheSpaceRecognitionMeasuredAboveIt)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatchPage> page = Page(batch, L"/in/paragraphs.png", {});
    {
        EngineTesting::CPageLocked locked(page);
        // All three paragraphs lie in one block, so there is no distance between blocks, and the
        // space written can come only from the paragraph's own value.
        IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(20, 20, 500, 400));
        IText* text = EngineTesting::AddText(page, block,
                                             {L"The harbour light stands on the northern pier.", L"Its keeper writes down every passing ship.",
                                              L"At dawn he climbs down to the quay."});
        // Index 1 is the second paragraph. The third is given no space, so a writer that carried
        // the value on to the next paragraph would be caught by the count of one.
        text->GetAsAbstract()->GetParagraph(1)->GetParagraphParams()->SetSpaceBefore(360);
    }
    ExpectOnlyTheSecondParagraphSpaced(batch, page, Folder("paragraph-spacing"), 360);
}

}  // namespace
}  // namespace ExportOfficeModesTesting
