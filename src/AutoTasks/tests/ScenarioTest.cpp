// Scenarios in their XML and archive forms, the table of the operations' XML names, and the
// settings-less operations on the engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AutoTasks/BatchOperations.h"
#include "AutoTasks/Scenario.h"
#include "AutoTasksTesting.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"

namespace {

using AutoTasksTesting::CPagesBatch;
using AutoTasksTesting::CTestContext;

std::string utf8(const PObj::CUnicodeString& text)
{
    return EngineTesting::Utf8Of(text);
}

// The scenario element "taScenario" of a document parsed from the text.
XML::CXmlElement parseScenario(XML::CXmlDocument& document, const std::wstring& text)
{
    document.LoadFromString(text.c_str());
    return document.GetRootElement();
}

std::vector<std::string> classNamesOf(TA::CScenario& scenario)
{
    std::vector<std::string> names;
    for (int i = 0; i < scenario.Count(); i++)
        names.push_back(utf8(PObj::GetObjectClassName(scenario.Item(i))));
    return names;
}

// An operation class that no module registers.
class CUnlistedOperation : public TA::CModalOperationImplBase {
public:
    CUnlistedOperation() : CModalOperationImplBase(L"Test.UnlistedOperation") {}
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement*, IXMLDDXObject::TMode) override {}
    bool ExecuteInternal(int, TA::IExecuteContext*, uint32_t&) override { return true; }
};

int internalErrorLine(const std::function<void()>& action, std::string* path = nullptr)
{
    try {
        action();
    } catch (PObj::CInternalError* e) {
        const int line = e->Line();
        if (path)
            *path = e->SourcePath();
        e->Delete();
        return line;
    }
    return -1;
}

TEST(ScenarioNames, TheTableHoldsTwentyFivePairsBothWays)
{
    const auto& map = TA::TaOperationClassNameToXmlNameMap;
    for (const auto& item : TA::TaOperationClassNameToXmlNameMapInitList) {
        PObj::CUnicodeString xmlName, className;
        ASSERT_TRUE(map.Lookup(item.ClassName, xmlName)) << utf8(item.ClassName);
        EXPECT_EQ(xmlName, PObj::CUnicodeString(item.XmlName));
        ASSERT_TRUE(map.ReverseLookup(item.XmlName, className)) << utf8(item.XmlName);
        EXPECT_EQ(className, PObj::CUnicodeString(item.ClassName));
    }
    struct {
        const wchar_t* xmlName;
        const wchar_t* className;
    } const spelled[] = {{L"mailDocument", L"AutoTasks.MailDocumentOperaion"},
                         {L"correctResolution", L"PelmIU.TA.CorrectResolutionOperation"},
                         {L"documentSynthesis", L"AutoTasks.DocumentSynthesisOperation"}};
    for (const auto& c : spelled) {
        PObj::CUnicodeString className;
        EXPECT_TRUE(map.ReverseLookup(c.xmlName, className));
        EXPECT_EQ(className, PObj::CUnicodeString(c.className));
    }
    PObj::CUnicodeString none;
    EXPECT_FALSE(map.Lookup(L"AutoTasks.RotatePagesOperation", none));
    EXPECT_FALSE(map.ReverseLookup(L"Analyze", none)) << "element names are exact";
}

