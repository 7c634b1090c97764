// The writers of the office and e-book formats (DOCX, XLSX, PPTX, ODT, EPUB, FB2 and the DOC and
// XLS stand-ins) and what the exporter asks of them.
#pragma once

#include <string>
#include <vector>

#include "ExportModel.h"

namespace EngineImpl {
namespace Exporting {

// Whether the format is written by these writers.
bool IsOfficeFormat(Engine::TBatchExportFormat format);
// The format's file extension with its dot.
const wchar_t* OfficeExtension(Engine::TBatchExportFormat format);
// Whether the format's options keep pictures (their switch and the picture options).
bool OfficeKeepsPictures(Engine::TBatchExportFormat format, const IExportOptions* options);
// The resolution the format's picture options ask of pictures; 0 keeps the page's.
int PictureResolution(Engine::TBatchExportFormat format, const IExportOptions* options);
// Whether a file of the format needs the whole image of its first page (an e-book's cover).
bool OfficeNeedsCover(Engine::TBatchExportFormat format, const IExportOptions* options);

// The bytes of one file of the format holding the pages. The cover, when the format asked for one,
// is the first page's image as PNG.
CBytes WriteOffice(Engine::TBatchExportFormat format, const std::vector<const CExportPage*>& pages,
                   const IBatchOptions* options, const CBytes& cover);

// --- shared by the writers ----------------------------------------------------------------------

// The document information as UTF-8 texts safe for XML (not escaped).
struct CDocumentMeta {
    std::string Title, Author, Subject, Keywords, Description;
    int64_t Date = 0;  // seconds since 1970, UTC; 0 none
    // The recognition languages as BCP 47 tags ("en", "de", "sr-Latn"), the first the main one;
    // empty when none is known.
    std::vector<std::string> Languages;
};
CDocumentMeta MetaOf(const IDocumentInfo* info);
// The document information of the options and their recognition languages.
CDocumentMeta MetaOf(const IBatchOptions* options);
// The BCP 47 tags of the recognition languages' built-in names, in order, each once; names the
// reader has no code for are left out.
std::vector<std::string> LanguageTagsOf(const std::vector<PObj::CUnicodeString>& internalNames);
// The main language tag, "und" when none is known.
std::string MainLanguage(const CDocumentMeta& meta);
// "2026-01-01T00:00:00Z"; the epoch for no date.
std::string IsoTime(int64_t seconds);

// The runs of a paragraph split at line breaks and tabs, for the writers that mark them.
struct CRunPiece {
    enum TKind { P_Text, P_Break, P_Tab };
    TKind Kind = P_Text;
    std::string Text;  // UTF-8, XML-safe, not escaped
};
std::vector<CRunPiece> PiecesOf(const std::wstring& text);

// Whether a cell's text is a number ("-12", "3.5", "1e3"; blanks around allowed).
bool IsNumberText(const std::string& text, std::string& number);

// The paragraphs' text, lines joined with blanks, XML-safe UTF-8.
std::string PlainText(const std::vector<CExportParagraph>& paragraphs);

// Writers of each family.
CBytes WriteDocx(const std::vector<const CExportPage*>& pages, const IRTFExportOptions* options, const CDocumentMeta& meta);
CBytes WriteXlsx(const std::vector<const CExportPage*>& pages, const IXLExportOptions* options, const CDocumentMeta& meta);
CBytes WriteSpreadsheetXml(const std::vector<const CExportPage*>& pages, const IXLExportOptions* options,
                           const CDocumentMeta& meta);
CBytes WritePptx(const std::vector<const CExportPage*>& pages, const IPPTExportOptions* options, const CDocumentMeta& meta);
CBytes WriteOdt(const std::vector<const CExportPage*>& pages, const IRTFExportOptions* options, const CDocumentMeta& meta);
CBytes WriteEpub(const std::vector<const CExportPage*>& pages, const IEbookExportOptions* options, const CDocumentMeta& meta,
                 const CBytes& cover);
CBytes WriteFb2(const std::vector<const CExportPage*>& pages, const IEbookExportOptions* options, const CDocumentMeta& meta,
                const CBytes& cover);

}  // namespace Exporting
}  // namespace EngineImpl

namespace EngineImpl {
namespace Exporting {

// An e-book's description: the e-book options' values, the document information's where they are
// empty. Texts are XML-safe UTF-8 (not escaped).
struct CBookAuthor {
    std::string First, Middle, Last, Single;
    // "First Middle Last", or the single name.
    std::string FullName() const;
};
struct CBookMeta {
    std::string Title;  // never empty
    std::vector<CBookAuthor> Authors;
    std::vector<std::string> Keywords;
    std::string Annotation;
    int64_t Date = 0;  // never 0: the document's date or the day the book was made
    std::string Language;  // BCP 47, "und" when no recognition language is known
    // A stable identifier of the book: a UUID made from its description and text.
    std::string Identifier;
};
CBookMeta BookMetaOf(const IEbookExportOptions* options, const CDocumentMeta& meta,
                     const std::vector<const CExportPage*>& pages);

// The pages laid out on spreadsheets (XLSX, XLS): one sheet a page; a text paragraph is a row of
// one cell, a table its rows and columns with merged cells; a blank row between blocks.
struct CSheetCell {
    int Column = 0;           // from 0
    std::string Text;         // XML-safe UTF-8
    bool IsNumber = false;    // numbers as numbers: Text is the number's value
    int Across = 0, Down = 0; // cells merged to the right and below
};
struct CSheetRow {
    std::vector<CSheetCell> Cells;
};
struct CSheetPicture {
    int Row = 0, Column = 0;  // the top-left cell
    int Width = 0, Height = 0;  // pixels at 96 dpi
    const CBytes* Png = nullptr;
};
struct CSheet {
    std::string Name;
    std::vector<CSheetRow> Rows;
    std::vector<CSheetPicture> Pictures;
    int Columns = 1;
};
std::vector<CSheet> SheetsOf(const std::vector<const CExportPage*>& pages, const IXLExportOptions* options);

}  // namespace Exporting
}  // namespace EngineImpl
