// Quick tasks as scenarios, and the task manager's named scenarios.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Cocoa/NSNumber.h"
#include "PObj/Core.h"
#include "PObj/Strings.h"
#include "PacketDocTesting.h"
#include "SettingsTestObjects.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/PacketOptions.h"
#include "VQAppCore/QuickTasks.h"
#include "VQAppCore/ShellSettings.h"

namespace {

std::string DescribeTaskOperation(const CTAOperation* operation)
{
    std::string text = std::to_string(operation->GetType());
    if (auto use = dynamic_cast<const CTAUseBatch*>(operation)) {
        text += " mode=" + std::to_string(use->GetSettings().mode) +
                " optionsMode=" + std::to_string(use->GetSettings().optionsMode) +
                " options=" + (use->GetSettings().batchOptions != nullptr ? "1" : "0");
    } else if (auto open = dynamic_cast<const CTAOpenImages*>(operation)) {
        text += " mode=" + std::to_string(open->GetSettings().mode);
    } else if (auto scan = dynamic_cast<const CTAScanImages*>(operation)) {
        const CTAScanImagesSettings& s = scan->GetSettings();
        text += " scannerName=" + std::string(PObj::WideToUtf8(s.scannerName.Ptr(), s.scannerName.Length()).Ptr()) +
                " pageProcessingMode=" + std::to_string(s.pageProcessingMode);
    } else if (auto recognize = dynamic_cast<const CTARecognize*>(operation)) {
        text += " inParallel=" + std::to_string(recognize->GetSettings().inParallel);
    } else if (auto exportOperation = dynamic_cast<const CTAExport*>(operation)) {
        text += " mode=" + std::to_string(exportOperation->GetSettings().mode) +
                " exportFormat=" + std::to_string(exportOperation->GetSettings().exportFormat);
    } else if (auto send = dynamic_cast<const CTASendTo*>(operation)) {
        text += " mode=" + std::to_string(send->GetSettings().mode) +
                " sendToDestination=" + std::to_string(send->GetSettings().sendToDestination) +
                " sendToAcrobatAsPDFA=" + std::to_string(send->GetSettings().sendToAcrobatAsPDFA);
    } else if (auto save = dynamic_cast<const CTASaveImages*>(operation)) {
        text += " mode=" + std::to_string(save->GetSettings().mode);
    }
    return text;
}

std::vector<std::string> DescribeTaskScenario(const CTAScenario& scenario)
{
    std::vector<std::string> operations;
    for (int i = 0; i < scenario.GetCount(); i++)
        operations.push_back(DescribeTaskOperation(scenario.GetOperation(i)));
    return operations;
}

void SetPdfA(bool on)
{
    VQDocumentSettings::instance()->setValueForKey(NSNumber::numberWithInt(on ? 1 : 0).get(),
                                                   L"exportPdfMakePdfACompliant");
}

bool ThrowsInternalError(const std::function<void()>& call)
{
    try {
        call();
    } catch (PObj::CInternalError* e) {
        e->Delete();
        return true;
    }
    return false;
}

class QuickTasksTest : public PacketDocTesting::CPacketDocTest {
protected:
    void SetUp() override
    {
        PacketDocTesting::CPacketDocTest::SetUp();
        document->CreateUntitledBatch(false);
        SetTAManager(&taManager);
    }
    void TearDown() override
    {
        SetTAManager(nullptr);
        SettingsTesting::AvailableSendDestinations().clear();
        PacketDocTesting::CPacketDocTest::TearDown();
    }
    std::vector<std::string> Build(int task, bool* answer = nullptr)
    {
        quickTasks.OnTask(static_cast<TQTScenaios>(task));
        CTAScenario scenario;
        bool built = quickTasks.GetTAScenario(scenario, document->PacketOptions(), nullptr);
        if (answer)
            *answer = built;
        return DescribeTaskScenario(scenario);
    }

