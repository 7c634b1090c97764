// The settings wrapper against the engine's real options: what every format's settings push, what
// reads back, PDF security, paper sizes and margins, image save formats, authors, and the pushes of
// the document settings into the open document's options.
#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSUserDefaults.h"
#include "Engine/Options.h"
#include "PObjTesting.h"
#include "SettingsTesting.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/ExportInfo.h"
#include "VQSharedLib/PaperFormats.h"

namespace {

using Engine::TBatchExportFormat;

NSRef<NSString> text(const wchar_t* value)
{
    return NSString::stringWithUnicodeString(value);
}

std::string narrow(const PObj::CUnicodeString& value)
{
    return SettingsTesting::Narrow(value);
}

// Every export setting at its default, in a dictionary of its own.
NSRef<NSMutableDictionary> defaultSettings()
{
    // A copy, because the tests change switches and values in place and must not alter the
    // defaults the settings share.
    return VQDocumentSettings::getDefaults()->mutableCopy();
}

PObj::CPtr<IBatchOptions> newOptions()
{
    return PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
}

// Every attribute word of the export options set, so a push must clear what it does not set.
void setEveryBit(IBatchOptions* options)
{
    IExportOptions* e = options->ExportOptions();
    for (IBinaryAttributes* part : std::initializer_list<IBinaryAttributes*>{
             e->RTFExportOptions(), e->XLExportOptions(), e->PDFExportOptions(), e->PDFAExportOptions(),
             e->HTMLExportOptions(), e->PPTExportOptions(), e->TextExportOptions(), e->CSVExportOptions(),
             e->EbookExportOptions()})
        part->ChangeAttributes(0, 0xFFFFFFFF);
}

// The attribute word a format's settings go to.
IBinaryAttributes* wordOf(IBatchOptions* options, TBatchExportFormat format, bool pdfA = false)
{
    // Several formats share one part: RTF, DOCX and ODT write to the same word, as do FB2 and
    // EPUB, so a later push within a group replaces an earlier one. A format not listed gives
    // null, which the callers here use without a test.
    IExportOptions* e = options->ExportOptions();
    switch (format) {
    case Engine::BEF_RTF:
    case Engine::BEF_DOCX:
    case Engine::BEF_ODT: return e->RTFExportOptions();
    case Engine::BEF_XLSX: return e->XLExportOptions();
    case Engine::BEF_PDF: return pdfA ? static_cast<IBinaryAttributes*>(e->PDFAExportOptions()) : e->PDFExportOptions();
    case Engine::BEF_PDFA: return e->PDFAExportOptions();
    case Engine::BEF_HTML: return e->HTMLExportOptions();
    case Engine::BEF_PPTX: return e->PPTExportOptions();
    case Engine::BEF_TXT: return e->TextExportOptions();
    case Engine::BEF_CSV: return e->CSVExportOptions();
    case Engine::BEF_FB2:
    case Engine::BEF_EPUB: return e->EbookExportOptions();
    default: return nullptr;
    }
}

TEST(DocumentSettingsWrapper, TheDefaultsPushTheApplicationsOptionsForEveryFormat)
{
    // The picture options expected for the default image quality; exportFormatPicture gives the
    // same values for quality 1.
    const Engine::CExportFormatPictureOptions balanced(4, 150, 80, true);
    struct Case {
        TBatchExportFormat format;
        uint32_t word;
    } cases[] = {
        // Page breaks, colours, grow to content, running titles, automatic paper, pictures, line numbers.
        {Engine::BEF_RTF, 0x2 | 0x80 | 0x400 | 0x20000 | 0x40000 | 0x100000 | 0x200000},
        {Engine::BEF_DOCX, 0x2 | 0x80 | 0x400 | 0x20000 | 0x40000 | 0x100000 | 0x200000},
        {Engine::BEF_ODT, 0x2 | 0x80 | 0x400 | 0x20000 | 0x40000 | 0x100000 | 0x200000},
        {Engine::BEF_XLSX, 0x4 | 0x8},
        // Colours, tagged, embedded fonts, automatic paper, running titles, pictures.
        {Engine::BEF_PDF, 0x2 | 0x4 | 0x10 | 0x100 | 0x200 | 0x800},
        {Engine::BEF_HTML, 0x40 | 0x80 | 0x100},
        {Engine::BEF_PPTX, 0x10 | 0x20},
        // Running titles; line breaks not kept.
        {Engine::BEF_TXT, 0x10 | 0x8},
        {Engine::BEF_CSV, 0},
        {Engine::BEF_EPUB, 0x1 | 0x2},
        {Engine::BEF_FB2, 0x1 | 0x2},
    };
    // Every case gets new options with all bits set. Comparing whole words then shows both that
    // the push sets its bits and that it clears the rest: CSV, with all its switches off, must go
    // from all ones to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        PObj::CPtr<IBatchOptions> options = newOptions();
        setEveryBit(options.Ptr());
        VQDocumentSettingsWrapper wrapper(defaultSettings().get());
        ASSERT_TRUE(wrapper.SetShellSettingToBatchOptions(c.format, options.Ptr()));
        EXPECT_EQ(c.word, wordOf(options.Ptr(), c.format)->GetAllAttributes());
    }
    // The values beside the bits, at their defaults.
    PObj::CPtr<IBatchOptions> options = newOptions();
    VQDocumentSettingsWrapper wrapper(defaultSettings().get());
    // One options object takes all these pushes. One format of each sharing group is enough, since
    // another would overwrite the same part.
    for (TBatchExportFormat format : {Engine::BEF_DOCX, Engine::BEF_XLSX, Engine::BEF_PDF, Engine::BEF_HTML,
                                      Engine::BEF_PPTX, Engine::BEF_TXT, Engine::BEF_CSV, Engine::BEF_EPUB})
        wrapper.SetShellSettingToBatchOptions(format, options.Ptr());
    IExportOptions* e = options->ExportOptions();
    EXPECT_EQ(Engine::RPF_Editable, e->RTFExportOptions()->GetPageFormat());
    EXPECT_TRUE(balanced == e->RTFExportOptions()->GetPictureOptions());
    // The default paper size "0,0" means automatic paper, which the engine holds as size 0 with
    // margins of -1.
    EXPECT_EQ(0, e->RTFExportOptions()->GetPaperSize().cx);
    EXPECT_EQ(-1, e->RTFExportOptions()->GetMargins().left);
    EXPECT_TRUE(balanced == e->XLExportOptions()->GetPictureOptions());
    EXPECT_TRUE(balanced == e->PPTExportOptions()->GetPictureOptions());
    EXPECT_EQ(Engine::PEM_TextUnderImage, e->PDFExportOptions()->GetMode());
    EXPECT_EQ(2, e->PDFExportOptions()->GetQuality());
    EXPECT_EQ(0, e->PDFExportOptions()->GetOutline());
    EXPECT_FALSE(e->PDFExportOptions()->GetSecurity().Enabled);
    EXPECT_EQ(Engine::HPF_Formatted, e->HTMLExportOptions()->GetPageFormat());
    EXPECT_EQ(1, e->HTMLExportOptions()->GetEncoding());
    // The stored default is 3, but it is not passed on while files per table context is switched
    // off, so the engine gets 0.
    EXPECT_EQ(0, e->HTMLExportOptions()->GetTableContext());
    EXPECT_EQ(1, e->TextExportOptions()->GetEncoding());
    EXPECT_EQ(';', e->CSVExportOptions()->GetSeparator());
    EXPECT_EQ(Engine::BFFM_Formatted, e->EbookExportOptions()->GetFontFormattingMode());
    EXPECT_FALSE(e->EbookExportOptions()->GetPreserveFonts());
}

