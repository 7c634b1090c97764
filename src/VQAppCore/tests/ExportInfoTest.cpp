// The export command table and the per-format rules over the engine's export options.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Options.h"
#include "PObjTesting.h"
#include "VQAppCore/ExportInfo.h"

namespace {

using Engine::TBatchExportFormat;

class ExportInfoTest : public ::testing::Test {
protected:
    // The lookups need the command table, so it is built before each test. This relies on
    // Initialize replacing the table and not adding to it, which OperationsAndRows checks.
    void SetUp() override
    {
        ExportInfo::Initialize();
        options = PObj::CreateObject<IExportOptions>(L"Engine::IExportOptions");
    }
    // The raw part pointers that tests take from this object show its live state: what ExportInfo
    // writes through the options is visible in them at once.
    PObj::CPtr<IExportOptions> options;
};

TEST_F(ExportInfoTest, CommandLookups)
{
    // A format can have several commands and GetCommand picks one of them, so the two lookups are
    // not inverses: 40521 gives BEF_DOC below, but BEF_DOC gives 40718 here.
    struct Case {
        TBatchExportFormat format;
        int command;
    } commands[] = {
        {Engine::BEF_DOC, 40718}, {Engine::BEF_DOCX, 40619}, {Engine::BEF_PDFA, 40621}, {Engine::BEF_RTF, 40626},
        {Engine::BEF_DjVu, 40625}, {Engine::BEF_HTML, 40613},
    };
    for (const Case& c : commands)
        EXPECT_EQ(c.command, ExportInfo::GetCommand(c.format)) << c.format;

    EXPECT_EQ(Engine::BEF_DOC, ExportInfo::GetFormat(40521));
    EXPECT_EQ(Engine::BEF_XLS, ExportInfo::GetFormat(40523));
    EXPECT_EQ(Engine::BEF_XLSX, ExportInfo::GetFormat(40569));
    EXPECT_EQ(ExportInfo::EO_SendToSelectedPages, ExportInfo::GetOperation(40550));
    EXPECT_EQ(ExportInfo::EO_SendToKindle, ExportInfo::GetOperation(40718));
    // What counts is being in the table, not lying in a number range: 40600 falls between valid
    // commands such as 40590 and 40605 and is still refused.
    EXPECT_TRUE(ExportInfo::IsExportCommand(40605));
    EXPECT_FALSE(ExportInfo::IsExportCommand(40600));
    // An unknown command or a format without a command raises an internal error instead of giving
    // a default value, so a caller that is unsure has to ask IsExportCommand first.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { ExportInfo::GetOperation(40600); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { ExportInfo::GetFormat(40600); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { ExportInfo::GetCommand(Engine::BEF_XPS); }));

    // The best command need not be for the requested format. Mail for HTML gives 40590, which
    // OperationsAndRows finds as the Word 97-2003 row, and the Kindle operation gives its 40718
    // even when asked for PDF.
    EXPECT_EQ(40566, ExportInfo::GetBestCommand(ExportInfo::EO_Save, Engine::BEF_HTML));
    EXPECT_EQ(40590, ExportInfo::GetBestCommand(ExportInfo::EO_Mail, Engine::BEF_HTML));
    EXPECT_EQ(40718, ExportInfo::GetBestCommand(ExportInfo::EO_SendToKindle, Engine::BEF_PDF));
    EXPECT_EQ(40543, ExportInfo::GetBestCommand(ExportInfo::EO_SendToSelectedPages, Engine::BEF_XLSX));
}

TEST_F(ExportInfoTest, OperationsAndRows)
{
    PObj::CArray<int> operations;
    // A leftover entry that must be gone afterwards: GetAllOperations empties the array before
    // filling it, unlike GetCommandsInfo below.
    operations.Add(1);
    ExportInfo::GetAllOperations(operations);
    std::vector<int> ids;
    for (int i = 0; i < operations.Size(); i++)
        ids.push_back(operations[i]);
    EXPECT_EQ((std::vector<int>{40219, 40880, 40170, 40885, 40171, 40884}), ids);

    struct Case {
        int operation;
        int rows;
        int first;
        const wchar_t* firstText;
    } cases[] = {
        {40170, 9, 40521, L"Microsoft Word"}, {40171, 9, 40541, L"Microsoft Word"},
        {40880, 15, 40610, L"Microsoft Word 97-2003 Document (*.doc)"},
        {40884, 15, 40561, L"Microsoft Word 97-2003 Document (*.doc)"},
        {40885, 13, 40590, L"Microsoft Word 97-2003 Document (*.doc)"},
        {40219, 1, 40718, L"Microsoft Word 97-2003 Document (*.doc)"},
    };
    for (const Case& c : cases) {
        PObj::CArray<ExportInfo::CExportItem> items;
        ExportInfo::GetCommandsInfo(c.operation, items);
        // Stops the test on a wrong row count, so that items[0] is not read from an empty array.
        ASSERT_EQ(c.rows, items.Size()) << c.operation;
        EXPECT_EQ(c.first, items[0].Command);
        EXPECT_EQ(std::wstring(c.firstText), items[0].Text.Ptr());
    }
    PObj::CArray<ExportInfo::CExportItem> sendTo;
    ExportInfo::GetCommandsInfo(40170, sendTo);
    EXPECT_EQ(40523, sendTo[1].Command);
    EXPECT_EQ(Engine::BEF_XLS, sendTo[1].Format);
    // Not emptied first.
    ExportInfo::GetCommandsInfo(40219, sendTo);
    // Nine rows from 40170 plus the one row of 40219. A caller that reuses an array has to empty
    // it itself.
    EXPECT_EQ(10, sendTo.Size());

    // Initialize again builds the same table, not a doubled one.
    ExportInfo::Initialize();
    // A fresh array is needed because GetCommandsInfo appends. The count must be 15 as before; a
    // doubled table would give 30.
    PObj::CArray<ExportInfo::CExportItem> again;
    ExportInfo::GetCommandsInfo(40880, again);
    EXPECT_EQ(15, again.Size());
}

TEST_F(ExportInfoTest, SendDestinations)
{
    // The destination's command is taken from the selected-pages set: 40541 is the first row of
    // operation 40171, while 40521 from operation 40170 is not returned. The way back accepts
    // numbers near both, such as 40526 and 40545.
    EXPECT_EQ(40541, ExportInfo::GetSendDestinationCommand(STD_MSWord));
    EXPECT_EQ(40550, ExportInfo::GetSendDestinationCommand(STD_Acrobat));
    EXPECT_EQ(Engine::BEF_XLS, ExportInfo::GetExportFormat(STD_MSExcel));
    EXPECT_EQ(Engine::BEF_DOC, ExportInfo::GetExportFormat(STD_MSWord));
    EXPECT_EQ(STD_WordPro, ExportInfo::GetSendDestination(40526));
    EXPECT_EQ(STD_WordPerfect, ExportInfo::GetSendDestination(40545));
    EXPECT_TRUE(ExportInfo::IsSendDestination(40530));
    // The destination numbers have gaps, so a plain range check could not replace the lookup:
    // 40530 is one and 40522 is not.
    EXPECT_FALSE(ExportInfo::IsSendDestination(40522));
    // 40610 is a valid export command, the first row of operation 40880, but it has no
    // destination, so asking for one raises.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { ExportInfo::GetSendDestination(40610); }));
}

TEST_F(ExportInfoTest, PageModes)
{
    // The order of the modes is part of the expectation, since the lists are compared as they
    // come. The page is a single bit that related formats can share, as BEF_DOC and BEF_ODT share
    // 1.
    struct Case {
        TBatchExportFormat format;
        std::vector<int> modes;
        int page;
    } cases[] = {
        {Engine::BEF_DOC, {2, 3, 0, 1}, 1}, {Engine::BEF_ODT, {2, 3, 0, 1}, 1}, {Engine::BEF_PPTX, {2}, 64},
        {Engine::BEF_HTML, {4, 0, 1}, 4},   {Engine::BEF_TXT, {0, 1}, 8},       {Engine::BEF_EPUB, {0, 1}, 512},
        {Engine::BEF_CSV, {1}, 16},         {Engine::BEF_XLSX, {0}, 32},        {Engine::BEF_PDFA, {2}, 256},
        {Engine::BEF_DjVu, {2}, 1024},
    };
    for (const Case& c : cases) {
        PObj::CArray<Engine::TExportPageMode> modes;
        ExportInfo::GetExportPageModes(c.format, modes);
        std::vector<int> got;
        for (int i = 0; i < modes.Size(); i++)
            got.push_back(modes[i]);
        EXPECT_EQ(c.modes, got) << c.format;
        EXPECT_EQ(c.page, ExportInfo::GetFormatsPage(c.format)) << c.format;
        // Checks the reverse question against the same row, so the two functions cannot drift
        // apart. For BEF_HTML with modes 4, 0 and 1, the format must be in the sets of those three
        // and missing from the sets of 2 and 3.
        for (int m = 0; m < 5; m++) {
            bool offered = false;
            for (int mode : c.modes)
                offered = offered || mode == m;
            EXPECT_EQ(offered, ExportInfo::GetPageModeExportFormats(static_cast<Engine::TExportPageMode>(m)).Has(c.format))
                << c.format << " mode " << m;
        }
    }
    // BEF_HTMLUnicode is left out of the flexible set, although BEF_HTML accepts that mode.
    EXPECT_FALSE(ExportInfo::GetPageModeExportFormats(Engine::EPM_Flexible).Has(Engine::BEF_HTMLUnicode));
    // A format without page modes raises instead of leaving the array empty.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] {
        PObj::CArray<Engine::TExportPageMode> modes;
        ExportInfo::GetExportPageModes(Engine::BEF_XML, modes);
    }));
    // BEF_PPT has no page of its own, although BEF_PPTX has page 64.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { ExportInfo::GetFormatsPage(Engine::BEF_PPT); }));

    // There are three outcomes: supported, known but not supported, and an internal error for a
    // value the function does not know.
    EXPECT_FALSE(ExportInfo::IsExportFormatSupported(Engine::BEF_XPS));
    EXPECT_TRUE(ExportInfo::IsExportFormatSupported(Engine::BEF_DjVu));
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [] { ExportInfo::IsExportFormatSupported(static_cast<TBatchExportFormat>(26)); }));
}

