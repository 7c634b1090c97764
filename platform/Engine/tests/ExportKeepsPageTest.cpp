// Exports of pages read by the page-image reader, checked with outside readers: the flowing
// formats keep the pages, their columns and their picture (LibreOffice, poppler, unzip); e-books
// say the recognition language and a real date; PDF and DjVu page images are no larger than they
// need to be (against Tesseract's own PDF of the same page).
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "../src/ExportModel.h"
#include "ExportFixture.h"
#include "ExportPages.h"
#include "Prose.h"
#include "ProsePages.h"
#include "ReadingTesting.h"

namespace {

using EngineTesting::FileBytes;
using EngineTesting::RunTool;
using EngineTesting::SplitWords;
using ReadingTesting::WideOf;

// The share of the expected words (counted with repeats) that the text holds; both are split
// into words alike.
double ShareOfWords(const std::vector<std::string>& expected, const std::string& text)
{
    std::string joined;
    for (const std::string& word : expected)
        joined += word + " ";
    const std::vector<std::string> wanted = SplitWords(joined);
    std::map<std::string, int> found;
    for (const std::string& word : SplitWords(text))
        found[word]++;
    int hits = 0;
    for (const std::string& word : wanted)
        if (found[word]-- > 0)
            hits++;
    return wanted.empty() ? 0 : static_cast<double>(hits) / static_cast<double>(wanted.size());
}

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        count++;
    return count;
}

int ThisYear()
{
    const time_t now = time(nullptr);
    struct tm parts;
    gmtime_r(&now, &parts);
    return parts.tm_year + 1900;
}

// Every four-digit year of the dates in the text ("2026-12-17", "2026-12-17T...").
std::vector<int> YearsOfDates(const std::string& text)
{
    std::vector<int> years;
    const std::regex date("(\\d{4})-\\d{2}-\\d{2}");
    for (std::sregex_iterator it(text.begin(), text.end(), date), end; it != end; ++it)
        years.push_back(std::stoi((*it)[1].str()));
    return years;
}

// The box of the strongly coloured pixels of the page image (a picture among black text), or an
// empty box.
PObj::CRect ColouredBox(Pix* pix)
{
    PObj::CRect box(0, 0, 0, 0);
    bool any = false;
    for (l_int32 y = 0; y < pixGetHeight(pix); y++)
        for (l_int32 x = 0; x < pixGetWidth(pix); x++) {
            l_int32 r = 0, g = 0, b = 0;
            pixGetRGBPixel(pix, x, y, &r, &g, &b);
            if (std::max({r, g, b}) - std::min({r, g, b}) < 60)
                continue;
            box = any ? PObj::CRect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1))
                      : PObj::CRect(x, y, x + 1, y + 1);
            any = true;
        }
    return box;
}

class ExportKeepsPage : public ReadingTesting::CReadingFixture {
protected:
    // Adds the pages (PNG files named after the stems) and reads them in English.
    void AddAndRead(std::vector<Pix*> images, const std::vector<std::string>& stems, CBatchPagesArray& pages)
    {
        SetLanguage({L"English"});
        for (size_t i = 0; i < images.size(); i++) {
            PObj::CPtr<IBatchPage> page = AddImage(images[i], stems[i]);
            pixDestroy(&images[i]);
            if (page)
                pages.Add(page);
        }
        EXPECT_EQ(0u, Recognize(pages) & 3u);
        batch->GetProcessor()->SynthesizeDocument(pages, nullptr);
    }

    void SetLanguage(const std::vector<const wchar_t*>& names)
    {
        PObj::CPtr<IBatchRecognitionLanguage> language =
            PObj::CreateObject<IBatchRecognitionLanguage>(L"BatchRecognitionLanguage");
        PObj::CArray<PObj::CUnicodeString> list;
        for (const wchar_t* name : names)
            list.Add(PObj::CUnicodeString(name));
        language->SetNames(list);
        batch->GetOptions()->OCROptions()->SetRecognitionLanguage(language);
    }

    // The export options as the application's defaults give them: pictures and running titles
    // kept, page breaks kept, the editable copy, CSS, e-books formatted with a cover.
    void ApplicationDefaults()
    {
        IExportOptions* options = batch->GetOptions()->ExportOptions();
        options->RTFExportOptions()->ChangeAttributes(0, 0x2 | 0x20000 | 0x100000);
        options->RTFExportOptions()->SetPageFormat(Engine::RPF_Editable);
        options->HTMLExportOptions()->ChangeAttributes(0, 0x40 | 0x80 | 0x100);
        options->PPTExportOptions()->ChangeAttributes(0, 0x10 | 0x20);
        options->EbookExportOptions()->ChangeAttributes(0, 0x1 | 0x2);
        options->EbookExportOptions()->SetFontFormattingMode(1);
    }