TEST(DocumentSettingsWrapper, EachSettingMovesItsOwnBit)
{
    // The mask holds the bits that must change when the one setting is flipped, and no others may.
    // Most settings have a single bit; keeping line breaks in DOCX moves bits 0 and 22 together.
    struct Case {
        const wchar_t* key;
        TBatchExportFormat format;
        uint32_t mask;
    } cases[] = {
        {L"exportDocXKeepPageNumbersHeadersAndFooters", Engine::BEF_DOCX, 1u << 17},
        {L"exportDocXKeepLineBreaksAndHyphens", Engine::BEF_DOCX, 1u << 0 | 1u << 22},
        {L"exportRtfKeepPageBreaks", Engine::BEF_RTF, 1u << 1},
        {L"exportOdtKeepPictures", Engine::BEF_ODT, 1u << 20},
        {L"exportDocXIncreasePaperSizeFitToContent", Engine::BEF_DOCX, 1u << 10},
        {L"exportRtfKeepTextAndBackgroundColor", Engine::BEF_RTF, 1u << 7},
        {L"exportOdtHighlightUncertainCharacter", Engine::BEF_ODT, 1u << 6},
        {L"exportDocXKeepLineNumbers", Engine::BEF_DOCX, 1u << 21},
        {L"exportXlsXKeepPageNumbersHeadersAndFooters", Engine::BEF_XLSX, 1u << 2},
        {L"exportXlsXConvertNumericalValuesToNumbers", Engine::BEF_XLSX, 1u << 0},
        {L"exportXlsXIgnoreTextOutsideTables", Engine::BEF_XLSX, 1u << 1},
        {L"exportXlsXKeepPictures", Engine::BEF_XLSX, 1u << 3},
        {L"exportPptXKeepPageNumbersHeadersAndFooters", Engine::BEF_PPTX, 1u << 4},
        {L"exportPptXTextLineBreaksAndHyphens", Engine::BEF_PPTX, 1u << 0},
        {L"exportPptXWrapText", Engine::BEF_PPTX, 1u << 1},
        {L"exportPptXKeepPictures", Engine::BEF_PPTX, 1u << 5},
        {L"exportPdfKeepPageNumbersHeadersAndFooters", Engine::BEF_PDF, 1u << 9},
        {L"exportPdfKeepPictures", Engine::BEF_PDF, 1u << 11},
        {L"exportPdfUseMRC", Engine::BEF_PDF, 1u << 7},
        {L"exportPdfKeepTextAndBackgroundColor", Engine::BEF_PDF, 1u << 1},
        {L"exportPdfEnabledTaggedPDF", Engine::BEF_PDF, 1u << 2},
        {L"exportPdfEmbedFonts", Engine::BEF_PDF, 1u << 4},
        {L"exportEpubKeepPictures", Engine::BEF_EPUB, 1u << 1},
        {L"exportFb2UseFirstPageAsBookCover", Engine::BEF_FB2, 1u << 0},
        {L"exportTxtKeepPageNumbersHeadersAndFooters", Engine::BEF_TXT, 1u << 4},
        {L"exportTxtKeepLineBreaksAndHyphens", Engine::BEF_TXT, 1u << 3},
        {L"exportTxtUseBlankLineParagraphSeparator", Engine::BEF_TXT, 1u << 2},
        {L"exportTxtInsertPageBreakCharacter", Engine::BEF_TXT, 1u << 0},
        {L"exportHtmlKeepPageNumbersHeadersAndFooters", Engine::BEF_HTML, 1u << 6},
        {L"exportHtmlKeepTextLineBreaksAndHyphens", Engine::BEF_HTML, 1u << 0},
        {L"exportHtmlKeepPictures", Engine::BEF_HTML, 1u << 7},
        {L"exportHtmlKeepTextAndBackgroundColor", Engine::BEF_HTML, 1u << 3},
        {L"exportHtmlUseCSS", Engine::BEF_HTML, 1u << 8},
        {L"exportCsvInsertPageBreakCharacterAsPageSeparator", Engine::BEF_CSV, 1u << 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.key));
        // Settings and options are made anew for each row, so that no flip carries over into the
        // next.
        NSRef<NSMutableDictionary> settings = defaultSettings();
        VQDocumentSettingsWrapper wrapper(settings.get());
        PObj::CPtr<IBatchOptions> options = newOptions();
        wrapper.SetShellSettingToBatchOptions(c.format, options.Ptr());
        const uint32_t before = wordOf(options.Ptr(), c.format)->GetAllAttributes();
        // Flips whatever the default is, so the table need not say which settings start switched
        // on.
        wrapper.SetBoolValue(c.key, !wrapper.GetBoolValue(c.key));
        wrapper.SetShellSettingToBatchOptions(c.format, options.Ptr());
        // The exclusive or leaves just the bits that differ. Dropping the RTF page breaks turns
        // 0x360482 into 0x360480, which gives 0x2. It shows a change and not its direction: bit 3
        // of the text options is set while line breaks are not kept, so switching that setting on
        // clears it.
        EXPECT_EQ(c.mask, before ^ wordOf(options.Ptr(), c.format)->GetAllAttributes());
    }
}

