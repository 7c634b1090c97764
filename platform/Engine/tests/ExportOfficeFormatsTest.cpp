// The office and e-book formats of the exporter, each read back by an outside reader: LibreOffice
// turns the word-processor files into text, the spreadsheets into CSV and the presentation into PDF;
// unzip tests the packages, xmllint every XML part, zipinfo the "mimetype" entry, epubcheck the
// book. The fixture's words come back in reading order, its table cells row by row.
#include <gtest/gtest.h>

#include <fstream>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "ExportFixture.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"
#include "Toolset/Tools/TempFolder.h"

namespace ExportOfficeTesting {
namespace {

using EngineTesting::CExportFixture;
using EngineTesting::FileBytes;
using EngineTesting::PngWidth;
using EngineTesting::RunTool;
using EngineTesting::SplitWords;
using EngineTesting::WordsInOrder;

// The tests build their paths as UTF-8 std::string and the exporter takes PObj strings, so every
// path crosses here on its way in and comes back through Utf8Of. The length handed over counts
// bytes, not letters.
PObj::CUnicodeString WideOf(const std::string& text)
{
    return PObj::CUnicodeString(text.data(), static_cast<int>(text.size()), PObj::CP_UTF8);
}

// Every regular file under the folder, sorted.
std::vector<std::string> FilesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    // recursive_directory_iterator throws on a folder that is not there, so a missing folder
    // answers an empty list instead of ending the test with an exception.
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    // The order of directory iteration is unspecified. Sorted() orders the exporter's list by the
    // same byte comparison, so the two vectors can be compared as they are.
    std::sort(files.begin(), files.end());
    return files;
}

// The exporter's list in the form FilesUnder answers. Duplicates stay in: a file listed twice
// makes the lists differ in length and fails the comparison in Export.
std::vector<std::string> Sorted(const PObj::CArray<PObj::CUnicodeString>& paths)
{
    std::vector<std::string> out;
    for (int i = 0; i < paths.Size(); i++)
        out.push_back(EngineTesting::Utf8Of(paths[i]));
    std::sort(out.begin(), out.end());
    return out;
}

// The text of XML or XHTML with its markup dropped and the five entities read.
std::string TextOfMarkup(const std::string& xml)
{
    // A tag becomes a blank, not nothing, so that neighbouring cells stay separate words:
    // "<td>Apples</td><td>12</td>" gives "Apples" and "12", not "Apples12".
    std::string text = std::regex_replace(xml, std::regex("<[^>]*>"), " ");
    // "&amp;" has to come last. "&amp;lt;" stands for the visible text "&lt;"; were the ampersand
    // read first, the next pass would take that text for an entity and turn it into "<".
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    // The search goes on one character after each replacement, which is one character long, so a
    // character just written is not read again: "&amp;amp;" ends as "&amp;".
    for (const auto& entity : entities)
        for (size_t at = text.find(entity.first); at != std::string::npos; at = text.find(entity.first, at + 1))
            text.replace(at, strlen(entity.first), entity.second);
    return text;
}

// Counts matches that do not overlap: "aa" is found twice in "aaaa". The searched text must not be
// empty, because the search moves on by its length and would stay at the same place.
size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        count++;
    return count;
}

// The entry names of a zip file in their order (zipinfo -1).
std::vector<std::string> ZipEntries(const std::string& zip, const std::string& scratch)
{
    const std::string listing = scratch + "/zipinfo.txt";
    // A failed listing answers no names at all; the caller asserts that the list is not empty
    // before it looks at the first entry.
    if (RunTool({"zipinfo", "-1", zip}, listing) != 0)
        return {};
    std::vector<std::string> names;
    // Names are taken word by word, which is the same as line by line as long as no entry name
    // holds a blank.
    for (const std::string& line : SplitWords(FileBytes(listing)))
        names.push_back(line);
    return names;
}

