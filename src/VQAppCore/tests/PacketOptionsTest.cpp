// The document options files: their encoding, their children, the users list, templates.
#include "Engine/Batch.h"
#include "Engine/Session.h"
#include "PObj/Archive.h"
#include "SettingsTesting.h"
#include "Toolset/TextFiles/TextFiles.h"
#include "Toolset/Xml/XmlTools.h"
#include "VQAppCore/PacketOptions.h"

namespace {

using SettingsTesting::Narrow;
using SettingsTesting::ReadFile;
using SettingsTesting::Wide;
using SettingsTesting::WriteFile;

class PacketOptionsTest : public SettingsTesting::CSettingsTest {
protected:
    void SetUp() override
    {
        CSettingsTest::SetUp();
        batch = folder + "/batch";
        std::filesystem::create_directories(batch);
        PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
        savedUser = session->GetUserName();
        session->SetUserName(L"alice");
    }
    void TearDown() override
    {
        PObj::CreateObject<IUserSession>(L"Engine.UserSession")->SetUserName(savedUser);
        CSettingsTest::TearDown();
    }
    std::string OptionsFile() const { return batch + "/batch.options.xml"; }
    XML::CXmlElement ReadRoot(const std::string& path)
    {
        XML::CXmlDocument document;
        document.LoadFromString(SharedToolset::LoadTextSync(Wide(path), 0));
        return document.GetRootElement();
    }
    static std::vector<std::string> ChildNames(const XML::CXmlElement& root)
    {
        PObj::CArray<XML::CXmlElement> children;
        root.GetAllChildren(children);
        std::vector<std::string> names;
        for (int i = 0; i < children.Size(); i++)
            names.push_back(Narrow(children[i].GetName()));
        return names;
    }
    void WriteXml(const std::string& path, const std::wstring& text)
    {
        SharedToolset::SaveTextSync(Wide(path), PObj::CUnicodeString(text.c_str()), 0);
    }
    std::string batch;
    PObj::CUnicodeString savedUser;
};

TEST_F(PacketOptionsTest, SavedAsUtf16WithItsMarkAndTheChildrenInOrder)
{
    CPacketOptions options;
    options.SetLastOpenPageNumber(3);
    ASSERT_TRUE(options.SaveBatchOptions(Wide(batch)));
    const std::string bytes = ReadFile(OptionsFile());
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    EXPECT_EQ(bytes[3], '\0');  // two bytes a character
    XML::CXmlElement root = ReadRoot(OptionsFile());
    EXPECT_EQ(Narrow(root.GetName()), "root");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"batchOptions", "LanguageDatabaseConnect", "users"}));
    XML::CXmlElement user = root.SelectFirst(L"users/user");
    ASSERT_FALSE(user.IsNull());
    EXPECT_EQ(Narrow(user.GetAttribute(L"name").GetText()), "alice");
    EXPECT_EQ(Narrow(user.GetAttribute(L"lastPage").GetText()), "3");
    EXPECT_EQ(Narrow(root.SelectFirst(L"LanguageDatabaseConnect").GetAttribute(L"connectedName").GetText()), "");
    // The document settings are kept beside the options.
    EXPECT_TRUE(std::filesystem::exists(batch + "/packetOptions.plist"));
}

TEST_F(PacketOptionsTest, OptionsReadBackEqualAndTheLastPageOfTheUser)
{
    CPacketOptions written;
    written.BatchOptions()->ImagePreprocessOptions()->ChangeAttributes(0, 0x8);
    written.BatchOptions()->OCROptions()->SetTrainingMode(2);
    written.BatchOptions()->DocumentInfo()->SetField(IDocumentInfo::DI_Title, L"Kept in the document");
    written.SetLastOpenPageNumber(5);
    ASSERT_TRUE(written.SaveBatchOptions(Wide(batch)));
    CPacketOptions read;
    read.LoadBatchOptions(Wide(batch));
    EXPECT_TRUE(PObj::IsEqualBySerialization(read.BatchOptions(), written.BatchOptions()));
    EXPECT_EQ(read.GetLastOpenPageNumber(), 5);
    // A folder without the file loads the defaults.
    CPacketOptions defaults;
    read.LoadBatchOptions(Wide(folder + "/no-batch"));
    EXPECT_TRUE(PObj::IsEqualBySerialization(read.BatchOptions(), defaults.BatchOptions()));
    EXPECT_EQ(read.GetLastOpenPageNumber(), -1);
}

TEST_F(PacketOptionsTest, AForeignRootAndUnknownChildrenAreKept)
{
    WriteXml(OptionsFile(), L"<?xml version=\"1.0\"?><settings><custom keep=\"1\"/><batchOptions/><batchOptions/>"
                            L"<users><user name=\"bob\" lastPage=\"7\"/><user name=\"alice\" lastPage=\"2\"/></users>"
                            L"</settings>");
    CPacketOptions options;
    options.LoadBatchOptions(Wide(batch));
    EXPECT_EQ(options.GetLastOpenPageNumber(), 2);
    options.SetLastOpenPageNumber(-1);
    ASSERT_TRUE(options.SaveBatchOptions(Wide(batch)));
    XML::CXmlElement root = ReadRoot(OptionsFile());
    EXPECT_EQ(Narrow(root.GetName()), "settings");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"custom", "batchOptions", "LanguageDatabaseConnect", "users"}));
    // Page -1 removes this user's entry and keeps the others.
    PObj::CArray<XML::CXmlElement> users;
    root.Select(L"users/user", users);
    ASSERT_EQ(users.Size(), 1);
    EXPECT_EQ(Narrow(users[0].GetAttribute(L"name").GetText()), "bob");
    // A page appends this user after the others.
    options.SetLastOpenPageNumber(9);
    ASSERT_TRUE(options.SaveBatchOptions(Wide(batch)));
    root = ReadRoot(OptionsFile());
    root.Select(L"users/user", users);
    ASSERT_EQ(users.Size(), 2);
    EXPECT_EQ(Narrow(users[1].GetAttribute(L"name").GetText()), "alice");
    EXPECT_EQ(Narrow(users[1].GetAttribute(L"lastPage").GetText()), "9");
}

