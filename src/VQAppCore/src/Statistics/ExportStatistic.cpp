// Export statistics.
#include "NamedCounters.h"
#include "PObj/Core.h"
#include "SendOut/SendOut.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/UsageStatistics.h"

namespace {

// Counts what users export, by format, page mode and way of sending, and writes the totals to XML
// and to an archive. Each export event raises its own page and event counters and then goes
// through countExport, which reads the batch options to find the format counter. Counters are
// addressed by name, so the names in the tables, in the events and in those that countPdf puts
// together must agree letter by letter. The tables also fix the order of output, for the XML as
// well as for the archive.
#define COUNT_OF(table) static_cast<int>(sizeof(table) / sizeof(table[0]))

// The full set of counters. A name is a key and not a label: "xslx" is spelled this way wherever
// it is used, and a change in one place would separate it from the others.
const wchar_t* const exportCounters[] = {
    L"rtfExact", L"rtfEditable", L"rtfFormatted", L"rtfPlain",
    L"docExact", L"docEditable", L"docFormatted", L"docPlain",
    L"docxExact", L"docxEditable", L"docxFormatted", L"docxPlain",
    L"pdfTextAndPictures", L"pdfTextOverImage", L"pdfTextUnderImage", L"pdfImageOnly",
    L"pdfaTextAndPictures", L"pdfaTextOverImage", L"pdfaTextUnderImage", L"pdfaImageOnly",
    L"pdfCreateOutlines", L"pdfImageBestCount", L"pdfImageBalancedCount", L"pdfImageCompactCount",
    L"pdfImageCustomCount",
    L"pdfaCreateOutlines", L"pdfaImageBestCount", L"pdfaImageBalancedCount", L"pdfaImageCompactCount",
    L"pdfaImageCustomCount",
    L"htmlFlexible", L"htmlFormatted", L"htmlPlain",
    L"xls", L"xslx", L"txt", L"csv", L"pptx", L"odt", L"fb2", L"epub", L"djvu", L"xps",
    L"saveAsPages", L"emailPages", L"webPages", L"sendToPages", L"sendToClipboardPages", L"sendToKindle",
    L"saveAsEvents", L"emailEvents", L"webEvents", L"sendToEvents", L"sendToClipboardEvents",
    L"singlePageExportEvents", L"severalPageExportEvents", L"singlePageMailEvents", L"severalPageMailEvents",
    L"singlePageWebEvents", L"severalPageWebEvents", L"singlePageSendEvents", L"severalPageSendEvents",
};
static_assert(COUNT_OF(exportCounters) == 62, "62 export counters");

// The 52 counters written ahead of the office versions in the XML. With the 10 in the next table
// they cover the 62 above.
const wchar_t* const xmlBeforeVersions[] = {
    L"rtfExact", L"rtfEditable", L"rtfFormatted", L"rtfPlain", L"docExact", L"docEditable", L"docFormatted",
    L"docPlain", L"docxExact", L"docxEditable", L"docxFormatted", L"docxPlain", L"xls", L"pdfTextAndPictures",
    L"pdfTextOverImage", L"pdfTextUnderImage", L"pdfImageOnly", L"pdfaTextAndPictures", L"pdfaTextOverImage",
    L"pdfaTextUnderImage", L"pdfaImageOnly", L"htmlFlexible", L"htmlFormatted", L"htmlPlain", L"txt", L"csv",
    L"pptx", L"djvu", L"xps", L"fb2", L"epub", L"odt", L"xslx", L"sendToPages", L"saveAsPages", L"emailPages",
    L"webPages", L"sendToKindle", L"sendToEvents", L"saveAsEvents", L"emailEvents", L"webEvents",
    L"pdfCreateOutlines", L"pdfaCreateOutlines", L"pdfImageBestCount", L"pdfImageBalancedCount",
    L"pdfImageCompactCount", L"pdfImageCustomCount", L"pdfaImageBestCount", L"pdfaImageBalancedCount",
    L"pdfaImageCompactCount", L"pdfaImageCustomCount",
};
const wchar_t* const xmlAfterVersions[] = {
    L"sendToClipboardPages", L"sendToClipboardEvents", L"severalPageExportEvents", L"singlePageExportEvents",
    L"severalPageWebEvents", L"singlePageWebEvents", L"severalPageSendEvents", L"singlePageSendEvents",
    L"severalPageMailEvents", L"singlePageMailEvents",
};

// The order is the archive layout and differs from that of the XML. A new counter belongs in a
// further table with a higher version, because inserting one here would shift the values read from
// existing files.
const wchar_t* const archiveFrom3[] = {
    L"rtfExact", L"rtfEditable", L"rtfFormatted", L"rtfPlain", L"xls", L"pdfTextAndPictures", L"pdfTextOverImage",
    L"pdfTextUnderImage", L"pdfImageOnly", L"pdfaTextAndPictures", L"pdfaTextOverImage", L"pdfaTextUnderImage",
    L"pdfaImageOnly", L"htmlFlexible", L"htmlFormatted", L"htmlPlain", L"txt", L"csv", L"pptx", L"djvu",
    L"sendToPages", L"saveAsPages", L"emailPages", L"webPages", L"sendToEvents", L"saveAsEvents", L"emailEvents",
    L"webEvents", L"fb2", L"epub", L"xslx", L"odt", L"sendToKindle", L"docEditable", L"docExact", L"docFormatted",
    L"docPlain", L"docxEditable", L"docxExact", L"docxFormatted", L"docxPlain", L"pdfCreateOutlines",
    L"pdfaCreateOutlines", L"pdfImageBalancedCount", L"pdfImageBestCount", L"pdfImageCompactCount",
    L"pdfImageCustomCount", L"pdfaImageBalancedCount", L"pdfaImageBestCount", L"pdfaImageCompactCount",
    L"pdfaImageCustomCount",
};
static_assert(COUNT_OF(archiveFrom3) == 51, "51 counters in every version");
// Added with version 4: the clipboard counters and the events for exports of part of a batch.
const wchar_t* const archiveFrom4[] = {
    L"sendToClipboardPages", L"sendToClipboardEvents", L"singlePageExportEvents", L"severalPageExportEvents",
    L"singlePageSendEvents", L"severalPageSendEvents", L"singlePageMailEvents", L"severalPageMailEvents",
    L"singlePageWebEvents", L"severalPageWebEvents",
};
// Added with version 5, which brings the archive to 51 + 10 + 1 = 62 counters.
const wchar_t* const archiveFrom5[] = {L"xps"};

// The page-mode counters of RTF, DOC and DOCX by the RTF page format 0 to 3.
const wchar_t* const rtfModes[] = {L"rtfFormatted", L"rtfEditable", L"rtfExact", L"rtfPlain"};
const wchar_t* const docModes[] = {L"docFormatted", L"docEditable", L"docExact", L"docPlain"};
const wchar_t* const docxModes[] = {L"docxFormatted", L"docxEditable", L"docxExact", L"docxPlain"};
// Indexed by the HTML page format 0 to 2, whose order differs from that of the names in the XML.
const wchar_t* const htmlModes[] = {L"htmlPlain", L"htmlFormatted", L"htmlFlexible"};

}  // namespace