// Whether the package passes unzip -t, unpacks, and every XML part in it is well-formed.
void CheckPackage(const std::string& zip, const std::string& scratch)
{
    SCOPED_TRACE(zip);
    // The -t switch reads every entry and compares its checksum, so a damaged entry fails here,
    // before anything is unpacked. The tool's output goes to a file to be shown with the failure.
    ASSERT_EQ(0, RunTool({"unzip", "-t", "-q", zip}, scratch + "/unzip-t.txt")) << FileBytes(scratch + "/unzip-t.txt");
    // The unpacked folder stays beside the package, and the e-book checks read their pages from it
    // under this name. It also adds files to the export folder, so a package may be checked only
    // after Export has compared that folder with the exporter's list.
    const std::string folder = zip + ".unpacked";
    // The -o switch overwrites without asking; a question from unzip would wait for an answer
    // nobody gives.
    ASSERT_EQ(0, RunTool({"unzip", "-q", "-o", zip, "-d", folder}));
    int parts = 0;
    for (const std::string& part : FilesUnder(folder)) {
        const std::string extension = std::filesystem::path(part).extension().string();
        if (extension != ".xml" && extension != ".rels" && extension != ".opf" && extension != ".ncx" && extension != ".xhtml")
            continue;
        parts++;
        EXPECT_EQ(0, RunTool({"xmllint", "--noout", part}, scratch + "/xmllint.txt")) << part << "\n"
                                                                                      << FileBytes(scratch + "/xmllint.txt");
    }
    // Without a lower bound, a package in which the loop found no XML part would pass with nothing
    // checked.
    EXPECT_LE(3, parts);
}

// One LibreOffice conversion of the files into the folder, with a profile of its own.
int Convert(const std::string& profile, const std::string& to, const std::vector<std::string>& files,
            const std::string& folder, const std::string& log)
{
    std::vector<std::string> arguments = {"soffice", "--headless", "--norestore", "--nologo",
                                          "-env:UserInstallation=file://" + profile, "--convert-to", to, "--outdir", folder};
    arguments.insert(arguments.end(), files.begin(), files.end());
    return RunTool(arguments, log);
}

// LibreOffice names its result after the source without the last extension: "fixture_docx.docx"
// has the stem "fixture_docx" and becomes "fixture_docx.txt".
std::string Stem(const std::string& path)
{
    return std::filesystem::path(path).stem().string();
}

// One row carries a format through the first test: what to export, how to recognise its documents
// among the files written, and which checks apply to them.
struct CFormatCase {
    Engine::TBatchExportFormat Format;
    const char* Extension;
    // Chooses the branch of the switch. R_Text, R_Sheet and R_Slides only put files on a list for
    // a later LibreOffice run; the other readers check the file on the spot.
    enum TReader { R_Text, R_Sheet, R_Slides, R_Book, R_FictionBook, R_Plain, R_Csv, R_Html } Reader;
    // Tells a package from a single file. The two fields after it are looked at only when this is
    // true, which is why the rows without a package can leave the prefix null.
    bool Zip;
    // OpenDocument and EPUB want an uncompressed "mimetype" entry at the very start of the
    // package, so that the type can be told from the first bytes without unpacking.
    bool MimetypeFirst;
    const char* MediaPrefix;  // where the package keeps its pictures
};

// The EPUB prefix runs on into the file name because the cover lies in the same folder:
// "OEBPS/images/image" matches "image1.png" but not "cover.png", so the count is that of the
// page's pictures. XLS is marked as no package because the exporter writes it as one XML document.
const CFormatCase Formats[] = {
    {Engine::BEF_DOCX, "docx", CFormatCase::R_Text, true, false, "word/media/"},
    {Engine::BEF_ODT, "odt", CFormatCase::R_Text, true, true, "Pictures/"},
    {Engine::BEF_DOC, "doc", CFormatCase::R_Text, false, false, nullptr},
    {Engine::BEF_RTF, "rtf", CFormatCase::R_Text, false, false, nullptr},
    {Engine::BEF_XLSX, "xlsx", CFormatCase::R_Sheet, true, false, "xl/media/"},
    {Engine::BEF_XLS, "xls", CFormatCase::R_Sheet, false, false, nullptr},
    {Engine::BEF_PPTX, "pptx", CFormatCase::R_Slides, true, false, "ppt/media/"},
    {Engine::BEF_EPUB, "epub", CFormatCase::R_Book, true, true, "OEBPS/images/image"},
    {Engine::BEF_FB2, "fb2", CFormatCase::R_FictionBook, false, false, nullptr},
    {Engine::BEF_TXT, "txt", CFormatCase::R_Plain, false, false, nullptr},
    {Engine::BEF_CSV, "csv", CFormatCase::R_Csv, false, false, nullptr},
    {Engine::BEF_HTML, "htm", CFormatCase::R_Html, false, false, nullptr},
};

