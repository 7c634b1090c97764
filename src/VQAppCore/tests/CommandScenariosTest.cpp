// Scenarios built from command lines and by the ready-made builders, read back from the recording
// executor or from the scenario itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLineTesting.h"
#include "Engine/Languages.h"
#include "Engine/Options.h"
#include "PObj/Core.h"
#include "PObj/Strings.h"
#include "PacketDocTesting.h"
#include "SettingsTestObjects.h"
#include "VQAppCore/CommandLineInfo.h"
#include "VQAppCore/CommandScenarios.h"
#include "VQAppCore/PacketOptions.h"

namespace {

// Compares scenarios by turning each operation into a short text and checking the whole list
// against a table. Command lines are parsed into a CCommandLineInfo and given to CPelmCmdManager,
// whose run is read back from the recording executor, while the ready-made builders fill a
// CTAScenario that is read directly. The send destinations and the mail flag in SettingsTesting
// are shared by the tests, so they are set before a scenario is built and cleared afterwards. A
// batch that is still open is closed before a command line that is to run gets the document.
std::string narrow(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

// One operation as "type" followed by its stored settings that the builders write.
std::string Describe(const CTAOperation* operation)
{
    // The type number comes first and is the whole text for a class not handled below; this is how
    // a bare "5", the recognition step, gets into the tables.
    std::string text = std::to_string(operation->GetType());
    if (auto open = dynamic_cast<const CTAOpenImages*>(operation)) {
        text += " mode=" + std::to_string(open->GetSettings().mode) + " files=";
        // The bar follows every name, so two files read "a|b|" and an empty list leaves "files=".
        for (const CTAOpenImagesSettings::CFile& file : open->GetSettings().files)
            text += narrow(file.fileName) + "|";
    } else if (auto scan = dynamic_cast<const CTAScanImages*>(operation)) {
        text += " scannerName=" + narrow(scan->GetSettings().scannerName);
    } else if (auto exportOperation = dynamic_cast<const CTAExport*>(operation)) {
        const CTAExportSettings& s = exportOperation->GetSettings();
        text += " mode=" + std::to_string(s.mode) + " exportFormat=" + std::to_string(s.exportFormat);
        // Target path and name are described only for an export that runs by itself. In the other
        // mode the text stops after the format, as in "7 mode=0 exportFormat=1".
        if (s.mode == CTAExportSettings::M_Execute)
            text += " fileExportMode=" + std::to_string(s.fileExportMode) + " filePath=" + narrow(s.filePath) +
                    " fileName=" + narrow(s.fileName) + " openAfterExport=" + std::to_string(s.openAfterExport);
    } else if (auto send = dynamic_cast<const CTASendTo*>(operation)) {
        text += " mode=" + std::to_string(send->GetSettings().mode) +
                " sendToDestination=" + std::to_string(send->GetSettings().sendToDestination);
    } else if (auto mail = dynamic_cast<const CTAMailDocument*>(operation)) {
        text += " exportFormat=" + std::to_string(mail->GetSettings().exportFormat) +
                " fileExportMode=" + std::to_string(mail->GetSettings().fileExportMode);
    } else if (auto save = dynamic_cast<const CTASaveImages*>(operation)) {
        text += " mode=" + std::to_string(save->GetSettings().mode);
    }
    return text;
}

// The list keeps the order of the scenario, so comparing it also checks that opening or scanning
// comes before recognition and recognition before the result.
std::vector<std::string> Describe(const CTAScenario& scenario)
{
    std::vector<std::string> operations;
    for (int i = 0; i < scenario.GetCount(); i++)
        operations.push_back(Describe(scenario.GetOperation(i)));
    return operations;
}

// True only for an internal error, which is thrown as a pointer and released here. Other
// exceptions pass through to the test framework.
bool Throws(const std::function<void()>& call)
{
    try {
        call();
    } catch (PObj::CInternalError* e) {
        e->Delete();
        return true;
    }
    return false;
}

class CommandScenariosTest : public PacketDocTesting::CPacketDocTest {
protected:
    void TearDown() override
    {
        // Both functions answer references to shared settings, so changes would outlive the test
        // if they were not undone here.
        SettingsTesting::AvailableSendDestinations().clear();
        SettingsTesting::SendByMailAvailable() = false;
        PacketDocTesting::CPacketDocTest::TearDown();
    }
    // The arguments after the program, each quoted as the process command line holds it.
    static void Parse(CCommandLineInfo& info, const std::vector<std::string>& arguments)
    {
        // The first word of a process command line is the program, so one has to stand here or the
        // first argument would be taken for it.
        PObj::CUnicodeString line = L"pelmark";
        // Quoting keeps "/tmp/a b.png" one argument although the line is split again at blanks.
        for (const std::string& argument : arguments)
            line += L" " + PObj::QuoteCommandLineArgument(PObj::CUnicodeString(argument.c_str(), PObj::CP_UTF8));
        info.DoParseProcessLine(line.Ptr());
    }
};

TEST_F(CommandScenariosTest, CommandLinesRunTheirScenarioInANewUntitledDocument)
{
    using CommandLineTesting::EncodeOutValue;
    // Both file names are expected in a single opening operation, in the order typed.
    const std::string open = "2 mode=1 files=/tmp/a b.png|/tmp/ü.tif|";
    const struct {
        std::vector<std::string> arguments;
        std::vector<int> available;  // send-to destinations; 100 stands for mail
        // The "-out" row shows the path being split after its last slash, "/tmp/out dir/" and "r
        // é.pptx". The "-lang" row adds no operation: a language changes the options and not the
        // scenario.
        std::vector<std::string> operations;
    } cases[] = {
        {{"-scan"}, {}, {"0 scannerName=", "5"}},
        {{"-scan", "Flatbed ü"}, {}, {"0 scannerName=Flatbed ü", "5"}},
        {{"/tmp/a b.png", "/tmp/ü.tif", "-out", EncodeOutValue("/tmp/out dir/r é.pptx")},
         {},
         {open, "5", "7 mode=1 exportFormat=17 fileExportMode=0 filePath=/tmp/out dir/ fileName=r é.pptx openAfterExport=0"}},
        {{"/tmp/a b.png", "/tmp/ü.tif", "-send", "Mail"}, {100}, {open, "5", "9 exportFormat=0 fileExportMode=0"}},
        {{"/tmp/a b.png", "/tmp/ü.tif", "-send", "MSExcel"}, {2}, {open, "5", "8 mode=1 sendToDestination=2"}},
        {{"/tmp/a b.png", "/tmp/ü.tif", "-lang", "German"}, {}, {open, "5"}},
    };
    for (const auto& c : cases) {
        // Every row starts from an empty desktop; otherwise the mail program or Excel of one row
        // would still be there for the next.
        SettingsTesting::AvailableSendDestinations().clear();
        SettingsTesting::SendByMailAvailable() = false;
        for (int destination : c.available) {
            if (destination == 100)
                SettingsTesting::SendByMailAvailable() = true;
            else
                SettingsTesting::AvailableSendDestinations().push_back(destination);
        }
        CCommandLineInfo info;
        Parse(info, c.arguments);
        ASSERT_TRUE(info.IsValidProcessMode()) << c.arguments[0];
        // The recording grows over the rows, so the count is taken before the run and the check
        // below asks for exactly one more.
        size_t runs = factory.recording.Runs.size();
        // As at start-up: no document is open yet.
        if (document->HasBatch()) {
            ASSERT_TRUE(document->CloseBatch(false));
        }
        CPelmCmdManager manager(info, document);
        // Checked ahead of Process, since the constructor alone already has to provide the new
        // untitled document.
        EXPECT_TRUE(document->IsUntitledBatch());
        manager.Process();
        ASSERT_EQ(runs + 1, factory.recording.Runs.size());
        const PacketDocTesting::CRecordedRun& run = factory.recording.Runs.back();
        // A run started from the command line carries no scenario name and no pages chosen
        // beforehand; its pages come from its own first operation.
        EXPECT_EQ("", run.Name);
        EXPECT_TRUE(run.Pages.empty());
        EXPECT_EQ(c.operations, Describe(*run.Scenario)) << c.arguments.back();
        // Let the run end before the next command line.
        while (document->GetExecutor() != nullptr && document->GetExecutor()->InProcess())
            document->GetExecutor()->Execute();
    }
}

// A destination the desktop lacks fails the command line's job before it runs, naming the
// destination and why; no export dialog stands in for it.
TEST_F(CommandScenariosTest, ASendToADestinationTheDesktopLacksFailsTheJob)
{
    const struct {
        const char* destination;
        // The Excel row lists another destination, so having some application available is not
        // enough: the one asked for must be there.
        std::vector<int> available;
        // The message spells the destination in its own way and not as typed: "wordpro" is
        // reported as WordPro.
        const char* message;
    } cases[] = {
        {"MSExcel", {1}, "cannot send to MSExcel: no application of this desktop takes its documents"},
        {"PowerPoint", {}, "cannot send to PowerPoint: no application of this desktop takes its documents"},
        {"WordPerfect", {}, "cannot send to WordPerfect: it is reached only by an automation this desktop does not have"},
        {"wordpro", {}, "cannot send to WordPro: it is reached only by an automation this desktop does not have"},
        {"Mail", {}, "cannot send to Mail: this desktop has no mail program (xdg-email)"},
    };
    for (const auto& c : cases) {
        SettingsTesting::AvailableSendDestinations() = c.available;
        SettingsTesting::SendByMailAvailable() = false;
        CCommandLineInfo info;
        Parse(info, {"/tmp/a.png", "-send", c.destination});
        // The command line itself is valid, so the failure below is due to the desktop and not to
        // parsing.
        ASSERT_TRUE(info.IsValidProcessMode()) << c.destination;
        if (document->HasBatch()) {
            ASSERT_TRUE(document->CloseBatch(false));
        }
        const size_t runs = factory.recording.Runs.size();
        std::string message;
        // Construction and Process are both inside the block, so the test holds whichever of them
        // reports the missing destination.
        try {
            CPelmCmdManager manager(info, document);
            manager.Process();
        } catch (PObj::CInternalError* e) {
            e->Delete();
            // A fixed text that equals none of the expected messages, so an internal error cannot
            // pass for the proper refusal.
            message = "internal error";
        } catch (PObj::CException* e) {
            // The text is copied before Delete, which releases the exception that holds it.
            message = narrow(e->MessageText());
            e->Delete();
        }
        EXPECT_EQ(message, c.message) << c.destination;
        EXPECT_EQ(runs, factory.recording.Runs.size()) << "nothing ran";
    }
    SettingsTesting::AvailableSendDestinations().clear();
}

TEST_F(CommandScenariosTest, KnownLanguagesReplaceTheRecognitionLanguageUnknownOnesAreDropped)
{
    // Reads the languages from the document's batch options at the moment of the call, so it can
    // be used again after each manager.
    auto languages = [this] {
        PObj::CArray<PObj::CUnicodeString> names;
        document->PacketOptions()->BatchOptions()->OCROptions()->GetRecognitionLanguage()->GetNames(names);
        std::string text;
        for (int i = 0; i < names.Size(); i++)
            text += narrow(names[i]) + "|";
        return text;
    };
    CCommandLineInfo unknown;
    Parse(unknown, {"/tmp/a.png", "-lang", "Klingon"});
    // Constructing the manager is enough to apply the languages; Process is not called in this
    // test. "Klingon" is dropped, and since nothing known is left, English stays.
    CPelmCmdManager first(unknown, document);
    EXPECT_EQ("English|", languages());

    CCommandLineInfo known;
    // Known names count in any case and the unknown one between them is skipped. The expected list
    // has English first although German was typed first, so it does not follow the typed order.
    Parse(known, {"/tmp/a.png", "-lang", "gERMAN", "Klingon", "english"});
    // The second manager needs a document without an open batch, as at start-up.
    ASSERT_TRUE(document->CloseBatch(false));
    CPelmCmdManager manager(known, document);
    EXPECT_EQ("English|German|", languages());
}

TEST_F(CommandScenariosTest, OnlyProcessCommandLinesBuildAScenario)
{
    CCommandLineInfo plain;
    Parse(plain, {"-Automation"});
    // Closed first so that the error below can come only from the kind of command line.
    if (document->HasBatch()) {
        ASSERT_TRUE(document->CloseBatch(false));
    }
    EXPECT_TRUE(Throws([&] { CPelmCmdManager manager(plain, document); }));
    CCommandLineInfo files;
    Parse(files, {"/tmp/a.png"});
    // Here the command line is a proper one and the missing document is the error.
    EXPECT_TRUE(Throws([&] { CPelmCmdManager manager(files, nullptr); }));
}

TEST(CreateScenarioBuilders, ReadyMadeScenarios)
{
    // Only destination 2 is listed. The Excel rows therefore expect a send, operation 8, and the
    // conversion to Word an export, operation 7. The Outlook send row expects destination 3
    // although it is not listed.
    SettingsTesting::AvailableSendDestinations() = {2};
    const CreateScenario::CFileNames files = {L"/tmp/a.png"};
    const std::string open = "2 mode=1 files=/tmp/a.png|";
    CTAScenario scenario;
    // This leftover, and later the result of the previous row, would show up as extra operations
    // in front if a builder appended to the scenario instead of replacing its contents.
    CreateScenario::AddRecognizeOperation(&scenario);  // every builder starts afresh
    const struct {
        std::function<void(CTAScenario*)> build;
        std::vector<std::string> operations;
    } cases[] = {
        {[&](CTAScenario* s) { CreateScenario::CreateShellConvertToMSWordScenario(s, files); },
         {open, "5", "7 mode=0 exportFormat=1"}},
        {[&](CTAScenario* s) { CreateScenario::CreateShellConvertToMSExcelScenario(s, files); },
         {open, "5", "8 mode=1 sendToDestination=2"}},
        {[&](CTAScenario* s) { CreateScenario::CreateShellConvertToPDFScenario(s, files); },
         {open, "5", "7 mode=0 exportFormat=6"}},
        {[&](CTAScenario* s) { CreateScenario::CreateMSOScanToExcelScenario(s); },
         {"0 scannerName=", "5", "8 mode=1 sendToDestination=2"}},
        {[&](CTAScenario* s) { CreateScenario::CreateMSOOpenToExcelScenario(s); },
         {"2 mode=0 files=", "5", "8 mode=1 sendToDestination=2"}},
        {[&](CTAScenario* s) { CreateScenario::CreateMSOOutlookSaveScenario(s, files); },
         {open, "5", "7 mode=0 exportFormat=0"}},
        {[&](CTAScenario* s) { CreateScenario::CreateMSOOutlookSendScenario(s, files, STD_PowerPoint); },
         {open, "5", "8 mode=1 sendToDestination=3"}},
        {[&](CTAScenario* s) { CreateScenario::CreateStartScanToWordScenario(s); },
         {"0 scannerName=", "5", "7 mode=0 exportFormat=1"}},
        {[&](CTAScenario* s) { CreateScenario::CreateStartScanToExcelScenario(s); },
         {"0 scannerName=", "5", "8 mode=1 sendToDestination=2"}},
        {[&](CTAScenario* s) { CreateScenario::CreateStartScanToPdfScenario(s); },
         {"0 scannerName=", "5", "7 mode=0 exportFormat=6"}},
        {[&](CTAScenario* s) { CreateScenario::CreateStartOpenToWordScenario(s); },
         {"2 mode=0 files=", "5", "7 mode=0 exportFormat=1"}},
        {[&](CTAScenario* s) { CreateScenario::CreateStartScanToImagesScenario(s); }, {"0 scannerName=", "10 mode=0"}},
        {[&](CTAScenario* s) { CreateScenario::CreateMSOScanToWordScenario(s, true); },
         {"0 scannerName=", "5", "8 mode=1 sendToDestination=1"}},
    };
    // The index is printed on failure, because the builders in the table have no names of their
    // own to show.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        cases[i].build(&scenario);
        EXPECT_EQ(cases[i].operations, Describe(scenario)) << i;
    }

    // Word by a temporary file: its name without extension in the temporary folder, new each time.
    PObj::CUnicodeString file = CreateScenario::CreateMSOOpenToWordScenario(&scenario, false);
    // An assertion that ends the test, because the next line takes the operation at index 2 and
    // needs it to exist.
    ASSERT_EQ(3, scenario.GetCount());
    // All reads of these settings come before the scenario is built again below, which replaces
    // the operation they were taken from.
    const CTAExportSettings& saved = dynamic_cast<CTAExport*>(scenario.GetOperation(2))->GetSettings();
    EXPECT_EQ(CTAExportSettings::M_Execute, saved.mode);
    EXPECT_EQ(Engine::BEF_DOC, saved.exportFormat);
    // Plain joining gives back the returned name, so the path part must end with its separator.
    EXPECT_EQ(file, saved.filePath + saved.fileName);
    EXPECT_EQ(-1, saved.fileName.Find(L'.'));
    EXPECT_NE(file, CreateScenario::GetTemporaryFile());
    // With true no temporary file is involved and the returned name is empty, so a caller can tell
    // the two ways apart by it.
    EXPECT_TRUE(CreateScenario::CreateMSOOpenToWordScenario(&scenario, true).IsEmpty());

    // The clipboard is neither available nor has an export stand-in.
    scenario.DeleteAll();
    // False means that nothing was added, which the count of 0 confirms; the scenario was emptied
    // first so that the count can show it.
    EXPECT_FALSE(CreateScenario::AddSaveResultOperation(&scenario, STD_Clipboard));
    EXPECT_EQ(0, scenario.GetCount());
    // This test has no fixture to tidy up after it, so it clears the shared list itself.
    SettingsTesting::AvailableSendDestinations().clear();
    EXPECT_TRUE(Throws([] { CreateScenario::AddRecognizeOperation(nullptr); }));
    EXPECT_TRUE(Throws([] { CreateScenario::AddCmdMailOperation(nullptr); }));

    // The convertor: the web browser exports the Unicode HTML; a value without a pair is an error.
    EXPECT_EQ(Engine::BEF_HTMLUnicode, CreateScenario::SentToExportConvertor().Convert(STD_WebBrowser));
    // CanConvert is the question to ask first, as Convert treats the same value as an internal
    // error and does not answer a default format.
    EXPECT_FALSE(CreateScenario::SentToExportConvertor().CanConvert(STD_Clipboard));
    EXPECT_TRUE(Throws([] { CreateScenario::SentToExportConvertor().Convert(STD_Clipboard); }));
}

}  // namespace