    std::string Export(Engine::TBatchExportFormat format, const CBatchPagesArray& pages, const std::string& name)
    {
        const std::string target = root + "/" + name;
        EXPECT_EQ(0u, batch->GetExporter()->Export(format, Engine::FEM_SingleFile, pages, WideOf(target), nullptr, nullptr))
            << name;
        return target;
    }

    std::string Unzipped(const std::string& package, const std::string& part)
    {
        const std::string out = root + "/unzipped.txt";
        EXPECT_EQ(0, RunTool({"unzip", "-p", package, part}, out)) << package << " " << part;
        return FileBytes(out);
    }

    std::string ZipListing(const std::string& package)
    {
        const std::string out = root + "/listing.txt";
        EXPECT_EQ(0, RunTool({"unzip", "-l", package}, out)) << package;
        return FileBytes(out);
    }

    // Converts the files to PDF in one LibreOffice run with a profile and home of its own.
    void ConvertToPdf(const std::vector<std::string>& files, const std::string& folder)
    {
        std::vector<std::string> command = {"env",         "HOME=" + root + "/home", "soffice", "--headless", "--norestore",
                                            "--nologo",    "-env:UserInstallation=file://" + root + "/profile",
                                            "--convert-to", "pdf", "--outdir", folder};
        command.insert(command.end(), files.begin(), files.end());
        ASSERT_EQ(0, RunTool(command, root + "/soffice.log")) << FileBytes(root + "/soffice.log");
    }