class ExportOfficeFormats : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept as UTF-8 for the std::filesystem calls and the command lines, while the scratch
        // folder itself holds a PObj string.
        root = EngineTesting::Utf8Of(scratch.GetName());
        fixture = std::make_unique<CExportFixture>(scratch.GetName());
        // Pictures and running titles kept; numbers as numbers; page breaks; a cover; HTML pictures.
        IExportOptions* options = fixture->Batch()->GetOptions()->ExportOptions();
        // These are the batch's own options, the ones an export uses when its options argument is
        // null. The bit for running titles differs from set to set: 0x20000 for word-processor
        // files, 0x4 for spreadsheets, 0x10 for slides and for plain text, 0x40 for HTML. The
        // running-title test repeats these bits in its table, so the two places have to agree.
        options->RTFExportOptions()->ChangeAttributes(0, 0x100000 | 0x20000 | 0x2);
        options->XLExportOptions()->ChangeAttributes(0, 0x1 | 0x4 | 0x8);
        options->PPTExportOptions()->ChangeAttributes(0, 0x10 | 0x20 | 0x2);
        options->EbookExportOptions()->ChangeAttributes(0, 0x1 | 0x2);
        options->HTMLExportOptions()->ChangeAttributes(0, 0x80 | 0x40);
        options->TextExportOptions()->ChangeAttributes(0, 0x10);
        // The FictionBook branch looks for this title, letter for letter, inside the book-title
        // element.
        options->EbookExportOptions()->SetTitle(L"Harbour Book");
        PObj::CArray<Engine::CEbookAuthorInfo> authors;
        Engine::CEbookAuthorInfo author;
        author.FirstName = L"Ada";
        author.LastName = L"Tester";
        authors.Add(author);
        options->EbookExportOptions()->SetAuthors(authors);
    }
    // The fixture is built on the scratch folder, so it is given up here, while that folder still
    // exists.
    void TearDown() override { fixture.reset(); }

    // Exports the fixture in the mode into "<root>/<name>/", named after the format; checks that
    // the exporter lists exactly the files written, and answers them.
    std::vector<std::string> Export(const CFormatCase& c, int mode, const std::string& name)
    {
        // Each call needs a folder name not used before. The check below compares everything in
        // the folder with the list for this one export, so files left by an earlier export would
        // fail it.
        const std::string folder = root + "/" + name;
        std::filesystem::create_directories(folder);
        // The extension is repeated in the stem because LibreOffice drops it: "fixture_docx.docx"
        // and "fixture_odt.odt" become two text files, where "fixture.docx" and "fixture.odt"
        // would both become "fixture.txt" and one would overwrite the other. Mode 3 takes a
        // pattern in place of a name.
        const std::string target = folder + "/" + (mode == 3 ? std::string("*.") + c.Extension
                                                             : std::string("fixture_") + c.Extension + "." + c.Extension);
        IBatchExporter* exporter = fixture->Batch()->GetExporter();
        const auto fileMode = static_cast<Engine::TFileExportMode>(mode);
        // EXPECT and not ASSERT, since the function answers a value and the ASSERT macros can
        // return only from a void function. The caller notices a failed export by the number of
        // files.
        EXPECT_EQ(0u, exporter->Export(c.Format, fileMode, fixture->Pages(), WideOf(target), nullptr, nullptr)) << target;
        PObj::CArray<PObj::CUnicodeString> files, second;
        exporter->GetExportedFiles(c.Format, fileMode, fixture->Pages(), WideOf(target), files, second);
        // The folder is read with its subfolders, so the pictures written beside an HTML document
        // must be in the exporter's list too, and nothing else may lie there.
        EXPECT_EQ(FilesUnder(folder), Sorted(files)) << target;
        EXPECT_EQ(0, second.Size());
        return Sorted(files);
    }

    // Declared before the fixture and so destroyed after it, whatever way the test ends.
    CTempFolder scratch{PObj::TempFile::GetTemporaryDir()};
    std::string root;
    std::unique_ptr<CExportFixture> fixture;
};