// Every setting of a format that reaches the engine, moved off its default, comes back as it was
// pushed into a fresh dictionary.
TEST(DocumentSettingsWrapper, ARoundTripKeepsEveryKeyOfTheFormat)
{
    // The values must survive the engine's units to come back equal. Paper is held in whole twips,
    // 1440 to the inch: 8.25 inches are exactly 11880, while 8.27 would come back as 8.26944.
    // Authors are joined by a semicolon without a space for the same reason, as that is how they
    // are read back.
    struct Case {
        TBatchExportFormat format;
        const wchar_t* prefix;
        std::vector<std::pair<const wchar_t*, NSRef<NSObject>>> values;  // besides every boolean flipped
    } cases[] = {
        {Engine::BEF_DOCX, L"exportDocX",
         {{L"exportDocXLayout", NSNumber::numberWithInt(2)}, {L"exportDocXImageQuality", NSNumber::numberWithInt(0)},
          {L"exportDocXPaperSize", text(L"{8.5, 11}")}, {L"exportDocXPaperMargins", text(L"exportNormalMargins")}}},
        {Engine::BEF_RTF, L"exportRtf",
         {{L"exportRtfLayout", NSNumber::numberWithInt(3)}, {L"exportRtfImageQuality", NSNumber::numberWithInt(2)},
          {L"exportRtfPaperSize", text(L"{8.25, 11.75}")}, {L"exportRtfPaperMargins", text(L"{{1, 0.5}, {1.25, 2}}")}}},
        {Engine::BEF_ODT, L"exportOdt",
         {{L"exportOdtLayout", NSNumber::numberWithInt(0)}, {L"exportOdtPaperSize", text(L"{11, 17}")},
          {L"exportOdtPaperMargins", text(L"exportWideMargins")}}},
        {Engine::BEF_XLSX, L"exportXlsX", {{L"exportXlsXImageQuality", NSNumber::numberWithInt(2)}}},
        {Engine::BEF_PPTX, L"exportPptX", {{L"exportPptXImageQuality", NSNumber::numberWithInt(0)}}},
        {Engine::BEF_PDF, L"exportPdf",
         {{L"exportPdfExportMode", NSNumber::numberWithInt(3)}, {L"exportPdfImageQuality", NSNumber::numberWithInt(0)}}},
        {Engine::BEF_EPUB, L"exportEpub",
         {{L"exportEpubBookTitle", text(L"The Voyage Out")},
          {L"exportEpubAuthor", text(L"Virginia Woolf;Homer")},
          {L"exportEpubKeywords", NSArray::arrayWithObjects({text(L"sea").get(), text(L"voyage").get()})},
          {L"exportEpubAnnotation", text(L"A first novel.")},
          {L"exportEpubLayout", NSNumber::numberWithInt(0)}, {L"exportEpubImageQuality", NSNumber::numberWithInt(0)}}},
        {Engine::BEF_FB2, L"exportFb2",
         {{L"exportFb2BookTitle", text(L"War and Peace")}, {L"exportFb2Author", text(L"Lev Nikolayevich Tolstoy")},
          {L"exportFb2ImageQuality", NSNumber::numberWithInt(2)}}},
        {Engine::BEF_TXT, L"exportTxt",
         {{L"exportTxtLayout", NSNumber::numberWithInt(1)}, {L"exportTxtTextEncoding", NSNumber::numberWithInt(2)}}},
        {Engine::BEF_HTML, L"exportHtml",
         {{L"exportHtmlLayout", NSNumber::numberWithInt(2)}, {L"exportHtmlTextEncoding", NSNumber::numberWithInt(0)},
          {L"exportHtmlImageQuality", NSNumber::numberWithInt(2)}, {L"exportHtmlTableContext", NSNumber::numberWithInt(2)}}},
        {Engine::BEF_CSV, L"exportCsv",
         {{L"exportCsvIgnoreTextOutsideTables", NSNumber::numberWithInt(1)},
          {L"exportCsvTextEncoding", NSNumber::numberWithInt(2)}, {L"exportCsvFieldSeparator", text(L"<TAB>")}}},
    };
    // Not exchanged with the engine: the code pages, the PDF/A switch, the PDF security and the PDF
    // paper.
    const std::vector<std::wstring> notExchanged = {
        L"exportTxtCodePage", L"exportCsvTextCodePage", L"exportPdfMakePdfACompliant", L"exportPdfOpenDocumentSequrity", L"exportPdfOpenDocumentSequrityPassword",
        L"exportPdfPrintDocumentSequrity", L"exportPdfCopyDocumentSequrity", L"exportPdfCopyDocumentSequrityPassword",
        L"exportPdfPaperSize", L"exportPdfPaperMargins"};
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.prefix));
        NSRef<NSMutableDictionary> settings = defaultSettings();
        NSRef<NSArray> keys = settings->allKeys();
        std::vector<std::wstring> formatKeys;
        for (NSUInteger i = 0; i < keys->count(); i++) {
            const PObj::CUnicodeString key = NSDynamicCast<NSString>(NSRef<NSObject>::retain(keys->objectAtIndex(i)))->unicodeString();
            // Find must answer 0, so the prefix has to stand at the very start of the key; a match
            // further on does not count.
            if (key.Find(c.prefix) != 0 || std::find(notExchanged.begin(), notExchanged.end(), key.Ptr()) != notExchanged.end())
                continue;
            // The RTF keys would take in the others' prefix ("exportRtf" is no prefix of them, but
            // "exportPdf" must not take in the PDF/A switch, dropped above).
            formatKeys.push_back(key.Ptr());
        }
        VQDocumentSettingsWrapper wrapper(settings.get());
        // Flips the keys that hold a number and are plain switches. Settings with more than two
        // values are recognised by a word in their name, so a new one needs such a word or a line
        // of its own here. The word "Context" also leaves out
        // exportHtmlCreateFileBasedOnTableContext, which is why that switch is turned on by hand
        // below.
        for (const std::wstring& key : formatKeys)
            if (NSDynamicCast<NSNumber>(NSRef<NSObject>::retain(settings->objectForKey(text(key.c_str()).get()))) &&
                key.find(L"Layout") == std::wstring::npos && key.find(L"Quality") == std::wstring::npos &&
                key.find(L"Encoding") == std::wstring::npos && key.find(L"Mode") == std::wstring::npos &&
                key.find(L"Context") == std::wstring::npos && key != L"exportCsvIgnoreTextOutsideTables")
                wrapper.SetBoolValue(key.c_str(), !wrapper.GetBoolValue(key.c_str()));
        // Runs after the flips, so the values of the table are the ones that stand.
        for (const auto& [key, value] : c.values)
            settings->setObject(value.get(), text(key).get());
        // HTML: files per table context on, so the context and navigation travel.
        if (c.format == Engine::BEF_HTML)
            wrapper.SetBoolValue(L"exportHtmlCreateFileBasedOnTableContext", true);

        PObj::CPtr<IBatchOptions> options = newOptions();
        ASSERT_TRUE(wrapper.SetShellSettingToBatchOptions(c.format, options.Ptr()));
        // Starts empty, not with the defaults, so each value found in it must have come from the
        // engine's options.
        NSRef<NSMutableDictionary> back = NSMutableDictionary::dictionary();
        VQDocumentSettingsWrapper reader(back.get());
        reader.SetBatchOptionsToShellSetting(c.format, options.Ptr());
        for (const std::wstring& key : formatKeys) {
            NSObject* pushed = settings->objectForKey(text(key.c_str()).get());
            NSObject* read = back->objectForKey(text(key.c_str()).get());
            // Must be fatal, since the next check calls methods on the value read.
            ASSERT_NE(nullptr, read) << narrow(key.c_str());
            EXPECT_TRUE(pushed->isEqual(read)) << narrow(key.c_str()) << ": " << pushed->description()->UTF8String()
                                                << " came back as " << read->description()->UTF8String();
        }
    }
}