    CVQTAManager taManager;
    CQuickTasksManager quickTasks;
};

TEST_F(QuickTasksTest, EveryTaskBuildsItsScenario)
{
    GetShellSettings()->ProcessingMode = Engine::OPPM_Recognize;
    SetPdfA(false);
    quickTasks.SetDeviceName(L"Scanner ü");
    const std::string create = "1 mode=3 optionsMode=1 options=1";
    const std::string open = "2 mode=0";
    const std::string scan = "0 scannerName=Scanner ü pageProcessingMode=1";
    const std::string recognize = "5 inParallel=1";
    // The results of tasks 1 to 12.
    const std::vector<std::vector<std::string>> results = {
        {recognize, "7 mode=0 exportFormat=6"},  {recognize, "7 mode=0 exportFormat=3"},
        {recognize, "7 mode=0 exportFormat=5"},  {recognize, "7 mode=0 exportFormat=17"},
        {recognize, "7 mode=0 exportFormat=23"}, {recognize, "7 mode=0 exportFormat=22"},
        {"10 mode=0"},                           {recognize, "7 mode=0 exportFormat=0"},
        {recognize, "7 mode=0 exportFormat=21"}, {recognize, "7 mode=0 exportFormat=8"},
        {recognize, "7 mode=0 exportFormat=11"}, {recognize, "7 mode=0 exportFormat=14"},
    };
    for (int task = 1; task <= 36; task++) {
        std::vector<std::string> expected = {create, task <= 12 ? open : scan};
        const std::vector<std::string>& result = results[static_cast<size_t>((task - 1) % 12)];
        expected.insert(expected.end(), result.begin(), result.end());
        bool answer = false;
        EXPECT_EQ(expected, Build(task, &answer)) << "task " << task;
        EXPECT_TRUE(answer) << task;
    }
    EXPECT_EQ(Build(14), Build(26));
}

TEST_F(QuickTasksTest, SettingsShapeTheOperations)
{
    // No processing for scanned pages; parallel recognition switched off.
    GetShellSettings()->ProcessingMode = Engine::OPPM_None;
    CPelmDebugSupport::GetInstance().GetTechOptions()->SetAttribute(CPelmDebugSupport::TO_DisableParallelOperations, true);
    std::vector<std::string> scenario = Build(26);
    ASSERT_EQ(4u, scenario.size());
    EXPECT_EQ("0 scannerName= pageProcessingMode=0", scenario[1]);
    EXPECT_EQ("5 inParallel=0", scenario[2]);

    // PDF: sent to Acrobat as PDF/A when it is available, else exported as PDF/A.
    SetPdfA(true);
    SettingsTesting::AvailableSendDestinations() = {4};
    EXPECT_EQ("8 mode=1 sendToDestination=4 sendToAcrobatAsPDFA=1", Build(1).back());
    SettingsTesting::AvailableSendDestinations().clear();
    EXPECT_TRUE(VQDocumentGlobalSettingsWrapper::IsPdfACompilant());
    EXPECT_EQ("7 mode=0 exportFormat=20", Build(13).back());
    SetPdfA(false);
}

TEST_F(QuickTasksTest, NoTaskAndTheUserScenario)
{
    // Tasks 0 and 37 are no tasks: internal errors.
    for (TQTScenaios task : {QTS_None, QTS_Reserved}) {
        CTAScenario scenario;
        quickTasks.OnTask(task);
        EXPECT_TRUE(ThrowsInternalError([&] { quickTasks.GetTAScenario(scenario, document->PacketOptions(), nullptr); }));
    }

    // Task 38 copies the named scenario: no create-document operation, not counted.
    CTAScenario named;
    named.AddByType(TAOT_Recognize, -1);
    named.AddByType(TAOT_SaveImages, -1);
    CTAScenarioID id = taManager.GetScenarios().Add(L"Mine", named, 0);
    quickTasks.SetUserScenario(id);
    EXPECT_EQ((std::vector<std::string>{"5 inParallel=1", "10 mode=0"}), Build(QTS_UserScenario));
    quickTasks.SetUserScenario(CTAScenarioID(99));
    EXPECT_TRUE(ThrowsInternalError([&] { Build(QTS_UserScenario); }));

    EXPECT_EQ(41803, CQuickTasksManager::correctId(41800));
    EXPECT_EQ(41803, CQuickTasksManager::correctId(41808));
    EXPECT_EQ(41813, CQuickTasksManager::correctId(41818));
    EXPECT_EQ(41828, CQuickTasksManager::correctId(41826));
    EXPECT_EQ(41813, CQuickTasksManager::correctId(41813));
    EXPECT_TRUE(CQuickTasksManager::isResourceShortCommand(41826));
    EXPECT_FALSE(CQuickTasksManager::isResourceShortCommand(41813));
}

TEST_F(QuickTasksTest, NamedScenariosRunInTheDocument)
{
    CTAScenario named;
    named.AddByType(TAOT_Recognize, -1);
    CTAScenarioID runnable = taManager.GetScenarios().Add(L"Read all", named, CTAManager::F_BuiltIn);
    CTAScenarioID broken = taManager.GetScenarios().Add(L"Broken", named, CTAManager::F_CannotExecute);
    EXPECT_TRUE(ThrowsInternalError([&] { taManager.ExecuteTask(broken); }));
    EXPECT_TRUE(ThrowsInternalError([&] { taManager.ExecuteTask(CTAScenarioID()); }));
    EXPECT_TRUE(factory.recording.Runs.empty());

    ASSERT_TRUE(document->CloseBatch(false));
    taManager.ExecuteTask(runnable);
    EXPECT_TRUE(document->IsUntitledBatch());
    ASSERT_EQ(1u, factory.recording.Runs.size());
    EXPECT_EQ("Read all", factory.recording.Runs[0].Name);
    EXPECT_EQ(std::vector<int>{TAOT_Recognize}, factory.recording.Runs[0].Types());
    EXPECT_EQ(PObj::CUnicodeString(L"Read all"), GetShellSettings()->LastTAScenarioName);
}

TEST_F(QuickTasksTest, LoadingRefreshesThePaneAndDialogsAreNotAvailable)
{
    // No scenarios file: the list stays, the pane is refreshed.
    std::filesystem::remove(SettingsTesting::Narrow(CVQTAManager::GetScenariosFileName()));
    CTAScenario named;
    taManager.GetScenarios().Add(L"Kept", named, 0);
    frame.ClearTrace();
    taManager.Load();
    EXPECT_EQ(1, taManager.GetScenarios().GetCount());
    ASSERT_FALSE(frame.GetTrace().empty());
    EXPECT_EQ("RefreshQTPane 6", frame.GetTrace().back());
    EXPECT_TRUE(ThrowsInternalError([&] { taManager.ShowManagerDialog(nullptr, false, nullptr); }));
    EXPECT_TRUE(ThrowsInternalError([&] { taManager.ShowTaskConstructor(nullptr, nullptr); }));
}

}  // namespace