// Works in two stages, because starting LibreOffice is slow. The loop exports every format, checks
// at once what can be read directly and gathers the rest in three lists; after it, each list is
// converted in one run and its results are checked file by file.
TEST_F(ExportOfficeFormats, EveryFormatReadsBackWithTheFixturesWordsTablesAndPictures)
{
    // Words() without a page answers the words of all pages, and Words(p) those of page p, counted
    // from one.
    const std::vector<std::string> allWords = CExportFixture::Words();
    std::vector<std::string> texts, sheets, slides;
    for (const CFormatCase& c : Formats) {
        SCOPED_TRACE(c.Extension);
        // The documents (HTML keeps its pictures in files beside them).
        const auto documents = [&](std::vector<std::string> files) {
            // The picture files go and the documents stay, so that the counts of one and three
            // below hold for HTML as well. An extension from std::filesystem carries its dot,
            // hence the dot put before the row's extension.
            files.erase(std::remove_if(files.begin(), files.end(),
                                       [&](const std::string& f) {
                                           return std::filesystem::path(f).extension() != std::string(".") + c.Extension;
                                       }),
                        files.end());
            return files;
        };
        // The full list is kept beside the filtered one; the HTML branch counts the picture files
        // in it.
        const std::vector<std::string> all = Export(c, 0, std::string("single_") + c.Extension);
        const std::vector<std::string> single = documents(all);
        ASSERT_EQ(1u, single.size());
        // Export answers its list sorted, and the page number in the file name has leading zeros,
        // so paged[0] is page one and paged[2] page three. The checks below rely on that order.
        const std::vector<std::string> paged = documents(Export(c, 1, std::string("paged_") + c.Extension));
        ASSERT_EQ(3u, paged.size());
        const std::string& file = single[0];
        if (c.Zip) {
            CheckPackage(file, root);
            const std::vector<std::string> entries = ZipEntries(file, root);
            ASSERT_FALSE(entries.empty());
            if (c.MimetypeFirst) {
                EXPECT_EQ("mimetype", entries[0]);
                const std::string verbose = root + "/zipinfo-v.txt";
                ASSERT_EQ(0, RunTool({"zipinfo", "-v", file, "mimetype"}, verbose));
                // The text is matched with the column spacing zipinfo prints, so a zipinfo that
                // lays out its report differently would fail here although the package is right.
                EXPECT_NE(std::string::npos, FileBytes(verbose).find("compression method:                             none (stored)"))
                    << FileBytes(verbose);
            }
            // A search backwards from position 0 can match only at the start, so this is a test
            // for the prefix.
            const size_t media = std::count_if(entries.begin(), entries.end(), [&](const std::string& entry) {
                return entry.rfind(c.MediaPrefix, 0) == 0;
            });
            EXPECT_EQ(static_cast<size_t>(CExportFixture::PictureCount()), media);
            // The order of the entries and the number of pictures are checked on the single file;
            // the packages of the separate pages are checked for being whole and well-formed.
            for (const std::string& page : paged)
                CheckPackage(page, root);
        } else if (c.Format == Engine::BEF_XLS || c.Format == Engine::BEF_FB2) {
            // These two formats are plain XML files with nothing to unpack, so xmllint reads the
            // export itself.
            EXPECT_EQ(0, RunTool({"xmllint", "--noout", file}, root + "/xmllint.txt")) << FileBytes(root + "/xmllint.txt");
        }
        switch (c.Reader) {
        case CFormatCase::R_Text:
            // Four files for each word-processor format, the whole document and its three pages.
            // With DOCX, ODT, DOC and RTF that makes 16, and the plain-text exports further down
            // add two.
            texts.push_back(file);
            texts.insert(texts.end(), paged.begin(), paged.end());
            break;
        case CFormatCase::R_Sheet:
            // A conversion to CSV writes one sheet, so the file of the table's own page is taken
            // and not the whole workbook. The page number counts from one, the vector from zero.
            sheets.push_back(paged[static_cast<size_t>(CExportFixture::TablePage()) - 1]);
            break;
        case CFormatCase::R_Slides:
            slides.push_back(file);
            break;
        // Reads from the folder CheckPackage unpacked a few lines above, so that call has to come
        // first.
        case CFormatCase::R_Book: {
            // The pages' XHTML documents in order hold the words; the cover and the picture.
            std::string text;
            // The pages are named one by one to fix their reading order. The line break after each
            // keeps the last word of a page apart from the first word of the next.
            for (const char* page : {"page_001.xhtml", "page_002.xhtml", "page_003.xhtml"})
                text += TextOfMarkup(FileBytes(file + ".unpacked/OEBPS/" + page)) + "\n";
            std::string missing;
            EXPECT_TRUE(WordsInOrder(allWords, SplitWords(text), &missing)) << missing;
            EXPECT_TRUE(std::filesystem::exists(file + ".unpacked/OEBPS/images/cover.png"));
            const std::string check = root + "/epubcheck.txt";
            EXPECT_EQ(0, RunTool({"java", "-jar", "/usr/share/java/epubcheck.jar", file}, check)) << FileBytes(check);
            // The exit code alone would let warnings through, as epubcheck answers 0 for a book
            // that has warnings but no errors; the closing line of its report excludes both.
            EXPECT_NE(std::string::npos, FileBytes(check).find("No errors or warnings detected")) << FileBytes(check);
            break;
        }
        case CFormatCase::R_Plain:
        case CFormatCase::R_Csv:
        case CFormatCase::R_Html: {
            // Read as they are: every word in reading order, each page's file its own words.
            const auto wordsOf = [&](const std::string& path) {
                std::string text = FileBytes(path);
                if (c.Reader == CFormatCase::R_Html)
                    text = TextOfMarkup(text);
                // Commas become blanks, so that the row "Apples,12,3.5" is read as the three words
                // "Apples", "12" and "3.5".
                if (c.Reader == CFormatCase::R_Csv)
                    std::replace(text.begin(), text.end(), ',', ' ');
                return SplitWords(text);
            };
            std::string missing;
            EXPECT_TRUE(WordsInOrder(allWords, wordsOf(file), &missing)) << missing;
            for (int p = 1; p <= 3; p++) {
                EXPECT_TRUE(WordsInOrder(CExportFixture::Words(p), wordsOf(paged[static_cast<size_t>(p) - 1]), &missing))
                    << p << ": " << missing;
            }
            if (c.Reader == CFormatCase::R_Csv) {
                // The line end belongs to the searched text: a row has to end right after its
                // third cell, and its cells have to stand without quotes.
                for (const char* row : {"Cargo,Crates,Price\r\n", "Apples,12,3.5\r\n", "Pears,7,2.25\r\n"})
                    EXPECT_NE(std::string::npos, FileBytes(file).find(row)) << row;
            }
            if (c.Reader == CFormatCase::R_Html) {
                // The HTML is written so that an XML parser can read it, and that is tested here;
                // a tag left open would fail although browsers accept it.
                EXPECT_EQ(0, RunTool({"xmllint", "--noout", file}, root + "/xmllint.txt")) << FileBytes(root + "/xmllint.txt");
                // One file for each picture and one for the document itself, counted in the
                // unfiltered list.
                EXPECT_EQ(static_cast<size_t>(CExportFixture::PictureCount()) + 1, all.size());
            }
            break;
        }
        case CFormatCase::R_FictionBook: {
            const std::string book = FileBytes(file);
            // The cover and the picture.
            EXPECT_EQ(static_cast<size_t>(CExportFixture::PictureCount()) + 1, Count(book, "<binary "));
            // One section for each of the three pages. Only a tag without attributes is counted.
            EXPECT_EQ(3u, Count(book, "<section>"));
            EXPECT_NE(std::string::npos, book.find("<book-title>Harbour Book</book-title>"));
            std::string missing;
            // Only the body is read for words. The title in the book's description and the base64
            // text of the pictures lie outside it and would mix with the words of the pages.
            const std::string body = book.substr(book.find("<body>"), book.find("</body>") - book.find("<body>"));
            EXPECT_TRUE(WordsInOrder(allWords, SplitWords(TextOfMarkup(body)), &missing)) << missing;
            break;
        }
        }
    }

    // The exact copy (blocks in frames where they stand on the page) and plain text of the
    // word-processor formats, given as options for the call.
    std::vector<std::string> placed;
    for (Engine::TBatchExportFormat format : {Engine::BEF_DOCX, Engine::BEF_ODT})
        for (int pageFormat : {Engine::RPF_Exact, Engine::RPF_Plain}) {
            // Each pass works on a copy, so the page format set here does not reach the batch's
            // own options or the next pass.
            PObj::CPtr<IBatchOptions> options = PObj::DuplicateObject(fixture->Batch()->GetOptions());
            options->ExportOptions()->RTFExportOptions()->SetPageFormat(pageFormat);
            // The number of the page format keeps the stems apart, and the name has no "_00" in
            // it, so the text check below takes the file for the whole document.
            const std::string file = root + "/format" + std::to_string(pageFormat) +
                                     (format == Engine::BEF_DOCX ? "_docx.docx" : "_odt.odt");
            ASSERT_EQ(0u, fixture->Batch()->GetExporter()->Export(format, Engine::FEM_SingleFile, fixture->Pages(),
                                                                  WideOf(file), nullptr, options));
            CheckPackage(file, root);
            (pageFormat == Engine::RPF_Exact ? placed : texts).push_back(file);
        }

    // Word-processor files as text: every word in reading order; each page's file its own words.
    const std::string converted = root + "/converted";
    // The filter names UTF-8 outright; otherwise the encoding of the result could depend on the
    // machine's locale.
    ASSERT_EQ(0, Convert(root + "/profile", "txt:Text (encoded):UTF8", texts, converted, root + "/soffice-txt.log"))
        << FileBytes(root + "/soffice-txt.log");
    for (const std::string& file : texts) {
        SCOPED_TRACE(file);
        const std::string text = FileBytes(converted + "/" + Stem(file) + ".txt");
        // The exit code speaks for the whole run, so each result is looked at by itself, and the
        // log is shown when one is empty.
        ASSERT_FALSE(text.empty()) << FileBytes(root + "/soffice-txt.log");
        const char last = Stem(file).back();
        // The page is read from the file name: "fixture_docx_002" holds "_00" and ends in "2", so
        // it is checked against page 2, while "fixture_docx" gives 0, which stands for all pages.
        // Taking a single digit is enough up to page nine.
        const int page = Stem(file).find("_00") != std::string::npos ? last - '0' : 0;
        std::string missing;
        EXPECT_TRUE(WordsInOrder(CExportFixture::Words(page), SplitWords(text), &missing)) << missing << "\n" << text;
    }

    // The table's page of the spreadsheets as CSV, text quoted: the cells in their rows and
    // columns, numbers as numbers.
    ASSERT_EQ(0, Convert(root + "/profile", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true", sheets, converted,
                         root + "/soffice-csv.log"))
        << FileBytes(root + "/soffice-csv.log");
    // The quotes show the type of a cell: a number comes out as 12, whereas a cell that held the
    // same digits as text would come out as "12" in quotes.
    for (const std::string& file : sheets) {
        SCOPED_TRACE(file);
        const std::string csv = FileBytes(converted + "/" + Stem(file) + ".csv");
        EXPECT_NE(std::string::npos, csv.find("\"Cargo\",\"Crates\",\"Price\"")) << csv;
        EXPECT_NE(std::string::npos, csv.find("\"Apples\",12,3.5")) << csv;
        EXPECT_NE(std::string::npos, csv.find("\"Pears\",7,2.25")) << csv;
    }

    // The presentation and the exact copies (whose frames a text conversion leaves out) as PDF:
    // three pages, each with its page's words.
    slides.insert(slides.end(), placed.begin(), placed.end());
    ASSERT_EQ(0, Convert(root + "/profile", "pdf", slides, converted, root + "/soffice-pdf.log"))
        << FileBytes(root + "/soffice-pdf.log");
    for (const std::string& file : slides) {
        SCOPED_TRACE(file);
        const std::string pdf = converted + "/" + Stem(file) + ".pdf";
        ASSERT_EQ(0, RunTool({"pdftotext", "-layout", pdf, pdf + ".txt"}));
        const std::string text = FileBytes(pdf + ".txt");
        std::vector<std::string> pages;
        std::string page;
        // pdftotext ends every page with a form feed, so three pages give three form feeds and
        // nothing after the last. The text between them is gathered page by page.
        for (char ch : text) {
            if (ch == '\f') {
                pages.push_back(page);
                page.clear();
            } else {
                page += ch;
            }
        }
        // Text after the last form feed counts as a page of its own, so that it breaks the count
        // of three instead of being lost.
        if (!page.empty())
            pages.push_back(page);
        ASSERT_EQ(3u, pages.size()) << text;
        for (int p = 1; p <= 3; p++) {
            // Only the presence of each word is asked, not its order.
            std::vector<std::string> expected = CExportFixture::Words(p);
            std::vector<std::string> found = SplitWords(pages[static_cast<size_t>(p) - 1]);
            // Blocks of one row come out side by side: each word is on its page.
            for (const std::string& word : expected)
                EXPECT_NE(found.end(), std::find(found.begin(), found.end(), word)) << "page " << p << ": " << word << "\n" << text;
        }
    }
}