TEST(DocumentSettingsWrapper, PdfSecurityFollowsTheSettingsAndPdfALeavesItAlone)
{
    // The changing password goes in when printing or copying is locked, and 0xFFFF stands when
    // neither is. Otherwise the permissions start at 0x5A, with 0x24 added while copying is free
    // and 0x81 while printing is. With printing alone locked this makes 0x5A + 0x24 = 0x7E; the
    // three values share no bit.
    struct Case {
        bool open, print, copy;
        bool enabled;
        const wchar_t* openPassword;
        const wchar_t* permissionPassword;
        uint32_t permissions;
    } cases[] = {
        {false, false, false, false, L"", L"", 0xFFFF},
        {true, false, false, true, L"opening", L"", 0xFFFF},
        {false, true, true, true, L"", L"changing", 0x5A},
        {false, true, false, true, L"", L"changing", 0x5A + 0x24},  // copying allowed
        {false, false, true, true, L"", L"changing", 0x5A + 0x81},  // printing allowed
        {true, true, false, true, L"opening", L"changing", 0x5A + 0x24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.open) + std::to_string(c.print) + std::to_string(c.copy));
        NSRef<NSMutableDictionary> settings = defaultSettings();
        VQDocumentSettingsWrapper wrapper(settings.get());
        wrapper.SetBoolValue(L"exportPdfOpenDocumentSequrity", c.open);
        // Both passwords are stored in every case, so an empty one in the result shows that its
        // switch kept it back.
        wrapper.SetStringValue(L"exportPdfOpenDocumentSequrityPassword", L"opening");
        wrapper.SetBoolValue(L"exportPdfPrintDocumentSequrity", c.print);
        wrapper.SetBoolValue(L"exportPdfCopyDocumentSequrity", c.copy);
        wrapper.SetStringValue(L"exportPdfCopyDocumentSequrityPassword", L"changing");
        PObj::CPtr<IBatchOptions> options = newOptions();
        // The push of the PDF settings ends with the security and leaves the settings as they were.
        wrapper.ExportPdfOptionsSetToBatchOptions(options.Ptr());
        // Taken from the engine's options after the push, so the checks see what an export would
        // use.
        const CPDFSecurity security = options->ExportOptions()->PDFExportOptions()->GetSecurity();
        EXPECT_EQ(c.enabled, security.Enabled);
        EXPECT_EQ(std::wstring(c.openPassword), security.OpenPassword.Ptr());
        EXPECT_EQ(std::wstring(c.permissionPassword), security.PermissionPassword.Ptr());
        EXPECT_EQ(c.permissions, security.Permissions);
        EXPECT_EQ(2, security.Further);
        // The push must not switch the setting off on its way, even though it handles the security
        // as a separate last step.
        EXPECT_EQ(c.open, wrapper.GetBoolValue(L"exportPdfOpenDocumentSequrity"));
    }
    // PDF/A: the push goes to the PDF/A options and the PDF security stays as it was.
    NSRef<NSMutableDictionary> settings = defaultSettings();
    VQDocumentSettingsWrapper wrapper(settings.get());
    wrapper.SetBoolValue(L"exportPdfMakePdfACompliant", true);
    wrapper.SetBoolValue(L"exportPdfOpenDocumentSequrity", true);
    wrapper.SetStringValue(L"exportPdfOpenDocumentSequrityPassword", L"opening");
    PObj::CPtr<IBatchOptions> options = newOptions();
    // With all bits set beforehand, a push that strayed into the PDF options would clear some of
    // them and show.
    setEveryBit(options.Ptr());
    wrapper.SetShellSettingToBatchOptions(Engine::BEF_PDFA, options.Ptr());
    // The same word as the PDF defaults give, 0x2 + 0x4 + 0x10 + 0x100 + 0x200 + 0x800, only in
    // the PDF/A part.
    EXPECT_EQ(0xB16u, options->ExportOptions()->PDFAExportOptions()->GetAllAttributes());
    EXPECT_EQ(0xFFFFFFFFu, options->ExportOptions()->PDFExportOptions()->GetAllAttributes());
    EXPECT_FALSE(options->ExportOptions()->PDFExportOptions()->GetSecurity().Enabled);
}

TEST(DocumentSettingsWrapper, APdfReadBackNeverChangesThePdfASwitch)
{
    for (bool pdfA : {false, true}) {
        SCOPED_TRACE(pdfA);
        PObj::CPtr<IBatchOptions> options = newOptions();
        // The two parts are made to differ in bit 11, the pictures: cleared for PDF and set for
        // PDF/A. The value of exportPdfKeepPictures afterwards then tells which part was read.
        options->ExportOptions()->PDFExportOptions()->ChangeAttributes(0xFFFFFFFF, 0);
        options->ExportOptions()->PDFAExportOptions()->ChangeAttributes(0xFFFFFFFF, 1u << 11);
        NSRef<NSMutableDictionary> settings = defaultSettings();
        VQDocumentSettingsWrapper wrapper(settings.get());
        wrapper.SetBoolValue(L"exportPdfMakePdfACompliant", pdfA);
        wrapper.SetBatchOptionsToShellSetting(pdfA ? Engine::BEF_PDFA : Engine::BEF_PDF, options.Ptr());
        EXPECT_EQ(pdfA, wrapper.GetBoolValue(L"exportPdfMakePdfACompliant"));
        // The options read are those the switch chooses.
        EXPECT_EQ(pdfA, wrapper.GetBoolValue(L"exportPdfKeepPictures"));
    }
}

TEST(DocumentSettingsWrapper, PaperSizesAndMarginsInTwips)
{
    // Inches become twips by multiplying with 1440 and dropping the fraction: 8.27 gives 11908.8,
    // so 11908, which comes back as 8.26944. Margins are written {{left, bottom}, {right, top}},
    // so {{1, 0.5}, {1, 2}} is left 1440, top 2880, right 1440 and bottom 720. Margins equal to a
    // named set come back under its name.
    struct Case {
        const wchar_t* size;
        const wchar_t* margins;
        // False for automatic paper. One side that is zero or negative is enough for that, and the
        // margins given with it are then ignored, even a named set.
        bool fixed;
        int cx, cy;
        PObj::CRect twips;  // left, top, right, bottom
        const wchar_t* sizeBack;
        const wchar_t* marginsBack;
    } cases[] = {
        {L"{8.5, 11}", L"exportNormalMargins", true, 12240, 15840, NormalMarginsInTwips, L"{8.5, 11}", L"exportNormalMargins"},
        {L"{8.27, 11.69}", L"exportWideMargins", true, 11908, 16833, WideMarginsInTwips, L"{8.26944, 11.6896}",
         L"exportWideMargins"},
        // The default margins text: origin (left, bottom), size (right, top).
        {L"{8.5, 11}", L"1.180555, 0.7881944, 0.59027777, 0.7881944", true, 12240, 15840, PObj::CRect(1699, 1134, 849, 1134),
         L"{8.5, 11}", L"{{1.17986, 0.7875}, {0.589583, 0.7875}}"},
        {L"{8.5, 11}", L"{{1, 0.5}, {1, 2}}", true, 12240, 15840, PObj::CRect(1440, 2880, 1440, 720), L"{8.5, 11}",
         L"{{1, 0.5}, {1, 2}}"},
        {L"{8.5, 11}", L"exportNarrowMargins", true, 12240, 15840, NarrowMarginsInTwips, L"{8.5, 11}", L"exportNarrowMargins"},
        {L"{8.5, 11}", L"exportModerateMargins", true, 12240, 15840, ModerateMarginsInTwips, L"{8.5, 11}",
         L"exportModerateMargins"},
        // Negative margins count as none; text without numbers is zero.
        {L"{8.5, 11}", L"{{-1, -2}, {1, 1}}", true, 12240, 15840, PObj::CRect(0, 1440, 1440, 0), L"{8.5, 11}",
         L"{{0, 0}, {1, 1}}"},
        {L"{8.5, 11}", L"wide", true, 12240, 15840, PObj::CRect(0, 0, 0, 0), L"{8.5, 11}", L"{{0, 0}, {0, 0}}"},
        // Automatic: a zero side, a negative side, the default "0,0", text that is no size.
        {L"0,0", L"exportNormalMargins", false, 0, 0, AutoMarginsInTwips, L"{0, 0}", L"{{0, 0}, {0, 0}}"},
        {L"{8.5, 0}", L"exportNormalMargins", false, 0, 0, AutoMarginsInTwips, L"{0, 0}", L"{{0, 0}, {0, 0}}"},
        {L"{-8.5, 11}", L"exportNormalMargins", false, 0, 0, AutoMarginsInTwips, L"{0, 0}", L"{{0, 0}, {0, 0}}"},
        {L"letter", L"exportNormalMargins", false, 0, 0, AutoMarginsInTwips, L"{0, 0}", L"{{0, 0}, {0, 0}}"},
    };
    // The word processors' options and the PDF options keep paper and margins alike; their
    // automatic bits differ.
    struct Format {
        // What differs between the two kinds of options is held as functions, so that the same
        // table of cases runs through both.
        const wchar_t* sizeKey;
        const wchar_t* marginsKey;
        std::function<void(VQDocumentSettingsWrapper&, IBatchOptions*)> push, readBack;
        std::function<IBinaryAttributes*(IBatchOptions*)> part;
        std::function<PObj::CSize(IBatchOptions*)> paper;
        std::function<PObj::CRect(IBatchOptions*)> margins;
        // The bit of this part that says the paper is automatic: bit 18 for the word processors
        // and bit 8 for PDF.
        uint32_t automaticBit;
    };
    const Format formats[] = {
        {L"exportDocXPaperSize", L"exportDocXPaperMargins",
         [](VQDocumentSettingsWrapper& w, IBatchOptions* o) { w.ExportDocXOptionsSetToBatchOptions(o); },
         [](VQDocumentSettingsWrapper& w, IBatchOptions* o) { w.ExportBatchOptionsSetToDocXOptions(o); },
         [](IBatchOptions* o) -> IBinaryAttributes* { return o->ExportOptions()->RTFExportOptions(); },
         [](IBatchOptions* o) { return o->ExportOptions()->RTFExportOptions()->GetPaperSize(); },
         [](IBatchOptions* o) { return o->ExportOptions()->RTFExportOptions()->GetMargins(); }, 1u << 18},
        {L"exportPdfPaperSize", L"exportPdfPaperMargins",
         [](VQDocumentSettingsWrapper& w, IBatchOptions* o) { w.ExportPdfOptionsSetToBatchOptions(o); },
         [](VQDocumentSettingsWrapper& w, IBatchOptions* o) { w.ExportBatchOptionsToPdfOptions(o); },
         [](IBatchOptions* o) -> IBinaryAttributes* { return o->ExportOptions()->PDFExportOptions(); },
         [](IBatchOptions* o) { return o->ExportOptions()->PDFExportOptions()->GetPaperSize(); },
         [](IBatchOptions* o) { return o->ExportOptions()->PDFExportOptions()->GetMargins(); }, 1u << 8},
    };
    for (const Format& f : formats)
        for (const Case& c : cases) {
            SCOPED_TRACE(narrow(f.sizeKey) + " " + narrow(c.size) + " " + narrow(c.margins));
            NSRef<NSMutableDictionary> settings = defaultSettings();
            VQDocumentSettingsWrapper wrapper(settings.get());
            wrapper.SetStringValue(f.sizeKey, c.size);
            wrapper.SetStringValue(f.marginsKey, c.margins);
            PObj::CPtr<IBatchOptions> options = newOptions();
            f.push(wrapper, options.Ptr());
            // The bit has to be the exact opposite of a fixed size, so it is checked in the
            // automatic cases and in the others.
            EXPECT_EQ(!c.fixed, f.part(options.Ptr())->HasAttribute(f.automaticBit));
            EXPECT_EQ(c.cx, f.paper(options.Ptr()).cx);
            EXPECT_EQ(c.cy, f.paper(options.Ptr()).cy);
            const PObj::CRect m = f.margins(options.Ptr());
            // As vectors the four sides are compared together, and a failure prints all of them.
            EXPECT_EQ((std::vector<int>{c.twips.left, c.twips.top, c.twips.right, c.twips.bottom}),
                      (std::vector<int>{m.left, m.top, m.right, m.bottom}));
            // Reads back into the same settings, over the text put in above. "letter" is thereby
            // replaced by "{0, 0}", which shows that the old text was not merely left standing.
            f.readBack(wrapper, options.Ptr());
            EXPECT_EQ(narrow(c.sizeBack), narrow(wrapper.GetStringValue(f.sizeKey)));
            EXPECT_EQ(narrow(c.marginsBack), narrow(wrapper.GetStringValue(f.marginsKey)));
        }
}