// Owns its counters through a plain pointer, so copying, assignment and destruction are written
// out below.
CStatisticCounters::CStatisticCounters(const wchar_t* const* names, int count)
    : counters(new StatisticsDetail::CNamedCounters(names, count))
{
}

// Copies the counters themselves; a shared pointer would be deleted twice.
CStatisticCounters::CStatisticCounters(const CStatisticCounters& other)
    : counters(new StatisticsDetail::CNamedCounters(*other.counters))
{
}

CStatisticCounters& CStatisticCounters::operator=(const CStatisticCounters& other)
{
    if (this != &other)
        *counters = *other.counters;
    // The existing object is kept and takes over the values, so nothing has to be freed or
    // allocated for the pointer.
    return *this;
}

CStatisticCounters::~CStatisticCounters()
{
    delete counters;
}

CExportStatistic::CExportStatistic() : counters(exportCounters, COUNT_OF(exportCounters)) {}

int CExportStatistic::Get(const wchar_t* name) const
{
    return (*counters).Get(name);
}

// Pages are added by number and the event by one. Three pages of a ten-page batch saved as DOCX in
// page format 2 give saveAsPages +3, saveAsEvents +1, severalPageExportEvents +1 and docxExact +3.
void CExportStatistic::OnSaveToExport(const CBatchPagesArray& pages, int format)
{
    (*counters)[L"saveAsPages"] += pages.Size();
    (*counters)[L"saveAsEvents"] += 1;
    countExport(pages, format, L"singlePageExportEvents", L"severalPageExportEvents");
}

