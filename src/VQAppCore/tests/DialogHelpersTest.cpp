// The open and save dialog helpers: format lists, file-name rules, checks of destination files,
// page counts of image files and the save-images dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CmdTargetTesting.h"
#include "PObj/Archive.h"
#include "PObj/FileShare.h"
#include "PObj/MessageBox.h"
#include "PObjTesting.h"
#include "ShellTools/PIDL.h"
#include "VQAppCore/DialogHelpers.h"
#include "VQAppCore/ShellSettings.h"

namespace {

using CmdTargetTesting::P_Unread;
using PObj::CUnicodeString;

class DialogHelpersTest : public CmdTargetTesting::CCmdTargetTest {
protected:
    // The message handler is replaced after the base set-up and given back before the base
    // tear-down, so the base class does both under the handler it started with.
    void SetUp() override
    {
        CmdTargetTesting::CCmdTargetTest::SetUp();
        switcher.reset(new PObj::CMessageHandlerSwitcher(&boxes));
    }
    void TearDown() override
    {
        switcher.reset();
        CmdTargetTesting::CCmdTargetTest::TearDown();
    }
    // The destination check of the files and folders.
    static bool Check(const std::vector<std::string>& files, const std::vector<std::string>& folders,
                      CUnicodeString* message = nullptr)
    {
        // A null message is allowed: the check then gives only its answer and any message boxes it
        // shows.
        PObj::CArray<CUnicodeString> filePaths, folderPaths;
        for (const std::string& path : files)
            filePaths.Add(SettingsTesting::Wide(path));
        for (const std::string& path : folders)
            folderPaths.Add(SettingsTesting::Wide(path));
        return CSaveDialogHelper::CheckDstFiles(filePaths, folderPaths, message);
    }
    static void FillSaveAs(WEMU::CFileDialogContext& context)
    {
        CSaveDialogHelper::FillSaveAsFormats(context.GetFormats());
    }
    static int IndexOf(const WEMU::CFileDialogContext& context, Engine::TBatchExportFormat format)
    {
        // The result is a position in the context's format list, not the format's id.
        return context.FindFormat(format);
    }
    // The page images of the document written by the engine: one multi-page file (mode 0) or a
    // file per page (mode 1).
    void SaveImages(Engine::TShellImageSaveFormat format, const std::string& path, int mode)
    {
        CBatchPagesArray pages;
        document->GetAllPages(pages);
        // A fatal check leaves only this helper; the calling test goes on to its next statement.
        ASSERT_EQ(0u, document->Batch()->GetExporter()->SaveImages(format, pages, SettingsTesting::Wide(path), mode,
                                                                   nullptr));
    }

    // The boxes are declared before the switcher that points to them, so they are destroyed after
    // it. Their list of asked texts grows through a whole test, which makes the counts checked
    // below running totals.
    PacketDocTesting::CScriptedMessageBoxes boxes{PObj::IDOK};
    std::unique_ptr<PObj::CMessageHandlerSwitcher> switcher;
};

TEST_F(DialogHelpersTest, SaveAsFormatsInTheirMenuOrder)
{
    WEMU::CFileDialogContext context;
    FillSaveAs(context);
    std::vector<int> ids;
    for (int i = 0; i < context.GetFormats().Size(); i++)
        ids.push_back(context.GetFormats()[i].GetId());
    // XPS is not offered.
    EXPECT_EQ((std::vector<int>{3, 1, 0, 21, 6, 20, 14, 8, 5, 4, 17, 11, 22, 23, 24}), ids);
    // The description shows only the first mask, while the filter takes both, and the default
    // extension is the first mask without its dot.
    const WEMU::CFileDialogFormat& html = context.GetFormats()[IndexOf(context, Engine::BEF_HTML)];
    EXPECT_EQ("HTML Document (*.htm)", Text(html.GetDescription()));
    EXPECT_EQ("*.htm; *.html", Text(html.GetFilter()));
    EXPECT_EQ("htm", Text(html.GetDefaultExtension()));
    EXPECT_EQ("Microsoft Word Document (*.docx)", Text(context.GetFormats()[0].GetDescription()));

    // The export context selects the format and starts in the save folder.
    GetShellSettings()->SaveToPath = L"/home/user/Exports";
    WEMU::CFileDialogContext text;
    CSaveDialogHelper::FillSaveTextContext(Engine::BEF_PDFA, L"Report", text);
    EXPECT_EQ(5, text.GetSelectedFormat());
    EXPECT_EQ("Report", Text(text.GetFileName()));
    EXPECT_EQ("/home/user/Exports", Text(text.GetInitialFolder()));
    // XPS is missing from the save list, so asking for it is an internal error and not a fall back
    // to the first entry.
    WEMU::CFileDialogContext missing;
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { CSaveDialogHelper::FillSaveTextContext(Engine::BEF_XPS, L"Report", missing); }));

    // Image formats: "*." masks, "name (masks)"; an unknown format selects the first.
    WEMU::CFileDialogContext images;
    CSaveDialogHelper::FillSaveImageContext(static_cast<Engine::TShellImageSaveFormat>(999), L"scan", images);
    ASSERT_FALSE(images.GetFormats().IsEmpty());
    EXPECT_EQ(0, images.GetSelectedFormat());
    const int png = images.FindFormat(Engine::SISF_PngColor);
    // The position is used as an index next, so the test must stop if PNG was not found.
    ASSERT_GE(png, 0);
    // Only the start is compared, because further masks may follow *.png. The description is
    // checked without its closing bracket for the same reason.
    EXPECT_EQ(0u, Text(images.GetFormats()[png].GetFilter()).find("*.png"));
    EXPECT_NE(std::string::npos, Text(images.GetFormats()[png].GetDescription()).find(" (*.png"));
}