TEST(DocumentSettingsWrapper, APaperFormatGivesItsSize)
{
    NSRef<NSMutableDictionary> settings = defaultSettings();
    // The size may also be a paper format object instead of text. The test counts on the entry at
    // index 46 being 8.5 by 11 inches, so a change in the order of the supported formats breaks
    // it.
    settings->setObject(CPaperFormatHolder::supportedPaperFormats()->objectAtIndex(46), text(L"exportRtfPaperSize").get());
    settings->setObject(text(L"exportNarrowMargins").get(), text(L"exportRtfPaperMargins").get());
    VQDocumentSettingsWrapper wrapper(settings.get());
    PObj::CPtr<IBatchOptions> options = newOptions();
    wrapper.ExportRtfOptionsSetToBatchOptions(options.Ptr());
    IRTFExportOptions* rtf = options->ExportOptions()->RTFExportOptions();
    EXPECT_FALSE(rtf->HasAttribute(1u << 18));
    EXPECT_EQ(12240, rtf->GetPaperSize().cx);
    EXPECT_EQ(15840, rtf->GetPaperSize().cy);
    // Named margins work with a format object as they do with text; the narrow set has half an
    // inch at the top, 720 twips.
    EXPECT_EQ(720, rtf->GetMargins().top);
}

TEST(DocumentSettingsWrapper, ImageSaveFormats)
{
    // Two kinds of refusal are kept apart. A known format with a colour mode or compression it
    // cannot take raises an error, such as format 5 with compression 6 in colour mode 0, though
    // the same compression is good in mode 2. An unknown format, 12, or an unknown colour mode, 3,
    // gives 0.
    struct Case {
        int format, colorMode, compression;
        int expected;  // -1: an internal error
    } cases[] = {
        {2, 0, 2, Engine::SISF_JpegColor}, {2, 1, 0, Engine::SISF_JpegGray}, {2, 2, 0, -1},
        {5, 2, 7, Engine::SISF_TiffBwG4},  {5, 2, 6, Engine::SISF_TiffBwG3}, {5, 0, 4, Engine::SISF_TiffColorLzw},
        {5, 1, 5, Engine::SISF_TiffGrayLossless}, {5, 0, 6, -1}, {5, 2, 3, -1},
        {7, 2, 0, -1}, {7, 0, 0, Engine::SISF_Jpeg2000Color}, {0, 2, 0, Engine::SISF_BmpBw},
        {6, 1, 0, Engine::SISF_Pdf}, {11, 2, 0, Engine::SISF_Xps}, {12, 0, 0, 0}, {2, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + "/" + std::to_string(c.colorMode) + "/" + std::to_string(c.compression));
        NSRef<NSMutableDictionary> settings = defaultSettings();
        VQDocumentSettingsWrapper wrapper(settings.get());
        wrapper.SetIntValue(L"exportImageFormat", c.format);
        wrapper.SetIntValue(L"exportImageColorMode", c.colorMode);
        wrapper.SetIntValue(L"exportImageCompressionType", c.compression);
        // The negative mark is tested first, because the call must then be made inside the helper
        // that catches the error.
        if (c.expected < 0)
            EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { wrapper.shellImageSaveFormat(); }));
        else
            EXPECT_EQ(c.expected, wrapper.shellImageSaveFormat());
    }
}