TEST_F(PacketOptionsTest, AMalformedFileIsAWarningAndIsKeptBeforeTheNextSave)
{
    const std::string damaged = "<root><batchOptions></root";
    WriteFile(OptionsFile(), damaged);
    CPacketOptions options;
    options.SetLastOpenPageNumber(4);
    options.LoadBatchOptions(Wide(batch));
    EXPECT_EQ(options.GetLastOpenPageNumber(), -1);  // reset to the defaults
    ASSERT_TRUE(options.SaveBatchOptions(Wide(batch)));
    EXPECT_EQ(ReadFile(OptionsFile() + ".bak"), damaged);
    EXPECT_EQ(ChildNames(ReadRoot(OptionsFile())),
              (std::vector<std::string>{"batchOptions", "LanguageDatabaseConnect", "users"}));

    // The untitled options likewise.
    const std::string untitled = folder + "/data/Pelmark/untitled.options.xml";
    std::filesystem::create_directories(folder + "/data/Pelmark");
    WriteFile(untitled, damaged);
    CPacketOptions fresh;
    fresh.LoadUntitledOptions(PObj::CUnicodeString(), false);
    ASSERT_TRUE(fresh.SaveUntitledOptions(PObj::CUnicodeString()));
    EXPECT_EQ(ReadFile(untitled + ".bak"), damaged);
}

TEST_F(PacketOptionsTest, UntitledOptionsAreSavedWithoutTheDocumentMetadata)
{
    CPacketOptions options;
    options.BatchOptions()->DocumentInfo()->SetField(IDocumentInfo::DI_Author, L"Someone");
    ASSERT_TRUE(options.SaveUntitledOptions(PObj::CUnicodeString()));
    EXPECT_EQ(Narrow(options.BatchOptions()->DocumentInfo()->GetField(IDocumentInfo::DI_Author)), "Someone");
    const std::string file = folder + "/data/Pelmark/untitled.options.xml";
    XML::CXmlElement root = ReadRoot(file);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"batchOptions", "LanguageDatabaseConnect"}));
    CPacketOptions read;
    read.LoadUntitledOptions(PObj::CUnicodeString(), false);
    EXPECT_TRUE(read.BatchOptions()->DocumentInfo()->GetField(IDocumentInfo::DI_Author).IsEmpty());
}

TEST_F(PacketOptionsTest, TemplatesOfBothFormats)
{
    CPacketOptions source;
    source.BatchOptions()->UserPatterns()->Add(L"Invoices");
    source.BatchOptions()->OCROptions()->SetUserPatternName(L"Invoices");
    source.BatchOptions()->ImagePreprocessOptions()->ChangeAttributes(0, 0x1);
    // The older binary form: "VQ5O", two version records, the options' archive.
    const std::string binary = folder + "/template.opt";
    {
        PObj::CFile file(Wide(binary), PObj::CFile::modeCreate | PObj::CFile::modeWrite);
        PObj::CArchive archive(&file, PObj::CArchive::store);
        archive << static_cast<unsigned>(0x4F355156);
        archive.SerializeVersion(1);
        archive.SerializeVersion(0);
        source.BatchOptions()->Serialize(archive);
        archive.Close();
    }
    EXPECT_EQ(ReadFile(binary).substr(0, 4), "VQ5O");
    const std::string xml = folder + "/template.xml";
    source.SaveTemplate(Wide(xml));
    for (const std::string& path : {binary, xml}) {
        CPacketOptions target;
        ASSERT_TRUE(target.LoadTemplate(Wide(path))) << path;
        EXPECT_EQ(Narrow(target.BatchOptions()->OCROptions()->GetUserPatternName()), "Invoices") << path;
        EXPECT_NE(target.BatchOptions()->UserPatterns()->GetIndex(L"Invoices"), -1) << path;
        // Only languages, patterns and the pattern name come from a template.
        EXPECT_EQ(target.BatchOptions()->ImagePreprocessOptions()->GetAllAttributes() & 0x1, 0u) << path;
    }
    CPacketOptions unchanged;
    EXPECT_FALSE(unchanged.LoadTemplate(Wide(folder + "/missing.xml")));
}

TEST_F(PacketOptionsTest, UserPatternsGetADefaultOne)
{
    CPacketOptions options;
    PObj::CPtr<IBatchOptions> plain = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    ASSERT_EQ(plain->UserPatterns()->GetCount(), 0);
    CPacketOptions::CorrectUserParrentsOptions(plain.Ptr());
    ASSERT_EQ(plain->UserPatterns()->GetCount(), 1);
    EXPECT_EQ(Narrow(plain->UserPatterns()->GetName(0)), "(Default)");
    EXPECT_EQ(Narrow(plain->OCROptions()->GetUserPatternName()), "(Default)");
}

}  // namespace
