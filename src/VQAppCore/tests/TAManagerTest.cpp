// The named scenarios: identifiers, unique names, the built-in scenarios, repeated exports, and the
// named-scenario file with what it must never do to the user's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "PObjTesting.h"
#include "TARestTesting.h"
#include "Toolset/Xml/XmlTools.h"
#include "VQAppCore/TAManager.h"
#include "VQAppCore/TAExportOperation.h"
#include "VQAppCore/TASaveOperations.h"
#include "VQAppCore/TASendToOperation.h"

namespace {

using PObjTesting::RaisesInternalError;
using PObjTesting::W;
using TARestTesting::Narrow;

// Lists the operation types in scenario order, so two scenarios can be compared by their steps
// without looking at the settings.
std::vector<int> typesOf(const CTAScenario& scenario)
{
    std::vector<int> types;
    for (int i = 0; i < scenario.GetCount(); i++)
        types.push_back(scenario.GetOperation(i)->GetType());
    return types;
}

// Appends to the scenario it is given and returns that same object, not a copy. Calling it twice
// on one scenario would leave two recognition steps.
CTAScenario& recognizeScenario(CTAScenario& scenario)
{
    scenario.AddByType(TAOT_Recognize, -1);
    return scenario;
}

// Gives each test an empty manager, so identifiers start at 1, and a folder for the files it
// writes.
class TAManagerTest : public ::testing::Test {
protected:
    TAManagerTest() : folder("pelm-tamanager") {}