// Three parts one after the other, all on the batch's own options with a null options argument:
// the running-title switch of eight formats, the picture resolution of DOCX, and that of the two
// e-book formats.
TEST_F(ExportOfficeFormats, RunningTitlesFollowTheirSwitchAndPicturesTheOptionsResolution)
{
    IBatchOptions* batchOptions = fixture->Batch()->GetOptions();
    CBatchPagesArray third, first;
    third.Add(fixture->Pages()[2]);
    first.Add(fixture->Pages()[0]);
    const struct {
        Engine::TBatchExportFormat format;
        const char* extension;
        // The package entry that holds the page's text; null means that the exported file itself
        // is searched.
        const char* part;
        // The option sets are different types with this interface in common, so a single loop can
        // switch the titles of all of them.
        IBinaryAttributes* bits;
        uint32_t titles;
    } cases[] = {
        {Engine::BEF_DOCX, "docx", "word/document.xml", batchOptions->ExportOptions()->RTFExportOptions(), 0x20000},
        {Engine::BEF_ODT, "odt", "content.xml", batchOptions->ExportOptions()->RTFExportOptions(), 0x20000},
        {Engine::BEF_XLSX, "xlsx", "xl/worksheets/sheet1.xml", batchOptions->ExportOptions()->XLExportOptions(), 0x4},
        {Engine::BEF_PPTX, "pptx", "ppt/slides/slide1.xml", batchOptions->ExportOptions()->PPTExportOptions(), 0x10},
        {Engine::BEF_RTF, "rtf", nullptr, batchOptions->ExportOptions()->RTFExportOptions(), 0x20000},
        {Engine::BEF_DOC, "doc", nullptr, batchOptions->ExportOptions()->RTFExportOptions(), 0x20000},
        {Engine::BEF_TXT, "txt", nullptr, batchOptions->ExportOptions()->TextExportOptions(), 0x10},
        {Engine::BEF_HTML, "htm", nullptr, batchOptions->ExportOptions()->HTMLExportOptions(), 0x40},
    };
    for (const auto& c : cases)
        for (bool kept : {false, true}) {
            SCOPED_TRACE(std::string(c.extension) + (kept ? " kept" : " left out"));
            // Off first, then on, so each option set leaves the loop with its titles kept, as
            // SetUp had it.
            c.bits->SetAttribute(c.titles, kept);
            const std::string file = root + "/titles_" + std::to_string(kept) + "." + c.extension;
            ASSERT_EQ(0u, fixture->Batch()->GetExporter()->Export(c.format, Engine::FEM_SingleFile, third, WideOf(file),
                                                                  nullptr, nullptr));
            if (c.part) {
                ASSERT_EQ(0, RunTool({"unzip", "-p", file, c.part}, file + ".part"));
            }
            const std::string part = FileBytes(c.part ? file + ".part" : file);
            // A word of the page's body has to be there in both cases. It proves that the right
            // part was searched; an empty part would otherwise pass as one whose titles were left
            // out.
            EXPECT_NE(std::string::npos, part.find("fishermen"));
            EXPECT_EQ(kept, part.find("Gazette") != std::string::npos);
        }
    // The page is at 150 dpi, its picture 600 pixels wide.
    IRTFExportOptions* rtf = batchOptions->ExportOptions()->RTFExportOptions();
    for (int resolution : {-2, 300, 75}) {
        SCOPED_TRACE(resolution);
        // The options are read, changed in one field and written back, so that the other picture
        // settings keep their values.
        Engine::CExportFormatPictureOptions pictures = rtf->GetPictureOptions();
        pictures.Resolution = resolution;
        rtf->SetPictureOptions(pictures);
        // Adding two keeps a minus sign out of the file name: -2, 300 and 75 give 0, 302 and 77.
        const std::string file = root + "/pictures_" + std::to_string(resolution + 2) + ".docx";
        ASSERT_EQ(0u, fixture->Batch()->GetExporter()->Export(Engine::BEF_DOCX, Engine::FEM_SingleFile, first,
                                                              WideOf(file), nullptr, nullptr));
        ASSERT_EQ(0, RunTool({"unzip", "-p", file, "word/media/image1.png"}, file + ".png"));
        // At 75 dpi the picture shrinks to 600 * 75 / 150 = 300 pixels. At 300 dpi it stays at
        // 600, because a picture is not enlarged beyond what the page has, and -2 leaves it as it
        // is.
        EXPECT_EQ(resolution == 75 ? 300 : 600, PngWidth(FileBytes(file + ".png")));
    }
    // The e-books take their own picture options: EPUB's image file, FB2's image as base64.
    IEbookExportOptions* ebook = batchOptions->ExportOptions()->EbookExportOptions();
    ebook->SetAttribute(0x2, true);
    for (int resolution : {-1, 75}) {
        SCOPED_TRACE(resolution);
        ebook->SetPictureOptions(Engine::CExportFormatPictureOptions(4, resolution, 80, true));
        const int expected = resolution == 75 ? 300 : 600;
        const std::string epub = root + "/pictures_" + std::to_string(resolution + 2) + ".epub";
        ASSERT_EQ(0u, fixture->Batch()->GetExporter()->Export(Engine::BEF_EPUB, Engine::FEM_SingleFile, first,
                                                              WideOf(epub), nullptr, nullptr));
        ASSERT_EQ(0, RunTool({"unzip", "-p", epub, "OEBPS/images/image1.png"}, epub + ".png"));
        EXPECT_EQ(expected, PngWidth(FileBytes(epub + ".png")));

        const std::string fb2 = root + "/pictures_" + std::to_string(resolution + 2) + ".fb2";
        ASSERT_EQ(0u, fixture->Batch()->GetExporter()->Export(Engine::BEF_FB2, Engine::FEM_SingleFile, first,
                                                              WideOf(fb2), nullptr, nullptr));
        const std::string book = FileBytes(fb2);
        // The whole opening tag is matched, attributes in this order, so its length also tells
        // where the base64 text begins.
        const std::string opening = "<binary id=\"image1.png\" content-type=\"image/png\">";
        const size_t begin = book.find(opening);
        ASSERT_NE(std::string::npos, begin);
        const size_t end = book.find("</binary>", begin);
        ASSERT_NE(std::string::npos, end);
        {
            // The stream lives in a block of its own: its destructor flushes and closes the file
            // before base64 reads it.
            std::ofstream encoded(fb2 + ".b64", std::ios::binary);
            encoded << book.substr(begin + opening.size(), end - begin - opening.size());
        }
        // The -i switch skips characters outside the base64 alphabet, so line breaks in the
        // element do not matter.
        ASSERT_EQ(0, RunTool({"base64", "-d", "-i", fb2 + ".b64"}, fb2 + ".png"));
        EXPECT_EQ(expected, PngWidth(FileBytes(fb2 + ".png")));
    }
    ebook->SetPictureOptions(Engine::CExportFormatPictureOptions());
}