TEST_F(DialogHelpersTest, FileNamesGetTheExtensionOfTheirFormat)
{
    WEMU::CFileDialogContext context;
    FillSaveAs(context);
    const WEMU::CFileDialogFormat& html = context.GetFormats()[IndexOf(context, Engine::BEF_HTML)];
    const WEMU::CFileDialogFormat& docx = context.GetFormats()[IndexOf(context, Engine::BEF_DOCX)];
    // A name that already ends in one of the format's extensions is kept as typed, whatever its
    // case: page.HTML stays. Otherwise the extension is added and nothing is removed, so a.pdf
    // becomes a.pdf.docx.
    const struct {
        const wchar_t* name;
        const WEMU::CFileDialogFormat* format;
        const char* full;
    } builds[] = {
        {L"page", &html, "page.htm"},           {L"page.HTML", &html, "page.HTML"}, {L"page.htm", &html, "page.htm"},
        {L"a.pdf", &docx, "a.pdf.docx"},       {L"a.DocX", &docx, "a.DocX"},       {L"my.report", &docx, "my.report.docx"},
    };
    for (const auto& b : builds)
        EXPECT_EQ(b.full, Text(CSaveDialogHelper::BuildFullFileName(b.name, *b.format))) << b.full;

    // Here an extension of another listed format is replaced, a.pdf becoming a.docx, while an
    // unknown one counts as part of the name, so a.report becomes a.report.docx. An empty result
    // means there is nothing to change: the name is empty or already fits. PDF/A accepts c.PDF,
    // since it shares the extension with PDF.
    const struct {
        const wchar_t* name;
        Engine::TBatchExportFormat format;
        const char* updated;
    } updates[] = {
        {L"a.pdf", Engine::BEF_DOCX, "a.docx"},      {L"a.report", Engine::BEF_DOCX, "a.report.docx"},
        {L"a", Engine::BEF_RTF, "a.rtf"},            {L"a.docx", Engine::BEF_DOCX, ""},
        {L"", Engine::BEF_DOCX, ""},                 {L"b.HTM", Engine::BEF_TXT, "b.txt"},
        {L"b.html", Engine::BEF_HTML, ""},           {L"c.PDF", Engine::BEF_PDFA, ""},
    };
    for (const auto& u : updates)
        EXPECT_EQ(u.updated, Text(CSaveDialogHelper::UpdateFileName(u.name, context, IndexOf(context, u.format))))
            << Text(u.name);
    // The extension must come with its dot; without it the call is an internal error, not a plain
    // false. Case does not matter.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { context.IsFormatExtension(L"pdf"); }));
    EXPECT_TRUE(context.IsFormatExtension(L".PDF"));
}

