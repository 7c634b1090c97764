// The scenario an export script command runs on the open document: pages not yet read, or read with
// other languages than the command's, lose their layout before they are read again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSString.h"
#include "PacketDocTesting.h"
#include "SettingsTestObjects.h"
#include "VQAppCore/ScriptExportCommand.h"
#include "VQAppCore/TaskAutomation.h"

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
        VQScriptingHost::setReadyCheck({});
        CPacketDocTest::TearDown();
    }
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

}  // namespace
