// The scenario test runner: the sample scenarios through the tests file and the in-process test
// executor, and the runner's own rules on opened batches, chosen pages, errors and engine modes.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "AutoTasks/ScenarioTest.h"
#include "AutoTasksTesting.h"
#include "Engine/Session.h"
#include "PObj/Object.h"
#include "Toolset/Reports/TestsFile.h"

#ifndef PELM_SAMPLE_SCENARIOS
#error "the tests need the folder of the sample scenarios"
#endif

namespace ScenarioRunnerTesting {

// The test framework's callback: records the engine session's modes whenever the test waits.
class CRecordingTestCallback : public IUnitTestCallback {
public:
    void SleepPumpingMessages(int milliseconds) override
    {
        modes.insert(PObj::CreateObject<IUserSession>(L"Engine.UserSession")->GetModes());
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds > 10 ? 10 : milliseconds));
    }
    bool IsCanceled() override { return false; }
    std::set<uint32_t> modes;
};

std::string attribute(const XML::CXmlElement& element, const wchar_t* name)
{
    XML::CXmlAttribute value = element.GetAttribute(name);
    return value.IsNull() ? std::string("<none>") : EngineTesting::Utf8Of(value.GetText());
}

std::vector<XML::CXmlElement> children(const XML::CXmlElement& element, const wchar_t* name)
{
    PObj::CArray<XML::CXmlElement> found;
    element.GetChildrenByName(name, found);
    std::vector<XML::CXmlElement> list;
    for (int i = 0; i < found.Size(); i++)
        list.push_back(found[i]);
    return list;
}

}  // namespace ScenarioRunnerTesting