TEST(DocumentSettingsWrapper, SeparatorsTableContextsAndPictureQualities)
{
    // The engine keeps a single character. "<TAB>" stands for the tab in both directions, and of a
    // longer text the first character counts, so ",x" is pushed as a comma and comes back as ",".
    // Empty text travels as the zero character.
    struct Case {
        const wchar_t* separator;
        char pushed;
        const wchar_t* back;
    } separators[] = {{L"<TAB>", '\t', L"<TAB>"}, {L";", ';', L";"}, {L",x", ',', L","}, {L"", '\0', L""}};
    for (const Case& c : separators) {
        NSRef<NSMutableDictionary> settings = defaultSettings();
        VQDocumentSettingsWrapper wrapper(settings.get());
        wrapper.SetStringValue(L"exportCsvFieldSeparator", c.separator);
        PObj::CPtr<IBatchOptions> options = newOptions();
        wrapper.ExportCsvOptionsSetToBatchOptions(options.Ptr());
        EXPECT_EQ(c.pushed, options->ExportOptions()->CSVExportOptions()->GetSeparator());
        wrapper.ExportBatchOptionsSetToCsvOptions(options.Ptr());
        EXPECT_EQ(narrow(c.back), narrow(wrapper.GetStringValue(L"exportCsvFieldSeparator")));
    }
    // Files per table context with the context 0: the engine gets automatic, and it reads back so.
    NSRef<NSMutableDictionary> settings = defaultSettings();
    VQDocumentSettingsWrapper wrapper(settings.get());
    wrapper.SetBoolValue(L"exportHtmlCreateFileBasedOnTableContext", true);
    // 0 means no choice, which cannot go together with one file per context. With the switch on,
    // the push sends 3 in its place, and the setting itself reads 3 after the way back.
    wrapper.SetIntValue(L"exportHtmlTableContext", 0);
    PObj::CPtr<IBatchOptions> options = newOptions();
    wrapper.ExportHtmlOptionsSetToBatchOptions(options.Ptr());
    EXPECT_EQ(3, options->ExportOptions()->HTMLExportOptions()->GetTableContext());
    EXPECT_TRUE(options->ExportOptions()->HTMLExportOptions()->HasAttribute(1u << 9));
    wrapper.ExportBatchOptionsSetToHtmlOptions(options.Ptr());
    EXPECT_EQ(3, wrapper.GetIntValue(L"exportHtmlTableContext"));
    EXPECT_TRUE(wrapper.GetBoolValue(L"exportHtmlCreateFileBasedOnTableContext"));

    // The qualities 0, 1 and 2 convert both ways without loss. An unknown one, 7, gives
    // default-constructed options, and these are read back as the middle quality, 1.
    struct Picture {
        int quality;
        Engine::CExportFormatPictureOptions options;
        int back;
    } pictures[] = {{0, {4, 96, 50, true}, 0}, {1, {4, 150, 80, true}, 1}, {2, {4, -1, 80, true}, 2}, {7, {}, 1}};
    for (const Picture& p : pictures) {
        EXPECT_TRUE(p.options == VQDocumentSettingsWrapper::exportFormatPicture(p.quality)) << p.quality;
        EXPECT_EQ(p.back, VQDocumentSettingsWrapper::exportFormatPicture(p.options)) << p.quality;
    }
    // A PDF quality outside the three is an internal error.
    wrapper.SetIntValue(L"exportPdfImageQuality", 3);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { wrapper.ExportPdfOptionsSetToBatchOptions(options.Ptr()); }));
}

TEST(DocumentSettingsWrapper, AuthorsTextAndRecords)
{
    // Authors are split at semicolons and then into words. One word becomes the single name; of
    // several, the first and the last are first and last name and the rest the middle one. "van"
    // joins the last name in front and "jr" behind.
    struct Case {
        const wchar_t* text;
        // A lower-case "mr" is dropped, while "Mr" is taken for a first name, because the
        // comparison minds the case. An author consisting of a title or of spaces alone yields no
        // record, which leaves just Homer of "dr; ;Homer".
        std::vector<std::vector<std::wstring>> records;  // first, middle, last, single
        const wchar_t* back;
    } cases[] = {
        {L"John Smith; Tolstoy", {{L"John", L"", L"Smith", L""}, {L"", L"", L"", L"Tolstoy"}}, L"John Smith;Tolstoy"},
        {L"mr John Smith", {{L"John", L"", L"Smith", L""}}, L"John Smith"},
        {L"Mr John Smith", {{L"Mr", L"John", L"Smith", L""}}, L"Mr John Smith"},
        // The words between the second and the last join the middle name.
        {L"Johann Georg Ludwig Faust", {{L"Johann", L"Georg Ludwig", L"Faust", L""}}, L"Johann Georg Ludwig Faust"},
        {L"Vincent van Gogh", {{L"Vincent", L"", L"van Gogh", L""}}, L"Vincent van Gogh"},
        {L"Martin Luther King jr", {{L"Martin", L"Luther", L"King jr", L""}}, L"Martin Luther King jr"},
        {L"Smith, John, Q", {{L"Smith", L" John", L" Q", L""}}, L"Smith  John  Q"},
        {L"dr; ;Homer", {{L"", L"", L"", L"Homer"}}, L"Homer"},
        {L"", {}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.text));
        PObj::CArray<Engine::CEbookAuthorInfo> authors;
        VQDocumentSettingsWrapper::stringToEbookAuthorInfo(c.text, authors);
        std::vector<std::vector<std::wstring>> records;
        for (int i = 0; i < authors.Size(); i++)
            records.push_back({authors[i].FirstName.Ptr(), authors[i].MiddleName.Ptr(), authors[i].LastName.Ptr(),
                               authors[i].SingleName.Ptr()});
        EXPECT_EQ(c.records, records);
        // Writing the records back joins the names that are not empty with one space. Names split
        // at commas keep their own leading space, hence the two spaces in "Smith  John  Q".
        EXPECT_EQ(narrow(c.back), narrow(VQDocumentSettingsWrapper::ebookAuthorInfoToString(authors)));
    }
}

// The document settings pushed into the options of the core: formats without settings, the order of
// the pushes into shared options, the read-back of a document's options.
class DocumentSettingsPush : public SettingsTesting::CSettingsTest {
protected:
    VQDocumentSettings* settings = VQDocumentSettings::instance();
    void SetNumber(const wchar_t* key, int value) { settings->setValueForKey(NSNumber::numberWithInt(value).get(), key); }
    // The options the core itself pushes into, fetched anew at each call, and not a separate
    // object as in the tests above.
    IBatchOptions* Options() { return VQDocumentGlobalSettingsWrapper::GetBatchOptions(); }
    void SetUp() override
    {
        // The base prepares the surroundings of the test first; the export commands are filled in
        // on top, since the pushes of the current format look it up by its command number.
        CSettingsTest::SetUp();
        // The export commands, as the application's start fills them.
        ExportInfo::Initialize();
    }
};

TEST_F(DocumentSettingsPush, FormatsWithoutSettingsPushNothingAndOthersAreInternalErrors)
{
    // With every bit set, a push that touched the options would clear some of them, so an
    // unchanged word shows that nothing was pushed.
    setEveryBit(Options());
    for (TBatchExportFormat format : {Engine::BEF_XLS, Engine::BEF_DjVu}) {
        VQDocumentGlobalSettingsWrapper::SetExportOptionsToEngineForCurrentMode(format);
        EXPECT_EQ(0xFFFFFFFFu, Options()->ExportOptions()->XLExportOptions()->GetAllAttributes());
    }
    // These numbers are formats for which the push has no rule at all. They raise an error, unlike
    // the two above, which are accepted and skipped.
    for (int format : {2, 7, 9, 16, 25})
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] {
            VQDocumentGlobalSettingsWrapper::SetExportOptionsToEngineForCurrentMode(static_cast<TBatchExportFormat>(format));
        })) << format;
    VQDocumentGlobalSettingsWrapper::SetExportOptionsToEngineForCurrentMode(Engine::BEF_DOC);
    // DOC has no settings of its own in this table but does push: the result is the same word the
    // DOCX defaults give.
    EXPECT_EQ(0x360482u, Options()->ExportOptions()->RTFExportOptions()->GetAllAttributes());
}