TEST_F(DialogHelpersTest, DestinationChecksFindDuplicatesExistingAndLockedFiles)
{
    // Two files of one name in different folders.
    EXPECT_FALSE(Check({"/x/a.tif", "/y/a.tif", "/y/b.tif"}, {}));
    // The clash is found from the names alone, as none of these paths need exist. Only the
    // repeated a.tif is listed, not b.tif.
    ASSERT_EQ(1u, boxes.asked.size());
    EXPECT_EQ("Some source image file names are the same:a.tif\nExport canceled.", boxes.asked[0]);

    // Nothing there yet.
    EXPECT_TRUE(Check({folder + "/new.tif"}, {folder + "/newdir"}));

    // Seven existing files: five names and "...".
    std::vector<std::string> files;
    for (int i = 1; i <= 7; i++) {
        files.push_back(folder + "/f" + std::to_string(i) + ".tif");
        // The temporary stream is closed at the end of the statement, so the files exist but
        // nothing holds them open.
        std::ofstream(files.back()) << "x";
    }
    CUnicodeString message;
    // The missing folder adds no line to the message; the seven files alone make the check fail.
    EXPECT_FALSE(Check(files, {folder + "/missing"}, &message));
    std::string expected;
    for (int i = 1; i <= 5; i++)
        expected += files[i - 1] + "\n";
    // The dots stand for f6 and f7, the two files beyond the five that are named.
    EXPECT_EQ(expected + "...", Text(message));
    EXPECT_EQ(1u, boxes.asked.size());  // none of them is locked

    // A file held exclusively elsewhere is named in the locked-files message.
    PObj::CFile holder;
    // The holder stays open to the end of the test, so the first file remains locked during the
    // next check.
    ASSERT_TRUE(holder.Open(SettingsTesting::Wide(files[0]), PObj::CFile::modeReadWrite, PObj::CFile::shareExclusive));
    // Two separate results come from one call: the box names only the locked first file, while the
    // message lists both files because both exist. With no more than five names there are no dots
    // and no line break at the end.
    EXPECT_FALSE(Check({files[0], files[1]}, {}, &message));
    ASSERT_EQ(2u, boxes.asked.size());
    EXPECT_EQ("Files with the following names are in use by another application and cannot be accessed: " + files[0] +
                  "\nClose any programs that might be using these files and click OK.",
              boxes.asked[1]);
    EXPECT_EQ(files[0] + "\n" + files[1], Text(message));

    // The list must hold at least one file; an empty one is an internal error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [] { CSaveDialogHelper::createFilesDisplayMessage(PObj::CArray<CUnicodeString>()); }));
    EXPECT_FALSE(CSaveDialogHelper::CanSaveToFile(L"a:b.txt"));
    // The refused name brought up a box of its own, the third of this test.
    EXPECT_EQ(3u, boxes.asked.size());
    EXPECT_TRUE(CSaveDialogHelper::CanSaveToFile(L"Report 2024.txt"));
    // An empty folder identifier is an internal error rather than a refusal shown to the user.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CSaveDialogHelper::CanSaveToFolder(CPIDL()); }));
}