void CExportStatistic::OnMailExport(const CBatchPagesArray& pages, int format)
{
    (*counters)[L"emailPages"] += pages.Size();
    (*counters)[L"emailEvents"] += 1;
    countExport(pages, format, L"singlePageMailEvents", L"severalPageMailEvents");
}

void CExportStatistic::OnWebExport(const CBatchPagesArray& pages, int format)
{
    (*counters)[L"webPages"] += pages.Size();
    (*counters)[L"webEvents"] += 1;
    countExport(pages, format, L"singlePageWebEvents", L"severalPageWebEvents");
}

void CExportStatistic::OnSendToExport(const CBatchPagesArray& pages, int destination)
{
    (*counters)[L"sendToPages"] += pages.Size();
    (*counters)[L"sendToEvents"] += 1;
    // Destination 0 is the clipboard. It raises the general send counters as well as its own, and
    // has no file format to count, which the -1 tells countExport.
    if (destination == 0) {
        (*counters)[L"sendToClipboardEvents"] += 1;
        (*counters)[L"sendToClipboardPages"] += pages.Size();
        countExport(pages, -1, L"singlePageSendEvents", L"severalPageSendEvents");
        return;
    }
    countExport(pages, CShellStatistic::FormatFromDestination(destination), L"singlePageSendEvents",
                L"severalPageSendEvents");
}

// Counts pages alone, without an event, a format or a general send counter.
void CExportStatistic::OnSendToKindle(const CBatchPagesArray& pages)
{
    (*counters)[L"sendToKindle"] += pages.Size();
}

// The common part of the events. It needs at least one page, and takes the batch and its export
// options from the first, so the pages are expected to belong to one batch.
void CExportStatistic::countExport(const CBatchPagesArray& pages, int format, const wchar_t* singleCounter,
                                   const wchar_t* severalCounter)
{
    if (pages.Size() == 0 || pages[0] == nullptr)
        POBJ_INTERNAL_ERROR();
    const int n = pages.Size();
    IBatch* batch = pages[0]->GetBatch();
    // Counts exports of a part of the batch. Sending the whole batch raises neither counter, even
    // when it has just one page; one page out of five raises the single one.
    if (n != batch->GetPages()->GetCount())
        (*counters)[n == 1 ? singleCounter : severalCounter] += 1;
    if (format == -1)
        return;
    IExportOptions* options = batch->GetOptions()->ExportOptions();
    switch (format) {
    case Engine::BEF_RTF:
    case Engine::BEF_DOC:
    case Engine::BEF_DOCX: {
        const int mode = options->RTFExportOptions()->GetPageFormat();
        const wchar_t* const* table = format == Engine::BEF_RTF ? rtfModes : format == Engine::BEF_DOC ? docModes : docxModes;
        // A page format outside the table is left uncounted instead of reading past its end.
        if (mode >= 0 && mode <= 3)
            (*counters)[table[mode]] += n;
        break;
    }
    case Engine::BEF_XLS: (*counters)[L"xls"] += n; break;
    case Engine::BEF_XLSX: (*counters)[L"xslx"] += n; break;
    case Engine::BEF_TXT: (*counters)[L"txt"] += n; break;
    case Engine::BEF_CSV: (*counters)[L"csv"] += n; break;
    case Engine::BEF_PPTX: (*counters)[L"pptx"] += n; break;
    case Engine::BEF_ODT: (*counters)[L"odt"] += n; break;
    case Engine::BEF_FB2: (*counters)[L"fb2"] += n; break;
    case Engine::BEF_EPUB: (*counters)[L"epub"] += n; break;
    case Engine::BEF_DjVu: (*counters)[L"djvu"] += n; break;
    case Engine::BEF_XPS: (*counters)[L"xps"] += n; break;
    case Engine::BEF_PDF: countPdf(options->PDFExportOptions(), n, false); break;
    case Engine::BEF_PDFA: countPdf(options->PDFAExportOptions(), n, true); break;
    case Engine::BEF_HTML: {
        const int mode = options->HTMLExportOptions()->GetPageFormat();
        if (mode >= 0 && mode <= 2)
            (*counters)[htmlModes[mode]] += n;
        break;
    }
    // A known format without a counter, listed so that it does not reach the error below.
    case Engine::BEF_XML: break;
    default: POBJ_INTERNAL_ERROR();
    }
}