TEST_F(ExportInfoTest, PageModesReachTheEngineOptions)
{
    IHTMLExportOptions* html = options->HTMLExportOptions();
    // Set by hand first, so that the checks show the difference: the formatted mode leaves this
    // bit alone and the plain mode clears it.
    html->SetAttribute(0x8, true);
    ExportInfo::SetExportFormatOptions(Engine::BEF_HTML, Engine::EPM_Formatted, options.Ptr());
    EXPECT_EQ(Engine::HPF_Formatted, html->GetPageFormat());
    EXPECT_TRUE(html->HasAttribute(0x8));
    ExportInfo::SetExportFormatOptions(Engine::BEF_HTML, Engine::EPM_Plain, options.Ptr());
    EXPECT_EQ(Engine::HPF_Plain, html->GetPageFormat());
    EXPECT_FALSE(html->HasAttribute(0x8));
    EXPECT_EQ(Engine::EPM_Plain, ExportInfo::GetCurrentExportPageMode(Engine::BEF_HTML, options.Ptr()));

    struct Case {
        TBatchExportFormat format;
        Engine::TExportPageMode mode;
    } cases[] = {
        {Engine::BEF_DOCX, Engine::EPM_EditableCopy}, {Engine::BEF_RTF, Engine::EPM_Plain},
        {Engine::BEF_FB2, Engine::EPM_Plain},         {Engine::BEF_EPUB, Engine::EPM_Formatted},
        {Engine::BEF_TXT, Engine::EPM_Formatted},     {Engine::BEF_TXT, Engine::EPM_Plain},
        {Engine::BEF_HTML, Engine::EPM_Flexible},     {Engine::BEF_PDF, Engine::EPM_ExactCopy},
    };
    // All rows write to the same options object, so each mode is read back before the next row can
    // overwrite it, as the second BEF_TXT row does with the first.
    for (const Case& c : cases) {
        ExportInfo::SetExportFormatOptions(c.format, c.mode, options.Ptr());
        EXPECT_EQ(c.mode, ExportInfo::GetCurrentExportPageMode(c.format, options.Ptr())) << c.format;
    }
    ExportInfo::SetExportFormatOptions(Engine::BEF_DOC, Engine::EPM_EditableCopy, options.Ptr());
    // BEF_DOC has its page format kept in the RTF part of the options.
    EXPECT_EQ(Engine::RPF_Editable, options->RTFExportOptions()->GetPageFormat());
    // A mode that the format does not offer is refused with an internal error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { ExportInfo::SetExportFormatOptions(Engine::BEF_PDF, Engine::EPM_Plain, options.Ptr()); }));
}

