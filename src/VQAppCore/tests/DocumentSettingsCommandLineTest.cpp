// A command-line export takes the user's export settings: the program Pelmark run as a real process
// on generated pages, with and without export settings stored in its user defaults.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSPropertyList.h"
#include "Cocoa/NSString.h"
#include "ExportFixture.h"
#include "PObj/FileSystem.h"
#include "PageGenerator.h"
#include "SettingsTesting.h"
#include "VQSharedLib/SharedNames.h"
#include "VQSharedLib/Statistics.h"

namespace {

NSRef<NSString> text(const char* value)
{
    return NSString::stringWithUTF8String(value);
}

class DocumentSettingsCommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelm-cmdline-settings-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        root = pattern;
        std::filesystem::create_directories(root + "/home");
        std::filesystem::create_directories(root + "/tmp");
        // Two pages of two columns with a table and a picture each.
        for (unsigned seed : {11u, 12u}) {
            const std::string path = root + "/page" + std::to_string(seed) + ".png";
            PageGenerator::CPage page = PageGenerator::TwoColumnPage(seed, 90, true);
            ASSERT_TRUE(PageGenerator::WritePng(page, path));
            pages.push_back(path);
            for (const std::string& word : EngineTesting::SplitWords(page.Texts[0].Text))
                words.push_back(word);
        }
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // The user defaults of the program's private home hold these export settings.
    void StoreUserSettings(NSDictionary* settings)
    {
        const std::string folder = root + "/home/config/Pelmark";
        std::filesystem::create_directories(folder);
        NSRef<NSMutableDictionary> defaults = NSMutableDictionary::dictionary();
        defaults->setObject(settings, text("packetOptions").get());
        ASSERT_TRUE(NSPropertyListWriteFile(defaults.get(), text((folder + "/com.zarvo.Pelmark.plist").c_str()).get(), 0600));
    }

    // Runs "Pelmark -file <pages> -lang English -out <output>" in the private home (without "-lang"
    // when no language is given).
    void Export(const std::string& output, const char* language = "English")
    {
        ASSERT_EQ(0, Run(output, language)) << EngineTesting::FileBytes(root + "/run.log");
        ASSERT_TRUE(std::filesystem::exists(output));
    }
    int Run(const std::string& output, const char* language)
    {
        std::vector<std::string> arguments = {"env", "HOME=" + root + "/home", "XDG_CONFIG_HOME=" + root + "/home/config",
                                              "XDG_DATA_HOME=" + root + "/home/data", "TMPDIR=" + root + "/tmp",
                                              "OMP_THREAD_LIMIT=1",
                                              SettingsTesting::Narrow(PObj::FileSystem::GetCurrentModuleDir()) + "Pelmark",
                                              "-file"};
        arguments.insert(arguments.end(), pages.begin(), pages.end());
        if (language)
            arguments.insert(arguments.end(), {"-lang", language});
        arguments.insert(arguments.end(), {"-out", output});
        return EngineTesting::RunTool(arguments, root + "/run.log");
    }

    // The count the program's statistics file holds for a value of a counter's parameter (the
    // values of a list joined with ","); 0 when there is none.
    uint64_t Counted(const wchar_t* group, const wchar_t* counter, const std::string& value)
    {
        const std::string file = root + "/home/data/Zarvo/com.zarvo.Pelmark/statistic.plist";
        NSRef<CVQStatisticContainer> saved = CVQStatisticContainer::createStatisticContainerFromURL(
            NSURL::fileURLWithPath(text(file.c_str()).get(), false).get());
        if (!saved)
            return 0;
        for (const NSRef<NSObject>& g : *saved->groups()) {
            auto* found = static_cast<CVQGroupContainer*>(g.get());
            if (found->name()->unicodeString() != group)
                continue;
            CVQCounterContainer* named = found->getCounterByName(NSString::stringWithUnicodeString(counter).get());
            if (!named)
                return 0;
            for (const NSRef<NSObject>& i : *named->parameters())
                if (static_cast<CVQParameterContainer*>(i.get())->stringValue()->utf8() == value)
                    return static_cast<CVQParameterContainer*>(i.get())->count();
        }
        return 0;
    }

    std::string DocumentXml(const std::string& docx)
    {
        const std::string xml = root + "/document.xml";
        EXPECT_EQ(0, EngineTesting::RunTool({"unzip", "-p", docx, "word/document.xml"}, xml));
        EXPECT_EQ(0, EngineTesting::RunTool({"xmllint", "--noout", xml}));
        return EngineTesting::FileBytes(xml);
    }

    static int Count(const std::string& haystack, const std::string& needle)
    {
        int count = 0;
        for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
            count++;
        return count;
    }

    std::string root;
    std::vector<std::string> pages;
    std::vector<std::string> words;
};

TEST_F(DocumentSettingsCommandLine, WithoutStoredSettingsTheApplicationsDefaultsKeepPagesAndPictures)
{
    Export(root + "/out.docx");
    const std::string document = DocumentXml(root + "/out.docx");
    // The second page begins on a page of its own; both pictures are kept.
    EXPECT_EQ(1, Count(document, "<w:type w:val=\"nextPage\"/>"));
    EXPECT_EQ(2, Count(document, "<w:drawing>"));
    EXPECT_EQ(0, EngineTesting::RunTool({"unzip", "-l", root + "/out.docx", "word/media/*"}));
    // Automatic paper: the page's own size.
    EXPECT_EQ(std::string::npos, document.find("w:w=\"11908\""));
}

