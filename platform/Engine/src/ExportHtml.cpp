// HTML of exported pages: well-formed XHTML in the options' encoding, pictures as PNG files in
// "<name>_files/" beside the page file; the flexible layout places every block where it stands on
// the page.
#include <algorithm>
#include <string>

#include "ExportModel.h"
#include "PObj/FileSystem.h"

namespace EngineImpl {
namespace Exporting {

namespace {

// HTML option bits.
const uint32_t HTML_KeepLineBreaks = 0x1;
// Has no effect in the plain format, where background() returns nothing.
const uint32_t HTML_KeepColors = 0x8;
// Covers headers and footers alike: without this bit both are left out.
const uint32_t HTML_RunningTitles = 0x40;
// Takes effect together with KeepPictures of the picture options; either one switched off drops
// the pictures.
const uint32_t HTML_KeepPictures = 0x80;
const uint32_t HTML_Css = 0x100;

std::wstring Decimal(int64_t value)
{
    return std::to_wstring(value);
}

// The name of the file without its folder and extension.
std::wstring BaseName(const PObj::CUnicodeString& path)
{
    PObj::CUnicodeString name = PObj::FileSystem::GetNameExt(path);
    std::wstring text(name.Ptr(), static_cast<size_t>(name.Length()));
    const size_t dot = text.rfind(L'.');
    // A dot in first place does not count as the start of an extension, so ".htm" stays whole and
    // the name is not emptied. "book.v2.htm" becomes "book.v2".
    if (dot != std::wstring::npos && dot > 0)
        text.erase(dot);
    return text;
}

// A path part of a relative URL: unreserved characters as they are, the others percent-encoded.
std::wstring UrlPart(const std::wstring& text)
{
    const std::string utf8 = Utf8(PObj::CUnicodeString(text.c_str(), static_cast<int>(text.size())));
    static const wchar_t hex[] = L"0123456789ABCDEF";
    std::wstring out;
    // The bytes are read as unsigned so that those from 0x80 up give valid indexes into the hex
    // digits. U+00E9 is C3 A9 in UTF-8 and becomes "%C3%A9".
    for (unsigned char c : utf8) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<wchar_t>(c);
        } else {
            out += L'%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

// One instance serves one Write, since the picture and page counters run on from page to page and
// are not reset.
class CHtmlWriter {
public:
    // Members are initialized in the order of their declaration, not of this list. As pictures is
    // worked out from bits, bits must stay declared before it.
    CHtmlWriter(const IHTMLExportOptions* options, const IDocumentInfo* info, const PObj::CUnicodeString& path,
                const std::string& language)
        : language(language.begin(), language.end()), bits(options->GetAllAttributes()), format(options->GetPageFormat()), encoding(options->GetEncoding()),
          pictures((bits & HTML_KeepPictures) && options->GetPictureOptions().KeepPictures), path(path),
          base(BaseName(path))
    {
        if (info) {
            PObj::CUnicodeString given = info->GetField(IDocumentInfo::DI_Title);
            title.assign(given.Ptr(), static_cast<size_t>(given.Length()));
        }
        // Reached with no document info as well as with an empty title field.
        if (title.empty())
            title = base;
        // These encodings hold every character, so escape() can leave non-ASCII text as it is. The
        // list must agree with what Encode does for the same numbers: a code page wrongly listed
        // here would turn characters it lacks into "?".
        unicode = encoding == 1 || encoding == 2 || encoding == 1200 || encoding == 1201 || encoding == 65001;
    }

    // The vector must come in empty: the page file is taken to be entry 0 when its bytes are
    // filled in at the end.
    void Write(const std::vector<const CExportPage*>& pages, std::vector<COutputFile>& files)
    {
        // The XML declaration and the meta element name the encoding through the same function,
        // and Encode gets the same number at the end, so the three agree.
        std::wstring out = L"<?xml version=\"1.0\" encoding=\"" + EncodingName(encoding) + L"\"?>\r\n";
        out += L"<!DOCTYPE html>\r\n<html xmlns=\"http://www.w3.org/1999/xhtml\"";
        if (!language.empty())
            out += L" lang=\"" + escape(language) + L"\" xml:lang=\"" + escape(language) + L"\"";
        out += L">\r\n<head>\r\n";
        out += L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + EncodingName(encoding) + L"\"/>\r\n";
        out += L"<title>" + escape(title) + L"</title>\r\n";
        if (bits & HTML_Css)
            out += L"<style type=\"text/css\">\r\nbody { font-family: serif; }\r\n"
                   L"div.page { margin-bottom: 2em; }\r\ntable.grid { border-collapse: collapse; }\r\n"
                   L"table.grid td { border: 1px solid black; vertical-align: top; }\r\n</style>\r\n";
        out += L"</head>\r\n<body>\r\n";
        // The page file's entry goes in before the pictures, with no bytes yet, because the
        // pictures are appended while the text is still growing.
        files.push_back(COutputFile{path, CBytes()});
        for (const CExportPage* page : pages)
            writePage(*page, out, files);
        out += L"</body>\r\n</html>\r\n";
        // Reached by index, as the pictures added meanwhile may have moved the vector's elements.
        files[0].Bytes = Encode(out, encoding);
    }

private:
    // Text with the XML characters escaped; outside the Unicode encodings every other non-ASCII
    // character as a character reference, so any code page holds the page.
    std::wstring escape(const std::wstring& text) const
    {
        std::wstring out;
        for (size_t i = 0; i < text.size(); i++) {
            // The text is handled as UTF-16 units, also where wchar_t is wider than 16 bits.
            const unsigned unit = static_cast<unsigned>(text[i]) & 0xFFFF;
            switch (unit) {
            case L'&':
                out += L"&amp;";
                continue;
            case L'<':
                out += L"&lt;";
                continue;
            case L'>':
                out += L"&gt;";
                continue;
            case L'"':
                out += L"&quot;";
                continue;
            default:
                break;
            }
            // Line feeds and carriage returns go too; in the text of paragraphs, textOf() has
            // already turned them into breaks or blanks.
            if (unit < 0x20 && unit != L'\t')
                continue;  // no XML character
            if (unit == 0xFFFE || unit == 0xFFFF)
                continue;
            // With a Unicode encoding, surrogate halves pass through here one by one and the pair
            // stays together in the output.
            if (unit < 0x80 || unicode) {
                out += static_cast<wchar_t>(unit);
                continue;
            }
            unsigned code = unit;
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size()) {
                const unsigned low = static_cast<unsigned>(text[i + 1]) & 0xFFFF;
                if (low >= 0xDC00 && low < 0xE000) {
                    // A pair becomes one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
                    // 0x200 = 0x1F600, written as "&#128512;". The low half is then skipped, or it
                    // would be looked at again as a lone one.
                    code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    i++;
                }
            }
            if (code >= 0xD800 && code < 0xE000)
                continue;  // a lone surrogate
            out += L"&#" + Decimal(code) + L";";
        }
        return out;
    }

    // Text with its line breaks as <br/> when they are kept, as blanks otherwise.
    std::wstring textOf(const std::wstring& text) const
    {
        std::wstring out, part;
        for (size_t i = 0; i < text.size(); i++) {
            const wchar_t c = text[i];
            // The carriage return of a CR LF pair is skipped and the line feed makes the break, so
            // the pair gives one break and not two.
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                continue;
            if (c == L'\n' || c == L'\r' || c == 0x0B || c == 0x2028) {
                // Each part is escaped before the break is added; escaping the joined text would
                // turn the break itself into visible characters.
                out += escape(part) + ((bits & HTML_KeepLineBreaks) ? L"<br/>" : L" ");
                part.clear();
                continue;
            }
            // Soft hyphens are left out of the page.
            if (c != 0x00AD)
                part += c;
        }
        return out + escape(part);
    }

    std::wstring runs(const CExportParagraph& paragraph) const
    {
        std::wstring out;
        for (const CTextRun& run : paragraph.Runs) {
            std::wstring text = textOf(run.Text);
            // The tags nest with underline innermost and bold outermost. Each wraps the whole run,
            // so they close in the right order and the page stays well-formed.
            if (format != Engine::HPF_Plain) {
                if (run.Underline)
                    text = L"<u>" + text + L"</u>";
                if (run.Italic)
                    text = L"<i>" + text + L"</i>";
                if (run.Bold)
                    text = L"<b>" + text + L"</b>";
            }
            out += text;
        }
        return out;
    }

    static std::wstring alignment(int value)
    {
        switch (value) {
        case 1:
            return L" style=\"text-align: center\"";
        case 2:
            return L" style=\"text-align: right\"";
        case 3:
            return L" style=\"text-align: justify\"";
        // Any other value gets no attribute and leaves the paragraph to the browser's default.
        default:
            return std::wstring();
        }
    }

    // CSS pixels (96 an inch) of page pixels.
    static int64_t px(const CExportPage& page, int pixels)
    {
        // The product is taken in 64 bits and the division drops the fraction: 2480 pixels at 300
        // dpi give 793. Without a resolution, 300 is assumed, as in Twips().
        return static_cast<int64_t>(pixels) * 96 / (page.Resolution > 0 ? page.Resolution : 300);
    }

    std::wstring background(const CExportBlock& block) const
    {
        // A color of all ones stands for no background.
        if (!(bits & HTML_KeepColors) || format == Engine::HPF_Plain || block.Background == 0xFFFFFFFF)
            return std::wstring();
        wchar_t color[16];
        // The mask removes the top byte, which leaves six hex digits: 0x00FFEE00 gives "#FFEE00".
        // The closing semicolon added below lets the result be appended to another style.
        swprintf(color, 16, L"#%06X", block.Background & 0xFFFFFF);
        return std::wstring(L"background-color: ") + color + L";";
    }

    void writePage(const CExportPage& page, std::wstring& out, std::vector<COutputFile>& files)
    {
        const bool flexible = format == Engine::HPF_Flexible;
        out += L"<div class=\"page\" id=\"page" + Decimal(page.Number) + L"\"";
        // Every page after the first starts a printed page of its own.
        std::wstring style = pagesWritten++ ? L"page-break-before: always;" : L"";
        // Relative position makes the page's corner the origin of its blocks. The size is needed
        // because absolutely placed blocks take no room in the flow: without it the pages would
        // lie over one another.
        if (flexible)
            style += std::wstring(style.empty() ? L"" : L" ") + L"position: relative; width: " + Decimal(px(page, page.Width)) +
                     L"px; height: " + Decimal(px(page, page.Height)) + L"px;";
        if (!style.empty())
            out += L" style=\"" + style + L"\"";
        out += L">\r\n";
        for (const CExportBlock& block : page.Blocks) {
            if (block.RunningTitle && !(bits & HTML_RunningTitles))
                continue;
            // The content is made before its wrapper, so a block that gives nothing, such as a
            // picture when pictures are off, leaves no empty div.
            std::wstring content;
            switch (block.Kind) {
            case CExportBlock::K_Text:
                for (const CExportParagraph& paragraph : block.Paragraphs)
                    content += L"<p" + alignment(paragraph.Alignment) + L">" + runs(paragraph) + L"</p>\r\n";
                break;
            case CExportBlock::K_Table:
                content = table(block.Table);
                break;
            case CExportBlock::K_Picture:
                if (pictures)
                    content = picture(page, block, files);
                break;
            }
            if (content.empty())
                continue;
            const std::wstring color = background(block);
            // In the flexible layout the background joins the placing div. In the other formats a
            // div is added just for a color, and a block without one goes straight into the page.
            if (flexible)
                out += L"<div style=\"position: absolute; left: " + Decimal(px(page, block.Box.left)) + L"px; top: " +
                       Decimal(px(page, block.Box.top)) + L"px; width: " + Decimal(px(page, block.Box.Width())) +
                       L"px; height: " + Decimal(px(page, block.Box.Height())) + L"px;" + color + L"\">\r\n" +
                       content + L"</div>\r\n";
            else if (!color.empty())
                out += L"<div style=\"" + color + L"\">\r\n" + content + L"</div>\r\n";
            else
                out += content;
        }
        out += L"</div>\r\n";
    }

    std::wstring table(const CExportTable& table) const
    {
        std::wstring out = L"<table class=\"grid\" border=\"1\" cellspacing=\"0\">\r\n";
        for (int row = 0; row < table.Rows; row++) {
            out += L"<tr>";
            // A cell is written in the row where it starts; the rows it spans hold fewer cells.
            // Cells of one row keep their order in the list.
            for (const CExportCell& cell : table.Cells) {
                if (cell.Row != row)
                    continue;
                out += L"<td";
                if (cell.ColumnSpan > 1)
                    out += L" colspan=\"" + Decimal(cell.ColumnSpan) + L"\"";
                if (cell.RowSpan > 1)
                    out += L" rowspan=\"" + Decimal(cell.RowSpan) + L"\"";
                out += L">";
                for (size_t p = 0; p < cell.Paragraphs.size(); p++)
                    out += (p ? L"<br/>" : L"") + runs(cell.Paragraphs[p]);
                out += L"</td>";
            }
            out += L"</tr>\r\n";
        }
        return out + L"</table>\r\n";
    }

    // Returns the markup and, besides that, appends the PNG to the output files. Each call makes a
    // new file, so it must run once for each picture shown.
    std::wstring picture(const CExportPage& page, const CExportBlock& block, std::vector<COutputFile>& files)
    {
        const std::wstring folder = base + L"_files";
        // For a page file "book.htm" the first picture is "book_files/book_1.png". The count runs
        // through all pages, so names do not repeat.
        const std::wstring name = base + L"_" + Decimal(++pictureCount) + L".png";
        PObj::CUnicodeString target = PObj::FileSystem::Merge(
            PObj::FileSystem::Merge(PObj::FileSystem::GetPath(path), folder.c_str()), name.c_str());
        files.push_back(COutputFile{target, block.Png});
        // Folder and name are encoded separately to keep the slash between them. The shown size
        // comes from the block's box and not from the PNG, so a picture stored at a lower
        // resolution still fills its place on the page.
        return L"<p><img src=\"" + escape(UrlPart(folder) + L"/" + UrlPart(name)) + L"\" width=\"" +
               Decimal(px(page, block.Box.Width())) + L"\" height=\"" + Decimal(px(page, block.Box.Height())) +
               L"\" alt=\"\"/></p>\r\n";
    }

    std::wstring language;  // a BCP 47 tag: ASCII
    uint32_t bits;
    int format;
    int encoding;
    bool pictures;
    bool unicode = false;
    PObj::CUnicodeString path;
    std::wstring base, title;
    int pictureCount = 0;
    int pagesWritten = 0;
};

}  // namespace

void WriteHtml(const std::vector<const CExportPage*>& pages, const IHTMLExportOptions* options,
               const IDocumentInfo* info, const PObj::CUnicodeString& path, std::vector<COutputFile>& files,
               const std::string& language)
{
    CHtmlWriter(options, info, path, language).Write(pages, files);
}

}  // namespace Exporting
}  // namespace EngineImpl
