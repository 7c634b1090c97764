// The scenario an export script command runs on the open document: pages not yet read, or read with
// other languages than the command's, lose their layout before they are read again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSString.h"
#include "PObjTesting.h"
#include "PacketDocTesting.h"
#include "SettingsTestObjects.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ScriptExportCommand.h"
#include "VQAppCore/TaskAutomation.h"
#include "VQAppCore/VQDocument.h"
#include "VQSharedLib/Statistics.h"

namespace {

class ScriptExportScenario : public PacketDocTesting::CPacketDocTest {
protected:
    void SetUp() override
    {
        CPacketDocTest::SetUp();
        VQScriptingHost::setReadyCheck([] { return true; });
    }
    void TearDown() override
    {
        CGlobalInstances::globalInstances()->setUiController(nullptr);
        frame.GetBatchView()->SetDocumentDelegate(nullptr);
        documentObject = nullptr;
        StatFinishImportEvent();
        VQScriptingHost::setReadyCheck({});
        CPacketDocTest::TearDown();
    }
    // The open document's object, as the window has it.
    VQDocument* AttachDocumentObject()
    {
        documentObject = NSRef<VQDocument>::adopt(new VQDocument(document, frame.GetBatchView()));
        frame.GetBatchView()->SetDocumentDelegate(documentObject.get());
        return documentObject.get();
    }
    // A text export of the open document.
    void ExportOpenDocument()
    {
        auto command = NSMake<VQTxtOutActionScriptCommand>();
        command->setDirectParameter(NSStr(folder + "/out/pages.txt").get());
        command->setArguments(NSMutableDictionary::dictionary().get());
        command->performDefaultImplementation();
    }

    NSRef<VQDocument> documentObject;
};

TEST_F(ScriptExportScenario, PagesNotAllReadLoseTheirLayoutBeforeTheyAreReadAgain)
{
    CreateWithPages(2);
    const size_t runs = factory.recording.Runs.size();
    auto command = NSMake<VQTxtOutActionScriptCommand>();
    command->setDirectParameter(NSStr(folder + "/out/pages.txt").get());
    command->setArguments(NSMutableDictionary::dictionary().get());
    command->performDefaultImplementation();
    ASSERT_EQ(runs + 1, factory.recording.Runs.size());
    const std::vector<int> types = factory.recording.Runs.back().Types();
    const auto deleted = std::find(types.begin(), types.end(), int(TAOT_DeleteLayout));
    const auto read = std::find(types.begin(), types.end(), int(TAOT_Recognize));
    ASSERT_NE(read, types.end());
    EXPECT_NE(deleted, types.end());
    EXPECT_LT(deleted, read);
}

// A sheet shown on the window gives way before the script's run: its progress window is closed
// first. Without a sheet nothing is closed before the run.
TEST_F(ScriptExportScenario, AShownSheetsProgressWindowClosesBeforeTheRun)
{
    for (const bool sheetShown : {false, true}) {
        CreateWithPages(1);
        auto ui = NSMake<SettingsTesting::CScriptedUIController>();
        ui->SheetShown = sheetShown;
        CGlobalInstances::globalInstances()->setUiController(ui.get());
        std::vector<std::string> beforeTheRun;
        PacketDocTesting::CScriptedRun run;
        run.Effect = [&] { beforeTheRun = ui->Messages; };
        factory.recording.Script.push_back(run);
        ExportOpenDocument();
        const bool closed = std::count(beforeTheRun.begin(), beforeTheRun.end(), "closeProgressWindow") > 0;
        EXPECT_EQ(sheetShown, closed) << "sheet shown " << sheetShown;
        CGlobalInstances::globalInstances()->setUiController(nullptr);
        document->CloseBatch(false);
    }
}

// While the script's scenario runs the document says it is being exported by a script.
TEST_F(ScriptExportScenario, TheDocumentIsMarkedAsExportedByAScriptDuringTheRun)
{
    CreateWithPages(1);
    VQDocument* object = AttachDocumentObject();
    ASSERT_NE(4, object->documentStatusType());
    int duringTheRun = -1;
    PacketDocTesting::CScriptedRun run;
    run.Effect = [&] { duringTheRun = object->documentStatusType(); };
    factory.recording.Script.push_back(run);
    ExportOpenDocument();
    EXPECT_EQ(4, duringTheRun);
}

// The import the script's run began is finished with the run: no import is under way afterwards,
// so pages added later are not counted as the script's.
TEST_F(ScriptExportScenario, TheImportStatisticsAreFinishedAfterTheRun)
{
    CreateWithPages(1);
    PacketDocTesting::CScriptedRun run;
    run.Effect = [] {
        StatImportEvent(0);
        StatBeginImport(0);
    };
    factory.recording.Script.push_back(run);
    ExportOpenDocument();
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { StatBeginImport(0); })) << "an import is still under way";
}

}  // namespace