    int PdfPages(const std::string& pdf)
    {
        const std::string out = root + "/pdfinfo.txt";
        EXPECT_EQ(0, RunTool({"pdfinfo", pdf}, out)) << pdf;
        std::smatch match;
        const std::string info = FileBytes(out);
        return std::regex_search(info, match, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(match[1].str()) : 0;
    }

    // The lines of "pdfimages -list" after its two heading lines.
    std::vector<std::string> PdfImages(const std::string& pdf)
    {
        const std::string out = root + "/pdfimages.txt";
        EXPECT_EQ(0, RunTool({"pdfimages", "-list", pdf}, out)) << pdf;
        std::vector<std::string> lines;
        std::string line;
        for (char c : FileBytes(out) + "\n") {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (!line.empty())
                lines.push_back(line);
            line.clear();
        }
        if (lines.size() >= 2)
            lines.erase(lines.begin(), lines.begin() + 2);
        return lines;
    }

    void CheckFormattedCopies(const PageGenerator::CPage& generated, const CBatchPagesArray& pages, const std::string& where);

    // The picture is the PDF's one image, on its first page, within 5 % of its place (of the
    // page's width and height) and of its size there. Gives the box it is shown in (points).
    void ExpectPictureKept(const std::string& pdf, const PageGenerator::CPage& generated, const PageGenerator::CPicture& drawn,
                           PObj::CRect& box)
    {
        const std::vector<std::string> images = PdfImages(pdf);
        ASSERT_EQ(1u, images.size());
        EXPECT_EQ(1, std::atoi(images[0].c_str())) << "the picture's page: " << images[0];
        ASSERT_EQ(0, RunTool({"pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-singlefile", "-png", pdf, root + "/first"}));
        Pix* shown = pixRead((root + "/first.png").c_str());
        ASSERT_NE(nullptr, shown);
        const double width = pixGetWidth(shown), height = pixGetHeight(shown);
        box = ColouredBox(shown);
        pixDestroy(&shown);
        ASSERT_FALSE(box.IsRectEmpty()) << "no picture shown on the first page";
        const double across = width / generated.Width, down = height / generated.Height;
        EXPECT_NEAR(drawn.Left * across, box.left, 0.05 * width) << "left";
        EXPECT_NEAR(drawn.Top * down, box.top, 0.05 * height) << "top";
        EXPECT_NEAR(drawn.Width * across, box.Width(), 0.05 * drawn.Width * across) << "width";
        EXPECT_NEAR(drawn.Height * down, box.Height(), 0.05 * drawn.Height * down) << "height";
    }

    std::string PdfText(const std::string& pdf)
    {
        const std::string out = root + "/pdftext.txt";
        EXPECT_EQ(0, RunTool({"pdftotext", pdf, out})) << pdf;
        return FileBytes(out);
    }
};

// Bands across a page, and their columns, from the blocks' boxes (image pixels).
TEST(ExportColumnBands, BlocksSideBySideShareABandAndColumnsFollowTheirWidths)
{
    using Band = std::vector<std::vector<size_t>>;  // the columns' blocks
    struct {
        const char* name;
        std::vector<PObj::CRect> boxes;  // in reading order
        std::vector<Band> bands;
    } cases[] = {
        {"one column of paragraphs", {{200, 200, 2200, 600}, {200, 650, 2200, 900}}, {{{0, 1}}}},
        {"two columns of two paragraphs each",
         {{200, 200, 1150, 900}, {200, 950, 1150, 1600}, {1300, 200, 2250, 1000}, {1300, 1050, 2250, 1500}},
         {{{0, 1}, {2, 3}}}},
        {"a heading over two columns, a picture under them",
         {{200, 100, 2250, 180}, {200, 220, 1150, 1600}, {1300, 220, 2250, 1500}, {400, 1700, 2000, 2400}},
         {{{0}}, {{1}, {2}}, {{3}}}},
        {"columns read right block first are set left to right, top to bottom",
         {{1300, 900, 2250, 1500}, {1300, 200, 2250, 800}, {200, 200, 1150, 1500}},
         {{{2}, {1, 0}}}},
        {"a note beside the end of a paragraph stands in a column of its own",
         {{200, 200, 1600, 1000}, {1700, 950, 2250, 1400}}, {{{0}, {1}}}},
        {"blocks that touch or overlap by a few pixels are bands of their own",
         {{200, 200, 2250, 400}, {200, 396, 1150, 900}, {1300, 396, 2250, 800}, {200, 905, 2250, 1000}},
         {{{0}}, {{1}, {2}}, {{3}}}},
        {"three columns", {{100, 200, 800, 900}, {900, 200, 1600, 950}, {1700, 250, 2400, 900}}, {{{0}, {1}, {2}}}},
    };
    for (const auto& c : cases) {
        EngineImpl::Exporting::CExportPage page;
        page.Width = 2480;
        page.Height = 3508;
        for (const PObj::CRect& box : c.boxes) {
            page.Blocks.emplace_back();
            page.Blocks.back().Box = box;
        }
        std::vector<Band> made;
        for (const auto& band : EngineImpl::Exporting::ColumnBandsOf(page)) {
            made.emplace_back();
            for (const auto& column : band.Columns)
                made.back().push_back(column.Blocks);
        }
        EXPECT_EQ(c.bands, made) << c.name;
    }
    // Blocks not shown take no part.
    EngineImpl::Exporting::CExportPage page;
    for (const PObj::CRect& box : {PObj::CRect(200, 200, 1150, 900), PObj::CRect(1300, 200, 2250, 900)}) {
        page.Blocks.emplace_back();
        page.Blocks.back().Box = box;
    }
    const auto bands = EngineImpl::Exporting::ColumnBandsOf(page, {false, true});
    ASSERT_EQ(1u, bands.size());
    ASSERT_EQ(1u, bands[0].Columns.size());
    EXPECT_EQ(std::vector<size_t>{1}, bands[0].Columns[0].Blocks);
}

// Three pages of two columns, a picture across the second: every flowing format keeps the pages
// apart and holds the picture; the editable copy keeps the columns; the slides keep every word;
// DjVu keeps the picture's colours under the text's mask.
TEST_F(ExportKeepsPage, FlowingFormatsKeepPagesColumnsAndThePicture)
{
    std::vector<PageGenerator::CPage> generated;
    std::vector<Pix*> images;
    std::vector<std::string> expected;
    for (size_t i = 0; i < 3; i++) {
        generated.push_back(PageGenerator::ProseColumnsPage(12 + i * 4, i == 1));
        images.push_back(PageGenerator::Render(generated.back()));
        ASSERT_NE(nullptr, images.back());
        for (const std::string& word : PageGenerator::WordsOfPage(generated.back()))
            expected.push_back(word);
    }
    CBatchPagesArray pages;
    AddAndRead(images, {"chapter", "chapter_2", "chapter_3"}, pages);
    ASSERT_EQ(3, pages.Size());
    {
        // Layout analysis marks the picture: only options that drop pictures could lose it.
        ReadingTesting::CLocked locked(batch, pages[1]);
        EXPECT_EQ(1u, ReadingTesting::BlocksOf(pages[1], Engine::BS_Pictures).size());
    }
    ApplicationDefaults();

    const std::string docx = Export(Engine::BEF_DOCX, pages, "book.docx");
    const std::string odt = Export(Engine::BEF_ODT, pages, "book_odt.odt");
    const std::string rtf = Export(Engine::BEF_RTF, pages, "book_rtf.rtf");
    const std::string pptx = Export(Engine::BEF_PPTX, pages, "slides.pptx");
    const std::string html = Export(Engine::BEF_HTML, pages, "book.htm");
    const std::string epub = Export(Engine::BEF_EPUB, pages, "book.epub");
    const std::string fb2 = Export(Engine::BEF_FB2, pages, "book.fb2");

    // The picture in each package, the pages apart, the columns of the editable copy.
    const std::string document = Unzipped(docx, "word/document.xml");
    EXPECT_NE(std::string::npos, ZipListing(docx).find("word/media/image1.png"));
    EXPECT_EQ(2, CountOf(document, "<w:type w:val=\"nextPage\"/>"));
    EXPECT_GE(CountOf(document, "<w:cols w:num=\"2\""), 3);
    EXPECT_GE(CountOf(document, "<w:br w:type=\"column\"/>"), 3);
    EXPECT_NE(std::string::npos, Unzipped(docx, "docProps/core.xml").find("<dc:language>en</dc:language>"));
    EXPECT_NE(std::string::npos, Unzipped(odt, "meta.xml").find("<dc:language>en</dc:language>"));
    const std::string content = Unzipped(odt, "content.xml");
    EXPECT_NE(std::string::npos, ZipListing(odt).find("Pictures/image1.png"));
    EXPECT_GE(CountOf(content, "fo:column-count=\"2\""), 3);
    EXPECT_GE(CountOf(content, "text:style-name=\"PB"), 2);
    const std::string rich = FileBytes(rtf);
    EXPECT_EQ(1, CountOf(rich, "{\\pict\\pngblip"));
    EXPECT_EQ(2, CountOf(rich, "\\sbkpage"));
    EXPECT_GE(CountOf(rich, "\\cols2"), 3);
    const std::string page = FileBytes(html);
    EXPECT_EQ(1, CountOf(page, "<img src=\"book_files/book_1.png\""));
    EXPECT_FALSE(FileBytes(root + "/book_files/book_1.png").empty());
    EXPECT_EQ(2, CountOf(page, "page-break-before: always"));
    EXPECT_NE(std::string::npos, page.find("<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" xml:lang=\"en\">"));
    EXPECT_NE(std::string::npos, ZipListing(epub).find("OEBPS/images/image1.png"));
    EXPECT_EQ(3, CountOf(Unzipped(epub, "OEBPS/content.opf"), "<itemref idref=\"page"));
    EXPECT_NE(std::string::npos, Unzipped(epub, "OEBPS/style.css").find("section { page-break-before: always"));
    const std::string book = FileBytes(fb2);
    EXPECT_EQ(1, CountOf(book, "<binary id=\"image1.png\""));
    EXPECT_EQ(3, CountOf(book, "<section>"));
    EXPECT_NE(std::string::npos, ZipListing(pptx).find("ppt/media/image1.png"));

    // LibreOffice lays the documents out on their pages with the picture, and the slides with
    // every word inside the slide.
    const std::string converted = root + "/converted";
    ConvertToPdf({docx, odt, rtf, pptx}, converted);
    for (const char* name : {"book", "book_odt", "book_rtf"}) {
        const std::string pdf = converted + "/" + name + ".pdf";
        EXPECT_GE(PdfPages(pdf), 3) << name;
        EXPECT_EQ(1u, PdfImages(pdf).size()) << name;
        EXPECT_GE(ShareOfWords(expected, PdfText(pdf)), 0.95) << name;
    }
    const std::string slides = converted + "/slides.pdf";
    EXPECT_EQ(3, PdfPages(slides));
    const std::string boxes = root + "/slides.html";
    ASSERT_EQ(0, RunTool({"pdftotext", "-bbox", slides, boxes}));
    const std::string laid = FileBytes(boxes);
    const std::regex pageBox("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\"");
    const std::regex wordBox("<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>");
    std::smatch size;
    ASSERT_TRUE(std::regex_search(laid, size, pageBox));
    const double width = std::stod(size[1].str()), height = std::stod(size[2].str());
    std::string words;
    int outside = 0;
    for (std::sregex_iterator it(laid.begin(), laid.end(), wordBox), end; it != end; ++it) {
        const std::smatch& w = *it;
        words += w[5].str() + " ";
        if (std::stod(w[1].str()) < 0 || std::stod(w[2].str()) < 0 || std::stod(w[3].str()) > width ||
            std::stod(w[4].str()) > height)
            outside++;
    }
    EXPECT_EQ(0, outside);
    EXPECT_GE(ShareOfWords(expected, words), 0.95);

    // DjVu of the picture's page: the text a black-and-white mask, the picture a colour background.
    CBatchPagesArray second;
    second.Add(pages[1]);
    const std::string djvu = Export(Engine::BEF_DjVu, second, "picture.djvu");
    ASSERT_EQ(0, RunTool({"djvudump", djvu}, root + "/dump.txt"));
    const std::string dump = FileBytes(root + "/dump.txt");
    EXPECT_NE(std::string::npos, dump.find("Sjbz")) << dump;
    EXPECT_NE(std::string::npos, dump.find("BG44")) << dump;
    const std::string photo = root + "/photo.djvu";
    ASSERT_EQ(0u, batch->GetExporter()->SaveImages(Engine::SISF_DjVuColor, second, WideOf(photo), 0, nullptr));
    EXPECT_LE(FileBytes(djvu).size() * 2, FileBytes(photo).size());
    ASSERT_EQ(0, RunTool({"ddjvu", "-format=ppm", djvu, root + "/picture.ppm"}));
    Pix* shown = pixRead((root + "/picture.ppm").c_str());
    ASSERT_NE(nullptr, shown);
    // The green disc of the picture, and white paper beside the columns.
    const PageGenerator::CPicture& drawn = generated[1].Pictures[0];
    l_int32 red = 0, green = 0, blue = 0;
    pixGetRGBPixel(shown, drawn.Left + drawn.Width * 35 / 100, drawn.Top + drawn.Height * 55 / 100, &red, &green, &blue);
    EXPECT_GT(green, red + 40);
    EXPECT_GT(green, blue + 40);
    pixGetRGBPixel(shown, 100, 3400, &red, &green, &blue);
    EXPECT_GT(std::min({red, green, blue}), 200);
    pixDestroy(&shown);
    ASSERT_EQ(0, RunTool({"djvutxt", djvu}, root + "/djvu.txt"));
    EXPECT_GE(ShareOfWords(PageGenerator::WordsOfPage(generated[1]), FileBytes(root + "/djvu.txt")), 0.95);
}

// The e-books' language follows the recognition languages, their title the first page's file
// when the document has none, and their date is the export's.
// A line of pdftotext's layout listing: its box (points) and words.
struct CListedLine {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    std::vector<std::string> Words;
};

std::vector<CListedLine> ListedLines(const std::string& html)
{
    std::vector<CListedLine> lines;
    const std::regex line("<line xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">");
    const std::regex word("<word[^>]*>([^<]*)</word>");
    auto at = html.cbegin();
    std::smatch m;
    while (std::regex_search(at, html.cend(), m, line)) {
        CListedLine listed{std::atof(m[1].str().c_str()), std::atof(m[2].str().c_str()), std::atof(m[3].str().c_str()),
                           std::atof(m[4].str().c_str()), {}};
        const auto end = html.cbegin() + (m[0].second - html.cbegin()) +
                         static_cast<ptrdiff_t>(html.find("</line>", static_cast<size_t>(m[0].second - html.cbegin())) -
                                                static_cast<size_t>(m[0].second - html.cbegin()));
        for (auto w = std::sregex_iterator(m[0].second, end, word); w != std::sregex_iterator(); ++w)
            listed.Words.push_back((*w)[1]);
        lines.push_back(listed);
        at = end;
    }
    return lines;
}

// The heading centred over two columns of justified paragraphs and a picture centred under them
// (or lower on the bottom margin, a line set right under the right column above it), read and
// exported to DOCX, ODT and RTF in the formatted and the editable copy, shown by LibreOffice: the
// heading larger than the body, above both columns and centred over them, the line set right at
// their right edge, the body within a point of its size on the page, its paragraphs justified,
// and the picture (the one block at its place once read) on the first page within 5 % of its
// place (of the page's size) and of its size.
TEST_F(ExportKeepsPage, FormattedCopiesKeepThePagesType)
{
    for (const PageGenerator::THeadedPicture place : {PageGenerator::HP_UnderText, PageGenerator::HP_OnBottomMargin}) {
        const std::string where = place == PageGenerator::HP_UnderText ? "under" : "bottom";
        SCOPED_TRACE("picture " + where);
        PageGenerator::CPage generated = PageGenerator::HeadedColumnsPage(place);
        ASSERT_EQ(1u, generated.Pictures.size());
        if (place == PageGenerator::HP_OnBottomMargin) {
            // A line set right in the right column's width over a lower picture (the line and the
            // space above it take the picture's room in the formatted copy's single column).
            PageGenerator::CPicture& lower = generated.Pictures[0];
            lower.Top += lower.Height / 2;
            lower.Height -= lower.Height / 2;
            const PageGenerator::CText& right = generated.Texts.back();
            int bottom = 0;
            for (const PageGenerator::CText& text : generated.Texts)
                bottom = std::max(bottom, text.Top + PageGenerator::HeightOf(text));
            PageGenerator::CText dateline;
            dateline.Left = right.Left;
            dateline.Width = right.Width;
            dateline.Top = bottom + 60;
            dateline.Text = "Whitby, the ninth of August";
            dateline.Points = 11;
            dateline.Alignment = PageGenerator::TA_Right;
            ASSERT_LT(dateline.Top + PageGenerator::HeightOf(dateline) + 100, generated.Pictures[0].Top);
            generated.Texts.push_back(dateline);
        }
        CBatchPagesArray pages;
        AddAndRead({PageGenerator::Render(generated)}, {"magazine_" + where}, pages);
        ASSERT_EQ(1, pages.Size());
        {
            // The picture's block alone stands at its place: no text block lies over it.
            ReadingTesting::CLocked locked(batch, pages[0]);
            const std::vector<IBlock*> pictures = ReadingTesting::BlocksOf(pages[0], Engine::BS_Pictures);
            ASSERT_EQ(1u, pictures.size());
            const PObj::CRect picture = ReadingTesting::BoundsOfBlock(pictures[0]);
            for (IBlock* block : ReadingTesting::BlocksOf(pages[0], Engine::BS_AllTextBlocks)) {
                const PObj::CRect box = ReadingTesting::BoundsOfBlock(block);
                EXPECT_FALSE(box.left < picture.right && picture.left < box.right && box.top < picture.bottom &&
                             picture.top < box.bottom)
                    << "a text block over the picture: " << box.left << "," << box.top << "-" << box.right << ","
                    << box.bottom << " \"" << ReadingTesting::TextOfBlock(pages[0], block) << "\"";
            }
        }
        CheckFormattedCopies(generated, pages, where);
    }
}

void ExportKeepsPage::CheckFormattedCopies(const PageGenerator::CPage& generated, const CBatchPagesArray& pages,
                                           const std::string& where)
{
    const bool dateline = generated.Texts.back().Alignment == PageGenerator::TA_Right;
    ApplicationDefaults();
    std::vector<std::string> files;
    for (const int format : {Engine::RPF_Formatted, Engine::RPF_Editable}) {
        batch->GetOptions()->ExportOptions()->RTFExportOptions()->SetPageFormat(format);
        const std::string stem = where + (format == Engine::RPF_Formatted ? "_formatted" : "_editable");
        files.push_back(Export(Engine::BEF_DOCX, pages, stem + "_docx.docx"));
        files.push_back(Export(Engine::BEF_ODT, pages, stem + "_odt.odt"));
        files.push_back(Export(Engine::BEF_RTF, pages, stem + "_rtf.rtf"));
    }
    const std::string shown = root + "/shown";
    ConvertToPdf(files, shown);
    // The first words of a paragraph of each column, and the last words of the left one's first.
    const std::vector<std::string> left = SplitWords(PageGenerator::ProsePassage(5)),
                                   right = SplitWords(PageGenerator::ProsePassage(7));
    const PageGenerator::CPicture& drawn = generated.Pictures[0];
    for (const std::string& file : files) {
        std::string name = file.substr(file.rfind('/') + 1);
        name = name.substr(0, name.rfind('.'));
        SCOPED_TRACE(name);
        const std::string pdf = shown + "/" + name + ".pdf";
        PObj::CRect picture(0, 0, 0, 0);
        ExpectPictureKept(pdf, generated, drawn, picture);
        ASSERT_EQ(0, RunTool({"pdftotext", "-f", "1", "-l", "1", "-bbox-layout", pdf, root + "/layout.html"}));
        const std::vector<CListedLine> lines = ListedLines(FileBytes(root + "/layout.html"));
        auto starting = [&](const std::vector<std::string>& words) -> int {
            for (size_t i = 0; i < lines.size(); i++)
                if (lines[i].Words.size() >= 2 && SplitWords(lines[i].Words[0] + " " + lines[i].Words[1]) ==
                                                      std::vector<std::string>{words[0], words[1]})
                    return static_cast<int>(i);
            return -1;
        };
        // The text goes on above and under the picture, never over it.
        for (const CListedLine& line : lines)
            if (!picture.IsRectEmpty()) {
                EXPECT_FALSE(line.Right > picture.left && line.Left < picture.right && line.Bottom > picture.top + 1 &&
                             line.Top < picture.bottom - 1)
                    << (line.Words.empty() ? std::string() : line.Words[0]) << " at " << line.Top;
            }
        auto holding = [&](const char* wanted) -> int {
            for (size_t i = 0; i < lines.size(); i++)
                for (const std::string& word : lines[i].Words)
                    if (word == wanted)
                        return static_cast<int>(i);
            return -1;
        };
        const int heading = holding("Journey"), dated = holding("ninth");
        const int first = starting(left), other = starting(right);
        ASSERT_GE(heading, 0);
        ASSERT_EQ(dateline, dated >= 0);
        ASSERT_GE(first, 0);
        ASSERT_GE(other, 0);
        // The paragraph's lines: from its first to the one with its last word.
        std::vector<CListedLine> paragraph;
        for (size_t i = static_cast<size_t>(first); i < lines.size(); i++) {
            paragraph.push_back(lines[i]);
            if (!lines[i].Words.empty() && SplitWords(lines[i].Words.back()) == std::vector<std::string>{left.back()})
                break;
        }
        ASSERT_GE(paragraph.size(), 4u);
        std::vector<double> heights;
        for (const CListedLine& line : paragraph)
            heights.push_back(line.Bottom - line.Top);
        std::sort(heights.begin(), heights.end());
        const double body = heights[heights.size() / 2];
        const CListedLine& title = lines[static_cast<size_t>(heading)];
        EXPECT_GT(title.Bottom - title.Top, 1.25 * body);
        // LibreOffice sets the text in DejaVu Serif, whose line boxes pdftotext makes 1.3 times the
        // size.
        EXPECT_NEAR(11.0, body / 1.3, 1.0);
        EXPECT_LT(title.Bottom, lines[static_cast<size_t>(first)].Top);
        EXPECT_LT(title.Bottom, lines[static_cast<size_t>(other)].Top);
        // The heading centred over the columns (set flush left it would stand some 40 points off),
        // the line set right ending where they end.
        double textLeft = lines[static_cast<size_t>(first)].Left, textRight = 0;
        for (size_t i = 0; i < lines.size(); i++)
            if (static_cast<int>(i) != heading && static_cast<int>(i) != dated) {
                textLeft = std::min(textLeft, lines[i].Left);
                textRight = std::max(textRight, lines[i].Right);
            }
        const double across = textRight - textLeft;
        EXPECT_NEAR((textLeft + textRight) / 2, (title.Left + title.Right) / 2, 0.02 * across)
            << "the heading from " << title.Left << " to " << title.Right << " over " << textLeft << " to " << textRight;
        if (dated >= 0) {
            const CListedLine& date = lines[static_cast<size_t>(dated)];
            EXPECT_NEAR(textRight, date.Right, 0.02 * across) << "the line set right from " << date.Left;
            EXPECT_GT(date.Left, (textLeft + textRight) / 2);
        }
        // Justified: every line but the last of each of the passage's paragraphs ends where the
        // other lines of that paragraph end. Each paragraph is measured on its own: the editable
        // copy sets each row of columns in a section of its own, with the widths read on the page,
        // which may differ by a point from one row to the next.
        std::vector<std::string> lastWords;
        for (const std::string& piece : PageGenerator::ParagraphsOf(PageGenerator::ProsePassage(5)))
            if (!SplitWords(piece).empty())
                lastWords.push_back(SplitWords(piece).back());
        std::vector<size_t> full;  // the lines of the current paragraph but its last
        for (size_t i = 0; i < paragraph.size(); i++) {
            const std::vector<std::string> words = SplitWords(paragraph[i].Words.back());
            const bool ends = !words.empty() && std::find(lastWords.begin(), lastWords.end(), words.back()) != lastWords.end();
            if (!ends) {
                full.push_back(i);
                if (i + 1 < paragraph.size())
                    continue;
            }
            double widest = 0;
            for (size_t line : full)
                widest = std::max(widest, paragraph[line].Right);
            for (size_t line : full)
                EXPECT_NEAR(widest, paragraph[line].Right, 1.0) << "line " << line;
            full.clear();
        }
    }
}

TEST_F(ExportKeepsPage, EbooksSayTheLanguageTitleAndDate)
{
    PageGenerator::CPage generated = PageGenerator::ProseColumnsPage(24, false);
    CBatchPagesArray pages;
    AddAndRead({PageGenerator::Render(generated)}, {"Voyage notes"}, pages);
    ASSERT_EQ(1, pages.Size());
    ApplicationDefaults();
    struct {
        std::vector<const wchar_t*> languages;
        const char* tag;
    } cases[] = {
        {{L"English"}, "en"},
        {{L"German", L"English"}, "de"},
        {{L"SerbianLatin"}, "sr-Latn"},
        {{L"ChinesePRC+English"}, "zh-Hans"},
    };
    for (const auto& c : cases) {
        SetLanguage(c.languages);
        const std::string epub = Export(Engine::BEF_EPUB, pages, "notes.epub");
        const std::string opf = Unzipped(epub, "OEBPS/content.opf");
        EXPECT_NE(std::string::npos, opf.find(std::string("<dc:language>") + c.tag + "</dc:language>")) << c.tag << opf;
        EXPECT_NE(std::string::npos, Unzipped(epub, "OEBPS/page_001.xhtml").find(std::string("xml:lang=\"") + c.tag + "\""))
            << c.tag;
        EXPECT_NE(std::string::npos, opf.find("<dc:title>Voyage notes</dc:title>")) << opf;
        const std::string fb2 = FileBytes(Export(Engine::BEF_FB2, pages, "notes.fb2"));
        EXPECT_NE(std::string::npos, fb2.find(std::string("<lang>") + c.tag + "</lang>")) << c.tag;
        EXPECT_NE(std::string::npos, fb2.find("<book-title>Voyage notes</book-title>"));
        for (const std::string& text : {opf, fb2}) {
            const std::vector<int> years = YearsOfDates(text);
            EXPECT_FALSE(years.empty());
            for (int year : years)
                EXPECT_GE(year, ThisYear()) << c.tag;
        }
    }
    // The document's title is the book's.
    batch->GetOptions()->DocumentInfo()->SetField(IDocumentInfo::DI_Title, L"Logbook");
    EXPECT_NE(std::string::npos, FileBytes(Export(Engine::BEF_FB2, pages, "notes.fb2")).find("<book-title>Logbook</book-title>"));
}

// A grey and a black-and-white page: the PDF page is no larger than Tesseract's PDF of the same
// image (which keeps the image lossless), the black-and-white image is one bit deep in CCITT G4
// and shows black on white; DjVu encodes a page of text as black and white. A page with its
// invisible text layer embeds the subset of the face its words use (Tesseract's carries a font
// without glyphs): it is larger by that subset at most, a few kilobytes, and its words are found.
TEST_F(ExportKeepsPage, PageImagesAreNoLargerThanNeeded)
{
    PageGenerator::CPage generated = PageGenerator::ProseColumnsPage(3, false);
    Pix* colour = PageGenerator::Render(generated);
    ASSERT_NE(nullptr, colour);
    Pix* grey = PageGenerator::GreyOf(colour);
    Pix* binary = PageGenerator::BlackAndWhiteOf(colour);
    pixDestroy(&colour);
    CBatchPagesArray pages;
    AddAndRead({grey, binary}, {"grey", "binary"}, pages);
    ASSERT_EQ(2, pages.Size());
    const std::vector<std::string> expected = PageGenerator::WordsOfPage(generated);
    struct {
        int page;
        const char* stem;
        int mode;              // the PDF mode
        const char* encoding;  // of "pdfimages -list"
        const char* bits;
    } cases[] = {
        {0, "grey", Engine::PEM_ImageOnly, "image", "8"},
        {0, "grey", Engine::PEM_TextUnderImage, "image", "8"},
        {1, "binary", Engine::PEM_TextUnderImage, "ccitt", "1"},
        {1, "binary", Engine::PEM_ImageOnly, "ccitt", "1"},
    };
    for (const auto& c : cases) {
        CBatchPagesArray one;
        one.Add(pages[c.page]);
        batch->GetOptions()->ExportOptions()->PDFExportOptions()->SetMode(c.mode);
        const std::string pdf = Export(Engine::BEF_PDF, one, std::string(c.stem) + ".pdf");
        const std::string theirs = root + "/tesseract_" + c.stem;
        if (FileBytes(theirs + ".pdf").empty()) {
            ASSERT_EQ(0, RunTool({"tesseract", root + "/" + c.stem + ".png", theirs, "pdf"}));
        }
        const size_t subset = c.mode == Engine::PEM_TextUnderImage ? 16 * 1024 : 0;
        EXPECT_LE(FileBytes(pdf).size(), FileBytes(theirs + ".pdf").size() + subset) << c.stem << " mode " << c.mode;
        const std::vector<std::string> images = PdfImages(pdf);
        ASSERT_EQ(1u, images.size()) << c.stem;
        EXPECT_TRUE(std::regex_search(images[0], std::regex(std::string("\\s") + c.bits + "\\s+" + c.encoding + "\\s")))
            << images[0];
        if (c.mode == Engine::PEM_TextUnderImage) {
            EXPECT_GE(ShareOfWords(expected, PdfText(pdf)), 0.95) << c.stem;
        }
        // Rendered small, the page is mostly white: the image is not inverted.
        ASSERT_EQ(0, RunTool({"pdftoppm", "-gray", "-r", "20", "-singlefile", pdf, root + "/shown"}));
        Pix* shown = pixRead((root + "/shown.pgm").c_str());
        ASSERT_NE(nullptr, shown);
        l_float32 mean = 0;
        pixGetAverageMasked(shown, nullptr, 0, 0, 1, L_MEAN_ABSVAL, &mean);
        pixDestroy(&shown);
        EXPECT_GT(mean, 200) << c.stem;
    }

    // The grey page of text as DjVu against the same page encoded as a photograph (c44, as the
    // grey DjVu image format writes it).
    CBatchPagesArray greyPage;
    greyPage.Add(pages[0]);
    const std::string djvu = Export(Engine::BEF_DjVu, greyPage, "grey.djvu");
    const std::string photo = root + "/photo.djvu";
    ASSERT_EQ(0u, batch->GetExporter()->SaveImages(Engine::SISF_DjVuGray, greyPage, WideOf(photo), 0, nullptr));
    const size_t text = FileBytes(djvu).size(), picture = FileBytes(photo).size();
    EXPECT_LE(text * 4, picture) << text << " against " << picture;
    ASSERT_EQ(0, RunTool({"djvutxt", djvu}, root + "/djvu.txt"));
    EXPECT_GE(ShareOfWords(expected, FileBytes(root + "/djvu.txt")), 0.95);
}

}  // namespace
