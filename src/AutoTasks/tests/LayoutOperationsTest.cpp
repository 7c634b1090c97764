// Analysis, recognition, block loading and batch options: defaults, XML forms and runs on the
// engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AutoTasks/LayoutOperations.h"
#include "AutoTasksTesting.h"
#include "Engine/Options.h"
#include "PObj/Object.h"
#include "PObj/TempFile.h"

namespace {

using namespace AutoTasksTesting;

// The interface type appears only in the return type, so it cannot be deduced and has to be
// spelled out at each call, next to the class name that picks the implementation.
template <typename T>
PObj::CPtr<T> created(const wchar_t* name)
{
    return PObj::CreateObject<T>(name);
}

TEST(LayoutOperations, DefaultsOfOperationsCreatedByName)
{
    PObj::CPtr<TA::IRecognizeOperation> recognize = created<TA::IRecognizeOperation>(L"AutoTasks.RecognizeOperation");
    // The two operations start differently: recognition begins with inParallel on, analysis with
    // it off. Settings XML that leaves the attribute out keeps these values, so changing a default
    // here changes what such XML means.
    EXPECT_TRUE(recognize->Settings().inParallel);
    EXPECT_EQ(recognize->Settings().mode, 0u);
    PObj::CPtr<TA::IAnalyzeOperation> analyze = created<TA::IAnalyzeOperation>(L"AutoTasks.AnalyzeOperation");
    EXPECT_FALSE(analyze->Settings().inParallel);
    PObj::CPtr<TA::ILoadBlocksOperation> load = created<TA::ILoadBlocksOperation>(L"AutoTasks.LoadBlocksOperation");
    EXPECT_EQ(load->Settings().blockFile.Size(), 0);
    // The class name read back through the interface is the one the object was created by.
    EXPECT_EQ(EngineTesting::Utf8Of(PObj::GetObjectClassName(load)), "AutoTasks.LoadBlocksOperation");
    // The two interfaces are unrelated as types in a braced list, so both are cast to their common
    // base to share the loop. Neither operation needs any settings or pages before it reports that
    // it can run.
    for (TA::IOperation* operation : {static_cast<TA::IOperation*>(recognize.Ptr()), static_cast<TA::IOperation*>(analyze.Ptr())}) {
        EXPECT_TRUE(operation->CanBeExecuted());
        EXPECT_TRUE(operation->CanBeExecutedSilent());
    }
}

TEST(LayoutOperations, SettingsInXml)
{
    PObj::CPtr<TA::IRecognizeOperation> recognize = created<TA::IRecognizeOperation>(L"AutoTasks.RecognizeOperation");
    recognize->Settings().mode = 6;
    recognize->Settings().inParallel = false;
    // Attributes are written in alphabetical order and a false value becomes 0, so the expected
    // text depends on neither the order of assignment nor that of the fields.
    EXPECT_EQ(SettingsXml(recognize), "<taSettings inParallel=\"0\" mode=\"6\"/>");
    PObj::CPtr<TA::IRecognizeOperation> read = created<TA::IRecognizeOperation>(L"AutoTasks.RecognizeOperation");
    // ReadSettings returns what is left of the element after the read. The known attribute mode
    // has been taken out, while the unknown one, other, stays for whoever reads next.
    EXPECT_EQ(ReadSettings(read, L"<taSettings mode='2' other='x'/>"), "<taSettings other=\"x\"/>");
    EXPECT_EQ(read->Settings().mode, 2u);
    EXPECT_TRUE(read->Settings().inParallel) << "a missing attribute leaves the field";
    std::string name;
    // A value that is not a number is refused, and the error's parameter names the attribute. The
    // field then still holds the 2 of the previous read, so the failed value is not stored as 0.
    EXPECT_EQ(CheckErrorOf([&] { ReadSettings(read, L"<taSettings mode='fast'/>"); }, &name), "ERR_XML_BAD_VALUE");
    EXPECT_EQ(name, "mode");
    EXPECT_EQ(read->Settings().mode, 2u);

    // Block files: bytes as decimal numbers joined by ","; the empty text is no byte.
    PObj::CPtr<TA::ILoadBlocksOperation> load = created<TA::ILoadBlocksOperation>(L"AutoTasks.LoadBlocksOperation");
    for (unsigned char byte : {1, 2, 3})
        load->Settings().blockFile.Add(byte);
    EXPECT_EQ(SettingsXml(load), "<taSettings blockFile=\"1,2,3\"/>");
    // Zero and 255 are the ends of the accepted range and 256 is the first value past it. Blanks
    // around a number are ignored. For the rows that fail, the bytes column plays no part, since
    // the loop leaves before comparing it.
    const struct {
        const wchar_t* xml;
        std::vector<int> bytes;
        bool fails;
    } cases[] = {
        {L"<taSettings blockFile='7,0,255'/>", {7, 0, 255}, false},
        {L"<taSettings blockFile=' 7 , 8 '/>", {7, 8}, false},
        {L"<taSettings blockFile=''/>", {}, false},
        {L"<taSettings blockFile='1,256'/>", {}, true},
        {L"<taSettings blockFile='1,x'/>", {}, true},
    };
    for (const auto& c : cases) {
        // A new operation for each row keeps the bytes of one case from showing up in the next.
        PObj::CPtr<TA::ILoadBlocksOperation> target = created<TA::ILoadBlocksOperation>(L"AutoTasks.LoadBlocksOperation");
        const std::string error = CheckErrorOf([&] { ReadSettings(target, c.xml); });
        EXPECT_EQ(error == "ERR_XML_BAD_VALUE", c.fails) << EngineTesting::Utf8Of(c.xml);
        if (!error.empty())
            continue;
        std::vector<int> bytes;
        for (int i = 0; i < target->Settings().blockFile.Size(); i++)
            bytes.push_back(target->Settings().blockFile[i]);
        EXPECT_EQ(bytes, c.bytes) << EngineTesting::Utf8Of(c.xml);
    }
}

TEST(LayoutOperations, SetBatchOptionsKeepsItsOptionsAsTheFirstChild)
{
    PObj::CPtr<TA::ISetBatchOptionsOperation> operation =
        created<TA::ISetBatchOptionsOperation>(L"AutoTasks.SetBatchOptionsOperation");
    EXPECT_EQ(SettingsXml(operation), "<taSettings/>");
    // The first child is taken out with its whole subtree and the second one is left, so only one
    // element is claimed as options. Its name does not matter: here it is simply "first".
    EXPECT_EQ(ReadSettings(operation, L"<taSettings><first a='1'><x/></first><second/></taSettings>"),
              "<taSettings><second/></taSettings>");
    EXPECT_EQ(EngineTesting::Utf8Of(operation->GetOptionsXML()), "<first a=\"1\"><x/></first>");
    EXPECT_EQ(SettingsXml(operation), "<taSettings><first a=\"1\"><x/></first></taSettings>");
    // Reading an element without children empties the options stored by the read before. This
    // differs from an attribute setting such as mode, where absence leaves the old value.
    EXPECT_EQ(ReadSettings(operation, L"<taSettings/>"), "<taSettings/>");
    EXPECT_TRUE(operation->GetOptionsXML().IsEmpty());
}

// Holds a batch of two pages and a context that lists them in the order they were added. The
// handles are declared after the pages member, so they are released before it is destroyed.
class LayoutOperationsOnEngine : public ::testing::Test {
protected:
    LayoutOperationsOnEngine()
    {
        first = pages.AddPage("first", "text 100 100 900 300 English\n> Hello world\n");
        second = pages.AddPage("second", "table 100 400 900 800 2 2\n> a\n> b\n> c\n> d\n");
        context = new CTestContext(pages.batch);
        context->SetPages(pages.pages);
    }

