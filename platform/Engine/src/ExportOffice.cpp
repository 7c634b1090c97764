// The office and e-book writers' dispatch and what they share: document information, run pieces,
// number cells and the spreadsheet layout of pages.
#include "ExportOffice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "ExportXml.h"
#include "ReadingLanguages.h"

namespace EngineImpl {
namespace Exporting {

namespace {

// Option bits.
const uint32_t RTF_KeepPictures = 0x100000;
// The values repeat from one family to the next: 0x1 is both XL_NumbersAsNumbers and Ebook_Cover.
// Each constant therefore has a meaning only when tested against the options object of its own
// family.
const uint32_t XL_NumbersAsNumbers = 0x1;
const uint32_t XL_IgnoreTextOutsideTables = 0x2;
const uint32_t XL_RunningTitles = 0x4;
const uint32_t XL_KeepPictures = 0x8;
const uint32_t PPT_KeepPictures = 0x20;
const uint32_t Ebook_Cover = 0x1;
const uint32_t Ebook_KeepPictures = 0x2;

std::string Field(const IDocumentInfo* info, int field)
{
    // The string is held in a local so that the pointer from Ptr() stays valid while the wide
    // string is built from it. The length is passed explicitly, so the copy does not depend on a
    // terminator.
    const PObj::CUnicodeString text = info->GetField(field);
    return XmlSafeUtf8(std::wstring(text.Ptr(), static_cast<size_t>(text.Length())));
}

}  // namespace

// A format added here also needs a case in OfficeExtension and in WriteOffice. Without them the
// first would name its files ".epub" and the second would raise the internal error.
bool IsOfficeFormat(Engine::TBatchExportFormat format)
{
    switch (format) {
    case Engine::BEF_DOC:
    case Engine::BEF_DOCX:
    case Engine::BEF_XLS:
    case Engine::BEF_XLSX:
    case Engine::BEF_PPTX:
    case Engine::BEF_ODT:
    case Engine::BEF_FB2:
    case Engine::BEF_EPUB:
        return true;
    default:
        return false;
    }
}

// Meant for formats that IsOfficeFormat accepts: the default branch serves EPUB, so any other
// value also comes back as ".epub".
const wchar_t* OfficeExtension(Engine::TBatchExportFormat format)
{
    switch (format) {
    case Engine::BEF_DOC:
        return L".doc";
    case Engine::BEF_DOCX:
        return L".docx";
    case Engine::BEF_XLS:
        return L".xls";
    case Engine::BEF_XLSX:
        return L".xlsx";
    case Engine::BEF_PPTX:
        return L".pptx";
    case Engine::BEF_ODT:
        return L".odt";
    case Engine::BEF_FB2:
        return L".fb2";
    default:
        return L".epub";
    }
}

// Pictures are kept only when two settings agree: the attribute bit in the format's own options
// and the KeepPictures flag of its picture options. Either one being off drops them.
bool OfficeKeepsPictures(Engine::TBatchExportFormat format, const IExportOptions* options)
{
    switch (format) {
    case Engine::BEF_DOC:
    case Engine::BEF_DOCX:
    case Engine::BEF_ODT:
        return options->RTFExportOptions()->HasAttribute(RTF_KeepPictures) &&
               options->RTFExportOptions()->GetPictureOptions().KeepPictures;
    case Engine::BEF_XLS:
        return false;  // SpreadsheetML 2003 holds no pictures
    case Engine::BEF_XLSX:
        return options->XLExportOptions()->HasAttribute(XL_KeepPictures) &&
               options->XLExportOptions()->GetPictureOptions().KeepPictures;
    case Engine::BEF_PPTX:
        return options->PPTExportOptions()->HasAttribute(PPT_KeepPictures) &&
               options->PPTExportOptions()->GetPictureOptions().KeepPictures;
    case Engine::BEF_FB2:
    case Engine::BEF_EPUB:
        return options->EbookExportOptions()->HasAttribute(Ebook_KeepPictures) &&
               options->EbookExportOptions()->GetPictureOptions().KeepPictures;
    default:
        return false;
    }
}

// Covers RTF and HTML as well, which IsOfficeFormat leaves out. The result is never negative: 0
// comes back for a format without a case, such as XLS, and for a resolution that is not positive.
int PictureResolution(Engine::TBatchExportFormat format, const IExportOptions* options)
{
    Engine::CExportFormatPictureOptions pictures;
    switch (format) {
    case Engine::BEF_RTF:
    case Engine::BEF_DOC:
    case Engine::BEF_DOCX:
    case Engine::BEF_ODT:
        pictures = options->RTFExportOptions()->GetPictureOptions();
        break;
    case Engine::BEF_HTML:
        pictures = options->HTMLExportOptions()->GetPictureOptions();
        break;
    case Engine::BEF_XLSX:
        pictures = options->XLExportOptions()->GetPictureOptions();
        break;
    case Engine::BEF_PPTX:
        pictures = options->PPTExportOptions()->GetPictureOptions();
        break;
    case Engine::BEF_EPUB:
    case Engine::BEF_FB2:
        pictures = options->EbookExportOptions()->GetPictureOptions();
        break;
    default:
        return 0;
    }
    return pictures.Resolution > 0 ? pictures.Resolution : 0;
}

// The format is tested first, so the e-book options are consulted only for the two e-book formats.
// These are also the only two whose writers receive the cover in WriteOffice.
bool OfficeNeedsCover(Engine::TBatchExportFormat format, const IExportOptions* options)
{
    return (format == Engine::BEF_EPUB || format == Engine::BEF_FB2) &&
           options->EbookExportOptions()->HasAttribute(Ebook_Cover);
}

CBytes WriteOffice(Engine::TBatchExportFormat format, const std::vector<const CExportPage*>& pages,
                   const IBatchOptions* options, const CBytes& cover)
{
    // DOC, DOCX and ODT all take the RTF options and both spreadsheet formats take the XL options,
    // so a change to one of these option sets reaches several writers.
    const IExportOptions* exportOptions = options->ExportOptions();
    // Gathered once for all formats; WriteRtf is the one writer below that does not take it.
    const CDocumentMeta meta = MetaOf(options);
    switch (format) {
    case Engine::BEF_DOC:
        // The stand-in for the binary Word format: the RTF body, which word processors open.
        return WriteRtf(pages, exportOptions->RTFExportOptions());
    case Engine::BEF_DOCX:
        return WriteDocx(pages, exportOptions->RTFExportOptions(), meta);
    case Engine::BEF_XLS:
        // The stand-in for the binary Excel format: SpreadsheetML 2003.
        return WriteSpreadsheetXml(pages, exportOptions->XLExportOptions(), meta);
    case Engine::BEF_XLSX:
        return WriteXlsx(pages, exportOptions->XLExportOptions(), meta);
    case Engine::BEF_PPTX:
        return WritePptx(pages, exportOptions->PPTExportOptions(), meta);
    case Engine::BEF_ODT:
        return WriteOdt(pages, exportOptions->RTFExportOptions(), meta);
    case Engine::BEF_FB2:
        return WriteFb2(pages, exportOptions->EbookExportOptions(), meta, cover);
    case Engine::BEF_EPUB:
        return WriteEpub(pages, exportOptions->EbookExportOptions(), meta, cover);
    default:
        POBJ_INTERNAL_ERROR();
        return CBytes();
    }
}

// A null info is allowed and gives a default CDocumentMeta. Languages is not touched here; the
// overload that takes the batch options fills it in.
CDocumentMeta MetaOf(const IDocumentInfo* info)
{
    CDocumentMeta meta;
    if (!info)
        return meta;
    meta.Title = Field(info, IDocumentInfo::DI_Title);
    meta.Author = Field(info, IDocumentInfo::DI_Author);
    meta.Subject = Field(info, IDocumentInfo::DI_Subject);
    meta.Keywords = Field(info, IDocumentInfo::DI_Keywords);
    meta.Description = Field(info, IDocumentInfo::DI_Comments);
    meta.Date = info->GetDate();
    return meta;
}

namespace {

// Two-letter codes (and scripts) of the reader's three-letter language codes; a code not here is
// a tag as it stands.
const std::pair<const char*, const char*> ShortLanguageTags[] = {
    {"afr", "af"}, {"sqi", "sq"}, {"ara", "ar"}, {"hye", "hy"}, {"aze", "az"}, {"aze_cyrl", "az-Cyrl"},
    {"eus", "eu"}, {"bel", "be"}, {"bre", "br"}, {"bul", "bg"}, {"cat", "ca"}, {"chi_sim", "zh-Hans"},
    {"chi_tra", "zh-Hant"}, {"cos", "co"}, {"hrv", "hr"}, {"ces", "cs"}, {"dan", "da"}, {"nld", "nl"},
    {"eng", "en"}, {"epo", "eo"}, {"est", "et"}, {"fao", "fo"}, {"fin", "fi"}, {"fra", "fr"},
    {"fry", "fy"}, {"gla", "gd"}, {"glg", "gl"}, {"deu", "de"}, {"ell", "el"}, {"heb", "he"},
    {"hun", "hu"}, {"isl", "is"}, {"ind", "id"}, {"gle", "ga"}, {"ita", "it"}, {"jpn", "ja"},
    {"kaz", "kk"}, {"kir", "ky"}, {"kor", "ko"}, {"lat", "la"}, {"lav", "lv"}, {"lit", "lt"},
    {"mkd", "mk"}, {"msa", "ms"}, {"mlt", "mt"}, {"mri", "mi"}, {"mon", "mn"}, {"nor", "no"},
    {"pol", "pl"}, {"por", "pt"}, {"oci", "oc"}, {"que", "qu"}, {"ron", "ro"}, {"rus", "ru"},
    {"srp", "sr-Cyrl"}, {"srp_latn", "sr-Latn"}, {"slk", "sk"}, {"slv", "sl"}, {"spa", "es"},
    {"sun", "su"}, {"swa", "sw"}, {"swe", "sv"}, {"tgl", "tl"}, {"tgk", "tg"}, {"tat", "tt"},
    {"tha", "th"}, {"ton", "to"}, {"tur", "tr"}, {"ukr", "uk"}, {"uzb", "uz"}, {"uzb_cyrl", "uz-Cyrl"},
    {"vie", "vi"}, {"cym", "cy"}, {"yid", "yi"}};

// Looks for an exact match in the table first, so "srp_latn" gives "sr-Latn" while "srp" gives
// "sr-Cyrl". An empty result means the code has no tag, and LanguageTagsOf skips it.
std::string TagOfCode(const std::string& code)
{
    for (const auto& entry : ShortLanguageTags)
        if (code == entry.first)
            return entry.second;
    // Other codes are three letters, a tag as they stand; anything else is no tag.
    if (code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return code;
    return std::string();
}

}  // namespace

// Tags keep the order of the names and of the codes within each name. That order matters, because
// MainLanguage takes the first tag as the language of the document.
std::vector<std::string> LanguageTagsOf(const std::vector<PObj::CUnicodeString>& internalNames)
{
    std::vector<std::string> tags;
    for (const PObj::CUnicodeString& name : internalNames)
        for (const std::string& code : ReadingCodesOf(name)) {
            // Several names can lead to the same code, and so to the same tag; the search in the
            // list built so far keeps the first occurrence only. It is linear, which suits a short
            // list.
            const std::string tag = TagOfCode(code);
            if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end())
                tags.push_back(tag);
        }
    return tags;
}

// "und" is the standard language code for undetermined, used when no recognition language gave a
// tag, so the result is not empty.
std::string MainLanguage(const CDocumentMeta& meta)
{
    return meta.Languages.empty() ? std::string("und") : meta.Languages.front();
}

CDocumentMeta MetaOf(const IBatchOptions* options)
{
    // Picks the overload for document information, which also copes with a null pointer. The
    // languages are added afterwards, since they come from the recognition options and not from
    // the document.
    CDocumentMeta meta = MetaOf(options->DocumentInfo());
    const IOCROptions* ocr = options->OCROptions();
    // Without recognition options or without a language in them, Languages stays empty and
    // MainLanguage answers "und".
    PObj::CPtr<IBatchRecognitionLanguage> language = ocr ? ocr->GetRecognitionLanguage() : nullptr;
    if (language) {
        PObj::CArray<PObj::CUnicodeString> names;
        language->GetNames(names);
        std::vector<PObj::CUnicodeString> list;
        for (int i = 0; i < names.Size(); i++)
            list.push_back(names[i]);
        meta.Languages = LanguageTagsOf(list);
    }
    return meta;
}

// Formats seconds since the epoch as UTC, matching the literal Z in the pattern: 86400 gives
// "1970-01-02T00:00:00Z". Negative input is raised to 0, the start of 1970.
std::string IsoTime(int64_t seconds)
{
    const time_t when = static_cast<time_t>(std::max<int64_t>(0, seconds));
    struct tm parts;
    gmtime_r(&when, &parts);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Splits text into runs of plain text, tabs and line breaks, in reading order. "a\tb\nc" gives
// five pieces: text, tab, text, break, text. Empty input gives no pieces.
std::vector<CRunPiece> PiecesOf(const std::wstring& text)
{
    std::vector<CRunPiece> pieces;
    std::wstring part;
    // Closes the text gathered so far. It has to run before a tab or break is added, or that piece
    // would land ahead of the text it follows. Text that XmlSafeUtf8 reduces to nothing adds no
    // piece.
    auto flush = [&] {
        if (!part.empty()) {
            CRunPiece piece;
            piece.Text = XmlSafeUtf8(part);
            if (!piece.Text.empty())
                pieces.push_back(piece);
        }
        part.clear();
    };
    for (wchar_t c : text) {
        // Line feed, vertical tab and the Unicode line separator all count as a line break within
        // the paragraph.
        if (c == L'\n' || c == 0x0B || c == 0x2028) {
            flush();
            CRunPiece piece;
            piece.Kind = CRunPiece::P_Break;
            pieces.push_back(piece);
        } else if (c == L'\t') {
            flush();
            CRunPiece piece;
            piece.Kind = CRunPiece::P_Tab;
            // Neither branch for dropped characters nor plain text calls flush, so a word with a
            // soft hyphen inside stays one piece.
            pieces.push_back(piece);
        } else if (c == L'\r' || c == 0x00AD) {
            // the CR of CR LF; soft hyphens are the reader's to place
        } else {
            part += c;
        }
    }
    // The loop flushes only at tabs and breaks, so the text after the last of them is still
    // waiting here.
    flush();
    return pieces;
}

// On success number holds the text without outer spaces and without a leading plus: " +1.5e3 "
// gives "1.5e3". On failure number is left as it was. "1,234", "1.2.3", "12%" and "." are all
// refused.
bool IsNumberText(const std::string& text, std::string& number)
{
    size_t start = 0, end = text.size();
    while (start < end && text[start] == ' ')
        start++;
    while (end > start && text[end - 1] == ' ')
        end--;
    const std::string trimmed = text.substr(start, end - start);
    // The empty case must leave here, because the code below reads trimmed[0] without a further
    // check.
    if (trimmed.empty() || trimmed.size() > 40)
        return false;
    // Digits with an optional sign, one decimal point and an exponent; nothing else.
    size_t i = 0;
    if (trimmed[i] == '-' || trimmed[i] == '+')
        i++;
    size_t digits = 0;
    bool point = false;
    // Stops at the first character that cannot belong to the mantissa, including a second point.
    // Both ".5" and "5." pass, since digits are counted on either side of the point together.
    for (; i < trimmed.size(); i++) {
        const char c = trimmed[i];
        if (c >= '0' && c <= '9')
            digits++;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (i < trimmed.size() && (trimmed[i] == 'e' || trimmed[i] == 'E')) {
        i++;
        if (i < trimmed.size() && (trimmed[i] == '-' || trimmed[i] == '+'))
            i++;
        size_t exponent = 0;
        for (; i < trimmed.size() && trimmed[i] >= '0' && trimmed[i] <= '9'; i++)
            exponent++;
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" remain text.
        if (exponent == 0)
            return false;
    }
    // Anything left over means the text only began like a number: "12 kg" stops at the blank after
    // two digits and is refused.
    if (i != trimmed.size())
        return false;
    number = trimmed[0] == '+' ? trimmed.substr(1) : trimmed;
    return true;
}

// Paragraphs are joined by a newline, while a line break inside a paragraph becomes a blank. A
// newline in the result therefore marks a paragraph boundary, and an empty paragraph still
// contributes its own.
std::string PlainText(const std::vector<CExportParagraph>& paragraphs)
{
    std::string out;
    for (size_t p = 0; p < paragraphs.size(); p++) {
        if (p)
            out += '\n';
        for (const CRunPiece& piece : PiecesOf(paragraphs[p].Text()))
            out += piece.Kind == CRunPiece::P_Text ? piece.Text : piece.Kind == CRunPiece::P_Tab ? "\t" : " ";
    }
    return out;
}

// A single name wins over the three parts. Otherwise the parts that are present are joined by one
// blank each, so a missing middle name leaves no double blank. Empty when nothing is set, which
// BookMetaOf uses to drop nameless authors.
std::string CBookAuthor::FullName() const
{
    if (!Single.empty())
        return Single;
    std::string name;
    for (const std::string* part : {&First, &Middle, &Last})
        if (!part->empty())
            name += (name.empty() ? "" : " ") + *part;
    return name;
}

namespace {

std::string SafeOf(const PObj::CUnicodeString& text)
{
    return XmlSafeUtf8(std::wstring(text.Ptr(), static_cast<size_t>(text.Length())));
}

// The texts split at commas and semicolons, trimmed.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    std::string item;
    // Runs one step past the end so that the last item, which has no separator after it, is stored
    // by the same branch. Items of blanks only are skipped: "a; ,b" gives "a" and "b".
    for (size_t i = 0; i <= text.size(); i++) {
        if (i == text.size() || text[i] == ',' || text[i] == ';') {
            const size_t start = item.find_first_not_of(' ');
            const size_t end = item.find_last_not_of(' ');
            if (start != std::string::npos)
                items.push_back(item.substr(start, end - start + 1));
            item.clear();
        } else {
            item += text[i];
        }
    }
    return items;
}

// One FNV-1a pass over the bytes. The caller passes in the previous result to chain several texts
// into one hash, so the order of calls affects the outcome. The unsigned 64-bit product wraps by
// design of the hash.
uint64_t Fnv(const std::string& text, uint64_t hash)
{
    // Reading as unsigned char keeps bytes above 127 from being sign-extended, which would change
    // the upper bits of the hash.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

// The name of the first page's source file without its folder and extension, XML-safe UTF-8;
// empty when the first page has none.
std::string SourceTitle(const std::vector<const CExportPage*>& pages)
{
    if (pages.empty() || pages.front()->Source.IsEmpty())
        return std::string();
    const PObj::CUnicodeString& source = pages.front()->Source;
    std::wstring name(source.Ptr(), static_cast<size_t>(source.Length()));
    // Both slash styles are accepted, whatever the platform.
    const size_t slash = name.find_last_of(L"/\\");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind(L'.');
    // Only the last extension goes, so "scan.01.tif" becomes "scan.01". A dot in first place is
    // part of the name: ".scan" is kept whole.
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return XmlSafeUtf8(name);
}

}  // namespace

CBookMeta BookMetaOf(const IEbookExportOptions* options, const CDocumentMeta& meta,
                     const std::vector<const CExportPage*>& pages)
{
    CBookMeta book;
    // The title falls back in steps: e-book options, document information, source file name, then
    // a fixed word. It must be settled before the identifier is computed, as it is the first text
    // hashed.
    book.Title = SafeOf(options->GetTitle());
    if (book.Title.empty())
        book.Title = meta.Title;
    if (book.Title.empty())
        book.Title = SourceTitle(pages);
    if (book.Title.empty())
        book.Title = "Untitled";
    PObj::CArray<Engine::CEbookAuthorInfo> authors;
    options->GetAuthors(authors);
    for (int i = 0; i < authors.Size(); i++) {
        CBookAuthor author;
        author.First = SafeOf(authors[i].FirstName);
        author.Middle = SafeOf(authors[i].MiddleName);
        author.Last = SafeOf(authors[i].LastName);
        author.Single = SafeOf(authors[i].SingleName);
        if (!author.FullName().empty())
            book.Authors.push_back(author);
    }
    // The document's author field is used only when the options gave no author with a name, so the
    // two sources are never mixed. Keywords below follow the same rule.
    if (book.Authors.empty())
        for (const std::string& name : SplitList(meta.Author)) {
            // "First Last": the last word is the last name; one word is a single name.
            CBookAuthor author;
            // SplitList has trimmed the name, so a blank found here lies between two words and
            // both First and Last are non-empty.
            const size_t blank = name.rfind(' ');
            if (blank == std::string::npos) {
                author.Single = name;
            } else {
                author.First = name.substr(0, name.find(' '));
                author.Last = name.substr(blank + 1);
                // Everything between the first and last blank is the middle name. "Mary Ann Lee
                // Smith" has them at 4 and 12, which gives seven characters from position 5: "Ann
                // Lee". With two words both blanks are the same one and Middle stays empty.
                if (name.find(' ') < blank)
                    author.Middle = name.substr(name.find(' ') + 1, blank - name.find(' ') - 1);
            }
            book.Authors.push_back(author);
        }
    PObj::CArray<PObj::CUnicodeString> keywords;
    options->GetKeywords(keywords);
    for (int i = 0; i < keywords.Size(); i++) {
        const std::string keyword = SafeOf(keywords[i]);
        if (!keyword.empty())
            book.Keywords.push_back(keyword);
    }
    if (book.Keywords.empty())
        book.Keywords = SplitList(meta.Keywords);
    book.Annotation = SafeOf(options->GetAnnotation());
    if (book.Annotation.empty())
        book.Annotation = meta.Description;
    // The document's date, or the day the book is made: a book never claims the epoch.
    book.Date = meta.Date > 0 ? meta.Date : static_cast<int64_t>(std::time(nullptr));
    book.Language = MainLanguage(meta);
    // The identifier follows the description and the text, so the same book gets the same one.
    uint64_t a = 14695981039346656037ULL, b = 0x9E3779B97F4A7C15ULL;
    a = Fnv(book.Title, a);
    for (const CBookAuthor& author : book.Authors)
        a = Fnv(author.FullName(), a);
    for (const CExportPage* page : pages)
        for (const CExportBlock& block : page->Blocks)
            for (const CExportParagraph& paragraph : block.Paragraphs)
                b = Fnv(XmlSafeUtf8(paragraph.Text()), b);
    // Adds the page count and folds a into b, so that the second half of the identifier depends on
    // the title and authors too.
    b = Fnv(std::to_string(pages.size()), b ^ a);
    char text[48];
    // Lays the hashes out in the form of a version 4 UUID, with the fixed digits 4 and 8 in the
    // version and variant positions. The result is 36 characters, which fits the buffer with its
    // terminator.
    snprintf(text, sizeof text, "%08x-%04x-4%03x-8%03x-%012llx", static_cast<unsigned>(a >> 32),
             static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFF),
             static_cast<unsigned>((b >> 48) & 0xFFF), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
    book.Identifier = text;
    return book;
}

// Makes one sheet per page, even for a page without blocks, and stacks the page's blocks from top
// to bottom. The sheets point into the pages' picture data, so the pages must outlive them.
std::vector<CSheet> SheetsOf(const std::vector<const CExportPage*>& pages, const IXLExportOptions* options)
{
    const uint32_t bits = options->GetAllAttributes();
    const bool numbers = (bits & XL_NumbersAsNumbers) != 0;
    const bool tablesOnly = (bits & XL_IgnoreTextOutsideTables) != 0;
    const bool titles = (bits & XL_RunningTitles) != 0;
    // The same two conditions that OfficeKeepsPictures applies to XLSX; keep both places in step.
    const bool pictures = (bits & XL_KeepPictures) && options->GetPictureOptions().KeepPictures;
    std::vector<CSheet> sheets;
    for (const CExportPage* page : pages) {
        CSheet sheet;
        sheet.Name = "Page " + std::to_string(page->Number);
        for (const CExportBlock& block : page->Blocks) {
            // Skipped before the blank row is added, so a dropped running title leaves no gap.
            if (block.RunningTitle && !titles)
                continue;
            if (!sheet.Rows.empty())
                sheet.Rows.push_back(CSheetRow());  // a blank row between blocks
            switch (block.Kind) {
            case CExportBlock::K_Text:
                if (tablesOnly) {
                    // The block adds nothing, so the blank row pushed for it above is taken back.
                    // Rows can be non-empty here only if that row was pushed, so content is not
                    // removed.
                    if (!sheet.Rows.empty())
                        sheet.Rows.pop_back();
                    break;
                }
                for (const CExportParagraph& paragraph : block.Paragraphs) {
                    CSheetRow row;
                    CSheetCell cell;
                    cell.Text = PlainText({paragraph});
                    row.Cells.push_back(cell);
                    sheet.Rows.push_back(row);
                }
                break;
            case CExportBlock::K_Table: {
                // Cell rows count from the top of the table, so first is the offset that places
                // them below the blocks already on the sheet. All rows are made at once because
                // the cells are then added by row index.
                const size_t first = sheet.Rows.size();
                sheet.Rows.resize(first + static_cast<size_t>(std::max(0, block.Table.Rows)));
                sheet.Columns = std::max(sheet.Columns, block.Table.Columns);
                for (const CExportCell& cell : block.Table.Cells) {
                    CSheetCell made;
                    made.Column = cell.Column;
                    made.Text = PlainText(cell.Paragraphs);
                    std::string value;
                    // Only a cell whose whole text is a number is converted, and its text is
                    // replaced by the cleaned form. A cell with several paragraphs contains a
                    // newline, which IsNumberText refuses, so it remains text.
                    if (numbers && IsNumberText(made.Text, value)) {
                        made.IsNumber = true;
                        made.Text = value;
                    }
                    // Spans are stored as the number of extra columns and rows: a cell three
                    // columns wide has Across 2, an ordinary cell 0.
                    made.Across = cell.ColumnSpan - 1;
                    made.Down = cell.RowSpan - 1;
                    sheet.Rows[first + static_cast<size_t>(cell.Row)].Cells.push_back(made);
                }
                break;
            }
            case CExportBlock::K_Picture: {
                if (!pictures || block.Png.empty()) {
                    if (!sheet.Rows.empty())
                        sheet.Rows.pop_back();
                    break;
                }
                CSheetPicture picture;
                // Taken before rows are added for the picture, so it is the zero-based index of
                // the first row it covers.
                picture.Row = static_cast<int>(sheet.Rows.size());
                // Converts page pixels to 96 per inch, taking 300 dpi when the page states no
                // resolution. A box 600 by 450 at 300 dpi becomes 192 by 144. The lower limit of 1
                // keeps a tiny picture from rounding to nothing.
                const int dpi = page->Resolution > 0 ? page->Resolution : 300;
                picture.Width = std::max(1, block.Box.Width() * 96 / dpi);
                picture.Height = std::max(1, block.Box.Height() * 96 / dpi);
                // A pointer into the page's block, not a copy of the image.
                picture.Png = &block.Png;
                sheet.Pictures.push_back(picture);
                // Rows of the default height (20 pixels) under the picture.
                sheet.Rows.resize(sheet.Rows.size() + static_cast<size_t>(picture.Height / 20 + 1));
                break;
            }
            }
        }
        // Table cells were appended in the order the table lists them; this puts each row in
        // ascending column order.
        for (CSheetRow& row : sheet.Rows)
            std::sort(row.Cells.begin(), row.Cells.end(),
                      [](const CSheetCell& a, const CSheetCell& b) { return a.Column < b.Column; });
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

}  // namespace Exporting
}  // namespace EngineImpl