namespace {

using namespace AutoTasksTesting;
using ScenarioRunnerTesting::attribute;
using ScenarioRunnerTesting::children;
using ScenarioRunnerTesting::CRecordingTestCallback;

const std::string samples = PELM_SAMPLE_SCENARIOS;

// Images with reader texts in a folder of their own, output under another, both named to the
// sample scenarios by the environment; the engine session's modes come back afterwards.
class ScenarioRunner : public ::testing::Test {
protected:
    ScenarioRunner()
        : root(EngineTesting::Utf8Of(folder.GetName())),
          session(PObj::CreateObject<IUserSession>(L"Engine.UserSession")),
          keptModes(session->GetModes())
    {
        std::filesystem::create_directories(root + "/images");
        WriteImage(root + "/images", "page1.pgm", "text 10 10 190 100 English\n> Alpha beta\n");
        WriteImage(root + "/images", "page2.pgm", "text 10 10 190 100 English\n> Gamma\n");
        setenv("PELM_SAMPLE_IMAGES", (root + "/images").c_str(), 1);
        setenv("PELM_SAMPLE_OUTPUT", (root + "/out").c_str(), 1);
    }
    ~ScenarioRunner() override
    {
        session->SetModes(keptModes);
        unsetenv("PELM_SAMPLE_IMAGES");
        unsetenv("PELM_SAMPLE_OUTPUT");
        for (const std::string& batch : batches)
            std::filesystem::remove_all(batch);
    }
    // A scenario test loaded from the text of its test element.
    PObj::CPtr<IUnitTest> testOf(const std::wstring& xml)
    {
        PObj::CPtr<IUnitTest> test = PObj::CreateObject<IUnitTest>(L"AutoTasks.ScenarioTest");
        XML::CXmlDocument document;
        document.LoadFromString(xml.c_str());
        test->DoDataExchage(document.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
        return test;
    }
    // A folder batch of five pages, closed; answers its folder.
    std::string makeBatch(const std::vector<std::string>& readerTexts)
    {
        const std::string path = root + "/batch";
        PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        batch->Create(Wide(path));
        PObj::CArray<PObj::CUnicodeString> files;
        for (size_t i = 0; i < readerTexts.size(); i++)
            files.Add(Wide(WriteImage(root + "/images", "b" + std::to_string(i + 1) + ".pgm", readerTexts[i])));
        CBatchPagesArray added;
        batch->GetProcessor()->AddImages(files, false, nullptr, nullptr, nullptr, added);
        batch->Close();
        return path;
    }
    std::vector<bool> recognizedPages(const std::string& path)
    {
        PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        batch->Open(Wide(path));
        std::vector<bool> recognized;
        for (int i = 0; i < batch->GetPages()->GetCount(); i++)
            recognized.push_back(batch->GetPages()->GetItem(i)->IsRecognized());
        batch->Close();
        return recognized;
    }

    CTempFolder folder{PObj::TempFile::GetTemporaryDir()};
    std::string root;
    PObj::CPtr<IUserSession> session;
    uint32_t keptModes;
    std::vector<std::string> batches;
};

TEST_F(ScenarioRunner, TheSampleScenariosRunThroughTheTestsFile)
{
    DebugTools::CTestsFile file;
    file.Load(Wide(samples + "/scenarios.tests.xml"));
    ASSERT_EQ(file.Count(), 4);
    DebugTools::CReportWriter writer(Wide(root + "/report.xml"));
    DebugTools::CTestExecutorCall call(writer);
    for (int i = 0; i < file.Count(); i++) {
        DebugTools::CTestInprocExecutor executor;
        EXPECT_TRUE(call.CallExecute(executor, file.Item(i))) << EngineTesting::Utf8Of(file.Item(i).tag);
    }
    EXPECT_EQ(session->GetModes(), 0x80u) << "0x800 is taken away after each run";

    const std::vector<XML::CXmlElement> reports = children(writer.GetNode(), L"testReport");
    ASSERT_EQ(reports.size(), 4u);
    for (const XML::CXmlElement& report : reports) {
        EXPECT_EQ(attribute(report, L"result"), "ok") << EngineTesting::Utf8Of(report.Getxml());
        const std::vector<XML::CXmlElement> runs = children(report.GetFirstChild(), L"CScenarioTest.Report");
        ASSERT_EQ(runs.size(), 1u);
        const std::string batch = attribute(runs[0], L"testBatch");
        batches.push_back(batch);
        EXPECT_TRUE(std::regex_match(std::filesystem::path(batch).filename().string(),
                                     std::regex("sample-scenarioTestBatch - \\{[0-9A-F-]{36}\\}")))
            << batch;
        EXPECT_EQ(std::filesystem::path(batch).parent_path().string(), EngineTesting::Utf8Of(PObj::TempFile::GetTemporaryDir()));
        EXPECT_EQ(attribute(runs[0], L"dllBuild"), "12.0.100.501");
        for (const XML::CXmlElement& operation : children(runs[0], L"operation")) {
            for (const wchar_t* name : {L"class", L"reportset", L"start", L"stop", L"duration"})
                EXPECT_NE(attribute(operation, name), "<none>") << EngineTesting::Utf8Of(name);
            EXPECT_EQ(attribute(operation, L"class"), attribute(operation, L"reportset"));
            EXPECT_EQ(children(operation, L"taOperation").size(), 1u) << "the operation's own report inside";
        }
    }

    // Open, recognise, export: three operations, the statistic last, the text on disk.
    const XML::CXmlElement first = children(reports[0].GetFirstChild(), L"CScenarioTest.Report")[0];
    const std::vector<XML::CXmlElement> operations = children(first, L"operation");
    ASSERT_EQ(operations.size(), 3u);
    EXPECT_EQ(attribute(operations[0], L"class"), "AutoTasks.OpenImagesOperation");
    EXPECT_EQ(attribute(operations[1], L"class"), "AutoTasks.RecognizeOperation");
    EXPECT_EQ(attribute(operations[2], L"class"), "AutoTasks.ExportOperation");
    EXPECT_EQ(children(operations[1].GetFirstChild(), L"debugTimers").size(), 1u);
    // Each operation's report carries its timer in the engine's module: what it spent, one hit.
    const struct {
        size_t operation;
        const char* timer;
    } timed[] = {{0, "AddImages"}, {1, "Pages"}, {2, "Export"}};
    for (const auto& t : timed) {
        SCOPED_TRACE(t.timer);
        const std::vector<XML::CXmlElement> timers = children(operations[t.operation].GetFirstChild(), L"debugTimers");
        ASSERT_EQ(timers.size(), 1u);
        const std::vector<XML::CXmlElement> modules = children(timers[0], L"module");
        ASSERT_EQ(modules.size(), 1u);
        EXPECT_EQ(attribute(modules[0], L"name"), "Engine");
        const std::vector<XML::CXmlElement> timer = children(modules[0], L"timer");
        ASSERT_EQ(timer.size(), 1u);
        EXPECT_EQ(attribute(timer[0], L"name"), t.timer);
        EXPECT_EQ(attribute(timer[0], L"hits"), "1");
        EXPECT_TRUE(std::regex_match(attribute(timer[0], L"time"), std::regex("[0-9]+\\.[0-9]{6}")))
            << attribute(timer[0], L"time");
        EXPECT_EQ(attribute(timer[0], L"timePerHit"), attribute(timer[0], L"time"));
    }
    const XML::CXmlElement statistic = first.GetLastChild();
    EXPECT_EQ(EngineTesting::Utf8Of(statistic.GetName()), "batchStatistic");
    EXPECT_TRUE(std::regex_match(attribute(statistic, L"symbols"), std::regex("[0-9]+/0\\(0%\\)")))
        << attribute(statistic, L"symbols");
    std::ifstream text(root + "/out/text/pages.txt", std::ios::binary);
    const std::string exported((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    EXPECT_NE(exported.find("Alpha beta"), std::string::npos) << exported;
    EXPECT_NE(exported.find("Gamma"), std::string::npos) << exported;

    // The other samples left their files.
    std::vector<std::string> images;
    for (const auto& entry : std::filesystem::directory_iterator(root + "/out/images"))
        images.push_back(entry.path().filename().string());
    EXPECT_EQ(images.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(root + "/out/batch copy/engine.xml"));
}

TEST_F(ScenarioRunner, EverySampleScenarioReadsWritesAndReadsAgainToTheSameTree)
{
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(samples)) {
        if (entry.path().filename() == "scenarios.tests.xml" || entry.path().extension() != ".xml")
            continue;
        XML::CXmlDocument document;
        document.LoadFromFile(Wide(entry.path().string()));
        XML::CXmlElement scenarioElement = document.GetRootElement().GetFirstChild().GetFirstChild();
        ASSERT_EQ(EngineTesting::Utf8Of(scenarioElement.GetName()), "taScenario") << entry.path();
        PObj::CPtr<TA::IScenario> scenario = PObj::CreateObject<TA::IScenario>(L"AutoTasks.Scenario");
        scenario->DoDataExchage(scenarioElement.GetInterfacePtr(), IXMLDDXObject::modeRead);
        EXPECT_GT(scenario->Count(), 2);
        XML::CXmlDocument written;
        XML::CXmlElement writtenRoot = written.SetRootElement(L"taScenario");
        scenario->DoDataExchage(writtenRoot.GetInterfacePtr(), IXMLDDXObject::modeWrite);
        PObj::CPtr<TA::IScenario> again = PObj::CreateObject<TA::IScenario>(L"AutoTasks.Scenario");
        XML::CXmlDocument copy;
        copy.LoadFromString(writtenRoot.Getxml());
        again->DoDataExchage(copy.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
        XML::CXmlDocument rewritten;
        XML::CXmlElement rewrittenRoot = rewritten.SetRootElement(L"taScenario");
        again->DoDataExchage(rewrittenRoot.GetInterfacePtr(), IXMLDDXObject::modeWrite);
        EXPECT_EQ(EngineTesting::Utf8Of(rewrittenRoot.Getxml()), EngineTesting::Utf8Of(writtenRoot.Getxml())) << entry.path();
        read++;
    }
    EXPECT_EQ(read, 4);
}

TEST_F(ScenarioRunner, ChosenPagesOfAnOpenedBatchInModes0x80And0x800)
{
    const std::string text = "text 10 10 190 100 English\n> Words\n";
    // The first page takes a while, so that the test waits for the engine at least once.
    const std::string path = makeBatch({"sleep 300\n" + text, text, text, text, text});
    PObj::CPtr<IUnitTest> test = testOf(L"<test batch='" + std::wstring(Wide(path).Ptr()) + L"' pages='1-3,5'>"
                                        L"<taScenario><recognize><taSettings inParallel='0'/></recognize></taScenario></test>");
    XML::CXmlDocument report;
    XML::CXmlElement node = report.SetRootElement(L"test");
    CRecordingTestCallback callback;
    session->SetModes(0x4);
    test->Run(&callback, node.GetInterfacePtr());
    EXPECT_EQ(recognizedPages(path), (std::vector<bool>{true, true, true, false, true}));
    EXPECT_EQ(session->GetModes(), 0x80u);
    EXPECT_EQ(callback.modes, std::set<uint32_t>{0x880u}) << "the run sees 0x800 added to 0x80";
    const XML::CXmlElement run = node.GetFirstChild();
    EXPECT_EQ(attribute(run, L"testBatch"), path);
    EXPECT_EQ(EngineTesting::Utf8Of(run.GetLastChild().GetName()), "batchStatistic");
    PObj::CInternalError* e = nullptr;

    // The scenario went with the run: a second run is refused instead of running nothing.
    e = InternalErrorOf([&] { test->Run(&callback, node.GetInterfacePtr()); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Line(), 52);
    e->Delete();

    // A page position the batch does not have.
    PObj::CPtr<IUnitTest> beyond = testOf(L"<test batch='" + std::wstring(Wide(path).Ptr()) + L"' pages='6'>"
                                          L"<taScenario><recognize/></taScenario></test>");
    e = InternalErrorOf([&] { beyond->Run(&callback, node.GetInterfacePtr()); });
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->SourcePath(), "Source/Test/ScenarioTest");
    EXPECT_EQ(e->Line(), 72);
    e->Delete();
}

// The pages of a description are read as ranges: a short text that names two thousand million
// pages reads as fast and small as one that names two, and writes back as it was read. Running it
// stops at the first page the batch lacks.
TEST_F(ScenarioRunner, PagesOfADescriptionReadAsRangesWhateverTheirReach)
{
    const struct {
        const wchar_t* pages;
        const char* written;
    } cases[] = {
        {L"1-2147483647", "1-2147483647"},
        {L"7, 2147483647", "7, 2147483647"},
        {L"1-2000000000, 5", "1-2000000000"},
        {L"2147483647-1", "1-2147483647"},
        {L"3,1-2", "1-3"},
    };
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    for (const auto& c : cases) {
        SCOPED_TRACE(EngineTesting::Utf8Of(c.pages));
        PObj::CPtr<IUnitTest> test =
            testOf(std::wstring(L"<test pages='") + c.pages + L"'><taScenario><deleteText/></taScenario></test>");
        XML::CXmlDocument written;
        XML::CXmlElement root = written.SetRootElement(L"test");
        test->DoDataExchage(root.GetInterfacePtr(), IXMLDDXObject::modeWrite);
        EXPECT_EQ(attribute(root, L"pages"), c.written);
    }
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64L * 1024) << "kilobytes more at the peak";

    const std::string path = makeBatch({"text 10 10 190 100 English\n> Words\n"});
    PObj::CPtr<IUnitTest> test = testOf(L"<test batch='" + std::wstring(Wide(path).Ptr()) +
                                        L"' pages='1-2147483647'><taScenario><deleteText/></taScenario></test>");
    XML::CXmlDocument report;
    XML::CXmlElement node = report.SetRootElement(L"test");
    CRecordingTestCallback callback;
    PObj::CInternalError* e = InternalErrorOf([&] { test->Run(&callback, node.GetInterfacePtr()); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Line(), 72);
    e->Delete();
}

// A wrong-typed value in a stored description is a data error that names the attribute.
TEST_F(ScenarioRunner, AWrongTypedValueOfADescriptionIsADataErrorNamingIt)
{
    const struct {
        const wchar_t* xml;
        const char* name;
    } cases[] = {
        {L"<test pages='1-x'><taScenario/></test>", "pages"},
        {L"<test doInsertPageTimingInReport='yes'><taScenario/></test>", "doInsertPageTimingInReport"},
        {L"<test><taScenario><openImages><taSettings forceAsPhoto='yes'/></openImages></taScenario></test>",
         "forceAsPhoto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EngineTesting::Utf8Of(c.xml));
        std::string name;
        EXPECT_EQ(CheckErrorOf([&] { testOf(c.xml); }, &name), "ERR_XML_BAD_VALUE");
        EXPECT_EQ(name, c.name);
    }
}

// A description without its scenario, or whose scenario holds an element that is no operation of
// this build, is a data error naming the element, never an internal error.
TEST_F(ScenarioRunner, AMissingOrUnknownElementOfADescriptionIsADataErrorNamingIt)
{
    const struct {
        const wchar_t* xml;
        const char* id;
        const char* name;
    } cases[] = {
        {L"<test prefix='x'/>", "ERR_TA_MISSING_ELEMENT", "taScenario"},
        {L"<test><scenario/></test>", "ERR_TA_MISSING_ELEMENT", "taScenario"},
        {L"<test><taScenario><recognise/></taScenario></test>", "ERR_TA_UNKNOWN_OPERATION", "recognise"},
        {L"<test><taScenario><deleteText/><saveToWebViaPath/></taScenario></test>", "ERR_TA_UNKNOWN_OPERATION",
         "saveToWebViaPath"},
        {L"<test><taScenario><deleteText><uiSettings/><uiSettings/></deleteText></taScenario></test>",
         "ERR_TA_REPEATED_ELEMENT", "uiSettings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EngineTesting::Utf8Of(c.xml));
        std::string name;
        EXPECT_EQ(CheckErrorOf([&] { testOf(c.xml); }, &name), c.id);
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(ScenarioRunner, AnErrorOfAPageFailsTheTestAfterTheStatistic)
{
    const std::string path = makeBatch({"text 10 10 190 100 English\n> Fine\n", "fail the page is torn\n"});
    PObj::CPtr<IUnitTest> test = testOf(L"<test batch='" + std::wstring(Wide(path).Ptr()) + L"'>"
                                        L"<taScenario><recognize/></taScenario></test>");
    XML::CXmlDocument report;
    XML::CXmlElement node = report.SetRootElement(L"test");
    CRecordingTestCallback callback;
    EXPECT_EQ(CheckErrorOf([&] { test->Run(&callback, node.GetInterfacePtr()); }), "ERR_QX_ERRORS_IN_TEST");
    const XML::CXmlElement run = node.GetFirstChild();
    EXPECT_EQ(children(run, L"operation").size(), 1u);
    EXPECT_EQ(children(run, L"batchStatistic").size(), 1u) << "the statistic comes before the failure";
}

TEST_F(ScenarioRunner, ARaisingOperationEndsTheRunAndTheBatchIsClosed)
{
    const std::string path = makeBatch({"text 10 10 190 100 English\n> Fine\n", ""});
    // Blocks are saved of exactly one page: two make the operation raise.
    PObj::CPtr<IUnitTest> test = testOf(L"<test batch='" + std::wstring(Wide(path).Ptr()) + L"'><taScenario>"
                                        L"<recognize/><saveBlocks><taSettings fileName='" + std::wstring(Wide(root).Ptr()) +
                                        L"/blocks.xml'/></saveBlocks><deleteText/></taScenario></test>");
    XML::CXmlDocument report;
    XML::CXmlElement node = report.SetRootElement(L"test");
    CRecordingTestCallback callback;
    PObj::CInternalError* e = InternalErrorOf([&] { test->Run(&callback, node.GetInterfacePtr()); });
    ASSERT_NE(e, nullptr);
    e->Delete();
    const std::vector<XML::CXmlElement> operations = children(node.GetFirstChild(), L"operation");
    ASSERT_EQ(operations.size(), 2u) << "the operations after the raising one do not run";
    for (const wchar_t* name : {L"class", L"reportset", L"start", L"stop", L"duration"})
        EXPECT_NE(attribute(operations[1], name), "<none>");
    EXPECT_EQ(children(node.GetFirstChild(), L"batchStatistic").size(), 0u);
    // The batch was closed, its pages written: the recognition is kept, the text removal never ran.
    EXPECT_EQ(recognizedPages(path), (std::vector<bool>{true, true}));
    // And this process holds no user file of it.
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Open(Wide(path));
    EXPECT_EQ(PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport")->GetUsersCount(batch), 1)
        << "only the batch opened here";
    batch->Close();
}

TEST_F(ScenarioRunner, DescriptionsAndContextsOutOfOrder)
{
    EXPECT_EQ(CheckErrorOf([&] { testOf(L"<test prefix='x'/>"); }), "ERR_TA_MISSING_ELEMENT");
    EXPECT_EQ(CheckErrorOf([&] { testOf(L"<test pages='1-'><taScenario/></test>"); }), "ERR_XML_BAD_VALUE");

    CPagesBatch pages;
    XML::CXmlDocument report;
    XML::CXmlElement root = report.SetRootElement(L"report");
    PObj::CPtr<CRecordingCallbacks> callbacks(new CRecordingCallbacks);
    PObj::CPtr<TA::CTestExecuteContext> context(
        new TA::CTestExecuteContext(pages.batch, pages.pages, callbacks, callbacks, callbacks, root.GetInterfacePtr(), false));
    EXPECT_EQ(attribute(root, L"dllBuild"), "12.0.100.501");
    PObj::CInternalError* e = InternalErrorOf([&] { context->GetReportRoot(); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Line(), 68);
    e->Delete();
    context->NextReportElement(L"operation");
    EXPECT_NE(context->GetReportRoot(), nullptr);
    EXPECT_EQ(context->GetBatch(), pages.batch.Ptr());
    EXPECT_EQ(context->ScanningCallback(), nullptr);

    e = InternalErrorOf([&] { TA::CTestExecutor executor(nullptr, false); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Line(), 34);
    e->Delete();

    // The memory figures this system does not gather.
    TA::CTestMemoryCounter counter;
    EXPECT_FALSE(counter.IsActive());
    XML::CXmlElement figures = root.AppendChild(L"memory");
    counter.WriteResults(figures);
    EXPECT_EQ(attribute(figures, L"handle"), "0x0");
    EXPECT_EQ(attribute(figures, L"usedMemory"), "0");
}

}  // namespace