TEST_F(DocumentSettingsCommandLine, TheUsersStoredSettingsReachTheExports)
{
    NSRef<NSMutableDictionary> settings = NSMutableDictionary::dictionary();
    settings->setObject(NSNumber::numberWithBool(true).get(), text("exportPdfMakePdfACompliant").get());
    settings->setObject(text("{8.5, 11}").get(), text("exportPdfPaperSize").get());
    settings->setObject(text("{8.27, 11.69}").get(), text("exportDocXPaperSize").get());
    settings->setObject(text("exportWideMargins").get(), text("exportDocXPaperMargins").get());
    settings->setObject(NSNumber::numberWithBool(false).get(), text("exportDocXKeepPictures").get());
    StoreUserSettings(settings.get());

    Export(root + "/out.docx");
    const std::string document = DocumentXml(root + "/out.docx");
    EXPECT_NE(std::string::npos, document.find("<w:pgSz w:w=\"11908\" w:h=\"16833\""));
    EXPECT_NE(std::string::npos,
              document.find("<w:pgMar w:top=\"1440\" w:right=\"2880\" w:bottom=\"1440\" w:left=\"2880\""));
    EXPECT_EQ(0, Count(document, "<w:drawing>"));
    EXPECT_EQ(1, Count(document, "<w:type w:val=\"nextPage\"/>"));

    // PDF becomes PDF/A, on letter paper.
    Export(root + "/out.pdf");
    ASSERT_EQ(0, EngineTesting::RunTool({"pdfinfo", "-f", "1", "-l", "2", root + "/out.pdf"}, root + "/info.txt"));
    EXPECT_EQ(2, Count(EngineTesting::FileBytes(root + "/info.txt"), "612 x 792 pts"))
        << EngineTesting::FileBytes(root + "/info.txt");
    ASSERT_EQ(0, EngineTesting::RunTool({"pdfinfo", "-meta", root + "/out.pdf"}, root + "/meta.txt"));
    EXPECT_NE(std::string::npos, EngineTesting::FileBytes(root + "/meta.txt").find("<pdfaid:part>"));
    ASSERT_EQ(0, EngineTesting::RunTool({"pdftotext", root + "/out.pdf", root + "/out.txt"}));
    const std::vector<std::string> read = EngineTesting::SplitWords(EngineTesting::FileBytes(root + "/out.txt"));
    int found = 0;
    for (const std::string& word : words)
        found += std::find(read.begin(), read.end(), word) != read.end() ? 1 : 0;
    EXPECT_GE(found, static_cast<int>(words.size()) * 8 / 10);

    // Both runs are counted in the user's statistics: two imports, one export of each format.
    EXPECT_EQ(2u, Counted(VQGroupImport, VQCounterImportEvents, "open"));
    EXPECT_EQ(1u, Counted(VQGroupExportEvents, VQCounterExportEventsFormat, "word"));
    EXPECT_EQ(1u, Counted(VQGroupExportEvents, VQCounterExportEventsFormat, "pdf"));
    EXPECT_EQ(2u, Counted(VQGroupExportPages, VQCounterExportPagesFormat, "pdf"));
    // The pages the runs opened: two PNG pages each, read as they were imported, none a photo.
    EXPECT_EQ(4u, Counted(VQGroupImport, VQCounterImportPages, "open"));
    EXPECT_EQ(4u, Counted(VQGroupImport, VQCounterImportPagesFormat, "png"));
    EXPECT_EQ(4u, Counted(VQGroupImport, VQCounterImportPagesAutoRead, "true"));
    EXPECT_EQ(0u, Counted(VQGroupImport, VQCounterImportPagesAutoRead, "false"));
    EXPECT_EQ(4u, Counted(VQGroupPreprocessing, VQCounterPreprocessedPagesPhoto, "false"));
}

TEST_F(DocumentSettingsCommandLine, TheSettingsLanguagesReadThePagesUnlessTheCommandLineNamesOthers)
{
    NSRef<NSMutableDictionary> settings = NSMutableDictionary::dictionary();
    settings->setObject(text("German").get(), text("preferencesRecognitionLanguages").get());
    StoreUserSettings(settings.get());
    Export(root + "/out.txt", "English");
    EXPECT_EQ(1u, Counted(VQGroupRecognition, VQCounterOCREventsLanguageExport, "English"));
    // Without "-lang" the user's languages read the pages: German, whose reader may not even be
    // installed here; English is never used.
    const int status = Run(root + "/again.txt", nullptr);
    EXPECT_EQ(1u, Counted(VQGroupRecognition, VQCounterOCREventsLanguageExport, "English"));
    if (status == 0)
        EXPECT_EQ(1u, Counted(VQGroupRecognition, VQCounterOCREventsLanguageExport, "German"));
    else
        EXPECT_NE(std::string::npos, EngineTesting::FileBytes(root + "/run.log").find("not been recognized"));
}

}  // namespace