TEST_F(ExportInfoTest, KeepPicturesAndRunningTitles)
{
    IPDFExportOptions* pdf = options->PDFExportOptions();
    // With the picture bit off, the text-under-image mode still reports pictures as kept and the
    // choice as frozen. Once the mode is text and pictures, the bit decides again: not kept and
    // free to change.
    pdf->SetAttribute(0x800, false);
    pdf->SetMode(Engine::PEM_TextUnderImage);
    EXPECT_TRUE(ExportInfo::GetKeepPictures(Engine::BEF_PDF, options.Ptr()));
    EXPECT_TRUE(ExportInfo::IsKeepPicturesFrozen(Engine::BEF_PDF, options.Ptr()));
    pdf->SetMode(Engine::PEM_TextAndPictures);
    EXPECT_FALSE(ExportInfo::GetKeepPictures(Engine::BEF_PDF, options.Ptr()));
    EXPECT_FALSE(ExportInfo::IsKeepPicturesFrozen(Engine::BEF_PDF, options.Ptr()));
    EXPECT_TRUE(ExportInfo::IsKeepPicturesFrozen(Engine::BEF_DjVu, options.Ptr()));

    // Ties each format to the part of the options that stores its choices and to the bits used
    // there. A zero means that the format does not have that option.
    struct Bit {
        TBatchExportFormat format;
        IBinaryAttributes* part;
        uint32_t pictures, titles;
    } bits[] = {
        {Engine::BEF_DOC, options->RTFExportOptions(), 0x100000, 0x20000},
        {Engine::BEF_HTML, options->HTMLExportOptions(), 0x80, 0x40},
        {Engine::BEF_PPTX, options->PPTExportOptions(), 0x20, 0x10},
        {Engine::BEF_PDFA, options->PDFAExportOptions(), 0x800, 0x200},
        {Engine::BEF_FB2, options->EbookExportOptions(), 0x2, 0},
        {Engine::BEF_XLS, options->XLExportOptions(), 0, 0x4},
        {Engine::BEF_TXT, options->TextExportOptions(), 0, 0x10},
    };
    // For BEF_DOC this turns 0x100000 on in the RTF part, reads it back through the getter and
    // turns it off, then does the same with 0x20000. For BEF_FB2 the titles mask is zero, so the
    // option must be reported as absent.
    for (const Bit& b : bits) {
        if (b.pictures) {
            ExportInfo::SetKeepPictures(b.format, options.Ptr(), true);
            EXPECT_TRUE(b.part->HasAttribute(b.pictures)) << b.format;
            EXPECT_TRUE(ExportInfo::GetKeepPictures(b.format, options.Ptr())) << b.format;
            ExportInfo::SetKeepPictures(b.format, options.Ptr(), false);
            EXPECT_FALSE(b.part->HasAnyAttribute(b.pictures)) << b.format;
        } else {
            EXPECT_FALSE(ExportInfo::IsKeepPicturesOption(b.format)) << b.format;
        }
        if (b.titles) {
            ExportInfo::SetKeepRunningTitles(b.format, options.Ptr(), true);
            EXPECT_TRUE(b.part->HasAttribute(b.titles)) << b.format;
            EXPECT_TRUE(ExportInfo::GetKeepRunningTitles(b.format, options.Ptr())) << b.format;
            ExportInfo::SetKeepRunningTitles(b.format, options.Ptr(), false);
            EXPECT_FALSE(b.part->HasAnyAttribute(b.titles)) << b.format;
        } else {
            EXPECT_FALSE(ExportInfo::IsKeepRunningTitlesOption(b.format, options.Ptr())) << b.format;
            // The getter raises where the option does not exist, so callers have to ask
            // IsKeepRunningTitlesOption first.
            EXPECT_TRUE(PObjTesting::RaisesInternalError(
                [&] { ExportInfo::GetKeepRunningTitles(b.format, options.Ptr()); }));
        }
    }

    // Bit 0x2 of the spreadsheet part takes the running titles option away from BEF_XLS and
    // BEF_XLSX alike, and clearing it brings the option back.
    options->XLExportOptions()->SetAttribute(0x2, true);
    EXPECT_FALSE(ExportInfo::IsKeepRunningTitlesOption(Engine::BEF_XLS, options.Ptr()));
    EXPECT_FALSE(ExportInfo::IsKeepRunningTitlesOption(Engine::BEF_XLSX, options.Ptr()));
    options->XLExportOptions()->SetAttribute(0x2, false);
    EXPECT_TRUE(ExportInfo::IsKeepRunningTitlesOption(Engine::BEF_XLSX, options.Ptr()));

    // BEF_DjVu reports both as kept without any bit being set here.
    EXPECT_TRUE(ExportInfo::GetKeepRunningTitles(Engine::BEF_DjVu, options.Ptr()));
    EXPECT_TRUE(ExportInfo::GetKeepPictures(Engine::BEF_DjVu, options.Ptr()));
    // BEF_CSV answers false when asked whether the option exists, but BEF_XPS raises even for that
    // question.
    EXPECT_FALSE(ExportInfo::IsKeepRunningTitlesOption(Engine::BEF_CSV, options.Ptr()));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { ExportInfo::GetKeepPictures(Engine::BEF_CSV, options.Ptr()); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { ExportInfo::IsKeepRunningTitlesOption(Engine::BEF_XPS, options.Ptr()); }));
}

}  // namespace