    // Stands before the manager because members are built in order of declaration and destroyed in
    // reverse: the registration is in place before the manager exists and outlasts it.
    TARestTesting::CSendOutRegistration sendOut;
    TARestTesting::CTempFolder folder;
    CTAManager manager;
};

TEST_F(TAManagerTest, IdentifiersGrowAndNamesStayUnique)
{
    CTAScenario scenario;
    recognizeScenario(scenario);
    // The same scenario object is added three times under one name, so any difference between the
    // entries comes from the manager.
    const CTAScenarioID first = manager.Add(L"Task", scenario);
    const CTAScenarioID second = manager.Add(L"Task", scenario);
    const CTAScenarioID third = manager.Add(L"Task", scenario);
    EXPECT_EQ(1, first.Value());
    EXPECT_EQ(2, second.Value());
    EXPECT_EQ(3, third.Value());
    EXPECT_EQ(0, manager.GetIndex(first));
    EXPECT_EQ(2, manager.GetIndex(third));
    // An identifier that was never given out and a default one both answer -1, which is no error
    // for GetIndex.
    EXPECT_EQ(-1, manager.GetIndex(CTAScenarioID(4)));
    EXPECT_EQ(-1, manager.GetIndex(CTAScenarioID()));
    EXPECT_EQ(L"Task", W(manager.GetName(0)));
    EXPECT_EQ(L"Task (1)", W(manager.GetName(1)));
    EXPECT_EQ(L"Task (2)", W(manager.GetName(2)));
    // The copy is the manager's own.
    EXPECT_EQ(std::vector<int>{TAOT_Recognize}, typesOf(manager.Get(first).scenario));
    // Different operation objects show that the steps were duplicated, so later changes to the
    // local scenario do not reach the stored one.
    EXPECT_NE(scenario.GetOperation(0), manager.Get(first).scenario.GetOperation(0));

    // Renaming to its own bare name takes the next suffix, because its own name is taken too.
    manager.Rename(2, L"Task");
    EXPECT_EQ(L"Task (3)", W(manager.GetName(2)));
    // A name equal to the current one is left alone. Were it treated as taken, like the bare name
    // before, the result would be "Task (3) (1)".
    manager.Rename(2, L"Task (3)");
    EXPECT_EQ(L"Task (3)", W(manager.GetName(2)));
    EXPECT_TRUE(manager.HasName(L"Task (3)"));
    // Names are compared with regard to case, so "task (3)" would be free to use.
    EXPECT_FALSE(manager.HasName(L"task (3)"));

    // Deleting leaves the identifiers of the others; new ones keep growing.
    manager.Delete(1);
    // The third scenario moves from index 2 to 1 while its identifier stays 3. Indexes are valid
    // only until the next deletion; identifiers are what a caller should keep.
    EXPECT_EQ(1, manager.GetIndex(third));
    // Two scenarios are left, yet the next identifier is 4: numbering follows the identifiers
    // given out and not the count.
    EXPECT_EQ(4, manager.Add(L"Other", scenario).Value());
    // A user scenario that exists has no icon and answers -1, whereas an identifier the manager
    // does not hold raises an internal error, as the table below checks.
    EXPECT_EQ(-1, manager.GetIconID(first));
    manager.Clean();
    EXPECT_EQ(0, manager.Count());
    // Clean starts the numbering over, so an identifier kept from before it may later name a
    // different scenario.
    EXPECT_EQ(1, manager.Add(L"Again", scenario).Value());

    // The misuses of the interface.
    const struct {
        // The manager holds one scenario here, so index 1 is the first invalid one. Each call is
        // wrapped in a function, so that it runs inside the check that expects the error.
        const char* what;
        std::function<void()> call;
    } errors[] = {
        {"empty name", [&] { manager.Add(L"", scenario); }},
        {"bad index", [&] { manager.GetName(1); }},
        {"negative index", [&] { manager.HasType(-1, 1); }},
        {"rename empty", [&] { manager.Rename(0, L""); }},
        {"delete bad", [&] { manager.Delete(5); }},
        {"icon of absent", [&] { manager.GetIconID(CTAScenarioID(9)); }},
        {"predefined into a filled manager", [&] { manager.createPredefined(); }},
    };
    for (const auto& error : errors)
        EXPECT_TRUE(RaisesInternalError(error.call)) << error.what;
    // The refused calls must have added and removed nothing.
    EXPECT_EQ(1, manager.Count());
}

TEST_F(TAManagerTest, TheSixBuiltInScenarios)
{
    // Needs an empty manager; the test before this one shows that a filled one is refused.
    manager.createPredefined();
    ASSERT_EQ(6, manager.Count());
    const struct {
        // The ampersands belong to the stored name and are compared as they stand.
        const wchar_t* name;
        // The step types as plain numbers, in order. The casts below show that a list ending in 8
        // ends with a send-to operation, and the one ending in 10 with saving images.
        std::vector<int> types;
        int destination;  // of the send-to operation; -1 none
        int icon;
    } expected[] = {
        {L"Scan to &Microsoft Word", {1, 0, 5, 8}, 1, 0},
        {L"Scan to Microsoft E&xcel", {1, 0, 5, 8}, 2, 2},
        {L"Sca&n to PDF", {1, 0, 5, 8}, 4, 3},
        {L"Scan to Image Fi&le", {1, 0, 10}, -1, 5},
        {L"Convert PDF/Ima&ges to Microsoft Word", {1, 2, 5, 8}, 1, 1},
        {L"&Convert Photo to Microsoft Word", {1, 2, 5, 8}, 1, 4},
    };
    for (int i = 0; i < 6; i++) {
        const CTAManager::CTAScenarioHolder& holder = manager.Get(i);
        EXPECT_EQ(expected[i].name, W(holder.name)) << i;
        EXPECT_EQ(expected[i].types, typesOf(holder.scenario)) << i;
        EXPECT_EQ(expected[i].icon, manager.GetIconID(holder.id)) << i;
        EXPECT_TRUE(manager.HasType(i, CTAManager::F_BuiltIn));
        // The built-in scenarios take the first identifiers in table order, so the one at index 0
        // has identifier 1 and the last has 6.
        EXPECT_EQ(i + 1, holder.id.Value());
        const CTAOperation* last = holder.scenario.GetOperation(holder.scenario.GetCount() - 1);
        // A destination of -1 chooses the other branch: that scenario ends by saving images and
        // must ask with a dialog, while the send-to ones execute directly.
        if (expected[i].destination != -1) {
            const CTASendToSettings& settings = dynamic_cast<const CTASendTo*>(last)->GetSettings();
            EXPECT_EQ(CTASendToSettings::M_Execute, settings.mode) << i;
            EXPECT_EQ(expected[i].destination, settings.sendToDestination) << i;
        } else {
            EXPECT_EQ(CTASaveImagesSettings::M_ShowDialog, dynamic_cast<const CTASaveImages*>(last)->GetSettings().mode);
        }
    }
    // Built-in scenarios are neither changed nor deleted.
    CTAScenario scenario;
    EXPECT_TRUE(RaisesInternalError([&] { manager.Delete(0); }));
    EXPECT_TRUE(RaisesInternalError([&] { manager.Modify(0, scenario); }));
    // The refused deletion and change must have left the six in place.
    EXPECT_EQ(6, manager.Count());

    // A user scenario added later that cannot run: the send-to destination is not reachable.
    TARestTesting::SendOutRecord().availableDestinations = {0};
    CTAScenario unreachable;
    CTASendTo* send = dynamic_cast<CTASendTo*>(unreachable.AddByType(TAOT_SendTo, -1));
    // The destination is not set here. As the scenario becomes executable once 1 joins the
    // available list, the default destination is 1.
    CTASendToSettings settings(send->GetSettings());
    settings.mode = CTASendToSettings::M_Execute;
    send->SetSettings(settings);
    const CTAScenarioID id = manager.Add(L"Send", unreachable);
    // The user scenario stands after the built-in ones, so its index is looked up from the
    // identifier and not assumed.
    EXPECT_FALSE(manager.CanBeExecute(manager.GetIndex(id)));
    EXPECT_FALSE(manager.HasType(manager.GetIndex(id), 3));
    TARestTesting::SendOutRecord().availableDestinations = {0, 1};
    // The same scenario is stored again after the list of destinations has changed, and the
    // manager is asked after that.
    manager.Modify(manager.GetIndex(id), unreachable);
    EXPECT_TRUE(manager.CanBeExecute(manager.GetIndex(id)));
    // A scenario without operations has nothing that could prevent it from running.
    EXPECT_TRUE(CTAManager::canBeExecute(CTAScenario()));
}

TEST_F(TAManagerTest, RepeatedExportsAreFilteredKeepingTheFirst)
{
    CTAScenario scenario;
    // Text and RTF occur twice and PDF once, so two of the five exports are repeats.
    const int formats[] = {Engine::BEF_TXT, Engine::BEF_RTF, Engine::BEF_TXT, Engine::BEF_RTF, Engine::BEF_PDF};
    for (int format : formats) {
        // A recognition step stands before each export, to show that the filter leaves repeated
        // steps of other kinds alone.
        scenario.AddByType(TAOT_Recognize, -1);
        CTAExport* exportOperation = dynamic_cast<CTAExport*>(scenario.AddByType(TAOT_Export, -1));
        CTAExportSettings settings(exportOperation->GetSettings());
        settings.exportFormat = format;
        exportOperation->SetSettings(settings);
    }
    // Works directly on the scenario passed in, which therefore holds fewer operations afterwards.
    CTAManager::filterSameExportOperations(scenario);
    std::vector<int> kept;
    for (int i = 0; i < scenario.GetCount(); i++)
        if (const CTAExport* exportOperation = dynamic_cast<const CTAExport*>(scenario.GetOperation(i)))
            kept.push_back(exportOperation->GetSettings().exportFormat);
    // The extra parentheses keep the commas of the list from being taken as separators of the
    // macro's arguments.
    EXPECT_EQ((std::vector<int>{Engine::BEF_TXT, Engine::BEF_RTF, Engine::BEF_PDF}), kept);
    // Five recognition steps and three exports remain of the ten operations added.
    EXPECT_EQ(8, scenario.GetCount());
}

TEST_F(TAManagerTest, TheFileIsUtf16WithItsMarkAndHoldsOnlyUserScenarios)
{
    // The built-in scenarios are present while saving, so the count of 2 after loading proves that
    // they were left out of the file.
    manager.createPredefined();
    CTAScenario scenario;
    recognizeScenario(scenario);
    manager.Add(L"Mine", scenario);
    manager.Add(L"Mine", scenario);
    const std::string path = folder.Path("TAScenarios.fta");
    manager.SaveUserScenarios(TARestTesting::Wide(path));
    const std::string bytes = TARestTesting::ReadFile(path);
    ASSERT_GE(bytes.size(), 4u);
    // The byte order mark FF FE is followed by "<" as two bytes, low byte first. The length 4 is
    // given because the text ends in a zero byte, which would otherwise cut it short.
    EXPECT_EQ(std::string("\xFF\xFE<\0", 4), bytes.substr(0, 4));
    // Nothing is left beside it.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder.Root()), std::filesystem::directory_iterator()));

    CTAManager loaded;
    loaded.LoadUserScenarios(TARestTesting::Wide(path));
    ASSERT_EQ(2, loaded.Count());
    EXPECT_EQ(L"Mine", W(loaded.GetName(0)));
    EXPECT_EQ(L"Mine (1)", W(loaded.GetName(1)));
    EXPECT_EQ(std::vector<int>{TAOT_Recognize}, typesOf(loaded.Get(0).scenario));
    // What comes from a file is a user scenario and can thus be changed and deleted.
    EXPECT_FALSE(loaded.HasType(0, CTAManager::F_BuiltIn));

    // Importing appends and answers the new identifiers in file order, each name made unique.
    std::vector<CTAScenarioID> ids;
    // The same file is read into a manager that already holds its scenarios, so each name clashes.
    loaded.ImportScenarios(TARestTesting::Wide(path), ids);
    ASSERT_EQ(2u, ids.size());
    // The two loaded scenarios have identifiers 1 and 2, so the imported ones continue at 3.
    EXPECT_EQ(3, ids[0].Value());
    EXPECT_EQ(L"Mine (2)", W(loaded.Get(ids[0]).name));
    // The suffix is added to the whole name. "Mine (1)" is taken and becomes "Mine (1) (1)"; the
    // number already in it is not counted up.
    EXPECT_EQ(L"Mine (1) (1)", W(loaded.Get(ids[1]).name));

    // Two scenarios of one name in a file: the second takes the suffix.
    TARestTesting::WriteFile(folder.Path("same.fta"),
                             "<root><namedScenarios>"
                             "<namedScenario name='Same'><scenario><recognize><taSettings/></recognize></scenario></namedScenario>"
                             "<namedScenario name='Same'><scenario/></namedScenario>"
                             "</namedScenarios></root>");
    CTAManager same;
    // This file is written as plain bytes without a mark, which loading accepts as well as the
    // form it saves.
    same.LoadUserScenarios(folder.Wide("same.fta"));
    ASSERT_EQ(2, same.Count());
    EXPECT_EQ(L"Same", W(same.GetName(0)));
    EXPECT_EQ(L"Same (1)", W(same.GetName(1)));
    EXPECT_EQ(std::vector<int>{TAOT_Recognize}, typesOf(same.Get(0).scenario));
    // A named scenario without steps is kept as an empty one, not skipped.
    EXPECT_EQ(0, same.Get(1).scenario.GetCount());
}

TEST_F(TAManagerTest, AFileWithEveryOperationTypeReadsBackUnchanged)
{
    CTAScenario scenario;
    // Walks through the numeric values of the types, leaving out two of them. The operations added
    // after the loop are thus second ones of their type, this time with settings that differ from
    // the defaults.
    for (int type = 0; type <= TAOT_AdjustLevels; type++)
        if (type != TAOT_Custom && type != TAOT_LoadBlocks)
            scenario.AddByType(static_cast<TTAOperationType>(type), -1);
    // A layout that loads blocks, and operations with settings of their own element.
    CTALayout* layout = dynamic_cast<CTALayout*>(scenario.AddByType(TAOT_Layout, -1));
    CTALayoutSettings layoutSettings(layout->GetSettings());
    layoutSettings.mode = CTALayoutSettings::M_BlockFile;
    layoutSettings.blockFileName = L"/templates/areas.blk";
    layout->SetSettings(layoutSettings);
    CTASendTo* send = dynamic_cast<CTASendTo*>(scenario.AddByType(TAOT_SendTo, -1));
    CTASendToSettings sendSettings(send->GetSettings());
    sendSettings.mode = CTASendToSettings::M_Execute;
    sendSettings.optionsMode = 1;
    sendSettings.sendToDestination = 2;
    // Zero is a value that could easily be taken for a missing one, so it is set here and looked
    // for after reading.
    sendSettings.exportOptions->PDFExportOptions()->SetQuality(0);
    send->SetSettings(sendSettings);
    CTAMailDocument* mail = dynamic_cast<CTAMailDocument*>(scenario.AddByType(TAOT_MailDocument, -1));
    CTAMailDocumentSettings mailSettings(mail->GetSettings());
    mailSettings.optionMode = 1;
    mailSettings.needSendStatistic = false;
    mail->SetSettings(mailSettings);
    CTAExport* exportOperation = dynamic_cast<CTAExport*>(scenario.AddByType(TAOT_Export, -1));
    CTAExportSettings exportSettings(exportOperation->GetSettings());
    exportSettings.mode = CTAExportSettings::M_Execute;
    exportSettings.optionsMode = 1;
    exportSettings.exportFormat = Engine::BEF_TXT;
    exportSettings.filePath = L"/exports";
    exportSettings.fileName = L"pages.txt";
    exportOperation->SetSettings(exportSettings);
    // Taken before saving, as the list the loaded scenario has to match in number and order.
    const std::vector<int> types = typesOf(scenario);

    manager.Add(L"Everything", scenario);
    const std::string first = folder.Path("first.fta");
    manager.SaveUserScenarios(TARestTesting::Wide(first));
    CTAManager read;
    read.LoadUserScenarios(TARestTesting::Wide(first));
    ASSERT_EQ(1, read.Count());
    EXPECT_EQ(L"Everything", W(read.GetName(0)));
    EXPECT_EQ(types, typesOf(read.Get(0).scenario));
    const std::string second = folder.Path("second.fta");
    read.SaveUserScenarios(TARestTesting::Wide(second));
    const std::string bytes = TARestTesting::ReadFile(first);
    // Saving what was read must give the same bytes, so a written setting that is lost or altered
    // on the way in shows here, even without a check of its own.
    EXPECT_EQ(bytes, TARestTesting::ReadFile(second));

    // The operations' own elements are in the file.
    std::wstring text;
    // Turns the UTF-16 bytes into characters, starting at 2 to skip the mark. The low byte comes
    // first, so 3C 00 gives 0x3C, which is "<". The casts to unsigned keep bytes from 0x80 up from
    // becoming negative and spoiling the upper half.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    // The mail operation's mode is written as optionMode and the others' as optionsMode. Both were
    // set to 1 and must appear as the word loadOptions, not as a number.
    for (const wchar_t* expected : {L"<uiSettings", L"useBatch", L"optionMode=\"loadOptions\"",
                                    L"optionsMode=\"loadOptions\"", L"<ExportSettings", L"spelling"})
        EXPECT_NE(std::wstring::npos, text.find(expected)) << Narrow(PObj::CUnicodeString(expected));
    const CTASendTo* sendRead = nullptr;
    // The last match is kept, because the send-to operation with the changed settings was appended
    // after the one from the loop.
    for (int i = 0; i < read.Get(0).scenario.GetCount(); i++)
        if (auto found = dynamic_cast<const CTASendTo*>(read.Get(0).scenario.GetOperation(i)))
            sendRead = found;
    ASSERT_NE(nullptr, sendRead);
    EXPECT_EQ(0, sendRead->GetSettings().exportOptions->PDFExportOptions()->GetQuality());
    EXPECT_EQ(1, sendRead->GetSettings().optionsMode);
}

TEST_F(TAManagerTest, BadFilesImportNothingAndAreLeftAsTheyWere)
{
    CTAScenario scenario;
    recognizeScenario(scenario);
    // How each file is refused: the older binary forms by an internal error, what is no XML by the
    // parser, and XML naming no operation of this build by a data error naming the element.
    enum TRefusal { Internal, Parse, Check };
    // The byte strings with zeros in them are built with an explicit length. For the damaged file,
    // 16 bytes are the mark and seven characters, so the text breaks off at "<root><".
    const struct {
        const char* what;
        std::string bytes;
        TRefusal refusal;
    } files[] = {
        {"older binary form 0", std::string("\0\x01\x02", 3), Internal},
        {"older binary form 1", std::string("\x01\x00\x00\x00", 4), Internal},
        {"not XML", "this is no scenario file", Parse},
        {"damaged XML", std::string("\xFF\xFE<\0r\0o\0o\0t\0>\0<\0n\0", 16), Parse},
        {"unknown operation",
         "<root><namedScenarios><namedScenario name='x'><scenario><unknownOperation/></scenario>"
         "</namedScenario></namedScenarios></root>",
         Check},
    };
    for (const auto& file : files) {
        const std::string path = folder.Path("bad.fta");
        TARestTesting::WriteFile(path, file.bytes);
        CTAManager target;
        // A scenario is already present, so the count of 1 below shows both that nothing was added
        // and that the import did not clear the manager.
        target.Add(L"Kept", scenario);
        std::vector<CTAScenarioID> ids;
        bool internalError = false, parseError = false, checkError = false;
        // The handler for CException stands last, so it takes only what the two special ones
        // before it did not. Exceptions arrive as pointers, and the handler that catches one has
        // to release it with Delete.
        try {
            target.ImportScenarios(TARestTesting::Wide(path), ids);
        } catch (PObj::CInternalError* e) {
            internalError = true;
            e->Delete();
        } catch (XML::CXmlParseException* e) {
            parseError = true;
            e->Delete();
        } catch (PObj::CException* e) {
            checkError = true;
            e->Delete();
        }
        // All three flags are compared, so an error of the wrong kind fails the test just as a
        // missing one does.
        EXPECT_EQ(file.refusal == Internal, internalError) << file.what;
        EXPECT_EQ(file.refusal == Parse, parseError) << file.what;
        EXPECT_EQ(file.refusal == Check, checkError) << file.what;
        EXPECT_TRUE(ids.empty()) << file.what;
        EXPECT_EQ(1, target.Count()) << file.what;
        // The import must not rewrite, rename or remove a file it cannot read.
        EXPECT_EQ(file.bytes, TARestTesting::ReadFile(path)) << file.what;
    }

    // A file without a list of named scenarios imports nothing, quietly.
    TARestTesting::WriteFile(folder.Path("empty.fta"), "<root/>");
    std::vector<CTAScenarioID> ids;
    manager.ImportScenarios(folder.Wide("empty.fta"), ids);
    EXPECT_TRUE(ids.empty());
}

TEST_F(TAManagerTest, AFailedLoadNeverSavesOverTheUsersFile)
{
    const std::string path = folder.Path("TAScenarios.fta");
    // None of the three elements is closed, so the parser fails after it has already seen a
    // scenario's name.
    const std::string damaged = "<root><namedScenarios><namedScenario name='Mine'>";
    TARestTesting::WriteFile(path, damaged);
    CTAScenario scenario;
    recognizeScenario(scenario);
    manager.Add(L"Before", scenario);
    // The library's exception is a pointer that has to be released, so it is deleted inside and
    // replaced by a standard one that the macro can expect by type.
    EXPECT_THROW(
        {
            try {
                manager.LoadUserScenarios(TARestTesting::Wide(path));
            } catch (PObj::CException* e) {
                e->Delete();
                throw std::runtime_error("load failed");
            }
        },
        std::runtime_error);
    // Loading replaces the manager's content, and "Before" is gone even though the load failed. An
    // import, in contrast, keeps what is there.
    EXPECT_EQ(0, manager.Count());
    // The failure is remembered for this path, which is what makes the save below hold back.
    EXPECT_TRUE(manager.IsLoadFailed(TARestTesting::Wide(path)));
    manager.Add(L"After", scenario);
    // The save returns without an error and writes nothing. A caller that needs to know has to ask
    // IsLoadFailed.
    manager.SaveUserScenarios(TARestTesting::Wide(path));
    EXPECT_EQ(damaged, TARestTesting::ReadFile(path));

    // Another file is written as usual; once the user's file loads again, it is saved again.
    manager.SaveUserScenarios(folder.Wide("other.fta"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("other.fta")));
    // Puts a readable file in the place of the damaged one from outside, as a user restoring it
    // would.
    std::filesystem::copy_file(folder.Path("other.fta"), path, std::filesystem::copy_options::overwrite_existing);
    manager.LoadUserScenarios(TARestTesting::Wide(path));
    // "After" is in the manager and in the file, and one scenario remains: a load replaces and
    // does not append.
    EXPECT_EQ(1, manager.Count());
    manager.Add(L"Third", scenario);
    manager.SaveUserScenarios(TARestTesting::Wide(path));
    CTAManager reread;
    reread.LoadUserScenarios(TARestTesting::Wide(path));
    // The successful load has lifted the block on this path, so the save wrote both "After" and
    // "Third".
    EXPECT_EQ(2, reread.Count());
}

TEST_F(TAManagerTest, AFailedWriteLeavesTheOldFile)
{
    const std::string path = folder.Path("TAScenarios.fta");
    CTAScenario scenario;
    recognizeScenario(scenario);
    manager.Add(L"Mine", scenario);
    manager.SaveUserScenarios(TARestTesting::Wide(path));
    // The bytes of the first, successful save are the state that has to survive.
    const std::string before = TARestTesting::ReadFile(path);
    // The new file cannot be written beside the target: a folder stands at its name.
    std::filesystem::create_directory(folder.Path(".TAScenarios.fta.saving"));
    // Changes the content to be saved, so a file that was overwritten after all would differ from
    // the bytes kept above.
    manager.Add(L"More", scenario);
    bool failed = false;
    try {
        manager.SaveUserScenarios(TARestTesting::Wide(path));
    } catch (PObj::CException* e) {
        failed = true;
        e->Delete();
    }
    // The failure has to reach the caller. Here the target could not be written, unlike the save
    // after a failed load, which holds back quietly.
    EXPECT_TRUE(failed);
    EXPECT_EQ(before, TARestTesting::ReadFile(path));
}

}  // namespace