// The same table page is written twice to both spreadsheet formats, and the cell with 2.25 is
// looked up in its number form and in its text form.
TEST_F(ExportOfficeFormats, TableNumbersAreNumbersOnlyUnderTheirSwitch)
{
    CBatchPagesArray table;
    // With a single page exported, the package has its table in sheet1.xml, the entry read below.
    table.Add(fixture->Pages()[static_cast<int>(CExportFixture::TablePage()) - 1]);
    IXLExportOptions* xl = fixture->Batch()->GetOptions()->ExportOptions()->XLExportOptions();
    for (bool numbers : {false, true}) {
        SCOPED_TRACE(numbers);
        xl->SetAttribute(0x1, numbers);
        const std::string xlsx = root + "/numbers_" + std::to_string(numbers) + ".xlsx";
        const std::string xls = root + "/numbers_" + std::to_string(numbers) + ".xls";
        IBatchExporter* exporter = fixture->Batch()->GetExporter();
        ASSERT_EQ(0u, exporter->Export(Engine::BEF_XLSX, Engine::FEM_SingleFile, table, WideOf(xlsx), nullptr, nullptr));
        ASSERT_EQ(0u, exporter->Export(Engine::BEF_XLS, Engine::FEM_SingleFile, table, WideOf(xls), nullptr, nullptr));
        ASSERT_EQ(0, RunTool({"unzip", "-p", xlsx, "xl/worksheets/sheet1.xml"}, xlsx + ".sheet"));
        const std::string sheet = FileBytes(xlsx + ".sheet"), workbook = FileBytes(xls);
        // Each pair of checks asks for one form and rules out the other, so a cell written both
        // ways, or not at all, fails whichever way the switch stands.
        EXPECT_EQ(numbers, sheet.find("<v>2.25</v>") != std::string::npos) << sheet;
        EXPECT_EQ(!numbers, sheet.find(">2.25</t>") != std::string::npos) << sheet;
        // The XLS file is XML too and names the type of each cell in an attribute, so it can be
        // searched without unpacking.
        EXPECT_EQ(numbers, workbook.find("<Data ss:Type=\"Number\">2.25</Data>") != std::string::npos) << workbook;
        EXPECT_EQ(!numbers, workbook.find("<Data ss:Type=\"String\">2.25</Data>") != std::string::npos) << workbook;
        // Words stay text either way.
        EXPECT_NE(std::string::npos, workbook.find("<Data ss:Type=\"String\">Pears</Data>"));
    }
}

}  // namespace
}  // namespace ExportOfficeTesting