    CPagesBatch pages;
    PObj::CPtr<IBatchPage> first, second;
    PObj::CPtr<CTestContext> context;
};

TEST_F(LayoutOperationsOnEngine, AnalysisAndRecognitionRunOnTheContextsPages)
{
    PObj::CPtr<TA::IAnalyzeOperation> analyze = created<TA::IAnalyzeOperation>(L"AutoTasks.AnalyzeOperation");
    // Both operations run on the same context one after the other. Analysis leaves blocks but no
    // recognised text, which the two checks below tell apart before recognition starts.
    RunToEnd(analyze, context);
    EXPECT_TRUE(first->HasBlocks());
    EXPECT_FALSE(first->IsRecognized());

    PObj::CPtr<TA::IRecognizeOperation> recognize = created<TA::IRecognizeOperation>(L"AutoTasks.RecognizeOperation");
    RunToEnd(recognize, context);
    EXPECT_TRUE(first->IsRecognized());
    EXPECT_TRUE(second->IsRecognized());
    // A finished recognition reports through its result that a follow-up step on the document is
    // needed; it does not report plain 0.
    EXPECT_EQ(recognize->GetProcessResult(), static_cast<uint32_t>(TA::PPR_DocumentSynthesysNeeded));
    ASSERT_EQ(context->pages.Size(), 2);
    // Pointer equality shows that the context still holds the very page objects it was given, not
    // replacements.
    EXPECT_EQ(context->pages[0].Ptr(), first.Ptr());
}

TEST_F(LayoutOperationsOnEngine, WithoutPagesNothingStarts)
{
    // Replaces the fixture's two pages by an empty list, so the page check is what stops both
    // operations.
    context->SetPages(CBatchPagesArray());
    const struct {
        const wchar_t* name;
        const char* error;
    } cases[] = {{L"AutoTasks.AnalyzeOperation", "ERR_TA_ANALYZE_PROCESS_NO_PAGES"},
                 {L"AutoTasks.RecognizeOperation", "ERR_TA_RECOGNIZE_PROCESS_NO_PAGES"}};
    for (const auto& c : cases) {
        PObj::CPtr<TA::IOperation> operation = created<TA::IOperation>(c.name);
        EXPECT_EQ(CheckErrorOf([&] { operation->Execute(0, context); }), c.error);
        // After the refusal the operation is as if never started: no result flags and not running.
        EXPECT_EQ(operation->GetProcessResult(), 0u);
        EXPECT_FALSE(operation->IsRunning());
    }
    // An empty log shows that the refusal comes before the run tells the callbacks anything.
    EXPECT_TRUE(context->callbacks->log.empty());
}

// The temporary block files of the object library's temporary folder.
std::vector<std::string> temporaryFiles()
{
    std::vector<std::string> files;
    // Lists the direct entries only; a subfolder counts as one entry and is not entered. Callers
    // compare a listing from before a run with one from after it.
    for (const auto& entry : std::filesystem::directory_iterator(EngineTesting::Utf8Of(PObj::TempFile::GetTemporaryDir())))
        files.push_back(entry.path().string());
    return files;
}

TEST_F(LayoutOperationsOnEngine, LoadBlocksHandsTheBytesToTheEngineThroughATemporaryFile)
{
    // Blocks of the analysed first page, saved by the engine, read as bytes.
    PObj::CPtr<TA::IAnalyzeOperation> analyze = created<TA::IAnalyzeOperation>(L"AutoTasks.AnalyzeOperation");
    // Only the first page is analysed here. The second has to stay without blocks, because it is
    // the target below and its change from no blocks to blocks is the proof of loading.
    CBatchPagesArray one;
    one.Add(first);
    context->SetPages(one);
    RunToEnd(analyze, context);
    const std::string blocksFile = EngineTesting::Utf8Of(pages.folder.GetName()) + "/blocks.xml";
    pages.batch->GetProcessor()->SaveBlocks(first, Wide(blocksFile));
    // Binary mode keeps the bytes exactly as the engine wrote them. The extra parentheses in the
    // next statement stop it from being parsed as a function declaration.
    std::ifstream in(blocksFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());

    PObj::CPtr<TA::ILoadBlocksOperation> load = created<TA::ILoadBlocksOperation>(L"AutoTasks.LoadBlocksOperation");
    // Plain char may be signed, so the cast brings each byte into 0 to 255 before it is stored.
    for (char byte : bytes)
        load->Settings().blockFile.Add(static_cast<unsigned char>(byte));
    CBatchPagesArray target;
    target.Add(second);
    context->SetPages(target);
    // Taken after blocks.xml was written, so the only difference a later listing could show is
    // what the load itself leaves behind.
    const std::vector<std::string> before = temporaryFiles();
    EXPECT_FALSE(second->HasBlocks());
    // Loading is done in a single step: Execute already returns true for step 0, without the
    // repeated updates a longer run needs.
    EXPECT_TRUE(load->Execute(0, context));
    EXPECT_TRUE(second->HasBlocks());
    EXPECT_EQ(temporaryFiles(), before) << "the temporary file is gone";

    // An empty block file still reaches the engine, which refuses it.
    load->Settings().blockFile.DeleteAll();
    EXPECT_EQ(CheckErrorOf([&] { load->Execute(0, context); }), "ERR_EN_BAD_BLOCKS_FILE");
    // The temporary file is removed on the failing path too, not only after a successful load.
    EXPECT_EQ(temporaryFiles(), before);
    // Step 0 is the only step, so asking for step 1 is an internal error. The exception arrives as
    // a pointer, and whoever catches it has to delete it.
    PObj::CInternalError* e = InternalErrorOf([&] { load->Execute(1, context); });
    ASSERT_NE(e, nullptr);
    e->Delete();
}

TEST_F(LayoutOperationsOnEngine, SetBatchOptionsReplacesTheBatchOptionsOrLeavesThemOnAFailure)
{
    // The same pointer is read again after the successful run at the end, so the test also relies
    // on the batch keeping its options object and changing its contents.
    IBatchOptions* options = pages.batch->GetOptions();
    const std::string original = EngineTesting::Utf8Of(options->OCROptions()->GetUserPatternName());
    PObj::CPtr<TA::ISetBatchOptionsOperation> operation =
        created<TA::ISetBatchOptionsOperation>(L"AutoTasks.SetBatchOptionsOperation");

    // A tag cut off in the middle, no text at all, and a document type that declares an external
    // entity: each has to stop in the parser, before any option is touched.
    const struct {
        std::wstring xml;
        std::string error;  // "parse" for the parser's exception
    } failing[] = {
        {L"<batchOptions><OCROptions", "parse"},
        {L"", "parse"},
        {L"<!DOCTYPE batchOptions [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><batchOptions>&x;</batchOptions>", "parse"},
    };
    for (const auto& c : failing) {
        // Storing the text does not parse it. This call stands outside the try block, so an
        // exception here would fail the test; the parse error is expected from Execute.
        operation->SetOptionsXML(c.xml.c_str());
        bool parseError = false;
        try {
            // Only the parser's exception is caught; another type would leave the loop and fail
            // the test.
            operation->Execute(0, context);
        } catch (XML::CXmlParseException* e) {
            parseError = true;
            e->Delete();
        }
        EXPECT_TRUE(parseError) << EngineTesting::Utf8Of(c.xml.c_str());
        EXPECT_EQ(EngineTesting::Utf8Of(options->OCROptions()->GetUserPatternName()), original);
    }

    // The operation that failed three times is used again, which shows that a parse error leaves
    // nothing behind in it.
    operation->SetOptionsXML(L"<batchOptions><OCROptions userPatternName='Scenario pattern'/></batchOptions>");
    EXPECT_TRUE(operation->Execute(0, context));
    EXPECT_EQ(operation->GetProcessResult(), 0u);
    EXPECT_EQ(EngineTesting::Utf8Of(options->OCROptions()->GetUserPatternName()), "Scenario pattern");
}

}  // namespace
