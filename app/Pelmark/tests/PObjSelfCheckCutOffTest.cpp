// A self-check that does not end by itself (cut off by the run's time limit, or ended by a crash of
// the suite's program) is "failed" in the report, with the reason, not "ok".
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "ExportFixture.h"
#include "PelmarkTesting.h"

namespace {

TEST(PObjSelfCheckCutOff, TheSelfCheckRunningWhenTheRunStoppedFailsWithTheReason)
{
    const std::string folder = PelmarkTesting::PelmarkPath().substr(0, PelmarkTesting::PelmarkPath().rfind('/'));
    const struct {
        const char* library;
        const char* limit;
        const char* reason;
    } cases[] = {
        {"libPObjSelfCheckHanging.so", " timeLimit=\"3\"", "ran out of time (3 s) while testStops ran"},
        {"libPObjSelfCheckCrashing.so", "", "died by signal 6 while testStops ran"},
    };
    for (const auto& c : cases) {
        PelmarkTesting::CTempFolder job, process;
        const std::string tests = job.Path() + "/tests.xml", report = job.Path() + "/report.xml";
        const std::string scratch = process.Path() + "/xpath.txt";
        std::ofstream(tests) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tests>\n"
                                "  <test class=\"PObjSelfCheck.Suite\" tag=\"object library\" dll=\"PObjSelfCheckRunner.dll\" library=\""
                             << folder << "/" << c.library << "\"" << c.limit << "/>\n</tests>\n";
        PelmarkTesting::CRunResult result = PelmarkTesting::RunPelmark({"-Test", tests, report, "0"}, process.Path(), 300);
        ASSERT_FALSE(result.TimedOut) << result.Errors;
        EXPECT_EQ(0, result.Status) << result.Errors;
        auto text = [&](const std::string& expression) { return PelmarkTesting::XPathText(report, expression, scratch); };
        EXPECT_EQ("failed", text("string(//testReport[@tag='object library']/@result)")) << c.library;
        EXPECT_EQ("ok", text("string(//selfCheck[@name='testFirst']/@result)")) << c.library;
        EXPECT_EQ("failed", text("string(//selfCheck[@name='testStops']/@result)")) << c.library << EngineTesting::FileBytes(report);
        EXPECT_EQ("notRun", text("string(//selfCheck[@name='testLater']/@result)")) << c.library;
        const std::string message = text("string(//selfCheck[@name='testStops']/message[@severity='error']/@text)");
        EXPECT_NE(std::string::npos, message.find(c.reason)) << message;
    }
}

}  // namespace