TEST_F(DocumentSettingsPush, PushingEveryFormatLeavesTheCurrentOneInTheSharedOptions)
{
    // Word processors share one set of options and e-books another, so the order of the pushes
    // decides what stays. The current format goes last: 40619 leaves the DOCX layout 2, and 40626
    // the RTF layout 0. Command 40612 belongs to neither group, so ODT's 3 and EPUB's 1 remain.
    struct Case {
        int command;
        int layout;  // of the shared word-processor options
        int fontFormatting;
    } cases[] = {
        // Otherwise the last pushed of the group holds: ODT and EPUB.
        {40622, 3, 1}, {40619, 2, 1}, {40626, 0, 1}, {40623, 3, 0}, {40612, 3, 1}};
    // Every format of a group gets a layout of its own, so the value that remains tells which push
    // was the last.
    SetNumber(L"exportOdtLayout", 3);
    SetNumber(L"exportDocXLayout", 2);
    SetNumber(L"exportRtfLayout", 0);
    SetNumber(L"exportFb2Layout", 0);
    SetNumber(L"exportEpubLayout", 1);
    for (const Case& c : cases) {
        SetNumber(L"exportFormat", c.command);
        VQDocumentGlobalSettingsWrapper::SetAllExportOptionsToEngine();
        EXPECT_EQ(c.layout, Options()->ExportOptions()->RTFExportOptions()->GetPageFormat())
            << c.command;
        EXPECT_EQ(c.fontFormatting, Options()->ExportOptions()->EbookExportOptions()->GetFontFormattingMode())
            << c.command;
    }
}

TEST_F(DocumentSettingsPush, WritingASecuritySettingPushesTheSecurity)
{
    // No push is called for in this test: the write of the setting itself has to bring the
    // security into the engine's options.
    settings->setValueForKey(NSNumber::numberWithBool(true).get(), L"exportPdfCopyDocumentSequrity");
    settings->setValueForKey(text(L"changing").get(), L"exportPdfCopyDocumentSequrityPassword");
    // A copy of what the options hold after both writes; it does not follow later changes.
    CPDFSecurity security = Options()->ExportOptions()->PDFExportOptions()->GetSecurity();
    EXPECT_TRUE(security.Enabled);
    EXPECT_EQ(std::wstring(L"changing"), security.PermissionPassword.Ptr());
    // Copying is locked and printing is not, so the base value gets the printing bits alone: 0x5A
    // + 0x81 = 0xDB.
    EXPECT_EQ(0x5Au + 0x81u, security.Permissions);
    // Another setting pushes nothing.
    Options()->ExportOptions()->PDFExportOptions()->SetSecurity(CPDFSecurity());
    // The copy lock is still on in the settings, so if this write pushed the security as well, the
    // options just emptied would be enabled again.
    settings->setValueForKey(NSNumber::numberWithBool(false).get(), L"exportPdfEmbedFonts");
    EXPECT_FALSE(Options()->ExportOptions()->PDFExportOptions()->GetSecurity().Enabled);
}

TEST_F(DocumentSettingsPush, AReadBackOfPageImagesTakesTheLanguagesOnly)
{
    PObj::CPtr<IBatchOptions> options = newOptions();
    PObj::CPtr<IBatchRecognitionLanguage> language = PObj::CreateObject<IBatchRecognitionLanguage>(L"BatchRecognitionLanguage");
    PObj::CArray<PObj::CUnicodeString> names;
    names.Add(L"German");
    names.Add(L"English");
    language->SetNames(names);
    options->OCROptions()->SetRecognitionLanguage(language.Ptr());
    // All PDF bits are cleared, pictures included, so a read-back that takes the PDF options must
    // turn exportPdfKeepPictures off.
    options->ExportOptions()->PDFExportOptions()->ChangeAttributes(0xFFFFFFFF, 0);
    // 40612 is the one command here that reads the PDF options. It has to come last, because the
    // setting it turns off stays off and would spoil the checks of the others.
    for (int command : {40720, 40611, 40625, 40612}) {
        SCOPED_TRACE(command);
        SetNumber(L"exportFormat", command);
        VQDocumentGlobalSettingsWrapper::GetGlobalSettingsWrapper()->SetBatchOptionsToShellSetting(options.Ptr());
        EXPECT_EQ("German,English",
                  narrow(VQDocumentGlobalSettingsWrapper::GetGlobalSettingsWrapper()->GetStringValue(L"preferencesRecognitionLanguages")));
        EXPECT_EQ(command != 40612, settings->boolValueForKey(L"exportPdfKeepPictures"));
    }
}

}  // namespace

namespace {

// The language variables of the environment, set for a test and put back after it.
class CLanguageEnvironment {
public:
    CLanguageEnvironment()
    {
        // Remembers only the variables that were set, so the ones that were missing are missing
        // again afterwards and not left empty.
        for (const char* name : Names)
            if (const char* value = getenv(name))
                saved.emplace_back(name, value);
    }
    ~CLanguageEnvironment()
    {
        // Clears all four before restoring, so that nothing the test set outlasts it.
        for (const char* name : Names)
            unsetenv(name);
        for (const auto& [name, value] : saved)
            setenv(name.c_str(), value.c_str(), 1);
    }
    void Set(const char* language, const char* lang)
    {
        // All four go first, since a value left from the machine, LC_ALL for example, could decide
        // the language instead of the case. An empty argument leaves its variable unset.
        for (const char* name : Names)
            unsetenv(name);
        if (*language)
            setenv("LANGUAGE", language, 1);
        if (*lang)
            setenv("LANG", lang, 1);
    }

private:
    static constexpr const char* Names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // Holds copies, because the text getenv points to may change with the next setenv.
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(DocumentSettingsPush, DefaultLanguagesComeFromTheSystemLanguagesTheEngineHas)
{
    // The languages are tried in order, unknown codes are skipped and English is added at the end:
    // "de:en" gives German and English, and "xx:yy" English alone. A combined language already
    // brings English, so "ja" gives one entry. With LANG at "C" the stored AppleLocale decides,
    // and fr_FR gives French and English.
    struct Case {
        const char* language;  // LANGUAGE
        const char* lang;      // LANG
        const char* appleLocale;
        std::vector<std::wstring> expected;
    } cases[] = {
        {"de:en", "", "", {L"German", L"English"}},
        {"ja", "", "", {L"Japanese+English"}},
        // "en-gb" is no code as a whole; the locale's language "en" is.
        {"", "en_GB.UTF-8", "", {L"English"}},
        {"xx:yy", "", "", {L"English"}},
        // A language the engine does not have.
        {"fi", "", "", {L"English"}},
        {"", "C", "fr_FR", {L"French", L"English"}},
        {"pt-BR", "", "", {L"PortugueseBrazilian", L"English"}},
    };
    // The names the engine is taken to have. Finnish is left out on purpose, so a known code
    // without an engine language can be tested.
    const std::vector<std::wstring> engine = {L"English", L"German", L"French", L"Japanese+English",
                                              L"PortugueseBrazilian"};
    CLanguageEnvironment environment;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + "/" + c.lang + "/" + c.appleLocale);
        environment.Set(c.language, c.lang);
        // Each case sets or removes the locale, so that one case's entry cannot reach the next.
        if (*c.appleLocale)
            NSUserDefaults::standardUserDefaults()->setObject(NSString::stringWithUTF8String(c.appleLocale).get(),
                                                              NSString::stringWithUTF8String("AppleLocale").get());
        else
            NSUserDefaults::standardUserDefaults()->removeObjectForKey(NSString::stringWithUTF8String("AppleLocale").get());
        EXPECT_EQ(c.expected, VQDocumentSettings::defaultSupportedLanguagesWithFilter(engine));
    }
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(NSString::stringWithUTF8String("AppleLocale").get());
}