TEST_F(DialogHelpersTest, PageCountsOfImageFiles)
{
    CreateDocument({P_Unread, P_Unread, P_Unread});
    // Mode 0 puts all three pages into a single TIFF, which is what the count of 3 below relies
    // on.
    SaveImages(Engine::SISF_TiffColorZip, folder + "/three.tif", 0);
    // The first document is closed before the second is made, so one.png gets just the single new
    // page.
    document->CloseBatch(false);
    CreateDocument({P_Unread});
    SaveImages(Engine::SISF_PngColor, folder + "/one.png", 0);
    // The extension fits but the content does not, so the -1 expected for this file shows that the
    // name alone does not decide.
    std::ofstream(folder + "/text.png") << "not an image at all";
    // Folders, missing files and unreadable images all give -1, which keeps them apart from a real
    // count.
    const struct {
        std::string path;
        int pages;
    } cases[] = {
        {folder, -1}, {folder + "/missing.png", -1}, {folder + "/one.png", 1},
        {folder + "/three.tif", 3}, {folder + "/text.png", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.pages, COpenImageDialogHelper::GetImageFilePagesCount(SettingsTesting::Wide(c.path))) << c.path;
}

TEST_F(DialogHelpersTest, TheSaveImagesDialogPreparesOneFileOrAFolder)
{
    CreateDocument({P_Unread, P_Unread, P_Unread});
    CBatchPagesArray three;
    document->GetAllPages(three);
    CBatchPagesArray one;
    one.Add(three[0]);
    // A folder is made only when several pages cannot or should not go into one file. Answer b for
    // three single-page TIFFs gives folder b and the path b/b.tiff, while one page answered with d
    // gives just d.jpeg. An extension the user typed is kept, as c.tif shows.
    const struct {
        const char* name;
        const CBatchPagesArray* pages;
        int imageType;
        bool multipage;
        const char* answer;
        bool folderMade;
        const char* path;
        bool storedMultipage;
    } cases[] = {
        {"three pages, multi-page TIFF", &three, 5, true, "a", false, "a.tiff", true},
        {"three pages, TIFF page by page", &three, 5, false, "b", true, "b/b.tiff", false},
        {"one page", &one, 5, false, "c.tif", false, "c.tif", false},
        {"JPEG", &one, 2, true, "d", false, "d.jpeg", false},
        // The multi-page choice stored by the TIFF case above does not make JPEG pages one file.
        {"three JPEG pages", &three, 2, true, "e", true, "e/e.jpeg", false},
    };
    GetShellSettings()->SaveMultyPageImage = false;
    for (const auto& c : cases) {
        // The cases in between have left the stored choice false, so it is set to true again. The
        // false expected afterwards then shows that the dialog itself rewrote it.
        if (std::string(c.name) == "three JPEG pages")
            GetShellSettings()->SaveMultyPageImage = true;
        // The dialog is given no format of its own below, so the image type and the multi-page
        // choice come from these document settings.
        SetDocumentSetting(L"exportImageFormat", c.imageType);
        SetDocumentSetting(L"exportSaveMultyPageImage", c.multipage ? 1 : 0);
        // The test controller returns this path in place of a user's choice in the dialog.
        controller->Answer = folder + "/" + c.answer;
        CSaveImageDialog dialog(*c.pages, nullptr, Engine::SISF_None);
        ASSERT_TRUE(dialog.DoModal()) << c.name;
        EXPECT_EQ(folder + "/" + c.path, Text(dialog.GetSelectedFileFullPath())) << c.name;
        // The folder must already exist when the dialog returns. The answer is tested and not the
        // full path, because the answer becomes the folder's name.
        EXPECT_EQ(c.folderMade, std::filesystem::is_directory(folder + "/" + c.answer)) << c.name;
        EXPECT_EQ(c.storedMultipage, GetShellSettings()->SaveMultyPageImage) << c.name;
        EXPECT_EQ(40720, controller->Prompts.back().Command);
        EXPECT_EQ(c.pages->Size(), controller->Prompts.back().Pages);
    }
    // An empty answer stands for a cancelled dialog: the call returns false and the selected path
    // stays empty.
    controller->Answer.clear();
    CSaveImageDialog cancelled(three, nullptr, Engine::SISF_None);
    EXPECT_FALSE(cancelled.DoModal());
    EXPECT_TRUE(cancelled.GetSelectedFileFullPath().IsEmpty());
    // An empty page list is refused in the constructor, before any dialog can be shown.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CSaveImageDialog none(CBatchPagesArray(), nullptr, Engine::SISF_None); }));
}

TEST_F(DialogHelpersTest, TheInitialNameComesFromTheSourceImagesOrTheDocument)
{
    document->CreateUntitledBatch(false);
    // The first two sources share the name letter in different folders, and the third is called
    // memo. This gives one selection with a common name and one without.
    for (const char* source : {"/scans/letter.tif", "/other/letter.tif", "/scans/memo.png"}) {
        EngineTesting::CPageFixture fixture;
        fixture.Width = 40;
        fixture.Height = 40;
        fixture.Source.Kind = 1;
        fixture.Source.Path = SettingsTesting::Wide(source);
        EngineTesting::AddPage(document->Batch(), fixture);
    }
    // The added pages are committed before the document is asked for its page list.
    document->Batch()->GetPages()->Commit();
    CBatchPagesArray all;
    document->GetAllPages(all);
    CBatchPagesArray letters;
    letters.Add(all[0]);
    letters.Add(all[1]);
    // Folder and extension play no part: /scans/letter.tif and /other/letter.tif agree on letter,
    // so that becomes the name.
    EXPECT_EQ("letter", Text(CSaveDialogHelper::CreateInitialFileName(letters)));
    std::filesystem::path batchPath(Text(document->Batch()->GetPath()));
    // A path ending in a separator has an empty last part. Taking the parent drops only the
    // separator, so /t/doc/ becomes /t/doc and its stem is doc.
    if (batchPath.filename().empty())
        batchPath = batchPath.parent_path();
    const std::string batchName = batchPath.stem().string();
    // With memo among the pages there is no common source name, so the document's own name is
    // used.
    EXPECT_EQ(batchName, Text(CSaveDialogHelper::CreateInitialFileName(all)));
}

}  // namespace
