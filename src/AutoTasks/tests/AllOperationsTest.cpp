// Every registered operation at once: archive forms, the scenario XML form over every element name,
// and user-interface settings with text given back as they came.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "AutoTasks/Scenario.h"
#include "AutoTasksTesting.h"
#include "PObj/Archive.h"
#include "PObj/MemoryFile.h"
#include "PObj/Object.h"

namespace {

using namespace AutoTasksTesting;

// The registered operations: every class of the XML name table but the one no module of this
// system provides, and the rotation, which has no element.
std::vector<std::wstring> registeredOperations()
{
    std::vector<std::wstring> names;
    for (const auto& item : TA::TaOperationClassNameToXmlNameMapInitList) {
        if (std::wstring(item.ClassName) != L"AutoTasks.SaveToWebViaPathOperation")
            names.push_back(item.ClassName);
    }
    names.push_back(L"AutoTasks.RotatePagesOperation");
    return names;
}

TEST(AllOperations, EveryOperationIsRegisteredUnderItsName)
{
    for (const std::wstring& name : registeredOperations()) {
        PObj::CPtr<TA::IOperation> operation = PObj::CreateObject<TA::IOperation>(name.c_str());
        ASSERT_TRUE(operation) << EngineTesting::Utf8Of(name.c_str());
        EXPECT_EQ(PObj::GetObjectClassName(operation), PObj::CUnicodeString(name.c_str()));
    }
    EXPECT_FALSE(PObj::IsClassRegistered(L"AutoTasks.SaveToWebViaPathOperation"));
}

TEST(AllOperations, ArchiveFormsSmallZeroThenTheSettingsDocument)
{
    for (const std::wstring& name : registeredOperations()) {
        SCOPED_TRACE(EngineTesting::Utf8Of(name.c_str()));
        PObj::CPtr<TA::IOperation> operation = PObj::CreateObject<TA::IOperation>(name.c_str());
        const std::vector<unsigned char> bytes = EngineTesting::ArchivedBytes(operation);
        ASSERT_GE(bytes.size(), 3u);
        EXPECT_EQ(bytes[0], 0);
        EXPECT_EQ(bytes[1], 0);
        {
            // Two small zeros, then the text of a document whose root "root" holds "object".
            PObj::CMemoryFile file;
            file.Write(bytes.data(), static_cast<int>(bytes.size()));
            file.Seek(0, PObj::CBaseFile::begin);
            PObj::CArchive archive(&file, PObj::CArchive::load);
            EXPECT_EQ(archive.ReadSmallValue(), 0);
            EXPECT_EQ(archive.ReadSmallValue(), 0);
            PObj::CUnicodeString text;
            archive >> text;
            XML::CXmlDocument document;
            document.LoadFromString(text);
            EXPECT_EQ(EngineTesting::Utf8Of(document.GetRootElement().GetName()), "root");
            XML::CXmlElement object = document.GetRootElement().GetFirstChild();
            ASSERT_FALSE(object.IsNull());
            EXPECT_EQ(EngineTesting::Utf8Of(object.GetName()), "object");
            XML::CXmlDocument expected;
            XML::CXmlElement expectedRoot = expected.SetRootElement(L"object");
            operation->DoDataExchage(expectedRoot.GetInterfacePtr(), IXMLDDXObject::modeWrite);
            // The text is pretty-printed: the trees compare without the layout between elements.
            const std::string stored =
                std::regex_replace(EngineTesting::Utf8Of(object.Getxml()), std::regex(">\\s+<"), "><");
            EXPECT_EQ(stored, EngineTesting::Utf8Of(expectedRoot.Getxml()));
        }

        PObj::CPtr<TA::IOperation> loaded = PObj::CreateObject<TA::IOperation>(name.c_str());
        EngineTesting::LoadFromBytes(loaded, bytes);
        EXPECT_EQ(SettingsXml(loaded), SettingsXml(operation));

        std::vector<unsigned char> newer = bytes;
        newer[1] = 1;
        std::string refused;
        try {
            EngineTesting::LoadFromBytes(loaded, newer, L"operation");
        } catch (PObj::CCheckException* e) {
            refused = EngineTesting::Utf8Of(e->Error().Id());
            e->Delete();
        }
        EXPECT_EQ(refused, "ERR_BAD_ARCHIVE_VERSION");
        std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
        refused.clear();
        try {
            EngineTesting::LoadFromBytes(loaded, cut, L"operation");
        } catch (PObj::CCheckException* e) {
            refused = EngineTesting::Utf8Of(e->Error().Id());
            e->Delete();
        } catch (XML::CXmlParseException* e) {
            refused = "parse";
            e->Delete();
        }
        EXPECT_EQ(refused, "ERR_BAD_ARCHIVE");
    }
}

TEST(AllOperations, AScenarioOfEveryElementReadsWritesAndReadsAgain)
{
    std::wstring xml = L"<taScenario>";
    for (const auto& item : TA::TaOperationClassNameToXmlNameMapInitList) {
        if (std::wstring(item.ClassName) != L"AutoTasks.SaveToWebViaPathOperation")
            xml += std::wstring(L"<") + item.XmlName + L"><taSettings/></" + item.XmlName + L">";
    }
    xml += L"</taScenario>";
    XML::CXmlDocument document;
    document.LoadFromString(xml.c_str());
    PObj::CPtr<TA::IScenario> scenario = PObj::CreateObject<TA::IScenario>(L"AutoTasks.Scenario");
    scenario->DoDataExchage(document.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
    ASSERT_EQ(scenario->Count(), 24);
    const std::vector<std::wstring> names = registeredOperations();
    for (int i = 0; i < scenario->Count(); i++)
        EXPECT_EQ(PObj::GetObjectClassName(scenario->Item(i)), PObj::CUnicodeString(names[static_cast<size_t>(i)].c_str()));

    XML::CXmlDocument written;
    XML::CXmlElement root = written.SetRootElement(L"taScenario");
    scenario->DoDataExchage(root.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    PObj::CPtr<TA::IScenario> again = PObj::CreateObject<TA::IScenario>(L"AutoTasks.Scenario");
    XML::CXmlDocument copy;
    copy.LoadFromString(root.Getxml());
    again->DoDataExchage(copy.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
    XML::CXmlDocument rewritten;
    XML::CXmlElement rewrittenRoot = rewritten.SetRootElement(L"taScenario");
    again->DoDataExchage(rewrittenRoot.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    EXPECT_EQ(EngineTesting::Utf8Of(rewrittenRoot.Getxml()), EngineTesting::Utf8Of(root.Getxml()));

    // The scenario's archive form carries every operation's settings.
    PObj::CPtr<TA::IScenario> loaded = PObj::CreateObject<TA::IScenario>(L"AutoTasks.Scenario");
    EngineTesting::LoadFromBytes(loaded, EngineTesting::ArchivedBytes(scenario));
    EXPECT_EQ(loaded->Count(), 24);
}

TEST(AllOperations, UserInterfaceSettingsComeBackWithTheirText)
{
    XML::CXmlDocument document;
    document.LoadFromString(L"<taScenario><recognize><taSettings mode='2'/>"
                            L"<uiSettings kind='pages'>1-3, 5<range/>tail &amp; more</uiSettings></recognize></taScenario>");
    PObj::CPtr<TA::IScenario> scenario = PObj::CreateObject<TA::IScenario>(L"AutoTasks.Scenario");
    TA::CUiSettingsList ui;
    scenario->DoDataExchageWithUi(document.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead, ui);
    XML::CXmlDocument written;
    XML::CXmlElement root = written.SetRootElement(L"taScenario");
    scenario->DoDataExchageWithUi(root.GetInterfacePtr(), IXMLDDXObject::modeWrite, ui);
    EXPECT_EQ(EngineTesting::Utf8Of(root.Getxml()),
              "<taScenario><recognize><taSettings inParallel=\"1\" mode=\"2\"/>"
              "<uiSettings kind=\"pages\">1-3, 5<range/>tail &amp; more</uiSettings></recognize></taScenario>");
}

}  // namespace