// Builds the counter names from a prefix and an ending, so PDF and PDF/A share this code: with
// pdfa set, "pdfa" and "ImageBestCount" give "pdfaImageBestCount". Each counter rises by the
// number of pages, the outline one included. One export can raise three of them: outline, quality
// and mode.
void CExportStatistic::countPdf(IPDFExportOptions* options, int n, bool pdfa)
{
    const PObj::CUnicodeString prefix = pdfa ? L"pdfa" : L"pdf";
    auto raise = [&](const wchar_t* name) { (*counters)[(prefix + name).Ptr()] += n; };
    if (options->GetOutline() != 0)
        raise(L"CreateOutlines");
    switch (options->GetQuality()) {
    case 0: raise(L"ImageBestCount"); break;
    case 1: raise(L"ImageCompactCount"); break;
    // Quality 2 covers two cases, and the attribute tells custom settings from balanced ones.
    // Another quality value raises no image counter.
    case 2: raise(options->HasAttribute(0x1000) ? L"ImageCustomCount" : L"ImageBalancedCount"); break;
    default: break;
    }
    static const wchar_t* const modes[] = {L"TextAndPictures", L"TextOverImage", L"TextUnderImage", L"ImageOnly"};
    const int mode = options->GetMode();
    if (mode >= 0 && mode <= 3)
        raise(modes[mode]);
}

void CExportStatistic::ResetData()
{
    (*counters).Reset();
}

void CExportStatistic::MergeStatistic(const CExportStatistic& other)
{
    (*counters).Merge(*other.counters);
}

// Writes the counters in two groups with the office versions between them, so the sequence of
// elements stays fixed for those who read the XML.
void CExportStatistic::GenerateXML(CStatisticXMLWriter& writer) const
{
    writer.OpenTag(L"export");
    (*counters).WriteCounters(writer, xmlBeforeVersions, COUNT_OF(xmlBeforeVersions));
    PObj::CPtr<ISendOut> sendOut = PObj::CreateObject<ISendOut>(L"SendOutClass");
    if (sendOut == nullptr)
        POBJ_INTERNAL_ERROR();
    writer.WriteVersion(L"MSOfficeVer", sendOut->GetOfficeVersion());
    writer.WriteVersion(L"OpenOfficeVer", sendOut->GetApplicationVersion(6));
    (*counters).WriteCounters(writer, xmlAfterVersions, COUNT_OF(xmlAfterVersions));
    writer.CloseTag();
}

// Handles the counters table by table, each later table depending on the version. A version 4
// record, for example, gives 51 + 10 values, and "xps" is not touched.
void CExportStatistic::Serialize(PObj::CArchive& archive)
{
    int version = CurrentVersion;
    if (!StatisticsDetail::SerializeRecordVersion(archive, CurrentVersion, version)) {
        // When the version is not accepted, the counters start again from zero and nothing further
        // is read here.
        ResetData();
        return;
    }
    // Records older than version 3 are not converted; their counts are given up.
    if (version < 3) {
        ResetData();
        return;
    }
    (*counters).Serialize(archive, archiveFrom3, COUNT_OF(archiveFrom3));
    if (version >= 4)
        (*counters).Serialize(archive, archiveFrom4, COUNT_OF(archiveFrom4));
    if (version >= 5)
        (*counters).Serialize(archive, archiveFrom5, COUNT_OF(archiveFrom5));
}
