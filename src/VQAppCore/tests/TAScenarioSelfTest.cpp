// The application's scenario self-test: loaded from a tests item, it opens or creates the document,
// writes its empty report element and starts the scenario on the document's modeless road.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PObj/MessageBox.h"
#include "PObjTesting.h"
#include "PacketDocTesting.h"
#include "TATesting.h"
#include "TARestTesting.h"
#include "Toolset/Xml/XmlTools.h"
#include "VQAppCore/QuickTasks.h"
#include "VQAppCore/TAScenarioTest.h"

namespace {

using PObjTesting::RaisesInternalError;
using PObjTesting::W;

class TAScenarioSelfTest : public PacketDocTesting::CPacketDocTest {
protected:
    // The test made by its class name with its settings read from the item's text.
    PObj::CPtr<IUnitTest> Load(const std::wstring& item)
    {
        PObj::CPtr<IUnitTest> test = PObj::CreateObject<IUnitTest>(L"Pelmark.ScenarioTest");
        XML::CXmlDocument document;
        document.LoadFromString(item.c_str());
        test->DoDataExchage(document.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
        return test;
    }
    // Runs the test against a new report element; answers the element.
    XML::CXmlElement RunTest(IUnitTest* test)
    {
        XML::CXmlElement node = report.SetRootElement(L"testReport");
        test->Run(nullptr, node.GetInterfacePtr());
        return node;
    }

    XML::CXmlDocument report;
};

const wchar_t* const recognizeItem =
    L"<test class='Pelmark.ScenarioTest'><taScenario><recognize><taSettings/></recognize></taScenario></test>";

TEST_F(TAScenarioSelfTest, StartsTheScenarioOnANewDocumentAndWritesItsEmptyReport)
{
    PObj::CPtr<IUnitTest> test = Load(recognizeItem);
    ASSERT_FALSE(document->HasBatch());
    const XML::CXmlElement node = RunTest(test);
    EXPECT_EQ(L"<testReport><Shell.ScenarioTest.Report/></testReport>", W(node.Getxml()));
    EXPECT_TRUE(document->HasBatch());
    EXPECT_TRUE(document->IsUntitledBatch());
    ASSERT_EQ(1u, factory.recording.Runs.size());
    EXPECT_EQ(std::vector<int>{TAOT_Recognize}, factory.recording.Runs[0].Types());
    EXPECT_EQ("", factory.recording.Runs[0].Name);
    EXPECT_EQ(TAPM_PageActions, factory.recording.Runs[0].ProgressMode);
}

TEST_F(TAScenarioSelfTest, OpensTheNamedFolderAndRefusesASecondRunWhileOneIsInProcess)
{
    const std::string folderPath = MakeDocumentFolder("named", 2);
    PObj::CPtr<IUnitTest> test = Load(std::wstring(L"<test batch='") + SettingsTesting::Wide(folderPath).Ptr() +
                                      L"'><taScenario><recognize><taSettings/></recognize></taScenario></test>");
    PacketDocTesting::CScriptedRun busy;
    busy.BusyPasses = 3;
    factory.recording.Script.push_back(busy);
    RunTest(test);
    EXPECT_TRUE(document->HasBatch());
    EXPECT_FALSE(document->IsUntitledBatch());
    EXPECT_EQ(2, document->Batch()->GetPages()->GetCount());
    ASSERT_EQ(1u, factory.recording.Runs.size());

    // A second test on the open document while the first run is in process.
    PObj::CPtr<IUnitTest> second = Load(recognizeItem);
    EXPECT_EQ(L"ERR_SH_ANOTHER_TAST_RUNNING", PObjTesting::CheckErrorOf([&] { RunTest(second); }));
    EXPECT_EQ(1u, factory.recording.Runs.size());
    EXPECT_EQ(2, document->Batch()->GetPages()->GetCount());
}

TEST_F(TAScenarioSelfTest, AnItemWithoutItsScenarioIsAnInternalError)
{
    EXPECT_TRUE(RaisesInternalError([&] { Load(L"<test class='Pelmark.ScenarioTest' batch='/x'/>"); }));
    // The settings are written back as they were read.
    PObj::CPtr<IUnitTest> test = Load(recognizeItem);
    XML::CXmlDocument written;
    XML::CXmlElement root = written.SetRootElement(L"test");
    test->DoDataExchage(root.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    const std::wstring xml = W(root.Getxml());
    EXPECT_NE(std::wstring::npos, xml.find(L"<taScenario><recognize>")) << TARestTesting::Narrow(root.Getxml());
}

// The application's task manager over its scenarios file in the user's data folder.
class TAUserScenariosFileTest : public PacketDocTesting::CPacketDocTest {};

TEST_F(TAUserScenariosFileTest, ADamagedFileIsWarnedAboutAndNeverSavedOver)
{
    const std::string path = SettingsTesting::Narrow(CVQTAManager::GetScenariosFileName());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string damaged = "<root><namedScenarios><namedScenario name='Mine'>";
    TARestTesting::WriteFile(path, damaged);

    CVQTAManager manager;
    PacketDocTesting::CScriptedMessageBoxes boxes(PObj::IDOK);
    {
        PObj::CMessageHandlerSwitcher switcher(&boxes);
        manager.Load();
    }
    EXPECT_EQ(1u, boxes.warnings.size());
    EXPECT_EQ(0, manager.GetScenarios().Count());
    CTAScenario scenario;
    scenario.AddByType(TAOT_Recognize, -1);
    manager.GetScenarios().Add(L"New", scenario);
    manager.Store();
    EXPECT_EQ(damaged, TARestTesting::ReadFile(path));

    // Once the damaged file is gone, the scenarios are stored again; importing stores them too.
    std::filesystem::remove(path);
    manager.Store();
    const std::string exported = Path("exported.fta");
    std::vector<CTAScenarioID> all = {manager.GetScenarios().GetID(0)};
    manager.GetScenarios().ExportScenarios(SettingsTesting::Wide(exported), all);
    std::vector<CTAScenarioID> ids;
    manager.ImportScenarios(SettingsTesting::Wide(exported), ids);
    ASSERT_EQ(1u, ids.size());
    CTAManager reread;
    reread.LoadUserScenarios(SettingsTesting::Wide(path));
    ASSERT_EQ(2, reread.Count());
    EXPECT_EQ(L"New", W(reread.GetName(0)));
    EXPECT_EQ(L"New (1)", W(reread.GetName(1)));
    EXPECT_EQ(2, manager.GetScenarios().Count());
}

// With the system's own executor the test returns at once and the run ends from the document's poll.
class TAScenarioSelfTestOnTheExecutor : public TATesting::CTATest {};

TEST_F(TAScenarioSelfTestOnTheExecutor, TheRunEndsFromTheDocumentsPoll)
{
    CreateDocument(2);
    PObj::CPtr<IUnitTest> test = PObj::CreateObject<IUnitTest>(L"Pelmark.ScenarioTest");
    XML::CXmlDocument item;
    item.LoadFromString(L"<test><taScenario><deleteText><taSettings/></deleteText></taScenario></test>");
    test->DoDataExchage(item.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
    XML::CXmlDocument report;
    XML::CXmlElement node = report.SetRootElement(L"testReport");
    test->Run(nullptr, node.GetInterfacePtr());
    EXPECT_EQ(L"<testReport><Shell.ScenarioTest.Report/></testReport>", W(node.Getxml()));
    for (int i = 0; i < 20 && document->IsScenarioExecute(); i++)
        RunForSeconds(1.0);
    EXPECT_FALSE(document->IsScenarioExecute());
    EXPECT_FALSE(CBatchProcessLock::IsInProcess());
}

}  // namespace