TEST(ScenarioXml, ReadsOperationsInOrderAndGivesUiSettingsBackUnchanged)
{
    XML::CXmlDocument document;
    XML::CXmlElement root = parseScenario(document, L"<taScenario name='keep'>"
                                                    L"<deleteText><taSettings/><uiSettings mode='2'><a b='c'><d/></a></uiSettings></deleteText>"
                                                    L"<!-- a comment -->"
                                                    L"<deleteLayout/>"
                                                    L"<documentSynthesis><taSettings/><taSettings x='1'/></documentSynthesis>"
                                                    L"<custom><taSettings/><uiSettings><spelling/></uiSettings></custom>"
                                                    L"</taScenario>");
    PObj::CPtr<TA::CScenario> scenario = PObj::CreateObject<TA::CScenario>(L"AutoTasks.Scenario");
    TA::CUiSettingsList ui;
    scenario->DoDataExchageWithUi(root.GetInterfacePtr(), IXMLDDXObject::modeRead, ui);
    EXPECT_EQ(classNamesOf(*scenario),
              (std::vector<std::string>{"AutoTasks.DeleteTextOperation", "AutoTasks.DeleteLayoutOperation",
                                        "AutoTasks.DocumentSynthesisOperation", "AutoTasks.CustomOperation"}));
    ASSERT_EQ(ui.Size(), 4);
    EXPECT_EQ(ui[1].Get(), nullptr);
    EXPECT_EQ(ui[2].Get(), nullptr);
    ASSERT_NE(ui[0].Get(), nullptr);
    EXPECT_EQ(utf8(XML::CXmlElement(ui[0].Get()).Getxml()), "<uiSettings mode=\"2\"><a b=\"c\"><d/></a></uiSettings>");
    // The first "taSettings" of each operation was consumed; a second one stays.
    const std::string read = utf8(root.Getxml());
    EXPECT_EQ(read.find("<taSettings/>"), std::string::npos) << read;
    EXPECT_NE(read.find("<taSettings x=\"1\"/>"), std::string::npos) << read;

    // Written again with the list: the same user-interface elements after "taSettings".
    XML::CXmlDocument out;
    XML::CXmlElement written = out.SetRootElement(L"scenario");
    scenario->DoDataExchageWithUi(written.GetInterfacePtr(), IXMLDDXObject::modeWrite, ui);
    EXPECT_EQ(utf8(written.Getxml()), "<scenario>"
                                      "<deleteText><taSettings/><uiSettings mode=\"2\"><a b=\"c\"><d/></a></uiSettings></deleteText>"
                                      "<deleteLayout><taSettings/></deleteLayout>"
                                      "<documentSynthesis><taSettings/></documentSynthesis>"
                                      "<custom><taSettings/><uiSettings><spelling/></uiSettings></custom>"
                                      "</scenario>");

    // Without a list nothing of the user interface is written, and reading drops it.
    XML::CXmlDocument plain;
    XML::CXmlElement plainRoot = plain.SetRootElement(L"scenario");
    scenario->DoDataExchage(plainRoot.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    EXPECT_EQ(utf8(plainRoot.Getxml()).find("uiSettings"), std::string::npos);
    PObj::CPtr<TA::CScenario> again(new TA::CScenario);
    again->DoDataExchage(written.GetInterfacePtr(), IXMLDDXObject::modeRead);
    EXPECT_EQ(classNamesOf(*again), classNamesOf(*scenario));

    // An empty element reads as an empty scenario, which writes nothing.
    XML::CXmlDocument empty;
    XML::CXmlElement emptyRoot = empty.SetRootElement(L"scenario");
    again->DoDataExchage(emptyRoot.GetInterfacePtr(), IXMLDDXObject::modeRead);
    EXPECT_EQ(again->Count(), 0);
    again->DoDataExchage(emptyRoot.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    EXPECT_EQ(emptyRoot.GetChildrenCount(), 0);
}

// An element that is no operation of this build, or an operation with two user interface
// settings, ends the read with a data error naming the element; what was read before stays.
TEST(ScenarioXml, BadElementsEndTheReadKeepingWhatWasRead)
{
    struct {
        const wchar_t* third;
        const char* id;
        const char* element;
        size_t kept;
    } const cases[] = {
        {L"<recognise/>", "ERR_TA_UNKNOWN_OPERATION", "recognise", 2},
        {L"<saveToWebViaPath/>", "ERR_TA_UNKNOWN_OPERATION", "saveToWebViaPath", 2},
        {L"<deleteText><uiSettings/><uiSettings/></deleteText>", "ERR_TA_REPEATED_ELEMENT", "uiSettings", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.third));
        XML::CXmlDocument document;
        XML::CXmlElement root = parseScenario(
            document, std::wstring(L"<s><deleteText/><custom/>") + c.third + L"<deleteLayout/></s>");
        PObj::CPtr<TA::CScenario> scenario(new TA::CScenario);
        TA::CUiSettingsList ui;
        std::string element;
        EXPECT_EQ(AutoTasksTesting::CheckErrorOf(
                      [&] { scenario->DoDataExchageWithUi(root.GetInterfacePtr(), IXMLDDXObject::modeRead, ui); }, &element),
                  c.id);
        EXPECT_EQ(element, c.element);
        EXPECT_EQ(classNamesOf(*scenario).size(), c.kept);
        EXPECT_EQ(ui.Size(), 2);
    }
}

TEST(ScenarioXml, WritingRefusesAnUnlistedOperationAWrongListAndAWrongMode)
{
    PObj::CPtr<TA::CScenario> scenario(new TA::CScenario);
    scenario->Add(PObj::CreateObject<TA::IOperation>(L"AutoTasks.DeleteTextOperation"));
    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(L"scenario");
    TA::CUiSettingsList tooShort;
    EXPECT_EQ(internalErrorLine([&] { scenario->DoDataExchageWithUi(root.GetInterfacePtr(), IXMLDDXObject::modeWrite, tooShort); }),
              111);
    EXPECT_EQ(internalErrorLine([&] {
                  scenario->DoDataExchageWithUi(root.GetInterfacePtr(), static_cast<IXMLDDXObject::TMode>(2), tooShort);
              }),
              62);
    // An operation of a class without a pair has no XML name.
    scenario->Add(new CUnlistedOperation);
    EXPECT_EQ(internalErrorLine([&] { scenario->DoDataExchage(root.GetInterfacePtr(), IXMLDDXObject::modeWrite); }), 144);
    EXPECT_EQ(root.GetChildrenCount(), 1) << "what was written stays";
    scenario->DeleteAt(1);
    EXPECT_EQ(scenario->Count(), 1);
}

TEST(ScenarioXml, AScenarioTextWithAnExternalEntityIsRefused)
{
    const std::string secret = EngineTesting::Utf8Of(PObj::TempFile::GetTemporaryDir()) + "/secret.txt";
    std::ofstream(secret) << "<deleteText/>";
    const std::wstring wideSecret(secret.begin(), secret.end());
    XML::CXmlDocument document;
    bool refused = false;
    try {
        document.LoadFromString((L"<!DOCTYPE s [<!ENTITY ext SYSTEM \"file://" + wideSecret + L"\">]><s>&ext;</s>").c_str());
    } catch (PObj::CException* e) {
        refused = true;
        e->Delete();
    }
    if (!refused) {
        // Whatever the parser kept, the file's content must not have become operations.
        PObj::CPtr<TA::CScenario> scenario(new TA::CScenario);
        scenario->DoDataExchage(document.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
        EXPECT_EQ(scenario->Count(), 0);
    }
    EXPECT_TRUE(refused);
    std::remove(secret.c_str());
}

TEST(ScenarioArchive, SmallZeroSmallZeroAndTheXmlText)
{
    PObj::CPtr<TA::CScenario> scenario(new TA::CScenario);
    for (const wchar_t* name : {L"AutoTasks.DeleteLayoutOperation", L"AutoTasks.CustomOperation"})
        scenario->Add(PObj::CreateObject<TA::IOperation>(name));
    const std::vector<unsigned char> bytes = EngineTesting::ArchivedBytes(scenario);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
    const std::string text(bytes.begin(), bytes.end());
    PObj::CPtr<TA::CScenario> loaded(new TA::CScenario);
    EngineTesting::LoadFromBytes(loaded, bytes);
    EXPECT_EQ(classNamesOf(*loaded), classNamesOf(*scenario));

    for (size_t at : {size_t(0), size_t(1)}) {
        std::vector<unsigned char> newer = bytes;
        newer[at] = 1;
        bool refused = false;
        try {
            EngineTesting::LoadFromBytes(loaded, newer, L"scenario");
        } catch (PObj::CCheckException* e) {
            refused = e->Error() == PObj::ERR_BAD_ARCHIVE_VERSION;
            e->Delete();
        }
        EXPECT_TRUE(refused) << at;
    }
}

TEST(SimpleOperations, RemoveTextAndLayoutOnTheEngineAndCustomIsNeverRun)
{
    CPagesBatch pages;
    pages.AddPage("one", "text 100 100 900 300 English\n> Hello\n");
    PObj::CPtr<CTestContext> context(new CTestContext(pages.batch));
    context->SetPages(pages.pages);
    PObj::CPtr<IBatchOperation> recognition = pages.batch->GetProcessor()->CreateRecognitionOperation(0);
    recognition->SetPages(pages.pages);
    IBatchProcessor::ExecuteBatchOperationInproc(recognition, context->callbacks, context->callbacks);
    ASSERT_TRUE(pages.pages[0]->IsRecognized());

    PObj::CPtr<TA::IOperation> synthesis = PObj::CreateObject<TA::IOperation>(L"AutoTasks.DocumentSynthesisOperation");
    EXPECT_TRUE(synthesis->Execute(0, context));
    EXPECT_EQ(synthesis->GetProcessResult(), 0u);
    PObj::CPtr<TA::IOperation> deleteText = PObj::CreateObject<TA::IOperation>(L"AutoTasks.DeleteTextOperation");
    EXPECT_TRUE(deleteText->Execute(0, context));
    EXPECT_FALSE(pages.pages[0]->IsRecognized());
    PObj::CPtr<TA::IOperation> deleteLayout = PObj::CreateObject<TA::IOperation>(L"AutoTasks.DeleteLayoutOperation");
    EXPECT_TRUE(deleteLayout->Execute(0, context));
    EXPECT_FALSE(pages.pages[0]->HasBlocks());
    PObj::CPtr<TA::IOperation> custom = PObj::CreateObject<TA::IOperation>(L"AutoTasks.CustomOperation");
    std::string path;
    EXPECT_EQ(internalErrorLine([&] { custom->Execute(0, context); }, &path), 16);
    EXPECT_EQ(path, "Source/Operations/CustomOperation");
    EXPECT_FALSE(custom->IsRunning());
}

}  // namespace