TEST(DocumentSettingsLanguages, EnglishGivesWayToACombinedLanguage)
{
    // English and a combined language do not stand together. Adding Korean+English to German and
    // English puts it in the place of English, and adding English to a list that has the combined
    // one changes nothing. An empty name and one already in the list are ignored as well.
    struct Case {
        std::vector<std::wstring> before;
        const wchar_t* name;
        std::vector<std::wstring> after;
    } cases[] = {
        {{L"Korean+English"}, L"English", {L"Korean+English"}},
        {{L"German", L"English"}, L"Korean+English", {L"German", L"Korean+English"}},
        {{L"German"}, L"German", {L"German"}},
        {{L"German"}, L"", {L"German"}},
        {{L"German"}, L"French", {L"German", L"French"}},
        {{}, L"English", {L"English"}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> names = c.before;
        // Works on the given vector itself, hence the copy of the case's list just before.
        addLanguageToArray(c.name, names);
        EXPECT_EQ(c.after, names) << SettingsTesting::Narrow(c.name);
    }
}

TEST_F(DocumentSettingsPush, TheLanguagesAreProposedStoredAndPushed)
{
    CLanguageEnvironment environment;
    // An unknown code makes the proposal independent of the machine: English is what remains.
    environment.Set("xx", "");
    // Nothing stored: the default is stored beside and pushed into the engine.
    const PObj::CUnicodeString languages = settings->recognitionLanguges();
    EXPECT_EQ("English", narrow(languages));
    EXPECT_EQ("English", narrow(VQDocumentGlobalSettingsWrapper::GetGlobalSettingsWrapper()->GetStringValue(L"DefaultLanguagesList")));
    PObj::CArray<PObj::CUnicodeString> names;
    // A write of the key pushes the list at once.
    VQDocumentGlobalSettingsWrapper::GetGlobalSettingsWrapper()->SetStringValue(L"preferencesRecognitionLanguages",
                                                                                 L"German,English");
    // Asked of the engine's options and not of the settings, since the push by the write is what
    // is being tested.
    Options()->OCROptions()->GetRecognitionLanguage()->GetNames(names);
    ASSERT_EQ(2, names.Size());
    EXPECT_EQ("German", narrow(names[0]));
    EXPECT_EQ("German,English", narrow(settings->recognitionLanguges()));
    // The write changed the chosen list, not the remembered default, which is still English alone,
    // so the two differ.
    EXPECT_FALSE(settings->isDefaultLanguageList(names));
}

}  // namespace

namespace {

TEST_F(DocumentSettingsPush, StoredValuesOfTheWrongKindLoseOnlyThemselves)
{
    NSRef<NSMutableDictionary> stored = NSMutableDictionary::dictionary();
    // Collects into the local dictionary, because setValueForKey on the settings is not the way
    // values from an older or edited file arrive.
    auto store = [&](const char* key, NSObject* value) { stored->setObject(value, NSString::stringWithUTF8String(key).get()); };
    store("exportDocXKeepPictures", text(L"yes").get());
    store("exportDocXLayout", NSArray::array().get());
    store("exportCsvFieldSeparator", NSNumber::numberWithInt(9).get());
    // One element of the wrong kind is enough to lose the list: the text beside the number is not
    // kept either, as the empty result below shows.
    store("exportEpubKeywords", NSArray::arrayWithObjects({text(L"sea").get(), NSNumber::numberWithInt(1).get()}).get());
    store("preferencesRecognitionLanguages", NSNumber::numberWithInt(1).get());
    store("exportDocXKeepPageBreaks", NSNumber::numberWithBool(false).get());
    store("exportHtmlTableContext", NSNumber::numberWithInt(2).get());
    // Puts the whole dictionary in place behind the settings' back, so nothing has looked at the
    // kinds before the reload does.
    NSUserDefaults::standardUserDefaults()->setObject(stored.get(), NSString::stringWithUTF8String("packetOptions").get());
    VQDocumentGlobalSettingsWrapper::ReloadOptions();

    VQDocumentSettingsWrapper* wrapper = VQDocumentGlobalSettingsWrapper::GetGlobalSettingsWrapper();
    // The pushes read the damaged keys of four formats. They must find values of the right kind
    // there by now, since reading one of the wrong kind raises an error.
    EXPECT_FALSE(PObjTesting::RaisesInternalError([&] {
        for (TBatchExportFormat format : {Engine::BEF_DOCX, Engine::BEF_CSV, Engine::BEF_EPUB, Engine::BEF_HTML})
            VQDocumentGlobalSettingsWrapper::SetExportOptionsToEngineForCurrentMode(format);
    }));
    // Each damaged key answers with its default: pictures on, layout 1, and the semicolon below.
    EXPECT_TRUE(wrapper->GetBoolValue(L"exportDocXKeepPictures"));
    EXPECT_EQ(1, wrapper->GetIntValue(L"exportDocXLayout"));
    EXPECT_EQ(";", narrow(wrapper->GetStringValue(L"exportCsvFieldSeparator")));
    EXPECT_EQ("", narrow(wrapper->GetArrayInStringValue(L"exportEpubKeywords")));
    // The values of the right kind stay.
    EXPECT_FALSE(wrapper->GetBoolValue(L"exportDocXKeepPageBreaks"));
    EXPECT_EQ(2, wrapper->GetIntValue(L"exportHtmlTableContext"));
    // The DOCX defaults, 0x360482, without 0x2 for the page breaks, the stored false that was
    // kept. The pictures' bit, 0x100000, is still there, although "yes" was stored for it.
    EXPECT_EQ(0x360480u, Options()->ExportOptions()->RTFExportOptions()->GetAllAttributes());
}

}  // namespace

namespace {

TEST_F(DocumentSettingsPush, AResetWritesItsGroupsDefaultsOnce)
{
    // All four are moved off their defaults first, so a reset can be told from a setting it left
    // alone.
    SetNumber(L"exportFormat", 40619);
    SetNumber(L"exportPdfExportMode", 3);
    SetNumber(L"exportDocXLayout", 3);
    SetNumber(L"exportCsvTextEncoding", 2);
    // With writes suspended, the reset changes the settings in memory, and the stored dictionary
    // goes on showing the old 3 until the resume writes the group in one go.
    settings->setStopSynchronization(true);
    settings->resetOptions(VQDocumentSettings::OG_Pdf);
    // Still suspended: nothing written yet.
    NSRef<NSDictionary> stored =
        NSUserDefaults::standardUserDefaults()->dictionaryForKey(NSString::stringWithUTF8String("packetOptions").get());
    ASSERT_TRUE(stored);
    EXPECT_EQ(3, NSDynamicCast<NSNumber>(NSRef<NSObject>::retain(stored->objectForKey(text(L"exportPdfExportMode").get())))->intValue());
    settings->setStopSynchronization(false);
    // Fetched again so that the check looks at the dictionary as it is after the resume.
    stored = NSUserDefaults::standardUserDefaults()->dictionaryForKey(NSString::stringWithUTF8String("packetOptions").get());
    EXPECT_EQ(2, NSDynamicCast<NSNumber>(NSRef<NSObject>::retain(stored->objectForKey(text(L"exportPdfExportMode").get())))->intValue());
    // The reset of the PDF group must leave the settings of other groups as they are.
    EXPECT_EQ(3, settings->intValueForKey(L"exportDocXLayout"));
    // Every group but the general one.
    settings->resetAllOptions();
    EXPECT_EQ(1, settings->intValueForKey(L"exportDocXLayout"));
    EXPECT_EQ(1, settings->intValueForKey(L"exportCsvTextEncoding"));
    // exportFormat belongs to the general group, so the chosen format outlasts a reset of
    // everything else.
    EXPECT_EQ(40619, settings->intValueForKey(L"exportFormat"));
}

}  // namespace
